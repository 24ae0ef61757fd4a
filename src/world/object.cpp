// GameObject lifecycle: creation, stubs, snapshots, ids, references, destruction, the owner cache,
// and the common save record with object references.
#include "world/object.h"

#include <atomic>
#include <cstring>
#include "game/game.h"
#include "game/object_index.h"
#include "game/player.h"
#include "platform/buffer.h"
#include "platform/calendar.h"
#include "platform/log.h"
#include "platform/movement_path.h"
#include "platform/sprite.h"
#include "world/factory.h"
#include "world/object_internal.h"
#include "world/object_map.h"
#include "world/object_methods.h"
#include "effects/effect.h"
#include "platform/anim.h"


namespace {

// Raw zeroed storage of `size` bytes (at least a header) holding a default header.
GameObject *allocate_record(size_t size) {
    // A request smaller than the header is raised to the header's size, so a kind without a size
    // slot still gets a whole GameObject; the bytes past the header stay zero until the kind's
    // init slot builds its own fields there.
    if (size < sizeof(GameObject)) size = sizeof(GameObject);
    // The nothrow form yields null instead of throwing, which lets object_create_blank and
    // object_create_stub report no memory as a null object.
    void *memory = ::operator new(size, std::nothrow);
    if (!memory) return nullptr;
    std::memset(memory, 0, size);
    return ::new (memory) GameObject();
}

// Runs only the GameObject destructor, so a kind's own fields must already be gone;
// object_free_record leaves the plain header that this step expects.
void free_record(GameObject *obj) {
    obj->~GameObject();
    ::operator delete(static_cast<void *>(obj));
}

// Used only under OBJ_OWNS_FRAMES, since otherwise the arrays are the template's; each non-null
// sprite in frame_sprites is released for frame_count entries, then all four arrays are deleted.
void free_frame_arrays(GameObject *obj) {
    if (obj->frame_sprites) {
        for (int32_t i = 0; i < obj->frame_count; ++i)
            if (obj->frame_sprites[i]) sprite_release(obj->frame_sprites[i]);
    }
    delete[] obj->frame_sprites;
    delete[] obj->frames;
    delete[] obj->frame_w;
    delete[] obj->frame_h;
    // The pointers are nulled so later code in destroy sees no frames.
    obj->frame_sprites = nullptr;
    obj->frames = nullptr;
    obj->frame_w = nullptr;
    obj->frame_h = nullptr;
}

// Reads an i32 flag word and sets `flag` when it is non-zero.
Result read_flag_word(Buffer *buf, GameObject *obj, uint32_t flag) {
    int32_t word = 0;
    Result r = buffer_read_i32(buf, &word);
    // A zero word leaves the flag as it was rather than clearing it, so a read into a fresh object
    // only adds flags.
    if (r == RES_OK && word != 0) obj->flags |= flag;
    return r;
}

// Initiative climbs to the acting mark and past it by at most one tick's rate and the turn's
// leftover-points bonus; twice the mark is above anything play reaches.
constexpr int32_t OBJECT_INITIATIVE_MAX = 2 * MAP_TURN_INITIATIVE;

// The field order must match read_common after kind and subtype; every write after the first
// failure is skipped, so the first failing result is the one returned.
Result write_common(const GameObject *obj, Buffer *buf) {
    Result r = buffer_write_i32(buf, obj->kind);
    if (r == RES_OK) r = buffer_write_i32(buf, obj->subtype);
    if (r == RES_OK) r = buffer_write_u64(buf, obj->id);
    if (r == RES_OK) r = buffer_write_u64(buf, obj->owner_id);
    // One 0/1 word per flag, in the same order read_common reads them back.
    for (uint32_t flag : {OBJ_TRAVELLING, OBJ_SNAPSHOT, OBJ_LOST})
        if (r == RES_OK) r = buffer_write_i32(buf, (obj->flags & flag) ? 1 : 0);
    for (int32_t value : {obj->x, obj->y, obj->heading, obj->initiative, obj->turns_taken})
        if (r == RES_OK) r = buffer_write_i32(buf, value);
    if (r == RES_OK) r = buffer_write_text(buf, obj->name, OBJECT_NAME_MAX_BYTES);
    if (r == RES_OK) {
        // An object always has a path and a date; a missing one is written as a fresh one.
        MovementPath fresh_path;
        r = movement_path_write(obj->path ? obj->path : &fresh_path, buf);
    }
    // The date goes out as its minute count; a null date is written as 0.
    if (r == RES_OK) r = buffer_write_u64(buf, obj->seen_date ? obj->seen_date->minutes : 0);
    if (r == RES_OK) r = buffer_write_i32(buf, obj->snapshot_version);
    // The pairs are interleaved, a then b for each index, matching the read loop.
    for (int32_t i = 0; i < OBJECT_SAVED_PAIRS; ++i) {
        if (r == RES_OK) r = buffer_write_i32(buf, obj->saved_a[i]);
        if (r == RES_OK) r = buffer_write_i32(buf, obj->saved_b[i]);
    }
    if (r == RES_OK) r = buffer_write_i32(buf, obj->saved_c);
    if (r == RES_OK) r = buffer_write_i32(buf, (obj->flags & OBJ_KIND_BIT) ? 1 : 0);
    if (r == RES_OK) r = buffer_write_i32(buf, obj->saved_d);
    if (r == RES_OK) r = buffer_write_i32(buf, obj->saved_e);
    return r;
}

// Everything of the common record after kind and subtype, into an object made from the template.
Result read_common(GameObject *obj, Buffer *buf) {
    // Kind and subtype were already read by object_read to pick the template.
    Result r = buffer_read_u64(buf, &obj->id);
    if (r == RES_OK) r = buffer_read_u64(buf, &obj->owner_id);
    for (uint32_t flag : {OBJ_TRAVELLING, OBJ_SNAPSHOT, OBJ_LOST})
        if (r == RES_OK) r = read_flag_word(buf, obj, flag);
    // Labels the rows checked below with the kind word, the id and the name for buffer_read_rows.
    const BufferRecord record{"Object", obj->id, &obj->name};
    constexpr int32_t P = OBJECT_POSITION_LIMIT;
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"x", &obj->x, -P, P, BUFFER_HOLD},
                                           {"y", &obj->y, -P, P, BUFFER_HOLD},
                                           {"heading", &obj->heading, 0, 359, BUFFER_HOLD},
                                           {"initiative", &obj->initiative, 0, OBJECT_INITIATIVE_MAX, BUFFER_HOLD},
                                           {"turns taken", &obj->turns_taken, 0, OBJECT_FIGURE_CAP, BUFFER_HOLD},
                                           {"name", &obj->name, OBJECT_NAME_MAX_BYTES, BUFFER_HOLD}});
    if (r == RES_OK) {
        // The read path replaces the template's only after a successful read, so on failure the
        // object still owns its old path and object_destroy frees it.
        MovementPath *path = nullptr;
        r = movement_path_read(&path, buf);
        if (r == RES_OK) {
            movement_path_free(obj->path);
            obj->path = path;
        }
    }
    if (r == RES_OK) {
        // Same for the date: the old one is freed only once a new one has been read.
        Date *date = nullptr;
        r = date_read(&date, buf);
        if (r == RES_OK) {
            date_free(obj->seen_date);
            obj->seen_date = date;
        }
    }
    // The snapshot version is a state (seen from afar, scanned, detailed): one outside is refused.
    if (r == RES_OK)
        r = buffer_read_rows(buf, record,
                             {{"snapshot version", &obj->snapshot_version, -1, OBJECT_SNAPSHOT_VERSION_MAX, BUFFER_REFUSE}});
    // The kind's saved words: a fleet's memory of where it was seen (positions) and the ring slot
    // written next; the other kinds leave them 0.
    for (int32_t i = 0; r == RES_OK && i < OBJECT_SAVED_PAIRS; ++i)
        r = buffer_read_rows(buf, record, {{"remembered x", &obj->saved_a[i], -P, P, BUFFER_HOLD},
                                           {"remembered y", &obj->saved_b[i], -P, P, BUFFER_HOLD}});
    // The slot indexes saved_a and saved_b, so a value outside 0..7 is refused rather than held.
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"remembered slot", &obj->saved_c, 0, OBJECT_SAVED_PAIRS - 1, BUFFER_REFUSE}});
    if (r == RES_OK) r = read_flag_word(buf, obj, OBJ_KIND_BIT);
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"centre x", &obj->saved_d, -P, P, BUFFER_HOLD},
                                           {"centre y", &obj->saved_e, -P, P, BUFFER_HOLD}});
    return r;
}

}  // namespace

