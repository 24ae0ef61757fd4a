// The drop-down choice, the text entry, the transfer slider, stat-row tables and icon rows, driven
// through the game's control pass as the player would use them.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/colour_fade.h"
#include "ui/choice.h"
#include "ui/image_control.h"
#include "ui/panel.h"
#include "ui/scroll.h"
#include "ui/stat_rows.h"
#include "ui/text_entry.h"
#include "ui/text_label.h"
#include "ui/transfer_slider.h"
#include "support/state_guards.h"
#include "ui_test_support.h"

namespace {

using namespace ui_test;

// Gives the three channels as one tuple, so a single EXPECT_EQ against std::make_tuple compares
// them all and prints all three on a failure.
std::tuple<int, int, int> rgb(const ColourFade *c) { return {c->r, c->g, c->b}; }

// A missing label reads as the empty string, so an EXPECT_STREQ on it fails with a message rather
// than dereferencing null.
const char *label_text(Control *label) { return label ? text_label_of(label)->text : ""; }

// ---- Drop-down choice -------------------------------------------------------------------------------

int g_changes = 0;
// The control last handed to the on-change callback; together with g_changes a test checks both
// how often it fired and for which choice. Both are globals, so SetUp resets them for each test.
Control *g_changed = nullptr;
// Registered on every choice that make() builds, through choice_set_on_change.
void count_change(Control *c) {
    ++g_changes;
    g_changed = c;
}

// Each choice here has three items valued 2, 4 and 6, and is driven mostly by pointer clicks
// passed through the game's frames.
class Choice : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_changes = 0;
        g_changed = nullptr;
    }
    // Adds Slow = 2, Normal = 4 and Fast = 6 from one std::string that is rewritten after each add
    // and set to "gone" at the end. The texts the choice shows and keeps must therefore be its
    // own; the first test reads "Normal" and "Fast" back.
    Control *make(int value, int x = 100, int y = 100) {
        List<ChoiceItem> *items = choice_items_create();
        std::string text;
        int v = 2;
        for (const char *name : {"Slow", "Normal", "Fast"}) {
            text = name;   // the caller's buffer changes after each add
            choice_add_item(items, v, text.c_str());
            v += 2;
        }
        text = "gone";
        Control *choice = choice_create(items, value);
        control_set_size(choice, 120, 22);
        choice_row_set_width(choice, 120);   // as the option screens size their rows
        choice_set_on_change(choice, count_change);
        return add_top(choice, x, y, 2);
    }
    // Looked up by id among the game's controls, so null means no list is open; the tests use this
    // to see the list open and close.
    static Control *popup() { return game_find_control(game(), CHOICE_POPUP_ID); }
    // Move, press and release each get a frame of their own, so the control pass sees the hover,
    // the press and the release one after another.
    void click_at(int x, int y) {
        mouse_at(x, y);
        frame();
        left_down();
        frame();
        left_up();
        frame();
    }
    // Clicks 5 pixels inside the top-left corner, which lies within the 120 by 22 size that make()
    // gives.
    void open(Control *choice) { click_at(choice->x + 5, choice->y + 5); }
    // Finds the list row whose panel value equals an item's value; null when no row carries it.
    static Control *row_of(Control *list, int value) {
        for (Control *row : panel_of(list)->children.items)
            if (panel_of(row)->value == value) return row;
        return nullptr;
    }
};

// make(4) selects "Normal". The label is centred: with the choice 120 wide, a label 40 wide sits
// at 60 - 20 = 40. make(99) matches no item, so that choice gets no label child at all.
TEST_F(Choice, ShowsTheCurrentItemAndItsOwnCopiesOfTheTexts) {
    Control *choice = make(4);
    Control *label = panel_find_child(choice, CHOICE_LABEL_ID);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label_text(label), "Normal");
    EXPECT_EQ(label->x, choice->w / 2 - label->w / 2);
    const ChoiceState *state = choice_state(choice);
    ASSERT_EQ(list_count(state->items), 3);
    EXPECT_EQ(list_get(state->items, 2)->text, "Fast");
    EXPECT_EQ(panel_find_child(make(99, 300, 100), CHOICE_LABEL_ID), nullptr) << "no item of that value";
}

