// The officer panels and the moves behind them on a real seeded game: the officer detail panel,
// the commanding officer panel, the starship "Assign Officer" dialog and galaxy_assign_officer.
#include "../galaxy/panels_test_support.h"

#include <functional>
#include <string>

#include "game/officer.h"
#include "screens/galaxy/officer_handlers.h"
#include "screens/officers/commanding_officer_panel.h"
#include "screens/officers/officer_detail_panel.h"
#include "screens/officers/officer_choice.h"
#include "ui/image_control.h"
#include "ui/panel_slots.h"
#include "ui/scroll.h"
#include "ui/text_label.h"
#include "ui/value_bar.h"
#include "world/factory.h"
#include "world/site.h"

using namespace galaxy_test;

namespace {

// Image types the panels draw with. SetUp asserts each one loads and TearDown frees the same list,
// so loads and frees stay paired. The rank images are named as the first, four offsets past it,
// and the last.
constexpr int OFFICER_PANELS_IMAGE_TYPES[] = {IMAGE_CLOSE, IMAGE_TRAIN, IMAGE_CANCEL, IMAGE_CREDITS, IMAGE_PORTRAIT,
                                              IMAGE_ARMOUR, IMAGE_SKILL_PIP, IMAGE_CLOCK, IMAGE_CREW, IMAGE_COMMANDER,
                                              IMAGE_RANK_FIRST, IMAGE_RANK_FIRST + 1, IMAGE_RANK_FIRST + 2,
                                              IMAGE_RANK_FIRST + 3, IMAGE_RANK_FIRST + 4, IMAGE_RANK_LAST,
                                              IMAGE_REASSIGN, IMAGE_SKILL_NAVIGATION, IMAGE_SKILL_ENGINEERING,
                                              IMAGE_SKILL_MARKSMANSHIP, IMAGE_SKILL_COMMAND, IMAGE_SKILL_SENSORS,
                                              IMAGE_SKILL_MINING, IMAGE_CADET, IMAGE_NO_COMMANDER, IMAGE_SECTORS,
                                              IMAGE_DATE, IMAGE_REPLACE_OFFICER, IMAGE_TALLY, IMAGE_SKILL_SCIENCE,
                                              IMAGE_SKILL_FIELD_REPAIR, IMAGE_SKILL_INSTRUCTION};

// Yields an empty string when the control is not a text label or its text is null, so callers can
// compare without checking for null.
std::string text_of(const Control *c) {
    const TextLabel *t = text_label_of(c);
    return t && t->text ? t->text : "";
}
// A pre-order walk: each live child is visited before its own children are walked. Null and
// removed children are skipped along with everything under them. A control that is not a panel
// ends the descent.
void walk(Control *panel, const std::function<void(Control *)> &visit) {
    if (!panel_of(panel)) return;
    for (Control *c : panel_of(panel)->children.items)
        if (c && !(c->flags & CTRL_REMOVED)) visit(c), walk(c, visit);
}
// Matches either a label's text or an image control's caption, and only on whole-string equality.
// So a search for "4" finds only a control whose text is exactly "4", not "$5000".
bool shows(Control *panel, const std::string &text) {
    bool found = false;
    walk(panel, [&](Control *c) { found = found || text_of(c) == text || (image_of(c) && image_of(c)->caption && text == image_of(c)->caption); });
    return found;
}
// The first image control in walk order with this caption wins; later matches never replace it.
Control *button(Control *panel, const std::string &caption) {
    Control *found = nullptr;
    walk(panel, [&](Control *c) {
        if (!found && image_of(c) && image_of(c)->caption && caption == image_of(c)->caption) found = c;
    });
    return found;
}
// The walk goes on after a match, but the first control carrying the tag is kept.
Control *tagged(Control *panel, int tag) {
    Control *found = nullptr;
    walk(panel, [&](Control *c) { found = found ? found : (c->tag == tag ? c : nullptr); });
    return found;
}

// Call counters indexed by slot number. Each count_slot<K> is a distinct function that can be
// installed as slot K's callback and bumps only counter K. SetUp zeroes them because the array
// outlives each test.
int g_slot_calls[16];
template <int K> void count_slot(Control *) { ++g_slot_calls[K]; }

}  // namespace

// Fixture on the seeded game: three of the UI player's ships in their home sector, that sector's
// starbase owned by the UI player, and the image and factory resources the panels draw with.
class OfficerPanels : public PanelsGame {
protected:
    Sector *home = nullptr;
    Site *base = nullptr;
    std::vector<Ship *> ships;

