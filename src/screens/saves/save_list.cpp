// The save file list shared by the load and save screens: rows, selection, scrolling and deleting.
#include "screens/saves/save_list.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/colour_fade.h"
#include "platform/image_ids.h"
#include "platform/input.h"
#include "platform/log.h"
#include "ui/dialog.h"
#include "ui/image_control.h"
#include "ui/layout.h"
#include "ui/line_group.h"
#include "ui/panel.h"
#include "ui/scroll.h"
#include "ui/text_label.h"
#include "ui/ui_draw.h"

namespace {

// Image types for the credits, objects and sectors icons of a row.
constexpr int ICON_CREDITS  = 50;
constexpr int ICON_OBJECTS  = 55;
constexpr int ICON_SECTORS  = 121;
// Right edge, in row coordinates, where every right-aligned text of a row ends.
constexpr int TEXT_RIGHT     = 382;
// Duration of row colour fades on hover, selection and deselection.
constexpr int FADE_MS        = 200;
constexpr int DIALOG_LAYER   = 2;
constexpr int COLUMN_GAP     = 8;    // between two texts of a line, and before the delete button

// A label of the text cut to `width`: a row's texts each keep to their own place (a player's name
// and title run to 511 bytes, the date to 63).
Control *cut_label(int font, int r, int g, int b, const std::string &text, int width) {
    // ui_text_cut shortens the text to fit `width` in this font.
    return text_label_create_plain(font, r, g, b, ui_text_cut(font, text, width).c_str());
}

// Right-aligns a new child so that it ends at `right`; returns its left edge.
int add_right(Control *row, Control *c, int right, int y, int id) {
    // A null child leaves `right` unchanged, so the next item goes where it otherwise would.
    // Example: right 382 and a child 30 wide places it at 352 and returns 352.
    if (!c) return right;
    panel_add_child(row, right - c->w, y, id, 1, c);
    return right - c->w;
}

// The title label of a file row (inside its sub-panel), null on the "(New file)" row.
Control *file_title(Control *row, const SaveListIds &ids) {
    return panel_find_child(panel_find_child(row, ids.title_panel), ids.title);
}

// The file row's title cut, in the font and at the place it has now, to end before `right` (in the
// title panel's frame). `full` is the header's title.
void fit_title(Control *title, const std::string &full, int right) {
    const TextLabel *t = text_label_of(title);
    if (!t) return;
    // The available width is `right` minus the title's current x, so the title must be moved
    // before it is re-cut. Example: right 300 at x 6 gives 294 pixels.
    text_label_set_text(title, ui_text_cut(t->font, full, right - title->x).c_str());
    text_label_measure(title);
}

// The title's right end on a plain row: the end of its panel, less a margin.
int plain_title_right(const Control *title_panel) { return title_panel->w - 4; }

// Restores the unselected look. The title goes back to font 2 at x 0 and is re-cut from the full
// header title, since the selected cut was made for font 1 and the delete button. It also restores
// the hover colours, fades the row to black, sets icon frame 0 and removes any delete button.
void set_row_plain(Control *row, const SaveListIds &ids, const SaveHeader *header) {
    if (Control *title = file_title(row, ids)) {
        text_label_set_font(title, 2);
        control_set_position(title, 0, title->y);
        if (header) fit_title(title, header->title, plain_title_right(title->owner));
    } else if (Control *label = panel_find_child(row, ids.title)) {
        text_label_set_font(label, 2);
    }
    panel_set_border_hover(row, 0, 0, 0, 0, 48, 0, FADE_MS);
    panel_set_background_hover(row, 0, 0, 0, 0, 24, 0, FADE_MS);
    colour_fade_to(panel_border_colour(row), 0, 0, 0, FADE_MS, 0);
    colour_fade_to(panel_background_colour(row), 0, 0, 0, FADE_MS, 0);
    if (Control *icon = panel_find_child(row, ids.icon)) image_control_set_frame(icon, 0);
    if (Control *del = panel_find_child(row, ids.delete_button)) control_remove(del);
}

// Load and delete questions share one dialog id per screen, so at most one is found.
Control *dialog_of(SaveList *list, const SaveListIds &ids) { return panel_find_child(list->screen, ids.dialog); }

// The list panel carries its SaveList as widget state; the screen's state owns it.
void held_by_screen(void *) {}

SaveList *carried(Control *c) {
    // Controls flagged as removed yield null, so a removed list panel is not matched.
    return c && !(c->flags & CTRL_REMOVED) && c->widget_free == held_by_screen ? static_cast<SaveList *>(c->widget_state)
                                                                               : nullptr;
}

// The list carried by c or by one of its children.
SaveList *list_at(Control *c) {
    // Searches one level only: the control itself, then its direct children. For example, a screen
    // panel matches through its list panel child.
    if (SaveList *list = carried(c)) return list;
    if (const Panel *p = panel_of(c))
        for (Control *child : p->children.items)
            if (SaveList *list = carried(child)) return list;
    return nullptr;
}

}  // namespace

