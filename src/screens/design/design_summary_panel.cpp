// The design summary: its build (picture and cards, price, ratings, buttons and the rules that
// refuse them), the Scrap confirmation, the popups of the cost tag and the cards, and closing.
#include "screens/design/design_summary_panel.h"

#include <algorithm>
#include <new>

#include "game/game.h"
#include "game/orders.h"
#include "game/player.h"
#include "platform/colour_fade.h"
#include "platform/image_ids.h"
#include "platform/list.h"
#include "platform/str.h"
#include "screens/design/design_local.h"
#include "systems/system.h"
#include "ui/dialog.h"
#include "ui/game_controls.h"
#include "ui/image_control.h"
#include "ui/layout.h"
#include "ui/line_group.h"
#include "ui/panel_slots.h"
#include "ui/stat_rows.h"
#include "ui/text_block.h"
#include "ui/text_label.h"
#include "ui/ui_draw.h"
#include "views/system_info_card.h"
#include "world/factory.h"
#include "world/sector.h"
#include "world/ship.h"
#include "world/site.h"

namespace {

// Builds the summary of one ship design at a site. The summary holds a title with a close box, the
// hull picture with a card for each fitted system linked to its mount by a line, a cost tag, stat
// rows, and Build (or Resume), Edit and Scrap buttons that show a reason when the rules refuse
// them. The panel's command state is a DesignSummaryState, recognised by its free function, and
// its user data is the design. Each button, card or tag finds its panel by walking up its owners.
// Build, Edit and confirmed Scrap only call the panel's slots, which leaves the action to whoever
// installed them. Scrap first swaps the button row for a confirmation dialog, and No swaps them
// back.
constexpr int BUTTON_FONT = 6;
// A typed name wider than SUMMARY_NAME_WIDTH in the title font is cut, so the title keeps the
// panel's width.
constexpr int TITLE_VALUE_FONT = 0, SUMMARY_NAME_WIDTH = 320;   // the title's box, in which a long name is cut
// The panel's resting border colour. Scrap dims the border from it, and No restores it.
constexpr uint8_t BORDER_RGB[3] = {64, 32, 0};
// Size passed with the per-facing shield levels to the picture's overlay.
constexpr int SHIELD_OVERLAY_SIZE = 15;
// Time for the Scrap dialog to grow from the button row and slide into the corner.
constexpr int DIALOG_GROW_MS = 200;

// Besides freeing the state, its address marks a panel's command state as a summary in
// design_summary_state.
void state_free(void *data) { delete static_cast<DesignSummaryState *>(data); }

// The summary panel a button, card or tag belongs to: the nearest owner holding the summary's state.
// A control's user data is never taken for the panel: a card's is its system, the panel's own its
// design.
Control *summary_of(Control *ctrl) {
    // Returns null when no owner up the chain holds summary state.
    for (Control *c = ctrl; c; c = c->owner)
        if (design_summary_state(c)) return c;
    return nullptr;
}

// Does nothing for a null control or one that is not a summary panel, so a button whose panel is
// gone calls no slot.
void call_slot(Control *panel, int slot) {
    if (design_summary_state(panel)) panel_call_slot(panel, slot);
}

// Lays the children out, then sizes the panel to them plus pad on both axes.
void fit_to_children(Control *panel, int pad) {
    int w = 0, h = 0;
    panel_layout(panel, &w, &h);
    control_set_size(panel, w + pad, h + pad);
}

// Rounds up to whole days: MINUTES_PER_DAY + 1 minutes gives 2 days, and zero or negative minutes
// give 0.
int32_t days_of(int32_t minutes) {
    using design_detail::MINUTES_PER_DAY;
    return minutes > 0 ? (minutes + MINUTES_PER_DAY - 1) / MINUTES_PER_DAY : 0;
}

// The hull's template when it has pictures to show.
const Ship *hull_template(int32_t subtype) {
    // Returns null for a negative or out-of-range subtype or when the factory fails to start; the
    // caller then builds nothing.
    if (subtype < 0 || factory_init() != RES_OK) return nullptr;
    const Factory *factory = factory_get(OBJECT_SHIP);
    if (!factory || subtype >= factory->template_count) return nullptr;
    return ship_of(factory_get_template(OBJECT_SHIP, subtype));
}

// Prefers the frame's own sprite and falls back to frame_sprites. It returns null for a null
// object or an out-of-range frame.
Sprite *frame_of(const GameObject *obj, int32_t frame) {
    if (!obj || frame < 0 || frame >= obj->frame_count) return nullptr;
    if (obj->frames && obj->frames[frame]) return obj->frames[frame];
    return obj->frame_sprites ? obj->frame_sprites[frame] : nullptr;
}

// The reason the shipyard's sector refuses a build for want of starbase crew; null when it does
// not (or when the site lies in no sector).
const char *crew_refusal(const Site *site) {
    if (!sector_find(site->sector_id)) return nullptr;
    return site_is_crew_short(site) ? "%i crew required" : nullptr;   // the rule the build order asks
}

// Highlights the button and gives it a tooltip with the reason, shown while the pointer is over
// it.
void refuse(Control *button, const std::string &reason) {
    image_control_set_highlight(button, true);
    image_control_set_tooltip(button, true, design_detail::TIP_TEXT, 0, 0, reason.c_str());
    button->on_hover_enter = image_control_tooltip_show;
    button->on_hover_leave = image_control_tooltip_hide;
}

// The hull picture inside its frame, tinted per facing when the design has shields.
Control *make_frame(const Ship *design, const Ship *tmpl) {
    // The picture is the template's tmpl_c frame. For a shielded design each facing's level is
    // clamped to 0–255 for the overlay, and its colour tints that facing's outline. The frame's
    // border fades in, and the frame stays hidden for its first 300 ms.
    Control *picture = image_control_create_single(frame_of(tmpl, tmpl->tmpl_c));
    if (!picture) return nullptr;
    if (design->shield_strength > 0) {
        uint8_t levels[SHIP_FACINGS] = {}, r[SHIP_FACINGS] = {}, g[SHIP_FACINGS] = {}, b[SHIP_FACINGS] = {};
        for (int f = 0; f < SHIP_FACINGS; ++f) {
            int32_t level = 0;
            ship_color_for_level(design, f, &r[f], &g[f], &b[f], &level);
            levels[f] = uint8_t(std::clamp(level, 0, 255));
        }
        image_control_set_overlay(picture, true, levels, SHIELD_OVERLAY_SIZE);
        for (int f = 0; f < SHIP_FACINGS; ++f)
            if (ColourFade *tint = image_of(picture)->outline[f]) colour_fade_set(tint, r[f], g[f], b[f]);
    }
    Control *frame = panel_create(picture->w, picture->h, 0, 0, 0);
    if (!frame) {
        control_destroy(picture);
        return nullptr;
    }
    panel_clear_fills(frame);
    panel_add_child(frame, 0, 0, 0, 1, picture);
    control_set_enabled(frame, false);   // the pointer passes over the picture
    panel_set_border(frame, true);
    colour_fade_start(panel_border_colour(frame), 0, 255, 0, 0, 0, 0, 200, 300, 0);
    control_hide_for(frame, 300);
    return frame;
}

// A panel already in place grows from a sliver of the given size to its own around its centre.
void grow_from_centre(Control *panel, int w, int h, int ms) {
    // Example: a 120 by 40 card given w = 10 starts 10 px wide and widens to 120 px around its
    // centre over ms.
    const int full_w = panel->w, full_h = panel->h;
    panel_set_anchor_mode(panel, PANEL_ANCHOR_CENTRE);
    panel_set_draw_children_while_resizing(panel, true);
    control_set_size(panel, w, h);
    panel_resize_to(panel, full_w, full_h, ms);
}

uint32_t card_options(const Crit &crit) {
    // Every card gets the mount form. An arc system with a facing in range also gets the side bit
    // shifted by that facing: facing 2 adds SYSTEM_CARD_SIDE_FORE << 2. Any other facing adds
    // nothing.
    uint32_t options = SYSTEM_CARD_MOUNT_FORM;
    if (crit.system && (crit.system->flags & SYSTEM_FLAG_ARC) && crit.direction >= 0 && crit.direction < SHIP_FACINGS)
        options |= SYSTEM_CARD_SIDE_FORE << crit.direction;
    return options;
}

// The cards of the fitted systems at their card positions, and the lines from each card's label
// anchor to its mount on the picture (none for armour mounts).
void add_cards(Control *area, const Ship *design, const Ship *tmpl) {
    // Mount coordinates are given against frame 0's size and are scaled to the shown frame's size.
    // With ref_w 100 and pic_w 150, a mount at x = 40 lands at tmpl_a + 60. Without frame sizes
    // the scale is 1 to 1, and the 64-bit product keeps the multiplication from overflowing.
    const int32_t f = tmpl->tmpl_c;
    const bool sized = tmpl->frame_w && tmpl->frame_h && f >= 0 && f < tmpl->frame_count;
    const int ref_w = sized ? std::max(tmpl->frame_w[0], 1) : 1, ref_h = sized ? std::max(tmpl->frame_h[0], 1) : 1;
    const int pic_w = sized ? tmpl->frame_w[f] : ref_w, pic_h = sized ? tmpl->frame_h[f] : ref_h;
    for (int32_t i = 0; i < design->crit_count; ++i) {
        const Crit &c = design->crits[i];
        if (!c.system) continue;
        if (c.mount_type != MOUNT_ARMOUR) {
            const int px = tmpl->tmpl_a + int(int64_t(c.x) * pic_w / ref_w);
            const int py = tmpl->tmpl_b + int(int64_t(c.y) * pic_h / ref_h);
            // The line runs from the card's label anchor (display[2], display[3]) to the scaled
            // mount point on the picture.
            if (Control *line = line_group_create_line(c.display[2], c.display[3], px, py, 190, 190, 180)) {
                int lx = 0, ly = 0;
                line_group_fit_bounds(line, &lx, &ly);
                panel_add_child(area, lx, ly, 0, 0, line);
                // Lines appear at 800 ms, after their cards, which appear at 550 ms.
                control_hide_for(line, 800);
                line_group_fade_colour(line, 255, 255, 255, 180, 190, 180, 200, 800, 0);
            }
        }
        Control *card = panel_create_empty();
        if (!card) continue;
        system_info_card_build(card, c.system, card_options(c));
        if (Panel *p = panel_of(card)) {
            // The card's value is its index among crits; design_summary_system_popup_open reads it
            // back.
            p->value = i;
            // The card takes the pointer as a whole, so its rest opens the popup.
            for (Control *part : p->children.items)
                if (part) control_set_enabled(part, false);
        }
        // Resting on a card for DESIGN_PANEL_DWELL_MS opens its popup, and leaving it closes the
        // popup.
        card->dwell_delay = card->dwell_left = DESIGN_PANEL_DWELL_MS;
        card->on_dwell = design_summary_system_popup_open;
        card->on_hover_leave = design_summary_popup_close;
        panel_add_child(area, c.display[0], c.display[1], 0, 0, card);
        control_hide_for(card, 550);
        // A bordered panel the card's size flashes over it as it appears. It grows with the card
        // and is removed after 1000 ms.
        if (Control *flash = panel_create(card->w, card->h, 0, 0, 0)) {
            panel_clear_fills(flash);
            panel_set_border(flash, true);
            colour_fade_start(panel_border_colour(flash), 0, 128, 0, 10, 10, 10, 450, 550, 0);
            panel_add_child(area, card->x, card->y, 0, 0, flash);
            grow_from_centre(flash, 10, flash->h, 150);
            control_hide_for(flash, 550);
            control_remove_after(flash, 1000);
        }
        grow_from_centre(card, 10, card->h, 150);
    }
}

Control *stat_icon(int type, int frame) { return image_control_create_frame(type, frame); }

// The shield row appears only for designs with shields; every other row is always present.
Control *make_stat_rows(const Ship *design) {
    List<SystemRow> *rows = ui_stat_rows_list_create();
    if (!rows) return nullptr;
    const auto add = [rows](int type, int frame, const char *label, const std::string &value) {
        ui_stat_rows_add_row(rows, stat_icon(type, frame), label, value.c_str(), 0);
    };
    add(179, 0, "Class", design->name);
    add(53, 1, "Armor Rating", str_format("%i", design->max_armour));
    if (design->shield_strength > 0) add(127, 1, "Shield Strength", str_format("%i GW", design->shield_strength));
    add(78, 1, "Crew Capacity", str_format("%i", design->max_crew));
    add(130, 1, "Mass", str_format("%i KT", design->mass));
    add(63, 1, "Power", str_format("%i TW", design->capacity_used));
    add(165, 1, "Movement", str_format("%i", design->max_mp));
    return ui_stat_rows_create(rows, 0);
}

// Build (or Resume), Edit and Scrap in a row, each refused with its reason where the rules say.
Control *make_summary_buttons(Control *panel, const DesignSummaryState *s, Player *player, const Ship *design) {
    List<Control> buttons;
    Control *build = s->resume ? image_button_create(IMAGE_BUILD_SHIP, BUTTON_FONT, "Resume", design_summary_on_build, 'r', panel)
                               : image_button_create(IMAGE_BUILD_SHIP, BUTTON_FONT, "Build", design_summary_on_build, 'b', panel);
    Control *edit = image_button_create(IMAGE_EDIT_DESIGN, BUTTON_FONT, "Edit", design_summary_on_edit, 0, panel);
    Control *scrap = image_button_create(IMAGE_SCRAP, BUTTON_FONT, "Scrap", design_summary_on_scrap, 0, panel);
    if (build) {
        build->id = DESIGN_PANEL_ID_BUILD;
        if (const char *crew = crew_refusal(s->site)) refuse(build, str_format(crew, DESIGN_BUILD_CREW));
        else if (const Result r = player_can_spend(player, s->cost); r != RES_OK) refuse(build, order_refusal_text(r));
        list_append(&buttons, build);
    }
    const bool in_production = player_is_building_design(player, design->id);
    for (Control *b : {edit, scrap}) {
        if (!b) continue;
        b->id = b == edit ? DESIGN_PANEL_ID_EDIT : DESIGN_PANEL_ID_SCRAP;
        if (in_production) refuse(b, "In production");
        list_append(&buttons, b);
    }
    Control *row = panel_create_empty();
    // The row panel lays the buttons out side by side.
    if (row) panel_layout_controls(row, &buttons, LAYOUT_ROW);
    else
        for (Control *b : buttons.items) control_destroy(b);
    return row;
}

}  // namespace

