// Where a course starts from, on a real seeded game through the real pointer and keys: every way
// into the destination pick (the sector panel's Move, the fleet panel's Move and Redirect, each
// after a ship's panel was opened from the list and closed again; a site's panel opened from the
// sector panel's icon and closed; Tab; a load; the screen left and entered again, as a battle
// does) sends the ships picked in the panel from where they stand, with the figures of that hop,
// and a destination click that gives no course says why and keeps the pick.
#include "panels_test_support.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/save.h"
#include "platform/files.h"
#include "screens/galaxy/fleet_panel.h"
#include "world/fleet.h"
#include "screens/galaxy/sector_panel.h"
#include "screens/ships/ship_details.h"
#include "ui/line_group.h"
#include "ui/text_block.h"
#include "views/ship_list.h"
#include "world/factory.h"

using namespace galaxy_test;

namespace course_origin_test {

using galaxy_test::readers::row_value;
using galaxy_test::readers::text_of;

constexpr int PICTURE_TYPES = 213;   // every picture type, as the program's loading screen loads them
constexpr int PROMPT_BAR = 400044, PROMPT_TEXT = 400007;
constexpr int ICON_ROOM = 20;        // ships leaving a sector start from where their fleet icon stands

Control *kid(Control *panel, int id) { return panel ? panel_find_child(panel, id) : nullptr; }

struct Spot {
    int x = 0, y = 0;
};

// The middle of the object's rectangle on the screen.
Spot screen_middle(const GameObject *o) {
    const ObjectMap *map = o->map;
    return {o->x + o->w / 2 - (map ? map->view_x : 0), o->y + o->h / 2 - (map ? map->view_y : 0)};
}

double centre_distance(const GameObject *a, const GameObject *b) {
    return std::hypot(double(a->x + a->w / 2 - b->x - b->w / 2), double(a->y + a->h / 2 - b->y - b->h / 2));
}

// The hover's course line: the line group of the selection's tag, its two ends on the map.
struct CourseLine {
    bool found = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
CourseLine course_line() {
    CourseLine line;
    for (const List<Control> *list : {game_get()->controls, game_get()->new_controls})
        for (Control *c : list->items) {
            if (!c || (c->flags & CTRL_REMOVED) || c->tag != GALAXY_GROUP_SELECTION) continue;
            const LineGroup *lg = line_group_of(c);
            if (!lg || lg->lines.empty()) continue;
            line = {true, c->abs_x + lg->lines[0].x1, c->abs_y + lg->lines[0].y1, c->abs_x + lg->lines[0].x2,
                    c->abs_y + lg->lines[0].y2};
        }
    return line;
}

bool near_rect(const GameObject *o, int x, int y, int room) {
    return x >= o->x - room && x <= o->x + o->w + room && y >= o->y - room && y <= o->y + o->h + room;
}

class CourseOrigin : public PanelsGame {
protected:
    std::vector<int> types;
    Sector *home = nullptr;
    std::vector<Ship *> ships;

    void SetUp() override {
        PanelsGame::SetUp();
        if (HasFatalFailure()) return;
        for (int type = 0; type < PICTURE_TYPES; ++type)
            if (image_control_load_type(type) == RES_OK) types.push_back(type);
        factory_acquire_group_all(FACTORY_GROUP_FRAMES);
        ASSERT_EQ(factory_resolve_load_groups(), RES_OK);
        close_news();
    }
    void TearDown() override {
        galaxy_prompt_show(-1);
        galaxy_object_panels_close();
        frame();
        PanelsGame::TearDown();
        for (int type : types) image_control_free_type(type);
        factory_release_all_groups(FACTORY_GROUP_FRAMES);
        EXPECT_EQ(factory_resolve_load_groups(), RES_OK);
    }

    void close_news() {
        Control *news = screen()->side_panels[GALAXY_LIST_NEWS];
        if (news && control_is_shown(news)) press('6');
        frames(30);
    }

    // `count` of the UI player's ships at home, the home sector in the middle of the screen.
    void ships_at_home(int count) {
        ships = ui_ships_at_home(count, &home);
        ASSERT_EQ(int(ships.size()), count) << "seed " << SEED;
        home->flags |= OBJ_VISIBLE;
        ObjectMap *map = game->galaxy_map;
        map->view_x = std::max(home->x + home->w / 2 - GFX_WIDTH / 2, 0);
        map->view_y = std::max(home->y + home->h / 2 - GFX_HEIGHT / 2, 0);
        galaxy_markers_refresh();
        frames(5);
    }

