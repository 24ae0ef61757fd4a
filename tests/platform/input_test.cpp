// Input: pressed against down over frames, wheel sums, key names and characters, dropped events.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstring>
#include <utility>
#include "platform/input.h"

namespace {

class InputFrames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Destroying first means no key, button or stroke left by an earlier test reaches this
        // one; input_get must then hand back a usable object.
        input_destroy();
        Input *in = input_get();
        ASSERT_NE(in, nullptr);
        // Every key code the tests press, the modifier keys included, has to index the key table;
        // 306 is the highest code this fixture relies on.
        ASSERT_GT(in->key_count, 306);
        // This first poll drains whatever SDL queued while the subsystem started, so each test's
        // next poll sees only the events it pushed.
        input_poll();
    }
    void TearDown() override {
        input_destroy();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The type goes into both ev.type and ev.key.type because SDL's event is a union read through
    // either. The cast lets codes past SDL's named keys, such as 400, be sent. An ASSERT inside
    // this void helper only leaves the helper, and the test goes on.
    static void push_key(Uint8 type, int sym) {
        SDL_Event ev{};
        ev.type = type;
        ev.key.type = type;
        ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.sym = static_cast<SDLKey>(sym);
        ASSERT_EQ(SDL_PushEvent(&ev), 0);
    }
    // SDL's button events hold coordinates as Uint16, so x and y must lie in 0..65535 to arrive
    // unchanged.
    static void push_button(Uint8 type, int button, int x = 0, int y = 0) {
        SDL_Event ev{};
        ev.type = type;
        ev.button.type = type;
        ev.button.button = Uint8(button);
        ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        ev.button.x = Uint16(x);
        ev.button.y = Uint16(y);
        ASSERT_EQ(SDL_PushEvent(&ev), 0);
    }
    // Only the absolute position is filled in; the relative motion fields stay zero.
    static void push_motion(int x, int y) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.type = SDL_MOUSEMOTION;
        ev.motion.x = Uint16(x);
        ev.motion.y = Uint16(y);
        ASSERT_EQ(SDL_PushEvent(&ev), 0);
    }
};

// Pressed is true only in the poll that first sees the down event. Down holds on every later poll
// until the up event is polled.
TEST_F(InputFrames, HeldKeyIsPressedInItsFirstFrameOnlyAndDownInAll) {
    push_key(SDL_KEYDOWN, 'a');
    input_poll();
    EXPECT_EQ(input_key_pressed('a'), 1);
    EXPECT_EQ(input_key_down('a'), 1);
    for (int frame = 0; frame < 3; ++frame) {
        input_poll();
        EXPECT_EQ(input_key_pressed('a'), 0) << "frame " << frame;
        EXPECT_EQ(input_key_down('a'), 1) << "frame " << frame;
    }
    push_key(SDL_KEYUP, 'a');
    input_poll();
    EXPECT_EQ(input_key_down('a'), 0);
    EXPECT_EQ(input_key_pressed('a'), 0);
}

// All three downs land in one poll. 'q' (113) wins over 'b' (98) because the highest pressed code
// is reported. Code 400 is dropped as outside the table, and any query outside it, negative ones
// included, returns 0 instead of indexing.
TEST_F(InputFrames, TwoKeysInOneFrameReportTheHigherCodeAndCodesOutsideTheRangeAreNeverDown) {
    push_key(SDL_KEYDOWN, 'q');
    push_key(SDL_KEYDOWN, 'b');
    push_key(SDL_KEYDOWN, 400);   // beyond the key count, within the enum
    input_poll();
    int key = -1;
    EXPECT_EQ(input_any_key_pressed(&key), 1);
    EXPECT_EQ(key, 'q');
    EXPECT_EQ(input_key_down(400), 0);
    EXPECT_EQ(input_key_down(40000), 0);
    EXPECT_EQ(input_key_down(-1), 0);
    EXPECT_EQ(input_key_pressed(-5), 0);
    input_poll();
    EXPECT_EQ(input_any_key_pressed(&key), 0) << "held keys are no longer pressed";
}