// The list holds one row per item, each as wide as the choice. Its height is only checked after
// the growth frames.
TEST_F(Choice, OpeningListsEveryItemAndPickingAnotherCallsOnChangeOnceTheSameOnlyCloses) {
    Control *choice = make(4);
    open(choice);
    Control *list = popup();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->user_data, choice);
    EXPECT_EQ(list->linked, choice);
    ASSERT_EQ(panel_of(list)->children.items.size(), 3u);
    const Control *first = panel_of(list)->children.items[0], *second = panel_of(list)->children.items[1];
    EXPECT_EQ(second->y, first->y + first->h) << "rows stacked without gaps";
    EXPECT_EQ(first->w, choice->w);
    for (int i = 0; i < 8; ++i) frame();   // grown to its full size around the choice's centre
    EXPECT_GE(list->h, first->h * 3);
    Control *fast = row_of(list, 6);
    ASSERT_NE(fast, nullptr);
    EXPECT_STREQ(label_text(panel_of(fast)->children.items[0]), "Fast");
    // Calling the row's on_click goes straight to the pick without pointer events. Value 6 differs
    // from the current 4, so on_change runs once, with the choice itself.
    fast->on_click(fast);
    EXPECT_EQ(g_changes, 1);
    EXPECT_EQ(g_changed, choice);
    EXPECT_EQ(choice_get_value(choice), 6);
    EXPECT_STREQ(label_text(panel_find_child(choice, CHOICE_LABEL_ID)), "Fast");
    // The list is only gone from the game after a frame has passed.
    frame();
    EXPECT_EQ(popup(), nullptr);
    open(choice);   // picking the current item only closes
    ASSERT_NE(popup(), nullptr);
    Control *same = row_of(popup(), 6);
    // Value 6 is already the current one, so this pick closes the list without counting another
    // change.
    same->on_click(same);
    frame();
    EXPECT_EQ(g_changes, 1);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(choice_get_value(choice), 6);
}

// Opening the second choice removes the first choice's list. The extra reference keeps that list
// readable, so its CTRL_REMOVED flag can still be checked, and it is released afterwards.
TEST_F(Choice, OneListAtATimeAndItClosesOnAClickElsewhereOrWhenLeft) {
    Control *a = make(4, 100, 100), *b = make(6, 400, 100);
    open(a);
    Control *first = popup();
    ASSERT_NE(first, nullptr);
    control_addref(first);
    open(b);
    EXPECT_TRUE(first->flags & CTRL_REMOVED);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->user_data, b);
    control_release(first);
    click_at(700, 600);   // elsewhere
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(g_changes, 0);
    open(a);
    ASSERT_NE(popup(), nullptr);
    mouse_at(700, 600);
    // Counts up to 1100 in steps of 20, which is at most 55 frames, and stops as soon as the list
    // is gone.
    for (int t = 0; t < 1100 && popup(); t += 20) frame();
    EXPECT_EQ(popup(), nullptr) << "the pointer stayed away for the away delay";
}

// With a name and a description set, opening shows a second popup, under CONTROL_ID_POPUP, as well
// as the list.
TEST_F(Choice, NameAndDescriptionOpenADetailBesideTheList) {
    Control *choice = make(4);
    choice_set_texts(choice_state(choice), "Galaxy speed", "How many game days pass each second.");
    open(choice);
    ASSERT_NE(popup(), nullptr);
    EXPECT_NE(game_find_control(game(), CONTROL_ID_POPUP), nullptr);
}

// ---- Text entry -------------------------------------------------------------------------------------

constexpr int KEY_BACKSPACE = 8, KEY_ENTER = 13, KEY_ESCAPE = 27, KEY_F1 = 282;

// Bumped by the accept and cancel callbacks of every field that make() builds, and reset in SetUp.
int g_accepted = 0, g_cancelled = 0;
void on_accept(Control *) { ++g_accepted; }
void on_cancel(Control *) { ++g_cancelled; }