    // Order matters: the base game first, then images, then every site and ship template's frame
    // group acquired before a single resolve loads them. Only then are ships fetched. Any failed
    // ASSERT here ends the test before its body runs.
    void SetUp() override {
        PanelsGame::SetUp();
        for (int type : OFFICER_PANELS_IMAGE_TYPES)
            ASSERT_EQ(image_control_load_type(type), RES_OK) << "image type " << type;
        for (int32_t t = 0; t < SITE_TEMPLATE_COUNT; ++t) factory_acquire_group(OBJECT_SITE, t, FACTORY_GROUP_FRAMES);
        for (int32_t t = 0; t < SHIP_TEMPLATE_COUNT; ++t) factory_acquire_group(OBJECT_SHIP, t, FACTORY_GROUP_FRAMES);
        ASSERT_EQ(factory_resolve_load_groups(), RES_OK);
        // Fetches three ships and sets home to the sector they sit in; the size check guards
        // against the seed giving fewer.
        ships = ui_ships_at_home(3, &home);
        ASSERT_EQ(ships.size(), 3u);
        base = sector_find_site_of_kind(home, SITE_STARBASE);
        ASSERT_NE(base, nullptr);
        // The moves below put officers into this starbase's pool and command, so it must belong to
        // the UI player.
        ASSERT_EQ(base->owner_id, game->ui_player_id);
        for (int &n : g_slot_calls) n = 0;
    }
    void TearDown() override {
        // The test's own references are dropped before the image types are freed and the base
        // fixture tears the game down.
        for (Control *c : held_) control_release(c);
        for (int type : OFFICER_PANELS_IMAGE_TYPES) image_control_free_type(type);
        PanelsGame::TearDown();
    }
    // One reference of the test's own, so that a panel's removal can be read after the sweep.
    Control *hold(Control *c) {
        // Null is passed through without being held, so hold(find(...)) can be asserted against
        // nullptr afterwards.
        if (c) held_.push_back(control_addref(c));
        return c;
    }
    std::vector<Control *> held_;

    // A new officer of the UI player (its list holds it), hired at rank, with two skills.
    Officer *hire(const char *name, int rank) {
        Officer *o = officer_create();
        o->name = name;
        o->rank = rank;
        o->owner_id = game->ui_player_id;
        // Ranks above zero get portrait 3; others get -1. The cadet test expects no portrait
        // child.
        o->portrait = rank > 0 ? 3 : -1;
        o->skills[SKILL_COMMAND] = 2;
        o->skills[SKILL_SENSORS] = 1;
        // 700 is the figure a later test contrasts with a paused training's saved cost.
        o->training_cost = 700;
        o->figures[0] = 20;
        player_add_officer(game->ui_player, o);
        return o;
    }
    // Puts the officer in ship i's pilot seat and returns that ship, so the seat and the ship can
    // be set in one line.
    Ship *ship_with_pilot(int i, Officer *pilot) {
        ship_set_pilot(ships[size_t(i)], pilot);
        return ships[size_t(i)];
    }
    // Counts occurrences rather than testing presence, so an officer listed twice in the pool
    // reads as 2.
    int pool_count(const Officer *o) {
        int n = 0;
        for (Officer *p : base->officers.items) n += p == o;
        return n;
    }
    // A top-level panel of the test's own, shown.
    Control *top_panel(int x = 40, int y = 40) {
        // A zero-sized panel is added and flushed at once, so it is live before any build fills
        // it.
        Control *panel = game_add_control(game, x, y, 0, 0, panel_create_empty());
        game_flush_new_controls(game);
        return panel;
    }
};

// ---- The officer detail panel ----

TEST_F(OfficerPanels, CadetAndHiredOfficerEachShowTheirOwnRecord) {
    // A cadet and a hired captain with 25000 experience who pilots ship 0. The captain's record
    // must name that starship.
    Officer *cadet = hire("Cadet Ames", RANK_CADET);
    Officer *captain = hire("Captain Bell", RANK_CAPTAIN);
    captain->experience = 25000;
    ship_with_pilot(0, captain);

    Control *panel = top_panel();
    // The third argument is the view: 7 is the one the tests treat as the owner's, 3 another
    // player's (see AnotherPlayersOfficerOffersNothing).
    officer_detail_panel_build(panel, cadet, 7);
    // A cadet's record has no portrait, no experience bar and no battle tallies, but does show the
    // training cost.
    EXPECT_EQ(panel_find_child(panel, OFFICER_PANEL_PORTRAIT), nullptr);
    EXPECT_EQ(tagged(panel, OFFICER_PANEL_XP_BAR_TAG), nullptr);
    EXPECT_TRUE(shows(panel, "Enrolled"));
    EXPECT_TRUE(shows(panel, "Jan 01 2600")) << "a zeroed date reads as the first day, through the one formatter";
    EXPECT_FALSE(shows(panel, "Battles"));
    EXPECT_NE(panel_find_child(panel, OFFICER_PANEL_COST_TAG), nullptr);

    officer_detail_panel_build(panel, captain, 7);   // rebuilt in place
    EXPECT_NE(panel_find_child(panel, OFFICER_PANEL_PORTRAIT), nullptr);
    EXPECT_TRUE(shows(panel, "Hired") && shows(panel, "Battles") && shows(panel, "Kills") && shows(panel, "Escapes"));
    EXPECT_FALSE(shows(panel, "Enrolled"));
    // The captain's rebuild must drop the cadet's cost child, so building again replaces the old
    // children rather than adding to them.
    EXPECT_EQ(panel_find_child(panel, OFFICER_PANEL_COST_TAG), nullptr);
    EXPECT_TRUE(shows(panel, "Starship " + std::string(object_get_name(ships[0]))));
    const ValueBar *bar = value_bar_of(tagged(panel, OFFICER_PANEL_XP_BAR_TAG));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value, 5000);    // 25000 - 20000, of the 20000 to Commodore
    // The span from Captain to Commodore: 25000 experience sits 5000 into a 20000-wide bar.
    EXPECT_EQ(bar->max, 20000);
    frames(20);
    driver.save_screen("officer_detail_panel.png");
}

