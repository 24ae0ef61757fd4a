// Site production and cycles that a site can run on its own: starting, stopping, pausing and
// rushing items, contested progress, crew state, the weekly intake clock and recruit training.
// (What needs a sector around the site, such as harvesting, runs with the sectors.)
#include "site_test_util.h"
#include "game/player.h"

#include <climits>
#include <tuple>

using namespace sitetest;

namespace {

// Made anew in every SetUp and registered under OWNER_ID, so sites from owned() resolve to it;
// TearDown empties the game's players before dropping this pointer.
Player *g_owner = nullptr;   // a real player: the sites credit it, count its statistics and pay it back
// Must differ from 901, which RefusalsComeInTheirOrder uses as an id that names no player.
constexpr uint64_t OWNER_ID = 900;

// Sites that are never crew short (template flag 0x80), so they work without a sector.
class SiteProductionTest : public SiteFixture {
protected:
    // The owner is registered before any template loads. The four types in the loop share one
    // parameter set with research_factor 0. Type 14 then gets the same set with research_factor 2,
    // because the loop and the later load reuse f. The clock starts at day 100, 100 * 1440 =
    // 144000 minutes. The fixed seed makes recruit draws and their timers repeat from run to run.
    void SetUp() override {
        SiteFixture::SetUp();
        g_owner = player_create(PLAYER_KIND_HUMAN);
        player_set_id(g_owner, OWNER_ID);
        ASSERT_EQ(game_add_player(game, g_owner), RES_OK);   // the game's records find it
        ParamsFile f;
        f.flags = SITE_TF_NEVER_CREW_SHORT;
        f.crew_capacity = 1000;
        f.base_intake = 50;
        f.defense_rush_low = 100;
        f.defense_rush_high = 900;
        f.research_factor = 0;
        for (int32_t t : {SITE_STARBASE, SITE_SHIPYARD, SITE_TRAINING, 9}) load(t, f);
        f.research_factor = 2;
        load(14, f);
        // date_from_minutes must follow every change to minutes so the derived date agrees with
        // them; advance() keeps the same order.
        game->clock->minutes = 100 * 1440;
        date_from_minutes(game->clock);
        rng_seed(game->generators[0], 1234);
    }

    // The base fixture tears down first; then the player records are emptied and the pointer
    // nulled, so no player from this test stays in the game.
    void TearDown() override {
        SiteFixture::TearDown();
        game_clear_players(game);
        g_owner = nullptr;
    }

    // create() leaves the owner unset, which site_start_production refuses with RES_UNKNOWN_OWNER;
    // giving the site OWNER_ID lets production start.
    Site *owned(int32_t t) {
        Site *s = create(t);
        s->owner_id = OWNER_ID;
        return s;
    }

    // A training site with recruits whose figures say: `days` of training, rush 300..2800.
    Officer *recruit(Site *pool, uint64_t id, int32_t days = 20, uint64_t hired = 0) {
        // figures[0] is read as the training days, figures[1] and figures[2] as the rush prices,
        // and training_cost as the cost paid. hired is the stamp by which a full pool picks its
        // oldest recruit to drop.
        Officer *o = officer(id, "Cadet");
        o->figures[0] = days, o->figures[1] = 300, o->figures[2] = 2800;
        o->training_cost = 1700;
        o->hired->minutes = hired;
        site_add_officer(pool, o);
        return o;
    }

