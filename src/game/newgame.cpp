// A new game: the players from their slots, a galaxy of sectors with their sites, home sectors,
// Sol with its guardians, the machine faction's player, starting designs, ships and officers.
#include "game/newgame.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>
#include "game/game.h"
#include "game/officer.h"
#include "game/player.h"
#include "game/records.h"
#include "game/tech.h"
#include "platform/calendar.h"
#include "platform/list.h"
#include "platform/log.h"
#include "platform/quit_signal.h"
#include "platform/random.h"
#include "platform/worker.h"
#include "systems/system.h"
#include "world/factory.h"
#include "world/object.h"
#include "world/object_map.h"
#include "world/sector.h"
#include "world/ship.h"
#include "world/site.h"
#include "world/site_feature.h"

namespace {

// generate hands these to map_set_world_size, and every position draw for Sol, the sectors and the
// home points is bounded by them.
constexpr int32_t MAP_WIDTH = 1024;    // the galaxy map is one screen
constexpr int32_t MAP_HEIGHT = 768;
// Indexed by the clamped starting_tech setting, so 0, 1 and 2 give 2000, 3000 and 10000 credits.
constexpr int32_t STARTING_CREDITS[3] = {2000, 3000, 10000};
// Red, green and blue in that order, as make_faction passes them to player_set_color.
constexpr int32_t ARK_COLOUR[3] = {190, 198, 190};
constexpr int32_t SOL_COLOUR[3] = {210, 200, 20};

// Site templates of a home sector and of Sol.
constexpr int32_t SITE_SOL_STATION = 2;
constexpr int32_t SITE_BODY_T6 = 6;
constexpr int32_t SITE_SOL_GUARD = 8;
constexpr int32_t SITE_BODY_T9 = 9;
constexpr int32_t SITE_BODY_T10 = 10;
constexpr int32_t SITE_BODY_T11 = 11;
constexpr int32_t SITE_HOME_COLONY = 12;
constexpr int32_t SITE_ACADEMY = 14;

// A starting design: its name, hull and the system types fitted in order.
struct StartingDesign {
    // The name each ship of this design is given when it is added as a design.
    const char *name;
    int32_t     hull;
    // Room for three system types; only the first type_count are fitted, in order.
    int32_t     types[3];
    int32_t     type_count;
};
// equip_players adds these to every slot player in this order, before the constructor design.
constexpr StartingDesign STARTING_DESIGNS[] = {
    {"Scout", 2, {SYSTEM_TYPE_BEAM, SYSTEM_TYPE_ENGINE}, 2},
    {"Cruiser", 3, {SYSTEM_TYPE_BEAM, SYSTEM_TYPE_SHIELD, SYSTEM_TYPE_ENGINE}, 3},
    {"Destroyer", 3, {SYSTEM_TYPE_BEAM, SYSTEM_TYPE_VOLLEY_GUN, SYSTEM_TYPE_ENGINE}, 3},
    {"Frigate", 5, {SYSTEM_TYPE_MISSILE, SYSTEM_TYPE_VOLLEY_GUN, SYSTEM_TYPE_ENGINE}, 3},
};
// Added only for a player whose home sector holds a harvester.
constexpr StartingDesign CONSTRUCTOR_DESIGN = {"Constructor", 2, {SYSTEM_TYPE_STARBASE_KIT, SYSTEM_TYPE_ENGINE}, 2};

// Every random choice of a new galaxy goes through this; generate_job calls random_seed with the
// job's seed before generating.
uint32_t draw() { return random_magnitude(random_u32()); }

// A coordinate base + r % range, or the base alone when the range is below 2.
int32_t draw_from(int32_t base, int32_t range) { return range < 2 ? base : base + int32_t(draw() % uint32_t(range)); }

// Centres from the object's top-left corner and size; sector distances are measured between these.
int32_t centre_x(const GameObject *obj) { return obj->x + obj->w / 2; }
int32_t centre_y(const GameObject *obj) { return obj->y + obj->h / 2; }

// Straight-line distance between the two centres, in map units.
double centre_distance(const GameObject *a, const GameObject *b) {
    return std::hypot(double(centre_x(a) - centre_x(b)), double(centre_y(a) - centre_y(b)));
}

// Sector count for the density setting, before any sector is dropped for lack of room: density 2
// gives 26..29, and a value outside 0..4 gives 24..30.
int32_t sector_count_for(int32_t density) {
    switch (density) {
    case 0: return 13 + int32_t(draw() % 4u);
    case 1: return 19 + int32_t(draw() % 4u);
    case 2: return 26 + int32_t(draw() % 4u);
    case 3: return 35 + int32_t(draw() % 3u);
    case 4: return 40 + int32_t(draw() % 4u);
    default: return 24 + int32_t(draw() % 7u);
    }
}

// The star type (sector template) of a new sector by galaxy age, from a roll of 1..100.
int32_t star_type_for(int32_t age) {
    // Upper bounds of the rolls for types 4, 0, 1, 2; the rest is type 3.
    static constexpr int32_t BOUNDS[3][4] = {{29, 54, 74, 89}, {14, 29, 54, 84}, {4, 14, 39, 69}};
    // Maps the first bound a roll falls under to its type; a roll above all four bounds gives type
    // 3.
    static constexpr int32_t TYPES[5] = {4, 0, 1, 2, 3};
    // Age 0 and 2 pick their own rows; every other value, not just 1, uses the middle row.
    const int32_t row = age == 0 ? 0 : age == 2 ? 2 : 1;
    // With age 1 and a roll of 40: 40 exceeds 14 and 29 but not 54, so index 2 gives type 1.
    const int32_t roll = 1 + int32_t(draw() % 100u);
    for (int i = 0; i < 4; ++i)
        if (roll <= BOUNDS[row][i]) return TYPES[i];
    return TYPES[4];
}

// Tested on a sector's top-left corner: on the 1024x768 map the strips are x < 500 with y >= 553,
// and x >= 793 with y < 94.
bool in_forbidden_corner(int32_t x, int32_t y, int32_t map_h) {
    return (x < 500 && y >= map_h - 215) || (x >= 793 && y < 94);
}

// Crew by recruitment setting: 200..500 gives 2500, 501..750 gives 4000, anything higher 5000.
int32_t starbase_crew_for(int32_t recruitment) {
    if (recruitment <= 500) return 2500;
    if (recruitment <= 750) return 4000;
    return 5000;
}

// Creates the built date when the site lacks one, then copies the game clock into it; if
// date_create fails the site stays without a date.
void stamp_built(Site *site, const Game *game) {
    if (!site->built) site->built = date_create();
    if (site->built && game->clock) date_copy(site->built, game->clock);
}

// The working state of one generation.
struct Galaxy {
    // The game being filled; every step reads its settings and maps through this.
    Game *game = nullptr;
    int32_t map_w = MAP_WIDTH, map_h = MAP_HEIGHT;
    // One site bag per sector template, made in generate by sector_template_site_bag and freed by
    // the destructor on every return path.
    ShuffleBag<int32_t> *site_bags[SECTOR_TEMPLATE_COUNT] = {};
    // Only players actually created, so an index here need not equal a slot number; homes uses the
    // same index.
    std::vector<Player *> players;       // the slot players, in slot order
    Sector *sol = nullptr;
    // Rebuilt by each round; Sol is held apart so the home and feature steps never pick it.
    std::vector<Sector *> sectors;       // every sector but Sol, in creation order
    // homes[p] is the home of players[p], in the order choose_homes assigned them.
    std::vector<Sector *> homes;         // by slot player