SaveList::~SaveList() { list_free(headers); }

void save_list_prepare_screen(Control *screen) {
    // Every child is removed before the screen is rebuilt.
    panel_remove_children(screen);
    panel_set_background(screen, true);
    colour_fade_set(panel_background_colour(screen), 0, 0, 6);
    panel_set_border(screen, true);
    colour_fade_set(panel_border_colour(screen), 120, 120, 120);
}

Control *save_list_add_panel(SaveList *list, const SaveListIds &ids, int y) {
    Control *panel = panel_create_empty();
    if (!panel) return nullptr;
    panel_set_shade(panel, 3);
    // The list panel's user data is the screen, so save_list_of can reach the list from it.
    panel->on_wheel = save_list_on_wheel;
    control_set_user_data(panel, list->screen, nullptr);
    // save_list_panel finds this panel again by ids.list.
    return panel_add_child(list->screen, 0, y, ids.list, 0, panel);
}

int save_list_add_row(SaveList *list, const SaveListIds &ids, Control *row, int index, int y) {
    control_set_user_data(row, list->screen, nullptr);
    panel_add_child(save_list_panel(list, ids), 4, y, 0, 0, row);
    // The row panel's value mirrors its header index.
    panel_of(row)->value = index;
    list->rows.push_back({row, index});
    // Example: y 6 with a row 40 high returns 46 plus SAVE_ROW_GAP.
    return y + row->h + SAVE_ROW_GAP;
}

Control *save_list_add_buttons(Control *screen, Control *back, Control *action, int y, int id, int action_id,
                               bool animate) {
    List<Control> *buttons = list_create<Control>();
    if (buttons && back) list_append(buttons, back);
    if (buttons && action) list_append(buttons, action);
    Control *row = panel_create_empty();
    if (row && buttons) {
        panel_layout_controls(row, buttons, LAYOUT_ROW | (animate ? LAYOUT_ANIMATE : 0));
        panel_add_child(screen, 4, y, id, 0, row);
        // The action button gets its id only after layout, and only when the row was built.
        if (action) control_set_id(action, action_id);
    }
    if (buttons)
        for (Control *c : buttons->items)
            if (c && c->refcount <= 0) control_destroy(c);
    list_free(buttons);
    // A row that was never added is destroyed and null is returned, so callers can test the
    // result.
    if (row && row->refcount <= 0) {
        control_destroy(row);
        row = nullptr;
    }
    return row;
}

void save_list_place_buttons(Control *screen, Control *row) {
    if (!row) return;
    // Right-aligns the row 4 pixels from the screen's edge, keeping its y.
    control_set_position(row, screen->w - row->w - 4, row->y);
    // A backing strip 8 pixels narrower than the screen and 4 pixels taller than the row; layer -1
    // keeps it behind the buttons.
    if (Control *strip = panel_create(screen->w - 8, row->h + 4, 10, 2, 10)) {
        panel_set_background(strip, true);
        panel_add_child(screen, 4, row->y - 2, 0, 1, strip);
        strip->layer = -1;
    }
}

