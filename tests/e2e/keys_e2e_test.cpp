// Keys on the galaxy screen, as a player presses them: with the game menu open beside a travelling
// fleet's panel, 'h' halts the fleet and 'm' starts its Move (the menu takes no letters and asks
// nothing); a title typed quickly in capitals into the save screen is saved as typed; and '/' right
// after Engage in the battle's dialog opens help without losing the choice: the battle begins.
//  - The save the road plays from, and where it clicks, come from this process over the same store
//    (the probe below builds the game and walks the same screens headless).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "galaxy_road_support.h"
#include "platform/geometry.h"
#include "screen_probe.h"
#include "screens/galaxy/fleet_panel.h"
#include "screens/galaxy/galaxy_screen.h"
#include "screens/saves/save_screen.h"
#include "screens/title/game_menu.h"
#include "screens/title/title_test_support.h"
#include "support/state_guards.h"
#include "world/factory.h"
#include "world/fleet.h"

namespace {

using galaxy_road::ScreenRect;
using galaxy_road::ScreenSpot;

constexpr const char *KEYS_ROAD = "keys";
constexpr const char *KEYS_TYPED_TITLE = "QUICK CAPITALS";
constexpr uint32_t KEYS_SEED = 20261209;

// Where the road clicks and what it looks at, found headless over the road's save.
struct KeysSpots {
    ScreenSpot fleet, save_game, entry, save;
    ScreenRect fleet_panel, menu;
    bool ok() const { return fleet.ok() && save_game.ok() && entry.ok() && save.ok(); }
};

class KeysProbe : public ModelGame {
public:
    void TestBody() override {}

    // A seeded new game where two ships of the first rival stand in the UI player's home sector
    // (the next day's end brings the battle) and a fleet of two new ships of the UI player is on
    // its way between two sectors far from there.
    bool make_save(const std::string &path) {
        SetUp();
        random_seed(KEYS_SEED);
        HeadlessOptions options;
        options.computer_players = 2;
        bool made = headless_new_game(game, options) == RES_OK && game->ui_player;
        Sector *home = nullptr;
        for (GameObject *o : made ? game->ui_player->objects.items : std::vector<GameObject *>{}) {
            if (!o) break;
            if (Ship *ship = ship_of(o); ship && ship->sector_id && !home) home = sector_of(game_find_object(game, ship->sector_id));
        }
        Player *rival = nullptr;
        for (int32_t i = 0; made && i < game_player_count(game) && !rival; ++i) {
            Player *p = game_get_player_at(game, i);
            if (p && p->kind == PLAYER_KIND_COMPUTER && p->id != game->ui_player_id) rival = p;
        }
        if (home && rival) (void)galaxy_road::station_rival_ships(game, rival, home, 2);
        // Far from home, where the rival's ships weigh nothing of it, and on the first screen.
        Sector *far = nullptr, *next = nullptr;
        const ObjectMap *map = game->galaxy_map;
        const int ox = std::min(0, map->world_w - GFX_WIDTH - 1), oy = std::min(0, map->world_h - GFX_HEIGHT - 1);
        int32_t far_d = 0;
        for (GameObject *o : home ? map->objects.items : std::vector<GameObject *>{}) {
            if (!o) break;
            Sector *s = sector_of(o);
            if (!s || s == home || !galaxy_road::clickable(s->x - ox + s->w + 40, s->y - oy + s->h / 2)) continue;
            if (!galaxy_road::clickable(s->x - ox - 120, s->y - oy - 120) ||
                !galaxy_road::clickable(s->x - ox + 420, s->y - oy + 200))
                continue;   // room beside it for the fleet's panel
            const int32_t d = distance(s->x - home->x, s->y - home->y);
            if (d > far_d) far = s, far_d = d;
        }
        int32_t next_d = 0;
        for (GameObject *o : far ? map->objects.items : std::vector<GameObject *>{}) {
            if (!o) break;
            Sector *s = sector_of(o);
            if (!s || s == far || s == home) continue;
            const int32_t d = distance(s->x - far->x, s->y - far->y);
            if (!next || d < next_d) next = s, next_d = d;
        }
        std::vector<Ship *> travellers;
        for (int i = 0; far && next && i < 2; ++i) {
            Ship *ship = ship_of(player_build_ship_from_design(game->ui_player, 0));
            if (!ship) break;
            player_commission_ship(game->ui_player, ship, nullptr, nullptr);
            travellers.push_back(ship);
        }
        if (far && next && travellers.size() == 2) {
            Fleet *fleet = fleet_create();
            object_assign_id(fleet);
            object_set_owner_id(fleet, game->ui_player_id);
            fleet->flags |= OBJ_VISIBLE;
            for (Ship *ship : travellers) ship_set_fleet(ship, fleet);
            map_place_object(game->galaxy_map, fleet, far->x + far->w + 40, far->y + far->h / 2, 0);
            map_add_pending_objects(game->galaxy_map);
            fleet_set_move_target(fleet, next);
        }
        made = made && home && rival && far && travellers.size() == 2 &&
               game_save(game, path.c_str(), "Keys", 0, nullptr) == RES_OK;
        TearDown();
        return made;
    }

