// The figures of the world's save records, held where they are read: a record written by the real
// writer, one figure changed in its bytes, read back. A figure outside what play makes is held to
// its range, or the record is refused where no value in range means the same (kinds, indices).
#include "game/headless_fixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include "be_bytes.h"
#include "platform/movement_path.h"
#include "systems/system.h"
#include "world/fleet.h"
#include "world/sector.h"
#include "world/ship.h"
#include "world/shot.h"
#include "world/site.h"
#include "world/site_feature.h"

namespace {

// If any other figure happens to write the same four bytes, find_word answers -1 and the case
// fails at its ASSERT_GE instead of patching the wrong word.
constexpr uint32_t SENTINEL = 0x5EA1ED01u;   // marks the figure to change; found once in the bytes
// The smallest int64_t, which no int32_t read back can equal, so it can mark a case that expects
// RES_MALFORMED without clashing with any expected value.
constexpr int64_t REFUSED = std::numeric_limits<int64_t>::min();

// One figure under test: field labels it for SCOPED_TRACE, and figure returns a reference into the
// object, so the same lambda plants the sentinel before writing and reads the held value after
// reading back.
struct Case {
    const char *field;
    std::function<int32_t &(GameObject *)> figure;
    int64_t patched;    // the word put in the bytes
    int64_t expected;   // read back, or REFUSED
};

// The offset of the one big-endian word equal to `word`, or -1 when it is not there exactly once.
long find_word(const std::vector<uint8_t> &bytes, uint32_t word) {
    // Stays -1 until the first match; a second match returns -1 at once, so both a missing word
    // and a repeated one count as not found.
    long found = -1;
    // Writing i + 4 <= size avoids unsigned underflow on records shorter than four bytes. The scan
    // moves one byte at a time, so unaligned matches count too; a 6-byte record checks offsets 0,
    // 1 and 2.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        // Most significant byte first: the bytes 00 00 01 02 give 258.
        const uint32_t w = uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 | uint32_t(bytes[i + 2]) << 8 | bytes[i + 3];
        if (w != word) continue;
        if (found >= 0) return -1;
        found = long(i);
    }
    return found;
}

// Encodes value with put_i32, the same helper the expected records use, so the patched word has
// the record's byte order; at must come from a successful find_word, so the four bytes fit.
void patch_word(std::vector<uint8_t> *bytes, long at, int64_t value) {
    std::vector<uint8_t> word;
    put_i32(&word, value);
    std::copy(word.begin(), word.end(), bytes->begin() + at);
}

// check drives each case through the same cycle: plant, write, locate, patch, read, compare.
class RecordBounds : public ModelGame {
protected:
    // Each case on a fresh object from `make`: the figure set to the sentinel, the record written,
    // the sentinel's word replaced, the record read back.
    void check(const std::function<GameObject *()> &make, const std::vector<Case> &cases) {
        // Each case gets a fresh object, so one case's sentinel never shows up in another case's
        // bytes.
        for (const Case &c : cases) {
            SCOPED_TRACE(c.field);
            GameObject *obj = make();
            ASSERT_NE(obj, nullptr);
            // Planting the sentinel is what lets find_word locate this figure's place in the bytes
            // without the test knowing the record layout.
            c.figure(obj) = int32_t(SENTINEL);
            Buffer buf;
            ASSERT_EQ(object_write(obj, &buf), RES_OK);
            // From here on only the written bytes are used.
            object_destroy(obj);
            std::vector<uint8_t> bytes = bytes_of(buf);
            const long at = find_word(bytes, SENTINEL);
            ASSERT_GE(at, 0) << "the figure is written once";
            patch_word(&bytes, at, c.patched);
            Buffer in;
            refill(&in, bytes);
            GameObject *back = nullptr;
            const Result r = object_read(&back, &in);
            // A refused record must fail with RES_MALFORMED and leave the out pointer null, so no
            // partly read object comes back.
            if (c.expected == REFUSED) {
                EXPECT_EQ(r, RES_MALFORMED);
                EXPECT_EQ(back, nullptr);
                continue;
            }
            ASSERT_EQ(r, RES_OK);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(c.figure(back), c.expected);
            // The patch changes a value but not a length, so the reader must still consume every
            // byte.
            EXPECT_EQ(buffer_remaining(&in), 0);
            object_destroy(back);
        }
    }
};

