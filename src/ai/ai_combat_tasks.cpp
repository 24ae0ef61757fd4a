// The combat task types: "attack ship", "scan ship", "retreat ship" and "attack shot". Each
// enumerates options for the acting ship (system candidates, random manoeuvres, scans, the retreat)
// and scores them; the evaluation slots weigh the tasks for the commander's assignment search. The
// scores of the attacks' options are in ai_combat_task_scores.cpp; the caches their option search
// keeps are in ai_combat_caches.cpp (ai_combat_search.h).
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>
#include "ai/agent_task.h"
#include "ai/ai_combat.h"
#include "ai/ai_combat_caches.h"
#include "ai/ai_combat_search.h"
#include "ai/ai_internal.h"
#include "ai/ai_player.h"
#include "ai/ship_ai.h"
#include "ai/system_ai.h"
#include "game/game.h"
#include "game/player.h"
#include "platform/geometry.h"
#include "platform/log.h"
#include "platform/saturate.h"
#include "systems/plan_check.h"
#include "systems/system.h"
#include "world/object.h"
#include "world/object_map.h"
#include "world/ship.h"
#include "world/shot.h"

namespace {

// Manoeuvre options shared by "attack ship" and "attack shot", after the system options.
[[maybe_unused]] constexpr int32_t MOVES_TURN_ANY = 0;        // random turn, then 1..MP
// Movement indices fall into four bands of random turn or no turn, crossed with a move of 1..MP or
// exactly MP. The bands are 0..378, 379..756, 757..1134 and 1135..1512. movement_option works out
// the turn and the full move from the band j falls in.
constexpr int32_t MOVES_TURN_FULL = 379;     // random turn, then exactly MP
constexpr int32_t MOVES_ANY = 757;           // 1..MP
constexpr int32_t MOVES_FULL = 1135;         // exactly MP
// Only this index ends the turn outright for "attack ship". In "attack shot", attack_shot_option
// sends only j below this value to movement_option, so the same index 1513 becomes the shot's
// scan-in-place option.
constexpr int32_t MOVES_END = 1513;          // end the turn
constexpr int32_t SHIP_OPTIONS_AFTER_SYSTEMS = 1514;
// "attack shot" adds a scan, approaches and its own end of turn.
[[maybe_unused]] constexpr int32_t SHOT_SCAN_HERE = 1513;
constexpr int32_t SHOT_APPROACH_FIRST = 1514;
// Options 1514..1814 are the 301 approach options. Each one approaches the shot only while it lies
// beyond scan range, then scans like the scan-here option.
constexpr int32_t SHOT_APPROACH_LAST = 1814;
constexpr int32_t SHOT_END = 1815;
// The highest valid shot manoeuvre index is therefore 1815, the shot's own end of turn.
constexpr int32_t SHOT_OPTIONS_AFTER_SYSTEMS = 1816;
// "scan ship".
[[maybe_unused]] constexpr int32_t SCAN_TOWARDS_FULL = 0, SCAN_TOWARDS_ANY = 257, SCAN_TURN_ANY = 513, SCAN_TURN_FULL = 769,
                  SCAN_JUMP = 1025, SCAN_HERE = 1281, SCAN_END = 1282, SCAN_OPTIONS = 1283;

// Either flag ends an attack or retreat task through target_gone and ends a scan through
// scan_ship_done.
constexpr uint32_t TARGET_GONE = OBJ_DEAD | OBJ_LEFT_MAP;
// Utility of a retreat whose ship carries SHIP_FLAG_RETREATING; any other retreat gets 30.
constexpr int32_t RETREATING_UTILITY = 100029;

}  // namespace

namespace ai_detail {

// Read by the attack-shot evaluation for a blast weapon's bonus and by the retreat score for
// offensive systems.
int32_t rating_of(const System *s) { return s->load_a; }
// Read by attack_ship_utility and attack_shot_utility, which only accept a ship whose value here
// is above zero.
int32_t rating_of(const Ship *s) { return s->online_load_a; }
// Accepts a null system and answers false, so callers can pass a crit's system without checking it
// first.
bool ready(const System *s) { return s && system_is_usable(s); }
bool ready_weapon(const System *s) { return ready(s) && (s->flags & SYSTEM_FLAG_OFFENSIVE); }

// Whether the point (dx, dy) from an enemy lies at least limit away, out of reach of every term that
// needs the distance itself. Compared on squares, which saves the square root for the many enemies
// far off; distance() rounds down, so distance >= limit exactly when the square is >= limit^2.
bool beyond(int32_t dx, int32_t dy, int32_t limit) {
    // A limit of zero or below counts every point as beyond. The squares are taken in 64 bits so
    // that large offsets cannot overflow. Example: dx 3, dy 4, limit 5 gives 25 >= 25, so the
    // point is beyond, matching distance 5 >= 5.
    return limit <= 0 || int64_t(dx) * dx + int64_t(dy) * dy >= int64_t(limit) * limit;
}

}  // namespace ai_detail