// The left and right keys are ORed. In the second poll left Shift is up, so shift_down is still 1
// only through the right one.
TEST_F(InputFrames, EitherShiftOrCtrlCounts) {
    push_key(SDL_KEYDOWN, INPUT_KEY_LSHIFT);
    input_poll();
    EXPECT_EQ(input_shift_down(), 1);
    EXPECT_EQ(input_ctrl_down(), 0);
    push_key(SDL_KEYUP, INPUT_KEY_LSHIFT);
    push_key(SDL_KEYDOWN, INPUT_KEY_RSHIFT);
    push_key(SDL_KEYDOWN, INPUT_KEY_RCTRL);
    input_poll();
    EXPECT_EQ(input_shift_down(), 1);
    EXPECT_EQ(input_ctrl_down(), 1);
}

// The buttons mask holds one bit per SDL button number, 1 << (n - 1). After left goes up and right
// goes down, SDL_BUTTON_RIGHT (3) leaves 0x4.
TEST_F(InputFrames, ButtonIsPressedOnceAndDownWhileHeld) {
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    input_poll();
    EXPECT_EQ(input_button_pressed(INPUT_BUTTON_LEFT), 1);
    EXPECT_EQ(input_left_down(), 1);
    EXPECT_EQ(input_button_pressed(INPUT_BUTTON_RIGHT), 0);
    input_poll();
    EXPECT_EQ(input_button_pressed(INPUT_BUTTON_LEFT), 0);
    EXPECT_EQ(input_left_down(), 1);
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    input_poll();
    EXPECT_EQ(input_left_down(), 0);
    EXPECT_EQ(input_button_pressed(INPUT_BUTTON_RIGHT), 1);
    EXPECT_EQ(input_get()->buttons, 0x4);
}

// A touchpad tap or a quick key stroke lands down and up in the events of one frame.
TEST_F(InputFrames, ATapWithinOneFrameIsPressedInThatFrameAndUpFromTheNext) {
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    push_key(SDL_KEYDOWN, 'h');
    push_key(SDL_KEYUP, 'h');
    input_poll();
    // A down and an up in the same poll still give one frame of pressed and down. The poll holds
    // the release back until the next one.
    EXPECT_EQ(input_button_pressed(INPUT_BUTTON_LEFT), 1);
    EXPECT_EQ(input_left_down(), 1);
    EXPECT_EQ(input_key_pressed('h'), 1);
    int key = -1;
    EXPECT_EQ(input_any_key_pressed(&key), 1);
    EXPECT_EQ(key, 'h');
    // No new events arrive here, yet the held-back release is applied: the next poll alone ends
    // the tap.
    input_poll();
    EXPECT_EQ(input_left_down(), 0) << "the tap ends at the next poll";
    EXPECT_EQ(input_button_pressed(INPUT_BUTTON_LEFT), 0);
    EXPECT_EQ(input_key_down('h'), 0);
    EXPECT_EQ(input_key_pressed('h'), 0);
    input_poll();
    EXPECT_EQ(input_left_down(), 0);
    EXPECT_EQ(input_key_down('h'), 0);
}

TEST_F(InputFrames, TwoTapsInARowAreTwoPressesAndAHeldButtonStillGoesUpAtOnce) {
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    push_key(SDL_KEYDOWN, 'x');
    push_key(SDL_KEYUP, 'x');
    input_poll();
    EXPECT_EQ(input_button_pressed(INPUT_BUTTON_LEFT), 1);
    EXPECT_EQ(input_key_pressed('x'), 1);
    // The second tap comes in the very next frame's events: a second press.
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    push_key(SDL_KEYDOWN, 'x');
    push_key(SDL_KEYUP, 'x');
    // The first tap's release was applied at the start of this poll, so the new down finds the
    // button up and counts as a fresh press.
    input_poll();
    EXPECT_EQ(input_left_down(), 1);
    EXPECT_EQ(input_button_pressed(INPUT_BUTTON_LEFT), 1) << "the first tap went up between the frames";
    EXPECT_EQ(input_key_pressed('x'), 1);
    input_poll();
    EXPECT_EQ(input_key_down('x'), 0);
    EXPECT_EQ(input_left_down(), 0);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    input_poll();
    EXPECT_EQ(input_button_pressed(INPUT_BUTTON_LEFT), 1) << "a tap after a frame up is a press again";

    // A press held over frames is released in the frame its release arrives.
    input_poll();
    // Right and 'z' are held across two polls before their up events. A release that was not part
    // of a tap takes effect in the very poll that reads it.
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    push_key(SDL_KEYDOWN, 'z');
    input_poll();
    input_poll();
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    push_key(SDL_KEYUP, 'z');
    input_poll();
    EXPECT_EQ(input_get()->buttons & 0x4, 0);
    EXPECT_EQ(input_key_down('z'), 0);
    // Down, up and down again within a frame: it stays down.
    push_key(SDL_KEYDOWN, 'y');
    push_key(SDL_KEYUP, 'y');
    push_key(SDL_KEYDOWN, 'y');
    // After down, up, down in one poll the key ends down. The extra poll checks that no held-back
    // release clears it.
    input_poll();
    input_poll();
    EXPECT_EQ(input_key_down('y'), 1);
}

