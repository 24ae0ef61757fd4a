// Fleets on the way: steering at the move target, the travel figures and the meeting point, and the
// per-frame update (arrival in a sector, interception of a hostile fleet, merging into a friendly
// one, the scan ping).
#include "world/fleet.h"

#include <algorithm>
#include <cmath>
#include "effects/effect.h"
#include "effects/effect_spark.h"
#include "game/alert.h"
#include "game/game.h"
#include "game/officer.h"
#include "game/player.h"
#include "platform/movement_path.h"
#include "platform/sound.h"
#include "world/fleet_internal.h"
#include "world/object_internal.h"
#include "world/object_map.h"
#include "world/ship.h"

namespace {

void pilots_gain(Fleet *f, int32_t amount, bool live_only) {
    for (GameObject *ship : f->ships.items) {
        if (!ship) break;
        if (live_only && !fleet_detail::is_live(ship)) continue;
        Ship *s = ship_of(ship);
        if (s && s->pilot) officer_add_ship_experience(s->pilot, amount);
    }
}

bool owned_by_ui_player(const GameObject *obj) {
    const Game *game = game_get();
    return game && obj->owner_id != 0 && obj->owner_id == game->ui_player_id;
}

GameObject *known_snapshot(const Player *player, uint64_t id) {
    return player ? player_known_object_by_id(player, id) : nullptr;
}

// The ships of the fleet, each with a reference the caller drops (release_all).
std::vector<GameObject *> take_ship_copies(const Fleet *f) {
    std::vector<GameObject *> copy;
    for (GameObject *ship : f->ships.items) {
        if (!ship) break;
        object_add_ref(ship);
        copy.push_back(ship);
    }
    return copy;
}

void arrive_at_sector(Fleet *f, GameObject *sector) {
    Player *owner = object_get_owner(f);
    game_add_alert(game_get(), alert_post_fleet_arrived(f->owner_id, f->id, sector->id, "%s arrived at the %s sector",
                                                        f->display_name.c_str(), object_get_name(sector)));
    const GameObject *snap = known_snapshot(owner, sector->id);
    if (!snap || snap->snapshot_version < 1) pilots_gain(f, FLEET_XP_NEW_SECTOR, false);
    // Each ship leaves the fleet before it joins the sector, so none keeps this fleet's id.
    std::vector<GameObject *> ships = take_ship_copies(f);
    for (GameObject *obj : ships) {
        fleet_detail::leave(f, obj);
        if (Ship *s = ship_of(obj)) ship_set_sector(s, sector);
    }
    fleet_detail::release_all(ships);
    world_detail::learn(owner, sector, 1);
    if (owned_by_ui_player(f)) sound_play(SOUND_FLEET_ARRIVED);
    f->flags |= OBJ_DEAD;
}

void meet_fleet(Fleet *f, GameObject *target) {
    object_hold_travel(target);
    if (target->owner_id != f->owner_id) {
        f->intercepted_fleet_id = target->id;
        const Player *other = object_get_owner(target);
        const char *name = other ? other->name.c_str() : "hostile";
        game_add_alert(game_get(), alert_post_fleet_contact(f->owner_id, f->id, target->owner_id,
                                                            "%s intercepted %s forces", f->display_name.c_str(), name));
        return;
    }
    Fleet *into = fleet_of(target);
    // The news names the fleet as it came, before its ships leave it.
    const std::string name = f->display_name;
    std::vector<GameObject *> ships = take_ship_copies(f);
    for (GameObject *obj : ships) {
        fleet_detail::leave(f, obj);
        if (Ship *s = ship_of(obj); s && into) ship_set_fleet(s, into);
        // Whatever the setter reached, the joining fleet's list is the one that must hold it.
        if (into && !fleet_has_ship_id(into, obj->id)) fleet_add_ship(into, obj);
    }
    fleet_detail::release_all(ships);
    game_add_alert(game_get(), alert_post_fleet_contact(f->owner_id, f->id, target->owner_id,
                                                        "%s joined friendly forces", name.c_str()));
    f->flags |= OBJ_DEAD;
}

void ping(Fleet *f, int32_t dt) {
    if (!(f->fleet_flags & FLEET_PINGS) || (f->fleet_flags & FLEET_HIDDEN)) return;
    const Game *game = game_get();
    if (!game || game->queued_minutes > 0 || !owned_by_ui_player(f)) return;
    f->ping_ms -= dt;
    if (f->ping_ms >= 1) return;
    f->ping_ms = FLEET_PING_MS;
    if (!f->map) return;
    PulseEffect *pulse = effect_create_pulse(1, f->scan_range, 255, 1600, 0, 0, 500, 1, 1, 0);
    if (pulse) map_add_effect(f->map, pulse, fleet_detail::centre_x(f), fleet_detail::centre_y(f));
}

}  // namespace