    // The game clock moves and its date is rebuilt before the site runs its clock. Anything the
    // site stamps, such as crew_checked, therefore takes the new time, as the intake test at 10081
    // minutes checks.
    void advance(Site *s, int32_t minutes) {
        game->clock->minutes += uint64_t(minutes);
        date_from_minutes(game->clock);
        object_advance_clock(s, minutes);
    }
};

// ---- Starting ----

using SiteStart = SiteProductionTest;

// The site comes from create(), not owned(), so its owner id is 0. Clearing one flag at a time
// shows construction is checked before crew, and crew before the owner.
TEST_F(SiteStart, RefusalsComeInTheirOrder) {
    Site *s = create(SITE_TRAINING);
    s->state = SITE_UNDER_CONSTRUCTION | SITE_CREW_SHORT;
    EXPECT_EQ(site_start_production(s, 0, 1), RES_UNDER_CONSTRUCTION);
    s->state = SITE_CREW_SHORT;
    EXPECT_EQ(site_start_production(s, 0, 1), RES_CREW_SHORT);
    s->state = 0;
    EXPECT_EQ(site_start_production(s, 0, 1), RES_UNKNOWN_OWNER);
    s->owner_id = 901;
    EXPECT_EQ(site_start_production(s, 0, 1), RES_UNKNOWN_OWNER) << "an id that names no player";
}

// The first case also shows that a refusal clears a SITE_PRODUCING set beforehand. The starbase is
// refused while its sector is unset.
TEST_F(SiteStart, WhatNothingCanBeMadeOfIsRefusedWithProductionOff) {
    Site *body = owned(9);
    body->state = SITE_PRODUCING;
    EXPECT_EQ(site_start_production(body, 0, 0), RES_OUT_OF_RANGE);
    EXPECT_FALSE(body->state & SITE_PRODUCING);
    Site *pool = owned(SITE_TRAINING);
    EXPECT_EQ(site_start_production(pool, 0, 77), RES_OUT_OF_RANGE) << "no such recruit";
    Site *base = owned(SITE_STARBASE);
    EXPECT_EQ(site_start_production(base, -1, 0), RES_OUT_OF_RANGE) << "a starbase outside any sector";
}

// Recruit 61 trains 21 days, so remaining and total both start at 21 * 1440 = 30240 minutes. The
// rush prices come from figures[1] and figures[2], the cost from training_cost, and item 3 with id
// 61 is recorded. SITE_PENDING marks that no minute has passed yet.
TEST_F(SiteStart, TrainingTakesTheRecruitsDaysPricesAndCost) {
    Site *pool = owned(SITE_TRAINING);
    recruit(pool, 61, 21);
    ASSERT_EQ(site_start_production(pool, 3, 61), RES_OK);
    EXPECT_EQ(Ints({pool->remaining_min, pool->total_min, pool->rush_low, pool->rush_high, pool->cost_paid, pool->item,
                    int32_t(pool->item_id)}),
              Ints({21 * 1440, 21 * 1440, 300, 2800, 1700, 3, 61}));
    EXPECT_EQ(pool->status_text, "Training");
    EXPECT_EQ(pool->state & (SITE_PRODUCING | SITE_PENDING), SITE_PRODUCING | SITE_PENDING);
    EXPECT_EQ(pool->started->minutes, game->clock->minutes);
}

// The first start names the paused recruit 61, so its saved 500 of 28800 minutes, prices 5 and 6
// and cost 44 come back instead of its twenty days, and the carry and rush flags clear with the
// pause. The second start leaves 61 in the paused fields but names 62, so 62 starts afresh at 25 *
// 1440 = 36000 minutes.
TEST_F(SiteStart, ThePausedItemResumesWithItsOwnFiguresAndAnyOtherDropsIt) {
    Site *pool = owned(SITE_TRAINING);
    recruit(pool, 61, 20);
    recruit(pool, 62, 25);
    pool->state = SITE_PAUSED_KEPT | SITE_RUSHED | SITE_PRODUCTION_CARRY;
    pool->paused_item_id = 61, pool->paused_remaining = 500, pool->paused_total = 28800;
    pool->paused_rush_low = 5, pool->paused_rush_high = 6, pool->paused_cost = 44;
    ASSERT_EQ(site_start_production(pool, 0, 61), RES_OK);
    EXPECT_EQ(Ints({pool->remaining_min, pool->total_min, pool->rush_low, pool->rush_high, pool->cost_paid}),
              Ints({500, 28800, 5, 6, 44}));
    EXPECT_EQ(pool->state & (SITE_PAUSED_KEPT | SITE_RUSHED | SITE_PRODUCTION_CARRY), 0u);

    pool->state = SITE_PAUSED_KEPT;
    ASSERT_EQ(site_start_production(pool, 0, 62), RES_OK);
    EXPECT_EQ(pool->remaining_min, 25 * 1440) << "another recruit starts afresh";
    EXPECT_EQ(pool->cost_paid, 1700);
    EXPECT_FALSE(pool->state & SITE_PAUSED_KEPT) << "and the paused one is gone";
}

// ---- Stopping, pausing, rushing ----

class SiteStop : public SiteProductionTest {
protected:
    // Sets rush 10/20, item 4 and id 40, so the copies a stop makes into the paused fields can be
    // checked against known values; extra adds flags such as SITE_PENDING or SITE_CONTESTED.
    Site *producing(int32_t t, int32_t remaining, int32_t total, int32_t cost, uint32_t extra = 0) {
        Site *s = owned(t);
        s->state = SITE_PRODUCING | extra;
        s->remaining_min = remaining, s->total_min = total, s->cost_paid = cost;
        s->rush_low = 10, s->rush_high = 20, s->item = 4, s->item_id = 40;
        return s;
    }
};

// SITE_PENDING means no minute has passed, so stopping keeps nothing: cost_paid drops to 0 and
// SITE_PAUSED_KEPT stays clear.
TEST_F(SiteStop, StoppingKeepsTheItemWithACostForTheMinutesLeftOnceAMinutePassed) {
    Site *fresh = producing(SITE_SHIPYARD, 2880, 2880, 1000, SITE_PENDING);
    site_stop_production(fresh);
    EXPECT_FALSE(fresh->state & (SITE_PRODUCING | SITE_PENDING | SITE_PAUSED_KEPT));
    EXPECT_EQ(fresh->cost_paid, 0) << "before any minute passed the cost went back to the owner";
    EXPECT_EQ(fresh->status_text, "Idle");

    // remaining, total, cost -> the cost kept for the rest: at least 1, all of it without minutes.
    const int32_t cases[][4] = {{1440, 2880, 1000, 500}, {1, 2880, 1000, 1}, {10, 0, 70, 70}};
    // The kept cost is cost * remaining / total: 1000 * 1440 / 2880 = 500. 1000 * 1 / 2880 rounds
    // to 0 and is raised to 1, and a total of 0 keeps all 70.
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0]);
        Site *s = producing(SITE_SHIPYARD, c[0], c[1], c[2]);
        site_stop_production(s);
        EXPECT_EQ(s->state & (SITE_PAUSED_KEPT | SITE_PRODUCING), SITE_PAUSED_KEPT);
        EXPECT_EQ(Ints({s->paused_remaining, s->paused_total, s->paused_rush_low, s->paused_rush_high, s->paused_item,
                        int32_t(s->paused_item_id), s->paused_cost}),
                  Ints({c[0], c[1], 10, 20, 4, 40, c[3]}));
    }
    Site *s = producing(SITE_SHIPYARD, 1440, 2880, 1000);
    site_stop_production(s);
    int32_t item = 0, cost = 0, days = 0;
    uint64_t id = 0;
    // Returns 1 while a pause is kept and reports its item, id, cost and days; 1440 minutes left
    // read as 1 day.
    EXPECT_EQ(site_get_paused_production(s, &item, &id, &cost, &days), 1);
    EXPECT_EQ(Ints({item, int32_t(id), cost, days}), Ints({4, 40, 500, 1}));
    site_clear_paused(s);
    EXPECT_EQ(site_get_paused_production(s, &item, &id, &cost, &days), 0);
}