DesignSummaryState *design_summary_state(Control *panel) {
    // A panel whose command state was installed with another free function yields null.
    return panel && panel_of(panel) && panel->widget_free == state_free ? static_cast<DesignSummaryState *>(panel->widget_state)
                                                                         : nullptr;
}

void design_summary_build(Control *panel, GameObject *obj, Site *site) {
    Ship *design = ship_of(obj);
    Player *player = design_detail::owner_of(site);
    const Ship *tmpl = design ? hull_template(design->subtype) : nullptr;
    // Nothing is changed unless the control is a panel, the site has an owner, the object is a
    // ship and its hull has a template.
    if (!panel_of(panel) || !player || !design || !tmpl) return;

    panel_remove_children(panel);
    panel_set_shade(panel, 3);
    panel_set_border(panel, true);
    colour_fade_set(panel_border_colour(panel), BORDER_RGB[0], BORDER_RGB[1], BORDER_RGB[2]);
    // The design is kept as user data; design_summary_get_design hands it back only for a summary
    // panel.
    control_set_user_data(panel, design, nullptr);
    DesignSummaryState *s = new (std::nothrow) DesignSummaryState{};
    if (!s) return;
    s->site = site;
    panel_set_command_state(panel, s, state_free);

    // The design's typed name in the title's box is cut, so the title keeps the panel's width.
    const std::string name = ui_text_cut(TITLE_VALUE_FONT, object_get_name(design), SUMMARY_NAME_WIDTH);
    Control *title = panel_add_child(panel, 2, 2, DESIGN_PANEL_ID_TITLE, 0,
                                     ui_button_create("Ship Design", name.c_str(), design_summary_on_close, panel,
                                                      TITLE_ANIMATE | TITLE_CLOSE | TITLE_VALUE_BOX));
    const int title_h = title ? title->h : 0;

    // The picture area starts 8 px under the title and holds the frame, lines and cards, sized to
    // them.
    Control *area = panel_add_child(panel, 4, title_h + 8, DESIGN_PANEL_ID_PICTURE, 0, panel_create_empty());
    if (area) {
        panel_clear_fills(area);
        Control *frame = panel_add_child(area, tmpl->tmpl_a, tmpl->tmpl_b, DESIGN_PANEL_ID_FRAME, 0, make_frame(design, tmpl));
        if (frame) grow_from_centre(frame, 2, 2, 200);
        add_cards(area, design, tmpl);
        fit_to_children(area, 0);
    }
    const int area_h = area ? area->h : 0;

    // The price the order charges: the sector's price, or what was kept for this design when resuming.
    int32_t minutes = 0;
    if (order_production_price(site, 0, design->id, &s->cost, &minutes) != RES_OK)
        player_design_build_cost(player, design, site->sector_id, &s->cost, &minutes);
    s->days = days_of(minutes);
    uint64_t item_id = 0;
    // Resume holds only when the site's paused item is this design.
    s->resume = site_get_paused_production(site, nullptr, &item_id, nullptr, nullptr) && item_id == design->id;

    // Example: a title 24 px high over an area 200 px high puts the cost tag and the buttons'
    // first row at y0 = 24 + 8 + 200 + 6 = 238.
    const int y0 = title_h + 8 + area_h + 6;
    Control *tag = panel_add_child(panel, 4, y0, DESIGN_PANEL_ID_COST, 0, cost_tag_create(s->cost, s->days, COST_TAG_SLIDE));
    if (tag) {
        tag->dwell_delay = tag->dwell_left = DESIGN_PANEL_DWELL_MS;
        tag->on_dwell = design_summary_cost_popup_open;
        tag->on_hover_leave = design_summary_popup_close;
    }
    Control *stats = panel_add_child(panel, 4, y0 + (tag ? tag->h : 0) + 8, DESIGN_PANEL_ID_STATS, 0, make_stat_rows(design));

    Control *row = make_summary_buttons(panel, s, player, design);
    if (row) {
        const int right = area ? area->x + area->w : 4;
        // The row is first right-aligned under the picture area, clamped at x = 0.
        panel_add_child(panel, std::max(right - row->w, 0), y0 + 6, DESIGN_PANEL_ID_BUTTONS, 0, row);
    }
    Control *confirm = panel_add_child(panel, 0, 0, DESIGN_PANEL_ID_CONFIRM, 0, panel_create_empty());
    // The confirmation panel starts in the state design_summary_on_scrap_no returns it to.
    // design_summary_on_scrap flips it and the button row the other way.
    if (confirm) control_set_hidden(confirm, false);

    // After the first fit the row moves to the panel's bottom, 6 px in, and right of the stats.
    // The panel is then fitted again.
    fit_to_children(panel, 4);
    if (row) {
        const int stats_right = stats ? stats->x + stats->w + 6 : 0;
        control_set_position(row, std::max(row->x, stats_right), panel->h - row->h - 6);
        fit_to_children(panel, 4);
    }
    // The title is stretched to the fitted panel's width.
    if (title) ui_control_resize(title, panel->w - 4, true);
}

