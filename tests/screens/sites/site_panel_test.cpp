// The site panel, its command buttons and reasons, the officer pool, the starbase "Assign Officer"
// dialog and the galaxy screen's site production handlers, on a real seeded game.
#include "../galaxy/panels_test_support.h"

#include <cstring>
#include <functional>
#include <string>

#include "game/officer.h"
#include "game/tech.h"
#include "platform/colour_fade.h"
#include "platform/str.h"
#include "screens/galaxy/sector_panel.h"
#include "screens/galaxy/sector_rows.h"
#include "screens/galaxy/ship_commands.h"
#include "screens/ships/ship_details.h"
#include "screens/galaxy/site_production.h"
#include "screens/officers/officer_choice.h"
#include "screens/sites/facility_panels.h"
#include "screens/sites/officer_pool.h"
#include "screens/sites/site_panel.h"
#include "ui/image_control.h"
#include "ui/panel_slots.h"
#include "ui/stat_rows.h"
#include "ui/text_block.h"
#include "ui/text_label.h"
#include "views/ship_list.h"
#include "world/factory.h"
#include "world/site.h"
#include "world/site_feature.h"

using namespace galaxy_test;

namespace {

using galaxy_test::readers::button;
using galaxy_test::readers::shows;
using galaxy_test::readers::text_of;
using galaxy_test::readers::walk;

// The image types SetUp loads and TearDown frees, so every button icon, rank badge and marker the
// site panel draws is present before a panel opens; the rank badges are listed as offsets from
// IMAGE_RANK_FIRST together with IMAGE_RANK_LAST.
constexpr int SITE_PANEL_IMAGE_TYPES[] = {IMAGE_BACK, IMAGE_DEFENCE_UPGRADE, IMAGE_BUILD_FACILITY, IMAGE_BUILD_SHIP,
                                          IMAGE_TRAIN, IMAGE_RUSH, IMAGE_CANCEL, IMAGE_CREDITS, IMAGE_ARMOUR,
                                          IMAGE_FEATURE, IMAGE_CREW, IMAGE_COMMANDER, IMAGE_RANK_FIRST,
                                          IMAGE_RANK_FIRST + 1, IMAGE_RANK_FIRST + 2, IMAGE_RANK_FIRST + 3,
                                          IMAGE_RANK_FIRST + 4, IMAGE_RANK_LAST, IMAGE_CADET, IMAGE_NO_COMMANDER,
                                          IMAGE_RESEARCH, IMAGE_DATE, IMAGE_ENCOUNTER_MARKER, IMAGE_TALLY,
                                          IMAGE_HARVESTER_MOVE, IMAGE_PLANET, IMAGE_EARTH, IMAGE_DEACTIVATE,
                                          IMAGE_ACTIVATE, IMAGE_BLOCKADE};

// The value beside a stat row's caption, "" when the row is missing.
std::string stat(Control *panel, const std::string &caption) {
    // Stays "" when no row carries the caption; the walk visits every control, so if two rows
    // share a caption the last one visited gives the value.
    std::string value;
    walk(panel, [&](Control *row) {
        // Only panel controls are probed, and a row counts only when it has both a label child and
        // a value child.
        Control *l = panel_of(row) ? panel_find_child(row, STAT_ROW_LABEL_ID) : nullptr;
        Control *v = panel_of(row) ? panel_find_child(row, STAT_ROW_VALUE_ID) : nullptr;
        if (l && v && text_of(l) == caption) value = text_of(v);
    });
    return value;
}
// The captions of the buttons row in child order; an empty list when the panel has no buttons row,
// and children without a caption are left out.
std::vector<std::string> buttons(Control *panel) {
    std::vector<std::string> out;
    if (Control *row = panel_find_child(panel, SITE_PANEL_ID_BUTTONS))
        for (Control *c : panel_of(row)->children.items)
            if (c && image_of(c) && image_of(c)->caption) out.push_back(image_of(c)->caption);
    return out;
}
// "" for an enabled button, else its reason.
std::string refusal(Control *b) {
    const ImageControl *im = image_of(b);
    if (!im) return "missing";
    if (!(im->options & IMG_HIGHLIGHTED)) return "";
    return im->tooltip_text ? im->tooltip_text : "(no reason)";
}

// One counter per command slot, indexed by slot number, zeroed in SetUp so every test starts from
// no calls.
int g_calls[PANEL_COMMAND_SLOT_COUNT];
// What the panel had picked when a counting slot last fired; null when the panel was null or had
// no site state.
void *g_picked;
// One instance per slot index, so each slot gets its own plain function while sharing a single
// body.
template <int K> void count(Control *panel) {
    ++g_calls[K];
    // Both guards are needed: a slot can fire with a null panel, and a panel without site state
    // has no pick to read.
    g_picked = panel ? (site_panel_state(panel) ? site_panel_picked(panel) : nullptr) : nullptr;
}

}  // namespace

// Each test runs on the seeded game with the panel images and site frames loaded, the UI player's
// home sector and starbase found, and the slot counters reset.
class SitePanel : public PanelsGame {
protected:
    Sector *home = nullptr;
    Site *base = nullptr;
    Player *ui = nullptr;

    void SetUp() override {
        PanelsGame::SetUp();
        // Asserting per type makes a missing asset fail with the number of its type.
        for (int type : SITE_PANEL_IMAGE_TYPES)
            ASSERT_EQ(image_control_load_type(type), RES_OK) << "image type " << type;
        // Frame groups for every site template are requested first and then resolved together in
        // one call, which must come after all the requests.
        for (int32_t t = 0; t < SITE_TEMPLATE_COUNT; ++t) factory_acquire_group(OBJECT_SITE, t, FACTORY_GROUP_FRAMES);
        ASSERT_EQ(factory_resolve_load_groups(), RES_OK);
        ui = game->ui_player;
        // Fills home with the sector holding the UI player's ship; the starbase is looked up
        // there.
        std::vector<Ship *> ships = ui_ships_at_home(1, &home);
        ASSERT_NE(home, nullptr);
        base = sector_find_site_of_kind(home, SITE_STARBASE);
        ASSERT_NE(base, nullptr);
        // The tests command this starbase, so it must belong to the UI player.
        ASSERT_EQ(base->owner_id, ui->id);
        std::memset(g_calls, 0, sizeof g_calls);
        g_picked = nullptr;
    }
    void TearDown() override {
        for (int type : SITE_PANEL_IMAGE_TYPES) image_control_free_type(type);
        PanelsGame::TearDown();
    }

