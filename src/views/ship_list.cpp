// Ship selection list and ship icon row: building the rows and cells, the flowing grid, selection
// with its colour fades, the owner filter, the fleet totals and the refresh after ships changed.
#include "views/ship_list.h"

#include <algorithm>
#include <new>
#include <vector>

#include "game/officer.h"
#include "game/player.h"
#include "platform/colour_fade.h"
#include "platform/image_ids.h"
#include "ui/image_control.h"
#include "ui/panel.h"
#include "ui/text_label.h"
#include "ui/ui_draw.h"
#include "ui/value_bar.h"
#include "views/ship_stat_rows.h"
#include "views/views_local.h"
#include "world/fleet.h"
#include "world/object.h"
#include "world/ship.h"

namespace {

// ROW_PAD is the inset for the rank icon, the picture and the name. It is also where the first
// line of rows starts, and the padding fit_to_content adds to each row and to the list.
constexpr int ROW_PAD = 3;        // a row's content starts and ends this far from its edges
constexpr int GRID_GAP = 2;       // between rows, and between lines
constexpr int ICON_BAR_GAP = 2;   // between an icon and its bar
constexpr int BAR_WIDTH = 66;
constexpr int BAR_WIDTH_NARROW = 40;
// The name stands under the picture, never over it: the hull pictures fill their frames, so a
// name laid over the picture's lower edge would be written across the ship.
constexpr int PICTURE_NAME_GAP = 0;        // between the picture's bottom and the name's top
// In a line where some row shows crew, stack_row raises a crewless row's armour icon this many
// pixels above the bottom pad, which keeps free the room a crew icon would take.
constexpr int ARMOUR_OVER_CREWLESS = 16;   // armour icon above the bottom when a neighbour has crew
constexpr int OVERLAY_EXTRA = 30;
constexpr int FONT_NAME = 2;
// The widest a row's name may be (less in a list narrower than that): a ship's name as long as its
// design's may be typed is cut, so that rows stay cells of the grid.
constexpr int ROW_NAME_WIDTH = 130;

// These are the child ids of an icon cell's parts. build_cell and place_cell_parts find the parts
// by these ids with panel_find_child.
constexpr int ICON_CELL_PICTURE = 100001;
constexpr int ICON_CELL_OWNER = 100002;
constexpr int ICON_CELL_PILOT = 100003;
// Worked example with cells 30 wide: cells sit at x = 2, 34, 66, 98 and 130; the cell at 130 ends
// at 160, which is not past the limit. The next cell would start at 162 and end at 192, so it
// wraps to a new line.
constexpr int ICON_ROW_LIMIT = 160;   // cells wrap before this x; lines reaching this y are dropped
constexpr int ICON_ROW_START = 2;

constexpr int FADE_BACKGROUND_MS = 100;
constexpr int FADE_NAME_MS = 200;
constexpr int FADE_TINT_MS = 100;
// Facing f's tint waits f * 50 ms before it starts. Facing 3 therefore starts at 150 ms and ends
// at 250 ms, so the outline changes one facing after another.
constexpr int FADE_TINT_STAGGER_MS = 50;
constexpr int BAR_RUN_MS = 120;
constexpr int CREW_FADE_MS = 100;

constexpr views_detail::Rgb BLACK{0, 0, 0};
constexpr views_detail::Rgb LIST_BORDER{40, 30, 0};
constexpr views_detail::Rgb DARK_FROM{0, 0, 16}, DARK_TO{0, 0, 40};
// DARK_PULSE_MS is the length of one sweep from DARK_FROM to DARK_TO. dark_pulse passes it with
// the repeat and bounce modes.
constexpr int DARK_PULSE_MS = 2000;
constexpr views_detail::Rgb RANK_FRAME{30, 30, 0};
constexpr views_detail::Rgb NAME_NO_OWNER_BUILT{250, 250, 250};
constexpr views_detail::Rgb NAME_NO_OWNER{200, 200, 200};
constexpr views_detail::Rgb NAME_HOVER{230, 230, 230};
constexpr views_detail::Rgb ROW_HOVER{0, 6, 0};
constexpr views_detail::Rgb ROW_SELECTED{2, 10, 46};
constexpr views_detail::Rgb NAME_SELECTED{0, 230, 230};
// set_selected indexes this table by facing. It gives one selected tint per facing of the
// picture's outline.
constexpr views_detail::Rgb TINT_SELECTED[SHIP_FACINGS] = {{0, 250, 250}, {0, 250, 245}, {0, 250, 250}, {0, 250, 245}};
constexpr views_detail::Rgb ELLIPSIS{230, 230, 230};

// This is the free callback for s->rows, set in ship_list_init. Each entry holds the reference
// taken there with control_addref.
void release_control(Control *c) { control_release(c); }

// ship_list_state recognises a ship list by checking that this function is its widget_free.
// Clearing both lists lets their free callbacks release each ship and row reference before the
// state is deleted.
void free_list_state(void *data) {
    ShipListState *s = static_cast<ShipListState *>(data);
    list_clear(&s->ships);
    list_clear(&s->rows);
    delete s;
}

// ---- Rows --------------------------------------------------------------------------------------------

GameObject *row_ship(const Control *row) { return static_cast<GameObject *>(row->widget_state); }
// build_row sets user_data to the owning list, so the row callbacks can reach the list's state
// from a row.
Control    *row_list(const Control *row) { return static_cast<Control *>(row->user_data); }

// A row counts as visible when it is not hidden, and also when it is hidden but CTRL_SHOW_TIMER is
// set.
bool row_visible(const Control *row) { return !(row->flags & CTRL_HIDDEN) || (row->flags & CTRL_SHOW_TIMER); }
// Selection lives in the row's tag, not in the list state. In this file only build_row and
// set_selected write it.
bool row_selected(const Control *row) { return row->tag == SHIP_ROW_SELECTED; }

// A null Ship (an object that is not a ship) counts as having no pilot.
bool has_pilot(const Ship *ship) { return ship && ship->pilot_id != 0; }

// A snapshot's officer pointer is not live: it keeps the rank it last saw.
int pilot_rank(const Ship *ship) {
    // A live ship reads its officer's current rank. A snapshot falls back to the pilot_rank stored
    // on the ship.
    if (ship->pilot && !object_is_snapshot(ship)) return ship->pilot->rank;
    return ship->pilot_rank;
}

// Ranks 1 to 6 map to consecutive images, so rank 3 gives IMAGE_RANK_FIRST + 2. Rank 0, negative
// ranks and ranks above 6 get the cadet image.
int row_rank_image(int rank) { return rank >= 1 && rank <= 6 ? IMAGE_RANK_FIRST + rank - 1 : IMAGE_CADET; }

// A null object or an ownerless one gives the fallback. build_row passes NAME_NO_OWNER_BUILT (250
// grey) while the hover and selection paths pass NAME_NO_OWNER (200 grey), so an ownerless name
// ends dimmer after its first fade than when it was built.
views_detail::Rgb owner_colour(GameObject *obj, views_detail::Rgb fallback) {
    const Player *owner = obj ? object_get_owner(obj) : nullptr;
    return owner ? views_detail::Rgb{owner->red, owner->green, owner->blue} : fallback;
}

views_detail::Rgb facing_tint(const Ship *ship, int facing) {
    // With no ship, or a shield strength of 0 or below, the tint is black. Otherwise the facing's
    // colour comes from ship_color_for_level, and its level output is not asked for.
    if (!ship || ship->shield_strength <= 0) return BLACK;
    uint8_t r = 0, g = 0, b = 0;
    ship_color_for_level(ship, facing, &r, &g, &b, nullptr);
    return {r, g, b};
}

// A null fade is ignored, so callers can pass the result of lookups that may have found nothing.
// The delay defaults to 0.
void fade_to(ColourFade *fade, views_detail::Rgb c, int ms, int delay = 0) {
    if (fade) colour_fade_to(fade, c.r, c.g, c.b, ms, delay);
}

ColourFade *tint_fade(Control *picture, int facing) {
    // image_of gives null for a control that is not an image control, and then there is no tint
    // fade.
    ImageControl *im = image_of(picture);
    return im ? im->outline[facing] : nullptr;
}

// The ship's picture among its frames; null when the frame is not there (or not loaded).
Sprite *frame_picture(GameObject *obj, int32_t frame) {
    // A frame outside 0..frame_count-1 gives null. An entry in `frames` is preferred, and
    // frame_sprites is the fallback for the same index.
    if (!obj || frame < 0 || frame >= obj->frame_count) return nullptr;
    if (obj->frames && obj->frames[frame]) return obj->frames[frame];
    return obj->frame_sprites ? obj->frame_sprites[frame] : nullptr;
}

Control *make_rank_icon(const Ship *ship) {
    // The icon shows the rank as it is now. Both build_row and ship_list_relayout call this, and
    // relayout removes the old icon before adding a new one.
    Control *icon = image_control_create(row_rank_image(pilot_rank(ship)));
    if (!icon) return nullptr;
    image_control_enable_border(icon);
    views_detail::set_colour(image_control_border_colour(icon), RANK_FRAME);
    control_set_layer(icon, 1);   // over the picture's corner
    return icon;
}

// Hulls with HULL_FLAG_NARROW_BARS get the 40-pixel bars. A null ship gets the full 66.
int bar_width(const Ship *ship) { return ship && (ship->hull_flags & HULL_FLAG_NARROW_BARS) ? BAR_WIDTH_NARROW : BAR_WIDTH; }

// An icon at (x, y) with its bar ICON_BAR_GAP to the right, centred on it.
Control *add_icon_bar(Control *row, int icon_type, int icon_id, int bar_id, int x, int y, int width, int value, int max) {
    // The icon is created and added before the bar. When it could not be made, its size counts as
    // 0, so the bar goes right after the gap at x.
    Control *icon = panel_add_child(row, x, y, icon_id, 1, image_control_create_frame(icon_type, 1));
    Control *bar = value_bar_create_with_text(width, value, max);
    const int icon_w = icon ? icon->w : 0, icon_h = icon ? icon->h : 0;
    // Worked example: an icon 16 tall and a bar 10 tall put the bar at y + 3. The icon is
    // returned, possibly null, so callers can grey it.
    if (bar) panel_add_child(row, x + icon_w + ICON_BAR_GAP, y + (icon_h - bar->h) / 2, bar_id, 1, bar);
    return icon;
}

// The crew's icon and bar, as the ship's panel shows them: crew left aboard without a commander
// stands beside a greyed icon, since it cannot serve.
void add_crew_bar(Control *row, const Ship *ship, int y) {
    // The crew bar shows crew out of max_crew, with the hull's bar width, in the left column.
    Control *icon = add_icon_bar(row, IMAGE_CREW, SHIP_ROW_CREW_ICON, SHIP_ROW_CREW_BAR, ROW_PAD, y, bar_width(ship),
                                 ship->crew, ship->max_crew);
    // Only a pilotless ship's crew icon is greyed. ship_list_relayout sets the grey back to 0 once
    // a pilot is aboard.
    if (icon && !has_pilot(ship)) image_control_set_grey(icon, SHIP_STAT_INACTIVE_GREY);
}

// Sets the panel to the size panel_layout reports, plus pad in each direction. Rows, cells, the
// list and the icon row are all sized this way after they are built.
void fit_to_content(Control *panel, int pad) {
    int w = 0, h = 0;
    panel_layout(panel, &w, &h);
    control_set_size(panel, w + pad, h + pad);
}

// The row's top-down order is: rank icon, picture, name, armour, and crew when carried. Handlers
// come next, then the size. The row keeps the object pointer without a reference of its own;
// ship_list_init takes that reference after the row is built.
Control *build_row(Control *list, GameObject *obj, bool pickable, int options, int list_width) {
    Control *row = panel_create_empty();
    if (!row) return nullptr;
    Ship *ship = ship_of(obj);
    row->user_data = list;
    // No free function is given, so destroying the row never releases the object. Its reference
    // lives in s->ships.
    control_set_widget_state(row, obj, nullptr);
    row->tag = SHIP_ROW_UNSELECTED;
    panel_set_background(row, true);
    views_detail::set_colour(panel_background_colour(row), BLACK);

    // Only piloted ships get the rank icon. It sits at the same corner as the picture, and its
    // layer keeps it above.
    if (has_pilot(ship)) panel_add_child(row, ROW_PAD, ROW_PAD, SHIP_ROW_RANK, 1, make_rank_icon(ship));

    Control *picture = image_control_create_single(frame_picture(obj, object_get_icon(obj)));
    if (picture) {
        // The levels start at zero, so a non-ship object passes all-zero levels. Each facing's
        // level is cut to uint8_t.
        uint8_t levels[SHIP_FACINGS] = {};
        for (int f = 0; ship && f < SHIP_FACINGS; ++f) {
            int32_t level = 0;
            ship_color_for_level(ship, f, nullptr, nullptr, nullptr, &level);
            levels[f] = uint8_t(level);
        }
        image_control_set_overlay(picture, true, levels, OVERLAY_EXTRA);
        // The tints are set straight to the facing colours, not faded, so a new row shows its
        // shields at once.
        for (int f = 0; f < SHIP_FACINGS; ++f) views_detail::set_colour(tint_fade(picture, f), facing_tint(ship, f));
        panel_add_child(row, ROW_PAD, ROW_PAD, SHIP_ROW_PICTURE, 1, picture);
    }
    // When there is no picture, the name starts at ROW_PAD.
    const int picture_bottom = picture ? picture->y + picture->h : ROW_PAD;

    const views_detail::Rgb colour = owner_colour(obj, NAME_NO_OWNER_BUILT);
    // Worked example: a list 100 wide gives 100 - 6 - 4 = 90, so names are cut to 90 pixels. Lists
    // 140 or more wide keep the 130 cap.
    const int name_width = std::min(ROW_NAME_WIDTH, list_width - 2 * ROW_PAD - 2 * GRID_GAP);
    Control *name = text_label_create_plain(FONT_NAME, colour.r, colour.g, colour.b,
                                            ui_text_cut(FONT_NAME, object_get_name(obj), name_width).c_str());
    // y follows the bottom of the last part placed, and the armour starts there.
    int y = picture_bottom;
    if (name) {
        panel_add_child(row, ROW_PAD, picture_bottom + PICTURE_NAME_GAP, SHIP_ROW_NAME, 1, name);
        y = name->y + name->h;
    }

    const int width = bar_width(ship);
    // A non-ship object still gets an armour bar, showing 0 out of 1.
    add_icon_bar(row, IMAGE_ARMOUR, SHIP_ROW_ARMOUR_ICON, SHIP_ROW_ARMOUR_BAR, ROW_PAD, y, width,
                 ship ? ship->armour : 0, ship ? ship->max_armour : 1);
    if (ship && ship_carries_crew(ship)) {
        const Control *armour = panel_find_child(row, SHIP_ROW_ARMOUR_ICON);
        // The crew goes one pixel below the armour icon, or at y when that icon could not be
        // found.
        add_crew_bar(row, ship, armour ? armour->y + armour->h + 1 : y);
    }

    // Rows are clickable only when there is a pick handler, and get hover fades only with
    // SHIP_LIST_HOVER_ROWS. The wheel handler is set on every row, so a wheel over any row reaches
    // the list's handler.
    if (pickable) row->on_click = ship_list_on_row_click;
    if (options & SHIP_LIST_HOVER_ROWS) {
        row->on_hover_enter = ship_list_on_row_enter;
        row->on_hover_leave = ship_list_on_row_leave;
    }
    row->on_wheel = ship_list_on_row_wheel;
    fit_to_content(row, ROW_PAD);
    return row;
}

// Restacks a row of height row->h from the bottom: crew, armour, name, then the picture centred
// in what is left above.
void stack_row(Control *row, bool line_has_crew) {
    Control *crew_icon = panel_find_child(row, SHIP_ROW_CREW_ICON);
    Control *crew_bar = panel_find_child(row, SHIP_ROW_CREW_BAR);
    Control *armour_icon = panel_find_child(row, SHIP_ROW_ARMOUR_ICON);
    Control *armour_bar = panel_find_child(row, SHIP_ROW_ARMOUR_BAR);
    Control *name = panel_find_child(row, SHIP_ROW_NAME);
    Control *picture = panel_find_child(row, SHIP_ROW_PICTURE);
    // stack_row runs after flow_rows has given the row its line's height. Parts of a shorter row
    // therefore move down to the line's common bottom.
    const int bottom = row->h - ROW_PAD;
    const auto centre_on = [](Control *bar, const Control *icon) {
        if (bar && icon) control_set_position(bar, bar->x, icon->y + (icon->h - bar->h) / 2);
    };

    int above = bottom;   // the top of what is stacked so far
    // A crew bar flagged CTRL_FADING counts as gone, and the armour takes the bottom place
    // instead.
    if (crew_icon && crew_bar && !(crew_bar->flags & CTRL_FADING)) {
        control_set_position(crew_icon, crew_icon->x, bottom - crew_icon->h);
        centre_on(crew_bar, crew_icon);
        above = crew_icon->y - 1;
    } else if (line_has_crew) {
        above = bottom - ARMOUR_OVER_CREWLESS;
    }
    if (armour_icon) {
        control_set_position(armour_icon, armour_icon->x, above - armour_icon->h);
        centre_on(armour_bar, armour_icon);
        // above becomes the armour icon's top with no gap, so the name sits right on it.
        above = armour_icon->y;
    }
    if (name) {
        control_set_position(name, name->x, above - name->h);
        above = name->y - PICTURE_NAME_GAP;
    }
    // The picture is centred between ROW_PAD and the name's top. Worked example: with above = 60
    // and a picture 40 tall, y = 3 + (57 - 40) / 2 = 11. The rank icon stays at its corner.
    if (picture) control_set_position(picture, picture->x, ROW_PAD + (above - ROW_PAD - picture->h) / 2);
}

// Uses the same test as stack_row, so a fading crew bar does not make its line count as having
// crew.
bool row_has_crew(Control *row) {
    const Control *bar = panel_find_child(row, SHIP_ROW_CREW_BAR);
    return bar && !(bar->flags & CTRL_FADING);
}

// Rows flow left to right and wrap before `width`; every row of a line takes the line's height.
void flow_rows(Control *list, const std::vector<Control *> &rows, int width) {
    // lines starts with one empty line so back() is always valid.
    std::vector<std::vector<Control *>> lines(1);
    int x = ROW_PAD, y = ROW_PAD, line_h = 0;
    for (Control *row : rows) {
        // Wrapping happens only when the current line already holds a row. A row wider than
        // `width` therefore takes a line of its own instead of wrapping again and again.
        if (x + row->w > width && !lines.back().empty()) {
            y += line_h + GRID_GAP;
            x = GRID_GAP;
            line_h = 0;
            lines.emplace_back();
        }
        control_set_position(row, x, y);
        x += row->w + GRID_GAP;
        line_h = std::max(line_h, row->h);
        lines.back().push_back(row);
    }
    // In the second pass, each row takes its line's tallest height and is restacked, told whether
    // any row in the line shows crew.
    for (const std::vector<Control *> &line : lines) {
        int h = 0;
        bool crew = false;
        for (Control *row : line) {
            h = std::max(h, row->h);
            crew = crew || row_has_crew(row);
        }
        for (Control *row : line) {
            control_set_size(row, row->w, h);
            stack_row(row, crew);
        }
    }
    fit_to_content(list, ROW_PAD);
}

void set_selected(Control *row, bool selected) {
    // The tag is written first, so row_selected and the hover callbacks see the new state right
    // away.
    row->tag = selected ? SHIP_ROW_SELECTED : SHIP_ROW_UNSELECTED;
    GameObject *obj = row_ship(row);
    const Ship *ship = ship_of(obj);
    // An unselected row fades back to the hover look if the pointer is over it at this moment, and
    // to the plain look otherwise.
    const bool hovered = row->flags & CTRL_HOVERED;
    Control *name = panel_find_child(row, SHIP_ROW_NAME);
    Control *picture = panel_find_child(row, SHIP_ROW_PICTURE);
    ColourFade *name_colour = name ? text_label_colour(name) : nullptr;
    if (selected) {
        fade_to(panel_background_colour(row), ROW_SELECTED, FADE_BACKGROUND_MS);
        fade_to(name_colour, NAME_SELECTED, FADE_NAME_MS);
    } else {
        fade_to(panel_background_colour(row), hovered ? ROW_HOVER : BLACK, FADE_BACKGROUND_MS);
        fade_to(name_colour, hovered ? NAME_HOVER : owner_colour(obj, NAME_NO_OWNER), FADE_NAME_MS);
    }
    // When there is no picture, the tint loop does nothing.
    for (int f = 0; picture && f < SHIP_FACINGS; ++f)
        fade_to(tint_fade(picture, f), selected ? TINT_SELECTED[f] : facing_tint(ship, f), FADE_TINT_MS,
                f * FADE_TINT_STAGGER_MS);
}

// Returns the row's position in s->rows, stopping at the first null entry; -1 means not found.
// ship_list_init appends rows and ships in pairs, so the same index names the row's ship.
int32_t row_index(const ShipListState *s, const Control *row) {
    const std::vector<Control *> &rows = s->rows.items;
    for (size_t i = 0; i < rows.size() && rows[i]; ++i)
        if (rows[i] == row) return int32_t(i);
    return -1;
}

Control *row_of_ship(ShipListState *s, const GameObject *ship) {
    // The scan walks both lists together. It stops at the shorter list's end or at the first null,
    // and the first matching entry wins.
    for (size_t i = 0; i < s->ships.items.size() && i < s->rows.items.size(); ++i) {
        if (!s->ships.items[i] || !s->rows.items[i]) break;
        if (s->ships.items[i] == ship) return s->rows.items[i];
    }
    return nullptr;
}

// ---- Totals ------------------------------------------------------------------------------------------

enum class Pick { Selected, Unselected };

// Calls fn with each row's ship that passes: the selection asked for, and visible unless
// hidden rows count.
template <typename Fn>
void for_rows(Control *list, Pick pick, bool hidden_count, Fn fn) {
    // Without list state nothing is called. The loop stops at the first null row.
    ShipListState *s = ship_list_state(list);
    if (!s) return;
    for (Control *row : s->rows.items) {
        if (!row) break;
        // Hidden rows are skipped unless hidden_count is true.
        if (!hidden_count && !row_visible(row)) continue;
        if (row_selected(row) != (pick == Pick::Selected)) continue;
        fn(row);
    }
}

int32_t mass_of(Control *list, Pick pick) {
    int32_t sum = 0;
    // The mass sum counts visible rows only. A row without an object adds 0.
    for_rows(list, pick, false, [&](Control *row) { sum += row_ship(row) ? row_ship(row)->mass : 0; });
    return sum;
}

int32_t power_of(Control *list, Pick pick) {
    int32_t sum = 0;
    // Power is passed hidden_count = true, so hidden rows count too, unlike mass, counts and
    // speed.
    for_rows(list, pick, true, [&](Control *row) {
        const Ship *ship = ship_of(row_ship(row));
        sum += ship ? ship->capacity_used : 0;
    });
    return sum;
}

// Builds a temporary list of the rows' objects and returns ship_list_min_mp of it. The list is
// destroyed at the end of the call without releasing anything.
int32_t speed_of(const std::vector<Control *> &rows) {
    List<GameObject> ships;   // borrowed: no free callback
    for (Control *row : rows) list_append(&ships, row_ship(row));
    return ship_list_min_mp(&ships);
}

// ---- Icon row ----------------------------------------------------------------------------------------

void dark_panel_look(Control *panel) {
    // The list and the icon row share this look: shade 2 with a LIST_BORDER border.
    panel_set_shade(panel, 2);
    panel_set_border(panel, true);
    views_detail::set_colour(panel_border_colour(panel), LIST_BORDER);
}

void dark_pulse(Control *panel) {
    panel_set_background(panel, true);
    // The background sweeps from DARK_FROM to DARK_TO over 2000 ms with repeat and bounce. The
    // icon row always calls this; the list calls it only with SHIP_LIST_DARK.
    colour_fade_start(panel_background_colour(panel), DARK_FROM.r, DARK_FROM.g, DARK_FROM.b, DARK_TO.r, DARK_TO.g,
                      DARK_TO.b, DARK_PULSE_MS, 0, COLOUR_FADE_MODE_REPEAT | COLOUR_FADE_MODE_BOUNCE);
}

// The small picture: the template's small icon frame, else the list icon.
Sprite *small_picture(GameObject *obj) {
    const Ship *ship = ship_of(obj);
    // A ship uses its frame_c frame when that frame is there. Non-ships, and ships missing that
    // frame, fall back to the list icon frame.
    if (ship)
        if (Sprite *small = frame_picture(obj, ship->frame_c)) return small;
    return frame_picture(obj, object_get_icon(obj));
}

Control *build_cell(GameObject *obj, int options) {
    Control *cell = panel_create_empty();
    if (!cell) return nullptr;
    // The picture goes at (1, 1), and fit_to_content(cell, 1) pads the far sides to match.
    panel_add_child(cell, 1, 1, ICON_CELL_PICTURE, 1, image_control_create_single(small_picture(obj)));
    // The owner square is 6 by 6 at the cell's corner, in half the owner's colour. For example,
    // (200, 100, 50) becomes (100, 50, 25).
    if (options & SHIP_ICONS_OWNER_SQUARES)
        if (const Player *owner = object_get_owner(obj))
            panel_add_child(cell, 0, 0, ICON_CELL_OWNER, 1,
                            panel_create(6, 6, owner->red / 2, owner->green / 2, owner->blue / 2));
    if (has_pilot(ship_of(obj))) {
        const Control *picture = panel_find_child(cell, ICON_CELL_PICTURE);
        Control *pilot = image_control_create_frame(IMAGE_COMMANDER, 1);
        // The commander badge lines up with the picture's bottom. When the picture could not be
        // found it goes at y = 1.
        if (pilot) panel_add_child(cell, 1, picture ? picture->y + picture->h - pilot->h : 1, ICON_CELL_PILOT, 1, pilot);
    }
    fit_to_content(cell, 1);
    return cell;
}

void place_cell_parts(Control *cell) {
    // This runs after the cell has its line's height. Worked example: a cell 40 tall with a
    // picture 30 tall puts the picture at y = 5. The badge moves to one pixel above the cell's
    // bottom.
    if (Control *picture = panel_find_child(cell, ICON_CELL_PICTURE))
        control_set_position(picture, picture->x, (cell->h - picture->h) / 2);
    if (Control *pilot = panel_find_child(cell, ICON_CELL_PILOT))
        control_set_position(pilot, pilot->x, cell->h - 1 - pilot->h);
}

}  // namespace

