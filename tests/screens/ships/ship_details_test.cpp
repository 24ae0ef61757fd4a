// The ship details panel, its command menu and the crew transfer on a real seeded game, opened the
// way the galaxy screen opens them: what the panel shows for each opener, which commands a ship
// gets where it stands and why the others are refused, the transfer's arithmetic, and the galaxy
// handlers behind the slots (repair, scrap, the crew marks after a transfer).
#include "../galaxy/panels_test_support.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/encounter_life.h"
#include "game/officer.h"
#include "game/orders.h"
#include "platform/colour_fade.h"
#include "platform/str.h"
#include "screens/galaxy/galaxy_screen.h"
#include "screens/galaxy/galaxy_services.h"
#include "screens/galaxy/officer_handlers.h"
#include "screens/galaxy/sector_panel.h"
#include "screens/galaxy/ship_commands.h"
#include "screens/ships/ship_details.h"
#include "ui/dialog.h"
#include "ui/image_control.h"
#include "ui/panel_slots.h"
#include "ui/scroll.h"
#include "ui/stat_rows.h"
#include "ui/text_label.h"
#include "ui/transfer_slider.h"
#include "views/commander_box.h"
#include "views/ship_stat_rows.h"
#include "world/factory.h"
#include "world/site.h"

using namespace galaxy_test;

namespace {

// Buttons, tooltips, the dialogs' buttons, stat and rank icons, the system cards' icon boxes.
constexpr int SHIP_DETAILS_IMAGE_TYPES[] = {IMAGE_NO, IMAGE_CLOSE, IMAGE_YES, IMAGE_TRANSFER_CREW, IMAGE_SCRAP,
                                            IMAGE_CANCEL, IMAGE_EMPTY_MOUNT, IMAGE_CREDITS, IMAGE_ACTION_POINTS,
                                            IMAGE_ARMOUR, IMAGE_ARC_SIDE, IMAGE_CREW, IMAGE_ENGINE_MOUNT,
                                            IMAGE_SYSTEM_MOUNT, IMAGE_RANK_FIRST, IMAGE_RANK_FIRST + 1,
                                            IMAGE_RANK_FIRST + 2, IMAGE_RANK_FIRST + 3, IMAGE_RANK_FIRST + 4,
                                            IMAGE_RANK_LAST, IMAGE_REPAIR, IMAGE_CADET, IMAGE_NO_COMMANDER,
                                            IMAGE_ARMOUR_MOUNT, IMAGE_MOVEMENT, IMAGE_CONSTRUCT};

// Gives the label's text, or an empty string when text_label_of finds no label or the label holds
// no text, so a missing row or box child compares as "" in the expectations below.
std::string text_of(const Control *c) {
    const TextLabel *t = text_label_of(c);
    return t && t->text ? t->text : "";
}
// Tolerates a null panel, so chained lookups such as kid(kid(panel, A), B) give nullptr when the
// outer child is absent instead of searching a null panel.
Control *kid(Control *panel, int id) { return panel ? panel_find_child(panel, id) : nullptr; }

// One command button as the player sees it.
struct Button {
    std::string caption;
    // Set by menu() as the opposite of image_control_is_highlighted: a highlighted command button
    // is the greyed, refused one.
    bool enabled = false;
    int tip_kind = -1;      // -1 no tooltip
    // The tooltip's text: the refusal reason such as "Enemy ships present", or the price for
    // Repair; stays empty when the button has no tooltip.
    std::string tip;
    // The defaulted comparison checks caption, state, tooltip kind and tooltip text together, so a
    // single EXPECT_EQ pins down everything the player sees on one button.
    bool operator==(const Button &) const = default;
};
// Lets gtest print a mismatching Button readably, e.g. {Transfer off tip 0 "No crew available"},
// instead of its raw bytes.
std::ostream &operator<<(std::ostream &os, const Button &b) {
    return os << "{" << b.caption << (b.enabled ? " on" : " off") << " tip " << b.tip_kind << " \"" << b.tip << "\"}";
}

// Call counts per panel slot index; being at namespace scope they outlive a test, so SetUp zeroes
// them before each one.
int slot_calls[PANEL_COMMAND_SLOT_COUNT] = {};
// Installed by CrewTransfer::open_transfer into the crew-transferred slot; it ignores its control
// and only counts, so tests can check the slot fired exactly once.
void count_slot6(Control *) { ++slot_calls[SHIP_DETAILS_SLOT_CREW_TRANSFERRED]; }

}  // namespace

// Builds on the galaxy panels fixture with the UI player's one ship at home, the home sector and
// that sector's starbase, all found in SetUp from the seeded game.
class ShipPanel : public PanelsGame {
protected:
    Sector *home = nullptr;
    Site *base = nullptr;
    Ship *ship = nullptr;
    Player *ui = nullptr;
    // Image types loaded by single tests (system icons, shipyard pictures), freed in TearDown
    // after the shared list.
    std::vector<int> icons_;

    void SetUp() override {
        PanelsGame::SetUp();
        // The base SetUp may have failed an ASSERT; carrying on would touch a game that was never
        // set up.
        if (HasFatalFailure()) return;
        for (int type : SHIP_DETAILS_IMAGE_TYPES) ASSERT_EQ(image_control_load_type(type), RES_OK) << "image type " << type;
        // Every ship template's frame group is requested first and only then loaded in one resolve
        // call; the panel's hull pictures need these frames.
        for (int32_t t = 0; t < SHIP_TEMPLATE_COUNT; ++t) factory_acquire_group(OBJECT_SHIP, t, FACTORY_GROUP_FRAMES);
        ASSERT_EQ(factory_resolve_load_groups(), RES_OK);
        std::fill(std::begin(slot_calls), std::end(slot_calls), 0);
        ui = game->ui_player;
        // The seed is expected to leave exactly one UI ship at home; the call also fills home,
        // which the starbase lookup and every test use.
        std::vector<Ship *> ships = ui_ships_at_home(1, &home);
        ASSERT_EQ(ships.size(), 1u) << "seed " << SEED;
        ship = ships[0];
        base = sector_find_site_of_kind(home, SITE_STARBASE);
        ASSERT_NE(base, nullptr);
        // Transfer, repair and scrap all need a starbase of the UI player's own, so a seed giving
        // it to someone else fails here rather than in each test.
        ASSERT_EQ(base->owner_id, ui->id);
    }
    void TearDown() override {
        // Panels are closed and one frame run before the pictures are freed, undoing SetUp in
        // reverse order.
        galaxy_object_panels_close();
        frame();
        for (int type : SHIP_DETAILS_IMAGE_TYPES) image_control_free_type(type);
        for (int type : icons_) image_control_free_type(type);
        PanelsGame::TearDown();
    }