// ---- Movement ----

void fleet_set_move_target(Fleet *f, GameObject *target) {
    if (target == f->move_target) return;
    fleet_detail::release_target(f);
    if (!target) return;
    object_add_ref(target);
    f->move_target = target;
    f->target_last_x = target->x;
    f->target_last_y = target->y;
    fleet_detail::steer_at_centre(f, target);
}

int32_t fleet_distance_to_target(const Fleet *f) {
    const GameObject *t = f->move_target;
    if (!t) return 0;
    return distance(fleet_detail::centre_x(t) - fleet_detail::centre_x(f),
                    fleet_detail::centre_y(t) - fleet_detail::centre_y(f));
}

// ---- Travel figures ----

int32_t fleet_reach_of(const GameObject *target) {
    if (!target) return 0;
    if (target->kind == OBJECT_SECTOR) return FLEET_SECTOR_REACH;
    if (target->kind == OBJECT_FLEET) return FLEET_FLEET_REACH;
    return 0;
}

namespace {

constexpr int32_t DAY_TRAVEL_MS = 1000;   // the travel a galaxy day hands every object

// Arrival needs the centres closer than the reach: a whole-pc distance of reach - 1 is there.
int32_t left_within_reach(int32_t centres, const GameObject *target) {
    const int32_t reach = fleet_reach_of(target);
    const int32_t there = reach > 0 ? reach - 1 : 0;
    return std::max(centres - there, 0);
}

// The whole days until the path brings the centre of a fleet of w x h within the target's reach,
// read at the end of each day as fleet_is_at reads it (whole pixels, whole pc); 0 when the path
// cannot tell (no movement, or more travel than one step of the path can take). Each day is read
// off a copy of the path stepped by the day's travel, so the figure is the path's own.
int32_t days_along(const MovementPath &path, int32_t w, int32_t h, const GameObject *target) {
    if (path.mode != MOVEMENT_LINEAR || movement_path_arrived(&path)) return 0;
    const double per_day = std::sqrt(double(path.step_x) * path.step_x + double(path.step_y) * path.step_y) * DAY_TRAVEL_MS;
    if (!(per_day > 0.0)) return 0;
    const int32_t reach = fleet_reach_of(target);
    const int32_t tx = fleet_detail::centre_x(target), ty = fleet_detail::centre_y(target);
    auto within = [&](int32_t px, int32_t py) { return distance(tx - (px + w / 2), ty - (py + h / 2)) < reach; };
    // A day covers per_day and whole pixels add at most 2 pc: no day before `first` can arrive.
    const int32_t now = distance(tx - (int32_t(path.x) + w / 2), ty - (int32_t(path.y) + h / 2));
    const double ahead = (double(now) - reach - 2.0) / per_day;
    int32_t day = ahead > 1.0 ? int32_t(std::min(ahead, 1e9)) : 1;
    for (const int32_t last = day + 8; day <= last; ++day) {
        const int64_t ms = int64_t(day) * DAY_TRAVEL_MS;
        if (ms > INT32_MAX) return 0;
        MovementPath then;
        movement_path_copy(&then, &path);
        movement_path_step(&then, int32_t(ms));
        if (movement_path_arrived(&then) || within(int32_t(then.x), int32_t(then.y))) return day;
    }
    return 0;
}

// A sector target the course runs straight at; fleets are chased and re-steered, so their
// figure stays the distance rule's.
bool runs_straight_at(const GameObject *target) { return target && target->kind == OBJECT_SECTOR; }

}  // namespace

