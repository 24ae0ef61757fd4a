// The ship stat rows over a real seeded new game: the UI player's piloted starting ship and a
// pilotless one built from its first design, given an officer through the model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../screens/galaxy/panels_test_support.h"
#include "game/officer.h"
#include "game/orders.h"
#include "ui/image_control.h"
#include "ui/text_block.h"
#include "ui/text_label.h"
#include "ui/value_bar.h"
#include "views/ship_stat_rows.h"
#include "world/site.h"

namespace {

// The four icon kinds the rows draw. SetUp loads the images of each one and TearDown frees them,
// so every row's icon control has images in each test.
constexpr int STAT_IMAGE_TYPES[] = {IMAGE_ACTION_POINTS, IMAGE_ARMOUR, IMAGE_CREW, IMAGE_MOVEMENT};
// Asks for every row. Tests that pass only armour and crew check that the rows left out are never
// created.
constexpr uint32_t ALL_ROWS = SHIP_STAT_ARMOR | SHIP_STAT_CREW | SHIP_STAT_MP | SHIP_STAT_AP;

// Fixture over a seeded new game from PanelsGame. It holds two of the UI player's ships at home,
// one with a pilot and one without, and keeps every panel a test builds alive until TearDown.
class ShipStatRows : public galaxy_test::PanelsGame {
protected:
    // piloted is the first ship found and must have a pilot_id. bare is the second and must have
    // none. SetUp checks both before any test runs.
    Ship *piloted = nullptr, *bare = nullptr;
    // Each built panel gets an extra reference here so it outlives the test body. TearDown
    // releases them all.
    std::vector<Control *> held;

