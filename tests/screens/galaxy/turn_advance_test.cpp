// The galaxy turn's workers over a real new game: the computer players think on a worker whose
// completion the screen waits for before the day's minutes run, the busy picture once they have
// thought for a while, one turn for two presses, and the game thread standing in for a worker
// that cannot be created.
#include "turn_flow_fixture.h"

#include "ai/ai_player.h"
#include "game/turn.h"
#include "platform/files.h"
#include "support/state_guards.h"
#include "screens/galaxy/turn_progress.h"
#include "ui/image_control.h"
#include "ui/value_bar.h"

#include <cstdio>
#include <string>
#include <utility>

namespace {

using namespace galaxy_test;

constexpr const char *DAY_QUEUED = "Add 1440 advance minutes, now 1440";

class GalaxyTurnWorkers : public TurnFlowGame {};

// The computer players' commands each thread has run (a day is one per computer player), and what
// each command saw of its own thread's count.
thread_local int t_days_here = 0;
std::vector<int> g_day_counts;   // written by the worker, read once it is joined

void counting_galaxy_command(AiPlayer *ai, Player *player) {
    g_day_counts.push_back(++t_days_here);
    ai_player_hooks().galaxy_command(ai, player);
}

// A thread made for each day's thinking waits in its start for the system to run it, and that wait
// fell in a frame: the days go to a thread kept from one day to the next.
TEST_F(GalaxyTurnWorkers, TheComputerPlayersThinkEveryDayOnOneKeptWorkerNotOnAThreadMadeForEach) {
    PlayerAiHooksGuard hooks_back;
    PlayerAiHooks hooks = ai_player_hooks();
    hooks.galaxy_command = counting_galaxy_command;
    player_set_ai_hooks(hooks);
    g_day_counts.clear();
    use_worker_starts(nullptr);
    for (int32_t day = 0; day < 3; ++day) {
        const int32_t turn = game->turn_counter;
        next_turn();
        ASSERT_TRUE(run_until_day_ends(turn)) << "day " << day;
    }
    ASSERT_GE(g_day_counts.size(), 3u) << "the computer players thought each day";
    for (size_t i = 1; i < g_day_counts.size(); ++i)
        EXPECT_EQ(g_day_counts[i], g_day_counts[0] + int(i)) << "command " << i << " ran on a thread of its own";
    EXPECT_EQ(t_days_here, 0) << "no day's thinking ran on the game thread";
}

TEST_F(GalaxyTurnWorkers, TheDayIsQueuedOnlyOnceTheWorkerIsDoneAndJoined) {
    LogFileCatcher log(fresh_test_dir("galaxy-turn-order"), LOG_DEBUG2);
    held.install();
    const uint64_t minutes = game->clock->minutes;
    next_turn();
    ASSERT_TRUE(run_frames_until([&] { return held.started() == 1; }, 10)) << "the worker starts within two frames";
    EXPECT_TRUE(has(GALAXY_FLAG_TURN_IN_PROGRESS | GALAXY_FLAG_ADVANCE_AI_STARTED));

    frames(40);   // the computer players are still thinking
    EXPECT_EQ(game->queued_minutes, 0);
    EXPECT_EQ(game->clock->minutes, minutes);
    EXPECT_FALSE(has(GALAXY_FLAG_ADVANCE_AI_DONE));
    EXPECT_FALSE(has(GALAXY_FLAG_CLOCK_RUNNING));

    held.open();
    ASSERT_TRUE(wait_for_flag(GALAXY_FLAG_ADVANCE_AI_DONE));
    EXPECT_EQ(game->queued_minutes, 0) << "done but not joined: nothing queued yet";
    EXPECT_NE(screen()->advance_ai_thread, nullptr);
    EXPECT_EQ(count_of(log.text(), DAY_QUEUED), 0);

    frame();
    EXPECT_EQ(game->queued_minutes, CLOCK_DAY_MINUTES) << "queued in the frame that joined, the clock not yet run";
    EXPECT_EQ(screen()->advance_ai_thread, nullptr);
    EXPECT_FALSE(has(GALAXY_FLAG_ADVANCE_AI_STARTED));
    EXPECT_FALSE(has(GALAXY_FLAG_ADVANCE_AI_DONE));
    EXPECT_EQ(count_of(log.text(), DAY_QUEUED), 1);

    frame();
    EXPECT_TRUE(has(GALAXY_FLAG_CLOCK_RUNNING | GALAXY_FLAG_TURN_IN_PROGRESS));
    ASSERT_TRUE(run_until_day_ends(0));
    EXPECT_EQ(game->clock->minutes, minutes + CLOCK_DAY_MINUTES);
    EXPECT_EQ(game->queued_minutes, 0);
    EXPECT_FALSE(has(GALAXY_FLAG_CLOCK_RUNNING));
}

TEST_F(GalaxyTurnWorkers, BusyPictureShowsAfterTwelveHundredMsOfThinkingAndGoesWithTheJoin) {
    held.install();
    next_turn();
    ASSERT_TRUE(run_frames_until([&] { return held.started() == 1; }, 10));
    ASSERT_TRUE(has(GALAXY_FLAG_BUSY_SHOWN)) << "armed as soon as the computer players think";
    // The countdown started in an earlier frame; from here whole frames of 100 ms.
    const int32_t left = screen()->busy_delay_ms;
    ASSERT_GT(left, 0);
    ASSERT_LE(left, GALAXY_BUSY_DELAY_MS);
    const int quiet_frames = (left - 1) / 100;
    frames(quiet_frames, 100);
    EXPECT_EQ(find(GALAXY_ID_BUSY), nullptr) << "not before " << GALAXY_BUSY_DELAY_MS << " ms";
    frame(100);
    Control *busy = find(GALAXY_ID_BUSY);
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->layer, 10);
    const ImageControl *image = image_of(busy);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->image_type, IMAGE_COMPUTER);
    EXPECT_EQ(image->frame, 1);
    int x = 0, y = 0;
    control_get_screen_position(busy, &x, &y);
    EXPECT_EQ(x, (ui_screen_width() - busy->w) / 2);
    EXPECT_EQ(y + busy->h, ui_screen_height() - 10);
    // It pulses between dark and light grey.
    ASSERT_NE(image->tint, nullptr);
    const int first = image->tint->r;
    frames(3, 100);
    EXPECT_NE(int(image_of(busy)->tint->r), first);
    EXPECT_GE(int(image_of(busy)->tint->r), 30);
    EXPECT_LE(int(image_of(busy)->tint->r), 230);

    frames(20, 100);
    EXPECT_EQ(find(GALAXY_ID_BUSY), busy) << "one picture while the thinking goes on";
    held.open();
    ASSERT_TRUE(run_until([] { return !has(GALAXY_FLAG_ADVANCE_AI_STARTED); }));
    frame();
    EXPECT_EQ(find(GALAXY_ID_BUSY), nullptr);
    EXPECT_FALSE(has(GALAXY_FLAG_BUSY_SHOWN));
    ASSERT_TRUE(run_until_day_ends(0));
}