// ---- The list ----------------------------------------------------------------------------------------

ShipListState *ship_list_state(Control *list) {
    // A null control, or one whose widget_free is not free_list_state, gives null. Every public
    // call below then does nothing.
    return list && list->widget_free == free_list_state ? static_cast<ShipListState *>(list->widget_state) : nullptr;
}

Control *ship_list_create(List<GameObject> *ships, int width, ControlFn on_pick, int options) {
    Control *list = panel_create_empty();
    // A null panel gives null, and init is skipped.
    if (list) ship_list_init(list, ships, width, on_pick, options);
    return list;
}

void ship_list_init(Control *list, List<GameObject> *ships, int width, ControlFn on_pick, int options) {
    if (!panel_of(list)) return;
    // The children are removed first, so the call can rebuild a panel that already holds rows.
    panel_remove_children(list);
    dark_panel_look(list);
    if (options & SHIP_LIST_DARK) dark_pulse(list);
    ShipListState *s = new (std::nothrow) ShipListState{};
    // If allocation fails, the panel keeps its look but gets no rows.
    if (!s) return;
    s->on_pick = on_pick;
    // Clearing the lists releases one reference per entry, matching the object_add_ref and
    // control_addref calls in the loop below.
    list_set_free_fn(&s->ships, object_release);
    list_set_free_fn(&s->rows, release_control);
    control_set_widget_state(list, s, free_list_state);

    const bool pickable = on_pick != nullptr;
    std::vector<Control *> rows;
    for (GameObject *obj : ships ? ships->items : std::vector<GameObject *>{}) {
        // A null entry or a failed row ends the loop. The rows built so far stay.
        if (!obj) break;
        Control *row = build_row(list, obj, pickable, options, width);
        if (!row) break;
        // The reference is taken only after the row exists, so a failed row leaves the object
        // untouched.
        object_add_ref(obj);
        list_append(&s->ships, obj);
        list_append(&s->rows, control_addref(row));
        panel_add_child(list, 0, 0, 0, pickable || (options & SHIP_LIST_HOVER_ROWS) ? 0 : 1, row);
        rows.push_back(row);
    }
    // The rows flow only after all of them are added.
    flow_rows(list, rows, width);
}

