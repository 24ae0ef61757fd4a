// Strike tasks: colonise, attack a fleet, and the standing defence of the bases; the helpers every
// strike shares (where a group stands, where it meets). "attack sector" is ai_strike_sector.cpp.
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

// The task flags strike_link hands to sector_task_link for both "colonize sector" and "attack
// sector".
constexpr uint32_t STRIKE_FLAGS = TASK_DISTANCE_BONUS | TASK_PATH_DANGER;
// Set straight on the task's flags by attack_fleet_link; unlike STRIKE_FLAGS it also carries
// TASK_DEFENCE.
constexpr uint32_t ATTACK_FLEET_FLAGS = TASK_DISTANCE_BONUS | TASK_DEFENCE | TASK_PATH_DANGER;
// colonize_update researches this slot first, then TECH_FIRST, and only then the preferred tech.
constexpr int32_t  TECH_STARBASE_KIT = 34;
constexpr int32_t  TECH_FIRST = 0;

}  // namespace

namespace ai_detail {

// Reads only the OBJ_DEAD flag; obj must not be null.
bool is_dead(const GameObject *obj) { return (obj->flags & OBJ_DEAD) != 0; }

// False for any object that is not a ship, since ship_of then yields null.
bool is_locked(GameObject *obj) {
    const Ship *ship = ship_of(obj);
    return ship && (ship->ship_flags & SHIP_FLAG_AI_LOCKED);
}

bool is_constructor(GameObject *obj) {
    const Ship *ship = ship_of(obj);
    return ship && (ship->ship_flags & SHIP_FLAG_CONSTRUCTOR);
}

// 0 for non-ships and for ships outside a sector; strike_group_location then falls back to the
// fleet id.
uint64_t sector_id_of(GameObject *obj) {
    const Ship *ship = ship_of(obj);
    return ship ? ship->sector_id : 0;
}

uint64_t fleet_id_of(GameObject *obj) {
    const Ship *ship = ship_of(obj);
    return ship ? ship->fleet_id : 0;
}

// The fleet the ship travels in, when it is one.
Fleet *fleet_of_ship(GameObject *obj) {
    // An id of 0 means the ship travels in no fleet, and no lookup is made.
    const uint64_t id = fleet_id_of(obj);
    return id ? fleet_of(game_find_object(game_get(), id)) : nullptr;
}

// rally_orders and attack_sector_act compare this id with the destination, so that a fleet already
// heading there is not ordered again.
uint64_t fleet_heading_id(GameObject *obj) {
    const Fleet *fleet = fleet_of_ship(obj);
    return fleet && fleet->move_target ? fleet->move_target->id : 0;
}

bool is_live(GameObject *obj) { return !is_dead(obj); }

// The fleet stops where it is and lets its course go.
void halt_fleet(Fleet *fleet) {
    // Travel is stopped before the move target is cleared, so the fleet neither keeps moving nor
    // keeps a course to resume.
    if (!fleet) return;
    object_stop_travel(fleet);
    fleet_set_move_target(fleet, nullptr);
}

// A group that is together in a travelling fleet waits there.
void stop_group(uint64_t location) {
    // When location is a sector id, fleet_of gives null and nothing happens.
    Fleet *fleet = location ? fleet_of(game_find_object(game_get(), location)) : nullptr;
    // A fleet that is already standing still is left alone.
    if (fleet && (fleet->flags & OBJ_TRAVELLING)) halt_fleet(fleet);
}

// The friendly object nearest to (tx, ty): own fleets (for OWN_GROUP only those made of this task's
// ships), own sectors (for OWN_GROUP only those without strangers) and sectors the player knows as
// unowned and free of enemy ships (a group waiting beside another player's would meet it there day
// after day). 0 when none.
uint64_t rally_point(const AgentTask *task, const Player *player, int32_t tx, int32_t ty, RallyKind kind) {
    const Game *game = game_get();
    // Without a game, a galaxy map or a player there is no rally point at all.
    if (!game || !game->galaxy_map || !player) return 0;
    GameObject *best = nullptr;
    int32_t best_d = 0;
    for (GameObject *obj : game->galaxy_map->objects.items) {
        // The object list ends at its first null entry.
        if (!obj) break;
        if (is_dead(obj)) continue;
        bool ok = false;
        if (const Fleet *fleet = fleet_of(obj)) {
            // Only the player's own fleets count; for OWN_GROUP every ship of the fleet must also
            // be one of this task's assignees.
            ok = obj->owner_id == player->id && (kind == RallyKind::FRIENDLY || fleet_ships_all_in_list(fleet, &task->assignees));
        } else if (const Sector *sector = sector_of(obj)) {
            // For FRIENDLY any own sector is acceptable; for OWN_GROUP only one with no other
            // owners in it.
            if (obj->owner_id == player->id)
                ok = kind == RallyKind::FRIENDLY || sector_count_other_owners(sector, player->id) == 0;
            // The unowned check is skipped for an own sector rejected under OWN_GROUP, so a
            // crowded own sector is never accepted through the snapshot.
            if (!ok && (kind == RallyKind::FRIENDLY || obj->owner_id != player->id)) {
                const GameObject *known = player_get_known_object(player, OBJECT_SECTOR, obj->id);
                ok = known && known->owner_id == 0 && !player_sector_has_known_enemy(player, known);
            }
        }
        if (!ok) continue;
        int32_t x = 0, y = 0;
        ai_object_centre(obj, &x, &y);
        // Distance is taken from the object's centre; on a tie the object met first is kept.
        const int32_t d = distance(tx - x, ty - y);
        if (!best || d < best_d) {
            best = obj;
            best_d = d;
        }
    }
    if (!best) return 0;
    // A travelling fleet of the group chosen as the meeting point is halted, so it stays where the
    // others are sent.
    if (Fleet *fleet = fleet_of(best); fleet && kind == RallyKind::OWN_GROUP && (best->flags & OBJ_TRAVELLING))
        halt_fleet(fleet);
    return best->id;
}

}  // namespace ai_detail

