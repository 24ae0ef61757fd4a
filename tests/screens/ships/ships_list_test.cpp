// The "Ships" list and its rows over a real seeded new game: the UI player's ships at home, one of
// them sent into deep space, a long list built from the first design, and the galaxy screen's '2'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../galaxy/panels_test_support.h"
#include "game/officer.h"
#include "ui/image_control.h"
#include "ui/panel_slots.h"
#include "ui/scroll.h"
#include "ui/text_label.h"
#include "ui/value_bar.h"
#include "screens/galaxy/galaxy_services.h"
#include "screens/galaxy/ship_commands.h"
#include "screens/ships/ships_list.h"
#include "views/commander_box.h"
#include "views/ship_stat_rows.h"
#include "world/factory.h"

namespace {

// Each image type here must load before any list or row is built, because SetUp asserts on every
// load; TearDown frees exactly the same set, so the array is the single place to add a type the
// rows start using.
constexpr int LIST_IMAGE_TYPES[] = {IMAGE_ARMOUR, IMAGE_CREW, IMAGE_RANK_FIRST, IMAGE_RANK_FIRST + 1,
                                    IMAGE_RANK_FIRST + 2, IMAGE_RANK_FIRST + 3, IMAGE_RANK_FIRST + 4,
                                    IMAGE_RANK_LAST, IMAGE_ARROW_UP, IMAGE_ARROW_DOWN, IMAGE_CADET,
                                    IMAGE_NO_COMMANDER};

// Written only by on_select, which is plugged into SHIPS_LIST_SLOT_SELECT. SetUp zeroes both, so a
// count never carries over from an earlier test.
Control *g_selected_from = nullptr;
int g_selects = 0;
void on_select(Control *list) {
    g_selected_from = list;
    ++g_selects;
}

// Runs on the seeded game from PanelsGame. Every panel or row a test builds is addref'd into held,
// so it lives until TearDown releases it.
class ShipsList : public galaxy_test::PanelsGame {
protected:
    Sector *home = nullptr;
    // Each entry carries one reference taken with control_addref, and TearDown releases each entry
    // once.
    std::vector<Control *> held;

