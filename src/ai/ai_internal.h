#pragma once
// Helpers the computer player's sources share among themselves; not for other modules.
#include <algorithm>
#include <cstdint>
#include <vector>
#include "ai/agent_task.h"
#include "world/object.h"
#include "world/object_map.h"
#include "world/sector.h"

struct AiPlayer;
struct Fleet;
struct Player;
struct Ship;
struct ShipPlan;
struct System;

namespace ai_detail {

inline AgentTaskData *data_of(AgentTask *task) { return static_cast<AgentTaskData *>(task); }
inline const AgentTaskData *data_of(const AgentTask *task) { return static_cast<const AgentTaskData *>(task); }

inline int64_t squared(int64_t v) { return v * v; }

inline void centre_of(const GameObject *obj, int32_t *x, int32_t *y) {
    *x = obj->x + obj->w / 2;
    *y = obj->y + obj->h / 2;
}

inline Sector *target_sector(const AgentTask *task) { return sector_of(data_of(task)->target); }

// Every assignee in list order, up to the first null entry.
template <class Fn>
void each_assignee(const AgentTask *task, Fn fn) {
    for (GameObject *obj : task->assignees.items) {
        if (!obj) break;
        fn(obj);
    }
}

// ---- Combat task types (ai_combat_tasks.cpp, ai_combat_task_scores.cpp).
constexpr int32_t UNSCANNED_THREAT_ARC = 46;

int32_t rating_of(const System *s);
int32_t rating_of(const Ship *s);
bool    ready(const System *s);          // fitted and usable
bool    ready_weapon(const System *s);   // ready and offensive
// Whether the point (dx, dy) from an enemy lies at least limit away (0 or less: always).
bool    beyond(int32_t dx, int32_t dy, int32_t limit);

struct Geometry {
    int32_t px = 0, py = 0;   // the ship's centre after the option
    int32_t near = 0;
};

Geometry geometry_after(const Ship *ship, const ShipPlan &plan);
// The score of the ship's option against a ship (attack ship) or a shot (attack shot).
int32_t attack_score(AgentTaskData *d, AiPlayer *ai, Ship *ship, const ShipPlan &plan, bool vs_shot);

// ---- Strikes (ai_strike_tasks.cpp, ai_strike_sector.cpp): where a ship of a group is and where
// the group meets.
bool     is_dead(const GameObject *obj);
bool     is_locked(GameObject *obj);   // the AI does not move the ship
uint64_t sector_id_of(GameObject *obj);
uint64_t fleet_id_of(GameObject *obj);
Fleet   *fleet_of_ship(GameObject *obj);   // the fleet the ship travels in, when it is one
uint64_t fleet_heading_id(GameObject *obj);
void     halt_fleet(Fleet *fleet);          // the fleet stops where it is and lets its course go
void     stop_group(uint64_t location);     // a group together in a travelling fleet waits there

enum class RallyKind { FRIENDLY, OWN_GROUP };

// The friendly object nearest to (tx, ty) for a group to meet at; 0 when none.
uint64_t rally_point(const AgentTask *task, const Player *player, int32_t tx, int32_t ty, RallyKind kind);
bool     task_target_centre(const AgentTask *task, int32_t *x, int32_t *y);

// The slots of "attack sector" after the link, free, relink and describe slots every strike shares.
void attack_sector_fill(AgentTaskType *t);

// ---- Ship AI placement (ship_ai.cpp, ship_ai_picture.cpp): the picture of the map the kept
// answers of the placement query stand against.

// One object of the map as the picture keeps it: what the placement rule reads of it, and what its
// shape is made of (an object that keeps its place but shows another frame has changed).
struct OccupantState {
    MapOccupant at;
    uint64_t    id;
    int32_t     frame, frame_count;
    const void *frames, *frame_sprites;
    bool operator==(const OccupantState &) const = default;
};

// The outcome of one kind of try in a search, and the spot it leads to. A verdict belongs to the
// search whose number it carries: a new search needs no clearing of the last one's.
struct TryVerdict {
    enum State : uint8_t { UNKNOWN, FREE, BLOCKED };
    State    state = UNKNOWN;
    uint32_t search = 0;
    int32_t  x = 0, y = 0;
};

// Answers of the placement query are kept per thread (the AI workers plan apart) for the map the
// thread last searched, per ship, by (frame, x, y, the ship's size), with the change count at which
// each was last known good. A query at (x, y) can only meet an object whose box meets the ship's box
// there (the map's box test comes first), so a change to one object (moved, turned, another frame,
// dead, gone, new) only touches the answers whose boxes meet its old or its new box.
//  - The map is cut into cells of a change grid. Each search compares the map with the picture kept
//    of it; every object that changed stamps the cells under its old and new boxes with a new change
//    count. An answer is good while no cell under its box has a later stamp; a ship's own changes do
//    not count against its own answers (the query leaves the asking ship out).
//  - Objects whose kinds have shape slots of their own may answer differently without changing
//    what is kept of them: the cells under them are stamped again at every search, so an answer near
//    one lasts one search, as does every answer of a ship with such slots.
//  - While a ship plans (ship_ai_map_still_begin .. end) nothing on the map moves, so the map is
//    compared at the first search of the plan only.
//  - A ship moves between its plans, so answers from more than a few plans back are seldom asked
//    again: a ship's table starts again when half full at 2048 slots, small enough to stay in the
//    processor's caches (larger tables answered a few more queries and took longer).
constexpr int32_t CELL_SHIFT = 6;          // 64 x 64 cells
constexpr int32_t MAX_CELLS = 256;         // a side; the last row and column take what lies beyond
constexpr size_t  ANSWERS_MIN_SLOTS = 1024;
constexpr size_t  ANSWERS_MAX_SLOTS = size_t(1) << 11;   // a table this full starts again (48 KiB)
constexpr size_t  MAX_SHIPS = 32;          // ships with kept answers; more start the tables again

// A cell of the change grid: the stamp of the last change over it and whose change that was, and
// a stamp no older than any change over it by another object.
struct CellStamp {
    uint32_t          last = 0, before = 0;
    const GameObject *by = nullptr;
};

// What a kept answer is kept by.
struct PlacementKey {
    uint64_t where = 0;   // frame, x, y
    uint32_t size = 0;    // the ship's w, h
    bool operator==(const PlacementKey &) const = default;
};

// One kept answer; stamp 0 marks a free slot.
struct PlacementAnswer {
    PlacementKey key;
    uint32_t     stamp = 0;   // the change count at which the answer was last known good
    bool         blocked = false;
};

// What a ship's answers were worked out for: the ship and its frames.
struct AnswersFor {
    uint64_t    id = 0;
    const void *frames = nullptr, *frame_sprites = nullptr;
    int32_t     frame_count = 0, kind = -1;
    bool operator==(const AnswersFor &) const = default;
};

// One ship's answers (open addressing) and what they were worked out for.
struct ShipAnswers {
    const Ship *ship = nullptr;
    AnswersFor  made_for;
    bool        own_tests = false;   // answers last one search
    std::vector<PlacementAnswer> slots;
    size_t      used = 0;
};

// The boxes of the picture's objects on the map (not dead, not gone) in groups of four, each side
// in a row of its own, for the placement query's box test: left, top, right (x + w), bottom
// (y + h), and the occupant of each. A group's unused places hold boxes no query meets.
struct BoxGroup {
    int32_t  left[4], top[4], right[4], bottom[4];
    uint32_t occupant[4];
};
constexpr uint32_t NO_OCCUPANT = UINT32_MAX;

struct OccupancyCache {
    const ObjectMap *map = nullptr;
    int32_t          world_w = 0, world_h = 0;
    std::vector<OccupantState> occupants;
    std::vector<OccupantState> scratch;     // the picture being taken
    std::vector<uint8_t>       matched;     // per kept occupant, during a comparison
    std::vector<size_t>        volatiles;   // occupants with shape slots of their own
    std::vector<BoxGroup>      boxes;
    int32_t          cols = 0, rows = 0;
    std::vector<CellStamp> cells;
    uint32_t         clock = 1;             // the change count; answers carry the one they were made at
    std::vector<ShipAnswers> ships;
    ShipAnswers     *current = nullptr;     // the searching ship's answers
    std::vector<TryVerdict> verdicts;   // one search's tries, reused
    uint32_t         search = 0;         // the number of the search under way
    int32_t          still_depth = 0;
    bool             still_checked = false;   // the map was compared since the plan began
    // The ship whose searches find everything up to date: set by a search that brought the kept
    // answers up to date while a plan was under way on a compared map without objects whose shape
    // answers may change unseen; dropped when a plan begins or ends and by every such search.
    // While the map stands still, none of that can change until then.
    const Ship      *plan_ship = nullptr;
};

inline int32_t cell_index(int64_t v, int32_t count) {
    return int32_t(std::clamp<int64_t>(v >> CELL_SHIFT, 0, count - 1));   // >> floors negatives
}

// The cells under the closed box from (x, y) to (x + w, y + h), for either sign of w and h (the
// map's box test reads the box that way).
template <typename Visit>
bool each_cell(OccupancyCache &c, int64_t x, int64_t y, int64_t w, int64_t h, Visit visit) {
    const int32_t x0 = cell_index(std::min(x, x + w), c.cols), x1 = cell_index(std::max(x, x + w), c.cols);
    const int32_t y0 = cell_index(std::min(y, y + h), c.rows), y1 = cell_index(std::max(y, y + h), c.rows);
    for (int32_t cy = y0; cy <= y1; ++cy)
        for (int32_t cx = x0; cx <= x1; ++cx)
            if (!visit(c.cells[size_t(cy) * size_t(c.cols) + size_t(cx)])) return false;
    return true;
}

// Brings the thread's kept answers up to date with the ship's map and selects the ship's table
// (see ship_ai_map_still_begin); true when its searches that ask the map are kept.
bool cache_bring_up_to_date(OccupancyCache &c, Ship *ship);

}  // namespace ai_detail