Control *save_list_find_screen(Control *ctrl, bool (*holds_screen)(Control *panel)) {
    // The control itself is tested first, then each owner in turn.
    for (Control *c = ctrl; c; c = c->owner)
        if (holds_screen(c)) return c;
    // A control outside the screen's tree is tested through the screen kept in its user data.
    if (ctrl && ctrl->user_data && holds_screen(static_cast<Control *>(ctrl->user_data)))
        return static_cast<Control *>(ctrl->user_data);
    return nullptr;
}

std::string save_time_text(const SaveHeader &h) {
    // Converts to 12-hour form: hour 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM.
    const int hour = h.hour % 12 == 0 ? 12 : h.hour % 12;
    const char *half = (h.hour >= 12 && h.hour <= 23) ? "PM" : "AM";
    char text[96];
    // Months are stored zero-based, hence month + 1. The precision pads the year to 4 digits and
    // the other fields to 2.
    std::snprintf(text, sizeof text, "%.4i-%.2i-%.2i %.2i:%.2i:%.2i %s", h.year, h.month + 1, h.day, hour, h.minute,
                  h.second, half);
    return text;
}

const SaveHeader *save_list_header(const SaveList *list, int index) {
    // Null for a missing list, missing headers, a negative index or one past the end.
    if (!list || !list->headers || index < 0 || size_t(index) >= list->headers->items.size()) return nullptr;
    return list->headers->items[size_t(index)];
}

Control *save_list_panel(const SaveList *list, const SaveListIds &ids) {
    return list ? panel_find_child(list->screen, ids.list) : nullptr;
}

Control *save_list_row_of_index(const SaveList *list, int index) {
    // Linear search. Null when no row has the index, for example after a delete or a failed row
    // build.
    for (const SaveRow &row : list->rows)
        if (row.index == index) return row.control;
    return nullptr;
}

int save_list_index_of_row(const SaveList *list, const Control *row) {
    for (const SaveRow &r : list->rows)
        if (r.control == row) return r.index;
    // -2 marks a control that is not a row; callers test for any negative value.
    return -2;
}

const char *save_list_damage_text(const SaveHeader &header) {
    return header.too_large ? SAVE_TOO_LARGE_TEXT : SAVE_DAMAGED_TEXT;
}

