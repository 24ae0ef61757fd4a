// End to end: a road still running when CTest's time limit comes. The watch (support/game_window.h)
// has each window still open keep its screen and its program's log in the road's folder and name
// the step it was at, and the road goes on: its program still ends cleanly afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "galaxy_road_support.h"

namespace {

constexpr const char *WATCH_ROAD = "road_watch";

class RoadWatchEndToEnd : public galaxy_road::Road {
protected:
    RoadWatchEndToEnd() : Road(WATCH_ROAD) {}
};

TEST_F(RoadWatchEndToEnd, AWindowOpenAtTheLimitKeepsItsScreenAndLogAndNamesItsStep) {
    GameWindow game(display, dir, dir + "/save");
    start(game, "watched.log");
    // The first run's boot log types in green, bottom left: the screen kept must be the window's.
    const ScreenBox boot_log{0, 600, 400, 768};
    const auto typed = [&](const DecodedPng &png) { return coloured(png, boot_log, 100, 230, 130, 40) > 50; };
    game.wait_for_screen("the boot log", typed);
    game.step(road, "the title, past the limit");
    ::testing::internal::CaptureStderr();
    GameWindow::time_limit_reached();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("road road_watch ran out of its time limit at step 2 (the title, past the limit)"),
              std::string::npos) << said;

    const std::string folder = test_output_dir() + "/screens/" + WATCH_ROAD;
    const std::vector<uint8_t> bytes = read_whole(folder + "/TIMEOUT_step_02_the_title__past_the_limit.png");
    const DecodedPng screen = png_decode(bytes.data(), bytes.size());
    EXPECT_TRUE(screen.ok && screen.width == 1024 && screen.height == 768 && typed(screen)) << "the window as it stood";
    EXPECT_NE(read_text_file(folder + "/watched.log").find("Application mode is now 2"), std::string::npos)
        << "the log as it stood, at level 6";
    finish(game);
}

}  // namespace