void ship_list_set_pick_handler(Control *list, ControlFn on_pick) {
    ShipListState *s = ship_list_state(list);
    if (!s) return;
    s->on_pick = on_pick;
    // A null handler leaves each row's on_click as it was. Clicks still check s->on_pick before
    // calling it.
    if (!on_pick) return;
    // A list built without a handler gets clickable rows now.
    for (Control *row : s->rows.items) {
        if (!row) break;
        row->on_click = ship_list_on_row_click;
        // The disable flags are cleared as well, so the newly clickable rows take input.
        row->flags &= ~(CTRL_DISABLED | CTRL_DISABLE_TIMER);
    }
}

namespace {
void list_on_wheel(Control *list) {
    if (ShipListState *s = ship_list_state(list); s && s->on_wheel) s->on_wheel(list);
}
}  // namespace

// Installs list_on_wheel on the list itself. Rows forward their wheel events here through
// ship_list_on_row_wheel.
void ship_list_set_wheel_handler(Control *list, ControlFn on_wheel) {
    ShipListState *s = ship_list_state(list);
    if (!s) return;
    s->on_wheel = on_wheel;
    list->on_wheel = list_on_wheel;
}

GameObject *ship_list_picked_ship(Control *list) {
    ShipListState *s = ship_list_state(list);
    // picked is -1 when the click found no row, and an out-of-range index also gives null.
    if (!s || s->picked < 0 || s->picked >= list_count(&s->ships)) return nullptr;
    return s->ships.items[size_t(s->picked)];
}