    void SetUp() override {
        PanelsGame::SetUp();
        // A failed load stops SetUp at once, and the streamed value names which image type failed.
        for (int type : STAT_IMAGE_TYPES) ASSERT_EQ(image_control_load_type(type), RES_OK) << type;
        Sector *home = nullptr;
        // Every test relies on both ships, so fewer than two found at home fails SetUp here.
        std::vector<Ship *> ours = ui_ships_at_home(2, &home);
        ASSERT_EQ(ours.size(), 2u);
        piloted = ours[0];
        bare = ours[1];
        ASSERT_TRUE(piloted->pilot_id && !bare->pilot_id);
        ship_set_crew(bare, 0);   // commissioned with a full crew; here it stands with neither officer nor crew
    }
    void TearDown() override {
        // Panels are released before the image types are freed and before PanelsGame tears the
        // game down, because their rows point at those images and ships.
        for (Control *c : held) control_release(c);
        for (int type : STAT_IMAGE_TYPES) image_control_free_type(type);
        PanelsGame::TearDown();
    }
    // Makes an empty panel, takes a held reference to it, and fills it with the rows chosen by
    // flags, using the ship's own hull flags.
    Control *build(Ship *ship, uint32_t flags) {
        Control *panel = panel_create_empty();
        held.push_back(control_addref(panel));
        ship_stat_rows_build(panel, ship, ship->hull_flags, flags);
        return panel;
    }
    // First finds the row by its row id inside the panel, then the row's bar by SHIP_STAT_BAR
    // inside that row.
    static Control *bar(Control *panel, int row) { return panel_find_child(panel_find_child(panel, row), SHIP_STAT_BAR); }
    static const ValueBar *bar_of(Control *panel, int row) { return value_bar_of(bar(panel, row)); }
    // Returns "(none)" when the bar has no BAR_CAPTION flag or is absent. This lets a test tell
    // "no caption" apart from an empty caption.
    static std::string caption(Control *panel, int row) {
        const ValueBar *v = bar_of(panel, row);
        return v && (v->flags & BAR_CAPTION) ? v->caption : std::string("(none)");
    }
    // True when the row's icon image has IMG_GREY set. The tests treat this as the sign of an
    // inactive crew icon on a ship without a commander.
    static bool grey(Control *panel, int row) {
        return image_of(panel_find_child(panel_find_child(panel, row), SHIP_STAT_ICON))->options & IMG_GREY;
    }
    // The hover popup's text of a row, its wrapped lines joined; "" when no popup opened.
    std::string hint_text(Control *panel, int row, const char *screenshot = nullptr) {
        // Hovers 4 pixels inside the row's top-left corner in screen coordinates, so the row
        // itself gets the mouse.
        int x = 0, y = 0;
        control_get_screen_position(panel_find_child(panel, row), &x, &y);
        ui_test::mouse_at(x + 4, y + 4);
        frames(30);   // past the 475 ms the row waits for
        // When no popup opened, tile is null and the loop below runs over an empty vector, giving
        // "".
        Control *popup = find(CONTROL_ID_POPUP);
        Control *tile = popup ? panel_find_child(popup, SHIP_STAT_HINT_TEXT) : nullptr;
        std::string text;
        // Only children tagged as text block labels that have a label count. Their texts are
        // joined with single spaces, so wrapped lines read as one sentence.
        for (Control *c : tile ? panel_of(tile)->children.items : std::vector<Control *>{})
            if (c && c->tag == TEXT_BLOCK_LABEL_TAG && text_label_of(c))
                text += (text.empty() ? "" : " ") + std::string(text_label_of(c)->text);
        if (screenshot) driver.save_screen(screenshot);   // for review
        // Moves the mouse well away from the panels and runs two frames so the popup closes before
        // the next hover.
        ui_test::mouse_at(2, 760);
        frames(2);
        return text;
    }
    // The home starbase filled so that only `room` of the crew still fits.
    Site *starbase_with_room(int32_t room) {
        Site *base = sector_find_site_of_kind(sector_find(piloted->sector_id), SITE_STARBASE);
        // Adds crew_capacity - room - crew, which leaves exactly room free. For example, capacity
        // 500, crew 100 and room 60 add 340, giving 440 aboard and 60 free. A null base is
        // returned for the caller to check.
        if (base) site_add_crew(base, base->params.crew_capacity - room - base->crew);
        return base;
    }
    Officer *new_officer() {
        // A freshly hired officer with fixed name and commander rank, ready to be made a ship's
        // pilot.
        Officer *o = player_hire_officer(game->ui_player, true, nullptr);
        o->name = "Tamsin Orr";
        o->rank = RANK_COMMANDER;
        return o;
    }
};

TEST_F(ShipStatRows, CaptionsShowValueOfMaximumTheValueAloneAboveItAndNothingWithoutCommander) {
    Control *panel = build(piloted, ALL_ROWS);
    // When the crew fits, the caption is "crew/max_crew".
    EXPECT_EQ(caption(panel, SHIP_STAT_ROW_CREW), std::to_string(piloted->crew) + "/" + std::to_string(piloted->max_crew));
    EXPECT_EQ(caption(panel, SHIP_STAT_ROW_ARMOR),
              std::to_string(piloted->armour) + "/" + std::to_string(piloted->max_armour));
    EXPECT_EQ(bar_of(panel, SHIP_STAT_ROW_AP)->max, piloted->max_ap);
    EXPECT_FALSE(grey(panel, SHIP_STAT_ROW_CREW));

    // More crew aboard than the hull holds: a full bar captioned with the count alone.
    piloted->crew = piloted->max_crew + 35;
    // The same panel is built again rather than a new one. With crew at max_crew + 35, the caption
    // becomes the count alone and the bar is pinned at its maximum.
    ship_stat_rows_build(panel, piloted, piloted->hull_flags, ALL_ROWS);
    EXPECT_EQ(caption(panel, SHIP_STAT_ROW_CREW), std::to_string(piloted->crew));
    EXPECT_EQ(bar_of(panel, SHIP_STAT_ROW_CREW)->value, bar_of(panel, SHIP_STAT_ROW_CREW)->max);

    // bare has neither pilot nor crew, so the crew bar has no caption and shows 0 of a maximum of
    // 1, not 0 of 0.
    Control *empty = build(bare, ALL_ROWS);
    EXPECT_EQ(caption(empty, SHIP_STAT_ROW_CREW), "(none)");
    EXPECT_EQ(bar_of(empty, SHIP_STAT_ROW_CREW)->max, 1);
    EXPECT_EQ(bar_of(empty, SHIP_STAT_ROW_CREW)->value, 0);
    EXPECT_TRUE(grey(empty, SHIP_STAT_ROW_CREW)) << "no commander: the crew icon is inactive";
}

TEST_F(ShipStatRows, AShipGivenItsFirstCommanderShowsItsRealCrewAtOnce) {
    Control *panel = build(bare, ALL_ROWS);
    // The panel goes on screen and the new controls are flushed before any refresh or frame runs
    // on it.
    ui_test::add_top(panel, 300, 200, 50);
    game_flush_new_controls(game);
    // The commander is set before the crew, and only a refresh follows. The test therefore checks
    // that refresh alone takes up the new maximum.
    ship_set_pilot(bare, new_officer());
    ship_set_crew(bare, bare->max_crew / 2);
    ASSERT_GT(bare->crew, 1);
    ship_stat_rows_refresh(panel);
    const ValueBar *crew = bar_of(panel, SHIP_STAT_ROW_CREW);
    EXPECT_EQ(crew->max, bare->max_crew) << "the maximum comes with the commander";
    EXPECT_EQ(crew->value, bare->crew) << "set with it, not gliding within the old maximum of 1";
    EXPECT_EQ(caption(panel, SHIP_STAT_ROW_CREW), std::to_string(bare->crew) + "/" + std::to_string(bare->max_crew));
    EXPECT_FALSE(grey(panel, SHIP_STAT_ROW_CREW));

    // The commander leaves and takes the whole crew along: the bar runs down to empty and the icon
    // goes inactive again.
    ship_set_crew(bare, 0);
    ship_set_pilot(bare, nullptr);
    ship_stat_rows_refresh(panel);
    frames(20);
    EXPECT_EQ(bar_of(panel, SHIP_STAT_ROW_CREW)->value, 0);
    EXPECT_TRUE(grey(panel, SHIP_STAT_ROW_CREW));
}

TEST_F(ShipStatRows, BarsGlideWithinTheirMaximumAndAreSetAtOnceWhenItChanges) {
    Control *panel = build(piloted, ALL_ROWS);
    ui_test::add_top(panel, 300, 200, 50);
    game_flush_new_controls(game);
    // Needs max_ap above 2 so that 1 is a real drop within the same maximum.
    ASSERT_GT(piloted->max_ap, 2);
    // The bar is set full and left to settle for 20 frames, so the glide below starts from max_ap.
    piloted->ap = piloted->max_ap;
    ship_stat_rows_refresh(panel);
    frames(20);
    piloted->ap = 1;
    ship_stat_rows_refresh(panel);
    EXPECT_TRUE(bar_of(panel, SHIP_STAT_ROW_AP)->flags & BAR_RUNNING) << "same maximum: the bar glides";
    frames(20);   // about 200 ms
    EXPECT_EQ(bar_of(panel, SHIP_STAT_ROW_AP)->value, 1);

    // Raising max_ap by 6 changes the bar's maximum, so the row sets the value at once with no
    // BAR_RUNNING.
    piloted->max_ap += 6;
    piloted->ap = piloted->max_ap;
    ship_stat_rows_refresh(panel);
    EXPECT_FALSE(bar_of(panel, SHIP_STAT_ROW_AP)->flags & BAR_RUNNING);
    EXPECT_EQ(bar_of(panel, SHIP_STAT_ROW_AP)->value, piloted->max_ap) << "a new maximum: set at once";

    // Armour drops by 5 within an unchanged maximum. After 20 frames of gliding, the bar shows the
    // new armour.
    ship_add_armour(piloted, -5);
    ship_stat_rows_refresh(panel);
    frames(20);
    EXPECT_EQ(bar_of(panel, SHIP_STAT_ROW_ARMOR)->value, piloted->armour);
}

TEST_F(ShipStatRows, RowsStandInTwoColumnsAndExplainThemselvesOnHover) {
    Control *two = build(piloted, SHIP_STAT_ARMOR | SHIP_STAT_CREW);
    Control *armour = panel_find_child(two, SHIP_STAT_ROW_ARMOR), *crew = panel_find_child(two, SHIP_STAT_ROW_CREW);
    EXPECT_EQ(panel_find_child(two, SHIP_STAT_ROW_AP), nullptr);
    // Two rows share one column, crew below armour without overlap, and the panel is as wide as
    // the wider row.
    EXPECT_EQ(armour->x, crew->x) << "two rows: one column";
    EXPECT_GT(crew->y, armour->y + armour->h - 1);
    EXPECT_EQ(two->w, std::max(armour->w, crew->w));

    Control *four = build(piloted, ALL_ROWS);
    Control *mp = panel_find_child(four, SHIP_STAT_ROW_MP), *ap = panel_find_child(four, SHIP_STAT_ROW_AP);
    // With four rows, movement heads a second column at y 0, at least 16 pixels right of the
    // armour row, with AP below it.
    EXPECT_EQ(mp->y, 0);
    EXPECT_EQ(ap->x, mp->x);
    EXPECT_GE(mp->x, panel_find_child(four, SHIP_STAT_ROW_ARMOR)->w + 16);
    EXPECT_GT(ap->y, mp->y);
    EXPECT_EQ(bar(four, SHIP_STAT_ROW_AP)->x, bar(four, SHIP_STAT_ROW_ARMOR)->x) << "the bars start together";
    EXPECT_EQ(bar(four, SHIP_STAT_ROW_AP)->w, 96);
    ui_test::add_top(four, 300, 200, 50);
    game_flush_new_controls(game);
    frames(2);
    driver.save_screen("ship_stat_rows.png");   // for review

    int x = 0, y = 0;
    // The same hover as hint_text, but this test checks the popup's title and text tile directly.
    control_get_screen_position(panel_find_child(four, SHIP_STAT_ROW_CREW), &x, &y);
    ui_test::mouse_at(x + 4, y + 4);
    frames(30);   // past the 475 ms the row waits for
    Control *popup = find(CONTROL_ID_POPUP);
    ASSERT_NE(popup, nullptr);
    EXPECT_STREQ(text_label_of(panel_find_child(popup, SHIP_STAT_HINT_TITLE))->text, "Crew");
    ASSERT_NE(panel_find_child(popup, SHIP_STAT_HINT_TEXT), nullptr);
    ui_test::mouse_at(2, 760);
    frames(2);
    EXPECT_EQ(find(CONTROL_ID_POPUP), nullptr) << "leaving the row closes its popup";
}

// A pilot posted to its starbase takes the crew along only as far as the starbase has room; the
// rest stays aboard the ship it left, and is shown there.
TEST_F(ShipStatRows, CrewLeftAboardWithoutCommanderShowsOnTheBarAndItsPopupSaysItCannotServe) {
    // The ship needs more than 40 crew so that exactly 40 can be left behind.
    ASSERT_GT(piloted->crew, 40);
    const int32_t crew = piloted->crew;
    Control *panel = build(piloted, ALL_ROWS);
    ui_test::add_top(panel, 300, 200, 50);
    game_flush_new_controls(game);
    // The base only has room for crew - 40, so the posting takes as many as fit and leaves 40
    // aboard. For example, 120 crew and room for 80 leave 40.
    Site *base = starbase_with_room(crew - 40);
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(order_post_officer(game->ui_player, piloted->pilot, base, false), RES_OK);
    ASSERT_EQ(piloted->pilot_id, 0u);
    ASSERT_EQ(piloted->crew, 40);

    // Refresh is checked first on the live bar, then a fresh build on the same panel must show the
    // same 40.
    ship_stat_rows_refresh(panel);
    frames(20);
    EXPECT_EQ(bar_of(panel, SHIP_STAT_ROW_CREW)->value, 40) << "the crew stays on the bar as it leaves its officer";
    EXPECT_TRUE(grey(panel, SHIP_STAT_ROW_CREW)) << "without commander the crew icon is inactive";

    ship_stat_rows_build(panel, piloted, piloted->hull_flags, ALL_ROWS);
    EXPECT_EQ(bar_of(panel, SHIP_STAT_ROW_CREW)->value, 40);
    EXPECT_EQ(caption(panel, SHIP_STAT_ROW_CREW), "40/" + std::to_string(piloted->max_crew));
    EXPECT_TRUE(grey(panel, SHIP_STAT_ROW_CREW));
    frames(2);
    // The popup must state that the 40 cannot serve. It must leave out the general rule and begin
    // with the crew description; rfind from 0 tests that prefix.
    const std::string text = hint_text(panel, SHIP_STAT_ROW_CREW, "ship_stat_rows_crew_without_officer.png");
    EXPECT_NE(text.find("40 crew aboard; they cannot serve until an officer commands the ship."), std::string::npos)
        << text;
    EXPECT_EQ(text.find("cannot carry crew"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("The number of crew on board the ship", 0), 0u) << text;
}

TEST_F(ShipStatRows, AShipWithNeitherCommanderNorCrewKeepsTheRuleOfItsPopup) {
    ASSERT_EQ(bare->crew, 0);
    Control *panel = build(bare, ALL_ROWS);
    ui_test::add_top(panel, 300, 200, 50);
    game_flush_new_controls(game);
    frames(2);
    // With no crew and no commander, the popup is the crew description followed by the rule,
    // joined by one space.
    EXPECT_EQ(hint_text(panel, SHIP_STAT_ROW_CREW),
              "The number of crew on board the ship, providing an increase to maximum AP of one for every 200 crew "
              "members. A ship cannot carry crew unless it is commanded by an officer.");

    Control *piloted_panel = build(piloted, ALL_ROWS);
    // The second panel gets its own placement so its crew row can be hovered separately from the
    // first.
    ui_test::add_top(piloted_panel, 300, 400, 50);
    game_flush_new_controls(game);
    frames(2);
    EXPECT_NE(hint_text(piloted_panel, SHIP_STAT_ROW_CREW).find("A ship cannot carry crew unless"), std::string::npos)
        << "a commanded ship's crew serves: the rule stands as it is";
}

}  // namespace
