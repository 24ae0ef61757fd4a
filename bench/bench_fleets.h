#pragma once
// Fleets for the benchmarks over computer players' games: a real game's computer corporations
// given more ships, built as their own shipyards build them, until the computer players hold a
// number between them.
//  - bench_computer_ships counts the living ships of the players the galaxy AI commands: the
//    corporations and the guardians of Sol.
//  - bench_fleets_fill adds ships to the corporations in turn (one each round, while a corporation
//    has a sector and a design to build from; the guardians of Sol grow by their own rule) until
//    the computer players hold `ships`, and returns what they hold then:
//    less when no computer player can take another ship or a ship could not be made, more when
//    they held more already (nothing is taken away).
//  - A ship is built from one of its owner's designs, taken in turn, leaving out the constructors
//    while the player has another design (a constructor is built to found a starbase, not to fight),
//    and commissioned as a yard's ship: named, whole, loaded, crewed, without a pilot, standing in
//    one of its owner's sectors, those with a shipyard first.
//  - Game thread; the caller owns the game.
#include <cstdint>
#include <vector>

#include "game/game.h"
#include "game/player.h"
#include "world/object_map.h"
#include "world/sector.h"
#include "world/ship.h"
#include "world/site.h"

inline bool bench_is_galaxy_ai_player(const Player *p) {
    return p && p->kind == PLAYER_KIND_COMPUTER && p->galaxy_ai;
}

inline bool bench_is_computer_corporation(const Game *game, const Player *p) {
    return bench_is_galaxy_ai_player(p) && p->id != game->sol_player_id;
}

inline int32_t bench_computer_ships(const Game *game) {
    int32_t ships = 0;
    for (Player *p : game->players->items) {
        if (!p) break;
        if (bench_is_galaxy_ai_player(p)) ships += player_count_living_objects(p);
    }
    return ships;
}

// The player's sectors a new ship may stand in: those with a shipyard, then the rest it owns.
inline std::vector<Sector *> bench_fleet_berths(const Game *game, const Player *p) {
    std::vector<Sector *> yards, others;
    if (!game->galaxy_map) return yards;
    for (int32_t i = 0; i < map_object_count(game->galaxy_map); ++i) {
        Sector *sector = sector_of(map_object_at(game->galaxy_map, i));
        if (!sector || sector->owner_id != p->id) continue;
        (sector->site_counts[SITE_SHIPYARD] > 0 ? yards : others).push_back(sector);
    }
    yards.insert(yards.end(), others.begin(), others.end());
    return yards;
}

// The indexes of the designs the player's new ships are built from.
inline std::vector<int32_t> bench_fleet_designs(Player *p) {
    std::vector<int32_t> fighting, all;
    for (int32_t i = 0; i < player_design_count(p); ++i) {
        const Ship *design = ship_of(player_get_design_at(p, i));
        if (!design) continue;
        all.push_back(i);
        if (!ship_is_constructor(design)) fighting.push_back(i);
    }
    return fighting.empty() ? all : fighting;
}

inline int32_t bench_fleets_fill(Game *game, int32_t ships) {
    struct Builder {
        Player *player;
        std::vector<Sector *> berths;
        std::vector<int32_t> designs;
        size_t built = 0;
    };
    std::vector<Builder> builders;
    for (Player *p : game->players->items) {
        if (!p) break;
        if (!bench_is_computer_corporation(game, p)) continue;
        Builder b{p, bench_fleet_berths(game, p), bench_fleet_designs(p)};
        if (!b.berths.empty() && !b.designs.empty()) builders.push_back(std::move(b));
    }
    int32_t held = bench_computer_ships(game);
    for (size_t turn = 0; held < ships && !builders.empty(); ++turn) {
        Builder &b = builders[turn % builders.size()];
        Ship *ship = ship_of(player_build_ship_from_design(b.player, b.designs[b.built % b.designs.size()]));
        if (!ship) break;
        player_commission_ship(b.player, ship, nullptr, b.berths[b.built % b.berths.size()]);
        ++b.built;
        ++held;
    }
    return held;
}