namespace {














// When the option plan already holds SHIP_PLAN_STEPS steps, the new step is dropped silently and
// the count stays unchanged.
void append_option_step(Ship *ship, int32_t code, int32_t x, int32_t y, int32_t heading) {
    ShipPlan &p = ship->option;
    if (p.step_count >= SHIP_PLAN_STEPS) return;
    p.steps[p.step_count++] = ShipPlanStep{.code = code, .x = x, .y = y, .heading = heading};
}




















// ---- Link, relink and the shared tests ----

GameObject *find_kind(uint64_t id, int32_t kind) {
    // An id of 0 is treated as no object without a lookup. A found object of another kind also
    // yields null, so callers only see the requested kind.
    GameObject *obj = id ? game_find_object(game_get(), id) : nullptr;
    return obj && obj->kind == kind ? obj : nullptr;
}

// Bonus is false only for "retreat ship", so only the attack and scan tasks get
// TASK_DISTANCE_BONUS.
template <int32_t Kind, bool Bonus>
void link_combat_target(AgentTask *task, const char *what) {
    AgentTaskData *d = ai_detail::data_of(task);
    GameObject *obj = find_kind(task->target_id, Kind);
    if (!obj) {
        log_write(LOG_GAME, LOG_ERROR, "Agent task failed to link %s #%llu (object not found)", what,
                  (unsigned long long)task->target_id);
        // On failure the previous target link and its reference are left as they were.
        return;
    }
    // The new reference is taken before the old one is released, so relinking to the object
    // already held never lets its count fall to zero in between.
    object_add_ref(obj);
    if (d->target) object_release(d->target);
    d->target = obj;
    if (Bonus) task->flags |= TASK_DISTANCE_BONUS;
}

template <int32_t Kind>
Result relink_combat_target(AgentTask *task, const char *type, const char *what) {
    // A task without a target id needs no link and succeeds.
    if (task->target_id == 0) return RES_OK;
    GameObject *obj = find_kind(task->target_id, Kind);
    if (!obj) {
        log_write(LOG_GAME, LOG_ERROR, "Agent task (%s) failed to link %s #%llu (object not found)", type, what,
                  (unsigned long long)task->target_id);
        // Unlike link_combat_target, the failure is reported to the caller, and the old link
        // stays.
        return RES_UNRESOLVED_ID;
    }
    AgentTaskData *d = ai_detail::data_of(task);
    object_add_ref(obj);
    if (d->target) object_release(d->target);
    d->target = obj;
    return RES_OK;
}

template <int32_t Kind>
int32_t target_obsolete(AgentTask *task, AiPlayer *, Player *) {
    // Looks the target up afresh by id instead of using the linked pointer, so a target that was
    // never linked still counts as obsolete once it is missing, of another kind, or dead.
    const GameObject *obj = find_kind(task->target_id, Kind);
    return !obj || (obj->flags & OBJ_DEAD) ? 1 : 0;
}

int32_t target_gone(AgentTask *task, AiPlayer *, Player *) {
    // Reads the linked pointer, so a task whose link never succeeded reports 0 here however its
    // target fares.
    const GameObject *t = ai_detail::data_of(task)->target;
    return t && (t->flags & TARGET_GONE) ? 1 : 0;
}

int32_t centre_always() { return 1; }

void describe_combat_target(AgentTask *task, const char *prefix, std::string *text) {
    const GameObject *t = ai_detail::data_of(task)->target;
    char line[256];
    // The line is cut at 255 characters by snprintf. An unlinked target prints an empty name after
    // its id.
    snprintf(line, sizeof line, "%s #%llu \"%s\"", prefix, (unsigned long long)task->target_id,
             t ? object_get_name(t) : "");
    *text += line;
}

// The player's snapshot of the target ship, or null (through the evaluation memo while one is open).
GameObject *known_copy(AgentTask *task, AiPlayer *ai, Player *player) {
    // Without a player there is no snapshot. A snapshot of any kind other than a ship is also
    // refused.
    GameObject *snap = player ? agent_task_known_object(ai, player, task->target_id) : nullptr;
    return snap && snap->kind == OBJECT_SHIP ? snap : nullptr;
}

int32_t first_assignee_index(AgentTask *task) {
    // Scans in list order, skipping dead items, but stops at the first null item. Example: [dead,
    // live] gives 1, while [null, live] gives -1.
    for (int32_t i = 0; i < list_count(&task->assignees); ++i) {
        GameObject *obj = list_get(&task->assignees, i);
        if (!obj) return -1;
        if (!(obj->flags & OBJ_DEAD)) return i;
    }
    return -1;
}
Ship *combat_first_assignee(AgentTask *task) {
    const int32_t i = first_assignee_index(task);
    return i < 0 ? nullptr : ship_of(list_get(&task->assignees, i));
}

// What an "attack ship" or "scan ship" evaluation reads of its target, gathered in one place: the
// evaluations weigh these, and the assignment search keys its kept lists by them
// (ai_combat_task_inputs).
struct TargetReads {
    GameObject       *snap = nullptr;      // the player's snapshot of the target ship
    const GameObject *weighed = nullptr;   // the snapshot, or for a scan without one the target itself
    // Both stay zero when nothing is weighed.
    int32_t           value = 0, strength = 0;   // of the weighed object
    int32_t           damage_from = 0;     // the snapshot's damage dealt to its holder
};

TargetReads target_reads(AgentTask *task, AiPlayer *ai, Player *player) {
    TargetReads r;
    r.snap = known_copy(task, ai, player);
    // Only a scan task falls back to the linked live target; an attack without a snapshot weighs
    // nothing.
    r.weighed = task->type == TASK_SCAN_SHIP && !r.snap ? ai_detail::data_of(task)->target : r.snap;
    if (r.weighed) agent_task_object_figures(ai, r.weighed, &r.value, &r.strength);
    // Left at zero unless the snapshot is a ship.
    if (const Ship *snap = ship_of(r.snap)) r.damage_from = snap->damage_from;
    return r;
}

// ---- Options ----

// System options: each ready system owns as many indices as it offers candidates.
void count_system_options(AgentTaskData *d, AiPlayer *ai, Ship *ship, bool vs_shot) {
    // Every call restarts the count and every system's candidate count. A system skipped below
    // keeps zero, so run_system_option's index walk, which follows the same crit order, passes
    // over it.
    d->system_options = 0;
    d->cheapest_cost = -1;
    for (int32_t i = 0; i < ship->crit_count; ++i) {
        System *s = ship->crits[i].system;
        if (!s) continue;
        s->ai_candidates = 0;
        if (vs_shot && (s->flags & SYSTEM_FLAG_NO_SHOT_TARGETS)) continue;
        if (!ai_detail::ready(s)) continue;
        // Against a shot only offensive systems set the cheapest cost. Against a ship, area and
        // support systems count too. movement_option compares the cursor's AP with this cost.
        const uint32_t costed = vs_shot ? SYSTEM_FLAG_OFFENSIVE
                                        : SYSTEM_FLAG_OFFENSIVE | SYSTEM_FLAG_AREA | SYSTEM_FLAG_SUPPORT;
        // Keeps the lowest AP cost among ready costed systems; it stays -1 when there is none.
        if ((s->flags & costed) && (d->cheapest_cost < 0 || s->ap_cost < d->cheapest_cost)) d->cheapest_cost = s->ap_cost;
        s->ai_candidates = system_ai_candidate_count(s, ai, ship, ship->heading);
        d->system_options += s->ai_candidates;
    }
}

int32_t run_system_option(AgentTaskData *d, AiPlayer *ai, Ship *ship, GameObject *target, int32_t index,
                          bool vs_shot) {
    // Walks the crits in the same order and with the same shot filter as count_system_options,
    // spending each system's candidate count. Example: counts 3, 0 and 2 with index 4 go to the
    // first system (4 >= 3, leaving 1), pass the second (1 >= 0), and run candidate 1 of the
    // third.
    if (ship->crit_count < 1) return RES_OUT_OF_RANGE;
    for (int32_t i = 0; i < ship->crit_count; ++i) {
        System *s = ship->crits[i].system;
        if (!s || (vs_shot && (s->flags & SYSTEM_FLAG_NO_SHOT_TARGETS))) continue;
        if (index < s->ai_candidates) return system_ai_run_candidate(s, ai, ship, target, index);
        index -= s->ai_candidates;
    }
    (void)d;
    // Reached when the index exceeds the sum of all candidates.
    return RES_OUT_OF_RANGE;
}

bool can_turn(const PlanCursor &at) {
    const Ship *ship = at.ship;
    // A turn needs a hull that may turn and at least turn_cost AP left on the cursor.
    return !(ship->hull_flags & (HULL_FLAG_IMMOBILE | HULL_FLAG_NO_TURN)) && at.ap >= ship->turn_cost;
}

[[gnu::always_inline]] inline void random_turn(PlanCursor *at) {
    if (!can_turn(*at)) return;
    // A heading from 0 to 359 is drawn. The turn's result is ignored, so a failed turn simply
    // leaves the cursor's heading as it was.
    const int32_t h = system_random_between(0, 359);
    (void)ai_combat_search::turn_towards(at, h);
}

// Movement option j (0..1513) of "attack ship" and "attack shot".
[[gnu::always_inline]] inline void movement_option(AgentTaskData *d, Ship *ship, int32_t j) {
    PlanCursor at;
    system_ai_begin(ship, &at);
    // The end-of-turn option writes one PLAN_NONE step at the cursor's current place and does
    // nothing else.
    if (j == MOVES_END) {
        append_option_step(ship, PLAN_NONE, at.x, at.y, at.heading);
        return;
    }
    const bool turn = j < MOVES_ANY;
    // Example: j 500 turns and then moves exactly MP; j 900 moves 1..MP without a turn; j 1200
    // moves exactly MP without a turn.
    const bool full = (j >= MOVES_TURN_FULL && j < MOVES_ANY) || j >= MOVES_FULL;
    // Without movement points neither the turn nor the move is tried.
    if (at.mp >= 1) {
        if (turn) random_turn(&at);
        (void)ai_combat_search::move_near(&at, at.heading, full ? at.mp : 1, at.mp);
    }
    // Once the cursor cannot afford even the cheapest costed system, an end step closes the plan.
    // While the cheapest cost is -1 and AP is not negative, no step is added.
    if (at.ap < d->cheapest_cost) append_option_step(ship, PLAN_NONE, at.x, at.y, at.heading);
}




// A move of exactly MP towards a point, turning first when it lies beyond half the move arc.
[[gnu::always_inline]] inline bool approach(PlanCursor *at, int32_t tx, int32_t ty, bool full) {
    // Fails only when the turn fails. A cursor left with no MP after turning still counts as
    // having approached.
    const int32_t bearing = ai_combat_search::bearing_from(at, tx, ty);
    if (!ai_combat_search::turn_towards(at, bearing)) return false;
    if (at->mp < 1) return true;
    // With full false the move may take anywhere from 1 to MP.
    return ai_combat_search::move_near(at, bearing, full ? at->mp : 1, at->mp);
}

// A scan of the target from where the cursor stands, when in range and affordable.
void scan_from(PlanCursor *at, GameObject *target) {
    Ship *ship = at->ship;
    // Hulls that cannot scan, or a cursor short of scan_cost AP, add nothing.
    if ((ship->hull_flags & HULL_FLAG_NO_SCAN) || at->ap < ship->scan_cost) return;
    int32_t w = 0, h = 0;
    ai_combat_search::frame_size(ship, at->heading, &w, &h);
    // Range is measured from the centre of the ship's frame at the cursor's heading, not from its
    // corner.
    if (object_distance_to(target, at->x + w / 2, at->y + h / 2) > ship->scan_range) return;
    append_option_step(ship, PLAN_SCAN, at->x, at->y, at->heading);
    ShipPlanStep &step = ship->option.steps[ship->option.step_count - 1];
    step.target = target;
    ai_detail::centre_of(target, &step.target_x, &step.target_y);
    // The scan's cost comes off the cursor, so any later step in the same option sees the reduced
    // AP.
    at->ap -= ship->scan_cost;
}


// ---- "attack ship" ----

void attack_ship_link(AgentTask *task) { link_combat_target<OBJECT_SHIP, true>(task, "target ship"); }
// Relinking reports an unknown id as an error; linking only logs it.
Result attack_ship_relink(AgentTask *task) { return relink_combat_target<OBJECT_SHIP>(task, "attack ship", "target ship"); }

void attack_ship_describe(AgentTask *task, AiPlayer *, std::string *text) {
    *text += task->subtype == 0 ? ", primary" : ", secondary";
    describe_combat_target(task, ", target", text);
}

void attack_ship_evaluate(AgentTask *task, AiPlayer *ai, Player *player, int32_t *utility, int32_t *assigned,
                          int32_t *needed) {
    // The same reads feed ai_combat_task_inputs, so the assignment search keys its kept lists on
    // exactly what this evaluation weighs.
    const TargetReads reads = target_reads(task, ai, player);
    GameObject *target = reads.snap;
    // The snapshot, or null, is kept on the task data for the option scoring that follows.
    ai_detail::data_of(task)->known = target;
    const int32_t assignees = agent_task_assignee_count(task);
    const int32_t value = reads.value, strength = reads.strength;
    // Subtype 0 is the primary attack. A secondary attack is worth half the value and always asks
    // for one more assignee than it has.
    if (task->subtype != 0) {
        *utility = target ? value / 2 : 0;
        *assigned = target ? assignees : 0;
        *needed = target ? assignees + 1 : 1;
    } else {
        *utility = target ? value : 0;
        *needed = target ? strength + 10 : 10;
        // agent_task_evaluate has just summed the live assignees' values, stopping at a first null
        // item: the same sum unless a null item hides some of them.
        const std::vector<GameObject *> &items = task->assignees.items;
        // A list with no null item lets the value already summed by agent_task_evaluate be reused,
        // instead of calling agent_task_object_figures again for each assignee.
        if (std::find(items.begin(), items.end(), nullptr) == items.end()) {
            *assigned = task->assignee_value;
        } else {
            int32_t sum = 0;
            for (GameObject *obj : items)
                if (obj && !(obj->flags & OBJ_DEAD)) {
                    int32_t v = 0, s = 0;
                    agent_task_object_figures(ai, obj, &v, &s);
                    sum += v;
                }
            *assigned = sum;
        }
    }
    // Example: damage_from 1234 adds 123, and 5000 adds the cap of 300. A negative value adds
    // nothing. Without a ship snapshot there is no bonus at all.
    if (ship_of(target)) task->priority_bonus += std::clamp(reads.damage_from / 10, 0, 300);
}

int32_t attack_ship_utility(AgentTask *, GameObject *obj) {
    const Ship *s = ship_of(obj);
    // Only ships whose rating is above zero are offered this task.
    return s && ai_detail::rating_of(s) > 0 ? 1 : 0;
}

void attack_ship_begin(AgentTask *task, AiPlayer *ai, GameObject *obj) {
    Ship *ship = ship_of(obj);
    // The search is opened even for an object that is not a ship. Option counting is then skipped,
    // and the option slot refuses every index.
    ai_combat_search::begin_option_search(task, ai, ship);
    if (!ship) return;
    AgentTaskData *d = ai_detail::data_of(task);
    count_system_options(d, ai, ship, false);
    // The 1514 manoeuvre indices follow all system candidates.
    d->option_total = d->system_options + SHIP_OPTIONS_AFTER_SYSTEMS;
}

[[gnu::always_inline]] inline int32_t attack_ship_option(AgentTask *task, AiPlayer *ai, GameObject *obj, int32_t index) {
    Ship *ship = ship_of(obj);
    if (!ship) return RES_OUT_OF_RANGE;
    AgentTaskData *d = ai_detail::data_of(task);
    if (index < d->system_options) return run_system_option(d, ai, ship, d->target, index, false);
    const int32_t j = index - d->system_options;
    // Manoeuvre indices run from 0 to MOVES_END (1513) inclusive.
    if (j > MOVES_END) return RES_OUT_OF_RANGE;
    movement_option(d, ship, j);
    return RES_OK;
}

int32_t attack_ship_score(AgentTask *task, AiPlayer *ai, Ship *ship, const ShipPlan &plan) {
    return ai_detail::attack_score(ai_detail::data_of(task), ai, ship, plan, false);
}

// ---- "attack shot" ----

void attack_shot_link(AgentTask *task) { link_combat_target<OBJECT_SHOT, true>(task, "target shot"); }
Result attack_shot_relink(AgentTask *task) { return relink_combat_target<OBJECT_SHOT>(task, "attack shot", "target shot"); }
void attack_shot_describe(AgentTask *task, AiPlayer *, std::string *text) { describe_combat_target(task, ", target", text); }

bool reaches_shot(Ship *ship, GameObject *shot) {
    for (int32_t c = 0; c < ship->crit_count; ++c)
        if (ai_detail::ready_weapon(ship->crits[c].system) && ship_check_weapon_target(ship, c, shot) == RES_OK) return true;
    return false;
}

void attack_shot_evaluate(AgentTask *task, AiPlayer *, Player *player, int32_t *utility, int32_t *assigned,
                          int32_t *needed) {
    AgentTaskData *d = ai_detail::data_of(task);
    const Shot *shot = shot_of(d->target);
    int32_t with_weapon = 0, unable = 0, assignees = 0;
    int64_t bonus = 0;
    // The ship the shot is aimed at. It stays null for a missing, dead or departed shot.
    GameObject *target = shot && !(shot->flags & TARGET_GONE) ? shot_target_of(shot) : nullptr;
    for (GameObject *obj : task->assignees.items) {
        Ship *s = obj && !(obj->flags & OBJ_DEAD) ? ship_of(obj) : nullptr;
        if (!s) continue;
        ++assignees;
        bool armed = false;
        for (int32_t c = 0; c < s->crit_count; ++c) {
            const System *w = s->crits[c].system;
            if (!ai_detail::ready_weapon(w)) continue;
            armed = true;
            // Each ready blast weapon of an assignee adds twice its rating to the priority bonus.
            if (w->flags & SYSTEM_FLAG_BLAST) bonus += int64_t(ai_detail::rating_of(w)) * 2;
        }
        if (armed) ++with_weapon;
        // An assignee that no weapon can aim at the shot raises needed by one. Example: three
        // assignees, one of them unable, give needed 3.
        if (!shot || !reaches_shot(s, d->target)) ++unable;
        // The shot's own target, when it is assigned, adds one and a half times its rating.
        if (obj == target) bonus += int64_t(ai_detail::rating_of(s)) * 3 / 2;
    }
    // Each assignee beyond two costs 200; four assignees cost 400.
    if (assignees > 2) bonus -= 200 * int64_t(assignees - 2);
    *assigned = with_weapon;
    *needed = 2 + unable;
    const Ship *victim = ship_of(target);
    // Utility and the priority bonus are only written when the shot threatens a live ship of the
    // evaluating player. Otherwise utility is left as the caller set it. A non-null victim implies
    // a shot, so the reads of shot below never see null.
    if (!victim || !player || victim->owner_id != player->id || (victim->flags & OBJ_DEAD)) return;
    const int64_t value = player_object_value(victim);
    // Example: value 300 gives 90000 / 30 = 3000. That becomes 4000 when the shot's damage reaches
    // the armour, 4400 when its maximum damage also does, and 1466 after point defence divides by
    // three.
    int64_t u = std::max<int64_t>(ai_detail::squared(value) / 30, 0);
    if (shot->damage >= victim->armour) u = u * 4 / 3;
    if (shot->damage_max >= victim->armour) u = u * 11 / 10;
    if (victim->ship_flags & SHIP_FLAG_POINT_DEFENCE) u /= 3;
    *utility = saturate_i32(u);
    task->priority_bonus += saturate_i32(bonus);
}

int32_t attack_shot_utility(AgentTask *, GameObject *obj) {
    const Ship *s = ship_of(obj);
    // Only ships flagged with direct weapons and rated above zero may defend against a shot.
    return s && (s->ship_flags & SHIP_FLAG_DIRECT_WEAPONS) && ai_detail::rating_of(s) > 0 ? 1 : 0;
}

void attack_shot_begin(AgentTask *task, AiPlayer *ai, GameObject *obj) {
    Ship *ship = ship_of(obj);
    ai_combat_search::begin_option_search(task, ai, ship);
    if (!ship) return;
    AgentTaskData *d = ai_detail::data_of(task);
    count_system_options(d, ai, ship, true);
    Player *owner = game_find_player(game_get(), ship->owner_id);
    // The shot counts as known when the ship's owner already holds it by id. The shot options then
    // add no scan.
    d->shot_known = owner && player_known_object_by_id(owner, task->target_id) ? 1 : 0;
    d->option_total = d->system_options + SHOT_OPTIONS_AFTER_SYSTEMS;
}

[[gnu::always_inline]] inline int32_t attack_shot_option(AgentTask *task, AiPlayer *ai, GameObject *obj, int32_t index) {
    Ship *ship = ship_of(obj);
    if (!ship) return RES_OUT_OF_RANGE;
    AgentTaskData *d = ai_detail::data_of(task);
    if (index < d->system_options) return run_system_option(d, ai, ship, d->target, index, true);
    const int32_t j = index - d->system_options;
    // The shot options also need a linked target, since approaching and scanning read its centre.
    if (j > SHOT_END || !d->target) return RES_OUT_OF_RANGE;
    if (j < MOVES_END) {
        movement_option(d, ship, j);
        return RES_OK;
    }
    PlanCursor at;
    system_ai_begin(ship, &at);
    if (j == SHOT_END) {
        append_option_step(ship, PLAN_NONE, at.x, at.y, at.heading);
        return RES_OK;
    }
    // In the approach band the ship moves a full MP towards the shot's centre only while that
    // centre is beyond scan range from the frame centre. A failed approach returns whatever steps
    // were written, without a scan.
    if (j >= SHOT_APPROACH_FIRST && j <= SHOT_APPROACH_LAST) {
        int32_t tx = 0, ty = 0;
        ai_detail::centre_of(d->target, &tx, &ty);
        int32_t cx = 0, cy = 0, w = 0, h = 0;
        ai_combat_search::frame_size(ship, at.heading, &w, &h);
        cx = at.x + w / 2;
        cy = at.y + h / 2;
        if (distance(tx - cx, ty - cy) > ship->scan_range && !approach(&at, tx, ty, true)) return RES_OK;
    }
    // Reached by index 1513 and by the approach band. A shot the owner already knows gets no scan
    // step.
    if (!d->shot_known) scan_from(&at, d->target);
    return RES_OK;
}

int32_t attack_shot_score(AgentTask *task, AiPlayer *ai, Ship *ship, const ShipPlan &plan) {
    return ai_detail::attack_score(ai_detail::data_of(task), ai, ship, plan, true);
}

// ---- "scan ship" ----

void scan_ship_link(AgentTask *task) { link_combat_target<OBJECT_SHIP, true>(task, "target ship"); }
Result scan_ship_relink(AgentTask *task) { return relink_combat_target<OBJECT_SHIP>(task, "scan ship", "target ship"); }
void scan_ship_describe(AgentTask *task, AiPlayer *, std::string *text) { describe_combat_target(task, ", target", text); }

int32_t scan_ship_done(AgentTask *task, AiPlayer *ai, Player *player) {
    if (target_gone(task, ai, player)) return 1;
    const GameObject *snap = known_copy(task, ai, player);
    // The task is done once the target is gone or the player's snapshot of it is at least at
    // version 1.
    return snap && snap->snapshot_version >= 1 ? 1 : 0;
}

void scan_ship_evaluate(AgentTask *task, AiPlayer *ai, Player *player, int32_t *utility, int32_t *assigned,
                        int32_t *needed) {
    AgentTaskData *d = ai_detail::data_of(task);
    const TargetReads reads = target_reads(task, ai, player);
    d->known = reads.snap;
    const GameObject *target = reads.weighed;
    const int32_t value = reads.value;
    *utility = value;
    *needed = target ? *utility / 5 + 1 : 1;
    // assigned is only written when a live assignee comes before any null item.
    if (Ship *s = combat_first_assignee(task)) {
        *assigned = 1;
        if (!(s->ship_flags & SHIP_FLAG_ARMED)) task->priority_bonus += 300;
        // A cheap scanner gains priority. Example: scan_cost 6 adds 100, and a cost of 16 or more
        // adds nothing.
        if (16 - s->scan_cost > 0) task->priority_bonus += (16 - s->scan_cost) * 10;
    }
}

}  // namespace

