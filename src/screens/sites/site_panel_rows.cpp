// The site panel's stat rows, description and defenders.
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

// The list's user data is the site panel, set in build_defenders. The picked ship is stored there
// before the pick slot runs.
void on_defender_pick(Control *list) {
    Control *panel = panel_of_user(list);
    site_panel_set_picked(panel, ship_list_picked_ship(list), 0);
    site_panel_call_slot(panel, SITE_SLOT_PICK_SHIP);
}

// Layout of the recruitment hint popup: the title's inset, the gap below the title, the wrapping
// width of the text, and the popup's padding.
constexpr int HINT_X = 5, HINT_Y = 3, HINT_TEXT_GAP = 11, HINT_TEXT_WIDTH = 256, HINT_PAD_W = 5, HINT_PAD_H = 3;
// The pointer must rest on the recruitment row this long before the hint opens.
constexpr int HOVER_DELAY_MS = 475;

// The recruitment figure explained, and at 0 every reason it stands there.
std::string recruitment_hint(uint32_t stops) {
    std::string text = "The crew the starbase takes in each week, up to its crew capacity.";
    if (stops == 0) return text;
    text += " None come in while:";
    if (stops & SITE_INTAKE_NO_OWNER) text += "\n- no corporation commands the starbase";
    if (stops & SITE_INTAKE_CREW_SHORT)
        text += str_format("\n- the starbase has fewer than %i crew", int(SITE_CREW_NEEDED));
    if (stops & SITE_INTAKE_NO_HOME) text += "\n- your corporation holds no home colony";
    if (stops & SITE_INTAKE_WORLDS_EMPTY) text += "\n- no population is left on the worlds of your sectors";
    return text;
}

// Dwell handler for the recruitment row. The site comes from the row's user data, which
// build_stat_rows sets, and the reasons are read fresh on each show.
void recruitment_hint_show(Control *row) {
    Site *site = static_cast<Site *>(row->user_data);
    if (!site) return;
    Control *popup = panel_create_empty();
    if (!popup) return;
    Control *title = panel_add_child(popup, HINT_X, HINT_Y, SITE_PANEL_ID_HINT_TITLE, 0,
                                     text_label_create_plain(1, 0, 230, 0, "Crew recruitment"));
    panel_add_child(popup, HINT_X, HINT_Y + (title ? title->h : 0) + HINT_TEXT_GAP, SITE_PANEL_ID_HINT_TEXT, 0,
                    ui_tile_create(recruitment_hint(site_crew_intake_stops(site)).c_str(), 2, HINT_TEXT_WIDTH, 0, 230,
                                   230, 230, 0));
    size_to_content(popup, HINT_PAD_W, HINT_PAD_H);
    // The popup is placed beside the row. If the game refuses to open it, it is removed again.
    if (game_open_popup(game_get(), popup, row, PLACE_BESIDE) != RES_OK) control_remove(popup);
}

// Closes the game's current popup when the pointer leaves the row.
void recruitment_hint_hide(Control *) { game_close_popup(game_get()); }

}  // namespace

// Takes a std::string so callers can pass str_format results directly; the helper's result is
// discarded.
void add_row(List<SystemRow> *rows, Control *icon, const char *caption, const std::string &value, int highlight) {
    (void)ui_stat_rows_add_row(rows, icon, caption, value.c_str(), highlight);
}

