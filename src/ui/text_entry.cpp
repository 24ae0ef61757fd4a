// Text entry: building the field, beginning and ending an edit, and the keys.
#include "ui/text_entry.h"

#include <algorithm>
#include <new>

#include "platform/colour_fade.h"
#include "platform/image_ids.h"
#include "platform/input.h"
#include "ui/game_controls.h"
#include "ui/image_control.h"
#include "ui/panel.h"
#include "ui/text_label.h"
#include "ui/ui_draw.h"

namespace {

// Turns a panel into a one-line text field whose state is the panel's widget state, recognised by
// its free function. text_entry_dialog builds the resting field: an optional icon and pulsing
// attention frame, and a scrolling view that holds the label. It also makes a click on the panel
// call text_entry_build, which saves the text, recolours, adds the cancel and accept buttons and
// the cursor, and takes key focus with text_entry_on_key. Each key goes through type_key, which
// edits the text, moves the cursor and turns accept on or off by the require options. end_edit
// undoes all of this, brings back the saved text on cancel, and calls the accept or cancel
// callback last.
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_ENTER = 13;
constexpr int KEY_KEYPAD_ENTER = 271;
// Pixels between the panel's right edge and the cancel button, and between the two buttons.
constexpr int BUTTON_GAP = 3;

// The free function also serves as a type tag: text_entry_state recognises a text-entry panel only
// by this pointer.
void free_entry_state(void *data) { delete static_cast<TextEntryState *>(data); }

// True for an empty string as well as for spaces only; tabs and other whitespace count as text.
bool blank(const std::string &text) { return text.find_first_not_of(' ') == std::string::npos; }

struct Layout {
    int y0, x0, bottom_pad, frame_pad, font, icon_frame;
};

Layout layout_for(bool compact) {
    // The compact layout puts the text at (4,4) with font 0, icon frame 0 and padding 3. The
    // normal layout puts it at y 5 with font 1, icon frame 1 and padding 5.
    return compact ? Layout{4, 4, 2, 3, 0, 0} : Layout{5, 0, 3, 5, 1, 1};
}

Control *view_of(Control *panel) { return panel_find_child(panel, TEXT_ENTRY_VIEW_ID); }

// The cursor behind the label, and the view scrolled so that it shows.
void place_cursor(Control *panel, TextEntryState *s) {
    Control *view = view_of(panel);
    Control *cursor = view ? panel_find_child(view, TEXT_ENTRY_CURSOR_ID) : nullptr;
    // Nothing happens before the first edit has built the cursor, or when the label could not be
    // made.
    if (!cursor || !s->label) return;
    // Only x changes, to 2 pixels past the label's right end.
    control_set_position(cursor, s->label->x + s->label->w + 2, cursor->y);
    const int right = cursor->x + cursor->w;
    // The view scrolls only when the cursor's right edge passes the view's width. A cursor ending
    // at 130 in a 100-wide view scrolls by 30, so the end of the text stays in sight; otherwise
    // the scroll goes back to 0.
    panel_set_scroll(view, right <= view->w ? 0 : right - view->w, 0);
}

void show_text(Control *panel, TextEntryState *s) {
    if (s->label) text_label_set_text(s->label, s->text.c_str());
    place_cursor(panel, s);
}

Control *button_of(Control *panel, int id) { return panel_find_child(panel, id); }

void set_accept_enabled(Control *accept, bool on) {
    control_set_enabled(accept, on);
    // Turning on fades grey from 100 to 0, and turning off fades it back up to 100, over 200.
    image_control_animate_grey(accept, on ? 100 : 0, on ? 0 : 100, 200);
}

Control *make_button(Control *panel, int type, ControlFn click, int id) {
    Control *b = image_button_create_plain(type, click, 0, panel);
    if (!b) return nullptr;
    // Images with at least two frames show frame 1; others keep their default frame.
    if (image_type_frame_count(type) >= 2) image_control_set_frame(b, 1);
    // The button is added at 0,0, and text_entry_build positions it afterwards.
    panel_add_child(panel, 0, 0, id, 0, b);
    return b;
}

// A key-up handler that does nothing, installed for the length of an edit.
void ignore_key(Control *) {}

// Ends an edit: cancel brings back the saved text. Then the screen's callback.
void end_edit(Control *panel, bool accepted) {
    TextEntryState *s = text_entry_state(panel);
    // Does nothing for a panel without text-entry state or one at rest, so a second cancel, or
    // text_entry_close on a resting field, changes nothing.
    if (!s || !s->editing) return;
    // Cancel brings back the text saved when the edit began; accept keeps what was typed.
    if (!accepted) s->text = s->saved_text;
    s->editing = 0;
    Panel *p = panel_of(panel);
    colour_fade_to(p->background, 0, 0, 0, 200, 0);
    colour_fade_to(p->border, 40, 40, 40, 200, 0);
    // Turns hover colouring back on; text_entry_build clears these flags for the edit.
    p->flags |= PANEL_BG_HOVER | PANEL_BORDER_HOVER;
    control_disable_for(panel, 200);
    // Fades the label from the editing colour back to the state's resting colour.
    if (s->label) colour_fade_to(text_label_colour(s->label), s->colour[0], s->colour[1], s->colour[2], 200, 0);
    for (int id : {TEXT_ENTRY_ACCEPT_ID, TEXT_ENTRY_CANCEL_ID})
        if (Control *b = button_of(panel, id)) control_remove(b);
    if (Control *view = view_of(panel)) {
        if (Control *cursor = panel_find_child(view, TEXT_ENTRY_CURSOR_ID)) control_fade_out(cursor, 160);
        // The view returns to its resting width, which text_entry_build narrowed to make room for
        // the buttons, and scrolls back to the start.
        control_set_size(view, s->view_width, view->h);
        panel_set_scroll(view, 0, 0);
    }
    if (Control *icon = panel_find_child(panel, TEXT_ENTRY_ICON_ID)) image_control_animate_brightness(icon, 100, 200, 0);
    // The label is set again because a cancel may have replaced the text.
    if (s->label) text_label_set_text(s->label, s->text.c_str());
    panel->on_key_down = nullptr;
    panel->on_key_up = nullptr;
    // Key focus is dropped only if this field still holds it.
    if (ControlRoot *root = control_root(); root && root->focus_control == panel) game_set_focus_control(root, nullptr);
    // The callback runs last, after every change above, so it sees a resting field with its final
    // text.
    const ControlFn done = accepted ? s->accept_fn : s->cancel_fn;
    if (done) done(panel);
}

// One key typed into an editing field.
void type_key(Control *panel, TextEntryState *s, int key, int shift) {
    if (key == INPUT_KEY_ESCAPE) {
        end_edit(panel, false);
        return;
    }
    if (key == KEY_ENTER || key == KEY_KEYPAD_ENTER) {
        // An invalid text swallows Enter and keeps the edit open.
        if (s->valid) end_edit(panel, true);
        return;
    }
    if (key == KEY_BACKSPACE) {
        // Backspace on empty text does nothing and leaves the replace flag set.
        if (s->text.empty()) return;
        // With replace set, backspace empties the whole text at once instead of dropping one
        // character.
        if (s->replace) s->text.clear();
        else s->text.pop_back();
        s->replace = 0;
    } else {
        // A key that types nothing (a function key) leaves the text alone, even a text that the
        // next key would replace.
        const char c = input_key_to_char(key, shift);
        if (c == 0) return;
        if (s->replace) s->text.clear();
        s->replace = 0;
        // This check comes after replace has emptied the text, so a replacing key is typed even
        // into a full field.
        if (s->max_length > 0 && int(s->text.size()) >= s->max_length) return;
        s->text.push_back(c);
    }
    // Reached only when the text actually changed.
    show_text(panel, s);

    Control *accept = button_of(panel, TEXT_ENTRY_ACCEPT_ID);
    if (accept) {
        // Accept counts as off only when disabled for good, not while a timed disable runs.
        const bool off = (accept->flags & CTRL_DISABLED) && !(accept->flags & CTRL_DISABLE_TIMER);
        if (off) {
            bool passes = false;
            if (s->require_text) passes = !blank(s->text);   // with both options this test alone decides
            else if (s->require_change) passes = !s->changed;
            if (passes) {
                set_accept_enabled(accept, true);
                s->valid = 1;
            }
        } else if (s->require_text && blank(s->text)) {
            set_accept_enabled(accept, false);
            s->valid = 0;
        }
    }
    // Set after the checks so that the first key of an edit still sees 0.
    s->changed = 1;
}

}  // namespace

