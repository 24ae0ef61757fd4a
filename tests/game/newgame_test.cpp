// New games over the real model: the slot checks, the galaxy's shape over every star density and
// starting technology, five players on every density, the players' starting kit, the worker's
// seeding and the round cap.
#include "headless_fixture.h"

#include <cmath>
#include <map>
#include <tuple>
#include "game/alert.h"
#include "game/officer.h"
#include "platform/calendar.h"
#include "world/object.h"
#include "world/object_map.h"
#include "world/sector.h"
#include "world/ship.h"
#include "world/site.h"
#include "world/site_feature.h"

namespace {

// Fixture over the model game: SetUp sorts the shipped player records into human ids (kind 0) and
// computer ids, and the helpers fill the start slots, list the map's sectors, measure
// centre-to-centre distance and count sites by template and owner.
class NewGame : public ModelGame {
protected:
    std::vector<uint64_t> humans, computers;

    void SetUp() override {
        ModelGame::SetUp();
        // The scan stops at the first null entry, so any records stored after a gap are never
        // sorted into either list.
        for (PlayerRecord *r : game->player_records->items) {
            if (!r) break;
            (r->kind == 0 ? humans : computers).push_back(r->id);
        }
        ASSERT_GE(humans.size(), 1u);
        // The galaxy cases with five players use computers[0] through computers[3], so fewer than
        // four would index past the end.
        ASSERT_GE(computers.size(), 4u) << "the shipped records hold four computer corporations";
    }

    // Every slot is written on each call, so slots past the given ids become 0 and nothing from an
    // earlier call is left behind. Each slot also gets its own colour; slot 2, for example, gets
    // red 80, green 100, blue 140.
    void set_slots(std::vector<uint64_t> ids) {
        for (int s = 0; s < GAME_SLOT_COUNT; ++s) {
            game->slot_record_ids[s] = s < int(ids.size()) ? ids[size_t(s)] : 0;
            game->slot_red[s] = uint8_t(40 * s);
            game->slot_green[s] = 100;
            game->slot_blue[s] = uint8_t(200 - 30 * s);
        }
    }

    // Only map objects that sector_of accepts are kept, in map order; Sol is among them.
    std::vector<Sector *> sectors() {
        std::vector<Sector *> out;
        for (int32_t i = 0; i < map_object_count(game->galaxy_map); ++i)
            if (Sector *s = sector_of(map_object_at(game->galaxy_map, i))) out.push_back(s);
        return out;
    }

    // Centres use integer halves of width and height, so odd sizes round down before the distance
    // is taken. A 10x10 object at (0,0) and another at (30,40) are 50 apart.
    static double gap(const GameObject *a, const GameObject *b) {
        return std::hypot(double(a->x + a->w / 2 - b->x - b->w / 2), double(a->y + a->h / 2 - b->y - b->h / 2));
    }

