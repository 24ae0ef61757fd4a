// Player records: the entry codec, the records file and the operations on the Game's list.
#include "game/records.h"

#include <cstring>
#include <new>
#include <sys/stat.h>
#include "game/game.h"
#include "game/player.h"
#include "game/prefs.h"
#include "game/save.h"
#include "platform/buffer.h"
#include "platform/files.h"
#include "platform/list.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"

namespace {

// Appends the words in array order and stops at the first failing write, returning its code, so
// words after the failing one are never written.
Result write_words(Buffer *buf, const int32_t *words, int count) {
    for (int i = 0; i < count; ++i)
        if (Result r = buffer_write_i32(buf, words[i]); r != RES_OK) return r;
    return RES_OK;
}

// Fills words[0..count) in order and returns the first failing code; entries from the failing
// index onward keep the values they had, so callers zero their arrays first or discard them on
// failure.
Result read_words(Buffer *buf, int32_t *words, int count) {
    for (int i = 0; i < count; ++i)
        if (Result r = buffer_read_i32(buf, &words[i]); r != RES_OK) return r;
    return RES_OK;
}

// The records list of the game, owning its records.
List<PlayerRecord> *records_list(Game *game) {
    // The free callback is set again on every fetch, so clearing or removing from the list frees
    // the records it held; a null list comes back null, and most callers turn that into
    // RES_NO_MEMORY or id 0.
    if (game->player_records) list_set_free_fn(game->player_records, player_record_free);
    return game->player_records;
}

// Builds the same folder-plus-name path as game_save_path in save.cpp.
std::string save_file(const char *name) {
    std::string path;
    save_folder_path(&path);
    path_append(&path, name);
    return path;
}

// Replaces the list's records by the entries of a records file (named in its log line). On failure
// the list is empty. As a save, the file is exactly what the writer wrote: bytes after the last
// entry are refused, never passed over.
Result records_parse(List<PlayerRecord> *list, Buffer *file, const char *path) {
    uint32_t count = 0;
    if (Result r = buffer_read_u32(file, &count); r != RES_OK) return r;
    // The list is cleared only once the count has been read, so a file too short to hold even the
    // count leaves the earlier records in place.
    list_clear(list);
    // The count comes straight from the file and is not bounded here: a count of 1000 in a file
    // holding two entries fails on the third entry, and the list is emptied.
    for (uint32_t i = 0; i < count; ++i) {
        PlayerRecord *record = nullptr;
        if (Result r = player_record_read(&record, file); r != RES_OK) {
            list_clear(list);
            return r;
        }
        // The record is not yet owned by the list, so it is freed here before the clear.
        if (list_append(list, record) < 0) {
            player_record_free(record);
            list_clear(list);
            return RES_NO_MEMORY;
        }
    }
    // Example: a count of 2, two complete entries and one stray byte give after = 1, so the whole
    // file is refused and the list is emptied.
    if (const int64_t after = buffer_remaining(file); after > 0) {
        log_write(LOG_GAME, LOG_ERROR, "Player records \"%s\" hold %lld bytes after the last of %u entries", path,
                  (long long)after, count);
        list_clear(list);
        return RES_MALFORMED;
    }
    return RES_OK;
}

// The shipped records in place of unreadable ones.
void records_use_shipped(Game *game, List<PlayerRecord> *list) {
    Buffer *shipped = nullptr;
    // When the store cannot be read, the list keeps whatever the caller left in it; both callers
    // have already emptied it by then.
    if (Result r = store_read_file(RECORDS_STORE_PATH, 1, &shipped); r != RES_OK) {
        log_write(LOG_GAME, LOG_ERROR, "Failed to read shipped player records \"%s\" (%i)", RECORDS_STORE_PATH, int(r));
        return;
    }
    // The slot defaults and colours are set only when the shipped records parse; on failure the
    // list stays empty.
    if (Result r = records_parse(list, shipped, RECORDS_STORE_PATH); r != RES_OK)
        log_write(LOG_GAME, LOG_ERROR, "Failed to read shipped player records \"%s\" (%i)", RECORDS_STORE_PATH, int(r));
    else
        records_set_default_colors(game);
    // The shipped buffer is freed whichever way the parse went.
    buffer_free(shipped);
}

}  // namespace

// Nothrow new gives null instead of throwing; the value-initialised record has a zero id and kind,
// empty texts, zero arrays and an empty tuning list.
PlayerRecord *player_record_create() { return new (std::nothrow) PlayerRecord(); }

// Deleting a null pointer does nothing.
void player_record_free(PlayerRecord *record) { delete record; }