// The bar's figures are the officer's experience and what the next rank asks: a new officer reads
// "1/10000", not "0/9999"; the top rank has no next rank to show.
TEST_F(OfficerPanels, TheExperienceBarReadsTheOfficersExperienceAgainstTheNextRank) {
    Officer *hired = hire("Lt Dace", RANK_LT_COMMANDER);
    Control *panel = top_panel();
    // Experience 1 and 9999 at Lt Commander. The caption shows raw experience over the next rank's
    // 10000, while the bar value is one less. So 1 fills 0 and 9999 fills 9998 over the rank's own
    // span.
    for (auto [xp, caption] : {std::pair{1, "1/10000"}, std::pair{9999, "9999/10000"}}) {
        hired->experience = xp;
        officer_detail_panel_build(panel, hired, 3);
        const ValueBar *bar = value_bar_of(tagged(panel, OFFICER_PANEL_XP_BAR_TAG));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->caption, caption);
        EXPECT_EQ(bar->value, xp - 1) << "the bar still fills over the rank's own span";
    }
    frames(20);
    driver.save_screen("newcomer/officer_detail_xp.png");
}

TEST_F(OfficerPanels, TopRankBarIsEmptyAtTheThresholdAndFullPastIt) {
    Officer *admiral = hire("Fleet Admiral Cole", RANK_FLEET_ADMIRAL);
    Control *panel = top_panel();
    // At the top rank the bar's max is 1. Exactly 120000 experience gives value 0 and 120001 gives
    // value 1, so the bar is empty at the threshold and full one point past it.
    for (auto [xp, value] : {std::pair{120000, 0}, std::pair{120001, 1}}) {
        admiral->experience = xp;
        officer_detail_panel_build(panel, admiral, 3);
        const ValueBar *bar = value_bar_of(tagged(panel, OFFICER_PANEL_XP_BAR_TAG));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->max, 1) << xp;
        EXPECT_EQ(bar->value, value) << xp;
    }
}

TEST_F(OfficerPanels, TrainBelowTheCostIsDeadButAPausedTrainingResumes) {
    Officer *cadet = hire("Cadet Dunn", RANK_CADET);
    cadet->sector_id = home->id;
    // One credit short of the cadet's 700 training cost.
    game->ui_player->credits = cadet->training_cost - 1;
    Control *panel = top_panel();
    officer_detail_panel_build(panel, cadet, 7);
    panel_set_slot(panel, OFFICER_DETAIL_PANEL_SLOT_TRAIN, count_slot<OFFICER_DETAIL_PANEL_SLOT_TRAIN>);
    frame();
    Control *train = button(panel, "Train");
    ASSERT_NE(train, nullptr);
    // Train stays on the panel but is marked, with the refusal reason as its tooltip.
    EXPECT_TRUE(image_control_is_highlighted(train));
    EXPECT_STREQ(image_of(train)->tooltip_text, "Insufficient credits");
    // Neither the click nor the 't' hotkey may reach the Train slot.
    click(train);
    press('t');
    EXPECT_EQ(g_slot_calls[OFFICER_DETAIL_PANEL_SLOT_TRAIN], 0);

    // The cadet's training paused at the sector's training site: Resume at the saved figures.
    Site *school = site_create(SITE_TRAINING);
    object_assign_id(school);
    object_set_owner_id(school, game->ui_player_id);
    sector_add_site(home, school, 500, 300);
    site_add_officer(school, cadet);   // a recruit of that site, whose training the site resumes
    school->state |= SITE_PAUSED_KEPT;
    school->paused_item_id = cadet->id;
    school->paused_cost = 5000;
    // A day is 1440 minutes, so this is three days and one minute. The panel is expected to show
    // "4", a partial day counting as a whole one.
    school->paused_remaining = 3 * 1440 + 1;
    game->ui_player->credits = 5000;   // the saved cost, not the training cost, is what it needs
    officer_detail_panel_build(panel, cadet, 7);
    // The slot is installed again on the rebuilt panel.
    panel_set_slot(panel, OFFICER_DETAIL_PANEL_SLOT_TRAIN, count_slot<OFFICER_DETAIL_PANEL_SLOT_TRAIN>);
    frame();
    // With a paused training on this cadet, Train is replaced: the 'r' hotkey below reaches the
    // same Train slot once.
    EXPECT_EQ(button(panel, "Train"), nullptr);
    EXPECT_TRUE(shows(panel, "$5000") && shows(panel, "4"));
    press('r');
    EXPECT_EQ(g_slot_calls[OFFICER_DETAIL_PANEL_SLOT_TRAIN], 1);
}