    // Owner 0 matches unowned sites, which is how Sol's station and guard are counted. Unlike the
    // other site loops, this one skips null entries instead of stopping at them.
    static int32_t count_sites(const Sector *s, int32_t tmpl, uint64_t owner) {
        int32_t n = 0;
        for (Site *site : s->sites.items)
            if (site && site->subtype == tmpl && site->owner_id == owner) ++n;
        return n;
    }
};

TEST_F(NewGame, SlotsThatCannotMakeAGameAreRefusedBeforeAnythingChanges) {
    game->turn_counter = 77;   // a game in progress stays as it is
    struct Case {
        const char *what;
        std::vector<uint64_t> ids;
        Result expected;
    } cases[] = {
        {"empty slots", {}, RES_TOO_FEW_PLAYERS},
        {"one player", {0, 0, 0}, RES_TOO_FEW_PLAYERS},
        {"an id that names no record", {0x7777777777ull, 0, 0}, RES_TOO_FEW_PLAYERS},
        {"the same computer record twice", {0, 0}, RES_NO_HUMAN_PLAYER},
    };
    // The ids are filled in here because the record ids are known only after SetUp. Case 2 puts an
    // unknown id beside the human, case 3 names one computer record twice with no human, and each
    // expects the result listed above.
    cases[1].ids = {humans[0]};
    cases[2].ids = {0x7777777777ull, humans[0]};
    cases[3].ids = {computers[0], computers[0]};
    // set_slots rewrites all slots for each case, so each case is checked on its own; no players
    // may be created by a refused start.
    for (const Case &c : cases) {
        set_slots(c.ids);
        EXPECT_EQ(game_new(game), c.expected) << c.what;
        EXPECT_EQ(game->turn_counter, 77) << c.what;
        EXPECT_EQ(list_count(game->players), 0) << c.what;
    }
}

struct GalaxyCase {
    int32_t density, tech, age, players;
    int32_t most_sectors;   // before drops; Sol comes on top
};

class NewGameGalaxy : public NewGame, public ::testing::WithParamInterface<GalaxyCase> {};

TEST_P(NewGameGalaxy, HasTheShapeAndKitTheSettingsPromise) {
    const GalaxyCase c = GetParam();
    // Each case gets its own seed; density 2, tech 2, 4 players gives 1000 + 34 + 10 + 4 = 1048.
    random_seed(uint32_t(1000 + 17 * c.density + 5 * c.tech + c.players));
    SCOPED_TRACE(testing::Message() << "density " << c.density << " tech " << c.tech << " players " << c.players);
    // The human is not the first slot: the UI player is the first human in slot order.
    std::vector<uint64_t> ids = {computers[0], humans[0]};
    // After computers[0] and the human, players − 2 more computers follow; for 5 players the ids
    // are computers[0], human, computers[1], computers[2], computers[3].
    for (int i = 1; i + 1 < c.players; ++i) ids.push_back(computers[size_t(i)]);
    set_slots(ids);
    game->setup.star_density = c.density;
    game->setup.starting_tech = c.tech;
    game->setup.galaxy_age = c.age;
    game->setup.crew_recruitment = 600;
    ASSERT_EQ(game_new(game), RES_OK);

    EXPECT_EQ(std::tie(game->clock->year, game->clock->month, game->clock->day), std::make_tuple(2670, 1, 1));
    // The slot players plus two extra factions, the machine faction and the Council.
    ASSERT_EQ(list_count(game->players), c.players + 2) << "the slot players, ARK Zero and the Council";
    Player *ui = game->ui_player;
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->record_id, humans[0]);
    // The human sits in slot 1, so it is the second player in the list and still becomes the UI
    // player.
    EXPECT_EQ(ui, list_get(game->players, 1));
    EXPECT_EQ(game->ui_player_id, ui->id);

    Player *ark = game_find_player(game, game->combat_ai_player_id);
    Player *sol = game_find_player(game, game->sol_player_id);
    ASSERT_NE(ark, nullptr);
    ASSERT_NE(sol, nullptr);
    EXPECT_EQ(ark->name, "ARK Zero");
    EXPECT_EQ(std::vector<int32_t>({ark->red, ark->green, ark->blue}), std::vector<int32_t>({190, 198, 190}));
    // The machine faction runs no galaxy AI, only a commander AI; the Council gets a galaxy AI.
    EXPECT_EQ(ark->galaxy_ai, nullptr);
    EXPECT_NE(ark->commander_ai, nullptr);
    EXPECT_EQ(sol->name, "United Earth Council");
    EXPECT_EQ(std::vector<int32_t>({sol->red, sol->green, sol->blue}), std::vector<int32_t>({210, 200, 20}));
    EXPECT_NE(sol->galaxy_ai, nullptr);
    EXPECT_EQ(player_object_count(sol), 2) << "two guard ships";
    for (int32_t i = 0; i < player_object_count(sol); ++i) {
        Ship *guard = ship_of(player_get_object_at(sol, i));
        ASSERT_NE(guard, nullptr);
        ASSERT_NE(guard->pilot, nullptr);
        EXPECT_GE(guard->pilot->rank, 2) << "promoted twice";
        EXPECT_EQ(guard->sector_id, game->sol_sector_id);
    }

