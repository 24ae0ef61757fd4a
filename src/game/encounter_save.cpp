// Encounters in save games: the record and the link step after a load.
#include "game/encounter.h"

#include <vector>
#include "game/game.h"
#include "platform/buffer.h"
#include "platform/graphics.h"
#include "platform/list.h"
#include "platform/log.h"
#include "platform/random.h"
#include "world/fleet.h"
#include "world/object.h"
#include "world/ship.h"
#include "world/shot.h"

namespace {

constexpr int32_t PLACEMENT_RECORD_BYTES = 8 + 6 * 4;
constexpr int32_t OBJECT_REF_MIN_BYTES   = 4;

// The ranges of a saved battle. The combat field is four thirds of the screen each way (twice its
// height for an ARK encounter; 0 before it is laid out): four screens each way is the most it may be,
// and a placement lies on it or within one such field of it. The battle stands at a sector's centre
// in the galaxy, which is four screens each way; a centre is kept within one galaxy of it.
constexpr int32_t FIELD_W_MAX = 4 * GFX_WIDTH, FIELD_H_MAX = 4 * GFX_HEIGHT;
constexpr int32_t GALAXY_W = 4 * GFX_WIDTH, GALAXY_H = 4 * GFX_HEIGHT;
constexpr int32_t BACKDROPS = 16;
// The defence shot: the clock counts down from 2 or 3 (times the ships), every 1 or 5 actions a shot,
// 4 to 16 of them, the damage a gun's value and a little more. The caps are generous beyond that.
constexpr int32_t SHOT_CLOCK_MAX = 100;
constexpr int32_t SHOT_COUNT_MAX = 100;
constexpr int32_t SHOT_DAMAGE_MAX = 1000000;
constexpr uint32_t ENCOUNTER_KNOWN_FLAGS = ENCOUNTER_FLAG_DIRTY | ENCOUNTER_FLAG_FINISHED | ENCOUNTER_FLAG_DEFENSE_SHOT;

}  // namespace

Result encounter_write(const Encounter *enc, Buffer *buf) {
    Result r = buffer_write_u64(buf, enc->id);
    if (r == RES_OK) r = buffer_write_i32(buf, enc->kind);
    if (r == RES_OK) r = buffer_write_u32(buf, enc->flags);
    if (r == RES_OK) r = buffer_write_text(buf, enc->name, ENCOUNTER_TEXT_MAX_BYTES);
    if (r == RES_OK) r = buffer_write_i32(buf, enc->has_text ? 1 : 0);
    if (r == RES_OK && enc->has_text) r = buffer_write_text(buf, enc->text, ENCOUNTER_TEXT_MAX_BYTES);
    if (r == RES_OK) r = buffer_write_text(buf, enc->objective, ENCOUNTER_TEXT_MAX_BYTES);
    for (int32_t v : {enc->centre_x, enc->centre_y, enc->backdrop, enc->field_w, enc->field_h})
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    if (r == RES_OK) r = buffer_write_u64(buf, enc->sector_id);
    if (r == RES_OK) r = buffer_write_u64(buf, enc->ark_site_id);
    if (r == RES_OK) r = buffer_write_i32(buf, list_count(enc->objects));
    for (GameObject *obj : enc->objects->items) {
        if (!obj || r != RES_OK) break;
        r = object_write_ref(obj, buf);
    }
    if (r == RES_OK) r = buffer_write_i32(buf, static_cast<int32_t>(enc->placements.size()));
    for (const auto &[id, p] : enc->placements) {
        if (r != RES_OK) break;
        r = buffer_write_u64(buf, id);
        for (int32_t v : {p.flags, p.x, p.y, p.w, p.h, p.heading})
            if (r == RES_OK) r = buffer_write_i32(buf, v);
    }
    if (r == RES_OK) r = buffer_write_i32(buf, enc->rng ? 1 : 0);
    if (r == RES_OK && enc->rng) r = rng_write(enc->rng, buf);
    for (int32_t v : {enc->shot_interval, enc->shot_start_clock, enc->shot_type})
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    if (r == RES_OK) r = buffer_write_text(buf, enc->shot_singular, ENCOUNTER_TEXT_MAX_BYTES);
    if (r == RES_OK) r = buffer_write_text(buf, enc->shot_plural, ENCOUNTER_TEXT_MAX_BYTES);
    if (r == RES_OK) r = buffer_write_i32(buf, enc->shot_count);
    if (r == RES_OK) r = buffer_write_u64(buf, enc->defense_player_id);
    if (r == RES_OK) r = buffer_write_i32(buf, enc->shot_damage_min);
    if (r == RES_OK) r = buffer_write_i32(buf, enc->shot_damage_max);
    return r;
}