Control *save_list_row_build(const SaveHeader &header, const SaveListIds &ids) {
    // Starts 40 high; the final height comes from laying out its children.
    Control *row = panel_create(SAVE_ROW_WIDTH, 40, 0, 0, 0);
    if (!row) return nullptr;
    panel_set_border(row, true);
    panel_set_background(row, true);
    panel_set_border_hover(row, 0, 0, 0, 0, 48, 0, FADE_MS);
    panel_set_background_hover(row, 0, 0, 0, 0, 24, 0, FADE_MS);
    row->on_click = ids.select_row;
    row->on_wheel = save_list_on_wheel;

    Control *icon = image_control_create_frame(IMAGE_SAVE_ROW, 0);
    const int icon_w = icon ? icon->w : 0;
    if (icon) panel_add_child(row, 4, 4, ids.icon, 1, icon);
    // Left edge of every text. Example: an icon 24 wide and text_dx 12 give 36.
    const int text_x = icon_w + ids.text_dx;

    int title_h = 0;
    // The title sits in its own sub-panel so selection can move and re-cut it without shifting the
    // other texts.
    if (Control *sub = panel_create_empty()) {
        panel_set_border(sub, false);
        const int sub_w = SAVE_ROW_WIDTH - text_x;
        if (Control *title = text_label_create_plain(2, 230, 230, 230, header.title.c_str())) {
            panel_add_child(sub, 0, 4, ids.title, 1, title);
            // The sub-panel gets its full width before fit_title, because the cut reads that
            // width. Its height is then set from layout plus 4.
            control_set_size(sub, sub_w, 1);
            fit_title(title, header.title, plain_title_right(sub));
        }
        int w = 0, h = 0;
        panel_layout(sub, &w, &h);
        control_set_size(sub, sub_w, h + 4);
        panel_add_child(row, text_x, 4, ids.title_panel, 1, sub);
        title_h = sub->h;
    }
    const int time_y = title_h + 8;
    // Damaged rows show only the title and the damage text, in red. Delete is still offered when
    // such a row is selected with file_row true.
    if (header.damaged) {
        // Nothing of it reads: the file's name and what is wrong, so it can still be deleted.
        if (Control *time = text_label_create_plain(2, 230, 60, 60, save_list_damage_text(header)))
            panel_add_child(row, text_x, time_y, ids.time, 1, time);
        int w = 0, h = 0;
        panel_layout(row, &w, &h);
        control_set_size(row, SAVE_ROW_WIDTH, h + 4);
        return row;
    }
    // The second line: the time of saving at the left, the player's name in what is left of it up to
    // the right edge; the third: the game's date, from the left edge of the texts to the right one.
    int line_h = 0, name_left = text_x;
    // The name gets what is left of the line after the time. Example: text_x 36 and a time 150
    // wide give name_left 194, so the name is cut to 382 - 194 = 188 pixels.
    if (Control *time = text_label_create_plain(2, 120, 140, 120, save_time_text(header).c_str())) {
        panel_add_child(row, text_x, time_y, ids.time, 1, time);
        line_h = time->h;
        name_left = text_x + time->w + COLUMN_GAP;
    }
    Control *name = cut_label(2, header.red, header.green, header.blue, header.player_name, TEXT_RIGHT - name_left);
    add_right(row, name, TEXT_RIGHT, time_y, ids.name);
    // Falls back to the time's height when the name label is missing.
    const int date_y = time_y + (name ? name->h : line_h) + 4;
    Control *date = cut_label(2, 230, 230, 0, header.date_text, TEXT_RIGHT - text_x);
    add_right(row, date, TEXT_RIGHT, date_y, ids.date);
    const int line_y = date_y + (date ? date->h : line_h) + 4;

    // Right to left: credits, objects, sectors, each number with its icon to its left.
    struct Count { int value, image, id, icon_id; };
    // Placed right to left in this order, so credits end at TEXT_RIGHT.
    const Count counts[] = {
        {header.credits, ICON_CREDITS, ids.credits, ids.credits_icon},
        {header.object_count, ICON_OBJECTS, ids.objects, ids.objects_icon},
        {header.sectors_owned, ICON_SECTORS, ids.sectors, ids.sectors_icon},
    };
    int right = TEXT_RIGHT;
    for (const Count &c : counts) {
        Control *label = text_label_create(4, 230, 230, 230, "%i", c.value);
        // Each number ends at `right`. Its icon ends 3 pixels left of the number, and 8 more
        // pixels separate it from the next count. Example: a label 20 wide spans 362..382, an icon
        // 16 wide spans 343..359, and the next count ends at 335.
        if (label) right = add_right(row, label, right, line_y - label->h / 2 + 5, c.id);
        Control *pic = image_control_create_frame(c.image, 0);
        if (pic) right = add_right(row, pic, right - 3, line_y, c.icon_id);
        right -= 8;
    }
    int w = 0, h = 0;
    panel_layout(row, &w, &h);
    // The row keeps SAVE_ROW_WIDTH and takes its laid-out height plus 4.
    control_set_size(row, SAVE_ROW_WIDTH, h + 4);
    return row;
}

void save_list_rebuild_separators(SaveList *list, const SaveListIds &ids) {
    Control *panel = save_list_panel(list, ids);
    if (!panel) return;
    // The old group is removed first, so repeated calls never stack lines. A list of 0 or 1 rows
    // ends with none.
    if (Control *old = panel_find_child(panel, ids.separators)) control_remove(old);
    if (list->rows.size() < 2) return;
    const int count = int(list->rows.size()) - 1;
    Control *lines = line_group_create(count);
    if (!lines) return;
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0, w = 0, h = 0;
        control_get_bounds(list->rows[size_t(i)].control, &x, &y, &w, &h);
        // One line fewer than there are rows, each along the bottom edge of row i across its
        // width.
        line_group_set_line(lines, i, 0, y + h, w, y + h);
    }
    line_group_set_colour(lines, 0, 66, 0);
    int gx = 0, gy = 0;
    line_group_fit_bounds(lines, &gx, &gy);
    panel_add_child(panel, gx, gy, ids.separators, 1, lines);
}