TextEntryState *text_entry_state(Control *panel) {
    // A panel with another widget's state, or with none, yields null.
    if (!panel || panel->widget_free != free_entry_state) return nullptr;
    return static_cast<TextEntryState *>(panel->widget_state);
}

void text_entry_dialog(Control *panel, const char *text, int width, int options) {
    Panel *p = panel_of(panel);
    if (!p) return;
    panel_remove_children(panel);
    p->flags &= ~PANEL_PLAIN_MASK_KEEP_BORDER;
    panel_set_border_hover(panel, 40, 40, 40, 60, 190, 60, 200);
    panel_set_background_hover(panel, 0, 0, 0, 10, 10, 10, 200);
    // A click on the resting panel starts an edit.
    panel->on_click = text_entry_build;
    TextEntryState *s = new (std::nothrow) TextEntryState{};
    // If allocation fails, the panel keeps its styling and click but has no state, so every
    // text_entry call treats it as not a text entry.
    if (!s) return;
    // A null text counts as empty, and the saved text starts equal to it.
    s->text = s->saved_text = text ? text : "";
    s->replace = (options & TEXT_ENTRY_REPLACE) != 0;
    s->compact = (options & TEXT_ENTRY_COMPACT) != 0;
    s->require_change = (options & TEXT_ENTRY_REQUIRE_CHANGE) != 0;
    s->require_text = (options & TEXT_ENTRY_REQUIRE_TEXT) != 0;
    // The field starts invalid with require_change, or with require_text and a blank text. For
    // example, options 32 with text "  " give valid 0.
    s->valid = !s->require_change && !(s->require_text && blank(s->text));
    control_set_widget_state(panel, s, free_entry_state);

    const Layout l = layout_for(s->compact);
    int y0 = l.y0, x0 = l.x0;
    if (options & TEXT_ENTRY_ICON) {
        if (Control *icon = image_control_create_frame(IMAGE_TEXT_ENTRY, l.icon_frame)) {
            panel_add_child(panel, 0, y0, TEXT_ENTRY_ICON_ID, 1, icon);
            if (options & TEXT_ENTRY_ATTENTION) {
                if (Control *frame = panel_create_empty()) {
                    // The frame sits 2 pixels up and left of the icon and is frame_pad larger (3
                    // compact, 5 normal). Its border colour repeats a bouncing fade, and the frame
                    // is removed after 2400 unless an edit or close removes it first.
                    panel_add_child(panel, icon->x - 2, icon->y - 2, TEXT_ENTRY_ATTENTION_ID, 1, frame);
                    control_set_size(frame, icon->w + l.frame_pad, icon->h + l.frame_pad);
                    frame->layer = 1;
                    panel_set_border(frame, true);
                    colour_fade_start(panel_border_colour(frame), 0, 0, 0, 240, 32, 32, 300, 0,
                                      COLOUR_FADE_MODE_REPEAT | COLOUR_FADE_MODE_BOUNCE);
                    control_remove_after(frame, 2400);
                }
                // The text drops 2 pixels when the attention frame is shown.
                y0 += 2;
            }
            x0 += icon->w + 2;   // the text starts after the icon
        }
    }
    Control *view = panel_create_empty();
    Control *label = text_label_create_plain(l.font, s->colour[0], s->colour[1], s->colour[2], s->text.c_str());
    // If either the view or the label fails, both are handed to control_destroy and the field is
    // left without view or label.
    if (!view || !label) {
        control_destroy(view);
        control_destroy(label);
        return;
    }
    // The view sits 4 right of the text start and 3 up, and the label sits 3 down inside it, so
    // the label lands at y0.
    panel_add_child(panel, x0 + 4, y0 - 3, TEXT_ENTRY_VIEW_ID, 1, view);
    panel_add_child(view, 0, 3, TEXT_ENTRY_LABEL_ID, 1, label);
    s->label = label;
    // The resting view runs to 3 pixels short of the panel's width, at least 1: a width of 200
    // with the view at x 4 gives 193.
    s->view_width = std::max(1, width - view->x - 3);
    // Height is the larger of the label's height and one font line, plus 6 for the 3-pixel margins
    // above and below.
    control_set_size(view, s->view_width, std::max(label->h, ui_line_height(l.font)) + 6);
    int w = 0, h = 0;
    panel_layout(panel, &w, &h);
    // The panel takes the requested width and the laid-out children's height plus bottom_pad.
    control_set_size(panel, width, h + l.bottom_pad);
}

