// The tech detail panel: title, description, required techs, grant tiles, value rows and the
// research buttons of one technology.
#include "screens/research/tech_detail_panel.h"

#include <algorithm>
#include <new>
#include <string>

#include "game/game.h"
#include "game/player.h"
#include "game/tech.h"
#include "platform/calendar.h"
#include "platform/colour_fade.h"
#include "platform/image_ids.h"
#include "platform/list.h"
#include "screens/research/research_local.h"
#include "systems/system.h"
#include "ui/game_controls.h"
#include "ui/image_control.h"
#include "ui/layout.h"
#include "ui/panel_slots.h"
#include "ui/stat_rows.h"
#include "ui/text_block.h"
#include "ui/text_label.h"
#include "views/item_popups.h"
#include "world/ship.h"
#include "world/site.h"

namespace {

// Colours as RGB triples: VALUES tints the grant tiles' value rows, FRAME is the panel's border,
// TILE_* dress the required and grant tiles, DESC_* the description tile, and BUTTON_STRIP the
// band under the buttons.
constexpr research_detail::Rgb VALUES{230, 230, 0};
constexpr research_detail::Rgb FRAME{64, 32, 0}, TILE_BORDER{3, 3, 3}, TILE_FILL{0, 0, 36};
constexpr research_detail::Rgb DESC_BORDER{32, 32, 32}, DESC_FILL{1, 1, 1}, BUTTON_STRIP{10, 2, 10};
// Font indices as the ui text calls take them: headings, body text and button captions.
constexpr int FONT_HEADING = 1, FONT_TEXT = 2, FONT_BUTTON = 6;
constexpr int DETAIL_TITLE_X = 2, DETAIL_TITLE_Y = 2;
constexpr int DESC_X = 4, DESC_BELOW_TITLE = 8, DESC_WIDTH = 256, DESC_MARGIN = 4;
constexpr int HEADING_X = 8, REQUIRES_BELOW_TITLE = 8, REQUIRES_BELOW_DESC = 7, GRANTS_GAP = 6;
constexpr int TILES_BELOW_HEADING = 4, TILE_GAP = 8, TILE_ROW_GAP = 4;
constexpr int FIRST_TILE_X = 16, LATER_ROW_X = 12;
constexpr int TILE_ICON = 3, REQUIRED_NAME_GAP = 7, REQUIRED_PAD = 3;
constexpr int GRANT_TEXT_GAP = 11, GRANT_TITLE_Y = 5, GRANT_ROWS_GAP = 9, GRANT_PAD_W = 8, GRANT_PAD_H = 2;
constexpr int ROWS_X = 6, ROWS_GAP = 6, BUTTONS_X = 6, BUTTONS_GAP = 6;
// CROWDED_SHIFT is how far a row of two or more buttons moves right, and how much wider the panel
// grows to keep it inside.
constexpr int PANEL_PAD_W = 4, PANEL_PAD_H = 2, TITLE_INSET = 4, ROW_RIGHT = 4, CROWDED_SHIFT = 25;
constexpr int BUTTON_STRIP_X = 4, STRIP_ABOVE = 2, STRIP_PAD_H = 4;

// The grant kinds that get a tile; the popup each tile opens on a rest.
constexpr ControlFn GRANT_POPUPS[] = {tech_grant_system_popup, tech_grant_hull_popup, tech_grant_facility_popup,
                                      tech_grant_bonus_popup};

// A missing control counts as bottom 0, so the next part is laid out from the top instead of
// failing.
int bottom_of(const Control *c) { return c ? c->y + c->h : 0; }

// The content's bottom so far.
int content_bottom(Control *panel) {
    // panel_layout reports the extent of the children placed so far; its height is used as the y
    // under which the next section goes.
    int w = 0, h = 0;
    panel_layout(panel, &w, &h);
    return h;
}

// Besides freeing the state, this function serves as the panel's type mark: tech_detail_state
// accepts a panel only when its widget_free is exactly state_free.
void state_free(void *data) { delete static_cast<TechDetailState *>(static_cast<PanelCommandSlots *>(data)); }

// Buttons and the title carry their owning detail panel in user_data.
Control *panel_of_button(Control *button) { return button ? static_cast<Control *>(button->user_data) : nullptr; }

void call_slot(Control *panel, int slot) {
    // A slot is called only when the button's panel really is a tech detail panel, so a stray or
    // detached button does nothing.
    if (tech_detail_state(panel)) panel_call_slot(panel, slot);
}

void on_research(Control *button) { call_slot(panel_of_button(button), TECH_DETAIL_SLOT_RESEARCH); }
void on_pause(Control *button) { call_slot(panel_of_button(button), TECH_DETAIL_SLOT_PAUSE); }
void on_prioritize(Control *button) { call_slot(panel_of_button(button), TECH_DETAIL_SLOT_PRIORITIZE); }
void on_resume(Control *button) { call_slot(panel_of_button(button), TECH_DETAIL_SLOT_RESUME); }

// A tile's look: dark blue with a near-black border.
Control *tile_create() {
    using research_detail::set_colour;
    // Each tile is a bare panel with border and background switched on and coloured; a null panel
    // yields no tile.
    Control *tile = panel_create_empty();
    if (!tile) return nullptr;
    panel_set_border(tile, true);
    set_colour(panel_border_colour(tile), TILE_BORDER);
    panel_set_background(tile, true);
    set_colour(panel_background_colour(tile), TILE_FILL);
    return tile;
}

// An icon of a type at its second frame when it has one.
Control *row_icon(int type, int frame) {
    // The frame is used only when it is positive and the type has more than one frame; for
    // example, frame 1 of a single-frame type falls back to frame 0.
    return image_control_create_frame(type, frame > 0 && image_type_frame_count(type) > 1 ? frame : 0);
}

// ---- Requirements ----

Control *required_tile(int32_t tech) {
    using research_detail::TEXT;
    const TechInfo *info = tech_get(tech);
    // An unknown tech makes no tile, so add_requirements skips it.
    Control *tile = info ? tile_create() : nullptr;
    if (!tile) return nullptr;
    control_set_tag(tile, TECH_DETAIL_REQUIRED_TAG);
    // The icon sits TILE_ICON pixels in from the tile's corner.
    Control *icon = panel_add_child(tile, TILE_ICON, TILE_ICON, 0, 0, image_control_create_framed(info->icon));
    Control *name = text_label_create_plain(FONT_TEXT, TEXT.r, TEXT.g, TEXT.b, info->name.c_str());
    if (name) {
        const int icon_h = icon ? icon->h : 0;
        // The name goes REQUIRED_NAME_GAP right of the icon, centred on it vertically: an icon 24
        // high and a name 12 high give y = 3 + 6 = 9.
        panel_add_child(tile, (icon ? icon->w : 0) + REQUIRED_NAME_GAP, TILE_ICON + (icon_h - name->h) / 2, 0, 0, name);
    }
    research_detail::fit(tile, REQUIRED_PAD, REQUIRED_PAD);
    return tile;
}

// Draws nothing, not even the heading, for a tech with no prerequisites; the tiles form one row
// that does not wrap.
void add_requirements(Control *panel, const TechInfo &info, int y) {
    using research_detail::TEXT;
    if (info.prerequisites.empty()) return;
    Control *label = panel_add_child(panel, HEADING_X, y, TECH_DETAIL_ID_REQUIRES, 0,
                                     text_label_create_plain(FONT_HEADING, TEXT.r, TEXT.g, TEXT.b, "Requires"));
    const int tiles_y = bottom_of(label) + TILES_BELOW_HEADING;
    int x = FIRST_TILE_X;
    // A tile that fails is skipped without advancing x, so the remaining tiles close the gap.
    for (int32_t required : info.prerequisites)
        if (Control *tile = panel_add_child(panel, x, tiles_y, 0, 0, required_tile(required)))
            x = research_detail::right_of(tile) + TILE_GAP;
}

// ---- Grants ----

// What a grant tile shows.
struct TileContent {
    // Either the picture is added to the tile, or it is destroyed when no tile can be made.
    Control       *picture = nullptr;
    std::string    title;
    // Filled by tile_content; the rows list is freed here whenever it never reaches
    // icon_rows_layout.
    List<IconRow> *rows = nullptr;
};

void add_value(List<IconRow> *rows, int icon_type, const std::string &text) {
    // Value icons use frame 1 when the icon type has such a frame.
    icon_rows_add(rows, row_icon(icon_type, 1), text.c_str(), 0);
}

// A system grant: a System record of the type (with its subtype when the type has any), kept in
// the holder's state for the popup. A subtype that cannot be applied leaves no record and no tile.
bool system_content(Control *holder, const TechEffect &grant, TileContent *out) {
    // The call stores the System record in the holder's state, where the grant popup and
    // tech_detail_systems find it, and may add value rows to out->rows.
    System *system = tech_grant_system_add(holder, grant, out->rows);
    if (!system) return false;
    // The picture is a framed image of the record's spare image type.
    out->picture = image_control_create_framed(system->spare);
    out->title = system->name;
    return true;
}

bool tile_content(Control *holder, const TechEffect &grant, TileContent *out) {
    using research_detail::number;
    // Each false return happens before any picture is made, so a caller that sees false only has
    // to free the rows.
    switch (grant.kind) {
    case TECH_EFFECT_SYSTEM: return system_content(holder, grant, out);
    case TECH_EFFECT_HULL: {
        // Hull and facility grants build a template object from grant.value; a template of the
        // wrong kind makes the cast return null and the grant shows no tile.
        const Ship *hull = ship_of(tech_grant_template(OBJECT_SHIP, grant.value));
        if (!hull) return false;
        out->picture = tech_grant_template_picture(hull);
        out->title = hull->name;
        // A hull shows its base cost under the credits icon and its maximum capacity under the
        // power icon.
        add_value(out->rows, IMAGE_CREDITS, number(hull->base_cost));
        add_value(out->rows, IMAGE_POWER, number(hull->capacity_max));
        return true;
    }
    case TECH_EFFECT_FACILITY: {
        const Site *site = site_cast(tech_grant_template(OBJECT_SITE, grant.value));
        if (!site) return false;
        out->picture = tech_grant_template_picture(site);
        out->title = site->name;
        // A facility shows its build cost and its build time in days.
        add_value(out->rows, IMAGE_CREDITS, number(site->params.build_cost));
        add_value(out->rows, IMAGE_CLOCK, number(site->params.build_days));
        return true;
    }
    // A bonus has no template: the picture is fixed, while the title, icon and amount text come
    // from grant.value, with grant.value2 also feeding the amount.
    case TECH_EFFECT_BONUS:
        out->picture = image_control_create_framed(IMAGE_BONUS);
        out->title = tech_bonus_category_name(grant.value);
        add_value(out->rows, tech_bonus_category_icon(grant.value), tech_bonus_amount_text(grant.value, grant.value2));
        return true;
    default: return false;
    }
}

// One grant's tile, its index as tag and panel value; null for a grant with nothing to show.
Control *grant_tile(Control *holder, const TechEffect &grant, int index) {
    using research_detail::TEXT;
    // Kinds outside SYSTEM..BONUS get no tile; kinds inside that range index GRANT_POPUPS below in
    // the same order.
    if (grant.kind < TECH_EFFECT_SYSTEM || grant.kind > TECH_EFFECT_BONUS) return nullptr;
    TileContent content;
    content.rows = icon_rows_list_create();
    // With no rows list, or no content, only the list itself needs freeing.
    if (!content.rows || !tile_content(holder, grant, &content)) {
        if (content.rows) list_free(content.rows);
        return nullptr;
    }
    Control *tile = tile_create();
    if (!tile) {
        if (content.picture) control_destroy(content.picture);
        list_free(content.rows);
        return nullptr;
    }
    // The popups read the holder's state; the tile's panel value and tag hold the index into
    // info.effects, so a popup can find its grant.
    tile->user_data = holder;
    if (Panel *p = panel_of(tile)) p->value = index;
    control_set_tag(tile, index);
    // A short dwell opens the grant's popup soon after the pointer rests on the tile; leaving the
    // tile closes it.
    control_set_short_dwell(tile);
    tile->on_dwell = GRANT_POPUPS[grant.kind];
    tile->on_hover_leave = tech_grant_popup_close;
    // Text starts GRANT_TEXT_GAP right of the picture, or at x 11 when there is none.
    const int text_x = (content.picture ? content.picture->w : 0) + GRANT_TEXT_GAP;
    if (content.picture) panel_add_child(tile, TILE_ICON, TILE_ICON, 0, 0, content.picture);
    Control *title = panel_add_child(tile, text_x, GRANT_TITLE_Y, 0, 0,
                                     text_label_create_plain(FONT_TEXT, TEXT.r, TEXT.g, TEXT.b, content.title.c_str()));
    if (Control *rows = panel_create_empty()) {
        // The value rows go under the title, GRANT_ROWS_GAP below its height.
        panel_add_child(tile, text_x, (title ? title->h : 0) + GRANT_ROWS_GAP, 0, 0, rows);
        icon_rows_layout(rows, content.rows, FONT_TEXT, VALUES.r, VALUES.g, VALUES.b, ICON_ROWS_ANIMATE);
    } else {
        // Without a rows panel the list never reaches icon_rows_layout, so it is freed here.
        list_free(content.rows);
    }
    // The tile's parts let the pointer through: resting anywhere on the tile rests on the tile.
    for (Control *part : panel_of(tile)->children.items)
        if (part) control_set_enabled(part, false);
    // The tile is sized to its parts plus 8 x 2.
    research_detail::fit(tile, GRANT_PAD_W, GRANT_PAD_H);
    return tile;
}

// "Grants" and the tiles two a row, in a holder at x 0 whose state the grant popups read.
void add_grants(Control *panel, int32_t tech, const TechInfo &info, int y) {
    using research_detail::TEXT;
    // A tech with no effects gets no holder, so tech_detail_systems then returns null.
    if (info.effects.empty()) return;
    Control *holder = panel_add_child(panel, 0, y, TECH_DETAIL_ID_GRANTS, 0, panel_create_empty());
    if (!holder) return;
    // The state has to exist before any tile is built, because system grants record their System
    // into it.
    item_panel_set_state(holder, 0, tech);
    Control *label = panel_add_child(holder, HEADING_X, 0, 0, 0,
                                     text_label_create_plain(FONT_HEADING, TEXT.r, TEXT.g, TEXT.b, "Grants"));
    // Tiles are placed two per row: the first tile at x 16, the next at its right edge + 8, and
    // after each second tile the row advances.
    int ty = bottom_of(label) + TILES_BELOW_HEADING, x = FIRST_TILE_X, in_row = 0;
    for (size_t i = 0; i < info.effects.size(); ++i) {
        Control *tile = panel_add_child(holder, x, ty, 0, 0, grant_tile(holder, info.effects[i], int(i)));
        if (!tile) continue;
        // For example, a first tile 100 wide puts the second at x 124; if the second is 40 high,
        // the next row starts 44 lower at x 12. Only the second tile's height sets the step.
        if (++in_row == 2) {
            in_row = 0;
            ty += tile->h + TILE_ROW_GAP;
            x = LATER_ROW_X;
        } else {
            x = research_detail::right_of(tile) + TILE_GAP;
        }
    }
    // The holder is sized to exactly what it holds, so content_bottom sees its true bottom.
    research_detail::fit(holder, 0, 0);
}

// ---- Value rows and buttons ----

void add_row(List<SystemRow> *rows, int icon_type, int frame, const char *label, const std::string &value) {
    ui_stat_rows_add_row(rows, row_icon(icon_type, frame), label, value.c_str(), 0);
}

// The singular is used only for exactly 1; 0 days reads "days".
std::string days_text(int days) { return research_detail::number(days) + (days == 1 ? " day" : " days"); }

// A missing date shows as empty text.
std::string date_text(const Date *date) { return date ? date_format(date) : std::string(); }

// Rows in order: Progress (active only), Research Cost, Materials Cost, then ETA for a tech open
// to research, or Started and ETA for an active one, and Researched once done.
Control *value_rows(int32_t tech, const TechInfo &info, const Player *player) {
    using research_detail::number;
    List<SystemRow> *rows = ui_stat_rows_list_create();
    if (!rows) return nullptr;
    // With no player the bits are 0, so the Researched row, which reads the player's dates, can
    // appear only when a player exists.
    const uint32_t bits = player ? player->tech_state[tech] : 0;
    const bool active = player && player_is_research_active(player, tech);
    // rated means the player earns at least one research point a day; without that no ETA row is
    // shown.
    const bool rated = player && player->totals.research_rate >= 1;
    // Points are shown in whole units, so the integer division drops any remainder.
    if (active) add_row(rows, IMAGE_RESEARCH, 1, "Progress", number(player->research_points[tech] / TECH_POINTS_PER_UNIT));
    add_row(rows, IMAGE_RESEARCH, 1, "Research Cost", number(info.cost / TECH_POINTS_PER_UNIT));
    // Appended to "$": gcc 12 at -O3 warns falsely (-Wrestrict) on "$" + a string.
    add_row(rows, IMAGE_CREDITS, 1, "Materials Cost", std::string("$").append(number(info.credits)));
    if (player && !active && player_is_tech_available(player, tech) && rated)
        add_row(rows, IMAGE_CLOCK, 1, "ETA", days_text(player_research_days_left(player, tech)));
    if (active) {
        add_row(rows, IMAGE_DATE, 1, "Research Started", date_text(player->queue_dates[tech]));
        if (rated) add_row(rows, IMAGE_CLOCK, 1, "ETA", days_text(player_research_days_left(player, tech)));
    }
    if (bits & TECH_DONE) add_row(rows, IMAGE_DATE, 1, "Researched", date_text(player->completion_dates[tech]));
    return ui_stat_rows_create(rows, 0);
}

Control *add_button(List<Control> *buttons, int type, const char *text, ControlFn on_click, int key, Control *panel) {
    Control *button = image_button_create(type, FONT_BUTTON, text, on_click, key, panel);
    // If the button cannot be listed it is destroyed so nothing is left unowned; callers ignore
    // the null result.
    if (button && list_append(buttons, button) < 0) {
        control_destroy(button);
        return nullptr;
    }
    return button;
}

// The buttons the tech's state allows, in a row; null when none.
Control *button_row(Control *panel, int32_t tech, const TechInfo &info, const Player *player) {
    List<Control> buttons;
    // Called only with a player: tech_detail_build passes a null player nowhere near here.
    const uint32_t bits = player->tech_state[tech];
    const bool active = player_is_research_active(player, tech);
    if (player_is_tech_available(player, tech)) {
        Control *research = add_button(&buttons, IMAGE_RESEARCH_BUTTON, "Research", on_research, 'r', panel);
        if (research && player_can_spend(player, info.credits) != RES_OK) {
            image_control_set_highlight(research, true);   // greyed: click and hotkey set aside
            image_control_set_tooltip(research, true, 0, 0, 0, "Insufficient credits");
        } else if (research && player->totals.research_rate < 1) {
            // It may be bought, but nothing will come of it until the player has research.
            image_control_set_tooltip(research, true, 0, 0, 0, "No research points a day");
        }
    }
    // Prioritize shares the 'r' key with Research and Resume, and appears only for an active tech
    // that is not the current target.
    if (active && player->research_target != tech)
        add_button(&buttons, IMAGE_UPGRADE, "Prioritize", on_prioritize, 'r', panel);
    if (active) add_button(&buttons, IMAGE_PAUSE_RESEARCH, "Pause", on_pause, 'a', panel);
    // Resume needs the tech to be both queued and paused.
    if ((bits & TECH_QUEUED) && (bits & TECH_PAUSED)) add_button(&buttons, IMAGE_RESEARCH_BUTTON, "Resume", on_resume, 'r', panel);
    // With no buttons the row is null, so no buttons child and no strip are added.
    if (list_count(&buttons) == 0) return nullptr;
    Control *row = panel_create_empty();
    if (!row) {
        // Without a row to take them, the buttons made so far are destroyed.
        for (Control *b : buttons.items) control_destroy(b);
        return nullptr;
    }
    panel_layout_controls(row, &buttons, LAYOUT_ANIMATE | LAYOUT_ROW);
    return row;
}

}  // namespace

