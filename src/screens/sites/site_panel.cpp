// The site panel: its state, caption, build (construction, or the parts of site_panel_parts.h in
// their places), fit and body clearing.
#include "screens/sites/site_panel.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/orders.h"
#include "game/officer.h"
#include "game/player.h"
#include "game/tech.h"
#include "platform/calendar.h"
#include "platform/colour_fade.h"
#include "platform/geometry.h"
#include "platform/image_ids.h"
#include "platform/list.h"
#include "platform/str.h"
#include "screens/officers/officer_detail_panel.h"
#include "screens/officers/officer_choice.h"
#include "screens/sites/facility_panels.h"
#include "screens/sites/officer_pool.h"
#include "screens/sites/site_choosers.h"
#include "screens/sites/site_panel_parts.h"
#include "ui/control_bitmap.h"
#include "ui/game_controls.h"
#include "ui/image_control.h"
#include "ui/layout.h"
#include "ui/panel_slots.h"
#include "ui/stat_rows.h"
#include "ui/text_block.h"
#include "ui/text_label.h"
#include "views/commander_box.h"
#include "views/player_name_label.h"
#include "views/ship_list.h"
#include "world/sector.h"
#include "world/site.h"
#include "world/site_feature.h"

namespace {

// Doubles as the panel's type tag: site_panel_state recognises a site panel only by finding this
// function as its widget_free, so the record is read only from controls that site_panel_build set
// up.
void state_free(void *state) { delete static_cast<SitePanelState *>(state); }

// The caption's user data leads back to the panel. The state check ignores clicks once the panel
// no longer holds a site panel record. The frame flashes before the panel is removed.
void on_close(Control *caption) {
    Control *panel = site_panel_parts::panel_of_user(caption);
    if (!site_panel_state(panel)) return;
    game_flash_panel_frame(game_get(), panel);
    control_remove(panel);
}

// Moves c sideways so its middle lands on centre_x and keeps its y; for example w 40 and centre_x
// 100 give x 80. A null control is ignored, so optional parts can be passed straight in.
void centre_on(Control *c, int centre_x) {
    if (c) control_set_position(c, centre_x - c->w / 2, c->y);
}

}  // namespace

// Compares the deleter's address before touching widget_state, so a panel built by any other code
// yields null instead of a wrong cast.
SitePanelState *site_panel_state(Control *panel) {
    return panel && panel->widget_free == state_free ? static_cast<SitePanelState *>(panel->widget_state) : nullptr;
}

// Returns whatever site_cast makes of the object site_panel_build stored as user data. It is null
// when the panel is not a site panel.
Site *site_panel_site(Control *panel) {
    return site_panel_state(panel) ? site_cast(static_cast<GameObject *>(panel->user_data)) : nullptr;
}

// Only slot numbers below SITE_PANEL_SLOT_COUNT (15) on a site panel reach panel_call_slot; any
// other call is dropped here.
void site_panel_call_slot(Control *panel, int slot) {
    if (site_panel_state(panel) && slot < SITE_PANEL_SLOT_COUNT) panel_call_slot(panel, slot);
}

// Callers store the pick before calling the slot, so the handler reads it back through
// site_panel_picked and site_panel_defense_row. On a non-site panel nothing is stored.
void site_panel_set_picked(Control *panel, void *item, int32_t defense_row) {
    if (SitePanelState *state = site_panel_state(panel)) {
        state->picked = item;
        state->defense_row = defense_row;
    }
}

// Null both for a non-site panel and when nothing has been picked yet.
void *site_panel_picked(Control *panel) {
    SitePanelState *state = site_panel_state(panel);
    return state ? state->picked : nullptr;
}

// Plain casts with no type check; the caller must know which slot ran to pick the right one.
GameObject *site_panel_picked_object(Control *panel) { return static_cast<GameObject *>(site_panel_picked(panel)); }
Officer *site_panel_picked_officer(Control *panel) { return static_cast<Officer *>(site_panel_picked(panel)); }

// 0 when the control has no site panel state, the same as "Defense Upgrade row not picked".
int32_t site_panel_defense_row(Control *panel) {
    SitePanelState *state = site_panel_state(panel);
    return state ? state->defense_row : 0;
}