    // Hires through the player so the officer belongs to ui, then overwrites name and rank so rows
    // and rank names read predictably; the hire's result is used as is.
    Officer *hire(const char *name, int rank) {
        Officer *o = player_hire_officer(ui, true, nullptr);
        o->name = name;
        o->rank = rank;
        return o;
    }
    void command(Ship *s, Officer *o) { ship_set_pilot(s, o); }
    // Another player's ship in the home sector.
    Ship *intruder() {
        for (Player *p : game->players->items) {
            if (!p || p == ui) continue;
            Ship *other = ship_of(player_build_ship_from_design(ui, 0));
            if (other) player_commission_ship(p, other, nullptr, home);
            return other;
        }
        return nullptr;
    }

    // The ship panel as the galaxy screen opens it for a pick; frames run.
    Control *open(GameObject *shown) {
        // Closing first leaves only one ship panel; galaxy_show_ship_panel then picks the panel's
        // flags for ui, as a map pick would. The flush adds the new controls and 40 frames let the
        // opening animations finish.
        galaxy_object_panels_close();
        Control *panel = galaxy_object_panel_open(GALAXY_PANEL_SHIP);
        galaxy_show_ship_panel(panel, shown, ui);
        game_flush_new_controls(game);
        frames(40);
        return panel;
    }
    // Like open, but the caller's flags go straight to ship_details_build, for openers the galaxy
    // pick never uses (combat, a Back button).
    Control *open_with(GameObject *shown, uint32_t flags) {
        galaxy_object_panels_close();
        Control *panel = galaxy_object_panel_open(GALAXY_PANEL_SHIP);
        ship_details_build(panel, shown, flags);
        game_flush_new_controls(game);
        frames(40);
        return panel;
    }
    // Reads the menu child's buttons in child order; with no menu it yields an empty list.
    // Children that are not images or are marked removed are skipped, and a tooltip is read only
    // when IMG_TOOLTIP is set, otherwise tip_kind stays -1.
    std::vector<Button> menu(Control *panel) {
        std::vector<Button> out;
        Control *m = kid(panel, SHIP_PANEL_ID_MENU);
        for (Control *b : m ? panel_of(m)->children.items : std::vector<Control *>{}) {
            const ImageControl *im = image_of(b);
            if (!im || (b->flags & CTRL_REMOVED)) continue;
            Button button{im->caption ? im->caption : "", !image_control_is_highlighted(b), -1, ""};
            if (im->options & IMG_TOOLTIP) {
                button.tip_kind = im->tooltip_kind;
                button.tip = im->tooltip_text ? im->tooltip_text : "";
            }
            out.push_back(button);
        }
        return out;
    }
    // The first button with that caption, or a sentinel captioned "(none)" so a test can assert a
    // command is absent by comparing the caption.
    Button button(Control *panel, const std::string &caption) {
        for (const Button &b : menu(panel))
            if (b.caption == caption) return b;
        return {"(none)", false, -1, ""};
    }
    // Walks the stat rows until ui_stat_rows_row gives null and returns the value beside the
    // matching label. The "-" for a missing row equals a shown dash, so expecting "-" holds either
    // way.
    std::string row(Control *panel, const std::string &label) {
        Control *table = kid(panel, SHIP_PANEL_ID_ROWS);
        for (int i = 0; Control *r = ui_stat_rows_row(table, i); ++i)
            if (text_of(kid(r, STAT_ROW_LABEL_ID)) == label) return text_of(kid(r, STAT_ROW_VALUE_ID));
        return "-";
    }
    // Gives the button control itself, for click(); unlike menu() it matches by caption without
    // checking the removed flag.
    Control *menu_button(Control *panel, const std::string &caption) {
        Control *m = kid(panel, SHIP_PANEL_ID_MENU);
        for (Control *b : m ? panel_of(m)->children.items : std::vector<Control *>{})
            if (image_of(b) && image_of(b)->caption && caption == image_of(b)->caption) return b;
        return nullptr;
    }
    // Rebuilds the panel's contents from the current model after a test changed crews, credits or
    // pilots, then runs frames so new controls settle.
    void refresh(Control *panel) {
        ship_details_refresh(panel);
        frames(25);
    }
};

// ---- The command menu ----

TEST_F(ShipPanel, TransferIsRefusedWithTheFirstReasonThatApplies) {
    // A commander is needed for Transfer to be offered at all; with no crew on either side and an
    // enemy present, the crew reason wins, so it is checked before enemies.
    command(ship, hire("Ada Vance", 2));
    ship->crew = 0;
    base->crew = 0;
    Ship *other = intruder();
    ASSERT_NE(other, nullptr);
    Control *panel = open(ship);
    EXPECT_EQ(button(panel, "Transfer"), (Button{"Transfer", false, 0, "No crew available"})) << "before the enemies";

    // With crew available the enemy reason shows; Scrap is refused for the same reason.
    base->crew = 40;
    refresh(panel);
    EXPECT_EQ(button(panel, "Transfer"), (Button{"Transfer", false, 0, "Enemy ships present"}));
    EXPECT_EQ(button(panel, "Scrap"), (Button{"Scrap", false, 0, "Enemy ships present"}));

    // Removing the intruder from the sector clears the enemy reason; both sides full gives the
    // capacity reason, and one free berth on the ship is enough to enable the button.
    ship_set_sector(other, nullptr);
    base->crew = base->params.crew_capacity;
    ship->crew = ship->max_crew;
    refresh(panel);
    EXPECT_EQ(button(panel, "Transfer"), (Button{"Transfer", false, 0, "Crew capacity reached"}));
    ship->crew = ship->max_crew - 1;
    refresh(panel);
    EXPECT_TRUE(button(panel, "Transfer").enabled);

    ship_set_pilot(ship, nullptr);
    refresh(panel);
    EXPECT_EQ(button(panel, "Transfer").caption, "(none)") << "a ship without commander never transfers";
}