// Each key-down the poll reads becomes a stroke, in event order, carrying the Shift state at that
// moment. Left Shift is down at its own event (shift 1), 'q' comes under it (1), and 'z' and 'a'
// come after its up (0). Code 400 gives no stroke, so there are four.
TEST_F(InputFrames, KeyStrokesKeepTheOrderAndShiftOfTheirEventsForOneFrame) {
    push_key(SDL_KEYDOWN, INPUT_KEY_LSHIFT);
    push_key(SDL_KEYDOWN, 'q');
    push_key(SDL_KEYUP, 'q');
    push_key(SDL_KEYUP, INPUT_KEY_LSHIFT);
    push_key(SDL_KEYDOWN, 'z');
    push_key(SDL_KEYUP, 'z');
    push_key(SDL_KEYDOWN, 400);   // never down: no stroke either
    push_key(SDL_KEYDOWN, 'a');
    input_poll();
    ASSERT_EQ(input_key_stroke_count(), 4);
    const std::pair<int, int> expected[] = {{INPUT_KEY_LSHIFT, 1}, {'q', 1}, {'z', 0}, {'a', 0}};
    for (const auto &[key, shift] : expected) {
        InputKeyStroke stroke;
        ASSERT_EQ(input_take_key_stroke(&stroke), 1);
        EXPECT_EQ(stroke.key, key);
        EXPECT_EQ(stroke.shift, shift) << "key " << key;
    }
    // With the queue empty the take returns 0 even when given no place to write.
    EXPECT_EQ(input_take_key_stroke(nullptr), 0);
    // The count is the number of strokes in the frame, not how many are left to take.
    EXPECT_EQ(input_key_stroke_count(), 4) << "taken strokes still count for their frame";
    int key = -1;
    EXPECT_EQ(input_any_key_pressed(&key), 1);
    // any_key_pressed reads the key snapshot, not the stroke queue. Left Shift is reported because
    // its code is above those of 'q', 'z' and 'a'.
    EXPECT_EQ(key, INPUT_KEY_LSHIFT) << "the snapshot is as before: the highest code";

    // A Shift held from an earlier frame, and one the platform reports only in the modifiers.
    push_key(SDL_KEYDOWN, INPUT_KEY_RSHIFT);
    input_poll();
    push_key(SDL_KEYDOWN, 'b');
    input_poll();
    // Right Shift's up is read first. 'c' then gets its Shift only from keysym.mod, and 'd' has
    // neither the key nor the modifier.
    push_key(SDL_KEYUP, INPUT_KEY_RSHIFT);
    SDL_Event with_mod{};
    // The chained assignment sets both type fields. key.state stays zero, so only the event type
    // marks this as a down.
    with_mod.type = with_mod.key.type = SDL_KEYDOWN;
    with_mod.key.keysym.sym = SDLK_c;
    with_mod.key.keysym.mod = KMOD_LSHIFT;
    ASSERT_EQ(SDL_PushEvent(&with_mod), 0);
    push_key(SDL_KEYDOWN, 'd');
    input_poll();
    InputKeyStroke stroke;
    ASSERT_EQ(input_take_key_stroke(&stroke), 1);
    EXPECT_EQ(stroke.key, 'c');
    EXPECT_EQ(stroke.shift, 1);
    ASSERT_EQ(input_take_key_stroke(&stroke), 1);
    EXPECT_EQ(stroke.shift, 0) << "the Shift went up before 'd'";
    // A new poll empties the previous frame's strokes, whether they were taken or not.
    input_poll();
    EXPECT_EQ(input_key_stroke_count(), 0) << "strokes last one frame";
}

