// Input polling over SDL 1.2 events.
#include "platform/input.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include "platform/log.h"

namespace {

Input *g_input = nullptr;

// Guards every index into keys and previous_keys: it is false while the arrays were never
// allocated (key_count 0), so every key query then reports the key as up.
bool key_in_range(const Input *in, int key) {
    return in->keys && key >= 0 && key < in->key_count;
}

// A linear search over this poll's presses; each key is in the list at most once, because
// press_key adds it only when it is absent, and input_poll clears the list.
bool went_down(const Input *in, int key) {
    return std::find(in->keys_went_down.begin(), in->keys_went_down.end(), key) != in->keys_went_down.end();
}

// Right Shift gives bit 0 and left Shift bit 1, as in shifts_held; any other key gives 0, so
// setting or clearing its bit changes nothing.
uint8_t shift_bit(int key) {
    return key == INPUT_KEY_RSHIFT ? 1u : key == INPUT_KEY_LSHIFT ? 2u : 0u;
}

// The Shift keys down in the key state, as shift_bit's bits.
uint8_t shifts_down(const Input *in) {
    uint8_t held = 0;
    // Each Shift code goes through key_in_range, so a platform whose key range ends below these
    // codes never reports a Shift held.
    for (int key : {INPUT_KEY_RSHIFT, INPUT_KEY_LSHIFT})
        if (key_in_range(in, key) && in->keys[key]) held = uint8_t(held | shift_bit(key));
    return held;
}

void press_key(Input *in, const SDL_keysym &sym) {
    const int key = sym.sym;
    if (!key_in_range(in, key)) return;
    // Up earlier in these events (or between the frames): this is a new press even when the
    // previous frame still had the key down.
    if (!in->keys[key] && in->previous_keys) in->previous_keys[key] = 0;
    // The bit is set before the stroke is recorded, so the stroke of a Shift key itself already
    // carries shift 1; the modifier state that SDL sends with the event also counts.
    in->shifts_held = uint8_t(in->shifts_held | shift_bit(key));
    const bool shift = in->shifts_held != 0 || (sym.mod & KMOD_SHIFT) != 0;
    in->strokes.push_back({.key = key, .shift = shift ? 1 : 0});
    in->keys[key] = 1;
    // A new press cancels a release that an earlier tap in these events queued. For example, down,
    // up, down in one poll: the up put the key in keys_up_next, this erase takes it out, and the
    // key stays down after the next poll.
    std::erase(in->keys_up_next, key);
    if (!went_down(in, key)) in->keys_went_down.push_back(key);
}

// A key that went down within this poll's events stays down for this frame.
void release_key(Input *in, int key) {
    if (!key_in_range(in, key)) return;
    in->shifts_held = uint8_t(in->shifts_held & ~shift_bit(key));
    // A key that went down in this poll's events is only queued for release at the next poll, so
    // the frame still sees it down; any other key went down in an earlier frame and goes up now.
    if (went_down(in, key)) {
        in->keys[key] = 1;
        if (std::find(in->keys_up_next.begin(), in->keys_up_next.end(), key) == in->keys_up_next.end())
            in->keys_up_next.push_back(key);
        return;
    }
    in->keys[key] = 0;
}

void press_button(Input *in, uint8_t mask) {
    in->buttons = uint8_t(in->buttons | mask);
    // Clearing the pending release keeps a button that was pressed, released and pressed again
    // within one poll down after the next poll.
    in->buttons_up_next = uint8_t(in->buttons_up_next & ~mask);
    in->buttons_went_down = uint8_t(in->buttons_went_down | mask);
}

void release_button(Input *in, uint8_t mask) {
    // As with keys, a button that went down in this poll stays down for the frame and is released
    // by the next input_poll.
    if (in->buttons_went_down & mask) {
        in->buttons_up_next = uint8_t(in->buttons_up_next | mask);
        return;
    }
    in->buttons = uint8_t(in->buttons & ~mask);
}

// The window gained or lost the keyboard: keys that went up or down meanwhile came as no event,
// and SDL's array has them from the system. A tap of this frame stays down for it.
void take_platform_keys(Input *in) {
    int count = 0;
    const uint8_t *platform = SDL_GetKeyState(&count);
    if (!platform || !in->keys) return;
    // At most key_count bytes are copied, so the copy stays within the arrays sized when the input
    // was created.
    std::memcpy(in->keys, platform, size_t(std::min(count, in->key_count)));
    // SDL's array already shows this frame's taps as up; they are put back down so the frame still
    // sees them, and the next poll releases them.
    for (int key : in->keys_up_next) in->keys[key] = 1;
    in->shifts_held = shifts_down(in);
}

void handle_event(Input *in, const SDL_Event &ev) {
    switch (ev.type) {
    case SDL_ACTIVEEVENT:
        // Only a change of keyboard focus reloads the keys; a mouse-focus or minimise event alone
        // leaves the state as it is.
        if (ev.active.state & SDL_APPINPUTFOCUS) take_platform_keys(in);
        break;
    case SDL_KEYDOWN: press_key(in, ev.key.keysym); break;
    case SDL_KEYUP: release_key(in, ev.key.keysym.sym); break;
    case SDL_MOUSEMOTION:
        in->mouse_x = ev.motion.x;
        in->mouse_y = ev.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
        // SDL 1.2 reports a wheel click as a button-down of a wheel button. Each click adds -1 or
        // +1 to this frame's total, which input_poll resets to 0.
        if (ev.button.button == SDL_BUTTON_WHEELUP) in->wheel -= 1;
        else if (ev.button.button == SDL_BUTTON_WHEELDOWN) in->wheel += 1;
        else if (ev.button.button >= 1 && ev.button.button <= 8) press_button(in, uint8_t(1u << (ev.button.button - 1)));
        break;
    case SDL_MOUSEBUTTONUP:
        // A wheel release carries nothing, because the click was already counted on its down
        // event.
        if (ev.button.button == SDL_BUTTON_WHEELUP || ev.button.button == SDL_BUTTON_WHEELDOWN) break;
        if (ev.button.button >= 1 && ev.button.button <= 8) release_button(in, uint8_t(1u << (ev.button.button - 1)));
        break;
    default:
        // The window-close request lands here too: the game is left through its own menus.
        break;
    }
}

}  // namespace