    // The site's panel as the galaxy screen opens it, selected, with the test's counters in the slots.
    Control *open(Site *site, bool counters = true) {
        // The site is selected before its panel opens, so handlers that act on the selection see
        // the same site as the panel.
        galaxy_select_object(site);
        Control *panel = galaxy_object_panel_open(GALAXY_PANEL_SITE);
        galaxy_object_panel_set_object(panel, site);
        galaxy_show_site_panel(panel, site, 5);
        // With counters the three slots count their calls instead of acting; open(site, false)
        // keeps the panel's own handlers, which the handler tests need.
        if (counters) {
            panel_set_slot(panel, SITE_SLOT_PICK_OFFICER, count<SITE_SLOT_PICK_OFFICER>);
            panel_set_slot(panel, SITE_SLOT_COMMANDER, count<SITE_SLOT_COMMANDER>);
            panel_set_slot(panel, SITE_SLOT_MOVE, count<SITE_SLOT_MOVE>);
        }
        // New controls join the game only when flushed, so without this the frames below would not
        // lay out or draw the panel.
        game_flush_new_controls(game);
        // Without these frames an immediate click() on a button would be dropped.
        frames(25);   // the buttons row takes clicks 400 ms after it appears
        return panel;
    }
    // A new facility of the UI player in the home sector, built and crewed.
    Site *facility(int32_t kind) {
        // The site is given an id and the owner before it joins the sector at (300, 300); clearing
        // under construction makes it a finished facility.
        Site *site = site_create(kind);
        object_assign_id(site);
        object_set_owner_id(site, ui->id);
        sector_add_site(home, site, 300, 300);
        site_set_under_construction(site, 0);
        return site;
    }
    // The first site that fits, at home first, then anywhere in the galaxy.
    Site *site_where(const std::function<bool(Site *)> &fits) {
        // Home comes first so a fitting site there wins; the others follow in galaxy map order.
        std::vector<Sector *> sectors{home};
        for (GameObject *o : game->galaxy_map->objects.items)
            if (Sector *s = o ? sector_of(o) : nullptr; s && s != home) sectors.push_back(s);
        for (Sector *sector : sectors)
            for (int32_t i = 0; i < sector_site_count(sector); ++i)
                if (Site *site = sector_get_site(sector, i); site && fits(site)) return site;
        // Null when no site in any sector fits.
        return nullptr;
    }
    Officer *hire(const char *name) {
        // The name and rank are overwritten after hiring, so sorting tests can depend on the given
        // names.
        Officer *o = player_hire_officer(ui, true, nullptr);
        o->name = name;
        o->rank = RANK_CAPTAIN;
        return o;
    }
};

// ---- The starbase: buttons, reasons and production ----

TEST_F(SitePanel, StarbaseBuildDependsOnItsCrewAndItsProductionOnDaysAndCredits) {
    // 150 crew is above the 100 the Build reason names; site_update_crew_state recomputes the crew
    // state from the new figure.
    base->crew = 150;
    site_update_crew_state(base);
    Control *panel = open(base);
    EXPECT_NE(panel_find_child(panel, SITE_PANEL_ID_OWNER), nullptr);
    // Written as crew over capacity, e.g. "150/" followed by the capacity.
    EXPECT_EQ(stat(panel, "Crew"), std::to_string(base->crew) + "/" + std::to_string(base->params.crew_capacity));
    EXPECT_FALSE(stat(panel, "Built").empty());
    ASSERT_EQ(buttons(panel), std::vector<std::string>{"Build"});
    EXPECT_EQ(refusal(button(panel, "Build")), "");

    // One short of 100; the crew state is not recomputed here, yet the panel still refuses Build
    // with the crew reason.
    base->crew = 99;
    panel = open(base);
    EXPECT_EQ(refusal(button(panel, "Build")), "100 crew required");

    // A shipyard of five days: Rush costs and shows its price while more than a day is left.
    base->crew = 150;
    site_update_crew_state(base);
    ASSERT_EQ(site_start_production(base, SITE_SHIPYARD, 0), RES_OK);
    // 5 × 1440 minutes is five days, matching the "5 days" the panel is expected to show.
    base->remaining_min = 5 * 1440;
    base->total_min = 5 * 1440;
    ui->credits = 1000000;
    panel = open(base);
    // While SITE_PENDING is set, the second button is "Cancel"; clearing that bit further down
    // turns it into "Halt".
    EXPECT_EQ(buttons(panel), (std::vector<std::string>{"Rush", "Cancel"})) << "a pending item is cancelled";
    EXPECT_EQ(refusal(button(panel, "Rush")), "");
    EXPECT_TRUE(shows(panel, "5 days"));
    EXPECT_TRUE(shows(panel, "$" + std::to_string(site_rush_cost(base))));

    // One credit under the rush cost is enough for the refusal.
    ui->credits = site_rush_cost(base) - 1;
    base->state &= ~SITE_PENDING;
    panel = open(base);
    EXPECT_EQ(refusal(button(panel, "Rush")), "Insufficient credits");
    EXPECT_EQ(refusal(button(panel, "Halt")), "");

    // One day left, then rushed (no day left): both buttons are refused and no price shows.
    for (int32_t minutes : {1440, 0}) {
        base->remaining_min = minutes;
        if (minutes == 0) base->state |= SITE_RUSHED;
        panel = open(base);
        EXPECT_EQ(refusal(button(panel, "Rush")), "Already complete") << minutes;
        EXPECT_EQ(refusal(button(panel, "Halt")), "Already complete") << minutes;
        EXPECT_FALSE(shows(panel, "Rush cost")) << minutes;
    }
}

TEST_F(SitePanel, FacilitiesGiveTheirReasonsWhenTheyCannotProduce) {
    base->crew = 150;
    site_update_crew_state(base);
    Site *school = facility(SITE_TRAINING);
    // Recruits are reset and then every officer is removed one at a time from index 0 until none
    // is left, so the school has no cadets.
    site_reset_recruits(school);
    while (Officer *o = site_get_officer(school, 0)) site_remove_officer(school, o->id);
    Control *panel = open(school);
    EXPECT_EQ(refusal(button(panel, "Train")), "No cadets available");

    // Another owner holds the sector: the facility's starbase crew counts as 0.
    Site *yard = facility(SITE_SHIPYARD);
    const uint64_t owner = home->owner_id;
    // Any owner id other than the home's old one makes the sector foreign, and the yard then
    // counts its starbase crew as 0.
    home->owner_id = owner + 999;
    panel = open(yard);
    EXPECT_EQ(refusal(button(panel, "Build")), "100 crew required");
    // With the owner restored, the yard's Build is enabled again and nothing has been launched
    // yet.
    home->owner_id = owner;
    panel = open(yard);
    EXPECT_EQ(refusal(button(panel, "Build")), "");
    EXPECT_EQ(stat(panel, "Ships launched"), "0");

    // A body rebuilt after a chooser keeps one status line and one buttons row.
    base->crew = 50;   // the starbase can man nothing: the yard shows its status line
    site_update_crew_state(base);
    panel = open(yard);
    // Clearing and rebuilding the body by hand takes the same path as returning from a chooser;
    // the count below would reach 2 if an old status line or buttons row survived.
    site_panel_clear_body(panel);
    site_panel_build_body(panel, 200, true, true);
    site_panel_fit(panel);
    frames(25);
    int status_lines = 0, rows = 0;
    // Removed children can still sit in the list flagged CTRL_REMOVED, so only live ones are
    // counted.
    for (Control *c : panel_of(panel)->children.items) {
        if (!c || (c->flags & CTRL_REMOVED)) continue;
        status_lines += c->id == SITE_PANEL_ID_STATUS;
        rows += c->id == SITE_PANEL_ID_BUTTONS;
    }
    EXPECT_EQ(status_lines, 1);
    EXPECT_EQ(rows, 1);
}