Control *text_entry_create(const char *text, int width, int options) {
    Control *panel = panel_create_empty();
    if (panel) text_entry_dialog(panel, text, width, options);
    return panel;
}

void text_entry_build(Control *panel) {
    TextEntryState *s = text_entry_state(panel);
    // A click during an edit does nothing.
    if (!s || s->editing) return;
    s->editing = 1;
    s->changed = 0;
    // The text at this moment is what a cancel brings back.
    s->saved_text = s->text;
    Panel *p = panel_of(panel);
    // Hover colouring is off during the edit so that the fades below hold.
    p->flags &= ~(PANEL_BG_HOVER | PANEL_BORDER_HOVER);
    colour_fade_to(p->background, 0, 10, 0, 200, 0);
    colour_fade_to(p->border, 130, 130, 130, 200, 0);
    if (s->label) colour_fade_to(text_label_colour(s->label), 230, 255, 230, 200, 0);
    if (Control *icon = panel_find_child(panel, TEXT_ENTRY_ICON_ID)) image_control_animate_brightness(icon, 0, 200, 0);

    // The buttons stand at the right end of the field; the view makes room for them.
    Control *cancel = make_button(panel, IMAGE_NO, text_entry_cancel_button, TEXT_ENTRY_CANCEL_ID);
    Control *accept = make_button(panel, IMAGE_YES, text_entry_accept_button, TEXT_ENTRY_ACCEPT_ID);
    // Buttons are placed right to left, cancel outermost, each centred vertically. With a 200-wide
    // panel and 16-wide buttons, cancel goes to 181 and accept to 162, and right ends at 159.
    int right = panel->w - BUTTON_GAP;
    for (Control *b : {cancel, accept}) {
        if (!b) continue;
        right -= b->w;
        control_set_position(b, right, panel->h / 2 - b->h / 2);
        right -= BUTTON_GAP;
    }
    // With require_change, accept starts each edit disabled until a key is handled.
    if (accept && s->require_change) {
        set_accept_enabled(accept, false);
        s->valid = 0;
    }
    Control *view = view_of(panel);
    if (view) {
        // The view is cut to end at right, but never grows past its resting width and keeps at
        // least 1 pixel.
        control_set_size(view, std::max(1, std::min(s->view_width, right - view->x)), view->h);
        if (Control *cursor = image_control_create(IMAGE_TEXT_CURSOR)) {
            // The cursor sits 1 (compact) or 3 (normal) pixels above the label's top, or at 0
            // without a label.
            const int y = s->label ? s->label->y - (s->compact ? 1 : 3) : 0;
            panel_add_child(view, 0, y, TEXT_ENTRY_CURSOR_ID, 1, cursor);
            cursor->layer = -1;
        }
        place_cursor(panel, s);
    }
    // Starting an edit removes the attention frame at once.
    if (Control *frame = panel_find_child(panel, TEXT_ENTRY_ATTENTION_ID)) control_remove(frame);
    panel->on_key_down = text_entry_on_key;
    panel->on_key_up = ignore_key;
    if (ControlRoot *root = control_root()) game_set_focus_control(root, panel);
}

