// End to end: clicks that are refused say why, and panels that change in place stand as opened
// afresh, on the real program under a private X server: a commander assigned through the ship's
// panel, a Redirect onto the sector the fleet is bound for, the news list scrolled by its arrow.
// Where the road clicks, and what each click leaves, comes from a probe over the same save.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "galaxy_road_support.h"
#include "game/alert.h"
#include "game/officer.h"
#include "game/orders.h"
#include "game/player.h"
#include "screen_probe.h"
#include "screens/galaxy/galaxy_screen.h"
#include "screens/galaxy/sector_panel.h"
#include "screens/news/news_panel.h"
#include "screens/officers/officer_choice.h"
#include "screens/ships/ship_details.h"
#include "screens/title/title_test_support.h"
#include "support/seeded_new_game.h"
#include "ui/scroll.h"
#include "ui/text_label.h"
#include "views/ship_list.h"
#include "world/fleet.h"
#include "world/sector.h"
#include "world/ship.h"
#include "world/site.h"

namespace {

using galaxy_road::centre_of;
using galaxy_road::child;
using galaxy_road::pixels_changed;
using galaxy_road::ScreenSpot;
using galaxy_road::spot_on_screen;

// Names the road for the fixture and for the name of each shot.
constexpr const char *REFUSALS_ROAD = "refusals_layout";
// The ids of the controls the probe looks up to read the words of the destination prompt.
constexpr int COURSE_PROMPT_BAR = 400044, COURSE_PROMPT_TEXT = 400007;   // the destination pick's bar and its words

// A seeded new game made for the road and saved as it starts: a new ship at home without a
// commander, an officer in the home starbase's pool, a new one-ship fleet of the player's bound for
// the nearest sector, and twelve news items of one and two lines.
class RefusalsGame : public ModelGame {
public:
    // An empty body makes the fixture class concrete, so it can be built directly with SetUp and
    // TearDown called by hand.
    void TestBody() override {}
    // Each step runs only when the steps before it succeeded. So a seed that falls short anywhere
    // returns false, and the test moves on to the next seed.
    bool make(const std::string &path, uint32_t seed) {
        SetUp();
        bool made = static_cast<bool>(seeded_new_game(game, seed));
        Player *ui = made ? game->ui_player : nullptr;
        Sector *home = ui ? galaxy_road::home_sector_of(ui) : nullptr;
        Site *base = home ? sector_find_site_of_kind(home, SITE_STARBASE) : nullptr;
        // The nearest other sector by straight distance from home. With home at (100,100), a
        // sector at (130,140) is 50 away and wins over one at (160,100), 60 away; on a tie the
        // first found is kept. The loop runs only when the home starbase exists.
        Sector *bound = nullptr;
        for (GameObject *o : base ? game->galaxy_map->objects.items : std::vector<GameObject *>{}) {
            Sector *s = sector_of(o);
            const auto d = [home](const Sector *t) {
                return std::hypot(double(t->x - home->x), double(t->y - home->y));
            };
            if (s && s != home && (!bound || d(s) < d(bound))) bound = s;
        }
        Ship *bare = nullptr, *traveller = nullptr;
        // Both ships are built from design 0 and commissioned at home with no officer; they are
        // made only when a bound sector was found.
        for (Ship **made_ship : {&bare, &traveller})
            if (bound && (*made_ship = ship_of(player_build_ship_from_design(ui, 0))))
                player_commission_ship(ui, *made_ship, nullptr, home);
        // The seed counts only when the first ship really has no commander.
        made = made && bare && traveller && !bare->pilot_id;
        if (made) {
            // The officer is hired at home and put in the starbase's pool, so Assign Officer has
            // someone to offer.
            Officer *waiting = player_hire_officer(ui, true, home);
            made = waiting && waiting->sector_id == home->id;
            if (made) site_add_officer(base, waiting);
        }
        // The fleet starts 40 units right of home's right edge, at its middle height. Example:
        // home at x 200 with width 30 gives a start at x 270.
        made = made && order_launch_fleet(ui, {traveller}, 0, bound, home->x + home->w + 40, home->y + home->h / 2, true) ==
                           RES_OK;
        // Even items get the long text and odd items the short one, so the list mixes one- and
        // two-line rows, and twelve of them make it scroll.
        for (int i = 0; made && i < 12; ++i)
            game_add_alert(game, alert_post_sector_notice(ui->id, 0, "%s", i % 2 ? "A short report"
                                                                                  : "A report long enough to take a second line of the news list"));
        made = made && game_save(game, path.c_str(), "Refusals", 0, nullptr) == RES_OK;
        TearDown();
        return made;
    }
};

// What the probe saw: where each step clicks and what it left.
struct RefusalsPlan {
    // Click spots, in the order the steps take them.
    ScreenSpot  home, row, commander, candidate, fleet, redirect, bound, news_up;
    ScreenSpot  panel_at;              // the ship panel's top-left corner on the screen
    // Together with panel_at, this gives the screen box where the test compares the two shots of
    // the panel.
    int         panel_w = 0, panel_h = 0;
    // assigned is the name of the officer the ship received, empty when none was assigned; the
    // test's seed loop waits for it. refusal holds the prompt's words after the refused pick.
    std::string assigned, refusal;
    // same_layout compares the panel's layout after the assignment with the same panel reopened;
    // top_row_whole is true when the scrolled list starts on a row's top edge.
    bool        same_layout = false, top_row_whole = false;
};

class RefusalsProbe : public galaxy_road::ProbeScreens {
public:
    RefusalsPlan walk(const std::string &save_home, const std::string &save) {
        RefusalsPlan plan;
        on_star_map(save_home, save, [&] { steps(plan); });
        return plan;
    }

private:
    // Turns a map object into its spot on the screen over the current galaxy map.
    static ScreenSpot on_screen(const GameObject *o) { return galaxy_road::spot_of(o, galaxy_current_map()); }
    // A text signature of the panel: its size, then the id, position and size of each child not
    // removed, in child order. Example: "300x400 #12@8,20:100x16". Two panels match only when
    // every child agrees.
    static std::string layout(Control *panel) {
        std::string text = std::to_string(panel->w) + "x" + std::to_string(panel->h);
        for (Control *c : panel_of(panel)->children.items)
            if (c && !(c->flags & CTRL_REMOVED))
                text += " #" + std::to_string(c->id) + "@" + std::to_string(c->x) + "," + std::to_string(c->y) + ":" +
                        std::to_string(c->w) + "x" + std::to_string(c->h);
        return text;
    }