// Returns 0 without a list panel. Otherwise it returns the width used, including any scroll bar.
int save_list_fit(SaveList *list, const SaveListIds &ids, int min_height, int width) {
    Control *panel = save_list_panel(list, ids);
    if (!panel) return 0;
    list->ids = &ids;
    // Attaching the list as the panel's widget state is what lets save_list_of find it. Handlers
    // do nothing until this call, and list->ids is set whenever they find a list.
    control_set_widget_state(panel, list, held_by_screen);
    int w = 0, h = 0;
    panel_layout(panel, &w, &h);
    h = std::max(h, min_height);
    // Content shorter than the maximum gets its own height plus 8 and no scrolling.
    if (h < SAVE_LIST_MAX_HEIGHT) {
        control_set_size(panel, width, h + 8);
        list->scroll_range = 0;
        return panel->w;
    }
    control_set_size(panel, width, SAVE_LIST_MAX_HEIGHT);
    // Example: content 100 pixels taller than the maximum gives a scroll range of 108.
    list->scroll_range = h - SAVE_LIST_MAX_HEIGHT + 8;
    Control *bar = scroll_bar_create(SAVE_LIST_MAX_HEIGHT, 1);
    if (!bar) return panel->w;
    panel_add_child(list->screen, panel->x + panel->w + 8, panel->y, ids.bar, 0, bar);
    scroll_bar_set_change_slot(bar, save_list_on_bar_changed);
    scroll_bar_set_first_slot(bar, save_list_on_bar_down);
    scroll_bar_set_second_slot(bar, save_list_on_bar_up);
    control_set_user_data(bar, list->screen, nullptr);
    // Total width: the panel, the 8-pixel gap and the bar.
    return panel->w + bar->w + 8;
}

void save_list_show_selection(SaveList *list, const SaveListIds &ids, Control *selected, bool file_row) {
    for (const SaveRow &r : list->rows) {
        Control *row = r.control;
        // Every row is re-enabled, which also undoes the disable from a delete question.
        control_set_enabled(row, true);
        if (row != selected) {
            set_row_plain(row, ids, save_list_header(list, r.index));
            continue;
        }
        // The selected icon frame is used only when the image has a second frame.
        if (Control *icon = panel_find_child(row, ids.icon); icon && image_type_frame_count(IMAGE_SAVE_ROW) > 1)
            image_control_set_frame(icon, 1);
        // Any earlier delete button is removed first, so the row holds at most one.
        if (Control *del = panel_find_child(row, ids.delete_button)) control_remove(del);
        if (Control *title = file_title(row, ids)) {
            text_label_set_font(title, 1);
            control_set_position(title, ids.selected_title_x, title->y);
        } else if (Control *label = panel_find_child(row, ids.title)) {
            text_label_set_font(label, 1);
        }
        Control *del = nullptr;
        if (file_row) {
            del = image_button_create_plain(IMAGE_DELETE, save_list_on_delete, 0, list->screen);
            // Placed 3 pixels inside the row's top-right corner.
            if (del) panel_add_child(row, row->w - del->w - 3, 3, ids.delete_button, 0, del);
        }
        // The selected title's larger font, up to the delete button.
        if (Control *title = file_title(row, ids); title && save_list_header(list, r.index))
            fit_title(title, save_list_header(list, r.index)->title,
                      del ? del->x - COLUMN_GAP - title->owner->x : plain_title_right(title->owner));
        // Hover colours equal the steady ones, so hovering leaves the selected row unchanged.
        panel_set_border_hover(row, 200, 200, 48, 200, 200, 48, 0);
        panel_set_background_hover(row, 0, 48, 0, 0, 48, 0, 0);
        colour_fade_to(panel_border_colour(row), 200, 200, 48, FADE_MS, 0);
        colour_fade_to(panel_background_colour(row), 0, 48, 0, FADE_MS, 0);
    }
    // A null `selected` leaves every row plain and scrolls nothing.
    if (selected) save_list_scroll_into_view(list, ids, selected);
}