    // The sector nearest to `from` whose middle is on the screen clear of every control.
    Sector *destination_near(const GameObject *from, const GameObject *besides = nullptr) {
        Sector *best = nullptr;
        for (GameObject *o : game->galaxy_map->objects.items) {
            Sector *s = sector_of(o);
            if (!s || o == from || o == besides) continue;
            const Spot at = screen_middle(s);
            if (at.x < 60 || at.y < 60 || at.x > GFX_WIDTH - 60 || at.y > GFX_HEIGHT - 120) continue;
            if (game_control_at_point(game, at.x, at.y)) continue;
            if (!best || centre_distance(from, s) < centre_distance(from, best)) best = s;
        }
        return best;
    }

    // A player's click on the map: the pointer rests there a frame (the hover), the button goes
    // down in the next and is up again in the one after.
    void click_on(const GameObject *o) {
        const Spot at = screen_middle(o);
        ui_test::mouse_at(at.x, at.y);
        frame();
        ui_test::left_down();
        frame();
        ui_test::left_up();
        frame();
    }
    // The home sector's panel as a click on home opens it (nullptr if it did not open).
    Control *home_panel() {
        click_on(home);
        frames(20);
        return galaxy_object_panel_find(GALAXY_PANEL_SECTOR);
    }
    void hover_on(const GameObject *o) {
        const Spot at = screen_middle(o);
        ui_test::mouse_at(at.x, at.y);
        frames(2);
    }

    static Control *row_of(Control *list, const GameObject *ship) {
        ShipListState *s = ship_list_state(list);
        for (size_t i = 0; s && i < s->ships.items.size(); ++i)
            if (s->ships.items[i] == ship) return s->rows.items[i];
        return nullptr;
    }

    // A ship's row of the panel's list clicked, its panel looked at and closed by its title's box.
    void look_at_ship_and_close(Control *list, Ship *ship) {
        Control *row = row_of(list, ship);
        ASSERT_NE(row, nullptr);
        click(row);
        frames(20);
        Control *panel = galaxy_object_panel_find(GALAXY_PANEL_SHIP);
        ASSERT_NE(panel, nullptr) << "the row opens the ship's panel";
        EXPECT_EQ(screen()->selected, ship) << "the row's pick selects its ship";
        Control *close = kid(kid(panel, SHIP_PANEL_ID_TITLE), TITLE_CLOSE_ID);
        ASSERT_NE(close, nullptr);
        click(close);
        frames(20);
        EXPECT_EQ(galaxy_object_panel_find(GALAXY_PANEL_SHIP), nullptr) << "the close box closes it";
    }

    Control *sector_button(Control *panel, int id) { return kid(kid(panel, SECTOR_PANEL_BUTTONS), id); }

    // The figures the hover shows over the destination while the pick runs, checked against the
    // hop from `origin` at the speed of the ships that go: the line starts at the origin, the
    // distance is the hop's less what leaving (a departure step, for ships that leave a sector or
    // split off their fleet) and arriving (the destination's reach) take, the ETA that distance at
    // that speed.
    void expect_course_figures(const GameObject *origin, const GameObject *destination, int32_t speed, int room,
                               bool departure_step, int *shown_out = nullptr) {
        hover_on(destination);
        Control *hover = screen()->hover_panel;
        ASSERT_TRUE(hover && control_is_shown(hover)) << "the hover shows the hop";
        const std::string distance = row_value(hover, "Distance");
        ASSERT_NE(distance, "-");
        const int shown = std::atoi(distance.c_str());
        if (shown_out) *shown_out = shown;
        const double hop = centre_distance(origin, destination);
        const double leaving = (departure_step ? FLEET_DEPARTURE_STEP : 0) + fleet_reach_of(destination) - 1;
        EXPECT_NEAR(shown, hop - leaving, room) << "a hop of " << hop << " pc shows " << distance;
        EXPECT_EQ(row_value(hover, "Speed"), std::to_string(speed) + " pc/day");
        const int days = std::atoi(row_value(hover, "ETA").c_str());
        EXPECT_GE(days, 1);
        EXPECT_NEAR(days, double(shown) / speed, 1.0) << distance << " at " << speed << " pc/day";
        const CourseLine line = course_line();
        ASSERT_TRUE(line.found) << "the course line";
        EXPECT_TRUE(near_rect(origin, line.x1, line.y1, 4))
            << "the line starts at (" << line.x1 << ", " << line.y1 << "), not at the ships";
        EXPECT_TRUE(near_rect(destination, line.x2, line.y2, 4)) << "and ends at the destination";
    }