namespace {

// Every unlocked assignee not already at D, in fleet D, or in a fleet heading for D is sent to D.
void rally_orders(const AgentTask *task, uint64_t d) {
    // Locked ships keep their orders.
    ai_detail::each_assignee(task, [&](GameObject *ship) {
        if (ai_detail::is_locked(ship)) return;
        // A ship already in sector d, in fleet d or in a fleet bound for d keeps its current
        // orders rather than being given d again.
        if (ai_detail::sector_id_of(ship) == d || ai_detail::fleet_id_of(ship) == d ||
            ai_detail::fleet_heading_id(ship) == d)
            return;
        ai_ship_set_word(ship, AI_SHIP_MOVE_TARGET, d);
    });
}

// Appends the value and strength that the evaluate hooks last wrote into the task's data.
void strike_describe(AgentTask *task, AiPlayer *, std::string *text) {
    sector_task_describe_target(task, text);
    str_appendf(text, ", sector priority value %i, target attack strength %i", ai_detail::data_of(task)->value,
                ai_detail::data_of(task)->strength);
}

void strike_link(AgentTask *task) { sector_task_link(task, STRIKE_FLAGS); }

// With live_only false dead assignees count too; every caller in this file passes false.
int64_t assignee_value_sum(const AgentTask *task, bool live_only) {
    int64_t sum = 0;
    ai_detail::each_assignee(task, [&](GameObject *ship) {
        if (!live_only || ai_detail::is_live(ship)) sum += player_object_value(ship);
    });
    return sum;
}

}  // namespace

namespace ai_detail {

// On false, x and y are left as they were, so callers initialise them first.
bool task_target_centre(const AgentTask *task, int32_t *x, int32_t *y) {
    const GameObject *target = ai_detail::data_of(task)->target;
    if (!target) return false;
    ai_object_centre(target, x, y);
    return true;
}

}  // namespace ai_detail

