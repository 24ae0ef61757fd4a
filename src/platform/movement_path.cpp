// MovementPath: stepping and pixel creeping.
#include "platform/movement_path.h"

#include "platform/buffer.h"
#include "platform/saturate.h"

#include <cmath>
#include <memory>
#include <limits>
#include <new>

namespace {

// The pixel of a position: truncated towards zero, saturated where an int cannot hold it.
int32_t pixel_of(float value) {
    // Casting NaN, or a float beyond the int32 range, to int is undefined, so those cases come
    // first: NaN gives 0, 2^31 and above give INT32_MAX, and -2^31 and below give INT32_MIN. Any
    // other value truncates, so 3.9 gives 3 and -0.7 gives 0.
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The end of one axis after dt units, held at the target once it reaches or passes it.
float axis_end(float position, float velocity, int32_t dt, int32_t target) {
    // A speed below MOVEMENT_MIN_SPEED leaves the axis where it is, whatever dt is.
    if (std::fabs(velocity) < MOVEMENT_MIN_SPEED) return position;
    float end = position + static_cast<float>(dt) * velocity;
    // The test is on the end's pixel, not the float. With position 10.5, velocity 2, dt 3 and
    // target 15, the end is 16.5; its pixel 16 is past 15, so the axis stops at 15.0, not 15.5.
    if (velocity > 0.0f && pixel_of(end) >= target) return static_cast<float>(target);
    if (velocity < 0.0f && pixel_of(end) <= target) return static_cast<float>(target);
    return end;
}

// One creeping sub-step of one axis; true when the axis is at its end point.
bool creep_axis(float *position, float velocity, float end) {
    // A still axis is already at its end, so it never keeps the creeping loop in
    // movement_path_next_pixel open.
    if (velocity == 0.0f) return true;
    float moved = *position + velocity;
    // Each sub-step moves one whole velocity. Reaching or passing the end snaps onto it, so
    // creeping never overshoots the point movement_path_advance chose.
    if ((velocity > 0.0f && moved >= end) || (velocity < 0.0f && moved <= end)) {
        *position = end;
        return true;
    }
    *position = moved;
    return false;
}

// Arrival is by pixel, so 15.0 and 15.9 both count for target 15. The flag is only set here;
// movement_path_start clears it when a new journey sets off.
void update_arrived(MovementPath *path) {
    if (pixel_of(path->x) == path->target_x && pixel_of(path->y) == path->target_y)
        path->flags |= MOVEMENT_ARRIVED;
}

// This is the slope of base_step / divisor x t^exponent at t. Base 4, exponent 2, divisor 8 and t
// 3 give 4 x 2 / 8 x 3 = 3 pixels a unit. A divisor of 0 also gives a non-finite value, which
// becomes 0.
float power_velocity(float base_step, const MovementPath *path, int32_t t) {
    double velocity = double(base_step) * double(path->exponent) / double(path->divisor) *
                      std::pow(double(t), double(path->exponent) - 1.0);
    // An exponent below 1 has no finite speed at t = 0; start from rest instead.
    return std::isfinite(velocity) ? static_cast<float>(velocity) : 0.0f;
}

// A float of the saved form: NaN or infinity is no position or speed at all (RES_MALFORMED); a
// finite value is held to lo..hi.
Result read_f32_clamped(Buffer *buf, float lo, float hi, float *out) {
    float value = 0.0f;
    // A failed read returns its own result, and out is written only when the value is finite.
    if (Result r = buffer_read_f32(buf, &value); r != RES_OK) return r;
    if (!std::isfinite(value)) return RES_MALFORMED;
    *out = value < lo ? lo : (value > hi ? hi : value);
    return RES_OK;
}

}  // namespace

MovementPath *movement_path_create() { return new (std::nothrow) MovementPath{}; }

void movement_path_free(MovementPath *path) { delete path; }

void movement_path_copy(MovementPath *dest, const MovementPath *source) { *dest = *source; }

bool movement_path_arrived(const MovementPath *path) { return (path->flags & MOVEMENT_ARRIVED) != 0; }

void movement_path_start(MovementPath *path, int32_t from_x, int32_t from_y, int32_t to_x,
                         int32_t to_y, int32_t steps) {
    // When start and target are the same pixel, only the flag is set; the position, targets and
    // velocities keep their old values.
    if (from_x == to_x && from_y == to_y) {
        path->flags |= MOVEMENT_ARRIVED;
        return;
    }
    // No time at all would divide by zero; the path then takes one unit.
    if (steps < 1) steps = 1;
    path->flags &= ~MOVEMENT_ARRIVED;
    path->target_x = to_x;
    path->target_y = to_y;
    // The start is the pixel's centre, +0.5, as the rest of the path keeps positions.
    path->x = static_cast<float>(from_x) + 0.5f;
    path->y = static_cast<float>(from_y) + 0.5f;
    // The difference is taken in int64 so that far-apart ints such as INT32_MIN to INT32_MAX
    // cannot overflow. From 0 to 10 over 4 steps gives 2.5 pixels a unit.
    path->base_step_x = static_cast<float>(int64_t(to_x) - from_x) / static_cast<float>(steps);
    path->base_step_y = static_cast<float>(int64_t(to_y) - from_y) / static_cast<float>(steps);
    path->step_x = path->base_step_x;
    path->step_y = path->base_step_y;
    // The counter restarts so that a power curve begins again at t = 0.
    path->divisor = static_cast<float>(steps);
    path->step_counter = 0;
}

void movement_path_set_power(MovementPath *path, float exponent) {
    path->mode = MOVEMENT_POWER;
    path->exponent = exponent;
}

// Linear mode keeps the velocity movement_path_start set. Power mode recomputes it on every call
// from the counter before dt is added, so a step moves at the speed of its start.
void movement_path_advance(MovementPath *path, int32_t dt) {
    if (path->mode == MOVEMENT_POWER) {
        int32_t t = path->step_counter;
        path->step_x = power_velocity(path->base_step_x, path, t);
        path->step_y = power_velocity(path->base_step_y, path, t);
        path->step_counter = saturate_add_i32(t, dt);   // the counter may come from a save
    }
    // These end points are what movement_path_next_pixel creeps towards, so that call must follow
    // an advance.
    path->next_x = axis_end(path->x, path->step_x, dt, path->target_x);
    path->next_y = axis_end(path->y, path->step_y, dt, path->target_y);
}

void movement_path_step(MovementPath *path, int32_t dt) {
    movement_path_advance(path, dt);
    path->x = path->next_x;
    path->y = path->next_y;
    update_arrived(path);
}

// Works on a local copy of the position, which is written back however the loop stops.
int movement_path_next_pixel(MovementPath *path) {
    const int32_t start_x = pixel_of(path->x);
    const int32_t start_y = pixel_of(path->y);
    float x = path->x;
    float y = path->y;
    int result = 0;
    int stalled = 0;
    // Each pass moves both axes one sub-step of a whole velocity. A velocity above one pixel a
    // unit therefore changes the pixel on the first pass.
    for (;;) {
        float before_x = x;
        float before_y = y;
        bool done_x = creep_axis(&x, path->step_x, path->next_x);
        bool done_y = creep_axis(&y, path->step_y, path->next_y);
        // Either axis leaving its start pixel returns 1, even when both axes reached their end in
        // that same pass.
        if (pixel_of(x) != start_x || pixel_of(y) != start_y) {
            result = 1;
            break;
        }
        if (done_x && done_y) break;
        bool moved = std::fabs(x - before_x) >= MOVEMENT_MIN_SPEED ||
                     std::fabs(y - before_y) >= MOVEMENT_MIN_SPEED;
        // A nonzero velocity too small to change a large float moves nothing; 0.00002 added to
        // 10000.5, for example, is lost to rounding. After 128 such passes in a row the loop ends
        // instead of spinning forever.
        stalled = moved ? 0 : stalled + 1;
        if (stalled >= MOVEMENT_MAX_STALLED_STEPS) break;
    }
    path->x = x;
    path->y = y;
    update_arrived(path);
    return result;
}

Result movement_path_write(const MovementPath *path, Buffer *buf) {
    // Fields are written in the order movement_path_read takes them: 3 ints, 8 floats, 2 ints and
    // 2 floats, 60 bytes in all. After the first failure nothing more is written, and that failure
    // is returned.
    Result r = buffer_write_i32(buf, path->mode);
    if (r == RES_OK) r = buffer_write_u32(buf, path->flags);
    if (r == RES_OK) r = buffer_write_i32(buf, path->step_counter);
    for (float value : {path->x, path->y, path->next_x, path->next_y, path->step_x, path->step_y,
                        path->base_step_x, path->base_step_y})
        if (r == RES_OK) r = buffer_write_f32(buf, value);
    if (r == RES_OK) r = buffer_write_i32(buf, path->target_x);
    if (r == RES_OK) r = buffer_write_i32(buf, path->target_y);
    if (r == RES_OK) r = buffer_write_f32(buf, path->exponent);
    if (r == RES_OK) r = buffer_write_f32(buf, path->divisor);
    return r;
}

Result movement_path_read(MovementPath **out, Buffer *buf) {
    // The unique_ptr frees the path on any failed read, and also when out is null.
    std::unique_ptr<MovementPath> path(movement_path_create());
    if (!path) return RES_NO_MEMORY;
    MovementPath *p = path.get();
    constexpr float SPAN = float(MOVEMENT_POSITION_LIMIT);
    const BufferRecord record{"Movement path"};
    Result r = buffer_read_rows(buf, record, {{"mode", &p->mode, MOVEMENT_LINEAR, MOVEMENT_POWER, BUFFER_REFUSE}});
    if (r == RES_OK) r = buffer_read_u32(buf, &p->flags);
    // Any step count plays: the counter saturates, and a curve with no finite speed rests.
    if (r == RES_OK) r = buffer_read_i32(buf, &p->step_counter);
    // Positions and end points are held to plus or minus 16000; velocities are held to plus or
    // minus 1000000.
    for (float *value : {&p->x, &p->y, &p->next_x, &p->next_y})
        if (r == RES_OK) r = read_f32_clamped(buf, -SPAN, SPAN, value);
    for (float *value : {&p->step_x, &p->step_y, &p->base_step_x, &p->base_step_y})
        if (r == RES_OK) r = read_f32_clamped(buf, -MOVEMENT_MAX_VELOCITY, MOVEMENT_MAX_VELOCITY, value);
    if (r == RES_OK)
        r = buffer_read_rows(buf, record,
                             {{"target x", &p->target_x, -MOVEMENT_POSITION_LIMIT, MOVEMENT_POSITION_LIMIT, BUFFER_HOLD},
                              {"target y", &p->target_y, -MOVEMENT_POSITION_LIMIT, MOVEMENT_POSITION_LIMIT, BUFFER_HOLD}});
    if (r == RES_OK) r = read_f32_clamped(buf, 0.0f, MOVEMENT_MAX_EXPONENT, &p->exponent);
    // A divisor of 0 is accepted here; power_velocity then finds no finite speed, and the path
    // rests.
    if (r == RES_OK) r = read_f32_clamped(buf, 0.0f, 2147483648.0f, &p->divisor);
    if (r != RES_OK) return r;
    // Ownership passes to the caller only on success with a non-null out.
    if (out) *out = path.release();
    return RES_OK;
}
