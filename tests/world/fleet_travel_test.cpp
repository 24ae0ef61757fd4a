// Fleets of real ships travelling a real galaxy map while the game clock runs days: travel time at
// the slowest ship's speed, arrival in a sector (and a save after it that loads), interception of
// moving fleets, merging, and what scanning teaches.
#include "galaxy_fixture.h"
#include "game/game.h"

using namespace galaxytest;

namespace {

// Builds on FleetWorld with two players, FLEET_RED and FLEET_BLUE. Interception news names the
// owner of the caught fleet, so the blue player's name is what the Harrier and Amber tests expect
// to read.
class FleetTravel : public FleetWorld {
protected:
    void SetUp() override {
        FleetWorld::SetUp();
        add_player(FLEET_RED);
        add_player(FLEET_BLUE)->real->name = "Azure Combine";
    }
};

TEST_F(FleetTravel, TravelTakesTheDaysTheSlowestShipNeeds) {
    Sector *home = star(0, 400, 400);
    // The offsets 240 and 70 are legs of a 7-24-25 right triangle scaled by 10, so the distance
    // between centres comes out as exactly 250.
    Sector *far = star(1, 400 + 240, 400 + 70);   // 250 pixels between the centres
    // Ship speeds are 30, 10 and 20. The fleet moves at the Barge's 10, its slowest ship, as the
    // next check shows.
    Fleet *f = fleet_at({ship(2, 30, FLEET_RED, "Kestrel"), ship(3, 10, FLEET_RED, "Barge"), ship(5, 20, FLEET_RED, "Wasp")},
                        cx(home), cy(home), FLEET_RED);
    EXPECT_EQ(f->speed, 10);
    fleet_set_move_target(f, far);
    EXPECT_EQ(fleet_distance_to_target(f), 250);
    // The last 20 pixels count as arrived: 230 pixels to cover at 10 a day.
    EXPECT_EQ(fleet_distance_left(f), 230);
    // The 230 pixels left are covered at 10 a day, which gives 23 days.
    EXPECT_EQ(fleet_travel_time_to_target(f), 23);

    // Counts days until the fleet dies on arrival. The cap of 40, well above the 23 expected, ends
    // the loop if the fleet never arrives.
    int32_t days = 0;
    while (!(f->flags & OBJ_DEAD) && days < 40) {
        day();
        ++days;
    }
    EXPECT_EQ(days, 23);
    // Arrival dissolves the fleet into the sector, so all three ships are then counted there.
    EXPECT_EQ(sector_object_count(far), 3);
}

TEST_F(FleetTravel, ArrivalLeavesNoShipWithAFleetIdAndTheNextSaveLoads) {
    game->ui_player_id = FLEET_RED;   // the news kept is the UI player's
    Sector *home = star(0, 300, 300);
    // The destination is 60 pixels away. That leaves 40 after the 20-pixel arrival margin, and at
    // 30 a day this rounds up to 2 days.
    Sector *dest = star(2, 360, 300);
    dest->label = "Vega";
    Ship *a = ship(2, 30, FLEET_RED, "Avocet"), *b = ship(3, 30, FLEET_RED, "Bittern");
    Officer *pa = pilot(a);
    // Both ships sail at 30, so the fleet's speed is 30.
    Fleet *f = fleet_at({a, b}, cx(home), cy(home), FLEET_RED);
    const uint64_t fleet_id = f->id;
    fleet_set_move_target(f, dest);
    EXPECT_EQ(fleet_travel_time_to_target(f), 2);
    // Three days at most. The loop stops on the day the fleet dies.
    for (int32_t d = 0; d < 3 && !(f->flags & OBJ_DEAD); ++d) day();

    ASSERT_TRUE(f->flags & OBJ_DEAD);
    EXPECT_FALSE(on_galaxy(f)) << "the map's sweep removes the dead fleet";
    // Each ship must have left the fleet (fleet id 0) and now sit in the destination sector.
    for (Ship *s : {a, b}) EXPECT_EQ(std::pair(s->fleet_id, s->sector_id), std::pair(uint64_t(0), dest->id)) << s->ship_name;
    EXPECT_EQ(sector_object_count(dest), 2);
    EXPECT_EQ(fleet_ship_count(f), 0);
    // The arrival message names the sector by the label set above.
    EXPECT_EQ(news(3, FLEET_RED), (std::vector<std::string>{"Squadron arrived at the Vega sector"}));
    EXPECT_EQ(pa->experience, 2 * FLEET_XP_SECTOR_SEEN + FLEET_XP_NEW_SECTOR)
        << "both stars first seen by the scan, then the arrival at one never visited";
    EXPECT_TRUE(learnt(FLEET_RED, dest, 1));

    // Save: the galaxy map and the ships; then everything is read back and linked.
    Buffer *save = buffer_create();
    // Save layout: the map, then a count of ships, then each ship's record. The reading below
    // takes them back in the same order.
    ASSERT_EQ(map_write(map, save), RES_OK);
    ASSERT_EQ(buffer_write_i32(save, 2), RES_OK);
    for (Ship *s : {a, b}) ASSERT_EQ(object_write(s, save), RES_OK);
    const uint64_t dest_id = dest->id, a_id = a->id;
    g_world.objects.erase(fleet_id);   // gone from the game with its death
    // Drops the test's hold on the fleet once nothing else refers to it.
    object_release(f);

    // A new empty map replaces the old one, and the game is pointed at it before anything is read
    // back.
    map_free(map);
    map = map_create();
    game->galaxy_map = map;
    drop_objects();
    buffer_set_cursor(save, 0);
    ASSERT_EQ(map_read(map, save), RES_OK);
    // Objects read into the map are pending until this call, so map->objects would be empty
    // without it.
    map_add_pending_objects(map);
    for (GameObject *obj : map->objects.items) keep(obj);
    int32_t ships = 0;
    ASSERT_EQ(buffer_read_i32(save, &ships), RES_OK);
    for (int32_t i = 0; i < ships; ++i) {
        GameObject *obj = nullptr;
        ASSERT_EQ(object_read(&obj, save), RES_OK);
        keep(obj);
    }
    buffer_free(save);
    // References read from a save are only stubs until linked. The map links first, then every
    // kept object links its own references, and only after that are the sector and the ship looked
    // up by id.
    ASSERT_EQ(map_link_objects(map), RES_OK);
    for (auto &[id, obj] : g_world.objects) EXPECT_EQ(object_link(obj), RES_OK) << "#" << id;
    Sector *loaded = sector_of(game_find_object(game_get(), dest_id));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(sector_object_count(loaded), 2);
    // The ship's sector id survived the save and still names the destination.
    EXPECT_EQ(ship_of(game_find_object(game_get(), a_id))->sector_id, dest_id);
}

TEST_F(FleetTravel, AFasterFleetInterceptsAMovingHostileFleetAndHoldsIt) {
    game->ui_player_id = FLEET_RED;   // the news kept is the UI player's
    Sector *west = star(0, 200, 600);
    Sector *east = star(1, 1400, 600);
    // The prey sails east at 20 a day from x = 500, heading for the eastern star at x = 1400.
    Fleet *prey = fleet_at({ship(3, 20, FLEET_BLUE, "Plover")}, 500, 600, FLEET_BLUE);
    fleet_set_move_target(prey, east);
    // The hunter starts 300 pixels behind and closes at 60 − 20 = 40 a day, so the 12-day cap
    // leaves room to catch it.
    Fleet *hunter = fleet_at({ship(2, 60, FLEET_RED, "Harrier")}, cx(west), cy(west), FLEET_RED);
    // The move target is a fleet, not a sector, so the hunter chases a moving point.
    fleet_set_move_target(hunter, prey);

    // The hunter's move target is cleared when it meets the prey, and that ends the loop.
    for (int32_t d = 0; d < 12 && fleet_move_target(hunter); ++d) day();
    EXPECT_EQ(fleet_move_target(hunter), nullptr) << "the hunter met its target";
    EXPECT_EQ(fleet_take_intercepted_fleet(hunter), prey->id);
    EXPECT_EQ(fleet_take_intercepted_fleet(hunter), 0u) << "read once";
    EXPECT_EQ(news(6, FLEET_RED), (std::vector<std::string>{"Harrier intercepted Azure Combine forces"}));
    EXPECT_TRUE(prey->flags & OBJ_TRAVEL_HELD) << "the prey is held until its next galaxy turn";
    EXPECT_FALSE(hunter->flags & OBJ_DEAD);
    EXPECT_FALSE(prey->flags & OBJ_DEAD);
    EXPECT_LT(cx(prey), cx(east) - 100) << "caught on the way";
    // A held fleet does not move on the next day.
    const int32_t held_at = prey->x;
    day();
    EXPECT_EQ(prey->x, held_at);
    // The prey's galaxy turn releases the hold, so the following day it moves on east.
    object_galaxy_turn(prey);
    day();
    EXPECT_GT(prey->x, held_at) << "released at its galaxy turn";
}

TEST_F(FleetTravel, TheFleetAChaseTargetsIsInSightAndItsOwnerNamedOnInterception) {
    game->ui_player_id = FLEET_RED;
    // Fog of war is on, so the visibility flags depend on the scans and on the chase.
    game->setup.fog_of_war_off = 0;
    Sector *west = star(0, 200, 600);
    Fleet *prey = fleet_at({ship(3, 20, FLEET_BLUE, "Plover")}, 1900, 600, FLEET_BLUE);
    Fleet *other = fleet_at({ship(3, 20, FLEET_BLUE, "Tern")}, 1900, 1200, FLEET_BLUE);
    Fleet *stray = fleet_at({ship(3, 20, 99, "Drifter")}, 900, 1400, 99);   // nobody the game knows
    Fleet *hunter = fleet_at({ship(2, 60, FLEET_RED, "Harrier")}, cx(west), cy(west), FLEET_RED);
    // Computed before the chase starts, so the prey's visibility afterwards comes only from being
    // chased.
    map_update_visibility(map, FLEET_RED);
    ASSERT_FALSE(prey->flags & OBJ_VISIBLE) << "far beyond every scan";
    fleet_set_move_target(hunter, prey);
    map_update_visibility(map, FLEET_RED);
    EXPECT_TRUE(prey->flags & OBJ_VISIBLE) << "the fleet the viewer's fleet chases";
    // Another blue fleet just as far away stays unseen. Only the chased fleet is shown.
    EXPECT_FALSE(other->flags & OBJ_VISIBLE);
    map_update_visibility(map, FLEET_BLUE);
    EXPECT_FALSE(hunter->flags & OBJ_VISIBLE) << "the chase shows the chased nothing";

    // The stray is about 1063 pixels away (700 across, 800 down) and stands still. At 60 a day
    // that takes some 18 days, inside the 30-day cap.
    fleet_set_move_target(hunter, stray);
    for (int32_t d = 0; d < 30 && fleet_move_target(hunter); ++d) day();
    EXPECT_EQ(fleet_take_intercepted_fleet(hunter), stray->id);
    EXPECT_EQ(news(6, FLEET_RED), (std::vector<std::string>{"Harrier intercepted hostile forces"}))
        << "a fleet of no known player";
}

// Both fleets sail at 25, starting 800 pixels apart. Blue heads for the western star while red
// chases blue, so the gap closes at 50 a day.
TEST_F(FleetTravel, EqualSpeedsMeetHeadOnAndAimAtTheTarget) {
    game->ui_player_id = FLEET_RED;   // the news kept is the UI player's
    Sector *west = star(0, 200, 600);
    Sector *east = star(1, 1000, 600);
    Fleet *a = fleet_at({ship(2, 25, FLEET_RED, "Amber")}, cx(west), cy(west), FLEET_RED);
    Fleet *b = fleet_at({ship(2, 25, FLEET_BLUE, "Beryl")}, cx(east), cy(east), FLEET_BLUE);
    fleet_set_move_target(b, west);
    fleet_set_move_target(a, b);
    // One frame starts both journeys. The asserts make sure both fleets travel before the
    // intercept point is asked for.
    frame();
    ASSERT_TRUE(b->flags & OBJ_TRAVELLING);
    ASSERT_TRUE(a->flags & OBJ_TRAVELLING);
    // The same speed makes the meeting-time quadratic degenerate: aim where the target is.
    int32_t x = -1, y = -1;
    fleet_intercept_point(a, &x, &y);
    EXPECT_EQ(std::pair(x, y), std::pair(b->x, b->y));

    for (int32_t d = 0; d < 30 && fleet_move_target(a); ++d) day();
    EXPECT_EQ(fleet_take_intercepted_fleet(a), b->id);
    EXPECT_EQ(news(6, FLEET_RED), (std::vector<std::string>{"Amber intercepted Azure Combine forces"}));
    // After the meeting the two centres lie within the fleet reach plus 20 pixels of each other.
    EXPECT_LT(std::abs(cx(a) - cx(b)), FLEET_FLEET_REACH + 20);
}

TEST_F(FleetTravel, InterceptPointLeadsAFasterTargetAndFallsBackWithoutARoot) {
    Sector *east = star(1, 1600, 200);
    // The hunter's 10 a day against the target's 80 leaves no time at which the two could meet.
    Fleet *a = fleet_at({ship(2, 10, FLEET_RED, "Slow")}, 200, 600, FLEET_RED);
    Fleet *b = fleet_at({ship(2, 80, FLEET_BLUE, "Fast")}, 600, 600, FLEET_BLUE);
    fleet_set_move_target(b, east);
    fleet_set_move_target(a, b);
    // A target running away faster than the hunter can be met at no time: its position.
    int32_t x = -1, y = -1;
    fleet_intercept_point(a, &x, &y);
    EXPECT_EQ(std::pair(x, y), std::pair(b->x, b->y));
    // A still target: its position too; no target: the hunter's own centre.
    object_stop_travel(b);
    fleet_intercept_point(a, &x, &y);
    EXPECT_EQ(x, b->x);
    // Clearing the target makes the hunter aim at its own centre.
    fleet_set_move_target(a, nullptr);
    fleet_intercept_point(a, &x, &y);
    EXPECT_EQ(std::pair(x, y), std::pair(cx(a), cy(a)));
}

TEST_F(FleetTravel, AFleetReachingAFriendlyFleetMergesIntoIt) {
    game->ui_player_id = FLEET_RED;   // the news kept is the UI player's
    Sector *home = star(0, 300, 300);
    Ship *a = ship(2, 40, FLEET_RED, "Alpha"), *b = ship(3, 15, FLEET_RED, "Beta"), *c = ship(5, 30, FLEET_RED, "Gamma");
    // The joining fleet sails at 15, the Beta's speed, toward a fleet about 210 pixels away (60
    // across, 200 up).
    Fleet *joining = fleet_at({a, b}, 300, 500, FLEET_RED);
    Fleet *waiting = fleet_at({c}, cx(home) + 60, cy(home), FLEET_RED);
    // A fleet of two ships shows "Squadron", while a fleet of one shows its ship's name.
    EXPECT_EQ(joining->display_name, "Squadron");
    EXPECT_EQ(waiting->display_name, "Gamma");
    fleet_set_move_target(joining, waiting);
    // The 30-day cap is far more than 210 pixels at 15 a day, about 14 days.
    for (int32_t d = 0; d < 30 && !(joining->flags & OBJ_DEAD); ++d) day();

    ASSERT_TRUE(joining->flags & OBJ_DEAD);
    EXPECT_FALSE(on_galaxy(joining));
    EXPECT_EQ(fleet_ship_count(joining), 0);
    EXPECT_EQ(fleet_ship_count(waiting), 3);
    for (Ship *s : {a, b, c}) EXPECT_EQ(s->fleet_id, waiting->id) << s->ship_name;
    // Merged speeds 40, 15 and 30 give the slowest ship's 15.
    EXPECT_EQ(waiting->speed, 15) << "the slowest ship of the merged fleet";
    // With three ships the waiting fleet takes the squadron name in place of "Gamma".
    EXPECT_EQ(waiting->display_name, "Squadron");
    EXPECT_EQ(fleet_take_intercepted_fleet(joining), 0u) << "friends are not intercepted";
    EXPECT_EQ(news(6, FLEET_RED), (std::vector<std::string>{"Squadron joined friendly forces"}));
}

TEST_F(FleetTravel, ScanningTeachesTheSectorsPassedAndOnlyThose) {
    // A straight line of stars; the fleet's scan reaches 15 % of its best ship's scan range.
    Ship *scout = ship(2, 30, FLEET_RED, "Scout");
    Fleet *f = fleet_at({scout}, 100, 300, FLEET_RED);
    // A range above 1 keeps reach / 2 apart from zero and from the reach itself, so the star
    // placements below differ.
    ASSERT_GT(f->scan_range, 1);
    const int32_t reach = f->scan_range;
    // The path runs along y = 300 from x = 100 to x = 900. near_start and on_way lie half the
    // reach off it, while aside lies reach + 60 off it and is never within range.
    Sector *near_start = star(0, 100 + reach / 2, 300);
    Sector *on_way = star(1, 500, 300 + reach / 2);
    Sector *aside = star(2, 500, 300 + reach + 60);
    Sector *goal = star(3, 900, 300);
    // Clears all knowledge, so whatever is learnt comes only from this trip.
    forget_all();
    fleet_set_move_target(f, goal);
    for (int32_t d = 0; d < 40 && !(f->flags & OBJ_DEAD); ++d) day();
    ASSERT_TRUE(f->flags & OBJ_DEAD);
    EXPECT_TRUE(learnt(FLEET_RED, near_start, 0));
    EXPECT_TRUE(learnt(FLEET_RED, on_way, 0));
    EXPECT_FALSE(learnt(FLEET_RED, aside, 0)) << "beyond the scan range";
    const GameObject *known = known_object(as_player(g_world.players[0]), on_way->id);
    ASSERT_NE(known, nullptr);
    // The copy kept of a scanned sector is a snapshot, not the live object.
    EXPECT_TRUE(known->flags & OBJ_SNAPSHOT);
    EXPECT_FALSE(learnt(FLEET_RED, scout)) << "the fleet's own ship is in its owner's sight: no copy is kept of it";
}

// Ships whose figures a save left at the top of the range: the fleet's sums and its scan hold there.
TEST_F(FleetTravel, TheFiguresOfShipsAtTheLimitsHoldAtTheLimitsInTheFleet) {
    Ship *a = ship(2, 1, FLEET_RED, "Huge"), *b = ship(2, 1, FLEET_RED, "Huger");
    for (Ship *s : {a, b}) {
        // Figures at INT32_MAX, as a save can hold them. Summing two of them would overflow a
        // 32-bit int.
        s->mass = s->capacity_used = INT32_MAX;
        s->scan_range = INT32_MAX;
        s->scan_boost = 50;
    }
    Fleet *f = fleet_at({a, b}, 500, 500, FLEET_RED);
    fleet_kind_name(f);
    EXPECT_EQ(f->mass, INT32_MAX);
    EXPECT_EQ(f->capacity_total, INT32_MAX);
    // With the 15 % of the scan rule, the floor is INT32_MAX / 100 × 15 = 21474836 × 15 =
    // 322122540.
    EXPECT_GE(f->scan_range, INT32_MAX / 100 * FLEET_SCAN_PERCENT) << "a boost never shortens the reach";
}

TEST_F(FleetTravel, ACloakedFleetIsSeenOnlyWithinTheShrunkenRange) {
    Ship *watcher = ship(2, 1, FLEET_RED, "Watcher");
    Fleet *f = fleet_at({watcher}, 500, 500, FLEET_RED);
    // A cloak of 40 shrinks this 100-pixel range to 60. The close fleet at 58 is then seen and the
    // one at 64 is not, while a fleet without a cloak is seen at 95.
    f->scan_range = 100;   // as if the best ship's scan were 667
    Ship *shy1 = ship(3, 1, FLEET_BLUE, "Shy"), *shy2 = ship(3, 1, FLEET_BLUE, "Shier");
    shy1->boost_b = 40;
    shy2->boost_b = 55;
    Fleet *close = fleet_at({shy1, shy2}, 500 + 58, 500, FLEET_BLUE);
    // The fleet's cloak is the lower boost_b of its two ships, 40 against 55.
    EXPECT_EQ(close->cloak, 40) << "the weakest stealth of the fleet";
    Fleet *beyond = fleet_at({ship(3, 1, FLEET_BLUE, "Shy too")}, 500, 500 + 64, FLEET_BLUE);
    ship_of(fleet_get_ship(beyond, 0))->boost_b = 40;
    fleet_kind_name(beyond);
    Fleet *plain = fleet_at({ship(3, 1, FLEET_BLUE, "Plain")}, 500 - 95, 500, FLEET_BLUE);
    EXPECT_EQ(plain->cloak, 0);
    forget_all();
    // A single scan, without the game clock, decides what FLEET_RED learns.
    fleet_scan(f);
    EXPECT_TRUE(learnt(FLEET_RED, close));
    EXPECT_FALSE(learnt(FLEET_RED, beyond)) << "64 pixels, beyond 60";
    EXPECT_TRUE(learnt(FLEET_RED, plain));
    EXPECT_EQ(fleet_cloak(close), 40);
    // Asked of a ship instead of a fleet, fleet_cloak gives 0.
    EXPECT_EQ(fleet_cloak(watcher), 0) << "a ship has no cloak of its own";
}

TEST_F(FleetTravel, PlayersTappingTheOwnerLearnWhatItsFleetSees) {
    FakePlayer *spy = add_player(79);
    // Player 79 taps FLEET_RED, so it should learn what red's fleet scans.
    tap(spy, FLEET_RED);
    Fleet *f = fleet_at({ship(2, 1, FLEET_RED, "Eye")}, 500, 500, FLEET_RED);
    Sector *near = star(0, 500 + f->scan_range / 2, 500);
    forget_all();
    fleet_scan(f);
    EXPECT_TRUE(learnt(FLEET_RED, near, 0));
    EXPECT_TRUE(learnt(79, near, 0));
    // FLEET_BLUE taps nobody, so its known list stays empty after red's scan.
    EXPECT_EQ(list_count(&game_find_player(game, FLEET_BLUE)->known), 0) << "no tap, no news";
}

}  // namespace
