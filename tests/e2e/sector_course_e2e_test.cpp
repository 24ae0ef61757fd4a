// End to end: a player sends ships from their home sector to the nearest other sector, on the real
// program under a private X server. The sector panel opens on a click, Move turns it into the
// selection view, Set Course brings the destination prompt, the hovered destination shows the
// distance, speed and ETA, and a click with no hold at all (the button down and up again at once)
// gives the order; days pass until the ships arrive, which only a course set by that click brings.
//  - Where the sectors stand comes from the game's own autosave (every 14th day), read back in this
//    process; the next autosave tells where the ships are at the end.
//  - Screenshots are kept under build/test-output/screens/sector_course/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "galaxy_road_support.h"
#include "game/player.h"
#include "screen_probe.h"
#include "screens/galaxy/galaxy_screen.h"
#include "screens/galaxy/sector_panel.h"
#include "screens/ships/ship_details.h"
#include "screens/title/title_test_support.h"
#include "support/seeded_new_game.h"
#include "ui/line_group.h"
#include "ui/stat_rows.h"
#include "ui/text_block.h"
#include "ui/text_label.h"
#include "views/ship_list.h"
#include "world/fleet.h"
#include "world/sector.h"
#include "world/ship.h"

namespace {

using galaxy_road::centre_of;
using galaxy_road::child;
using galaxy_road::pixels_changed;
using galaxy_road::ScreenSpot;
using galaxy_road::spot_on_screen;

constexpr const char *SECTOR_COURSE_ROAD = "sector_course";
constexpr const char *SHIP_LOOK_ROAD = "sector_course_ship_look";
constexpr int SOUND_COURSE_SET = 22;

// A seeded new game with three of the player's ships at home, the second without a commander and
// with 20 crew left aboard, saved as it starts.
class ShipLookGame : public ModelGame {
public:
    void TestBody() override {}
    bool make(const std::string &path, uint32_t seed) {
        SetUp();
        bool made = static_cast<bool>(seeded_new_game(game, seed));
        Sector *home = nullptr;
        std::vector<Ship *> ships;
        for (GameObject *o : made ? game->ui_player->objects.items : std::vector<GameObject *>{})
            if (Ship *ship = ship_of(o); ship && ship->sector_id && !home) home = sector_find(ship->sector_id);
        for (int32_t i = 0; home && i < sector_object_count(home); ++i)
            if (Ship *ship = ship_of(sector_get_object(home, i)); ship && ship->owner_id == game->ui_player_id)
                ships.push_back(ship);
        while (home && ships.size() < 3) {
            Ship *ship = ship_of(player_build_ship_from_design(game->ui_player, 0));
            if (!ship) break;
            player_commission_ship(game->ui_player, ship, nullptr, home);
            ships.push_back(ship);
        }
        made = made && ships.size() == 3 && !ships[1]->pilot_id;
        if (made) ship_set_crew(ships[1], 20);
        made = made && game_save(game, path.c_str(), "Ship look", 0, nullptr) == RES_OK;
        TearDown();
        return made;
    }
};

// The value of the stat row with that label under the panel; "-" without one.
std::string row_value(Control *panel, const std::string &label) {
    const auto text = [](Control *c) {
        const TextLabel *t = text_label_of(c);
        return std::string(t && t->text ? t->text : "");
    };
    Control *row = galaxy_road::find_control(panel, [&](Control *c) {
        return panel_find_child(c, STAT_ROW_VALUE_ID) && text(panel_find_child(c, STAT_ROW_LABEL_ID)) == label;
    });
    return row ? text(panel_find_child(row, STAT_ROW_VALUE_ID)) : "-";
}

// What the probe saw walking the road's steps over the save: where each control stands, the hover's
// figures of the course and where its line starts on the screen, and whether its click sent the ships.
struct ShipLookPlan {
    ScreenSpot  row, close, move, line_start;
    std::string ship, distance, speed, eta;
    bool        sent = false;
};

// The road's screens built in this process over the same save, driven by the same clicks.
class ShipLookProbe : public galaxy_road::ProbeScreens {
public:
    ShipLookPlan walk(const std::string &save_home, const std::string &save, const galaxy_road::SectorSpot &home,
                      const galaxy_road::SectorSpot &target) {
        ShipLookPlan plan;
        on_star_map(save_home, save, [&] { steps(plan, home, target); });
        return plan;
    }

private:
    void steps(ShipLookPlan &plan, const galaxy_road::SectorSpot &home, const galaxy_road::SectorSpot &target) {
        click_at({home.x, home.y});
        Control *panel = galaxy_object_panel_find(GALAXY_PANEL_SECTOR);
        ASSERT_NE(panel, nullptr) << "a click on " << home.name << " opens its panel";
        Control *list = sector_panel_ship_list(panel);
        ShipListState *rows = ship_list_state(list);
        ASSERT_NE(rows, nullptr);
        for (size_t i = 0; i < rows->ships.items.size() && !plan.row.ok(); ++i) {
            const Ship *ship = ship_of(rows->ships.items[i]);
            if (ship && ship->owner_id == game->ui_player_id && !ship->pilot_id && ship->crew > 0) {
                plan.row = centre_of(rows->rows.items[i]);
                plan.ship = object_get_name(ship);
            }
        }
        ASSERT_TRUE(spot_on_screen(plan.row)) << "the row of the ship with crew and no commander";
        click_at(plan.row);
        Control *ship_panel = galaxy_object_panel_find(GALAXY_PANEL_SHIP);
        ASSERT_NE(ship_panel, nullptr) << "the row opens the ship's panel";
        plan.close = centre_of(child(child(ship_panel, SHIP_PANEL_ID_TITLE), TITLE_CLOSE_ID));
        ASSERT_TRUE(spot_on_screen(plan.close));
        click_at(plan.close);
        plan.move = centre_of(child(child(panel, SECTOR_PANEL_BUTTONS), SECTOR_PANEL_MOVE_BUTTON));
        ASSERT_TRUE(spot_on_screen(plan.move));
        click_at(plan.move);
        driver.press('s');
        driver.frames(20);
        ASSERT_EQ(galaxy_screen()->pick_mode, 0) << "Set Course starts the pick";
        ui_test::mouse_at(target.x, target.y);
        driver.frames(10);
        Control *hover = galaxy_screen()->hover_panel;
        plan.distance = row_value(hover, "Distance");
        plan.speed = row_value(hover, "Speed");
        plan.eta = row_value(hover, "ETA");
        for (Control *c : game->controls->items) {
            const LineGroup *lg = c ? line_group_of(c) : nullptr;
            if (!lg || lg->lines.empty() || c->tag != GALAXY_GROUP_SELECTION || (c->flags & CTRL_REMOVED)) continue;
            int x = 0, y = 0;
            control_get_screen_position(c, &x, &y);
            plan.line_start = {x + lg->lines[0].x1, y + lg->lines[0].y1};
        }
        click_at({target.x, target.y});
        plan.sent = galaxy_screen()->pick_mode == -1;
        for (GameObject *o : game->galaxy_map->objects.items) {
            const Fleet *f = fleet_of(o);
            plan.sent = plan.sent || (f && f->owner_id == game->ui_player_id && f->move_target &&
                                      f->move_target->id == target.id);
        }
    }
};

// Pixels of the hover's course line grey (130, 130, 130, within 40) in the box around a point.
bool line_grey(const DecodedPng &png, int x, int y) {
    const uint8_t *p = png.pixels.data() + (size_t(y) * png.width + size_t(x)) * size_t(png.channels());
    return std::abs(p[0] - 130) < 40 && std::abs(p[1] - 130) < 40 && std::abs(p[2] - 130) < 40 &&
           std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12;
}

int line_pixels(const DecodedPng &png, const ScreenSpot &at, int room) {
    int n = 0;
    for (int y = std::max(at.y - room, 0); y <= at.y + room && y < int(png.height); ++y)
        for (int x = std::max(at.x - room, 0); x <= at.x + room && x < int(png.width); ++x) n += line_grey(png, x, y);
    return n;
}

// The pixels of a box that took the course line's grey since `before`: a line drawn across the box.
// The stars twinkle between two screenshots, more pixels the longer a busy machine takes between
// them, but a star lit or dimmed is seldom the line's grey.
int new_line_pixels(const DecodedPng &before, const DecodedPng &after, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += line_grey(after, x, y) && !line_grey(before, x, y);
    return n;
}

// Each test keeps its screens in a folder of its own: the two run side by side, and a road's set-up
// empties its folder (the ship look's once emptied the course's as that test was ending).
class SectorCourseEndToEnd : public galaxy_road::Road {
protected:
    SectorCourseEndToEnd() : Road(ship_look() ? SHIP_LOOK_ROAD : SECTOR_COURSE_ROAD) {}
    static bool ship_look() {
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) ==
               "AShipLookedAtAndClosedThenMoveSetsTheCourseFromHome";
    }
};