// ---- Creation ----

GameObject *object_create_blank(int32_t kind) {
    // A kind with no operation table gives null before anything is allocated.
    const ObjectMethods *m = object_methods(kind);
    if (!m) return nullptr;
    // The kind's size slot gives the size of its derived record; without it only the header is
    // allocated.
    GameObject *obj = allocate_record(m->size ? m->size() : sizeof(GameObject));
    if (!obj) return nullptr;
    obj->kind = kind;
    obj->layer = 1;
    obj->path = movement_path_create();
    obj->anim_player = anim_player_create();
    // -1 marks no animation and no frame chosen yet.
    obj->animation = -1;
    obj->frame = -1;
    obj->pulse_step = 1;
    obj->owner_id = 0;
    obj->seen_date = date_create();
    // A missing path or date frees what was made so far and returns null before the kind's init
    // slot runs, so only the header record is freed.
    if (!obj->path || !obj->seen_date) {
        movement_path_free(obj->path);
        date_free(obj->seen_date);
        anim_player_free(obj->anim_player);
        free_record(obj);
        return nullptr;
    }
    obj->name = "Unknown";
    // Init runs last because object_init_record carries every header value set above into the new
    // K.
    if (m->init) m->init(obj);
    return obj;
}

// A stub has no path, date or animation player; object_destroy checks OBJ_STUB first and frees it
// without touching them.
GameObject *object_create_stub(int32_t kind, uint64_t id) {
    GameObject *obj = allocate_record(sizeof(GameObject));
    if (!obj) return nullptr;
    obj->kind = kind;
    obj->id = id;
    obj->flags = OBJ_STUB;
    return obj;
}