// Beyond the common inputs and the assignees, attack_ship_evaluate and scan_ship_evaluate read their
// target through target_reads: its words are the inputs.
bool ai_combat_task_inputs(AgentTask *task, AiPlayer *ai, Player *player, AgentTaskInputs *out) {
    // Other task types, or a failure of the common inputs, give an empty key and false.
    if ((task->type != TASK_ATTACK_SHIP && task->type != TASK_SCAN_SHIP) || !agent_task_inputs(task, ai, out)) {
        out->count = 0;
        return false;
    }
    const TargetReads r = target_reads(task, ai, player);
    // The pointers are written as plain integers, so the key changes whenever the player, the
    // snapshot or the weighed object changes identity, as well as when their figures change.
    for (int64_t w : {int64_t(reinterpret_cast<uintptr_t>(player)), int64_t(reinterpret_cast<uintptr_t>(r.snap)),
                      int64_t(reinterpret_cast<uintptr_t>(r.weighed)), int64_t(r.value), int64_t(r.strength),
                      int64_t(r.damage_from)})
        out->add(w);
    return true;
}

// Of an assignee, a scan reads whether the first live one is a ship, armed, and its scan cost.
void ai_combat_assignee_inputs(AiPlayer *ai, GameObject *obj, AgentTaskInputs *out) {
    agent_task_assignee_inputs(ai, obj, out);
    const Ship *s = ship_of(obj);
    // The three words cover what scan_ship_evaluate reads of an assignee: whether it is a ship,
    // its armed flag and its scan cost.
    out->add(s ? 1 : 0);
    out->add(s ? int64_t(s->ship_flags & SHIP_FLAG_ARMED) : 0);
    out->add(s ? s->scan_cost : 0);
}