// Fields are 240 wide. The accept callback goes in through its setter, the cancel callback
// straight into the field's state.
class TextEntry : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_accepted = g_cancelled = 0;
    }
    Control *make(const char *text, int options) {
        Control *field = text_entry_create(text, 240, options);
        text_entry_set_accept_fn(field, on_accept);
        text_entry_state(field)->cancel_fn = on_cancel;
        return add_top(field, 50, 50, 2);
    }
    // Down and up, each followed by a frame, so every key is one whole press that the control pass
    // sees.
    void press(int key) {
        key_down(key);
        frame();
        key_up(key);
        frame();
    }
    // Each character is pressed as the key of its own code: 'b' is key 98 and '2' is key 50.
    void type(const char *text) {
        for (const char *c = text; *c; ++c) press(*c);
    }
    static Control *accept_button(Control *field) { return panel_find_child(field, TEXT_ENTRY_ACCEPT_ID); }
    // Reads the accept button, which exists only while the field edits; the first test shows it
    // gone a frame after the edit ends.
    static bool accept_on(Control *field) { return !(accept_button(field)->flags & CTRL_DISABLED); }
};

TEST_F(TextEntry, EditingTakesTheKeyboardAndEnterAccepts) {
    Control *field = make("Alpha", 0);
    EXPECT_EQ(field->w, 240);
    EXPECT_FALSE(text_entry_is_editing(field));
    text_entry_begin_edit(field);
    EXPECT_TRUE(text_entry_is_editing(field));
    EXPECT_EQ(game()->focus_control, field);
    ASSERT_NE(accept_button(field), nullptr);
    ASSERT_NE(panel_find_child(field, TEXT_ENTRY_CANCEL_ID), nullptr);
    // The typed keys go after the existing "Alpha", where the edit starts.
    type("b2");
    EXPECT_STREQ(text_entry_get_text(field), "Alphab2");
    press(KEY_ENTER);
    EXPECT_FALSE(text_entry_is_editing(field));
    EXPECT_EQ(g_accepted, 1);
    EXPECT_EQ(game()->focus_control, nullptr);
    EXPECT_STREQ(label_text(text_entry_state(field)->label), "Alphab2");
    // The accept button leaves the field only on the frame after the edit ends.
    frame();
    EXPECT_EQ(accept_button(field), nullptr);
}

TEST_F(TextEntry, ReplaceMakesTheFirstKeyReplaceAndTheFirstBackspaceEmpty) {
    Control *field = make("Autosave 3", TEXT_ENTRY_REPLACE);
    text_entry_begin_edit(field);
    press(KEY_F1);   // types nothing: the text stays, still to be replaced
    EXPECT_STREQ(text_entry_get_text(field), "Autosave 3");
    type("x");
    EXPECT_STREQ(text_entry_get_text(field), "x");
    type("y");
    EXPECT_STREQ(text_entry_get_text(field), "xy");
    // Escape ends the edit. Selecting all and editing again marks the whole text for replacing
    // once more, so the first Backspace clears all of it.
    press(KEY_ESCAPE);
    text_entry_select_all(field);
    text_entry_begin_edit(field);
    press(KEY_BACKSPACE);
    EXPECT_STREQ(text_entry_get_text(field), "");
}

// 254 letters with a limit of 255: 'b' makes 255 and 'c' is dropped. Backspace still works at the
// limit and brings it back to 254.
TEST_F(TextEntry, MaximumLengthIgnoresFurtherKeysButNotBackspace) {
    Control *field = make(std::string(254, 'a').c_str(), 0);
    text_entry_set_max_length(field, 255);
    text_entry_begin_edit(field);
    type("bc");
    EXPECT_EQ(std::string(text_entry_get_text(field)), std::string(254, 'a') + "b");
    press(KEY_BACKSPACE);
    EXPECT_EQ(std::string(text_entry_get_text(field)).size(), 254u);
}

// The steps run "A" to "A " to "A" to "". Accept stays on while the text has anything besides
// blanks.
TEST_F(TextEntry, RequireTextTurnsAcceptOffForABlankTextAndOnAgain) {
    Control *field = make("A", TEXT_ENTRY_REQUIRE_TEXT);
    text_entry_begin_edit(field);
    EXPECT_TRUE(accept_on(field));
    type(" ");
    press(KEY_BACKSPACE);
    press(KEY_BACKSPACE);   // "" now
    EXPECT_FALSE(accept_on(field));
    EXPECT_FALSE(text_entry_is_valid(field));
    press(KEY_ENTER);
    EXPECT_TRUE(text_entry_is_editing(field)) << "Enter does nothing while the text is blank";
    // " " holds blanks only, so accept stays off; " q" has a letter, so it turns on again.
    type(" ");
    EXPECT_FALSE(accept_on(field)) << "blanks only";
    type("q");
    EXPECT_TRUE(accept_on(field));
    press(KEY_ENTER);
    EXPECT_EQ(g_accepted, 1);
    EXPECT_STREQ(text_entry_get_text(field), " q");
}

