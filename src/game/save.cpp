// Save games: the header, the state section, the load sequence with its link step, and the save
// folder.
#include "game/save.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <tuple>
#include <utility>
#include <vector>
#include "game/alert.h"
#include "game/clock.h"
#include "game/encounter.h"
#include "game/encounter_life.h"
#include "game/game.h"
#include "game/player.h"
#include "game/turn.h"
#include "platform/buffer.h"
#include "platform/calendar.h"
#include "platform/files.h"
#include "platform/hash.h"
#include "platform/local_time.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"
#include "world/fleet.h"
#include "world/object.h"
#include "world/object_map.h"
#include "world/sector.h"
#include "world/ship.h"

namespace {

// The fewest bytes a player record takes: identity, colour, an empty name, credits, four empty
// lists, the spare word and the research rows.
constexpr uint32_t PLAYER_RECORD_MIN_BYTES = 8 + 4 + 4 + 12 + 4 + 4 + 4 * 4 + 4 + 57 * (4 + 4 + 8 + 8);
// An alert without texts, second text or scene.
constexpr uint32_t ALERT_RECORD_MIN_BYTES = 8 + 8 + 4 + 4 + 4 + 8 + 5 * 4 + 8 + 8 + 4 + 4 + 4 + 4 + 9 * 4;
// Used as the save buffer's growth_step in game_save.
constexpr uint32_t SAVE_BUFFER_GROWTH = 1024;
// The backdrop read from a save is held to 0..GAME_BACKDROP_COUNT-1, which is 0..15.
constexpr int32_t GAME_BACKDROP_COUNT = 16;
// The densest galaxy has 43 sectors, Sol's among them.
constexpr int32_t GALAXY_CONQUERABLE_MAX = 42;
// A turn is a day: no game has more turns than the calendar has days.
constexpr int32_t GAME_TURNS_MAX = int32_t((CALENDAR_MINUTES_MAX + 1) / MINUTES_PER_DAY);
// Generous caps where the game sets none: a save counter rises once a new save, a name deck's
// cycle count once all its names were dealt.
constexpr int32_t SAVE_COUNTER_MAX = 1000000;
constexpr int32_t NAME_CYCLES_MAX = 1000000;

// Lets a unique_ptr free a header with save_header_free on every early return.
struct HeaderDeleter {
    void operator()(SaveHeader *header) const { save_header_free(header); }
};
using HeaderPtr = std::unique_ptr<SaveHeader, HeaderDeleter>;

// A deck the game has not made yet saves as an empty dealing state.
Result write_deck(const ShuffleState *deck, Buffer *buf) {
    // A single shared empty state, written for every deck the game has not made.
    static const ShuffleState empty;
    return shuffle_write(deck ? deck : &empty, buf);
}

// The dealing state of a deck the game holds deals indices of its items: one that names no item is
// refused. A deck the game has not made takes the state without a check (nothing deals from it).
template <typename T> Result read_deck(ShuffleBag<T> *deck, const char *what, Buffer *buf) {
    // The state is read into a local first, so a refused or failed read leaves the deck as it was.
    ShuffleState read;
    // With no deck the bytes are still consumed to keep the cursor in step, and the state read is
    // dropped when this function returns.
    if (Result r = shuffle_read(&read, buf); r != RES_OK || !deck) return r;
    const int32_t items = shuffle_count(deck);
    // Only the first `remaining` indices are checked. Example: a deck of 10 items refuses index 10
    // or -1.
    for (int32_t i = 0; i < read.remaining; ++i) {
        const int32_t index = read.index_set[size_t(i)];
        if (index >= 0 && index < items) continue;
        log_write(LOG_GAME, LOG_ERROR, "Game state - the %s deck deals item %i of %i", what, index, items);
        return RES_MALFORMED;
    }
    // Only the ShuffleState base is replaced, so the deck's items stay and only its dealing state
    // changes.
    static_cast<ShuffleState &>(*deck) = std::move(read);
    return RES_OK;
}

// After a failure the loop keeps going but writes nothing more, so the first failing code is
// returned.
Result write_int_fields(Buffer *buf, std::initializer_list<int32_t> values) {
    Result r = RES_OK;
    for (int32_t v : values)
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    return r;
}

// Reads in the order the pointers are given; fields after a failure are left untouched.
Result read_int_fields(Buffer *buf, std::initializer_list<int32_t *> fields) {
    Result r = RES_OK;
    for (int32_t *v : fields)
        if (r == RES_OK) r = buffer_read_i32(buf, v);
    return r;
}

// The header, read (its strings within what any save held): the player's name cut to a name's
// bound, and the control bytes of every string replaced, as the rows do; the new-game settings
// choices (one outside them is refused); the time of saving, colour and the listed counts are held
// to what the game writes.
Result check_header(SaveHeader *h) {
    // The path is known only for headers read from a file, so log lines can name the file; headers
    // read from a buffer are labelled plainly.
    const std::string record = h->path.empty() ? std::string("Save header") : "Save header of \"" + h->path + "\"";
    const BufferRecord label{record.c_str()};
    // A null buffer makes the rows check values already read rather than read new ones: over-long
    // date and title are refused, while the player name is held to a name's bound.
    Result r = buffer_read_rows(nullptr, label, {{"date", &h->date_text, SAVE_DATE_TEXT_MAX, BUFFER_REFUSE},
                                                 {"player name", &h->player_name, PLAYER_NAME_MAX_BYTES, BUFFER_HOLD},
                                                 {"title", &h->title, SAVE_TITLE_MAX, BUFFER_REFUSE}});
    if (r != RES_OK) return r;
    // New-game settings outside their choices refuse the header: star density 0..4, the others
    // 0..2.
    r = buffer_read_rows(nullptr, label, {{"star density", &h->star_density, 0, 4, BUFFER_REFUSE},
                                          {"starting tech", &h->starting_tech, 0, 2, BUFFER_REFUSE},
                                          {"galaxy age", &h->galaxy_age, 0, 2, BUFFER_REFUSE},
                                          {"ARK strength", &h->ark_strength, 0, 2, BUFFER_REFUSE}});
    if (r != RES_OK) return r;
    // Time, colour and counts are held to their ranges instead of refusing the header; crew
    // recruitment is held to 200..1500.
    return buffer_read_rows(nullptr, label, {{"year", &h->year, 0, 9999, BUFFER_HOLD},
                                             {"month", &h->month, 0, 11, BUFFER_HOLD},   // as the local time gives it, January 0
                                             {"day", &h->day, 0, 31, BUFFER_HOLD},
                                             {"hour", &h->hour, 0, 23, BUFFER_HOLD},
                                             {"minute", &h->minute, 0, 59, BUFFER_HOLD},
                                             {"second", &h->second, 0, 60, BUFFER_HOLD},
                                             {"red", &h->red, 0, 255, BUFFER_HOLD},
                                             {"green", &h->green, 0, 255, BUFFER_HOLD},
                                             {"blue", &h->blue, 0, 255, BUFFER_HOLD},
                                             {"sectors owned", &h->sectors_owned, 0, INT32_MAX, BUFFER_HOLD},
                                             {"objects owned", &h->object_count, 0, INT32_MAX, BUFFER_HOLD},
                                             {"credits", &h->credits, 0, INT32_MAX, BUFFER_HOLD},
                                             {"crew recruitment", &h->crew_recruitment, 200, 1500, BUFFER_HOLD},
                                             {"fog of war off", &h->fog_of_war_off, 0, 1, BUFFER_HOLD},
                                             {"autosave", &h->autosave, 0, 1, BUFFER_HOLD}});
}

int32_t count_owned_sectors(const Game *game, uint64_t player_id) {
    int32_t n = 0;
    // Player id 0 means no player, so it owns nothing.
    if (!game->galaxy_map || player_id == 0) return 0;
    for (const GameObject *obj : game->galaxy_map->objects.items) {
        // The scan stops at the first null entry.
        if (!obj) break;
        if (obj->kind == OBJECT_SECTOR && obj->owner_id == player_id) ++n;
    }
    return n;
}

// Wraps save_header_free as the list's free callback.
void free_header_item(SaveHeader *header) { save_header_free(header); }

// A temporary file this old belongs to no write still under way (another copy of the game may be
// saving into the same folder right now); younger ones are only left out of the list.
constexpr int64_t TEMP_STALE_SECONDS = 60;

// A whole-file write goes through a temporary name; one still there is what a killed save left.
bool is_temp_name(const std::string &name) {
    const size_t n = std::strlen(FILE_TEMP_SUFFIX);
    // The name must be strictly longer than the suffix, so a file named only the suffix is not
    // taken for a temporary file.
    return name.size() > n && name.compare(name.size() - n, n, FILE_TEMP_SUFFIX) == 0;
}

// Removes the stale temporary files of a folder; the names of the others come back in `names`
// when it is given. The listing's result.
Result remove_stale_temps(const std::string &folder, std::vector<std::string> *names) {
    std::vector<std::string> all;
    const Result listed = list_directory(folder.c_str(), &all);
    if (listed != RES_OK) return listed;
    // Wall-clock seconds, compared with each file's modification time.
    const int64_t now = int64_t(std::time(nullptr));
    for (std::string &name : all) {
        if (!is_temp_name(name)) {
            if (names) names->push_back(std::move(name));
            continue;
        }
        std::string path = folder;
        path_append(&path, name.c_str());
        struct stat st;
        // Example: a temporary file modified 30 seconds ago is kept, since it may belong to a
        // write still under way; one 61 seconds old is deleted. A file whose stat fails is
        // skipped.
        if (file_stat(path.c_str(), &st) != RES_OK || now - int64_t(st.st_mtime) < TEMP_STALE_SECONDS) continue;
        // A failed delete is passed over silently; the listing's result is returned regardless.
        if (file_delete(path.c_str()) == RES_OK)
            log_write(LOG_GAME, LOG_INFO, "Removed the unfinished save \"%s\"", path.c_str());
    }
    return RES_OK;
}

std::string folder_of(const std::string &path) {
    // Examples: "/a/b.sav" gives "/a", "/b.sav" gives "/", and "b.sav" gives ".".
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

// ---- The header ----

SaveHeader *save_header_create() { return new (std::nothrow) SaveHeader(); }

void save_header_free(SaveHeader *header) { delete header; }

// Builds the header from the live game; null only when memory runs out.
SaveHeader *game_make_save_header(Game *game) {
    SaveHeader *h = save_header_create();
    if (!h) return nullptr;
    // The real local time of saving, which check_header later holds month 0..11, second 0..60.
    local_time_get(&h->year, &h->month, &h->day, &h->hour, &h->minute, &h->second);
    // Without a clock the date text stays empty.
    if (game->clock) h->date_text = date_format(game->clock);
    const Player *ui = game->ui_player;
    // Without a UI player the name stays empty and the colour and counts stay zero.
    if (ui) {
        h->player_name = ui->name.substr(0, PLAYER_NAME_MAX_BYTES);
        h->red = ui->red;
        h->green = ui->green;
        h->blue = ui->blue;
        h->object_count = list_count(&ui->objects);
        h->credits = ui->credits;
        h->sectors_owned = count_owned_sectors(game, ui->id);
    }
    char title[512];
    // Example: the name "Vega" and counter 3 give "Vega 3"; snprintf cuts anything past 511
    // characters.
    std::snprintf(title, sizeof title, "%s %i", h->player_name.c_str(), game->save_counter);
    h->title = title;
    // The new-game settings travel in the header, and game_load_file copies them back into setup.
    h->star_density = game->setup.star_density;
    h->starting_tech = game->setup.starting_tech;
    h->galaxy_age = game->setup.galaxy_age;
    h->ark_strength = game->setup.ark_strength;
    h->crew_recruitment = game->setup.crew_recruitment;
    h->fog_of_war_off = game->setup.fog_of_war_off;
    return h;
}

Result save_header_write(const SaveHeader *h, Buffer *buf) {
    // The order here — magic, seven words, date, name, colour, title, ten words — is the order
    // both header readers expect.
    Result r = buffer_append(buf, SAVE_MAGIC, sizeof SAVE_MAGIC);
    if (r == RES_OK) r = write_int_fields(buf, {h->reserved, h->year, h->month, h->day, h->hour, h->minute, h->second});
    if (r == RES_OK) r = buffer_write_text(buf, h->date_text, SAVE_DATE_TEXT_MAX);
    if (r == RES_OK) r = buffer_write_text(buf, h->player_name, PLAYER_NAME_MAX_BYTES);
    if (r == RES_OK) r = write_int_fields(buf, {h->red, h->green, h->blue});
    if (r == RES_OK) r = buffer_write_text(buf, h->title, SAVE_TITLE_MAX);
    if (r == RES_OK)
        r = write_int_fields(buf, {h->sectors_owned, h->object_count, h->credits, h->star_density, h->starting_tech,
                                   h->galaxy_age, h->ark_strength, h->crew_recruitment, h->fog_of_war_off, h->autosave});
    return r;
}

Result save_header_read(SaveHeader **out, Buffer *buf) {
    // A buffer too short for the magic, or with the wrong magic, is refused without moving the
    // cursor.
    if (buffer_remaining(buf) < int64_t(sizeof SAVE_MAGIC) ||
        std::memcmp(buf->data + buf->cursor, SAVE_MAGIC, sizeof SAVE_MAGIC) != 0)
        return RES_MALFORMED;
    buf->cursor += int32_t(sizeof SAVE_MAGIC);
    // The HeaderPtr frees the header on every return that does not hand it out.
    HeaderPtr h(save_header_create());
    if (!h) return RES_NO_MEMORY;
    Result r = read_int_fields(buf, {&h->reserved, &h->year, &h->month, &h->day, &h->hour, &h->minute, &h->second});
    const BufferRecord record{"Save header"};
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"date", &h->date_text, SAVE_DATE_TEXT_MAX, BUFFER_REFUSE},
                                           {"player name", &h->player_name, SAVE_NAME_MAX, BUFFER_REFUSE}});
    if (r == RES_OK) r = read_int_fields(buf, {&h->red, &h->green, &h->blue});
    if (r == RES_OK) r = buffer_read_rows(buf, record, {{"title", &h->title, SAVE_TITLE_MAX, BUFFER_REFUSE}});
    if (r == RES_OK)
        r = read_int_fields(buf, {&h->sectors_owned, &h->object_count, &h->credits, &h->star_density,
                                  &h->starting_tech, &h->galaxy_age, &h->ark_strength, &h->crew_recruitment,
                                  &h->fog_of_war_off, &h->autosave});
    // Field reads are followed by the same range checks the file reader uses.
    if (r == RES_OK) r = check_header(h.get());
    if (r != RES_OK) return r;
    if (out) *out = h.release();
    return RES_OK;
}

