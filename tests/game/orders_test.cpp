// The orders players give, in real sectors from the generated store: paying, production at a
// starbase, shipyard and training site with one price, rushing and halting, and refusing an order
// for another owner's object.
#include "../world/galaxy_fixture.h"
#include "game/orders.h"
#include "game/tech.h"

#include "test_support.h"

namespace galaxytest {
namespace {

// Minutes in a day; production times such as remaining_min and total_min are counted in minutes.
constexpr int32_t DAY = 1440;

class Orders : public SectorFixture {
protected:
    void SetUp() override {
        SectorFixture::SetUp();
        // A fatal failure in the base fixture leaves nothing to build on, so setup stops rather
        // than touch a missing game.
        if (HasFatalFailure()) return;
        add_player(7);
        add_player(8);
        me = game_find_player(game, 7);
        rival = game_find_player(game, 8);
        ASSERT_NE(me, nullptr);
        ASSERT_NE(rival, nullptr);
        // The test sector is owned by player 7, the player placing orders. Its starbase gets 500
        // crew, which is enough for the crew checks to pass until a test lowers the count.
        s = make_sector(0, 7);
        s->label = "Vega";
        base = add_site(s, SITE_STARBASE);
        site_add_crew(base, 500);
        me->credits = rival->credits = 100000;
        // Both have researched every facility: only an order of a facility not researched is refused.
        for (int32_t k = 0; k < SITE_TEMPLATE_COUNT; ++k) {
            player_add_facility(me, k);
            player_add_facility(rival, k);
        }
    }
    void TearDown() override {
        object_release(s);
        SectorFixture::TearDown();
    }
    // A design of hull 0 among the player's own.
    // A design on a hull players build (the Lancer, hull 3).
    Ship *design_of(Player *p, int32_t hull = 3) {
        // The design gets an id and joins the player's designs so a shipyard order can name it by
        // that id.
        Ship *design = ship_of(factory_create_object(OBJECT_SHIP, hull));
        EXPECT_NE(design, nullptr);
        design->ship_name = design->name = "Lancer";
        design->owner_id = p->id;
        object_assign_id(design);
        player_add_design(p, design);
        return design;
    }
    // A real ship of the first hull that carries crew and a pilot, in the test's sector.
    Ship *crewed_ship(const char *name, uint64_t owner) {
        // Hulls are tried in turn and each rejected ship is destroyed; the chosen one has its
        // stats recomputed so max_crew and max_ap are set before the test reads them.
        for (int32_t hull = 0; hull < 64; ++hull) {
            Ship *ship = ship_of(factory_create_object(OBJECT_SHIP, hull));
            if (!ship) continue;
            if (ship->base_max_crew > 10 && !(ship->hull_flags & HULL_FLAG_NO_PILOT)) {
                ship->ship_name = ship->name = name;
                ship->owner_id = owner;
                object_assign_id(ship);
                ship_recompute_stats(ship);
                keep(ship);
                ship_set_sector(ship, s);
                return ship;
            }
            object_destroy(ship);
        }
        ADD_FAILURE() << "no hull carries crew";
        return nullptr;
    }
    // A recruit at the training site, with its price and days.
    Officer *recruit_at(Site *academy, int32_t cost, int32_t days) {
        Officer *o = make_officer(game_next_id(game), "Ilsa", academy->owner_id);
        o->training_cost = cost;
        o->figures[0] = days;
        site_add_officer(academy, o);
        return o;
    }
    // Producing, started a day ago: no longer pending.
    void under_way(Site *site) {
        // Clearing the pending flag and taking a day off remaining_min makes the item count as
        // started, so a halt afterwards keeps a part-paid cost.
        site->state &= ~SITE_PENDING;
        site->remaining_min -= DAY;
    }
    Player *me = nullptr, *rival = nullptr;
    Sector *s = nullptr;
    Site *base = nullptr;
};

// ---- Paying ----

TEST_F(Orders, SpendingTakesWhatIsHeldAndRefusesOneCreditMore) {
    me->credits = 300;
    // The check and the payment agree: 301 against 300 is refused by both, while exactly 300 is
    // accepted and leaves 0.
    EXPECT_EQ(player_can_spend(me, 301), RES_INSUFFICIENT_CREDITS);
    EXPECT_EQ(player_spend(me, 301), RES_INSUFFICIENT_CREDITS);
    EXPECT_EQ(me->credits, 300) << "a refused payment takes nothing";
    EXPECT_EQ(player_spend(me, 300), RES_OK);
    EXPECT_EQ(me->credits, 0);
    // A null player can spend nothing, not even zero credits.
    EXPECT_EQ(player_can_spend(nullptr, 0), RES_INSUFFICIENT_CREDITS);
    EXPECT_EQ(order_refusal_text(RES_INSUFFICIENT_CREDITS), "Insufficient credits");
    EXPECT_EQ(order_refusal_text(RES_CREW_SHORT), "100 crew required");
    // A successful result has an empty refusal text.
    EXPECT_EQ(order_refusal_text(RES_OK), "");
}

// ---- Building at a starbase ----

TEST_F(Orders, AFacilityCostsThePriceOfItsOwnSectorAndIsRefusedWhenShort) {
    // A shipyard half built in this sector: its price here is half the list price elsewhere.
    Site *started = add_site(s, SITE_SHIPYARD);
    site_set_under_construction(started, 1);
    started->progress = 50;
    int32_t here = 0, minutes = 0, elsewhere = 0;
    // The quoted price is for this sector, where the shipyard is half built; the player's list
    // price stands for building it elsewhere.
    ASSERT_EQ(order_production_price(base, SITE_SHIPYARD, 0, &here, &minutes), RES_OK);
    player_build_cost(me, SITE_SHIPYARD, 0, &elsewhere, nullptr);
    ASSERT_GT(here, 0);
    EXPECT_LT(here, elsewhere);

    // One credit short is refused by both forms of the order, without starting production or
    // taking a credit.
    me->credits = here - 1;
    EXPECT_EQ(order_can_produce(me, base, SITE_SHIPYARD, 0), RES_INSUFFICIENT_CREDITS);
    EXPECT_EQ(order_produce(me, base, SITE_SHIPYARD, 0), RES_INSUFFICIENT_CREDITS);
    EXPECT_FALSE(base->state & SITE_PRODUCING);
    EXPECT_EQ(me->credits, here - 1);

    me->credits = here + 7;
    ASSERT_EQ(order_produce(me, base, SITE_SHIPYARD, 0), RES_OK);
    EXPECT_EQ(me->credits, 7) << "charged the price it showed";
    EXPECT_TRUE(base->state & SITE_PRODUCING);
    // Production starts with the full quoted time still to run.
    EXPECT_EQ(base->remaining_min, minutes);
}

TEST_F(Orders, AnOrderTheStarbaseRefusesCostsNothing) {
    const int32_t before = me->credits;
    // The stored crew state is refreshed after changing the count, so the order sees the starbase
    // as short.
    base->crew = SITE_CREW_NEEDED - 1;   // short of crew by its count, as the rule reads it
    site_update_crew_state(base);
    EXPECT_EQ(order_produce(me, base, SITE_SHIPYARD, 0), RES_CREW_SHORT);
    base->crew = 500;
    site_update_crew_state(base);
    EXPECT_EQ(order_produce(me, base, SITE_STARBASE, 0), RES_OUT_OF_RANGE) << "a starbase is not built by a starbase";
    // Item -1 is the defence upgrade, so only other indexes outside the facility table are
    // refused, such as -7 and the starbase itself.
    EXPECT_EQ(order_produce(me, base, -7, 0), RES_OUT_OF_RANGE);
    site_set_under_construction(base, 1);
    EXPECT_EQ(order_produce(me, base, SITE_SHIPYARD, 0), RES_UNDER_CONSTRUCTION);
    // None of the refusals above charged anything.
    EXPECT_EQ(me->credits, before);
    EXPECT_FALSE(base->state & SITE_PRODUCING);
}

TEST_F(Orders, ACancelledDefenceUpgradeGivesBackWhatWasPaid) {
    // Defence upgrade cost and time come from the starbase's params; with progress at 50 the
    // quoted price is half of what remains.
    base->params.defense_cost = 4800;
    base->params.defense_minutes = 10 * DAY;
    base->defense_progress = 50;   // half done before: the price is half
    const int32_t before = me->credits;
    int32_t cost = 0;
    ASSERT_EQ(order_production_price(base, -1, 0, &cost, nullptr), RES_OK);
    ASSERT_GT(cost, 0);
    ASSERT_EQ(order_produce(me, base, -1, 0), RES_OK);
    EXPECT_EQ(me->credits, before - cost);
    // Halting an upgrade already paid for refunds the amount taken when the order was placed.
    ASSERT_EQ(order_halt(me, base), RES_OK);
    EXPECT_EQ(me->credits, before) << "the whole price back, not a part of it";
}

TEST_F(Orders, AStarbaseOffTheMapIsRefusedByTheCanFormAndCostsNothing) {
    const int32_t before = me->credits;
    const uint64_t sector_id = base->sector_id;
    // The check that refuses a starbase with no sector runs in the can-form as well, before any
    // payment.
    base->sector_id = 0;   // the start would refuse it: the order is refused before it is paid
    EXPECT_EQ(order_can_produce(me, base, SITE_SHIPYARD, 0), RES_OUT_OF_RANGE);
    EXPECT_EQ(order_produce(me, base, SITE_SHIPYARD, 0), RES_OUT_OF_RANGE);
    EXPECT_EQ(me->credits, before);
    base->sector_id = sector_id;
}

// ---- Shipyard and training site: resuming costs what was kept ----

TEST_F(Orders, AShipyardResumesItsPausedDesignForTheKeptCost) {
    Site *yard = add_site(s, SITE_SHIPYARD);
    Ship *design = design_of(me);
    int32_t full = 0, whole = 0;
    // The first quote is for the whole design, and its time runs longer than a day so that a day
    // of progress can be taken off it.
    ASSERT_EQ(order_production_price(yard, 0, design->id, &full, &whole), RES_OK);
    ASSERT_GT(full, 0);
    ASSERT_GT(whole, DAY);
    const int32_t before = me->credits;
    ASSERT_EQ(order_produce(me, yard, 0, design->id), RES_OK);
    EXPECT_EQ(me->credits, before - full);
    EXPECT_EQ(yard->remaining_min, whole);
    under_way(yard);
    ASSERT_EQ(order_halt(me, yard), RES_OK);
    int32_t kept = 0, minutes = 0;
    // After a day's progress and a halt, the quote is the paused cost the yard kept, below the
    // full price, with a day less to run.
    ASSERT_EQ(order_production_price(yard, 0, design->id, &kept, &minutes), RES_OK);
    EXPECT_EQ(kept, yard->paused_cost);
    EXPECT_LT(kept, full);
    EXPECT_EQ(minutes, whole - DAY);

    me->credits = before;
    // Resuming charges the kept cost and carries on from the remaining time instead of starting
    // over.
    ASSERT_EQ(order_produce(me, yard, 0, design->id), RES_OK);
    EXPECT_EQ(me->credits, before - kept) << "the kept cost, not the design's whole price";
    EXPECT_EQ(yard->remaining_min, whole - DAY);
}

TEST_F(Orders, AShipyardRefusesADesignOnAHullNoPlayerBuilds) {
    Site *yard = add_site(s, SITE_SHIPYARD);
    Ship *faction = design_of(me, 0);   // the machine faction's drone
    // Hull 0 lacks the player-buildable flag, so both forms of the order refuse a design on it
    // with nothing charged.
    ASSERT_FALSE(faction->hull_flags & HULL_FLAG_PLAYER_BUILDABLE);
    const int32_t before = me->credits;
    EXPECT_EQ(order_can_produce(me, yard, 0, faction->id), RES_OUT_OF_RANGE);
    EXPECT_EQ(order_produce(me, yard, 0, faction->id), RES_OUT_OF_RANGE);
    EXPECT_FALSE(yard->state & SITE_PRODUCING);
    EXPECT_EQ(me->credits, before);
    EXPECT_EQ(order_produce(me, yard, 0, design_of(me)->id), RES_OK) << "a player's hull is built";
}

TEST_F(Orders, TrainingIsRecheckedWhenOrderedAfterTheCreditsWent) {
    Site *academy = add_site(s, SITE_TRAINING);
    Officer *cadet = recruit_at(academy, 900, 4);
    // The check passes while credits are plentiful. The credits then drop below the 900 price
    // before the order, which rechecks them itself.
    EXPECT_EQ(order_can_produce(me, academy, 0, cadet->id), RES_OK);
    me->credits = 899;   // spent elsewhere while the panel stood open
    EXPECT_EQ(order_produce(me, academy, 0, cadet->id), RES_INSUFFICIENT_CREDITS);
    EXPECT_FALSE(academy->state & SITE_PRODUCING);
    EXPECT_EQ(me->credits, 899);
    me->credits = 900;
    // Exactly the price succeeds, leaves 0, and sets four days of training.
    ASSERT_EQ(order_produce(me, academy, 0, cadet->id), RES_OK);
    EXPECT_EQ(me->credits, 0);
    EXPECT_EQ(academy->remaining_min, 4 * DAY);
    // An id that matches no recruit at the site is refused as out of range.
    EXPECT_EQ(order_produce(me, academy, 0, 999999), RES_OUT_OF_RANGE) << "no such recruit";
}

// ---- Rush and halt ----

TEST_F(Orders, RushIsRefusedForEachReasonAndPaysTheRushPrice) {
    // A site with nothing under way can be neither rushed nor halted.
    EXPECT_EQ(order_can_rush(me, base), RES_NOT_PRODUCING);
    EXPECT_EQ(order_can_halt(me, base), RES_NOT_PRODUCING);
    ASSERT_EQ(order_produce(me, base, SITE_SHIPYARD, 0), RES_OK);
    // Setting both remaining and total time to five days fixes the rush price that site_rush_cost
    // quotes.
    base->remaining_min = base->total_min = 5 * DAY;
    const int32_t price = site_rush_cost(base);
    ASSERT_GT(price, 0);

    // One credit short is refused, with the rush flag left unset.
    me->credits = price - 1;
    EXPECT_EQ(order_rush(me, base), RES_INSUFFICIENT_CREDITS);
    EXPECT_FALSE(base->state & SITE_RUSHED);
    me->credits = price;
    // Crew below the needed count refuses the rush even with the money in hand.
    base->crew = SITE_CREW_NEEDED - 1;
    EXPECT_EQ(order_can_rush(me, base), RES_CREW_SHORT);
    base->crew = SITE_CREW_NEEDED;
    ASSERT_EQ(order_rush(me, base), RES_OK);
    EXPECT_EQ(me->credits, 0);
    EXPECT_TRUE(base->state & SITE_RUSHED);
    // Once rushed, the item counts as complete, so neither another rush nor a halt is accepted.
    EXPECT_EQ(order_can_rush(me, base), RES_ALREADY_COMPLETE) << "done at midnight";
    EXPECT_EQ(order_can_halt(me, base), RES_ALREADY_COMPLETE);

    base->state &= ~SITE_RUSHED;
    base->rush_low = base->rush_high = 0;
    base->remaining_min = 3 * DAY;
    // With the rush state cleared and total_min at zero, the item cannot be rushed at all.
    base->total_min = 0;
    EXPECT_EQ(order_can_rush(me, base), RES_CANNOT_RUSH);
}

// ---- Only the owner commands ----

TEST_F(Orders, AnotherPlayersSiteTakesNoOrderOfMine) {
    // A second sector owned by the rival, with a crewed starbase producing a shipyard for the
    // rival.
    Sector *theirs = make_sector(0, 8, 200, 0);
    Site *their_base = add_site(theirs, SITE_STARBASE);
    site_add_crew(their_base, 500);
    // Both balances are taken before the rival's order, so the final check proves the halt
    // refunded the rival in full.
    const int32_t mine = me->credits, theirs_credits = rival->credits;
    ASSERT_EQ(order_produce(rival, their_base, SITE_SHIPYARD, 0), RES_OK);
    their_base->remaining_min = their_base->total_min = 5 * DAY;

    // Orders from a player who does not own the site are refused and change nothing there.
    EXPECT_EQ(order_rush(me, their_base), RES_NOT_OWNER);
    EXPECT_EQ(order_halt(me, their_base), RES_NOT_OWNER);
    EXPECT_TRUE(their_base->state & SITE_PRODUCING) << "their production goes on";
    EXPECT_FALSE(their_base->state & SITE_RUSHED);
    ASSERT_EQ(order_halt(rival, their_base), RES_OK);
    EXPECT_EQ(order_produce(me, their_base, SITE_HARVESTER, 0), RES_NOT_OWNER);
    EXPECT_FALSE(their_base->state & SITE_PRODUCING);
    EXPECT_EQ(me->credits, mine);
    EXPECT_EQ(rival->credits, theirs_credits) << "the cancelled item's price went back to its owner";
    // A null player owns nothing.
    EXPECT_EQ(order_check_owner(nullptr, base), RES_NOT_OWNER);
    object_release(theirs);
}

// ---- Posting officers ----

TEST_F(Orders, ACommanderReplacedIsNoLongerPostedAtTheStarbase) {
    Officer *first = make_officer(61, "Orla", 7), *second = make_officer(62, "Brann", 7);
    officer_retain(first);   // the test reads it after the starbase lets go
    // Posting an officer as commander records the starbase's id on it.
    site_set_pilot(base, first);
    EXPECT_EQ(first->site_id, base->id);
    site_set_pilot(base, second);
    // Replacing the commander clears the outgoing officer's post, and the starbase lets go of it,
    // which is why the test retained it above.
    EXPECT_EQ(first->site_id, 0u) << "the outgoing commander holds no post";
    EXPECT_EQ(second->site_id, base->id);
    site_set_pilot(base, second);   // the same officer again keeps its post
    EXPECT_EQ(second->site_id, base->id);
    // Taken before the post is emptied, so the record can still be read after the starbase
    // releases it.
    officer_retain(second);
    site_set_pilot(base, nullptr);
    EXPECT_EQ(second->site_id, 0u);
    // Setting no pilot empties the post on both sides.
    EXPECT_EQ(base->commander_id, 0u);
    officer_release(second);
    officer_release(first);
}

TEST_F(Orders, APoolOfficerTakesCommandAndThePreviousCommanderJoinsThePool) {
    Officer *chief = make_officer(61, "Orla", 7), *cadet = make_officer(62, "Brann", 7);
    site_set_pilot(base, chief);
    site_add_officer(base, cadet);
    cadet->sector_id = s->id;
    officer_retain(chief);   // the test reads it after the starbase lets go
    // The posted officer leaves the pool and commands, and the commander it replaces goes back
    // into the pool without a post.
    ASSERT_EQ(order_post_officer(me, cadet, base, true), RES_OK);
    EXPECT_EQ(base->commander, cadet);
    EXPECT_EQ(cadet->site_id, base->id);
    EXPECT_EQ(site_find_recruit(base, cadet->id), nullptr) << "out of the pool";
    EXPECT_EQ(site_find_recruit(base, chief->id), chief) << "the previous commander waits in the pool";
    EXPECT_EQ(chief->site_id, 0u) << "and commands nothing";
    officer_release(chief);
}

TEST_F(Orders, APilotTakingCommandBringsTheCrewAsFarAsThereIsRoom) {
    Ship *ship = crewed_ship("Kestrel", 7);
    ASSERT_NE(ship, nullptr);
    Officer *pilot = make_officer(63, "Tamsin", 7);
    ship_set_pilot(ship, pilot);
    ship_set_crew(ship, ship->max_crew);
    // The starbase has room for exactly one more crew and the ship is full, so only one can come
    // along with the pilot.
    base->crew = base->params.crew_capacity - 1;
    ASSERT_EQ(order_post_officer(me, pilot, base, true), RES_OK);
    EXPECT_EQ(base->commander, pilot);
    EXPECT_EQ(ship->pilot, nullptr);
    // The pilot leaves the ship and one crew goes with it; the rest stay aboard, so no crew is
    // lost or made.
    EXPECT_EQ(ship->crew, ship->max_crew - 1) << "the crew beyond the room stays aboard";
    EXPECT_EQ(base->crew, base->params.crew_capacity);
}

TEST_F(Orders, OfficersAndPostsOfAnotherPlayerTakeNoPosting) {
    Officer *mine = make_officer(61, "Orla", 7), *theirs = make_officer(62, "Brann", 8);
    site_add_officer(base, mine);
    mine->sector_id = s->id;
    site_add_officer(base, theirs);
    theirs->sector_id = s->id;
    Ship *their_ship = make_ship("Raptor", 8);
    keep(their_ship);
    // Each refusal names a different owner mismatch: my officer to the rival's ship, the rival's
    // officer to my starbase, and the rival using the starbase that is mine.
    EXPECT_EQ(order_post_officer(me, mine, their_ship, false), RES_NOT_OWNER);
    EXPECT_EQ(order_post_officer(me, theirs, base, true), RES_NOT_OWNER);
    EXPECT_EQ(order_post_officer(rival, theirs, base, true), RES_NOT_OWNER) << "not their starbase";
    EXPECT_EQ(base->commander, nullptr);
    EXPECT_EQ(their_ship->pilot, nullptr);
    Ship *drone = make_ship("Drone", 7);
    keep(drone);
    drone->hull_flags |= HULL_FLAG_NO_PILOT;
    // A hull flagged as taking no pilot is an invalid target even for its owner, and the refused
    // officer stays in the pool.
    EXPECT_EQ(order_post_officer(me, mine, drone, false), RES_INVALID_TARGET);
    EXPECT_EQ(site_find_recruit(base, mine->id), mine) << "it stays where it was";
}

// ---- Ships: scrapping and crew ----

TEST_F(Orders, AShipScrappedAtItsOwnersStarbaseLeavesItsCrewAndPilotThere) {
    Ship *ship = crewed_ship("Kestrel", 7);
    ASSERT_NE(ship, nullptr);
    ship_set_crew(ship, ship->max_crew);
    Officer *pilot = make_officer(64, "Idris", 7);
    ship_set_pilot(ship, pilot);
    ship->roll_value = 200;   // what its hull fetches
    ship->cost = 1000;
    ship->armour = ship->max_armour;
    // The starbase has room for three, so scrapping a full ship tops it up to capacity.
    base->crew = base->params.crew_capacity - 3;
    const int32_t before = me->credits, value = ship_scrap_value(ship);
    ASSERT_GT(value, 0);

    // A refused scrap neither destroys the ship nor pays the rival.
    EXPECT_EQ(order_scrap_ship(rival, ship), RES_NOT_OWNER);
    EXPECT_FALSE(ship->flags & OBJ_DEAD);
    EXPECT_EQ(rival->credits, 100000);

    ASSERT_EQ(order_scrap_ship(me, ship), RES_OK);
    EXPECT_TRUE(ship->flags & OBJ_DEAD);
    EXPECT_EQ(ship->sector_id, 0u);
    // The owner is paid the scrap value quoted before the scrap, the ship is marked dead and taken
    // out of its sector, and its pilot joins the starbase pool in the same sector.
    EXPECT_EQ(me->credits, before + value);
    EXPECT_EQ(base->crew, base->params.crew_capacity) << "three found room, the rest was lost";
    EXPECT_EQ(site_find_recruit(base, pilot->id), pilot) << "the pilot waits in the pool";
    EXPECT_EQ(pilot->ship_id, 0u);
    EXPECT_EQ(pilot->sector_id, s->id);
}

TEST_F(Orders, CrewMovesBetweenAShipAndItsStarbaseWithoutBeingMadeOrLost) {
    Ship *ship = crewed_ship("Kestrel", 7);
    ASSERT_NE(ship, nullptr);
    // The ship's action points are zeroed first so the test can see the transfer give them back.
    ship->ap = 0;
    const int32_t total = base->crew + ship->crew;
    // The count names how many crew the ship should hold afterwards, not how many to move: asking
    // for 10 leaves it with 10, and the rest go to the starbase.
    ASSERT_EQ(order_transfer_crew(me, ship, base, 10), RES_OK);
    EXPECT_EQ(ship->crew, 10);
    EXPECT_EQ(base->crew + ship->crew, total);
    EXPECT_EQ(ship->ap, ship->max_ap) << "the ship's turn comes back whole";
    // A request above the ship's capacity is clipped to max_crew, and the total held between ship
    // and starbase never changes.
    ASSERT_EQ(order_transfer_crew(me, ship, base, ship->max_crew + 50), RES_OK);
    EXPECT_EQ(ship->crew, ship->max_crew) << "no more than it holds";
    EXPECT_EQ(base->crew + ship->crew, total);

    // Asking for 0 sends all of the ship's crew to the starbase.
    ASSERT_EQ(order_transfer_crew(me, ship, base, 0), RES_OK);
    base->crew = 40;   // a starbase short of crew gives what it has
    site_update_crew_state(base);
    ASSERT_EQ(order_transfer_crew(me, ship, base, ship->max_crew), RES_OK);
    // Only the 40 the starbase holds can go aboard, which leaves the starbase short of crew.
    EXPECT_EQ(ship->crew, std::min(40, ship->max_crew));
    EXPECT_TRUE(site_is_crew_short(base));

    Sector *elsewhere = make_sector(0, 7, 300, 0);
    Site *far_base = add_site(elsewhere, SITE_STARBASE);
    // A starbase in another sector is out of range, and the rival cannot move crew on a ship that
    // is mine.
    EXPECT_EQ(order_transfer_crew(me, ship, far_base, 0), RES_TARGET_OUT_OF_RANGE);
    EXPECT_EQ(order_transfer_crew(rival, ship, base, 0), RES_NOT_OWNER);
    object_release(elsewhere);
}

TEST_F(Orders, CrewShortageSparesLabelledBodiesAndFollowsTheStarbaseAtOnce) {
    Site *yard = add_site(s, SITE_SHIPYARD);
    Site *body = nullptr;
    for (int32_t t = 0; t < SITE_TEMPLATE_COUNT && !body; ++t)
        if (const Site *tmpl = site_template(t); tmpl && (tmpl->params.template_flags & SITE_TF_LABELLED)) body = add_site(s, t);
    ASSERT_NE(body, nullptr);
    base->crew = SITE_CREW_NEEDED - 1;
    // The stored short state is refreshed on each site after the starbase's count changes.
    for (Site *site : {base, yard, body}) site_refresh_crew_short(site);
    EXPECT_TRUE(site_is_crew_short(yard));
    EXPECT_TRUE(site_is_crew_short(base));
    EXPECT_FALSE(site_is_crew_short(body)) << "a labelled body is never short of crew";
    base->crew = SITE_CREW_NEEDED;
    for (Site *site : {base, yard, body}) site_refresh_crew_short(site);
    EXPECT_FALSE(site_is_crew_short(yard));
    EXPECT_FALSE(site_is_crew_short(base));
    // A shipyard's crew is the count of its sector's starbase.
    EXPECT_EQ(site_starbase_crew(yard), SITE_CREW_NEEDED);
    // Once the sector belongs to another player, the yard gets no crew from that starbase and is
    // short; the owner is then set back.
    s->owner_id = 8;   // the sector changed hands: its starbase mans nothing of ours
    EXPECT_EQ(site_starbase_crew(yard), 0);
    EXPECT_TRUE(site_is_crew_short(yard));
    s->owner_id = 7;
}

// ---- Crew short: one rule from the live counts ----

TEST_F(Orders, CrewArrivingAtTheStarbaseMansItsShipyardAtOnceForTheOrderAndTheStoredState) {
    Site *yard = add_site(s, SITE_SHIPYARD);
    Ship *design = design_of(me);
    // Ten below the needed count, the stored state marks the yard short and the order is refused.
    base->crew = SITE_CREW_NEEDED - 10;
    site_update_crew_state(base);
    EXPECT_TRUE(yard->state & SITE_CREW_SHORT) << "stored with the starbase's count";
    EXPECT_EQ(order_can_produce(me, yard, 0, design->id), RES_CREW_SHORT);

    // A ship scrapped at the starbase brings the ten it lacked: the yard builds at once, without
    // waiting for the clock.
    Ship *ship = crewed_ship("Kestrel", 7);
    ASSERT_NE(ship, nullptr);
    // Exactly the ten missing crew, which scrapping at the starbase hands over.
    ship_set_crew(ship, 10);
    ASSERT_EQ(order_scrap_ship(me, ship), RES_OK);
    ASSERT_EQ(base->crew, SITE_CREW_NEEDED);
    EXPECT_FALSE(site_is_crew_short(yard));
    // The scrap updates the stored state at once, so the order that follows succeeds without
    // waiting for a daily refresh.
    EXPECT_FALSE(yard->state & SITE_CREW_SHORT) << "the saved state follows the count";
    EXPECT_EQ(order_produce(me, yard, 0, design->id), RES_OK);
    EXPECT_TRUE(yard->state & SITE_PRODUCING);
}

TEST_F(Orders, APilotJoiningThePoolBringsTheCrewThatMansTheSector) {
    Site *academy = add_site(s, SITE_TRAINING);
    Officer *cadet = recruit_at(academy, 500, 3);
    base->crew = SITE_CREW_NEEDED - 1;
    site_update_crew_state(base);
    Ship *ship = crewed_ship("Kestrel", 7);
    ASSERT_NE(ship, nullptr);
    Officer *pilot = make_officer(65, "Wren", 7);
    ship_set_pilot(ship, pilot);
    // The pilot's ship holds a single crew, which is all the starbase lacks.
    ship_set_crew(ship, 1);
    ASSERT_EQ(order_can_produce(me, academy, 0, cadet->id), RES_CREW_SHORT);
    // Posting into the pool brings that one crew along, and the training site's stored state
    // clears at the same moment.
    ASSERT_EQ(order_post_officer(me, pilot, base, false), RES_OK);
    EXPECT_EQ(base->crew, SITE_CREW_NEEDED);
    EXPECT_FALSE(academy->state & SITE_CREW_SHORT);
    EXPECT_EQ(order_produce(me, academy, 0, cadet->id), RES_OK);
}

TEST_F(Orders, AStaleStoredStateDecidesNothingEitherWay) {
    Site *yard = add_site(s, SITE_SHIPYARD);
    Ship *design = design_of(me);
    // The stored flag is set by hand while the starbase holds 500 crew, a live count well above
    // what is needed.
    yard->state |= SITE_CREW_SHORT;   // left from a day the starbase was short
    EXPECT_FALSE(site_is_crew_short(yard));
    // The order goes by the live count, builds, and clears the stale flag.
    ASSERT_EQ(order_produce(me, yard, 0, design->id), RES_OK) << "manned by 500: it builds";
    EXPECT_TRUE(yard->state & SITE_PRODUCING);
    EXPECT_FALSE(yard->state & SITE_CREW_SHORT);

    Site *academy = add_site(s, SITE_TRAINING);
    Officer *cadet = recruit_at(academy, 500, 3);
    // The reverse case: the flag is clear but the live count of 40 is short, and the order is
    // refused.
    base->crew = 40;   // the count fell without the state following
    academy->state &= ~SITE_CREW_SHORT;
    EXPECT_EQ(order_can_produce(me, academy, 0, cadet->id), RES_CREW_SHORT);
}

// ---- Crew moving with a pilot: nothing vanishes ----

TEST_F(Orders, APilotTakingAnEmptyShipBringsWhatFitsAndTheRestStaysAboard) {
    Ship *from = crewed_ship("Kestrel", 7);
    Ship *to = crewed_ship("Heron", 7);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    ASSERT_GT(to->max_crew, 10);
    Officer *pilot = make_officer(66, "Juno", 7);
    ship_set_pilot(from, pilot);
    ship_set_crew(from, from->max_crew);
    // The receiving ship has room for five of the pilot's crew.
    ship_set_crew(to, to->max_crew - 5);   // room for five
    const int32_t total = from->crew + to->crew;
    ASSERT_EQ(order_post_officer(me, pilot, to, false), RES_OK);
    EXPECT_EQ(to->pilot, pilot);
    EXPECT_EQ(to->crew, to->max_crew);
    // Five move with the pilot and the rest stay aboard the ship it left, so the two ships
    // together hold the same total.
    EXPECT_EQ(from->crew, from->max_crew - 5) << "what found no room stays where it was";
    EXPECT_EQ(from->crew + to->crew, total);
}

TEST_F(Orders, APilotJoiningAFullStarbasesPoolLeavesItsCrewAboard) {
    Ship *ship = crewed_ship("Kestrel", 7);
    ASSERT_NE(ship, nullptr);
    Officer *pilot = make_officer(67, "Cato", 7);
    ship_set_pilot(ship, pilot);
    ship_set_crew(ship, ship->max_crew);
    // The starbase is already at capacity, so the pilot joins the pool alone and all of its crew
    // stay aboard.
    base->crew = base->params.crew_capacity;
    site_update_crew_state(base);
    // Summed in 64 bits, so the total cannot overflow.
    const int64_t total = int64_t(ship->crew) + base->crew;
    ASSERT_EQ(order_post_officer(me, pilot, base, false), RES_OK);
    EXPECT_EQ(site_find_recruit(base, pilot->id), pilot);
    EXPECT_EQ(base->crew, base->params.crew_capacity);
    EXPECT_EQ(ship->crew, ship->max_crew);
    EXPECT_EQ(int64_t(ship->crew) + base->crew, total);
}

// ---- What a site may be ordered to build ----

TEST_F(Orders, ABusySiteAndAFacilityNotResearchedAreRefusedBeforeAnythingIsPaid) {
    ASSERT_EQ(order_produce(me, base, SITE_SHIPYARD, 0), RES_OK);
    const int32_t credits = me->credits, remaining = base->remaining_min;
    // While a shipyard is under way, another facility and the defence upgrade (item -1) are both
    // refused as already running.
    EXPECT_EQ(order_can_produce(me, base, SITE_TRAINING, 0), RES_ALREADY_RUNNING);
    EXPECT_EQ(order_produce(me, base, -1, 0), RES_ALREADY_RUNNING);
    // The refusal leaves the running item, its time and the credits exactly as they were.
    EXPECT_EQ(base->item, SITE_SHIPYARD) << "the item under way is not replaced";
    EXPECT_EQ(base->remaining_min, remaining);
    EXPECT_EQ(me->credits, credits);

    // A third corporation that has researched nothing lays down no facility, but may upgrade.
    add_player(9);
    Player *novice = game_find_player(game, 9);
    ASSERT_NE(novice, nullptr);
    novice->credits = 100000;
    Sector *theirs = make_sector(0, 9, 500, 0);
    Site *their_base = add_site(theirs, SITE_STARBASE);
    site_add_crew(their_base, 500);
    // With no researched facilities the novice's shipyard is refused before payment; once the
    // shipyard is researched, the same order succeeds.
    EXPECT_EQ(order_can_produce(novice, their_base, SITE_SHIPYARD, 0), RES_OUT_OF_RANGE);
    EXPECT_EQ(order_produce(novice, their_base, SITE_SHIPYARD, 0), RES_OUT_OF_RANGE);
    EXPECT_EQ(novice->credits, 100000);
    player_add_facility(novice, SITE_SHIPYARD);
    EXPECT_EQ(order_produce(novice, their_base, SITE_SHIPYARD, 0), RES_OK);
    object_release(theirs);
}

// ---- Harvesters and constructors: the owner's orders only ----

TEST_F(Orders, HarvesterOrdersAreTheOwnersAndNeedCrewAndAFreeBody) {
    Site *harvester = add_site(s, SITE_HARVESTER);
    Site *body = nullptr;
    // The first template flagged as a resource gives a body to mine.
    for (int32_t t = 0; t < SITE_TEMPLATE_COUNT && !body; ++t)
        if (const Site *tmpl = site_template(t); tmpl && (tmpl->params.template_flags & SITE_TF_RESOURCE))
            body = add_body(s, t, 10, 5000);
    ASSERT_NE(body, nullptr);
    object_assign_id(body);
    // The body belongs to no one, so it is free to target.
    body->owner_id = 0;

    EXPECT_EQ(order_target_harvest(rival, harvester, body), RES_NOT_OWNER);
    EXPECT_EQ(harvester->harvest_target_id, 0u);
    body->resources_left = 0;
    // A body with no resources left cannot be targeted.
    EXPECT_EQ(order_target_harvest(me, harvester, body), RES_INVALID_TARGET) << "nothing left to mine";
    body->resources_left = 5000;
    ASSERT_EQ(order_target_harvest(me, harvester, body), RES_OK);
    EXPECT_EQ(harvester->harvest_target_id, body->id);
    Site *second = add_site(s, SITE_HARVESTER);
    // A body already targeted by one harvester is refused to a second.
    EXPECT_EQ(order_target_harvest(me, second, body), RES_INVALID_TARGET) << "one harvester to a body";

    // Only the owner can switch a harvester off or on; the rival's attempts leave the state
    // unchanged.
    EXPECT_EQ(order_set_harvester_active(rival, harvester, false), RES_NOT_OWNER);
    EXPECT_FALSE(site_is_deactivated(harvester));
    ASSERT_EQ(order_set_harvester_active(me, harvester, false), RES_OK);
    EXPECT_TRUE(site_is_deactivated(harvester));
    EXPECT_EQ(order_set_harvester_active(rival, harvester, true), RES_NOT_OWNER);
    EXPECT_TRUE(site_is_deactivated(harvester));
    // The activation order applies only to harvesters.
    EXPECT_EQ(order_set_harvester_active(me, base, false), RES_INVALID_TARGET) << "a starbase is no harvester";

    base->crew = 40;
    site_update_crew_state(base);
    // Turning a harvester back on needs a crewed starbase. With only 40 crew it is refused, and
    // the harvester stays off.
    EXPECT_EQ(order_set_harvester_active(me, harvester, true), RES_CREW_SHORT);
    EXPECT_TRUE(site_is_deactivated(harvester));
}

TEST_F(Orders, AConstructorDeploysForItsOwnerWhereNoStarbaseOrRivalStands) {
    Ship *ship = crewed_ship("Mason", 7);
    ASSERT_NE(ship, nullptr);
    ship_set_crew(ship, 30);
    // The constructor flag is set by hand on a crewed ship; its 30 crew become the new starbase's
    // crew.
    ship->ship_flags |= SHIP_FLAG_CONSTRUCTOR;   // as a fitted starbase kit makes it
    // The test sector already has a starbase, so deploying there is refused.
    EXPECT_EQ(order_can_deploy_starbase(me, ship), RES_STARBASE_PRESENT);
    EXPECT_EQ(order_refusal_text(RES_STARBASE_PRESENT), "Starbase already present");

    // An unowned sector with no starbase.
    Sector *empty = make_sector(0, 0, 600, 0);
    ship_set_sector(ship, empty);
    // The rival cannot deploy my ship; nothing is built and the ship stays put.
    EXPECT_EQ(order_deploy_starbase(rival, ship), RES_NOT_OWNER);
    EXPECT_EQ(empty->site_counts[SITE_STARBASE], 0);
    EXPECT_EQ(ship->sector_id, empty->id);
    // A ship of player 8 in the sector blocks deployment until it is taken out of the sector.
    Ship *raider = make_ship("Raider", 8);
    keep(raider);
    ship_set_sector(raider, empty);
    EXPECT_EQ(order_can_deploy_starbase(me, ship), RES_HOSTILES_PRESENT);
    EXPECT_EQ(order_refusal_text(RES_HOSTILES_PRESENT), "Hostile forces present");
    ship_set_sector(raider, nullptr);

    Site *deployed = nullptr;
    ASSERT_EQ(order_deploy_starbase(me, ship, &deployed), RES_OK);
    ASSERT_NE(deployed, nullptr);
    EXPECT_EQ(deployed->owner_id, 7u);
    EXPECT_EQ(deployed->crew, 30);
    EXPECT_TRUE(ship->flags & OBJ_DEAD) << "the ship is consumed";
    object_release(empty);
}

// ---- Fleets ----

TEST_F(Orders, ShipsLeaveTheirSectorTogetherInANewFleetOnItsCourse) {
    Ship *a = make_ship("Kestrel", 7), *b = make_ship("Heron", 7), *theirs = make_ship("Raptor", 8);
    for (Ship *ship : {a, b, theirs}) {
        keep(ship);
        ship_set_sector(ship, s);
    }
    Sector *destination = make_sector(0, 0, 400, 0);
    // A launch that includes another player's ship is refused as a whole; even my own ship stays
    // in its sector.
    EXPECT_EQ(order_launch_fleet(me, {a, theirs}, s->id, destination, 50, 50, true), RES_NOT_OWNER);
    EXPECT_EQ(a->sector_id, s->id) << "a refused launch moves nobody";
    // An empty ship list has nothing to launch.
    EXPECT_EQ(order_launch_fleet(me, {}, s->id, destination, 50, 50, true), RES_NO_TARGET);

    Fleet *fleet = nullptr;
    ASSERT_EQ(order_launch_fleet(me, {a, b}, s->id, destination, 50, 50, true, &fleet), RES_OK);
    ASSERT_NE(fleet, nullptr);
    EXPECT_EQ(fleet->owner_id, 7u);
    EXPECT_NE(fleet->id, 0u);
    EXPECT_EQ(fleet_ship_count(fleet), 2);
    for (Ship *ship : {a, b}) {
        // Launched ships leave their sector and carry the new fleet's id.
        EXPECT_EQ(ship->sector_id, 0u);
        EXPECT_EQ(ship->fleet_id, fleet->id);
    }
    EXPECT_EQ(fleet->move_target, destination);
    // A fleet launched from a sector starts out barred and remembers that sector as its origin.
    EXPECT_TRUE(fleet_is_barred(fleet)) << "it meets no fleet before the next day";
    EXPECT_EQ(fleet_origin_id(fleet), s->id);
    // The fleet's x plus half its width gives 50, so the fleet is placed centred on the x given at
    // launch.
    EXPECT_EQ(fleet->x + fleet->w / 2, 50);
    EXPECT_EQ(fleet->map, map);

    // Formed where it stands, from no origin, as the computer players form theirs: it may meet
    // fleets at once.
    Ship *c = make_ship("Osprey", 7);
    keep(c);
    ship_set_sector(c, s);
    Fleet *formed = nullptr;
    // An origin of 0 forms the fleet where it stands: it is not barred and has no origin.
    ASSERT_EQ(order_launch_fleet(me, {c}, 0, destination, 60, 60, true, &formed), RES_OK);
    EXPECT_FALSE(fleet_is_barred(formed));
    EXPECT_EQ(fleet_origin_id(formed), 0u);
    EXPECT_EQ(formed->move_target, destination);
    object_release(destination);
}

// A fleet's course is refused while it leaves where it was launched and onto where it is bound.
TEST_F(Orders, AFleetTakesACourseOnlyToWhereItIsNotBoundAlready) {
    Ship *a = make_ship("Kestrel", 7);
    keep(a);
    ship_set_sector(a, s);
    Sector *first = make_sector(0, 0, 400, 0), *second = make_sector(0, 0, 0, 400);
    Fleet *fleet = nullptr;
    ASSERT_EQ(order_launch_fleet(me, {a}, s->id, first, 50, 50, true, &fleet), RES_OK);
    // While the fleet is still barred from leaving, any new course is refused as departing.
    EXPECT_EQ(order_set_course(me, fleet, second), RES_DEPARTING);
    fleet->fleet_flags &= ~FLEET_BARRED;   // the next day: it is out
    // After the barred flag is cleared, a course to the target it already has is refused, and so
    // is a course set by a player who does not own the fleet.
    EXPECT_EQ(order_set_course(me, fleet, first), RES_ALREADY_ON_COURSE);
    EXPECT_EQ(order_set_course(rival, fleet, second), RES_NOT_OWNER);
    EXPECT_EQ(fleet->move_target, first) << "a refused course changes nothing";
    // A course to a new sector then succeeds.
    EXPECT_EQ(order_set_course(me, fleet, second), RES_OK);
    EXPECT_EQ(fleet->move_target, second);
    object_release(first);
    object_release(second);
}

// ---- Research and repairs ----

TEST_F(Orders, ResearchIsPaidOnlyWhenItIsQueued) {
    ASSERT_EQ(tech_load(), RES_OK);
    // The destructor frees the loaded techs even when an ASSERT below ends the test early.
    struct TechsBack {
        ~TechsBack() { tech_free_all(); }
    } techs_back;
    int32_t tech = -1;
    // The first tech with a positive credit price, so paying for it can be seen in the balance.
    for (int32_t i = 0; i < PLAYER_TECH_COUNT && tech < 0; ++i)
        if (tech_get(i) && tech_get(i)->credits > 0) tech = i;
    ASSERT_GE(tech, 0);
    const int32_t price = tech_get(tech)->credits;
    me->tech_state[tech] = TECH_AVAILABLE;
    me->credits = price - 1;
    // One credit short is refused and does not queue the tech.
    EXPECT_EQ(order_research(me, tech), RES_INSUFFICIENT_CREDITS);
    EXPECT_FALSE(me->tech_state[tech] & TECH_QUEUED);
    me->credits = price + 3;
    // The order queues the tech and takes its price, leaving 3.
    ASSERT_EQ(order_research(me, tech), RES_OK);
    EXPECT_TRUE(me->tech_state[tech] & TECH_QUEUED);
    EXPECT_EQ(me->credits, 3);
    me->credits = price;
    // A tech already queued is refused, and the refusal takes nothing.
    EXPECT_EQ(order_research(me, tech), Result(RES_TECH_DONE_OR_QUEUED));
    EXPECT_EQ(me->credits, price) << "a refused order costs nothing";
}

TEST_F(Orders, ARepairIsPaidByTheShipsOwnerOnly) {
    Ship *ship = crewed_ship("Kestrel", 7);
    ASSERT_NE(ship, nullptr);
    // Adds 1 - armour, a negative amount, which leaves exactly 1 armour, so a repair has a
    // positive cost.
    ship_add_armour(ship, 1 - ship->armour);
    const int32_t cost = ship_repair_cost(ship);
    ASSERT_GT(cost, 0);
    EXPECT_EQ(order_repair_ship(rival, ship), RES_NOT_OWNER);
    me->credits = cost - 1;
    // Short by one credit, the repair is refused and the armour stays at 1; the exact cost pays
    // for a repair to max_armour.
    EXPECT_EQ(order_repair_ship(me, ship), RES_INSUFFICIENT_CREDITS);
    EXPECT_EQ(ship->armour, 1);
    me->credits = cost;
    ASSERT_EQ(order_repair_ship(me, ship), RES_OK);
    EXPECT_EQ(me->credits, 0);
    EXPECT_EQ(ship->armour, ship->max_armour);
}

// ---- Commissioning ----

TEST_F(Orders, ACommissionedShipServesWithItsPilotAFullCrewAndWholeInItsSector) {
    Ship *ship = nullptr;
    // The first hull with more than ten crew and a pilot seat is kept; every other hull created is
    // destroyed.
    for (int32_t hull = 0; hull < 64 && !ship; ++hull) {
        Ship *candidate = ship_of(factory_create_object(OBJECT_SHIP, hull));
        if (candidate && candidate->base_max_crew > 10 && !(candidate->hull_flags & HULL_FLAG_NO_PILOT)) ship = candidate;
        else if (candidate) object_destroy(candidate);
    }
    ASSERT_NE(ship, nullptr);
    // The hired officer is added to the player's officers and waits in the given sector with
    // experience 1.
    Officer *pilot = player_hire_officer(me, true, s);
    ASSERT_NE(pilot, nullptr);
    EXPECT_EQ(player_find_officer(me, pilot->id), pilot);
    EXPECT_EQ(pilot->sector_id, s->id) << "it waits at its post";
    EXPECT_EQ(pilot->experience, 1);
    // A battle count set before commissioning, to show commissioning leaves it alone.
    pilot->battles = 3;
    // Commissioning gives the ship an id and my ownership, links pilot and ship both ways, and
    // takes the pilot out of the sector's waiting officers.
    player_commission_ship(me, ship, pilot, s);
    EXPECT_NE(ship->id, 0u);
    EXPECT_EQ(player_find_object(me, ship->id), ship);
    EXPECT_EQ(ship->owner_id, me->id);
    EXPECT_EQ(ship->pilot, pilot);
    EXPECT_EQ(pilot->ship_id, ship->id);
    EXPECT_EQ(pilot->sector_id, 0u) << "aboard, no longer waiting";
    EXPECT_EQ(pilot->battles, 3) << "a new ship has fought no battle";
    // The ship starts with a full crew, in the sector it was commissioned in, with full armour and
    // a full turn of action points.
    EXPECT_GT(ship->crew, 0);
    EXPECT_EQ(ship->crew, ship->max_crew);
    EXPECT_EQ(ship->sector_id, s->id);
    EXPECT_EQ(ship->armour, ship->max_armour);
    EXPECT_EQ(ship->ap, ship->max_ap);
}

}  // namespace
}  // namespace galaxytest
