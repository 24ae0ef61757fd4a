// Generic object behaviour over time: frames and animations, rotation, galaxy travel, the busy
// state that makes a map wait, and the per-tick update.
#include "world/object.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/movement_path.h"
#include "platform/str.h"
#include "world/object_internal.h"
#include "world/object_map.h"
#include "world/object_methods.h"
#include "effects/effect.h"
#include "platform/anim.h"

namespace {

// Truncates toward zero, so 12.7 gives 12 and -0.4 gives 0; the travel loop offers these whole
// coordinates to the kind's travel_point and stores them as the object's position.
int32_t pixel(float value) { return static_cast<int32_t>(value); }

// The kind's travel_point answer for a pixel; 0 (go on) without the slot.
int32_t travel_point(GameObject *obj, int32_t x, int32_t y) {
    const ObjectMethods *m = world_detail::row(obj);
    return m && m->travel_point ? m->travel_point(obj, x, y) : 0;
}

// Turns the heading toward target_heading at one degree per 2 ms, never past the target; the
// rotating flag is cleared only on a later call, once angle_diff reports no difference.
void update_rotation(GameObject *obj, int32_t dt) {
    const int32_t d = angle_diff(obj->heading, obj->target_heading);
    if (d == 0) {
        obj->flags &= ~OBJ_ROTATING;
        return;
    }
    // Odd milliseconds carry over in rotation_rest: with a rest of 1 and dt 5, t is 6, giving a
    // 3-degree step and a rest of 0.
    const int32_t t = obj->rotation_rest + dt;
    obj->rotation_rest = t % 2;
    const int32_t step = t / 2;   // one degree per 2 ms
    // Clamps the turn to at most step degrees either way without overshooting: d 10 with step 3
    // turns 3, and d -2 with step 3 turns -2.
    const int32_t turn = d > 0 ? (d < step ? d : step) : (d > -step ? d : -step);
    object_set_heading(obj, obj->heading + turn);
}

void update_animation(GameObject *obj, int32_t dt) {
    if (!obj->anim_player || !anim_player_is_running(obj->anim_player)) return;
    // The size before the frame change is kept so that a centred animation can shift x and y by
    // half the size difference and hold its centre still: going from 40 wide to 30 wide moves x
    // right by 20 - 15 = 5.
    const int32_t old_w = obj->w, old_h = obj->h;
    anim_player_update(obj->anim_player, dt);
    // Nothing changes while the animation player stays on the same frame.
    if (!anim_player_frame_changed(obj->anim_player)) return;
    object_set_frame(obj, anim_player_frame(obj->anim_player));
    if (anim_player_is_centred(obj->anim_player)) {
        obj->x += old_w / 2 - obj->w / 2;
        obj->y += old_h / 2 - obj->h / 2;
    }
}

// Moves pulse_level by pulse_step for every whole 10 ms, carrying the rest, and bounces between 0
// and 100: level 95, step 4, rest 0 and dt 25 give n 2 and rest 5, so the level reaches 103, is
// clamped to 100, and the step becomes -4.
void update_pulse(GameObject *obj, int32_t dt) {
    const int32_t t = obj->pulse_rest + dt;
    const int32_t n = t / 10;
    obj->pulse_rest = t % 10;
    if (n <= 0) return;
    obj->pulse_level += obj->pulse_step * n;
    if (obj->pulse_level < 0) {
        obj->pulse_level = 0;
        obj->pulse_step = -obj->pulse_step;
    } else if (obj->pulse_level > 100) {
        obj->pulse_level = 100;
        obj->pulse_step = -obj->pulse_step;
    }
}

}  // namespace

// ---- Frames and animations ----

void object_set_frame(GameObject *obj, int32_t frame) {
    // The range check runs before the frames check, so a bad index is logged even for an object
    // without frames; without frames a valid index is ignored silently and frame keeps its old
    // value.
    if (frame < 0 || frame >= obj->frame_count) {
        log_write(LOG_GAME, LOG_WARN, "Attempt to set illegal frame %i for object %i:%i", frame, obj->kind,
                  obj->subtype);
        return;
    }
    if (!obj->frames) return;
    obj->frame = frame;
    const ObjectMethods *m = world_detail::row(obj);
    // A kind's apply_frame replaces the default sizing entirely; otherwise w and h come from the
    // per-frame size arrays, or 0 when an array is absent.
    if (m && m->apply_frame) {
        m->apply_frame(obj);
        return;
    }
    obj->w = obj->frame_w ? obj->frame_w[frame] : 0;
    obj->h = obj->frame_h ? obj->frame_h[frame] : 0;
}

void object_reset_frame(GameObject *obj) {
    // A negative frame means none has been chosen yet; with frames present it becomes frame 0, or,
    // when there are no frames to choose from, a warning for frame 0.
    if (obj->frame < 0 && obj->frames) {
        if (obj->frame_count < 1)
            log_write(LOG_GAME, LOG_WARN, "Attempt to set illegal frame %i for object %i:%i", 0, obj->kind,
                      obj->subtype);
        else object_set_frame(obj, 0);
    }
    // The kind's on_created runs after the default frame, whether or not one was set, so it can
    // override it; the sector's on_created, for one, picks a random frame.
    const ObjectMethods *m = world_detail::row(obj);
    if (m && m->on_created) m->on_created(obj);
}

