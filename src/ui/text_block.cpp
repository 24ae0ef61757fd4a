// Text blocks (word-wrapped labels) and title bars.
#include "ui/text_block.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/colour_fade.h"
#include "platform/font.h"
#include "ui/image_control.h"
#include "ui/panel.h"
#include "ui/text_label.h"
#include "ui/ui_draw.h"

namespace {

// The text colour of a tile, kept as the panel's widget state so that ui_tile_set_text_colour can
// restore the labels to it after a pulse or fade.
struct TileColour {
    uint8_t r, g, b;
};

// Frees the tile colour, and also marks it: ui_tile_set_text_colour casts the widget state only
// when the panel's free function is this one.
void tile_colour_free(void *state) { delete static_cast<TileColour *>(state); }

// The close callback of a title bar, stored as the bar's widget state.
struct TitleBarState {
    ControlFn close;
};

void title_state_free(void *state) { delete static_cast<TitleBarState *>(state); }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The button's user data is the bar, passed to image_button_create_plain in ui_button_init. The
// callback runs only if the bar still holds a title state, checked by its free function, so a
// panel rebuilt as something else ignores the click.
void on_close_click(Control *button) {
    Control *bar = static_cast<Control *>(button->user_data);
    if (!bar || bar->widget_free != title_state_free) return;
    const TitleBarState *s = static_cast<const TitleBarState *>(bar->widget_state);
    if (s && s->close) s->close(bar);
}

// Sizes the panel to the extent panel_layout reports for its children, plus dw to the right and dh
// below.
void size_to_children(Control *panel, int dw, int dh) {
    int w = 0, h = 0;
    panel_layout(panel, &w, &h);
    control_set_size(panel, w + dw, h + dh);
}

}  // namespace

// One pass over the text with the width of the line under way kept as it grows: a character is
// measured once as it joins a line, and once more at most when a break at a blank carries it to
// the next line (the blank was the line's last, so what follows it holds none).
std::vector<std::string> ui_wrap_text(const char *text, int font, int width, size_t max_lines) {
    std::vector<std::string> lines;
    if (!text) return lines;
    const size_t len = std::strlen(text);
    // Marks that the line under way has no blank yet.
    constexpr size_t NO_BLANK = SIZE_MAX;
    size_t start = 0, blank = NO_BLANK;   // the line's first character and its last blank
    FontMeasure line = font_measure_begin(font);
    // Starts a new line at from and re-measures the characters from..to-1 that carry over to it.
    // The carried text follows the old line's last blank, so the new line starts with no blank
    // recorded.
    const auto restart = [&](size_t from, size_t to) {
        start = from;
        blank = NO_BLANK;
        line = font_measure_begin(font);
        for (size_t k = from; k < to; ++k) font_measure_add(&line, static_cast<unsigned char>(text[k]));
    };
    for (size_t i = 0; i < len && lines.size() < max_lines; ++i) {
        const char c = text[i];
        // A line break ends the line with the text before it; the break character itself is
        // dropped.
        if (c == '\n' || c == '\r') {
            lines.emplace_back(text + start, i - start);
            restart(i + 1, i + 1);
            continue;
        }
        font_measure_add(&line, static_cast<unsigned char>(c));
        if (is_blank(c)) blank = i;
        if (font_measure_width(line) <= width) continue;
        // Too wide: break at the line's last blank, which goes with the break.
        if (blank != NO_BLANK) {
            // A blank at the line's start yields no empty line. The word after the blank is
            // carried over and re-measured.
            if (blank > start) lines.emplace_back(text + start, blank - start);
            restart(blank + 1, i + 1);
            // If the carried word alone is still too wide, it falls through to the split below.
            if (font_measure_width(line) <= width) continue;
        }
        // A word longer than the line: what fits stays, the rest goes on from the next line (a line
        // holds one character at least, however narrow).
        if (i > start) {
            lines.emplace_back(text + start, i - start);
            restart(i, i + 1);
        }
    }
    // Text ending in a line break leaves start at len, so no empty last line is added.
    if (start < len && lines.size() < max_lines) lines.emplace_back(text + start, len - start);
    // One pass can add two lines, a blank break and then a word split, so the count can pass
    // max_lines by one.
    if (lines.size() > max_lines) lines.resize(max_lines);
    return lines;
}