void ship_list_on_row_click(Control *row) {
    Control *list = row_list(row);
    ShipListState *s = ship_list_state(list);
    if (!s) return;
    // The index is stored before the handler runs, so the handler can read it through
    // ship_list_picked_ship.
    s->picked = row_index(s, row);
    if (s->on_pick) s->on_pick(list);
}

void ship_list_on_row_wheel(Control *row) {
    list_on_wheel(row_list(row));
}

void ship_list_on_row_enter(Control *row) {
    // A selected row keeps its selected look while hovered.
    if (row_selected(row)) return;
    if (Control *name = panel_find_child(row, SHIP_ROW_NAME)) fade_to(text_label_colour(name), NAME_HOVER, FADE_NAME_MS);
    fade_to(panel_background_colour(row), ROW_HOVER, FADE_BACKGROUND_MS);
}

void ship_list_on_row_leave(Control *row) {
    if (row_selected(row)) return;
    if (Control *name = panel_find_child(row, SHIP_ROW_NAME))
        fade_to(text_label_colour(name), owner_colour(row_ship(row), NAME_NO_OWNER), FADE_NAME_MS);
    fade_to(panel_background_colour(row), BLACK, FADE_BACKGROUND_MS);
}

// ---- Selection and filter ----------------------------------------------------------------------------