TEST_F(ShipPanel, RepairShowsItsPriceEvenWhenItCannotBePaidAndAPaidRepairRestoresTheShip) {
    // A fully repaired and reloaded ship gets neither command.
    ship_repair_and_reload(ship);
    Control *panel = open(ship);
    EXPECT_EQ(button(panel, "Repair").caption, "(none)");
    EXPECT_EQ(button(panel, "Reload").caption, "(none)");

    // Losing 20 armour gives a positive price; credits one short keep the button greyed while its
    // tooltip of kind 1 still shows the price.
    ship_add_armour(ship, -20);
    const int price = ship_repair_cost(ship);
    ASSERT_GE(price, 1);
    ui->credits = price - 1;
    refresh(panel);
    const std::string shown = std::to_string(price);
    EXPECT_EQ(button(panel, "Repair"), (Button{"Repair", false, 1, shown}));
    // 'r' is Repair's hotkey; armour stays below maximum because the greyed button does not answer
    // it.
    press('r');
    EXPECT_LT(ship->armour, ship->max_armour) << "a greyed button ignores its hotkey";

    // With price + 5 credits the click pays exactly the price, leaving 5, e.g. price 30 with 35
    // credits leaves 5, and the menu drops Repair once the ship is whole.
    ui->credits = price + 5;
    refresh(panel);
    EXPECT_EQ(button(panel, "Repair"), (Button{"Repair", true, 1, shown}));
    click(menu_button(panel, "Repair"));
    frames(5);
    EXPECT_EQ(ship->armour, ship->max_armour);
    EXPECT_EQ(ui->credits, 5);
    EXPECT_EQ(button(panel, "Repair").caption, "(none)") << "the menu is rebuilt after the repair";
}

TEST_F(ShipPanel, ConstructAndScrapShareTheirKeyOnlyTheEnabledOneAnswers) {
    // Marking the ship a constructor adds Construct, refused because home already has a starbase,
    // while Scrap, which shares the key 'c', stays enabled.
    ship->ship_flags |= SHIP_FLAG_CONSTRUCTOR;
    Control *panel = open(ship);
    EXPECT_EQ(button(panel, "Construct"), (Button{"Construct", false, 0, "Starbase already present"}));
    ASSERT_TRUE(button(panel, "Scrap").enabled);

    // Only the enabled button answers 'c', so the confirmation that appears is the scrap one, and
    // the menu hides behind it.
    press('c');
    frames(15);
    Control *dialog = kid(panel, SHIP_PANEL_ID_CONFIRM);
    ASSERT_NE(dialog, nullptr) << "the scrap question, not the construct one";
    EXPECT_FALSE(control_is_shown(kid(panel, SHIP_PANEL_ID_MENU)));
    // The No button sits in the dialog's button row; after it the dialog is gone, the menu is back
    // and the ship is still in home.
    click(kid(kid(dialog, DIALOG_ROW_ID), DIALOG_NO_ID));
    frames(15);
    EXPECT_EQ(kid(panel, SHIP_PANEL_ID_CONFIRM), nullptr);
    EXPECT_TRUE(control_is_shown(kid(panel, SHIP_PANEL_ID_MENU)));
    EXPECT_EQ(ship->sector_id, home->id) << "No, keep changes nothing";
}

TEST_F(ShipPanel, OutsideASectorThereAreNoShipCommands) {
    // Without a sector the panel builds no menu at all and the location row reads "Deep space".
    ship_set_sector(ship, nullptr);
    Control *panel = open(ship);
    EXPECT_TRUE(menu(panel).empty()) << "0xFBB has no Back";
    EXPECT_EQ(kid(panel, SHIP_PANEL_ID_MENU), nullptr);
    EXPECT_EQ(row(panel, "Location"), "Deep space");

    // With SHIP_PANEL_BACK among explicit flags, the only command a sectorless ship gets is an
    // enabled Back without tooltip.
    panel = open_with(ship, SHIP_PANEL_GALAXY_OWN | SHIP_PANEL_BACK);
    EXPECT_EQ(menu(panel), (std::vector<Button>{{"Back", true, -1, ""}}));
}

// ---- What the panel shows ----

TEST_F(ShipPanel, OwnAndForeignShipsShowTheirRowsByOpener) {
    // Zero shield strength makes the Shields row a dash; the commander box is there and clicking
    // it is tied to the pilot through shown_officer_id.
    command(ship, hire("Ada Vance", 3));
    ship->shield_strength = 0;
    Control *panel = open(ship);
    EXPECT_EQ(row(panel, "Location"), std::string(object_get_name(home)) + " sector");
    EXPECT_NE(row(panel, "Built"), "-");
    EXPECT_EQ(row(panel, "Class"), ship->name);
    EXPECT_EQ(row(panel, "Shields"), "-");
    EXPECT_EQ(row(panel, "Mass"), std::to_string(ship->mass) + " KT");
    ASSERT_NE(kid(panel, SHIP_PANEL_ID_COMMANDER), nullptr);
    EXPECT_EQ(ship_details_state(panel)->shown_officer_id, ship->pilot->id) << "clickable for its commander";

    Ship *other = intruder();
    ASSERT_NE(other, nullptr);
    // The foreign ship's commander is given as text, id and rank; the panel shows ui's snapshot of
    // the ship, so these are read from that snapshot.
    other->pilot_text = "Rex Morrow";
    other->pilot_id = 77;
    other->pilot_rank = 4;
    panel = open(other);
    GameObject *shown = ship_details_ship(panel);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->flags & OBJ_SNAPSHOT) << "the UI player's memory of it";
    // The snapshot has no build date or design to show, no command menu, and shown_officer_id 0
    // keeps its commander box from opening an officer.
    EXPECT_EQ(row(panel, "Built"), "-");
    EXPECT_EQ(row(panel, "Design"), "-");
    EXPECT_EQ(kid(panel, SHIP_PANEL_ID_MENU), nullptr);
    Control *box = kid(panel, SHIP_PANEL_ID_COMMANDER);
    EXPECT_EQ(text_of(kid(box, COMMANDER_BOX_ID_NAME)), "Rex Morrow");
    EXPECT_EQ(text_of(kid(box, COMMANDER_BOX_ID_RANK_NAME)), "Commodore");
    EXPECT_EQ(ship_details_state(panel)->shown_officer_id, 0u);
}