TEST_F(OfficerPanels, AnotherPlayersOfficerOffersNothing) {
    Officer *captain = hire("Captain Eyre", RANK_CAPTAIN);
    ship_with_pilot(0, captain);
    Control *panel = top_panel();
    officer_detail_panel_build(panel, captain, 3);
    // Built in another player's view, the panel has no buttons group at all.
    EXPECT_EQ(panel_find_child(panel, OFFICER_PANEL_BUTTONS), nullptr);
    officer_detail_panel_build(panel, captain, 7);   // the owner's view: Reassign at the home starbase
    EXPECT_NE(button(panel, "Reassign"), nullptr);
}

// ---- The commanding officer panel ----

TEST_F(OfficerPanels, CommandingPanelOffersThePostsTheOfficerMayTake) {
    // Three officers in three positions: one at no post, one in the starbase pool, one piloting
    // ship 0. Each gets a different set of posts.
    Officer *loose = hire("Unassigned Fry", RANK_LT_COMMANDER);
    Officer *pooled = hire("Pooled Gale", RANK_LT_COMMANDER);
    site_add_officer(base, pooled);
    Officer *pilot = hire("Pilot Hart", RANK_COMMANDER);
    ship_with_pilot(0, pilot);
    Control *panel = top_panel();

    commanding_officer_panel_build(panel, loose);
    // An officer with no post gets an empty panel, though the panel's state still exists.
    EXPECT_EQ(list_count(&panel_of(panel)->children), 0);
    EXPECT_NE(commanding_officer_panel_state(panel), nullptr);

    commanding_officer_panel_build(panel, pooled);
    // A pool officer is offered the starbase row but not the pool entry it already sits in.
    EXPECT_NE(panel_find_child(panel_find_child(panel, COMMANDING_ID_LIST), COMMANDING_ID_STARBASE_ROW), nullptr);
    EXPECT_FALSE(shows(panel, "Starbase - Officer pool"));

    commanding_officer_panel_build(panel, pilot);
    CommandingOfficerState *s = commanding_officer_panel_state(panel);
    for (GameObject *target : s->targets.items) EXPECT_NE(target, ships[0]) << "its own ship is no post";
    // Targets are every object the UI player owns in the home sector, less the pilot's own ship.
    // Rows are those targets plus the two starbase rows.
    EXPECT_EQ(list_count(&s->targets), sector_count_objects_of_owner(home, game->ui_player_id) - 1);
    EXPECT_EQ(list_count(&s->rows), list_count(&s->targets) + 2);
    EXPECT_TRUE(shows(panel, "Starbase - Officer pool"));
    frames(20);
    driver.save_screen("commanding_officer_panel.png");

    // Two ship rows and the two starbase rows pass the 280 pixels: the list is cut and scrolls by
    // 24 per wheel notch, its offset following the bar.
    Control *list = panel_find_child(panel, COMMANDING_ID_LIST), *bar = panel_find_child(panel, COMMANDING_ID_SCROLL);
    // The content must overflow the list's cap for scrolling to exist at all; the list itself is
    // cut to the cap.
    ASSERT_GT(s->content_height, COMMANDING_LIST_MAX_HEIGHT);
    EXPECT_EQ(list->h, COMMANDING_LIST_MAX_HEIGHT);
    ASSERT_NE(bar, nullptr);
    int lx = 0, ly = 0, position = -1, range = 0;
    control_get_screen_position(list, &lx, &ly);
    // The pointer goes 3 pixels inside the list's bottom-left corner so the wheel event lands on
    // the list.
    ui_test::mouse_at(lx + 3, ly + list->h - 3);
    frame();
    ui_test::wheel(1);
    frame();
    scroll_bar_get(bar, &position, &range);
    EXPECT_EQ(position, COMMANDING_WHEEL_STEP);
    // The list's offset scales the bar position over its range onto the overflow. E.g. content 380
    // against a cap of 280 leaves 100; position 24 of range 200 gives 100*24/200 = 12.
    EXPECT_EQ(panel_of(list)->scroll_y, (s->content_height - COMMANDING_LIST_MAX_HEIGHT) * position / range);

    // Cancel calls slot 5 and leaves the panel; the title closes it without a slot.
    s->slot[COMMANDING_SLOT_BACK] = count_slot<COMMANDING_SLOT_BACK>;
    click(panel_find_child(panel, COMMANDING_ID_CANCEL));
    EXPECT_EQ(g_slot_calls[COMMANDING_SLOT_BACK], 1);
    EXPECT_FALSE(panel->flags & CTRL_REMOVED);
    commanding_officer_panel_on_title(panel_find_child(panel, COMMANDING_ID_TITLE));
    EXPECT_TRUE(panel->flags & CTRL_REMOVED);
    EXPECT_EQ(g_slot_calls[COMMANDING_SLOT_BACK], 1);
}