void ship_list_set_row_selected(Control *list, GameObject *ship, bool selected) {
    ShipListState *s = ship_list_state(list);
    Control *row = s ? row_of_ship(s, ship) : nullptr;
    // Nothing happens when the ship has no row, when the row is not visible, or when the row is
    // already in the asked state. A hidden ship's selection cannot change here.
    if (!row || !row_visible(row) || row_selected(row) == selected) return;
    set_selected(row, selected);
}

void ship_list_select_visible(Control *list) {
    // Only visible rows change, since for_rows is given hidden_count = false.
    for_rows(list, Pick::Unselected, false, [](Control *row) { set_selected(row, true); });
}

void ship_list_unselect_visible(Control *list) {
    for_rows(list, Pick::Selected, false, [](Control *row) { set_selected(row, false); });
}

bool ship_list_is_selected(Control *list, const GameObject *ship) {
    ShipListState *s = ship_list_state(list);
    const Control *row = s ? row_of_ship(s, ship) : nullptr;
    // A hidden row reads as unselected even if its tag says selected.
    return row && row_visible(row) && row_selected(row);
}

void ship_list_filter_owner(Control *list, uint64_t owner_id) {
    ShipListState *s = ship_list_state(list);
    if (!s) return;
    s->owner_filter = owner_id;
    // Every row's hidden flag is rewritten, so a new filter replaces the earlier one instead of
    // narrowing it.
    for (Control *row : s->rows.items) {
        if (!row) break;
        const GameObject *ship = row_ship(row);
        control_set_hidden(row, owner_id == 0 || (ship && ship->owner_id == owner_id));
    }
}

