// Ships in save games: the record after the common one, the link step after a load, and the copy
// into a player's snapshot.
#include "world/ship.h"

#include <algorithm>
#include <climits>
#include "game/game.h"
#include "game/officer.h"
#include "game/player.h"
#include "platform/buffer.h"
#include "platform/calendar.h"
#include "platform/log.h"
#include "systems/system.h"
#include "world/object_internal.h"


namespace {

// Minutes in a day. A saved hack timer may be as low as one day below zero.
constexpr int32_t DAY_MINUTES = 1440;
// What a player's memory of a ship adds up of the damage it dealt: a billion is past any game.
constexpr int32_t SHIP_DAMAGE_SEEN_MAX = 1000000000;

// A missing date is written as 0 minutes.
uint64_t date_minutes(const Date *date) { return date ? date->minutes : 0; }

// A Date rebuilt from its minute count replaces the old one.
Result read_ship_date(Buffer *buf, Date **field) {
    // The old date is freed only once the new one has been read, so a failed read leaves the field
    // as it was.
    Date *date = nullptr;
    if (Result r = date_read(&date, buf); r != RES_OK) return r;
    date_free(*field);
    *field = date;
    return RES_OK;
}

// The system fields that say where it is mounted.
void mount_system(Ship *ship, int32_t i) {
    // Copies crit i's placement into its system. The direction 0 to 3 becomes a facing in degrees,
    // so direction 2 gives 180. Crit i must hold a system.
    const Crit &crit = ship->crits[i];
    System *system = crit.system;
    system->facing = crit.direction * 90;
    system->mount_x = crit.x;
    system->mount_y = crit.y;
    system->mount_side = crit.direction;
    system->mount_index = i;
}

// The object of a stored id when it is of the kind, else null.
GameObject *find_of_kind(uint64_t id, int32_t kind) {
    // Returns the object only if it exists and is of the given kind. A sector id that names a
    // fleet, for example, gives null.
    GameObject *obj = game_find_object(game_get(), id);
    return obj && obj->kind == kind ? obj : nullptr;
}

}  // namespace

// Writes the ship's part of a save record. The field order here is the order ship_read takes them
// back, so the two must change together. After the first failed write, every later write is
// skipped and that failure is returned.
Result ship_write(const GameObject *obj, Buffer *buf) {
    const Ship *s = ship_of(obj);
    if (!s) return RES_MALFORMED;
    // A snapshot has no live officer, so its stored pilot id is written. A live ship writes its
    // pilot's id, or 0 when it has none.
    const uint64_t pilot = (s->flags & OBJ_SNAPSHOT) ? s->pilot_id : (s->pilot ? s->pilot->id : 0);
    Result r = buffer_write_u32(buf, s->ship_flags);
    if (r == RES_OK) r = buffer_write_text(buf, s->ship_name, OBJECT_NAME_MAX_BYTES);
    if (r == RES_OK) r = buffer_write_text(buf, s->design_name, OBJECT_NAME_MAX_BYTES);
    if (r == RES_OK) r = buffer_write_u64(buf, pilot);
    if (r == RES_OK) r = buffer_write_text(buf, s->pilot_text, OBJECT_TEXT_MAX_BYTES);
    for (int32_t v : {s->pilot_rank, s->snap_mass, s->snap_capacity_used, s->snap_max_armour, s->snap_shield_max,
                      s->snap_x, s->snap_y, s->damage_from, s->armour, s->crew, s->shields[0], s->shields[1],
                      s->shields[2], s->shields[3], s->ap, s->ap_carry, s->mp, s->capacity_max})
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    // For each crit, a presence word of 1 or 0 is written, followed by the system record only when
    // a system is fitted.
    for (int32_t i = 0; r == RES_OK && i < s->crit_count; ++i) {
        const System *system = s->crits[i].system;
        r = buffer_write_u32(buf, system ? 1u : 0u);
        if (r == RES_OK && system) r = system_write_record(system, buf);
    }
    // Dates are written as their minute counts, and a missing date as 0.
    for (uint64_t v : {s->sector_id, s->fleet_id, date_minutes(s->built_date), date_minutes(s->arrival_date),
                       s->ai_task_ids[0], s->ai_task_ids[1], s->ai_task_ids[2]})
        if (r == RES_OK) r = buffer_write_u64(buf, v);
    for (int32_t v : {s->aux_word, s->hack_count, s->hack_timer, s->repair_crit, s->repair_turns, s->engine_hit_rest,
                      s->ai_word, s->roll_value})
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    return r;
}

