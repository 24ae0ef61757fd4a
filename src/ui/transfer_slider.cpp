// Transfer slider: building, laying out and the thumb's moves.
#include "ui/transfer_slider.h"

#include <algorithm>
#include <new>

#include "platform/colour_fade.h"
#include "platform/str.h"
#include "ui/image_control.h"
#include "ui/panel.h"
#include "ui/scroll.h"
#include "ui/text_label.h"
#include "ui/ui_draw.h"

namespace {

// Builds a one-row slider in a panel that splits left plus right units between two holders, with
// its state kept as the panel's widget state and recognised by its free function.
// transfer_slider_init stores the amounts, clamped at 0, makes the two amount labels and the
// track, then lays the row out. transfer_slider_layout places every piece and parks the thumb
// where nothing moves, with the track's callback off meanwhile. Each thumb move runs
// transfer_slider_on_change, which turns the position into new_left and new_right through
// movable_left, movable_right and moved_at, rewrites the labels and calls the screen's on_change.
// Setting pictures or limits lays the row out again.
constexpr int LABEL_FONT = 2;

// Free function and type tag of the slider state.
void free_slider_state(void *data) { delete static_cast<TransferSliderState *>(data); }

// What may move right to left (into the left holder) and left to right.
int movable_left(const TransferSliderState *s) {
    // The left holder can take all of right, capped by its room under left_max: left 3, right 10
    // and left_max 5 give 2. Without a limit, or when left already exceeds it, the cap does not
    // apply.
    int n = s->right;
    if (s->left_max >= 0 && s->left <= s->left_max) n = std::min(n, s->left_max - s->left);
    return n;
}
int movable_right(const TransferSliderState *s) {
    // Mirror of movable_left: all of left, capped by the room under right_max.
    int n = s->left;
    if (s->right_max >= 0 && s->right <= s->right_max) n = std::min(n, s->right_max - s->right);
    return n;
}

// The units moved right for the thumb at pos of range, counted from the end the thumb is nearer:
// either end gives its whole figure over the last unit's share of the track, not the right end at
// its last pixel alone.
int moved_at(int total, int pos, int range) {
    // With total 10 and range 100, positions 0 to 9 give 0, 50 gives 5, and 91 to 100 give 10, so
    // both ends have the same band. The 64-bit product keeps total times pos from overflowing, and
    // range must be positive.
    if (2 * pos <= range) return int(int64_t(total) * pos / range);
    return total - int(int64_t(total) * (range - pos) / range);
}

Control *amount_label(int amount, int id, Control *panel) {
    Control *label = text_label_create(LABEL_FONT, 220, 220, 220, "%i", amount);
    if (!label) return nullptr;
    panel_add_child(panel, 0, 0, id, 1, label);
    colour_fade_start(text_label_colour(label), 0, 0, 0, 220, 220, 220, 200, 200, 0);
    return label;
}

void set_picture(Control *panel, int id, Sprite *sprite) {
    // Any old picture goes first, so a null sprite only removes it.
    if (Control *old = panel_find_child(panel, id)) control_remove(old);
    if (!sprite) return;
    if (Control *picture = image_control_create_single(sprite)) panel_add_child(panel, 0, 0, id, 1, picture);
}

}  // namespace

TransferSliderState *transfer_slider_state(Control *panel) {
    if (!panel || panel->widget_free != free_slider_state) return nullptr;
    return static_cast<TransferSliderState *>(panel->widget_state);
}

void transfer_slider_init(Control *panel, int left, int right) {
    Panel *p = panel_of(panel);
    if (!p) return;
    panel_remove_children(panel);
    panel_set_background(panel, true);
    colour_fade_set(p->background, 0, 5, 2);
    panel_set_border(panel, true);
    colour_fade_set(p->border, 0, 12, 0);
    TransferSliderState *s = new (std::nothrow) TransferSliderState{};
    if (!s) return;
    // Negative amounts become 0.
    s->left = std::max(left, 0);
    s->right = std::max(right, 0);
    // Until the thumb moves, the new amounts equal the starting ones.
    s->new_left = s->left;
    s->new_right = s->right;
    control_set_widget_state(panel, s, free_slider_state);
    amount_label(s->left, SLIDER_LEFT_LABEL_ID, panel);
    amount_label(s->right, SLIDER_RIGHT_LABEL_ID, panel);
    if (Control *track = scroll_track_create(0, 20, 12)) {
        scroll_track_set_inset(track);
        colour_fade_set(scroll_track_colour(track), 0, 50, 10);
        scroll_track_set_hover_colours(track, 40, 40);
        // The track's user data points back to the panel, where transfer_slider_on_change finds
        // the state.
        control_set_user_data(track, panel, nullptr);
        panel_add_child(panel, 0, 0, SLIDER_TRACK_ID, 0, track);
        // The thumb appears only when there is something to split; with 0 and 0 the track has
        // none.
        if (s->left + s->right != 0) {
            scroll_track_enable_thumb(track);
            colour_fade_set(scroll_track_thumb_colour(track), 180, 180, 170);
        }
    }
    transfer_slider_layout(panel);
    int w = 0, h = 0;
    panel_layout(panel, &w, &h);
    // Width comes from the state (256 unless changed), height from the laid-out children plus 4.
    control_set_size(panel, s->width, h + 4);
}

Control *transfer_slider_create(int left, int right) {
    Control *panel = panel_create_empty();
    if (panel) transfer_slider_init(panel, left, right);
    return panel;
}