void ui_tile_init(Control *panel, const char *text, int font, int width, int margin, int r, int g, int b,
                  int options) {
    Panel *p = panel_of(panel);
    if (!p) return;
    // Clearing the children and plain flags lets the same panel be rebuilt in place.
    panel_remove_children(panel);
    p->flags &= ~PANEL_PLAIN_MASK;
    TileColour *colour = new (std::nothrow) TileColour{static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                                        static_cast<uint8_t>(b)};
    if (colour) control_set_widget_state(panel, colour, tile_colour_free);
    const int line_h = ui_line_height(font);
    int x0 = margin, y = margin, icon_offset = 0, avail = width - 2 * margin;
    if (options & (TILE_BULLET | TILE_BULLET_LIT)) {
        const int frame = ((options & TILE_BULLET_LIT) && image_type_frame_count(IMAGE_BULLET) >= 2) ? 1 : 0;
        Control *icon = image_control_create_frame(IMAGE_BULLET, frame);
        if (icon) {
            panel_add_child(panel, margin, margin, 0, 0, icon);
            x0 = margin + icon->w + 8;
            icon_offset = icon->h / 2 - line_h / 2;
            y = margin + icon_offset;
            avail -= icon->w + 8;
        }
    }
    // The lines whose top stands above the screen's bottom (a label is a line high, then a gap of 6).
    const int step = std::max(line_h + 6, 1);
    const size_t room = size_t(std::max((ui_screen_height() - y + step - 1) / step, 1));
    const std::vector<std::string> lines = ui_wrap_text(text, font, avail, room);
    for (size_t k = 0; k < lines.size(); ++k) {
        Control *label = text_label_create_plain(font, r, g, b, lines[k].c_str());
        // A label that fails to build is skipped and leaves no gap.
        if (!label) continue;
        label->tag = TEXT_BLOCK_LABEL_TAG;
        panel_add_child(panel, x0, y, 0, 0, label);
        y += label->h + 6;
        ColourFade *fade = text_label_colour(label);
        if (options & TILE_FADE_IN) {
            // Each line fades from black over 200 ms; with stagger, line k starts 75·k ms late, so
            // the third line waits 150 ms.
            const int delay = (options & TILE_STAGGER) ? 75 * static_cast<int>(k) : 0;
            colour_fade_start(fade, 0, 0, 0, r, g, b, 200, delay, 0);
        }
        if (options & TILE_PULSE) colour_fade_set_idle_loop(fade, r, g, b, 245, 245, 245, 1200, true);
    }
    int w = 0, h = 0;
    panel_layout(panel, &w, &h);
    // The margin is added again on the right and bottom.
    if (margin != 0) {
        w += margin;
        h += margin;
    }
    if (icon_offset > 0) h += icon_offset;
    control_set_size(panel, w, h);
    // Labels are centred in the width right of x0, so the bullet stays put. With a panel 200 wide,
    // x0 40 and a label 60 wide: 80 − 30 + 40 = 90.
    if (options & TILE_CENTRE) {
        for (Control *c : p->children.items) {
            if (!c || c->type != CONTROL_TEXT || (c->flags & CTRL_REMOVED)) continue;
            control_set_position(c, (panel->w - x0) / 2 - c->w / 2 + x0, c->y);
        }
    }
}

Control *ui_tile_create(const char *text, int font, int width, int margin, int r, int g, int b, int options) {
    Control *panel = panel_create_empty();
    if (panel) ui_tile_init(panel, text, font, width, margin, r, g, b, options);
    return panel;
}

// Only acts on a panel whose state ui_tile_init set. It stops each label's idle loop, then sets
// the stored colour.
void ui_tile_set_text_colour(Control *panel) {
    Panel *p = panel_of(panel);
    if (!p || panel->widget_free != tile_colour_free || !panel->widget_state) return;
    const TileColour *colour = static_cast<const TileColour *>(panel->widget_state);
    for (Control *c : p->children.items) {
        ColourFade *fade = text_label_colour(c);
        if (!fade || (c->flags & CTRL_REMOVED)) continue;
        colour_fade_clear_idle_loop(fade);
        colour_fade_set(fade, colour->r, colour->g, colour->b);
    }
}

