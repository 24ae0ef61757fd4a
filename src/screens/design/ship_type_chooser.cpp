// The design panel's first stage: the title bar with the design name, the strip of hull cards the
// owner may build, the chosen hull's figures, description and animated picture, and "Configure".
// Also the state record both stages share and the picture's load worker.
#include "screens/design/design_editor.h"

#include <SDL.h>

#include <algorithm>
#include <new>

#include "game/game.h"
#include "game/player.h"
#include "platform/colour_fade.h"
#include "platform/image_ids.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/str.h"
#include "platform/worker.h"
#include "screens/design/design_local.h"
#include "systems/system.h"
#include "ui/game_controls.h"
#include "ui/image_control.h"
#include "ui/panel_slots.h"
#include "ui/stat_rows.h"
#include "ui/text_block.h"
#include "ui/text_entry.h"
#include "ui/text_label.h"
#include "world/factory.h"
#include "world/ship.h"

namespace {

// Vertical room between the title bar's bottom and the card strip; the picture frame, figures and
// description fill it. design_configure_build also derives the panel's height from it, e.g. title
// bottom 26 and a strip 100 high give 26 + 488 + 100 + 6 = 620.
constexpr int STRIP_BELOW_TITLE = 488;
constexpr int CARD_GAP = 8;
// Duration of the hover fades card_look starts, both lighting and dimming.
constexpr int LOOK_MS = 350;
// Interval at which load_poll re-arms the watcher's timer while a worker is still running.
constexpr int LOAD_POLL_MS = 15;
constexpr int KEY_CONFIGURE = 99;
// design_configure_build widens a narrower panel to this width; a wider panel keeps its width.
constexpr int PANEL_MIN_W = 600;

// Blocks until the worker ends, then clears the handle so load_poll and later picks see no load
// running; does nothing when no worker exists.
void join_load(DesignEditorState *s) {
    if (!s->load_thread) return;
    (void)worker_join(s->load_thread);
    s->load_thread = nullptr;
}

// Gives back the reference control_addref took in design_on_hull_selected; nulling the field keeps
// a second call from releasing it again.
void drop_frame(DesignEditorState *s) {
    if (s->frame) control_release(s->frame);
    s->frame = nullptr;
}

// The size of one of the template's frames; 0 x 0 outside its frames.
void frame_size(const Ship *tmpl, int32_t f, int *w, int *h) {
    // Both size arrays must exist and f must lie in [0, frame_count); e.g. a picture_frame of -1
    // yields 0 x 0.
    const bool known = tmpl->frame_w && tmpl->frame_h && f >= 0 && f < tmpl->frame_count;
    *w = known ? tmpl->frame_w[f] : 0;
    *h = known ? tmpl->frame_h[f] : 0;
}

// Whether the hull is shown by its picture slot rather than its detail frames: a hull whose detail
// frames are smaller than its picture (they are its small turning frames) would stand as a speck
// in a frame meant for a full-size picture.
bool shows_still_picture(const Ship *tmpl) {
    int dw = 0, dh = 0, pw = 0, ph = 0;
    ship_get_frame_extent(tmpl, &dw, &dh);
    frame_size(tmpl, tmpl->picture_frame, &pw, &ph);
    // Areas are compared in 64 bits so the products cannot overflow int; e.g. a 200 x 100 picture
    // (20000) beats 64 x 64 detail frames (4096), while equal areas keep the detail frames.
    return int64_t(pw) * ph > int64_t(dw) * dh;
}

// The size of the hull's picture frame: the largest detail frame, or the picture slot.
void picture_extent(const Ship *tmpl, int *w, int *h) {
    // Makes the same choice as show_hull_picture, so the frame and the picture centred in it
    // agree.
    if (shows_still_picture(tmpl)) frame_size(tmpl, tmpl->picture_frame, w, h);
    else ship_get_frame_extent(tmpl, w, h);
}

// The animated picture of a loaded hull in its frame: the detail frames, from the middle one, or
// the still picture.
void show_hull_picture(DesignEditorState *s, Control *frame, int32_t hull) {
    const Ship *tmpl = design_hull_template(hull);
    // Nothing is shown once the second stage is open, since the chooser's frame no longer stands
    // for the design.
    if (!tmpl || !frame || s->editor_open) return;
    std::vector<Sprite *> sprites;
    // Detail frames run from offset_first to offset_last inclusive; a frame whose sprite is not
    // loaded is skipped rather than ending the run.
    if (!shows_still_picture(tmpl))
        for (int32_t f = tmpl->offset_first; f <= tmpl->offset_last; ++f)
            if (Sprite *sprite = design_frame_sprite(tmpl, f)) sprites.push_back(sprite);
    // Falls back to the still picture when no detail sprite came through, even for a hull that
    // uses detail frames.
    if (sprites.empty())
        if (Sprite *still = design_frame_sprite(tmpl, tmpl->picture_frame)) sprites.push_back(still);
    if (sprites.empty()) return;
    Control *picture = image_control_create_sprites(sprites.data(), int(sprites.size()));
    if (!picture) return;
    // Starts at the middle entry: 9 sprites select index 4, a single sprite index 0.
    image_control_select_entry(picture, int(sprites.size()) / 2);
    // A picture already in the frame, from a fallback path, is replaced so only one child carries
    // the picture id.
    if (Control *old = panel_find_child(frame, DESIGN_ID_PICTURE)) control_remove(old);
    // Centred in the frame's full size: the frame may still be growing when the picture comes.
    int fw = 0, fh = 0;
    picture_extent(tmpl, &fw, &fh);
    panel_add_child(frame, fw / 2 - picture->w / 2, fh / 2 - picture->h / 2, DESIGN_ID_PICTURE, 0, picture);
    control_set_hidden(frame, true);   // shown at once, also when it was still waiting to show
}

// The game thread's side of a load: the panel's load watcher looks for the worker's done bit a
// frame at a time while a worker runs (the watcher outlives the chooser's controls).
void load_poll(Control *watcher) {
    // The watcher is a child of the design panel, so its owner leads back to the shared state.
    Control *panel = watcher ? watcher->owner : nullptr;
    DesignEditorState *s = design_editor_state(panel);
    // A load already collected, e.g. by join_load when another hull was picked, ends the polling:
    // the timer is not re-armed.
    if (!s || !s->load_thread) return;
    design_hull_load_poll(panel);
    // design_hull_load_poll clears load_thread once it collects, so the timer stops by itself
    // after the picture is shown.
    if (s->load_thread) control_set_timer(watcher, LOAD_POLL_MS);
}

void watch_load(Control *panel) {
    // One watcher serves every pick; a later pick only re-arms its timer.
    Control *watcher = panel_find_child(panel, DESIGN_ID_LOAD_WATCH);
    if (!watcher) {
        watcher = panel_add_child(panel, 0, 0, DESIGN_ID_LOAD_WATCH, 1, panel_create_empty());
        if (!watcher) return;
        // The watcher draws nothing; it exists only for its timer.
        panel_clear_fills(watcher);
        watcher->on_timer = load_poll;
    }
    control_set_timer(watcher, LOAD_POLL_MS);
}

void card_look(Control *card, bool lit) {
    Control *picture = panel_find_child(card, HULL_CARD_ID_PICTURE);
    if (Control *name = panel_find_child(card, HULL_CARD_ID_NAME))
        colour_fade_to(text_label_colour(name), 230, 230, lit ? 230 : 0, LOOK_MS, 0);
    if (picture) image_control_animate_brightness(picture, lit ? 120 : 100, LOOK_MS, 0);
    colour_fade_to(panel_background_colour(card), 0, 0, lit ? 32 : 0, LOOK_MS, 0);
}

// A card's selection lives in its panel value: 1 for the selected card, 0 otherwise, as set by
// design_card_grid_build and the click handler.
bool card_selected(Control *card) {
    const Panel *p = panel_of(card);
    return p && p->value == 1;
}

void set_configure_enabled(Control *panel, bool on) {
    Control *buttons = panel_find_child(panel, DESIGN_ID_BUTTONS);
    Control *configure = buttons ? panel_find_child(buttons, DESIGN_ID_CONFIGURE) : nullptr;
    if (!configure) return;
    // Both calls receive the inverse of on; the tooltip text is only set while the button is off,
    // and is empty when it is on.
    image_control_set_highlight(configure, !on);
    image_control_set_tooltip(configure, !on, design_detail::TIP_TEXT, 0, 0, on ? "" : "No ship type selected");
}

// The old control gives its id up as it fades: its successor takes the same one.
void fade_child(Control *panel, int id, int ms) {
    if (Control *c = panel_find_child(panel, id)) {
        // Zeroing the id first lets panel_find_child find the successor rather than the fading
        // control.
        control_set_id(c, 0);
        control_fade_out(c, ms);
    }
}

}  // namespace