namespace {

Result read_body(Encounter *enc, Buffer *buf) {
    Result r = buffer_read_u64(buf, &enc->id);
    const BufferRecord record{"Encounter", enc->id, &enc->name};
    const uint32_t TEXT = ENCOUNTER_TEXT_MAX_BYTES;
    if (r == RES_OK) r = buffer_read_rows(buf, record, {{"kind", &enc->kind, 0, ENCOUNTER_KIND_COUNT - 1, BUFFER_REFUSE}});
    if (r == RES_OK) r = buffer_read_u32(buf, &enc->flags);
    enc->flags &= ENCOUNTER_KNOWN_FLAGS;
    int32_t present = 0;
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"name", &enc->name, TEXT, BUFFER_REFUSE},
                                           {"text word", &present, 0, 1, BUFFER_REFUSE}});
    if (r != RES_OK) return r;
    enc->has_text = present != 0;
    if (enc->has_text && (r = buffer_read_rows(buf, record, {{"text", &enc->text, TEXT, BUFFER_REFUSE}})) != RES_OK)
        return r;
    r = buffer_read_rows(buf, record, {{"objective", &enc->objective, TEXT, BUFFER_REFUSE},
                                       {"centre x", &enc->centre_x, -GALAXY_W, 2 * GALAXY_W, BUFFER_HOLD},
                                       {"centre y", &enc->centre_y, -GALAXY_H, 2 * GALAXY_H, BUFFER_HOLD},
                                       {"backdrop", &enc->backdrop, 0, BACKDROPS - 1, BUFFER_REFUSE},
                                       {"field width", &enc->field_w, 0, FIELD_W_MAX, BUFFER_HOLD},
                                       {"field height", &enc->field_h, 0, FIELD_H_MAX, BUFFER_HOLD}});
    // The sector, the ARK site and the defending player are ids, looked up where they are used.
    if (r == RES_OK) r = buffer_read_u64(buf, &enc->sector_id);
    if (r == RES_OK) r = buffer_read_u64(buf, &enc->ark_site_id);
    int32_t n = 0;
    if (r == RES_OK) r = buffer_read_count(buf, OBJECT_REF_MIN_BYTES, &n);
    for (int32_t i = 0; i < n && r == RES_OK; ++i) {
        GameObject *stub = nullptr;
        if ((r = object_read_ref(&stub, buf)) != RES_OK) return r;
        if (!stub) continue;   // a reference to no object
        object_add_ref(stub);
        if (list_append(enc->objects, stub) < 0) {
            object_release(stub);
            return RES_NO_MEMORY;
        }
    }
    // An object's extent is no larger than the field; a heading is in degrees.
    const int32_t W = FIELD_W_MAX, H = FIELD_H_MAX;
    int32_t m = 0;
    if (r == RES_OK) r = buffer_read_count(buf, PLACEMENT_RECORD_BYTES, &m);
    for (int32_t i = 0; i < m && r == RES_OK; ++i) {
        uint64_t id = 0;
        EncounterPlacement p;
        r = buffer_read_u64(buf, &id);
        if (r == RES_OK) r = buffer_read_i32(buf, &p.flags);
        p.flags &= PLACEMENT_FLAG_PLACED;
        if (r == RES_OK)
            r = buffer_read_rows(buf, record, {{"placed x", &p.x, -W, 2 * W, BUFFER_HOLD},
                                               {"placed y", &p.y, -H, 2 * H, BUFFER_HOLD},
                                               {"placed width", &p.w, 0, W, BUFFER_HOLD},
                                               {"placed height", &p.h, 0, H, BUFFER_HOLD},
                                               {"placed heading", &p.heading, 0, 359, BUFFER_HOLD}});
        if (r != RES_OK) return r;
        EncounterPlacement *slot = encounter_placement_get_or_create(enc, id, true);
        if (!slot) return RES_NO_MEMORY;
        *slot = p;
    }
    if (r == RES_OK) r = buffer_read_rows(buf, record, {{"generator word", &present, 0, 1, BUFFER_REFUSE}});
    if (r == RES_OK && present) r = rng_read(&enc->rng, buf);
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"shot interval", &enc->shot_interval, 0, SHOT_CLOCK_MAX, BUFFER_HOLD},
                                           {"shot clock", &enc->shot_start_clock, 0, SHOT_CLOCK_MAX, BUFFER_HOLD},
                                           {"shot type", &enc->shot_type, 0, SHOT_TEMPLATE_COUNT - 1, BUFFER_REFUSE},
                                           {"shot name", &enc->shot_singular, TEXT, BUFFER_REFUSE},
                                           {"shots name", &enc->shot_plural, TEXT, BUFFER_REFUSE},
                                           {"shots", &enc->shot_count, 0, SHOT_COUNT_MAX, BUFFER_HOLD}});
    if (r == RES_OK) r = buffer_read_u64(buf, &enc->defense_player_id);
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"least shot damage", &enc->shot_damage_min, 0, SHOT_DAMAGE_MAX, BUFFER_HOLD},
                                           {"most shot damage", &enc->shot_damage_max, 0, SHOT_DAMAGE_MAX, BUFFER_HOLD}});
    return r;
}

}  // namespace