    void SetUp() override {
        PanelsGame::SetUp();
        for (int type : LIST_IMAGE_TYPES) ASSERT_EQ(image_control_load_type(type), RES_OK) << type;
        // Acquires the frames group for every factory and resolves the loads before any row is
        // built, because a row's picture reads ships[i]->frames[icon_frame].
        factory_acquire_group_all(FACTORY_GROUP_FRAMES);
        ASSERT_EQ(factory_resolve_load_groups(), RES_OK);
        g_selected_from = nullptr;
        g_selects = 0;
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: controls are released first, then image
        // types and factory groups are freed, and last the base game is torn down.
        for (Control *c : held) control_release(c);
        for (int type : LIST_IMAGE_TYPES) image_control_free_type(type);
        factory_release_all_groups(FACTORY_GROUP_FRAMES);
        PanelsGame::TearDown();
    }
    // The ship list given to ships_list_build is local and ends on return. The list keeps its own
    // reference to each ship, as the refcount checks in the second test show. The list is then put
    // on top of the screen and flushed so that clicks and frames reach it.
    Control *build(const std::vector<Ship *> &ships) {
        List<GameObject> given;
        for (Ship *s : ships) list_append(&given, s);
        Control *panel = panel_create_empty();
        held.push_back(control_addref(panel));
        ships_list_build(panel, &given);
        ui_test::add_top(panel, 4, 40, 50);
        game_flush_new_controls(game);
        return panel;
    }
    // Has no bounds check, so callers first assert the row count. Rows sit in the list state in
    // the order the ships were given.
    static Control *row(Control *list, int i) { return ships_list_state(list)->rows.items[size_t(i)]; }
    // Yields nullptr when the child is missing, or when text_label_of finds no label on it.
    // EXPECT_STREQ then reports a failure rather than the test crashing.
    static const char *text(Control *row, int id) {
        const TextLabel *t = text_label_of(panel_find_child(row, id));
        return t ? t->text : nullptr;
    }
};

// The empty message is compared with its trailing spaces. No rows, no scroll bar and no selection
// are the rules for an empty list.
TEST_F(ShipsList, AnEmptyListSaysSoAndHasNoScrollBar) {
    Control *list = build({});
    EXPECT_STREQ(text(list, SHIPS_LIST_ID_TITLE), "Ships");
    EXPECT_STREQ(text(list, SHIPS_LIST_ID_EMPTY), "No ships in service    ");
    EXPECT_EQ(list_count(&ships_list_state(list)->rows), 0);
    EXPECT_EQ(panel_find_child(list, SHIPS_LIST_ID_SCROLL), nullptr);
    EXPECT_EQ(ships_list_get_selected(list), nullptr);
}

TEST_F(ShipsList, RowsShowWhereEachShipIsAndAClickHandsItsShipToTheScreen) {
    // Fills home with the ships' sector. The assert below relies on the first ship having a
    // commander and the second having none.
    std::vector<Ship *> ships = ui_ships_at_home(3, &home);
    ASSERT_EQ(ships.size(), 3u);
    ASSERT_TRUE(ships[0]->pilot_id && !ships[1]->pilot_id);
    // A ship with no sector makes its row read "Deep space" instead of "<name> sector".
    ship_set_sector(ships[2], nullptr);   // off into deep space
    // The count is taken before the build, so the +1 below is exactly the list's own reference to
    // ship 1.
    const int32_t refs = ships[1]->refcount;
    ship_set_crew(ships[1], 0);   // neither commander nor crew: no crew row
    Control *list = build(ships);
    panel_set_slot(list, SHIPS_LIST_SLOT_SELECT, on_select);
    ShipsListState *s = ships_list_state(list);
    ASSERT_EQ(list_count(&s->rows), 3);
    EXPECT_EQ(ships[1]->refcount, refs + 1);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(text(row(list, i), SHIP_ROW_ID_NAME), object_get_name(ships[size_t(i)]));
    // The location text is the sector's name followed by " sector".
    EXPECT_EQ(std::string(text(row(list, 0), SHIP_ROW_ID_LOCATION)), std::string(object_get_name(home)) + " sector");
    EXPECT_STREQ(text(row(list, 2), SHIP_ROW_ID_LOCATION), "Deep space");
    EXPECT_EQ(image_of(panel_find_child(row(list, 0), SHIP_ROW_ID_PICTURE))->sprite,
              ships[0]->frames[ships[0]->icon_frame]) << "rows show the hull's list icon";

    // The commander's rank and crew show only for a ship that has one.
    EXPECT_EQ(image_of(panel_find_child(row(list, 0), SHIP_ROW_ID_RANK))->image_type, IMAGE_RANK_FIRST + ships[0]->pilot->rank - 1);
    // The crew bar's maximum is the hull's max_crew, not the crew aboard.
    EXPECT_EQ(value_bar_of(panel_find_child(row(list, 0), SHIP_ROW_ID_CREW_BAR))->max, ships[0]->max_crew);
    // Ship 1 has no commander and its crew is zero, so all three crew-pair children are left out
    // of its row rather than hidden.
    for (int id : {SHIP_ROW_ID_RANK, SHIP_ROW_ID_CREW_ICON, SHIP_ROW_ID_CREW_BAR})
        EXPECT_EQ(panel_find_child(row(list, 1), id), nullptr) << id;

    // Aligned columns: names start together, the bars' icons too, every row one width.
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(panel_find_child(row(list, i), SHIP_ROW_ID_NAME)->x, panel_find_child(row(list, 0), SHIP_ROW_ID_NAME)->x);
        EXPECT_EQ(panel_find_child(row(list, i), SHIP_ROW_ID_ARMOUR_ICON)->x,
                  panel_find_child(row(list, 0), SHIP_ROW_ID_ARMOUR_ICON)->x);
        EXPECT_EQ(row(list, i)->w, row(list, 0)->w);
        // Rows stack with a 6-pixel gap. For example, a first row at y 0 with height 40 puts the
        // next row at 46.
        EXPECT_EQ(row(list, i)->y, row(list, i - 1)->y + row(list, i - 1)->h + 6);
    }
    // Waits until the rows' entry animation is over, so the screenshot shows them settled.
    frames(30);   // the rows' entry frames are gone
    driver.save_screen("ships_list.png");   // for review

    EXPECT_EQ(s->selected, -1) << "nothing picked before a click";
    // The click calls the select slot once, with the list itself as the argument, and the list
    // reports row 2's ship, the one in deep space.
    ui_test::click_control(row(list, 2));
    EXPECT_EQ(g_selects, 1);
    EXPECT_EQ(g_selected_from, list);
    EXPECT_EQ(ships_list_get_selected(list), ships[2]);