    // The click on the destination gives the ships their course: they leave in one fleet bound there.
    Fleet *expect_ships_sent(const std::vector<Ship *> &sent, const GameObject *destination) {
        click_on(destination);
        EXPECT_EQ(screen()->pick_mode, -1) << "the course is set, the pick over";
        Fleet *fleet = sent.empty() ? nullptr : fleet_of(game_find_object(game, sent[0]->fleet_id));
        EXPECT_NE(fleet, nullptr) << "the ships left in a fleet";
        if (!fleet) return nullptr;
        for (Ship *ship : sent) EXPECT_EQ(ship->fleet_id, fleet->id);
        EXPECT_EQ(fleet_ship_count(fleet), int(sent.size()));
        EXPECT_EQ(fleet->move_target, destination);
        return fleet;
    }

    static int32_t speed_of(const std::vector<Ship *> &sent) {
        List<GameObject> list;
        for (Ship *ship : sent) list_append(&list, static_cast<GameObject *>(ship));
        return ship_list_min_mp(&list);
    }

    // The exact steps a player takes from the home sector's panel: a ship's panel looked at and
    // closed, Move, the first and last ships picked, Set Course, the destination hovered, clicked.
    void sector_move_after_ship_panel(Sector *destination) {
        Control *panel = home_panel();
        ASSERT_NE(panel, nullptr) << "a click on home opens its panel";
        look_at_ship_and_close(sector_panel_ship_list(panel), ships[1]);
        EXPECT_EQ(screen()->selected, home) << "the sector's panel on top again: its sector is the selection";
        click(sector_button(panel, SECTOR_PANEL_MOVE_BUTTON));
        frames(20);
        click(kid(panel, SECTOR_PANEL_CLEAR_SELECTION));
        click(row_of(sector_panel_ship_list(panel), ships.front()));
        click(row_of(sector_panel_ship_list(panel), ships.back()));
        frames(15);   // a Set Course that comes back from grey takes clicks again after 200 ms
        click(sector_button(panel, SECTOR_PANEL_SET_COURSE));
        frames(5);
        ASSERT_EQ(screen()->pick_mode, 0);
        const std::vector<Ship *> sent = {ships.front(), ships.back()};
        expect_course_figures(home, destination, speed_of(sent), ICON_ROOM, true);
        expect_ships_sent(sent, destination);
        EXPECT_EQ(ships[1]->sector_id, home->id) << "the ship looked at and not picked stays";
    }