// The untouched "Vigil" is not valid even before the edit starts.
TEST_F(TextEntry, RequireChangeWaitsForTheFirstHandledKeyEvenABackspace) {
    Control *field = make("Vigil", TEXT_ENTRY_REQUIRE_CHANGE);
    EXPECT_FALSE(text_entry_is_valid(field));
    text_entry_begin_edit(field);
    EXPECT_FALSE(accept_on(field));
    // Clicking the switched-off button directly still leaves the field editing.
    accept_button(field)->on_click(accept_button(field));
    EXPECT_TRUE(text_entry_is_editing(field)) << "accept is off";
    press(KEY_F1);
    EXPECT_FALSE(accept_on(field)) << "a key that types nothing is no change";
    // Removing the last letter counts as the change, which gives "Vigi".
    press(KEY_BACKSPACE);
    EXPECT_TRUE(accept_on(field));
    EXPECT_TRUE(text_entry_is_valid(field));
    text_entry_accept(field);
    EXPECT_EQ(g_accepted, 1);
    EXPECT_STREQ(text_entry_get_text(field), "Vigi");
}

// The first edit accepts "Onex". The second edit starts from that text, so Escape brings back
// "Onex" and not "One".
TEST_F(TextEntry, EscapeBringsBackTheTextOfThisEditNotTheFirst) {
    Control *field = make("One", 0);
    text_entry_begin_edit(field);
    type("x");
    press(KEY_ENTER);
    text_entry_begin_edit(field);
    type("yz");
    press(KEY_ESCAPE);
    EXPECT_STREQ(text_entry_get_text(field), "Onex");
    EXPECT_EQ(g_cancelled, 1);
    EXPECT_EQ(g_accepted, 1);
    EXPECT_EQ(game()->focus_control, nullptr);
    // Closing a field that is not editing calls no cancel, so the count stays at 1.
    text_entry_close(field);   // not editing: nothing more
    EXPECT_EQ(g_cancelled, 1);
}

// The icon and attention children exist from the start. One frame after the edit begins, the
// attention child is gone.
TEST_F(TextEntry, TheCursorStaysInViewOfALongText) {
    Control *field = make("", TEXT_ENTRY_ICON | TEXT_ENTRY_ATTENTION);
    EXPECT_NE(panel_find_child(field, TEXT_ENTRY_ICON_ID), nullptr);
    EXPECT_NE(panel_find_child(field, TEXT_ENTRY_ATTENTION_ID), nullptr);
    text_entry_begin_edit(field);
    frame();
    EXPECT_EQ(panel_find_child(field, TEXT_ENTRY_ATTENTION_ID), nullptr);
    type("the quick brown fox jumps over the lazy dog again and again");
    Control *view = panel_find_child(field, TEXT_ENTRY_VIEW_ID);
    Control *cursor = panel_find_child(view, TEXT_ENTRY_CURSOR_ID);
    ASSERT_NE(cursor, nullptr);
    EXPECT_GT(panel_of(view)->scroll_x, 0);
    // Seen through the scroll, the cursor's right edge lies exactly on the view's right edge.
    EXPECT_EQ(cursor->x + cursor->w - panel_of(view)->scroll_x, view->w);
    EXPECT_LE(view->x + view->w, accept_button(field)->x) << "the buttons keep their room";
    press(KEY_ESCAPE);
    // Escape scrolls the view back to the start and gives it the width stored in the state again.
    EXPECT_EQ(panel_of(view)->scroll_x, 0);
    EXPECT_EQ(view->w, text_entry_state(field)->view_width);
}

// Keys through the real event path: what a player types faster than the frames come arrives in
// the events of one poll.
int g_hotkeys[2] = {0, 0};
// Count the firings of the two hotkeys; TypedBurst's SetUp resets them.
void hotkey_x(Control *) { ++g_hotkeys[0]; }
void hotkey_y(Control *) { ++g_hotkeys[1]; }