    List<GameObject> none;
    // Rebuilding in place with nothing releases every ship the old rows held, so the refcount
    // returns to its value before the first build.
    ships_list_build(list, &none);
    EXPECT_EQ(ships[1]->refcount, refs) << "a rebuilt list lets go of the ships it held";
}

// Sixteen ships overflow the list. Its height is capped at SHIPS_LIST_MAX_HEIGHT, the content area
// ends one pixel above that, and the bar sits flush with the right edge.
TEST_F(ShipsList, ALongListIsCutAt530PixelsAndScrollsInStepsOf96) {
    std::vector<Ship *> ships = ui_ships_at_home(16, &home);
    ASSERT_EQ(ships.size(), 16u);
    Control *list = build(ships);
    Control *bar = panel_find_child(list, SHIPS_LIST_ID_SCROLL);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(list->h, SHIPS_LIST_MAX_HEIGHT);
    Control *content = panel_find_child(list, SHIPS_LIST_ID_CONTENT);
    const ShipsListState *s = ships_list_state(list);
    EXPECT_EQ(content->y + content->h, SHIPS_LIST_MAX_HEIGHT - 1);
    EXPECT_GT(s->content_height, content->h);
    EXPECT_EQ(bar->x, list->w - bar->w);

    int pos = 0, range = 0;
    scroll_bar_get(bar, &pos, &range);
    // The range must be above 96, or the first step would be clamped and not land on 96.
    ASSERT_GT(range, 96);
    ui_test::click_control(panel_find_child(bar, SCROLL_FAR_ARROW_ID));
    scroll_bar_get(bar, &pos, &range);
    EXPECT_EQ(pos, 96);
    // The content offset follows the bar proportionally, using integer division. For example, with
    // 1200 pixels of overflow and a range of 600, pos 96 gives a scroll_y of 1200*96/600 = 192.
    EXPECT_EQ(panel_of(content)->scroll_y, (s->content_height - content->h) * 96 / range);
    // Twenty more steps ask for 21*96 = 2016. Position clamps at range, and scroll_y clamps at the
    // full overflow.
    for (int i = 0; i < 20; ++i) ui_test::click_control(panel_find_child(bar, SCROLL_FAR_ARROW_ID));
    scroll_bar_get(bar, &pos, &range);
    EXPECT_EQ(pos, range) << "held at the end";
    EXPECT_EQ(panel_of(content)->scroll_y, s->content_height - content->h) << "the last row in view";
    ui_test::click_control(panel_find_child(bar, SCROLL_NEAR_ARROW_ID));
    scroll_bar_get(bar, &pos, &range);
    EXPECT_EQ(pos, range - 96);
    // The wheel notch is queued first. The row's on_wheel handler then passes it on to the list,
    // and the move is applied on the next tick: up 24 per notch.
    ui_test::wheel(-1);   // a notch up over a row
    ASSERT_NE(row(list, 15)->on_wheel, nullptr);
    row(list, 15)->on_wheel(row(list, 15));
    ui_test::next_tick();
    scroll_bar_get(bar, &pos, &range);
    EXPECT_EQ(pos, range - 96 - 24);
}