void text_entry_begin_edit(Control *panel) { text_entry_build(panel); }

void text_entry_on_key(Control *panel) {
    TextEntryState *s = text_entry_state(panel);
    if (!s || !s->editing) return;
    // Every key of this frame's events, in the order typed and with the Shift it was typed with;
    // a key state set without events has only the held key. After a key that ends the edit the
    // rest is left to whoever holds the keyboard next.
    if (input_key_stroke_count() == 0) {
        type_key(panel, s, panel->held_key, input_shift_down());
        return;
    }
    InputKeyStroke stroke;
    // The state is looked up again on each pass because the callback run by end_edit may change
    // the panel. The editing test stops the loop before another stroke is taken.
    while ((s = text_entry_state(panel)) && s->editing && input_take_key_stroke(&stroke))
        type_key(panel, s, stroke.key, stroke.shift);
}

void text_entry_accept_button(Control *button) {
    // The button's user data leads back to the field. A null button or user data gives no state,
    // and nothing happens.
    Control *panel = button ? static_cast<Control *>(button->user_data) : nullptr;
    TextEntryState *s = text_entry_state(panel);
    // Accepts only a valid text, as Enter does.
    if (s && s->valid) end_edit(panel, true);
}

void text_entry_cancel_button(Control *button) {
    Control *panel = button ? static_cast<Control *>(button->user_data) : nullptr;
    end_edit(panel, false);
}

