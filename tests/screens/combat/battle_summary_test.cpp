// The battle summary on real battles of the UI player: the band, the word and its moves, the cards
// six to a row, the salvage only on a victory, and "Continue", which applies the outcome once and
// returns to the galaxy.
#include "combat_test_support.h"

#include <algorithm>
#include <cstring>
#include "game/encounter.h"
#include "game/officer.h"
#include "game/player.h"
#include "platform/log.h"
#include "support/fixture_store.h"
#include "systems/system.h"
#include "ui/panel.h"
#include "ui/text_label.h"
#include "ui/ui_draw.h"
#include "views/commander_box.h"
#include "world/sector.h"
#include "world/site.h"

namespace {

using combat_test::CombatGame;
using combat_test::has;
using combat_test::screen;

class BattleSummaryRoad : public CombatGame {
protected:
    // Every test here runs with `ui_side` set before its body starts, so the battle started has
    // the UI player's ships on `side_a`: its credits and its losses are what the tests check.
    BattleSummaryRoad() { ui_side = true; }

    const BattleSummary &summary() { return screen()->summary; }
    // Phases are compared with `>=`, so this relies on their values rising along the summary's
    // order; a phase that is passed over still ends the wait. The result is `run_until`'s, for the
    // caller to assert.
    bool run_to_phase(int32_t phase) {
        return run_until([&] { return summary().phase >= phase; });
    }
    // The cards dealt: top-level panels holding a ship's icon.
    std::vector<Control *> cards() {
        // Returned in the order of the control list, which the layout checks rely on: `dealt[6]`
        // is the seventh card dealt.
        std::vector<Control *> out;
        for (Control *c : game->controls->items) {
            // The control list ends at its first null entry; every scan in this file stops there.
            if (!c) break;
            if (c->type == CONTROL_PANEL && !(c->flags & CTRL_REMOVED) && panel_find_child(c, COMBAT_ID_CARD_ICON))
                out.push_back(c);
        }
        return out;
    }
    void give_the_ui_player_two_ships() {
        Player *ui = game->ui_player;
        // Returns early when the player already has two ships, so calling it twice builds no third
        // ship.
        if (ships_of(ui, 2).size() >= 2) return;
        Ship *second = ship_of(player_build_ship_from_design(ui, 0));   // from the first design
        // A failed `ASSERT` returns only from this helper, which is why callers wrap it in
        // `ASSERT_NO_FATAL_FAILURE`.
        ASSERT_NE(second, nullptr);
        player_commission_ship(ui, second, nullptr, nullptr);
    }
    Control *continue_button() {
        for (Control *c : game->controls->items) {
            if (!c) break;
            // The Continue button is told apart from other images by its hotkey and by not being
            // removed.
            if (c->type == CONTROL_IMAGE && c->hotkey == 13 && !(c->flags & CTRL_REMOVED)) return c;
        }
        return nullptr;
    }
};

TEST_F(BattleSummaryRoad, AVictoryDealsSevenEnemyCardsSixToARowAndCountsTheirSalvage) {
    extra_enemies = 7;
    start_battle(1);
    int32_t expected_salvage = 0;
    // Salvage is summed from `roll_value` before the enemies are destroyed, while they are still
    // listed as fighting.
    for (GameObject *obj : fighting(side_b->id)) expected_salvage += static_cast<Ship *>(obj)->roll_value;
    const int enemies = int(fighting(side_b->id).size());
    ASSERT_GE(enemies, 7);
    // One frame runs first, so the battle is under way before its side is destroyed.
    frame();
    destroy_side(side_b->id);
    ASSERT_TRUE(run_until([] { return has(COMBAT_FLAG_SUMMARY); }));
    EXPECT_STREQ(summary().text, "VICTORY");
    EXPECT_FALSE(has(COMBAT_FLAG_MAP_HIDDEN)) << "the map shows until the word has settled";

    ASSERT_TRUE(run_to_phase(SUMMARY_LETTERS));
    // The band's place is fixed in pixels: top 356, bottom 412.
    EXPECT_EQ(summary().band_top, 356);
    EXPECT_EQ(summary().band_bottom, 412);
    ASSERT_TRUE(run_to_phase(SUMMARY_WORD_LEFT));
    EXPECT_TRUE(has(COMBAT_FLAG_MAP_HIDDEN));
    ASSERT_TRUE(run_to_phase(SUMMARY_WORD_UP));
    EXPECT_EQ(summary().text_x, 20);
    // The band reaches 20 pixels past the word on each side: left edge at 20, right edge at
    // `text_w` + 40.
    EXPECT_EQ(summary().band_right, summary().text_w + 40);
    ASSERT_TRUE(run_to_phase(SUMMARY_SALVAGE_BAND));
    EXPECT_LE(summary().text_y, 150);

    const std::vector<Control *> dealt = cards();
    ASSERT_EQ(int(dealt.size()), enemies) << "one card per destroyed enemy, none for the winner";
    std::vector<int> tops, lefts;
    for (Control *c : dealt) {
        // Card centres are compared, not corners, so cards of different sizes still line up in a
        // row or column.
        tops.push_back(c->y + c->h / 2);
        lefts.push_back(c->x + c->w / 2);
    }
    const int first_row = tops[0];
    // With seven cards, exactly the first six share the first row's centre line.
    EXPECT_EQ(std::count(tops.begin(), tops.end(), first_row), 6) << "six to a row";
    EXPECT_GT(tops[6], first_row) << "the seventh starts the second row";
    EXPECT_EQ(lefts[6], lefts[0]) << "under the first";
    for (int i = 1; i < 6; ++i) EXPECT_GT(lefts[i], lefts[i - 1]);
    EXPECT_TRUE(dealt[6]->flags & CTRL_HIDDEN) << "the cards come one after another";
    EXPECT_FALSE(dealt[0]->flags & CTRL_HIDDEN);

    EXPECT_EQ(summary().salvage, expected_salvage);
    // The salvage total phase is checked only when the enemies carried any salvage value.
    if (expected_salvage > 0) {
        ASSERT_TRUE(run_to_phase(SUMMARY_SALVAGE_TOTAL));
        EXPECT_GE(summary().salvage_bottom - summary().salvage_top, 16);
        EXPECT_EQ(summary().salvage_left, 470);
    }
    ASSERT_TRUE(run_to_phase(SUMMARY_WAITING));
    EXPECT_FALSE(dealt[6]->flags & CTRL_HIDDEN);
    Control *cont = continue_button();
    ASSERT_NE(cont, nullptr);
    // Continue stands with its right edge 10 pixels from the screen's right edge.
    EXPECT_EQ(cont->x + cont->w, ui_screen_width() - 10);
    driver.save_screen("combat_battle_summary_victory.png");
}

// A victory with losses: the enemies' salvage tags hang below their cards, and the losses' header
// comes under them rather than over them.
TEST_F(BattleSummaryRoad, OnAVictoryTheLossesHeaderStandsBelowTheEnemiesSalvageTags) {
    ASSERT_NO_FATAL_FAILURE(give_the_ui_player_two_ships());
    start_battle(2);
    frame();
    const std::vector<GameObject *> own = fighting(side_a->id);
    ASSERT_GE(own.size(), 2u);
    // One of the player's own ships is killed first, so the victory has a losses section beneath
    // the enemies.
    object_kill(own[0]);
    destroy_side(side_b->id);
    ASSERT_TRUE(run_until([] { return has(COMBAT_FLAG_SUMMARY); }));
    ASSERT_STREQ(summary().text, "VICTORY");
    ASSERT_TRUE(run_to_phase(SUMMARY_WAITING));
    const Control *enemies = nullptr, *losses = nullptr;
    for (const Control *c : game->controls->items) {
        if (!c) break;
        const TextLabel *label = text_label_of(c);
        if (!label || !label->text || (c->flags & CTRL_REMOVED)) continue;
        // The two section headers are found by their text, since only labels carry it.
        if (std::strcmp(label->text, "Enemies destroyed") == 0) enemies = c;
        if (std::strcmp(label->text, "Ships lost") == 0) losses = c;
    }
    ASSERT_NE(enemies, nullptr);
    ASSERT_NE(losses, nullptr);
    int between = 0;
    for (const Control *c : game->controls->items) {
        if (!c) break;
        // Only top-level panels whose top lies strictly between the two headers count: the
        // enemies' cards and their tags.
        if (c->type != CONTROL_PANEL || (c->flags & CTRL_REMOVED) || c->y <= enemies->y || c->y >= losses->y) continue;
        ++between;
        EXPECT_LE(c->y + c->h, losses->y) << "a card or tag of the enemies reaches into the losses' header";
    }
    // At least one card and one tag must fall between the headers, or the layout check above
    // proves nothing.
    EXPECT_GE(between, 2) << "the enemies' cards and their salvage tags";
}

TEST_F(BattleSummaryRoad, ADefeatShowsTheLossesWithoutSalvageAndSkipsTheSalvagePhases) {
    extra_enemies = 2;
    start_battle(2);
    frame();
    // The enemy loses one ship before the UI player's side is destroyed.
    std::vector<GameObject *> enemy = fighting(side_b->id);
    ASSERT_FALSE(enemy.empty());
    // One enemy falls first, so "no salvage" is tested on a defeat where some salvage could have
    // been earned.
    object_kill(enemy[0]);
    // The player's ships are counted before the side is destroyed; afterwards none is fighting.
    const int lost = int(fighting(side_a->id).size());
    // The log is caught from here on, so the summary's line written at the end of the battle is in
    // it.
    LogFileCatcher log(fresh_test_dir("battle_summary"), LOG_DEBUG);
    destroy_side(side_a->id);
    ASSERT_TRUE(run_until([] { return has(COMBAT_FLAG_SUMMARY); }));
    EXPECT_STREQ(summary().text, "DEFEAT");
    EXPECT_NE(log.text().find("Battle summary - DEFEAT"), std::string::npos) << "the roads read the result here";
    ASSERT_TRUE(run_to_phase(SUMMARY_SALVAGE_BAND));
    EXPECT_EQ(summary().salvage, 0) << "no salvage on a defeat, though an enemy fell";
    // One card for each lost ship of the player, plus one for the enemy killed above.
    EXPECT_EQ(int(cards().size()), lost + 1);
    // On a defeat, the salvage band's left edge lies past the screen's right edge.
    EXPECT_GT(summary().salvage_left, ui_screen_width()) << "no salvage band";
    frame();
    // A single frame after the salvage band is enough to reach Continue.
    EXPECT_EQ(summary().phase, SUMMARY_CONTINUE) << "straight from the salvage band to Continue";
}

// The texts of the top-level panels' labels: what the summary's tags say.
std::vector<std::string> tag_texts(Game *game) {
    std::vector<std::string> out;
    for (Control *c : game->controls->items) {
        if (!c) break;
        Panel *p = panel_of(c);
        if (!p || (c->flags & CTRL_REMOVED)) continue;
        for (Control *child : p->children.items) {
            if (!child) break;
            // Only text children count; a label with no text is kept as "", so counts by text
            // still see it.
            if (const TextLabel *label = child->type == CONTROL_TEXT ? text_label_of(child) : nullptr)
                out.emplace_back(label->text ? label->text : "");
        }
    }
    return out;
}

// Fits an escape pod to the ship in the first crit that takes it; false when none does.
bool fit_escape_pod(Ship *ship) {
    // A ship that already has the system returns at once, so it never gets a second one.
    if (ship_has_system_type(ship, 17)) return true;
    for (int32_t i = 0; i < ship->crit_count; ++i) {
        // Crits that already hold a system are skipped; a new system is made for each free crit
        // tried.
        if (ship->crits[i].system) continue;
        System *pod = system_create(17);
        if (!pod) return false;
        if (ship_set_crit_system(ship, i, pod) == RES_OK) return true;
        // When the crit refuses the pod and nothing holds a reference to it, it is freed before
        // the next crit is tried.
        if (pod->refcount < 1) system_free(pod);
    }
    return false;
}

TEST_F(BattleSummaryRoad, ALostPilotedShipWithAnEscapePodTellsWhetherItsPilotEscaped) {
    start_battle(1);
    std::vector<GameObject *> mine = fighting(side_a->id);
    ASSERT_EQ(mine.size(), 1u);
    Ship *ship = static_cast<Ship *>(mine[0]);
    ASSERT_TRUE(fit_escape_pod(ship)) << "seed " << SEED << ": no crit of this hull takes an escape pod";
    // The summary's pilot tag needs a pilot: a ship without one gets a fresh id.
    if (ship->pilot_id == 0) ship->pilot_id = game_next_id(game);   // it had a pilot
    // The escape flag is set by hand before the side is destroyed, and decides the tag: "Escaped"
    // here, "Lost" in the test below.
    ship->ship_flags |= SHIP_FLAG_POD_ESCAPED;
    frame();
    destroy_side(side_a->id);
    ASSERT_TRUE(run_until([&] { return summary().phase >= SUMMARY_WAITING; }));
    // Reaching the waiting phase is not enough; the extra frames let every tag appear before they
    // are counted.
    frames(100);   // every tag has come up
    const std::vector<std::string> texts = tag_texts(game);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Escaped"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Lost"), 0);
}