// Minutes and costs a save left at the i32 ends: the clock runs down to the bottom and finishes the
// item, and the cost kept for a stopped item sticks at the top instead of wrapping.
TEST_F(SiteStop, MinutesAndCostsFromASaveAtTheLimitsStickThere) {
    // INT32_MIN + 5 minus 144 would pass below INT32_MIN. The test expects the item to finish once
    // rather than wrap to a large positive count.
    Site *overdue = producing(9, INT32_MIN + 5, 200, 10);
    advance(overdue, 144);
    EXPECT_FALSE(overdue->state & SITE_PRODUCING) << "an item with its minutes run out is finished";
    EXPECT_EQ(overdue->completed_items, 1);

    // INT32_MAX minutes of a total of 1 at cost INT32_MAX: cost * remaining is far past the i32
    // range, and the kept cost is expected to stay at INT32_MAX.
    Site *dear = producing(SITE_SHIPYARD, INT32_MAX, 1, INT32_MAX);
    site_stop_production(dear);
    EXPECT_EQ(dear->paused_cost, INT32_MAX);
}

// Item -1 is the defense upgrade. With 1440 of 2880 minutes left it keeps 50 percent. With 1 left
// it keeps 2879 / 2880, which is held at 99 rather than reaching 100. Any other item, here 4,
// leaves defense_progress at 0.
TEST_F(SiteStop, AStoppedDefenseUpgradeKeepsItsPercentBelowAHundred) {
    // remaining minutes, item -> percent kept
    for (auto [remaining, item, percent] : {std::tuple{1440, -1, 50}, {1, -1, 99}, {1440, 4, 0}}) {
        Site *base = producing(SITE_STARBASE, remaining, 2880, 4800);
        base->item = item;
        site_stop_production(base);
        EXPECT_EQ(base->defense_progress, percent) << remaining << " left of item " << item;
    }
}