Ship *as_ship(GameObject *o) { return ship_of(o); }
// A plain cast, so it is only used on objects made as OBJECT_SITE.
Site *as_site(GameObject *o) { return static_cast<Site *>(o); }

// The fleet's common record. Positions are clamped to plus or minus OBJECT_POSITION_LIMIT and
// heading to 0..359, so 1000 reads back as 359 and INT32_MIN as 0, not wrapped modulo 360.
// Initiative tops out at 20000 and turns at a floor of 0. An unknown snapshot version, ring slot
// OBJECT_SAVED_PAIRS (one past the last) and path mode 2 are refused.
TEST_F(RecordBounds, TheCommonRecordHoldsPlacesAndCountsAndRefusesARingSlotOutsideTheRing) {
    check([] { return static_cast<GameObject *>(fleet_create()); },
          {
              {"x", [](GameObject *o) -> int32_t & { return o->x; }, 2000000000, OBJECT_POSITION_LIMIT},
              {"y", [](GameObject *o) -> int32_t & { return o->y; }, -2000000000, -OBJECT_POSITION_LIMIT},
              {"heading", [](GameObject *o) -> int32_t & { return o->heading; }, 1000, 359},
              {"heading below", [](GameObject *o) -> int32_t & { return o->heading; }, INT32_MIN, 0},
              {"initiative", [](GameObject *o) -> int32_t & { return o->initiative; }, INT32_MAX, 20000},
              {"turns", [](GameObject *o) -> int32_t & { return o->turns_taken; }, -1, 0},
              {"snapshot version", [](GameObject *o) -> int32_t & { return o->snapshot_version; }, 7, REFUSED},
              {"snapshot version below", [](GameObject *o) -> int32_t & { return o->snapshot_version; }, -2, REFUSED},
              {"ring x", [](GameObject *o) -> int32_t & { return o->saved_a[3]; }, 2000000000, OBJECT_POSITION_LIMIT},
              {"ring centre", [](GameObject *o) -> int32_t & { return o->saved_d; }, INT32_MIN, -OBJECT_POSITION_LIMIT},
              {"ring slot", [](GameObject *o) -> int32_t & { return o->saved_c; }, OBJECT_SAVED_PAIRS, REFUSED},
              {"path target", [](GameObject *o) -> int32_t & { return o->path->target_x; }, -1000000000,
               -MOVEMENT_POSITION_LIMIT},
              {"path mode", [](GameObject *o) -> int32_t & { return o->path->mode; }, 2, REFUSED},
          });
}

// Ship figures: rank 9 comes back as OFFICER_RANK_COUNT - 1, action points 1000 as SHIP_MAX_AP,
// and carried points 5 as 0. The hack timer's floor is -1440 rather than 0, and engine hits stop
// at 99. The guard place and repair mount are indices with no in-range equivalent, so they are
// refused.
TEST_F(RecordBounds, AShipsFiguresAreHeldToWhatPlayMakesAndItsTableIndicesRefused) {
    auto make = [] { return factory_create_object(OBJECT_SHIP, 2); };
    check(make, {
        {"pilot rank", [](GameObject *o) -> int32_t & { return as_ship(o)->pilot_rank; }, 9, OFFICER_RANK_COUNT - 1},
        {"armour", [](GameObject *o) -> int32_t & { return as_ship(o)->armour; }, INT32_MAX, OBJECT_FIGURE_CAP},
        {"crew below none", [](GameObject *o) -> int32_t & { return as_ship(o)->crew; }, -7, 0},
        {"shield", [](GameObject *o) -> int32_t & { return as_ship(o)->shields[2]; }, -3, 0},
        {"action points", [](GameObject *o) -> int32_t & { return as_ship(o)->ap; }, 1000, SHIP_MAX_AP},
        {"carried points", [](GameObject *o) -> int32_t & { return as_ship(o)->ap_carry; }, 5, 0},
        {"movement points", [](GameObject *o) -> int32_t & { return as_ship(o)->mp; }, -1, 0},
        {"seen at", [](GameObject *o) -> int32_t & { return as_ship(o)->snap_x; }, 1000000000, OBJECT_POSITION_LIMIT},
        {"damage seen", [](GameObject *o) -> int32_t & { return as_ship(o)->damage_from; }, -1, 0},
        {"hacks", [](GameObject *o) -> int32_t & { return as_ship(o)->hack_count; }, -1, 0},
        {"hack timer", [](GameObject *o) -> int32_t & { return as_ship(o)->hack_timer; }, INT32_MIN, -1440},
        {"repair turns", [](GameObject *o) -> int32_t & { return as_ship(o)->repair_turns; }, 50, SHIP_REPAIR_TURNS},
        {"engine hits", [](GameObject *o) -> int32_t & { return as_ship(o)->engine_hit_rest; }, 500, 99},
        {"guard place", [](GameObject *o) -> int32_t & { return as_ship(o)->aux_word; }, SHIP_SENTINEL_SLOTS, REFUSED},
        {"repair mount", [](GameObject *o) -> int32_t & { return as_ship(o)->repair_crit; }, 1000, REFUSED},
    });
}