    ~Galaxy() {
        for (ShuffleBag<int32_t> *&bag : site_bags) {
            shuffle_free(bag);
            bag = nullptr;
        }
    }
};

// A new site of the template in the sector: placement, id, sector id, recount and labels.
Site *add_site(Sector *sector, int32_t tmpl, uint64_t owner, bool random_layout) {
    // Failure to create the site is logged and gives null; callers test the result before further
    // set-up.
    Site *site = site_create(tmpl);
    if (!site) {
        log_write(LOG_GAME, LOG_WARN, "Sector #%llu \"%s\" - failed to create site type %i",
                  (unsigned long long)sector->id, sector->label.c_str(), int(tmpl));
        return nullptr;
    }
    // The layout is randomised before placement, so sector_place_site sees the final shape.
    if (random_layout) site_random_layout(site);
    site->owner_id = owner;
    int32_t x = 0, y = 0;
    // sector_place_site chooses the position for the template; x and y start at 0 in case it
    // leaves them.
    sector_place_site(sector, tmpl, &x, &y);
    sector_add_site(sector, site, x, y);   // id, sector id, recruits, recount
    // Labels are reassigned after every addition, so a sector's labels stay consistent as sites
    // arrive.
    sector_assign_site_labels(sector);
    return site;
}

// A site in one of its template's variants, drawn at random.
Site *add_varied_site(Sector *sector, int32_t tmpl, uint64_t owner) {
    // The variant index is drawn only when the site reports variants and its template lists some,
    // which also keeps the modulo off zero; three variants give 0..2.
    Site *site = add_site(sector, tmpl, owner, true);
    const Site *pattern = site_template(tmpl);
    if (site && pattern && site_has_variants(site) && !pattern->variants.empty())
        site_feature_template(site, int32_t(draw() % uint32_t(pattern->variants.size())));
    return site;
}

// ---- Players ----------------------------------------------------------------------------------------

AiPlayer *create_ai(int32_t role, const PlayerRecord *record) {
    // Null when no AI factory is registered, so a player can end up without that AI.
    const PlayerAiHooks &hooks = player_ai_hooks();
    return hooks.create ? hooks.create(role, record) : nullptr;
}

// A tech counts as starting when its starting_level lies in 0..starting_tech: with starting_tech
// 1, levels 0 and 1 are granted and negative levels never.
void grant_starting_techs(Player *player, int32_t starting_tech) {
    for (int32_t t = 0; t < PLAYER_TECH_COUNT; ++t) {
        const TechInfo *tech = tech_get(t);
        if (!tech || tech->starting_level < 0 || tech->starting_level > starting_tech) continue;
        // Full cost in research points plus the done flag; player_process_research then runs once
        // for all of them.
        player->research_points[t] = tech->cost;
        player->tech_state[t] |= TECH_DONE;
    }
    player_process_research(player);
}

Result make_slot_players(Galaxy &g) {
    Game *game = g.game;
    // Clamped because STARTING_CREDITS has three entries; an out-of-range setting of 5 is treated
    // as 2.
    const int32_t tech = std::clamp(game->setup.starting_tech, 0, 2);
    for (int slot = 0; slot < GAME_SLOT_COUNT; ++slot) {
        // A slot with id 0 or with no matching record is skipped; record kind 0 marks a human.
        const PlayerRecord *record = game->slot_record_ids[slot] ? records_find(game, game->slot_record_ids[slot]) : nullptr;
        if (!record) continue;
        const bool human = record->kind == 0;
        Player *player = player_create(human ? PLAYER_KIND_HUMAN : PLAYER_KIND_COMPUTER);
        if (!player) continue;
        player->record_id = record->id;
        player_set_id(player, game_next_id(game));
        player->credits = STARTING_CREDITS[tech];
        player_set_color(player, game->slot_red[slot], game->slot_green[slot], game->slot_blue[slot]);
        player_set_name(player, record->name.c_str());
        grant_starting_techs(player, tech);
        // Every slot player gets a commander AI; only computer players get a galaxy AI.
        player->commander_ai = create_ai(AI_STATE_COMMANDER, record);
        if (!human) player->galaxy_ai = create_ai(AI_STATE_GALAXY, record);
        // When the game refuses the player it is freed and its slot simply goes without a player.
        if (game_add_player(game, player) != RES_OK) {
            player_free(player);
            continue;
        }
        g.players.push_back(player);
        // The first human in slot order becomes the UI player; later humans do not replace it.
        if (human && !game->ui_player) {
            game->ui_player = player;
            game->ui_player_id = player->id;
            log_write(LOG_GAME, LOG_INFO, "Game UI player is #%llu \"%s\"", (unsigned long long)player->id,
                      player->name.c_str());
        }
    }
    // Out of range only when no slot produced a player, although check_slots already demanded two
    // records.
    return g.players.empty() ? RES_OUT_OF_RANGE : RES_OK;
}

// ---- One round of the galaxy --------------------------------------------------------------------------

Sector *place_sol(Galaxy &g) {
    // Sol's sector and its station come first in each round, so every later sector is spaced from
    // it.
    Sector *sol = sector_create(SECTOR_SOL_TEMPLATE);
    if (!sol) return nullptr;
    sol->label = "Sol";
    sol->name = "Sol";
    // Draws keep Sol near the middle: x in 400..624 and y in 330..438 on the 1024x768 map.
    const int32_t x = draw_from(400, g.map_w - 799);
    const int32_t y = draw_from(330, g.map_h - 659);
    map_place_object(g.game->galaxy_map, sol, x, y, 1);
    // The station has owner 0 and its template layout; make_sol_player gives the Sol sector its
    // owner later.
    add_site(sol, SITE_SOL_STATION, 0, false);
    g.game->sol_sector_id = sol->id;
    return sol;
}

// A position at least the spacing away from every sector so far; false when the tries run out.
bool find_sector_position(Galaxy &g, Sector *sector) {
    // Only these outer tries are counted; the inner loop redraws without limit until the point
    // leaves both forbidden strips.
    for (int32_t attempt = 0; attempt < NEWGAME_SECTOR_TRIES; ++attempt) {
        int32_t x, y;
        do {
            // x in 90..934 and y in 60..678 on the 1024x768 map.
            x = draw_from(90, g.map_w - 179);
            y = draw_from(60, g.map_h - 149);
        } while (in_forbidden_corner(x, y, g.map_h));
        // The candidate is written into the sector first because centre_distance reads its x and
        // y.
        sector->x = x;
        sector->y = y;
        // The gap must be strictly greater than the spacing, against Sol and then each earlier
        // sector, stopping at the first too close.
        bool clear = centre_distance(sector, g.sol) > NEWGAME_SECTOR_SPACING;
        for (size_t i = 0; clear && i < g.sectors.size(); ++i)
            clear = centre_distance(sector, g.sectors[i]) > NEWGAME_SECTOR_SPACING;
        if (clear) return true;
    }
    return false;
}

void place_sectors(Galaxy &g) {
    Game *game = g.game;
    const int32_t count = sector_count_for(game->setup.star_density);
    // Decks and cycle counters restart with every round, so a redrawn galaxy takes names from full
    // decks again.
    for (ShuffleBag<char> *deck : {game->sector_names, game->ship_names, game->pilot_names})
        if (deck) shuffle_reset(deck);
    if (game->pilot_portraits) shuffle_reset(game->pilot_portraits);
    game->ship_name_cycles = 0;
    game->pilot_name_cycles = 0;
    for (int32_t n = 0; n < count; ++n) {
        Sector *sector = sector_create(star_type_for(game->setup.galaxy_age));
        // A failed sector_create just leaves the galaxy one sector short.
        if (!sector) continue;
        game_next_sector_name(game, &sector->label);
        sector->name = sector->label;
        // A sector with no room is destroyed before it reaches the map or the list.
        if (!find_sector_position(g, sector)) {
            object_destroy(sector);   // no room left: the galaxy goes without it
            continue;
        }
        map_place_object(game->galaxy_map, sector, sector->x, sector->y, 1);
        g.sectors.push_back(sector);
        // Each sector gets the star site its template calls for.
        add_site(sector, sector_star_kind(sector->subtype), 0, true);
    }
}

// Steps home points and home sectors: false when a player finds no point or no free sector.
bool choose_homes(Galaxy &g) {
    // Phase one: one random point per player, each at least NEWGAME_HOME_POINT_GAP from the points
    // before it; a player without a point ends the round.
    std::vector<std::pair<int32_t, int32_t>> points;
    for (size_t p = 0; p < g.players.size(); ++p) {
        bool found = false;
        for (int32_t attempt = 0; attempt < NEWGAME_HOME_POINT_TRIES && !found; ++attempt) {
            // Points may fall anywhere on the map, forbidden strips included; they only steer the
            // choice of sector.
            const int32_t x = int32_t(draw() % uint32_t(g.map_w));
            const int32_t y = int32_t(draw() % uint32_t(g.map_h));
            found = true;
            for (const auto &[px, py] : points)
                if (std::hypot(double(x - px), double(y - py)) < NEWGAME_HOME_POINT_GAP) found = false;
            if (found) points.emplace_back(x, y);
        }
        if (!found) return false;
    }
    // Phase two: each player in turn takes the unowned sector nearest its point; the owner is set
    // at once so no later player takes the same one, and ties go to the earlier sector.
    for (size_t p = 0; p < g.players.size(); ++p) {
        Sector *best = nullptr;
        double best_distance = 0;
        for (Sector *sector : g.sectors) {
            if (sector->owner_id) continue;
            const double d = std::hypot(double(centre_x(sector) - points[p].first),
                                        double(centre_y(sector) - points[p].second));
            if (!best || d < best_distance) {
                best = sector;
                best_distance = d;
            }
        }
        if (!best) return false;
        best->owner_id = g.players[p]->id;
        g.homes.push_back(best);
    }
    // Phase three: every pair of homes must be at least NEWGAME_HOME_GAP apart, or the round
    // fails.
    for (size_t a = 0; a < g.homes.size(); ++a)
        for (size_t b = a + 1; b < g.homes.size(); ++b)
            if (centre_distance(g.homes[a], g.homes[b]) < NEWGAME_HOME_GAP) return false;
    return true;
}

// The number of sites comes from the template; a subtype outside the template range has no bag and
// gets none.
void populate_open_sector(Galaxy &g, Sector *sector) {
    const int32_t count = sector_template_random_entry(sector);
    ShuffleBag<int32_t> *bag = sector->subtype >= 0 && sector->subtype < SECTOR_TEMPLATE_COUNT
                                   ? g.site_bags[sector->subtype]
                                   : nullptr;
    for (int32_t i = 0; i < count && bag; ++i)
        if (const int32_t *tmpl = shuffle_next(bag)) add_site(sector, *tmpl, 0, true);
}

void populate_home_sector(Galaxy &g, Sector *sector) {
    Game *game = g.game;
    const uint64_t owner = sector->owner_id;
    // Natural bodies keep owner 0; of them only the colony's generated feature is given to the
    // home's owner.
    add_varied_site(sector, SITE_BODY_T11, 0);
    if (Site *colony = add_varied_site(sector, SITE_HOME_COLONY, 0)) {
        site_generate_features(colony, FEATURE_HOME_COLONY);
        if (colony->feature) colony->feature->owner_id = owner;
    }
    static constexpr int32_t BODIES[3] = {SITE_BODY_T10, SITE_BODY_T9, SITE_BODY_T6};
    // One of three body templates with equal chance, then a coin toss for a second body of two
    // kinds.
    add_site(sector, BODIES[draw() % 3u], 0, true);
    if (draw() % 2u == 0) add_site(sector, draw() % 2u == 0 ? SITE_BODY_T9 : SITE_BODY_T6, 0, true);

    // The owned buildings come after the bodies, so the harvester's search below can find them.
    if (Site *starbase = add_site(sector, SITE_STARBASE, owner, true)) {
        stamp_built(starbase, game);
        starbase->crew = starbase_crew_for(game->setup.crew_recruitment);
        site_update_crew_state(starbase);
    }
    if (Site *harvester = add_site(sector, SITE_HARVESTER, owner, true)) {
        stamp_built(harvester, game);
        // Resources are not yet set at this point; fill_resources picks each harvester's target
        // again once they are.
        if (Site *target = sector_find_cheapest_resource_site(sector)) site_set_harvest_target(harvester, target->id);
    }
    // A shipyard adds no production of its own: the starbase's queue builds its ships.
    if (game->setup.starting_tech >= 1)
        if (Site *yard = add_site(sector, SITE_SHIPYARD, owner, true)) stamp_built(yard, game);
    // Starting tech 2 adds the academy and training sites on top of the shipyard from tech 1.
    if (game->setup.starting_tech >= 2)
        for (int32_t tmpl : {SITE_ACADEMY, SITE_TRAINING})
            if (Site *site = add_site(sector, tmpl, owner, true)) stamp_built(site, game);
    sector_refresh_sites(sector);
}

// Called after fill_resources, so Sol holds only its station during that pass; its guard and
// starbase are added here unowned.
void populate_sol(Galaxy &g) {
    add_site(g.sol, SITE_SOL_GUARD, 0, false);
    if (Site *starbase = add_site(g.sol, SITE_STARBASE, 0, false)) {
        if (!starbase->built) starbase->built = date_create();
        // The Sol starbase gets a fixed build date instead of the game clock.
        if (starbase->built) date_set(starbase->built, 2649, 6, 6);
    }
    sector_refresh_sites(g.sol);
}

// Sol is included with the other sectors; the loops stop at the first null entry of a site list.
void fill_resources(Galaxy &g) {
    std::vector<Sector *> all = g.sectors;
    all.push_back(g.sol);
    for (Sector *sector : all) {
        for (Site *site : sector->sites.items) {
            if (!site) break;
            if (site->params.template_flags & SITE_TF_RESOURCE) site_init_resources(site);
        }
        // A second pass, after every resource site is set, so the cheapest choice reads real
        // values; a sector with no resource site gives its harvesters target 0.
        for (Site *site : sector->sites.items) {
            if (!site) break;
            if (site->subtype != SITE_HARVESTER) continue;
            Site *target = sector_find_cheapest_resource_site(sector);
            site_set_harvest_target(site, target ? target->id : 0);
        }
    }
}

// Every world that holds people starts with as many as a home starbase starts with crew: the
// weekly intake of a starbase draws its recruits from these worlds, so a galaxy without them
// would promise recruits and deliver none. The figure follows the crew-recruitment setting and
// takes no draw, so a seed gives the same galaxy with or without the people in it.
void settle_populations(Galaxy &g) {
    const int32_t people = starbase_crew_for(g.game->setup.crew_recruitment);
    std::vector<Sector *> all = g.sectors;
    all.push_back(g.sol);
    for (Sector *sector : all)
        for (Site *site : sector->sites.items) {
            if (!site) break;
            if (site->params.template_flags & SITE_TF_POPULATION) site_set_population(site, people);
        }
}

// Deals the features to the open sectors: false when a kind every galaxy needs was not placed.
bool deal_features(Galaxy &g) {
    // Only unowned sectors take features; Sol is never among them.
    std::vector<Sector *> open;
    for (Sector *sector : g.sectors)
        if (!sector->owner_id) open.push_back(sector);
    ShuffleBag<int32_t> *bag = site_random_features();
    // Without a feature bag the round is rejected rather than left without its required kinds.
    if (!bag) return false;
    // Between 65% and 75% of the open sectors, rounded down: 20 open and a roll of 70 give 1400 /
    // 100 = 14 features.
    const int32_t k = (65 + int32_t(draw() % 11u)) * int32_t(open.size()) / 100;
    bool placed[FEATURE_TEMPLATE_COUNT] = {};
    // The open sectors in the order of a draw without repetition.
    for (size_t i = open.size(); i > 1; --i) std::swap(open[i - 1], open[draw() % uint32_t(i)]);
    // Each drawn kind goes to the first shuffled sector that accepts it, which then leaves the
    // list; a kind no sector accepts is dropped.
    for (int32_t n = 0; n < k; ++n) {
        const int32_t *kind = shuffle_next(bag);
        if (!kind) break;
        for (size_t i = 0; i < open.size(); ++i) {
            if (sector_generate_feature(open[i], *kind) != RES_OK) continue;
            placed[*kind] = true;
            open.erase(open.begin() + ptrdiff_t(i));
            break;
        }
    }
    // The bag is freed before the checks so neither outcome leaks it.
    shuffle_free(bag);
    // These four kinds must each have been placed at least once or the round is rejected.
    for (int32_t kind : {FEATURE_RICH_BODY, FEATURE_CREW_INTAKE, FEATURE_RESEARCH, FEATURE_DISCOUNT})
        if (!placed[kind]) return false;
    return true;
}

// How a round of the galaxy ended.
enum class RoundEnd {
    // Every check passed and the galaxy stays as made.
    MADE,
    NO_HOMES,   // the home points or home sectors failed: nothing but the sectors was made
    REJECTED,   // the galaxy was populated and then failed a later check
};

// One round of steps 5 to 12; anything but MADE means the galaxy must be drawn again.
RoundEnd generate_round(Galaxy &g) {
    Game *game = g.game;
    map_clear(game->galaxy_map);
    g.sectors.clear();
    g.homes.clear();
    // Sol must exist before the sectors, since find_sector_position measures against it.
    g.sol = place_sol(g);
    // A failed Sol counts as a rejected round, not a homeless one.
    if (!g.sol) return RoundEnd::REJECTED;
    place_sectors(g);
    // Sectors join the map here, after all of them are placed.
    map_add_pending_objects(game->galaxy_map);
    if (!choose_homes(g)) return RoundEnd::NO_HOMES;
    // Owned sectors are the homes just chosen; every other sector draws from its template's bag.
    for (Sector *sector : g.sectors) {
        if (sector->owner_id) populate_home_sector(g, sector);
        else populate_open_sector(g, sector);
    }
    fill_resources(g);
    populate_sol(g);

    // At most a thirteenth of the sectors, and at least one allowed, may lack labelled sites: 26
    // sectors allow 2, 20 sectors allow 1.
    int32_t unlabelled = 0;
    for (Sector *sector : g.sectors)
        if (sector_count_labelled_sites(sector) == 0) ++unlabelled;
    if (unlabelled > std::max(int32_t(g.sectors.size()) / 13, 1)) return RoundEnd::REJECTED;
    // Any home closer than NEWGAME_HOME_SOL_GAP to Sol rejects the round.
    for (Sector *home : g.homes)
        if (centre_distance(home, g.sol) < NEWGAME_HOME_SOL_GAP) return RoundEnd::REJECTED;
    // Features come last, as they need the final list of open sectors.
    return deal_features(g) ? RoundEnd::MADE : RoundEnd::REJECTED;
}

// ---- Designs, ships and officers ------------------------------------------------------------------------

int32_t mount_kind_for(int32_t type) { return type == SYSTEM_TYPE_ENGINE ? MOUNT_ENGINE : MOUNT_SYSTEM; }

// A ship of the hull with the player's best system of each type fitted.
Ship *fitted_ship(Player *player, int32_t hull, const int32_t *types, int32_t type_count) {
    // Null when the factory object is not a ship or was not made.
    Ship *ship = ship_of(factory_create_object(OBJECT_SHIP, hull));
    if (!ship) return nullptr;
    // Fitting results are ignored, so the ship is kept even when a call for one type fails;
    // engines go into engine mounts, everything else into system mounts.
    for (int32_t i = 0; i < type_count; ++i) (void)player_fit_best_system(player, ship, types[i], mount_kind_for(types[i]));
    // Stats are recomputed once, after every fitting.
    ship_recompute_stats(ship);
    return ship;
}

// The fitted ship is named after the design and handed to player_add_design; nothing is added when
// the ship could not be made.
void add_design(Player *player, const StartingDesign &d) {
    Ship *ship = fitted_ship(player, d.hull, d.types, d.type_count);
    if (!ship) return;
    ship->ship_name = d.name;
    player_add_design(player, ship);
}

// Called only when starting tech is at least 1; homes[p] is the home of players[p].
void equip_players(Galaxy &g) {
    for (size_t p = 0; p < g.players.size(); ++p) {
        Player *player = g.players[p];
        for (const StartingDesign &d : STARTING_DESIGNS) add_design(player, d);
        if (sector_find_site_of_kind(g.homes[p], SITE_HARVESTER)) add_design(player, CONSTRUCTOR_DESIGN);
        // The player's first design is built, counted, given a newly hired officer and
        // commissioned at the home sector.
        if (Ship *ship = ship_of(player_build_ship_from_design(player, 0))) {
            player->ships_built += 1;
            player_commission_ship(player, ship, player_hire_officer(player, true, g.homes[p]), g.homes[p]);
        }
        // Computer players lose the starting designs after the first ship is built from them.
        if (player->kind != PLAYER_KIND_HUMAN) player_clear_designs(player);   // its AI designs its own
    }
}

// The starbase's pilot is a newly hired officer; nothing happens without a sector or a starbase in
// it.
void staff_starbase(Game *, Player *player, Sector *sector) {
    Site *starbase = sector ? sector_find_site_of_kind(sector, SITE_STARBASE) : nullptr;
    if (!starbase) return;
    Officer *officer = player_hire_officer(player, false, sector);
    if (officer) site_set_pilot(starbase, officer);
}

// A computer player with a fresh id, colour and name; the caller adds it to the game and frees it
// when that fails.
Player *make_faction(Game *game, const char *name, const int32_t colour[3]) {
    Player *player = player_create(PLAYER_KIND_COMPUTER);
    if (!player) return nullptr;
    player_set_id(player, game_next_id(game));
    player_set_color(player, colour[0], colour[1], colour[2]);
    player_set_name(player, name);
    return player;
}

// The ark player has only a commander AI and no record; when adding it fails, combat_ai_player_id
// is left as it was.
void make_ark_player(Game *game) {
    Player *ark = make_faction(game, "ARK Zero", ARK_COLOUR);
    if (!ark) return;
    ark->commander_ai = create_ai(AI_STATE_ARK_COMMANDER, nullptr);
    if (game_add_player(game, ark) != RES_OK) {
        player_free(ark);
        return;
    }
    game->combat_ai_player_id = ark->id;
    log_write(LOG_GAME, LOG_INFO, "Game AI combat player is #%llu \"%s\"", (unsigned long long)ark->id,
              ark->name.c_str());
}

// Sol's player owns the Sol sector and its starbase, knows every tech whose sol_level is 0, and
// gets two piloted guard ships.
Player *make_sol_player(Galaxy &g) {
    Game *game = g.game;
    Player *sol = make_faction(game, "United Earth Council", SOL_COLOUR);
    if (!sol) return nullptr;
    sol->commander_ai = create_ai(AI_STATE_SOL_COMMANDER, nullptr);
    sol->galaxy_ai = create_ai(AI_STATE_SOL_GALAXY, nullptr);
    if (game_add_player(game, sol) != RES_OK) {
        player_free(sol);
        return nullptr;
    }
    g.sol->owner_id = sol->id;
    if (Site *starbase = sector_find_site_of_kind(g.sol, SITE_STARBASE)) starbase->owner_id = sol->id;
    game->sol_player_id = sol->id;
    log_write(LOG_GAME, LOG_INFO, "Game Sol sector is #%llu, Sol player is #%llu \"%s\"",
              (unsigned long long)g.sol->id, (unsigned long long)sol->id, sol->name.c_str());
    // Research points are set to full cost here, and player_process_research turns them into techs
    // afterwards.
    for (int32_t t = 0; t < PLAYER_TECH_COUNT; ++t) {
        const TechInfo *tech = tech_get(t);
        if (tech && tech->sol_level == 0) sol->research_points[t] = tech->cost;
    }
    player_process_research(sol);

    static constexpr int32_t GUARD_TYPES[2][3] = {
        {SYSTEM_TYPE_BEAM, SYSTEM_TYPE_ENGINE},
        {SYSTEM_TYPE_BEAM, SYSTEM_TYPE_SHIELD, SYSTEM_TYPE_ENGINE},
    };
    // Guard one: hull 2 with beam and engine; guard two: hull 3 with beam, shield and engine.
    static constexpr int32_t GUARD_HULLS[2] = {2, 3};
    static constexpr int32_t GUARD_TYPE_COUNTS[2] = {2, 3};
    for (int i = 0; i < 2; ++i) {
        Ship *ship = fitted_ship(sol, GUARD_HULLS[i], GUARD_TYPES[i], GUARD_TYPE_COUNTS[i]);
        if (!ship) continue;
        // Guard pilots are created directly rather than hired, with id, owner, name and hire date
        // set by hand.
        Officer *pilot = officer_create();
        if (pilot) {
            pilot->id = game_next_id(game);
            pilot->owner_id = sol->id;
            game_random_name(game, &pilot->name);
            if (pilot->hired && game->clock) date_copy(pilot->hired, game->clock);
            // Each of the two steps adds the experience threshold of the rank above the current
            // one, capped at the top rank.
            for (int step = 0; step < 2; ++step) {
                const int32_t next = std::min(pilot->rank + 1, OFFICER_RANK_COUNT - 1);
                officer_add_experience(pilot, officer_rank_threshold(next), 1);
            }
            player_add_officer(sol, pilot);
        }
        // The ship is commissioned even when no pilot could be created.
        player_commission_ship(sol, ship, pilot, g.sol);
    }
    return sol;
}

// Every sector but Sol counts as conquerable, home sectors included; the count is reset first.
void learn_start(Galaxy &g) {
    Game *game = g.game;
    game->conquerable_sectors = 0;
    for (int32_t i = 0; i < map_object_count(game->galaxy_map); ++i) {
        GameObject *obj = map_object_at(game->galaxy_map, i);
        if (obj && obj->kind == OBJECT_SECTOR && obj->id != game->sol_sector_id) ++game->conquerable_sectors;
    }
    // Every player, the ark and Sol players included, learns Sol and has its totals updated.
    for (Player *player : game->players->items) {
        if (!player) break;
        player_learn_object(player, g.sol, 1);
        player_update_totals(player);
        // With fog of war off, every player except Sol's and the ark's also learns every other
        // sector at the start.
        if (!game->setup.fog_of_war_off || player->id == game->sol_player_id ||
            player->id == game->combat_ai_player_id)
            continue;
        for (int32_t i = 0; i < map_object_count(game->galaxy_map); ++i) {
            GameObject *obj = map_object_at(game->galaxy_map, i);
            if (obj && obj->kind == OBJECT_SECTOR && obj->id != game->sol_sector_id) player_learn_object(player, obj, 1);
        }
    }
    log_write(LOG_GAME, LOG_INFO, "Game sector conquer count is %i", game->conquerable_sectors);
}

// Runs on the worker thread; every failure empties the game again before returning.
Result generate(Game *game) {
    Galaxy g;
    g.game = game;
    log_write(LOG_GAME, LOG_DEBUG, "Generating initial game state, start ID %llu",
              (unsigned long long)game->next_id);
    // Site bags are built once and reused by every round; the Galaxy destructor frees them.
    for (int32_t t = 0; t < SECTOR_TEMPLATE_COUNT; ++t) g.site_bags[t] = sector_template_site_bag(t);
    game_clear(game);
    // The clock is reset after game_clear, so the stamp_built dates show the start date.
    date_set(game->clock, NEWGAME_START_YEAR, 1, 1);
    map_set_world_size(game->galaxy_map, g.map_w, g.map_h);

    // Players come before any round, since choose_homes needs one home per player.
    if (Result r = make_slot_players(g); r != RES_OK) {
        log_write(LOG_GAME, LOG_ERROR, "Failed to set new game (error %i)", r);
        game_clear(game);
        return r;
    }
    // Five homes on a sparse map are rare in a round, so most rounds end at the home choice;
    // those cost only the sectors and have a cap of their own, far above what any setting needs.
    int32_t homeless = 0, rejected = 0;
    // Rounds repeat until one is made; homeless and rejected rounds are counted against separate
    // caps.
    for (RoundEnd end = generate_round(g); end != RoundEnd::MADE; end = generate_round(g)) {
        quit_watch_step();   // a shut-down waiting for this galaxy sees it come on
        (end == RoundEnd::NO_HOMES ? homeless : rejected) += 1;
        // Either cap ends the attempt, and the game is emptied so no partial galaxy remains.
        if (homeless >= NEWGAME_MAX_HOME_DRAWS || rejected >= NEWGAME_MAX_ROUNDS) {
            log_write(LOG_GAME, LOG_ERROR,
                      "Failed to generate a galaxy in %i rounds, %i without homes (error %i)",
                      homeless + rejected, homeless, RES_GALAXY_NOT_MADE);
            game_clear(game);
            return RES_GALAXY_NOT_MADE;
        }
    }
    log_write(LOG_GAME, LOG_DEBUG, "Galaxy of %i sectors made in %i rounds, %i without homes",
              int(g.sectors.size()), homeless + rejected + 1, homeless);
    quit_watch_step();
    // Populations are set once, on the final galaxy only.
    settle_populations(g);
    quit_watch_step();

    if (game->setup.starting_tech >= 1) equip_players(g);
    // Each slot player's home starbase gets a pilot whatever the starting tech.
    for (size_t p = 0; p < g.players.size(); ++p) {
        staff_starbase(game, g.players[p], g.homes[p]);
    }
    // Ark and Sol players are added before learn_start, so they too learn Sol.
    make_ark_player(game);
    Player *sol = make_sol_player(g);
    learn_start(g);
    // The Sol starbase is staffed last, after the Sol player exists and owns it.
    if (sol) staff_starbase(game, sol, g.sol);
    // Visibility follows the UI player chosen in make_slot_players.
    map_update_visibility(game->galaxy_map, game->ui_player_id);
    return RES_OK;
}

// Slot checks made before anything changes.
Result check_slots(Game *game) {
    int32_t players = 0, humans = 0;
    for (int slot = 0; slot < GAME_SLOT_COUNT; ++slot) {
        const PlayerRecord *record = game->slot_record_ids[slot] ? records_find(game, game->slot_record_ids[slot]) : nullptr;
        if (!record) continue;
        ++players;
        if (record->kind == 0) ++humans;
    }
    if (players < 2) return RES_TOO_FEW_PLAYERS;
    if (humans < 1) return RES_NO_HUMAN_PLAYER;
    return RES_OK;
}

// Worker entry: seeds the generator, generates, then publishes done with release so the result is
// visible to an acquire load.
int generate_job(void *new_game) {
    NewGameJob *job = static_cast<NewGameJob *>(new_game);
    random_seed(job->seed);
    job->result = generate(job->game);
    job->done.fetch_or(1, std::memory_order_release);
    return 0;
}

}  // namespace