// Reads what ship_write wrote, in the same order, and stops at the first failure. Range-checked
// values go through buffer_read_rows under the ship's id and name.
Result ship_read(GameObject *obj, Buffer *buf) {
    Ship *s = ship_of(obj);
    if (!s) return RES_MALFORMED;
    const BufferRecord record{"Ship", obj->id, &s->ship_name};
    constexpr int32_t P = OBJECT_POSITION_LIMIT, CAP = OBJECT_FIGURE_CAP;
    Result r = buffer_read_u32(buf, &s->ship_flags);
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"ship name", &s->ship_name, OBJECT_NAME_MAX_BYTES, BUFFER_HOLD},
                                           {"design name", &s->design_name, OBJECT_NAME_MAX_BYTES, BUFFER_HOLD}});
    // Only the id is read here. ship_link finds the officer later.
    if (r == RES_OK) r = buffer_read_u64(buf, &s->pilot_id);
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"pilot text", &s->pilot_text, OBJECT_TEXT_MAX_BYTES, BUFFER_REFUSE},
                                           {"pilot rank", &s->pilot_rank, 0, OFFICER_RANK_COUNT - 1, BUFFER_HOLD},
                                           {"mass", &s->snap_mass, 0, CAP, BUFFER_HOLD},
                                           {"capacity used", &s->snap_capacity_used, 0, CAP, BUFFER_HOLD},
                                           {"most armour", &s->snap_max_armour, 0, CAP, BUFFER_HOLD},
                                           {"most shield", &s->snap_shield_max, 0, CAP, BUFFER_HOLD},
                                           {"seen x", &s->snap_x, -P, P, BUFFER_HOLD},
                                           {"seen y", &s->snap_y, -P, P, BUFFER_HOLD},
                                           {"damage seen", &s->damage_from, 0, SHIP_DAMAGE_SEEN_MAX, BUFFER_HOLD},
                                           {"armour", &s->armour, 0, CAP, BUFFER_HOLD},
                                           {"crew", &s->crew, 0, OBJECT_CREW_MAX, BUFFER_HOLD},
                                           {"fore shield", &s->shields[0], 0, CAP, BUFFER_HOLD},
                                           {"starboard shield", &s->shields[1], 0, CAP, BUFFER_HOLD},
                                           {"aft shield", &s->shields[2], 0, CAP, BUFFER_HOLD},
                                           {"port shield", &s->shields[3], 0, CAP, BUFFER_HOLD},
                                           {"action points", &s->ap, 0, SHIP_MAX_AP, BUFFER_HOLD},
                                           {"action points carried", &s->ap_carry, -CAP, 0, BUFFER_HOLD},
                                           {"movement points", &s->mp, 0, SHIP_MAX_MP, BUFFER_HOLD},
                                           {"most capacity", &s->capacity_max, 0, CAP, BUFFER_HOLD}});
    // Reads one presence word per crit of this ship, so the crit table must already have the count
    // the writer had, or the stream loses its place.
    for (int32_t i = 0; r == RES_OK && i < s->crit_count; ++i) {
        uint32_t fitted = 0;
        r = buffer_read_u32(buf, &fitted);
        // An absent system leaves whatever the crit already holds.
        if (r != RES_OK || fitted == 0) continue;
        System *system = nullptr;
        r = system_read_record(&system, buf);
        if (r != RES_OK) break;
        Crit &crit = s->crits[i];
        // The replaced system is released. It is detached first if it points back at this ship,
        // and the new one is retained and attached.
        if (crit.system) {
            if (crit.system->ship == s) crit.system->ship = nullptr;
            system_release(crit.system);
        }
        system_retain(system);
        system->ship = s;
        crit.system = system;
    }
    // The sector and fleet ids are kept as ids until ship_link resolves them.
    if (r == RES_OK) r = buffer_read_u64(buf, &s->sector_id);
    if (r == RES_OK) r = buffer_read_u64(buf, &s->fleet_id);
    // Each date replaces the ship's current date only if it reads.
    if (r == RES_OK) r = read_ship_date(buf, &s->built_date);
    if (r == RES_OK) r = read_ship_date(buf, &s->arrival_date);
    for (uint64_t &id : s->ai_task_ids)
        if (r == RES_OK) r = buffer_read_u64(buf, &id);
    // The guard's place and the mount under repair index tables: outside them the record is refused.
    // Engine hits land on every hundredth point of the rest; the AI's step count and the salvage
    // roll (0 until rolled) follow.
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"guard slot", &s->aux_word, -1, SHIP_SENTINEL_SLOTS - 1, BUFFER_REFUSE},
                                           {"hacks", &s->hack_count, 0, SHIP_HACK_COUNT_MAX, BUFFER_HOLD},
                                           {"hack timer", &s->hack_timer, -DAY_MINUTES, SHIP_HACK_TIMER_MAX, BUFFER_HOLD},
                                           {"mount under repair", &s->repair_crit, 0, std::max(s->crit_count - 1, 0),
                                            BUFFER_REFUSE},
                                           {"repair turns", &s->repair_turns, 0, SHIP_REPAIR_TURNS, BUFFER_HOLD},
                                           {"engine hit rest", &s->engine_hit_rest, 0, 99, BUFFER_HOLD},
                                           {"AI step", &s->ai_word, 0, CAP, BUFFER_HOLD},
                                           {"salvage roll", &s->roll_value, 0, CAP, BUFFER_HOLD}});
    // With no crits, the mount under repair bound becomes 0..0 through max(crit_count - 1, 0).
    return r;
}