// Every figure here is an int32_t member of System, so a member pointer stands in for the lambda.
// The system record is written with system_write_record rather than object_write, which is why
// this test does not go through check().
TEST_F(RecordBounds, ASystemsWornFiguresStayWithinItsFullOnesAndItsIconIsAnImageType) {
    struct SystemCase {
        const char *field;
        int32_t System::*figure;
        int64_t patched, expected;
    };
    // Made only to read the volley gun's full values, the caps that integrity and rounds are held
    // to; it is freed at the end.
    System *tmpl = system_create(SYSTEM_TYPE_VOLLEY_GUN);
    ASSERT_NE(tmpl, nullptr);
    const SystemCase cases[] = {
        {"integrity", &System::integrity, INT32_MAX, tmpl->max_integrity},
        {"rounds", &System::rounds, 1000000, tmpl->rounds_per_reload},
        {"range", &System::range, INT32_MIN, 0},
        {"arc", &System::arc, 1000, 360},
        {"facing", &System::facing, -1, 0},
        {"recharge", &System::recharge_left, -9, 0},
        {"icon", &System::spare, 5000, REFUSED},
        {"icon below", &System::spare, -1, REFUSED},
    };
    for (const SystemCase &c : cases) {
        SCOPED_TRACE(c.field);
        System *s = system_create(SYSTEM_TYPE_VOLLEY_GUN);
        s->*c.figure = int32_t(SENTINEL);
        Buffer buf;
        ASSERT_EQ(system_write_record(s, &buf), RES_OK);
        system_free(s);
        std::vector<uint8_t> bytes = bytes_of(buf);
        const long at = find_word(bytes, SENTINEL);
        ASSERT_GE(at, 0);
        patch_word(&bytes, at, c.patched);
        Buffer in;
        refill(&in, bytes);
        System *back = nullptr;
        const Result r = system_read_record(&back, &in);
        if (c.expected == REFUSED) {
            EXPECT_EQ(r, RES_MALFORMED);
            EXPECT_EQ(back, nullptr);
            continue;
        }
        ASSERT_EQ(r, RES_OK);
        // Integrity INT32_MAX comes back as tmpl->max_integrity, and 1000000 rounds as
        // rounds_per_reload. Arc 1000 comes back as 360, and negative range, facing and recharge
        // as 0.
        EXPECT_EQ(back->*c.figure, c.expected);
        system_free(back);
    }
    system_free(tmpl);
}