// Reads only the header through a file descriptor, so listing saves never loads whole save files.
Result save_header_read_file(SaveHeader **out, const char *path) {
    const int fd = file_open_read(path);
    if (fd < 0) return RES_OPEN_FAILED;
    // The descriptor is closed on every return, including the early ones.
    struct Closer {
        int fd;
        ~Closer() { file_close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) return RES_HEADER_READ_FAILED;
    // A file larger than any save read is refused before its header is read.
    if (st.st_size > SAVE_FILE_MAX) return RES_MALFORMED;
    uint8_t magic[sizeof SAVE_MAGIC];
    if (Result r = file_read_exact(fd, magic, sizeof magic); r != RES_OK) return r;
    if (std::memcmp(magic, SAVE_MAGIC, sizeof magic) != 0) return RES_MALFORMED;
    HeaderPtr h(save_header_create());
    if (!h) return RES_NO_MEMORY;
    // Unsigned words are reinterpreted as int32_t; after a failure the remaining fields are
    // skipped.
    auto read_words = [fd](std::initializer_list<int32_t *> fields) {
        Result r = RES_OK;
        for (int32_t *v : fields) {
            uint32_t word = 0;
            if (r == RES_OK) r = file_read_u32(fd, &word);
            if (r == RES_OK) *v = int32_t(word);
        }
        return r;
    };
    Result r = read_words({&h->reserved, &h->year, &h->month, &h->day, &h->hour, &h->minute, &h->second});
    // A string longer than the game writes is refused before it is read: the list reads every file's
    // header each time it opens.
    if (r == RES_OK) r = file_read_string_max(fd, SAVE_DATE_TEXT_MAX, &h->date_text);
    if (r == RES_OK) r = file_read_string_max(fd, SAVE_NAME_MAX, &h->player_name);
    if (r == RES_OK) r = read_words({&h->red, &h->green, &h->blue});
    if (r == RES_OK) r = file_read_string_max(fd, SAVE_TITLE_MAX, &h->title);
    if (r == RES_OK)
        r = read_words({&h->sectors_owned, &h->object_count, &h->credits, &h->star_density, &h->starting_tech,
                        &h->galaxy_age, &h->ark_strength, &h->crew_recruitment, &h->fog_of_war_off, &h->autosave});
    // The path is set before the check so that its log lines name the file.
    h->path = path;
    if (r == RES_OK) r = check_header(h.get());
    if (r != RES_OK) return r;
    if (out) *out = h.release();
    return RES_OK;
}

// ---- The state section ----

Result game_write_state(Game *game, Buffer *buf) {
    // The section's order must match game_read_state exactly; a field added on one side alone
    // shifts every later field.
    Result r = buffer_write_u64(buf, game->next_id);
    if (r == RES_OK) r = buffer_write_u64(buf, game->sol_sector_id);
    // Each generator's state is saved so a load continues the same random sequences.
    for (const Rng *rng : game->generators)
        if (r == RES_OK) r = rng_write(rng, buf);
    if (r == RES_OK) r = buffer_write_i32(buf, game->backdrop);

    if (r == RES_OK) r = buffer_write_i32(buf, list_count(game->players));
    for (const Player *player : game->players->items)
        if (r == RES_OK && player) r = player_write(player, buf, game);

    // A linked UI player supplies its own id; otherwise the stored id is written unchanged.
    if (r == RES_OK) r = buffer_write_u64(buf, game->ui_player ? game->ui_player->id : game->ui_player_id);
    if (r == RES_OK) r = buffer_write_u64(buf, game->combat_ai_player_id);
    if (r == RES_OK) r = buffer_write_u64(buf, game->sol_player_id);
    if (r == RES_OK) r = write_int_fields(buf, {game->sol_budget, game->sol_spent, game->turn_counter});

    if (r == RES_OK) r = buffer_write_i32(buf, list_count(game->encounters));
    for (const Encounter *enc : game->encounters->items)
        if (r == RES_OK && enc) r = encounter_write(enc, buf);
    if (r == RES_OK) r = buffer_write_u64(buf, game->current_encounter ? game->current_encounter->id : 0);

    // The alerts younger than the age limit, in list order.
    const int64_t now = game->clock ? int64_t(game->clock->minutes) : 0;
    // An alert without a time is always kept; one whose age equals or exceeds
    // ALERT_MAX_AGE_MINUTES is dropped.
    auto alert_kept = [now](const Alert *alert) {
        return alert && (!alert->time || now - int64_t(alert->time->minutes) < ALERT_MAX_AGE_MINUTES);
    };
    // The kept alerts are counted first because the count precedes them in the file.
    int32_t kept = 0;
    for (const Alert *alert : game->alerts->items)
        if (alert_kept(alert)) ++kept;
    if (r == RES_OK) r = buffer_write_i32(buf, kept);
    for (const Alert *alert : game->alerts->items)
        if (r == RES_OK && alert_kept(alert)) r = alert_write(alert, buf);

    // The map comes before the objects, which game_read_state reads in the same order.
    if (r == RES_OK) r = map_write(game->galaxy_map, buf);
    if (r == RES_OK) r = buffer_write_i32(buf, list_count(game->objects));
    for (const GameObject *obj : game->objects->items)
        if (r == RES_OK && obj) r = object_write(obj, buf);

    if (r == RES_OK) r = buffer_write_i32(buf, game->reserved_word);
    if (r == RES_OK) r = buffer_write_u64(buf, game->clock ? game->clock->minutes : 0);
    // One more than the counter is stored; game_save lowers save_counter beforehand so that the
    // stored value is the counter the game holds after saving.
    if (r == RES_OK) r = buffer_write_i32(buf, game->save_counter + 1);
    if (r == RES_OK) r = write_deck(game->sector_names, buf);
    if (r == RES_OK) r = write_deck(game->ship_names, buf);
    if (r == RES_OK) r = write_deck(game->pilot_names, buf);
    if (r == RES_OK) r = write_deck(game->pilot_portraits, buf);
    if (r == RES_OK)
        r = write_int_fields(buf, {game->ship_name_cycles, game->pilot_name_cycles, game->conquerable_sectors});
    return r;
}

Result game_read_state(Game *game, Buffer *buf) {
    Result r = buffer_read_u64(buf, &game->next_id);
    if (r == RES_OK) r = buffer_read_u64(buf, &game->sol_sector_id);
    // The stored generators take over only once every record is read: objects made while
    // reading draw their start-up values, which must not move the saved sequences.
    struct LoadedGenerators {
        // Generators not adopted are freed when the function returns, so failure paths free them
        // and the game's own generators stay untouched.
        Rng *rngs[GAME_GENERATOR_COUNT] = {};
        ~LoadedGenerators() {
            for (Rng *rng : rngs) rng_free(rng);
        }
    } loaded;
    for (Rng *&rng : loaded.rngs)
        if (r == RES_OK) r = rng_read(&rng, buf);
    const BufferRecord record{"Game state"};
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"backdrop", &game->backdrop, 0, GAME_BACKDROP_COUNT - 1, BUFFER_REFUSE}});

    int32_t n = 0;
    // Each player record takes at least 1424 bytes, the minimum the count is checked against.
    if (r == RES_OK) r = buffer_read_count(buf, PLAYER_RECORD_MIN_BYTES, &n);
    for (int32_t i = 0; r == RES_OK && i < n; ++i) {
        Player *read = nullptr;
        r = player_read(&read, buf);
        if (r != RES_OK) break;
        // The PlayerPtr owns the player until game_add_player accepts it; a duplicate id frees it
        // and refuses the state.
        PlayerPtr player(read);
        if (game_find_player(game, player->id)) {
            log_write(LOG_GAME, LOG_ERROR, "Game state holds player #%llu twice", (unsigned long long)player->id);
            r = RES_MALFORMED;
            break;
        }
        r = game_add_player(game, player.get());
        if (r == RES_OK) player.release();
    }

    if (r == RES_OK) r = buffer_read_u64(buf, &game->ui_player_id);
    if (r == RES_OK) r = buffer_read_u64(buf, &game->combat_ai_player_id);
    if (r == RES_OK) r = buffer_read_u64(buf, &game->sol_player_id);
    // Sol's budget starts at none and grows by at most TURN_SOL_BUDGET_BASE + RANGE - 1 a turn: held
    // below the top by that much, so that the next turn's growth stays a figure. Its yard spends
    // only what the budget holds, so the spending lies between none and the budget.
    constexpr int32_t SOL_BUDGET_TOP = INT32_MAX - (TURN_SOL_BUDGET_BASE + TURN_SOL_BUDGET_RANGE - 1);
    // Sol's budget is read before its spending because the spending's upper bound is the budget
    // just read.
    if (r == RES_OK) r = buffer_read_rows(buf, record, {{"Sol budget", &game->sol_budget, 0, SOL_BUDGET_TOP, BUFFER_HOLD}});
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"Sol spent", &game->sol_spent, 0, game->sol_budget, BUFFER_HOLD},
                                           {"turn counter", &game->turn_counter, 0, GAME_TURNS_MAX, BUFFER_HOLD}});

    if (r == RES_OK) r = buffer_read_count(buf, ENCOUNTER_RECORD_MIN_BYTES, &n);
    for (int32_t i = 0; r == RES_OK && i < n; ++i) {
        Encounter *enc = nullptr;
        r = encounter_read(&enc, buf);
        if (r != RES_OK) break;
        // The reference is taken before the append and dropped again if the append fails.
        encounter_retain(enc);
        if (list_append(game->encounters, enc) < 0) {
            encounter_release(enc);
            r = RES_NO_MEMORY;
        }
    }
    // Only the id is kept here; game_link_objects turns it into the current encounter.
    if (r == RES_OK) r = buffer_read_u64(buf, &game->current_encounter_id);

    if (r == RES_OK) r = buffer_read_count(buf, ALERT_RECORD_MIN_BYTES, &n);
    // Setting the free callback first means alerts appended below are freed with the list.
    if (r == RES_OK) list_set_free_fn(game->alerts, alert_free);
    for (int32_t i = 0; r == RES_OK && i < n; ++i) {
        Alert *alert = nullptr;
        r = alert_read(&alert, buf);
        if (r != RES_OK) break;
        // newest_alert_id rises to the largest id read.
        if (alert->id > game->newest_alert_id) game->newest_alert_id = alert->id;
        if (list_append(game->alerts, alert) < 0) {
            alert_free(alert);
            r = RES_NO_MEMORY;
        }
    }

    if (r == RES_OK) r = map_read(game->galaxy_map, buf);
    if (r == RES_OK) r = buffer_read_count(buf, uint32_t(OBJECT_COMMON_RECORD_MIN_BYTES), &n);
    for (int32_t i = 0; r == RES_OK && i < n; ++i) {
        GameObject *obj = nullptr;
        r = object_read(&obj, buf);
        if (r != RES_OK) break;
        // The list's reference is taken before the append and dropped again if the append fails.
        object_add_ref(obj);
        if (list_append(game->objects, obj) < 0) {
            object_release(obj);
            r = RES_NO_MEMORY;
        }
    }

    if (r == RES_OK) r = buffer_read_i32(buf, &game->reserved_word);
    uint64_t minutes = 0;
    if (r == RES_OK) r = buffer_read_u64(buf, &minutes);
    // Without a clock the minutes are read to keep the cursor in step and then dropped.
    if (r == RES_OK && game->clock) date_set_saved_minutes(game->clock, minutes);
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"save counter", &game->save_counter, 0, SAVE_COUNTER_MAX, BUFFER_HOLD}});
    if (r == RES_OK) r = read_deck(game->sector_names, "sector name", buf);
    if (r == RES_OK) r = read_deck(game->ship_names, "ship name", buf);
    if (r == RES_OK) r = read_deck(game->pilot_names, "pilot name", buf);
    if (r == RES_OK) r = read_deck(game->pilot_portraits, "portrait", buf);
    if (r == RES_OK)
        r = buffer_read_rows(buf, record,
                             {{"ship name cycles", &game->ship_name_cycles, 0, NAME_CYCLES_MAX, BUFFER_HOLD},
                              {"pilot name cycles", &game->pilot_name_cycles, 0, NAME_CYCLES_MAX, BUFFER_HOLD},
                              {"conquerable sectors", &game->conquerable_sectors, 0, GALAXY_CONQUERABLE_MAX, BUFFER_HOLD}});
    // On failure, what was already added stays in the game; game_load_file clears it.
    if (r != RES_OK) return r;
    // The loaded generators replace the game's only here, once every record has been read.
    for (int i = 0; i < GAME_GENERATOR_COUNT; ++i) {
        rng_free(game->generators[i]);
        game->generators[i] = loaded.rngs[i];
        loaded.rngs[i] = nullptr;
    }
    return RES_OK;
}

