// The shot's save record, its link step and the copy into a player's snapshot.
#include "world/shot.h"

#include <algorithm>
#include <iterator>
#include <tuple>

#include "game/game.h"
#include "platform/buffer.h"
#include "platform/log.h"
#include "systems/system.h"

namespace {

constexpr uint32_t INTERCEPT_ID_BYTES = 8;

// Holds an object found by id; the old holder lets go of what it held.
void hold_found(GameObject **slot, GameObject *found) {
    object_add_ref(found);
    GameObject *old = *slot;
    *slot = found;
    if (!old) return;
    if (old->flags & OBJ_STUB) object_destroy(old);
    else object_release(old);
}

}  // namespace

Result shot_write(const GameObject *obj, Buffer *buf) {
    const Shot *s = shot_of(obj);
    if (!s) return RES_MALFORMED;
    Result r = buffer_write_u32(buf, s->shot_flags);
    for (int32_t v : {s->dir_frame, s->origin_x, s->origin_y, s->impact_x, s->impact_y, s->dest_x, s->dest_y,
                      s->damage, s->hit_points, s->trail_count})
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    if (r == RES_OK) r = buffer_write_u64(buf, s->source ? s->source->id : 0);
    if (r == RES_OK) r = buffer_write_u64(buf, s->target ? s->target->id : 0);
    if (r == RES_OK) r = buffer_write_i32(buf, s->impact_type);
    if (r == RES_OK) r = buffer_write_i32(buf, int32_t(s->intercepted_by.size()));
    for (uint64_t id : s->intercepted_by)
        if (r == RES_OK) r = buffer_write_u64(buf, id);
    return r;
}

Result shot_read(GameObject *obj, Buffer *buf) {
    Shot *s = shot_of(obj);
    if (!s) return RES_MALFORMED;
    // The record is read whole before the shot takes any of it. The direction frame is a frame per
    // degree at most (a segmented shot holds it to its own directions after the read); three points
    // on the map, the damage and hit points of one shot, and the rounds of its trail follow. What
    // the shot does on arrival is its damage (-1) or the impact of a system type.
    const BufferRecord record{"Shot", obj->id, &obj->name};
    constexpr int32_t P = OBJECT_POSITION_LIMIT, CAP = OBJECT_FIGURE_CAP;
    uint32_t flags = 0;
    struct {
        int32_t dir_frame, origin_x, origin_y, impact_x, impact_y, dest_x, dest_y, damage, hit_points, trail_count;
    } read{};
    uint64_t source_id = 0, target_id = 0;
    int32_t impact_type = 0, n = 0;
    Result r = buffer_read_u32(buf, &flags);
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"direction frame", &read.dir_frame, 0, 359, BUFFER_HOLD},
                                           {"origin x", &read.origin_x, -P, P, BUFFER_HOLD},
                                           {"origin y", &read.origin_y, -P, P, BUFFER_HOLD},
                                           {"impact x", &read.impact_x, -P, P, BUFFER_HOLD},
                                           {"impact y", &read.impact_y, -P, P, BUFFER_HOLD},
                                           {"destination x", &read.dest_x, -P, P, BUFFER_HOLD},
                                           {"destination y", &read.dest_y, -P, P, BUFFER_HOLD},
                                           {"damage", &read.damage, 0, CAP, BUFFER_HOLD},
                                           {"hit points", &read.hit_points, 0, CAP, BUFFER_HOLD},
                                           {"trail rounds", &read.trail_count, 0, CAP, BUFFER_HOLD}});
    if (r == RES_OK) r = buffer_read_u64(buf, &source_id);
    if (r == RES_OK) r = buffer_read_u64(buf, &target_id);
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"impact type", &impact_type, -1, SYSTEM_TYPE_COUNT - 1, BUFFER_REFUSE}});
    // The count is checked against what is left before anything is allocated.
    if (r == RES_OK) r = buffer_read_count(buf, INTERCEPT_ID_BYTES, &n);
    if (r != RES_OK) return r;
    std::vector<uint64_t> ids(size_t(n), 0);
    for (uint64_t &id : ids)
        if (Result e = buffer_read_u64(buf, &id); e != RES_OK) return e;

    s->shot_flags = flags & ~SHOT_FLAG_TEMPLATE;
    std::tie(s->dir_frame, s->origin_x, s->origin_y, s->impact_x, s->impact_y, s->dest_x, s->dest_y, s->damage,
             s->hit_points, s->trail_count) = std::tie(read.dir_frame, read.origin_x, read.origin_y, read.impact_x,
                                                       read.impact_y, read.dest_x, read.dest_y, read.damage,
                                                       read.hit_points, read.trail_count);
    s->source_id = source_id;
    s->target_id = target_id;
    s->impact_type = impact_type;
    s->intercepted_by = std::move(ids);
    // A range is not part of the record: a ranged shot read back flies on without a limit.
    if (s->shot_flags & SHOT_FLAG_RANGED) s->shot_flags &= ~(SHOT_FLAG_RANGED | SHOT_FLAG_FIRST_TICK);
    if (s->shot_type_flags & SHOT_TYPE_SEGMENTED) {
        s->trail_count = std::max(1, std::min(s->trail_count, std::max(s->trail_max, 1)));
        if (s->dir_frame < 0 || s->dir_frame >= std::max(s->dir_count, 1)) s->dir_frame = 0;
        shot_update_trail(s);
    }
    return RES_OK;
}

Result shot_link(GameObject *obj) {
    Shot *s = shot_of(obj);
    if (!s) return RES_MALFORMED;
    GameObject *source = nullptr, *target = nullptr;
    if (s->source_id != 0 && !(source = game_find_object(game_get(), s->source_id))) {
        log_write(LOG_GAME, LOG_ERROR, "Shot failed to link source #%llu (object not found)",
                  (unsigned long long)s->source_id);
        return RES_UNRESOLVED_ID;
    }
    if (s->target_id != 0 && !(target = game_find_object(game_get(), s->target_id))) {
        log_write(LOG_GAME, LOG_ERROR, "Shot failed to link target #%llu (object not found)",
                  (unsigned long long)s->target_id);
        return RES_UNRESOLVED_ID;
    }
    if (source) hold_found(&s->source, source);
    if (target) hold_found(&s->target, target);
    return RES_OK;
}

void shot_copy_record(GameObject *dest, const GameObject *src, int32_t) {
    Shot *d = shot_of(dest);
    const Shot *s = shot_of(src);
    if (!d || !s) return;
    d->hit_points = s->hit_points;
    d->damage = s->damage;
    if (s->shot_type_flags & SHOT_TYPE_SEGMENTED) {
        d->trail_count = s->trail_count;
        shot_update_trail(d);
    }
}
