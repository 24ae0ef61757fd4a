// End to end: the real program over a store whose galaxy music has one byte changed in the middle
// of its body, so that the track fails its page check. A player starts a new game from the title
// and reaches the star map, saves it from the galaxy's game menu, goes back to the title through
// Main menu and loads the save: the star map comes again. The track is named once in the log and
// the galaxy plays without it; nothing else is logged as an error.
//  - The store is made by the road in its own folder from the generated one.
//  - Where the road clicks comes from probes over the generated store (the layout of the menus
//    does not hang on the music).
//  - Screenshots of every step are kept under build/test-output/screens/damaged_music/.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "galaxy_road_support.h"
#include "screen_probe.h"
#include "support/fixture_store.h"

namespace {

constexpr const char *DAMAGED_MUSIC_ROAD = "damaged_music";
constexpr const char *GALAXY_TRACK = "sound/014.ogg";

class DamagedMusicEndToEnd : public galaxy_road::Road {
protected:
    DamagedMusicEndToEnd() : Road(DAMAGED_MUSIC_ROAD) {}
};

TEST_F(DamagedMusicEndToEnd, NewGameAndLoadReachTheGalaxyAndTheTrackIsNamedOnce) {
    const std::string save_home = dir + "/save";
    write_prefs(save_home, 0);
    const std::string store = dir + "/damaged_music.dat";
    ASSERT_TRUE(write_store_with_damaged_asset(store, GALAXY_TRACK));
    const std::string folder = save_home + "/Astrovane";
    galaxy_road::ScreenProbe probe;
    const galaxy_road::ScreenProbe::MenuSpots menu = probe.galaxy_menu(save_home);
    ASSERT_TRUE(menu.save_game.ok() && menu.main_menu.ok() && menu.save.ok());

    GameWindow game(display, dir, save_home);
    game.use_store(store);
    start(game, "damaged_music.log");
    new_game(game);
    game.shot(DAMAGED_MUSIC_ROAD, "01_galaxy_after_new_game");

    ASSERT_TRUE(galaxy_road::save_from_menu(game, menu, folder + "/000.sav")) << game.log();
    ASSERT_TRUE(galaxy_road::main_menu_to_title(game, menu, "02_exit_question")) << game.log();

    const galaxy_road::ScreenProbe::LoadSpots load = probe.title_load(save_home);
    ASSERT_TRUE(load.row.ok() && load.load.ok() && load.yes.ok());
    ASSERT_TRUE(galaxy_road::load_from_title(game, load, "the save", "03_load_question")) << game.log();
    game.shot(DAMAGED_MUSIC_ROAD, "04_galaxy_after_load");

    game.step(DAMAGED_MUSIC_ROAD, "quit on SIGTERM");
    const ProgramRun ended = game.stop(SIGTERM);
    EXPECT_EQ(ended.status, 0) << ended.err;
    const LogLines lines(game.log());
    EXPECT_EQ(lines.naming(GALAXY_TRACK), 1) << game.log();
    EXPECT_EQ(lines.naming("Application mode is now 3"), 2) << "the new game and the load";
    // The errors are the track's own: the page check's line, and the loader's with the sound's number.
    EXPECT_EQ(lines.naming("[ERROR]"), lines.naming(GALAXY_TRACK) + lines.naming("Load sound 14 failed")) << game.log();
    EXPECT_EQ(lines.naming("Failed to initiate new game"), 0);
}

}  // namespace