TEST_F(SitePanel, HarvesterWithoutTargetIsDeactivatedAndMovesOnlyWithCrewAndATarget) {
    base->crew = 150;
    site_update_crew_state(base);
    Site *harvester = facility(SITE_HARVESTER);
    // Target id 0 leaves the harvester with no target, which the status reads as "Deactivated".
    harvester->harvest_target_id = 0;
    site_update_crew_state(harvester);
    // The crew-short bit is cleared after the update, so only the missing target affects the first
    // panel.
    harvester->state &= ~SITE_CREW_SHORT;
    Control *panel = open(harvester);
    Control *status = panel_find_child(panel, SITE_PANEL_ID_STATUS);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(text_of(status), "Deactivated");
    EXPECT_EQ(buttons(panel), std::vector<std::string>{"Move"});
    // The expected reason depends on the seed: Move is enabled only when the home sector has a
    // free resource site.
    const std::string free_target = sector_find_free_resource_site(home) ? "" : "No targets available";
    EXPECT_EQ(refusal(button(panel, "Move")), free_target);
    if (free_target.empty()) {
        // Clicked only when enabled, so the count of one proves the input path reaches the slot.
        click(button(panel, "Move"));
        EXPECT_EQ(g_calls[SITE_SLOT_MOVE], 1) << "the button reaches its slot through the input path";
    }

    base->crew = 50;   // the starbase can man nothing
    site_update_crew_state(base);
    panel = open(harvester);
    EXPECT_EQ(text_of(panel_find_child(panel, SITE_PANEL_ID_STATUS)), "Inactive - 100 crew required");
    EXPECT_EQ(refusal(button(panel, "Move")), "100 crew required");
    click(button(panel, "Move"));
    // The expected count equals whatever the earlier click gave, 1 or 0, so a refused button adds
    // no call.
    EXPECT_EQ(g_calls[SITE_SLOT_MOVE], free_target.empty() ? 1 : 0) << "a refused button ignores the click";
}

// ---- Picks that open a panel beside the site ----

TEST_F(SitePanel, ADefenderPickedFromTheListOpensUnderItsGroupsNameWithTheSelectSound) {
    // The first site with a defence, searched from home outwards.
    Site *ark = site_where(site_has_defence);
    ASSERT_NE(ark, nullptr) << "seed " << SEED << " has no defended site";
    Control *panel = open(ark, false);
    ShipListState *list = ship_list_state(panel_find_child(panel, SITE_PANEL_ID_DEFENDERS));
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list_count(&list->rows), 1);

    // The sound count is read before the click so exactly one new play can be checked.
    const int sounds = playing(SOUND_OPEN_PANEL);
    click(list_get(&list->rows, 0));
    Control *ship_panel = galaxy_object_panel_find(GALAXY_PANEL_SHIP);
    ASSERT_NE(ship_panel, nullptr);
    std::string group;
    // The ship panel's owner line is expected to show the same group name as feature_ark_name
    // gives, a name starting "ARK-".
    feature_ark_name(ark, &group);
    EXPECT_EQ(group.rfind("ARK-", 0), 0u) << group;
    EXPECT_EQ(text_of(panel_find_child(ship_panel, SHIP_PANEL_ID_OWNER)), group);
    EXPECT_EQ(playing(SOUND_OPEN_PANEL), sounds + 1);
}

TEST_F(SitePanel, APickedRecruitOpensTheOfficerPanelWithAClick) {
    Control *panel = open(base, false);
    Officer *recruit = hire("Recruit Vale");
    const int clicks = playing(SOUND_CLICK);
    // The recruit is set as the pick by hand, then the handler is called directly, without a click
    // on the panel.
    site_panel_set_picked(panel, recruit, 0);
    galaxy_site_on_pick_recruit(panel);
    EXPECT_NE(galaxy_object_panel_find(GALAXY_PANEL_OFFICER), nullptr);
    EXPECT_EQ(playing(SOUND_CLICK), clicks + 1);

    // Nothing picked: no sound.
    site_panel_set_picked(panel, nullptr, 0);
    galaxy_site_on_pick_recruit(panel);
    EXPECT_EQ(playing(SOUND_CLICK), clicks + 1);
}

// ---- Bodies and stars ----

TEST_F(SitePanel, ResourceFiguresRoundAtBothEndsAndLeaveOutAnEmptyBody) {
    // A resource body without population, so the resource rows are the ones shown.
    Site *body = site_where([](Site *s) {
        return (s->params.template_flags & SITE_TF_RESOURCE) && site_get_population(s) <= 0;
    });
    ASSERT_NE(body, nullptr) << "no resource body for seed " << SEED;
    struct Case {
        int32_t left, total;
        const char *shown;
        bool highlighted;
    };
    // Worked cases: 4 of 100000 is 0.004%, shown as the smallest visible "0.01%" and highlighted;
    // 2500000 of 2000000 is capped at "100%"; 10.5% shows "10.50%" plain while exactly 10% shows
    // "10.00%" highlighted, so the highlight starts somewhere at or below 10%.
    for (const Case &c : {Case{4, 100000, "0.01%", true}, Case{100000, 100000, "100%", false},
                          Case{2500000, 2000000, "100%", false}, Case{1050000, 10000000, "10.50%", false},
                          Case{1000000, 10000000, "10.00%", true}}) {
        body->resources_left = c.left;
        body->resources_max = c.total;
        Control *panel = open(body);
        EXPECT_EQ(stat(panel, "Mass remaining"), c.shown) << c.left << "/" << c.total;
        bool highlighted = false;
        walk(panel, [&](Control *row) {
            Control *l = panel_of(row) ? panel_find_child(row, STAT_ROW_LABEL_ID) : nullptr;
            Control *v = l ? panel_find_child(row, STAT_ROW_VALUE_ID) : nullptr;
            // A highlighted value is judged by its colour: more red than green.
            if (v && text_of(l) == "Mass remaining") highlighted = text_label_colour(v)->r > text_label_colour(v)->g;
        });
        EXPECT_EQ(highlighted, c.highlighted) << c.left << "/" << c.total;
        // Appended: gcc 12 at -O3 warns falsely (-Wrestrict) on "literal" + a string.
        EXPECT_EQ(stat(panel, "Projected yield"),
                  std::string("$").append(std::to_string(site_resource_ratio(body, body->harvest_divisor))));
    }
    // Zero of zero gives no percentage and no yield rows, while the mass row still shows "0.00
    // GT".
    body->resources_left = 0;
    body->resources_max = 0;
    Control *panel = open(body);
    EXPECT_EQ(stat(panel, "Mass remaining"), "") << "no ratio of nothing";
    EXPECT_EQ(stat(panel, "Projected yield"), "");
    EXPECT_EQ(stat(panel, "Resource mass"), "0.00 GT");
}