void object_set_animation(GameObject *obj, int32_t animation, int32_t loops) {
    if (animation < 0 || animation >= obj->animation_count) {
        log_write(LOG_GAME, LOG_WARN, "Attempt to set illegal animation %i for object %i:%i", animation,
                  obj->kind, obj->subtype);
        return;
    }
    if (!obj->animations) return;
    obj->animation = animation;
    // The animation index is recorded even without a player to run it; only with a player is the
    // animation started and its current frame shown.
    if (!obj->anim_player) return;
    anim_player_start(obj->anim_player, obj->animations[animation], loops);
    object_set_frame(obj, anim_player_frame(obj->anim_player));
}

void object_alloc_animations(GameObject *obj, int32_t n) {
    // Every existing animation is released first, so a call discards the old contents as well as
    // resizing; the count is zeroed before allocating, so an empty or failed request leaves a null
    // array with a count of 0.
    for (int32_t i = 0; obj->animations && i < obj->animation_count; ++i) anim_free(obj->animations[i]);
    delete[] obj->animations;
    obj->animations = nullptr;
    obj->animation_count = 0;
    if (n < 1) return;
    obj->animations = new (std::nothrow) Animation *[size_t(n)]();
    if (!obj->animations) return;
    // The slots are filled before animation_count is set, so the count never covers slots that
    // were not filled.
    for (int32_t i = 0; i < n; ++i) obj->animations[i] = anim_create_empty(0);
    obj->animation_count = n;
}

// ---- Rotation and heading ----

void object_begin_rotation(GameObject *obj, int32_t target) {
    // rotation_rest is zeroed so that milliseconds carried from an earlier rotation give the new
    // one no head start; the target is normalised only by object_finish_rotation.
    obj->flags |= OBJ_ROTATING;
    obj->target_heading = target;
    obj->rotation_rest = 0;
}

void object_finish_rotation(GameObject *obj) {
    if (!(obj->flags & OBJ_ROTATING)) return;
    obj->flags &= ~OBJ_ROTATING;
    // Snaps straight to the normalised target rather than stepping; nothing happens when no
    // rotation is under way.
    object_set_heading(obj, angle_normalize(obj->target_heading));
    obj->rotation_rest = 0;
}

int32_t object_angle_to(const GameObject *obj, int32_t px, int32_t py) {
    // Measured from the object's centre, not from its top-left corner.
    return angle_of_vector(px - (obj->x + obj->w / 2), py - (obj->y + obj->h / 2));
}

int32_t object_distance_to(const GameObject *obj, int32_t px, int32_t py) {
    return distance(px - (obj->x + obj->w / 2), py - (obj->y + obj->h / 2));
}

// ---- Travel ----

void object_start_path(MovementPath *path, int32_t from_x, int32_t from_y, int32_t to_x, int32_t to_y,
                       int32_t speed) {
    // The duration is distance * 1000 / speed, worked in 64 bits with the speed raised to at least
    // 1: a distance of 300 at speed 150 gives 2000.
    const int64_t span = int64_t(distance(to_x - from_x, to_y - from_y)) * 1000 / std::max(speed, 1);
    // A zero-length path still gets a duration of 1, and a very long one is capped at INT32_MAX.
    const int32_t duration = span < 1 ? 1 : span > INT32_MAX ? INT32_MAX : int32_t(span);
    path->mode = MOVEMENT_LINEAR;
    movement_path_start(path, from_x, from_y, to_x, to_y, duration);
}

void object_move_towards(GameObject *obj, int32_t tx, int32_t ty) {
    // Nothing happens without a positive speed or a path, or when the object already stands on the
    // target.
    if (obj->speed <= 0 || (tx == obj->x && ty == obj->y) || !obj->path) return;
    object_start_path(obj->path, obj->x, obj->y, tx, ty, obj->speed);
    // A new journey drops any hold or pending delay left over from the previous one.
    obj->flags &= ~OBJ_TRAVEL_HELD;
    obj->flags |= OBJ_TRAVELLING;
}

