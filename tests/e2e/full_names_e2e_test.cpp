// End to end: names as long as their fields take, typed through the real text entry, fit wherever
// they are drawn, and no panel is left covered, cut or silent, on the real program under a private
// X server. One road:
//  - New game: the human slot's name opens the player selection, its create row the name entry,
//    and a 63-character player name is typed; the dialog keeps its close box, details and OK on the
//    screen and its texts inside. Start begins the game under that name.
//  - The home shipyard's design list stays open while its first design is renamed to 63 characters
//    (the summary's Edit, the editor's name, Accept): the renamed row keeps its name clear of the
//    days and price columns.
//  - The pointer rests on the home sector until its hover card shows; Esc, then Tab opens a panel
//    and the card is gone from over it.
//  - The game is saved and, in this process, made the day two of a rival's ships stand at home,
//    where the starbase is short of crew and has no commander, no officer waits and a new ship of
//    the renamed design has none either, with a dozen news items. Back on the title, New game and
//    the slot's name open the player selection over the long name's record: its boxes stay on the
//    screen. The made game, loaded: the starbase's panel keeps "Inactive - 100 crew required" clear
//    of the owner's name; the news list scrolled to its end stands on a whole row; "(No commander)"
//    clicked says why nobody comes.
//  - The same game at the day's end, its battle at home found, loaded in turn: Tab opens the
//    battle's dialog, whose group boxes and their captions keep inside its map; Engage, and a click
//    on the player's own acting ship (its panel closed with Esc first) opens the panel whole on the
//    screen with the ship beside it.
//  - Where the road clicks, and what each screen holds, comes from probes: the same screens built
//    in this process over the same save folder, driven by the same keys and clicks. The window's
//    own pixels confirm that it drew what the probe laid out.
//  - Screenshots of every step are kept under build/test-output/screens/full_names/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "battle_reading.h"
#include "galaxy_road_support.h"
#include "game/alert.h"
#include "game/officer.h"
#include "game/player.h"
#include "game/records.h"
#include "game/turn.h"
#include "screen_probe.h"
#include "screens/design/design_editor.h"
#include "screens/design/design_list_panel.h"
#include "screens/design/design_summary_panel.h"
#include "screens/galaxy/encounter_dialog.h"
#include "screens/galaxy/galaxy_screen.h"
#include "screens/galaxy/sector_panel.h"
#include "screens/galaxy/sector_rows.h"
#include "screens/news/news_panel.h"
#include "screens/ships/ship_details.h"
#include "screens/sites/site_panel.h"
#include "screens/title/game_menu.h"
#include "screens/title/new_game.h"
#include "screens/title/player_select.h"
#include "screens/title/title_mode.h"
#include "screens/title/title_test_support.h"
#include "ui/scroll.h"
#include "ui/text_entry.h"
#include "ui/text_label.h"
#include "views/ship_list.h"
#include "world/sector.h"
#include "world/ship.h"
#include "world/site.h"