// Site timers and counts are clamped. Research timer -1800000000 reads back as 0 and 1000000000 as
// 144; the harvest timer floors at -1440; the recruit timer caps at 120 * 1440 = 172800. Rush
// price caps at 1000000000, harvest cycle 10 becomes 9 and defence progress 100 becomes 99. Item,
// paused item, feature kind, gathered kind and idle animation are indices and are refused.
TEST_F(RecordBounds, ASitesTimersCountWithinTheirPeriodsAndItsKindsAndIndicesAreRefused) {
    auto make = [] { return factory_create_object(OBJECT_SITE, SITE_STARBASE); };
    GameObject *probe = make();
    ASSERT_NE(probe, nullptr);
    // Taken from a starbase made the same way, so the count itself is the first idle animation
    // index past the last valid one.
    const int32_t animations = probe->animation_count;
    object_destroy(probe);
    check(make, {
        {"research timer", [](GameObject *o) -> int32_t & { return as_site(o)->research_timer; }, -1800000000, 0},
        {"research timer above", [](GameObject *o) -> int32_t & { return as_site(o)->research_timer; }, 1000000000, 144},
        {"harvest timer", [](GameObject *o) -> int32_t & { return as_site(o)->harvest_timer; }, -1000000000, -1440},
        {"harvest cycle", [](GameObject *o) -> int32_t & { return as_site(o)->harvest_cycle; }, 10, 9},
        {"recruit timer", [](GameObject *o) -> int32_t & { return as_site(o)->recruit_timer; }, INT32_MAX, 120 * 1440},
        {"minutes left", [](GameObject *o) -> int32_t & { return as_site(o)->remaining_min; }, -5, 0},
        {"rush price", [](GameObject *o) -> int32_t & { return as_site(o)->rush_high; }, 2100000000, 1000000000},
        {"crew", [](GameObject *o) -> int32_t & { return as_site(o)->crew; }, 2000000000, OBJECT_FIGURE_CAP},
        {"crew below none", [](GameObject *o) -> int32_t & { return as_site(o)->crew; }, -7, 0},
        {"defence progress", [](GameObject *o) -> int32_t & { return as_site(o)->defense_progress; }, 100, 99},
        {"item", [](GameObject *o) -> int32_t & { return as_site(o)->item; }, SITE_TEMPLATE_COUNT, REFUSED},
        {"paused item", [](GameObject *o) -> int32_t & { return as_site(o)->paused_item; }, -2, REFUSED},
        {"known feature", [](GameObject *o) -> int32_t & { return as_site(o)->known_feature_kind; },
         FEATURE_TEMPLATE_COUNT, REFUSED},
        {"gathered kind", [](GameObject *o) -> int32_t & { return as_site(o)->gather_state; }, -2, REFUSED},
        {"idle animation", [](GameObject *o) -> int32_t & { return as_site(o)->params.idle_animation; }, animations,
         REFUSED},
    });
}

// The research feature's draws are held to what its template can produce. Bonus caps at the larger
// of bonus_min and bonus_max, so the cap holds even if a template lists them reversed. Defenders
// cap at the highest level maximum, and grid_x caps at the grid width itself.
TEST_F(RecordBounds, AFeaturesDrawsStayWithinItsTemplateAndItsKindsAreRefused) {
    const SiteFeature *tmpl = feature_template(FEATURE_RESEARCH);
    ASSERT_NE(tmpl, nullptr);
    int32_t most = 0;
    // Takes the highest maximum over all levels: per-level maxima of 3, 5 and 4 give 5. Because it
    // starts at 0, the cap is 0 if every maximum is below 0.
    for (int32_t level = 0; level < FEATURE_LEVEL_COUNT; ++level) most = std::max(most, tmpl->defenders_max_by_level[level]);
    // Generates a research feature so that site->feature is set. A failed factory call returns
    // null, which check's ASSERT_NE reports.
    auto make = [] {
        GameObject *obj = factory_create_object(OBJECT_SITE, 11);
        if (obj) site_generate_features(as_site(obj), FEATURE_RESEARCH);
        return obj;
    };
    GameObject *probe = make();
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(as_site(probe)->feature, nullptr);
    // The probe is built like every case's object, so its grid width is the cap each case expects.
    const int32_t grid_w = as_site(probe)->params.grid_width;
    object_destroy(probe);
    check(make, {
        {"bonus", [](GameObject *o) -> int32_t & { return as_site(o)->feature->bonus; }, 1000000000,
         std::max(tmpl->bonus_min, tmpl->bonus_max)},
        {"defenders", [](GameObject *o) -> int32_t & { return as_site(o)->feature->defenders; }, 1000000000, most},
        {"defenders lost", [](GameObject *o) -> int32_t & { return as_site(o)->feature->defenders_lost; }, -4, 0},
        {"grid place", [](GameObject *o) -> int32_t & { return as_site(o)->feature->grid_x; }, 1000000, grid_w},
        {"kind", [](GameObject *o) -> int32_t & { return as_site(o)->feature->kind; }, FEATURE_TEMPLATE_COUNT, REFUSED},
        {"defence kind", [](GameObject *o) -> int32_t & { return as_site(o)->feature->defence_kind; }, 4, REFUSED},
        {"weapon", [](GameObject *o) -> int32_t & { return as_site(o)->feature->weapon_b; }, RNG_WEIGHT_COUNT, REFUSED},
    });
}