DesignEditorState *design_editor_state(Control *panel) {
    // The panel is recognised by its free function, so a panel with another command record (such
    // as the card strip's CardGridState) yields null; the cast relies on the record starting with
    // its command slots.
    return panel && panel_of(panel) && panel->widget_free == design_editor_state_free
               ? static_cast<DesignEditorState *>(panel_command_slots(panel))
               : nullptr;
}

void design_editor_state_free(void *data) {
    DesignEditorState *s = static_cast<DesignEditorState *>(data);
    if (!s) return;
    // The worker reads this record, so it is joined before anything is freed.
    join_load(s);
    drop_frame(s);
    // held_hull below 0 means no detail group is held; after releasing one, the load groups are
    // resolved again.
    if (s->held_hull >= 0) {
        factory_release_detail_group(OBJECT_SHIP, s->held_hull);
        (void)factory_resolve_load_groups();
    }
    if (s->working_ship) object_destroy(s->working_ship);
    if (s->prior_system) system_release(s->prior_system);
    for (Control *card : s->mount_cards.items)
        if (card) control_release(card);
    delete s;
}

// Returns one bit per template index that is both flagged buildable and in the player's unlocked
// list; e.g. templates 0 and 3 give 0b1001 = 9, and duplicate list entries only set the same bit
// again.
uint32_t design_available_hulls(Player *player) {
    uint32_t available = 0;
    if (!player) return 0;
    for (int32_t t = 0; t < SHIP_TEMPLATE_COUNT; ++t) {
        const Ship *tmpl = design_hull_template(t);
        if (!tmpl || !(tmpl->hull_flags & HULL_FLAG_PLAYER_BUILDABLE)) continue;
        for (const int32_t *unlocked : player->hulls.items)
            if (unlocked && *unlocked == t) available |= 1u << t;
    }
    return available;
}