    // The save loaded on the galaxy screen: the fleet clicked opens its panel, '1' the game menu,
    // whose Save game opens the save screen with its title entry and its Save.
    KeysSpots spots(const std::string &save_home, const std::string &save) {
        KeysSpots spots;
        SetUp();
        std::optional<EnvGuard> home_back;
        home_back.emplace("XDG_DATA_HOME");
        ::setenv("XDG_DATA_HOME", save_home.c_str(), 1);
        title_test::TitleDriver driver;
        EXPECT_TRUE(driver.start());
        driver.draw = false;
        std::vector<int> types;
        for (int type = 0; type < galaxy_road::PICTURE_TYPES; ++type)
            if (image_control_load_type(type) == RES_OK) types.push_back(type);
        EXPECT_EQ(game_load_file(game, save.c_str(), 0), RES_OK) << save;
        factory_acquire_group_all(FACTORY_GROUP_FRAMES);
        EXPECT_EQ(factory_resolve_load_groups(), RES_OK);
        title_test::TitleDriver::switch_to(APP_MODE_GALAXY);
        driver.frames(100);
        if (Control *news = galaxy_screen()->side_panels[GALAXY_LIST_NEWS]; news && control_is_shown(news)) {
            driver.press('6');
            driver.frames(30);
        }
        const Fleet *fleet = nullptr;
        for (GameObject *o : game->ui_player->objects.items) {
            if (!o) break;
            if (const Ship *ship = ship_of(o); ship && ship->fleet_id && !fleet) fleet = fleet_of(game_find_object(game, ship->fleet_id));
        }
        const auto click_at = [&](const ScreenSpot &at) {
            ui_test::mouse_at(at.x, at.y);
            driver.frame();
            ui_test::left_down();
            driver.frames(3);
            ui_test::left_up();
            driver.frames(60);
        };
        if (fleet) {
            const ObjectMap *map = game->galaxy_map;
            spots.fleet = {fleet->x - map->view_x + fleet->w / 2, fleet->y - map->view_y + fleet->h / 2};
            click_at(spots.fleet);
        }
        Control *panel = galaxy_object_panel_find(GALAXY_PANEL_FLEET);
        EXPECT_TRUE(panel && fleet_panel_fleet(panel) == fleet) << "a click on the fleet opens its panel";
        spots.fleet_panel = galaxy_road::rect_of(panel);
        driver.press('1');
        driver.frames(40);
        Control *menu = galaxy_screen()->side_panels[GALAXY_LIST_MENU];
        spots.menu = galaxy_road::rect_of(menu);
        spots.save_game = galaxy_road::centre_of(title_test::button_named(menu, "Save game"));
        if (spots.save_game.ok()) click_at(spots.save_game);
        Control *sub = galaxy_road::child(menu, GAME_MENU_SUBPANEL_ID);
        EXPECT_NE(save_screen_state(sub), nullptr) << "Save game opens the save screen";
        spots.entry = galaxy_road::centre_of(
            galaxy_road::child(galaxy_road::child(sub, SAVE_SCREEN_SUMMARY_ID), SAVE_SCREEN_ENTRY_ID));
        spots.save = galaxy_road::centre_of(galaxy_road::child(galaxy_road::child(sub, SAVE_SCREEN_BUTTONS_ID), SAVE_SCREEN_SAVE_ID));
        driver.stop();
        for (int type : types) image_control_free_type(type);
        home_back.reset();
        TearDown();
        return spots;
    }
};

class KeysEndToEnd : public galaxy_road::Road {
protected:
    KeysEndToEnd() : Road(KEYS_ROAD) {}
};

TEST_F(KeysEndToEnd, MenuLettersBesideAFleetATypedTitleAndHelpRightAfterEngage) {
    const std::string save_home = dir + "/home";
    write_prefs(save_home, 0);
    const std::string folder = save_home + "/Astrovane";
    const std::string meeting = folder + "/000.sav";
    KeysProbe probe;
    ASSERT_TRUE(probe.make_save(meeting));
    const KeysSpots spots = probe.spots(save_home, meeting);
    ASSERT_TRUE(spots.ok()) << "the probe found the fleet, Save game, the title entry and Save";
    galaxy_road::ScreenProbe loader;
    const galaxy_road::ScreenProbe::LoadSpots load = loader.title_load(save_home, meeting);
    ASSERT_TRUE(load.row.ok() && load.load.ok() && load.yes.ok());

    GameWindow game(display, dir, save_home);
    start(game, "keys.log");
    ASSERT_TRUE(galaxy_road::load_from_title(game, load, "the day before the battle")) << game.log();

    // The fleet's panel, then the game menu beside it.
    game.step(KEYS_ROAD, "the travelling fleet's panel and the game menu");
    const DecodedPng map = game.look();
    game.click(spots.fleet.x, spots.fleet.y);
    const ScreenBox fleet_box{spots.fleet_panel.x0, spots.fleet_panel.y0, spots.fleet_panel.x1, spots.fleet_panel.y1};
    const ScreenBox menu_box{spots.menu.x0, spots.menu.y0, spots.menu.x1, spots.menu.y1};
    galaxy_road::wait_for_new_screen(game, map, "the fleet's panel");
    const DecodedPng menu = galaxy_road::open_game_menu(game);
    game.shot(KEYS_ROAD, "01_fleet_panel_and_menu");

    // 'h' is the fleet's Halt: its panel comes back with Move; no help opens, the menu stays.
    game.step(KEYS_ROAD, "'h' halts the fleet");
    game.key("h");
    const DecodedPng halted = game.shot_when_changed(KEYS_ROAD, "02_h_halted_the_fleet", menu, fleet_box, 300,
                                                     "the fleet's panel rebuilt for a fleet at rest");
    EXPECT_LT(pixels_changed(menu, halted, menu_box), 200) << "the menu stays as it was";
    EXPECT_FALSE(galaxy_road::help_shown(halted)) << "no help window";
    EXPECT_TRUE(galaxy_road::game_menu_shown(halted));
    GameWindow::let_input_unlock();

    // 'm' is the fleet's Move: its ships are selected; no question to leave the game.
    game.step(KEYS_ROAD, "'m' starts the fleet's Move");
    game.key("m");
    const DecodedPng moving = game.shot_when_changed(KEYS_ROAD, "03_m_moves_the_fleet", halted, fleet_box, 300,
                                                     "the fleet's ship selection");
    EXPECT_LT(pixels_changed(halted, moving, menu_box), 200) << "the menu asks nothing";
    EXPECT_TRUE(galaxy_road::game_menu_shown(moving));
    GameWindow::let_input_unlock();

    // A title typed quickly in capitals, saved as typed.
    game.step(KEYS_ROAD, "a title typed quickly in capitals");
    const DecodedPng before_save = game.look();
    game.click(spots.save_game.x, spots.save_game.y);
    galaxy_road::wait_for_new_screen(game, before_save, "the save screen");
    game.click(spots.entry.x, spots.entry.y);
    GameWindow::let_input_unlock();
    const ScreenBox entry_line{spots.entry.x - 220, spots.entry.y - 14, spots.entry.x + 220, spots.entry.y + 14};
    const DecodedPng untyped = game.resting(entry_line);
    (void)display.tool({"xdotool", "windowfocus", "--sync", game.window()});
    (void)display.tool({"xdotool", "type", "--delay", "12", KEYS_TYPED_TITLE});
    (void)game.shot_when_changed(KEYS_ROAD, "04_typed_title", untyped, entry_line, 150, "the typed title in its field");
    game.click(spots.save.x, spots.save.y);
    const std::string second = folder + "/001.sav";
    ASSERT_TRUE(game.expect_log("Game saved to \"" + second + "\"", 30)) << game.log();
    SaveHeader *header = nullptr;
    ASSERT_EQ(save_header_read_file(&header, second.c_str()), RES_OK) << second;
    EXPECT_EQ(header->title, KEYS_TYPED_TITLE) << "every letter and its Shift kept";
    save_header_free(header);
    game.wait_for_screen("the menu gone after the save", [](const DecodedPng &now) { return !galaxy_road::game_menu_shown(now); });
    galaxy_road::rested(game);

    // The day that brings the battle; Next Turn opens the battle's dialog.
    game.step(KEYS_ROAD, "the day that brings the battle");
    ASSERT_TRUE(next_day(game)) << game.log();
    const DecodedPng waiting = galaxy_road::rested(game, {0, 40, 1024, 700}, 200);
    game.key("n");
    galaxy_road::wait_for_new_screen(game, waiting, "the battle's dialog");
    game.shot(KEYS_ROAD, "05_battle_dialog");

    // Engage, and '/' at once: help takes the screen, the choice stands and the battle begins.
    game.step(KEYS_ROAD, "'/' right after Engage");
    const int battles = GameWindow::occurrences(game.log(), "Application mode is now 0");
    const int pages = GameWindow::occurrences(game.log(), "Loaded scene");
    game.key_pair("e", "slash");
    EXPECT_TRUE(game.expect_log("Loaded scene", 10, pages + 1)) << "'/' opened help (its page was read)";
    game.shot(KEYS_ROAD, "06_the_battle_comes_after_help");
    ASSERT_TRUE(game.expect_log("Application mode is now 0", 90, battles + 1)) << "the battle never began: " << game.log();
    DecodedPng battle = game.look();
    game.settle(battle, {0, 40, 1024, 700}, 500);
    game.shot(KEYS_ROAD, "07_the_battle");
    finish(game);
}

}  // namespace