// Three object kinds, each through check. A sector refuses star variant 16 and remembered feature
// -2, and clamps remembered defenders and crew. A shot clamps direction 400 to 359 and refuses
// impact SYSTEM_TYPE_COUNT. A fleet holds its seen speed to SHIP_MAX_MP.
TEST_F(RecordBounds, SectorsShotsAndFleetsHoldTheirFiguresAndRefuseUnknownKinds) {
    check([] { return factory_create_object(OBJECT_SECTOR, 0); },
          {
              {"star variant", [](GameObject *o) -> int32_t & { return sector_of(o)->star_variant; }, 16, REFUSED},
              {"remembered feature", [](GameObject *o) -> int32_t & { return sector_of(o)->known_feature_kind; }, -2,
               REFUSED},
              {"remembered defenders", [](GameObject *o) -> int32_t & { return sector_of(o)->known_defenders; }, -1, 0},
              {"remembered crew", [](GameObject *o) -> int32_t & { return sector_of(o)->known_starbase_crew; },
               2000000000, OBJECT_FIGURE_CAP},
          });
    check([] { return factory_create_object(OBJECT_SHOT, SHOT_TEMPLATE_BOLT); },
          {
              {"direction", [](GameObject *o) -> int32_t & { return shot_of(o)->dir_frame; }, 400, 359},
              {"origin", [](GameObject *o) -> int32_t & { return shot_of(o)->origin_x; }, 1000000000, OBJECT_POSITION_LIMIT},
              {"damage", [](GameObject *o) -> int32_t & { return shot_of(o)->damage; }, -5, 0},
              {"hit points", [](GameObject *o) -> int32_t & { return shot_of(o)->hit_points; }, 2000000000,
               OBJECT_FIGURE_CAP},
              {"impact", [](GameObject *o) -> int32_t & { return shot_of(o)->impact_type; }, SYSTEM_TYPE_COUNT, REFUSED},
          });
    check([] { return static_cast<GameObject *>(fleet_create()); },
          {
              {"target point", [](GameObject *o) -> int32_t & { return fleet_of(o)->target_last_x; }, -1000000000,
               -OBJECT_POSITION_LIMIT},
              {"seen speed", [](GameObject *o) -> int32_t & { return fleet_of(o)->known_speed; }, 1000, SHIP_MAX_MP},
          });
}

