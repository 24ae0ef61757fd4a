// The site panel's starbase officers: the commander box (with its "No officers available" popup)
// and the officer pool.
#include "screens/sites/site_panel_parts.h"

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

namespace site_panel_parts {

namespace {

// "No officers available" beside a dimmed commander box.
void no_officers_popup_remove() {
    // Loops until the lookup finds no popup with this id, so stacked copies from earlier hovers
    // are all cleared, children before the popup itself.
    Game *g = game_get();
    while (Control *old = game_find_control(g, SITE_PANEL_NO_OFFICERS_POPUP)) {
        panel_remove_children(old);
        control_remove(old);
    }
}

// Hover-enter handler for a dimmed commander box. Any earlier popup is cleared first, so each
// hover shows exactly one. The popup is then centred on the box: for a box at screen x 100 that is
// 120 wide, and a popup 140 wide, the popup's x is 100 + 60 - 70 = 90.
void no_officers_popup_show(Control *box) {
    no_officers_popup_remove();
    Control *popup = panel_create_empty();
    // Without a panel there is no popup, and the hover does nothing.
    if (!popup) return;
    panel_set_shade(popup, 3);
    panel_set_border(popup, true);
    colour_fade_set(panel_border_colour(popup), 24, 24, 24);
    Control *text = panel_add_child(popup, 8, 3, 0, 0, text_label_create_plain(2, 230, 10, 10, "No officers available"));
    // The width is the label's right edge plus 8, matching its 8 px left inset, and the height is
    // its bottom plus 3. If the label could not be made, it falls back to 16 by 12.
    control_set_size(popup, text ? text->x + text->w + 8 : 16, text ? text->y + text->h + 3 : 12);
    int bx = 0, by = 0;
    // The box sits inside the site panel, but the popup is added at the game's top level, so the
    // box's screen position is needed rather than its x and y.
    control_get_screen_position(box, &bx, &by);
    game_add_control(game_get(), bx + box->w / 2 - popup->w / 2, by + box->h / 2 - popup->h / 2,
                     SITE_PANEL_NO_OFFICERS_POPUP, 0, popup);
    // Over the panel it speaks for, as a tooltip stands (on layer 0 it lay under the site panel,
    // unseen); the pointer stays on the box beneath, and the words go with the box.
    popup->layer = CONTROL_LAYER_POPUP;
    control_set_enabled(popup, false);
    control_set_linked(popup, box);
}

// Takes the popup down by its id, so no pointer to it has to be kept between hover-enter and
// hover-leave.
void no_officers_popup_leave(Control *) { no_officers_popup_remove(); }

// The box's user data, set in build_starbase_officers, is the site panel, so the click is routed
// to that panel's commander slot.
void on_commander_click(Control *box) { site_panel_call_slot(panel_of_user(box), SITE_SLOT_COMMANDER); }

// Stores the pool's picked officer on the panel before calling the pick slot, so the slot's
// handler can read the choice from the panel.
void on_pool_pick(Control *pool) {
    Control *panel = panel_of_user(pool);
    site_panel_set_picked(panel, officer_pool_get_picked(pool), 0);
    site_panel_call_slot(panel, SITE_SLOT_PICK_OFFICER);
}

}  // namespace

// The starbase's commander box and officer pool.
Control *build_starbase_officers(Control *panel, Site *site, const Sector *sector, bool own, bool producing,
                                 Header *h, Control **pool_out) {
    // Stays null when the header has no owner label or the box could not be made; the officer pool
    // is built either way.
    Control *box = nullptr;
    // The commander box is placed relative to the owner label, so it appears only when the header
    // has one.
    if (h->owner) {
        // A remembered site keeps only its commander's id: the officer it names is the one seen.
        Officer *commander = site->commander;
        // Only a snapshot that has no commander pointer but a nonzero commander id is looked up
        // among its owner's officers. Otherwise null is passed on when there is no commander.
        if (!commander && site->commander_id != 0 && object_is_snapshot(site))
            commander = game_find_player_officer(site->owner_id, site->commander_id);
        // Skills are shown only on the player's own starbase; every box is animated.
        box = commander_box_create(commander, own ? COMMANDER_BOX_ANIMATE | COMMANDER_BOX_SKILLS : COMMANDER_BOX_ANIMATE);
        // The box's top is the lowest of the owner label's top and the bottoms of the status,
        // blockade icon and blockade note. For example, owner y 40, status bottom 56 and note
        // bottom 70 give 70.
        int by = h->owner->y;
        by = std::max(by, bottom_of(h->status));
        by = std::max(by, bottom_of(h->blockade_icon));
        by = std::max(by, bottom_of(h->blockade_note));
        if (box) {
            panel_add_child(panel, h->owner->x + h->owner->w + 24, by, SITE_PANEL_ID_COMMANDER, 0, box);
            // The site panel is stored as user data so that on_commander_click can find it.
            control_set_user_data(box, panel, nullptr);
            if (own) {
                // With no officer available in the sector, the box is dimmed and gets only the
                // hover popup, with no click handler. Otherwise it gets a pulsing hover border and
                // opens the commander slot when clicked. A box that is not the player's own gets
                // neither.
                if (!sector_has_officer_available(sector, nullptr)) {
                    panel_set_background(box, true);
                    colour_fade_set(panel_background_colour(box), 6, 6, 6);
                    control_set_callback(box, CONTROL_ON_HOVER_ENTER, no_officers_popup_show);
                    control_set_callback(box, CONTROL_ON_HOVER_LEAVE, no_officers_popup_leave);
                } else {
                    panel_set_border(box, true);
                    panel_set_border_hover(box, 4, 4, 4, 180, 180, 180, COMMANDER_PULSE_MS);
                    control_set_callback(box, CONTROL_ON_CLICK, on_commander_click);
                }
            }
            // Moves the header's running y to 4 px below the box, but never upward.
            h->y = std::max(h->y, bottom_of(box) + 4);
        }
    }
    // The pool is made only when the site has officers. If it is not made, *pool_out is not
    // written, so the caller must initialise it.
    if (list_count(&site->officers) > 0) {
        // The height is 190 while producing and 244 otherwise. Officers can be selected only in
        // the player's own pool.
        Control *pool = officer_pool_create(site, 200, producing ? 190 : 244,
                                                  OFFICER_POOL_ANIMATE | (own ? OFFICER_POOL_SELECTABLE : 0));
        if (pool) {
            // The pool is placed 8 px below the header's y, and the header's y then moves 8 px
            // below the pool.
            panel_add_child(panel, h->x, h->y + 8, SITE_PANEL_ID_OFFICERS, 0, pool);
            control_set_user_data(pool, panel, nullptr);
            panel_set_slot(pool, OFFICER_POOL_SLOT_PICK, on_pool_pick);
            h->y = bottom_of(pool) + 8;
            *pool_out = pool;
        }
    }
    return box;
}

}  // namespace site_panel_parts