    // The UI player's ships in a fleet of their own on the map, near home, its panel open.
    Fleet *own_fleet_panel(const std::vector<Ship *> &members, Control **panel) {
        Fleet *fleet = form_fleet(members, home->x + home->w + 30, home->y + home->h + 30);
        galaxy_markers_refresh();
        frames(5);
        click_on(fleet);
        frames(20);
        *panel = galaxy_object_panel_find(GALAXY_PANEL_FLEET);
        EXPECT_NE(*panel, nullptr) << "a click on the fleet opens its panel";
        return fleet;
    }
};

TEST_F(CourseOrigin, AShipLookedAtFromTheSectorPanelLeavesTheMoveToThePickedShipsFromTheirSector) {
    ships_at_home(3);
    Sector *destination = destination_near(home);
    ASSERT_NE(destination, nullptr) << "a sector on the screen";
    sector_move_after_ship_panel(destination);
}

TEST_F(CourseOrigin, TheFleetPanelsMoveAndRedirectAfterAShipsPanelTakeTheFleetFromWhereItStands) {
    ships_at_home(3);
    Control *panel = nullptr;
    Fleet *fleet = own_fleet_panel(ships, &panel);
    ASSERT_NE(panel, nullptr);
    Sector *first = destination_near(fleet, home);
    ASSERT_NE(first, nullptr);

    // Move: every ship stays picked, so the fleet itself takes the course.
    look_at_ship_and_close(fleet_panel_ship_list(panel), ships[0]);
    EXPECT_EQ(screen()->selected, fleet);
    click(readers::button(panel, "Move"));
    frames(30);   // the selection's buttons grow in and take clicks after 400 ms
    click(readers::button(panel, "Set Course"));
    frames(5);
    ASSERT_EQ(screen()->pick_mode, 0);
    expect_course_figures(fleet, first, speed_of(ships), 4, false);
    click_on(first);
    EXPECT_EQ(screen()->pick_mode, -1);
    EXPECT_EQ(fleet->move_target, first);
    EXPECT_TRUE(object_is_travelling(fleet));

    // Redirect of the travelling fleet, with two of its ships picked: they split off toward the
    // second destination, the third keeps the first course.
    Sector *second = destination_near(fleet, first);
    ASSERT_NE(second, nullptr);
    click_on(fleet);
    frames(20);
    panel = galaxy_object_panel_find(GALAXY_PANEL_FLEET);
    ASSERT_NE(panel, nullptr);
    look_at_ship_and_close(fleet_panel_ship_list(panel), ships[2]);
    EXPECT_EQ(screen()->selected, fleet);
    click(readers::button(panel, "Redirect"));
    frames(30);
    click(row_of(fleet_panel_ship_list(panel), ships[2]));   // unpicked: it stays
    frames(15);
    click(readers::button(panel, "Set Course"));
    frames(5);
    ASSERT_EQ(screen()->pick_mode, 0);
    // The ships split off stand a departure step from the fleet's corner, so their centre is near,
    // not exactly at, a step from the fleet's; the figure is checked exactly against where they stand.
    int shown = -1;
    expect_course_figures(fleet, second, speed_of({ships[0], ships[1]}), 12, true, &shown);
    Fleet *split = expect_ships_sent({ships[0], ships[1]}, second);
    EXPECT_NE(split, fleet);
    if (split) {
        EXPECT_NEAR(fleet_distance_left(split), shown, 1) << "the figure counts from where they stand";
    }
    EXPECT_EQ(ships[2]->fleet_id, fleet->id);
    EXPECT_EQ(fleet->move_target, first);
}

TEST_F(CourseOrigin, ASitePanelOpenedFromTheSectorPanelAndClosedLeavesTheMoveToTheSector) {
    ships_at_home(2);
    Sector *destination = destination_near(home);
    ASSERT_NE(destination, nullptr);
    Control *panel = home_panel();
    ASSERT_NE(panel, nullptr);
    Control *icon = nullptr;
    readers::walk(kid(panel, SECTOR_PANEL_SITE_ICONS), [&](Control *c) {
        if (!icon && c->on_click && c->user_data) icon = c;
    });
    ASSERT_NE(icon, nullptr) << "a site's icon on the panel";
    click(icon);
    frames(20);
    Control *site_panel = galaxy_object_panel_find(GALAXY_PANEL_SITE);
    ASSERT_NE(site_panel, nullptr) << "the icon opens its site's panel";
    EXPECT_NE(screen()->selected, home);
    press(27);   // Escape closes the site's panel
    frames(20);
    ASSERT_EQ(galaxy_object_panel_find(GALAXY_PANEL_SITE), nullptr);
    ASSERT_NE(galaxy_object_panel_find(GALAXY_PANEL_SECTOR), nullptr);
    EXPECT_EQ(screen()->selected, home);
    press('m');
    frames(20);
    press('s');   // every own ship picked
    frames(5);
    ASSERT_EQ(screen()->pick_mode, 0);
    expect_course_figures(home, destination, speed_of(ships), ICON_ROOM, true);
    expect_ships_sent(ships, destination);
}

TEST_F(CourseOrigin, TabToAFleetThenMoveTakesThatFleetAndNotWhatWasSelectedBefore) {
    ships_at_home(3);
    Control *panel = nullptr;
    const std::vector<Ship *> members = {ships[0], ships[1]};
    Fleet *fleet = own_fleet_panel(members, &panel);
    ASSERT_NE(panel, nullptr);
    // A ship's panel looked at, then Tab until the fleet's panel is back on top.
    look_at_ship_and_close(fleet_panel_ship_list(panel), ships[1]);
    galaxy_object_panels_close();
    frames(5);
    look_at_ship_and_close(sector_panel_ship_list(home_panel()), ships[2]);
    bool reached = false;
    for (int i = 0; i < 20 && !reached; ++i) {
        press('\t');
        frames(10);
        reached = galaxy_object_panel_find(GALAXY_PANEL_FLEET) && screen()->selected == fleet;
    }
    ASSERT_TRUE(reached) << "Tab comes to the fleet";
    panel = galaxy_object_panel_find(GALAXY_PANEL_FLEET);
    Sector *destination = destination_near(fleet, home);
    ASSERT_NE(destination, nullptr);
    frames(20);   // the panel Tab opened has grown into its place
    click(readers::button(panel, "Move"));
    frames(30);
    click(readers::button(panel, "Set Course"));
    frames(5);
    ASSERT_EQ(screen()->pick_mode, 0);
    expect_course_figures(fleet, destination, speed_of(members), 4, false);
    click_on(destination);
    EXPECT_EQ(fleet->move_target, destination);
}

TEST_F(CourseOrigin, AfterALoadAndAfterTheScreenIsEnteredAgainTheStepsSetTheCourse) {
    ships_at_home(3);
    // A ship looked at just before the game is saved and loaded again.
    Control *row = row_of(sector_panel_ship_list(home_panel()), ships[0]);
    ASSERT_NE(row, nullptr);
    click(row);
    frames(20);
    ASSERT_EQ(make_directory(saves->folder().c_str()), RES_OK);
    const std::string path = saves->file("000.sav");
    ASSERT_EQ(game_save(game, path.c_str(), "Looked at a ship", 0, nullptr), RES_OK);
    game_prepare_load(game, path.c_str());
    galaxy_clear_for_menu(nullptr);
    ASSERT_TRUE(run_until([] { return screen()->load_delay_ms <= 0 && !has(GALAXY_FLAG_HIDE_MAP); }));
    frames(20);
    close_news();
    EXPECT_EQ(screen()->selected, nullptr) << "nothing of the game before stays selected";
    ships_at_home(3);   // the loaded game's ships, the view on home again
    Sector *destination = destination_near(home);
    ASSERT_NE(destination, nullptr);
    sector_move_after_ship_panel(destination);

    // The screen left and entered again, as a battle leaves it and comes back.
    title_test::TitleDriver::switch_to(APP_MODE_TITLE);
    title_test::TitleDriver::switch_to(APP_MODE_GALAXY);
    ASSERT_EQ(app_mode_current_id(), APP_MODE_GALAXY);
    frames(20);
    close_news();
    EXPECT_EQ(screen()->selected, nullptr);
    ships_at_home(3);
    destination = destination_near(home);
    ASSERT_NE(destination, nullptr);
    sector_move_after_ship_panel(destination);
}

TEST_F(CourseOrigin, ADestinationClickThatGivesNoCourseSaysWhyAndThePickGoesOn) {
    ships_at_home(2);
    Sector *destination = destination_near(home);
    ASSERT_NE(destination, nullptr);
    Control *panel = home_panel();
    ASSERT_NE(panel, nullptr);
    press('m');
    frames(20);
    press('s');
    frames(5);
    ASSERT_EQ(screen()->pick_mode, 0);

    // The ships are no longer the player's when the click comes: the order refuses, and says so.
    Player *rival = nullptr;
    for (Player *p : game->players->items)
        if (p && p != game->ui_player && !rival) rival = p;
    ASSERT_NE(rival, nullptr);
    for (Ship *ship : ships) object_set_owner_id(ship, rival->id);
    click_on(destination);
    EXPECT_EQ(screen()->pick_mode, 0) << "the pick goes on";
    EXPECT_FALSE(control_is_shown(panel)) << "the panels stay aside";
    frames(2);
    Control *bar = find(PROMPT_BAR);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(text_of(kid(bar, PROMPT_TEXT)), "Not yours to command");
    for (Ship *ship : ships) EXPECT_EQ(ship->sector_id, home->id) << "no ship left";
    driver.save_screen("course_refused.png");   // for review

    // With none picked the same click says that.
    for (Ship *ship : ships) object_set_owner_id(ship, game->ui_player_id);
    galaxy_object_panels_show(true);
    ship_list_unselect_visible(sector_panel_ship_list(panel));
    galaxy_object_panels_show(false);
    click_on(destination);
    EXPECT_EQ(screen()->pick_mode, 0);
    frames(2);
    EXPECT_EQ(text_of(kid(find(PROMPT_BAR), PROMPT_TEXT)), "No ships selected");

    // Cancel still ends it, and the ships picked again go.
    press(27);
    EXPECT_EQ(screen()->pick_mode, -1);
    EXPECT_EQ(find(PROMPT_BAR), nullptr);
}

}  // namespace course_origin_test
