// A generated store whose first system type's parameter file is damaged: a new game over it names
// the file once in the log, however often the game asks for the types while it sets up.
#include <gtest/gtest.h>

#include "../game/headless_fixture.h"
#include "support/fixture_store.h"
#include "test_support.h"

namespace {

constexpr const char *DAMAGED_PARAMS = "system/000/dat/params.dat";

class DamagedParams : public ModelGame {
protected:
    void TearDown() override {
        ModelGame::TearDown();   // frees the types and closes the damaged store
        EXPECT_TRUE(open_generated_store());
        store_shutdown();
    }
};

TEST_F(DamagedParams, ANewGameNamesTheFileInOneErrorLine) {
    const std::string dir = fresh_test_dir("damaged_params");
    const std::string damaged = dir + "/store.dat";
    ASSERT_TRUE(write_store_with_damaged_asset(damaged, DAMAGED_PARAMS));
    system_types_free();
    ASSERT_TRUE(open_store_at(damaged));

    LogFileCatcher log(dir);
    EXPECT_NE(system_types_load(), RES_OK) << "start-up's load finds the damage";
    random_seed(7);
    HeadlessOptions options;
    options.computer_players = 2;
    ASSERT_EQ(headless_new_game(game, options), RES_OK);
    EXPECT_NE(system_types_load(), RES_OK) << "the damage is still there";

    const LogLines lines(log.text());
    EXPECT_EQ(lines.naming(DAMAGED_PARAMS), 1) << log.text();
    int errors = 0;
    for (const std::string &line : lines.lines)
        errors += line.find("[ERROR]") != std::string::npos && line.find(DAMAGED_PARAMS) != std::string::npos;
    EXPECT_EQ(errors, 1) << log.text();
}

}  // namespace