// Runs after a load, once all objects exist. It remounts fitted systems, resolves the pilot,
// sector and fleet ids, and joins them. A missing reference is logged and returns
// RES_UNRESOLVED_ID before anything is joined.
Result ship_link(GameObject *obj) {
    Ship *s = ship_of(obj);
    if (!s) return RES_MALFORMED;
    // Each fitted system gets its placement again from its crit.
    for (int32_t i = 0; i < s->crit_count; ++i)
        if (s->crits[i].system) mount_system(s, i);

    // Every reference is looked up before any is taken, so a link that fails (and is tried again
    // later) has joined nothing: a sector or fleet never lists the ship twice.
    Officer *officer = nullptr;
    // The pilot is looked up among the ship owner's officers.
    if (s->pilot_id != 0) {
        officer = game_find_player_officer(s->owner_id, s->pilot_id);
        if (!officer) {
            log_write(LOG_GAME, LOG_ERROR, "Ship failed to find pilot player %llu, id %llu",
                      (unsigned long long)s->owner_id, (unsigned long long)s->pilot_id);
            return RES_UNRESOLVED_ID;
        }
    }
    GameObject *sector = nullptr, *fleet = nullptr;
    // An id of 0 means the ship is in no sector. A nonzero id must name a sector object.
    if (s->sector_id != 0 && !(sector = find_of_kind(s->sector_id, OBJECT_SECTOR))) {
        log_write(LOG_GAME, LOG_ERROR, "Ship failed to find sector #%llu", (unsigned long long)s->sector_id);
        return RES_UNRESOLVED_ID;
    }
    if (s->fleet_id != 0 && !(fleet = find_of_kind(s->fleet_id, OBJECT_FLEET))) {
        log_write(LOG_GAME, LOG_ERROR, "Ship failed to find fleet #%llu", (unsigned long long)s->fleet_id);
        return RES_UNRESOLVED_ID;
    }

    // Joining its sector or fleet again is no settling: a ship saved on the way stays unsettled.
    const uint32_t unsettled = s->ship_flags & SHIP_FLAG_UNSETTLED;
    // A found officer becomes the pilot. Otherwise the pilot is cleared, unless the hull flags say
    // the ship takes no pilot.
    if (officer) {
        ship_set_pilot(s, officer);
    } else if (!(s->hull_flags & HULL_FLAG_NO_PILOT)) {
        ship_set_pilot(s, nullptr);
    }
    if (sector) {
        // Joining the sector again at load is no arrival: the saved date stands.
        const uint64_t arrived = date_minutes(s->arrival_date);
        // The id is cleared first, so ship_set_sector starts from no sector and records the sector
        // itself.
        s->sector_id = 0;
        ship_set_sector(s, sector);
        if (s->arrival_date) {
            s->arrival_date->minutes = arrived;
            date_from_minutes(s->arrival_date);
        }
    }
    if (fleet) {
        // Cleared for the same reason before joining the fleet.
        s->fleet_id = 0;
        ship_set_fleet(s, fleet);
    }
    // Only the unsettled bit is put back to its saved state. Every other flag bit the setters
    // changed stays.
    s->ship_flags = (s->ship_flags & ~SHIP_FLAG_UNSETTLED) | unsettled;
    return RES_OK;
}