void design_configure_build(Control *panel, const char *name, uint32_t owner_low, uint32_t owner_high,
                            uint32_t options) {
    if (!panel_of(panel)) return;
    const std::string kept = name ? name : "";   // the name may be the old state's
    // The name was copied first because removing the children and replacing the command record may
    // free the string it points into.
    panel_remove_children(panel);
    control_set_size(panel, std::max(panel->w, PANEL_MIN_W), panel->h);
    panel_set_border(panel, true);
    colour_fade_start(panel_border_colour(panel), 0, 0, 0, 64, 32, 0, 2000, 0,
                      COLOUR_FADE_MODE_REPEAT | COLOUR_FADE_MODE_BOUNCE);
    panel_set_background(panel, true);
    colour_fade_set(panel_background_colour(panel), 0, 0, 12);

    // If allocation fails, the panel stays emptied, with only its border and background.
    DesignEditorState *s = new (std::nothrow) DesignEditorState{};
    if (!s) return;
    s->options = options;
    // The owner id joins both halves: high 1 and low 5 give 0x100000005.
    s->owner_id = uint64_t(owner_high) << 32 | owner_low;
    s->name = kept;
    s->panel = panel;
    panel_set_command_state(panel, s, design_editor_state_free);
    // panel_set_command_state keeps the slots' address: the record starts with them.
    const bool animate = options & DESIGN_OPT_ANIMATE;

    Control *title = panel_add_child(panel, 2, 2, DESIGN_ID_TITLE, 0,
                                     ui_button_create("Ship Design", nullptr, design_configure_on_close, panel,
                                                      int(options & (DESIGN_OPT_ANIMATE | DESIGN_OPT_CAPTION))));
    // The title spans the panel with a 2-pixel margin on each side.
    if (title) ui_control_resize(title, panel->w - 4, false);
    // The 24 fallback matches design_hull_cards_build and design_on_hull_selected, so their
    // layouts agree when there is no title.
    const int title_bottom = title ? title->y + title->h : 24;

    design_hull_cards_build(panel);
    Control *strip = panel_find_child(panel, DESIGN_ID_CARD_STRIP);
    // A strip wider than the panel widens the panel to the strip plus 6, and the title is
    // stretched again to match.
    if (strip && strip->w + 6 > panel->w) {
        control_set_size(panel, strip->w + 6, panel->h);
        if (title) ui_control_resize(title, panel->w - 4, false);
    }
    control_set_size(panel, panel->w, title_bottom + STRIP_BELOW_TITLE + (strip ? strip->h : 0) + 6);

    // "Configure" in the button column, bottom-right.
    if (Control *column = panel_add_child(panel, 0, 0, DESIGN_ID_BUTTONS, 0, panel_create_empty())) {
        Control *configure = image_button_create(IMAGE_CONFIGURE, 6, "Configure", design_editor_build, KEY_CONFIGURE, panel);
        if (configure) panel_add_child(column, 0, 0, DESIGN_ID_CONFIGURE, 0, configure);
        int w = 0, h = 0;
        panel_layout(column, &w, &h);
        control_set_size(column, w, h);
        // Places the column at the bottom-right with a 4-pixel margin, after its size is known
        // from panel_layout.
        control_set_position(column, panel->w - w - 4, panel->h - h - 4);
        // Configure stays off until the first pick; design_on_hull_selected turns it on.
        set_configure_enabled(panel, false);
    }

    // The name entry after the caption.
    // The caption area: the title bar's label, and its close button at the right end.
    int label_x = 0, label_w = 0, close_w = 0;
    if (title) {
        ui_button_get_child_rect(title, &label_x, nullptr, &label_w, nullptr);
        ui_button_get_caption_width(title, 0, &close_w);
    }
    // Without the caption option the entry starts just after the left margin; with it, after the
    // caption label. E.g. panel 600 wide, caption_right 100, close_w 20 give entry_x 114 and
    // entry_w 600 - 114 - 22 - 20 = 444, with at least 40.
    const int caption_right = (options & DESIGN_OPT_CAPTION) ? label_x + label_w : 0;
    const int entry_x = 2 + caption_right + 12;
    const int entry_w = std::max(40, panel->w - entry_x - 22 - close_w);
    if (Control *entry = panel_add_child(panel, entry_x, 4, DESIGN_ID_NAME, 0,
                                         text_entry_create(s->name.c_str(), entry_w, animate ? 15 : 14))) {
        text_entry_set_accept_fn(entry, design_on_name_changed);
        text_entry_set_max_length(entry, int(OBJECT_NAME_MAX_BYTES));   // the design's and its ships' name
        // Lets the accept function find the panel, and through it the state.
        entry->user_data = panel;
    }

    if (Control *label = text_label_create_plain(7, 0, 240, 0, "Select ship type")) {
        // Centred 100 pixels above the panel's bottom; the first pick fades it out along with the
        // other stage-one details.
        panel_add_child(panel, panel->w / 2 - label->w / 2, panel->h - 100, DESIGN_ID_LABEL, 0, label);
        if (animate) colour_fade_start(text_label_colour(label), 0, 0, 0, 0, 240, 0, 500, 0, 0);
        else colour_fade_start(text_label_colour(label), 0, 240, 0, 0, 90, 0, 1000, 0,
                               COLOUR_FADE_MODE_REPEAT | COLOUR_FADE_MODE_BOUNCE);
    }
    // With animation, the strip starts just below the panel's bottom edge and slides up into its
    // place.
    if (animate && strip) {
        const int y = strip->y;
        control_set_position(strip, strip->x, panel->h);
        control_move_to(strip, strip->x, y, design_detail::FADE_MS);
    }
}