Result game_link_objects(Game *game) {
    // Reset first so that a failed link leaves no stale UI player.
    game->ui_player = nullptr;
    if (game->ui_player_id != 0) {
        game->ui_player = game_find_player(game, game->ui_player_id);
        if (!game->ui_player) {
            log_write(LOG_GAME, LOG_ERROR, "Game failed to link current player #%llu",
                      (unsigned long long)game->ui_player_id);
            return RES_UNRESOLVED_ID;
        }
    }
    // The combat AI player is only verified here; no pointer to it is stored.
    if (game->combat_ai_player_id != 0 && !game_find_player(game, game->combat_ai_player_id)) {
        log_write(LOG_GAME, LOG_ERROR, "Game failed to link combat AI player #%llu",
                  (unsigned long long)game->combat_ai_player_id);
        return RES_UNRESOLVED_ID;
    }
    if (game->current_encounter_id != 0) {
        Encounter *current = game_find_encounter(game, game->current_encounter_id);
        if (!current) {
            log_write(LOG_GAME, LOG_ERROR, "Game failed to link current encounter #%llu",
                      (unsigned long long)game->current_encounter_id);
            return RES_UNRESOLVED_ID;
        }
        game_set_current_encounter(game, current);
    }

    // The map links before the players, and the players before their encounters.
    if (Result r = map_link_objects(game->galaxy_map); r != RES_OK) return r;
    for (Player *player : game->players->items) {
        if (!player) break;
        if (Result r = player_link(player); r != RES_OK) return r;
        player_remember_sites(game, player);
    }
    for (Encounter *enc : game->encounters->items) {
        if (!enc) break;
        if (Result r = encounter_link(enc); r != RES_OK) return r;
    }

    for (Player *player : game->players->items) {
        if (!player) break;
        // The saved design counter is kept across the recount of totals and put back afterwards.
        const int32_t design_counter = player->totals.design_counter;
        player_update_totals(player);
        player->totals.design_counter = design_counter;
        player_recompute_stats(player);
    }
    // Per-kind state is rebuilt from the linked objects; the scan stops at the first null entry.
    for (GameObject *obj : game->objects->items) {
        if (!obj) break;
        if (Ship *ship = ship_of(obj)) ship_recompute_stats(ship);
        else if (obj->kind == OBJECT_SECTOR && !(obj->flags & OBJ_STUB)) sector_refresh_sites(static_cast<Sector *>(obj));
        else if (obj->kind == OBJECT_FLEET && !(obj->flags & OBJ_STUB)) fleet_kind_name(static_cast<Fleet *>(obj));
    }
    return RES_OK;
}

