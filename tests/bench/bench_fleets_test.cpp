// The benchmarks' fleets: a real new game's computer corporations given ships until they hold the
// number asked, each ship a yard's ship of its owner standing in its owner's sector, and the game
// holding them through a save and a load, as the galaxy benchmark times it.
#include "../game/headless_fixture.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../bench/bench_fleets.h"
#include "platform/random.h"

namespace {

using BenchFleets = ModelGame;

struct FleetCensus {
    std::map<uint64_t, int32_t> ships_of;   // living ships per computer corporation
    int32_t others = 0;                      // living ships of every other player (Sol's guardians too)
    std::set<uint64_t> ids;
    int32_t duplicate_ids = 0;
};

FleetCensus census(Game *game) {
    FleetCensus c;
    for (Player *p : game->players->items) {
        if (!p) break;
        for (GameObject *obj : p->objects.items) {
            if (!obj || (obj->flags & OBJ_DEAD)) continue;
            if (!c.ids.insert(obj->id).second) ++c.duplicate_ids;
            if (bench_is_computer_corporation(game, p)) ++c.ships_of[p->id];
            else ++c.others;
        }
    }
    return c;
}

class BenchFleetsGame : public BenchFleets {
protected:
    std::vector<Player *> corporations;

    // A new game played until every corporation has drawn up a design (their first day, as a rule).
    void new_game(uint32_t seed) {
        random_seed(seed);
        HeadlessOptions options;
        options.computer_players = HEADLESS_MAX_COMPUTERS;
        options.setup.star_density = 2;
        ASSERT_EQ(headless_new_game(game, options), RES_OK);
        for (Player *p : game->players->items) {
            if (!p) break;
            if (bench_is_computer_corporation(game, p)) corporations.push_back(p);
        }
        ASSERT_EQ(corporations.size(), size_t(HEADLESS_MAX_COMPUTERS));
        const auto designing = [&] {
            return std::all_of(corporations.begin(), corporations.end(),
                               [](Player *p) { return player_design_count(p) > 0; });
        };
        for (int32_t day = 0; day < 10 && !designing(); ++day) headless_advance_day(game, options);
        ASSERT_TRUE(designing());
    }
};

TEST_F(BenchFleetsGame, CorporationsHoldTheShipsAskedInTurnAndKeepThemThroughASave) {
    new_game(31);
    const FleetCensus before = census(game);
    ASSERT_LT(bench_computer_ships(game), 100);

    EXPECT_EQ(bench_fleets_fill(game, 100), 100);
    EXPECT_EQ(bench_computer_ships(game), 100);
    const FleetCensus hundred = census(game);
    EXPECT_EQ(hundred.others, before.others) << "only the computer corporations are given ships";
    EXPECT_EQ(hundred.duplicate_ids, 0);
    int32_t fewest = 1 << 30, most = 0;
    for (const auto &[id, ships] : hundred.ships_of) {
        const int32_t added = ships - before.ships_of.at(id);
        fewest = std::min(fewest, added);
        most = std::max(most, added);
    }
    EXPECT_LE(most - fewest, 1) << "each corporation is given one ship a round";

    // Every new ship is its owner's, whole and crewed, in a sector of its owner, and no constructor.
    for (Player *p : corporations) {
        for (GameObject *obj : p->objects.items) {
            Ship *ship = ship_of(obj);
            if (!ship || before.ids.count(ship->id)) continue;
            const std::string what = "ship #" + std::to_string(ship->id) + " of " + p->name;
            EXPECT_EQ(ship->owner_id, p->id) << what;
            Sector *sector = sector_of(game_find_object(game, ship->sector_id));
            ASSERT_NE(sector, nullptr) << what << " stands in no sector";
            EXPECT_EQ(sector->owner_id, p->id) << what;
            EXPECT_EQ(ship->crew, ship->max_crew) << what;
            EXPECT_GT(ship->crew, 0) << what;
            EXPECT_FALSE(ship_is_constructor(ship)) << what;
        }
    }

    const std::string path = fresh_test_dir("bench_fleets") + "/fleets.sav";
    ASSERT_EQ(game_save(game, path.c_str(), "fleets", 0, nullptr), RES_OK);
    ASSERT_EQ(game_load_file(game, path.c_str(), 0), RES_OK);
    EXPECT_EQ(bench_computer_ships(game), 100) << "the loaded game holds them";
    EXPECT_EQ(bench_fleets_fill(game, 200), 200);
    EXPECT_EQ(census(game).duplicate_ids, 0) << "ids go on from the loaded game's";
    EXPECT_EQ(bench_fleets_fill(game, 150), 200) << "a smaller count takes nothing away";
}

TEST_F(BenchFleetsGame, ACorporationWithoutASectorIsGivenNone) {
    new_game(32);
    Player *lost = corporations[0], *taker = corporations[1];
    for (Sector *sector : bench_fleet_berths(game, lost)) object_set_owner_id(sector, taker->id);
    ASSERT_TRUE(bench_fleet_berths(game, lost).empty());
    const int32_t lost_ships = player_count_living_objects(lost);

    EXPECT_EQ(bench_fleets_fill(game, 60), 60);
    EXPECT_EQ(player_count_living_objects(lost), lost_ships);
}

}  // namespace