    void steps(RefusalsPlan &plan) {
        Player *ui = game->ui_player;
        Ship *bare = nullptr;
        Fleet *fleet = nullptr;
        // The last ship with a sector and no commander becomes bare. The galaxy-map loop below can
        // replace the fleet with one owned by the player that is under way.
        for (GameObject *o : ui->objects.items) {
            if (Ship *ship = ship_of(o); ship && ship->sector_id && !ship->pilot_id) bare = ship;
            if (Fleet *f = fleet_of(o); f && f->move_target) fleet = f;
        }
        for (GameObject *o : game->galaxy_map->objects.items)
            if (Fleet *f = fleet_of(o); f && f->owner_id == ui->id && f->move_target) fleet = f;
        ASSERT_TRUE(bare && fleet) << "the made save's ship without a commander and its travelling fleet";
        Sector *home = sector_find(bare->sector_id);

        // The ship's panel: its row in the home sector's panel, the commander row, the first officer.
        plan.home = on_screen(home);
        click_at(plan.home);
        Control *sector_panel = galaxy_object_panel_find(GALAXY_PANEL_SECTOR);
        ShipListState *rows = ship_list_state(sector_panel_ship_list(sector_panel));
        ASSERT_NE(rows, nullptr) << "a click on home opens its panel";
        // The rows and ships lists run side by side, so row i shows ship i.
        for (size_t i = 0; i < rows->ships.items.size(); ++i)
            if (rows->ships.items[i] == bare) plan.row = centre_of(rows->rows.items[i]);
        ASSERT_TRUE(spot_on_screen(plan.row));
        click_at(plan.row);
        Control *panel = galaxy_object_panel_find(GALAXY_PANEL_SHIP);
        int32_t x = 0, y = 0, w = 0, h = 0;
        ship_details_get_commander_rect(panel, &x, &y, &w, &h);
        plan.commander = {x + w / 2, y + h / 2};
        click_at(plan.commander);
        OfficerChoiceState *choice = officer_choice_state(galaxy_object_panel_find(GALAXY_PANEL_ASSIGN_SHIP));
        ASSERT_TRUE(choice && !choice->rows.items.empty()) << "the Assign Officer dialog offers an officer";
        plan.candidate = centre_of(choice->rows.items[0]);
        click_at(plan.candidate, 90);
        // Read after the pick; it stays empty when the assignment did not happen.
        plan.assigned = bare->pilot ? bare->pilot->name : "";
        // Taken before the panel closes, so the reopened panel can be compared with it.
        const std::string changed = layout(panel);
        control_get_screen_position(panel, &x, &y);
        plan.panel_at = {x, y};
        plan.panel_w = panel->w, plan.panel_h = panel->h;
        driver.press(27);   // the ship's panel closed, the sector's back on top
        driver.frames(30);
        click_at(plan.row, 90);
        plan.same_layout = layout(galaxy_object_panel_find(GALAXY_PANEL_SHIP)) == changed;
        // Closing every panel lets the fleet click start from the bare map.
        galaxy_object_panels_close();
        driver.frames(30);

        // The fleet's Redirect onto the sector it is bound for.
        plan.fleet = on_screen(fleet);
        plan.bound = on_screen(fleet->move_target);
        click_at(plan.fleet);
        Control *fleet_panel = galaxy_object_panel_find(GALAXY_PANEL_FLEET);
        plan.redirect = centre_of(galaxy_road::button_captioned(fleet_panel, "Redirect"));
        ASSERT_TRUE(spot_on_screen(plan.redirect)) << "Redirect on the travelling fleet's panel";
        click_at(plan.redirect);
        // The sector clicked here is the fleet's own target.
        click_at(plan.bound, 5);
        const TextLabel *words = text_label_of(child(game_find_control(game, COURSE_PROMPT_BAR), COURSE_PROMPT_TEXT));
        // The words are kept only once the pick has ended (pick_mode 0), which is what a refused
        // pick leaves.
        plan.refusal = words && words->text && galaxy_screen()->pick_mode == 0 ? words->text : "";
        driver.press(27);
        driver.frames(30);

        // The news list, one row up by its arrow.
        driver.press('6');
        driver.frames(40);
        Control *news = galaxy_screen()->side_panels[GALAXY_LIST_NEWS];
        plan.news_up = centre_of(child(child(news, NEWS_ID_SCROLL), SCROLL_NEAR_ARROW_ID));
        ASSERT_TRUE(spot_on_screen(plan.news_up)) << "the news list scrolls";
        click_at(plan.news_up, 20);
        // The list's scroll offset after one step by the arrow. A row whose top equals it shows
        // the list stopped on a row's edge, not partway through a two-line row.
        const int offset = panel_of(child(news, NEWS_ID_LIST))->scroll_y;
        for (Control *row : news_panel_state(news)->rows) plan.top_row_whole = plan.top_row_whole || row->y == offset;
    }
};

class RefusalsLayoutEndToEnd : public galaxy_road::Road {
protected:
    RefusalsLayoutEndToEnd() : Road(REFUSALS_ROAD) {}
};

TEST_F(RefusalsLayoutEndToEnd, AnAssignedCommanderARedirectOntoTheSameSectorAndAScrolledNewsList) {
    const std::string save_home = dir + "/save";
    const std::string save = first_save(save_home, 0);   // no automatic passing
    RefusalsPlan plan;
    // Up to ten seeds, stopping at the first whose probe assigned an officer. A failed ASSERT
    // inside the probe's steps stops the test here.
    for (uint32_t seed = 20261208; seed < 20261208 + 10 && plan.assigned.empty(); ++seed) {
        if (!RefusalsGame().make(save, seed)) continue;
        plan = RefusalsProbe().walk(save_home, save);
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_FALSE(plan.assigned.empty()) << "a seed whose steps the probe walked";
    EXPECT_TRUE(plan.same_layout) << "the probe's panel after the assignment stands as opened afresh";
    // Must match the probe's prompt words exactly.
    EXPECT_EQ(plan.refusal, "Already on course there");
    EXPECT_TRUE(plan.top_row_whole) << "the probe's news list stands on a whole row";
    const galaxy_road::ScreenProbe::LoadSpots load = galaxy_road::ScreenProbe().title_load(save_home);
    ASSERT_TRUE(load.row.ok() && load.load.ok() && load.yes.ok());

    GameWindow game(display, dir, save_home);
    start(game, "refusals_layout.log");
    ASSERT_TRUE(galaxy_road::load_from_title(game, load)) << game.log();
    // map covers the star map between the bars; prompt_bar is the bottom-right strip where the
    // destination prompt shows its words.
    const ScreenBox map{0, 40, 1024, 700}, prompt_bar{700, 680, 1024, 768};
    // The ship panel's box, taken from the probe's position and size.
    const ScreenBox ship_panel{plan.panel_at.x, plan.panel_at.y, plan.panel_at.x + plan.panel_w,
                               plan.panel_at.y + plan.panel_h};
    game.shot(REFUSALS_ROAD, "00_star_map");

    game.step(REFUSALS_ROAD, "the ship without a commander");
    game.click_for(plan.home.x, plan.home.y, "the home sector's panel", map, 2000, 30);
    game.click_for(plan.row.x, plan.row.y, "the ship's panel", map, 2000, 30);
    game.shot(REFUSALS_ROAD, "01_no_commander");
    game.click_for(plan.commander.x, plan.commander.y, "the Assign Officer dialog", map, 2000, 30);
    game.shot(REFUSALS_ROAD, "02_assign_officer");
    game.step(REFUSALS_ROAD, plan.assigned + " picked");
    game.click_for(plan.candidate.x, plan.candidate.y, "the dialog gone", map, 2000, 30);
    // Kept for the comparison with the reopened panel below.
    const DecodedPng assigned = game.resting();
    game.keep_look(REFUSALS_ROAD, "03_after_assignment");
    game.step(REFUSALS_ROAD, "the same panel opened afresh");
    game.key_for("Escape", "the ship's panel closed", map, 2000, 30);
    game.click_for(plan.row.x, plan.row.y, "the ship's panel again", map, 2000, 30);
    const DecodedPng fresh = game.resting();
    game.keep_look(REFUSALS_ROAD, "04_opened_afresh");
    // Only the commander row's pulsing frame and the hull's tints may differ between the two.
    EXPECT_LT(pixels_changed(assigned, fresh, ship_panel), plan.panel_w * plan.panel_h / 20)
        << "the panel after the assignment stands as opened afresh";
    // The first Escape closes the ship's panel and the second the sector's.
    game.key_for("Escape", "the ship's panel closed", map, 300, 30);
    game.key_for("Escape", "the sector's panel closed", map, 300, 30);

    game.step(REFUSALS_ROAD, "Redirect onto the sector the fleet is bound for");
    game.click_for(plan.fleet.x, plan.fleet.y, "the fleet's panel", map, 1000, 30);
    // The prompt as first shown, before the refused pick, to compare with what comes after.
    const DecodedPng picking = game.click_for(plan.redirect.x, plan.redirect.y, "the destination prompt", prompt_bar, 200, 30);
    game.shot(REFUSALS_ROAD, "05_redirect_prompt");
    game.click(plan.bound.x, plan.bound.y);
    const DecodedPng refused = game.resting();
    game.keep_look(REFUSALS_ROAD, "06_redirect_refused");
    // The bar's words change to give the reason.
    EXPECT_GT(pixels_changed(picking, refused, prompt_bar), 100) << "the bar says why";
    game.key_for("Escape", "the pick given up", prompt_bar, 200, 30);

    game.step(REFUSALS_ROAD, "the news list one row up");
    game.key("6");
    const DecodedPng news = game.resting();
    game.keep_look(REFUSALS_ROAD, "07_news");
    game.click(plan.news_up.x, plan.news_up.y);
    const DecodedPng scrolled = game.resting();
    game.keep_look(REFUSALS_ROAD, "08_news_scrolled");
    // The area compared is where the news list is drawn on the screen.
    EXPECT_GT(pixels_changed(news, scrolled, 0, 560, 330, 740), 200) << "the list moved";
    finish(game);
}

}  // namespace