// Events are pushed onto the SDL queue and taken by input_poll, so a whole burst of keys can fall
// into one frame. Unlike press() and type(), no frame separates them.
class TypedBurst : public TextEntry {
protected:
    // The queue is drained first, so events left over from an earlier test cannot reach the first
    // poll.
    void SetUp() override {
        TextEntry::SetUp();
        g_hotkeys[0] = g_hotkeys[1] = 0;
        SDL_Event stale;
        while (SDL_PollEvent(&stale) > 0) {}
    }
    // Fills an SDL 1.2 key event with the type in both places and a state that matches the type.
    // On a failed push, the ASSERT leaves only this helper.
    static void key_event(Uint8 type, int key) {
        SDL_Event ev{};
        ev.type = type;
        ev.key.type = type;
        ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.sym = static_cast<SDLKey>(key);
        ASSERT_EQ(SDL_PushEvent(&ev), 0);
    }
    // Queues the down and then the up, so one poll sees the whole tap.
    static void stroke(int key) {
        key_event(SDL_KEYDOWN, key);
        key_event(SDL_KEYUP, key);
    }
    // Each character as its key going down and up; a capital inside a Shift that goes down
    // just before it and up just after.
    static void queue_text(const char *text) {
        // A capital from A to Z becomes its small letter by adding 32 and is wrapped in a left
        // Shift. In "Vera Quill" only V and Q get the Shift, and the space goes as key 32.
        for (const char *c = text; *c; ++c) {
            const bool capital = *c >= 'A' && *c <= 'Z';
            if (capital) key_event(SDL_KEYDOWN, INPUT_KEY_LSHIFT);
            stroke(capital ? *c + 32 : *c);
            if (capital) key_event(SDL_KEYUP, INPUT_KEY_LSHIFT);
        }
    }
    // One frame of the game loop: the poll takes the events, then the control pass.
    static void poll_frame() {
        input_poll();
        game_update_controls(game(), 20);
    }
    // A plain control placed at (0, y) that fires fn when its hotkey key is pressed.
    static Control *hotkey_control(int key, ControlFn fn, int y) {
        Control *c = add_top(control_create(CONTROL_TEXT), 0, y);
        c->hotkey = key;
        c->on_key = fn;
        return c;
    }
};

TEST_F(TypedBurst, EveryKeyOfOneFrameIsTypedInOrderWithTheShiftItWasTypedWith) {
    Control *field = make("", 0);
    text_entry_begin_edit(field);
    queue_text("Vera Quill");
    poll_frame();
    EXPECT_STREQ(text_entry_get_text(field), "Vera Quill");
    poll_frame();
    EXPECT_STREQ(text_entry_get_text(field), "Vera Quill") << "a frame without events types nothing";

    // Shift let go before the letter within the same events: a small letter.
    key_event(SDL_KEYDOWN, INPUT_KEY_RSHIFT);
    key_event(SDL_KEYUP, INPUT_KEY_RSHIFT);
    stroke('x');
    poll_frame();
    EXPECT_STREQ(text_entry_get_text(field), "Vera Quillx");

    // A letter held into the next frame, then let go and typed again in that frame's events.
    key_event(SDL_KEYDOWN, 'o');
    // The first poll types 'o' once while it is held down. The up, down and up in the next poll's
    // events type it again, which gives "oo".
    poll_frame();
    key_event(SDL_KEYUP, 'o');
    stroke('o');
    poll_frame();
    EXPECT_STREQ(text_entry_get_text(field), "Vera Quillxoo");
}

// All of these go through one poll, in order: "Nova" plus 'x', minus 'x', plus 'k' gives "Novak".
// The 'x' already counts as a change, so Enter accepts. The 'h' comes after the edit has ended.
TEST_F(TypedBurst, BackspaceAndEnterActInTheirPlaceAndKeysAfterTheEditReachNoHotkey) {
    hotkey_control('h', hotkey_x, 100);
    Control *field = make("Nova", TEXT_ENTRY_REQUIRE_CHANGE);
    text_entry_begin_edit(field);
    // The Enter comes after the first key: the accept button is on by then.
    queue_text("x");
    stroke(KEY_BACKSPACE);
    queue_text("k");
    stroke(KEY_ENTER);
    queue_text("h");
    poll_frame();
    EXPECT_FALSE(text_entry_is_editing(field));
    EXPECT_EQ(g_accepted, 1);
    EXPECT_STREQ(text_entry_get_text(field), "Novak");
    EXPECT_EQ(g_hotkeys[0], 0) << "the key came while the field held the keyboard";
    // Another poll with no new events neither types anything nor fires the hotkey.
    poll_frame();
    EXPECT_STREQ(text_entry_get_text(field), "Novak");
    EXPECT_EQ(g_hotkeys[0], 0);
}