// The stat rows of the site; null when there are none.
Control *build_stat_rows(Site *site, const Sector *sector, bool interactive, bool animate) {
    // If the list stays empty it is freed below; otherwise the table is built from it.
    List<SystemRow> *rows = ui_stat_rows_list_create();
    if (!rows) return nullptr;
    // The template flags gate the Built, Population and Resource rows.
    const uint32_t tf = site->params.template_flags;
    const Game *g = game_get();
    auto icon = [](int type, int frame) { return image_control_create_frame(type, frame); };
    // Stays -1 unless a starbase adds its recruitment row. The count is taken just before that row
    // is added, so it equals the row's index: Built at 0 and Crew at 1 make it 2.
    int recruitment_row = -1;
    // Built and per-subtype rows appear only when interactive; population, resource and feature
    // rows appear either way.
    if (interactive) {
        // Starbases always show when they were built; other sites show it only with the buildable
        // flag.
        if (site->subtype == SITE_STARBASE || (tf & SITE_TF_BUILDABLE))
            add_row(rows, icon(IMAGE_DATE, 1), "Built", date_text(site->built));
        switch (site->subtype) {
        case SITE_STARBASE:
            add_row(rows, icon(IMAGE_CREW, 1), "Crew", str_format("%i/%i", int(site->crew), int(site->params.crew_capacity)));
            recruitment_row = int(list_count(rows));
            add_row(rows, icon(IMAGE_CREW, 1), "Crew recruitment", str_format("%i/week", int(site_crew_intake_rate(site))));
            // The starbase runs its sector's research: the sector's figure, as the sector panel shows it.
            add_row(rows, icon(IMAGE_RESEARCH, 1), "Research Rating",
                    tech_points_text(sector ? sector_total_research_rate(sector) : 0));
            break;
        case SITE_SHIPYARD:
            add_row(rows, image_control_create(IMAGE_TALLY), "Ships launched", str_format("%i", int(site->completed_items)));
            break;
        case SITE_HARVESTER: {
            add_row(rows, icon(IMAGE_CREW, 1), "Starbase crew", str_format("%i", int(sector_starbase_crew(sector))));
            // The target's rating row is added only when a target id is set and that site is found
            // in the sector.
            if (const Site *target = site->harvest_target_id ? site_find_in_sector(site, site->harvest_target_id) : nullptr)
                add_row(rows, icon(IMAGE_CREDITS, 1), "Resource Rating", str_format("%.3f", site_harvest_value(target)));
            add_row(rows, image_control_create(IMAGE_TALLY), "Total yield", str_format("$%i", int(site->completed_items)));
            break;
        }
        case SITE_TRAINING:
            add_row(rows, icon(IMAGE_COMMANDER, 1), "Cadets", str_format("%i", int(list_count(&site->officers))));
            add_row(rows, image_control_create(IMAGE_TALLY), "Officers trained", str_format("%i", int(site->completed_items)));
            break;
        default:
            // Research stations have no case of their own, so they are handled here; any other
            // subtype adds nothing.
            if (site->subtype == SITE_RESEARCH_STATION) {
                add_row(rows, icon(IMAGE_CREW, 1), "Starbase crew", str_format("%i", int(sector_starbase_crew(sector))));
                add_row(rows, icon(IMAGE_RESEARCH, 1), "Research Rating", tech_points_text(site_research_rate(site)));
            }
            break;
        }
    }
    const int32_t population = site_get_population(site);
    // Needs both the population flag and a population above zero.
    if ((tf & SITE_TF_POPULATION) && population > 0) add_row(rows, nullptr, "Population", str_format("%i", int(population)));
    if (tf & SITE_TF_RESOURCE) {
        add_row(rows, nullptr, "Resource Rating", str_format("%.3f", site_harvest_value(site)));
        // resources_max is divided by 1000 and shown with two decimals: 2500 shows as "2.50 GT".
        add_row(rows, nullptr, "Resource mass", str_format("%.2f GT", site->resources_max / 1000.0));
        // Remaining mass and projected yield are shown only for bodies with no population and a
        // nonzero maximum. A low remainder highlights its row.
        if (population <= 0 && site->resources_max > 0) {
            char text[32];
            bool low = false;
            facility_mass_remaining_text(site->resources_left, site->resources_max, text, int(sizeof text), &low);
            add_row(rows, nullptr, "Mass remaining", text, low ? 1 : 0);
            add_row(rows, nullptr, "Projected yield",
                    str_format("$%i", int(site_resource_ratio(site, site->harvest_divisor))));
        }
    }
    if (const SiteFeature *f = site->feature) {
        switch (f->kind) {
        case FEATURE_RICH_BODY: add_row(rows, nullptr, "Resource bonus", str_format("+%i%%", int(f->bonus))); break;
        case FEATURE_CREW_INTAKE: add_row(rows, nullptr, "Crew bonus", str_format("+%i/week", int(f->bonus))); break;
        case FEATURE_RESEARCH: add_row(rows, nullptr, "Research bonus", str_format("+%i%%", int(f->bonus))); break;
        case FEATURE_DISCOUNT:
            add_row(rows, nullptr, "Build costs", "-25%");
            add_row(rows, nullptr, "Build times", "-50%");
            break;
        case FEATURE_HOME_COLONY:
            // Only the UI player's own home colony shows the recruitment bonus; an owner id of 0
            // never matches.
            if (f->owner_id != 0 && f->owner_id == g->ui_player_id)
                add_row(rows, nullptr, "Crew bonus", str_format("+%i/week", int(g->setup.crew_recruitment)));
            break;
        default: break;
        }
    }
    // With no rows, the list is freed here and null is returned, so the caller must handle a null
    // table.
    if (list_count(rows) == 0) {
        list_free(rows);
        return nullptr;
    }
    Control *table = ui_stat_rows_create(rows, animate ? STAT_ROWS_ANIMATE : 0);
    // The site outlives the row: the panel that holds the table holds the site.
    if (Control *row = recruitment_row >= 0 ? ui_stat_rows_row(table, recruitment_row) : nullptr) {
        control_set_user_data(row, site, nullptr);
        // dwell_left is set along with the delay, so the first hover also waits the full 475 ms.
        row->dwell_delay = row->dwell_left = HOVER_DELAY_MS;
        row->on_dwell = recruitment_hint_show;
        row->on_hover_leave = recruitment_hint_hide;
    }
    return table;
}