GameObject *object_clone(GameObject *obj, int32_t version) {
    GameObject *copy = factory_create_object(obj->kind, obj->subtype);
    if (!copy) return nullptr;
    // Starting at -1 lets the max step in object_copy_record take any version 0 or above; a copy
    // made with version -1 stays at -1.
    copy->snapshot_version = -1;
    object_copy_record(copy, obj, version);
    return copy;
}

void object_copy_record(GameObject *dest, GameObject *src, int32_t version) {
    // Different kinds mean different derived records, so the copy is refused with a warning and
    // dest is left as it was.
    if (dest->kind != src->kind) {
        log_write(LOG_GAME, LOG_WARN,
                  "Invalid copy record attempt, src object #%llu \"%s\" (%i), dest object #%llu \"%s\" (%i)",
                  (unsigned long long)src->id, object_get_name(src), src->kind,
                  (unsigned long long)dest->id, object_get_name(dest), dest->kind);
        return;
    }
    dest->subtype = src->subtype;
    dest->id = src->id;
    dest->owner_id = src->owner_id;
    // The OR keeps every bit dest already has, adds OBJ_SNAPSHOT, and takes only these four state
    // bits from src; a bit that src lacks but dest has stays set.
    dest->flags |= OBJ_SNAPSHOT | (src->flags & (OBJ_DEAD | OBJ_ROTATING | OBJ_TRAVELLING | OBJ_LOST));
    dest->x = src->x;
    dest->y = src->y;
    dest->w = src->w;
    dest->h = src->h;
    dest->heading = src->heading;
    // Only a version of 0 or above stamps the current game clock as the time of observation.
    if (version >= 0) {
        const Game *game = game_get();
        if (game && game->clock && dest->seen_date) date_copy(dest->seen_date, game->clock);
    }
    // The version only rises: copying version 0 onto a snapshot already at 1 keeps 1.
    if (version > dest->snapshot_version) dest->snapshot_version = version;
    const ObjectMethods *m = object_methods(dest->kind);
    // The kind's slot copies its own fields after the header is done.
    if (m && m->copy_record) m->copy_record(dest, src, version);
}

// ---- Ids and references ----

void object_assign_id(GameObject *obj) {
    // An object that already has an id keeps it; without a game the id stays 0.
    if (obj->id != 0) return;
    Game *game = game_get();
    if (game) obj->id = game_next_id(game);
}

// A worker's search holds the objects it weighs while the game thread may drop its own holds on
// them (an effect that ends, a panel that closes): the count changes atomically.
void object_add_ref(GameObject *obj) {
    // An increment needs no ordering; the decrement in object_release uses acq_rel so the thread
    // that destroys sees every other holder's writes.
    std::atomic_ref<int32_t>(obj->refcount).fetch_add(1, std::memory_order_relaxed);
}

void object_release(GameObject *obj) {
    if (!obj) return;
    const int32_t before = std::atomic_ref<int32_t>(obj->refcount).fetch_sub(1, std::memory_order_acq_rel);
    // fetch_sub returns the count before the decrement: releasing the only reference (1 to 0)
    // destroys, and so does a release at 0.
    if (before <= 1) object_destroy(obj);
}