bool save_list_row_visible(const SaveList *list, const SaveListIds &ids, const Control *row) {
    Control *panel = save_list_panel(list, ids);
    const Panel *p = panel_of(panel);
    if (!p || !row) return false;
    // True only when the row lies wholly inside the scrolled window; a partly shown row counts as
    // hidden.
    return row->x >= p->scroll_x && row->y >= p->scroll_y && row->x <= panel->w - row->w + p->scroll_x &&
           row->y <= panel->h - row->h + p->scroll_y;
}

void save_list_scroll_into_view(SaveList *list, const SaveListIds &ids, Control *row) {
    Control *panel = save_list_panel(list, ids);
    // Does nothing when the list cannot scroll or the row is already fully visible.
    if (!panel || list->scroll_range <= 0 || save_list_row_visible(list, ids, row)) return;
    // A row above the window ends 8 pixels below its top; otherwise it ends 8 pixels above the
    // bottom. Example: a row at y 200, 40 high, in a panel 150 high gives offset 98.
    if (row->y < list->scroll_offset) save_list_scroll_to(list, ids, row->y - 8);
    else save_list_scroll_to(list, ids, row->y + row->h - panel->h + 8);
}

namespace {
// Scrolls the list; the bar follows unless it is what moved.
void scroll_list(SaveList *list, const SaveListIds &ids, int offset, bool move_bar) {
    Control *panel = save_list_panel(list, ids);
    if (!panel) return;
    // Clamped to 0..scroll_range, and forced to 0 when the list cannot scroll.
    list->scroll_offset = list->scroll_range > 0 ? std::clamp(offset, 0, list->scroll_range) : 0;
    panel_set_scroll(panel, 0, list->scroll_offset);
    if (Control *dialog = dialog_of(list, ids)) dialog_click_button(dialog);   // a scroll answers "No"
    Control *bar = panel_find_child(list->screen, ids.bar);
    int pos = 0, max = 0;
    scroll_bar_get(bar, &pos, &max);
    // Maps the offset onto the bar in 64-bit arithmetic. Example: offset 54, range 108 and max 100
    // give position 50.
    if (move_bar && bar && list->scroll_range > 0 && max > 0)
        scroll_bar_set_position(bar, int(int64_t(list->scroll_offset) * max / list->scroll_range));
}
}  // namespace

void save_list_scroll_to(SaveList *list, const SaveListIds &ids, int offset) { scroll_list(list, ids, offset, true); }

namespace {
// The offset the bar's position stands for; 0 when either extent is 0.
int offset_of_bar(const SaveList *list, Control *bar) {
    int pos = 0, max = 0;
    scroll_bar_get(bar, &pos, &max);
    if (max <= 0 || list->scroll_range <= 0) return 0;
    // The inverse of scroll_list's mapping: position 50 of 100 over range 108 gives 54.
    return int(int64_t(list->scroll_range) * pos / max);
}
}  // namespace

void save_list_wheel(SaveList *list, const SaveListIds &ids, int notches) {
    Control *bar = panel_find_child(list->screen, ids.bar);
    // Without a bar the list does not scroll, so wheel turns are ignored.
    if (!bar || notches == 0) return;
    int pos = 0, max = 0;
    scroll_bar_get(bar, &pos, &max);
    scroll_bar_set_position(bar, pos + notches * SAVE_LIST_WHEEL_STEP);
    // The offset is read back from wherever the bar ended up, so bar and list agree.
    scroll_list(list, ids, offset_of_bar(list, bar), false);
}