// Both taps of 'x' fall in one poll and fire the hotkey once; the following poll, with no events,
// adds nothing.
TEST_F(TypedBurst, WithoutAFieldAHotkeyFiresOncePerPress) {
    hotkey_control('x', hotkey_x, 100);
    hotkey_control('y', hotkey_y, 150);
    queue_text("xx");
    poll_frame();
    EXPECT_EQ(g_hotkeys[0], 1) << "two taps within one frame are one press";
    poll_frame();
    EXPECT_EQ(g_hotkeys[0], 1);
    stroke('y');
    poll_frame();
    EXPECT_EQ(g_hotkeys[1], 1);
    EXPECT_EQ(g_hotkeys[0], 1);

    // Held into the next frame, then let go and pressed again within that frame's events.
    key_event(SDL_KEYDOWN, 'x');
    // A down alone already fires. An up and a down in the next poll fire again, and an up alone
    // fires nothing.
    poll_frame();
    EXPECT_EQ(g_hotkeys[0], 2);
    key_event(SDL_KEYUP, 'x');
    key_event(SDL_KEYDOWN, 'x');
    poll_frame();
    EXPECT_EQ(g_hotkeys[0], 3);
    key_event(SDL_KEYUP, 'x');
    poll_frame();
    EXPECT_EQ(g_hotkeys[0], 3);

    // A field that edits keeps every key of its frames from the hotkeys.
    Control *field = make("", 0);
    text_entry_begin_edit(field);
    queue_text("yx");
    poll_frame();
    EXPECT_STREQ(text_entry_get_text(field), "yx");
    EXPECT_EQ(g_hotkeys[0], 3);
    EXPECT_EQ(g_hotkeys[1], 1);
}

// ---- Transfer slider --------------------------------------------------------------------------------

class TransferSlider : public UiTest {
protected:
    // The track's thumb range and position come back through out-pointers; nullptr skips the one
    // that is not wanted.
    static Control *track(Control *slider) { return panel_find_child(slider, SLIDER_TRACK_ID); }
    static int range(Control *slider) {
        int r = 0;
        scroll_track_get_thumb(track(slider), nullptr, &r);
        return r;
    }
    static int pos(Control *slider) {
        int p = 0;
        scroll_track_get_thumb(track(slider), &p, nullptr);
        return p;
    }
    // Both values start at -1, so a getter that wrote nothing would read back as (-1, -1).
    static std::pair<int, int> values(Control *slider) {
        int l = -1, r = -1;
        transfer_slider_get_values(slider, &l, &r);
        return {l, r};
    }
};

// 10 on the left and 5 on the right, 15 in all. The thumb sits in proportion to the right amount:
// with a range of 150 it would be at 150 * 5 / 15 = 50. Thumb at 0 puts all 15 on the left, at the
// range all 15 on the right.
TEST_F(TransferSlider, RestsWhereNothingMovesAndReachesBothEnds) {
    Control *slider = control_addref(transfer_slider_create(10, 5));
    EXPECT_EQ(slider->w, 256);
    ASSERT_GT(range(slider), 15);
    EXPECT_EQ(pos(slider), range(slider) * 5 / 15);
    EXPECT_EQ(values(slider), std::make_pair(10, 5));
    scroll_track_set_thumb(track(slider), 0);
    EXPECT_EQ(values(slider), std::make_pair(15, 0));
    EXPECT_STREQ(label_text(panel_find_child(slider, SLIDER_LEFT_LABEL_ID)), "15");
    Control *right = panel_find_child(slider, SLIDER_RIGHT_LABEL_ID);
    const int right_edge = right->x + right->w;
    scroll_track_set_thumb(track(slider), range(slider));
    EXPECT_EQ(values(slider), std::make_pair(0, 15));
    EXPECT_STREQ(label_text(right), "15");
    // "15" is wider than "5", and the label grows leftward.
    EXPECT_EQ(right->x + right->w, right_edge) << "the right amount keeps its right edge";
    control_release(slider);
}