TEST_F(ShipsList, ARowRefreshFollowsItsShipsNewCommanderAndLostArmour) {
    std::vector<Ship *> ships = ui_ships_at_home(2, &home);
    ASSERT_EQ(ships.size(), 2u);
    Ship *bare = ships[1];
    ship_set_crew(bare, 0);   // neither commander nor crew: no crew row
    Control *list = build(ships);
    Control *r = row(list, 1);
    ASSERT_EQ(panel_find_child(r, SHIP_ROW_ID_CREW_BAR), nullptr);

    // A captain owned by the UI player. The retain and release around player_add_officer keep the
    // officer alive while it is handed over.
    Officer *o = officer_create();
    o->id = game_next_id(game);
    o->name = "Wen Saltash";
    o->rank = RANK_CAPTAIN;
    o->owner_id = game->ui_player_id;
    officer_retain(o);
    player_add_officer(game->ui_player, o);
    officer_release(o);
    ship_set_pilot(bare, o);
    ship_set_crew(bare, bare->max_crew / 3);
    ship_add_armour(bare, -7);
    // Refreshes every row in place, so r, fetched before the change, still points at ship 1's row
    // afterwards.
    ships_list_refresh_rows(list);
    frames(15);
    const ValueBar *crew = value_bar_of(panel_find_child(r, SHIP_ROW_ID_CREW_BAR));
    ASSERT_NE(crew, nullptr) << "a commander brings the crew pair";
    EXPECT_EQ(crew->value, bare->crew);
    EXPECT_EQ(crew->max, bare->max_crew);
    // By the rank-minus-one offset checked in the second test, IMAGE_RANK_FIRST + 2 means the
    // captain's rank value is 3.
    EXPECT_EQ(image_of(panel_find_child(r, SHIP_ROW_ID_RANK))->image_type, IMAGE_RANK_FIRST + 2);
    EXPECT_EQ(value_bar_of(panel_find_child(r, SHIP_ROW_ID_ARMOUR_BAR))->value, bare->armour);

    // The commander goes and leaves the crew aboard: the rank goes, the crew stays by a greyed
    // icon, as the ship's own panel shows it; the last of the crew gone, the pair goes too.
    ship_set_pilot(bare, nullptr);
    // Refreshes just this one row. The crew pair stays while crew is aboard even with no
    // commander, and its icon turns grey.
    ship_row_refresh(r);
    frames(15);
    EXPECT_EQ(panel_find_child(r, SHIP_ROW_ID_RANK), nullptr) << "gone with the commander";
    ASSERT_NE(value_bar_of(panel_find_child(r, SHIP_ROW_ID_CREW_BAR)), nullptr) << "the crew left aboard";
    EXPECT_EQ(value_bar_of(panel_find_child(r, SHIP_ROW_ID_CREW_BAR))->value, bare->crew);
    EXPECT_EQ(image_of(panel_find_child(r, SHIP_ROW_ID_CREW_ICON))->grey, SHIP_STAT_INACTIVE_GREY);
    // With no commander and no crew, the whole crew pair leaves the row.
    ship_set_crew(bare, 0);
    ship_row_refresh(r);
    frames(15);
    for (int id : {SHIP_ROW_ID_RANK, SHIP_ROW_ID_CREW_ICON, SHIP_ROW_ID_CREW_BAR})
        EXPECT_EQ(panel_find_child(r, id), nullptr) << "gone with the last of the crew: " << id;
}

TEST_F(ShipsList, ARowWithACommanderBoxIsTallerAndNotClickable) {
    std::vector<Ship *> ships = ui_ships_at_home(1, &home);
    ASSERT_EQ(ships.size(), 1u);
    // A standalone row with a commander box. It is held by the fixture, because no list owns it.
    Control *boxed = ship_row_create(ships[0], SHIP_ROW_COMMANDER | SHIP_ROW_TINTED);
    held.push_back(control_addref(boxed));
    Control *box = panel_find_child(boxed, SHIP_ROW_ID_COMMANDER);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(text_label_of(panel_find_child(box, COMMANDER_BOX_ID_NAME))->text, ships[0]->pilot->name.c_str());
    // At least 52 pixels tall to fit the box. Such a row is disabled and has no click handler, so
    // it cannot be picked.
    EXPECT_GE(boxed->h, 52);
    EXPECT_FALSE(control_is_enabled(boxed));
    EXPECT_EQ(boxed->on_click, nullptr);
}

// The road: '2' on the galaxy screen lists the UI player's ships; a click opens the ship's panel
// beside the list.
TEST_F(ShipsList, TwoOnTheGalaxyScreenListsThePlayersShipsAndAPickOpensOne) {
    std::vector<Ship *> ships = ui_ships_at_home(2, &home);
    ASSERT_EQ(ships.size(), 2u);
    // The '2' key fills the galaxy screen's GALAXY_LIST_SHIPS side panel with the ships list.
    press('2');
    Control *list = galaxy_test::screen()->side_panels[GALAXY_LIST_SHIPS];
    ShipsListState *s = ships_list_state(list);
    ASSERT_NE(s, nullptr);
    int own = 0;
    // Counts every ship object the UI player owns, not only the two made above, because the list
    // shows all of them.
    for (GameObject *o : game->ui_player->objects.items) own += o->kind == OBJECT_SHIP;
    EXPECT_EQ(list_count(&s->ships), own);
    frames(20);
    ui_test::click_control(row(list, 0));
    EXPECT_EQ(s->selected, 0);
    // Exactly one playing of sound 6 is running after the pick.
    EXPECT_EQ(playing(6), 1) << "the pick's sound";
}