namespace {

// ---- 0 "colonize sector" ----

// What a site in the sector is worth to a new colony, by what its resources still hold.
int32_t colony_site_worth(const Site *site) {
    // Only site subtypes 6, 11 and 12 are worth anything; every other subtype returns 0.
    int32_t worth = 0;
    switch (site->subtype) {
    case 6: worth = 340; break;
    case 11: worth = 500; break;
    case 12: worth = 400; break;
    default: return 0;
    }
    // A site with no snapshot version counts at its full worth, with no check of its resources.
    if (site->snapshot_version <= 0) return worth;
    // A non-positive maximum returns 0 before the division below. For example, 50 left of 100 is
    // 50% and gives half the worth; 20% gives 0; 70% gives all of it.
    if (site->resources_max < 1) return 0;
    const double pct = double(site->resources_left) * 100.0 / double(site->resources_max);
    if (pct <= 25.0) return 0;
    if (pct <= 60.0) return worth / 2;
    return worth;
}

void colonize_evaluate(AgentTask *task, AiPlayer *ai, Player *player, int32_t *utility, int32_t *assigned,
                       int32_t *needed) {
    const int64_t q = sector_task_closeness(task, ai);
    const int64_t diagonal = std::max(ai->map_diagonal, 1);
    // Utility grows with the cube of closeness over the map diagonal: q = 1000 and diagonal 2000
    // give 1,000,000,000 / 2000 / 512 = 976.
    int64_t u = std::max<int64_t>(ai_detail::squared(q) * q / diagonal / 512, 0);
    // Even an empty target needs 10, so a group of no value never meets the need.
    int64_t need = 10, enemy = 0;
    if (const Sector *known = sector_of(sector_task_known(task, player))) {
        const int32_t v = sector_score(known);
        // The sector's score is stored for strike_describe.
        ai_detail::data_of(task)->value = v;
        u += ai_detail::squared(v) / 10;
        for (uint64_t id : known->known_site_ids)
            if (const Site *site = site_cast(player_get_known_object(player, OBJECT_SITE, id))) u += colony_site_worth(site);
        for (uint64_t id : known->known_object_ids) {
            const GameObject *ship = player_get_known_object(player, OBJECT_SHIP, id);
            if (!ship || ship->owner_id == player->id) continue;
            // Every known ship not owned by the player adds its estimated strength, before the
            // conversion below.
            enemy += ship_estimated_strength(ship);
        }
        // The escort is weighed by player_object_value: the enemy is put in the same measure.
        enemy = ai_strength_as_value(ai, enemy);
        need += enemy;
    }
    // Dead assignees count toward what is assigned here.
    int64_t a = assignee_value_sum(task, false);
    bool constructor = false;
    ai_detail::each_assignee(task, [&](GameObject *ship) { constructor = constructor || ai_detail::is_constructor(ship); });
    const int32_t n = ai->own_sector_count;
    // Few own sectors raise the utility: fewer than 2 gives ×11/5, 2 gives ×5/3, 3 gives ×4/3;
    // more leaves it as it is.
    if (n < 2) u = u * 11 / 5;
    else if (n == 2) u = u * 5 / 3;
    else if (n == 3) u = u * 4 / 3;
    // Escorts alone cannot take a sector: without a constructor the need is at most half met.
    if (!constructor && a >= need) a = need / 2;
    // Strength is the margin applied to the enemy alone, not to the base need of 10; with no enemy
    // it is 0, so colonize_act moves as soon as a constructor is in the group.
    ai_detail::data_of(task)->strength = ai_clamp32(int64_t(ai->strike_margin_pct) * enemy / 100);
    *utility = ai_clamp32(u);
    *assigned = ai_clamp32(a);
    *needed = ai_clamp32(need);
}

// Only constructor ships are of use to a colony task.
int32_t constructor_utility(AgentTask *, GameObject *ship) { return ai_detail::is_constructor(ship) ? 1 : 0; }

int32_t colonize_done(AgentTask *task, AiPlayer *, Player *player) {
    const Sector *known = sector_of(sector_task_known(task, player));
    // The task is over when its snapshot is gone, the sector has an owner, or a defence kind is
    // known there (any value of 0 or more).
    if (!known || known->owner_id != 0 || known->known_defence_kind >= 0) return 1;
    return player_sector_has_known_enemy(player, known) ? 1 : 0;
}

// A constructor in the group clears the link to a constructor design task; without one the link is
// set once and then kept.
void colonize_update(AgentTask *task, AiPlayer *ai, Player *player) {
    bool constructor = false;
    ai_detail::each_assignee(task, [&](GameObject *ship) { constructor = constructor || ai_detail::is_constructor(ship); });
    if (constructor) task->linked[0] = 0;
    else if (task->linked[0] == 0) task->linked[0] = ai_design_task_with_flag(ai, player, SHIP_FLAG_CONSTRUCTOR);
    // The research link is chosen only once; later calls leave it alone.
    if (task->linked[1] != 0) return;
    int32_t tech = -1;
    // When both techs are done and strength is below 1, tech stays -1 for ai_research_task_of.
    if (!(player->tech_state[TECH_STARBASE_KIT] & TECH_DONE)) tech = TECH_STARBASE_KIT;
    else if (!(player->tech_state[TECH_FIRST] & TECH_DONE)) tech = TECH_FIRST;
    else if (ai_detail::data_of(task)->strength >= 1) tech = ai_preferred_tech(ai, player);
    task->linked[1] = ai_research_task_of(ai, tech);
}

// The first constructor in an empty, unclaimed, undefended target sector founds the starbase.
void deploy_constructor(const AgentTask *task, const Player *player) {
    // The target must still be a sector; otherwise no starbase is deployed.
    Sector *sector = sector_of(ai_detail::data_of(task)->target);
    if (!sector) return;
    for (GameObject *obj : task->assignees.items) {
        if (!obj) break;
        // Only constructors standing in the target sector itself are considered.
        if (ai_detail::sector_id_of(obj) != task->target_id || !ai_detail::is_constructor(obj)) continue;
        // Only the first such constructor is tried: a starbase already there, another owner or a
        // defended site ends the search with nothing deployed.
        if (sector->site_counts[SITE_STARBASE] >= 1 || sector_count_other_owners(sector, player->id) != 0 ||
            sector_has_defended_site(sector))
            return;
        ship_deploy_starbase(ship_of(obj));
        return;
    }
}

void colonize_act(AgentTask *task, AiPlayer *, Player *player) {
    // A task with no assignees gives no orders.
    if (agent_task_assignee_count(task) == 0) return;
    bool constructor = false;
    ai_detail::each_assignee(task, [&](GameObject *ship) { constructor = constructor || ai_detail::is_constructor(ship); });
    const uint64_t location = strike_group_location(task, false);
    int32_t tx = 0, ty = 0;
    const bool has_centre = ai_detail::task_target_centre(task, &tx, &ty);
    uint64_t d = 0;
    // With a constructor and enough value, a group that is together goes into the target and a
    // scattered one meets at the nearest friendly point.
    if (constructor && ai_detail::data_of(task)->strength <= task->assignee_value) {
        if (location != 0) d = task->target_id;
        else if (has_centre) d = ai_detail::rally_point(task, player, tx, ty, ai_detail::RallyKind::FRIENDLY);
    } else if (location != 0) {
        // Otherwise a group that is together waits where it is, and d stays 0, so no orders
        // follow.
        ai_detail::stop_group(location);
    } else if (has_centre) {
        d = ai_detail::rally_point(task, player, tx, ty, ai_detail::RallyKind::FRIENDLY);
    }
    // The starbase check runs on every call, whichever branch was taken.
    deploy_constructor(task, player);
    if (d != 0) rally_orders(task, d);
}

// ---- 1 "attack fleet" ----

void attack_fleet_link(AgentTask *task) { task->flags |= ATTACK_FLEET_FLAGS; }

// The task's data is owned by the task and deleted through this free hook.
void record_free(AgentTask *task) { delete ai_detail::data_of(task); }

const Fleet *known_fleet(const AgentTask *task, const Player *player) {
    // The player's snapshot of the target fleet; null without a player or when the id names no
    // known fleet.
    return player ? fleet_of(player_get_known_object(player, OBJECT_FLEET, task->target_id)) : nullptr;
}

// What "attack fleet" works out of its target alone: the utility and the strength needed.
std::pair<int64_t, int64_t> fleet_side(AgentTask *task, AiPlayer *ai, Player *player) {
    int64_t u = 0, need = 0;
    if (const Fleet *fleet = known_fleet(task, player)) {
        // The fleet's centre, from its saved position plus half its width and height.
        const int32_t px = fleet->saved_d + fleet->w / 2, py = fleet->saved_e + fleet->h / 2;
        const int32_t radius = ai->attack_fleet_radius;
        if (ai->own_sectors) {
            for (GameObject *sector : ai->own_sectors->items) {
                if (!sector) break;
                int32_t cx = 0, cy = 0;
                ai_object_centre(sector, &cx, &cy);
                const int32_t d = distance(cx - px, cy - py);
                if (d >= radius) continue;
                // An own sector inside the radius adds its score times the square of the margin
                // left: radius 100, distance 60 and score 5 give 5 × 1600 / 10 = 800.
                const int64_t w = int64_t(sector_score(sector)) * ai_detail::squared(radius - d) / 10;
                if (w > 0) u += w;
            }
        }
        for (uint64_t id : fleet->known_ship_ids)
            if (const GameObject *ship = player_get_known_object(player, OBJECT_SHIP, id))
                need += ship_estimated_strength(ship);
        need = ai_strength_as_value(ai, need);
        // A fleet that stands still is easy to catch.
        if (!(fleet->flags & OBJ_TRAVELLING)) u *= 4;
    }
    return {u, need};
}

// The target's side, kept through the search's memo when one is open.
std::pair<int64_t, int64_t> kept_fleet_side(AgentTask *task, AiPlayer *ai, Player *player) {
    bool fresh = false;
    AgentTaskTargetFigures *kept = agent_task_target_figures(ai, task, &fresh);
    // A kept pair is reused only when the memo slot is not fresh; a fresh slot is filled from a
    // new computation just below.
    const auto side = kept && !fresh ? std::pair{kept->word[0], kept->word[1]} : fleet_side(task, ai, player);
    if (kept && fresh) kept->word[0] = side.first, kept->word[1] = side.second;
    else if (kept && plan_check_on()) [[unlikely]]
        plan_check_same("evaluation memo", "attack fleet", side == fleet_side(task, ai, player), true);
    return side;
}

// What the group brings (and adds to the bonus): its whole value, halved while its live value is
// short of what is required.
int64_t fleet_group_brings(int64_t all, int64_t live, int64_t required) {
    // For example, all 100, live 40 and required 50 give 50; with live 60 the group brings the
    // whole 100.
    return ai_clamp32(live) < required && all > 0 ? all / 2 : all;
}

// The group's values, all and live, folded on over the assignees added since the fold's last
// evaluation (the words the need slot keeps).
void fold_fleet_group(AgentTask *task, AiPlayer *ai, AgentTaskFold *fold) {
    // Every newly folded assignee adds its value to word[0], and only live ones add it to word[1];
    // the third figure is ignored.
    agent_task_fold_assignees(task, ai, fold, [fold](GameObject *obj, int32_t value, int32_t) {
        fold->word[0] += value;
        if (!ai_detail::is_dead(obj)) fold->word[1] += value;
    });
}

void attack_fleet_need(AgentTask *task, AiPlayer *ai, Player *player, int32_t *assigned, int32_t *needed) {
    const int64_t need = kept_fleet_side(task, ai, player).second;
    AgentTaskFold *fold = agent_task_fold(ai, task);
    fold_fleet_group(task, ai, fold);
    // The margin applies only to the halving test; the reported need stays unmargined.
    const int64_t required = int64_t(ai->strike_margin_pct) * need / 100;
    *assigned = ai_clamp32(fleet_group_brings(fold->word[0], fold->word[1], required));
    *needed = ai_clamp32(need);
}

bool attack_fleet_owed_bonus(AgentTask *task, AiPlayer *ai, Player *player, const AgentTaskFold *fold,
                             int32_t *bonus) {
    // The owed bonus is the same figure attack_fleet_need reports as assigned.
    const int64_t required = int64_t(ai->strike_margin_pct) * kept_fleet_side(task, ai, player).second / 100;
    *bonus = ai_clamp32(fleet_group_brings(fold->word[0], fold->word[1], required));
    return true;
}

void attack_fleet_evaluate(AgentTask *task, AiPlayer *ai, Player *player, int32_t *utility, int32_t *assigned,
                           int32_t *needed) {
    const auto [u, need] = kept_fleet_side(task, ai, player);
    // Dead assignees count here as well.
    int64_t a = assignee_value_sum(task, false);
    int64_t b = a;
    const int64_t required = int64_t(ai->strike_margin_pct) * need / 100;
    ai_detail::data_of(task)->strength = ai_clamp32(required);
    // The test uses the task's stored assignee_value, not a, and halves the assigned figure and
    // the bonus together.
    if (task->assignee_value < required) {
        if (a > 0) a /= 2;
        if (b > 0) b /= 2;
    }
    *utility = ai_clamp32(u);
    *assigned = ai_clamp32(a);
    *needed = ai_clamp32(need);
    // The bonus accumulates on priority_bonus across calls.
    task->priority_bonus = ai_clamp32(task->priority_bonus + b);
}

int32_t attack_fleet_blocked(AgentTask *, AiPlayer *, Player *player) {
    // Blocked while the player's online_load_a total is below 1.
    return !player || player->totals.online_load_a < 1;
}

int32_t attack_fleet_done(AgentTask *task, AiPlayer *ai, Player *player) {
    const Fleet *fleet = known_fleet(task, player);
    // Over when the fleet is forgotten or its id no longer names a fleet in the game.
    if (!fleet || !fleet_of(game_find_object(game_get(), task->target_id))) return 1;
    int32_t fx = 0, fy = 0;
    ai_object_centre(fleet, &fx, &fy);
    if (ai->own_sectors) {
        for (GameObject *sector : ai->own_sectors->items) {
            if (!sector) break;
            int32_t cx = 0, cy = 0;
            ai_object_centre(sector, &cx, &cy);
            // The task stays open only while the fleet's centre is within attack_fleet_radius of
            // some own sector.
            if (distance(cx - fx, cy - fy) < ai->attack_fleet_radius) return 0;
        }
    }
    return 1;
}

// Read as: forgotten and gone from the game, or the object under that id is no fleet, or is dead.
int32_t attack_fleet_obsolete(AgentTask *task, AiPlayer *, Player *player) {
    const GameObject *live = game_find_object(game_get(), task->target_id);
    // A target gone from the game stays current while the player still remembers it.
    if (!live) return known_fleet(task, player) ? 0 : 1;
    return live->kind != OBJECT_FLEET || ai_detail::is_dead(live) ? 1 : 0;
}

void attack_fleet_describe(AgentTask *task, AiPlayer *, std::string *text) {
    str_appendf(text, ", target #%" PRIu64 ", target attack strength %i", task->target_id,
                ai_detail::data_of(task)->strength);
}

void attack_fleet_update(AgentTask *task, AiPlayer *ai, Player *player) {
    // While short, the strongest design task is linked once; once enough value is assigned the
    // link is cleared.
    if (task->assignee_value < ai_detail::data_of(task)->strength) {
        if (task->linked[0] == 0) task->linked[0] = ai_strongest_design_task(ai, player);
    } else {
        task->linked[0] = 0;
    }
    sector_task_link_research(task, ai, ai_preferred_tech(ai, player));
}

void attack_fleet_act(AgentTask *task, AiPlayer *, Player *player) {
    // A task with no assignees gives no orders.
    if (agent_task_assignee_count(task) == 0) return;
    const Fleet *fleet = known_fleet(task, player);
    // Without a known snapshot of the target the group is given no orders.
    if (!fleet) return;
    const uint64_t location = strike_group_location(task, false);
    int32_t tx = 0, ty = 0;
    ai_object_centre(fleet, &tx, &ty);
    uint64_t d = 0;
    if (task->assignee_value < ai_detail::data_of(task)->strength) {
        // A short group that is together waits where it is and gets no rally orders.
        if (location != 0) {
            ai_detail::stop_group(location);
            return;
        }
        d = ai_detail::rally_point(task, player, tx, ty, ai_detail::RallyKind::FRIENDLY);
    } else {
        // A strong enough group that is together heads for the fleet's id; a scattered one first
        // meets at the friendly point nearest the fleet.
        d = location != 0 ? task->target_id : ai_detail::rally_point(task, player, tx, ty, ai_detail::RallyKind::FRIENDLY);
    }
    if (d != 0) rally_orders(task, d);
}


// ---- 11 "defend bases" ----

void defend_bases_link(AgentTask *task) { task->flags |= TASK_FORCED; }

// The guards wanted: one ship for each defence task that faces an enemy and lacks what it needs. A
// quiet sector holds no ship back from the strikes.
int32_t short_defences(const AiPlayer *ai) {
    int32_t n = 0;
    // Without a defence list no guards are wanted.
    if (!ai->defence) return 0;
    for (const AgentTask *t : ai->defence->items) {
        if (!t) break;
        // A defence task with strength 0 faces no enemy and wants no ship.
        if (ai_detail::data_of(t)->strength > 0 && t->assigned < t->needed) ++n;
    }
    return n;
}

void defend_bases_need(AgentTask *task, AiPlayer *ai, Player *, int32_t *assigned, int32_t *needed) {
    *assigned = agent_task_assignee_count(task);
    // The ship search weighs "defend bases" over and over and never a defence task: their figures
    // stand still while it runs (the defence search, which moves them, weighs only them).
    bool fresh = false;
    // Without a memo the count is taken anew on each call.
    AgentTaskTargetFigures *kept = agent_task_target_figures(ai, task, &fresh);
    if (!kept) {
        *needed = short_defences(ai);
        return;
    }
    // A fresh slot stores the count; a kept one is reused as it stands.
    if (fresh) kept->word[0] = short_defences(ai);
    else if (plan_check_on()) [[unlikely]]
        plan_check_same("evaluation memo", "short defences", kept->word[0], int64_t(short_defences(ai)));
    *needed = int32_t(kept->word[0]);
}

void defend_bases_evaluate(AgentTask *task, AiPlayer *ai, Player *player, int32_t *utility, int32_t *assigned,
                           int32_t *needed) {
    *utility = task->inherited_utility / 4 + 10;
    defend_bases_need(task, ai, player, assigned, needed);
}

int32_t defend_bases_blocked(AgentTask *, AiPlayer *, Player *player) {
    // Blocked while the player has no starbase sector.
    return !player || player->totals.starbase_sectors < 1;
}

// Any ship will do.
int32_t always_useful(AgentTask *, GameObject *) { return 1; }

// Each defence task is carried out at most once until the defence assignment clears the mark.
void defend_bases_act(AgentTask *, AiPlayer *ai, Player *player) {
    if (!ai->defence) return;
    for (AgentTask *t : ai->defence->items) {
        if (!t) break;
        // The mark is set before the task acts, so repeated calls act on each defence task at most
        // once until the mark is cleared.
        if (t->flags & TASK_DEFENCE_ACTED) continue;
        t->flags |= TASK_DEFENCE_ACTED;
        agent_task_act(t, ai, player);
    }
}

}  // namespace