TEST_F(BattleSummaryRoad, WithoutThePodsEscapeThePilotIsLost) {
    start_battle(1);
    Ship *ship = static_cast<Ship *>(fighting(side_a->id).at(0));
    ASSERT_TRUE(fit_escape_pod(ship)) << "seed " << SEED << ": no crit of this hull takes an escape pod";
    if (ship->pilot_id == 0) ship->pilot_id = game_next_id(game);
    ship->ship_flags &= ~SHIP_FLAG_POD_ESCAPED;
    frame();
    destroy_side(side_a->id);
    ASSERT_TRUE(run_until([&] { return summary().phase >= SUMMARY_WAITING; }));
    frames(100);
    const std::vector<std::string> texts = tag_texts(game);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Lost"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Escaped"), 0);
}

TEST_F(BattleSummaryRoad, ContinueAppliesTheOutcomeOnceAndReturnsToTheGalaxy) {
    start_battle(2);
    frame();
    destroy_side(side_b->id);
    ASSERT_TRUE(run_until([&] { return summary().phase >= SUMMARY_WAITING; }));
    // Credits and salvage are read before Continue, so the later checks can see that salvage was
    // added exactly once.
    const int64_t credits = side_a->credits;
    const int32_t salvage = summary().salvage;
    Encounter *battle = enc;
    Control *cont = continue_button();
    ASSERT_NE(cont, nullptr);
    // Enter and a click in one frame: the second finds the outcome applied.
    combat_continue(cont);
    combat_continue(cont);
    EXPECT_EQ(battle->victor_id, side_a->id);
    EXPECT_EQ(side_a->credits, credits + salvage) << "the victor took the salvage once";
    // The encounter is cleared at once, but the switch to the galaxy mode is seen only after the
    // next frame.
    EXPECT_EQ(game->current_encounter, nullptr);
    frame();
    EXPECT_EQ(app_mode_current_id(), APP_MODE_GALAXY);
    EXPECT_EQ(side_a->credits, credits + salvage);
    frames(3);
    // A few more frames run before the combat map is checked to be empty.
    EXPECT_EQ(map_object_count(game->combat_map), 0);
}