// The key stays down through its up and its new down in one poll, yet the new down counts as a
// press.
TEST_F(InputFrames, AHeldKeyLetGoAndPressedAgainInOneFramesEventsIsPressedAgain) {
    push_key(SDL_KEYDOWN, 'k');
    input_poll();
    input_poll();
    EXPECT_EQ(input_key_pressed('k'), 0);
    push_key(SDL_KEYUP, 'k');
    push_key(SDL_KEYDOWN, 'k');
    input_poll();
    EXPECT_EQ(input_key_down('k'), 1);
    EXPECT_EQ(input_key_pressed('k'), 1);
    int key = -1;
    EXPECT_EQ(input_any_key_pressed(&key), 1);
    EXPECT_EQ(key, 'k');
    input_poll();
    EXPECT_EQ(input_key_pressed('k'), 0) << "and held again from there";
}

// SDL drops a key event that does not change its own key array. A Shift tapped within one frame
// is kept down for that frame; kept in SDL's array, it made SDL drop the next Shift press it read
// while the frame's events were being taken, and the capital typed with it came out small.
TEST_F(InputFrames, AKeyKeptDownForItsFrameLeavesSDLsOwnKeyStateAlone) {
    // This is SDL's own key array, not the platform's, and it is checked apart from what
    // input_key_down reports.
    const uint8_t *platform = SDL_GetKeyState(nullptr);
    ASSERT_NE(platform, nullptr);
    push_key(SDL_KEYDOWN, INPUT_KEY_LSHIFT);
    push_key(SDL_KEYDOWN, 'l');
    push_key(SDL_KEYUP, 'l');
    push_key(SDL_KEYUP, INPUT_KEY_LSHIFT);
    input_poll();
    EXPECT_EQ(input_key_down(INPUT_KEY_LSHIFT), 1) << "a tap is down for its frame";
    EXPECT_EQ(input_key_down('l'), 1);
    // The tap kept down for the frame may live only in the platform's state. Writing it into this
    // array would change which events SDL drops.
    EXPECT_EQ(platform[INPUT_KEY_LSHIFT], 0) << "SDL's array is SDL's";
    EXPECT_EQ(platform[int('l')], 0);
    input_poll();
    EXPECT_EQ(input_key_down(INPUT_KEY_LSHIFT), 0);
}

// Keys that go up while another window has the keyboard come as no event: when the window has it
// again, the state is SDL's, which the system told; a key SDL has down is pressed then.
TEST_F(InputFrames, TheKeyboardRegainedTakesTheKeysAsTheSystemHasThem) {
    // The array is writable, and the test sets in it directly what SDL holds when focus returns.
    uint8_t *platform = SDL_GetKeyState(nullptr);
    ASSERT_NE(platform, nullptr);
    push_key(SDL_KEYDOWN, 'a');
    input_poll();
    ASSERT_EQ(input_key_down('a'), 1);
    platform[int('a')] = 0;   // let go elsewhere
    platform[int('b')] = 1;   // held on coming back
    SDL_Event ev{};
    ev.type = SDL_ACTIVEEVENT;
    ev.active.type = SDL_ACTIVEEVENT;
    ev.active.gain = 1;
    ev.active.state = SDL_APPINPUTFOCUS;
    // Regaining input focus makes the poll take every key from SDL's array: 'a' is cleared, and
    // 'b' becomes down and pressed.
    ASSERT_EQ(SDL_PushEvent(&ev), 0);
    input_poll();
    EXPECT_EQ(input_key_down('a'), 0);
    EXPECT_EQ(input_key_down('b'), 1);
    EXPECT_EQ(input_key_pressed('b'), 1);
    platform[int('b')] = 0;   // SDL's array outlives the test
}

// Each wheel-down event adds 1 and each wheel-up event subtracts 1; their up events are ignored.
// Two down clicks give 2, and one wheel-up gives -1. The sum is reset every poll and never sets a
// bit in buttons.
TEST_F(InputFrames, WheelClicksSumWithinAFrameAndResetAfter) {
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELDOWN);
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_WHEELDOWN);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELDOWN);
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_WHEELDOWN);
    input_poll();
    EXPECT_EQ(input_wheel(), 2);
    EXPECT_EQ(input_get()->buttons, 0) << "wheel clicks are not buttons";
    input_poll();
    EXPECT_EQ(input_wheel(), 0);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP);
    input_poll();
    EXPECT_EQ(input_wheel(), -1);
}

