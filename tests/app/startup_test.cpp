// Start-up: the command-line matrix and the process's exit statuses, by running the real binary.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include "app/startup.h"
#include "platform/log.h"
#include "platform/files.h"
#include "support/fixture_store.h"
#include "support/run_program.h"
#include "support/state_guards.h"
#include "test_support.h"

namespace {

const std::string BINARY = ASTROVANE_BINARY_DIR "/astrovane";
const std::string GENERATED_STORE = ASTROVANE_BINARY_DIR "/store.dat";

std::string usage_for(const std::string &program) {
    return "Usage: " + program + " [options]\n"
           "\n"
           "Options\n"
           "-------\n"
           "    -h, --help              Show this message\n"
           "    --version               Print version string and exit\n"
           "    --basedir <path>        Set base directory for process (default .)\n"
           "    --music-volume <level>  Set the music volume (0-5)\n"
           "    --sound-volume <level>  Set the sound volume (0-5)\n"
           "    --store-path <path>     Specify the path for the store file\n"
           "    --log-path <path>       Specify the path for the log file\n"
           "    --no-sound-playback     Disable sound playback (sound assets are still managed)\n"
           "\n";
}

const std::string VERSION_LINE = "astrovane version 5-4f7a19c3, Dec  9 2012\n";
const std::string HINT = " (run with -h for usage)\n";

ProgramOptions headless(const std::string &directory) {
    ProgramOptions options;
    options.directory = directory;
    options.environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    return options;
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fresh_test_dir("startup");
    }
    ProgramRun run(const std::vector<std::string> &args) { return run_program(BINARY, args, headless(dir)); }
    std::string dir;
};

// Words that stop the program before anything opens: what it prints, and its status 255.
TEST_F(CommandLine, HelpVersionAndBadWordsPrintTheirLineAndExitWith255) {
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"-h"}, usage_for(BINARY)},
        {{"--help"}, usage_for(BINARY)},
        {{"--version"}, VERSION_LINE},
        {{"--no-sound-playback", "--version", "--bogus", "--store-path"}, VERSION_LINE},   // stops before later words
        {{"--bogus", "--version"}, "Unknown option \"--bogus\"" + HINT},
        {{"play"}, "Unknown option \"play\"" + HINT},
        {{"--basedir", "--version"}, "Failed to set current directory \"--version\"" + HINT},
        {{"--basedir", dir + "/nowhere"}, "Failed to set current directory \"" + dir + "/nowhere\"" + HINT},
        {{"--no-sound-playback", "--basedir"}, "--basedir option needs a parameter" + HINT},
        {{"--no-sound-playback", "--music-volume"}, "--music-volume option needs a parameter" + HINT},
        {{"--no-sound-playback", "--sound-volume"}, "--sound-volume option needs a parameter" + HINT},
        {{"--no-sound-playback", "--store-path"}, "--store-path option needs a parameter" + HINT},
        {{"--no-sound-playback", "--log-path"}, "--log-path option needs a parameter" + HINT},
    };
    for (const auto &c : cases) {
        const ProgramRun r = run(c.args);
        EXPECT_EQ(r.out, c.out) << c.args[0] << " ...";
        EXPECT_EQ(r.status, 255) << c.args[0] << " ...";
    }
}

