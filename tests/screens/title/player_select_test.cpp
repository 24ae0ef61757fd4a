// The player selection dialog: which records it lists and how, the details column, scrolling, the
// selection, the name entry for a new player and what OK and Back hand over.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "support/screen_png.h"
#include "assetgen/output.h"
#include "game/player.h"
#include "screens/title/player_select_fixture.h"
#include "test_support.h"
#include "ui/scroll.h"
#include "ui/stat_rows.h"

namespace player_select_test {
namespace {

// Key codes passed to press.
constexpr int KEY_ENTER = 13, KEY_ESCAPE = 27;

// The name label of each row, in list order, so whole lists can be compared at once.
std::vector<std::string> row_names(PlayerSelectState *s) {
    std::vector<std::string> names;
    for (Control *row : s->rows->items) names.push_back(PlayerSelectTest::text_of(panel_find_child(row, PLAYER_SELECT_ROW_NAME_ID)));
    return names;
}

TEST_F(PlayerSelectTest, PickableRowsThenTheNoneRowThenGreyedRecordsOtherSlotsHold) {
    open(2, 0);   // slot 2 holds 6; slots 1 and 3 hold 2 and 7
    // Rows the slot may pick come first, then " (No player)" with its leading space, then records
    // held by other slots, greyed, at the end.
    EXPECT_EQ(row_names(state()),
              (std::vector<std::string>{"Vireo Armaments", "Brightline Mining Concern", "Cassander Research Institute",
                                        "Ironveil Security", "Talbot-Reyes Shipworks", "Obsidian Syndicate",
                                        " (No player)", "Halcyon Freight Combine", "Nova Frontier Company"}));
    // selected holds a row's value; here it is the row of slot 2's own record, which the details
    // below show as Ironveil Security.
    EXPECT_EQ(state()->selected, 3);
    int y = 6;
    for (Control *row : state()->rows->items) {   // 2 px apart from y 6, all as wide as the widest
        // With the first row at y 6, each next row starts at the previous y plus its height plus
        // 2.
        EXPECT_EQ(row->y, y);
        EXPECT_EQ(row->w, list_get(state()->rows, 0)->w);
        y += row->h + 2;
    }
    Control *held = row_named("Nova Frontier Company");
    // A row whose record another slot holds carries the value -1.
    EXPECT_EQ(value_of(held), -1);
    // Held rows draw their name in the dim colour 70, 70, 30.
    EXPECT_EQ(rgb(text_label_colour(panel_find_child(held, PLAYER_SELECT_ROW_NAME_ID))), (Rgb{70, 70, 30}));
    click(held);
    // Runs 300 so that any response to the click would have shown.
    run(300);
    EXPECT_EQ(state()->selected, 3) << "a greyed row takes no click";
    EXPECT_EQ(details_name(), "Ironveil Security");

    // In slot 3's own list the same record is the selection: white text on the lit green
    // background.
    open(3, 0);   // slot 3's own list
    held = row_named("Nova Frontier Company");
    EXPECT_EQ(value_of(held), state()->selected);
    EXPECT_EQ(rgb(text_label_colour(panel_find_child(held, PLAYER_SELECT_ROW_NAME_ID))), (Rgb{248, 248, 248}));
    EXPECT_EQ(background_of(held), (Rgb{5, 60, 5}));

    // The human list holds only human records and the create row; no computer records appear in
    // it.
    open(0, PLAYER_SELECT_HUMAN);
    EXPECT_EQ(row_names(state()), (std::vector<std::string>{"Commander", " (Create new player)"}));
}

TEST_F(PlayerSelectTest, DetailsShowTheSlotsRecordOrTheNoRecordTexts) {
    struct Case {
        int         slot, mode;
        SlotIds     ids;
        const char *name, *text;   // text null: none shown
        bool        stats;
    };
    const Case cases[] = {
        {1, 0, SHIPPED_SLOTS, "Halcyon Freight Combine", "Traders who shoot second", true},
        {0, PLAYER_SELECT_HUMAN, SHIPPED_SLOTS, "Commander", nullptr, true},
        {0, PLAYER_SELECT_HUMAN, {0, 2, 6, 7, 0}, "(New player)", nullptr, true},
        {4, 0, SHIPPED_SLOTS, "(No player)", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.slot, c.mode, c.ids);
        EXPECT_EQ(details_name(), c.name);
        Control *text = panel_find_child(details(), PLAYER_SELECT_TEXT_ID);
        EXPECT_EQ(text_of(text), c.text ? c.text : "");
        Control *stats = panel_find_child(details(), PLAYER_SELECT_STATS_ID);
        ASSERT_EQ(stats != nullptr, c.stats);
        // Rows 0, 7 and 8 of the statistics read "0", "$0" and "0 RP" for records with no games;
        // where there is no panel, an empty text is expected.
        const std::pair<int, const char *> zeros[] = {{0, "0"}, {7, "$0"}, {8, "0 RP"}};
        for (const auto &[row, value] : zeros)
            EXPECT_EQ(text_of(panel_find_child(ui_stat_rows_row(stats, row), STAT_ROW_VALUE_ID)), stats ? value : "");
        EXPECT_GE(details()->w, 240);
        // With no scroll bar the details start 10 past the list; with a bar they start 6 past the
        // bar.
        EXPECT_EQ(details()->x, body()->x + body()->w + 10) << "no scroll bar";
    }
}

TEST_F(PlayerSelectTest, ARowClickShowsItsRecordAndTheSelectedRowTakesNoSecondClick) {
    PlayerRecord *vireo = records_find(game(), 3);
    // With 3 games finished and 1 win, record 3 shows "3 (1 win)" in statistics row 0.
    vireo->stats[RECORD_STAT_GAMES_FINISHED] = 3;
    vireo->stats[RECORD_STAT_WINS] = 1;
    open(1, 0);
    Control *name = panel_find_child(details(), PLAYER_SELECT_NAME_ID);
    click(row_named("Halcyon Freight Combine"));
    // The same name control means the details were not rebuilt.
    EXPECT_EQ(panel_find_child(details(), PLAYER_SELECT_NAME_ID), name) << "the selected row again: nothing";
    // previous stays -1 until the selection really changes.
    EXPECT_EQ(state()->previous, -1);

    click(row_named("Vireo Armaments"));
    // previous keeps the row that was left: 0, the starting row of slot 1.
    EXPECT_EQ(std::tie(state()->selected, state()->previous), std::make_tuple(1, 0));
    EXPECT_EQ(details_name(), "Vireo Armaments");
    EXPECT_EQ(text_of(panel_find_child(details(), PLAYER_SELECT_TEXT_ID)), "Guns first, questions never");
    Control *stats = panel_find_child(details(), PLAYER_SELECT_STATS_ID);
    EXPECT_EQ(text_of(panel_find_child(ui_stat_rows_row(stats, 0), STAT_ROW_VALUE_ID)), "3 (1 win)");
    EXPECT_EQ(background_of(row_named("Vireo Armaments")), (Rgb{5, 60, 5}));
    // Rows that are not selected draw the dark background 1, 10, 1.
    EXPECT_EQ(background_of(row_named("Halcyon Freight Combine")), (Rgb{1, 10, 1}));

    click(create_row());   // " (No player)" empties a computer slot
    EXPECT_EQ(details_name(), "(No player)");
    EXPECT_EQ(panel_find_child(details(), PLAYER_SELECT_STATS_ID), nullptr);
    EXPECT_EQ(entry(), nullptr) << "no name entry for computer players";
    // Enter answers like OK; id 0 empties the computer slot.
    press(KEY_ENTER);
    EXPECT_EQ(g_answer.calls, 1);
    EXPECT_EQ(g_answer.id, 0u);

    open(4, 0);   // an empty slot's list has the none row selected: clicking it changes nothing
    ASSERT_EQ(state()->selected, -1);
    name = panel_find_child(details(), PLAYER_SELECT_NAME_ID);
    click(create_row());
    EXPECT_EQ(panel_find_child(details(), PLAYER_SELECT_NAME_ID), name);
    EXPECT_EQ(state()->previous, -1);
}

TEST_F(PlayerSelectTest, MoreRowsThanFitScrollByTwentyFourPerNotchAndNinetySixPerArrow) {
    open(1, 0);
    // Nine rows fit, so there is no bar, and the wheel leaves scroll_y at 0.
    EXPECT_EQ(panel_find_child(dialog, PLAYER_SELECT_SCROLL_ID), nullptr) << "nine rows fit";
    wheel_over(body(), 3);
    EXPECT_EQ(panel_of(body())->scroll_y, 0);

    // Twelve more humans make the human list taller than PLAYER_SELECT_LIST_HEIGHT.
    for (const char *name : {"Ada", "Bea", "Cid", "Dov", "Eli", "Fay", "Gus", "Hal", "Ivo", "Jan", "Kit", "Lou"})
        add_human(name);
    open(0, PLAYER_SELECT_HUMAN);
    Control *bar = panel_find_child(dialog, PLAYER_SELECT_SCROLL_ID);
    ASSERT_NE(bar, nullptr);
    // The pixels the list can move: its content height less the visible height.
    const int scrollable = state()->content_height - PLAYER_SELECT_LIST_HEIGHT;
    ASSERT_GT(scrollable, 0);
    EXPECT_EQ(body()->h, PLAYER_SELECT_LIST_HEIGHT);
    // The bar sits 4 right of the list, with its top level with the list's top.
    EXPECT_EQ(std::tie(bar->x, bar->y), std::make_tuple(body()->x + body()->w + 4, body()->y));
    EXPECT_EQ(details()->x, bar->x + bar->w + 6);
    int position = 0, range = 0;
    scroll_bar_get(bar, &position, &range);
    // A range above two arrow steps (192) keeps every position reached below, at most 168, clear
    // of the bottom clamp.
    ASSERT_GT(range, 2 * PLAYER_SELECT_ARROW_STEP);
    auto expect_at = [&](int want, const char *after) {
        scroll_bar_get(bar, &position, nullptr);
        EXPECT_EQ(position, want) << after;
        // The list offset is the bar position scaled into the scrollable pixels with integer
        // division; for example, scrollable 300, range 400 and position 24 give 18.
        EXPECT_EQ(panel_of(body())->scroll_y, scrollable * want / range) << after;
    };
    // One notch down over a row moves the bar as it would over the list: 0+24=24.
    wheel_over(row_named("Ada"), 1);
    expect_at(24, "a notch down over a row");
    // Two notches add 48, which gives 72.
    wheel_over(body(), 2);
    expect_at(72, "two notches over the list");
    // The forward arrow adds one arrow step of 96: 72+96=168.
    click(panel_find_child(bar, SCROLL_FAR_ARROW_ID));
    expect_at(168, "the forward arrow");
    // The back arrow takes 96 away, which gives 72 again.
    click(panel_find_child(bar, SCROLL_NEAR_ARROW_ID));
    expect_at(72, "the back arrow");
    // A notch up over the track takes 24 away, which gives 48.
    wheel_over(panel_find_child(bar, SCROLL_TRACK_ID), -1);
    expect_at(48, "a notch up over the bar");
    // Five notches up would reach 48-120, which is clamped to 0.
    wheel_over(body(), -5);
    expect_at(0, "clamped at the top");
    scroll_track_set_thumb(panel_find_child(bar, SCROLL_TRACK_ID), 100);   // a thumb dragged
    scroll_bar_get(bar, &position, nullptr);
    EXPECT_GT(position, 0);
    // After a drag, the offset keeps the same proportion to the bar position.
    EXPECT_EQ(panel_of(body())->scroll_y, scrollable * position / range);
    scroll_bar_state(bar)->range = 0;   // no range: no offset, no division
    wheel_over(body(), 1);
    EXPECT_EQ(panel_of(body())->scroll_y, 0);
}

// ---- the name entry, OK and Back ----

TEST_F(PlayerSelectTest, AHumanListWithoutASelectionOpensTheEntryOnTheFirstClickOfTheCreateRow) {
    open(0, PLAYER_SELECT_HUMAN, {0, 2, 6, 7, 0});
    // Slot 0 is empty, so no record is selected.
    ASSERT_EQ(state()->selected, -1);
    EXPECT_EQ(details_name(), "(New player)");
    click(create_row());
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(state()->entry_open, 1);
    // The entry opens holding its placeholder text.
    EXPECT_STREQ(text_entry_get_text(entry()), "(enter name)");
    // The entry starts 2 in from the details' left edge and is 20 narrower than them.
    EXPECT_EQ(std::tie(entry()->x, entry()->w), std::make_tuple(details()->x + 2, details()->w - 20));
    // The details icon is hidden while the entry is open.
    EXPECT_TRUE(panel_find_child(details(), PLAYER_SELECT_ICON_ID)->flags & CTRL_HIDDEN);
    // A record clicked in the middle of an edit closes the entry and gives the keyboard back.
    begin_name_entry();
    type("Bo");
    click(row_named("Commander"));
    // Commander is row 0; the click selects it and closes the entry.
    EXPECT_EQ(std::tie(state()->selected, state()->entry_open), std::make_tuple(0, 0));
    EXPECT_EQ(entry(), nullptr) << "the entry fades out";
    // The keyboard focus is released.
    EXPECT_EQ(game()->focus_control, nullptr);
    EXPECT_EQ(details_name(), "Commander");
    // Nothing was accepted, so the create row keeps its own label.
    EXPECT_EQ(text_of(panel_find_child(create_row(), PLAYER_SELECT_ROW_NAME_ID)), " (Create new player)");
}

TEST_F(PlayerSelectTest, EnterAndOkTakeTheTypedNameTrimmedAlikeAndNeverABlankOne) {
    // Two rounds: once the name is accepted by Enter before OK, once OK takes it while it is still
    // being edited.
    for (const bool by_enter : {true, false}) {
        SCOPED_TRACE(by_enter ? "accepted by Enter, then OK" : "taken by OK while editing");
        // Each round starts from a cleared answer.
        g_answer = {};
        open(0, PLAYER_SELECT_HUMAN);
        Control *e = begin_name_entry();
        // Both paths must trim the spaces on either side alike.
        type("  Nova Kid  ");
        if (by_enter) {
            press(KEY_ENTER);
            EXPECT_FALSE(text_entry_is_editing(e));
            EXPECT_EQ(std::tie(state()->entry_open, state()->name_entered), std::make_tuple(0, 1));
            EXPECT_EQ(text_of(panel_find_child(create_row(), PLAYER_SELECT_ROW_NAME_ID)), "Nova Kid");
            EXPECT_EQ(details_name(), "Nova Kid");
            // Enter inside the entry does not answer the dialog.
            EXPECT_EQ(g_answer.calls, 0) << "Enter in the entry is not OK";
        }
        click(ok_button());
        EXPECT_EQ(g_answer.calls, 1);
        EXPECT_EQ(g_answer.typed_name, "Nova Kid");
        EXPECT_EQ(g_answer.name_entered, 1);
        // Id 0 together with name_entered asks for a new record to be made.
        EXPECT_EQ(g_answer.id, 0u) << "a new player: the record is made at Start";
    }
    g_answer = {};
    open(0, PLAYER_SELECT_HUMAN);
    Control *e = begin_name_entry();
    type("   ");
    press(KEY_ENTER);
    // A name of spaces alone is not accepted, so the entry stays in edit.
    EXPECT_TRUE(text_entry_is_editing(e)) << "the entry refuses a blank name";
    click(ok_button());
    EXPECT_EQ(g_answer.name_entered, 0);
    EXPECT_EQ(g_answer.typed_name, "");
    // OK during a blank edit answers with the record selected before, id 1, and no name.
    EXPECT_EQ(g_answer.id, 1u) << "the record chosen before the entry opened";
}

TEST_F(PlayerSelectTest, OkWithAnUntouchedEntryReturnsTheInitialSelectionAndCancelThePrevious) {
    // add_human returns the id of the new record.
    const uint64_t alice = add_human("Alice");
    open(0, PLAYER_SELECT_HUMAN, {alice, 2, 6, 7, 0});
    // Commander is picked and then the create row opens the entry untouched; OK still answers with
    // Alice, the slot's initial record.
    click(row_named("Commander"));
    click(create_row());
    ASSERT_NE(entry(), nullptr);
    click(ok_button());
    EXPECT_EQ(g_answer.id, alice) << "untouched: the initial record";

    open(0, PLAYER_SELECT_HUMAN);
    // Alice is selected first, so Escape on the entry returns to her.
    click(row_named("Alice"));
    begin_name_entry();
    type("Bob");
    press(KEY_ESCAPE);
    EXPECT_EQ(std::tie(state()->selected, state()->entry_open), std::make_tuple(1, 0));
    EXPECT_EQ(details_name(), "Alice");
    EXPECT_EQ(entry(), nullptr) << "the entry fades out";
    EXPECT_FALSE(panel_find_child(details(), PLAYER_SELECT_ICON_ID)->flags & CTRL_HIDDEN);
    EXPECT_EQ(g_closed, 0) << "Escape went to the entry, not to the title bar";
    click(ok_button());
    // OK answers with the record selected at that moment.
    EXPECT_EQ(g_answer.id, alice);
    EXPECT_EQ(g_answer.name_entered, 0);

    press(KEY_ESCAPE);   // now the title bar's: Back
    EXPECT_EQ(g_closed, 1);
    // Back also reports through the answer callback, which makes the second call.
    EXPECT_EQ(g_answer.calls, 2);
    EXPECT_EQ(std::count(live().begin(), live().end(), dialog), 0) << "removed (and freed: not looked at)";
}

class PlayerSelectLook : public PlayerSelectTest {
protected:
    void save_png(const char *name) {
        ASSERT_TRUE(write_screen_png(screen, test_output_dir() + "/screens/" + name)) << name;
    }
};

// Review pictures under build/test-output/screens/, with a few pixels checked.
TEST_F(PlayerSelectLook, RendersWithTheSelectedRowLitAndOkClearOfTheColumns) {
    // Twelve more humans make the list scroll.
    for (const char *name : {"Ada", "Bea", "Cid", "Dov", "Eli", "Fay", "Gus", "Hal", "Ivo", "Jan", "Kit", "Lou"})
        add_human(name);
    open(0, PLAYER_SELECT_HUMAN);
    click(row_named("Bea"));
    // The pointer is moved off the dialog before the picture is taken.
    mouse_at(0, 0);
    run(1500);   // the statistics rows have come in
    render();
    Control *row = row_named("Bea");
    int x = 0, y = 0;
    control_get_screen_position(row, &x, &y);
    // A pixel inside the row, at half its height, shows the lit green of the selection.
    EXPECT_EQ(pixel(x + 4, y + row->h / 2), (Rgb{5, 60, 5}));
    const Control *ok = ok_button();
    // True when the two rectangles share no pixel; edges that only touch count as apart.
    auto apart = [ok](const Control *c) {
        return ok->x >= c->x + c->w || c->x >= ok->x + ok->w || ok->y >= c->y + c->h || c->y >= ok->y + ok->h;
    };
    EXPECT_TRUE(apart(details()) && apart(body()) && apart(panel_find_child(dialog, PLAYER_SELECT_SCROLL_ID)));
    // The bottom of OK stays within the dialog's height.
    EXPECT_LE(ok->y + ok->h, dialog->h);

    save_png("player_select_dialog.png");
    // With the delete question open, and with the name entry being typed in.
    click(panel_find_child(body(), PLAYER_SELECT_DELETE_ID));
    mouse_at(0, 0);
    run(300);
    render();
    save_png("player_select_delete.png");
    wheel_over(body(), 10);   // down to the create row, which takes the question away
    begin_name_entry();
    type("Nova Kid");
    run(300);
    render();
    save_png("player_select_entry.png");
}

// A name accepted in the entry stands in the create row. Clicking that row opens the entry again,
// so a mistyped name is mended before OK; Escape there keeps the name accepted before.
TEST_F(PlayerSelectLook, TheCreateRowHoldingAnAcceptedNameTakesItAnew) {
    open(0, PLAYER_SELECT_HUMAN);
    begin_name_entry();
    // A mistyped name is accepted on purpose, so that it can be mended below.
    type("Nvoa Kdi");
    press(KEY_ENTER);
    run(300);
    ASSERT_EQ(text_of(panel_find_child(create_row(), PLAYER_SELECT_ROW_NAME_ID)), "Nvoa Kdi");
    ASSERT_EQ(state()->selected, -1) << "the create row is the selection now";

    // Clicking the create row again reopens the entry.
    click(create_row());
    ASSERT_NE(entry(), nullptr) << "the row holding the accepted name opens the entry again";
    EXPECT_EQ(state()->entry_open, 1);
    begin_name_entry();
    type("Nova Kid");
    run(300);
    render();
    // The subfolder must exist before the picture is written into it.
    std::filesystem::create_directories(test_output_dir() + "/screens/title");
    save_png("title/player_select_retype.png");
    press(KEY_ENTER);
    run(300);
    EXPECT_EQ(text_of(panel_find_child(create_row(), PLAYER_SELECT_ROW_NAME_ID)), "Nova Kid");
    EXPECT_EQ(details_name(), "Nova Kid");

    click(create_row());
    begin_name_entry();
    type("Zed");
    // Escape drops "Zed" and keeps the name accepted before.
    press(KEY_ESCAPE);
    run(300);
    EXPECT_EQ(std::tie(state()->selected, state()->entry_open), std::make_tuple(-1, 0));
    EXPECT_EQ(details_name(), "Nova Kid") << "the name accepted before, not \"(New player)\"";
    click(ok_button());
    EXPECT_EQ(g_answer.calls, 1);
    // A typed new player still answers with id 0.
    EXPECT_EQ(g_answer.id, 0u);
    EXPECT_EQ(g_answer.name_entered, 1);
    EXPECT_EQ(g_answer.typed_name, "Nova Kid");
}

// A name typed past its bound stops there: the name the dialog answers is one every reader of a
// player's name takes back whole.
// Review picture: player_select_name_at_its_bound.png.
TEST_F(PlayerSelectLook, ANameTypedPastItsBoundStopsThere) {
    open(0, PLAYER_SELECT_HUMAN);
    begin_name_entry();
    // The text is typed 20 bytes past the bound.
    type(std::string(PLAYER_NAME_MAX_BYTES + 20, 'v'));
    // The entry keeps only the first PLAYER_NAME_MAX_BYTES bytes.
    EXPECT_EQ(std::string(text_entry_get_text(entry())), std::string(PLAYER_NAME_MAX_BYTES, 'v'));
    press(KEY_ENTER);
    mouse_at(0, 0);
    run(300);
    render();
    save_png("player_select_name_at_its_bound.png");
    click(ok_button());
    EXPECT_EQ(g_answer.typed_name, std::string(PLAYER_NAME_MAX_BYTES, 'v'));
}

// Names as long as their field takes (63 bytes of the widest letter) are cut to their columns: the
// dialog keeps to the screen and each name ends before the second texts, the delete button and the
// details. Review pictures: player_select_long_names*.png.
TEST_F(PlayerSelectLook, NamesAtTheirLongestKeepTheDialogOnTheScreenAndItsColumnsApart) {
    // A name of the widest letter, at the full byte bound.
    const std::string long_name(PLAYER_NAME_MAX_BYTES, 'W');
    // Record 2 is renamed directly, as a records file may hold it.
    records_find(game(), 2)->name = long_name;   // as a records file may hold it
    const uint64_t human = add_human(long_name.c_str());
    for (const int mode : {PLAYER_SELECT_HUMAN, 0}) {
        // Human mode opens slot 0 and computer mode opens slot 1, each with the long human record
        // in slot 0.
        open(mode ? 0 : 1, mode, {human, 2, 6, 7, 0});
        mouse_at(0, 0);
        run(1500);
        // outside_screen lists the controls that lie off the screen; an empty list means none
        // does.
        EXPECT_EQ(outside_screen(dialog), std::vector<std::string>{}) << "close box, details and OK on the screen";
        Control *bin = panel_find_child(body(), PLAYER_SELECT_DELETE_ID);   // at the long human record
        for (Control *row : state()->rows->items) {
            Control *name = panel_find_child(row, PLAYER_SELECT_ROW_NAME_ID);
            Control *text = panel_find_child(row, PLAYER_SELECT_ROW_TEXT_ID);
            // The name's right end in body coordinates: the row's x, plus the name's x within the
            // row, plus its width; adding body()->x below puts it in the dialog's coordinates,
            // where the details are.
            const int name_end = row->x + name->x + name->w;
            EXPECT_LT(body()->x + name_end, details()->x) << text_of(name);
            // The name and the second text share the row's coordinates; rows without a second text
            // pass.
            EXPECT_TRUE(!text || name->x + name->w < text->x) << "the second text after the name: " << text_of(name);
            // The delete button is compared in body coordinates, as name_end is; lists without the
            // button pass.
            EXPECT_TRUE(!bin || name_end < bin->x) << "the delete button after the name: " << text_of(name);
        }
        render();
        save_png(mode ? "player_select_long_names.png" : "player_select_long_names_ai.png");
    }
}

}  // namespace
}  // namespace player_select_test
