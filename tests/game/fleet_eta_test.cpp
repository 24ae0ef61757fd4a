// The days a fleet's course shows against the days it takes, on a new game from the generated
// store with the real clock: the figure course mode gives before the course is set, and the fleet
// panel's figure at the start and at the end of every day, on straight courses of several lengths
// and speeds, at several galaxy speeds and frame lengths. Days run in the galaxy screen's order:
// each frame the clock, then the map (where arrival is seen), then the day's end and an idle
// frame of the map while the player looks at it.
#include "headless_fixture.h"

#include <algorithm>
#include <string>
#include "game/clock.h"
#include "game/galaxy_day.h"
#include "game/orders.h"
#include "platform/geometry.h"
#include "world/fleet.h"
#include "world/object_map.h"
#include "world/sector.h"
#include "world/ship.h"

namespace {

using FleetEta = ModelGame;

struct EtaClock {
    int32_t galaxy_speed;
    int32_t frame_ms;
};

struct EtaTrip {
    int32_t     course_days = 0;     // course mode's figure before the course is set
    int32_t     taken = 0;           // days until the ships are in the destination sector
    std::string mismatches;          // "day d: shows s, left l" for every day the panel was wrong
};

void eta_run_day(Game *game, int32_t frame_ms) {
    game_day_begin(game);
    game_day_queue(game);
    for (int32_t frames = 0; !game_day_over(game) && frames < HEADLESS_FRAME_CAP; ++frames) {
        game_day_advance(game, frame_ms);
        map_update(game->galaxy_map, frame_ms);
    }
    game_day_end(game);
    map_update(game->galaxy_map, frame_ms);
}

Sector *eta_home(Game *game) {
    for (int32_t i = 0; i < map_object_count(game->galaxy_map); ++i)
        if (Sector *s = sector_of(map_object_at(game->galaxy_map, i)); s && s->owner_id == game->ui_player_id) return s;
    return nullptr;
}

// The sectors other than `from`, nearest first.
std::vector<Sector *> eta_sectors_by_distance(Game *game, const GameObject *from) {
    std::vector<std::pair<int32_t, Sector *>> found;
    for (int32_t i = 0; i < map_object_count(game->galaxy_map); ++i) {
        Sector *s = sector_of(map_object_at(game->galaxy_map, i));
        if (!s || s == from) continue;
        found.emplace_back(distance(s->x + s->w / 2 - (from->x + from->w / 2), s->y + s->h / 2 - (from->y + from->h / 2)), s);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Sector *> out;
    for (auto &[d, s] : found) out.push_back(s);
    return out;
}

// Each day's panel figure against the days the fleet then still took; the days taken.
void eta_follow(Game *game, Fleet *fleet, Ship *ship, const Sector *dest, int32_t frame_ms, EtaTrip *trip) {
    std::vector<int32_t> shown{fleet_travel_time_to_target(fleet)};
    int32_t days = 0;
    while (ship->sector_id != dest->id && days < 1000) {
        eta_run_day(game, frame_ms);
        ++days;
        if (ship->sector_id != dest->id) shown.push_back(fleet_travel_time_to_target(fleet));
    }
    trip->taken = days;
    for (size_t day = 0; day < shown.size(); ++day)
        if (shown[day] != days - int32_t(day))
            trip->mismatches += " day " + std::to_string(day) + ": shows " + std::to_string(shown[day]) + ", left " +
                                std::to_string(days - int32_t(day)) + ";";
}

// One ship of the UI player leaves its home sector at `speed` for the sector `rank` places from
// home in distance.
EtaTrip eta_trip(Game *game, const EtaClock &clock, int32_t speed, size_t rank) {
    EtaTrip trip;
    random_seed(77);
    HeadlessOptions options;
    options.computer_players = 1;
    options.ai_commands = false;
    EXPECT_EQ(headless_new_game(game, options), RES_OK);
    game->galaxy_speed = clock.galaxy_speed;
    Sector *home = eta_home(game);
    Ship *ship = nullptr;
    for (int32_t i = 0; home && i < sector_object_count(home); ++i)
        if (Ship *s = ship_of(sector_get_object(home, i)); s && s->owner_id == game->ui_player_id) ship = s;
    const std::vector<Sector *> sectors = home ? eta_sectors_by_distance(game, home) : std::vector<Sector *>{};
    if (!ship || sectors.size() <= rank) {
        ADD_FAILURE() << "no ship at home or too few sectors";
        return trip;
    }
    ship->effective_mp = speed;   // the design's speed, as a faster or slower hull would give it
    Sector *dest = sectors[rank];
    int32_t x = 0, y = 0, w = 0, h = 0;
    fleet_departure_spot(home, dest, false, &x, &y, &w, &h);
    trip.course_days = fleet_course_days(x, y, w, h, dest, speed);
    Fleet *fleet = nullptr;
    EXPECT_EQ(order_launch_fleet(game->ui_player, {ship}, home->id, dest, x + w / 2, y + h / 2, true, &fleet), RES_OK);
    if (!fleet) return trip;
    object_add_ref(fleet);
    EXPECT_EQ(std::pair(fleet->x, fleet->y), std::pair(x, y)) << "the fleet stands where course mode counted from";
    EXPECT_EQ(fleet->speed, speed);
    eta_follow(game, fleet, ship, dest, clock.frame_ms, &trip);
    object_release(fleet);
    return trip;
}

TEST_F(FleetEta, EveryDayTheFiguresShowTheDaysTheCourseStillTakes) {
    // The default speed at 20 and 16 ms frames, the slowest and the fastest galaxy speed; from the
    // slowest ship that moves (2 pc/day) to a fast one.
    for (const EtaClock clock : {EtaClock{300, 20}, EtaClock{300, 16}, EtaClock{100, 20}, EtaClock{500, 33}}) {
        for (int32_t speed : {2, 3, 6, 11, 25}) {
            for (size_t rank : {size_t(0), size_t(3), size_t(7), size_t(12)}) {
                const EtaTrip trip = eta_trip(game, clock, speed, rank);
                SCOPED_TRACE(testing::Message() << "galaxy speed " << clock.galaxy_speed << ", " << clock.frame_ms
                                                << " ms frames, " << speed << " pc/day, sector " << rank);
                EXPECT_GE(trip.taken, 1);
                EXPECT_EQ(trip.course_days, trip.taken) << "course mode's figure";
                EXPECT_EQ(trip.mismatches, "") << "the fleet panel's figure";
            }
        }
    }
}

TEST_F(FleetEta, AFleetRedirectedOnTheWayShowsTheDaysOfItsNewCourse) {
    random_seed(91);
    HeadlessOptions options;
    options.computer_players = 1;
    options.ai_commands = false;
    ASSERT_EQ(headless_new_game(game, options), RES_OK);
    Sector *home = eta_home(game);
    ASSERT_NE(home, nullptr);
    Ship *ship = nullptr;
    for (int32_t i = 0; i < sector_object_count(home); ++i)
        if (Ship *s = ship_of(sector_get_object(home, i)); s && s->owner_id == game->ui_player_id) ship = s;
    ASSERT_NE(ship, nullptr);
    ship->effective_mp = 7;
    const std::vector<Sector *> sectors = eta_sectors_by_distance(game, home);
    ASSERT_GT(sectors.size(), 10u);
    Sector *first = sectors[10], *second = sectors[2];
    int32_t x = 0, y = 0, w = 0, h = 0;
    fleet_departure_spot(home, first, false, &x, &y, &w, &h);
    Fleet *fleet = nullptr;
    ASSERT_EQ(order_launch_fleet(game->ui_player, {ship}, home->id, first, x + w / 2, y + h / 2, true, &fleet), RES_OK);
    object_add_ref(fleet);
    for (int32_t day = 0; day < 3; ++day) eta_run_day(game, 20);
    ASSERT_EQ(fleet_move_target(fleet), first) << "still on the way";

    // The whole fleet turns where it stands: course mode counts from the fleet itself.
    fleet_departure_spot(fleet, second, true, &x, &y, &w, &h);
    EXPECT_EQ(std::pair(x, y), std::pair(fleet->x, fleet->y));
    const int32_t course_days = fleet_course_days(x, y, w, h, second, fleet->speed);
    fleet_set_move_target(fleet, second);
    EtaTrip trip;
    eta_follow(game, fleet, ship, second, 20, &trip);
    EXPECT_EQ(course_days, trip.taken);
    EXPECT_EQ(trip.mismatches, "");
    object_release(fleet);
}

TEST_F(FleetEta, TheRuleCountsEveryDayBegunAndAtLeastOne) {
    // pc left to the edge of the reach, over the speed, rounded up.
    EXPECT_EQ(fleet_days_for(54, 6), 9);
    EXPECT_EQ(fleet_days_for(55, 6), 10);
    EXPECT_EQ(fleet_days_for(1, 6), 1);
    EXPECT_EQ(fleet_days_for(0, 6), 1) << "within reach: there within the day";
    EXPECT_EQ(fleet_days_for(40, 0), 1) << "no speed: no figure beyond a day";
    EXPECT_EQ(fleet_days_for(2'000'000'000, 7), 285'714'286) << "no overflow on a long way";
}

}  // namespace
