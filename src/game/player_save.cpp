// The player save record: one Player with everything it owns inside a save game.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include "game/game.h"
#include "game/officer.h"
#include "game/player.h"
#include "game/save.h"
#include "game/tech.h"
#include "platform/buffer.h"
#include "platform/calendar.h"
#include "platform/log.h"
#include "systems/system.h"
#include "world/fleet.h"
#include "world/object.h"
#include "world/ship.h"
#include "world/site.h"

namespace {

// An officer record with an empty name: ids, words, the hired date, skills and tallies.
constexpr uint32_t OFFICER_RECORD_MIN_BYTES = 8 + 4 + 4 + 3 * 4 + 4 * 8 + 8 + 6 * 4 + 8 + OFFICER_SKILL_COUNT * 4 + 6 * 4;
// This is the minimum per-record size passed to buffer_read_count for each of the three object
// lists.
constexpr uint32_t OBJECT_RECORD_MIN_BYTES = uint32_t(OBJECT_COMMON_RECORD_MIN_BYTES);
// Each tap record is three u64 values: player id, sector id and expiry. player_write and
// player_read use the same order.
constexpr uint32_t TAP_RECORD_BYTES = 3 * 8;
// A statistic counts up one event (or one crew member) at a time and is never taken back; held to a
// billion, so that what one day adds stays far inside 32 bits.
constexpr int32_t PLAYER_STAT_MAX = 1000000000;
// Designs are numbered one up each: a generous cap, the game sets none.
constexpr int32_t PLAYER_DESIGNS_MAX = 1000000;
// Each of the three bonus percentages is clamped into 0..100 when read.
constexpr int32_t PLAYER_BONUS_PERCENT_MAX = 100;

// A count, then the records: a list's items or the known list a save keeps.
template <class Objects> Result write_objects(const Objects &objects, Buffer *buf) {
    // The count comes first. After a failure, the remaining records are skipped and the first
    // failure is returned.
    Result r = buffer_write_i32(buf, int32_t(objects.size()));
    for (const GameObject *obj : objects)
        if (r == RES_OK && obj) r = object_write(obj, buf);
    return r;
}

Result write_int_list(const List<int32_t> &list, Buffer *buf) {
    Result r = buffer_write_i32(buf, list_count(&list));
    for (const int32_t *v : list.items)
        if (r == RES_OK && v) r = buffer_write_i32(buf, *v);
    return r;
}

// Writes a presence flag of 1 or 0, then the state through the installed AI save hook. If an AI is
// present but no hook is installed, the flag has already been written when RES_UNSUPPORTED is
// returned.
Result write_ai(const AiPlayer *ai, Buffer *buf) {
    Result r = buffer_write_i32(buf, ai ? 1 : 0);
    if (r != RES_OK || !ai) return r;
    if (!player_ai_hooks().save) return RES_UNSUPPORTED;
    return player_ai_hooks().save(ai, buf);
}

Result read_ai(AiPlayer **out, Buffer *buf) {
    int32_t present = 0;
    Result r = buffer_read_i32(buf, &present);
    // A flag below one means no AI state follows: *out is left as it was and the read succeeds.
    if (r != RES_OK || present < 1) return r;
    if (!player_ai_hooks().load) {
        log_write(LOG_GAME, LOG_ERROR, "Player record holds an AI state but no AI reader is installed");
        return RES_UNSUPPORTED;
    }
    return player_ai_hooks().load(out, buf);
}

// The minutes are read even when date is null, so the fields that follow stay in step.
Result read_date_minutes(Buffer *buf, Date *date) {
    uint64_t minutes = 0;
    Result r = buffer_read_u64(buf, &minutes);
    if (r == RES_OK && date) date_set_saved_minutes(date, minutes);
    return r;
}

// A list of template numbers (hulls, facilities): each must name a template of the table.
Result read_int_list(const Player *p, const char *what, int32_t count, Buffer *buf, List<int32_t> *list) {
    int32_t n = 0;
    Result r = buffer_read_count(buf, 4, &n);
    for (int32_t i = 0; r == RES_OK && i < n; ++i) {
        int32_t value = 0;
        // A value outside 0..count-1 makes the read fail (BUFFER_REFUSE) instead of being clamped.
        r = buffer_read_rows(buf, {"Player", p->id, &p->name}, {{what, &value, 0, count - 1, BUFFER_REFUSE}});
        if (r != RES_OK) break;
        int32_t *item = new (std::nothrow) int32_t(value);
        // If the allocation or the append fails, the item is deleted (deleting null does nothing),
        // so nothing leaks and RES_NO_MEMORY stops the loop.
        if (!item || list_append(list, item) < 0) {
            delete item;
            r = RES_NO_MEMORY;
        }
    }
    return r;
}

// One object record that must be a ship (an own ship or a design); anything else is destroyed
// and refused. `what` names the list in the log line.
Result read_ship(const Player *p, Buffer *buf, const char *what, GameObject **out) {
    GameObject *obj = nullptr;
    if (Result r = object_read(&obj, buf); r != RES_OK) return r;
    if (obj->kind != OBJECT_SHIP) {
        log_write(LOG_GAME, LOG_ERROR, "Player #%llu \"%s\" %s #%llu of kind %i, not a ship", (unsigned long long)p->id,
                  p->name.c_str(), what, (unsigned long long)obj->id, obj->kind);
        // The object is destroyed here, so the caller receives nothing to free.
        object_destroy(obj);
        return RES_MALFORMED;
    }
    *out = obj;
    return RES_OK;
}

// Officers, own ships, known objects and designs, each an i32 count and the records.
Result read_lists(Player *p, Buffer *buf) {
    int32_t n = 0;
    Result r = buffer_read_count(buf, OFFICER_RECORD_MIN_BYTES, &n);
    for (int32_t i = 0; r == RES_OK && i < n; ++i) {
        Officer *officer = nullptr;
        r = officer_read(&officer, buf);
        if (r != RES_OK) break;
        // The list's reference is taken before the append. On failure, officer_release gives back
        // exactly that reference.
        officer_retain(officer);
        if (list_append(&p->officers, officer) < 0) {
            officer_release(officer);
            r = RES_NO_MEMORY;
        }
    }
    if (r == RES_OK) r = buffer_read_count(buf, OBJECT_RECORD_MIN_BYTES, &n);
    for (int32_t i = 0; r == RES_OK && i < n; ++i) {
        GameObject *obj = nullptr;
        r = read_ship(p, buf, "owns object", &obj);
        // player_add_object takes the ship into the player's own objects.
        if (r == RES_OK) player_add_object(p, obj);
    }
    if (r == RES_OK) r = buffer_read_count(buf, OBJECT_RECORD_MIN_BYTES, &n);
    for (int32_t i = 0; r == RES_OK && i < n; ++i) {
        GameObject *obj = nullptr;
        r = object_read(&obj, buf);
        if (r != RES_OK) break;
        // Both the list and the map must accept the object. If either fails, it is taken back out
        // of the list (this does nothing if it never went in) and the reference added here is
        // released.
        object_add_ref(obj);
        if (list_append(&p->known, obj) < 0 || hash_table_insert(p->known_map, obj) < 0) {
            list_remove_value(&p->known, obj);
            object_release(obj);
            r = RES_NO_MEMORY;
        }
    }
    if (r == RES_OK) r = buffer_read_count(buf, OBJECT_RECORD_MIN_BYTES, &n);
    for (int32_t i = 0; r == RES_OK && i < n; ++i) {
        GameObject *obj = nullptr;
        r = read_ship(p, buf, "has design", &obj);
        // Designs go straight into the list without an added reference, so a failed append
        // destroys the object instead.
        if (r == RES_OK && list_append(&p->designs, obj) < 0) {
            object_destroy(obj);
            r = RES_NO_MEMORY;
        }
    }
    return r;
}

}  // namespace