int32_t fleet_distance_left(const Fleet *f) {
    if (!f->move_target) return 0;
    return left_within_reach(fleet_distance_to_target(f), f->move_target);
}

int32_t fleet_course_distance(int32_t from_x, int32_t from_y, const GameObject *destination) {
    if (!destination) return 0;
    return left_within_reach(distance(fleet_detail::centre_x(destination) - from_x,
                                      fleet_detail::centre_y(destination) - from_y),
                             destination);
}

int32_t fleet_days_for(int32_t distance_left, int32_t speed) {
    if (speed < 1 || distance_left < 1) return 1;
    return int32_t((int64_t(distance_left) + speed - 1) / speed);
}

int32_t fleet_travel_time_to_target(const Fleet *f) {
    const GameObject *target = f->move_target;
    if (!target) return 0;
    const int32_t rule = fleet_days_for(fleet_distance_left(f), f->speed);
    if (!runs_straight_at(target) || !f->path || (f->flags & (OBJ_TRAVEL_HELD | OBJ_DEAD)) ||
        !(f->flags & OBJ_TRAVELLING) || movement_path_arrived(f->path) || f->path->mode != MOVEMENT_LINEAR)
        return rule;
    const int32_t days = days_along(*f->path, f->w, f->h, target);
    return days > 0 ? days : rule;
}

int32_t fleet_course_days(int32_t x, int32_t y, int32_t w, int32_t h, const GameObject *destination, int32_t speed) {
    if (!destination) return 0;
    const int32_t rule = fleet_days_for(fleet_course_distance(x + w / 2, y + h / 2, destination), speed);
    if (!runs_straight_at(destination) || speed < 1) return rule;
    // The path fleet_set_move_target starts: the one that puts the two centres together.
    const int32_t end_x = fleet_detail::centre_x(destination) - w / 2, end_y = fleet_detail::centre_y(destination) - h / 2;
    if (end_x == x && end_y == y) return 1;
    MovementPath path;
    object_start_path(&path, x, y, end_x, end_y, speed);
    const int32_t days = days_along(path, w, h, destination);
    return days > 0 ? days : rule;
}

void fleet_departure_spot(const GameObject *from, const GameObject *destination, bool whole_fleet, int32_t *x,
                          int32_t *y, int32_t *w, int32_t *h) {
    int32_t fx = from->x, fy = from->y, fw = from->w, fh = from->h;
    if (!(whole_fleet && from->kind == OBJECT_FLEET)) {
        int32_t iw = 0, ih = 0;
        if (fleet_template_icon_size(0, &iw, &ih) != RES_OK) iw = ih = 0;
        int32_t sx = 0, sy = 0;
        const int32_t cx = fleet_detail::centre_x(from), cy = fleet_detail::centre_y(from);
        fleet_departure_step(cx, cy, fleet_detail::centre_x(destination), fleet_detail::centre_y(destination), &sx, &sy);
        if (from->kind == OBJECT_FLEET) {
            // Split off: the new fleet's corner stands a step from the old one's.
            fx += sx;
            fy += sy;
        } else {
            // Leaving a sector: the new fleet is centred a step from the sector's centre.
            fx = cx + sx - iw / 2;
            fy = cy + sy - ih / 2;
        }
        fw = iw;
        fh = ih;
    }
    if (x) *x = fx;
    if (y) *y = fy;
    if (w) *w = fw;
    if (h) *h = fh;
}

void fleet_departure_step(int32_t from_x, int32_t from_y, int32_t to_x, int32_t to_y, int32_t *dx, int32_t *dy) {
    int32_t x = to_x - from_x, y = to_y - from_y;
    if (x == 0 && y == 0) x = 1;
    const int32_t d = std::max(distance(x, y), 1);
    if (dx) *dx = FLEET_DEPARTURE_STEP * x / d;
    if (dy) *dy = FLEET_DEPARTURE_STEP * y / d;
}