TEST_F(SitePanel, HomeStarIsSolWithItsMassAndAStarElsewhereTakesItsGreekName) {
    Sector *sol = sector_find(game->sol_sector_id);
    ASSERT_NE(sol, nullptr);
    Site *star = nullptr;
    // The first site in Sol with the star bit.
    for (int32_t i = 0; i < sector_site_count(sol) && !star; ++i)
        if (Site *s = sector_get_site(sol, i); s && (s->params.template_flags & SITE_TF_STAR)) star = s;
    ASSERT_NE(star, nullptr) << "every sector's star carries the star bit";
    // A stellar mass of 100 is expected to show as "1.00 SM".
    star->attributes[SITE_ATTR_STELLAR_MASS] = 100;
    Control *panel = open(star);
    EXPECT_TRUE(shows(panel, "Sol"));
    EXPECT_TRUE(shows(panel, "MASS") && shows(panel, "1.00 SM"));
    EXPECT_FALSE(shows(panel, "GRAVITY"));
    // A star has no command buttons.
    EXPECT_TRUE(buttons(panel).empty());

    // Home's own star kind is found from the sector subtype; the check stops here when home is Sol
    // or no such star exists.
    Site *other = sector_find_site_of_kind(home, sector_star_kind(home->subtype));
    if (!other || home->id == game->sol_sector_id) return;
    // Label number 2 is expected to name the star "Gamma" followed by the sector's name.
    other->label_number = 2;
    panel = open(other);
    EXPECT_TRUE(shows(panel, std::string("Gamma ") + object_get_name(home)));
}

// ---- The officer pool and the commander ----