namespace {

int32_t scan_ship_utility(AgentTask *, GameObject *obj) {
    const Ship *s = ship_of(obj);
    // Ships that cannot scan, or whose whole AP pool cannot pay for one scan, are not offered the
    // task. Neither are support-ready ships.
    if (!s || (s->hull_flags & HULL_FLAG_NO_SCAN) || s->max_ap < s->scan_cost) return 0;
    return (s->ship_flags & SHIP_FLAG_SUPPORT_READY) ? 0 : 1;
}

void scan_ship_begin(AgentTask *task, AiPlayer *ai, GameObject *obj) {
    ai_combat_search::begin_option_search(task, ai, ship_of(obj));
    // Scan options use no system candidates, so the count is the fixed 1283.
    ai_detail::data_of(task)->option_total = SCAN_OPTIONS;
}

System *first_ready_jump(Ship *ship) {
    for (int32_t c = 0; c < ship->crit_count; ++c) {
        System *s = ship->crits[c].system;
        // The first ready jump drive in crit order is used.
        if (s && s->type == SYSTEM_TYPE_JUMP_DRIVE && ai_detail::ready(s)) return s;
    }
    return nullptr;
}

[[gnu::always_inline]] inline int32_t scan_ship_option(AgentTask *task, AiPlayer *, GameObject *obj, int32_t index) {
    Ship *ship = ship_of(obj);
    AgentTaskData *d = ai_detail::data_of(task);
    if (!ship || !d->target) return RES_OUT_OF_RANGE;
    // Bands: 0..256 approach with a full move, 257..512 approach with 1..MP, 513..1024 random
    // manoeuvres, 1025..1280 jump, 1281 scan where the ship stands, and 1282 end the turn.
    if (index >= SCAN_OPTIONS || index < 0) return RES_OUT_OF_RANGE;
    PlanCursor at;
    system_ai_begin(ship, &at);
    if (index == SCAN_END) {
        append_option_step(ship, PLAN_NONE, at.x, at.y, at.heading);
        return RES_OK;
    }
    int32_t tx = 0, ty = 0;
    ai_detail::centre_of(d->target, &tx, &ty);
    if (index < SCAN_TURN_ANY) {
        // When the target is already in scan range, no move is made and the option goes straight
        // to the scan below.
        if (ai_combat_search::beyond_scan_range(at, tx, ty) && !approach(&at, tx, ty, index < SCAN_TOWARDS_ANY)) {
            // Every step is written whole when it is added, so emptying the record is emptying its count.
            ship->option.step_count = 0;
            return RES_OK;
        }
    } else if (index >= SCAN_JUMP && index < SCAN_HERE) {
        System *jump = first_ready_jump(ship);
        // Without a ready, affordable jump drive, a jump option falls back to a random turn and a
        // move of 1..MP.
        if (jump && at.ap >= jump->ap_cost) {
            int32_t x = 0, y = 0;
            // The landing point is picked around the ship's centre, within one less than the
            // drive's range.
            if (ship_ai_pick_position(ship, jump->range - 1, ship->x + ship->w / 2, ship->y + ship->h / 2,
                                      ship->heading, &x, &y) != RES_OK)
                return RES_OK;
            if (system_ai_use_plain(&at, jump, nullptr, x, y)) {
                at.x = x;
                at.y = y;
            }
            // A jump option never adds a scan, even when the jump succeeds.
            return RES_OK;
        }
        random_turn(&at);
        (void)ai_combat_search::move_near(&at, at.heading, 1, at.mp);
        return RES_OK;
    } else if (index < SCAN_JUMP) {
        // A manoeuvre alone: away from the arcs that threaten the ship, to scan on a later turn.
        random_turn(&at);
        (void)ai_combat_search::move_near(&at, at.heading, index < SCAN_TURN_FULL ? 1 : at.mp, at.mp);
        return RES_OK;
    }
    // Reached by the approach bands after a successful or unneeded approach, and by SCAN_HERE.
    scan_from(&at, d->target);
    return RES_OK;
}

int32_t scan_ship_score(AgentTask *task, AiPlayer *ai, Ship *ship, const ShipPlan &plan) {
    AgentTaskData *d = ai_detail::data_of(task);
    // An empty plan, or no linked target, scores 0.
    if (plan.step_count < 1 || !d->target) return 0;
    int64_t score = int64_t(task->utility) * 12;
    for (int32_t i = 0; i < plan.step_count; ++i)
        if (plan.steps[i].code == PLAN_SCAN) score += 500;
    const ai_detail::Geometry g = ai_detail::geometry_after(ship, plan);
    const int32_t dist = object_distance_to(d->target, g.px, g.py);
    // Example: utility 50 with one scan step gives 600 + 500 = 1100. Ending 300 away subtracts
    // 150, and a scan range of at least 300 adds 200, for 1150 before threats.
    score -= dist / 2;
    if (dist <= ship->scan_range) score += 200;
    const ai_combat_search::SearchFigures &f = ai_combat_search::figures_of(ai);
    for (const ai_combat_search::Enemy &t : f.enemies) {
        // Enemies farther than both their reach and the plan's near distance add nothing and cost
        // neither a square root nor a bearing.
        if (ai_detail::beyond(g.px - t.x, g.py - t.y, std::max(t.reach, g.near))) continue;
        const int32_t dd = distance(g.px - t.x, g.py - t.y);
        // INT32_MIN marks the bearing as not yet computed, so it is worked out at most once per
        // enemy.
        int32_t bearing_known = INT32_MIN;   // worked out only for an enemy within reach, as above
        auto bearing = [&] {
            if (bearing_known == INT32_MIN) bearing_known = angle_of_vector(g.px - t.x, g.py - t.y);
            return bearing_known;
        };
        if (t.scanned) {
            for (int32_t a = t.first_arc; a < t.first_arc + t.arcs; ++a) {
                const ai_combat_search::EnemyArc &w = f.arcs[size_t(a)];
                if (dd >= w.range || std::abs(angle_diff(bearing(), w.facing)) > w.half_arc) continue;
                // Each arc of a scanned enemy that covers the end point costs the square of the
                // range left, over 80. Example: range 200 at distance 120 costs 6400 / 80 = 80.
                score -= ai_detail::squared(w.range - dd) / 80;
            }
        } else if (dd < ai_combat_search::UNSCANNED_THREAT_RANGE &&
                   std::abs(angle_diff(bearing(), t.heading)) < ai_detail::UNSCANNED_THREAT_ARC) {
            // An unscanned enemy is treated as a threat ahead of its heading, within a fixed range
            // and arc.
            score -= ai_detail::squared(ai_combat_search::UNSCANNED_THREAT_RANGE - dd) / 100;
        }
        // Ending inside the near distance of any enemy costs another 100.
        if (dd < g.near) score -= 100;
    }
    // Scores never fall below 0.
    return saturate_i32(std::max<int64_t>(score, 0));
}

// ---- "retreat ship" ----

void retreat_link(AgentTask *task) { link_combat_target<OBJECT_SHIP, false>(task, "retreat ship"); }
Result retreat_relink(AgentTask *task) { return relink_combat_target<OBJECT_SHIP>(task, "retreat ship", "retreat ship"); }
void retreat_describe(AgentTask *task, AiPlayer *, std::string *text) { describe_combat_target(task, ", ship", text); }

void retreat_evaluate(AgentTask *task, AiPlayer *, Player *, int32_t *utility, int32_t *assigned, int32_t *needed) {
    const Ship *s = ship_of(ai_detail::data_of(task)->target);
    *utility = s && (s->ship_flags & SHIP_FLAG_RETREATING) ? RETREATING_UTILITY : 30;
    *assigned = first_assignee_index(task) >= 0 ? 1 : 0;
    *needed = 1;
}

// Only the ship being retreated may take its own retreat task.
int32_t retreat_utility(AgentTask *task, GameObject *obj) { return obj && obj == ai_detail::data_of(task)->target ? 1 : 0; }

int32_t retreat_blocked(AgentTask *task, AiPlayer *, Player *) {
    Ship *ship = ship_of(ai_detail::data_of(task)->target);
    if (!ship) return 1;
    Game *game = game_get();
    // The ship's own map is preferred, with the game's combat map as a fallback.
    ObjectMap *map = ship->map ? ship->map : game ? game->combat_map : nullptr;
    if (map)
        for (GameObject *obj : map->objects.items) {
            const Ship *other = ship_of(obj);
            // Any ship of another owner carrying an interdictor blocks the retreat.
            if (other && other->owner_id != ship->owner_id && (other->ship_flags & SHIP_FLAG_INTERDICTOR)) return 1;
        }
    Result why = RES_OK;
    // A ship that cannot jump blocks the retreat, unless the reason given is that it is already
    // retreating.
    if (!ship_can_jump(ship, &why) && why != RES_RETREATING) return 1;
    return 0;
}

// The snapshot a retreat option fires at: drawn from the commander's list.
Ship *random_snapshot(AiPlayer *ai) {
    const int32_t n = ai->snapshots ? list_count(ai->snapshots) : 0;
    if (n < 1) return nullptr;
    // The pick is uniform over the whole list.
    return ship_of(list_get(ai->snapshots, system_random_between(0, n - 1)));
}

void retreat_begin(AgentTask *task, AiPlayer *ai, GameObject *obj) {
    Ship *ship = ship_of(obj);
    ai_combat_search::begin_option_search(task, ai, ship);
    if (!ship) return;
    AgentTaskData *d = ai_detail::data_of(task);
    (void)random_snapshot(ai);
    d->system_options = 0;
    for (int32_t i = 0; i < ship->crit_count; ++i) {
        System *s = ship->crits[i].system;
        if (!s) continue;
        // Unlike the attacks, a retreat counts every ready system and records no cheapest cost.
        s->ai_candidates = ai_detail::ready(s) ? system_ai_candidate_count(s, ai, ship, ship->heading) : 0;
        d->system_options += s->ai_candidates;
    }
    // The single extra index, equal to the system count, is the option of ending effects alone.
    d->option_total = d->system_options + 1;
}

[[gnu::always_inline]] inline int32_t retreat_option(AgentTask *task, AiPlayer *ai, GameObject *obj, int32_t index) {
    Ship *ship = ship_of(obj);
    if (!ship) return RES_OUT_OF_RANGE;
    AgentTaskData *d = ai_detail::data_of(task);
    // This check comes before the range check, so the index one past the systems is the
    // end-effects option rather than an error.
    if (index == d->system_options) {
        append_option_step(ship, PLAN_END_EFFECTS, ship->x, ship->y, ship->heading);
        return RES_OK;
    }
    if (index > d->system_options || index < 0) return RES_OUT_OF_RANGE;
    const Ship *snap = random_snapshot(ai);
    // The snapshot is resolved to the live object by id, so the candidate is run against the real
    // ship.
    GameObject *target = snap ? game_find_object(game_get(), snap->id) : nullptr;
    if (!ship_of(target)) {
        // With no live ship to aim at, the option is left empty and still reports success.
        ship->option = ShipPlan{};
        return RES_OK;
    }
    const int32_t r = run_system_option(d, ai, ship, target, index, false);
    ShipPlan &p = ship->option;
    // Effects are ended after a successful system option only while at least two step slots remain
    // free.
    if (r == RES_OK && p.step_count >= 1 && p.step_count < SHIP_PLAN_STEPS - 1) {
        const ShipPlanStep &last = p.steps[p.step_count - 1];
        append_option_step(ship, PLAN_END_EFFECTS, last.x, last.y, last.heading);
    }
    return r;
}

int32_t retreat_score(AgentTask *, AiPlayer *, Ship *ship, const ShipPlan &plan) {
    if (plan.step_count < 1) return 0;
    int64_t score = 1;
    for (int32_t i = 0; i < plan.step_count; ++i) {
        const int32_t code = plan.steps[i].code;
        if (code == PLAN_END_EFFECTS) {
            score += 300;
            continue;
        }
        // A step code is read as a crit index; negative codes and indices without a system score
        // nothing.
        const System *s = code >= 0 ? ship_get_crit_system(ship, code) : nullptr;
        if (!s) continue;
        if (!(s->flags & SYSTEM_FLAG_OFFENSIVE)) score += 60;
        else if (s->flags & SYSTEM_FLAG_HEAVY) score += int64_t(ai_detail::rating_of(s)) * 10;
        else if (s->flags & SYSTEM_FLAG_DIRECT_FIRE) score += int64_t(ai_detail::rating_of(s)) * 7;
        else score += int64_t(ai_detail::rating_of(s)) * 5;
    }
    return saturate_i32(std::max<int64_t>(score, 0));
}

}  // namespace