// At 23:59 of day 100 the next midnight is 1 minute away, so a rush leaves 1; at exactly midnight
// of day 101 it leaves a full 1440 rather than 0.
TEST_F(SiteStop, RushingFinishesAtTheNextMidnightAndThePriceFallsFromHighToLow) {
    Site *s = producing(SITE_SHIPYARD, 5000, 5760, 1000);
    game->clock->minutes = 100 * 1440 + 23 * 60 + 59;
    date_from_minutes(game->clock);
    site_rush(s);
    EXPECT_EQ(s->remaining_min, 1);
    EXPECT_TRUE(s->state & SITE_RUSHED);
    game->clock->minutes = 101 * 1440;
    date_from_minutes(game->clock);
    site_rush(s);
    EXPECT_EQ(s->remaining_min, 1440);

    Site *priced = producing(SITE_SHIPYARD, 2880, 2880, 1000);
    priced->rush_low = 100, priced->rush_high = 1100;
    // remaining minutes, high price -> rush price; a high price below the low one spans 1.
    for (auto [remaining, high, price] : {std::tuple{2880, 1100, 1100}, {1440, 1100, 600}, {1, 1100, 100}, {2880, 50, 101}}) {
        // The price falls in step with the minutes left. 2880 of 2880 costs the high price of
        // 1100, and 1440 costs 100 + 1000 * 1440 / 2880 = 600. 1 costs 100 + 1000 / 2880, rounded
        // down to 100. With high 50 below low 100 the span is 1, so a full item costs 101.
        priced->remaining_min = remaining, priced->rush_high = high;
        EXPECT_EQ(site_rush_cost(priced), price) << remaining << " left, high " << high;
    }

    // With total and remaining both 0, a rush changes nothing and its price is 0. production_info
    // still returns 1, because the site is producing, and reports a rush price of 0.
    Site *none = producing(SITE_SHIPYARD, 0, 0, 1000);
    site_rush(none);
    EXPECT_FALSE(none->state & SITE_RUSHED) << "an item of no minutes is neither rushed nor priced";
    EXPECT_EQ(site_rush_cost(none), 0);
    int32_t rush = -1;
    EXPECT_EQ(site_production_info(none, nullptr, nullptr, nullptr, nullptr, &rush), 1);
    EXPECT_EQ(rush, 0);
}