// Field order here must match player_record_read field by field; a change on one side alone makes
// every later field of every entry read out of place.
Result player_record_write(const PlayerRecord *record, Buffer *buf) {
    Result r = buffer_write_u64(buf, record->id);
    if (r == RES_OK) r = buffer_write_i32(buf, record->kind);
    if (r == RES_OK) r = buffer_write_text(buf, record->name, PLAYER_NAME_MAX_BYTES);
    if (r == RES_OK) r = buffer_write_text(buf, record->text, SAVE_NAME_MAX);
    // The r == RES_OK condition stops the loop at the first failed write.
    for (int i = 0; r == RES_OK && i < RECORD_STAT_COUNT; ++i) r = buffer_write_u64(buf, record->stats[i]);
    // These five words are read back into head[0..4] in this same order.
    const int32_t head[] = {record->combat_pilot_pct, record->galaxy_pilot_pct, record->starbase_pilot_pct,
                            record->strike_margin_pct, record->attack_fleet_radius};
    if (r == RES_OK) r = write_words(buf, head, 5);
    if (r == RES_OK) r = write_words(buf, record->template_weights, RECORD_TEMPLATE_WEIGHTS);
    if (r == RES_OK) r = write_words(buf, record->system_weights, RECORD_SYSTEM_WEIGHTS);
    if (r == RES_OK) r = buffer_write_i32(buf, record->weapon_first_chance);
    if (r == RES_OK) r = buffer_write_i32(buf, record->armour_bonus_chance);
    // The tuning list is prefixed by its length as an i32, which the reader checks with
    // buffer_read_count before resizing.
    if (r == RES_OK) r = buffer_write_i32(buf, int32_t(record->extra_tuning.size()));
    for (size_t i = 0; r == RES_OK && i < record->extra_tuning.size(); ++i)
        r = buffer_write_i32(buf, record->extra_tuning[i]);
    if (r == RES_OK) r = write_words(buf, record->task_weights, RECORD_TASK_WEIGHTS);
    // Fifteen words whose order must match the tail[0..14] assignments in player_record_read.
    const int32_t tail[] = {record->commander_reassign_penalty, record->galaxy_reassign_penalty,
                            record->commander_full_task_bonus,  record->galaxy_full_task_bonus,
                            record->courage,                    record->extra_selections,
                            record->research_queue_limit,       record->design_target,
                            record->design_lifetime_min,        record->design_lifetime_max,
                            record->shipyard_pct,               record->research_station_pct,
                            record->training_site_pct,          record->personality_min,
                            record->personality_max};
    if (r == RES_OK) r = write_words(buf, tail, 15);
    return r;
}

Result player_record_read(PlayerRecord **out, Buffer *buf) {
    // Every failure after this point frees the record, so nothing escapes half-read.
    PlayerRecord *record = player_record_create();
    if (!record) return RES_NO_MEMORY;
    Result r = buffer_read_u64(buf, &record->id);
    if (r == RES_OK) r = buffer_read_i32(buf, &record->kind);
    // The name is typed by the player or comes with the game, the text a motto of a line; a longer
    // one is cut at its bound (the name at a name's, the text at a save header's line).
    if (r == RES_OK)
        r = buffer_read_rows(buf, {"Player record", record->id, &record->name},
                             {{"name", &record->name, PLAYER_NAME_MAX_BYTES, BUFFER_HOLD},
                              {"text", &record->text, SAVE_NAME_MAX, BUFFER_HOLD}});
    for (int i = 0; r == RES_OK && i < RECORD_STAT_COUNT; ++i) r = buffer_read_u64(buf, &record->stats[i]);
    // The fields are assigned only after all five words have been read, so a short read never
    // leaves part of the head in the record.
    int32_t head[5] = {};
    if (r == RES_OK) r = read_words(buf, head, 5);
    if (r == RES_OK) {
        record->combat_pilot_pct = head[0];
        record->galaxy_pilot_pct = head[1];
        record->starbase_pilot_pct = head[2];
        record->strike_margin_pct = head[3];
        record->attack_fleet_radius = head[4];
        r = read_words(buf, record->template_weights, RECORD_TEMPLATE_WEIGHTS);
    }
    if (r == RES_OK) r = read_words(buf, record->system_weights, RECORD_SYSTEM_WEIGHTS);
    if (r == RES_OK) r = buffer_read_i32(buf, &record->weapon_first_chance);
    if (r == RES_OK) r = buffer_read_i32(buf, &record->armour_bonus_chance);
    int32_t list_count = 0;
    // The count is checked with 4 bytes as each element's size before any memory is reserved for
    // it.
    if (r == RES_OK) r = buffer_read_count(buf, 4, &list_count);
    if (r == RES_OK) {
        try {
            // resize throws std::bad_alloc when memory runs out; the exception is turned into a
            // result code so no exception leaves the reader.
            record->extra_tuning.resize(size_t(list_count));
        } catch (const std::bad_alloc &) {
            r = RES_NO_MEMORY;
        }
    }
    // Each value is read directly into the vector slot sized just above.
    for (int32_t i = 0; r == RES_OK && i < list_count; ++i) r = buffer_read_i32(buf, &record->extra_tuning[size_t(i)]);
    if (r == RES_OK) r = read_words(buf, record->task_weights, RECORD_TASK_WEIGHTS);
    int32_t tail[15] = {};
    if (r == RES_OK) r = read_words(buf, tail, 15);
    // On any failure the partial record is freed and *out is left untouched.
    if (r != RES_OK) {
        player_record_free(record);
        return r;
    }
    record->commander_reassign_penalty = tail[0];
    record->galaxy_reassign_penalty = tail[1];
    record->commander_full_task_bonus = tail[2];
    record->galaxy_full_task_bonus = tail[3];
    record->courage = tail[4];
    record->extra_selections = tail[5];
    record->research_queue_limit = tail[6];
    record->design_target = tail[7];
    record->design_lifetime_min = tail[8];
    record->design_lifetime_max = tail[9];
    record->shipyard_pct = tail[10];
    record->research_station_pct = tail[11];
    record->training_site_pct = tail[12];
    record->personality_min = tail[13];
    record->personality_max = tail[14];
    // With a null out the entry is still read in full and checked, and the cursor moves past it,
    // before the record is dropped.
    if (out) *out = record;
    else player_record_free(record);
    return RES_OK;
}