// Resets both stage flags, so a rebuilt chooser starts with no hull chosen; armour_shown records
// whether the owner has any armour system.
void design_hull_cards_build(Control *panel) {
    DesignEditorState *s = design_editor_state(panel);
    if (!s) return;
    Player *owner = game_find_player(game_get(), s->owner_id);
    if (!owner) return;
    s->editor_open = 0;
    s->hull_chosen = 0;
    s->armour_shown = player_best_system(owner, SYSTEM_TYPE_ARMOUR) != nullptr;
    Control *title = panel_find_child(panel, DESIGN_ID_TITLE);
    // The strip sits STRIP_BELOW_TITLE below the title bar, the same gap design_configure_build
    // used to size the panel.
    const int x = title ? title->x : 2, y = (title ? title->y + title->h : 24) + STRIP_BELOW_TITLE;
    Control *strip = panel_add_child(panel, x, y, DESIGN_ID_CARD_STRIP, 0, panel_create_empty());
    if (!strip) return;
    design_card_grid_build(strip, design_available_hulls(owner));
    // Slot 0 receives the clicked card, so every pick ends in design_on_hull_selected.
    panel_set_slot(strip, 0, design_on_hull_selected);
}

namespace {
// Adds nothing to the slots; its own free function keeps design_editor_state from accepting the
// strip.
struct CardGridState : PanelCommandSlots {};   // slot 0: a card was selected
// Deletes through the derived type after casting back from the slots pointer the panel stores.
void design_card_grid_free(void *state) { delete static_cast<CardGridState *>(static_cast<PanelCommandSlots *>(state)); }
}  // namespace

