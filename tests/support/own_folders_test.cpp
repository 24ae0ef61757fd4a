// The test process's own folders: the save folder it and the programs it starts use is never the
// player's, and a run of the tests leaves the player's folder as it found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/own_folders.h"
#include "support/run_program.h"
#include "test_support.h"

namespace {

bool inside(const std::string &path, const std::string &folder) {
    return !folder.empty() && path.rfind(folder + "/", 0) == 0;
}

// Every file and folder below `root`, with the bytes of each file.
std::vector<std::string> tree_of(const std::string &root) {
    std::vector<std::string> entries;
    for (const auto &e : std::filesystem::recursive_directory_iterator(root)) {
        std::string line = e.path().string().substr(root.size());
        if (e.is_regular_file()) line += " = " + read_text_file(e.path().string());
        entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A player's preferences, 79 bytes: a window, sound volume 50, music 76, the default speeds and
// five empty player slots.
std::string player_prefs() {
    std::string bytes;
    for (uint32_t word : {0u, 50u, 76u, 300u, 0u, 100u})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(char(word >> shift));
    bytes.append(5 * 11, '\0');
    return bytes;
}

TEST(OwnFolders, TheTestsAndTheProgramsTheyStartKeepTheirSaveFolderInAFolderOfTheirOwn) {
    const std::string root = own_folders_root();
    ASSERT_FALSE(root.empty()) << "the process began in no folder of its own";
    std::string save;
    save_folder_path(&save);
    EXPECT_TRUE(inside(save, root)) << save << " is not below " << root;
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const char *value = std::getenv(name);
        EXPECT_TRUE(value && inside(value, root)) << name << "=" << (value ? value : "(unset)");
    }
    const ProgramRun child = run_program("/bin/sh", {"-c", "echo \"$HOME\"; echo \"$XDG_DATA_HOME\""});
    ASSERT_EQ(child.status, 0) << child.err;
    EXPECT_EQ(child.out, root + "/home\n" + root + "/home/.local/share\n") << "a program the tests start";
}

// The player's folder holds preferences of their own (sound volume 50): a run of the loading test,
// which reads the preferences and the records, neither sees nor changes them, whether the player's
// environment names the data folder or leaves it to HOME; and the run's own folder is gone once it
// has ended.
TEST(OwnFolders, ATestRunNeitherSeesNorChangesThePlayersFolder) {
    const std::string dir = fresh_test_dir("own_folders");
    const std::string player = dir + "/player";
    std::filesystem::create_directories(player + "/.local/share/Astrovane");
    std::ofstream(player + "/.local/share/Astrovane/prefs.dat", std::ios::binary) << player_prefs();
    const std::vector<std::string> before = tree_of(player);
    const std::string binary = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const bool data_home_set : {false, true}) {
        const std::string temp = dir + "/tmp-" + std::to_string(data_home_set);
        std::filesystem::create_directories(temp);
        ProgramOptions options;
        options.environment = {"HOME=" + player, "TMPDIR=" + temp, "ASTROVANE_TEST_OUTPUT=" + dir + "/output"};
        if (data_home_set) options.environment.push_back("XDG_DATA_HOME=" + player + "/.local/share");
        options.unset = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "GTEST_TOTAL_SHARDS",
                         "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT", "XML_OUTPUT_FILE"};
        options.timeout_ms = 300000;   // a hang guard: under a sanitizer the loading alone takes many seconds
        const ProgramRun run = run_program(
            binary, {"--gtest_filter=LoadingMode.TheRealStepsLoadTheGeneratedStoreWhileTheGameThreadDraws"}, options);
        EXPECT_EQ(run.status, 0) << "XDG_DATA_HOME set: " << data_home_set << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
        EXPECT_EQ(tree_of(player), before) << "the player's folder changed";
        EXPECT_TRUE(std::filesystem::is_empty(temp)) << "the run's own folder outlived it";
    }
}

}  // namespace