TEST_F(ShipPanel, ACardStandsForEachFittedSystemAndABareHullHasItsPictureCentred) {
    std::vector<int32_t> fitted;
    // Collects the mounts that carry a system, in mount order, and loads each system's spare image
    // type so the cards can show it.
    for (int32_t i = 0; i < ship->crit_count; ++i)
        if (System *system = ship->crits[i].system) {
            fitted.push_back(i);
            if (image_control_load_type(system->spare) == RES_OK) icons_.push_back(system->spare);
        }
    ASSERT_FALSE(fitted.empty()) << "the first design carries systems";
    Control *panel = open(ship);
    const ShipDetailsState *s = ship_details_state(panel);
    std::vector<int32_t> mounts;
    // Each card's panel value is its mount index and its user_data the system on that mount, so
    // the list of values must equal the fitted mounts.
    for (Control *card : s->cards.items) {
        mounts.push_back(panel_of(card)->value);
        EXPECT_EQ(card->user_data, ship->crits[panel_of(card)->value].system) << "what its status line reads";
    }
    EXPECT_EQ(mounts, fitted) << "in mount order";
    Control *picture = kid(panel, SHIP_PANEL_ID_HULL);
    ASSERT_NE(picture, nullptr);
    // Each card stands no higher than one card height above the hull picture's top.
    for (Control *card : s->cards.items) EXPECT_GE(card->y, picture->y - card->h) << "the group was moved under the stats";
    Control *first = s->cards.items[0];
    const int x = first->x, y = first->y;
    // A refresh renews card contents without moving them, so the first card keeps its coordinates.
    refresh(panel);
    EXPECT_EQ(std::make_pair(first->x, first->y), std::make_pair(x, y)) << "a refresh renews the status lines in place";

    // With every system removed no card is built and the hull picture is centred, e.g. a 400 wide
    // panel and 120 wide picture put it at x 140.
    for (int32_t i : fitted) ASSERT_EQ(ship_set_crit_system(ship, i, nullptr), RES_OK);
    panel = open(ship);
    EXPECT_EQ(list_count(&ship_details_state(panel)->cards), 0);
    picture = kid(panel, SHIP_PANEL_ID_HULL);
    EXPECT_EQ(picture->x, panel->w / 2 - picture->w / 2);
}

TEST_F(ShipPanel, AnUnmannedImmobileHullInCombatShowsNeitherCommanderNorCrewNorMovement) {
    // A sentinel hull from the factory carries HULL_FLAG_NO_PILOT; it needs an id, ui as owner, a
    // place in ui's objects and a sector before the panel treats it as ui's own.
    Ship *guard = ship_of(factory_create_object(OBJECT_SHIP, SHIP_HULL_SENTINEL));
    ASSERT_NE(guard, nullptr);
    ASSERT_TRUE(guard->hull_flags & HULL_FLAG_NO_PILOT);
    object_assign_id(guard);
    object_set_owner_id(guard, ui->id);
    player_add_object(ui, guard);
    ship_set_sector(guard, home);
    // The combat opener for an own ship: no commander box, crew and movement rows dropped, and the
    // stats moved up to 8 pixels below the owner line.
    Control *panel = open_with(guard, SHIP_PANEL_COMBAT_OWN);
    EXPECT_EQ(kid(panel, SHIP_PANEL_ID_COMMANDER), nullptr);
    Control *stats = kid(panel, SHIP_PANEL_ID_STATS);
    ASSERT_NE(stats, nullptr);
    EXPECT_NE(kid(stats, SHIP_STAT_ROW_ARMOR), nullptr);
    EXPECT_NE(kid(stats, SHIP_STAT_ROW_AP), nullptr);
    EXPECT_EQ(kid(stats, SHIP_STAT_ROW_CREW), nullptr);
    EXPECT_EQ(kid(stats, SHIP_STAT_ROW_MP), nullptr);
    const Control *owner = kid(panel, SHIP_PANEL_ID_OWNER);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(stats->y, owner->y + owner->h + 8) << "straight after the owner line";
    EXPECT_EQ(row(panel, "Class"), "-") << "a hull named by its template";
    EXPECT_EQ(row(panel, "Location"), "-") << "the combat screen shows no location";
    EXPECT_EQ(kid(panel, SHIP_PANEL_ID_MENU), nullptr);
}

TEST_F(ShipPanel, WithoutOfficersAtTheStarbaseTheCommanderRowSaysWhyOnHover) {
    // Clears every officer the row could offer: the ship's pilot, the starbase's commander, its
    // officer pool and the pilots of the sector's other ships.
    ship_set_pilot(ship, nullptr);
    if (base->commander) site_set_pilot(base, nullptr);
    while (site_officer_count(base) > 0) site_remove_officer(base, site_get_officer(base, 0)->id);
    for (int32_t i = 0; i < sector_object_count(home); ++i)
        if (Ship *s = ship_of(sector_get_object(home, i)); s && s != ship) ship_set_pilot(s, nullptr);
    Control *panel = open(ship);
    Control *row = kid(panel, SHIP_PANEL_ID_COMMANDER);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(text_of(kid(row, COMMANDER_BOX_ID_NAME)), "(No commander)");
    EXPECT_EQ(ship_details_state(panel)->officer_row_reason, "No officers at Starbase");
    int x = 0, y = 0;
    control_get_screen_position(row, &x, &y);
    // Hovers 4 pixels inside the row at half its height; three frames later the reason popup
    // exists and lies wholly on screen.
    ui_test::mouse_at(x + 4, y + row->h / 2);
    frames(3);
    Control *popup = find(SHIP_PANEL_REASON_ID);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(text_of(panel_of(popup)->children.items[0]), "No officers at Starbase");
    ASSERT_TRUE(popup->x >= 0 && popup->y >= 0 && popup->x + popup->w <= GFX_WIDTH && popup->y + popup->h <= GFX_HEIGHT);
    // Counts strongly red pixels (red above 150, green below 80) inside the popup's rectangle of
    // the frame drawn last; more than 30 shows the reason's letters were drawn on top.
    int red = 0;   // the reason's letters in the frame drawn last: over the panel, not under it
    for (int py = popup->y; py < popup->y + popup->h; ++py)
        for (int px = popup->x; px < popup->x + popup->w; ++px) red += driver.pixel(px, py).r > 150 && driver.pixel(px, py).g < 80;
    EXPECT_GT(red, 30) << "the reason is drawn where the player reads it";

    // One officer in the starbase pool clears the reason; with no sector the reason changes to the
    // missing starbase.
    site_add_officer(base, hire("Bo Lind", 1));
    panel = open(ship);
    EXPECT_TRUE(ship_details_state(panel)->officer_row_reason.empty()) << "an officer waits in the pool";
    ship_set_sector(ship, nullptr);
    panel = open(ship);
    EXPECT_EQ(ship_details_state(panel)->officer_row_reason, "No Starbase nearby");
}

