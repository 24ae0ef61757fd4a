// The scores of the combat task types' options: what an option of "attack ship" or "attack shot"
// is worth against its target, and where an option leaves the ship ("scan ship" weighs that too).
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

namespace ai_detail {

Geometry geometry_after(const Ship *ship, const ShipPlan &plan) {
    const ShipPlanStep &last = plan.steps[plan.step_count - 1];
    int32_t w = 0, h = 0;
    Geometry g;
    ai_combat_search::frame_of(ship, last.heading, &w, &h, &g.near);
    g.px = last.x + w / 2;
    g.py = last.y + h / 2;
    return g;
}

}  // namespace ai_detail

namespace {

// The threat terms of the enemy snapshots at the ship's centre after the option.
int64_t threat_terms(AiPlayer *ai, const ai_detail::Geometry &g, int32_t cheapest, bool uses_system,
                     bool has_ready_weapon, bool vs_shot) {
    const ai_combat_search::SearchFigures &f = ai_combat_search::figures_of(ai);
    int64_t score = 0;
    const int32_t n = f.listed;
    for (const ai_combat_search::Enemy &t : f.enemies) {
        // With a ready weapon the distance counts only within reach of a threat or of the crowding.
        if (has_ready_weapon && ai_detail::beyond(g.px - t.x, g.py - t.y, std::max(t.reach, g.near))) continue;
        const int32_t d = distance(g.px - t.x, g.py - t.y);
        // The bearing matters only to an enemy within reach: most are not, and it costs a square root
        // and an arc cosine.
        int32_t bearing_known = INT32_MIN;
        auto bearing = [&] {
            if (bearing_known == INT32_MIN) bearing_known = angle_of_vector(g.px - t.x, g.py - t.y);
            return bearing_known;
        };
        auto reduce = [&](int64_t v) {
            if (uses_system) v /= 2;
            if (has_ready_weapon) v /= 3;
            if (t.max_ap >= t.turn_cost + cheapest) v /= 5;
            return v;
        };
        bool threatens = false;
        if (t.scanned) {
            for (int32_t a = t.first_arc; a < t.first_arc + t.arcs; ++a) {
                const ai_combat_search::EnemyArc &w = f.arcs[size_t(a)];
                if (d >= w.range || std::abs(angle_diff(bearing(), w.facing)) > w.half_arc) continue;
                threatens = true;
                score -= reduce(ai_detail::squared(w.range - d) / 80);
            }
        } else if (d < ai_combat_search::UNSCANNED_THREAT_RANGE &&
                   std::abs(angle_diff(bearing(), t.heading)) < ai_detail::UNSCANNED_THREAT_ARC) {
            threatens = true;
            score -= reduce(ai_detail::squared(ai_combat_search::UNSCANNED_THREAT_RANGE - d) / 100);
        }
        if (!threatens && !has_ready_weapon) {
            if (!vs_shot) score += ai_detail::squared(d) / 1000 / n;
            else score += t.scanned ? ai_detail::squared(d) / 80 : ai_detail::squared(d) / 500;
        }
        if (d < g.near) {
            int64_t crowd = ai_detail::squared(g.near - d) / 100;
            if (uses_system) crowd /= 6;
            if (crowd >= 1) score -= crowd;
        }
    }
    return score;
}

int32_t area(bool vs_shot, int32_t x, int32_t y, int32_t power, int32_t radius, uint64_t excluded, uint64_t owner,
             int32_t own, int32_t other) {
    return vs_shot ? ai_area_effect_value_shots(x, y, power, radius, excluded, owner, own, other)
                   : ai_area_effect_value(x, y, power, radius, excluded, owner, own, other);
}

// The distance from the shot to its target, measured to the ship's step position when the ship is it.
int32_t shot_to_target(const GameObject *shot, const Ship *ship, const ShipPlanStep &step) {
    const GameObject *target = shot_target_of(shot);
    if (!target) return -1;
    int32_t sx = 0, sy = 0, tx = 0, ty = 0;
    ai_detail::centre_of(shot, &sx, &sy);
    if (target == ship) {
        tx = step.x + ship->w / 2;
        ty = step.y + ship->h / 2;
    } else {
        ai_detail::centre_of(target, &tx, &ty);
    }
    return distance(tx - sx, ty - sy);
}

// The score of an option that leaves a ship beyond the reach of its weapons at distance dT from
// its target and weighs nothing otherwise: the distance it closes, in whole CLOSING_UNITs up to
// CLOSING_MOST. The distance beyond reach costs an option more than the weapons bring it, so a ship
// further off than that would find nothing worth doing and wait there for the whole battle while
// the enemy fires at it; every option that does weigh something still scores above these.
constexpr int64_t CLOSING_UNIT = 8, CLOSING_MOST = 19;
int32_t closing_score(const Ship *ship, const GameObject *target, int32_t dT) {
    int32_t x = 0, y = 0;
    ai_detail::centre_of(ship, &x, &y);
    const int64_t closed = int64_t(object_distance_to(target, x, y)) - dT;
    return int32_t(std::clamp<int64_t>(closed / CLOSING_UNIT, 0, CLOSING_MOST));
}

}  // namespace