// ---- Totals ------------------------------------------------------------------------------------------

int32_t ship_list_count_visible(Control *list) {
    ShipListState *s = ship_list_state(list);
    int32_t n = 0;
    for (const Control *row : s ? s->rows.items : std::vector<Control *>{}) {
        if (!row) break;
        // Each visible row adds 1, since the bool converts to 0 or 1.
        n += row_visible(row);
    }
    return n;
}

int32_t ship_list_count_selected(Control *list) {
    int32_t n = 0;
    for_rows(list, Pick::Selected, false, [&](Control *) { ++n; });
    return n;
}

int32_t ship_list_selected_mass(Control *list) { return mass_of(list, Pick::Selected); }
int32_t ship_list_unselected_mass(Control *list) { return mass_of(list, Pick::Unselected); }
int32_t ship_list_selected_power(Control *list) { return power_of(list, Pick::Selected); }
int32_t ship_list_unselected_power(Control *list) { return power_of(list, Pick::Unselected); }

int32_t ship_list_selected_speed(Control *list) {
    ShipListState *s = ship_list_state(list);
    if (!s) return 0;
    // A lone ship is the fleet that would move, picked or not.
    const bool lone = list_count(&s->rows) == 1;
    std::vector<Control *> counted;
    for (Control *row : s->rows.items) {
        if (!row) break;
        // lone counts all rows, hidden ones included, but a lone row that is not visible is still
        // left out.
        if (row_visible(row) && (lone || row_selected(row))) counted.push_back(row);
    }
    return speed_of(counted);
}