Result records_load(Game *game) {
    List<PlayerRecord> *list = records_list(game);
    if (!list) return RES_NO_MEMORY;
    const std::string path = save_file(RECORDS_FILE_NAME);
    Buffer *file = nullptr;
    // Failure splits two ways: something that exists but cannot be read is set aside, while a
    // missing or empty file falls through to the shipped records.
    if (Result r = store_read_file_max(path.c_str(), RECORDS_FILE_MAX, &file); r != RES_OK) {
        struct stat st;
        // lstat does not follow links, so a dangling symbolic link still counts as present and is
        // set aside rather than treated as missing.
        if (r != RES_EMPTY_FILE && ::lstat(path.c_str(), &st) == 0) {   // an empty file holds nothing to lose
            // Something is there but cannot be read: a FIFO, no permission, a folder, a dangling link.
            log_write(LOG_GAME, LOG_ERROR, "Player records \"%s\" unreadable (%i)", path.c_str(), int(r));
            // Setting the file aside before the shipped records stand in means a later
            // records_save cannot overwrite it.
            game_keep_file_aside(path, "player records", &game->records_kept_as);
            list_clear(list);
            records_use_shipped(game, list);
            // The read failure is returned even when the shipped records loaded, so the caller
            // knows the player's file was not used.
            return r;
        }
        log_write(LOG_GAME, LOG_DEBUG, "No player records in \"%s\" (%i), reading the shipped ones", path.c_str(),
                  int(r));
        // Unlike records_use_shipped, a store failure here returns its code and leaves the list as
        // it was.
        if (Result s = store_read_file(RECORDS_STORE_PATH, 1, &file); s != RES_OK) return s;
        const Result res = records_parse(list, file, RECORDS_STORE_PATH);
        if (res != RES_OK)
            log_write(LOG_GAME, LOG_ERROR, "Player records \"%s\" unreadable (%i)", RECORDS_STORE_PATH, int(res));
        else
            records_set_default_colors(game);
        buffer_free(file);
        return res;
    }
    // A file that was read but fails to parse has already left the list empty, so the shipped
    // records start from an empty list.
    const Result res = records_parse(list, file, path.c_str());
    buffer_free(file);
    if (res != RES_OK) {
        log_write(LOG_GAME, LOG_ERROR, "Player records \"%s\" unreadable (%i)", path.c_str(), int(res));
        game_keep_file_aside(path, "player records", &game->records_kept_as);
        records_use_shipped(game, list);
    }
    return res;
}

Result records_save(Game *game) {
    List<PlayerRecord> *list = records_list(game);
    if (!list) return RES_NO_MEMORY;
    // The folder must exist before write_file_max can create the file in it.
    if (Result r = game_create_save_directory(); r != RES_OK) return r;
    Buffer buf;
    // The count goes first, taken from the list before any entry is written.
    Result r = buffer_write_u32(&buf, uint32_t(list_count(list)));
    for (int32_t i = 0; r == RES_OK && i < list_count(list); ++i) {
        const PlayerRecord *record = list_get(list, i);
        if (!record) break;
        r = player_record_write(record, &buf);
    }
    // An encoding failure returns before the file is touched, so the previous records.dat stays as
    // it was.
    if (r != RES_OK) return r;
    const std::string path = save_file(RECORDS_FILE_NAME);
    // Only RES_TOO_LARGE is logged here; the buffer's length in the message is the size that was
    // refused.
    r = write_file_max(path.c_str(), &buf, RECORDS_FILE_MAX);   // the screens that save log a failure
    if (r == RES_TOO_LARGE)
        log_write(LOG_GAME, LOG_ERROR, "Player records \"%s\" not written: %i bytes, more than the %lld the file may hold",
                  path.c_str(), buf.length, (long long)RECORDS_FILE_MAX);
    return r;
}