void ai_combat_task_type_fill(int32_t type, AgentTaskType *t) {
    // Unknown types leave every slot of t untouched.
    switch (type) {
    case TASK_ATTACK_SHIP:
        t->link = attack_ship_link;
        t->relink = attack_ship_relink;
        t->use_centre = centre_always;
        t->is_obsolete = target_obsolete<OBJECT_SHIP>;
        t->describe = attack_ship_describe;
        t->execute = target_gone;
        t->evaluate = attack_ship_evaluate;
        t->ship_utility = attack_ship_utility;
        t->combat_begin = attack_ship_begin;
        // Option and score slots go through the memo templates of ai_combat_search, not the raw
        // functions.
        t->combat_next_option = ai_combat_search::memo_option_slot<attack_ship_option>;
        t->combat_score = ai_combat_search::memo_score_slot<attack_ship_score>;
        break;
    case TASK_ATTACK_SHOT:
        t->link = attack_shot_link;
        t->relink = attack_shot_relink;
        t->use_centre = centre_always;
        t->is_obsolete = target_obsolete<OBJECT_SHOT>;
        t->describe = attack_shot_describe;
        t->execute = target_gone;
        t->evaluate = attack_shot_evaluate;
        t->ship_utility = attack_shot_utility;
        t->combat_begin = attack_shot_begin;
        t->combat_next_option = ai_combat_search::memo_option_slot<attack_shot_option>;
        t->combat_score = ai_combat_search::memo_score_slot<attack_shot_score>;
        break;
    case TASK_SCAN_SHIP:
        t->link = scan_ship_link;
        t->relink = scan_ship_relink;
        t->use_centre = centre_always;
        t->is_obsolete = target_obsolete<OBJECT_SHIP>;
        t->describe = scan_ship_describe;
        t->execute = scan_ship_done;
        t->evaluate = scan_ship_evaluate;
        t->ship_utility = scan_ship_utility;
        t->combat_begin = scan_ship_begin;
        t->combat_next_option = ai_combat_search::memo_option_slot<scan_ship_option>;
        t->combat_score = ai_combat_search::memo_score_slot<scan_ship_score>;
        break;
    case TASK_RETREAT_SHIP:
        t->link = retreat_link;
        t->relink = retreat_relink;
        t->use_centre = centre_always;
        t->is_obsolete = target_obsolete<OBJECT_SHIP>;
        t->describe = retreat_describe;
        t->execute = target_gone;
        // Only the retreat fills is_blocked.
        t->is_blocked = retreat_blocked;
        t->evaluate = retreat_evaluate;
        t->ship_utility = retreat_utility;
        t->combat_begin = retreat_begin;
        t->combat_next_option = ai_combat_search::memo_option_slot<retreat_option>;
        t->combat_score = ai_combat_search::memo_score_slot<retreat_score>;
        break;
    default:
        break;
    }
}

