// End to end: a save whose texts are 2 MB long, loaded from the title through the real window,
// leaves the program idling. The save is a day-1 game whose three news texts and the player's two
// officers' names are 2,000,000 'W' each (tests/e2e/data, unzipped into the road's own save folder
// as 000.sav); a second run gives the same texts a blank every tenth character. From the title:
// 'l', the row, Load, "Yes, load". Either the game loads and the galaxy comes with its news panel
// over those texts, or the load is refused and the title says so; the road names which. Then,
// over a window of several seconds of that screen left alone, the program uses under half of one
// core (its user and system time over the wall time, from /proc) and holds under 150 MB resident;
// in the galaxy the officers list ('3', the names) is opened and measured the same way. A
// measuring window is a judgement of load, not of speed: it is long and the figure is a ratio.
//  - Where the road clicks on the load screen comes from a probe over the same save folder.
//  - Screenshots of every step are kept under build/test-output/screens/long_text/.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "galaxy_road_support.h"
#include "screen_probe.h"

namespace {

using galaxy_road::pixels_changed;
using galaxy_road::ScreenProbe;

constexpr const char *LONG_TEXT_ROAD = "long_text";
constexpr const char *LONG_TEXT_SAVE_GZ = ASTROVANE_SOURCE_DIR "/tests/e2e/data/news-alert-text-2mb-unbroken.sav.gz";
constexpr double IDLE_CORES = 0.5;      // the share of one core an idle screen may use
constexpr double RESIDENT_MB = 150.0;
constexpr int    MEASURE_SECONDS = 12;  // long, so that one busy moment of the machine does not decide

// The program's user and system time so far, in seconds, and its resident memory in MB.
struct Usage {
    bool   ok = false;
    double cpu_s = 0, rss_mb = 0;
};

Usage usage_of(pid_t pid) {
    Usage u;
    const std::string stat = read_text_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');   // the name may hold blanks: the fields follow its ')'
    if (close == std::string::npos) return u;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k) {   // fields 14 and 15: utime, stime
        if (k == 14) utime = std::stoull(field);
        if (k == 15) stime = std::stoull(field);
    }
    const std::string status = read_text_file("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("VmRSS:");
    if (at == std::string::npos) return u;
    u.rss_mb = std::stod(status.substr(at + 6)) / 1024.0;
    u.cpu_s = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    u.ok = true;
    return u;
}

// What the program used while the screen was left alone for MEASURE_SECONDS.
struct Load {
    double cores = 0, rss_mb = 0;
};

Load measure_idle(pid_t pid, const std::string &what) {
    const Usage before = usage_of(pid);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(MEASURE_SECONDS));   // the measuring window
    const Usage after = usage_of(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    Load load;
    EXPECT_TRUE(before.ok && after.ok) << "the program's figures in /proc (" << what << ")";
    load.cores = (after.cpu_s - before.cpu_s) / wall;
    load.rss_mb = after.rss_mb;
    std::cout << "[ long text ] " << what << ": " << load.cores << " of a core over " << wall << " s, "
              << load.rss_mb << " MB resident\n";
    ::testing::Test::RecordProperty(what + " cores", std::to_string(load.cores));
    ::testing::Test::RecordProperty(what + " MB", std::to_string(load.rss_mb));
    return load;
}

class LongTextEndToEnd : public galaxy_road::Road {
protected:
    LongTextEndToEnd() : Road(LONG_TEXT_ROAD) {}