PlayerRecord *records_find(Game *game, uint64_t id) {
    // The list is read directly, so a lookup does not set the free callback; a game without a list
    // finds nothing.
    List<PlayerRecord> *list = game->player_records;
    if (!list) return nullptr;
    // A linear scan in list order that returns the first record with a matching id.
    ListIter<PlayerRecord> it;
    list_iter_init(&it, list);
    while (PlayerRecord *record = list_iter_next(&it))
        if (record->id == id) return record;
    return nullptr;
}

uint64_t records_add_new(Game *game, const char *name) {
    List<PlayerRecord> *list = records_list(game);
    if (!list) return 0;
    uint64_t id = 0;
    // 0 marks an empty new-game slot, so it is never handed out either.
    while (id == 0 || records_find(game, id)) {
        id = 0;
        // Eight draws, each reduced to one byte, are shifted in from the low end: the draws 1, 2 …
        // 8 give 0x0102030405060708.
        for (int i = 0; i < 8; ++i) id = (id << 8) | (random_magnitude(random_u32()) % 256u);
    }
    PlayerRecord *record = player_record_create();
    // Returning 0 reports failure; no real id is 0.
    if (!record) return 0;
    record->id = id;
    record->kind = 0;
    // A null name becomes empty; strnlen stops at the bound, so a longer name keeps only its first
    // PLAYER_NAME_MAX_BYTES bytes.
    record->name.assign(name ? name : "", name ? strnlen(name, PLAYER_NAME_MAX_BYTES) : 0);
    // On a failed append the record is not in the list, so it is freed here and 0 is returned.
    if (list_append(list, record) < 0) {
        player_record_free(record);
        return 0;
    }
    return id;
}

void records_remove(Game *game, uint64_t id) {
    List<PlayerRecord> *list = records_list(game);
    // With no list, records_find returns null, so the list is never used without a check.
    PlayerRecord *record = records_find(game, id);
    if (!record) return;
    // The record leaves the list before it is freed, so the list never holds a freed pointer.
    list_remove_value(list, record);
    player_record_free(record);
}

namespace {
// Default record id per new-game slot, in slot order; slot 0's default 1 is
// RECORD_HUMAN_DEFAULT_ID, and the last slot's 0 leaves it empty.
constexpr uint64_t DEFAULT_SLOT_IDS[GAME_SLOT_COUNT] = {1, 2, 6, 7, 0};
}  // namespace

uint64_t records_default_slot_id(int slot) {
    // Example: slot 2 gives 6; slots -1 and GAME_SLOT_COUNT give 0.
    return slot >= 0 && slot < GAME_SLOT_COUNT ? DEFAULT_SLOT_IDS[slot] : 0;
}

int records_fix_slots(Game *game) {
    int changed = 0;
    for (int k = 0; k < GAME_SLOT_COUNT; ++k) {
        uint64_t &id = game->slot_record_ids[k];
        // Empty slots and slots whose record exists are left alone.
        if (id == 0 || records_find(game, id)) continue;
        const uint64_t fallback = DEFAULT_SLOT_IDS[k];
        bool taken = false;
        // Checks every slot, so a default already chosen elsewhere is not placed in a second slot.
        for (uint64_t other : game->slot_record_ids) taken = taken || other == fallback;
        log_write(LOG_GAME, LOG_WARN, "Preferences slot %i names no player record #%llu", k, (unsigned long long)id);
        // Example: slot 2 holds missing id 99; its default 6 is used only if no slot holds 6 and
        // record 6 exists, otherwise the slot becomes 0.
        id = fallback != 0 && !taken && records_find(game, fallback) ? fallback : 0;
        // A slot counts as changed even when it ends up empty.
        ++changed;
    }
    return changed;
}

// Overwrites every slot's id and colour, so any slot choices made earlier are replaced.
void records_set_default_colors(Game *game) {
    const uint64_t *ids = DEFAULT_SLOT_IDS;
    // One red, green and blue triple per slot, in slot order.
    static const uint8_t colours[GAME_SLOT_COUNT][3] = {
        {210, 100, 10}, {40, 177, 217}, {195, 10, 20}, {134, 50, 249}, {242, 107, 167}};
    for (int i = 0; i < GAME_SLOT_COUNT; ++i) {
        game->slot_record_ids[i] = ids[i];
        game->slot_red[i] = colours[i][0];
        game->slot_green[i] = colours[i][1];
        game->slot_blue[i] = colours[i][2];
    }
}