void design_card_grid_build(Control *strip, uint32_t available) {
    if (!panel_of(strip)) return;
    panel_remove_children(strip);
    // The grid record is created only once; a rebuild reuses it and keeps slot 0.
    if (!panel_command_slots(strip)) {
        CardGridState *g = new (std::nothrow) CardGridState{};
        if (g) panel_set_command_state(strip, g, design_card_grid_free);
    }
    std::vector<Control *> cards;
    int card_w = 0, card_h = 0, pic_h = 0;
    // Cards follow template index order.
    for (int32_t t = 0; t < SHIP_TEMPLATE_COUNT; ++t) {
        if (!(available & (1u << t))) continue;
        const Ship *tmpl = design_hull_template(t);
        Control *card = panel_create_empty();
        if (!card) continue;
        panel_set_background(card, true);
        colour_fade_set(panel_background_colour(card), 0, 0, 0);
        // design_on_hull_selected reads the template back from the card's user data.
        control_set_user_data(card, const_cast<Ship *>(tmpl), nullptr);
        panel_of(card)->value = 0;
        Control *picture = image_control_create_single(design_frame_sprite(tmpl, tmpl->frame_d));
        Control *name = text_label_create_plain(2, 230, 230, 20, tmpl->name.c_str());
        if (picture) panel_add_child(card, 0, 0, HULL_CARD_ID_PICTURE, 1, picture);   // the card takes the pointer
        if (name) panel_add_child(card, 0, 0, HULL_CARD_ID_NAME, 1, name);
        const int pw = picture ? picture->w : 0, ph = picture ? picture->h : 0;
        pic_h = std::max(pic_h, ph);
        // Every card gets the widest picture or name plus 8 found among all cards, so they share
        // one width.
        card_w = std::max({card_w, pw + 8, (name ? name->w : 0) + 8});
        card->on_click = design_card_grid_on_click;
        card->on_hover_enter = design_card_grid_on_hover_enter;
        card->on_hover_leave = design_card_grid_on_hover_leave;
        cards.push_back(card);
    }
    int name_h = 0;
    for (Control *card : cards)
        if (Control *name = panel_find_child(card, HULL_CARD_ID_NAME)) name_h = std::max(name_h, name->h);
    // E.g. pictures up to 64 high and names 12 high give 64 + 4 + 12 + 6 = 86.
    card_h = pic_h + 4 + name_h + 6;
    int x = 3;
    for (Control *card : cards) {
        control_set_size(card, card_w, card_h);
        if (Control *picture = panel_find_child(card, HULL_CARD_ID_PICTURE))
            control_set_position(picture, card_w / 2 - picture->w / 2, 2 + pic_h / 2 - picture->h / 2);
        if (Control *name = panel_find_child(card, HULL_CARD_ID_NAME))
            control_set_position(name, card_w / 2 - name->w / 2, card_h - name->h - 3);
        panel_add_child(strip, x, 3, 0, 0, card);
        // Cards run left to right from x 3; cards 80 wide land at 3, 91 and 179.
        x += card_w + CARD_GAP;
    }
    int w = 0, h = 0;
    panel_layout(strip, &w, &h);
    // Adds 3 pixels on the right and bottom to match the 3-pixel offset on the left and top.
    control_set_size(strip, w + 3, h + 3);
}