// The context becomes the bar's user data with no free function. The parts run left to right: the
// title at 4, the value box 20 past the title, and the close button 4 past the box's right edge.
void ui_button_init(Control *panel, const char *title, const char *value_text, ControlFn close, void *context,
                    int options) {
    Panel *p = panel_of(panel);
    if (!p) return;
    panel_remove_children(panel);
    panel_set_background(panel, true);
    colour_fade_set(p->background, 22, 0, 22);
    panel_set_border(panel, true);
    colour_fade_set(p->border, 11, 0, 0);
    TitleBarState *state = new (std::nothrow) TitleBarState{close};
    if (state) control_set_widget_state(panel, state, title_state_free);
    control_set_user_data(panel, context, nullptr);

    Control *label = text_label_create_plain(5, 230, 230, 230, title);
    int x = 4;
    if (label) {
        panel_add_child(panel, 4, 4, TITLE_LABEL_ID, 1, label);
        x = label->w + 20;
    }
    if (options & TITLE_VALUE_BOX) {
        Control *box = panel_create_empty();
        if (box) {
            panel_add_child(panel, x, 3, TITLE_VALUE_BOX_ID, 1, box);
            panel_set_background(box, true);
            colour_fade_set(panel_background_colour(box), 4, 4, 6);
            panel_set_border(box, true);
            colour_fade_set(panel_border_colour(box), 0, 0, 24);
            if (value_text) {
                Control *value = text_label_create_plain(0, 230, 230, 0, value_text);
                if (value) panel_add_child(box, 6, 4, TITLE_VALUE_LABEL_ID, 1, value);
                // The box fits its value label plus 6 to the right and 4 below; with no value text
                // it is 40 wide and a line plus 12 high.
                size_to_children(box, 6, 4);
            } else {
                control_set_size(box, 40, ui_line_height(0) + 12);
            }
            x = box->x + box->w - 1 + 4;
        }
    }
    if (options & TITLE_CLOSE) {
        Control *button = image_button_create_plain(IMAGE_CLOSE, on_close_click, 27, panel);
        if (button) {
            button->flags |= CTRL_NO_HINT;
            panel_add_child(panel, x, 3, TITLE_CLOSE_ID, 0, button);
        }
    }
    size_to_children(panel, 2, 4);
    // The bar is laid out at full width, shrunk to 10 and grown back over 200 ms with its children
    // drawn, while the border fades in from green over 300 ms.
    if (options & TITLE_ANIMATE) {
        const int w = panel->w;
        control_set_size(panel, 10, panel->h);
        panel_set_draw_children_while_resizing(panel, true);
        panel_resize_to(panel, w, panel->h, 200);
        colour_fade_from(p->border, 0, 255, 0, 300, 0);
    }
}

Control *ui_button_create(const char *title, const char *value_text, ControlFn close, void *context, int options) {
    Control *panel = panel_create_empty();
    if (panel) ui_button_init(panel, title, value_text, close, context, options);
    return panel;
}

void ui_button_replace_caption(Control *panel, const char *text) {
    Control *box = panel_find_child(panel, TITLE_VALUE_BOX_ID);
    if (!box) return;
    // The old value label fades out over 200 ms while the new one takes the same place and id; the
    // box keeps its size.
    panel_find_child_fade_out(box, TITLE_VALUE_LABEL_ID, 200);
    Control *value = text_label_create_plain(0, 230, 230, 0, text);
    if (value) panel_add_child(box, 6, 4, TITLE_VALUE_LABEL_ID, 1, value);
}

void ui_button_get_child_rect(Control *panel, int *x, int *y, int *w, int *h) {
    const Control *label = panel_find_child(panel, TITLE_LABEL_ID);
    if (x) *x = label ? label->x : 0;
    if (y) *y = label ? label->y : 0;
    if (w) *w = label ? label->w : 0;
    if (h) *h = label ? label->h : 0;
}

// The second parameter is unused. The width is that of the close button, or 0 without one.
void ui_button_get_caption_width(Control *panel, int, int *w) {
    const Control *button = panel_find_child(panel, TITLE_CLOSE_ID);
    if (w) *w = button ? button->w : 0;
}

// Keeps the close button 2 px from the right edge and stretches the value box to end 6 px before
// the button, or before the edge when there is no button. With animation, the resize flag and
// scroll are cleared first and every change runs over 200 ms.
void ui_control_resize(Control *panel, int width, bool animate) {
    Panel *p = panel_of(panel);
    if (!p) return;
    if (animate) {
        p->flags &= ~PANEL_RESIZING;
        p->scroll_x = p->scroll_y = 0;
        panel_resize_to(panel, width, panel->h, 200);
    } else {
        control_set_size(panel, width, panel->h);
    }
    Control *button = panel_find_child(panel, TITLE_CLOSE_ID);
    const int close_w = button ? button->w : 0;
    if (button) {
        if (animate) control_move_to(button, width - button->w - 2, button->y, 200);
        else control_set_position(button, width - button->w - 2, button->y);
    }
    Control *box = panel_find_child(panel, TITLE_VALUE_BOX_ID);
    if (box) {
        const int bw = button ? width - box->x - close_w - 6 : width - box->x - 6;
        if (animate) panel_resize_to(box, bw, box->h, 200);
        else control_set_size(box, bw, box->h);
    }
}