TechDetailState *tech_detail_state(Control *panel) {
    // The state is returned only for a panel whose widget_free is state_free, which rejects any
    // other kind of panel.
    return panel && panel->widget_free == state_free ? static_cast<TechDetailState *>(panel_command_slots(panel)) : nullptr;
}

int32_t tech_detail_tech(Control *panel) {
    const TechDetailState *state = tech_detail_state(panel);
    // -1 means the panel is not a tech detail panel.
    return state ? state->tech : -1;
}

List<System> *tech_detail_systems(Control *panel) {
    if (!tech_detail_state(panel)) return nullptr;
    // The systems live in the grants holder's item-panel state; null when the tech has no grants
    // or that holder is missing.
    const ItemPanelState *grants = item_panel_state(panel_find_child(panel, TECH_DETAIL_ID_GRANTS));
    return grants ? grants->systems : nullptr;
}

void tech_detail_on_close(Control *title) {
    // The title's user_data holds the panel, set through ui_button_init.
    Control *panel = panel_of_button(title);
    if (!panel) return;
    // The frame is flashed through the game before the panel is removed.
    game_flash_panel_frame(game_get(), panel);
    control_remove(panel);
}

// Rebuilds the panel from scratch, stacking the title, description, requirements, grants, value
// rows and buttons from top to bottom, each placed under the content laid out so far.
void tech_detail_build(Control *panel, int32_t tech, Player *player) {
    using research_detail::TEXT, research_detail::set_colour;
    const TechInfo *info = tech_get(tech);
    if (!panel_of(panel) || !info) return;
    panel_remove_children(panel);
    panel_set_border(panel, true);
    set_colour(panel_border_colour(panel), FRAME);
    TechDetailState *state = new (std::nothrow) TechDetailState;
    // When allocation fails, the panel is left emptied and bordered, with no state, so
    // tech_detail_state rejects it.
    if (!state) return;
    state->tech = tech;
    panel_set_command_state(panel, state, state_free);

    Control *title = panel_create_empty();
    if (title) {
        ui_button_init(title, "Tech", info->name.c_str(), tech_detail_on_close, panel,
                       TITLE_ANIMATE | TITLE_CLOSE | TITLE_VALUE_BOX);
        title->on_click = tech_detail_on_close;
        panel_add_child(panel, DETAIL_TITLE_X, DETAIL_TITLE_Y, TECH_DETAIL_ID_TITLE, 0, title);
    }
    // By default requirements start under the title; a description pushes them below itself.
    int y = bottom_of(title) + REQUIRES_BELOW_TITLE;
    std::string desc;
    // The description tile appears only when the text loads.
    if (tech_load_desc(tech, &desc) == RES_OK) {
        if (Control *tile = ui_tile_create(desc.c_str(), FONT_TEXT, DESC_WIDTH, DESC_MARGIN, TEXT.r, TEXT.g, TEXT.b,
                                           TILE_FADE_IN | TILE_BULLET_LIT)) {
            panel_set_border(tile, true);
            set_colour(panel_border_colour(tile), DESC_BORDER);
            panel_set_background(tile, true);
            set_colour(panel_background_colour(tile), DESC_FILL);
            panel_add_child(panel, DESC_X, bottom_of(title) + DESC_BELOW_TITLE, TECH_DETAIL_ID_DESC, 0, tile);
            y = bottom_of(tile) + REQUIRES_BELOW_DESC;
        }
    }
    add_requirements(panel, *info, y);
    // content_bottom is measured again here, so grants follow the requirements when present and
    // the description or title otherwise.
    add_grants(panel, tech, *info, content_bottom(panel) + GRANTS_GAP);
    Control *rows = panel_add_child(panel, ROWS_X, content_bottom(panel) + ROWS_GAP, TECH_DETAIL_ID_ROWS, 0,
                                    value_rows(tech, *info, player));
    // Buttons exist only with a player; they go under the value rows, or under the content when
    // there are no rows.
    Control *buttons = player ? panel_add_child(panel, BUTTONS_X, (rows ? bottom_of(rows) : content_bottom(panel)) + BUTTONS_GAP,
                                                TECH_DETAIL_ID_BUTTONS, 0, button_row(panel, tech, *info, player))
                              : nullptr;

    // The panel is fitted first, so the right alignment below has the panel's width to work from.
    research_detail::fit(panel, PANEL_PAD_W, PANEL_PAD_H);
    if (buttons) {
        const int count = panel_of(buttons) ? list_count(&panel_of(buttons)->children) : 0;
        // Buttons end ROW_RIGHT from the right edge: a panel 300 wide and a row 150 wide give x
        // 146.
        control_set_position(buttons, panel->w - buttons->w - ROW_RIGHT, buttons->y);
        // Two or more buttons shift right by 25 and the panel widens by 25, so the row still ends
        // 4 from the new edge (x 171, width 325 in that example).
        if (count >= 2) {
            control_set_position(buttons, buttons->x + CROWDED_SHIFT, buttons->y);
            control_set_size(panel, panel->w + CROWDED_SHIFT, panel->h);
        }
        // The strip spans the panel less 4 on each side, is 4 taller than the buttons and starts 2
        // above them.
        if (Control *strip = panel_create(panel->w - 2 * BUTTON_STRIP_X, buttons->h + STRIP_PAD_H, BUTTON_STRIP.r,
                                          BUTTON_STRIP.g, BUTTON_STRIP.b)) {
            strip->tag = -1;
            control_set_layer(strip, -1);   // under the buttons
            panel_add_child(panel, BUTTON_STRIP_X, buttons->y - STRIP_ABOVE, TECH_DETAIL_ID_STRIP, 0, strip);
        }
    }
    // The title is sized last so it spans the final width, including any crowded shift.
    if (title) ui_control_resize(title, panel->w - TITLE_INSET, false);
}