    std::vector<Sector *> all = sectors();
    Sector *sol_sector = sector_of(game_find_object(game, game->sol_sector_id));
    ASSERT_NE(sol_sector, nullptr);
    EXPECT_EQ(sol_sector->label, "Sol");
    EXPECT_EQ(sol_sector->subtype, SECTOR_SOL_TEMPLATE);
    EXPECT_EQ(sol_sector->owner_id, sol->id);
    // Templates 2 and 8 are counted with owner 0: the station and guard sites are unowned even
    // though the sector belongs to the Council.
    EXPECT_EQ(count_sites(sol_sector, 2, 0), 1) << "the station";
    EXPECT_EQ(count_sites(sol_sector, 8, 0), 1) << "the guard";
    Site *sol_base = sector_find_site_of_kind(sol_sector, SITE_STARBASE);
    ASSERT_NE(sol_base, nullptr);
    EXPECT_EQ(sol_base->owner_id, sol->id);
    ASSERT_NE(sol_base->built, nullptr);
    EXPECT_EQ(sol_base->built->year, 2649);
    EXPECT_NE(sol_base->commander, nullptr);

    // Sol is left out, and the remaining count must equal the game's conquerable sector figure.
    const int32_t open_count = int32_t(all.size()) - 1;
    EXPECT_GE(open_count, c.players);
    EXPECT_LE(open_count, c.most_sectors);
    EXPECT_EQ(game->conquerable_sectors, open_count);
    int32_t unlabelled = 0;
    std::map<int32_t, int32_t> features;
    for (size_t a = 0; a < all.size(); ++a) {
        const Sector *s = all[a];
        // Every pair of sectors, Sol included, must lie more than 64 apart from centre to centre.
        for (size_t b = a + 1; b < all.size(); ++b) EXPECT_GT(gap(s, all[b]), 64.0) << s->label << " / " << all[b]->label;
        if (s == sol_sector) continue;
        // The map is 768 high, so with these numbers a non-Sol sector may not sit at x < 500 with
        // y ≥ 553, nor at x ≥ 793 with y < 94.
        EXPECT_FALSE(s->x < 500 && s->y >= 768 - 215) << s->label << " in the lower left corner";
        EXPECT_FALSE(s->x >= 793 && s->y < 94) << s->label << " in the upper right corner";
        EXPECT_FALSE(s->label.empty());
        // Sectors without any labelled site are counted and bounded after the loop.
        if (sector_count_labelled_sites(s) == 0) ++unlabelled;
        for (Site *site : s->sites.items) {
            // Site lists end at the first null entry here.
            if (!site) break;
            if (site->feature) ++features[site->feature->kind];
            if (site->params.template_flags & SITE_TF_RESOURCE) {
                EXPECT_GE(site->resources_max, 1);
            }
        }
    }
    // At most one sector in 13 may be unlabelled, but always at least one is allowed; 37 open
    // sectors allow 2, and 16 allow 1.
    EXPECT_LE(unlabelled, std::max(open_count / 13, 1));
    for (int32_t kind : {FEATURE_RICH_BODY, FEATURE_CREW_INTAKE, FEATURE_RESEARCH, FEATURE_DISCOUNT})
        EXPECT_GE(features[kind], 1) << "feature kind " << kind;
    // Exactly one home-colony feature per slot player, so no extra home colonies are dealt.
    EXPECT_EQ(features[FEATURE_HOME_COLONY], c.players);