// A left limit of 12 lets 2 come left and 10 go right, a span of 12 with the start at 2; thumb at
// 0 then gives (12, 3). In the second case the expected numbers count from the starting 10 and 5,
// not from the 12 and 3 just read. A right limit of 8 gives a span of 8 with the start at 5, and
// the far end gives (7, 8).
TEST_F(TransferSlider, LimitsBoundWhatMayMove) {
    Control *slider = control_addref(transfer_slider_create(10, 5));
    transfer_slider_set_limits(slider, 12, -1);
    EXPECT_EQ(pos(slider), range(slider) * 2 / 12) << "2 may come left, 10 may go right";
    scroll_track_set_thumb(track(slider), 0);
    EXPECT_EQ(values(slider), std::make_pair(12, 3));
    transfer_slider_set_limits(slider, -1, 8);
    EXPECT_EQ(pos(slider), range(slider) * 5 / 8) << "5 may come left, 3 may go right";
    scroll_track_set_thumb(track(slider), range(slider));
    EXPECT_EQ(values(slider), std::make_pair(7, 8));
    control_release(slider);
}

// With a 40 wide slider the track's range is 0, and a change reported on that track leaves (10, 5)
// as it was.
TEST_F(TransferSlider, ATrackWithoutRangeLeavesTheValuesAloneAndNothingToMoveMeansNoThumb) {
    Control *slider = control_addref(transfer_slider_create(10, 5));
    transfer_slider_state(slider)->width = 40;   // too narrow for the track to have a range
    transfer_slider_layout(slider);
    ASSERT_EQ(range(slider), 0);
    transfer_slider_on_change(track(slider));   // a move on it divided by zero once
    EXPECT_EQ(values(slider), std::make_pair(10, 5));
    control_release(slider);
    // Amounts of 0 and -3 read back as (0, 0), and the track shows no thumb.
    Control *empty = control_addref(transfer_slider_create(0, -3));   // nothing to move: no thumb
    EXPECT_FALSE(scroll_track_of(track(empty))->flags & TRACK_THUMB);
    EXPECT_EQ(values(empty), std::make_pair(0, 0));
    control_release(empty);
}

// ---- Stat rows and icon rows ------------------------------------------------------------------------

class StatRows : public UiTest {
protected:
    static Control *child(Control *row, int id) { return panel_find_child(row, id); }
};

// One row with no icon: the label starts 4 in, the value ends 4 short of the row's width, and the
// table is as wide as the row.
TEST_F(StatRows, OneRowWithoutIconPutsTheLabelAtFourAndTheValueFlushRight) {
    List<SystemRow> *rows = ui_stat_rows_list_create();
    ui_stat_rows_add_row(rows, nullptr, "Hull", "120", 0);
    Control *table = control_addref(ui_stat_rows_create(rows, 0));
    Control *row = ui_stat_rows_row(table, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(child(row, STAT_ROW_LABEL_ID)->x, 4);
    Control *value = child(row, STAT_ROW_VALUE_ID);
    EXPECT_EQ(value->x + value->w, row->w - 4);
    EXPECT_EQ(table->w, row->w);
    control_release(table);
}

// Rows get the same width and a 2 pixel gap. Their values end at one right edge, with the row's
// label still clear of it.
TEST_F(StatRows, RowsShareTheirWidthAndLineTheirValuesUpOnTheRight) {
    List<SystemRow> *rows = ui_stat_rows_list_create();
    ui_stat_rows_add_row(rows, image_control_create(IMAGE_CREDITS), "Cost", "1250", 0);
    ui_stat_rows_add_row(rows, nullptr, "Damage per volley", "7", 1);
    Control *table = control_addref(ui_stat_rows_create(rows, 0));
    Control *a = ui_stat_rows_row(table, 0), *b = ui_stat_rows_row(table, 1);
    EXPECT_EQ(a->w, b->w);
    EXPECT_EQ(b->y, a->y + a->h + 2);
    Control *va = child(a, STAT_ROW_VALUE_ID), *vb = child(b, STAT_ROW_VALUE_ID);
    EXPECT_EQ(va->x + va->w, vb->x + vb->w);
    EXPECT_GT(vb->x, child(b, STAT_ROW_LABEL_ID)->x + child(b, STAT_ROW_LABEL_ID)->w) << "no overlap";
    // The second row was added with 1 as its last argument, and its value takes the colour (230,
    // 10, 20).
    EXPECT_EQ(rgb(text_label_colour(vb)), std::make_tuple(230, 10, 20)) << "highlighted";
    Control *icon = child(a, STAT_ROW_ICON_ID);
    ASSERT_NE(icon, nullptr);
    // The row with an icon starts its label 12 past the icon's width; the row without one starts
    // at 4.
    EXPECT_EQ(child(a, STAT_ROW_LABEL_ID)->x, icon->w + 12);
    EXPECT_EQ(child(b, STAT_ROW_LABEL_ID)->x, 4);
    // A new value keeps the right edge; an index past the last row changes nothing.
    ui_stat_rows_set_value(table, 0, "99999");
    // The value label is looked up again after the set, so the check reads whatever label the
    // table now holds.
    Control *nv = child(a, STAT_ROW_VALUE_ID);
    EXPECT_STREQ(label_text(nv), "99999");
    EXPECT_EQ(nv->x + nv->w, vb->x + vb->w);
    const size_t before = panel_of(b)->children.items.size();
    // Index 3 lies past the two rows, and b's child count stays the same.
    ui_stat_rows_set_value(table, 3, "x");
    EXPECT_EQ(panel_of(b)->children.items.size(), before);
    control_release(table);
}

// Five rows in two columns: indexes 0 and 1 go left, 2 to 4 right. The right column begins at the
// top, 6 past the width of a left row.
TEST_F(StatRows, TwoColumnsPutTheSmallerHalfOnTheLeft) {
    List<SystemRow> *rows = ui_stat_rows_list_create();
    for (const char *name : {"Armour", "Shields", "Speed", "Sensors", "Crew"}) ui_stat_rows_add_row(rows, nullptr, name, "1", 0);
    Control *table = control_addref(ui_stat_rows_create(rows, STAT_ROWS_TWO_COLUMNS));
    int left = 0, right = 0;
    for (int i = 0; i < 5; ++i) (ui_stat_rows_row(table, i)->x == 0 ? left : right)++;
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 3);
    EXPECT_EQ(ui_stat_rows_row(table, 2)->x, ui_stat_rows_row(table, 0)->w + 6);
    EXPECT_EQ(ui_stat_rows_row(table, 2)->y, 0);
    control_release(table);
}