    // The reproducer unzipped into the save folder as 000.sav; with `spaced`, a blank in place of
    // every tenth letter of each long text (the lengths, and so the save's layout, unchanged).
    void put_save(const std::string &folder, bool spaced) {
        std::filesystem::create_directories(folder);
        const std::string save = folder + "/000.sav";
        std::filesystem::copy_file(LONG_TEXT_SAVE_GZ, save + ".gz", std::filesystem::copy_options::overwrite_existing);
        const ProgramRun unzipped = run_program(find_tool("gzip"), {"-d", "-f", save + ".gz"});
        ASSERT_EQ(unzipped.status, 0) << unzipped.err;
        std::vector<uint8_t> bytes = read_whole(save);
        ASSERT_GT(bytes.size(), 10'000'000u) << "the reproducer holds five 2 MB texts";
        if (!spaced) return;
        int texts = 0;
        for (size_t i = 0; i < bytes.size();) {
            size_t end = i;
            while (end < bytes.size() && bytes[end] == 'W') ++end;
            if (end - i >= 100'000) {
                ++texts;
                for (size_t k = i + 9; k < end; k += 10) bytes[k] = ' ';
            }
            i = end == i ? i + 1 : end;
        }
        ASSERT_EQ(texts, 5) << "three news texts and two officers' names";
        std::ofstream(save, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }

    void road_through(bool spaced) {
        const std::string kind = spaced ? "spaced" : "unbroken";
        const std::string save_home = dir + "/save_" + kind;
        write_prefs(save_home, 0);   // no automatic passing: no day runs while the galaxy idles
        const std::string folder = save_home + "/Astrovane";
        put_save(folder, spaced);
        if (HasFatalFailure()) return;
        ScreenProbe probe;
        const ScreenProbe::LoadSpots load = probe.title_load(save_home, folder + "/000.sav");
        ASSERT_TRUE(load.row.ok() && load.load.ok() && load.yes.ok()) << "the load screen's row, Load and Yes";

        GameWindow game(display, dir, save_home);
        start(game, "long_text_" + kind + ".log");
        game.step(LONG_TEXT_ROAD, "the " + kind + " save from the title");
        const DecodedPng title = galaxy_road::title_menu(game);
        game.shot(LONG_TEXT_ROAD, kind + "_01_title");
        game.key_until("l", "the load screen", [&](const DecodedPng &now) {
            return pixels_changed(title, now, WHOLE_SCREEN) > 20000;
        });
        galaxy_road::wait_for_new_screen(game, title, "the load screen", 20000);
        game.click(load.row.x, load.row.y);
        const DecodedPng picked = game.resting();
        game.shot(LONG_TEXT_ROAD, kind + "_02_load_screen");
        GameWindow::let_input_unlock();
        game.click(load.load.x, load.load.y);
        const DecodedPng question = galaxy_road::wait_for_new_screen(game, picked, "the question before loading", 1000);
        game.shot(LONG_TEXT_ROAD, kind + "_03_load_question");
        game.click(load.yes.x, load.yes.y);

        // The load ends either way; a game thread held by the texts never logs this line.
        ASSERT_TRUE(game.expect_log("Game load complete, result ", 300)) << game.log();
        const std::string log = game.log();
        const size_t at = log.find("Game load complete, result ") + std::strlen("Game load complete, result ");
        const int result = std::atoi(log.c_str() + at);
        if (result == 0) {
            std::cout << "[ long text ] the " << kind << " save loaded: the galaxy\n";
            ASSERT_TRUE(game.expect_log("Application mode is now 3", 300)) << game.log();
            enter_galaxy(game);
            game.shot(LONG_TEXT_ROAD, kind + "_04_galaxy_with_the_news");
            game.step(LONG_TEXT_ROAD, "the galaxy left alone, its news over the long texts");
            const Load galaxy = measure_idle(game.pid(), kind + " galaxy");
            EXPECT_LT(galaxy.cores, IDLE_CORES) << "the idle galaxy over the " << kind << " texts";
            EXPECT_LT(galaxy.rss_mb, RESIDENT_MB) << "the galaxy over the " << kind << " texts";

            game.step(LONG_TEXT_ROAD, "the officers list over the long names");
            const DecodedPng map = galaxy_road::rested(game, WHOLE_SCREEN, 1500);
            game.key("3");
            galaxy_road::wait_for_new_screen(game, map, "the officers list", 2000);
            game.shot(LONG_TEXT_ROAD, kind + "_05_officers_list");
            const Load officers = measure_idle(game.pid(), kind + " officers list");
            EXPECT_LT(officers.cores, IDLE_CORES) << "the idle officers list of the " << kind << " names";
            EXPECT_LT(officers.rss_mb, RESIDENT_MB) << "the officers list of the " << kind << " names";
        } else {
            std::cout << "[ long text ] the " << kind << " save refused (result " << result << "): the title says so\n";
            const DecodedPng refused = galaxy_road::wait_for_new_screen(game, question, "the refusal in words", 1000);
            game.shot(LONG_TEXT_ROAD, kind + "_04_refused");
            (void)refused;
            game.step(LONG_TEXT_ROAD, "the title left alone after the refusal");
            const Load idle = measure_idle(game.pid(), kind + " refusal");
            EXPECT_LT(idle.cores, IDLE_CORES) << "the idle title after refusing the " << kind << " save";
            EXPECT_LT(idle.rss_mb, RESIDENT_MB) << "the title after refusing the " << kind << " save";
        }
        game.step(LONG_TEXT_ROAD, "quit on SIGTERM");
        const ProgramRun ended = game.stop(SIGTERM);
        EXPECT_EQ(ended.status, 0) << ended.err;
    }
};

TEST_F(LongTextEndToEnd, TwoMegabyteTextsUnbrokenAndSpacedLoadFromTheTitleAndTheProgramIdles) {
    road_through(false);
    if (HasFatalFailure()) return;
    road_through(true);
}

}  // namespace