// A ship scrapped from its panel, and a constructor dismantled into a starbase, leave the list
// shown beside: their rows go, the others stay, and a pick still reaches the screen.
TEST_F(ShipsList, AShipScrappedOrConsumedLeavesTheListShown) {
    std::vector<Ship *> ships = ui_ships_at_home(3, &home);
    ASSERT_EQ(ships.size(), 3u);
    press('2');
    Control *list = galaxy_test::screen()->side_panels[GALAXY_LIST_SHIPS];
    ASSERT_NE(ships_list_state(list), nullptr);
    // Both values are taken before any change. The select slot must survive the list being rebuilt
    // when a ship leaves.
    const int before = list_count(&ships_list_state(list)->ships);
    const ControlFn select = ships_list_state(list)->slot[SHIPS_LIST_SLOT_SELECT];
    ASSERT_NE(select, nullptr);

    Control *panel = galaxy_object_panel_open(GALAXY_PANEL_SHIP);
    galaxy_show_ship_panel(panel, ships[0], game->ui_player);
    game_flush_new_controls(game);
    // Scrapping from the ship panel removes that ship's row from the list beside it, leaving the
    // other ships and the select slot in place.
    galaxy_ship_on_scrap(panel);
    frames(5);
    ShipsListState *s = ships_list_state(list);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(list_count(&s->ships), before - 1);
    EXPECT_EQ(list_count(&s->rows), before - 1);
    // No listed object may still be flagged OBJ_DEAD after the rebuild.
    for (GameObject *listed : s->ships.items) EXPECT_FALSE(listed->flags & OBJ_DEAD) << object_get_name(listed);
    EXPECT_EQ(s->slot[SHIPS_LIST_SLOT_SELECT], select) << "a pick still opens the ship";

    Ship *mason = ships[1];
    mason->ship_flags |= SHIP_FLAG_CONSTRUCTOR;
    Sector *empty = nullptr;
    // Picks the first sector with no owner, no starbase, no other owners and no defended site. The
    // !empty test keeps the first match while the loop runs on.
    for (GameObject *o : game->galaxy_map->objects.items)
        if (Sector *sector = sector_of(o); sector && sector->owner_id == 0 && sector->site_counts[SITE_STARBASE] == 0 &&
                                           sector_count_other_owners(sector, game->ui_player_id) == 0 &&
                                           !sector_has_defended_site(sector) && !empty)
            empty = sector;
    ASSERT_NE(empty, nullptr);
    ship_set_sector(mason, empty);
    panel = galaxy_object_panel_open(GALAXY_PANEL_SHIP);
    galaxy_show_ship_panel(panel, mason, game->ui_player);
    game_flush_new_controls(game);
    // The constructor is dismantled into a new starbase, so it is flagged dead and its row is
    // dropped, leaving two fewer rows than before.
    galaxy_ship_on_construct(panel);
    frames(5);
    ASSERT_TRUE(mason->flags & OBJ_DEAD) << "dismantled into the new starbase";
    s = ships_list_state(list);
    EXPECT_EQ(list_count(&s->rows), before - 2);
    frames(30);
    driver.save_screen("orders/ships_list_after_scrap.png");
}

}  // namespace

// The wheel over the bar moves the list 24 a notch, as over the rows, and stops at the top.
TEST_F(ShipsList, TheWheelOverTheScrollBarMovesTheList) {
    // Builds the same sixteen-ship list as the long-list test, so the scroll bar is present.
    std::vector<Ship *> ships = ui_ships_at_home(16, &home);
    Control *list = build(ships);
    Control *bar = panel_find_child(list, SHIPS_LIST_ID_SCROLL), *content = panel_find_child(list, SHIPS_LIST_ID_CONTENT);
    ASSERT_NE(bar, nullptr);
    int x = 0, y = 0, pos = 0, range = 0;
    // The pointer rests 2 pixels in and 40 pixels down the track, so each wheel event lands on the
    // bar and not on a row.
    control_get_screen_position(panel_find_child(bar, SCROLL_TRACK_ID), &x, &y);
    for (int notches : {2, 1, 0, -9}) {
        ui_test::mouse_at(x + 2, y + 40);
        ui_test::wheel(notches);
        frame();
        scroll_bar_get(bar, &pos, &range);
        // Notches add up at 24 each, with positive notches scrolling down: 2 gives 48, 1 more
        // gives 72, 0 leaves 72, and -9 would go to 72 - 216 but stops at the top, 0.
        EXPECT_EQ(pos, notches == 2 ? 48 : notches < 0 ? 0 : 72) << notches;
        EXPECT_EQ(panel_of(content)->scroll_y, (ships_list_state(list)->content_height - content->h) * pos / range);
    }
}