// Order matters: children go first, then the new state record replaces the old one, then the
// caption sets the body origin, and only then are the body built and the panel fitted. If the
// record cannot be allocated, the call returns with the children already removed and the previous
// record left in place.
void site_panel_build(Control *panel, GameObject *object, int32_t flags) {
    Panel *p = panel_of(panel);
    if (!p) return;
    panel_remove_children(panel);
    panel_set_shade(panel, 3);
    panel_set_border(panel, true);
    colour_fade_set(p->border, 64, 64, 16);
    colour_fade_set(panel_background_colour(panel), 0, 0, 16);
    auto *state = new (std::nothrow) SitePanelState();
    if (!state) return;
    panel_set_command_state(panel, state, state_free);   // frees the previous record
    control_set_user_data(panel, object, nullptr);
    state->flags = flags;
    const Site *site = site_cast(object);
    // An object that is not a site gets an empty caption. The body build then returns at once
    // because site_panel_site is null.
    const std::string title = site ? object_get_name(const_cast<Site *>(site)) : "";
    // Maps panel flags to caption options; for example SITE_PANEL_ANIMATE | SITE_PANEL_CLOSE (0x5)
    // gives TITLE_ANIMATE | TITLE_CLOSE, and 0 gives neither.
    const int options = ((flags & SITE_PANEL_ANIMATE) ? TITLE_ANIMATE : 0) | ((flags & SITE_PANEL_CLOSE) ? TITLE_CLOSE : 0);
    // The panel is the caption's user data, which is how on_close finds the panel to remove.
    Control *caption = panel_add_child(panel, 2, 2, SITE_PANEL_ID_CAPTION, 0,
                                       ui_button_create(title.c_str(), nullptr, on_close, panel, options));
    if (caption) control_set_callback(caption, CONTROL_ON_CLICK, on_close);
    state->body_x = site_panel_parts::BODY_LEFT;
    // The body starts 6 px under the caption; a caption 20 px high gives body_y 26, and no caption
    // gives 6.
    state->body_y = (caption ? caption->h : 0) + 6;
    state->caption_width = caption ? caption->w : 0;
    // The first build uses no delay; the animate and interactive switches come straight from the
    // build flags.
    site_panel_build_body(panel, 0, flags & SITE_PANEL_ANIMATE, flags & SITE_PANEL_INTERACTIVE);
    site_panel_fit(panel);
    panel_finish_resize(panel);
}