// The path's floats: NaN or infinity is refused, a finite one held to its range.
TEST(MovementPathBounds, FloatsThatAreNoNumberAreRefusedAndOthersHeld) {
    // A refused flag replaces REFUSED, since an int64_t marker cannot be held in a float.
    struct FloatCase {
        const char *field;
        float MovementPath::*figure;
        float patched, expected;
        bool refused;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const FloatCase cases[] = {
        {"x", &MovementPath::x, 1.0e9f, float(MOVEMENT_POSITION_LIMIT), false},
        {"next y", &MovementPath::next_y, -inf, 0, true},
        {"step", &MovementPath::step_x, std::nanf(""), 0, true},
        {"exponent", &MovementPath::exponent, 100.0f, MOVEMENT_MAX_EXPONENT, false},
        {"divisor", &MovementPath::divisor, -3.0f, 0.0f, false},
    };
    // Found with std::search on the native bytes rather than with find_word, because floats are
    // not written as big-endian words. Only the first match is patched.
    constexpr float MARK = 1234.5f;
    for (const FloatCase &c : cases) {
        SCOPED_TRACE(c.field);
        MovementPath path;
        path.*c.figure = MARK;
        Buffer buf;
        ASSERT_EQ(movement_path_write(&path, &buf), RES_OK);
        std::vector<uint8_t> bytes = bytes_of(buf);
        uint8_t mark[4], patched[4];
        std::memcpy(mark, &MARK, 4);   // floats go as their four bytes, low first, as on this machine
        std::memcpy(patched, &c.patched, 4);
        auto at = std::search(bytes.begin(), bytes.end(), mark, mark + 4);
        ASSERT_NE(at, bytes.end());
        std::copy(patched, patched + 4, at);
        Buffer in;
        refill(&in, bytes);
        MovementPath *back = nullptr;
        const Result r = movement_path_read(&back, &in);
        if (c.refused) {
            EXPECT_EQ(r, RES_MALFORMED);
            EXPECT_EQ(back, nullptr);
            continue;
        }
        ASSERT_EQ(r, RES_OK);
        // The held values are exactly the limits, or 0.0, so an exact float comparison is
        // meaningful; x 1.0e9 comes back as MOVEMENT_POSITION_LIMIT and divisor -3 as 0.
        EXPECT_EQ(back->*c.figure, c.expected);
        movement_path_free(back);
    }
}

// A day-1,100 save whose site research timer was damaged to about -1.8 billion: it loads with every
// timer within its cycle, and the next day credits no more research than a day's cycles give.
TEST_F(RecordBounds, ALateSaveWithASitesResearchTimerDamagedPlaysADayOfResearch) {
    const std::string path =
        std::string(ASTROVANE_SOURCE_DIR) + "/fuzz/corpus/save_day/flip-site-research-timer-5b50e5f0";
    ASSERT_EQ(game_load_file(game, path.c_str(), 0), RES_OK);
    std::vector<Site *> labs;
    // Walks every sector's sites and checks each research timer is back in 0..144. It keeps the
    // sites with a positive research factor, whose output the day's bound is built from.
    for (GameObject *obj : game->galaxy_map->objects.items)
        if (Sector *sector = sector_of(obj))
            for (Site *site : sector->sites.items) {
                if (!site) continue;
                EXPECT_GE(site->research_timer, 0) << "#" << site->id;
                EXPECT_LE(site->research_timer, 144) << "#" << site->id;
                if (site->params.research_factor > 0) labs.push_back(site);
            }
    ASSERT_FALSE(labs.empty());
    // One day is ten cycles of 144 minutes, and one more for a timer that was due as it began.
    std::vector<int64_t> most(size_t(game->players->items.size()), 0), before(most.size(), 0);
    // Linear search by player id; -1 when no player matches, and such labs are skipped.
    auto owner_index = [&](uint64_t id) {
        for (size_t i = 0; i < game->players->items.size(); ++i)
            if (game->players->items[i] && game->players->items[i]->id == id) return long(i);
        return -1L;
    };
    for (size_t i = 0; i < game->players->items.size(); ++i)
        if (Player *p = game->players->items[i]) before[i] = p->game_counters[COUNTER_RESEARCH];
    std::vector<int32_t> rate_before;
    // Each lab's rate before the day; the larger of the before and after rates is used, so a rate
    // that changes during the day does not tighten the bound.
    for (Site *lab : labs) rate_before.push_back(site_research_rate(lab));
    // A fixed seed makes the day repeatable.
    random_seed(11);
    const uint64_t start = game->clock->minutes;
    const HeadlessDay day = headless_advance_day(game, HeadlessOptions{});
    EXPECT_GT(day.frames, 0);
    EXPECT_EQ(game->clock->minutes, start + 1440);
    for (size_t k = 0; k < labs.size(); ++k) {
        const long i = owner_index(labs[k]->owner_id);
        if (i < 0) continue;
        const int64_t rate = std::max(rate_before[k], site_research_rate(labs[k]));
        // Splits the rate over ten cycles and allows eleven: a rate of 255 gives 25 per cycle and
        // a bound of 275. A wild timer that credited many cycles at once would exceed this.
        most[size_t(i)] += (rate / 10) * 11;
    }
    for (size_t i = 0; i < most.size(); ++i) {
        const Player *p = game->players->items[i];
        if (!p) continue;
        // Only the gain over the day is bounded; a player with no labs has a bound of 0.
        EXPECT_LE(int64_t(p->game_counters[COUNTER_RESEARCH]) - before[i], most[i]) << p->name;
    }
    game_clear(game);
}

}  // namespace