// A store that cannot be opened is logged with its code, and the program exits with 255.
TEST_F(CommandLine, AStoreThatCannotBeOpenedIsLoggedAndExitsWith255) {
    std::ofstream(dir + "/bad.dat", std::ios::binary) << "this is not a data store";
    std::ofstream(dir + "/short.dat", std::ios::binary) << std::string("TCU\r\n\x01\x02", 7);
    const struct {
        std::vector<std::string> store_args;
        const char *line;
    } cases[] = {
        {{"--store-path", "missing.dat"}, "[ERROR] Failed to open data store (-6), exiting\r\n"},
        {{"--store-path", "bad.dat"}, "[ERROR] Failed to open data store (-23), exiting\r\n"},
        {{"--store-path", "short.dat"}, "[ERROR] Failed to open data store (-47), exiting\r\n"},   // ends in its header
        {{}, "[ERROR] Failed to open data store (-6), exiting\r\n"},   // the default: store.dat here
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = c.store_args;
        args.insert(args.end(), {"--log-path", "run.log"});
        const ProgramRun r = run(args);
        EXPECT_EQ(r.status, 255) << c.line;
        EXPECT_EQ(r.out, "");
        const std::string log = read_text_file(dir + "/run.log");
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        std::filesystem::remove(dir + "/run.log");
    }
}

// The generated store cut after its header and a piece of its bodies (its first 1,000,000 bytes), or
// with one byte of its entry count or table changed, cannot give the assets its table promises. The
// program ends at once with 255, as without a store, in one line naming the fault beside the exit
// line, instead of starting without text and logging each glyph on each frame for ever. The time
// limit only guards against a hang.
TEST_F(CommandLine, ACutOrDamagedStoreEndsTheProgramWith255InOneLineNamingTheFault) {
    ASSERT_TRUE(file_exists(GENERATED_STORE)) << "the build makes " << GENERATED_STORE;
    const std::vector<uint8_t> whole = read_whole(GENERATED_STORE);
    ASSERT_GT(whole.size(), 1000000u);
    const struct {
        const char *what;
        std::function<void(std::vector<uint8_t> *)> damage;
        const char *fault;
    } cases[] = {
        {"cut after 1,000,000 bytes", [](std::vector<uint8_t> *f) { f->resize(1000000); },
         "entries end past the archive's 1000000 bytes, the first entry "},
        {"the entry count one less", [](std::vector<uint8_t> *f) { (*f)[18] ^= 0x01; }, "[STORE] [ERROR] Malformed store header of \"damaged.dat\" ("},
        {"an offset of the table changed", [](std::vector<uint8_t> *f) { (*f)[19 + 12 * 40 + 7] ^= 0x20; },
         "[STORE] [ERROR] Malformed store header of \"damaged.dat\" ("},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = whole;
        c.damage(&file);
        ASSERT_EQ(write_file_bytes((dir + "/damaged.dat").c_str(), file.data(), file.size()), RES_OK);
        ProgramOptions options = headless(dir);
        options.environment.push_back("XDG_DATA_HOME=" + dir + "/save");   // should it start after all
        options.timeout_ms = 180000;
        const ProgramRun r = run_program(BINARY, {"--store-path", "damaged.dat", "--log-path", "run.log"}, options);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.signal, 0) << "it ended by itself";
        EXPECT_EQ(r.out, "");
        const std::string log = read_text_file(dir + "/run.log");
        const LogLines lines(log);
        EXPECT_EQ(lines.naming(c.fault), 1) << log;
        EXPECT_EQ(lines.naming("[ERROR] Failed to open data store (-23), exiting"), 1) << log;
        EXPECT_EQ(lines.lines.size(), 2u) << log.substr(0, 4000);
        std::filesystem::remove(dir + "/run.log");
        std::filesystem::remove(dir + "/damaged.dat");
    }
}

TEST_F(CommandLine, ArgumentIsTakenWhateverItLooksLike) {
    const ProgramRun r = run({"--store-path", "missing.dat", "--log-path", "-h"});
    EXPECT_EQ(r.out, "") << "-h was the log file's name, not the help option";
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(read_text_file(dir + "/-h").find("Failed to open data store"), std::string::npos);
}

TEST_F(CommandLine, RepeatedOptionKeepsItsLastValue) {
    const ProgramRun r = run({"--log-path", "first.log", "--store-path", "missing.dat", "--log-path", "second.log"});
    EXPECT_EQ(r.status, 255);
    EXPECT_FALSE(file_exists(dir + "/first.log"));
    EXPECT_NE(read_text_file(dir + "/second.log").find("Failed to open data store"), std::string::npos);
}