TEST_F(ShipPanel, ARefreshRenewsTheCommanderRowOnlyWhenTheCommanderChanged) {
    command(ship, hire("Ada Vance", 2));
    Control *panel = open(ship);
    Control *row = kid(panel, SHIP_PANEL_ID_COMMANDER);
    ASSERT_NE(row, nullptr);
    // A refresh with the same pilot keeps the same row control; a new pilot replaces it, with the
    // new name and shown_officer_id.
    refresh(panel);
    EXPECT_EQ(kid(panel, SHIP_PANEL_ID_COMMANDER), row) << "same commander, same row";

    Officer *next = hire("Cy Moreau", 5);
    command(ship, next);
    refresh(panel);
    Control *renewed = kid(panel, SHIP_PANEL_ID_COMMANDER);
    ASSERT_NE(renewed, nullptr);
    EXPECT_NE(renewed, row);
    EXPECT_EQ(text_of(kid(renewed, COMMANDER_BOX_ID_NAME)), "Cy Moreau");
    EXPECT_EQ(ship_details_state(panel)->shown_officer_id, next->id);
}

// A commander given to a ship without one makes the row taller: every child below it stands where
// the panel opened afresh puts it, not under the new row.
TEST_F(ShipPanel, AfterACommanderIsAssignedThePanelStandsAsItDoesOpenedAfresh) {
    // Renders the panel's size and each live child's id, position and size as one string, e.g.
    // "300x420 #5 10,40 280x60", so two layouts compare in a single expectation.
    const auto layout = [](Control *panel) {   // the panel's size and each child's id and rectangle
        std::string text = str_format("%ix%i", panel->w, panel->h);
        for (Control *c : panel_of(panel)->children.items)
            if (c && !(c->flags & CTRL_REMOVED)) text += str_format(" #%i %i,%i %ix%i", c->id, c->x, c->y, c->w, c->h);
        return text;
    };
    ship_set_pilot(ship, nullptr);
    Control *panel = open(ship);
    // The officer row's slot is saved before the assignment, to check the renewed panel keeps the
    // opener's handler.
    const ControlFn row_slot = ship_details_state(panel)->slot[SHIP_DETAILS_SLOT_OFFICER_ROW];
    Officer *officer = hire("Ada Vance", 2);
    site_add_officer(base, officer);   // waiting in the starbase's pool, as the dialog offers them
    // Assigning goes through the galaxy handler, which renews the open panel; 80 frames let the
    // taller row's animations finish before the layout is read.
    galaxy_assign_officer(officer, ship, 0);
    frames(80);   // the panel's animations are over
    ASSERT_EQ(text_of(kid(kid(panel, SHIP_PANEL_ID_COMMANDER), COMMANDER_BOX_ID_NAME)), "Ada Vance");
    EXPECT_EQ(ship_details_state(panel)->slot[SHIP_DETAILS_SLOT_OFFICER_ROW], row_slot) << "the opener's slots stay";
    const std::string changed = layout(panel);
    Control *fresh = open(ship);
    frames(80);
    EXPECT_EQ(changed, layout(fresh));
}

TEST_F(ShipPanel, TheCommanderRowTakesClicksAtOnceWhenItsSlotIsFilledAndNoneWhenEmpty) {
    command(ship, hire("Ada Vance", 2));
    // Builds without flushing or running frames, so the row is still in its opening state and
    // disabled.
    const auto built = [this] {
        galaxy_object_panels_close();
        Control *panel = galaxy_object_panel_open(GALAXY_PANEL_SHIP);
        ship_details_build(panel, ship, SHIP_PANEL_GALAXY_OWN);
        return panel;
    };
    Control *panel = built();
    Control *row = kid(panel, SHIP_PANEL_ID_COMMANDER);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->flags & CTRL_DISABLED) << "held while the row grows in";
    // Filling the row's slot and syncing enables the row at once, clearing both the disabled flag
    // and the disable timer.
    panel_set_slot(panel, SHIP_DETAILS_SLOT_OFFICER_ROW, [](Control *) {});
    ship_details_sync_officer_row(panel);
    EXPECT_FALSE(row->flags & (CTRL_DISABLED | CTRL_DISABLE_TIMER));

    // The second build leaves the slot empty; after the flush and the full animation the row still
    // takes no clicks.
    panel = built();
    row = kid(panel, SHIP_PANEL_ID_COMMANDER);
    ship_details_sync_officer_row(panel);
    game_flush_new_controls(game);
    frames(40);
    EXPECT_FALSE(control_is_enabled(row)) << "an empty slot keeps the row off after the animation";
}

// ---- The crew transfer ----

class CrewTransfer : public ShipPanel {
protected:
    Control *panel = nullptr;

