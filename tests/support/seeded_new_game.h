#pragma once
// A seeded new game with two computer players, as the save tests and the roads' saved games start
// from: the generator seeded first, so that the same seed makes the same galaxy, and a UI player in
// the game made.
#include <gtest/gtest.h>

#include <cstdint>
#include "game/game.h"
#include "game/headless.h"
#include "platform/random.h"

inline ::testing::AssertionResult seeded_new_game(Game *game, uint32_t seed) {
    random_seed(seed);
    HeadlessOptions options;
    options.computer_players = 2;
    if (const Result made = headless_new_game(game, options); made != RES_OK)
        return ::testing::AssertionFailure() << "seed " << seed << ": no new game (result " << int(made) << ")";
    if (!game->ui_player) return ::testing::AssertionFailure() << "seed " << seed << ": no UI player";
    return ::testing::AssertionSuccess();
}