void design_card_grid_on_hover_enter(Control *card) {
    // The selected card's pulsing background is left alone by hovering.
    if (!card_selected(card)) card_look(card, true);
}

void design_card_grid_on_hover_leave(Control *card) {
    if (!card_selected(card)) card_look(card, false);
}

void design_card_grid_on_click(Control *card) {
    Control *strip = card ? card->owner : nullptr;
    // Clicking the selected card again does nothing, so the same hull is not loaded twice.
    if (!panel_of(strip) || card_selected(card)) return;
    for (Control *other : panel_of(strip)->children.items) {
        if (!other || other == card || !panel_of(other)) continue;
        if (card_selected(other)) {
            card_look(other, false);
            panel_of(other)->value = 0;
        }
    }
    colour_fade_start(panel_background_colour(card), 0, 0, 32, 0, 0, 72, 500, 0,
                      COLOUR_FADE_MODE_REPEAT | COLOUR_FADE_MODE_BOUNCE);
    panel_of(card)->value = 1;
    // Only after the new card is marked does slot 0 run, with the clicked card.
    if (PanelCommandSlots *slots = panel_command_slots(strip); slots && slots->slot[0]) slots->slot[0](card);
}

void design_on_hull_selected(Control *card) {
    Control *strip = card ? card->owner : nullptr;
    Control *panel = strip ? strip->owner : nullptr;
    DesignEditorState *s = design_editor_state(panel);
    const Ship *tmpl = card ? static_cast<const Ship *>(card->user_data) : nullptr;
    // Picks are ignored once the second stage is open.
    if (!s || !tmpl || s->editor_open) return;
    // The first pick later grows the frame from small and turns Configure on; later picks do
    // neither.
    const bool first = !s->hull_chosen;
    const int32_t hull = tmpl->subtype;
    // The worker reads load_hull and the frame reference is reused, so any running load is
    // collected and dropped first.
    join_load(s);
    drop_frame(s);
    s->selected_hull = hull;
    s->hull_chosen = 1;
    s->chosen_mount = -1;

    // Each old detail fades out and gives up its id, letting the controls built below take the
    // same ids.
    for (int id : {DESIGN_ID_FRAME, DESIGN_ID_STATS, DESIGN_ID_COST_TAG, DESIGN_ID_TEXT, DESIGN_ID_LABEL})
        fade_child(panel, id, design_detail::FADE_MS);

    // The hull's figures.
    Ship *probe = ship_of(factory_create_object(OBJECT_SHIP, hull));
    // A temporary ship provides computed figures; if creation fails the template's own values are
    // shown, and the ship is destroyed once the rows hold their strings.
    if (probe) ship_recompute_stats(probe);
    const Ship *figures = probe ? probe : tmpl;
    List<SystemRow> *rows = ui_stat_rows_list_create();
    Control *stats = nullptr;
    if (rows) {
        const auto add = [rows](int type, int frame, const char *label, const std::string &value) {
            ui_stat_rows_add_row(rows, image_control_create_frame(type, frame), label, value.c_str(), 0);
        };
        add(179, 0, "Class", tmpl->name);
        add(53, 1, "Armor Rating", str_format("%i", figures->max_armour));
        add(78, 1, "Crew Capacity", str_format("%i", figures->max_crew));
        add(130, 1, "Mass", str_format("%8i KT", figures->mass));
        add(63, 1, "Power", str_format("%8i TW", figures->capacity_max));
        add(131, 1, "System Mounts", str_format("%i", ship_count_mount0_crits(figures)));
        add(50, 1, "Base Cost", str_format("$%i", tmpl->base_cost));
        stats = ui_stat_rows_create(rows, STAT_ROWS_ANIMATE);
    }
    if (probe) object_destroy(probe);
    Control *title = panel_find_child(panel, DESIGN_ID_TITLE);
    const int title_bottom = title ? title->y + title->h : 24;
    // The figures stand on the card strip (the strip keeps the panel's bottom).
    Control *cards = panel_find_child(panel, DESIGN_ID_CARD_STRIP);
    const int floor = cards ? cards->y : panel->h;
    int stats_top = floor - 6;
    if (stats) {
        // The rows end 6 pixels above the card strip's top.
        stats_top = floor - 6 - stats->h;
        panel_add_child(panel, title ? title->x : 2, stats_top, DESIGN_ID_STATS, 0, stats);
    }
    std::string desc;
    // The description is shown only beside the figures and only when it loads non-empty.
    if (stats && ship_load_description(hull, &desc) == RES_OK && !desc.empty()) {
        Control *buttons = panel_find_child(panel, DESIGN_ID_BUTTONS);
        const int right = buttons ? buttons->x : panel->w;
        // Fills the room between the figures and the button column, less 16, with at least 60.
        const int w = std::max(60, right - (stats->x + stats->w + 8) - 16);
        if (Control *tile = ui_tile_create(desc.c_str(), 1, w, 6, 230, 230, 230, 0)) {
            panel_set_border(tile, true);
            colour_fade_set(panel_border_colour(tile), 1, 1, 1);
            panel_set_background(tile, true);
            colour_fade_set(panel_background_colour(tile), 10, 10, 10);
            // The tile is stretched to at least the figures' height so both blocks end on the same
            // line.
            control_set_size(tile, tile->w, std::max(tile->h, stats->h));
            panel_add_child(panel, stats->x + stats->w + 8, stats_top, DESIGN_ID_TEXT, 0, tile);
        }
    }

    // The picture frame, sized to the hull's picture, between the title bar and the figures.
    int fw = 0, fh = 0;
    picture_extent(tmpl, &fw, &fh);
    // The frame is at least 10 x 10, even for a hull with no picture size.
    fw = std::max(fw, 10);
    fh = std::max(fh, 10);
    Control *frame = panel_create(fw, fh, 0, 0, 0);
    if (frame) {
        panel_clear_fills(frame);
        const int top = title_bottom + 8;
        // Empty (and unfilled) until the picture comes.
        panel_add_child(panel, panel->w / 2 - fw / 2, top + std::max(0, (stats_top - top) / 2 - fh / 2), DESIGN_ID_FRAME, 0,
                        frame);
    }
    // The previous pick's detail group is released before this hull's group is acquired.
    if (s->held_hull >= 0) factory_release_detail_group(OBJECT_SHIP, s->held_hull);
    // The request is held from here: another pick or the panel's end releases it, whether or not
    // the picture's load was collected first.
    factory_acquire_group(OBJECT_SHIP, hull, FACTORY_GROUP_DETAIL);
    s->held_hull = hull;
    s->load_hull = hull;
    // Cleared before the worker starts; the worker sets it with release order and the poll reads
    // it with acquire order.
    s->load_done.store(0);
    if (frame) {
        // The extra reference keeps the frame alive until the load is collected, even if a later
        // pick fades it out.
        s->frame = control_addref(frame);
        s->load_thread = worker_start(design_hull_load_thread, s);
        // Without a worker the groups are resolved on the game thread and the picture appears at
        // once.
        if (!s->load_thread) {
            log_write(LOG_GAME, LOG_ERROR, "Failed to create load detail thread");
            (void)factory_resolve_load_groups();
            drop_frame(s);
            show_hull_picture(s, frame, hull);
            control_hide_for(frame, 300);
        } else {
            watch_load(panel);
        }
    }

    if (first) {
        // On the first pick the frame grows from 10 x 10 to its full size over FADE_MS while its
        // border fades.
        if (frame) {
            const int w = frame->w, h = frame->h;
            control_set_size(frame, 10, 10);
            panel_resize_to(frame, w, h, design_detail::FADE_MS);
            panel_set_border(frame, true);
            colour_fade_start(panel_border_colour(frame), 0, 220, 0, 0, 0, 0, design_detail::FADE_MS, 0, 0);
        }
        set_configure_enabled(panel, true);
    }
    sound_play(SOUND_CLICK);
}