// The road's own names stay in a namespace of their own: the roads are compiled as one unit.
namespace full_names {

using galaxy_road::centre_of;
using galaxy_road::child;
using galaxy_road::find_control;
using galaxy_road::pixels_changed;
using galaxy_road::rect_of;
using galaxy_road::ScreenRect;
using galaxy_road::ScreenSpot;
using galaxy_road::spot_on_screen;

constexpr const char *FULL_NAMES_ROAD = "full_names";
// 63 characters each, the most the fields keep, in the font's widest capitals among the rest.
constexpr const char *LONG_PLAYER = "Wilhelmina Montgomery Worthington of the Wandering Western Wold";
constexpr const char *LONG_DESIGN = "Warhawk Heavy Monitor of the Western Wolds Home Guard Mark Nine";
constexpr int32_t SHORT_CREW = SITE_CREW_NEEDED / 2;   // the starbase's crew: short of what it needs
constexpr int NEWS_ITEMS = 12;
constexpr int KEY_TAB = 9, KEY_RETURN = 13, KEY_BACKSPACE = 8;

bool rect_ok(const ScreenRect &r) { return r.x1 > r.x0 && r.y1 > r.y0; }
bool on_screen(const ScreenRect &r) { return rect_ok(r) && r.x0 >= 0 && r.y0 >= 0 && r.x1 <= GFX_WIDTH && r.y1 <= GFX_HEIGHT; }
bool within(const ScreenRect &r, const ScreenRect &outer) {
    return rect_ok(r) && r.x0 >= outer.x0 && r.y0 >= outer.y0 && r.x1 <= outer.x1 && r.y1 <= outer.y1;
}
// Inside from side to side: a list's rows scroll up and down out of its view, never sideways.
bool across_within(const ScreenRect &r, const ScreenRect &outer) { return rect_ok(r) && r.x0 >= outer.x0 && r.x1 <= outer.x1; }
bool apart(const ScreenRect &a, const ScreenRect &b) { return a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0; }
ScreenBox box_of(const ScreenRect &r) {
    return {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, GFX_WIDTH), std::min(r.y1, GFX_HEIGHT)};
}
int area_of(const ScreenRect &r) { return std::max(0, r.x1 - r.x0) * std::max(0, r.y1 - r.y0); }
std::string text_of(const ScreenRect &r) {
    return "(" + std::to_string(r.x0) + "," + std::to_string(r.y0) + ")-(" + std::to_string(r.x1) + "," +
           std::to_string(r.y1) + ")";
}
bool same(const ScreenRect &a, const ScreenRect &b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

std::string label_text(const Control *c) {
    const TextLabel *t = text_label_of(c);
    return t && t->text ? t->text : "";
}

// Text typed as the real keyboard types it: each key a stroke of its frame, a capital with the
// Shift it was typed with.
void type_text(title_test::TitleDriver &driver, const std::string &text) {
    for (char c : text) {
        const int key = std::tolower(static_cast<unsigned char>(c));
        ui_test::key_down(key);
        input_get()->strokes.push_back({.key = key, .shift = std::isupper(static_cast<unsigned char>(c)) ? 1 : 0});
        driver.frame();
        ui_test::key_up(key);
        driver.frame();
    }
}

// A text drawn on the screen: what it says, where, and in which colour.
struct Word {
    std::string text;
    ScreenRect  at;
    galaxy_road::Rgb colour;
};

// Every text drawn now under a control: shown, not removed, its owners shown too.
void shown_words(Control *c, std::vector<Word> *out) {
    if (!c || (c->flags & CTRL_REMOVED) || !control_is_shown(c)) return;
    if (c->type == CONTROL_TEXT) {
        const std::string text = label_text(c);
        const ColourFade *fade = text_label_colour(c);
        if (!text.empty() && fade) out->push_back({text, rect_of(c), {fade->r, fade->g, fade->b}});
    }
    if (const Panel *p = panel_of(c))
        for (Control *k : p->children.items) {
            if (!k) break;
            shown_words(k, out);
        }
}
std::vector<Word> words_on_screen(Game *game) {
    std::vector<Word> out;
    for (Control *c : game->controls->items) {
        if (!c) break;
        shown_words(c, &out);
    }
    return out;
}

// The texts under `root` drawn outside `box`: from side to side only, when `across`.
std::vector<std::string> texts_outside(Control *root, const ScreenRect &box, bool across = false) {
    std::vector<Word> words;
    shown_words(root, &words);
    std::vector<std::string> out;
    for (const Word &w : words)
        if (!(across ? across_within(w.at, box) : within(w.at, box))) out.push_back(w.text + " at " + text_of(w.at));
    return out;
}
std::string joined(const std::vector<std::string> &texts) {
    std::string all;
    for (const std::string &t : texts) all += (all.empty() ? "" : "; ") + t;
    return all;
}

// ---- Player Selection ----

struct SelectPlan {
    ScreenSpot  slot0_name, create_row, name_entry;
    ScreenRect  dialog, title_bar, details, ok, list;
    std::vector<std::string> stray;   // texts drawn outside the dialog, or across its list's edges
    std::string typed;     // the entry's text after the keys
    std::string taken;     // the name the dialog took on Enter
    bool walked = false;
};

// The title in this process over the road's save folder and its player records: New game and the
// human slot's name; then, when `type`, the create row, the entry, the long name typed and Enter.
class SelectProbe : public galaxy_road::ProbeScreens {
public:
    SelectPlan walk(const std::string &save_home, bool type) {
        SelectPlan plan;
        if (!begin(save_home)) return plan;
        EXPECT_EQ(records_load(game), RES_OK);
        steps(plan, type);
        (void)records_load(game);   // the records as the folder holds them, for whoever loads them next
        end(true);
        return plan;
    }

private:
    void steps(SelectPlan &plan, bool type) {
        using title_test::TitleDriver;
        ASSERT_TRUE(enter_title("New game")) << "the title's menu";
        driver.press('n');
        driver.frames(30);
        NewGameState *setup = new_game_state(child(TitleDriver::find(TITLE_ID_MENU), GAME_MENU_SUBPANEL_ID));
        ASSERT_TRUE(setup && setup->slots && !setup->slots->items.empty()) << "'n' opens the new-game screen";
        plan.slot0_name = centre_of(child(setup->slots->items[0], NEW_GAME_NAME_BOX_ID));
        click_at(plan.slot0_name, 30);
        Control *dialog = TitleDriver::find(CONTROL_ID_PLAYER_SELECT);
        ASSERT_NE(dialog, nullptr) << "the slot's name opens the player selection";
        if (type) {
            plan.create_row = centre_of(child(child(dialog, PLAYER_SELECT_LIST_ID), PLAYER_SELECT_CREATE_ID));
            ASSERT_TRUE(spot_on_screen(plan.create_row)) << "the player selection's create row";
            click_at(plan.create_row, 20);
            Control *entry = child(dialog, PLAYER_SELECT_ENTRY_ID);
            plan.name_entry = centre_of(entry);
            ASSERT_TRUE(spot_on_screen(plan.name_entry)) << "the name entry";
            click_at(plan.name_entry, 5);
            type_text(driver, LONG_PLAYER);
            plan.typed = text_entry_get_text(entry) ? text_entry_get_text(entry) : "";
            driver.press(KEY_RETURN);
            driver.frames(60);
        }
        const PlayerSelectState *s = player_select_state(dialog);
        ASSERT_NE(s, nullptr);
        plan.taken = s->typed_name;
        plan.dialog = rect_of(dialog);
        plan.title_bar = rect_of(child(dialog, PLAYER_SELECT_TITLE_BAR_ID));
        plan.details = rect_of(child(dialog, PLAYER_SELECT_DETAILS_ID));
        plan.list = rect_of(child(dialog, PLAYER_SELECT_LIST_ID));
        plan.ok = rect_of(find_control(dialog, [](Control *c) { return title_test::caption_of(c) == "OK"; }));
        plan.stray = texts_outside(dialog, plan.dialog);
        for (const std::string &t : texts_outside(child(dialog, PLAYER_SELECT_LIST_ID), plan.list, true))
            plan.stray.push_back("in the list: " + t);
        plan.walked = true;
    }
};

// What the fixed dialog holds, wherever it stands: its boxes on the screen, its texts inside.
void expect_whole(const SelectPlan &p, const std::string &which) {
    EXPECT_TRUE(on_screen(p.dialog)) << which << ": the player selection " << text_of(p.dialog) << " on the screen";
    EXPECT_TRUE(on_screen(p.title_bar)) << which << ": its title bar with the close box " << text_of(p.title_bar);
    EXPECT_TRUE(on_screen(p.details)) << which << ": its details " << text_of(p.details);
    EXPECT_TRUE(on_screen(p.ok)) << which << ": its OK " << text_of(p.ok);
    EXPECT_TRUE(apart(p.list, p.details)) << which << ": the list " << text_of(p.list) << " and the details "
                                          << text_of(p.details);
    EXPECT_TRUE(p.stray.empty()) << which << ": texts run past their boxes: " << joined(p.stray);
}

// ---- The first game: the renamed design, the hover card and Tab ----

struct FirstGamePlan {
    ScreenSpot  home, yard_icon, build, design_row, edit, name, accept;
    std::string old_name, typed;
    int         backspaces = 0;
    int         escapes = 0;                // Escapes that close every panel after the rename
    ScreenRect  site_panel, list, name_label;   // after the rename
    std::vector<ScreenRect> columns;        // the renamed row's days and price, icons and figures
    bool        rows_clear = true;          // every row's name clear of its own columns
    std::string renamed;                    // the first design's name after Accept
    ScreenRect  hover_card, tab_panel;
    bool        hover_gone = false;         // after Esc and Tab
    bool        walked = false;
};

class FirstGameProbe : public galaxy_road::ProbeScreens {
public:
    FirstGamePlan walk(const std::string &save_home, const std::string &save, const galaxy_road::SectorSpot &home) {
        FirstGamePlan plan;
        on_star_map(save_home, save, [&] {
            rename(plan, home);
            if (!::testing::Test::HasFatalFailure()) hover_and_tab(plan);
        });
        return plan;
    }

private:
    void rename(FirstGamePlan &plan, const galaxy_road::SectorSpot &home) {
        Sector *sector = sector_of(game_find_object(game, home.id));
        ASSERT_NE(sector, nullptr);
        Site *yard = sector_find_site_of_kind(sector, SITE_SHIPYARD);
        ASSERT_NE(yard, nullptr) << "the home shipyard";
        plan.home = {home.x, home.y};
        ui_test::mouse_at(home.x, home.y);
        driver.frames(10);
        click_at(plan.home);
        Control *sector_panel = galaxy_object_panel_find(GALAXY_PANEL_SECTOR);
        plan.yard_icon = centre_of(find_control(child(sector_panel, SECTOR_PANEL_SITE_ICONS), [&](Control *c) {
            const auto *id = static_cast<const uint64_t *>(c->user_data);
            return c->on_click && id && *id == yard->id;
        }));
        ASSERT_TRUE(spot_on_screen(plan.yard_icon)) << "the shipyard's icon";
        click_at(plan.yard_icon);
        Control *site_panel = galaxy_object_panel_find(GALAXY_PANEL_SITE);
        ASSERT_EQ(site_panel_site(site_panel), yard);
        plan.build = centre_of(galaxy_road::live_button(child(site_panel, SITE_PANEL_ID_BUTTONS), "Build"));
        ASSERT_TRUE(spot_on_screen(plan.build)) << "the shipyard's Build";
        click_at(plan.build);
        DesignListState *designs = design_list_state(child(site_panel, SITE_PANEL_ID_DESIGN_LIST));
        ASSERT_TRUE(designs && list_count(&designs->designs) > 0) << "Build opens the design list";
        GameObject *design = list_get(&designs->designs, 0);
        plan.old_name = object_get_name(design);
        plan.design_row = centre_of(list_get(&designs->rows, 0));
        click_at(plan.design_row);
        Control *summary = galaxy_object_panel_find(GALAXY_PANEL_DESIGN_SUMMARY);
        Control *edit = child(child(summary, DESIGN_PANEL_ID_BUTTONS), DESIGN_PANEL_ID_EDIT);
        ASSERT_TRUE(edit && control_is_enabled(edit)) << "the summary's Edit";
        plan.edit = centre_of(edit);
        click_at(plan.edit, 90);
        Control *configure = galaxy_object_panel_find(GALAXY_PANEL_CONFIGURE);
        Control *entry = child(configure, DESIGN_ID_NAME);
        ASSERT_NE(entry, nullptr) << "Edit opens the editor with its name";
        plan.name = centre_of(entry);
        click_at(plan.name, 10);
        plan.backspaces = int(plan.old_name.size()) + 2;
        for (int i = 0; i < plan.backspaces; ++i) driver.press(KEY_BACKSPACE);
        type_text(driver, LONG_DESIGN);
        plan.typed = text_entry_get_text(entry) ? text_entry_get_text(entry) : "";
        driver.press(KEY_RETURN);
        driver.frames(20);
        plan.accept = centre_of(child(child(configure, DESIGN_ID_BUTTONS), DESIGN_ID_ACCEPT));
        ASSERT_TRUE(spot_on_screen(plan.accept)) << "the editor's Accept";
        click_at(plan.accept, 90);
        driver.press(27);   // the summary goes; the list stays
        driver.frames(40);

        site_panel = galaxy_object_panel_find(GALAXY_PANEL_SITE);
        Control *list = child(site_panel, SITE_PANEL_ID_DESIGN_LIST);
        designs = design_list_state(list);
        ASSERT_TRUE(designs && list_count(&designs->rows) > 0 && control_is_shown(list)) << "the design list stays open";
        ASSERT_EQ(galaxy_object_panel_find(GALAXY_PANEL_DESIGN_SUMMARY), nullptr) << "Escape closes the summary";
        plan.renamed = object_get_name(list_get(&designs->designs, 0));
        plan.site_panel = rect_of(site_panel);
        plan.list = rect_of(list);
        for (int32_t i = 0; i < list_count(&designs->designs) && i < list_count(&designs->rows); ++i) {
            Control *row = list_get(&designs->rows, i);
            const ScreenRect name = rect_of(child(row, DESIGN_ROW_ID_NAME));
            for (int id : {DESIGN_ROW_ID_DAYS_ICON, DESIGN_ROW_ID_DAYS, DESIGN_ROW_ID_COST_ICON, DESIGN_ROW_ID_COST}) {
                const ScreenRect column = rect_of(child(row, id));
                if (!rect_ok(column)) continue;
                plan.rows_clear = plan.rows_clear && apart(name, column) && across_within(column, plan.list);
                if (i == 0) plan.columns.push_back(column);
            }
            plan.rows_clear = plan.rows_clear && across_within(name, plan.list);
            if (i == 0) plan.name_label = name;
        }
        // Esc until no object panel is left.
        for (plan.escapes = 0; plan.escapes < 6 && galaxy_screen()->panel_top >= 0; ++plan.escapes) {
            driver.press(27);
            driver.frames(40);
        }
    }

    // The pointer rests on the home sector until its hover card shows; Esc, then Tab.
    void hover_and_tab(FirstGamePlan &plan) {
        ui_test::mouse_at(plan.home.x + 30, plan.home.y + 30);
        driver.frames(5);
        ui_test::mouse_at(plan.home.x, plan.home.y);
        const auto card_shown = [] {
            const Control *card = galaxy_screen()->hover_panel;
            return card && !(card->flags & CTRL_REMOVED) && control_is_shown(card) && !panel_is_resizing(card);
        };
        ASSERT_TRUE(driver.run_frames_until(card_shown, 300)) << "the home sector's hover card";
        driver.frames(30);
        plan.hover_card = rect_of(galaxy_screen()->hover_panel);
        driver.press(27);
        driver.frames(10);
        driver.press(KEY_TAB);
        driver.frames(60);
        plan.tab_panel = rect_of(galaxy_object_panel_top());
        plan.hover_gone = !card_shown();
        plan.walked = true;
        driver.press(27);
        driver.frames(30);
    }
};

// ---- The game the second part plays ----

// What the save was made to hold.
struct NamesGame {
    bool        made = false;
    uint64_t    bare_ship = 0;
    std::string player, design;
};

// The first game as the road saved it, with: the home starbase short of crew and without its
// commander, no officer waiting there, the first ship's commander gone too, a new ship of the first
// design without one, two ships of the first rival at home and a dozen news items; saved at `to`.
// The same game at the day's end, its battle at home found as the end finds it, is saved at
// `battle`; there the player's ships stand mid-field, as they do once they have closed in, so that
// the battle's view has room to follow them every way.
class NamesGameMaker : public ModelGame {
public:
    void TestBody() override {}
    NamesGame make(const std::string &from, const std::string &to, const std::string &battle) {
        NamesGame out;
        SetUp();
        if (game_load_file(game, from.c_str(), 0) == RES_OK && game->ui_player) build(to, battle, &out);
        TearDown();
        return out;
    }

private:
    void build(const std::string &to, const std::string &battle, NamesGame *out) {
        Player *ui = game->ui_player;
        Sector *home = galaxy_road::home_sector_of(ui);
        Site *base = home ? sector_find_site_of_kind(home, SITE_STARBASE) : nullptr;
        if (!base) return;
        std::vector<Officer *> gone;
        if (base->commander) {
            gone.push_back(base->commander);
            officer_retain(base->commander);
            site_set_pilot(base, nullptr);
        }
        for (Officer *o : std::vector<Officer *>(base->officers.items.begin(), base->officers.items.end())) {
            if (!o) break;
            officer_retain(o);
            gone.push_back(o);
            site_remove_officer(base, o->id);
        }
        for (GameObject *o : std::vector<GameObject *>(ui->objects.items.begin(), ui->objects.items.end())) {
            Ship *ship = ship_of(o);
            if (!ship || ship->sector_id != home->id || !ship->pilot) continue;
            officer_retain(ship->pilot);
            gone.push_back(ship->pilot);
            ship_set_pilot(ship, nullptr);
        }
        for (Officer *o : gone) {
            player_remove_officer(ui, o->id);
            officer_release(o);
        }
        base->crew = SHORT_CREW;
        for (Site *site : home->sites.items) {   // the sector's sites learn that the starbase cannot man them
            if (!site) break;
            site_refresh_crew_short(site);
        }
        Ship *bare = ship_of(player_build_ship_from_design(ui, 0));
        if (!bare) return;
        player_commission_ship(ui, bare, nullptr, home);
        out->bare_ship = bare->id;
        Player *rival = nullptr;
        for (int32_t i = 0; i < game_player_count(game) && !rival; ++i) {
            Player *p = game_get_player_at(game, i);
            if (p && p->kind == PLAYER_KIND_COMPUTER && p->id != game->ui_player_id && p->id != game->sol_player_id &&
                p->id != game->combat_ai_player_id)
                rival = p;
        }
        if (!rival) return;
        if (galaxy_road::station_rival_ships(game, rival, home, 2) < 2) return;
        for (int i = 0; i < NEWS_ITEMS; ++i)
            game_add_alert(game, alert_post_sector_notice(ui->id, 0, "%s", i % 2 ? "A short report"
                                                                                : "A report long enough to take a second line of the news list"));
        player_update_totals(ui);
        out->player = ui->name;
        out->design = object_get_name(player_get_design_at(ui, 0));
        if (game_save(game, to.c_str(), "Full names", 0, nullptr) != RES_OK) return;
        game_generate_encounters(game);
        Encounter *enc = game_encounter_count(game) == 1 ? game_encounter_at(game, 0) : nullptr;
        if (!enc || !encounter_has_side(enc, ui->id)) return;
        int placed = 0;
        for (GameObject *o : enc->objects->items) {
            if (!o) break;
            if (o->kind == OBJECT_SHIP && o->owner_id == ui->id)
                encounter_place_object(enc, enc->field_w / 2 - 100 * placed++, o->id, enc->field_h / 2, 315, true);
        }
        out->made = placed > 0 && game_save(game, battle.c_str(), "Full names, the battle", 0, nullptr) == RES_OK;
    }
};

// ---- The second part: the starbase, the news, "(No commander)", the battle's dialog ----

struct SecondGamePlan {
    ScreenSpot  home, starbase_icon;
    int         starbase_escapes = 0;
    ScreenRect  site_panel, owner, status;
    std::string status_text;

    ScreenSpot  news_near, news_far;
    int         news_clicks = 0;        // on the far arrow, after one on the near
    ScreenRect  news_list;
    bool        top_row_whole = false;

    ScreenSpot  ship_row, commander;
    std::vector<Word> reason;          // the words that came on the click
    int         ship_escapes = 0;

    ScreenRect  dialog, map;
    std::vector<ScreenRect> groups, captions;   // the group boxes; every text and row block of the map
    bool        rows_laid = false;               // every group has its Mass and Power rows
    bool        walked = false;
};

class SecondGameProbe : public galaxy_road::ProbeScreens {
public:
    SecondGamePlan walk(const std::string &save_home, const std::string &save, const std::string &battle,
                        uint64_t bare_ship) {
        SecondGamePlan plan;
        on_star_map(save_home, save, [&] {
            starbase(plan);
            if (!::testing::Test::HasFatalFailure()) news(plan);
            if (!::testing::Test::HasFatalFailure()) no_commander(plan, bare_ship);
        });
        if (!::testing::Test::HasFatalFailure()) on_star_map(save_home, battle, [&] { battle_dialog(plan); });
        return plan;
    }

private:
    int close_panels() {
        int escapes = 0;
        for (; escapes < 6 && galaxy_screen()->panel_top >= 0; ++escapes) {
            driver.press(27);
            driver.frames(40);
        }
        return escapes;
    }

    void starbase(SecondGamePlan &plan) {
        Sector *home = galaxy_road::home_sector_of(game->ui_player);
        ASSERT_NE(home, nullptr);
        Site *base = sector_find_site_of_kind(home, SITE_STARBASE);
        ASSERT_NE(base, nullptr);
        plan.home = galaxy_road::spot_of(home, galaxy_current_map());
        ui_test::mouse_at(plan.home.x, plan.home.y);
        driver.frames(10);
        click_at(plan.home);
        Control *sector_panel = galaxy_object_panel_find(GALAXY_PANEL_SECTOR);
        ASSERT_NE(sector_panel, nullptr) << "a click on home opens its panel";
        plan.starbase_icon = centre_of(find_control(child(sector_panel, SECTOR_PANEL_SITE_ICONS), [&](Control *c) {
            const auto *id = static_cast<const uint64_t *>(c->user_data);
            return c->on_click && id && *id == base->id;
        }));
        ASSERT_TRUE(spot_on_screen(plan.starbase_icon)) << "the starbase's icon";
        click_at(plan.starbase_icon, 90);
        Control *site_panel = galaxy_object_panel_find(GALAXY_PANEL_SITE);
        ASSERT_EQ(site_panel_site(site_panel), base);
        plan.site_panel = rect_of(site_panel);
        plan.owner = rect_of(child(site_panel, SITE_PANEL_ID_OWNER));
        plan.status = rect_of(child(site_panel, SITE_PANEL_ID_STATUS));
        plan.status_text = title_test::texts_of(child(site_panel, SITE_PANEL_ID_STATUS));
        plan.starbase_escapes = close_panels();
    }

    void news(SecondGamePlan &plan) {
        driver.press('6');
        driver.frames(40);
        Control *panel = galaxy_screen()->side_panels[GALAXY_LIST_NEWS];
        Control *list = child(panel, NEWS_ID_LIST);
        ASSERT_TRUE(list && news_panel_state(panel)) << "'6' opens the news list";
        plan.news_list = rect_of(list);
        // The list opens at its end: one row up, then down again to the end.
        plan.news_near = centre_of(child(child(panel, NEWS_ID_SCROLL), SCROLL_NEAR_ARROW_ID));
        plan.news_far = centre_of(child(child(panel, NEWS_ID_SCROLL), SCROLL_FAR_ARROW_ID));
        ASSERT_TRUE(spot_on_screen(plan.news_near) && spot_on_screen(plan.news_far)) << "the news list scrolls";
        const int end = panel_of(list)->scroll_y;
        click_at(plan.news_near, 20);
        EXPECT_LT(panel_of(list)->scroll_y, end) << "the near arrow scrolls up";
        int last = -1;
        for (plan.news_clicks = 0; plan.news_clicks < 40 && panel_of(list)->scroll_y != last; ++plan.news_clicks) {
            last = panel_of(list)->scroll_y;
            click_at(plan.news_far, 20);
        }
        const int offset = panel_of(list)->scroll_y;
        EXPECT_EQ(offset, end) << "the far arrow scrolls back to the end";
        for (Control *row : news_panel_state(panel)->rows) plan.top_row_whole = plan.top_row_whole || row->y == offset;
        driver.press('6');
        driver.frames(40);
    }

    void no_commander(SecondGamePlan &plan, uint64_t bare_id) {
        Ship *bare = ship_of(game_find_object(game, bare_id));
        ASSERT_NE(bare, nullptr);
        click_at(plan.home);
        ShipListState *rows = ship_list_state(sector_panel_ship_list(galaxy_object_panel_find(GALAXY_PANEL_SECTOR)));
        ASSERT_NE(rows, nullptr) << "a click on home opens its panel";
        for (size_t i = 0; i < rows->ships.items.size(); ++i)
            if (rows->ships.items[i] == bare) plan.ship_row = centre_of(rows->rows.items[i]);
        ASSERT_TRUE(spot_on_screen(plan.ship_row)) << "the new ship's row";
        click_at(plan.ship_row, 90);
        Control *panel = galaxy_object_panel_find(GALAXY_PANEL_SHIP);
        ASSERT_EQ(ship_details_ship(panel), bare) << "the row opens the ship's panel";
        int32_t x = 0, y = 0, w = 0, h = 0;
        ship_details_get_commander_rect(panel, &x, &y, &w, &h);
        plan.commander = {x + w / 2, y + h / 2};
        const auto before = words_on_screen(game);
        click_at(plan.commander, 120);
        for (const auto &w : words_on_screen(game))
            if (std::none_of(before.begin(), before.end(),
                             [&](const Word &b) { return b.text == w.text && same(b.at, w.at); }))
                plan.reason.push_back(w);
        ui_test::mouse_at(1010, 50);   // the pointer leaves the row, as the road's does
        driver.frames(20);
        plan.ship_escapes = close_panels();
    }

    void battle_dialog(SecondGamePlan &plan) {
        driver.press(KEY_TAB);
        driver.frames(120);
        Control *dialog = galaxy_object_panel_find(GALAXY_PANEL_ENCOUNTER);
        ASSERT_NE(dialog, nullptr) << "Tab opens the battle's dialog";
        plan.dialog = rect_of(dialog);
        Control *map = child(dialog, ENCOUNTER_DIALOG_MAP);
        BattleMapState *state = battle_map_state(map);
        ASSERT_NE(state, nullptr) << "the dialog's battle map";
        plan.map = rect_of(map);
        plan.rows_laid = !state->groups.empty();
        for (const BattleMapGroup &g : state->groups) {
            plan.groups.push_back(rect_of(g.box));
            plan.rows_laid = plan.rows_laid && g.rows && title_test::texts_of(g.rows).find("Mass") != std::string::npos &&
                             title_test::texts_of(g.rows).find("Power") != std::string::npos;
        }
        for (Control *c : panel_of(map)->children.items) {
            if (!c) break;
            if (c->type == CONTROL_TEXT || (panel_of(c) && !title_test::texts_of(c).empty())) plan.captions.push_back(rect_of(c));
        }
        plan.walked = true;
    }
};

class FullNamesEndToEnd : public galaxy_road::Road {
protected:
    FullNamesEndToEnd() : Road(FULL_NAMES_ROAD) {}
    // Escape `times` times, the screen let come to rest after each.
    static void escape(GameWindow &game, int times) {
        for (int i = 0; i < times; ++i) {
            game.key("Escape");
            galaxy_road::rested(game);
        }
    }
    // Until one of the player's ships acts with its panel open beside it, where it stands. The
    // computer players' ships act first while theirs is the turn; a player who sees no panel of
    // theirs for half a minute presses Space (the acting ship selected, its panel opened when it is
    // theirs).
    static bool own_ship_acts(GameWindow &game, const galaxy_road::Colours &colours, int *sx, int *sy) {
        auto asked = std::chrono::steady_clock::now();
        const auto deadline = asked + std::chrono::minutes(5);
        while (std::chrono::steady_clock::now() < deadline) {
            const DecodedPng png = game.look();
            const galaxy_road::Box panel = galaxy_road::status_panel(png);
            if (panel.ok() && galaxy_road::acting_ship(png, colours.own, panel, sx, sy)) return true;
            if (std::chrono::steady_clock::now() - asked > std::chrono::seconds(30)) {
                game.key("space");
                asked = std::chrono::steady_clock::now();
            }
            GameWindow::pause(150);
        }
        return false;
    }
    // Types through xdotool's own typing, as a quick typist: Shift and all.
    void type_quickly(GameWindow &game, const std::string &text) {
        (void)display.tool({"xdotool", "windowfocus", "--sync", game.window()});
        (void)display.tool({"xdotool", "type", "--delay", "30", text});
    }
};

TEST_F(FullNamesEndToEnd, LongNamesFitEveryBoxAndNoPanelIsLeftCoveredCutOrSilent) {
    const std::string save_home = dir + "/save";
    const std::string first = first_save(save_home, 0);   // no automatic passing: 000.sav
    const std::string second = save_home + "/Astrovane/001.sav", prepared = save_home + "/Astrovane/002.sav";
    const std::string battle = save_home + "/Astrovane/003.sav";
    const ScreenBox map = galaxy_road::STAR_MAP;

    // ---- Player Selection with the long name ----
    const SelectPlan select = SelectProbe().walk(save_home, true);
    ASSERT_TRUE(select.walked) << "the probe walked the player selection";
    EXPECT_EQ(select.taken, select.typed) << "Enter takes the name typed";
    EXPECT_EQ(select.typed.substr(0, 10), std::string(LONG_PLAYER).substr(0, 10)) << "the typed name's beginning kept";
    expect_whole(select, "the name typed");
    const galaxy_road::ScreenProbe::MenuSpots menu = galaxy_road::ScreenProbe().galaxy_menu(save_home);
    ASSERT_TRUE(menu.save_game.ok() && menu.save.ok() && menu.main_menu.ok());

    GameWindow game(display, dir, save_home);
    start(game, "full_names.log");
    game.step(FULL_NAMES_ROAD, "the player selection with a 63-character name");
    const DecodedPng setup = open_new_game(game);
    game.click(select.slot0_name.x, select.slot0_name.y);
    game.changed(setup, galaxy_road::TITLE_CENTRE, 5000, "the player selection");
    game.click_for(select.create_row.x, select.create_row.y, "the name entry", galaxy_road::TITLE_CENTRE, 200);
    const ScreenBox entry{select.name_entry.x - 150, select.name_entry.y - 14, select.name_entry.x + 150, select.name_entry.y + 14};
    game.click_for(select.name_entry.x, select.name_entry.y, "the name entry's edit begun", entry, 5);
    type_quickly(game, LONG_PLAYER);
    const DecodedPng typed = game.resting(WHOLE_SCREEN, 100);
    game.keep_look(FULL_NAMES_ROAD, "01_player_name_typed");
    game.key("Return");
    const DecodedPng named = game.changed(typed, WHOLE_SCREEN, 50, "the name taken");
    game.shot(FULL_NAMES_ROAD, "02_player_selection_long_name");
    // The window drew the dialog where the probe laid it: its OK and its details over the setup screen.
    EXPECT_GT(pixels_changed(setup, named, box_of(select.ok)), area_of(select.ok) / 4) << "OK drawn at " << text_of(select.ok);
    EXPECT_GT(pixels_changed(setup, named, box_of(select.details)), 100) << "the details drawn at " << text_of(select.details);
    game.key("Return");   // "OK"
    game.changed(named, galaxy_road::TITLE_CENTRE, 2000, "the player selection closed");
    start_game(game);
    game.shot(FULL_NAMES_ROAD, "03_galaxy");
    ASSERT_TRUE(galaxy_road::save_from_menu(game, menu, first)) << game.log();
    galaxy_road::SaveProbe look_probe;
    const galaxy_road::GalaxyLook look = look_probe.look(first);
    ASSERT_TRUE(look.loaded && look.home()) << "the new game's home on the first screen";
    EXPECT_EQ(look.ui_name, select.taken) << "the game began under the name typed";

    // ---- The design renamed while the shipyard's list is open; the hover card and Tab ----
    const FirstGamePlan plan1 = FirstGameProbe().walk(save_home, first, *look.home());
    ASSERT_TRUE(plan1.walked) << "the probe walked the rename, the hover card and Tab";
    EXPECT_EQ(plan1.renamed, plan1.typed) << "Accept keeps the name typed";
    EXPECT_EQ(plan1.typed.substr(0, 10), std::string(LONG_DESIGN).substr(0, 10));
    EXPECT_TRUE(plan1.rows_clear) << "every design row's name clear of its days and price, inside the list";
    for (const ScreenRect &c : plan1.columns)
        EXPECT_TRUE(apart(plan1.name_label, c)) << "the renamed row's name " << text_of(plan1.name_label) << " over a column " << text_of(c);
    EXPECT_TRUE(on_screen(plan1.site_panel)) << "the shipyard's panel " << text_of(plan1.site_panel);
    EXPECT_TRUE(within(plan1.list, plan1.site_panel)) << "the list " << text_of(plan1.list) << " inside its panel";
    EXPECT_TRUE(plan1.hover_gone) << "the hover card goes when Tab opens a panel";

    game.step(FULL_NAMES_ROAD, "the first design renamed while the list is open");
    game.click_for(plan1.home.x, plan1.home.y, "the home sector's panel", map, 2000);
    game.click_for(plan1.yard_icon.x, plan1.yard_icon.y, "the shipyard's panel", map, 2000);
    game.click_for(plan1.build.x, plan1.build.y, "the design list", map, 500);
    const DecodedPng listed = game.shot(FULL_NAMES_ROAD, "04_design_list");
    game.click_for(plan1.design_row.x, plan1.design_row.y, "the design's summary", map, 2000);
    game.click_for(plan1.edit.x, plan1.edit.y, "the editor", map, 3000);
    const ScreenBox name_box{plan1.name.x - 100, plan1.name.y - 12, plan1.name.x + 100, plan1.name.y + 12};
    game.click_for(plan1.name.x, plan1.name.y, "the name's edit begun", name_box, 5);
    for (int i = 0; i < plan1.backspaces; ++i) game.key("BackSpace");
    type_quickly(game, LONG_DESIGN);
    game.key("Return");
    const DecodedPng edited = galaxy_road::rested(game);
    game.keep_look(FULL_NAMES_ROAD, "05_design_name_typed");
    game.click(plan1.accept.x, plan1.accept.y);
    const DecodedPng accepted = game.changed(edited, map, 3000, "the editor gone, the list and the summary back");
    game.key("Escape");
    game.changed(accepted, map, 3000, "the summary closed, the list left");
    const DecodedPng renamed = game.shot(FULL_NAMES_ROAD, "06_design_list_renamed");
    EXPECT_GT(pixels_changed(listed, renamed, box_of(plan1.name_label)), 30)
        << "the renamed row's name drawn at " << text_of(plan1.name_label);
    escape(game, plan1.escapes);

    game.step(FULL_NAMES_ROAD, "the hover card, Esc and Tab");
    game.move(plan1.home.x + 30, plan1.home.y + 30);
    const DecodedPng bare_map = game.resting(map, 200);
    game.move(plan1.home.x, plan1.home.y);
    const ScreenBox card = box_of(plan1.hover_card);
    game.changed(bare_map, card, area_of(plan1.hover_card) / 20, "the hover card", 60);
    const DecodedPng hovered = game.shot(FULL_NAMES_ROAD, "07_hover_card");
    game.key("Escape");
    game.key("Tab");
    const DecodedPng tabbed = game.changed(hovered, box_of(plan1.tab_panel), 2000, "the panel Tab opens");
    game.shot(FULL_NAMES_ROAD, "08_tab_panel_without_hover_card");
    // A card left on top keeps every pixel of its box; the panel under it differs in a fifth of them.
    EXPECT_GT(pixels_changed(hovered, tabbed, card), area_of(plan1.hover_card) / 10)
        << "the hover card " << text_of(plan1.hover_card) << " gone from over the panel";
    escape(game, 1);

    const galaxy_road::ScreenProbe::MenuSpots again = galaxy_road::ScreenProbe().galaxy_menu(save_home);
    ASSERT_TRUE(again.save_game.ok() && again.save.ok());
    ASSERT_TRUE(galaxy_road::save_from_menu(game, again, second)) << game.log();

    // ---- The prepared game: the starbase, the news, "(No commander)", the battle ----
    const NamesGame made = NamesGameMaker().make(second, prepared, battle);
    ASSERT_TRUE(made.made) << "the prepared game, and its battle";
    EXPECT_EQ(made.player, select.taken) << "the name the road typed, kept in the save";
    EXPECT_EQ(made.design, plan1.renamed) << "the design's name the road typed, kept in the save";
    const SecondGamePlan plan2 = SecondGameProbe().walk(save_home, prepared, battle, made.bare_ship);
    const SelectPlan again_select = SelectProbe().walk(save_home, false);
    ASSERT_TRUE(again_select.walked) << "the probe opened the player selection again";
    expect_whole(again_select, "opened with the long name's record");
    ASSERT_TRUE(plan2.walked) << "the probe walked the starbase, the news, the commander row and the dialog";
    EXPECT_NE(plan2.status_text.find("crew required"), std::string::npos) << plan2.status_text;
    EXPECT_TRUE(on_screen(plan2.site_panel)) << "the starbase's panel " << text_of(plan2.site_panel);
    EXPECT_TRUE(within(plan2.owner, plan2.site_panel) && within(plan2.status, plan2.site_panel))
        << "the owner " << text_of(plan2.owner) << " and the status " << text_of(plan2.status) << " inside " << text_of(plan2.site_panel);
    EXPECT_TRUE(apart(plan2.owner, plan2.status)) << "\"" << plan2.status_text << "\" " << text_of(plan2.status)
                                                  << " over the owner's name " << text_of(plan2.owner);
    EXPECT_TRUE(plan2.top_row_whole) << "the news list at its end stands on a whole row";
    std::string reason;
    for (const Word &w : plan2.reason) reason += (reason.empty() ? "" : " / ") + w.text;
    EXPECT_FALSE(plan2.reason.empty()) << "words say why no commander comes";
    EXPECT_TRUE(on_screen(plan2.dialog)) << "the battle's dialog " << text_of(plan2.dialog);
    EXPECT_TRUE(plan2.rows_laid) << "each group's Mass and Power";
    for (const ScreenRect &g : plan2.groups) EXPECT_TRUE(within(g, plan2.map)) << "a group box " << text_of(g) << " inside the map " << text_of(plan2.map);
    for (const ScreenRect &c : plan2.captions) EXPECT_TRUE(within(c, plan2.map)) << "a caption " << text_of(c) << " inside the map " << text_of(plan2.map);
    const galaxy_road::ScreenProbe::LoadSpots load = galaxy_road::ScreenProbe().title_load(save_home, prepared);
    ASSERT_EQ(load.row_path, prepared);
    ASSERT_TRUE(load.row.ok() && load.load.ok() && load.yes.ok());
    const galaxy_road::ScreenProbe::LoadSpots load_battle = galaxy_road::ScreenProbe().title_load(save_home, battle);
    ASSERT_EQ(load_battle.row_path, battle);
    ASSERT_TRUE(load_battle.row.ok() && load_battle.load.ok() && load_battle.yes.ok());
    const galaxy_road::Colours colours = galaxy_road::ColourProbe().read(prepared);

    ASSERT_TRUE(galaxy_road::main_menu_to_title(game, menu, "09_leave_for_the_prepared_game")) << game.log();
    game.step(FULL_NAMES_ROAD, "the player selection opened with the long name's record");
    const DecodedPng setup_again = open_new_game(game);
    game.click(again_select.slot0_name.x, again_select.slot0_name.y);
    const DecodedPng select_again = game.shot_when_changed(FULL_NAMES_ROAD, "10_player_selection_with_the_record",
                                                           setup_again, galaxy_road::TITLE_CENTRE, 5000,
                                                           "the player selection");
    EXPECT_GT(pixels_changed(setup_again, select_again, box_of(again_select.ok)), area_of(again_select.ok) / 4)
        << "OK drawn at " << text_of(again_select.ok);
    game.key("Escape");   // the dialog goes
    galaxy_road::rested(game, WHOLE_SCREEN, 200);
    game.key("Escape");   // and the new-game screen
    ASSERT_TRUE(galaxy_road::load_from_title(game, load, "the prepared game")) << game.log();

    game.step(FULL_NAMES_ROAD, "the starbase's panel");
    const DecodedPng star_map = game.resting(map, 200);
    game.click_for(plan2.home.x, plan2.home.y, "the home sector's panel", map, 2000);
    game.click(plan2.starbase_icon.x, plan2.starbase_icon.y);
    game.move(1010, 50);
    const DecodedPng base_panel = game.shot_when_changed(FULL_NAMES_ROAD, "11_starbase_panel", star_map,
                                                         box_of(plan2.site_panel), area_of(plan2.site_panel) / 20,
                                                         "the starbase's panel", 60);
    EXPECT_GT(pixels_changed(star_map, base_panel, box_of(plan2.status)), 20) << "the status drawn at " << text_of(plan2.status);
    EXPECT_GT(pixels_changed(star_map, base_panel, box_of(plan2.owner)), 20) << "the owner drawn at " << text_of(plan2.owner);
    escape(game, plan2.starbase_escapes);

    game.step(FULL_NAMES_ROAD, "the news list at its end");
    const DecodedPng no_news = galaxy_road::rested(game);
    game.key("6");
    game.changed(no_news, box_of(plan2.news_list), 500, "the news list");
    game.click(plan2.news_near.x, plan2.news_near.y);
    const DecodedPng news = galaxy_road::rested(game, box_of(plan2.news_list), 20);
    for (int i = 0; i < plan2.news_clicks; ++i) {
        game.click(plan2.news_far.x, plan2.news_far.y);
        galaxy_road::rested(game, box_of(plan2.news_list), 20);
    }
    game.move(1010, 50);
    const DecodedPng news_end = game.shot(FULL_NAMES_ROAD, "12_news_list_at_its_end");
    EXPECT_GT(pixels_changed(news, news_end, box_of(plan2.news_list)), 200) << "the list moved back to its end";
    game.key("6");
    galaxy_road::rested(game);

    game.step(FULL_NAMES_ROAD, "\"(No commander)\" with no officer free");
    game.click_for(plan2.home.x, plan2.home.y, "the home sector's panel", map, 2000);
    game.click_for(plan2.ship_row.x, plan2.ship_row.y, "the new ship's panel", map, 2000);
    game.move(1010, 50);
    const DecodedPng ship_panel = game.resting(map, 200);
    game.click(plan2.commander.x, plan2.commander.y);
    const DecodedPng refused = galaxy_road::rested(game);
    game.keep_look(FULL_NAMES_ROAD, "13_no_commander_says_why");
    // The words' own colour where the probe found them, beyond what the panel showed there before.
    for (const Word &w : plan2.reason) {
        const galaxy_road::Box at{w.at.x0, w.at.y0, w.at.x1 - 1, w.at.y1 - 1};
        EXPECT_GT(galaxy_road::coloured_in(refused, at, w.colour, 40) - galaxy_road::coloured_in(ship_panel, at, w.colour, 40),
                  int(w.text.size()) * 3)
            << "\"" << w.text << "\" drawn at " << text_of(w.at);
    }
    std::cout << "the commander row's words: " << reason << "\n";
    game.move(1010, 50);
    escape(game, plan2.ship_escapes);

    ASSERT_TRUE(galaxy_road::main_menu_to_title(game, menu, "14_leave_for_the_battle")) << game.log();
    ASSERT_TRUE(galaxy_road::load_from_title(game, load_battle, "the day's end with the battle at home")) << game.log();
    game.step(FULL_NAMES_ROAD, "the battle's dialog");
    const DecodedPng before_dialog = galaxy_road::rested(game, map, 200);
    game.key("Tab");
    const DecodedPng dialog = game.shot_when_changed(FULL_NAMES_ROAD, "15_battle_dialog", before_dialog, box_of(plan2.dialog),
                                                     area_of(plan2.dialog) / 20, "the battle's dialog", 60);
    for (const ScreenRect &g : plan2.groups)
        EXPECT_GT(pixels_changed(before_dialog, dialog, box_of(g)), area_of(g) / 4) << "a group box drawn at " << text_of(g);

    game.step(FULL_NAMES_ROAD, "the battle: the player's acting ship clicked");
    const int battles = GameWindow::occurrences(game.log(), "Application mode is now 0");
    game.key("e");
    ASSERT_TRUE(game.expect_log("Application mode is now 0", 300, battles + 1)) << game.log();
    game.move(1010, 40);
    int sx = 0, sy = 0;
    ASSERT_TRUE(own_ship_acts(game, colours, &sx, &sy)) << "the player's ship acts";
    DecodedPng acting = game.look();
    game.settle(acting, WHOLE_SCREEN, 200);   // the panel has grown in, the view come to rest
    const galaxy_road::Box first_panel = galaxy_road::status_panel(acting);
    ASSERT_TRUE(first_panel.ok() && galaxy_road::acting_ship(acting, colours.own, first_panel, &sx, &sy));
    game.shot(FULL_NAMES_ROAD, "16_battle_acting_ship");
    GameWindow::let_input_unlock();
    game.key("Escape");
    DecodedPng closed = game.wait_for_screen("the ship's panel closed", [](const DecodedPng &png) {
        return !galaxy_road::status_panel(png).ok();
    }, 60);
    game.settle(closed, WHOLE_SCREEN, 200);
    GameWindow::let_input_unlock();
    game.click(sx, sy);
    int cx = 0, cy = 0;
    galaxy_road::Box reopened;
    DecodedPng opened = game.wait_for_screen("the ship's panel opened by the click", [&](const DecodedPng &png) {
        reopened = galaxy_road::status_panel(png);
        return reopened.ok();
    }, 60);
    game.settle(opened, WHOLE_SCREEN, 200);   // the panel grown in, a scroll of the view run out
    const DecodedPng clicked = game.shot(FULL_NAMES_ROAD, "17_battle_ship_panel_after_a_click");
    reopened = galaxy_road::status_panel(clicked);
    EXPECT_TRUE(reopened.ok() && reopened.x0 > 0 && reopened.y0 > 0 && reopened.x1 < GFX_WIDTH - 1 &&
                reopened.y1 < GFX_HEIGHT - 1)
        << "the panel whole on the screen, its close box with it: (" << reopened.x0 << "," << reopened.y0 << ")-("
        << reopened.x1 << "," << reopened.y1 << ")";
    // The view may follow the panel, but the ship stays on the screen beside it.
    EXPECT_TRUE(reopened.ok() && galaxy_road::acting_ship(clicked, colours.own, reopened, &cx, &cy))
        << "the ship on the screen beside its panel";
    std::cout << "the ship clicked at (" << sx << "," << sy << ") stands at (" << cx << "," << cy << ")\n";
    finish(game);
}

}  // namespace full_names