// Returns without building when the panel has no state, no site, or a site whose sector cannot be
// found. A chooser's Back calls this again with the same origin, so what it adds must match the
// first build.
void site_panel_build_body(Control *panel, int32_t delay, bool animate, bool interactive) {
    using site_panel_parts::appear_after, site_panel_parts::bottom_of, site_panel_parts::add_row;
    using site_panel_parts::Rgb, site_panel_parts::label;
    SitePanelState *state = site_panel_state(panel);
    Site *site = site_panel_site(panel);
    if (!state || !site) return;
    Sector *sector = sector_of(game_find_object(game_get(), site->sector_id));
    if (!sector) return;
    const Game *g = game_get();
    // A site with owner id 0 never counts as the viewer's own, even if ui_player_id were 0.
    const bool own = site->owner_id != 0 && site->owner_id == g->ui_player_id;
    const uint32_t tf = site->params.template_flags;
    // The body replaces any open chooser, so the chooser marker returns to none.
    state->open_chooser = SITE_CHOOSER_NONE;

    // A rebuild after a chooser replaces what the chooser left standing.
    for (int id : {SITE_PANEL_ID_STATUS, SITE_PANEL_ID_BLOCKADE_ICON, SITE_PANEL_ID_BLOCKADE_NOTE, SITE_PANEL_ID_DESCRIPTION,
                   SITE_PANEL_ID_WARNING, SITE_PANEL_ID_DEFENDERS})
        while (Control *old = panel_find_child(panel, id)) control_remove(old);

    // Header carries the running origin in and out: each header builder advances h.x and h.y and
    // fills the surface, owner, status and blockade pointers that later steps align.
    site_panel_parts::Header h;
    h.x = state->body_x;
    h.y = state->body_y;
    // SITE_TF_LABELLED wins when both template flags are set; a site with neither gets the
    // facility header.
    if (tf & SITE_TF_LABELLED) site_panel_parts::build_body_header(panel, site, sector, &h);
    else if (tf & SITE_TF_STAR) site_panel_parts::build_star_header(panel, site, sector, &h);
    else site_panel_parts::build_facility_header(panel, site, delay, &h);
    int x = h.x, y = h.y;

    // A site under construction shows only the bar, the title and, when interactive, a two-row
    // table, then returns. It skips production, stats, buttons and the final alignment.
    if (site_is_under_construction(site)) {
        Control *bar = panel_create(site_panel_parts::BAR_W, site_panel_parts::BAR_H, 0, 20, 0);
        if (bar) {
            panel_add_child(panel, x, y - 4, SITE_PANEL_ID_CONSTRUCTION, 0, bar);
            bar->tag = -1;
        }
        Control *title = panel_add_child(panel, x + 6, y, 0, 0, label(1, Rgb{230, 230, 40}, "Under construction"));
        if (interactive) {
            List<SystemRow> *rows = ui_stat_rows_list_create();
            if (rows) {
                add_row(rows, nullptr, "Started", site_panel_parts::date_text(site->build_started));
                add_row(rows, nullptr, "Complete", str_format("%i%%", int(site->progress)));
                Control *table = ui_stat_rows_create(rows, animate ? STAT_ROWS_ANIMATE : 0);
                if (table) appear_after(panel_add_child(panel, x, bottom_of(title) + 12, SITE_PANEL_ID_STATS, 0, table), delay);
            }
        }
        return;
    }

    Control *commander = nullptr, *pool = nullptr;
    int32_t days = 0;
    // Only whether site_production_info returns nonzero is used here.
    const bool producing = site_production_info(site, nullptr, nullptr, &days, nullptr, nullptr) != 0;
    // Only starbases get the officer block; it moves h.y down and hands back the commander box and
    // the officer pool for centring below.
    if (site->subtype == SITE_STARBASE) {
        commander = site_panel_parts::build_starbase_officers(panel, site, sector, own, producing, &h, &pool);
        y = h.y;
    }

    site_panel_parts::Production production;
    // The gap after production is 8 px under a production box, 4 px if other content moved y, and
    // none if nothing was added; for example before 120 and return 150 with no box give y 154.
    if (interactive && (tf & SITE_TF_CAN_PRODUCE)) {
        const int before = y;
        y = site_panel_parts::build_production(panel, site, x, y, delay, &production);
        if (production.box) y += 8;
        else if (y != before) y += 4;
    }

    // Without stat rows, y falls back to 8 px under everything already laid out.
    Control *stats = site_panel_parts::build_stat_rows(site, sector, interactive, animate);
    if (stats) {
        appear_after(panel_add_child(panel, x, y, SITE_PANEL_ID_STATS, 0, stats), delay);
        y = bottom_of(stats) + 8;
    } else {
        int w = 0, ch = 0;
        panel_layout(panel, &w, &ch);
        y = ch + 8;
    }

    // The picture and attribute rows of a body or star can reach lower than the stat rows, so y is
    // pushed below all laid-out content before the description is placed.
    if (tf & (SITE_TF_LABELLED | SITE_TF_STAR)) {
        int w = 0, ch = 0;
        panel_layout(panel, &w, &ch);
        y = std::max(y, ch + 8);
        if (Control *tile = site_panel_parts::build_description(site, animate)) {
            panel_add_child(panel, site_panel_parts::BODY_LEFT, y, SITE_PANEL_ID_DESCRIPTION, 0, tile);
            y = bottom_of(tile) + 2;
        }
        // Defenders are listed only when the site's feature has a defence kind of 0 or more.
        if (site->feature && site->feature->defence_kind >= 0) y = site_panel_parts::build_defenders(panel, site, y);
    }

    // With a production box, the buttons stand 24 px right of the stats and level with their top.
    // Otherwise they go 6 px under the stats, or at y when there are no stats. site_panel_fit
    // later moves the row's x to the panel's right edge.
    if (interactive && (tf & SITE_TF_CAN_PRODUCE))
        if (Control *row = site_panel_parts::build_buttons(panel, site, sector, animate)) {
            int bx = x, by = y;
            if (stats) {
                if (production.box) bx = stats->x + stats->w + 24, by = stats->y;
                else bx = stats->x, by = bottom_of(stats) + 6;
            }
            appear_after(panel_add_child(panel, bx, by, SITE_PANEL_ID_BUTTONS, 0, row), delay);
        }

    // Final alignment.
    int content_w = 0, content_h = 0;
    // content_w is the width of the whole laid-out body and serves as the centring reference
    // below.
    panel_layout(panel, &content_w, &content_h);
    // The narrower of the surface and the stats is centred under the wider one; for example stats
    // at x 10 with w 200 have their middle at 110, so a surface of w 120 moves to x 50.
    if (h.surface && stats) {
        Control *narrow = h.surface->w < stats->w ? h.surface : stats;
        const Control *wide = narrow == stats ? h.surface : stats;
        centre_on(narrow, wide->x + wide->w / 2);
    }
    // Needs all four production pieces. The pool may be null, which centre_on ignores. The item
    // name is placed after the outer frame moves, 4 px inside its top-left corner.
    if (production.box && production.inner && production.outer && production.name) {
        const int mid = content_w / 2;
        centre_on(production.box, mid);
        centre_on(production.inner, mid);
        centre_on(production.outer, mid);
        centre_on(pool, mid);
        control_set_position(production.name, production.outer->x + 4, production.outer->y + 4);
    }
    // With a commander box, the owner name drops 4 px and the box is right-aligned 6 px inside the
    // content width.
    if (commander && h.owner) {
        control_set_position(h.owner, h.owner->x, h.owner->y + 4);
        control_set_position(commander, content_w - commander->w - 6, commander->y);
    }
}