    // The slider lives inside the transfer dialog, itself a child of the panel; either absence
    // gives nullptr.
    Control *slider() { return kid(kid(panel, SHIP_PANEL_ID_TRANSFER), SHIP_PANEL_ID_SLIDER); }
    Control *track() { return kid(slider(), SLIDER_TRACK_ID); }
    void open_transfer() {
        // Transfer is only offered to a ship with a commander, so one is hired first.
        command(ship, hire("Ada Vance", 2));
        panel = open(ship);
        // Writes the counter straight into the panel state's slot, replacing the opener's handler
        // for the rest of the test.
        ship_details_state(panel)->slot[SHIP_DETAILS_SLOT_CREW_TRANSFERRED] = count_slot6;
        click(menu_button(panel, "Transfer"));
        frames(15);
        ASSERT_NE(slider(), nullptr);
    }
    void accept() {
        Control *dialog = kid(panel, SHIP_PANEL_ID_TRANSFER);
        Control *yes = nullptr;
        // Scans the dialog's children for the IMAGE_YES button; the last such child is the one
        // clicked.
        for (Control *c : panel_of(dialog)->children.items)
            if (image_of(c) && image_of(c)->image_type == IMAGE_YES) yes = c;
        click(yes);
        frames(15);
    }
};

TEST_F(CrewTransfer, TheSliderMovesCrewWithinBothLimitsAndAcceptWritesBoth) {
    ship->crew = 10;
    base->crew = 150;
    open_transfer();
    // The ship's and the starbase's crews summed, e.g. 10 + 150 = 160, which every position of the
    // slider and the accept must keep.
    const int total = ship->crew + base->crew;
    const TransferSliderState *s = transfer_slider_state(slider());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->left_max, ship->max_crew);
    EXPECT_EQ(s->right_max, base->params.crew_capacity);
    int range = 0;
    // The track's thumb range in pixels; it exceeds the ship's maximum crew, so each crewman that
    // may move has at least one pixel of its own.
    scroll_track_get_thumb(track(), nullptr, &range);
    ASSERT_GT(range, ship->max_crew) << "each crewman that may move takes over a pixel";
    scroll_track_set_thumb(track(), range - 1);   // a pixel short of the right end: all, as at the left
    EXPECT_EQ(s->new_left, 0);
    scroll_track_set_thumb(track(), 0);   // all the ship can hold comes aboard
    EXPECT_EQ(s->new_left, std::min(ship->max_crew, total));
    accept();
    // Accepting writes both sides from the slider: the ship gets min(max crew, 160), the rest
    // stays at the starbase, the ship's action points refill and the slot fires once.
    EXPECT_EQ(ship->crew, std::min(ship->max_crew, total));
    EXPECT_EQ(ship->crew + base->crew, total);
    EXPECT_EQ(ship->ap, ship->max_ap);
    EXPECT_EQ(slot_calls[SHIP_DETAILS_SLOT_CREW_TRANSFERRED], 1);
    // The starbase's crew-short mark must follow its new crew: clear at 100 or more, set below.
    EXPECT_EQ(base->crew >= 100, !(base->state & SITE_CREW_SHORT)) << base->crew;
}

TEST_F(CrewTransfer, AShipOverItsMaximumGivesTheExcessBackEvenWithoutMovingTheSlider) {
    open_transfer();
    // The crew is raised after the first dialog opened, so crew_transfer_open builds a second
    // dialog reading the new numbers.
    ship->crew = ship->max_crew + 30;   // more than the hull holds, as after losing a commander's bonus
    base->crew = 120;
    crew_transfer_open(menu_button(panel, "Transfer"));   // a fresh dialog over the new crews
    frames(15);
    accept();
    EXPECT_EQ(ship->crew, ship->max_crew);
    // Accepting without moving the thumb still caps the ship: 120 + 30 gives 150 at the starbase.
    EXPECT_EQ(base->crew, 150) << "the 30 the ship cannot hold went back";
}

TEST_F(CrewTransfer, AStarbaseLostMeanwhileTakesNothingButTheSlotStillHears) {
    ship->crew = 20;
    base->crew = 200;
    open_transfer();
    scroll_track_set_thumb(track(), 0);
    // Ownership is dropped between opening and accepting; the accept moves no crew, yet still
    // calls the slot and brings the menu back.
    base->owner_id = 0;   // taken from the player while the dialog was open
    accept();
    EXPECT_EQ(ship->crew, 20);
    EXPECT_EQ(base->crew, 200);
    EXPECT_EQ(slot_calls[SHIP_DETAILS_SLOT_CREW_TRANSFERRED], 1);
    EXPECT_TRUE(control_is_shown(kid(panel, SHIP_PANEL_ID_MENU)));
}

// Opened from the sector panel of its own sector, the ship's transfer shows in that panel's
// "Starbase crew" at once, not a day later.
TEST_F(CrewTransfer, TheSectorPanelBesideShowsTheStarbasesNewCrewAtOnce) {
    ship->crew = 10;
    base->crew = 150;
    command(ship, hire("Ada Vance", 2));
    galaxy_object_panels_close();
    // Opens the sector panel for home as the map does, then the ship panel beside it, with no
    // panel closed in between.
    Control *sector_panel = galaxy_object_panel_open(GALAXY_PANEL_SECTOR);
    galaxy_object_panel_set_object(sector_panel, home);
    galaxy_show_sector_panel(sector_panel, home, 0x3d);   // the own sector's panel from the map
    panel = galaxy_object_panel_open(GALAXY_PANEL_SHIP);
    galaxy_show_ship_panel(panel, ship, ui);
    game_flush_new_controls(game);
    frames(40);
    Control *rows = kid(sector_panel, SECTOR_PANEL_ROWS);
    ASSERT_EQ(text_of(kid(ui_stat_rows_row(rows, 0), STAT_ROW_LABEL_ID)), "Starbase crew");
    // The first sector row is the starbase's crew, 150 before the transfer.
    EXPECT_EQ(text_of(kid(ui_stat_rows_row(rows, 0), STAT_ROW_VALUE_ID)), "150");

    click(menu_button(panel, "Transfer"));
    frames(15);
    ASSERT_NE(slider(), nullptr);
    scroll_track_set_thumb(track(), 0);   // all the ship can hold comes aboard
    accept();
    ASSERT_LT(base->crew, 150);
    // After accepting, the row matches the starbase's lowered crew without a refresh or further
    // frames.
    EXPECT_EQ(text_of(kid(ui_stat_rows_row(rows, 0), STAT_ROW_VALUE_ID)), std::to_string(base->crew));
    driver.save_screen("sector_panel_after_transfer.png");   // for review
}