// A slot check failure marks the job done at once with its result, and no thread is started.
Result game_new_start(Game *game, NewGameJob *job) {
    job->game = game;
    job->done.store(0, std::memory_order_relaxed);
    job->result = check_slots(game);
    if (job->result != RES_OK) {
        job->done.store(1, std::memory_order_release);
        return job->result;
    }
    // The seed is drawn on the calling thread and carried to the worker through the job.
    job->seed = random_worker_seed();
    job->thread = worker_start(generate_job, job);
    // When the thread cannot start the job is marked done with RES_FAILED, so a screen polling it
    // still sees it finish.
    if (!job->thread) {
        log_write(LOG_GAME, LOG_ERROR, "Failed to create galaxy load thread");
        job->result = RES_FAILED;
        job->done.store(1, std::memory_order_release);
        return RES_FAILED;
    }
    return RES_OK;
}

// The acquire load pairs with the worker's release, so once this is true the result can be read.
bool game_new_finished(const NewGameJob *job) { return job->done.load(std::memory_order_acquire) != 0; }

// Waits for the worker, forgets the thread and returns the generation result.
Result game_new_join(NewGameJob *job) {
    (void)worker_join(job->thread);
    job->thread = nullptr;
    return job->result;
}

// Runs the same worker and waits for it at once; a failed start returns without joining.
Result game_new(Game *game) {
    NewGameJob job;
    if (Result r = game_new_start(game, &job); r != RES_OK) return r;
    return game_new_join(&job);
}