// The field order here is the save format and must match player_read exactly: identity, colour,
// name, credits, the four lists, research per technology, catalog, templates, AIs, tallies,
// defeat, research target, taps and record id.
Result player_write(const Player *p, Buffer *buf, const Game *game) {
    Result r = buffer_write_u64(buf, p->id);
    if (r == RES_OK) r = buffer_write_i32(buf, p->kind);
    if (r == RES_OK) r = buffer_write_u32(buf, p->flags);
    for (int32_t v : {p->red, p->green, p->blue})
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    if (r == RES_OK) r = buffer_write_text(buf, p->name, PLAYER_NAME_MAX_BYTES);
    if (r == RES_OK) r = buffer_write_i32(buf, p->credits);
    if (r == RES_OK) r = buffer_write_i32(buf, list_count(&p->officers));
    for (const Officer *officer : p->officers.items)
        if (r == RES_OK && officer) r = officer_write(officer, buf);
    if (r == RES_OK) r = write_objects(p->objects.items, buf);
    // With a Game, the known list is written as player_saved_snapshots returns it; without one,
    // the player's own known list is written.
    if (r == RES_OK) r = game ? write_objects(player_saved_snapshots(game, p), buf) : write_objects(p->known.items, buf);
    if (r == RES_OK) r = write_objects(p->designs.items, buf);
    if (r == RES_OK) r = buffer_write_i32(buf, p->spare);
    for (int32_t t = 0; r == RES_OK && t < PLAYER_TECH_COUNT; ++t) {
        r = buffer_write_i32(buf, p->research_points[t]);
        if (r == RES_OK) r = buffer_write_u32(buf, p->tech_state[t]);
        // A missing date is saved as 0 minutes.
        if (r == RES_OK) r = buffer_write_u64(buf, p->queue_dates[t] ? p->queue_dates[t]->minutes : 0);
        if (r == RES_OK) r = buffer_write_u64(buf, p->completion_dates[t] ? p->completion_dates[t]->minutes : 0);
    }
    if (r == RES_OK) r = buffer_write_i32(buf, list_count(&p->catalog));
    for (const System *system : p->catalog.items)
        if (r == RES_OK && system) r = system_write_record(system, buf);
    if (r == RES_OK) r = write_int_list(p->facilities, buf);
    if (r == RES_OK) r = write_int_list(p->hulls, buf);
    if (r == RES_OK) r = write_ai(p->galaxy_ai, buf);
    if (r == RES_OK) r = write_ai(p->commander_ai, buf);
    for (int32_t v : {p->totals.design_counter, p->spare2, p->research_remainder, p->bonus[0], p->bonus[1],
                      p->bonus[2], p->credits_earned, p->crew_trained, p->enemy_ships_destroyed})
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    if (r == RES_OK) r = buffer_write_u64(buf, p->enemy_mass_destroyed);
    for (int32_t v : {p->enemy_starbases_destroyed, p->ships_built, p->starbases_built, p->encounter_numbers[0],
                      p->encounter_numbers[1], p->encounter_numbers[2]})
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    if (r == RES_OK) r = buffer_write_u64(buf, p->defeat_date ? p->defeat_date->minutes : 0);
    if (r == RES_OK) r = buffer_write_u64(buf, p->defeated_by);
    if (r == RES_OK) r = buffer_write_i32(buf, p->research_target);
    if (r == RES_OK) r = buffer_write_i32(buf, list_count(&p->taps));
    for (const SensorTap *tap : p->taps.items) {
        if (r != RES_OK || !tap) continue;
        r = buffer_write_u64(buf, tap->player_id);
        if (r == RES_OK) r = buffer_write_u64(buf, tap->sector_id);
        if (r == RES_OK) r = buffer_write_u64(buf, tap->expiry);
    }
    if (r == RES_OK) r = buffer_write_u64(buf, p->record_id);
    return r;
}