// Width is the children's right extent plus 4, with no margin when defenders are shown, and is
// never less than caption_width + 4. For example content 300 and caption 180 give 304, and the
// caption is resized to 300. Content 150 gives 154, which is below 184, so width becomes 184 and
// the caption is left alone.
void site_panel_fit(Control *panel) {
    using site_panel_parts::FADE_MS;
    SitePanelState *state = site_panel_state(panel);
    if (!state) return;
    Control *caption = panel_find_child(panel, SITE_PANEL_ID_CAPTION);
    Control *buttons = panel_find_child(panel, SITE_PANEL_ID_BUTTONS);
    Control *defenders = panel_find_child(panel, SITE_PANEL_ID_DEFENDERS);
    // The content's extent without the caption, which follows the panel's width.
    int w = 0, h = 0;
    for (Control *c : panel_of(panel)->children.items) {
        // The caption is left out because it is stretched to the panel width. Controls that
        // clear_body is fading out are left out so the panel can shrink to the new body while they
        // vanish.
        if (!c || c == caption || (c->flags & (CTRL_REMOVED | CTRL_FADING))) continue;
        int cx = 0, cy = 0, cw = 0, ch = 0;
        control_get_bounds(c, &cx, &cy, &cw, &ch);
        w = std::max(w, cx + cw);
        h = std::max(h, cy + ch);
    }
    // The caption counts toward the height only, never toward the width.
    if (caption) h = std::max(h, caption->y + caption->h);
    int width = w + (defenders ? 0 : 4);
    if (width >= state->caption_width + 4) {
        // A caption still growing in takes the new width as its target.
        if (caption) ui_control_resize(caption, width - 4, panel_is_resizing(caption));
    } else {
        width = state->caption_width + 4;
    }
    const int height = h + 4;
    int px = 0, py = 0;
    // The panel moves only when panel_find_position returns RES_OK; otherwise it keeps its place
    // and is only resized.
    if (panel_find_position(panel, width, height, &px, &py) == RES_OK) control_move_to(panel, px, py, FADE_MS);
    panel_resize_to(panel, width, height, FADE_MS);
    // Right margins are 4 px for the buttons and 10 px for the status and note, with the icon 6 px
    // left of the note; for example width 304, note w 80 and icon w 16 give note x 214 and icon x
    // 192.
    if (buttons) control_set_position(buttons, width - buttons->w - 4, buttons->y);
    if (Control *status = panel_find_child(panel, SITE_PANEL_ID_STATUS))
        control_set_position(status, width - status->w - 10, status->y);
    Control *note = panel_find_child(panel, SITE_PANEL_ID_BLOCKADE_NOTE);
    Control *icon = panel_find_child(panel, SITE_PANEL_ID_BLOCKADE_ICON);
    if (note && icon) {
        control_set_position(note, width - note->w - 10, note->y);
        control_set_position(icon, width - icon->w - note->w - 16, icon->y);
    }
    // The defenders list spans the full panel width, which is why no margin was added above.
    if (defenders) ship_list_set_width(defenders, width);
}

// Each closing control has its id set to 0, so panel_find_child no longer returns it and a chooser
// or rebuild can take the same ids while the old control fades. The caption, header picture,
// status and description are not touched.
void site_panel_clear_body(Control *panel) {
    using site_panel_parts::FADE_MS;
    if (!site_panel_state(panel)) return;
    if (Control *row = panel_find_child(panel, SITE_PANEL_ID_BUTTONS)) {
        panel_close_child(row, FADE_MS, true);
        control_set_id(row, 0);
    }
    if (Control *stats = panel_find_child(panel, SITE_PANEL_ID_STATS)) {
        ui_stat_rows_fade_out(stats, FADE_MS);
        // Marking the stats as fading keeps site_panel_fit from measuring them during their fade.
        control_set_fading(stats, true);
        control_remove_after(stats, FADE_MS);
        control_set_id(stats, 0);
    }
    for (int id : {SITE_PANEL_ID_OWNER, SITE_PANEL_ID_ITEM_NAME, SITE_PANEL_ID_CHOOSER_TITLE, SITE_PANEL_ID_CONSTRUCTION,
                   SITE_PANEL_ID_FRAME_INNER, SITE_PANEL_ID_FRAME_OUTER, SITE_PANEL_ID_COMMANDER})
        if (Control *c = panel_find_child(panel, id)) {
            control_fade_out(c, FADE_MS);
            control_set_id(c, 0);
        }
    // These are containers, so their children are faded recursively instead of only the outer
    // control.
    for (int id : {SITE_PANEL_ID_FACILITY_LIST, SITE_PANEL_ID_DESIGN_LIST, SITE_PANEL_ID_PRODUCTION, SITE_PANEL_ID_OFFICERS})
        if (Control *c = panel_find_child(panel, id)) {
            panel_fade_out_recursive(c, FADE_MS);
            control_set_id(c, 0);
        }
}