Result encounter_read(Encounter **out, Buffer *buf) {
    if (out) *out = nullptr;
    Encounter *enc = encounter_create();
    if (!enc) return RES_NO_MEMORY;
    const Result r = read_body(enc, buf);
    if (r != RES_OK || !out) {
        encounter_free(enc);
        return r;
    }
    enc->flags |= ENCOUNTER_FLAG_DIRTY;
    *out = enc;
    return RES_OK;
}

Result encounter_link(Encounter *enc) {
    Game *game = game_get();
    std::vector<GameObject *> found;
    for (GameObject *obj : enc->objects->items) {
        if (!obj) break;
        if (!(obj->flags & OBJ_STUB)) {
            found.push_back(obj);
            continue;
        }
        GameObject *real = game ? game_find_object(game, obj->id) : nullptr;
        if (!real) {
            log_write(LOG_GAME, LOG_ERROR, "Encounter failed to link object #%llu (object not found)",
                      (unsigned long long)obj->id);
            return RES_UNRESOLVED_ID;
        }
        if (real->kind != obj->kind) {
            log_write(LOG_GAME, LOG_ERROR, "Encounter failed to link object #%llu (object type mismatch)",
                      (unsigned long long)obj->id);
            return RES_KIND_MISMATCH;
        }
        found.push_back(real);
    }
    // Take the new references before the stubs' go, in case a real object is held only here.
    for (GameObject *obj : found) object_add_ref(obj);
    list_clear(enc->objects);
    for (GameObject *obj : found)
        if (list_append(enc->objects, obj) < 0) object_release(obj);
    enc->flags |= ENCOUNTER_FLAG_DIRTY;
    for (GameObject *obj : enc->objects->items) {
        if (!obj) break;
        if (obj->kind != OBJECT_SHIP) continue;
        const uint64_t fleet_id = static_cast<Ship *>(obj)->fleet_id;
        GameObject *fleet = fleet_id && game ? game_find_object_of_kind(game, OBJECT_FLEET, fleet_id) : nullptr;
        if (!fleet) continue;
        // The fleet is hidden while the battle lasts.
        static_cast<Fleet *>(fleet)->fleet_flags |= FLEET_HIDDEN;
        fleet->flags |= OBJ_NO_POINTER_HIT;
    }
    for (GameObject *obj : enc->objects->items) {
        if (!obj) break;
        if (obj->flags & OBJ_LINKED) continue;
        const Result r = object_link(obj);
        if (r != RES_OK) return r;
    }
    return RES_OK;
}