void save_list_bar_changed(SaveList *list, const SaveListIds &ids) {
    // A wheel turned over the bar arrives here without moving it.
    if (input_wheel() != 0) {
        save_list_wheel(list, ids, input_wheel());
        return;
    }
    Control *bar = panel_find_child(list->screen, ids.bar);
    // Otherwise the bar was dragged, so the list follows its position without moving it again.
    if (bar) scroll_list(list, ids, offset_of_bar(list, bar), false);
}

void save_list_bar_up(SaveList *list, const SaveListIds &ids) {
    for (size_t i = 0; i < list->rows.size(); ++i) {
        if (!save_list_row_visible(list, ids, list->rows[i].control)) continue;
        // Brings the row above the first fully visible one to 2 pixels below the top; if that row
        // is row 0, scrolls to 0. If no row is fully visible, nothing happens.
        save_list_scroll_to(list, ids, i > 0 ? list->rows[i - 1].control->y - 2 : 0);
        return;
    }
}

void save_list_bar_down(SaveList *list, const SaveListIds &ids) {
    Control *panel = save_list_panel(list, ids);
    if (!panel) return;
    size_t i = 0;
    while (i < list->rows.size() && !save_list_row_visible(list, ids, list->rows[i].control)) ++i;
    // Does nothing when no row is fully visible.
    if (i == list->rows.size()) return;
    for (++i; i < list->rows.size(); ++i) {
        const Control *row = list->rows[i].control;
        if (save_list_row_visible(list, ids, row)) continue;
        // The first hidden row after the visible run is brought up until its bottom sits 2 pixels
        // above the panel's bottom.
        save_list_scroll_to(list, ids, row->y + row->h - panel->h + 2);
        return;
    }
    // If every following row is already visible, scrolls to the end.
    save_list_scroll_to(list, ids, list->scroll_range);
}

void save_list_set_enabled(SaveList *list, const SaveListIds &ids, bool on) {
    // Either control may be missing; the bar exists only for a scrolling list.
    for (Control *c : {save_list_panel(list, ids), panel_find_child(list->screen, ids.bar)})
        if (c) control_set_enabled(c, on);
}

void save_list_ask_delete(SaveList *list, const SaveListIds &ids) {
    Control *row = save_list_row_of_index(list, list->selected);
    if (!row) return;
    // Only one dialog may hold ids.dialog, so any earlier question is removed.
    if (Control *old = dialog_of(list, ids)) control_remove(old);
    Control *dialog = dialog_create("Delete save file?", "Yes, delete", "No, keep", ids.delete_confirmed,
                                    list->screen, save_list_on_delete_cancelled, list->screen, 0);
    if (!dialog) return;
    int bx = 0, by = 0;
    Control *del = panel_find_child(row, ids.delete_button);
    Control *panel = save_list_panel(list, ids);
    const Panel *p = panel_of(panel);
    // The row's position in screen coordinates, less the list's scroll.
    const int row_x = panel->x + row->x - (p ? p->scroll_x : 0);
    const int row_y = panel->y + row->y - (p ? p->scroll_y : 0);
    bx = row_x + (del ? del->x : row->w);
    by = row_y + (del ? del->y : 0);
    panel_add_child(list->screen, bx, by, ids.dialog, 0, dialog);
    dialog->layer = DIALOG_LAYER;
    // The question starts at the delete button, or at the row's right edge when the button is
    // missing. Over 130 ms it slides to 6 pixels left of that point and 8 above the row, clamped
    // at 0.
    control_move_to(dialog, std::max(0, bx - dialog->w - 6), std::max(0, row_y - 8), 130);
    // The row stays disabled until the question is answered.
    control_set_enabled(row, false);
}

void save_list_delete_cancelled(SaveList *list, const SaveListIds &ids) {
    if (Control *dialog = dialog_of(list, ids)) control_fade_out(dialog, 100);
    if (Control *row = save_list_row_of_index(list, list->selected)) control_set_enabled(row, true);
}