// ---- The starship Assign Officer dialog ----

TEST_F(OfficerPanels, AssignDialogListsCandidatesInOrderAndLetsThemGo) {
    Officer *commander = hire("Base Iles", RANK_CAPTAIN);
    site_set_pilot(base, commander);
    Officer *first = hire("Pool Jay", RANK_LT_COMMANDER), *second = hire("Pool Kemp", RANK_LT_COMMANDER);
    site_add_officer(base, first);
    site_add_officer(base, second);
    Officer *own = hire("Own Lark", RANK_COMMANDER), *other = hire("Other Moss", RANK_COMMANDER);
    ship_with_pilot(0, own);
    ship_with_pilot(1, other);
    // The dialog is expected to take one reference on each officer it lists and give it back when
    // freed.
    const int32_t before = first->refcount;

    Control *dialog = top_panel();
    // Candidate order: the starbase commander, then pool officers in the order they joined, then
    // other ships' pilots. The ship's own pilot is never listed. ASSERT_GE allows extra officers
    // from the seeded game after these four.
    officer_choice_build(dialog, ships[0], OFFICER_CHOICE_CANCEL);
    OfficerChoiceState *s = officer_choice_state(dialog);
    ASSERT_NE(s, nullptr);
    ASSERT_GE(list_count(&s->officers), 4);
    EXPECT_EQ(list_get(&s->officers, 0), commander);
    EXPECT_EQ(list_get(&s->officers, 1), first);
    EXPECT_EQ(list_get(&s->officers, 2), second);
    EXPECT_EQ(list_get(&s->officers, 3), other);
    for (Officer *o : s->officers.items) EXPECT_NE(o, own) << "the ship's own commander";
    EXPECT_EQ(first->refcount, before + 1);
    EXPECT_EQ(officer_choice_picked(dialog), nullptr);
    frames(20);
    driver.save_screen("assign_officer_dialog.png");

    panel_set_slot(dialog, OFFICER_CHOICE_SLOT_PICK, count_slot<OFFICER_CHOICE_SLOT_PICK>);
    // Rows run parallel to the officers list, so row 2 is the second pool officer.
    click(list_get(&s->rows, 2));
    EXPECT_EQ(g_slot_calls[OFFICER_CHOICE_SLOT_PICK], 1);
    EXPECT_EQ(officer_choice_picked(dialog), second);

    control_remove(dialog);
    frames(2);   // the sweep frees the dialog and its state
    // Only after the removal sweep is the dialog's reference on the first pool officer released.
    EXPECT_EQ(first->refcount, before);
}

// ---- Moving officers ----