TEST_F(SiteStop, InfoReportsDaysTheRecruitAndTheTemplateAStarbaseBuilds) {
    Site *pool = owned(SITE_TRAINING);
    Officer *r = recruit(pool, 61, 3);
    // Returns 0 while nothing is started.
    EXPECT_EQ(site_production_info(pool, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(site_start_production(pool, 0, 61), RES_OK);
    // 1441 minutes are reported as 2 days, so days left round up; the total of 3 * 1440 reads as
    // 3.
    pool->remaining_min = 1441;
    // A non-null value that is never dereferenced, so the check below shows that production_info
    // writes nullptr for a training item instead of leaving the out-parameter alone.
    GameObject *item = reinterpret_cast<GameObject *>(1);
    Officer *who = nullptr;
    int32_t left = 0, total = 0;
    EXPECT_EQ(site_production_info(pool, &item, &who, &left, &total, nullptr), 1);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(who, r);
    EXPECT_EQ(Ints({left, total}), Ints({2, 3}));
    pool->state |= SITE_RUSHED;
    EXPECT_EQ(site_production_info(pool, nullptr, nullptr, &left, nullptr, nullptr), 1);
    EXPECT_EQ(left, 0) << "a rushed item is done at midnight";

    // For a starbase the item is a site type, and the info names that type's template.
    Site *base = producing(SITE_STARBASE, 100, 200, 10);
    base->item = SITE_SHIPYARD;
    EXPECT_EQ(site_production_info(base, &item, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(item, site_template(SITE_SHIPYARD));
    base->item = -1;
    EXPECT_EQ(site_production_info(base, &item, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(item, nullptr) << "a defense upgrade names no template";
}

// ---- The clock ----

using SiteClock = SiteStop;

TEST_F(SiteClock, ContestedProgressRunsAtHalfSpeedCarryingTheOddMinute) {
    // An odd step pays half, rounded down, plus any minute carried before, and carries its own odd
    // minute: 100 to 99, then 1 + 1 twice to 97 and 95. The first 2-minute step pays 1 plus the
    // carry, reaching 93, and the second pays only 1, reaching 92.
    Site *s = producing(9, 100, 200, 10, SITE_CONTESTED);
    // An even step pays the carried minute and carries none.
    for (auto [step, left] : {std::pair{3, 99}, {3, 97}, {3, 95}, {2, 93}, {2, 92}}) {
        advance(s, step);
        EXPECT_EQ(s->remaining_min, left);
    }
    // Without SITE_CONTESTED, 30 minutes take 30 off, and the first minutes to pass clear
    // SITE_PENDING.
    Site *open = producing(9, 100, 200, 10, SITE_PENDING);
    advance(open, 30);
    EXPECT_EQ(open->remaining_min, 70) << "uncontested, every minute counts";
    EXPECT_FALSE(open->state & SITE_PENDING);
}

TEST_F(SiteClock, AFinishedItemCountsAndGoesIdle) {
    // 144 minutes run out an item with 10 left. remaining stops at 0 rather than going to -134,
    // the count rises and the status text returns to Idle.
    Site *s = producing(9, 10, 200, 10);
    s->status_text = "Building";
    advance(s, 144);
    EXPECT_FALSE(s->state & SITE_PRODUCING);
    EXPECT_EQ(s->remaining_min, 0);
    EXPECT_EQ(s->completed_items, 1);
    EXPECT_EQ(s->status_text, "Idle");
    // Made by create(), not owned(), so this type-14 site has no owner.
    Site *lab = create(14);
    advance(lab, 10);
    EXPECT_EQ(lab->research_timer, 144) << "research without an owner only resets its clock";
}

// ---- Crew ----

using SiteCrew = SiteProductionTest;

TEST_F(SiteCrew, AHundredCrewIsEnoughToWork) {
    Site *base = owned(SITE_STARBASE);
    // site_update_crew_state raises a negative crew to 0 and marks the site short.
    base->crew = -5;
    site_update_crew_state(base);
    EXPECT_EQ(base->crew, 0);
    EXPECT_TRUE(base->state & SITE_CREW_SHORT);
    site_add_crew(base, 99);
    EXPECT_TRUE(base->state & SITE_CREW_SHORT);
    // crew_checked is set to 7 first so that its restart to the current clock shows.
    base->crew_checked->minutes = 7;
    site_add_crew(base, 1);
    EXPECT_FALSE(base->state & SITE_CREW_SHORT);
    EXPECT_EQ(base->crew_checked->minutes, game->clock->minutes) << "a starbase restarts its intake clock";
}

// The intake needs strictly more than 10080 minutes since crew_checked. At exactly 10080 the stamp
// stays, and at 10081 it moves to the current clock, checked + 10081. A site under construction
// keeps its stamp of 0 even after 20000 minutes.
TEST_F(SiteCrew, TheIntakeComesAfterMoreThanAWeekAndNotDuringConstruction) {
    Site *base = owned(SITE_STARBASE);
    base->crew = 500;
    const uint64_t checked = game->clock->minutes;
    base->crew_checked->minutes = checked;
    advance(base, 10080);
    EXPECT_EQ(base->crew_checked->minutes, checked) << "10080 minutes is not yet more than a week";
    advance(base, 1);
    EXPECT_EQ(base->crew_checked->minutes, checked + 10081);
    Site *building = owned(SITE_STARBASE);
    building->state = SITE_UNDER_CONSTRUCTION;
    building->crew_checked->minutes = 0;
    advance(building, 20000);
    EXPECT_EQ(building->crew_checked->minutes, 0u);
}

// ---- Recruits ----

using SiteRecruits = SiteProductionTest;

TEST_F(SiteRecruits, ANewPoolDrawsTwoTrainedRecruitsOfItsOwner) {
    Site *yard = owned(SITE_SHIPYARD);
    site_spawn_initial_recruits(yard);
    EXPECT_EQ(site_officer_count(yard), 0) << "only a training site draws recruits";
    Site *pool = owned(SITE_TRAINING);
    pool->sector_id = 444;
    // With next_id at 7000 the two drawn recruits take ids 7000 and 7001 in order.
    game->next_id = 7000;
    site_spawn_initial_recruits(pool);
    ASSERT_EQ(site_officer_count(pool), 2);
    for (int32_t i = 0; i < 2; ++i) {
        const Officer *r = site_get_officer(pool, i);
        EXPECT_EQ(r->id, 7000u + uint64_t(i));
        EXPECT_EQ(r->owner_id, OWNER_ID);
        EXPECT_EQ(r->sector_id, 444u);
        // One reference each, which the pool gives up when it drops or resets a recruit, as the
        // later tests show.
        EXPECT_EQ(r->refcount, 1);
        EXPECT_EQ(r->hired->minutes, game->clock->minutes);
        int32_t raised = 0;
        for (int32_t k : r->skills) raised += k;
        EXPECT_EQ(raised, 2) << "two skills raised by one";
        EXPECT_GT(r->training_cost, 0);
        EXPECT_GE(r->figures[0], 19);
    }
    // The next arrival falls between 30 and 45 days, 43200 to 64800 minutes, drawn from the seeded
    // generator.
    EXPECT_GE(pool->recruit_timer, 30 * 1440);
    EXPECT_LE(pool->recruit_timer, 45 * 1440);
    site_spawn_initial_recruits(pool);
    EXPECT_EQ(site_officer_count(pool), 2) << "a pool with recruits draws none";
}

// An arrival comes when recruit_timer runs out. One recruit plus an arrival makes 2 and sets the
// next wait to 30..45 days. Three plus an arrival make 4 and a wait of 60..90 days, so a fuller
// pool waits longer.
TEST_F(SiteRecruits, ArrivalsComeSlowerAsThePoolFills) {
    Site *pool = owned(SITE_TRAINING);
    recruit(pool, 1);
    pool->recruit_timer = 5;
    advance(pool, 5);
    ASSERT_EQ(site_officer_count(pool), 2);
    EXPECT_GE(pool->recruit_timer, 30 * 1440);
    EXPECT_LE(pool->recruit_timer, 45 * 1440);
    recruit(pool, 2);
    pool->recruit_timer = 1;
    advance(pool, 1);
    ASSERT_EQ(site_officer_count(pool), 4);
    EXPECT_GE(pool->recruit_timer, 60 * 1440);
    EXPECT_LE(pool->recruit_timer, 90 * 1440);
}

TEST_F(SiteRecruits, AFullPoolDropsItsOldestRecruitAtTheNextArrival) {
    Site *pool = owned(SITE_TRAINING);
    // Five recruits fill the pool. Recruit 3 was hired at minute 10, before the others at 101 to
    // 105, so by its hired stamp it is the oldest.
    for (uint64_t id = 1; id <= 5; ++id) recruit(pool, id, 20, id == 3 ? 10 : 100 + id);
    Officer *oldest = site_find_recruit(pool, 3);
    // The extra reference keeps the recruit alive after the pool lets go, so its count can be seen
    // falling back to 1.
    officer_retain(oldest);
    pool->recruit_timer = 10;
    advance(pool, 10);
    EXPECT_EQ(site_officer_count(pool), 5) << "one came, the oldest went";
    EXPECT_EQ(site_find_recruit(pool, 3), nullptr);
    EXPECT_EQ(oldest->refcount, 1) << "released by the pool";
    EXPECT_GE(pool->recruit_timer, 90 * 1440);
    EXPECT_LE(pool->recruit_timer, 120 * 1440);
    officer_release(oldest);
}

// The timer follows the same odd-minute carry as production. The first 7 minutes take 3 and carry
// 1, 10 to 7; the next 7 take 3 plus the carry, 7 to 3. The timer has not run out, so no recruit
// arrives.
TEST_F(SiteRecruits, ContestedTrainingTimeRunsAtHalfSpeed) {
    Site *pool = owned(SITE_TRAINING);
    pool->state = SITE_CONTESTED;
    pool->recruit_timer = 10;
    advance(pool, 7);
    EXPECT_EQ(pool->recruit_timer, 7);
    advance(pool, 7);
    EXPECT_EQ(pool->recruit_timer, 3);
    EXPECT_EQ(site_officer_count(pool), 0);
}

TEST_F(SiteRecruits, ResettingReleasesTheOldPoolAndDrawsANewOne) {
    Site *pool = owned(SITE_TRAINING);
    Officer *old = recruit(pool, 1);
    // The retain makes 2 references; after the reset only the test's remains, and the pool holds
    // two new recruits, neither of them the old one.
    officer_retain(old);
    site_reset_recruits(pool);
    EXPECT_EQ(old->refcount, 1);
    ASSERT_EQ(site_officer_count(pool), 2);
    EXPECT_NE(site_get_officer(pool, 0), old);
    officer_release(old);
}

}  // namespace