int32_t ship_list_unselected_speed(Control *list) {
    std::vector<Control *> counted;
    for_rows(list, Pick::Unselected, false, [&](Control *row) { counted.push_back(row); });
    return speed_of(counted);
}

// ---- Refresh and width -------------------------------------------------------------------------------

void ship_list_relayout(Control *list) {
    // Updates rows in place to their ships' current state without rebuilding them: the rank icon
    // is replaced, the crew is faded out, animated or added, and the armour is animated.
    ShipListState *s = ship_list_state(list);
    if (!s) return;
    for (Control *row : s->rows.items) {
        if (!row) break;
        if (Control *rank = panel_find_child(row, SHIP_ROW_RANK)) control_remove(rank);
        Ship *ship = ship_of(row_ship(row));
        if (has_pilot(ship)) panel_add_child(row, ROW_PAD, ROW_PAD, SHIP_ROW_RANK, 1, make_rank_icon(ship));
        if (!ship || !ship_carries_crew(ship)) {
            // The crew icon and bar fade out instead of being removed, and stack_row treats a
            // fading bar as absent when rows are next flowed.
            control_fade_out(panel_find_child(row, SHIP_ROW_CREW_ICON), CREW_FADE_MS);
            control_fade_out(panel_find_child(row, SHIP_ROW_CREW_BAR), CREW_FADE_MS);
        } else if (Control *crew = panel_find_child(row, SHIP_ROW_CREW_BAR)) {
            value_bar_animate_to(crew, ship->crew, BAR_RUN_MS);
            // The crew icon's grey is set to 0 when a pilot is aboard, and to the inactive grey
            // otherwise.
            image_control_set_grey(panel_find_child(row, SHIP_ROW_CREW_ICON), has_pilot(ship) ? 0 : SHIP_STAT_INACTIVE_GREY);
        } else {
            // A ship that now carries crew gets a crew bar one pixel below the row's laid-out
            // content, and the row is refitted around it.
            int w = 0, h = 0;
            panel_layout(row, &w, &h);
            add_crew_bar(row, ship, h + 1);
            fit_to_content(row, ROW_PAD);
        }
        // The armour bar animates to the current armour; a row whose object is not a ship runs it
        // to 0.
        if (Control *armour = panel_find_child(row, SHIP_ROW_ARMOUR_BAR))
            value_bar_animate_to(armour, ship ? ship->armour : 0, BAR_RUN_MS);
    }
    int w = 0, h = 0;
    panel_layout(list, &w, &h);
    // Only the list's height is refitted, to its content plus ROW_PAD; its width stays.
    control_set_size(list, list->w, h + ROW_PAD);
}