// ---- Saving and loading ----

Result game_save(Game *game, const char *path, const char *title, int32_t autosave, SaveHeader **out_header) {
    // Removed objects are purged and the combat AI's objects cleared before the state is written.
    game_purge_removed_objects(game);
    if (game->combat_ai_player_id != 0)
        if (Player *combat_ai = game_find_player(game, game->combat_ai_player_id)) player_clear_objects(combat_ai);

    HeaderPtr header(game_make_save_header(game));
    if (!header) return RES_NO_MEMORY;
    header->path = path ? path : "";
    // A null title gives an empty one; a longer title is cut to SAVE_TITLE_MAX bytes.
    header->title = title ? std::string(title).substr(0, SAVE_TITLE_MAX) : "";
    header->autosave = autosave;

    // The counter numbers the titles of new saves: saving over a save the player already has, or
    // the autosave, adds no title. Counting it, or storing one more than the counter such a save
    // leaves (the state holds the counter after the save), would make the next new save skip a
    // number, also after the file is loaded.
    const int32_t counter = game->save_counter;
    // Example: with counter 4, a new manual save gives 5; overwriting an existing file or an
    // autosave gives 4.
    const int32_t after = counter + (autosave == 0 && !file_exists(header->path.c_str()) ? 1 : 0);
    Buffer buf;
    buf.growth_step = SAVE_BUFFER_GROWTH;
    Result r = save_header_write(header.get(), &buf);
    // game_write_state stores save_counter + 1, so the file records `after`.
    game->save_counter = after - 1;   // the state stores the counter + 1
    if (r == RES_OK) r = game_write_state(game, &buf);
    // The counter is restored before the outcome is known, so a failed save leaves it unchanged.
    game->save_counter = counter;
    if (r == RES_OK) {
        (void)remove_stale_temps(folder_of(header->path), nullptr);
        r = write_file_max(header->path.c_str(), &buf, SAVE_FILE_MAX);
    }
    if (r == RES_TOO_LARGE) {
        log_write(LOG_GAME, LOG_ERROR, "Game save to \"%s\" refused: %i bytes, more than the %lld a save may hold",
                  header->path.c_str(), buf.length, (long long)SAVE_FILE_MAX);
        return r;
    }
    if (r != RES_OK) {
        log_write(LOG_GAME, LOG_ERROR, "Game save to \"%s\" failed (result %i)", header->path.c_str(), r);
        return r;
    }
    // The counter advances only after the file has been written.
    game->save_counter = after;
    log_write(LOG_GAME, LOG_INFO, "Game saved to \"%s\", %i bytes", header->path.c_str(), buf.length);
    // Ownership of the header passes to the caller only on success.
    if (out_header) *out_header = header.release();
    return RES_OK;
}