// A ship over its maximum (a crew module knocked out) has no room: the slider offers it none of the
// starbase's crew, though the starbase holds thousands.
TEST_F(CrewTransfer, AShipOverItsMaximumIsOfferedNoMoreCrewOnTheSlider) {
    open_transfer();
    ship->crew = ship->max_crew + 30;
    // The starbase has room for exactly 100 more, while the ship already holds 30 beyond its
    // maximum.
    base->crew = base->params.crew_capacity - 100;
    crew_transfer_open(menu_button(panel, "Transfer"));
    frames(15);
    const TransferSliderState *s = transfer_slider_state(slider());
    ASSERT_NE(s, nullptr);
    scroll_track_set_thumb(track(), 0);   // the ship's end of the track
    // At the ship's end the slider offers no more than the ship already holds, and both sides
    // still sum to the original total.
    EXPECT_EQ(s->new_left, ship->crew) << "no more than it already holds";
    EXPECT_EQ(s->new_left + s->new_right, ship->crew + base->crew);
    int range = 0;
    scroll_track_get_thumb(track(), nullptr, &range);
    scroll_track_set_thumb(track(), range);   // all it may give
    // At the far end the starbase takes what it has room for: base crew plus min(ship crew, 100),
    // e.g. a ship with 80 gives 80, one with 130 gives 100.
    EXPECT_EQ(s->new_right, base->crew + std::min(ship->crew, 100)) << "the starbase up to its capacity";
}

// The dialog takes the menu's place: its accept button stands over none of the menu's buttons, so
// the click that accepts never lands on "Scrap" when the menu comes back.
TEST_F(CrewTransfer, TheAcceptButtonStandsClearOfTheMenusButtons) {
    ship->crew = 10;
    base->crew = 150;
    open_transfer();
    frames(20);
    Control *dialog = kid(panel, SHIP_PANEL_ID_TRANSFER);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(control_is_shown(kid(panel, SHIP_PANEL_ID_MENU))) << "the menu is hidden while the dialog is open";
    Control *yes = nullptr, *no = nullptr;
    for (Control *c : panel_of(dialog)->children.items) {
        if (image_of(c) && image_of(c)->image_type == IMAGE_YES) yes = c;
        if (image_of(c) && image_of(c)->image_type == IMAGE_NO) no = c;
    }
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(no, nullptr);
    // Screen rectangles as left, top, right, bottom, so answers and menu buttons compare in the
    // same coordinates.
    const auto rect = [](Control *c) {
        int x = 0, y = 0;
        control_get_screen_position(c, &x, &y);
        return std::array<int, 4>{x, y, x + c->w, y + c->h};
    };
    Control *scrap = menu_button(panel, "Scrap");
    ASSERT_NE(scrap, nullptr);
    for (Control *menu_button : panel_of(kid(panel, SHIP_PANEL_ID_MENU))->children.items) {
        if (!image_of(menu_button)) continue;
        for (Control *answer : {yes, no}) {
            const auto a = rect(answer), b = rect(menu_button);
            // Strict comparisons treat rectangles that only touch at an edge as not overlapping.
            const bool overlap = a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
            EXPECT_FALSE(overlap) << image_of(menu_button)->caption << " under the dialog's "
                                  << (answer == yes ? "accept" : "cancel");
        }
    }
    driver.save_screen("orders/ship_details_transfer_buttons.png");
    accept();
    // After accept the menu returns and no scrap confirmation opened, so the accepting click
    // reached no menu button.
    EXPECT_TRUE(control_is_shown(kid(panel, SHIP_PANEL_ID_MENU)));
    EXPECT_EQ(kid(panel, SHIP_PANEL_ID_CONFIRM), nullptr) << "accepting asked no scrap question";
}

// ---- The galaxy's handlers ----

// Scrapping a ship at a starbase ten short brings the crew that mans the shipyard: its "Build" and
// its order work at once, and its map label stops showing it idle, not a day later.
TEST_F(ShipPanel, ScrapCrewMansTheShipyardForItsBuildItsOrderAndItsLabelAtOnce) {
    for (int type : {IMAGE_CONSTRUCTION, IMAGE_PRODUCTION, IMAGE_BUILD_SHIP}) {
        ASSERT_EQ(image_control_load_type(type), RES_OK) << type;
        icons_.push_back(type);
    }
    // A finished shipyard of ui's own at home, needed for the production check and its map marker.
    Site *yard = site_create(SITE_SHIPYARD);
    object_assign_id(yard);
    object_set_owner_id(yard, ui->id);
    sector_add_site(home, yard, 300, 300);
    site_set_under_construction(yard, 0);
    GameObject *design = player_get_design_at(ui, 0);
    ASSERT_NE(design, nullptr);
    // The starbase is ten short of SITE_CREW_NEEDED and marked so; the ship's ten crew are exactly
    // what scrapping brings to fill it.
    base->crew = SITE_CREW_NEEDED - 10;
    site_update_crew_state(base);
    ship_set_crew(ship, 10);
    ASSERT_EQ(ship->crew, 10);

    game_set_sector_contents(game, home->id);   // the sector view, its markers built
    // Clears the starmap flag so the marker refresh builds the sector view's markers, which
    // marker_maps[0] holds by site id.
    screen()->screen_flags.fetch_and(~GALAXY_FLAG_STARMAP_VIEW);
    galaxy_markers_refresh();
    // The yard marker's label colour, or -1 for each channel when there is no marker or no colour,
    // so a missing marker fails the check below.
    const auto label_colour = [&]() {
        HashTable<Control> *map = screen()->marker_maps[0];
        Control *marker = map ? hash_table_find(map, &yard->id) : nullptr;
        const ColourFade *c = marker ? text_label_colour(panel_find_child(marker, GALAXY_ID_MARKER_ICON)) : nullptr;
        return c ? std::array<int, 3>{c->r, c->g, c->b} : std::array<int, 3>{-1, -1, -1};
    };
    const std::array<int, 3> idle = label_colour();
    ASSERT_NE(idle[0], -1);
    EXPECT_EQ(order_can_produce(ui, yard, 0, design->id), RES_CREW_SHORT);

    Control *panel = open(ship);
    galaxy_ship_on_scrap(panel);
    frames(5);
    // Scrapping delivers the ten crew: starbase crew is now exactly SITE_CREW_NEEDED and the
    // yard's label takes ui's player colour.
    ASSERT_EQ(base->crew, SITE_CREW_NEEDED);
    int32_t r = 0, g = 0, b = 0;
    game_get_player_colors(game, ui->id, &r, &g, &b);
    EXPECT_EQ(label_colour(), (std::array<int, 3>{r, g, b})) << "the label shows it at work";
    EXPECT_NE(label_colour(), idle);

    galaxy_object_panels_close();
    galaxy_select_object(yard);
    Control *site_panel = galaxy_object_panel_open(GALAXY_PANEL_SITE);
    galaxy_object_panel_set_object(site_panel, yard);
    // The yard's own site panel must offer Build not greyed, and the order check it stands for
    // must now succeed.
    galaxy_show_site_panel(site_panel, yard, 5);
    game_flush_new_controls(game);
    frames(25);
    Control *build = galaxy_test::readers::button(site_panel, "Build");
    ASSERT_NE(build, nullptr);
    EXPECT_FALSE(image_control_is_highlighted(build));
    EXPECT_EQ(order_can_produce(ui, yard, 0, design->id), RES_OK) << "the Build the panel offers works";
    driver.save_screen("orders/shipyard_manned_after_scrap.png");
    // Clears the selection made above, before TearDown.
    galaxy_select_object(nullptr);
}

