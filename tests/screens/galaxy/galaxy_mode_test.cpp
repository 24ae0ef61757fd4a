// The galaxy map mode's update over a real new game, driven frame by frame: the clock runs the
// queued day off and the day's end ends the turn; a battle of the UI player holds the end of turn
// back and stops auto-pass; the computer players' battles go to their worker; a winner ends the
// game; auto-pass re-arms with the preference and stops when asked; the news is announced and the
// badge's count starts again with each day; a game load waits for the day's worker and minutes; the
// hand-off to the combat screen.
#include "turn_flow_fixture.h"

#include <vector>
#include "effects/effect.h"
#include "game/alert.h"
#include "game/encounter.h"
#include "game/save.h"
#include "game/turn.h"
#include "platform/list.h"
#include "ui/app_mode.h"
#include "support/wait_for.h"

namespace {

using namespace galaxy_test;

// The key code the screen takes for Space, which arms auto-pass, or asks it to stop while it is
// armed.
constexpr int KEY_SPACE = 32;

// A ship of the player, wherever it is.
Ship *any_ship_of(Player *player) {
    // Walks the player's objects in index order and returns the first one that ship_of turns into
    // a ship, or null when there is none (raid_during_the_day asserts against null).
    for (int32_t i = 0; i < player_object_count(player); ++i)
        if (Ship *ship = ship_of(player_get_object_at(player, i))) return ship;
    return nullptr;
}

// Counts alert markers in both the map's new_effects and effects lists, so a marker counts whether
// or not it has left the list of new effects.
int32_t alert_markers_on(ObjectMap *map) {
    int32_t n = 0;
    for (List<Effect> *list : {&map->new_effects, &map->effects})
        for (Effect *e : list->items) {
            // A list's items are read up to the first null entry, and entries after it are not
            // counted.
            if (!e) break;
            if (e->type == EFFECT_ALERT_MARKER) ++n;
        }
    return n;
}

// ---- A day ----

class GalaxyDayFlow : public TurnFlowGame {};

// The turn starts with turn_counter at 0, so the day's end is seen as the counter reaching 1.
TEST_F(GalaxyDayFlow, TheClockRunsTheQueuedDayOffAndTheDayEndsTheTurn) {
    const uint64_t minutes = game->clock->minutes;
    next_turn();
    // The day is queued once next_turn's work is done, which can take frames, so the test waits
    // for it instead of counting frames.
    ASSERT_TRUE(run_until([&] { return game->queued_minutes > 0; }));
    // The first sample is the amount just queued, which must be a whole day of minutes.
    std::vector<int32_t> queued{game->queued_minutes};
    frame();
    // One sample per frame while the clock runs; the cap of 400 frames (8 s at 20 ms) ends the
    // loop if the clock never stops.
    while (has(GALAXY_FLAG_CLOCK_RUNNING) && queued.size() < 400) {
        queued.push_back(game->queued_minutes);
        EXPECT_TRUE(has(GALAXY_FLAG_TURN_IN_PROGRESS));
        EXPECT_EQ(game->turn_counter, 0) << "the turn ends only with the day";
        frame();
    }
    // More than 20 samples means the day ran over more than 20 frames of 20 ms, rather than all at
    // once.
    ASSERT_GT(queued.size(), 20u) << "a day at the default speed takes about a second of frames";
    EXPECT_EQ(queued.front(), CLOCK_DAY_MINUTES);
    // Strictly falling samples show that each frame runs off part of the queue.
    for (size_t i = 1; i < queued.size(); ++i) EXPECT_LT(queued[i], queued[i - 1]) << "frame " << i;
    EXPECT_EQ(game->turn_counter, 1);
    // The clock moves by exactly one day, so no minutes are lost or added between the queue and
    // the clock.
    EXPECT_EQ(game->clock->minutes, minutes + CLOCK_DAY_MINUTES);
    EXPECT_FALSE(has(GALAXY_FLAG_TURN_IN_PROGRESS));
    EXPECT_FALSE(has(GALAXY_FLAG_AUTO_PASS)) << "the preference is 0: nothing re-arms";

    // Two seconds of frames with the preference at 0 check that the end of a day starts nothing.
    frames(100);
    EXPECT_EQ(game->turn_counter, 1) << "no turn starts by itself";
    EXPECT_FALSE(has(GALAXY_FLAG_TURN_IN_PROGRESS));
}

TEST_F(GalaxyDayFlow, AWinnerFoundAtTheEndOfTheDayRequestsTheEndOfGameInThatFrame) {
    // One sector is now two thirds of the conquerable ones: whoever holds one has won.
    game->conquerable_sectors = 1;
    next_turn();
    // The winner is checked at the end of the day, so the counter has already reached 1 when it is
    // found.
    ASSERT_TRUE(run_until([&] { return game->winner_id != 0; }));
    EXPECT_EQ(game->turn_counter, 1);
    // The end-of-game mode is current in the same frame that set winner_id, because run_until
    // stops at that frame.
    EXPECT_EQ(app_mode_current_id(), APP_MODE_END_OF_GAME);
}

// ---- A game load handed over by the game menu ----

TEST_F(GalaxyDayFlow, ALoadAskedForWhileTheComputerPlayersThinkWaitsForTheirWorkerThenRuns) {
    const std::string path = fresh_test_dir("galaxy-load") + "/before.sav";
    // The save is taken before the turn, so a load that ran shows up as the clock going back to
    // saved_minutes.
    ASSERT_EQ(game_save(game, path.c_str(), "Before the turn", 0, nullptr), RES_OK);
    const uint64_t saved_minutes = game->clock->minutes;
    // With held installed, the computer players' worker that next_turn starts stays held until
    // held.open(), and started() counts the workers held so far.
    held.install();
    next_turn();
    ASSERT_TRUE(run_frames_until([&] { return held.started() == 1; }, 10));
    // What the menu's load hook leaves for the screen.
    game_prepare_load(game, path.c_str());
    // 1000 ms is 50 frames of 20 ms.
    screen()->load_delay_ms = 1000;
    frames(20);
    // The 400 ms of frames run while the worker was held do not count toward the delay.
    EXPECT_TRUE(game->flags & GAME_FLAG_LOAD_PENDING) << "not while the worker may run";

    held.open();
    // Runs frames until the screen has joined the worker and cleared its started flag.
    ASSERT_TRUE(run_until([] { return !has(GALAXY_FLAG_ADVANCE_AI_STARTED); }));
    EXPECT_EQ(screen()->advance_ai_thread, nullptr);
    // A pending load keeps the day from being queued after the computer players have thought.
    EXPECT_EQ(game->queued_minutes, 0) << "the day is not queued";
    EXPECT_FALSE(has(GALAXY_FLAG_CLOCK_RUNNING));
    // 49 frames after the worker was joined give 980 ms, so the full delay counts from there.
    frames(49);
    EXPECT_TRUE(game->flags & GAME_FLAG_LOAD_PENDING) << "980 ms of the delay";
    // The 50th frame reaches 1000 ms and the load runs.
    frame();
    EXPECT_FALSE(game->flags & GAME_FLAG_LOAD_PENDING);
    EXPECT_EQ(game->clock->minutes, saved_minutes);
    EXPECT_EQ(screen()->load_delay_ms, 0);
    // After a load the news waits 800 ms before it is announced.
    EXPECT_EQ(screen()->announce_delay_ms, 800);
    EXPECT_FALSE(has(GALAXY_FLAG_TURN_IN_PROGRESS));
    EXPECT_FALSE(has(GALAXY_FLAG_HIDE_MAP));
}

TEST_F(GalaxyDayFlow, ALoadAskedForWhileTheClockRunsLetsTheDayFinishFirst) {
    const std::string path = fresh_test_dir("galaxy-load") + "/before.sav";
    ASSERT_EQ(game_save(game, path.c_str(), "Before the turn", 0, nullptr), RES_OK);
    const uint64_t saved_minutes = game->clock->minutes;
    next_turn();
    ASSERT_TRUE(run_until_flags(GALAXY_FLAG_CLOCK_RUNNING));
    game_prepare_load(game, path.c_str());
    screen()->load_delay_ms = 1000;
    // The load does not cut the running day short: the frames run until the queue is empty.
    ASSERT_TRUE(run_frames_until([&] { return game->queued_minutes == 0; }, 200));
    EXPECT_EQ(game->clock->minutes, saved_minutes + CLOCK_DAY_MINUTES) << "the day's minutes ran out";
    // At the point where the day would end, the pending load runs instead, so the turn counter
    // stays at 0.
    EXPECT_EQ(game->turn_counter, 0) << "but the day did not end: the load replaces it";
    EXPECT_TRUE(game->flags & GAME_FLAG_LOAD_PENDING);
    // The load then runs within 60 frames (1.2 s) of the queue emptying.
    ASSERT_TRUE(run_frames_until([&] { return !(game->flags & GAME_FLAG_LOAD_PENDING); }, 60));
    EXPECT_EQ(game->clock->minutes, saved_minutes);
}

// ---- Auto-pass ----

TEST_F(GalaxyDayFlow, AutoPassStartsTheNextTurnAfterThePreferenceUntilStopped) {
    press(KEY_SPACE);
    EXPECT_FALSE(has(GALAXY_FLAG_AUTO_PASS)) << "with the preference at 0 Space does nothing";
    game->auto_pass = 600;
    // Clearing the star-map flag puts the screen in the view of one sector, where Space does not
    // arm auto-pass.
    screen()->screen_flags.fetch_and(~GALAXY_FLAG_STARMAP_VIEW);
    press(KEY_SPACE);
    EXPECT_FALSE(has(GALAXY_FLAG_AUTO_PASS)) << "nor in the view of one sector";
    EXPECT_FALSE(has(GALAXY_FLAG_TURN_IN_PROGRESS));

    screen()->screen_flags.fetch_or(GALAXY_FLAG_STARMAP_VIEW);
    press(KEY_SPACE);
    EXPECT_TRUE(has(GALAXY_FLAG_AUTO_PASS));
    // Arming at once, with no countdown, also starts a turn in the same press.
    EXPECT_TRUE(has(GALAXY_FLAG_TURN_IN_PROGRESS)) << "armed with no wait: the next frame starts a turn";
    ASSERT_TRUE(run_until_day_ends(0));
    EXPECT_TRUE(has(GALAXY_FLAG_AUTO_PASS)) << "re-armed at the end of the day";
    // At the end of the day the countdown is reset to the preference, 600 ms.
    EXPECT_EQ(screen()->autopass_countdown_ms, 600);

    // 29 frames of 20 ms use 580 ms of the 600, leaving 20.
    frames(29);   // 580 ms
    EXPECT_FALSE(has(GALAXY_FLAG_TURN_IN_PROGRESS));
    EXPECT_EQ(screen()->autopass_countdown_ms, 20);
    // The 30th frame brings the countdown to 0 and starts the next turn.
    frame();
    EXPECT_TRUE(has(GALAXY_FLAG_TURN_IN_PROGRESS)) << "600 ms after the end of the day";

    // Space during a turn does not disarm at once: it sets a stop request that takes effect when
    // the day ends.
    press(KEY_SPACE);   // stop, while the turn runs
    EXPECT_TRUE(has(GALAXY_FLAG_STOP_REQUESTED));
    ASSERT_TRUE(run_until_day_ends(1));
    EXPECT_FALSE(has(GALAXY_FLAG_AUTO_PASS));
    frames(100);
    // The counter stays at 2 through 2 s of frames, so no countdown was left running.
    EXPECT_EQ(game->turn_counter, 2);
    EXPECT_FALSE(has(GALAXY_FLAG_TURN_IN_PROGRESS));

    press(KEY_SPACE);   // arms again and clears the stop
    EXPECT_FALSE(has(GALAXY_FLAG_STOP_REQUESTED));
    EXPECT_TRUE(has(GALAXY_FLAG_AUTO_PASS | GALAXY_FLAG_TURN_IN_PROGRESS));
    ASSERT_TRUE(run_until_day_ends(2));
    // Stopped while the countdown runs: it runs out at once and nothing starts.
    press(KEY_SPACE);
    // 60 frames are 1200 ms, twice the countdown, so a turn would have started if the countdown
    // had still been armed.
    frames(60);
    EXPECT_FALSE(has(GALAXY_FLAG_AUTO_PASS));
    EXPECT_EQ(game->turn_counter, 3);
    EXPECT_FALSE(has(GALAXY_FLAG_TURN_IN_PROGRESS));
}

// ---- News ----

TEST_F(GalaxyDayFlow, NewsIsMarkedOnTheMapOnceAndTheBadgeCountStartsAgainWithTheDay) {
    Sector *home = home_of(game, game->ui_player_id);
    ASSERT_NE(home, nullptr);
    // Lets the new game's own news be announced first, so the baseline in markers already includes
    // it.
    frames(20);   // whatever the new game announced
    const int32_t markers = alert_markers_on(game->galaxy_map);
    game_add_alert(game, alert_post_sector_notice(game->ui_player_id, home->id, "Scanners report activity"));
    // game_add_alert appends, so the notice is the last alert in the list.
    Alert *notice = list_get(game->alerts, list_count(game->alerts) - 1);
    ASSERT_NE(notice, nullptr);
    // The notice starts with a map rectangle to mark, and the test expects that flag to be cleared
    // once it is marked.
    ASSERT_TRUE(notice->flags & ALERT_FLAG_RECT);
    // The announcement is done when the seen id catches up with the newest id.
    ASSERT_TRUE(run_frames_until([&] { return game->newest_alert_seen_id == game->newest_alert_id; }, 50));
    EXPECT_EQ(alert_markers_on(game->galaxy_map), markers + 1);
    EXPECT_FALSE(notice->flags & (ALERT_FLAG_RECT | ALERT_FLAG_RECT_BY_ID)) << "marked once";
    const int32_t today = screen()->today_alert_count;
    EXPECT_GE(today, 1) << "the notice is less than a day old";
    // Five more frames must not add a second marker for the same notice.
    frames(5);
    EXPECT_EQ(alert_markers_on(game->galaxy_map), markers + 1);

    held.install();
    next_turn();
    ASSERT_TRUE(run_frames_until([&] { return held.started() == 1; }, 10));
    frames(10);
    // The count is not reset while the computer players' worker is held.
    EXPECT_EQ(screen()->today_alert_count, today) << "kept while the computer players think";
    held.open();
    ASSERT_TRUE(run_until_flags(GALAXY_FLAG_CLOCK_RUNNING));
    // Queuing the day resets the day's badge count to 0.
    EXPECT_EQ(screen()->today_alert_count, 0) << "the day was queued";
    ASSERT_TRUE(run_until_day_ends(0));
    game_add_alert(game, alert_post_sector_notice(game->ui_player_id, home->id, "Scanners report more activity"));
    ASSERT_TRUE(run_frames_until([&] { return game->newest_alert_seen_id == game->newest_alert_id; }, 50));
    // The count is rebuilt at the next announcement, not at the end of the day.
    EXPECT_GE(screen()->today_alert_count, 1) << "recounted at the next announcement";
}

TEST_F(GalaxyDayFlow, NewsComingInDuringTheDelayWaitsUnlessATurnStartMarksItAnnounced) {
    Sector *home = home_of(game, game->ui_player_id);
    ASSERT_NE(home, nullptr);
    frames(20);
    // 200 ms is 10 frames.
    screen()->announce_delay_ms = 200;
    game_add_alert(game, alert_post_sector_notice(game->ui_player_id, home->id, "Scanners report activity"));
    // Five frames give 100 ms, still inside the delay.
    frames(5);
    EXPECT_NE(game->newest_alert_seen_id, game->newest_alert_id) << "not within the delay";
    // Ten more frames bring the total to 300 ms, past the 200 ms delay.
    frames(10);
    EXPECT_EQ(game->newest_alert_seen_id, game->newest_alert_id) << "announced once it ran out";

    const int32_t markers = alert_markers_on(game->galaxy_map);
    screen()->announce_delay_ms = 200;
    game_add_alert(game, alert_post_sector_notice(game->ui_player_id, home->id, "Scanners report more activity"));
    // galaxy_end_news_delay zeroes the delay and marks the pending news as seen, the way a turn
    // start does.
    galaxy_end_news_delay();
    EXPECT_EQ(screen()->announce_delay_ms, 0);
    EXPECT_EQ(game->newest_alert_seen_id, game->newest_alert_id);
    frames(5);
    // News marked seen by galaxy_end_news_delay is never announced, so it gets no marker.
    EXPECT_EQ(alert_markers_on(game->galaxy_map), markers) << "news marked announced is not marked on the map";
}

// ---- Battles ----

class GalaxyDayBattles : public TurnFlowGame {
protected:
    // Set in the constructor because GalaxyGame::SetUp reads computer_players.
    GalaxyDayBattles() { computer_players = 3; }
    // A second holder, installed after the day starts, that catches the worker of the computer
    // players' battles.
    HeldWorkers held_later;