// The table loses its id and is disabled at once; within seven frames it has left the list of live
// controls.
TEST_F(StatRows, FadingOutClosesTheTable) {
    List<SystemRow> *rows = ui_stat_rows_list_create();
    ui_stat_rows_add_row(rows, nullptr, "Hull", "120", 0);
    Control *table = add_top(ui_stat_rows_create(rows, STAT_ROWS_ANIMATE), 10, 10);
    ui_stat_rows_fade_out(table, 100);
    EXPECT_EQ(table->id, -1);
    EXPECT_TRUE(table->flags & CTRL_DISABLED);
    for (int i = 0; i < 7; ++i) frame();
    EXPECT_TRUE(live().empty());
}

// Side by side, the second row starts 8 past the first and both share one height. A last argument
// of 1 colours the text (230, 32, 2). The vertical list, which has a border and one row without an
// image, stacks its rows 4 apart at x = 0.
TEST_F(StatRows, IconRowsGoSideBySideOrOneUnderTheOther) {
    List<IconRow> *rows = icon_rows_list_create();
    icon_rows_add(rows, image_control_create(IMAGE_CREDITS), "1250", 0);
    icon_rows_add(rows, image_control_create(IMAGE_CLOCK), "Crew short", 1);
    Control *across = control_addref(icon_rows_panel_create(rows, 0, 0));
    const auto &a = panel_of(across)->children.items;
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1]->x, a[0]->x + a[0]->w + 8);
    EXPECT_EQ(a[0]->h, a[1]->h);
    Control *warning = panel_find_child(a[1], ICON_ROW_TEXT_ID);
    EXPECT_EQ(rgb(text_label_colour(warning)), std::make_tuple(230, 32, 2));
    rows = icon_rows_list_create();
    icon_rows_add(rows, image_control_create(IMAGE_CREDITS), "one", 0);
    icon_rows_add(rows, nullptr, "two", 0);
    Control *down = control_addref(icon_rows_panel_create(rows, 0, ICON_ROWS_VERTICAL | ICON_ROWS_BORDER));
    const auto &d = panel_of(down)->children.items;
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1]->y, d[0]->y + d[0]->h + 4);
    EXPECT_EQ(d[1]->x, 0);
    control_release(across);
    control_release(down);
}

}  // namespace