int design_hull_load_thread(void *data) {
    DesignEditorState *s = static_cast<DesignEditorState *>(data);
    // Logs and resolves only for a known template, but always sets the done bit, so the poll
    // always collects the worker.
    const int32_t hull = s->load_hull;   // written before the thread started, read-only while it runs
    if (design_hull_template(hull)) {
        log_write(LOG_GAME, LOG_DEBUG, "Load detail thread (ship %i) - begin", hull);
        (void)factory_resolve_load_groups();
        log_write(LOG_GAME, LOG_DEBUG, "Load detail thread (ship %i) - end", hull);
    }
    s->load_done.store(1, std::memory_order_release);
    return 0;
}

void design_hull_load_poll(Control *panel) {
    DesignEditorState *s = design_editor_state(panel);
    // Stops unless a worker exists and has set its done bit.
    if (!s || !s->load_thread || !s->load_done.load(std::memory_order_acquire)) return;
    join_load(s);
    // The frame is taken out of the state before it is shown, so state teardown cannot release it
    // a second time.
    Control *frame = s->frame;
    s->frame = nullptr;
    show_hull_picture(s, frame, s->held_hull);
    if (frame) control_release(frame);
}

void design_configure_open(Control *panel, GameObject *design) {
    DesignEditorState *s = design_editor_state(panel);
    // Skips the chooser: the state is marked as having a hull, and the design is built into the
    // editor directly.
    if (!s || s->editor_open || !ship_of(design)) return;
    s->hull_chosen = 1;
    s->chosen_mount = -1;
    s->design_to_edit = design;
    Control *buttons = panel_find_child(panel, DESIGN_ID_BUTTONS);
    Control *configure = buttons ? panel_find_child(buttons, DESIGN_ID_CONFIGURE) : nullptr;
    // The Configure button is passed when present; otherwise the panel itself is.
    design_editor_build(configure ? configure : panel);
}

void design_configure_on_close(Control *title) {
    // The title's user data is the panel it was created with in design_configure_build.
    Control *panel = title ? static_cast<Control *>(title->user_data) : nullptr;
    if (!design_editor_state(panel)) return;
    game_flash_panel_frame(game_get(), panel);
    control_remove(panel);
}