Input *input_create() {
    Input *in = new (std::nothrow) Input();
    if (!in) return nullptr;
    int count = 0;
    const uint8_t *platform = SDL_GetKeyState(&count);
    // Without an SDL key array, key_count stays 0, no arrays are allocated and key_in_range
    // rejects every key.
    in->key_count = platform ? count : 0;
    if (in->key_count > 0) {
        // calloc zeroes both arrays, so every key starts up and the first poll cannot report a
        // press from stale memory.
        in->keys = static_cast<uint8_t *>(std::calloc(size_t(in->key_count), 1));
        in->previous_keys = static_cast<uint8_t *>(std::calloc(size_t(in->key_count), 1));
        if (!in->keys || !in->previous_keys) {
            // Frees whichever of the two arrays was allocated, then the object itself.
            input_free(in);
            return nullptr;
        }
    }
    log_write(LOG_INPUT, LOG_DEBUG, "Input has %i keys", in->key_count);
    return in;
}

void input_free(Input *input) {
    if (!input) return;
    std::free(input->keys);
    std::free(input->previous_keys);
    delete input;
}

Input *input_get() {
    if (!g_input) g_input = input_create();
    return g_input;
}

void input_destroy() {
    input_free(g_input);
    g_input = nullptr;
}

void input_poll() {
    Input *in = input_get();
    if (!in) return;
    // The snapshot comes before the taps are released. For example, a key tapped in frame N is
    // copied as down, then cleared in both arrays, so a new tap in frame N+1's events is a press
    // again.
    if (in->previous_keys) std::memcpy(in->previous_keys, in->keys, size_t(in->key_count));
    in->previous_x = in->mouse_x;
    in->previous_y = in->mouse_y;
    in->previous_buttons = in->buttons;
    in->wheel = 0;
    // The taps of the last frame went up between the frames: up now, and up in the frame kept as
    // the previous one, so that a tap in this frame's events is a press again.
    in->buttons = uint8_t(in->buttons & ~in->buttons_up_next);
    in->previous_buttons = uint8_t(in->previous_buttons & ~in->buttons_up_next);
    in->buttons_up_next = 0;
    in->buttons_went_down = 0;
    for (int key : in->keys_up_next)
        if (key_in_range(in, key)) {
            in->keys[key] = 0;
            if (in->previous_keys) in->previous_keys[key] = 0;
        }
    in->keys_up_next.clear();
    in->keys_went_down.clear();
    in->strokes.clear();
    in->strokes_taken = 0;
    // The Shift state that the events start from is read after the taps were released.
    in->shifts_held = shifts_down(in);

    // The loop drains the whole SDL queue, so every event arrives before the frame reads any
    // state.
    SDL_PumpEvents();
    SDL_Event ev;
    while (SDL_PollEvent(&ev) > 0) handle_event(in, ev);
}

int input_key_down(int key) {
    Input *in = input_get();
    return in && key_in_range(in, key) && in->keys[key] ? 1 : 0;
}