Result game_load_file(Game *game, const char *path, int from_store) {
    Buffer *raw = nullptr;
    // From the store the whole file is read; from the file system it is refused beyond
    // SAVE_FILE_MAX.
    const Result got = from_store ? store_read_file(path, 1, &raw) : store_read_file_max(path, SAVE_FILE_MAX, &raw);
    if (got != RES_OK) {
        // A file refused for its size was named with both sizes where it was found.
        if (from_store || got != RES_MALFORMED)
            log_write(LOG_GAME, LOG_ERROR, "Game load of \"%s\" cannot read the file (result %i)", path, got);
        return got;
    }
    // The buffer is freed on every return.
    std::unique_ptr<Buffer, void (*)(Buffer *)> buf(raw, buffer_free);
    buffer_set_cursor(buf.get(), 0);
    SaveHeader *read = nullptr;
    Result r = save_header_read(&read, buf.get());
    HeaderPtr header(read);
    // The game is cleared only after the header reads, so a file with a bad header leaves the
    // current game intact.
    if (r == RES_OK) {
        game_clear(game);
        r = game_read_state(game, buf.get());
    }
    // The writer leaves nothing after the state: bytes past it mean the file is not one we wrote.
    if (r == RES_OK && buffer_remaining(buf.get()) > 0) {
        log_write(LOG_GAME, LOG_ERROR, "Game load of \"%s\" found %lld bytes after the game", path,
                  (long long)buffer_remaining(buf.get()));
        r = RES_MALFORMED;
    }
    // The raw buffer is released before linking, which needs only the read objects.
    buf.reset();
    if (r == RES_OK) r = game_link_objects(game);
    if (r != RES_OK) {
        log_write(LOG_GAME, LOG_ERROR, "Game load of \"%s\" failed (result %i)", path, r);
        // Clearing on failure means no half-loaded game survives.
        game_clear(game);
        return r;
    }
    // SECTOR CONTENTS: reset to no sector (the sector-contents map is empty after the clear).
    game->shown_sector_id = 0;
    // Visibility is recomputed for the loaded UI player.
    if (game->galaxy_map) map_update_visibility(game->galaxy_map, game->ui_player_id);
    // The new-game settings come from the header, which the state does not hold.
    game->setup.star_density = header->star_density;
    game->setup.starting_tech = header->starting_tech;
    game->setup.galaxy_age = header->galaxy_age;
    game->setup.ark_strength = header->ark_strength;
    game->setup.crew_recruitment = header->crew_recruitment;
    game->setup.fog_of_war_off = header->fog_of_war_off;
    // Loading restarts the autosave countdown.
    game->autosave_countdown = GAME_AUTOSAVE_TURNS;
    return RES_OK;
}