TEST_F(SitePanel, OfficerPoolListsByNameAndPicksOnlyWhenSelectable) {
    // Two equal names and one lower-case name test both the order and the tie: upper-case names
    // sort before "bravo", and the later "Alpha" added comes first.
    for (const char *name : {"bravo", "Alpha", "Charlie", "Alpha"}) site_add_officer(base, hire(name));
    // 200 by 400 with picks allowed; the rebuild below shows the last size figure is the rows'
    // height cap.
    Control *pool = officer_pool_create(base, 200, 400, OFFICER_POOL_SELECTABLE);
    ASSERT_NE(pool, nullptr);
    // Added on top at (100, 100) so clicks can reach its rows.
    ui_test::add_top(pool, 100, 100);
    OfficerPoolState *state = officer_pool_state(pool);
    ASSERT_NE(state, nullptr);
    std::vector<std::string> names;
    for (Officer *o : state->officers->items) names.push_back(o->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Alpha", "Charlie", "bravo"}));
    EXPECT_EQ(state->officers->items[0], site_get_officer(base, 3)) << "the later of two equal names goes first";

    int picks = 0;
    // A static pointer lets the lambda reach the local count without a capture.
    static int *picks_ref;
    picks_ref = &picks;
    panel_set_slot(pool, OFFICER_POOL_SLOT_PICK, [](Control *) { ++*picks_ref; });
    Control *rows = panel_find_child(pool, OFFICER_POOL_ID_ROWS);
    frames(5);
    // The third row in sorted order is "Charlie".
    click(panel_of(rows)->children.items[2]);
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(officer_pool_get_picked(pool)->name, "Charlie");
    // Four rows fit in 400, so no scroll bar is built.
    EXPECT_EQ(panel_find_child(pool, OFFICER_POOL_ID_SCROLL), nullptr);

    // Not selectable, and taller than its cap: no picks, a bar, clipped; each row appears after
    // 100..200 ms of its own.
    for (int i = 0; i < 12; ++i) site_add_officer(base, hire("Delta"));
    // The rebuild passes only the animate flag, so rows cannot be picked.
    officer_pool_build(pool, base, 200, 190, OFFICER_POOL_ANIMATE);
    state = officer_pool_state(pool);
    rows = panel_find_child(pool, OFFICER_POOL_ID_ROWS);
    EXPECT_NE(panel_find_child(pool, OFFICER_POOL_ID_SCROLL), nullptr);
    // The rows area is clipped to the cap while the content height stays larger.
    EXPECT_EQ(rows->h, 190);
    EXPECT_GT(state->content_height, 190);
    for (Control *row : panel_of(rows)->children.items) {
        // Each row carries a show timer of 100 to 200 ms before it appears.
        ASSERT_TRUE(row->flags & CTRL_SHOW_TIMER);
        EXPECT_GE(row->show_ms, 100);
        EXPECT_LE(row->show_ms, 200);
    }
    // Enough frames for every row to appear, so the click below lands on a visible row.
    frames(20);
    click(panel_of(rows)->children.items[0]);
    EXPECT_EQ(picks, 1);
    // -1 means no officer is picked.
    EXPECT_EQ(state->picked, -1);
}

TEST_F(SitePanel, StarbasePoolPickAndCommanderClickReachTheirSlots) {
    base->crew = 150;
    site_update_crew_state(base);
    Officer *waiting = hire("Zulu");
    site_add_officer(base, waiting);
    Control *panel = open(base);
    Control *pool = panel_find_child(panel, SITE_PANEL_ID_OFFICERS);
    ASSERT_NE(pool, nullptr);
    frames(20);
    // The first row of the pool opened on the starbase; the counting slot records the pick,
    // expected to be the hired officer.
    click(panel_of(panel_find_child(pool, OFFICER_POOL_ID_ROWS))->children.items[0]);
    EXPECT_EQ(g_calls[SITE_SLOT_PICK_OFFICER], 1);
    EXPECT_EQ(g_picked, waiting);
    // The commander box reaches its slot only because an officer is free to take command.
    click(panel_find_child(panel, SITE_PANEL_ID_COMMANDER));
    EXPECT_EQ(g_calls[SITE_SLOT_COMMANDER], 1) << "an officer is there to take the command";
}

// With no officer to post, the commander box says so on hover, in words drawn over the panel.
TEST_F(SitePanel, WithNoOfficerFreeTheCommanderBoxSaysSoOverThePanel) {
    base->crew = 150;
    site_update_crew_state(base);
    // The commander, every pooled officer and every pilot of a ship in the home sector are
    // removed, so no officer is free anywhere here.
    if (base->commander) site_set_pilot(base, nullptr);
    while (site_officer_count(base) > 0) site_remove_officer(base, site_get_officer(base, 0)->id);
    for (int32_t i = 0; i < sector_object_count(home); ++i)
        if (Ship *s = ship_of(sector_get_object(home, i))) ship_set_pilot(s, nullptr);
    Control *panel = open(base);
    Control *box = panel_find_child(panel, SITE_PANEL_ID_COMMANDER);
    ASSERT_NE(box, nullptr);
    int x = 0, y = 0;
    // The box's screen position is needed to hover over its centre.
    control_get_screen_position(box, &x, &y);
    ui_test::mouse_at(x + box->w / 2, y + box->h / 2);
    frames(3);
    Control *popup = game_find_control(game, SITE_PANEL_NO_OFFICERS_POPUP);
    ASSERT_NE(popup, nullptr);
    // Counts strongly red, weakly green pixels inside the popup's rectangle; over 30 means its
    // letters are drawn on top of the panel.
    int red = 0;   // the words' letters in the frame drawn last: over the panel, not under it
    for (int py = popup->y; py < popup->y + popup->h; ++py)
        for (int px = popup->x; px < popup->x + popup->w; ++px) red += driver.pixel(px, py).r > 150 && driver.pixel(px, py).g < 80;
    EXPECT_GT(red, 30) << "\"No officers available\" is drawn where the player reads it";
    click(box);
    // With no officer free, clicking the box does not reach the commander slot.
    EXPECT_EQ(g_calls[SITE_SLOT_COMMANDER], 0);
}

TEST_F(SitePanel, StarbaseDialogListsThePoolAndOnlyItsOwnersPilotedShips) {
    Officer *pooled = hire("Pool");
    site_add_officer(base, pooled);
    // Three ships: one with the UI player's pilot, one with no pilot, and one whose pilot is kept
    // but whose owner is changed to another id.
    std::vector<Ship *> ships = ui_ships_at_home(3, &home);
    ASSERT_EQ(ships.size(), 3u);
    Officer *pilot = hire("Pilot");
    ship_set_pilot(ships[0], pilot);
    ship_set_pilot(ships[1], nullptr);
    const uint64_t owner = ships[2]->owner_id;
    ship_set_pilot(ships[2], hire("Stranger"));
    ships[2]->owner_id = owner + 777;

    Control *dialog = ui_test::add_top(panel_create_empty(), 60, 60);
    officer_choice_build(dialog, base, OFFICER_CHOICE_ANIMATE);
    OfficerChoiceState *state = officer_choice_state(dialog);
    ASSERT_NE(state, nullptr);
    std::vector<Officer *> listed(state->officers.items.begin(), state->officers.items.end());
    // Pool officers come first, then pilots of the owner's ships; the unpiloted ship and the
    // foreign one add nobody.
    EXPECT_EQ(listed, (std::vector<Officer *>{pooled, pilot}));
    // The cancel button exists only when OFFICER_CHOICE_CANCEL is passed.
    EXPECT_EQ(panel_find_child(dialog, OFFICER_CHOICE_ID_CANCEL), nullptr);
    // The owner is restored before the rebuild so the same ships are listed again.
    ships[2]->owner_id = owner;

    // Static counters keep the slot lambdas free of captures.
    static int backs, picks;
    backs = picks = 0;
    officer_choice_build(dialog, base, OFFICER_CHOICE_ANIMATE | OFFICER_CHOICE_CANCEL);
    panel_set_slot(dialog, OFFICER_CHOICE_SLOT_PICK, [](Control *) { ++picks; });
    panel_set_slot(dialog, OFFICER_CHOICE_SLOT_BACK, [](Control *) { ++backs; });
    // Frames so the animated rows and the cancel button accept clicks.
    frames(15);
    click(panel_find_child(dialog, OFFICER_CHOICE_ID_TARGET_ROW));
    click(panel_find_child(dialog, OFFICER_CHOICE_ID_CANCEL));
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(picks, 0) << "the target row takes no clicks";
    // The second list child is the pilot, who follows the pooled officer.
    click(panel_of(panel_find_child(dialog, OFFICER_CHOICE_ID_LIST))->children.items[1]);
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(officer_choice_picked(dialog), pilot);
}

// ---- The handlers ----

TEST_F(SitePanel, PaidHandlersBuyNothingWhenTheCreditsFallShort) {
    base->crew = 150;
    site_update_crew_state(base);
    ASSERT_EQ(site_start_production(base, SITE_SHIPYARD, 0), RES_OK);
    base->state &= ~SITE_PENDING;
    // Four days of production, a shipyard that is no longer pending, so Rush applies.
    base->remaining_min = base->total_min = 4 * 1440;
    Control *panel = open(base, false);
    const int32_t price = site_rush_cost(base);
    // One credit short: the handler neither rushes nor charges.
    ui->credits = price - 1;
    galaxy_site_on_rush_starbase(panel);
    EXPECT_FALSE(base->state & SITE_RUSHED);
    EXPECT_EQ(ui->credits, price - 1);
    // The exact price is enough: the rush is bought and credits fall to 0.
    ui->credits = price;
    galaxy_site_on_rush_starbase(panel);
    EXPECT_TRUE(base->state & SITE_RUSHED);
    EXPECT_EQ(ui->credits, 0);

    // Halting a pending item refunds it; the facility's "Build" then re-checks the price.
    site_stop_production(base);
    int32_t cost = 0, minutes = 0;
    // The price of a shipyard built in the home sector; the minutes are not used here.
    player_build_cost(ui, SITE_SHIPYARD, home->id, &cost, &minutes);
    ASSERT_GT(cost, 0);
    ui->credits = cost - 1;
    Control *offer = ui_test::add_top(panel_create_empty(), 0, 0);
    // The offer carries the shipyard template as user data, which the build handler reads.
    control_set_user_data(offer, site_template(SITE_SHIPYARD), nullptr);
    // The starbase is selected before each handler call so the handler has a site to build at.
    galaxy_select_object(base);
    galaxy_facility_on_build(offer);
    EXPECT_FALSE(base->state & SITE_PRODUCING);
    // One credit short: nothing starts and nothing is charged.
    EXPECT_EQ(ui->credits, cost - 1);
    ui->credits = cost + 5;
    galaxy_select_object(base);
    galaxy_facility_on_build(offer);
    EXPECT_TRUE(base->state & SITE_PRODUCING);
    // cost + 5 leaves exactly 5 after the charge.
    EXPECT_EQ(ui->credits, 5);
    Control *reopened = galaxy_object_panel_find(GALAXY_PANEL_SITE);
    ASSERT_NE(reopened, nullptr) << "the starbase's panel reopens on its production";
    EXPECT_EQ(site_panel_site(reopened), base);
    // The new item is pending, so the reopened panel offers Rush and Cancel.
    EXPECT_EQ(buttons(reopened), (std::vector<std::string>{"Rush", "Cancel"}));

    // Cancelling the pending facility gives the credits back and reopens the idle panel.
    galaxy_site_on_halt_starbase(reopened);
    // Halting the pending item gives back the whole cost, restoring cost + 5.
    EXPECT_EQ(ui->credits, cost + 5);
    reopened = galaxy_object_panel_find(GALAXY_PANEL_SITE);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(buttons(reopened), std::vector<std::string>{"Build"});
}

// The facility build panel opened from the star map prices the facility where it is built: a
// shipyard half laid down in the home sector costs half, as its list row says and as it is charged.
TEST_F(SitePanel, TheFacilityBuildPanelFromTheStarMapShowsThePriceItCharges) {
    base->crew = 150;
    site_update_crew_state(base);
    Site *started = facility(SITE_SHIPYARD);
    // Still under construction and half built, which makes the home price lower than the price
    // elsewhere.
    site_set_under_construction(started, 1);
    started->progress = 50;
    // Id 0 shows the star map rather than a sector view.
    game->shown_sector_id = 0;   // the star map, no sector view
    int32_t here = 0, elsewhere = 0;
    player_build_cost(ui, SITE_SHIPYARD, home->id, &here, nullptr);
    // Sector id 0 gives the price away from any sector, the one the half-built yard would not get.
    player_build_cost(ui, SITE_SHIPYARD, 0, &elsewhere, nullptr);
    ASSERT_LT(here, elsewhere);
    // Exactly the home price, so the panel passes only if it prices the facility where it stands.
    ui->credits = here;   // enough here, short of the price elsewhere

    Control *panel = open(base, false);
    // The half-built yard is picked on the starbase panel and the facility handler opens the build
    // panel for it.
    site_panel_set_picked(panel, started, 0);
    galaxy_site_on_pick_facility(panel);
    frames(5);
    Control *offer = galaxy_object_panel_find(GALAXY_PANEL_FACILITY_BUILD);
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(shows(panel_find_child(offer, FACILITY_PANEL_ID_COST_TAG), "$" + std::to_string(here)));
    EXPECT_EQ(refusal(button(offer, "Resume")), "") << "affordable where it is built";
    galaxy_facility_on_build(offer);
    EXPECT_TRUE(base->state & SITE_PRODUCING);
    // Credits at 0 show the charge equals the shown home price.
    EXPECT_EQ(ui->credits, 0) << "charged what the panel showed";
}

// A rival's starbase is shown, never commanded, even with no rival ship in its sector: neither
// its buttons nor the handlers reach its production or its owner's credits.
TEST_F(SitePanel, ARivalsStarbaseShowsNoCommandsAndTakesNoOrders) {
    Player *rival = nullptr;
    // The first player other than the UI player.
    for (int32_t i = 0; i < game_player_count(game) && !rival; ++i)
        if (Player *p = game_get_player_at(game, i); p && p != ui) rival = p;
    ASSERT_NE(rival, nullptr);
    // Both the starbase and its sector go to the rival.
    object_set_owner_id(base, rival->id);
    home->owner_id = rival->id;
    base->crew = 150;
    site_update_crew_state(base);
    ASSERT_EQ(site_start_production(base, SITE_SHIPYARD, 0), RES_OK);
    base->state &= ~SITE_PENDING;
    base->remaining_min = base->total_min = 4 * 1440;
    rival->credits = ui->credits = 1000000;
    // Only the viewer's ships are in the sector, so no rival presence grants commands.
    ASSERT_LE(sector_count_other_owners(home, ui->id), 0) << "only the viewer's ships are there";

    Control *panel = open(base, false);
    EXPECT_TRUE(buttons(panel).empty());
    // The handlers are called directly, bypassing the missing buttons, and still change nothing.
    galaxy_site_on_rush_starbase(panel);
    galaxy_site_on_halt_starbase(panel);
    EXPECT_TRUE(base->state & SITE_PRODUCING) << "their production goes on";
    EXPECT_FALSE(base->state & SITE_RUSHED);
    EXPECT_EQ(rival->credits, 1000000);
    EXPECT_EQ(ui->credits, 1000000);
}

// After a crew transfer the sector's sites show at once whether the starbase mans them: the
// facilities stop, the labelled bodies (planets, the star) never do.
TEST_F(SitePanel, ACrewTransferLeavesTheLabelledBodiesWorking) {
    Site *body = nullptr;
    for (Site *site : home->sites.items)
        if (site && (site->params.template_flags & SITE_TF_LABELLED) && !body) body = site;
    ASSERT_NE(body, nullptr);
    Site *yard = facility(SITE_SHIPYARD);
    Ship *ship = ui_ships_at_home(1, &home).front();
    // The crew transfer handler reads its ship from this panel, so the panel is checked to hold
    // it.
    Control *panel = galaxy_object_panel_open(GALAXY_PANEL_SHIP);
    galaxy_object_panel_set_object(panel, ship);
    galaxy_show_ship_panel(panel, ship, ui);
    ASSERT_EQ(ship_details_ship(panel), ship);

    // One under SITE_CREW_NEEDED makes the starbase and its facilities short.
    base->crew = SITE_CREW_NEEDED - 1;   // the transfer left the starbase short
    galaxy_ship_on_crew_transferred(panel);
    EXPECT_TRUE(site_is_crew_short(yard));
    EXPECT_TRUE(site_is_crew_short(base));
    EXPECT_FALSE(site_is_crew_short(body)) << body->name << " is painted at work";
    // Exactly SITE_CREW_NEEDED is enough again.
    base->crew = SITE_CREW_NEEDED;
    galaxy_ship_on_crew_transferred(panel);
    EXPECT_FALSE(site_is_crew_short(yard));
}

TEST_F(SitePanel, DeactivateTouchesOnlyAHarvesterAndDropsTheSelection) {
    Site *harvester = facility(SITE_HARVESTER);
    galaxy_select_object(base);
    // The handler works on the selection, not on its null panel argument.
    galaxy_site_on_deactivate(nullptr);
    EXPECT_FALSE(base->state & SITE_DEACTIVATED);
    // A starbase is left as it was, yet the selection is dropped.
    EXPECT_EQ(screen()->selected, nullptr);
    galaxy_select_object(harvester);
    galaxy_site_on_deactivate(nullptr);
    EXPECT_TRUE(harvester->state & SITE_DEACTIVATED);
    // The harvester is selected again because deactivating dropped the selection.
    galaxy_select_object(harvester);
    galaxy_site_on_activate(nullptr);
    EXPECT_FALSE(harvester->state & SITE_DEACTIVATED);
}

// The starbase runs its sector's research and shows the sector's figure, written as the sector
// panel writes it; a station shows its own share the same way.
TEST_F(SitePanel, TheStarbaseShowsTheResearchFigureTheSectorPanelShows) {
    // 500 crew so the starbase and the new station run.
    base->crew = 500;
    site_update_crew_state(base);
    Site *station = facility(SITE_RESEARCH_STATION);
    ASSERT_GT(sector_total_research_rate(home), 0);
    List<SystemRow> rows;
    // The sector panel's rows; its caption is "Research rating" while the site panel's is
    // "Research Rating", and only the values are compared.
    sector_starbase_rows_add(&rows, home, true);
    std::string sector_figure;
    for (const SystemRow *row : rows.items)
        if (row && row->label == "Research rating") sector_figure = row->value;
    // The rows list is emptied once its figure is copied out.
    list_clear(&rows);
    ASSERT_FALSE(sector_figure.empty());
    EXPECT_EQ(stat(open(base), "Research Rating"), sector_figure);
    // A station shows its own rate through the same tech points formatting.
    EXPECT_EQ(stat(open(station), "Research Rating"), tech_points_text(site_research_rate(station)));
}

// ---- The starbase's crew recruitment and why it stands at 0 ----

class StarbaseRecruitment : public SitePanel {
protected:
    // Phrases searched for in the recruitment popup; each test expects its own reason and none of
    // the others.
    static constexpr const char *CREW_SHORT = "the starbase has fewer than 100 crew";
    static constexpr const char *NO_HOME = "your corporation holds no home colony";
    static constexpr const char *EMPTY = "no population is left on the worlds of your sectors";

    void SetUp() override {
        SitePanel::SetUp();
        // site_add_crew adds a difference, so passing 1000 minus the current crew sets the crew to
        // 1000.
        site_add_crew(base, 1000 - base->crew);
        ASSERT_EQ(ui->bonus[2], 0) << "no flat crew bonus at the start";
    }
    // The text of the popup the "Crew recruitment" row opens under the pointer, its wrapped lines
    // joined by spaces; "" when none opened.
    std::string recruitment_hint(Control *panel) {
        Control *row = nullptr;
        walk(panel, [&](Control *c) {
            Control *label = panel_of(c) ? panel_find_child(c, STAT_ROW_LABEL_ID) : nullptr;
            if (label && text_of(label) == "Crew recruitment") row = c;
        });
        if (!row) return "";
        // The pointer leaves every row first, so hovering over the row starts a new wait.
        ui_test::mouse_at(2, 760);   // off any row first: the hover starts afresh
        frames(2);
        int x = 0, y = 0;
        control_get_screen_position(row, &x, &y);
        ui_test::mouse_at(x + 3, y + 3);
        frames(30);   // past the 475 ms the row waits for
        // The popup's hint tile is looked up by id; with no popup the text stays "".
        Control *popup = find(CONTROL_ID_POPUP);
        Control *tile = popup ? panel_find_child(popup, SITE_PANEL_ID_HINT_TEXT) : nullptr;
        std::string text;
        // Text labels are joined in child order with single spaces, so a phrase wrapped over two
        // lines still matches.
        for (Control *c : tile ? panel_of(tile)->children.items : std::vector<Control *>{})
            if (c && c->tag == TEXT_BLOCK_LABEL_TAG) text += (text.empty() ? "" : " ") + text_of(c);
        return text;
    }
    static bool says(const std::string &text, const char *reason) { return text.find(reason) != std::string::npos; }
    // Every world of the player's sectors emptied of its people.
    void drain_worlds() {
        // Only sectors owned by the UI player, and only sites flagged for population, are emptied.
        for (GameObject *o : game->galaxy_map->objects.items)
            if (Sector *sector = o ? sector_of(o) : nullptr; sector && sector->owner_id == ui->id)
                for (Site *site : sector->sites.items)
                    if (site && (site->params.template_flags & SITE_TF_POPULATION)) site_set_population(site, 0);
    }
    // The sector and every site of its old owner's there change hands, as a capture leaves them.
    static void hand_over(Sector *sector, uint64_t to) {
        // The old owner is read before the sector changes hands so its sites can be matched; sites
        // of other owners keep theirs.
        const uint64_t from = sector->owner_id;
        object_set_owner_id(sector, to);
        for (Site *site : sector->sites.items)
            if (site && site->owner_id == from) object_set_owner_id(site, to);
    }
};

TEST_F(StarbaseRecruitment, AMannedStarbaseOfAPeopledHomeRecruitsAndItsPopupGivesNoReasonAgainst) {
    Control *panel = open(base);
    ASSERT_GT(site_crew_intake_rate(base), 0);
    // The intake rate is shown as a whole number per week, e.g. "12/week" for a rate of 12.
    EXPECT_EQ(stat(panel, "Crew recruitment"), str_format("%i/week", int(site_crew_intake_rate(base))));
    // A manned starbase of peopled worlds reports no reasons stopping the intake.
    EXPECT_EQ(site_crew_intake_stops(base), 0u);
    const std::string text = recruitment_hint(panel);
    ASSERT_FALSE(text.empty()) << "the figure explains itself on hover";
    EXPECT_FALSE(says(text, "None come in")) << text;
}

TEST_F(StarbaseRecruitment, FewerThan100CrewIsTheReasonGivenAtZero) {
    // 60 crew is under 100 while the worlds keep their people.
    site_add_crew(base, 60 - base->crew);
    Control *panel = open(base);
    EXPECT_EQ(stat(panel, "Crew recruitment"), "0/week");
    const std::string text = recruitment_hint(panel);
    EXPECT_TRUE(says(text, CREW_SHORT)) << text;
    EXPECT_FALSE(says(text, EMPTY) || says(text, NO_HOME)) << "its worlds still have people: " << text;
}

TEST_F(StarbaseRecruitment, DrainedWorldsAreTheReasonGivenAtZeroThoughThousandsAreAboard) {
    // 4790 crew aboard shows a full crew does not bring recruits from empty worlds.
    site_add_crew(base, 4790 - base->crew);
    drain_worlds();
    Control *panel = open(base);
    EXPECT_EQ(stat(panel, "Crew"), str_format("4790/%i", int(base->params.crew_capacity)));
    EXPECT_EQ(stat(panel, "Crew recruitment"), "0/week");
    const std::string text = recruitment_hint(panel);
    EXPECT_TRUE(says(text, EMPTY)) << text;
    EXPECT_FALSE(says(text, CREW_SHORT) || says(text, NO_HOME)) << text;
    driver.save_screen("site_panel_recruitment_drained.png");   // for review
}

// Crew brought back alone would not restart the recruitment: both reasons are named.
TEST_F(StarbaseRecruitment, ACrewShortStarbaseOfDrainedWorldsNamesBothReasons) {
    // 50 crew and empty worlds together.
    site_add_crew(base, 50 - base->crew);
    drain_worlds();
    const std::string text = recruitment_hint(open(base));
    EXPECT_TRUE(says(text, EMPTY) && says(text, CREW_SHORT)) << text;
    EXPECT_FALSE(says(text, NO_HOME)) << text;
}

TEST_F(StarbaseRecruitment, AHomeColonyLostIsTheReasonGivenAtZeroAtACapturedHome) {
    // A rival's home is taken with its starbase manned and its worlds peopled; the player's own
    // home goes to the rival.
    Sector *rival_home = nullptr;
    // Every candidate is checked and the last one found is kept: a sector owned by another player
    // with a starbase and a home colony.
    for (GameObject *o : game->galaxy_map->objects.items) {
        Sector *sector = o ? sector_of(o) : nullptr;
        if (!sector || sector == home || !sector->owner_id || sector->owner_id == ui->id) continue;
        if (sector_find_site_of_kind(sector, SITE_STARBASE) && sector_find_site_with_feature(sector, FEATURE_HOME_COLONY))
            rival_home = sector;
    }
    ASSERT_NE(rival_home, nullptr);
    const uint64_t rival = rival_home->owner_id;
    Site *taken = sector_find_site_of_kind(rival_home, SITE_STARBASE);
    // The rival's home goes to the UI player and the UI player's home to the rival.
    hand_over(rival_home, ui->id);
    hand_over(home, rival);
    // The captured starbase is manned to 1000, so its crew gives no reason.
    site_add_crew(taken, 1000 - taken->crew);
    // The totals are recomputed so the no-home-colony flag is set before the panel opens.
    player_update_totals(ui);
    ASSERT_TRUE(ui->flags & PLAYER_FLAG_NO_HOME_COLONY);
    // Crew would be available from the peopled worlds, so the lost home colony is the only reason.
    ASSERT_GT(player_crew_available(ui, 100), 0) << "the rival's worlds are peopled";

    Control *panel = open(taken);
    EXPECT_EQ(stat(panel, "Crew recruitment"), "0/week");
    const std::string text = recruitment_hint(panel);
    EXPECT_TRUE(says(text, NO_HOME)) << text;
    EXPECT_FALSE(says(text, CREW_SHORT) || says(text, EMPTY)) << text;
}

TEST_F(SitePanel, StarbasePanelScreenshot) {
    base->crew = 150;
    site_update_crew_state(base);
    site_add_officer(base, hire("Avery Quill"));
    site_add_officer(base, hire("Bo Tandy"));
    ASSERT_EQ(site_start_production(base, SITE_SHIPYARD, 0), RES_OK);
    ui->credits = 1000000;
    Control *panel = open(base);
    // Extra frames so animated rows have appeared before the screenshot.
    frames(40);
    driver.save_screen("site_panel_starbase.png");
    EXPECT_GT(panel->w, 200);
    Control *caption = panel_find_child(panel, SITE_PANEL_ID_CAPTION);
    ASSERT_NE(caption, nullptr);
    EXPECT_LE(caption->x + caption->w, panel->w) << "the caption stays inside the panel";
    for (Control *c : panel_of(panel)->children.items) {
        if (!c || (c->flags & CTRL_REMOVED)) continue;
        // Every live child ends within the panel's width, with one pixel to spare.
        EXPECT_LE(c->x + c->w, panel->w + 1) << "child " << c->id;
    }
}

// An owner named with 63 wide letters: the blockaded starbase's status and note, and the crew-short
// one's status, stand right of the cut name and inside the panel, the panel on the screen.
TEST_F(SitePanel, TheStarbaseStatusStandsClearOfAnOwnersNameAtItsLongest) {
    // The longest name, 63 wide letters, pushes the status furthest right.
    player_set_name(ui, std::string(63, 'W').c_str());
    for (const bool blockade : {true, false}) {
        base->crew = blockade ? 150 : 50;
        site_update_crew_state(base);
        // Blockaded with a manned crew on the first pass, crew-short and uncontested on the
        // second.
        base->state = blockade ? base->state | SITE_CONTESTED : base->state & ~SITE_CONTESTED;
        // Panels are closed so each pass opens a fresh one.
        galaxy_object_panels_close();
        Control *panel = open(base), *owner = panel_find_child(panel, SITE_PANEL_ID_OWNER);
        ASSERT_TRUE(owner && panel_find_child(panel, SITE_PANEL_ID_STATUS)) << "blockade " << blockade;
        for (Control *c : {panel_find_child(panel, SITE_PANEL_ID_STATUS), panel_find_child(panel, SITE_PANEL_ID_BLOCKADE_NOTE)})
            EXPECT_TRUE(!c || (c->x >= owner->x + owner->w && c->x + c->w <= panel->w)) << text_of(c);
        EXPECT_EQ(ui_test::outside_screen(panel), std::vector<std::string>{});
    }
    driver.save_screen("site_panel_starbase_long_owner.png");   // for review
}

// ---- The road in: the sector panel's site icons ----

TEST_F(SitePanel, SectorPanelFacilityIconOpensTheSitesPanel) {
    Control *sector_panel = galaxy_object_panel_open(GALAXY_PANEL_SECTOR);
    galaxy_object_panel_set_object(sector_panel, home);
    galaxy_show_sector_panel(sector_panel, home, 1);
    // Moved to (500, 100) so the icons lie on screen where they can be clicked.
    control_set_position(sector_panel, 500, 100);
    game_flush_new_controls(game);
    frames(25);
    Control *icons = panel_find_child(sector_panel, SECTOR_PANEL_SITE_ICONS);
    ASSERT_NE(icons, nullptr);
    Control *starbase_icon = nullptr;
    for (Control *icon : panel_of(icons)->children.items) {
        // Each icon holds a pointer to its site's id as user data, matched against the starbase's
        // id.
        const auto *id = icon ? static_cast<const uint64_t *>(icon->user_data) : nullptr;
        if (id && *id == base->id) starbase_icon = icon;
    }
    ASSERT_NE(starbase_icon, nullptr) << "the starbase's icon stands for it";
    click(starbase_icon);
    Control *site_panel = galaxy_object_panel_find(GALAXY_PANEL_SITE);
    ASSERT_NE(site_panel, nullptr);
    EXPECT_EQ(site_panel_site(site_panel), base);
    EXPECT_EQ(screen()->selected, base);
    // The panel opened through the icon has the real rush handler in its slot, not a test counter.
    EXPECT_EQ(panel_command_slots(site_panel)->slot[SITE_SLOT_RUSH_STARBASE], galaxy_site_on_rush_starbase);
}

TEST_F(SitePanel, StarbaseAssignDialogScreenshot) {
    site_add_officer(base, hire("Avery Quill"));
    std::vector<Ship *> ships = ui_ships_at_home(2, &home);
    ASSERT_EQ(ships.size(), 2u);
    ship_set_pilot(ships[1], hire("Cass Ombra"));
    // Ship frames are loaded because the dialog's rows draw the pilots' ships.
    for (int32_t t = 0; t < SHIP_TEMPLATE_COUNT; ++t) factory_acquire_group(OBJECT_SHIP, t, FACTORY_GROUP_FRAMES);
    ASSERT_EQ(factory_resolve_load_groups(), RES_OK);
    Control *dialog = galaxy_object_panel_open(GALAXY_PANEL_ASSIGN_BASE);
    officer_choice_build(dialog, base, OFFICER_CHOICE_ANIMATE | OFFICER_CHOICE_CANCEL);
    control_set_position(dialog, 120, 80);
    game_flush_new_controls(game);
    frames(40);
    driver.save_screen("site_assign_officer.png");
    Control *list = panel_find_child(dialog, OFFICER_CHOICE_ID_LIST);
    ASSERT_NE(list, nullptr);
    EXPECT_LE(list->x + list->w, dialog->w);
    EXPECT_LE(list->y + list->h, dialog->h);
}

TEST_F(SitePanel, BodyPanelScreenshot) {
    // A labelled body with a surface grid, searched from home outwards.
    Site *body = site_where([](Site *s) { return (s->params.template_flags & SITE_TF_LABELLED) && s->params.grid_width > 0; });
    ASSERT_NE(body, nullptr) << "no body with a surface for seed " << SEED;
    Control *panel = open(body);
    frames(40);
    driver.save_screen("site_panel_body.png");
    Control *surface = panel_find_child(panel, SITE_PANEL_ID_SURFACE);
    Control *stats = panel_find_child(panel, SITE_PANEL_ID_STATS);
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(stats, nullptr);
    // Horizontal centres agree within 1 pixel.
    EXPECT_NEAR(surface->x + surface->w / 2, stats->x + stats->w / 2, 1) << "one centred on the other";
    Control *description = panel_find_child(panel, SITE_PANEL_ID_DESCRIPTION);
    ASSERT_NE(description, nullptr);
    // The description starts at or below the surface's bottom edge.
    EXPECT_GE(description->y, surface->y + surface->h);
}

// A body's and a star's attribute captions stand one under another with clear lines between them.
TEST_F(SitePanel, BodyAndStarAttributeRowsStandApart) {
    for (const uint32_t kind : {SITE_TF_LABELLED, SITE_TF_STAR}) {
        Site *site = nullptr;
        for (int32_t i = 0; i < sector_site_count(home) && !site; ++i)
            if (Site *s = sector_get_site(home, i); (s->params.template_flags & (SITE_TF_LABELLED | kind)) == kind) site = s;
        ASSERT_NE(site, nullptr) << kind;
        std::vector<Control *> captions;
        walk(open(site), [&](Control *c) {
            for (const char *t : {"DIAMETER", "AVG TEMP", "GRAVITY", "ATMOSPHERE", "MASS"})
                if (text_of(c) == t) captions.push_back(c);
        });
        // A star shows three of the captions, a body four.
        ASSERT_EQ(captions.size(), kind == SITE_TF_STAR ? 3u : 4u);
        for (size_t i = 1; i < captions.size(); ++i)
            EXPECT_GE(captions[i]->y, captions[i - 1]->y + captions[i - 1]->h + 2) << text_of(captions[i]);
    }
}