bool fleet_is_at(const Fleet *f, const GameObject *target) {
    if (!f->move_target || !target || (f->fleet_flags & FLEET_BARRED)) return false;
    if ((f->flags & OBJ_DEAD) || (target->flags & OBJ_DEAD)) return false;
    const int32_t d = distance(fleet_detail::centre_x(target) - fleet_detail::centre_x(f),
                               fleet_detail::centre_y(target) - fleet_detail::centre_y(f));
    if (target->kind == OBJECT_SECTOR) return d < FLEET_SECTOR_REACH;
    if (target->kind != OBJECT_FLEET) return false;
    if (target == f) return true;
    const Fleet *other = fleet_of(target);
    if (other && (other->fleet_flags & FLEET_BARRED)) return false;
    return d < FLEET_FLEET_REACH;
}

void fleet_intercept_point(const Fleet *f, int32_t *out_x, int32_t *out_y) {
    int32_t x = fleet_detail::centre_x(f), y = fleet_detail::centre_y(f);
    const GameObject *t = f->move_target;
    if (t) {
        x = t->x;
        y = t->y;
    }
    if (t && (t->flags & OBJ_TRAVELLING) && t->path && f->path) {
        const double dx = double(t->path->x) - double(f->path->x), dy = double(t->path->y) - double(f->path->y);
        const double vx = t->path->step_x, vy = t->path->step_y;
        const double s = std::sqrt(double(f->path->step_x) * f->path->step_x + double(f->path->step_y) * f->path->step_y);
        const double a2 = vx * vx + vy * vy - s * s;
        const double a1 = 2.0 * (dx * vx + dy * vy);
        const double a0 = dx * dx + dy * dy;
        const double disc = a1 * a1 - 4.0 * a2 * a0;
        // Equal speeds make the quadratic degenerate and a negative discriminant leaves no meeting
        // time: both aim at the target where it is.
        if (a2 != 0.0 && disc >= 0.0) {
            const double root = std::sqrt(disc);
            const double t1 = (-a1 + root) / (2.0 * a2), t2 = (-a1 - root) / (2.0 * a2);
            const double when = (t2 > t1 && t1 > 0.0) ? t1 : t2;
            if (std::isfinite(when) && std::fabs(t1 - t2) > 100.0) {
                const double px = double(t->path->x) + vx * when / 1000.0;
                const double py = double(t->path->y) + vy * when / 1000.0;
                if (std::isfinite(px) && std::isfinite(py) && std::fabs(px) < 2e9 && std::fabs(py) < 2e9) {
                    x = int32_t(px);
                    y = int32_t(py);
                }
            }
        }
    }
    if (out_x) *out_x = x;
    if (out_y) *out_y = y;
}

// ---- Per frame ----

void fleet_update(GameObject *obj, int32_t dt) {
    Fleet *f = fleet_detail::fleet(obj);
    if (!f->move_target) {
        f->fleet_flags &= ~FLEET_ARRIVED;
    } else if (!(f->fleet_flags & FLEET_ARRIVED)) {
        GameObject *target = f->move_target;
        if (fleet_is_at(f, target)) {
            if (target->kind == OBJECT_SECTOR) arrive_at_sector(f, target);
            else if (target->kind == OBJECT_FLEET) meet_fleet(f, target);
            fleet_detail::release_target(f);
            f->flags &= ~OBJ_TRAVELLING;
            f->fleet_flags |= FLEET_ARRIVED;
        } else if (std::abs(target->x - f->target_last_x) >= FLEET_RESTEER_PIXELS ||
                   std::abs(target->y - f->target_last_y) >= FLEET_RESTEER_PIXELS) {
            f->target_last_x = target->x;
            f->target_last_y = target->y;
            if (target->kind == OBJECT_FLEET) {
                int32_t x = 0, y = 0;
                fleet_intercept_point(f, &x, &y);
                object_move_towards(f, x, y);
            } else {
                fleet_detail::steer_at_centre(f, target);
            }
        }
    }
    if ((obj->flags & OBJ_BUSY) && !(obj->flags & OBJ_TRAVELLING)) object_clear_busy(obj, FLEET_BUSY_HOLD_MS);
    ping(f, dt);
    if (obj->flags & OBJ_ROTATING) {
        f->fleet_flags |= FLEET_ROTATING;
        obj->flags |= OBJ_NO_POINTER_HIT;
    } else if (f->fleet_flags & FLEET_ROTATING) {
        f->fleet_flags &= ~FLEET_ROTATING;
        obj->flags &= ~OBJ_NO_POINTER_HIT;
    }
}