// The name in each card's commander box, "" for a card without one.
std::vector<std::string> card_commanders(const std::vector<Control *> &cards) {
    std::vector<std::string> out;
    for (Control *card : cards) {
        Control *box = panel_find_child(card, COMBAT_ID_CARD_COMMANDER);
        // A card without a commander box, or a box without a name label, yields "" rather than a
        // null dereference.
        const TextLabel *name = box ? text_label_of(panel_find_child(box, COMMANDER_BOX_ID_NAME)) : nullptr;
        out.emplace_back(name && name->text ? name->text : "");
    }
    return out;
}

Officer *hire(Player *owner, const char *name) {
    Officer *officer = player_hire_officer(owner, true, nullptr);
    // Each hire gets a known name, so a card can be matched by it.
    officer->name = name;
    officer->rank = RANK_CAPTAIN;
    return officer;
}

TEST_F(BattleSummaryRoad, ALostShipsCardNamesItsPilotAndAnUnpilotedOneNobody) {
    ASSERT_NO_FATAL_FAILURE(give_the_ui_player_two_ships());
    start_battle(2);
    std::vector<GameObject *> mine = fighting(side_a->id);
    ASSERT_EQ(mine.size(), 2u);
    Ship *piloted = static_cast<Ship *>(mine[0]), *unpiloted = static_cast<Ship *>(mine[1]);
    ship_set_pilot(piloted, hire(side_a, "Wren Talor"));
    ASSERT_NE(piloted->pilot, nullptr) << "the hull takes a pilot";
    ship_set_pilot(unpiloted, nullptr);
    frame();
    // Killing one enemy puts an enemy card first among the dealt cards, ahead of the two lost
    // ships.
    object_kill(fighting(side_b->id).at(0));
    destroy_side(side_a->id);
    ASSERT_TRUE(run_to_phase(SUMMARY_SALVAGE_BAND));
    std::vector<std::string> names = card_commanders(cards());
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "") << "an enemy card names no commander";
    // Only the two lost ships' cards are sorted; their order among themselves is not checked,
    // while the enemy card stays first.
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names[1], "");
    EXPECT_EQ(names[2], "Wren Talor");
}

