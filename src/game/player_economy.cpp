// Players: resources, crew drawn from peopled worlds, the nearest starbase, and build quotes.
#include "game/player.h"

#include <algorithm>
#include <new>
#include <vector>
#include "game/alert.h"
#include "game/game.h"
#include "game/officer.h"
#include "game/player_internal.h"
#include "game/records.h"
#include "platform/calendar.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/saturate.h"
#include "systems/system.h"
#include "world/factory.h"
#include "world/object.h"
#include "world/object_map.h"
#include "world/sector.h"
#include "world/ship.h"
#include "world/site.h"
#include "world/site_feature.h"
#include "world/world_hooks.h"

namespace {

constexpr int32_t CONSTRUCTOR_SYSTEM = 13;

}  // namespace

// ---- Resources, crew, quotes ----

void player_add_resources(Player *player, int32_t amount) {
    // The sum is taken in 64 bits so that adding to a balance near INT32_MAX, or taking more than
    // it holds, cannot overflow before the clamp. For example, 100 credits plus -250 gives -150,
    // which is stored as 0.
    const int64_t credits = int64_t(player->credits) + amount;
    player->credits = credits < 0 ? 0 : credits > INT32_MAX ? INT32_MAX : int32_t(credits);
    // Only gains are counted toward credits_earned, so spending through player_spend (which passes
    // a negative amount) never lowers the tally.
    if (amount > 0) player->credits_earned = saturate_add_i32(player->credits_earned, amount);   // may be a save's
}

// A null player reports RES_INSUFFICIENT_CREDITS rather than being dereferenced. A balance exactly
// equal to the amount passes.
Result player_can_spend(const Player *player, int32_t amount) {
    return player && player->credits >= amount ? RES_OK : RES_INSUFFICIENT_CREDITS;
}

// The check comes first, so credits are only taken when the whole amount can be paid, and the zero
// clamp in player_add_resources is not reached from this path.
Result player_spend(Player *player, int32_t amount) {
    if (const Result r = player_can_spend(player, amount); r != RES_OK) return r;
    player_add_resources(player, -amount);
    return RES_OK;
}

namespace {

// The draw of n recruits from the player's peopled worlds: the first peopled world of each sector
// it holds gives an even share (the first n mod k one more), never more than it has. Only a
// draw that takes lowers the populations.
int32_t draw_crew(const Player *player, int32_t n, bool take) {
    std::vector<Site *> sources;
    // At most one site is collected per owned sector: the return inside the callback ends that
    // sector's scan at its first site with the population flag and people on it.
    player_detail::for_each_owned_sector(player->id, [&](Sector *sector) {
        for (int32_t i = 0; i < sector_site_count(sector); ++i) {
            Site *site = sector_get_site(sector, i);
            if (site && (site->params.template_flags & SITE_TF_POPULATION) && site_get_population(site) > 0) {
                sources.push_back(site);
                return;
            }
        }
    });
    // With no sources, or a request below one, nothing is drawn and no population is touched.
    if (sources.empty() || n < 1) return 0;
    const int32_t k = int32_t(sources.size());
    int32_t taken = 0;
    for (int32_t i = 0; i < k; ++i) {
        // The shares split n as evenly as possible across k sources. For n = 7 and k = 3, 7 / 3 =
        // 2 and 7 % 3 = 1, so the shares are 3, 2 and 2.
        const int32_t share = n / k + (i < n % k ? 1 : 0);
        const int32_t population = site_get_population(sources[size_t(i)]);
        // A world that has fewer people than its share gives only what it has, and the shortfall
        // is not passed on to other worlds. With populations 1, 5, 5 and n = 7, the draw is 1 + 2
        // + 2 = 5.
        const int32_t give = std::max(0, std::min(population, share));
        if (take) site_set_population(sources[size_t(i)], std::max(0, population - give));
        taken += give;
    }
    return taken;
}

}  // namespace

// Lowers the populations and returns how many were actually drawn, which can be less than n.
int32_t player_take_crew(Player *player, int32_t n) { return draw_crew(player, n, true); }

// Runs the same arithmetic without changing any population, so it returns what player_take_crew
// would take from the same state.
int32_t player_crew_available(const Player *player, int32_t n) { return draw_crew(player, n, false); }

// Looks at the first starbase of each owned sector, keeping only those whose crew covers amount
// plus PLAYER_STARBASE_CREW_MARGIN. Among those it returns the sector nearest to (x, y) by
// player_detail::measure, or null when none qualifies.
GameObject *player_find_nearest_starbase(Player *player, int32_t x, int32_t y, int32_t amount) {
    Sector *best = nullptr;
    int32_t best_distance = 0;
    player_detail::for_each_owned_sector(player->id, [&](Sector *sector) {
        const Site *base = player_detail::first_starbase(sector);
        if (!base || base->crew < amount + PLAYER_STARBASE_CREW_MARGIN) return;
        const int32_t d = player_detail::measure(sector->x - x, sector->y - y);
        // The first qualifying sector is taken whatever its distance. After that, only a strictly
        // smaller distance replaces it, so on a tie the sector found first is kept.
        if (!best || d < best_distance) {
            best = sector;
            best_distance = d;
        }
    });
    return best;
}