// Motion sets the pointer, and previous_x/previous_y keep the position from the poll before. The
// poll takes SDL_QUIT from the queue without touching position, buttons or keys, so the queue is
// left empty.
TEST_F(InputFrames, MotionMovesThePointerAndAWindowCloseRequestIsTakenAndChangesNothing) {
    push_motion(300, 200);
    input_poll();
    EXPECT_EQ(input_mouse_x(), 300);
    EXPECT_EQ(input_mouse_y(), 200);
    push_motion(310, 205);
    input_poll();
    int x = 0, y = 0;
    input_mouse_position(&x, &y);
    EXPECT_EQ(std::pair(x, y), std::pair(310, 205));
    EXPECT_EQ(input_get()->previous_x, 300);
    EXPECT_EQ(input_get()->previous_y, 200);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    input_poll();
    EXPECT_EQ(input_mouse_x(), 310);
    EXPECT_EQ(input_get()->buttons, 0);
    int key = -1;
    EXPECT_EQ(input_any_key_pressed(&key), 0);
    SDL_Event left;
    EXPECT_EQ(SDL_PollEvent(&left), 0) << "the close request was consumed by the poll";
}

// Letters get their capital as the label, and of the function keys only codes 282 to 287 are
// labelled. Capital letter codes (65, 90), codes next to labelled ones and anything far out return
// null.
TEST(InputKeyNames, HotkeyLabelsAndNullForKeysWithoutOne) {
    const std::pair<int, const char *> names[] = {{9, "Tab"}, {13, "Return"}, {27, "Esc"}, {32, "Spc"}, {'0', "0"},
                                                  {'9', "9"}, {'a', "A"},      {'z', "Z"},  {282, "F1"}, {287, "F6"}};
    for (const auto &[key, name] : names) EXPECT_STREQ(input_key_name(key), name) << "key " << key;
    for (int key : {0, 8, 10, 31, 33, 47, 58, 65, 90, 96, 123, 281, 288, 303, 1000})
        EXPECT_EQ(input_key_name(key), nullptr) << "key " << key;
}

// Letters, digits and punctuation map through a US layout, with shift choosing the second column.
// Codes 59 and 61 are listed as giving 0 both ways.
TEST(InputKeyChars, LettersDigitsPunctuationAndTheKeypadOnAUsLayout) {
    const struct { int key; char plain, shifted; } rows[] = {
        {97, 'a', 'A'},  {122, 'z', 'Z'},  {48, '0', ')'},   {49, '1', '!'},   {50, '2', '@'},   {51, '3', '#'},
        {52, '4', '$'},  {53, '5', '%'},   {54, '6', '^'},   {55, '7', '&'},   {56, '8', '*'},   {57, '9', '('},
        {32, ' ', ' '},  {39, '\'', '"'}, {43, '=', '+'},   {44, ',', '<'},   {45, '-', '_'},   {46, '.', '>'},
        {47, '/', '?'},  {58, ';', ':'},   {91, '[', '{'},   {92, '\\', '|'}, {93, ']', '}'},  {59, 0, 0},
        {61, 0, 0},      {266, '.', '.'},  {267, '/', '/'},  {268, '*', '*'},  {269, '-', '-'},  {270, '+', '+'},
        {272, '=', '='},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(input_key_to_char(row.key, 0), row.plain) << "key " << row.key;
        EXPECT_EQ(input_key_to_char(row.key, 1), row.shifted) << "key " << row.key << " with shift";
    }
    // Keypad digits 256 to 265 map to '0' to '9', and shift changes none of them.
    for (int d = 0; d < 10; ++d) {   // the keypad ignores shift
        EXPECT_EQ(input_key_to_char(256 + d, 0), '0' + d);
        EXPECT_EQ(input_key_to_char(256 + d, 1), '0' + d);
    }
    // Control keys, capital letter codes, the unlisted keypad codes 271 and 273, function keys and
    // out-of-range codes all give no character.
    for (int key : {0, 8, 9, 13, 27, 65, 96, 123, 127, 271, 273, 282, 303, 5000})
        EXPECT_EQ(input_key_to_char(key, 0), 0) << "key " << key;
}

}  // namespace