// ---- The galaxy's handlers (continued) ----

TEST_F(ShipPanel, ScrapPaysTheValueFillsTheStarbaseToCapacityAndPoolsTheCommander) {
    Officer *pilot = hire("Ada Vance", 2);
    command(ship, pilot);
    ship->crew = ship->max_crew;
    // Starbase five short of capacity, so only five of the ship's crew fit; the rest are lost.
    base->crew = base->params.crew_capacity - 5;
    const int credits = ui->credits, value = ship_scrap_value(ship);
    Control *panel = open(ship);
    // An extra reference keeps the scrapped ship readable afterwards; it is dropped at the end.
    object_add_ref(ship);   // to read it afterwards
    galaxy_ship_on_scrap(panel);
    frames(5);
    EXPECT_EQ(ui->credits, credits + value);
    EXPECT_EQ(base->crew, base->params.crew_capacity) << "the rest of the crew is lost";
    EXPECT_EQ(ship->sector_id, 0u);
    // The pilot commands no ship, stays in home and joins the starbase's pool, while ui no longer
    // holds the ship.
    EXPECT_EQ(pilot->ship_id, 0u) << "it commands nothing now";
    EXPECT_EQ(pilot->sector_id, home->id);
    EXPECT_NE(std::find(base->officers.items.begin(), base->officers.items.end(), pilot), base->officers.items.end());
    EXPECT_EQ(player_find_object(ui, ship->id), nullptr);
    object_release(ship);
}

TEST_F(ShipPanel, ScrapOfAShipOnlyItsSectorHoldsTouchesNoFreedShip) {
    Ship *lone = ship_of(player_build_ship_from_design(ui, 0));
    ASSERT_NE(lone, nullptr);
    object_assign_id(lone);
    object_set_owner_id(lone, ui->id);
    // The lone ship is never added to ui's objects, so apart from the panel's reference only the
    // sector holds it.
    ship_set_sector(lone, home);   // the sector's reference is its only one
    Control *panel = open_with(lone, SHIP_PANEL_GALAXY_OWN);
    // Clearing user_free stops the panel releasing the ship; the release below drops the panel's
    // reference by hand, leaving the sector's as the only one.
    panel->user_free = nullptr;    // the panel lets go of its own, as a screen holding none would
    object_release(lone);
    const uint64_t id = lone->id;
    galaxy_ship_on_scrap(panel);   // under the sanitizer, a step after the sector let go would fail here
    // The panel's pointer is cleared because the scrap freed the ship it pointed at.
    panel->user_data = nullptr;
    EXPECT_EQ(game_find_object(game, id), nullptr);
    // The scrapped ship is in neither the game's objects nor the sector's.
    for (int32_t i = 0; i < sector_object_count(home); ++i) EXPECT_NE(sector_get_object(home, i)->id, id);
}

TEST_F(ShipPanel, ATransferThatLeavesTheStarbaseAtExactly100ClearsEverySitesCrewMark) {
    Control *panel = open(ship);
    // Every site starts marked short, so the handler alone must clear them.
    for (Site *site : home->sites.items)
        if (site) site->state |= SITE_CREW_SHORT;
    base->crew = 100;
    galaxy_ship_on_crew_transferred(panel);
    for (Site *site : home->sites.items) {
        if (!site) break;
        EXPECT_FALSE(site->state & SITE_CREW_SHORT) << site->name;
    }
    // One short: the sector's work stops, but its planets and star are never short of crew (the
    // star map would paint them idle).
    base->crew = 99;
    // At 99 only sites whose template has SITE_TF_LABELLED or SITE_TF_NEVER_CREW_SHORT stay clear;
    // all others are marked, and at least one such body must exist at home.
    galaxy_ship_on_crew_transferred(panel);
    int32_t bodies = 0;
    for (Site *site : home->sites.items) {
        if (!site) break;
        const bool spared = site->params.template_flags & (SITE_TF_LABELLED | SITE_TF_NEVER_CREW_SHORT);
        bodies += spared;
        EXPECT_EQ(bool(site->state & SITE_CREW_SHORT), !spared) << site->name;
    }
    EXPECT_GT(bodies, 0) << "the home sector has its bodies";
}

// ---- For review ----

TEST_F(ShipPanel, LooksForReviewWithItsTransferDialogOpen) {
    command(ship, hire("Ada Vance", 3));
    base->crew = 180;
    Control *panel = open(ship);
    // Moved to a fixed spot so the saved screenshots are comparable; 40 more frames let it settle.
    control_set_position(panel, 200, 80);
    frames(40);
    driver.save_screen("ship_details.png");
    click(menu_button(panel, "Transfer"));
    frames(30);
    driver.save_screen("ship_details_transfer.png");
    Control *dialog = kid(panel, SHIP_PANEL_ID_TRANSFER);
    ASSERT_NE(dialog, nullptr);
    // The open dialog's right and bottom edges lie within the panel's width and height.
    EXPECT_LE(dialog->x + dialog->w, panel->w) << "inside the panel";
    EXPECT_LE(dialog->y + dialog->h, panel->h);
}