TEST_F(OfficerPanels, PoolMovesLeaveTheOldPostAndNeverListAnOfficerTwice) {
    Officer *o = hire("Mover Nash", RANK_COMMANDER);
    site_add_officer(base, o);
    // Sending an officer to the pool it already sits in must not add it again.
    galaxy_assign_officer(o, base, 0);   // already there
    EXPECT_EQ(pool_count(o), 1);

    // The third argument chooses the post: 1 takes the command, 0 the pool.
    galaxy_assign_officer(o, base, 1);   // the pool officer takes the command; nobody held it before
    EXPECT_EQ(base->commander, o);
    EXPECT_EQ(pool_count(o), 0);
    galaxy_assign_officer(o, base, 0);   // back into the pool: the command is left
    EXPECT_EQ(base->commander, nullptr);
    // Back in the pool the officer's site_id is 0. A pool seat does not set site_id; only the
    // command does.
    EXPECT_EQ(o->site_id, 0u);
    EXPECT_EQ(pool_count(o), 1);

    Ship *ship = ship_with_pilot(0, hire("Pilot Orr", RANK_COMMANDER));
    Officer *pilot = ship->pilot;
    // A full crew; moving the pilot to the pool must carry every one of them into the starbase's
    // crew.
    ship_set_crew(ship, ship->max_crew);
    const int32_t crew = ship->crew, base_crew = base->crew;
    galaxy_assign_officer(pilot, base, 0);
    EXPECT_EQ(ship->pilot, nullptr);
    EXPECT_EQ(pilot->ship_id, 0u);
    EXPECT_EQ(pool_count(pilot), 1);
    EXPECT_EQ(ship->crew, 0);
    EXPECT_EQ(base->crew, base_crew + crew) << "the crew goes with its commander";
}

TEST_F(OfficerPanels, CommandsChangeHandsAndCrewFollowsThePilot) {
    Officer *old_commander = hire("Base Pike", RANK_CAPTAIN), *pooled = hire("Pool Quinn", RANK_COMMANDER);
    site_set_pilot(base, old_commander);
    site_add_officer(base, pooled);
    // Taking the command pushes the old commander into the pool and clears its site_id.
    galaxy_assign_officer(pooled, base, 1);
    EXPECT_EQ(base->commander, pooled);
    EXPECT_EQ(pool_count(old_commander), 1);
    EXPECT_EQ(old_commander->site_id, 0u);

    Officer *pilot = hire("Pilot Reed", RANK_COMMANDER);
    Ship *a = ship_with_pilot(0, pilot), *b = ships[1];
    // Ship b is empty with no crew, ship a carries 150. The move carries the crew across, capped
    // at b's max_crew, and leaves a with none.
    ship_set_pilot(b, nullptr);
    ship_set_crew(b, 0);
    ship_set_crew(a, 150);
    galaxy_assign_officer(pilot, b, 0);
    EXPECT_EQ(b->pilot, pilot);
    EXPECT_EQ(a->pilot, nullptr);
    EXPECT_EQ(b->crew, std::min(150, b->max_crew));
    EXPECT_EQ(a->crew, 0);

    // A pool officer takes a piloted ship, and the displaced pilot goes into the pool in its
    // place.
    galaxy_assign_officer(old_commander, b, 0);   // a pool officer takes a commanded ship
    EXPECT_EQ(b->pilot, old_commander);
    EXPECT_EQ(pool_count(old_commander), 0);
    EXPECT_EQ(pool_count(pilot), 1);

    Ship *unmanned = ships[2];
    // A hull flagged without a pilot seat refuses the move, and the officer stays on ship b.
    unmanned->hull_flags |= HULL_FLAG_NO_PILOT;
    galaxy_assign_officer(old_commander, unmanned, 0);
    EXPECT_EQ(b->pilot, old_commander) << "a hull without a pilot's seat takes nobody";
}

// ---- The galaxy screen's road: officer panel, Reassign, a post picked ----

TEST_F(OfficerPanels, ReassignOpensTheCommandingPanelInPlaceAndAPickTakesTheCommand) {
    Officer *pilot = hire("Pilot Sato", RANK_CAPTAIN);
    ship_with_pilot(0, pilot);
    // The starbase's commander before the move, possibly none. The test expects it to end up in
    // the pilot's ship.
    Officer *old_commander = base->commander;
    // Held so the removed flag can still be read after the sweep frees the panel from the screen.
    Control *officer_panel = hold(galaxy_object_panel_open(GALAXY_PANEL_OFFICER));
    galaxy_officer_panel_build(officer_panel, pilot);
    game_flush_new_controls(game);
    frame();
    // 'a' is the Reassign hotkey: it opens the commanding panel and removes the officer panel.
    press('a');
    Control *commanding = hold(galaxy_object_panel_find(GALAXY_PANEL_COMMANDER));
    ASSERT_NE(commanding, nullptr);
    EXPECT_TRUE(officer_panel->flags & CTRL_REMOVED) << "the commanding panel takes the officer panel's place";
    // Lets the commanding panel finish growing so the click lands on the row's final position.
    frames(12);   // grown into place
    click(panel_find_child(panel_find_child(commanding, COMMANDING_ID_LIST), COMMANDING_ID_STARBASE_ROW));
    EXPECT_EQ(base->commander, pilot);
    EXPECT_EQ(ships[0]->pilot, old_commander) << "the former commander takes the ship: the two change places";
    EXPECT_EQ(pilot->ship_id, 0u);
    EXPECT_TRUE(commanding->flags & CTRL_REMOVED);
}