    std::vector<Sector *> homes;
    for (int p = 0; p < c.players; ++p) {
        Player *player = list_get(game->players, p);
        SCOPED_TRACE(player->name);
        // Starting credits are indexed by the starting-tech setting, 0 to 2.
        static constexpr int32_t CREDITS[3] = {2000, 3000, 10000};
        EXPECT_EQ(player->credits, CREDITS[c.tech]);
        Sector *home = nullptr;
        for (Sector *s : all)
            if (s->owner_id == player->id) {
                // A second owned sector would still hold a value in home and fail here.
                EXPECT_EQ(home, nullptr) << "one home sector each";
                home = s;
            }
        ASSERT_NE(home, nullptr);
        homes.push_back(home);
        EXPECT_GE(gap(home, sol_sector), 200.0);
        // Searching from the map corner still finds the home, because it is the only sector the
        // player owns.
        EXPECT_EQ(game_nearest_owned_sector(game, 0, 0, player->id), home) << "the only sector it holds";
        Site *base = sector_find_site_of_kind(home, SITE_STARBASE);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->owner_id, player->id);
        EXPECT_EQ(base->crew, 4000) << "crew recruitment 600";
        ASSERT_NE(base->commander, nullptr);
        EXPECT_EQ(base->commander->owner_id, player->id);
        // Only the UI player's officers get faces (when the store has any).
        const bool faces = shuffle_count(game->pilot_portraits) > 0;
        EXPECT_EQ(base->commander->portrait >= 0, player == ui && faces) << base->commander->portrait;
        Site *harvester = sector_find_site_of_kind(home, SITE_HARVESTER);
        ASSERT_NE(harvester, nullptr);
        Site *mined = sector_find_cheapest_resource_site(home);
        // The harvester targets the cheapest resource site in the home sector, or id 0 when there
        // is none.
        EXPECT_EQ(harvester->harvest_target_id, mined ? mined->id : 0u);
        EXPECT_EQ(count_sites(home, SITE_SHIPYARD, player->id), c.tech >= 1 ? 1 : 0);
        // Template 14 and the training site together make two sites, present only at tech 2.
        EXPECT_EQ(count_sites(home, 14, player->id) + count_sites(home, SITE_TRAINING, player->id), c.tech >= 2 ? 2 : 0);
        bool colony = false;
        for (Site *site : home->sites.items)
            if (site && site->feature && site->feature->kind == FEATURE_HOME_COLONY) colony = site->feature->owner_id == player->id;
        EXPECT_TRUE(colony);

        // Research points come only from research sites: at every setting a player holds one or may
        // lay one down, else whatever it queues never moves.
        bool research = false;
        // Every site template with a research factor counts, whether the player has already built
        // one at home or owns it as an item it can still place.
        for (int32_t t = 0; t < SITE_TEMPLATE_COUNT; ++t)
            if (const Site *tmpl = site_template(t); tmpl && tmpl->params.research_factor > 0)
                research = research || count_sites(home, t, player->id) > 0 || player_has_item_kind(player, t);
        EXPECT_TRUE(research) << "a research site within the player's reach";

        const bool human = player->kind == PLAYER_KIND_HUMAN;
        // Only human players get the five designs, and only from tech 1 up.
        EXPECT_EQ(player_design_count(player), human && c.tech >= 1 ? 5 : 0);
        // The single object from tech 1 up is the Scout-built ship checked below.
        ASSERT_EQ(player_object_count(player), c.tech >= 1 ? 1 : 0);
        if (c.tech >= 1) {
            Ship *ship = ship_of(player_get_object_at(player, 0));
            ASSERT_NE(ship, nullptr);
            EXPECT_EQ(ship->subtype, 2) << "built from the Scout design";
            EXPECT_EQ(ship->owner_id, player->id);
            EXPECT_EQ(ship->sector_id, home->id);
            EXPECT_EQ(ship->crew, ship->max_crew);
            ASSERT_NE(ship->pilot, nullptr);
            EXPECT_EQ(ship->pilot->owner_id, player->id);
            EXPECT_EQ(player->ships_built, 1);
        }
        // The starbase commander always, plus the ship's pilot from tech 1 up.
        EXPECT_EQ(list_count(&player->officers), c.tech >= 1 ? 2 : 1);
        EXPECT_NE(player_known_object_by_id(player, sol_sector->id), nullptr) << "every player knows Sol";
    }
    for (size_t a = 0; a < homes.size(); ++a)
        for (size_t b = a + 1; b < homes.size(); ++b) EXPECT_GE(gap(homes[a], homes[b]), 360.0);
    EXPECT_EQ(game_nearest_owned_sector(game, 0, 0, ark->id), nullptr) << "the machine faction holds no sector";
    EXPECT_EQ(game_nearest_owned_sector(game, sol_sector->x, sol_sector->y, sol->id), sol_sector);
}