bool save_list_delete_confirmed(SaveList *list, const SaveListIds &ids) {
    // The question is dismissed before any outcome, including failure.
    if (Control *dialog = dialog_of(list, ids)) control_fade_out(dialog, 100);
    Control *row = save_list_row_of_index(list, list->selected);
    const SaveHeader *header = save_list_header(list, list->selected);
    if (!row || !header) return false;
    if (::unlink(header->path.c_str()) != 0) {
        log_write(LOG_GAME, LOG_ERROR, "Failed to delete save file \"%s\"", header->path.c_str());
        // The file is still there, so its row stays, selected and usable.
        control_set_enabled(row, true);
        // The message goes to the status label; on the load screen that is the prompt.
        save_list_show_error(list, ids, "Failed to delete file");
        return false;
    }
    log_write(LOG_GAME, LOG_DEBUG, "Delete save file \"%s\"", header->path.c_str());
    const int gone_y = row->y, gone_h = row->h;
    // Only the row entry is dropped. Headers stay, so every remaining row's index still matches
    // its header.
    list->rows.erase(std::find_if(list->rows.begin(), list->rows.end(),
                                  [row](const SaveRow &r) { return r.control == row; }));
    for (const SaveRow &r : list->rows)
        if (r.control->y > gone_y)
            control_move_to(r.control, r.control->x, r.control->y - (gone_h + SAVE_ROW_GAP), 100);
    control_fade_out(row, 100);
    // Separators are rebuilt from the remaining rows.
    save_list_rebuild_separators(list, ids);
    return true;
}

void save_list_show_error(SaveList *list, const SaveListIds &ids, const char *text) {
    // An existing status label is reused; otherwise one is created 2 pixels below the list panel.
    Control *label = panel_find_child(list->screen, ids.status);
    if (!label) {
        Control *panel = save_list_panel(list, ids);
        label = text_label_create_plain(7, 240, 0, 0, text);
        if (!label || !panel) {
            control_destroy(label);
            return;
        }
        panel_add_child(list->screen, 6, panel->y + panel->h + 2, ids.status, 1, label);
    }
    text_label_set_text(label, text);
    text_label_measure(label);
    // Centred only when narrower than the screen; otherwise the label keeps its x.
    if (list->screen->w > label->w) control_set_position(label, list->screen->w / 2 - label->w / 2, label->y);
    colour_fade_start(text_label_colour(label), 240, 0, 0, 150, 40, 40, 280, 0,
                      COLOUR_FADE_MODE_REPEAT | COLOUR_FADE_MODE_BOUNCE);
}

SaveList *save_list_of(Control *ctrl) {
    // Each control from ctrl up through its owners is checked, together with its direct children.
    for (Control *c = ctrl; c; c = c->owner)
        if (SaveList *list = list_at(c)) return list;
    // A control outside the screen's tree names the screen as its user data.
    Control *screen = ctrl ? static_cast<Control *>(ctrl->user_data) : nullptr;
    SaveList *list = screen && panel_of(screen) ? list_at(screen) : nullptr;
    // The list found through the user data must belong to that very screen.
    return list && list->screen == screen ? list : nullptr;
}

void save_list_on_wheel(Control *ctrl) {
    // Every handler uses the ids stored by save_list_fit; before that call save_list_of finds no
    // list and the handler does nothing.
    if (SaveList *list = save_list_of(ctrl)) save_list_wheel(list, *list->ids, input_wheel());
}
void save_list_on_bar_changed(Control *bar) {
    if (SaveList *list = save_list_of(bar)) save_list_bar_changed(list, *list->ids);
}
void save_list_on_bar_down(Control *bar) {
    if (SaveList *list = save_list_of(bar)) save_list_bar_down(list, *list->ids);
}
void save_list_on_bar_up(Control *bar) {
    if (SaveList *list = save_list_of(bar)) save_list_bar_up(list, *list->ids);
}
void save_list_on_delete(Control *button) {
    if (SaveList *list = save_list_of(button)) save_list_ask_delete(list, *list->ids);
}
void save_list_on_delete_cancelled(Control *button) {
    if (SaveList *list = save_list_of(button)) save_list_delete_cancelled(list, *list->ids);
}