TEST_F(SectorCourseEndToEnd, HomeSectorMoveSetCourseHoverClickAndTheShipsArrive) {
    const std::string save_home = dir + "/save";
    write_prefs(save_home, 600);   // automatic passing after 600 ms: the action button is "Pass"
    const std::string autosave = save_home + "/Astrovane/auto.sav";

    GameWindow game(display, dir, save_home);
    start(game, "course.log");
    new_game(game);

    ASSERT_TRUE(pass_until_autosave(game, autosave)) << "the 14th day's autosave";
    galaxy_road::SaveProbe probe;
    const galaxy_road::GalaxyLook start = probe.look(autosave);
    ASSERT_TRUE(start.loaded);
    ASSERT_NE(start.home(), nullptr) << "the UI player's sector on the first screen";
    const galaxy_road::SectorSpot home = *start.home();
    ASSERT_NE(start.nearest(home), nullptr);
    const galaxy_road::SectorSpot target = *start.nearest(home);
    const int ships_home = start.ui_ships_at(home.id);
    ASSERT_GT(ships_home, 0) << "the UI player's ships wait at home";

    game.step(SECTOR_COURSE_ROAD, "the home sector's panel");
    const DecodedPng before = game.shot(SECTOR_COURSE_ROAD, "00_star_map");
    game.click(home.x, home.y);
    const DecodedPng panel = game.shot_when_changed(SECTOR_COURSE_ROAD, "01_home_sector_panel", before,
        {0, 40, 1024, 700}, 2000, "the sector panel opened");
    EXPECT_GT(pixels_changed(before, panel, 0, 40, 1024, 700), 2000) << "the sector panel opened";

    game.step(SECTOR_COURSE_ROAD, "Move");
    game.key("m");
    // One ship goes straight to the destination prompt, more to the selection view.
    const DecodedPng selection = ships_home > 1
        ? game.shot_when_changed(SECTOR_COURSE_ROAD, "02_selection_view", panel, {0, 40, 1024, 700}, 200, "the selection view")
        : game.shot_when_changed(SECTOR_COURSE_ROAD, "02_selection_view", panel, {700, 680, 1024, 768}, 200, "the prompt bar");
    if (ships_home > 1) {
        EXPECT_GT(pixels_changed(panel, selection, 0, 40, 1024, 700), 200) << "the selection view";
        game.step(SECTOR_COURSE_ROAD, "Set Course");
        game.key("s");   // Set Course with every own ship selected
        game.changed(selection, {700, 680, 1024, 768}, 200, "the prompt bar and Cancel");
    }
    const DecodedPng prompt = game.shot(SECTOR_COURSE_ROAD, "03_destination_prompt");
    EXPECT_GT(pixels_changed(before, prompt, 700, 680, 1024, 768), 200) << "the prompt bar and Cancel";

    game.move(target.x, target.y);
    const DecodedPng hover = game.shot_when_changed(SECTOR_COURSE_ROAD, "04_destination_hover", prompt,
        {0, 40, 1024, 680}, 500, "the information panel by the destination");
    EXPECT_GT(pixels_changed(prompt, hover, 0, 40, 1024, 680), 500) << "the information panel by the destination";
    game.step(SECTOR_COURSE_ROAD, "the course to " + target.name + " by a click with no hold");
    game.quick_click(target.x, target.y);
    // The order given, the prompt bar goes. It would go as well had the pick ended with no order:
    // the ships' arrival below is what shows the course.
    game.shot_when_changed(SECTOR_COURSE_ROAD, "05_course_set", hover, {700, 680, 1024, 768}, 200, "the prompt bar gone");

    game.step(SECTOR_COURSE_ROAD, "Pass until the ships arrive");
    const std::string arrived = "arrived at the " + target.name + " sector";
    game.key("p");
    ASSERT_TRUE(game.expect_log(arrived, 300)) << "the ships reach " << target.name << " on the course the click set";
    game.key("s");
    wait_for_days_to_stop(game);
    game.shot(SECTOR_COURSE_ROAD, "06_arrived");

    ASSERT_TRUE(pass_until_autosave(game, autosave)) << "the 28th day's autosave";
    const galaxy_road::GalaxyLook end = probe.look(autosave);
    ASSERT_TRUE(end.loaded);
    EXPECT_GT(end.ui_ships_at(target.id), 0) << "the ships stand in " << target.name;
    EXPECT_LT(end.ui_ships_at(home.id), ships_home) << "and left home";

    finish(game);
}