// Densities 0–4 and 7 with every tech level; the most_sectors bound grows with density.
INSTANTIATE_TEST_SUITE_P(DensitiesAndTechs, NewGameGalaxy,
                         ::testing::Values(GalaxyCase{0, 0, 0, 2, 16}, GalaxyCase{1, 1, 1, 3, 22},
                                           GalaxyCase{2, 2, 2, 4, 29}, GalaxyCase{3, 1, 1, 5, 37},
                                           GalaxyCase{4, 2, 0, 5, 43}, GalaxyCase{7, 0, 5, 2, 30}));

// The crew-recruitment setting fixes a home starbase's starting crew and the people of every
// peopled world alike; it draws nothing, so the galaxy of a seed is the same under every setting.
TEST_F(NewGame, EveryPeopledWorldStartsWithAsManyPeopleAsAHomeStarbasesCrew) {
    struct Case {
        int32_t recruitment, people;
    };
    // The bands as listed: up to 500 gives 2500 people, 501–750 gives 4000, and above that 5000.
    const Case cases[] = {{200, 2500}, {500, 2500}, {501, 4000}, {750, 4000}, {751, 5000}, {1500, 5000}};
    set_slots({humans[0], computers[0], computers[1]});
    std::vector<std::string> first_layout;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "crew recruitment " << c.recruitment);
        game->setup.crew_recruitment = c.recruitment;
        random_seed(2718);
        ASSERT_EQ(game_new(game), RES_OK);
        std::vector<std::string> layout;
        int32_t peopled = 0, homes = 0;
        for (Sector *s : sectors()) {
            // Each line records the sector's label and position, then every site's subtype and
            // position, so any change in what the seed drew makes the layouts differ.
            std::string line = s->label + " " + std::to_string(s->x) + "," + std::to_string(s->y);
            for (Site *site : s->sites.items) {
                if (!site) break;
                // Appended, not " " + text: gcc 12 at -O3 warns falsely (-Wrestrict) on "literal" + a string.
                line.append(" ").append(std::to_string(site->subtype)).append("@").append(std::to_string(site->x))
                    .append(",").append(std::to_string(site->y));
                if (site->params.template_flags & SITE_TF_POPULATION) {
                    ++peopled;
                    EXPECT_EQ(site_get_population(site), c.people) << "site #" << site->id << " in " << s->label;
                }
            }
            layout.push_back(line);
            // Skips unowned sectors and Sol, so only the three slot homes are counted and their
            // starbases checked.
            if (!s->owner_id || s->id == game->sol_sector_id) continue;
            ++homes;
            const Site *base = sector_find_site_of_kind(s, SITE_STARBASE);
            ASSERT_NE(base, nullptr);
            EXPECT_EQ(base->crew, c.people) << s->label;
        }
        EXPECT_EQ(homes, 3);
        EXPECT_GE(peopled, homes) << "every home sector holds a peopled world";
        // The first setting's layout is the reference for all the later ones.
        if (first_layout.empty()) first_layout = layout;
        else EXPECT_EQ(layout, first_layout) << "the setting changed the galaxy the seed draws";
    }
}