// Copies a live ship into a player's snapshot. Version 0 copies the visible figures, mirroring
// them into the snapshot fields. Version 1 or higher also copies thrust, action and movement
// points and the fitted systems, and marks the copy detailed. A negative version copies nothing.
void ship_copy_record(GameObject *dest_obj, const GameObject *src_obj, int32_t version) {
    Ship *d = ship_of(dest_obj);
    Ship *s = const_cast<Ship *>(ship_of(src_obj));
    if (!d || !s || version < 0) return;
    // A string is assigned only when it differs.
    if (d->ship_name != s->ship_name) d->ship_name = s->ship_name;
    d->armour = s->armour;
    // The snapshot fields hold what the player last saw, since ship_write saves them.
    d->max_armour = d->snap_max_armour = s->max_armour;
    d->crew = s->crew;
    d->max_crew = s->max_crew;
    d->shield_max = d->snap_shield_max = s->shield_max;
    d->pilot_rank = s->pilot_rank;
    d->pilot_id = s->pilot_id;
    if (d->pilot_text != s->pilot_text) d->pilot_text = s->pilot_text;
    d->sector_id = s->sector_id;
    d->fleet_id = s->fleet_id;
    d->mass = d->snap_mass = s->mass;
    d->capacity_used = d->snap_capacity_used = s->capacity_used;
    d->max_ap = s->max_ap;
    d->max_mp = s->max_mp;
    // The build date is copied only when both ships have one. A missing date is not created.
    if (d->built_date && s->built_date) date_copy(d->built_date, s->built_date);
    // The position is read as a galaxy position into the seen x and seen y fields.
    ship_get_galaxy_position(s, &d->snap_x, &d->snap_y);
    // An empty owner label on the source keeps the snapshot's existing label and colour.
    if (!s->owner_label.empty()) {
        d->owner_label = s->owner_label;
        d->owner_label_r = s->owner_label_r;
        d->owner_label_g = s->owner_label_g;
        d->owner_label_b = s->owner_label_b;
    }
    if (version >= 1) {
        d->thrust = s->thrust;
        d->ap = s->ap;
        d->mp = s->mp;
        // Only crits present on both ships are matched, by index. For example, 6 crits against 4
        // copies 4.
        const int32_t n = d->crit_count < s->crit_count ? d->crit_count : s->crit_count;
        for (int32_t i = 0; i < n; ++i) {
            const System *from = s->crits[i].system;
            Crit &crit = d->crits[i];
            // A crit that is empty on the source empties the copy's crit, detaching and releasing
            // its system.
            if (!from) {
                if (crit.system) {
                    if (crit.system->ship == d) crit.system->ship = nullptr;
                    system_release(crit.system);
                    crit.system = nullptr;
                }
                continue;
            }
            // An empty crit on the copy gets a new system of the source's type, retained and
            // mounted at crit i. If creation fails, that crit stays empty.
            if (!crit.system) {
                System *copy = system_create(from->type);
                if (!copy) continue;
                system_copy(copy, from);
                system_retain(copy);
                copy->ship = d;
                crit.system = copy;
                mount_system(d, i);
                continue;
            }
            // An existing system is overwritten in place, even if it was of a different type.
            system_copy(crit.system, from);
        }
        d->ship_flags |= SHIP_FLAG_DETAILED_COPY;
    }
    // Derived stats are recomputed from the copied values and systems.
    ship_recompute_stats(d);
}