    void TearDown() override {
        // A held battle worker is released before the base TearDown leaves the mode and joins the
        // screen's workers.
        held_later.open();
        TurnFlowGame::TearDown();
    }
    Player *computer(int i) { return list_get(game->players, i); }
    // The worker fights at the machine's speed (a loaded or instrumented build is many times
    // slower): its last write comes first, with a deadline, then the frames that join it.
    static void wait_for_the_battles_worker() {
        // Waits in real time rather than frames, until the battle worker has finished or was never
        // started.
        EXPECT_TRUE(wait_for([] { return !screen()->ai_encounter_thread || has(GALAXY_FLAG_AI_ENCOUNTERS_DONE); }))
            << "the battles were not fought in five minutes";
    }
    // Once the computer players have thought and the clock runs, a ship of `raider` turns up in
    // the home sector of `owner`, where one of the owner's ships is.
    void raid_during_the_day(Player *raider, Player *owner) {
        // The ships are moved only once the clock runs, after the computer players have thought,
        // so their moves cannot take the ships away again.
        ASSERT_TRUE(run_until_flags(GALAXY_FLAG_CLOCK_RUNNING));
        Sector *home = home_of(game, owner->id);
        ASSERT_NE(home, nullptr);
        for (Player *side : {owner, raider}) {
            Ship *ship = any_ship_of(side);
            ASSERT_NE(ship, nullptr) << side->name;
            ship_set_fleet(ship, nullptr);
            ship_set_sector(ship, home);
        }
    }
};

TEST_F(GalaxyDayBattles, ABattleOfTheUiPlayerHoldsBackTheEndOfTurnAndStopsAutoPass) {
    game->auto_pass = 600;
    // Space arms auto-pass and starts the first turn in the same press.
    press(KEY_SPACE);
    ASSERT_TRUE(has(GALAXY_FLAG_AUTO_PASS));
    raid_during_the_day(computer(1), game->ui_player);
    ASSERT_TRUE(run_until([] { return !has(GALAXY_FLAG_CLOCK_RUNNING); }));
    // The raid gives the UI player exactly one battle.
    EXPECT_EQ(game_count_player_encounters(game, game->ui_player_id), 1);
    EXPECT_EQ(game->turn_counter, 0) << "no end of turn on a day the UI player must fight";
    EXPECT_FALSE(has(GALAXY_FLAG_AUTO_PASS));
    EXPECT_FALSE(has(GALAXY_FLAG_TURN_IN_PROGRESS));
    frame();
    // ENCOUNTERS_PENDING is set on the frame after the clock stops.
    EXPECT_TRUE(has(GALAXY_FLAG_ENCOUNTERS_PENDING));
    EXPECT_FALSE(has(GALAXY_FLAG_AI_ENCOUNTERS_RUNNING)) << "the UI player's battle goes first";
    // 100 frames (2 s) check that the disarmed auto-pass starts no turn.
    frames(100);
    EXPECT_EQ(game->turn_counter, 0);
    EXPECT_EQ(game->queued_minutes, 0);
    EXPECT_FALSE(has(GALAXY_FLAG_TURN_IN_PROGRESS)) << "auto-pass started nothing";
}

TEST_F(GalaxyDayBattles, TheComputerPlayersBattlesAreFoughtOnTheirWorkerAfterTheEndOfTurn) {
    // Installs and opens the holder right away, so this turn's computer-player worker runs without
    // being held.
    held.install();
    next_turn();
    held.open();
    raid_during_the_day(computer(1), computer(2));
    // Installed after the raid, so the next worker it catches is the one that fights the computer
    // players' battles.
    held_later.install();
    ASSERT_TRUE(run_until_flags(GALAXY_FLAG_AI_ENCOUNTERS_RUNNING));
    // The computer players' battles run after the turn has ended, with the counter already at 1.
    EXPECT_EQ(game->turn_counter, 1) << "the end of turn ran first";
    EXPECT_TRUE(has(GALAXY_FLAG_TURN_IN_PROGRESS));
    ASSERT_TRUE(run_frames_until([&] { return held_later.started() == 1; }, 10));
    frames(30);
    // The battle stays in the game while its worker is held, even after 30 frames.
    EXPECT_EQ(game_encounter_count(game), 1) << "held back with their worker";
    EXPECT_TRUE(has(GALAXY_FLAG_AI_ENCOUNTERS_RUNNING | GALAXY_FLAG_TURN_IN_PROGRESS | GALAXY_FLAG_BUSY_SHOWN));
    EXPECT_FALSE(has(GALAXY_FLAG_AI_ENCOUNTERS_DONE));

    held_later.open();
    wait_for_the_battles_worker();
    ASSERT_TRUE(run_until([] { return !has(GALAXY_FLAG_AI_ENCOUNTERS_RUNNING); }));
    EXPECT_EQ(screen()->ai_encounter_thread, nullptr);
    EXPECT_EQ(game_encounter_count(game), 0);
    EXPECT_FALSE(has(GALAXY_FLAG_TURN_IN_PROGRESS));
    // The done flag is cleared again in the frame that joins the worker.
    EXPECT_FALSE(has(GALAXY_FLAG_AI_ENCOUNTERS_DONE));
    // One more frame clears the pending battles and the busy picture.
    frame();
    EXPECT_FALSE(has(GALAXY_FLAG_ENCOUNTERS_PENDING));
    EXPECT_FALSE(has(GALAXY_FLAG_BUSY_SHOWN));
    EXPECT_EQ(game->turn_counter, 1);
}

TEST_F(GalaxyDayBattles, WithoutAThreadTheComputerPlayersBattlesAreFoughtOnTheGameThread) {
    LogFileCatcher log(fresh_test_dir("galaxy-battles-inline"), LOG_DEBUG2);
    // With no_thread, starting each worker fails, so the screen logs the failure and does the work
    // on the game thread.
    use_worker_starts(no_thread);
    next_turn();
    raid_during_the_day(computer(1), computer(2));
    // The lambda captures nothing, so it reaches the game through game_get().
    ASSERT_TRUE(run_until([] { return game_encounter_count(game_get()) == 0 && !has(GALAXY_FLAG_CLOCK_RUNNING); }));
    frame();
    const std::string text = log.text();
    // One failed start is expected for each worker that the day needs.
    EXPECT_EQ(count_of(text, "Failed to create advance AI thread"), 1);
    EXPECT_EQ(count_of(text, "Failed to create AI encounter thread"), 1);
    EXPECT_FALSE(has(GALAXY_FLAG_AI_ENCOUNTERS_RUNNING));
    EXPECT_FALSE(has(GALAXY_FLAG_TURN_IN_PROGRESS));
    EXPECT_FALSE(has(GALAXY_FLAG_ENCOUNTERS_PENDING));
    EXPECT_EQ(game->turn_counter, 1);
}

// ---- The hand-off to the combat screen ----

class GalaxyCombatHandoff : public GalaxyDayBattles {
protected:
    // The UI player's battle of the day, chosen to be fought: the encounter dialog's outcome.
    Encounter *battle_engaged() {
        next_turn();
        raid_during_the_day(computer(1), game->ui_player);
        // Uses EXPECT rather than ASSERT because a gtest ASSERT can only appear in a function that
        // returns void.
        EXPECT_TRUE(run_until([] { return !has(GALAXY_FLAG_CLOCK_RUNNING); }));
        // Does what choosing to fight in the encounter dialog does, and leaves the battle in
        // current_encounter.
        game_begin_player_encounter(game);
        return game->current_encounter;
    }
};

TEST_F(GalaxyCombatHandoff, TheBattleIsLoadedOnItsWorkerAndTheCombatScreenTakesOver) {
    Encounter *battle = battle_engaged();
    ASSERT_NE(battle, nullptr);
    frame();
    EXPECT_TRUE(has(GALAXY_FLAG_COMBAT_HANDOFF | GALAXY_FLAG_HIDE_MAP));
    EXPECT_TRUE(game->flags & GAME_FLAG_CONTROLS_OFF);
    // The background index is the first combat background plus the battle's backdrop, and the two
    // range checks bound where it can land.
    EXPECT_EQ(game->combat_background, GALAXY_BG_COMBAT_FIRST + battle->backdrop);
    EXPECT_GE(game->combat_background, 36);
    EXPECT_LE(game->combat_background, 51);
    // The frames reach the loading phase; the worker then takes what time it takes (a busy
    // machine, a sanitizer), and the frames after it finish the hand-over.
    ASSERT_TRUE(run_frames_until([] { return screen()->load_encounter_thread || app_mode_current_id() == APP_MODE_ENCOUNTER; },
                          1000));
    EXPECT_TRUE(wait_for([] { return !screen()->load_encounter_thread || has(GALAXY_FLAG_ENCOUNTER_LOADED); }))
        << "the battle was not loaded in five minutes";
    ASSERT_TRUE(run_frames_until([] { return app_mode_current_id() == APP_MODE_ENCOUNTER; }, 1000));
    EXPECT_GT(map_object_count(game->combat_map), 0) << "the field is set up";
    EXPECT_EQ(screen()->load_encounter_thread, nullptr);
    EXPECT_FALSE(has(GALAXY_FLAG_ENCOUNTER_LOADED | GALAXY_FLAG_LOADING_TEXT));
    // All the letter fades are freed once the combat screen takes over.
    for (ColourFade *fade : screen()->letter_fades) EXPECT_EQ(fade, nullptr);
}

TEST_F(GalaxyCombatHandoff, WithoutALoadThreadTheBattleIsLoadedAtTheEndOfTheHandOff) {
    LogFileCatcher log(fresh_test_dir("galaxy-handoff-inline"), LOG_DEBUG2);
    Encounter *battle = battle_engaged();
    ASSERT_NE(battle, nullptr);
    // Set after the battle is chosen, so only the load worker's start fails, while the day's
    // earlier workers ran as threads.
    use_worker_starts(no_thread);
    int frames_run = 0;
    ASSERT_TRUE(run_frames_until([&] { ++frames_run; return has(GALAXY_FLAG_ENCOUNTER_LOAD_INLINE); }, 1000));
    EXPECT_EQ(count_of(log.text(), "Failed to create load encounter thread"), 1);
    // Without a thread the battle is loaded at the end of the hand-off, so the combat map is still
    // empty at this point.
    EXPECT_EQ(map_object_count(game->combat_map), 0) << "nothing loaded until the hand-off ends";
    int waited = 0;
    ASSERT_TRUE(run_frames_until([&] { ++waited; return app_mode_current_id() == APP_MODE_ENCOUNTER; }, 1000));
    // At 20 ms a frame, at least 50 frames must pass, which is one second.
    EXPECT_GE(waited * 20, 1000) << "the picture opens a second after the letters lit up";
    EXPECT_GT(map_object_count(game->combat_map), 0);
    EXPECT_FALSE(has(GALAXY_FLAG_ENCOUNTER_LOAD_INLINE));
}

}  // namespace