TEST_F(OfficerPanels, ReplaceOpensTheAssignDialogAndAPickSwapsTheCommanders) {
    Officer *a = hire("Pilot Tate", RANK_CAPTAIN), *b = hire("Pilot Ueda", RANK_COMMANDER);
    ship_with_pilot(0, a);
    ship_with_pilot(1, b);
    Control *officer_panel = hold(galaxy_object_panel_open(GALAXY_PANEL_OFFICER));
    galaxy_officer_panel_build(officer_panel, a);
    game_flush_new_controls(game);
    frame();
    // 'e' opens the Assign Officer dialog for the pilot's ship. The row holding the other pilot is
    // found by its index in the officers list.
    press('e');
    Control *dialog = hold(galaxy_object_panel_find(GALAXY_PANEL_ASSIGN_SHIP));
    ASSERT_NE(dialog, nullptr);
    OfficerChoiceState *s = officer_choice_state(dialog);
    ASSERT_NE(s, nullptr);
    int row = -1;
    for (int i = 0; i < list_count(&s->officers); ++i)
        if (list_get(&s->officers, i) == b) row = i;
    ASSERT_GE(row, 0);
    frames(12);
    click(list_get(&s->rows, row));
    EXPECT_EQ(ships[0]->pilot, b);
    EXPECT_EQ(ships[1]->pilot, a);
    EXPECT_TRUE(dialog->flags & CTRL_REMOVED);
}

TEST_F(OfficerPanels, SkillRowOpensItsBonusPopupAfterTheDwellAndLeavingClosesIt) {
    Officer *captain = hire("Captain Vale", RANK_CAPTAIN);
    Control *panel = top_panel();
    officer_detail_panel_build(panel, captain, 3);
    frames(15);
    Control *row = tagged(panel, OFFICER_PANEL_SKILL_ROW_TAG);
    ASSERT_NE(row, nullptr);
    // The first skill row carries SKILL_COMMAND as its panel value.
    EXPECT_EQ(panel_of(row)->value, SKILL_COMMAND);
    int x = 0, y = 0;
    control_get_screen_position(row, &x, &y);
    ui_test::mouse_at(x + 4, y + row->h / 2);
    // Ten frames are 200 ms; the popup must not appear until the dwell has passed, and by thirty
    // frames it must.
    frames(10);   // 200 ms: not yet
    EXPECT_EQ(find(CONTROL_ID_POPUP), nullptr);
    frames(20);
    EXPECT_NE(find(CONTROL_ID_POPUP), nullptr);
    // Moving well outside the row closes the popup within two frames.
    ui_test::mouse_at(x + row->w + 300, y + 300);
    frames(2);
    EXPECT_EQ(find(CONTROL_ID_POPUP), nullptr);
}

TEST_F(OfficerPanels, ResumingAPausedTrainingChargesTheSavedCostAndGoesBackToTheSite) {
    Site *school = site_create(SITE_TRAINING);
    object_assign_id(school);
    object_set_owner_id(school, game->ui_player_id);
    sector_add_site(home, school, 500, 300);
    Officer *cadet = hire("Cadet West", RANK_CADET);
    site_add_officer(school, cadet);
    // A paused training of 250 with two days left, against 1000 credits.
    school->state |= SITE_PAUSED_KEPT;
    school->paused_item_id = cadet->id;
    school->paused_cost = 250;
    school->paused_remaining = 2 * 1440;
    game->ui_player->credits = 1000;
    galaxy_select_object(school);

    Control *officer_panel = hold(galaxy_object_panel_open(GALAXY_PANEL_OFFICER));
    galaxy_officer_panel_build(officer_panel, cadet);
    game_flush_new_controls(game);
    frame();
    // 'r' resumes: the site produces the cadet again with the saved minutes and charges the saved
    // 250, leaving 750. The officer panel closes.
    press('r');
    EXPECT_TRUE(school->state & SITE_PRODUCING);
    EXPECT_EQ(school->item_id, cadet->id);
    EXPECT_EQ(school->remaining_min, 2 * 1440);
    EXPECT_EQ(game->ui_player->credits, 750) << "the saved cost, not the training cost of 700";
    EXPECT_TRUE(officer_panel->flags & CTRL_REMOVED);
}