// A headless game of one human and one computer player, and the human's home starbase with the
// peopled world beside it.
class HomeIntake : public NewGame {
protected:
    void SetUp() override {
        NewGame::SetUp();
        // A fixed seed, so every HomeIntake test starts from the same galaxy.
        random_seed(31);
        options.computer_players = 1;
        options.ai_commands = false;
        ASSERT_EQ(headless_new_game(game, options), RES_OK);
        human = game->ui_player;
        ASSERT_NE(human, nullptr);
        Sector *home = sector_of(game_nearest_owned_sector(game, 0, 0, human->id));
        ASSERT_NE(home, nullptr);
        base = sector_find_site_of_kind(home, SITE_STARBASE);
        // If the home sector has more than one peopled site, the last one in the list becomes the
        // world.
        for (Site *site : home->sites.items)
            if (site && (site->params.template_flags & SITE_TF_POPULATION)) world = site;
        ASSERT_NE(base, nullptr);
        ASSERT_NE(world, nullptr) << "the home sector's Terran world";
    }
    HeadlessOptions options;
    Player *human = nullptr;
    Site *base = nullptr, *world = nullptr;
};

// What a new player reads on the first day: its officers were hired at their posts, its first ship
// was built today, and nobody has fought a battle yet.
TEST_F(HomeIntake, TheFirstDaysOfficersAndShipCarryTodaysRecords) {
    Sector *home = sector_of(game_nearest_owned_sector(game, 0, 0, human->id));
    ASSERT_NE(home, nullptr);
    int hires = 0;
    for (const Alert *alert : game->alerts->items) {
        if (!alert) break;
        // Only hire alerts for the human are counted; each must name the home sector, not deep
        // space.
        if (alert->target_player_id != human->id || alert->text.find("was hired") == std::string::npos) continue;
        ++hires;
        EXPECT_EQ(alert->text.find("(deep space)"), std::string::npos) << alert->text;
        // Appended: gcc 12 at -O3 warns falsely (-Wrestrict) on "literal" + a string.
        EXPECT_NE(alert->text.find(std::string("(").append(object_get_name(home)).append(" sector)")), std::string::npos)
            << alert->text;
    }
    EXPECT_EQ(hires, 2) << "the first ship's commander and the starbase's";
    int ships = 0;
    for (GameObject *o : human->objects.items) {
        const Ship *ship = ship_of(o);
        if (!ship) continue;
        ++ships;
        ASSERT_NE(ship->built_date, nullptr);
        // The built date's minutes must equal the clock's current minutes, so the ship carries
        // today's date.
        EXPECT_EQ(ship->built_date->minutes, game->clock->minutes) << "built on the first day";
        ASSERT_NE(ship->pilot, nullptr);
        EXPECT_EQ(ship->pilot->battles, 0) << "no battle fought yet";
    }
    EXPECT_EQ(ships, 1);
}

// A week of the real clock: the home starbase takes in the crew its intake figure shows, and the
// people come off the home world.
TEST_F(HomeIntake, AWeeksIntakeMovesThePeopleOfTheHomeWorldAboardItsStarbase) {
    const int32_t crew = base->crew, people = site_get_population(world);
    const int32_t shown = site_crew_intake_rate(base);
    ASSERT_GT(shown, 0);
    ASSERT_GT(people, shown) << "the world can give the whole intake";
    // Seven days are 7 × 1440 = 10,080 minutes, which is not enough for the weekly intake to
    // happen yet.
    for (int day = 1; day <= 7; ++day) headless_advance_day(game, options);
    EXPECT_EQ(base->crew, crew) << "the week is not over after 10,080 minutes";
    EXPECT_EQ(site_get_population(world), people);
    headless_advance_day(game, options);
    // The eighth day completes the week, and the crew grows by exactly the figure read beforehand.
    EXPECT_EQ(base->crew, crew + shown) << "the intake figure promised " << shown;
    // The owner's flat bonus (bonus[2]) adds recruits without taking people off the world, so the
    // world only loses shown minus the bonus.
    EXPECT_EQ(site_get_population(world), people - (shown - human->bonus[2])) << "the recruits came from the world";
}