namespace ai_detail {

// The score of the ship's option against a ship (attack ship) or a shot (attack shot).
int32_t attack_score(AgentTaskData *d, AiPlayer *ai, Ship *ship, const ShipPlan &plan, bool vs_shot) {
    GameObject *target = d->target;
    if (plan.step_count < 1 || !target) return 0;
    const int32_t power_steps = vs_shot ? 1 : 4, power_mounts = vs_shot ? 3 : 4;
    int64_t score = 20;
    const int32_t first = plan.steps[0].code;
    if (first == PLAN_MOVE || first == PLAN_TURN) score -= 100 * ai_detail::squared(ship->ai_word) * ship->ai_word;
    bool uses_system = false;
    for (int32_t i = 0; i < plan.step_count; ++i) {
        const ShipPlanStep &step = plan.steps[i];
        if (vs_shot && step.code == PLAN_SCAN) {
            int64_t v = ship->scan_cost + d->cheapest_cost > ship->ap ? 325 : 500;
            const Shot *shot = shot_of(target);
            const int32_t reach = shot_to_target(target, ship, step);
            if (shot && reach >= 0 && reach <= shot->blast_radius) v /= 2;
            score += v;
            continue;
        }
        if (step.code < 0) continue;
        const System *s = ship_get_crit_system(ship, step.code);
        if (!s) continue;
        uses_system = true;
        const int32_t eff = system_effective_value(s);
        if (!(s->flags & SYSTEM_FLAG_OFFENSIVE) && (s->flags & SYSTEM_FLAG_SUPPORT)) {
            const int32_t v = area(vs_shot, step.x, step.y, s->power * power_steps, eff, ship->id, ship->owner_id, 130, 0);
            if (v >= 0) score /= 3;
            else score += 3 * int64_t(-v);
        }
        if (!(s->flags & SYSTEM_FLAG_OFFENSIVE)) continue;
        if (vs_shot && (s->flags & SYSTEM_FLAG_NO_SHOT_TARGETS)) {
            score -= 100000;
        } else if (s->flags & SYSTEM_FLAG_DIRECT_FIRE) {
            const int64_t p = step.hit_chance, e = step.damage;
            if (p < 1) score += ai_detail::squared(rating_of(s)) / 6;
            else score += p >= 100 ? e * p * 3 / 100 * 3 / 2 : e * p * 3 / 100;
        } else if (s->flags & SYSTEM_FLAG_BLAST) {
            const int32_t own = s->type == SYSTEM_TYPE_ROCKET_POD ? 20 : 80;
            const int32_t v = area(vs_shot, step.target_x, step.target_y, s->power, eff, 0, ship->owner_id, own, 100);
            if (vs_shot) score += v > 0 ? 8 * int64_t(v) : -5000;
            else if (v < 1) score /= 3;
            else score += v;
        } else if (s->flags & SYSTEM_FLAG_AREA) {
            const int32_t v = area(vs_shot, step.x, step.y, s->power, eff, ship->id, ship->owner_id, 0, 100);
            if (v < 1) score /= 3;
            else score += v;
        }
        if (s->type == SYSTEM_TYPE_DRONE_LAUNCHER) score += int64_t(rating_of(s)) * 6;
    }
    if (uses_system) score += 256;
    const Geometry g = geometry_after(ship, plan);
    const ShipPlanStep &last = plan.steps[plan.step_count - 1];
    const int32_t dT = object_distance_to(target, g.px, g.py);
    const int32_t diagonal = ai->map_diagonal;
    bool has_ready_weapon = false;
    int32_t longest = 0;
    for (int32_t c = 0; c < ship->crit_count; ++c) {
        const System *mount = ship->crits[c].system;
        if (!mount) continue;
        const System &m = *mount;
        const int32_t eff = system_effective_value(&m);
        if (!ready_weapon(&m)) {
            if (m.flags & SYSTEM_FLAG_SUPPORT) {
                const int32_t v =
                    area(vs_shot, last.x, last.y, m.power * power_mounts, eff * 2, ship->id, ship->owner_id, 110, 0);
                if (v < 0) score += -int64_t(v);
            }
            continue;
        }
        has_ready_weapon = true;
        const int64_t r = rating_of(&m);
        int64_t n = 1;
        // A ready weapon facing ahead within its arc (or without an arc) counts for itself.
        if (m.flags & SYSTEM_FLAG_ARC)
            score += std::abs(angle_diff(0, m.facing)) <= m.arc / 2 ? ai_detail::squared(r) / 4 : 0;
        else score += ai_detail::squared(r) / 6;
        if (m.flags & SYSTEM_FLAG_UNLIMITED_RANGE) {
            score += r;
            n += 1;
        } else {
            longest = std::max(longest, m.range);
            if (m.flags & SYSTEM_FLAG_BLAST) {
                if (vs_shot ? dT <= m.range : (m.range * 3 / 4 <= dT && dT <= m.range))
                    score += r * (vs_shot ? 8 : 2);
            } else if (m.flags & SYSTEM_FLAG_DIRECT_FIRE) {
                if (dT <= m.range) {
                    n += 2;
                    if (dT <= m.range / 2) n += 1;
                    if (ship->turn_cost + d->cheapest_cost > ship->max_ap) n += 3;
                }
            } else if (m.flags & SYSTEM_FLAG_AREA) {
                if (dT >= eff) {
                    if (diagonal > 0) score += int64_t(diagonal - dT) * r * 5 / diagonal;
                } else {
                    score += r * 8 - dT + eff;
                }
            } else if (dT <= m.range) {
                score += r * 2;
                n += 1;
            }
        }
        if (n >= 1) score += r * ai_detail::squared(n) / 4;
    }
    if (longest >= 1 && dT > longest && (dT - longest) / 4 >= 1) score -= (dT - longest) / 4;
    score += threat_terms(ai, g, d->cheapest_cost, uses_system, has_ready_weapon, vs_shot);
    if (score > 0 || vs_shot || longest < 1 || dT <= longest) return saturate_i32(std::max<int64_t>(score, 0));
    return closing_score(ship, target, dT);
}

}  // namespace ai_detail

namespace {

}  // namespace