GameObject *design_summary_get_design(Control *panel) {
    // The user data is read only after the state check shows the panel is a summary.
    return design_summary_state(panel) ? static_cast<GameObject *>(panel->user_data) : nullptr;
}

// ---- Commands ----

void design_summary_on_close(Control *title) {
    // Flashes the panel's frame, then removes the panel.
    Control *panel = summary_of(title);
    if (!panel) return;
    game_flash_panel_frame(game_get(), panel);
    control_remove(panel);
}

// Build, Edit and confirmed Scrap all resolve the panel and call its slot; any control outside a
// summary calls nothing.
void design_summary_on_build(Control *button) { call_slot(summary_of(button), DESIGN_SUMMARY_SLOT_BUILD); }
void design_summary_on_edit(Control *button) { call_slot(summary_of(button), DESIGN_SUMMARY_SLOT_EDIT); }
void design_summary_on_scrap_yes(Control *button) { call_slot(summary_of(button), DESIGN_SUMMARY_SLOT_SCRAP); }

// The question takes the buttons' place: it grows out of their row into the bottom-right corner
// while the panel's border dims.
void design_summary_on_scrap(Control *button) {
    // The dialog is built first to learn its natural size. It is then set to the button row's
    // place and size, grows back to that size while moving to the bottom-right corner, 6 px in,
    // and trades visibility with the row. The panel's border meanwhile dims over 2000 ms. Without
    // the confirmation panel nothing happens.
    Control *panel = summary_of(button);
    Control *dialog = panel ? panel_find_child(panel, DESIGN_PANEL_ID_CONFIRM) : nullptr;
    Control *row = panel ? panel_find_child(panel, DESIGN_PANEL_ID_BUTTONS) : nullptr;
    if (!dialog) return;
    dialog_build(dialog, "Scrap this design?", "Yes, scrap", "No, keep", design_summary_on_scrap_yes, panel,
                 design_summary_on_scrap_no, panel, 0);
    const int w = dialog->w, h = dialog->h;
    if (row) {
        control_set_position(dialog, row->x, row->y);
        control_set_size(dialog, row->w, row->h);
    }
    panel_set_draw_children_while_resizing(dialog, true);
    panel_resize_to(dialog, w, h, DIALOG_GROW_MS);
    control_move_to(dialog, panel->w - w - 6, panel->h - h - 6, DIALOG_GROW_MS);
    colour_fade_start(panel_border_colour(dialog), 0, 45, 0, 160, 60, 60, 500, 0, 0);
    control_set_hidden(dialog, true);
    if (row) control_set_hidden(row, false);
    colour_fade_to(panel_border_colour(panel), 0, 0, 16, 2000, 0);
}