TEST_F(GalaxyTurnWorkers, NextTurnPressedTwiceStartsOneTurn) {
    LogFileCatcher log(fresh_test_dir("galaxy-turn-twice"), LOG_DEBUG2);
    held.install();
    next_turn();
    frame();
    next_turn();
    held.open();
    ASSERT_TRUE(run_until_day_ends(0));
    frames(60);
    EXPECT_EQ(held.started(), 1);
    EXPECT_EQ(game->turn_counter, 1);
    EXPECT_EQ(count_of(log.text(), DAY_QUEUED), 1);
    EXPECT_FALSE(has(GALAXY_FLAG_TURN_IN_PROGRESS));
}

TEST_F(GalaxyTurnWorkers, AnAutosaveThatFailsIsToldOnScreenAndTheNoticeClosesOnAClick) {
    // A file where the save folder goes: the autosave of this turn cannot be written.
    ASSERT_EQ(write_file_bytes(saves->folder().c_str(), "x", 1), RES_OK);
    game->autosave_countdown = 1;
    held.install();
    next_turn();
    held.open();
    ASSERT_TRUE(run_until_day_ends(0));
    frames(3);
    Control *notice = game_find_control(game, GALAXY_ID_SAVE_NOTICE);
    ASSERT_NE(notice, nullptr) << "the failure is shown, not only logged";
    EXPECT_EQ(game->autosave_failure, 0) << "told once";
    EXPECT_EQ(game->turn_counter, 1) << "the game goes on";
    click(notice);
    frames(3);
    EXPECT_EQ(game_find_control(game, GALAXY_ID_SAVE_NOTICE), nullptr);
}

// The notice tells the failure in the words a failed save is told in on the save screen; its code
// is for the log, not for the player.
TEST_F(GalaxyTurnWorkers, AFailedAutosaveIsToldInWordsAndItsCodeOnlyInTheLog) {
    LogFileCatcher log(fresh_test_dir("galaxy-autosave-words"), LOG_DEBUG);
    ASSERT_EQ(write_file_bytes(saves->folder().c_str(), "x", 1), RES_OK);
    game->autosave_countdown = 1;
    held.install();
    next_turn();
    held.open();
    ASSERT_TRUE(run_until_day_ends(0));
    frames(3);
    Control *notice = game_find_control(game, GALAXY_ID_SAVE_NOTICE);
    ASSERT_NE(notice, nullptr);
    const std::string told = title_test::texts_of(notice);
    EXPECT_EQ(told, "Autosave failed Hard drive write failed. System error - unable to save.");
    EXPECT_EQ(told.find_first_of("0123456789"), std::string::npos) << "no code on screen: " << told;
    EXPECT_NE(log.text().find("Failed to create game save directory ("), std::string::npos) << log.text();
}