void object_update_travel(GameObject *obj, int32_t dt) {
    if (!(obj->flags & OBJ_TRAVELLING) || !obj->path) return;
    if (obj->flags & OBJ_TRAVEL_HELD) {
        // A delay below 1 is the open-ended hold set by object_hold_travel, lasting until
        // object_resume_travel; a positive delay counts down by dt, and once it is spent the
        // object moves in this same tick.
        if (obj->travel_delay < 1) return;
        obj->travel_delay -= dt;
        if (obj->travel_delay > 0) return;
        obj->flags &= ~OBJ_TRAVEL_HELD;
    }
    MovementPath *path = obj->path;
    if (movement_path_arrived(path)) {
        obj->flags &= ~OBJ_TRAVELLING;
        return;
    }
    // The path is advanced by dt, then each step that movement_path_next_pixel yields is offered
    // to the kind's travel_point; x and y follow the last accepted step and are written to the
    // object only after the loop.
    movement_path_advance(path, dt);
    int32_t x = obj->x, y = obj->y;
    for (;;) {
        const float before_x = path->x, before_y = path->y;
        const uint32_t before_flags = path->flags;
        if (!movement_path_next_pixel(path)) break;
        const int32_t px = pixel(path->x), py = pixel(path->y);
        if (travel_point(obj, px, py) != 0) {
            // The refused pixel is tried again at the next step: the path stays where it was.
            path->x = before_x;
            path->y = before_y;
            path->flags = before_flags;
            break;
        }
        x = px;
        y = py;
        // Arrival ends the journey at once, on the step that reached the target.
        if (movement_path_arrived(path)) {
            obj->flags &= ~OBJ_TRAVELLING;
            break;
        }
    }
    obj->x = x;
    obj->y = y;
}

void object_set_travel_delay(GameObject *obj, int32_t delay) {
    // Only a positive delay on an object that is travelling takes effect.
    if (!(obj->flags & OBJ_TRAVELLING) || delay <= 0) return;
    obj->flags |= OBJ_TRAVEL_HELD;
    obj->travel_delay = delay;
}

void object_hold_travel(GameObject *obj) {
    if (!(obj->flags & OBJ_TRAVELLING)) return;
    obj->flags |= OBJ_TRAVEL_HELD;
    // A delay of 0 marks the hold as open-ended for object_update_travel.
    obj->travel_delay = 0;
}

void object_resume_travel(GameObject *obj) {
    if (!(obj->flags & OBJ_TRAVELLING) || !(obj->flags & OBJ_TRAVEL_HELD)) return;
    obj->flags &= ~OBJ_TRAVEL_HELD;
    obj->travel_delay = 0;
}

// Clears only the travelling flag: the object stays where it is, and OBJ_TRAVEL_HELD and the delay
// are left as they were until object_move_towards clears the hold.
void object_stop_travel(GameObject *obj) { obj->flags &= ~OBJ_TRAVELLING; }

void object_finish_travel(GameObject *obj) {
    if (!(obj->flags & OBJ_TRAVELLING)) return;
    obj->flags &= ~OBJ_TRAVELLING;
    // Without a path the flag is still cleared, but the object keeps its position instead of
    // jumping to the target.
    if (!obj->path) return;
    obj->x = obj->path->target_x;
    obj->y = obj->path->target_y;
}

int32_t object_get_travel_destination(const GameObject *obj, int32_t *x, int32_t *y) {
    // Returns 0 and leaves the outputs untouched when not travelling; either output pointer may be
    // null.
    if (!(obj->flags & OBJ_TRAVELLING) || !obj->path) return 0;
    if (x) *x = obj->path->target_x;
    if (y) *y = obj->path->target_y;
    return 1;
}

// ---- Busy state ----

void object_set_busy(GameObject *obj) {
    // The flag guards the map's busy count: an object adds to its map at most once until it is
    // cleared, and object_clear_busy undoes that only while the flag is set.
    if (obj->flags & OBJ_BUSY) return;
    obj->flags |= OBJ_BUSY;
    if (obj->map) map_set_busy(obj->map);
}

void object_clear_busy(GameObject *obj, int32_t hold) {
    if (!(obj->flags & OBJ_BUSY)) return;
    obj->flags &= ~OBJ_BUSY;
    if (obj->map) (void)map_clear_busy(obj->map, hold);   // the remaining count is the map's business
}

void object_describe(const GameObject *obj, std::string *out) {
    // Writes the id, kind:subtype, quoted name and position, for example #42 3:1 "..." x100 y200.
    str_printf(out, "#%llu %i:%i \"%s\" x%i y%i", (unsigned long long)obj->id, obj->kind, obj->subtype,
               object_get_name(obj), obj->x, obj->y);
}

// ---- Per tick ----

void object_update(GameObject *obj, int32_t dt) {
    // The generic effects advance first and the kind's own update runs last, so it sees this
    // tick's heading, frame and timers.
    if (obj->flags & OBJ_ROTATING) update_rotation(obj, dt);
    update_animation(obj, dt);
    // Shaking and flashing are countdowns in milliseconds; each stops once its count drops below
    // 1.
    if (obj->flags & OBJ_SHAKING) {
        obj->shake_ms -= dt;
        if (obj->shake_ms < 1) obj->flags &= ~OBJ_SHAKING;
    }
    if (obj->flags & OBJ_PULSING) update_pulse(obj, dt);
    if (obj->flags & OBJ_FLASHING) {
        obj->flash_ms -= dt;
        if (obj->flash_ms < 1) {
            obj->flags &= ~OBJ_FLASHING;
            obj->flash_ms = 0;
        }
    }
    const ObjectMethods *m = world_detail::row(obj);
    if (m && m->update) m->update(obj, dt);
}