// The one place all unlocked assignees (and, with skip_dead, only the live ones) share: their
// sector id, or their fleet id when outside a sector. It is 0 when two of them differ or when none
// is counted.
uint64_t strike_group_location(const AgentTask *task, bool skip_dead) {
    uint64_t location = 0;
    bool counted = false;
    for (GameObject *obj : task->assignees.items) {
        if (!obj) break;
        if (ai_detail::is_locked(obj) || (skip_dead && ai_detail::is_dead(obj))) continue;
        const uint64_t here = ai_detail::sector_id_of(obj) ? ai_detail::sector_id_of(obj) : ai_detail::fleet_id_of(obj);
        // The first mismatch ends the scan with 0.
        if (counted && here != location) return 0;
        location = here;
        counted = true;
    }
    return location;
}

// Fills the hooks of the four strike task types; any other type is left untouched, and "attack
// sector" takes the rest of its hooks from attack_sector_fill.
void ai_strike_task_type_init(int32_t type, AgentTaskType *t) {
    switch (type) {
    case TASK_COLONIZE_SECTOR:
        t->link = strike_link;
        t->free = sector_task_free;
        t->relink = sector_task_relink;
        t->describe = strike_describe;
        t->execute = colonize_done;
        t->evaluate = colonize_evaluate;
        t->ship_utility = constructor_utility;
        t->update = colonize_update;
        t->act = colonize_act;
        break;
    case TASK_ATTACK_SECTOR:
        t->link = strike_link;
        t->free = sector_task_free;
        t->relink = sector_task_relink;
        t->describe = strike_describe;
        ai_detail::attack_sector_fill(t);
        break;
    case TASK_ATTACK_FLEET:
        t->link = attack_fleet_link;
        t->free = record_free;
        t->describe = attack_fleet_describe;
        t->execute = attack_fleet_done;
        t->is_blocked = attack_fleet_blocked;
        t->is_obsolete = attack_fleet_obsolete;
        t->evaluate = attack_fleet_evaluate;
        t->need = attack_fleet_need;
        t->owed_bonus = attack_fleet_owed_bonus;
        t->ship_utility = sector_task_power_utility;
        t->update = attack_fleet_update;
        t->act = attack_fleet_act;
        break;
    case TASK_DEFEND_BASES:
        t->link = defend_bases_link;
        t->free = record_free;
        t->is_blocked = defend_bases_blocked;
        t->evaluate = defend_bases_evaluate;
        t->need = defend_bases_need;
        // "defend bases" never owes a bonus; its utility comes from defend_bases_evaluate.
        t->owed_bonus = [](AgentTask *, AiPlayer *, Player *, const AgentTaskFold *, int32_t *bonus) {
            *bonus = 0;   // no bonus, and a utility of its own
            return true;
        };
        t->ship_utility = always_useful;
        t->act = defend_bases_act;
        break;
    default:
        break;
    }
}