// The officer panel offered "Train", then the credits went elsewhere while it stood open: the
// order checks again, trains nobody and charges nothing.
TEST_F(OfficerPanels, TrainLeftOpenAfterTheCreditsWentTrainsNobody) {
    Site *school = site_create(SITE_TRAINING);
    object_assign_id(school);
    object_set_owner_id(school, game->ui_player_id);
    sector_add_site(home, school, 500, 300);
    Officer *cadet = hire("Cadet Rhee", RANK_CADET);
    site_add_officer(school, cadet);
    ASSERT_GT(cadet->training_cost, 0);
    // Enough credits when the panel is built, so Train is offered; the credits then drop below the
    // cost.
    game->ui_player->credits = cadet->training_cost + 100;
    galaxy_select_object(school);

    Control *officer_panel = hold(galaxy_object_panel_open(GALAXY_PANEL_OFFICER));
    galaxy_officer_panel_build(officer_panel, cadet);
    game_flush_new_controls(game);
    frame();
    ASSERT_NE(button(officer_panel, "Train"), nullptr);
    game->ui_player->credits = cadet->training_cost - 1;
    // The handler is called directly, past the button's state, so the order's own check must
    // refuse it.
    galaxy_officer_on_train(officer_panel);
    EXPECT_FALSE(school->state & SITE_PRODUCING);
    EXPECT_EQ(game->ui_player->credits, cadet->training_cost - 1) << "credits never fall to 0 for a free cadet";
}

// Train at a training site short of crew, and Resume without the saved cost, are greyed with the
// order's reason; neither click nor hotkey reaches the order, and a refused order (the crew gone
// while the panel stood open) plays no purchase sound and leaves the panels as they are.
TEST_F(OfficerPanels, TrainAndResumeAreGreyedWithTheOrdersReasonAndARefusalIsSilent) {
    Site *school = site_create(SITE_TRAINING);
    object_assign_id(school);
    object_set_owner_id(school, game->ui_player_id);
    sector_add_site(home, school, 500, 300);
    Officer *cadet = hire("Cadet Vale", RANK_CADET);
    site_add_officer(school, cadet);
    game->ui_player->credits = 100000;
    // 60 crew at the starbase, short of the 100 the tooltip names. site_update_crew_state
    // refreshes the site after crew is set directly.
    base->crew = 60;
    site_update_crew_state(base);
    galaxy_select_object(school);

    Control *officer_panel = hold(galaxy_object_panel_open(GALAXY_PANEL_OFFICER));
    galaxy_officer_panel_build(officer_panel, cadet);
    game_flush_new_controls(game);
    frames(20);
    Control *train = button(officer_panel, "Train");
    ASSERT_NE(train, nullptr);
    EXPECT_TRUE(image_control_is_highlighted(train));
    EXPECT_STREQ(image_of(train)->tooltip_text, "100 crew required");
    click(train);
    press('t');
    EXPECT_FALSE(school->state & SITE_PRODUCING);
    // A refused order plays no purchase sound and leaves the officer panel open.
    EXPECT_EQ(playing(SOUND_PURCHASE), 0);
    EXPECT_FALSE(officer_panel->flags & CTRL_REMOVED);
    driver.save_screen("orders/officer_detail_train_crew_short.png");

    // Paused on this cadet with a saved cost above the credits: Resume is greyed as well.
    base->crew = 500;
    site_update_crew_state(base);
    school->state |= SITE_PAUSED_KEPT;
    school->paused_item_id = cadet->id;
    school->paused_cost = 5000;
    school->paused_remaining = 2 * 1440;
    // One credit below the saved cost of 5000, so Resume is marked with the credit reason.
    game->ui_player->credits = 4999;
    galaxy_officer_panel_build(officer_panel, cadet);
    frames(20);
    Control *resume = button(officer_panel, "Resume");
    ASSERT_NE(resume, nullptr);
    EXPECT_TRUE(image_control_is_highlighted(resume));
    EXPECT_STREQ(image_of(resume)->tooltip_text, "Insufficient credits");
    press('r');
    EXPECT_FALSE(school->state & SITE_PRODUCING);
    EXPECT_EQ(game->ui_player->credits, 4999);
    driver.save_screen("orders/officer_detail_resume_short.png");

    // Offered, then refused when pressed: nothing is bought, nothing sounds, nothing reopens.
    game->ui_player->credits = 5000;
    galaxy_officer_panel_build(officer_panel, cadet);
    frames(20);
    ASSERT_FALSE(image_control_is_highlighted(button(officer_panel, "Resume")));
    base->crew = 60;
    site_update_crew_state(base);
    galaxy_officer_on_train(officer_panel);
    frames(2);
    EXPECT_FALSE(school->state & SITE_PRODUCING);
    EXPECT_EQ(game->ui_player->credits, 5000);
    EXPECT_EQ(playing(SOUND_PURCHASE), 0) << "no purchase sound for an order refused";
    EXPECT_FALSE(officer_panel->flags & CTRL_REMOVED) << "the panel stays; no site panel opens";
    // No site panel opens after the refusal.
    EXPECT_EQ(galaxy_object_panel_find(GALAXY_PANEL_SITE), nullptr);
}