int input_key_pressed(int key) {
    Input *in = input_get();
    if (!in || !key_in_range(in, key)) return 0;
    // previous_keys is not null here, because key_in_range needs keys and input_create keeps
    // either both arrays or neither.
    return in->keys[key] && !in->previous_keys[key] ? 1 : 0;
}

int input_any_key_pressed(int *out_key) {
    Input *in = input_get();
    if (!in) return 0;
    // The scan runs from the highest code down, so the first hit is the highest pressed key; with
    // key_count 0 the loop never runs.
    for (int key = in->key_count - 1; key >= 0; --key) {
        if (in->keys[key] && !in->previous_keys[key]) {
            if (out_key) *out_key = key;
            return 1;
        }
    }
    return 0;
}

int input_shift_down() { return input_key_down(INPUT_KEY_RSHIFT) || input_key_down(INPUT_KEY_LSHIFT); }
int input_ctrl_down() { return input_key_down(INPUT_KEY_RCTRL) || input_key_down(INPUT_KEY_LCTRL); }

int input_mouse_x() {
    Input *in = input_get();
    return in ? in->mouse_x : 0;
}

int input_mouse_y() {
    Input *in = input_get();
    return in ? in->mouse_y : 0;
}

void input_mouse_position(int *out_x, int *out_y) {
    if (out_x) *out_x = input_mouse_x();
    if (out_y) *out_y = input_mouse_y();
}

int input_left_down() {
    Input *in = input_get();
    return in && (in->buttons & 1u) ? 1 : 0;
}

int input_button_pressed(int button) {
    Input *in = input_get();
    // The index is 0-based, unlike SDL's button numbers: 2 (right) tests mask 4.
    if (!in || button < 0 || button > 2) return 0;
    const unsigned mask = 1u << button;
    return (in->buttons & mask) && !(in->previous_buttons & mask) ? 1 : 0;
}

int input_wheel() {
    Input *in = input_get();
    return in ? in->wheel : 0;
}

int input_key_stroke_count() {
    Input *in = input_get();
    return in ? int(in->strokes.size()) : 0;
}

int input_take_key_stroke(InputKeyStroke *out) {
    Input *in = input_get();
    // strokes_taken is reset to 0 together with strokes at each poll, so strokes from an earlier
    // frame can never be taken.
    if (!in || in->strokes_taken >= in->strokes.size()) return 0;
    if (out) *out = in->strokes[in->strokes_taken];
    ++in->strokes_taken;
    return 1;
}

const char *input_key_name(int key) {
    static const char *const digits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char *const letters[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                            "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                            "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char *const function_keys[6] = {"F1", "F2", "F3", "F4", "F5", "F6"};
    switch (key) {
    case 9:  return "Tab";
    case 13: return "Return";
    case 27: return "Esc";
    case 32: return "Spc";
    default: break;
    }
    // Digit codes equal ASCII '0'..'9' and letter codes are lowercase ASCII, so 97 gives "A";
    // function keys start at 282, so 284 gives "F3".
    if (key >= 48 && key <= 57) return digits[key - 48];
    if (key >= 97 && key <= 122) return letters[key - 97];
    if (key >= 282 && key <= 287) return function_keys[key - 282];
    return nullptr;
}

char input_key_to_char(int key, int shift) {
    static const char digit_row_shifted[10] = {')', '!', '@', '#', '$', '%', '^', '&', '*', '('};
    // Shift subtracts 32, the gap between lowercase and uppercase ASCII: 97 'a' becomes 65 'A'.
    if (key >= 97 && key <= 122) return char(shift ? key - 32 : key);
    // The shifted digit row follows the US layout: 50 ('2') gives '@'.
    if (key >= 48 && key <= 57) return shift ? digit_row_shifted[key - 48] : char(key);
    // Keypad codes 256..265 are the digits 0..9: 259 gives '3'.
    if (key >= 256 && key <= 265) return char('0' + (key - 256));   // the keypad ignores Shift
    switch (key) {
    case 32:  return ' ';
    case 39:  return shift ? '"' : '\'';
    case 43:  return shift ? '+' : '=';
    case 44:  return shift ? '<' : ',';
    case 45:  return shift ? '_' : '-';
    case 46:  return shift ? '>' : '.';
    case 47:  return shift ? '?' : '/';
    case 58:  return shift ? ':' : ';';
    case 91:  return shift ? '{' : '[';
    case 92:  return shift ? '|' : '\\';
    case 93:  return shift ? '}' : ']';
    case 266: return '.';
    case 267: return '/';
    case 268: return '*';
    case 269: return '-';
    case 270: return '+';
    case 272: return '=';
    default:  return 0;
    }
}