void game_prepare_load(Game *game, const char *path) {
    // Only the name and flags are recorded; the load itself runs in game_run_pending_load.
    game->load_file_name = path ? path : "";
    game->flags |= GAME_FLAG_LOAD_PENDING;
    game->flags &= ~GAME_FLAG_LOAD_FROM_STORE;
    log_write(LOG_GAME, LOG_DEBUG, "Game prepare load, filename \"%s\", archive %i", game->load_file_name.c_str(), 0);
}

Result game_run_pending_load(Game *game) {
    // Without a pending load nothing is touched.
    if (!(game->flags & GAME_FLAG_LOAD_PENDING)) return RES_NO_LOAD_PENDING;
    const int from_store = (game->flags & GAME_FLAG_LOAD_FROM_STORE) ? 1 : 0;
    log_write(LOG_GAME, LOG_DEBUG, "Game load start, filename \"%s\", archive %i", game->load_file_name.c_str(),
              from_store);
    const Result r = game_load_file(game, game->load_file_name.c_str(), from_store);
    log_write(LOG_GAME, LOG_DEBUG, "Game load complete, result %i", r);
    // Both flags are cleared whatever the result, so a failed load is not retried.
    game->flags &= ~(GAME_FLAG_LOAD_PENDING | GAME_FLAG_LOAD_FROM_STORE);
    return r;
}

