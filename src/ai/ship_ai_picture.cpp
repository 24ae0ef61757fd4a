// The picture of the map that the ship AI's placement answers are kept against: the objects on the
// map as last seen, the change grid their changes stamp, the boxes the placement query tests first,
// and each ship's table of kept answers. A search brings them up to date (cache_bring_up_to_date)
// before it asks the map; what they are kept for is in ai_internal.h.
#include <algorithm>
#include <climits>
#include <vector>
#include "ai/ai_internal.h"
#include "world/object_map.h"
#include "world/ship.h"

namespace ai_detail {
namespace {

OccupantState occupant_of(const GameObject *obj) {
    return {map_occupant_of(obj), obj->id, obj->frame, obj->frame_count, obj->frames, obj->frame_sprites};
}

void stamp(OccupancyCache &c, const OccupantState &state, const GameObject *by) {
    const MapOccupant &o = state.at;
    each_cell(c, o.x, o.y, o.w, o.h, [&](CellStamp &cell) {
        if (cell.by != by) {
            cell.before = cell.last;
            cell.by = by;
        }
        cell.last = c.clock;
        return true;
    });
}

void forget_answers(ShipAnswers &a) {
    std::fill(a.slots.begin(), a.slots.end(), PlacementAnswer{});
    a.used = 0;
}

// Forgets every answer and keeps a new picture of the map (null: no map).
void start_again(OccupancyCache &c, const ObjectMap *map) {
    c.map = map;
    c.ships.clear();
    c.current = nullptr;
    c.clock = 1;
    c.world_w = map ? map->world_w : 0;
    c.world_h = map ? map->world_h : 0;
    c.cols = std::clamp((c.world_w >> CELL_SHIFT) + 1, 1, MAX_CELLS);
    c.rows = std::clamp((c.world_h >> CELL_SHIFT) + 1, 1, MAX_CELLS);
    c.cells.assign(size_t(c.cols) * size_t(c.rows), CellStamp{});
    c.occupants.clear();
    if (map)
        for (const GameObject *obj : map->objects.items) {
            if (!obj) break;
            c.occupants.push_back(occupant_of(obj));
        }
}

// Lays out the boxes of the objects on the map for the placement query.
void take_boxes(OccupancyCache &c) {
    c.boxes.clear();
    size_t n = 0;
    for (size_t i = 0; i < c.occupants.size(); ++i) {
        const MapOccupant &o = c.occupants[i].at;
        if (o.gone) continue;
        if (n % 4 == 0) {
            BoxGroup empty;
            std::fill(std::begin(empty.left), std::end(empty.left), INT32_MAX);
            std::fill(std::begin(empty.top), std::end(empty.top), INT32_MAX);
            std::fill(std::begin(empty.right), std::end(empty.right), INT32_MIN);
            std::fill(std::begin(empty.bottom), std::end(empty.bottom), INT32_MIN);
            std::fill(std::begin(empty.occupant), std::end(empty.occupant), NO_OCCUPANT);
            c.boxes.push_back(empty);
        }
        BoxGroup &g = c.boxes.back();
        const size_t k = n++ % 4;
        g.left[k] = o.x;
        g.top[k] = o.y;
        g.right[k] = o.x + o.w;
        g.bottom[k] = o.y + o.h;
        g.occupant[k] = uint32_t(i);
    }
}


// Compares the map with the kept picture and stamps the cells under every object that changed.
void compare_map(OccupancyCache &c, const ObjectMap *map) {
    bool changed = true;
    if (!map || map != c.map || map->world_w != c.world_w || map->world_h != c.world_h ||
        c.clock >= UINT32_MAX - 2) {
        start_again(c, map);
    } else {
        changed = false;
        c.scratch.clear();
        for (const GameObject *obj : map->objects.items) {
            if (!obj) break;
            c.scratch.push_back(occupant_of(obj));
        }
        if (c.scratch != c.occupants) {
            changed = true;
            ++c.clock;
            c.matched.assign(c.occupants.size(), 0);
            for (size_t i = 0; i < c.scratch.size(); ++i) {
                const OccupantState &now = c.scratch[i];
                // The same place in the list first: a sweep only moves the last objects into holes.
                size_t j = i < c.occupants.size() && c.occupants[i].at.obj == now.at.obj ? i : c.occupants.size();
                for (size_t k = 0; j == c.occupants.size() && k < c.occupants.size(); ++k)
                    if (c.occupants[k].at.obj == now.at.obj && !c.matched[k]) j = k;
                if (j < c.occupants.size()) {
                    c.matched[j] = 1;
                    if (c.occupants[j] == now) continue;
                    stamp(c, c.occupants[j], c.occupants[j].at.obj);
                }
                stamp(c, now, now.at.obj);
            }
            for (size_t k = 0; k < c.occupants.size(); ++k)
                if (!c.matched[k]) stamp(c, c.occupants[k], c.occupants[k].at.obj);
            c.occupants.swap(c.scratch);
        }
    }
    if (!changed) return;
    take_boxes(c);
    c.volatiles.clear();
    for (size_t i = 0; i < c.occupants.size(); ++i)
        if (c.occupants[i].at.ask_object) c.volatiles.push_back(i);
}

// Selects the ship's answers, forgetting them when its frames are no longer those they were for.
void select_ship(OccupancyCache &c, const Ship *ship) {
    ShipAnswers *a = c.current && c.current->ship == ship ? c.current : nullptr;
    for (size_t i = 0; !a && i < c.ships.size(); ++i)
        if (c.ships[i].ship == ship) a = &c.ships[i];
    if (!a) {
        if (c.ships.size() >= MAX_SHIPS) c.ships.clear();
        a = &c.ships.emplace_back();
        a->ship = ship;
        a->slots.resize(ANSWERS_MIN_SLOTS);
    }
    const AnswersFor now{ship->id, ship->frames, ship->frame_sprites, ship->frame_count, ship->kind};
    if (!(a->made_for == now) || a->own_tests) {
        forget_answers(*a);
        a->made_for = now;
        a->own_tests = map_has_own_shape_tests(ship);
    }
    c.current = a;
}

// Searches that ask the map are kept: a plan is under way, the map was compared in this plan, for
// this ship, and has no objects whose shape answers may change unseen.
bool searches_kept(const OccupancyCache &c, const Ship *ship) {
    return c.still_depth > 0 && c.still_checked && c.map == ship->map && c.volatiles.empty() && c.current &&
           c.current->ship == ship && !c.current->own_tests;
}

}  // namespace

[[gnu::noinline]] bool cache_bring_up_to_date(OccupancyCache &c, Ship *ship) {
    c.plan_ship = nullptr;
    if (!(c.still_checked && c.map == ship->map && ship->map)) {
        c.still_checked = c.still_depth > 0;
        compare_map(c, ship->map);
    }
    if (!c.volatiles.empty()) {
        ++c.clock;
        for (size_t i : c.volatiles) stamp(c, c.occupants[i], nullptr);
    }
    select_ship(c, ship);
    const bool kept = searches_kept(c, ship);
    if (kept && ship->map) c.plan_ship = ship;
    return kept;
}

}  // namespace ai_detail
