// Preferences: "prefs.dat", the save folder, and the new-game helpers kept with them.
#include "game/prefs.h"

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include "game/game.h"
#include "platform/buffer.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/store.h"

namespace {

// The save folder's path with PREFS_FILE_NAME appended.
std::string prefs_path() {
    std::string path;
    save_folder_path(&path);
    path_append(&path, PREFS_FILE_NAME);
    return path;
}

}  // namespace

void game_keep_file_aside(const std::string &path, const char *what, std::string *kept_as) {
    std::string kept;
    if (Result r = file_keep_aside(path.c_str(), &kept); r != RES_OK) {
        log_write(LOG_GAME, LOG_ERROR, "Failed to keep unreadable %s \"%s\" aside (%i)", what, path.c_str(), int(r));
    } else if (!kept.empty()) {
        log_write(LOG_GAME, LOG_WARN, "Unreadable %s kept as \"%s\"", what, kept.c_str());
        const size_t slash = kept.find_last_of('/');
        if (kept_as) *kept_as = slash == std::string::npos ? kept : kept.substr(slash + 1);
    }
}

Result game_create_save_directory() {
    std::string folder;
    save_folder_path(&folder);
    // A folder that already exists returns RES_OK without a log line. Otherwise the creation is
    // logged, whether it succeeded or failed.
    if (is_directory(folder.c_str())) return RES_OK;
    const Result r = make_directory(folder.c_str());
    log_write(LOG_GAME, LOG_INFO, "Create save directory \"%s\" (result %i)", folder.c_str(), int(r));
    return r;
}

Result prefs_load(Game *game) {
    const std::string path = prefs_path();
    Buffer *file = nullptr;
    if (Result r = store_read_file_max(path.c_str(), PREFS_FILE_BYTES, &file); r != RES_OK) {
        // Missing or empty is the first run; anything else there (a FIFO, no permission) is kept.
        struct stat st;
        // lstat succeeding means something is at the path. A missing path is left alone, and so is
        // an empty file, since that failure is excluded before lstat is called.
        if (r != RES_EMPTY_FILE && ::lstat(path.c_str(), &st) == 0) {
            log_write(LOG_GAME, LOG_ERROR, "Preferences \"%s\" unreadable (%i)", path.c_str(), int(r));
            game_keep_file_aside(path, "preferences", &game->prefs_kept_as);
        }
        return r;
    }
    // The display mode is read without a range, as the header states.
    Result r = buffer_read_i32(file, &game->display_mode);
    if (r == RES_OK)
        r = buffer_read_rows(file, {"Preferences"},
                             {{"sound volume", &game->sound_volume, 0, PREFS_VOLUME_MAX, BUFFER_HOLD},
                              {"music volume", &game->music_volume, 0, PREFS_VOLUME_MAX, BUFFER_HOLD},
                              {"galaxy speed", &game->galaxy_speed, PREFS_GALAXY_SPEED_MIN, PREFS_GALAXY_SPEED_MAX,
                               BUFFER_HOLD},
                              {"auto pass", &game->auto_pass, 0, PREFS_AUTO_PASS_MAX, BUFFER_HOLD},
                              {"combat speed", &game->combat_speed, PREFS_COMBAT_SPEED_MIN, PREFS_COMBAT_SPEED_MAX,
                               BUFFER_HOLD}});
    // Each slot's fields are stored as they are read, so a short file keeps the slots read before
    // it ended.
    for (int i = 0; r == RES_OK && i < GAME_SLOT_COUNT; ++i) {
        r = buffer_read_u64(file, &game->slot_record_ids[i]);
        if (r == RES_OK) r = buffer_read_u8(file, &game->slot_red[i]);
        if (r == RES_OK) r = buffer_read_u8(file, &game->slot_green[i]);
        if (r == RES_OK) r = buffer_read_u8(file, &game->slot_blue[i]);
    }
    // The buffer is freed on both paths, before any failure is logged.
    buffer_free(file);
    if (r != RES_OK) {
        log_write(LOG_GAME, LOG_WARN, "Preferences \"%s\" end early (%i)", path.c_str(), int(r));
        // The first-run write that follows would replace it.
        game_keep_file_aside(path, "preferences", &game->prefs_kept_as);
    }
    return r;
}

Result prefs_save(Game *game) {
    if (Result r = game_create_save_directory(); r != RES_OK) return r;
    Buffer buf;
    // This order must match prefs_load: display mode, the five ranged settings, then the slots.
    const int32_t words[] = {game->display_mode, game->sound_volume, game->music_volume,
                             game->galaxy_speed, game->auto_pass,    game->combat_speed};
    Result r = RES_OK;
    for (int32_t word : words)
        if (r == RES_OK) r = buffer_write_i32(&buf, word);
    for (int i = 0; r == RES_OK && i < GAME_SLOT_COUNT; ++i) {
        r = buffer_write_u64(&buf, game->slot_record_ids[i]);
        if (r == RES_OK) r = buffer_write_u8(&buf, game->slot_red[i]);
        if (r == RES_OK) r = buffer_write_u8(&buf, game->slot_green[i]);
        if (r == RES_OK) r = buffer_write_u8(&buf, game->slot_blue[i]);
    }
    if (r != RES_OK) return r;
    const std::string path = prefs_path();
    return write_file(path.c_str(), &buf);   // the screens that save log a failure
}

void game_setup_defaults(Game *game) {
    // These six assignments reset every field of the new-game setup to its default.
    game->setup.star_density = 2;
    game->setup.starting_tech = 1;
    game->setup.galaxy_age = 1;
    game->setup.ark_strength = 1;
    game->setup.crew_recruitment = 500;
    game->setup.fog_of_war_off = 0;
}

// Two thirds of the conquerable sectors, rounded up. For n = 10, 20 / 3 = 6 plus 1 for the
// remainder gives 7. For n = 9 it is exactly 6.
int32_t game_sector_threshold(const Game *game) {
    const int32_t n = game->conquerable_sectors;
    return 2 * n / 3 + (n % 3 != 0 ? 1 : 0);
}