// Returns the first owned object whose ship carries a system of type CONSTRUCTOR_SYSTEM, or null
// when there is none.
GameObject *player_find_constructor_ship(Player *player) {
    for (GameObject *obj : player->objects.items) {
        // A null entry ends the scan, so objects listed after it are not examined.
        if (!obj) break;
        const Ship *ship = ship_of(obj);
        if (ship && ship_has_system_type(ship, CONSTRUCTOR_SYSTEM)) return obj;
    }
    return nullptr;
}

namespace {

// The discount needs a site with FEATURE_DISCOUNT in the sector and no defended site there. A null
// sector never gets it.
bool sector_discounted(const Sector *sector) {
    return sector && sector_find_site_with_feature(sector, FEATURE_DISCOUNT) && !sector_has_defended_site(sector);
}

}  // namespace

// A non-negative item quotes a site template. A negative item quotes the defense of the sector's
// first starbase. Anything not found quotes 0 cost and 0 minutes.
void player_build_cost(Player *, int32_t item, uint64_t sector_id, int32_t *cost, int32_t *minutes) {
    int64_t c = 0, m = 0;
    Sector *sector = player_detail::find_sector(sector_id);
    if (item >= 0) {
        // An item at or past SITE_TEMPLATE_COUNT has no template and is quoted at zero.
        const Site *tmpl = item < SITE_TEMPLATE_COUNT ? site_template(item) : nullptr;
        if (tmpl) {
            c = tmpl->params.build_cost;
            m = int64_t(tmpl->params.build_days) * player_detail::DAY;
            if (sector_discounted(sector)) {
                // The discount is three quarters of the cost and half the time. For example, 1000
                // credits over 10 days becomes 750 credits over 5 days.
                c = c * 3 / 4;
                m /= 2;
            }
            // Work already begun on the same template is charged only for the share still to do.
            // At 40 percent progress, 750 credits becomes 750 * 60 / 100 = 450, and the time is
            // cut the same way.
            if (const Site *started = sector ? sector_find_site_under_construction(sector, item) : nullptr) {
                c = c * (100 - started->progress) / 100;
                m = m * (100 - started->progress) / 100;
            }
        }
    } else if (const Site *base = player_detail::first_starbase(sector)) {
        // Negative defense figures are raised to zero before the discount and progress are
        // applied.
        c = std::max(0, base->params.defense_cost);
        m = std::max(0, base->params.defense_minutes);
        if (sector_discounted(sector)) {
            c = c * 3 / 4;
            m /= 2;
        }
        if (base->defense_progress >= 1) {
            c = c * (100 - base->defense_progress) / 100;
            m = m * (100 - base->defense_progress) / 100;
        }
    }
    // Both outputs are optional. The 64-bit working values are narrowed to int32 here.
    if (cost) *cost = int32_t(c);
    if (minutes) *minutes = int32_t(m);
}

// The ship's cost is the base price and its mass_figure counts days of work. A paused production
// of this same design at the sector's shipyard then replaces both figures outright.
void player_design_build_cost(Player *, GameObject *design, uint64_t sector_id, int32_t *cost, int32_t *minutes) {
    const Ship *ship = ship_of(design);
    int64_t c = ship ? ship->cost : 0;
    int64_t m = ship ? int64_t(ship->mass_figure) * player_detail::DAY : 0;
    Sector *sector = player_detail::find_sector(sector_id);
    if (sector_discounted(sector)) {
        c = c * 3 / 4;
        m /= 2;
    }
    if (const Site *yard = sector && design ? sector_find_site_of_kind(sector, SITE_SHIPYARD) : nullptr) {
        int32_t item = 0, paused_cost = 0, days = 0;
        uint64_t item_id = 0;
        // The paused figures are taken as stored: the discount worked out above is not applied to
        // them.
        if (site_get_paused_production(yard, &item, &item_id, &paused_cost, &days) && item_id == design->id) {
            c = paused_cost;
            m = int64_t(days) * player_detail::DAY;
        }
    }
    if (cost) *cost = int32_t(c);
    if (minutes) *minutes = int32_t(m);
}

// Scrap value is five times roll_value, plus half the value of each working system (a third if it
// is damaged, nothing if it is offline), scaled by the armour left and capped at 65 percent of
// cost. For example, roll 100 gives 500; one sound system worth 300 adds 150 for 650; armour
// 50/100 halves that to 325; a cost of 400 caps it at 260.
int32_t ship_scrap_value(const Ship *ship) {
    int64_t v = int64_t(ship->roll_value) * 5;
    for (int32_t i = 0; i < ship->crit_count; ++i) {
        const System *system = ship->crits[i].system;
        if (!system || (system->status & SYSTEM_STATUS_OFFLINE)) continue;
        v += (system->status & SYSTEM_STATUS_DAMAGED) ? system->value / 3 : system->value / 2;
    }
    // A ship with no max_armour skips the armour scaling, which also avoids dividing by zero.
    if (ship->max_armour > 0) v = int64_t(ship->armour) * v / ship->max_armour;
    return int32_t(std::min<int64_t>(int64_t(ship->cost) * 65 / 100, v));
}