void text_entry_accept(Control *panel) {
    TextEntryState *s = text_entry_state(panel);
    // Needs an edit in progress and a valid text.
    if (s && s->editing && s->valid) end_edit(panel, true);
}

void text_entry_close(Control *panel) {
    end_edit(panel, false);
    // The attention frame goes even when no edit was open.
    if (Control *frame = panel_find_child(panel, TEXT_ENTRY_ATTENTION_ID)) control_remove(frame);
}

void text_entry_set_text(Control *panel, const char *text) {
    TextEntryState *s = text_entry_state(panel);
    if (!s) return;
    // Works at rest or during an edit. During an edit it does not touch saved_text, valid or
    // replace, so a cancel still brings back the text from before the edit.
    s->text = text ? text : "";
    show_text(panel, s);
}

const char *text_entry_get_text(Control *panel) {
    const TextEntryState *s = text_entry_state(panel);
    // The pointer stays good only until the text next changes or the state is freed; a panel that
    // is not a text entry gives an empty string.
    return s ? s->text.c_str() : "";
}

bool text_entry_is_editing(Control *panel) {
    const TextEntryState *s = text_entry_state(panel);
    return s && s->editing;
}

bool text_entry_is_valid(Control *panel) {
    const TextEntryState *s = text_entry_state(panel);
    return s && s->valid;
}

void text_entry_select_all(Control *panel) {
    // The next typed key or backspace empties the text first.
    if (TextEntryState *s = text_entry_state(panel)) s->replace = 1;
}

void text_entry_set_max_length(Control *panel, int n) {
    // A longer current text is not cut; only further typing is stopped.
    if (TextEntryState *s = text_entry_state(panel)) s->max_length = n;
}

void text_entry_set_accept_fn(Control *panel, ControlFn fn) {
    if (TextEntryState *s = text_entry_state(panel)) s->accept_fn = fn;
}