TEST_F(CommandLine, WithoutLogPathNothingIsWritten) {
    const ProgramRun r = run({"--store-path", "missing.dat"});
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(CommandLine, ExistingLogFileIsNeitherAppendedNorReplaced) {
    std::ofstream(dir + "/run.log", std::ios::binary) << "kept";
    const ProgramRun r = run({"--store-path", "missing.dat", "--log-path", "run.log"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(read_text_file(dir + "/run.log"), "kept");
}

TEST_F(CommandLine, BasedirBecomesTheWorkingDirectoryBeforeTheStoreAndLogOpen) {
    const std::string base = dir + "/base";
    std::filesystem::create_directories(base);
    const ProgramRun r = run({"--basedir", base, "--store-path", "missing.dat", "--log-path", "run.log"});
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(file_exists(base + "/run.log"));
    EXPECT_FALSE(file_exists(dir + "/run.log"));
}

// The generated store; the program then runs until a signal.
class RunningProgram : public CommandLine {
protected:
    void SetUp() override {
        CommandLine::SetUp();
        ASSERT_TRUE(file_exists(GENERATED_STORE)) << "the build makes " << GENERATED_STORE;
        std::filesystem::create_symlink(GENERATED_STORE, dir + "/store.dat");
    }
    ProgramRun run_then_signal(const std::vector<std::string> &args, int signal) {
        ProgramOptions options = headless(dir);
        options.environment.push_back("XDG_DATA_HOME=" + dir + "/save");
        signal_once_running(&options);
        options.signal_to_send = signal;
        return run_program(BINARY, args, options);
    }
    // The signal comes 600 ms after the program's first mode switch is in its log (run.log): past
    // the signal handlers and the start of SDL, however slowly a busy machine or a sanitizer runs it.
    void signal_once_running(ProgramOptions *options) const {
        options->environment.push_back("ASTROVANE_LOG_LEVEL=6");
        options->signal_after_log_path = dir + "/run.log";
        options->signal_after_log_text = "Application mode is now";
        options->signal_after_ms = 600;
    }
};

TEST_F(RunningProgram, SigtermOrCtrlCEndsTheGameLoopAndTheProcessExitsWithZero) {
    const struct {
        std::vector<std::string> args;
        int signal;
    } cases[] = {
        {{"--log-path", "run.log"}, SIGTERM},   // the default ./store.dat
        {{"--store-path", "store.dat", "--log-path", "run.log"}, SIGINT},
        {{"--music-volume", "2", "--sound-volume", "5", "--no-sound-playback", "--store-path", "store.dat",
          "--log-path", "run.log"}, SIGTERM},   // volume overrides and silent playback are accepted
    };
    for (const auto &c : cases) {
        const ProgramRun r = run_then_signal(c.args, c.signal);
        EXPECT_EQ(r.signal, 0) << "the signal was handled";
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_text_file(dir + "/run.log").find("[ERROR]"), std::string::npos);
        std::filesystem::remove(dir + "/run.log");
    }
}

// SIGTERM while a mode's loader runs (the start-up loader; the title's, on a first run that also
// writes the preferences): shut-down stops the sound first and leaves the mode after, so a loader
// may still load and play sounds once the device is closed. It takes its channel as with no device,
// and the process exits with 0 (66 is ThreadSanitizer's report of the closed device's lock).
class SignalWhileLoading : public RunningProgram {};

TEST_F(SignalWhileLoading, ALoaderStillPlayingAfterTheSoundStoppedEndsAndTheProcessExitsWithZero) {
    for (const std::string loader : {"init", "title"}) {
        std::filesystem::remove(dir + "/run.log");
        std::filesystem::remove_all(dir + "/save");
        ProgramOptions options = headless(dir);
        options.environment.insert(options.environment.end(), {"XDG_DATA_HOME=" + dir + "/save", "ASTROVANE_LOG_LEVEL=6"});
        options.signal_after_log_path = dir + "/run.log";
        options.signal_after_log_text = "Begin " + loader + " load thread";
        options.signal_after_ms = 0;
        const ProgramRun r = run_program(BINARY, {"--store-path", "store.dat", "--log-path", "run.log"}, options);
        EXPECT_EQ(r.status, 0) << loader << " loader\n" << r.err;
        const std::string log = read_text_file(dir + "/run.log");
        EXPECT_NE(log.find("Sound manager stopped"), std::string::npos) << log;
        EXPECT_NE(log.find("End " + loader + " load thread"), std::string::npos) << log;
    }
}

// Ctrl+C as the program starts (the signal comes once it has begun to log, before or while the
// start-up loader runs): the loader loads nothing after the step under way and says so, and the
// process shuts down in order with 0 instead of after every font, picture and factory is loaded.
// An ordinary build loads everything in well under a second, so a test process that a busy machine
// stalls that long may signal only after the loader is done: such a run still has to end cleanly,
// and the program is started again, up to ten times, until one signal lands while it loads.
TEST_F(SignalWhileLoading, CtrlCDuringStartUpStopsTheLoaderAndTheProcessExitsWithZero) {
    bool stopped_once = false;
    for (int attempt = 0; attempt < 10 && !stopped_once; ++attempt) {
        std::filesystem::remove(dir + "/run.log");
        std::filesystem::remove_all(dir + "/save");
        ProgramOptions options = headless(dir);
        options.environment.insert(options.environment.end(), {"XDG_DATA_HOME=" + dir + "/save", "ASTROVANE_LOG_LEVEL=6"});
        options.signal_after_log_path = dir + "/run.log";
        options.signal_after_log_text = "Begin operation";
        options.signal_after_ms = 0;
        options.signal_to_send = SIGINT;
        const ProgramRun r = run_program(BINARY, {"--store-path", "store.dat", "--log-path", "run.log"}, options);
        ASSERT_EQ(r.signal, 0) << "the signal was handled";
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string log = read_text_file(dir + "/run.log");
        ASSERT_EQ(log.find("[ERROR]"), std::string::npos) << log;
        const size_t stopped = log.find("Init load thread stopped for shut-down");
        if (stopped == std::string::npos) continue;   // the signal came after the last step
        stopped_once = true;
        EXPECT_LT(stopped, log.find("End init load thread")) << log;
        EXPECT_EQ(log.find("Application mode is now 2"), std::string::npos) << "no title: " << log;
        EXPECT_FALSE(std::filesystem::exists(dir + "/save/Astrovane/prefs.dat")) << "no preferences written";
    }
    EXPECT_TRUE(stopped_once) << "in ten runs, no signal stopped the start-up loader";
}

TEST_F(RunningProgram, VideoThatCannotStartIsAFatalError) {
    ProgramOptions options = headless(dir);
    options.environment = {"SDL_VIDEODRIVER=no-such-driver", "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + dir + "/save"};
    const ProgramRun r = run_program(BINARY, {"--store-path", "store.dat", "--log-path", "run.log"}, options);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(read_text_file(dir + "/run.log").find("[ERROR] Fatal error - "), std::string::npos);
}

// Without a log, what ends the start-up is said on standard error, the error that led to it with
// it: a player who starts the program from another folder, over a cut store, a folder in the store's
// place or without a video driver learns why nothing came. A store cut anywhere (inside its header,
// its table or its bodies, or one byte short) ends so, never silently and never running on.
TEST_F(CommandLine, AStartUpThatEndsSaysWhyOnStandardErrorWithoutALog) {
    ASSERT_TRUE(file_exists(GENERATED_STORE)) << "the build makes " << GENERATED_STORE;
    const std::vector<uint8_t> whole = read_whole(GENERATED_STORE);
    ASSERT_GT(whole.size(), 1000000u);
    std::filesystem::create_directory(dir + "/folder.dat");
    struct Case {
        std::string what;
        std::vector<std::string> args;
        size_t cut_to = 0;   // the store's first bytes only, when not 0
        std::string err;     // all of standard error, or its end after "..."
    };
    const std::string cut_line = "Failed to open data store (-23), exiting\n";
    const Case cases[] = {
        {"no store here", {}, 0,
         "Data store \"./store.dat\" not opened (No such file or directory)\nFailed to open data store (-6), exiting\n"},
        {"a folder named as the store", {"--store-path", "folder.dat"}, 0,
         "Data store \"folder.dat\" not opened (not a regular file)\nFailed to open data store (-6), exiting\n"},
        {"cut inside the header", {"--store-path", "cut.dat"}, 10,
         "Unexpected EOF reading store header of \"cut.dat\"\nFailed to open data store (-47), exiting\n"},
        {"cut inside the table", {"--store-path", "cut.dat"}, 1000, "..." + cut_line},
        {"cut among the bodies", {"--store-path", "cut.dat"}, 1000000, "..." + cut_line},
        {"one byte short", {"--store-path", "cut.dat"}, whole.size() - 1, "..." + cut_line},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.cut_to > 0) {
            ASSERT_EQ(write_file_bytes((dir + "/cut.dat").c_str(), whole.data(), c.cut_to), RES_OK);
        }
        ProgramOptions options = headless(dir);
        options.environment.push_back("XDG_DATA_HOME=" + dir + "/save");   // should it start after all
        options.timeout_ms = 180000;
        const ProgramRun r = run_program(BINARY, c.args, options);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.signal, 0) << "it ended by itself";
        EXPECT_EQ(r.out, "");
        if (c.err.rfind("...", 0) == 0) {
            const std::string tail = c.err.substr(3);
            EXPECT_GE(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;   // the store's fault, then the end
            EXPECT_TRUE(r.err.size() > tail.size() && r.err.compare(r.err.size() - tail.size(), tail.size(), tail) == 0) << r.err;
        } else {
            EXPECT_EQ(r.err, c.err);
        }
        std::filesystem::remove(dir + "/cut.dat");
    }
    ProgramOptions no_video = headless(dir);
    no_video.environment = {"SDL_VIDEODRIVER=no-such-driver", "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + dir + "/save"};
    const ProgramRun r = run_program(BINARY, {"--store-path", GENERATED_STORE}, no_video);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err.rfind("Fatal error - ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/save")) << "nothing was written";
}

// Waits until `done` holds or the program has ended, for at most five minutes (a hang guard).
bool wait_while_running(pid_t pid, const std::function<bool()> &done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    for (;;) {
        if (done()) return true;
        siginfo_t info{};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A FIFO at the log's path, there from the start or put in the log's place once the title shows,
// with a reader that never reads: the program neither waits for it nor writes into it, says once
// on standard error that it runs without its log, plays on, and SIGTERM shuts it down in order.
TEST_F(RunningProgram, AFifoAtTheLogPathNeverHoldsTheProgramAndSigtermEndsIt) {
    for (const bool from_start : {true, false}) {
        SCOPED_TRACE(from_start ? "a FIFO from the start" : "a FIFO put in the log's place");
        const std::string log = dir + "/run.log", prefs = dir + "/save/Astrovane/prefs.dat";
        std::filesystem::remove(log);
        std::filesystem::remove_all(dir + "/save");
        if (from_start) {
            ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
        }
        ProgramOptions options = headless(dir);
        options.environment.insert(options.environment.end(), {"XDG_DATA_HOME=" + dir + "/save", "ASTROVANE_LOG_LEVEL=6"});
        int out = -1, err = -1;
        const pid_t pid = start_program(BINARY, {"--log-path", "run.log"}, options, &out, &err);
        ASSERT_GT(pid, 0);
        int reader = -1;
        if (!from_start) {
            EXPECT_TRUE(wait_while_running(pid, [&] { return read_text_file(log).find("Title revealed") != std::string::npos; }));
            const std::string fifo = dir + "/fifo";   // renamed over the log: no moment without a name
            EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            EXPECT_EQ(::rename(fifo.c_str(), log.c_str()), 0);
        }
        reader = ::open(log.c_str(), O_RDONLY | O_NONBLOCK);
        // A first run writes the preferences at the title, a step after it shows: the program went on.
        EXPECT_TRUE(wait_while_running(pid, [&] { return std::filesystem::exists(prefs); })) << "the title's preferences";
        const ProgramRun r = finish_program(pid, out, err, SIGTERM, 300000);
        EXPECT_EQ(r.signal, 0) << "ended in order, not by the signal";
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string said = from_start ? "Log file \"run.log\" not written (File exists)"
                                            : "Log file \"run.log\" is no longer a regular file: the log is dropped";
        EXPECT_EQ(r.err.find(said), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        char byte;
        EXPECT_LE(::read(reader, &byte, 1), 0) << "a line went into the FIFO";
        ::close(reader);
    }
}

// The roads' gate on the start-up loader (ASTROVANE_TEST_LOADING_GATE): the loader loads nothing
// while its file is missing, however long, and the loading mode stays; the file lets it go and the
// title follows. SIGTERM while it is held ends the program in order, the loader stopped before its
// first step.
class LoadingGate : public RunningProgram {
protected:
    ProgramOptions gated() const {
        ProgramOptions options = headless(dir);
        options.environment.insert(options.environment.end(), {"XDG_DATA_HOME=" + dir + "/save", "ASTROVANE_LOG_LEVEL=6",
                                                               "ASTROVANE_TEST_LOADING_GATE=" + gate()});
        return options;
    }
    std::string log() const { return read_text_file(dir + "/run.log"); }
    std::string gate() const { return dir + "/loading.gate"; }   // the folder is made in SetUp
    const std::vector<std::string> args = {"--store-path", "store.dat", "--log-path", "run.log"};
};

TEST_F(LoadingGate, TheLoaderWaitsForTheFileAndTheTitleFollowsIt) {
    int out = -1, err = -1;
    const pid_t pid = start_program(BINARY, args, gated(), &out, &err);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(wait_while_running(pid, [&] { return log().find("Init load thread held until " + gate()) != std::string::npos; }))
        << log();
    // Held: nothing loaded, no title, whatever the machine's speed (the file is not there yet).
    std::string held = log();
    EXPECT_EQ(held.find("Begin init load thread"), std::string::npos) << held;
    EXPECT_EQ(held.find("Application mode is now 2"), std::string::npos) << held;
    EXPECT_NE(held.find("Application mode is now 1"), std::string::npos) << held;

    std::ofstream(gate()) << "open\n";
    EXPECT_TRUE(wait_while_running(pid, [&] { return log().find("Application mode is now 2") != std::string::npos; }))
        << log();
    const ProgramRun r = finish_program(pid, out, err, SIGTERM, 300000);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string all = log();
    EXPECT_LT(all.find("Init load thread let go"), all.find("Begin init load thread")) << all;
    EXPECT_LT(all.find("End init load thread"), all.find("Application mode is now 2")) << all;
    EXPECT_EQ(all.find("[ERROR]"), std::string::npos) << all;
}

TEST_F(LoadingGate, SigtermWhileHeldStopsTheLoaderBeforeItsFirstStepAndExitsWithZero) {
    ProgramOptions options = gated();
    options.signal_after_log_path = dir + "/run.log";
    options.signal_after_log_text = "Init load thread held";
    options.signal_after_ms = 0;
    const ProgramRun r = run_program(BINARY, args, options);
    EXPECT_EQ(r.signal, 0) << "ended in order, not by the signal";
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string all = log();
    EXPECT_NE(all.find("Init load thread stopped for shut-down"), std::string::npos) << all;
    EXPECT_EQ(all.find("Load cursor"), std::string::npos) << "a step ran: " << all;
    EXPECT_EQ(all.find("Application mode is now 2"), std::string::npos) << all;
    EXPECT_FALSE(file_exists(gate()));
}

// SDL 1.2 over SDL 2 fails the whole SDL_Init when no audio driver works; the game must still run.
TEST_F(RunningProgram, MachineWithoutASoundDeviceStillRuns) {
    const std::string compat = "/usr/lib/x86_64-linux-gnu/sdl12-compat";
    for (const std::string &library_dir : {std::string(), compat}) {
        if (!library_dir.empty() && !std::filesystem::exists(library_dir)) continue;
        std::filesystem::remove(dir + "/run.log");
        ProgramOptions options = headless(dir);
        options.environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=no-such-device", "XDG_DATA_HOME=" + dir + "/save"};
        if (!library_dir.empty()) options.environment.push_back("LD_LIBRARY_PATH=" + library_dir);
        signal_once_running(&options);
        const ProgramRun r = run_program(BINARY, {"--store-path", "store.dat", "--log-path", "run.log"}, options);
        EXPECT_EQ(r.status, 0) << "library dir '" << library_dir << "' " << r.err;
        EXPECT_EQ(read_text_file(dir + "/run.log").find("Fatal error"), std::string::npos) << library_dir;
    }
}

// The display mode comes from the first word of the preferences file in the save folder: big-endian,
// and a window when the file is missing or shorter than a word.
TEST(DisplayModePreference, FirstWordIsReadBigEndianAndAWindowWithoutOne) {
    EnvGuard save_folder("XDG_DATA_HOME");
    const std::string dir = fresh_test_dir("startup");
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    std::filesystem::create_directories(dir + "/Astrovane");
    EXPECT_EQ(prefs_read_display_mode(), 0) << "no file";
    const struct {
        std::string bytes;
        int32_t mode;
    } cases[] = {{std::string("\x00\x00\x00\x01\x00\x00\x01\x2C", 8), 1},
                 {std::string("\x01\x00\x00\x00", 4), 0x01000000},
                 {std::string("\x00\x00\x01", 3), 0}};
    for (const auto &c : cases) {
        std::ofstream(dir + "/Astrovane/prefs.dat", std::ios::binary) << c.bytes;
        EXPECT_EQ(prefs_read_display_mode(), c.mode) << c.bytes.size() << " bytes";
    }
}

}  // namespace

// A developer's run may raise the log's level from the environment; anything not a level 0..6 keeps
// the default, so a stray value never silences errors or floods the log.
TEST(StartupLogLevel, OnlyADecimalLevelFromErrorToDebug2ReplacesTheDefault) {
    const char *old = std::getenv("ASTROVANE_LOG_LEVEL");
    const std::string kept = old ? old : "";
    struct Case {
        const char *text;
        int         level;
    };
    const Case cases[] = {{nullptr, LOG_ERROR}, {"", LOG_ERROR}, {"6", LOG_DEBUG2}, {"0", LOG_ERROR},
                          {"3", 3},           {"7", LOG_ERROR}, {"-1", LOG_ERROR}, {"6x", LOG_ERROR},
                          {"debug", LOG_ERROR}};
    for (const Case &c : cases) {
        if (c.text) ::setenv("ASTROVANE_LOG_LEVEL", c.text, 1);
        else ::unsetenv("ASTROVANE_LOG_LEVEL");
        EXPECT_EQ(startup_log_level_override(LOG_ERROR), c.level) << (c.text ? c.text : "(unset)");
    }
    if (old) ::setenv("ASTROVANE_LOG_LEVEL", kept.c_str(), 1);
    else ::unsetenv("ASTROVANE_LOG_LEVEL");
}