TEST_F(GalaxyTurnWorkers, WithoutAThreadTheComputerPlayersThinkOnTheGameThreadAndTheDayCompletes) {
    LogFileCatcher log(fresh_test_dir("galaxy-turn-inline"), LOG_DEBUG2);
    use_worker_starts(no_thread);
    const uint64_t minutes = game->clock->minutes;
    next_turn();
    ASSERT_TRUE(run_frames_until([] { return game_get()->queued_minutes > 0; }, 10));
    const std::string text = log.text();
    EXPECT_EQ(count_of(text, "Failed to create advance AI thread"), 1);
    EXPECT_LT(text.find("Failed to create advance AI thread"), text.find(DAY_QUEUED));
    EXPECT_EQ(screen()->advance_ai_thread, nullptr);
    ASSERT_TRUE(run_until_day_ends(0));
    EXPECT_EQ(game->clock->minutes, minutes + CLOCK_DAY_MINUTES);
    EXPECT_FALSE(has(GALAXY_FLAG_ADVANCE_AI_STARTED));
    EXPECT_FALSE(has(GALAXY_FLAG_ADVANCE_AI_DONE));
}

// The computer players think from the seed the game thread drew, whether on a worker or not: the
// same days from the same game give the same model.
TEST_F(GalaxyTurnWorkers, TheWorkerAndTheGameThreadStandingInThinkAlike) {
    constexpr int32_t DAYS = 4;
    auto play = [&](bool threads) {
        random_seed(SEED);
        HeadlessOptions options;
        options.computer_players = computer_players;
        EXPECT_EQ(headless_new_game(game, options), RES_OK);
        use_worker_starts(threads ? nullptr : no_thread);
        screen()->screen_flags.store(GALAXY_FLAG_STARMAP_VIEW);
        screen()->music = GalaxyMusic{};
        random_seed(77);
        for (int32_t day = 0; day < DAYS; ++day) {
            galaxy_advance_turn();
            // As many frames as the worker takes do not change the game: wait for it unframed.
            EXPECT_TRUE(run_frames_until([] { return screen()->worker_pending == GALAXY_WORKER_NONE; }, 10));
            // (A quick worker may be done and joined within the frame that started it.)
            if (threads) {
                EXPECT_TRUE(wait_for([] { return has(GALAXY_FLAG_ADVANCE_AI_DONE) || !has(GALAXY_FLAG_ADVANCE_AI_STARTED); }));
            }
            EXPECT_TRUE(run_until_day_ends(day)) << "day " << day;
        }
        return state_bytes();
    };
    const std::vector<uint8_t> threaded = play(true);
    const std::vector<uint8_t> inline_run = play(false);
    EXPECT_TRUE(threaded == inline_run);
}

}  // namespace

namespace {

// The day's bar and the auto-pass countdown say what their figures count, the way a player passes
// turns: Space arms auto-pass, the day runs, then the countdown waits for the next one.
TEST_F(GalaxyTurnWorkers, TheDayBarAndTheAutoPassCountdownSayWhatTheyCount) {
    game->auto_pass = 600;
    const auto caption = [](Control *panel) {
        const ValueBar *bar = value_bar_of(panel ? panel_find_child(panel, GALAXY_PROGRESS_BAR_ID) : nullptr);
        return bar ? std::make_pair(bar->caption, bar->value) : std::make_pair(std::string("-"), -1);
    };
    GalaxyScreen *s = screen();
    press(' ');
    ASSERT_TRUE(run_until([&] { return has(GALAXY_FLAG_CLOCK_RUNNING) && game->clock->hour >= 6; }));
    auto [day, left] = caption(s->day_progress_panel);
    EXPECT_EQ(day, std::to_string(left) + " min left today");
    driver.draw = true;   // no worker runs while the clock does
    frame();
    driver.save_screen("screens/galaxy_day_bar.png");   // for review
    driver.draw = false;

    ASSERT_TRUE(run_until([&] { return has(GALAXY_FLAG_AUTO_PASS) && !has(GALAXY_FLAG_TURN_IN_PROGRESS) &&
                                       s->autopass_countdown_ms > 0 && s->autopass_countdown_ms < 500 &&
                                       control_is_shown(s->countdown_panel); }));
    auto [next, ms] = caption(s->countdown_panel);
    char want[32];
    std::snprintf(want, sizeof want, "Next turn in %.1f s", ms / 1000.0);
    EXPECT_EQ(next, want);
    EXPECT_NE(next.find("0."), std::string::npos) << "under a second: " << next;
    driver.draw = true;
    frame();
    driver.save_screen("screens/galaxy_autopass_countdown.png");   // for review
    driver.draw = false;
    s->screen_flags.fetch_or(GALAXY_FLAG_STOP_REQUESTED);
}

}  // namespace