void ship_list_set_width(Control *list, int width) {
    ShipListState *s = ship_list_state(list);
    if (!s) return;
    // Rows move by half the width change, which keeps them centred. Worked example: going from 200
    // to 260 moves rows 30 to the right. Odd changes round toward zero, so -5 gives -2.
    const int shift = (width - list->w) / 2;
    control_set_size(list, width, list->h);
    for (Control *row : s->rows.items) {
        if (!row) break;
        control_set_position(row, row->x + shift, row->y);
    }
}

// ---- The icon row ------------------------------------------------------------------------------------

Control *ship_icons_create(List<GameObject> *ships, int options) {
    Control *panel = panel_create_empty();
    // A null panel gives null, and build is skipped.
    if (panel) ship_icons_build(panel, ships, options);
    return panel;
}

void ship_icons_build(Control *panel, List<GameObject> *ships, int options) {
    if (!panel_of(panel)) return;
    panel_remove_children(panel);
    dark_panel_look(panel);
    // The icon row always pulses, unlike the list.
    dark_pulse(panel);

    std::vector<std::vector<Control *>> lines(1);
    int x = ICON_ROW_START, y = ICON_ROW_START, line_h = 0;
    for (GameObject *obj : ships ? ships->items : std::vector<GameObject *>{}) {
        if (!obj) break;
        Control *cell = build_cell(obj, options);
        if (!cell) break;
        // Cells wrap at the fixed ICON_ROW_LIMIT, whatever the panel's width, and a line always
        // takes at least one cell.
        if (x + cell->w > ICON_ROW_LIMIT && !lines.back().empty()) {
            y += line_h + GRID_GAP;
            x = ICON_ROW_START;
            line_h = 0;
            lines.emplace_back();
        }
        panel_add_child(panel, x, y, 0, 1, cell);
        x += cell->w + GRID_GAP;
        line_h = std::max(line_h, cell->h);
        lines.back().push_back(cell);
    }
    for (const std::vector<Control *> &line : lines) {
        int h = 0;
        for (const Control *cell : line) h = std::max(h, cell->h);
        for (Control *cell : line) {
            control_set_size(cell, cell->w, h);
            place_cell_parts(cell);
        }
    }

    // Lines that reach the bottom limit go; the last cell left says there were more.
    bool dropped = false;
    while (lines.size() > 1) {
        const std::vector<Control *> &last = lines.back();
        const bool reaches = std::any_of(last.begin(), last.end(),
                                         [](const Control *c) { return c->y + c->h >= ICON_ROW_LIMIT; });
        if (!reaches) break;
        for (Control *cell : last) control_remove(cell);
        lines.pop_back();
        dropped = true;
    }
    // The last cell left loses its picture and badges, and a centred "..." label takes their
    // place.
    if (dropped && !lines.back().empty()) {
        Control *cell = lines.back().back();
        panel_remove_children(cell);
        if (Control *more = text_label_create_plain(FONT_NAME, ELLIPSIS.r, ELLIPSIS.g, ELLIPSIS.b, "..."))
            panel_add_child(cell, (cell->w - more->w) / 2, (cell->h - more->h) / 2, 0, 1, more);
    }
    // The panel is sized to the cells that remain, plus 2.
    fit_to_content(panel, 2);
}
