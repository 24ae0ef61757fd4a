// Strike tasks: "attack sector", the strike on a sector held by another player or by nobody, with
// the strength of each side and the bonus for a group whose ships do more together.
#include "ai/ai_strike_tasks.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <utility>
#include "ai/agent_task.h"
#include "ai/ai_crew.h"
#include "ai/ai_internal.h"
#include "ai/ai_player.h"
#include "ai/ai_sector_tasks.h"
#include "game/encounter_setup.h"
#include "game/game.h"
#include "game/player.h"
#include "game/tech.h"
#include "platform/geometry.h"
#include "platform/random.h"
#include "platform/str.h"
#include "systems/plan_check.h"
#include "systems/system.h"
#include "world/factory.h"
#include "world/fleet.h"
#include "world/object.h"
#include "world/object_map.h"
#include "world/sector.h"
#include "world/ship.h"
#include "world/site.h"

namespace {

constexpr int32_t  SYSTEM_TYPE_HACKING = 29;
constexpr int32_t  GUARDIAN_STRENGTH = 200;
constexpr int32_t  DEFENCE_KIND_GARRISON = 2;     // the copy's defence value: guarded by defenders
constexpr int32_t  DEFENCE_KIND_FORTRESS = 3;     // ... by defenders and a fortress
// Capabilities whose mix makes a group more than the sum of its ships.
constexpr uint32_t CAPABILITY_BITS[] = {0x8000u, 0x40000u, 0x800000u, 0x400000u};

// ---- 17 "attack sector" ----

int32_t hull_armour(int32_t tmpl) {
    const Ship *ship = ship_of(factory_get_template(OBJECT_SHIP, tmpl));
    return ship ? ship->base_max_armour : 0;
}

int32_t system_rating(int32_t type, int32_t subtype) { return system_type_load_a(type, subtype); }

enum class Holder { NONE, GUARDIAN, SELF, OTHER };

Holder holder_of(const GameObject *known, const Player *player) {
    if (!known || known->owner_id == 0) return Holder::NONE;
    const Game *game = game_get();
    if (game && game->sol_player_id != 0 && known->owner_id == game->sol_player_id) return Holder::GUARDIAN;
    if (player && known->owner_id == player->id) return Holder::SELF;
    return Holder::OTHER;
}

// A starbase of another player is taken, not only destroyed, when a boarding ship is in the group:
// a player that can fit boarding equipment brings one.
bool wants_boarding(AgentTask *task, Player *player) {
    return holder_of(sector_task_known(task, player), player) == Holder::OTHER &&
           player_best_system(player, SYSTEM_TYPE_HACKING);
}

bool brings_boarding(const AgentTask *task, bool in_sector, uint64_t sector_id) {
    bool found = false;
    ai_detail::each_assignee(task, [&](GameObject *obj) {
        const Ship *ship = ship_of(obj);
        if (!ship || ai_detail::is_dead(obj) || (in_sector && ship->sector_id != sector_id)) return;
        found = found || (ship->ship_flags & SHIP_FLAG_BOARDING);
    });
    return found;
}

// The technology that grants the boarding equipment, when it can be queued now; -1 otherwise.
int32_t boarding_tech(const Player *player) {
    for (int32_t n = 0; n < PLAYER_TECH_COUNT; ++n) {
        const TechInfo *tech = tech_get(n);
        if (!tech) continue;
        for (const TechEffect &e : tech->effects) {
            if (e.kind != TECH_EFFECT_SYSTEM || e.value != SYSTEM_TYPE_HACKING) continue;
            const uint32_t state = player->tech_state[n];
            if ((state & TECH_AVAILABLE) && !(state & (TECH_DONE | TECH_QUEUED))) return n;
        }
    }
    return -1;
}

// The strength the sector's own defences put up when no ship is seen there.
int64_t defence_strength(const Sector *known) {
    const int32_t rem = known->known_defenders - known->known_defenders_lost;
    int64_t e = 0;
    if (known->known_defence_kind == DEFENCE_KIND_GARRISON || known->known_defence_kind == DEFENCE_KIND_FORTRESS) {
        if (rem > 0) e += int64_t(hull_armour(0)) * rem + int64_t(system_rating(4, 0)) * rem / 2;
    }
    if (known->known_defence_kind == DEFENCE_KIND_FORTRESS)
        e += hull_armour(1) + system_rating(20, 0) + system_rating(1, 4);
    return e;
}

// A starbase held by another player: its hull and guns, more with a defense upgrade.
int64_t starbase_strength(const Sector *known, const Player *player) {
    int32_t g = 0;
    for (size_t i = 0; i < known->known_site_ids.size() && i < known->known_site_kinds.size(); ++i) {
        if (known->known_site_kinds[i] != SITE_STARBASE) continue;
        if (const Site *site = site_cast(player_get_known_object(player, OBJECT_SITE, known->known_site_ids[i])))
            g = site->defense_level;
        break;
    }
    const int64_t k = g > 0 ? 2 : 1;
    return int64_t(g > 0 ? 4 : 2) * hull_armour(4) + k * system_rating(0, 7) / 3 + k * system_rating(1, 3) / 3;
}

// What "attack sector" works out of its target alone: the utility before the group, the strength
// required (before the strike margin), what a group of its holder starts with, the snapshot and
// its value. The search asks it of every list it weighs; the target stands still.
struct SectorSide {
    int64_t u = 0, e = 0, a = 0;
    Holder holder = Holder::NONE;
    GameObject *known = nullptr;
    int32_t value = 0;
    bool boarding = false;   // the holder's starbase is taken by boarding (wants_boarding)
    bool operator==(const SectorSide &) const = default;
};

SectorSide sector_side(AgentTask *task, AiPlayer *ai, Player *player) {
    SectorSide side;
    const int64_t q = sector_task_closeness(task, ai);
    const int64_t diagonal = std::max(ai->map_diagonal, 1);
    int64_t u = std::max<int64_t>(ai_detail::squared(q) / diagonal * 7, 0);
    int64_t e = 0, a = 0;
    side.known = sector_task_known(task, player);
    const Sector *known = sector_of(side.known);
    const Holder holder = holder_of(known, player);
    if (known) {
        const int64_t v = sector_score(known);
        side.value = int32_t(v);
        switch (holder) {
        case Holder::GUARDIAN:
            // The guardians' standing figure, and their missile barrage as the damage it deals: a
            // group weighed without the barrage is lost to it whole.
            e = GUARDIAN_STRENGTH + encounter_sol_barrage_damage();
            break;
        case Holder::SELF: {
            if (ai_detail::squared(v) / 2 > 0) u += ai_detail::squared(v) / 2;
            const System *best = player_best_system(player, 1);
            const int64_t a0 = best ? int64_t(best->load_a) * 3 / 4 : 0;
            if (a0 > 0) a = a0;
            u += ai_detail::squared(v) / 20;
            break;
        }
        case Holder::OTHER:
            side.boarding = player_best_system(player, SYSTEM_TYPE_HACKING) != nullptr;
            e = starbase_strength(known, player);
            u += ai_detail::squared(v) / 20;
            break;
        case Holder::NONE:
            u += ai_detail::squared(v) / 20;
            break;
        }
        // A ship listed there counts at its strength, put below in the measure the group is weighed
        // by (player_object_value), or at its own value in that measure when that is more: the
        // strength estimate leaves out weapons and pilots, and a few ships with trained pilots and
        // good guns (the guardians') would otherwise count for a tenth of what they are.
        bool ships_seen = false;
        int64_t valued = 0;
        for (uint64_t id : known->known_object_ids) {
            const GameObject *ship = player_get_known_object(player, OBJECT_SHIP, id);
            if (!ship || ship->owner_id == player->id) continue;
            ships_seen = true;
            int32_t value = 0, strength = 0;
            agent_task_object_figures(ai, ship, &value, &strength);
            if (value > ai_strength_as_value(ai, strength)) valued += value;
            else e += strength;
        }
        if (!ships_seen) e += defence_strength(known);
        // The guardian's standing figure is already in the group's measure.
        const int64_t standing = holder == Holder::GUARDIAN ? GUARDIAN_STRENGTH : 0;
        e = standing + ai_strength_as_value(ai, e - standing) + valued;
    }
    side.u = u;
    side.e = e;
    side.a = a;
    side.holder = holder;
    return side;
}

// The target's side of the task, kept through the search's memo when one is open. A kept side
// leaves in the task what working it out leaves: the snapshot and its value.
SectorSide kept_sector_side(AgentTask *task, AiPlayer *ai, Player *player) {
    bool fresh = false;
    AgentTaskTargetFigures *kept = agent_task_target_figures(ai, task, &fresh);
    if (!kept || fresh) {
        const SectorSide side = sector_side(task, ai, player);
        if (kept) *kept = {{side.u, side.e, side.a, int64_t(side.holder), side.value, side.boarding}, side.known};
        return side;
    }
    SectorSide side;
    side.u = kept->word[0];
    side.e = kept->word[1];
    side.a = kept->word[2];
    side.holder = Holder(kept->word[3]);
    side.value = int32_t(kept->word[4]);
    side.boarding = kept->word[5] != 0;
    side.known = kept->known;
    ai_detail::data_of(task)->known = side.known;
    if (plan_check_on()) [[unlikely]]
        plan_check_same("evaluation memo", "attack sector", side == sector_side(task, ai, player), true);
    return side;
}

// What "attack sector" reads of a ship's systems and crew: the flags of its working systems in the
// low word, whether one of them is a boarding system, whether the ship has a pilot, and whether it
// is a boarding ship.
constexpr uint64_t HACKER = uint64_t(1) << 32, PILOTED = uint64_t(1) << 33, BOARDS = uint64_t(1) << 34;
uint64_t ship_systems(const Ship *ship) {
    uint64_t systems = 0;
    for (int32_t i = 0; i < ship->crit_count; ++i) {
        const System *s = ship->crits[i].system;
        if (!s || (s->status & SYSTEM_STATUS_OFFLINE)) continue;
        systems |= s->flags;
        if (s->type == SYSTEM_TYPE_HACKING) systems |= HACKER;
    }
    if (ship->ship_flags & SHIP_FLAG_BOARDING) systems |= BOARDS;
    return ship->pilot ? systems | PILOTED : systems;
}

// What "attack sector" takes of its group: the values, the nearness to the target, the systems'
// flags, whether one is a boarding system (bit 0) and whether one is a boarding ship (bit 1), and
// the piloted ships.
constexpr int64_t GROUP_HACKER = 1, GROUP_BOARDS = 2;
struct GroupSide {
    int64_t a = 0, b = 0, flags = 0, hacker = 0, piloted = 0;
    bool operator==(const GroupSide &) const = default;
};

// One ship's share of the group's side: its value (when positive), its nearness to the target,
// and its systems.
std::array<int64_t, 3> ship_share(AgentTask *task, AiPlayer *ai, GameObject *obj, Ship *ship) {
    const int64_t diagonal = std::max(ai->map_diagonal, 1);
    int32_t value = 0, strength = 0;
    agent_task_object_figures(ai, obj, &value, &strength);
    int64_t b = 0;
    int32_t tx = 0, ty = 0;
    if (ai_detail::task_target_centre(task, &tx, &ty)) {
        int32_t x = 0, y = 0;
        agent_task_ship_position(ai, ship, &x, &y);
        const int64_t d = distance(tx - x, ty - y);
        b = std::max<int64_t>(ai_detail::squared(diagonal - d) / diagonal * 3 / 2, 0);
    }
    bool fresh = false;
    int64_t *kept = agent_task_object_word(ai, obj, task->type, &fresh);
    const uint64_t systems = kept && !fresh ? uint64_t(*kept) : ship_systems(ship);
    if (kept && fresh) *kept = int64_t(systems);
    if (kept && !fresh && plan_check_on()) [[unlikely]]
        plan_check_same("evaluation memo", "ship systems", systems, ship_systems(ship));
    return {std::max<int64_t>(value, 0), b, int64_t(systems)};
}

// Adds the assignees from the one at `from` on to the group's side: the place it stopped at. Each
// ship's share is kept through the search's memo when one is open: the ship and the target stand
// still.
size_t add_group(AgentTask *task, AiPlayer *ai, size_t from, GroupSide *group) {
    const std::vector<GameObject *> &items = task->assignees.items;
    size_t at = from;
    for (; at < items.size() && items[at]; ++at) {
        GameObject *obj = items[at];
        Ship *ship = ship_of(obj);
        if (!ship || ai_detail::is_dead(obj)) continue;
        bool fresh = false;
        AgentTaskShare *kept = agent_task_share(ai, obj, task, &fresh);
        std::array<int64_t, 3> share{};
        if (kept && !fresh) {
            std::copy(std::begin(kept->word), std::end(kept->word), share.begin());
            if (plan_check_on()) [[unlikely]]
                plan_check_same("evaluation memo", "attack sector share", share == ship_share(task, ai, obj, ship), true);
        } else {
            share = ship_share(task, ai, obj, ship);
            if (kept) std::copy(share.begin(), share.end(), kept->word);
        }
        const uint64_t systems = uint64_t(share[2]);
        group->a += share[0];
        group->b += share[1];
        group->flags |= int64_t(uint32_t(systems));
        if (systems & HACKER) group->hacker |= GROUP_HACKER;
        if (systems & BOARDS) group->hacker |= GROUP_BOARDS;
        if (systems & PILOTED) ++group->piloted;
    }
    return at;
}

// The group's side, folded on from the search's last evaluation of the task when it gives one.
GroupSide group_side(AgentTask *task, AiPlayer *ai, AgentTaskFold *fold) {
    GroupSide group;
    if (!fold) {
        add_group(task, ai, 0, &group);
        return group;
    }
    group = {fold->word[0], fold->word[1], fold->word[2], fold->word[3], fold->word[4]};
    fold->typed = int32_t(add_group(task, ai, size_t(fold->typed), &group));
    fold->word[0] = group.a, fold->word[1] = group.b, fold->word[2] = group.flags;
    fold->word[3] = group.hacker, fold->word[4] = group.piloted;
    if (plan_check_on()) [[unlikely]] {
        GroupSide whole;
        add_group(task, ai, 0, &whole);
        plan_check_same("evaluation fold", "attack sector group", group == whole, true);
    }
    return group;
}

// The strength the strike requires: its target's, with the strike margin.
int64_t required_strength(const SectorSide &side, const AiPlayer *ai) {
    return ai->strike_margin_pct != 100 ? side.e * ai->strike_margin_pct / 100 : side.e;
}

// What the group brings against what is required: without its boarding ship a group that could
// take the starbase is only half what it needs.
int64_t group_brings(const SectorSide &side, const GroupSide &group, int64_t required) {
    const int64_t a = side.a + group.a;
    if (a >= required && required > 0 && side.boarding && !(group.hacker & GROUP_BOARDS)) return required / 2;
    return a;
}

void attack_sector_need(AgentTask *task, AiPlayer *ai, Player *player, int32_t *assigned, int32_t *needed) {
    const SectorSide side = kept_sector_side(task, ai, player);
    const GroupSide group = group_side(task, ai, agent_task_fold(ai, task));
    const int64_t required = required_strength(side, ai);
    *assigned = ai_clamp32(group_brings(side, group, required));
    *needed = ai_clamp32(required);
}

// The group's bonus before the share of a group that was already enough: its nearness, its kinds
// of systems, a boarding system against another player's starbase, and its pilots.
int64_t group_bonus(const SectorSide &side, const GroupSide &group) {
    int64_t b = group.b;
    const uint32_t system_flags = uint32_t(group.flags);
    int64_t n = 0;
    for (uint32_t bit : CAPABILITY_BITS)
        if (system_flags & bit) ++n;
    if (n > 1) b += 15 * n * n * n;
    if ((group.hacker & GROUP_HACKER) && side.holder == Holder::OTHER) b += 1600;
    return b + 400 * group.piloted * group.piloted;
}

// The bonus of the evaluation owed, from the fold: not when the group was enough before the last
// join (that share reads the list).
bool attack_sector_owed_bonus(AgentTask *task, AiPlayer *ai, Player *player, const AgentTaskFold *fold,
                              int32_t *bonus) {
    if (fold->before_assigned >= fold->before_needed) return false;
    const SectorSide side = kept_sector_side(task, ai, player);
    const GroupSide group{fold->word[0], fold->word[1], fold->word[2], fold->word[3], fold->word[4]};
    *bonus = ai_clamp32(group_bonus(side, group));
    return true;
}

void attack_sector_evaluate(AgentTask *task, AiPlayer *ai, Player *player, int32_t *utility, int32_t *assigned,
                            int32_t *needed) {
    AgentTaskFold *fold = agent_task_fold(ai, task);
    const SectorSide side = kept_sector_side(task, ai, player);
    const GroupSide group = group_side(task, ai, fold);
    int64_t u = side.u, b = group_bonus(side, group);
    const Holder holder = side.holder;
    if (side.known && sector_of(side.known)) ai_detail::data_of(task)->value = side.value;
    const int64_t required = required_strength(side, ai);
    ai_detail::data_of(task)->strength = ai_clamp32(required);
    if (holder == Holder::GUARDIAN) {
        const int64_t x = required * 6 / 5 - ai->own_value;
        if (x >= 1) {
            u += 1000;
        } else {
            const int64_t surplus = -x;
            if (surplus < required) u += surplus < required / 2 ? 100000 : 150000;
            else u += 200000;
        }
    } else if (holder == Holder::OTHER) {
        if (ai->own_sector_count < 3) u /= 2;
        u = u * ai->personality / 100;
    }
    if (ai->own_sector_count == 0) u /= 10;
    const int64_t a = group_brings(side, group, required);
    // A group that was already enough last turn is worth keeping together.
    if (task->assigned >= task->needed) {
        ai_detail::each_assignee(task, [&](GameObject *obj) {
            if (ai_detail::is_dead(obj) || ai_ship_word(obj, AI_SHIP_GALAXY_TASK) != task->id) return;
            const int64_t value = ai_detail::squared(player_object_value(obj)) / 12;
            if (value > 0) b += value;
        });
        if (strike_group_location(task, true) != 0) b = b * 3 / 2;
    }
    *utility = ai_clamp32(u);
    *assigned = ai_clamp32(a);
    *needed = ai_clamp32(required);
    task->priority_bonus = ai_clamp32(task->priority_bonus + b);
}

int32_t attack_sector_blocked(AgentTask *task, AiPlayer *ai, Player *player) {
    // The holder of the target's snapshot, through the search's memo when one is open.
    if (ai->task_memo) {
        if (kept_sector_side(task, ai, player).holder != Holder::GUARDIAN) return 0;
    } else if (holder_of(sector_task_known(task, player), player) != Holder::GUARDIAN) {
        return 0;
    }
    return int64_t(ai->own_value) < int64_t(ai_detail::data_of(task)->strength) * 6 / 5 ? 1 : 0;
}

int32_t attack_sector_done(AgentTask *task, AiPlayer *, Player *player) {
    const Sector *known = sector_of(sector_task_known(task, player));
    if (!known || !player) return 0;
    const Sector *sector = sector_of(ai_detail::data_of(task)->target);
    if (sector && sector->owner_id == player->id && sector_count_other_owners(sector, player->id) == 0) return 1;
    return known->owner_id == 0 && known->known_defence_kind < 0 && !player_sector_has_known_enemy(player, known);
}

// One of the listed "build ship" tasks of armed designs, drawn by weight (speed counts double).
uint64_t draw_armed_design_task(AiPlayer *ai, Player *player) {
    if (!ai->listed) return 0;
    int64_t total = 0;
    auto weight_of = [&](const AgentTask *t) -> int64_t {
        if (t->type != uint32_t(TASK_BUILD_SHIP)) return -1;
        const Ship *design = ship_of(player_get_design(player, t->target_id));
        if (!design || design->online_load_a <= 0) return -1;
        return int64_t(design->online_load_b) + 2 * int64_t(design->max_mp) + design->online_load_a;
    };
    for (AgentTask *t : ai->listed->items) {
        if (!t) break;
        const int64_t w = weight_of(t);
        if (w > 0) total += w;
    }
    if (total <= 0) return 0;
    const int64_t r = random_range(0, ai_clamp32(total - 1));
    int64_t running = 0;
    for (AgentTask *t : ai->listed->items) {
        if (!t) break;
        const int64_t w = weight_of(t);
        if (w < 0) continue;
        running += w;
        if (running > r) return t->id;
    }
    return 0;
}

void attack_sector_update(AgentTask *task, AiPlayer *ai, Player *player) {
    const int32_t required = ai_detail::data_of(task)->strength;
    if (task->assignee_value < required) {
        if (task->linked[0] == 0) task->linked[0] = draw_armed_design_task(ai, player);
    } else {
        const GameObject *known = sector_task_known(task, player);
        const bool hack = holder_of(known, player) == Holder::OTHER && player_best_system(player, SYSTEM_TYPE_HACKING);
        const uint32_t flag = hack ? SHIP_FLAG_BOARDING : SHIP_FLAG_CONSTRUCTOR;
        bool present = false;
        ai_detail::each_assignee(task, [&](GameObject *obj) {
            const Ship *ship = ship_of(obj);
            present = present || (ship && !ai_detail::is_dead(obj) && (ship->ship_flags & flag));
        });
        task->linked[0] = present ? 0 : ai_design_task_with_flag(ai, player, flag);
    }
    // Another player's starbase is worth taking whole: the boarding equipment is researched first.
    const bool other = holder_of(sector_task_known(task, player), player) == Holder::OTHER;
    const int32_t boarding = other && !player_best_system(player, SYSTEM_TYPE_HACKING) ? boarding_tech(player) : -1;
    sector_task_link_research(task, ai, boarding >= 0 ? boarding : ai_preferred_tech(ai, player));
    const int64_t combat_officers = int64_t(ai->officer_stats[0]) + ai->officer_stats[1];
    if (task->linked[2] == 0 && combat_officers < int64_t(ai->combat_pilot_pct) * ai->ship_count / 100 + 1)
        task->linked[2] = ai_mapped_pilot_task(ai, PILOT_CLASS_COMBAT);
}

// The nearest other live assignee travelling in a fleet other than `fleet_id`; null when none.
GameObject *nearest_other_group(const AgentTask *task, GameObject *self, uint64_t fleet_id) {
    Ship *ship = ship_of(self);
    int32_t sx = 0, sy = 0;
    ship_get_galaxy_position(ship, &sx, &sy);
    GameObject *best = nullptr;
    int32_t best_d = 0;
    ai_detail::each_assignee(task, [&](GameObject *obj) {
        Ship *other = ship_of(obj);
        if (obj == self || !other || ai_detail::is_dead(obj) || other->fleet_id == 0 || other->fleet_id == fleet_id) return;
        int32_t x = 0, y = 0;
        ship_get_galaxy_position(other, &x, &y);
        const int32_t d = distance(x - sx, y - sy);
        if (!best || d < best_d) {
            best = obj;
            best_d = d;
        }
    });
    return best;
}

void attack_sector_act(AgentTask *task, AiPlayer *, Player *player) {
    if (agent_task_assignee_count(task) == 0) return;
    const uint64_t location = strike_group_location(task, true);
    const int32_t required = ai_detail::data_of(task)->strength;
    int32_t tx = 0, ty = 0;
    const bool has_centre = ai_detail::task_target_centre(task, &tx, &ty);
    uint64_t d = 0;
    if (task->assigned < task->needed) {
        if (location != 0) {
            ai_detail::stop_group(location);
            return;
        }
        d = has_centre ? ai_detail::rally_point(task, player, tx, ty, ai_detail::RallyKind::OWN_GROUP) : 0;
    } else {
        d = location != 0   ? task->target_id
            : has_centre    ? ai_detail::rally_point(task, player, tx, ty, ai_detail::RallyKind::OWN_GROUP)
                            : 0;
    }
    if (d == 0) return;
    ai_detail::each_assignee(task, [&](GameObject *obj) {
        if (ai_detail::is_dead(obj) || ai_detail::is_locked(obj)) return;
        if (ai_detail::fleet_id_of(obj) == d) {
            // Already at the meeting fleet: the stragglers' fleets are fetched instead.
            if (GameObject *other = nearest_other_group(task, obj, d)) {
                ai_ship_set_word(obj, AI_SHIP_MOVE_TARGET, ai_detail::fleet_id_of(other));
            } else {
                ai_ship_set_word(obj, AI_SHIP_MOVE_TARGET, 0);
                Fleet *fleet = ai_detail::fleet_of_ship(obj);
                if (fleet && fleet->move_target) ai_detail::halt_fleet(fleet);
            }
        } else if (ai_detail::sector_id_of(obj) != d && ai_detail::fleet_heading_id(obj) != d) {
            ai_ship_set_word(obj, AI_SHIP_MOVE_TARGET, d);
        }
    });
    int64_t on_site = 0;
    ai_detail::each_assignee(task, [&](GameObject *obj) {
        if (!ai_detail::is_dead(obj) && ai_detail::sector_id_of(obj) == d && ai_ship_has_power(obj))
            on_site += player_object_value(obj);
    });
    if (on_site < required) return;
    if (wants_boarding(task, player) && !brings_boarding(task, true, d)) return;   // it is on its way
    const GameObject *sector = ai_detail::data_of(task)->target;
    const uint32_t order = sector && sector->owner_id == 0 ? SHIP_FLAG_ORDER_B : SHIP_FLAG_ORDER_A;
    ai_detail::each_assignee(task, [&](GameObject *obj) {
        Ship *ship = ship_of(obj);
        if (ship && !ai_detail::is_dead(obj) && ship->sector_id == d) ship->ship_flags |= order;
    });
}

}  // namespace

namespace ai_detail {

void attack_sector_fill(AgentTaskType *t) {
    t->execute = attack_sector_done;
    t->is_blocked = attack_sector_blocked;
    t->evaluate = attack_sector_evaluate;
    t->need = attack_sector_need;
    t->owed_bonus = attack_sector_owed_bonus;
    t->ship_utility = sector_task_power_utility;
    t->update = attack_sector_update;
    t->act = attack_sector_act;
}

}  // namespace ai_detail