Result player_read(Player **out, Buffer *buf) {
    // The PlayerPtr frees the partly read player on every early return. Only full success releases
    // it to the caller. It is created as a computer player, and its kind is then replaced by the
    // saved one.
    PlayerPtr player(player_create(PLAYER_KIND_COMPUTER));
    if (!player) return RES_NO_MEMORY;
    Player *p = player.get();
    Result r = buffer_read_u64(buf, &p->id);
    if (r == RES_OK) r = buffer_read_i32(buf, &p->kind);
    if (r == RES_OK) r = buffer_read_u32(buf, &p->flags);
    const BufferRecord record{"Player", p->id, &p->name};
    // The name is a record's, typed by the player or the game's own: a longer one is cut at a
    // name's bound. The economy never takes credits below none, so that what a player
    // can spend and what it lacks stay figures.
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"red", &p->red, 0, 255, BUFFER_HOLD},
                                           {"green", &p->green, 0, 255, BUFFER_HOLD},
                                           {"blue", &p->blue, 0, 255, BUFFER_HOLD},
                                           {"name", &p->name, PLAYER_NAME_MAX_BYTES, BUFFER_HOLD}});
    // No buffer is given, so this reads nothing more: it checks the kind read above and refuses a
    // kind outside the computer-to-human range.
    if (r == RES_OK)
        r = buffer_read_rows(nullptr, record, {{"kind", &p->kind, PLAYER_KIND_COMPUTER, PLAYER_KIND_HUMAN, BUFFER_REFUSE}});
    if (r == RES_OK) r = buffer_read_rows(buf, record, {{"credits", &p->credits, 0, INT32_MAX, BUFFER_HOLD}});
    if (r == RES_OK) r = read_lists(p, buf);
    if (r == RES_OK) r = buffer_read_i32(buf, &p->spare);
    for (int32_t t = 0; r == RES_OK && t < PLAYER_TECH_COUNT; ++t) {
        // Research gathers up to the technology's cost and stops there.
        const TechInfo *tech = tech_get(t);
        r = buffer_read_rows(buf, record,
                             {{"research points", &p->research_points[t], 0, tech ? tech->cost : INT32_MAX, BUFFER_HOLD}});
        if (r == RES_OK) r = buffer_read_u32(buf, &p->tech_state[t]);
        if (r == RES_OK) r = read_date_minutes(buf, p->queue_dates[t]);
        if (r == RES_OK) r = read_date_minutes(buf, p->completion_dates[t]);
    }
    int32_t n = 0;
    if (r == RES_OK) r = buffer_read_count(buf, uint32_t(SYSTEM_RECORD_BYTES), &n);
    for (int32_t i = 0; r == RES_OK && i < n; ++i) {
        System *system = nullptr;
        r = system_read_record(&system, buf);
        // A system that cannot be appended is freed here, since the catalog never took it.
        if (r == RES_OK && list_append(&p->catalog, system) < 0) {
            system_free(system);
            r = RES_NO_MEMORY;
        }
    }
    // Facilities are checked against the site template table and hulls against the ship template
    // table.
    if (r == RES_OK) r = read_int_list(p, "facility", SITE_TEMPLATE_COUNT, buf, &p->facilities);
    if (r == RES_OK) r = read_int_list(p, "hull", SHIP_TEMPLATE_COUNT, buf, &p->hulls);
    if (r == RES_OK) r = read_ai(&p->galaxy_ai, buf);
    if (r == RES_OK) r = read_ai(&p->commander_ai, buf);
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"design counter", &p->totals.design_counter, 0, PLAYER_DESIGNS_MAX, BUFFER_HOLD}});
    if (r == RES_OK) r = buffer_read_i32(buf, &p->spare2);   // kept as it came; nothing reads it
    if (r == RES_OK)
        r = buffer_read_rows(buf, record,
                             {{"research remainder", &p->research_remainder, 0, PLAYER_RESEARCH_CREDIT - 1, BUFFER_HOLD},
                              {"resource bonus", &p->bonus[0], 0, PLAYER_BONUS_PERCENT_MAX, BUFFER_HOLD},
                              {"research bonus", &p->bonus[1], 0, PLAYER_BONUS_PERCENT_MAX, BUFFER_HOLD},
                              {"crew bonus", &p->bonus[2], 0, PLAYER_BONUS_PERCENT_MAX, BUFFER_HOLD},
                              {"credits earned", &p->credits_earned, 0, INT32_MAX, BUFFER_HOLD},
                              {"crew trained", &p->crew_trained, 0, PLAYER_STAT_MAX, BUFFER_HOLD},
                              {"enemy ships destroyed", &p->enemy_ships_destroyed, 0, PLAYER_STAT_MAX, BUFFER_HOLD}});
    if (r == RES_OK) r = buffer_read_u64(buf, &p->enemy_mass_destroyed);
    if (r == RES_OK)
        r = buffer_read_rows(buf, record,
                             {{"enemy starbases destroyed", &p->enemy_starbases_destroyed, 0, PLAYER_STAT_MAX, BUFFER_HOLD},
                              {"ships built", &p->ships_built, 0, PLAYER_STAT_MAX, BUFFER_HOLD},
                              {"starbases built", &p->starbases_built, 0, PLAYER_STAT_MAX, BUFFER_HOLD},
                              {"engagements", &p->encounter_numbers[0], 0, PLAYER_STAT_MAX, BUFFER_HOLD},
                              {"starbase assaults", &p->encounter_numbers[1], 0, PLAYER_STAT_MAX, BUFFER_HOLD},
                              {"ARK encounters", &p->encounter_numbers[2], 0, PLAYER_STAT_MAX, BUFFER_HOLD}});
    if (r == RES_OK) r = read_date_minutes(buf, p->defeat_date);
    if (r == RES_OK) r = buffer_read_u64(buf, &p->defeated_by);
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"research target", &p->research_target, -1, PLAYER_TECH_COUNT - 1, BUFFER_REFUSE}});
    if (r == RES_OK) r = buffer_read_count(buf, TAP_RECORD_BYTES, &n);
    for (int32_t i = 0; r == RES_OK && i < n; ++i) {
        // Each field is read into a local tap first, so a read that fails partway adds nothing to
        // the list.
        SensorTap tap;
        r = buffer_read_u64(buf, &tap.player_id);
        if (r == RES_OK) r = buffer_read_u64(buf, &tap.sector_id);
        if (r == RES_OK) r = buffer_read_u64(buf, &tap.expiry);
        if (r != RES_OK) break;
        tap.expiry = std::min(tap.expiry, CALENDAR_MINUTES_MAX);   // a minute of the clock
        SensorTap *item = new (std::nothrow) SensorTap(tap);
        if (!item || list_append(&p->taps, item) < 0) {
            delete item;
            r = RES_NO_MEMORY;
        }
    }
    if (r == RES_OK) r = buffer_read_u64(buf, &p->record_id);
    if (r != RES_OK) return r;

    const int32_t design_counter = p->totals.design_counter;
    // player_update_totals recomputes the totals from what was just loaded. The saved design
    // counter is put back afterwards so it is not overwritten.
    player_update_totals(p);
    p->totals.design_counter = design_counter;
    // What a snapshot shows is derived from its saved fields: a ship's statistics, a fleet's kind
    // name and speed.
    for (GameObject *snap : p->known.items) {
        if (Ship *ship = ship_of(snap)) ship_recompute_stats(ship);
        else if (Fleet *fleet = fleet_of(snap)) fleet_kind_name(fleet);
    }
    // With a null out, the loaded player is freed by the PlayerPtr, yet RES_OK is still returned.
    if (out) *out = player.release();
    return RES_OK;
}