TEST_F(BattleSummaryRoad, ALostStarbaseDefenceShowsTheStarbasesCommander) {
    Sector *own = nullptr;
    for (GameObject *o : game->galaxy_map->objects.items)
        if (Sector *s = o ? sector_of(o) : nullptr; s && !own && s->owner_id == game->ui_player_id && sector_find_site_of_kind(s, SITE_STARBASE))
            own = s;
    ASSERT_NE(own, nullptr) << "seed " << SEED;
    Site *base = sector_find_site_of_kind(own, SITE_STARBASE);
    // A starbase without a commander is given a hired one, so the expected name is never empty.
    if (!base->commander) site_set_pilot(base, hire(game->ui_player, "Ione Marsh"));
    // The name is copied before the battle starts, so the comparison does not depend on the
    // commander outliving it.
    const std::string commander = base->commander->name;

    start_battle(1);
    Ship *defender = static_cast<Ship *>(fighting(side_a->id).at(0));
    // The defending ship has no pilot, so the one name on its card can only come from the
    // starbase.
    ship_set_pilot(defender, nullptr);
    // Kind and sector are changed after the battle has started, before the first frame runs.
    enc->kind = ENCOUNTER_STARBASE_ASSAULT;   // the defence of the player's starbase
    enc->sector_id = own->id;
    frame();
    destroy_side(side_a->id);
    ASSERT_TRUE(run_to_phase(SUMMARY_SALVAGE_BAND));
    EXPECT_EQ(card_commanders(cards()), std::vector<std::string>{commander});
}

}  // namespace
