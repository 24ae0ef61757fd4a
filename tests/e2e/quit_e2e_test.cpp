// End to end: SIGTERM ends the program within about a second whatever its main thread waits for, on
// the real program under a private X server. A new game's first Next Turn sets the computer players
// thinking on their worker, slowed by ASTROVANE_TEST_WORKER_DELAY_MS to a minute, as a late game's
// long thought is; SIGTERM then ends the game loop at its frame, and the ordered shut-down waits to
// join the worker. The quit watcher ends the process by the signal instead of a minute later.
//  - The deadline of the stop is a hang guard, half the worker's minute: the figure the design
//    gives (a second, ten under a sanitizer) is measured and printed, not judged.
//  - Screenshots of every step are kept under build/test-output/screens/quit/.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "galaxy_road_support.h"

namespace {

constexpr const char *QUIT_ROAD = "quit";

class QuitEndToEnd : public galaxy_road::Road {
protected:
    QuitEndToEnd() : Road(QUIT_ROAD) {}
};

TEST_F(QuitEndToEnd, SigtermWhileTheShutDownWaitsForAThinkingWorkerEndsTheProgramByTheSignal) {
    const std::string save_home = dir + "/save";
    write_prefs(save_home, 0);   // the fastest galaxy speed; the action button is "Next Turn"

    // An empty grace keeps the program's own, not the minute the tests give other programs.
    GameWindow game(display, dir, save_home, {"ASTROVANE_TEST_WORKER_DELAY_MS=60000", "ASTROVANE_QUIT_GRACE_MS="});
    start(game, "quit.log");
    new_game(game);
    const DecodedPng map = game.shot(QUIT_ROAD, "01_star_map");

    game.step(QUIT_ROAD, "Next Turn: the computer players think for a minute");
    game.key("n");
    game.wait_for_screen("the busy picture at the bottom", [&](const DecodedPng &now) {
        return galaxy_road::pixels_changed(map, now, galaxy_road::BUSY_PICTURE) > 20;
    });
    game.keep_look(QUIT_ROAD, "02_computer_players_thinking");

    game.step(QUIT_ROAD, "SIGTERM while they think");
    const auto sent = std::chrono::steady_clock::now();
    const ProgramRun ended = game.stop(SIGTERM, 30000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    std::printf("[ quit road ] SIGTERM to the end of the process: %lld ms\n", static_cast<long long>(took.count()));
    RecordProperty("sigterm_to_end_ms", std::to_string(took.count()));

    EXPECT_NE(ended.signal, SIGKILL) << "the hang guard ended it: the shut-down waited for the worker";
    EXPECT_EQ(ended.signal, SIGTERM) << "status " << ended.status << "\n" << ended.err;
    EXPECT_NE(ended.err.find("No ordered shut-down within"), std::string::npos) << ended.err;
    const std::string log = game.log();
    EXPECT_NE(log.find("End game thread"), std::string::npos) << "the game loop took the signal at its frame";
    EXPECT_EQ(log.find("Add 1440 advance minutes"), std::string::npos) << "the worker was still asleep";
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

}  // namespace