void design_summary_on_scrap_no(Control *button) {
    // Undoes the swap from design_summary_on_scrap and fades the border back to BORDER_RGB over
    // 1200 ms.
    Control *panel = summary_of(button);
    if (!panel) return;
    if (Control *dialog = panel_find_child(panel, DESIGN_PANEL_ID_CONFIRM)) control_set_hidden(dialog, false);
    if (Control *row = panel_find_child(panel, DESIGN_PANEL_ID_BUTTONS)) control_set_hidden(row, true);
    colour_fade_to(panel_border_colour(panel), BORDER_RGB[0], BORDER_RGB[1], BORDER_RGB[2], 1200, 0);
}

// ---- Popups ----

void design_summary_cost_popup_open(Control *tag) {
    // The popup holds a "Cost" heading and a wrapped explanation 256 px wide, placed beside the
    // tag. When the game refuses to open the popup, it is removed.
    Control *popup = panel_create_empty();
    if (!popup) return;
    Control *label = panel_add_child(popup, 5, 3, 0, 0, text_label_create_plain(1, 0, 230, 0, "Cost"));
    Control *text = ui_tile_create("The resource cost to build this ship, and the time required in days.", 2, 256, 0, 230,
                                   230, 230, 0);
    panel_add_child(popup, 5, 3 + (label ? label->h : 0) + 11, DESIGN_PANEL_ID_COST_TEXT, 0, text);
    int w = 0, h = 0;
    panel_layout(popup, &w, &h);
    control_set_size(popup, w + 5, h + 3);
    if (game_open_popup(game_get(), popup, tag, PLACE_BESIDE) != RES_OK) control_remove(popup);
}

void design_summary_system_popup_open(Control *card) {
    // The card's value is a crit index. It is checked against crit_count and against a fitted
    // system before the popup is built, and the popup is removed if the game refuses it.
    const Ship *design = ship_of(design_summary_get_design(summary_of(card)));
    const Panel *p = panel_of(card);
    if (!design || !p || p->value < 0 || p->value >= design->crit_count || !design->crits[p->value].system) return;
    Control *popup = panel_create_empty();
    if (!popup) return;
    system_info_card_build(popup, design->crits[p->value].system, SYSTEM_CARD_TIP);
    if (game_open_popup(game_get(), popup, card, PLACE_BESIDE) != RES_OK) control_remove(popup);
}

// Closes whatever popup the game has open; shared by the tag and every card on pointer leave.
void design_summary_popup_close(Control *) { game_close_popup(game_get()); }