// The site's description, extended with its feature's or gathered feature's text.
Control *build_description(const Site *site, bool animate) {
    std::string text;
    // A description that fails to load gives no tile at all, even if a feature text exists.
    if (site_load_description(site, &text) != RES_OK) return nullptr;
    std::string extra;
    const Game *g = game_get();
    if (const SiteFeature *f = site->feature) {
        // Variant 1 is the home colony text for the UI player's own colony; every other case uses
        // variant 0.
        const int variant = f->kind == FEATURE_HOME_COLONY && f->owner_id != 0 && f->owner_id == g->ui_player_id ? 1 : 0;
        if (feature_load_description(f->kind, variant, &extra) == RES_OK) text += "\n" + extra;
    } else if (site->gather_state >= 0) {
        if (feature_load_gather_description(site->gather_state, &extra) == RES_OK) text += "\n" + extra;
    }
    Control *tile = ui_tile_create(text.c_str(), 2, DESCRIPTION_WIDTH, 4, 230, 230, 230, animate ? 17 : 16);
    if (!tile) return nullptr;
    panel_set_border(tile, true);
    colour_fade_set(panel_border_colour(tile), 32, 32, 32);
    panel_set_background(tile, true);
    colour_fade_set(panel_background_colour(tile), 1, 1, 1);
    // A narrower tile is widened to DESCRIPTION_WIDTH, so every description tile is at least that
    // wide.
    if (tile->w < DESCRIPTION_WIDTH) control_set_size(tile, DESCRIPTION_WIDTH, tile->h);
    return tile;
}

// "Automated defenses detected" and the defenders' list; returns the new y.
int build_defenders(Control *panel, Site *site, int y) {
    Control *warning = panel_create_empty();
    if (!warning) return y;
    Control *icon = panel_add_child(warning, 0, 0, 0, 0, image_control_create(IMAGE_ENCOUNTER_MARKER));
    // The text starts 6 px past the icon, or at 0 if the icon could not be made.
    const int tx = icon ? icon->w + 6 : 0;
    Control *title = panel_add_child(warning, tx, 0, 0, 0, text_label_create_plain(1, 230, 0, 0, "Warning"));
    panel_add_child(warning, tx, bottom_of(title) + 2, 0, 0,
                    text_label_create_plain(2, 230, 0, 0, "Automated defenses detected"));
    size_to_content(warning, 0, 0);
    // The warning goes 6 px below y, and y then moves 4 px below it.
    panel_add_child(panel, BODY_LEFT, y + 6, SITE_PANEL_ID_WARNING, 0, warning);
    y = bottom_of(warning) + 4;
    List<GameObject> ships;
    feature_create_ark_defenses(site, &ships);
    Control *list = ship_list_create(&ships, DEFENDERS_WIDTH, on_defender_pick, 7);
    // The references are released whether or not the list was made, and list_reset then empties
    // the local list.
    for (GameObject *ship : ships.items) object_release(ship);   // the list holds its own
    list_reset(&ships);
    // Without a list, the returned y stays just below the warning.
    if (list) {
        panel_add_child(panel, BODY_LEFT, y, SITE_PANEL_ID_DEFENDERS, 0, list);
        control_set_user_data(list, panel, nullptr);
        y = bottom_of(list);
    }
    return y;
}

}  // namespace site_panel_parts