void transfer_slider_layout(Control *panel) {
    TransferSliderState *s = transfer_slider_state(panel);
    if (!s) return;
    Control *left_pic = panel_find_child(panel, SLIDER_LEFT_PICTURE_ID);
    Control *right_pic = panel_find_child(panel, SLIDER_RIGHT_PICTURE_ID);
    Control *left_label = panel_find_child(panel, SLIDER_LEFT_LABEL_ID);
    Control *right_label = panel_find_child(panel, SLIDER_RIGHT_LABEL_ID);
    Control *track = panel_find_child(panel, SLIDER_TRACK_ID);
    int row_h = 0;
    // Row height is that of the tallest piece present, and each piece is centred on it.
    for (const Control *c : {left_pic, right_pic, left_label, right_label, track})
        if (c) row_h = std::max(row_h, c->h);
    const auto centre = [row_h](Control *c, int x) {
        // The y position is 4 + row_h/2 - h/2: a 12-high piece in a 20-high row goes to 8.
        if (c) control_set_position(c, x, 4 - c->h / 2 + row_h / 2);
    };
    int x = 4;
    // The left picture goes at x 4 with a 7-pixel gap after it; without a picture the label starts
    // at 3.
    if (left_pic) {
        centre(left_pic, x);
        x = left_pic->x + left_pic->w + 7;
    } else {
        x = 3;
    }
    centre(left_label, x);
    // The left label has room for the widest amount it can show.
    x += ui_text_width(LABEL_FONT, str_format("%i", s->left + s->right).c_str()) + 2;
    const int track_x = x;
    // The right side fills leftward from 3 pixels short of the width: the picture, 4 more pixels,
    // then the label's own width.
    int rx = s->width - 3;
    if (right_pic) {
        rx -= right_pic->w + 4;
        centre(right_pic, rx);
        rx -= 4;
    }
    if (right_label) {
        rx -= right_label->w;
        centre(right_label, rx);
    }
    if (!track) return;
    // The thumb rests where nothing moves; placing it is not a move.
    scroll_track_set_callback(track, nullptr);
    centre(track, track_x);
    // The track ends 4 pixels before the right label and is never shorter than 1.
    scroll_track_set_length(track, std::max(rx - 4 - track_x, 1));
    const int l = movable_left(s), r = movable_right(s);
    int range = 0;
    scroll_track_get_thumb(track, nullptr, &range);
    // The thumb goes to range * l / (l + r), which moved_at maps back to l, so the new amounts
    // equal the old. For example, l 2, r 3 and range 100 give position 40, and moved_at(5, 40,
    // 100) is 2. With l + r of 0 the thumb stays where it is.
    if (l + r != 0) scroll_track_set_thumb(track, int(int64_t(range) * l / (l + r)));
    // Caches the position and range as the track now reports them.
    scroll_track_get_thumb(track, &s->thumb_pos, &s->thumb_range);
    scroll_track_set_callback(track, transfer_slider_on_change);
}

void transfer_slider_on_change(Control *track) {
    // The track's user data is the slider panel, as set in transfer_slider_init.
    Control *panel = track ? static_cast<Control *>(track->user_data) : nullptr;
    TransferSliderState *s = transfer_slider_state(panel);
    if (!s) return;
    scroll_track_get_thumb(track, &s->thumb_pos, &s->thumb_range);
    // A short track has no range: nothing can move, and nothing divides by it.
    if (s->thumb_range <= 0) return;
    const int l = movable_left(s), r = movable_right(s);
    const int moved = moved_at(l + r, s->thumb_pos, s->thumb_range);
    // At the left end moved is 0, so the left holder gets every unit it may take (left + l). At
    // the right end moved is l + r, giving left - r. The right side changes by the opposite
    // amount, so the sum stays left + right.
    s->new_left = s->left + l - moved;
    s->new_right = s->right - l + moved;
    if (Control *label = panel_find_child(panel, SLIDER_LEFT_LABEL_ID)) text_label_set_text_printf(label, "%i", s->new_left);
    if (Control *label = panel_find_child(panel, SLIDER_RIGHT_LABEL_ID)) {
        const int right_edge = label->x + label->w;   // the right label keeps its right edge
        text_label_set_text_printf(label, "%i", s->new_right);
        control_set_position(label, right_edge - label->w, label->y);
    }
    if (s->on_change) s->on_change(panel);
}

void transfer_slider_set_pictures(Control *panel, Sprite *left, Sprite *right) {
    TransferSliderState *s = transfer_slider_state(panel);
    if (!s) return;
    set_picture(panel, SLIDER_LEFT_PICTURE_ID, left);
    set_picture(panel, SLIDER_RIGHT_PICTURE_ID, right);
    // Pictures change the row's widths, so the row is laid out and the panel sized again as in
    // init.
    transfer_slider_layout(panel);
    int w = 0, h = 0;
    panel_layout(panel, &w, &h);
    control_set_size(panel, s->width, h + 4);
}

void transfer_slider_set_limits(Control *panel, int left_max, int right_max) {
    TransferSliderState *s = transfer_slider_state(panel);
    if (!s) return;
    s->left_max = left_max;
    s->right_max = right_max;
    // Only lays the row out again, which parks the thumb for the new limits. new_left and
    // new_right keep their last values until the thumb moves.
    transfer_slider_layout(panel);
}

void transfer_slider_get_values(Control *panel, int *new_left, int *new_right) {
    const TransferSliderState *s = transfer_slider_state(panel);
    // Null outputs are skipped, and 0 is written when the panel holds no slider.
    if (new_left) *new_left = s ? s->new_left : 0;
    if (new_right) *new_right = s ? s->new_right : 0;
}