namespace {

template <ai_combat_search::RecordScoreFn *Score>
int32_t memo_record_score(AgentTask *task, AiPlayer *ai, Ship *ship, const ShipPlan &plan) {
    // Adapts a raw score function into the record-score form through ai_combat_search::memo_score.
    return ai_combat_search::memo_score(task, ai, ship, plan, Score);
}

}  // namespace

CombatRecordScoreFn *ai_combat_record_score(const AgentTask *task) {
    // A null task, an unknown type or an empty score slot gives null.
    const AgentTaskType *t = task ? agent_task_type(task->type) : nullptr;
    if (!t || !t->combat_score) return nullptr;
    // Only the slots filled above: a type whose score slot was replaced is scored through it.
    if (t->combat_score == ai_combat_search::memo_score_slot<attack_ship_score>) return memo_record_score<attack_ship_score>;
    if (t->combat_score == ai_combat_search::memo_score_slot<attack_shot_score>) return memo_record_score<attack_shot_score>;
    if (t->combat_score == ai_combat_search::memo_score_slot<scan_ship_score>) return memo_record_score<scan_ship_score>;
    if (t->combat_score == ai_combat_search::memo_score_slot<retreat_score>) return memo_record_score<retreat_score>;
    // Reached when the slot holds some function other than the four filled by
    // ai_combat_task_type_fill.
    return nullptr;
}