// The steps of a player who looks at a ship before ordering it: the home sector's panel, a ship's
// row (the one with crew left aboard and no commander), its panel closed by the title's box, the
// sector panel's Move, Set Course, the destination hovered and clicked. The course line starts at
// the home sector with the figures of that hop, the click sets the course (its sound is heard) and
// the ships arrive in about the days the prompt said.
TEST_F(SectorCourseEndToEnd, AShipLookedAtAndClosedThenMoveSetsTheCourseFromHome) {
    const std::string save_home = dir + "/save";
    write_prefs(save_home, 600);
    const std::string save = save_home + "/Astrovane/000.sav";
    std::filesystem::create_directories(save_home + "/Astrovane");

    galaxy_road::SaveProbe look_probe;
    galaxy_road::GalaxyLook look;
    ShipLookPlan plan;
    for (uint32_t seed = 20261208; seed < 20261208 + 20 && !plan.sent; ++seed) {
        if (!ShipLookGame().make(save, seed)) continue;
        look = look_probe.look(save);
        ASSERT_TRUE(look.loaded);
        if (!look.home() || !look.nearest(*look.home())) continue;
        plan = ShipLookProbe().walk(save_home, save, *look.home(), *look.nearest(*look.home()));
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_TRUE(plan.sent) << "a seed whose steps the probe walked to a course";
    const galaxy_road::SectorSpot home = *look.home();
    const galaxy_road::SectorSpot target = *look.nearest(home);
    const int eta = std::atoi(plan.eta.c_str());
    ASSERT_GT(eta, 0) << plan.eta;
    ASSERT_TRUE(spot_on_screen(plan.line_start));
    EXPECT_LT(std::abs(plan.line_start.x - home.x) + std::abs(plan.line_start.y - home.y), 60)
        << "the probe's line starts at home";
    const galaxy_road::ScreenProbe::LoadSpots load = galaxy_road::ScreenProbe().title_load(save_home);
    ASSERT_TRUE(load.row.ok() && load.load.ok() && load.yes.ok());

    GameWindow game(display, dir, save_home);
    start(game, "ship_look.log");
    ASSERT_TRUE(galaxy_road::load_from_title(game, load)) << game.log();
    const ScreenBox map{0, 40, 1024, 700}, prompt_bar{700, 680, 1024, 768};
    const DecodedPng star_map = game.shot(SHIP_LOOK_ROAD, "00_star_map");

    game.step(SHIP_LOOK_ROAD, "the home sector's panel");
    game.click_for(home.x, home.y, "the home sector's panel", map, 2000);
    game.shot(SHIP_LOOK_ROAD, "01_sector_panel");
    game.step(SHIP_LOOK_ROAD, "the row of " + plan.ship);
    game.click_for(plan.row.x, plan.row.y, "the ship's panel", map, 2000);
    game.shot(SHIP_LOOK_ROAD, "02_ship_panel");
    game.step(SHIP_LOOK_ROAD, "the ship's panel closed by its title's box");
    game.click_for(plan.close.x, plan.close.y, "the ship's panel closed", map, 2000);
    game.shot(SHIP_LOOK_ROAD, "03_ship_panel_closed");
    game.step(SHIP_LOOK_ROAD, "the sector panel's Move");
    game.click_for(plan.move.x, plan.move.y, "the selection view", map, 200);
    game.shot(SHIP_LOOK_ROAD, "04_selection_view");
    game.step(SHIP_LOOK_ROAD, "Set Course");
    const DecodedPng prompt = game.key_for("s", "the prompt bar", prompt_bar, 200);
    game.shot(SHIP_LOOK_ROAD, "05_destination_prompt");

    game.step(SHIP_LOOK_ROAD, "the destination " + target.name + " hovered");
    game.move(target.x, target.y);
    const DecodedPng hover = game.shot_when_changed(SHIP_LOOK_ROAD, "06_course", prompt, map, 500,
                                                    "the course's figures by the destination");
    EXPECT_GT(line_pixels(hover, plan.line_start, 6), 0) << "the course line starts at home, at (" << plan.line_start.x
                                                         << ", " << plan.line_start.y << ")";
    EXPECT_LT(new_line_pixels(prompt, hover, 0, 40, 120, 140), 40) << "no line from the map's corner";

    game.step(SHIP_LOOK_ROAD, "the course to " + target.name + " (" + plan.distance + ", " + plan.eta + ")");
    const int sounds = GameWindow::occurrences(game.log(), "Queue sound " + std::to_string(SOUND_COURSE_SET) + ",");
    game.quick_click(target.x, target.y);
    EXPECT_TRUE(game.expect_log("Queue sound " + std::to_string(SOUND_COURSE_SET) + ",", 60, sounds + 1))
        << "the click set the course";
    game.shot_when_changed(SHIP_LOOK_ROAD, "07_course_set", hover, prompt_bar, 200, "the prompt bar gone");

    game.step(SHIP_LOOK_ROAD, "Pass until the ships arrive");
    const int days_before = GameWindow::occurrences(game.log(), "Add 1440 advance minutes");
    const std::string arrived = "arrived at the " + target.name + " sector";
    game.key("p");
    ASSERT_TRUE(game.expect_log(arrived, 300)) << "the ships reach " << target.name;
    const std::string log = game.log();
    const int days = GameWindow::occurrences(log.substr(0, log.find(arrived)), "Add 1440 advance minutes") - days_before;
    EXPECT_NEAR(days, eta, 2) << "the prompt said " << plan.eta << " for " << plan.distance;
    std::fprintf(stderr, "ship look road: %s at %s, ETA %s, arrived after %i days\n", plan.distance.c_str(),
                 plan.speed.c_str(), plan.eta.c_str(), days);
    game.key("s");
    wait_for_days_to_stop(game);
    game.shot(SHIP_LOOK_ROAD, "08_arrived");
    (void)star_map;
    finish(game);
}

}  // namespace