// The starbase's intake figure is what the next week brings: the commander's teaching and a
// contest change it, a crew-short starbase takes nobody, and the figure never promises more
// people than the owner's worlds still hold.
TEST_F(HomeIntake, TheIntakeFigureShowsWhatTheOwnersWorldsCanStillGive) {
    ASSERT_NE(base->commander, nullptr);
    ASSERT_EQ(human->bonus[2], 0);
    // Instruction is set to zero so the cases below start from a baseline without teaching.
    base->commander->skills[SKILL_INSTRUCTION] = 0;
    const int32_t untaught = site_crew_intake_rate(base);
    ASSERT_GT(untaught, 100);
    struct Case {
        const char *what;
        int32_t instruction, people;
        uint32_t state;
        int32_t shown;
    };
    // Two levels of Instruction add 50 to the baseline, a contested base halves it, a crew-short
    // base shows nothing, and a world's remaining people cap the figure.
    const Case cases[] = {
        {"two levels of Instruction", 2, 5000, 0, untaught + 50},
        {"contested", 0, 5000, SITE_CONTESTED, untaught / 2},
        {"crew short", 0, 5000, SITE_CREW_SHORT, 0},
        {"a world with fewer people than the intake", 0, 60, 0, 60},
        {"a world with exactly the intake", 0, untaught, 0, untaught},
        {"an empty world", 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        base->commander->skills[SKILL_INSTRUCTION] = c.instruction;
        site_set_population(world, c.people);
        base->state = c.state;
        // Each case sets instruction, population and state anew, so nothing carries over from the
        // one before.
        EXPECT_EQ(site_crew_intake_rate(base), c.shown) << c.what;
    }
    site_set_population(world, 5000);
    base->state = 0;
    // The flag is cleared again right away so that the week run below is not affected by it.
    human->flags |= PLAYER_FLAG_NO_HOME_COLONY;
    EXPECT_EQ(site_crew_intake_rate(base), 0) << "a player that lost its home colony recruits nobody";
    human->flags &= ~PLAYER_FLAG_NO_HOME_COLONY;
    // And the week keeps the promise: a world of 60 gives its 60 and nothing more is shown.
    base->commander->skills[SKILL_INSTRUCTION] = 0;
    base->state = 0;
    site_set_population(world, 60);
    const int32_t crew = base->crew;
    // Eight days again, to pass one week boundary as in the test above; the world's 60 people all
    // come aboard.
    for (int day = 1; day <= 8; ++day) headless_advance_day(game, options);
    EXPECT_EQ(base->crew, crew + 60);
    EXPECT_EQ(site_get_population(world), 0);
    EXPECT_EQ(site_crew_intake_rate(base), 0) << "the world is empty: no recruits to show";
}

// A commander whose Instruction and an owner whose flat bonus came from a hostile save: the intake
// figure and the week's intake stick at the limits, so the starbase fills up instead of taking a
// wrapped, negative number of recruits.
TEST_F(HomeIntake, InstructionAndBonusAtTheLimitsFillTheStarbaseInsteadOfWrapping) {
    ASSERT_NE(base->commander, nullptr);
    site_set_population(world, 5000);
    base->state = 0;
    // With the largest possible Instruction, the figure is capped by the world's 5000 people.
    base->commander->skills[SKILL_INSTRUCTION] = INT32_MAX;
    EXPECT_EQ(site_crew_intake_rate(base), 5000) << "the whole world, no more";
    human->bonus[2] = INT32_MAX - 1;
    // A bonus of INT32_MAX − 1 added on top of that stops at INT32_MAX instead of wrapping.
    EXPECT_EQ(site_crew_intake_rate(base), INT32_MAX);

    ASSERT_LT(base->crew, base->params.crew_capacity);
    // Running past the week boundary, the crew is capped at the starbase's capacity and the world
    // is emptied.
    for (int day = 1; day <= 8; ++day) headless_advance_day(game, options);
    EXPECT_EQ(base->crew, base->params.crew_capacity) << "the week's intake fills the starbase";
    EXPECT_EQ(site_get_population(world), 0) << "and the world gave everyone it had";
}

TEST_F(NewGame, TheWorkerTakesItsSeedFromTheStartingThread) {
    set_slots({humans[0], computers[0], computers[1]});
    random_seed(4242);
    ASSERT_EQ(game_new(game), RES_OK);
    // The whole game state as bytes, so any difference anywhere counts.
    const std::vector<uint8_t> first = state_bytes();
    random_seed(4242);
    ASSERT_EQ(game_new(game), RES_OK);
    EXPECT_TRUE(state_bytes() == first) << "the same draw of the starting thread makes the same galaxy";
    // No reseed here: game_new takes the next draw from the same stream, so a different galaxy is
    // expected.
    ASSERT_EQ(game_new(game), RES_OK);
    EXPECT_FALSE(state_bytes() == first) << "the next draw makes another";
}

// Five players on a sparse map find their homes in a small share of the rounds (at the sparsest
// density one in thousands): every seed must still make its galaxy, with every check kept. Seeds
// 11, 21, 34 and 39602 at the default density, and nearly every seed at the sparsest, once ran
// out of rounds.
TEST_F(NewGame, FivePlayersGetAGalaxyAtEveryDensity) {
    struct Case {
        int32_t density;
        std::vector<uint32_t> seeds;
    } cases[] = {
        {GameSetup{}.star_density, {11, 21, 34, 39602, 7, 12}},
        {0, {11, 100, 101}},
        {1, {101, 104}},
        {4, {11, 39602}},
    };
    for (const Case &c : cases)
        for (uint32_t seed : c.seeds) {
            SCOPED_TRACE(testing::Message() << "density " << c.density << " seed " << seed);
            random_seed(seed);
            HeadlessOptions options;
            // Four computers and the one human make the five players.
            options.computer_players = 4;
            options.setup.star_density = c.density;
            ASSERT_EQ(headless_new_game(game, options), RES_OK);
            Sector *sol = sector_of(game_find_object(game, game->sol_sector_id));
            ASSERT_NE(sol, nullptr);
            std::vector<Sector *> homes;
            for (Sector *s : sectors())
                if (s->owner_id && s != sol) homes.push_back(s);
            ASSERT_EQ(homes.size(), 5u) << "one home each";
            for (size_t a = 0; a < homes.size(); ++a) {
                EXPECT_GE(gap(homes[a], sol), 200.0);
                for (size_t b = a + 1; b < homes.size(); ++b) EXPECT_GE(gap(homes[a], homes[b]), 360.0);
            }
        }
}

TEST_F(NewGame, AGalaxyThatCanNeverPassItsChecksFailsAfterTheRoundCap) {
    set_slots({humans[0], computers[0]});
    // Without feature templates the features every galaxy needs can never be dealt.
    feature_templates_free();
    NewGameJob job;
    // The job starts without error; the failure only appears when it is joined.
    ASSERT_EQ(game_new_start(game, &job), RES_OK);
    EXPECT_EQ(game_new_join(&job), RES_GALAXY_NOT_MADE);
    EXPECT_TRUE(game_new_finished(&job));
    // After the failure the game is left cleared: no players, an empty map and no UI player.
    EXPECT_EQ(list_count(game->players), 0) << "a failed new game leaves a cleared game";
    EXPECT_EQ(map_object_count(game->galaxy_map), 0);
    EXPECT_EQ(game->ui_player, nullptr);
}

}  // namespace
