// Every test process starts wired like the game: the application fills the hook tables before
// the first test, as start-up does before the first mode. A test that puts a fake in a table puts
// the real one back with app_install_hooks.
// It also starts in folders of its own (support/own_folders.h), made before the static objects of
// any test file: no test reads or writes the player's saves, preferences or records, and the
// programs the tests start inherit the same folders unless a test gives them others.
#include <gtest/gtest.h>

#include "app/app_hooks.h"
#include "support/own_folders.h"

namespace {

[[gnu::constructor(101)]] void tests_use_own_folders() { (void)own_folders_use("tests"); }

class AppHooksEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_install_hooks(); }
};

[[maybe_unused]] ::testing::Environment *const g_app_environment =
    ::testing::AddGlobalTestEnvironment(new AppHooksEnvironment);

}  // namespace