void object_destroy(GameObject *obj) {
    if (!obj) return;
    // The index entry goes first, so no lookup by id finds the object while it is torn down.
    game_object_index_drop(obj);
    if (obj->flags & OBJ_STUB) {
        free_record(obj);
        return;
    }
    // A busy object gives its map the hold time before going, so the map stops waiting for it.
    if (obj->flags & OBJ_BUSY) object_clear_busy(obj, obj->hold_ms);
    const ObjectMethods *m = object_methods(obj->kind);
    // The kind's free slot runs before the header's resources are freed; it ends by leaving the
    // plain header that free_record destroys.
    if (m && m->free) m->free(obj);
    if (obj->flags & OBJ_OWNS_FRAMES) free_frame_arrays(obj);
    factory_free_frame_holds(obj);
    // Animations are freed only when owned; otherwise the array belongs to the template.
    if (obj->flags & OBJ_OWNS_ANIMS) {
        for (int32_t i = 0; obj->animations && i < obj->animation_count; ++i)
            anim_free(obj->animations[i]);
        delete[] obj->animations;
        obj->animations = nullptr;
    }
    anim_player_free(obj->anim_player);
    movement_path_free(obj->path);
    date_free(obj->seen_date);
    obj->owner = nullptr;
    free_record(obj);
}

Player *object_get_owner(GameObject *obj) {
    // The cache is used only while the cached player's id still equals owner_id; after
    // object_set_owner_id changes the id, a new lookup is made.
    if (obj->owner && obj->owner->id == obj->owner_id) return obj->owner;
    obj->owner = nullptr;
    // Owner id 0 means no owner: the lookup is skipped and the cache stays null.
    if (obj->owner_id == 0) return nullptr;
    obj->owner = game_find_player(game_get(), obj->owner_id);
    return obj->owner;
}

// ---- Save records ----

Result object_write(const GameObject *obj, Buffer *buf) {
    Result r = write_common(obj, buf);
    const ObjectMethods *m = object_methods(obj->kind);
    if (r == RES_OK && m && m->write) r = m->write(obj, buf);
    return r;
}

Result object_read(GameObject **out, Buffer *buf) {
    int32_t kind = 0, subtype = 0;
    if (Result r = buffer_read_i32(buf, &kind); r != RES_OK) return r;
    if (Result r = buffer_read_i32(buf, &subtype); r != RES_OK) return r;
    GameObject *obj = factory_create_object(kind, subtype);
    // An unknown kind or subtype counts as a malformed record.
    if (!obj) return RES_MALFORMED;

    Result r = read_common(obj, buf);
    const ObjectMethods *m = object_methods(kind);
    if (r == RES_OK && m->read) r = m->read(obj, buf);
    if (r != RES_OK) {
        object_destroy(obj);   // never released: nobody holds it yet
        return r;
    }
    // The read heading goes through object_set_heading, which reduces it into 0..359, rather than
    // being left as the raw field.
    object_set_heading(obj, obj->heading);
    // Clearing OBJ_LINKED makes the later link step run for this object and replace its stub
    // references.
    obj->flags &= ~OBJ_LINKED;
    if (out) *out = obj;
    else object_destroy(obj);
    return RES_OK;
}

Result object_write_ref(const GameObject *obj, Buffer *buf) {
    // A null reference is the single word 5 with no id after it, which object_read_ref reads back
    // as null.
    if (!obj) return buffer_write_i32(buf, OBJECT_REF_NONE);
    Result r = buffer_write_i32(buf, obj->kind);
    if (r == RES_OK) r = buffer_write_u64(buf, obj->id);
    return r;
}

Result object_read_ref(GameObject **out, Buffer *buf) {
    int32_t kind = 0;
    if (Result r = buffer_read_i32(buf, &kind); r != RES_OK) return r;
    // Any kind outside 0..4, the none marker 5 among them, means no object; no id follows it, so
    // none is read.
    if (kind < 0 || kind >= OBJECT_KIND_COUNT) {
        if (out) *out = nullptr;
        return RES_OK;
    }
    uint64_t id = 0;
    if (Result r = buffer_read_u64(buf, &id); r != RES_OK) return r;
    // The stub carries only kind and id until the link step replaces it.
    GameObject *stub = object_create_stub(kind, id);
    if (!stub) return RES_NO_MEMORY;
    if (out) *out = stub;
    else object_destroy(stub);
    return RES_OK;
}

bool object_seen_at_clock(const GameObject *obj) {
    const Game *game = game_get();
    // True only when the snapshot was observed at the game clock's current minute; a null object,
    // date, game or clock gives false.
    return obj && obj->seen_date && game && game->clock && obj->seen_date->minutes == game->clock->minutes;
}