// ---- The save folder ----

std::string game_save_path(const char *name) {
    std::string path;
    save_folder_path(&path);
    path_append(&path, name);
    return path;
}

Result game_list_saves(Game *, List<SaveHeader> **out) {
    std::string folder;
    save_folder_path(&folder);
    std::vector<std::string> names;   // without the temporary files
    // When the folder cannot be listed, names stay empty and an empty list is still returned
    // together with the listing's code.
    const Result r = remove_stale_temps(folder, &names);
    List<SaveHeader> *list = list_create<SaveHeader>();
    // On allocation failure *out is not written.
    if (!list) return RES_NO_MEMORY;
    list_set_free_fn(list, free_header_item);
    for (const std::string &name : names) {
        std::string path = folder;
        path_append(&path, name.c_str());
        SaveHeader *header = nullptr;
        // A file whose header does not read is left out here; game_list_damaged_saves lists it.
        if (save_header_read_file(&header, path.c_str()) != RES_OK) continue;
        if (list_append(list, header) < 0) save_header_free(header);
    }
    // With a null out the list is built and then freed.
    if (out) *out = list;
    else list_free(list);
    return r;
}

void game_list_damaged_saves(List<SaveHeader> *into) {
    if (!into) return;
    std::string folder;
    save_folder_path(&folder);
    std::vector<std::string> names;
    // Stale temporary files are not removed here.
    if (list_directory(folder.c_str(), &names) != RES_OK) return;
    // Only the names the game gives its saves: one of them that does not read still takes a number.
    const auto save_name = [](const std::string &name) {
        if (name == SAVE_AUTOSAVE_NAME) return true;
        // Example: "007.sav" matches; "7.sav" and "007.save" do not.
        return name.size() == 7 && name.compare(3, 4, ".sav") == 0 && std::isdigit(uint8_t(name[0])) &&
               std::isdigit(uint8_t(name[1])) && std::isdigit(uint8_t(name[2]));
    };
    for (const std::string &name : names) {
        if (!save_name(name)) continue;
        std::string path = folder;
        path_append(&path, name.c_str());
        SaveHeader *read = nullptr;
        // Saves whose header reads are already in the main list and are skipped here.
        if (save_header_read_file(&read, path.c_str()) == RES_OK) {
            save_header_free(read);
            continue;
        }
        SaveHeader *header = save_header_create();
        if (!header) return;
        // Refused from its size: named for that, here where each listing looks at it once.
        struct stat st;
        // A stat failure leaves too_large unset.
        if (file_stat(path.c_str(), &st) == RES_OK && st.st_size > SAVE_FILE_MAX) {
            header->too_large = 1;
            log_write(LOG_GAME, LOG_ERROR, "Save \"%s\" listed as too large: %lld bytes, more than the %lld of the "
                      "largest save read", path.c_str(), (long long)st.st_size, (long long)SAVE_FILE_MAX);
        }
        // A damaged entry carries its path, its file name as title and the damaged flag.
        header->path = std::move(path);
        header->title = name;
        header->autosave = name == SAVE_AUTOSAVE_NAME ? 1 : 0;
        header->damaged = 1;
        // On a failed append the header is freed and listing stops.
        if (list_append(into, header) < 0) {
            save_header_free(header);
            return;
        }
    }
}

Result game_find_free_save_slot(std::string *out_path) {
    for (int32_t slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
        char name[16];
        // Zero-padded to three digits: slot 7 gives "007.sav".
        std::snprintf(name, sizeof name, "%.3i.sav", slot);
        std::string path = game_save_path(name);
        // The first slot with no file wins; when all SAVE_SLOT_COUNT names exist,
        // RES_NO_FREE_SAVE_NAME is returned.
        if (file_exists(path.c_str())) continue;
        if (out_path) *out_path = path;
        return RES_OK;
    }
    return RES_NO_FREE_SAVE_NAME;
}

bool game_save_directory_exists() {
    std::string folder;
    save_folder_path(&folder);
    // True only when the save folder exists as a directory.
    return is_directory(folder.c_str()) != 0;
}
