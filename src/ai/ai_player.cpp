// AiPlayer: record, creation, presets, stop and clear, save record and task-map lookups.
#include "ai/ai_player.h"

#include <algorithm>
#include <cstring>
#include <new>
#include "ai/agent_task.h"
#include "ai/ai_combat.h"
#include "ai/ai_galaxy.h"
#include "ai/ai_encounter_accept.h"
#include "game/game.h"
#include "game/player.h"
#include "game/records.h"
#include "platform/buffer.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/random.h"
#include "world/fleet.h"
#include "world/ship.h"
#include "world/world_hooks.h"

namespace {

// A saved task: type, subtype, id, target id, flags and three linked ids.
constexpr uint32_t TASK_RECORD_MIN_BYTES = 4 + 4 + 8 + 8 + 4 + 3 * 8;

// Adapter with the value-free signature the task map takes: each task the map drops goes through
// agent_task_free.
void free_task(AgentTask *task) { agent_task_free(task); }
// Adapter that frees the heap-allocated int32 values of the enemy strength map.
void free_int(int32_t *value) { delete value; }

// Leaves the list pointer valid and empty: a missing list is created, an existing one is reset
// rather than replaced, so a player initialised twice keeps its list objects.
template <typename T>
void ensure_list(List<T> *&list) {
    if (!list) list = list_create<T>();
    else list_reset(list);
}

// Tasks are keyed by their 64-bit id; registering free_task hands the map the freeing of each task
// it drops, which is why the lists only borrow tasks.
HashMap<AgentTask> *new_task_map() {
    HashMap<AgentTask> *map = hash_map_create<AgentTask>(key64_dup, key64_free, key64_hash, key64_compare);
    if (map) hash_map_set_value_fns<AgentTask>(map, nullptr, free_task);
    return map;
}

// Shared by both kinds: the task map and the four task lists are created or emptied, and the ship
// list likewise. The weights array is allocated with nothrow, so it can stay null; every reader
// below checks ai->weights first.
void init_common(AiPlayer *ai) {
    if (!ai->tasks) ai->tasks = new_task_map();
    else hash_map_clear(ai->tasks);
    for (List<AgentTask> **list : {&ai->listed, &ai->selected, &ai->open, &ai->candidates}) ensure_list(*list);
    ensure_list(ai->ships);
    if (!ai->weights) ai->weights = new (std::nothrow) int32_t[AI_TASK_WEIGHTS];
    if (ai->weights) std::fill(ai->weights, ai->weights + AI_TASK_WEIGHTS, 0);
}

// Without a running game the id falls back to 1.
uint64_t next_id() {
    Game *game = game_get();
    return game ? game_next_id(game) : 1;
}

// Copies the galaxy player's whole tuning from a player record. The task weights are copied only
// when the array exists; the commander-only penalty and bonus fields of the record are not read
// here.
void copy_galaxy_tuning(AiPlayer *ai, const PlayerRecord *r) {
    ai->combat_pilot_pct = r->combat_pilot_pct;
    ai->galaxy_pilot_pct = r->galaxy_pilot_pct;
    ai->starbase_pilot_pct = r->starbase_pilot_pct;
    ai->strike_margin_pct = r->strike_margin_pct;
    ai->attack_fleet_radius = r->attack_fleet_radius;
    std::copy(std::begin(r->template_weights), std::end(r->template_weights), ai->template_weights);
    std::copy(std::begin(r->system_weights), std::end(r->system_weights), ai->system_weights);
    ai->weapon_first_chance = r->weapon_first_chance;
    ai->armour_bonus_chance = r->armour_bonus_chance;
    ai->extra_tuning = r->extra_tuning;
    if (ai->weights) std::copy(std::begin(r->task_weights), std::end(r->task_weights), ai->weights);
    ai->reassign_penalty = r->galaxy_reassign_penalty;
    ai->full_task_bonus = r->galaxy_full_task_bonus;
    ai->courage = r->courage;
    ai->extra_selections = r->extra_selections;
    ai->research_queue_limit = r->research_queue_limit;
    ai->design_target = r->design_target;
    ai->design_lifetime_min = r->design_lifetime_min;
    ai->design_lifetime_max = r->design_lifetime_max;
    ai->shipyard_pct = r->shipyard_pct;
    ai->research_station_pct = r->research_station_pct;
    ai->training_site_pct = r->training_site_pct;
    ai->personality_min = r->personality_min;
    ai->personality_max = r->personality_max;
}

// The ranges of the saved tuning. It comes from the player records the game ships and from the
// presets, whose largest figures are a few hundred; the caps leave every shipped personality as it is
// and keep every product the rules make of them (a percentage of a strength, a penalty times a count
// squared, a sum of thirty weights) far inside 32 bits.
constexpr int32_t TUNING_PERCENT_MAX = 1000;        // percentages of a want, a strength, a priority
constexpr int32_t TASK_WEIGHT_MIN = -100;           // added to 100: -100 already weighs a type at nothing
constexpr int32_t DESIGN_WEIGHT_MAX = 10000;        // a hull's or a system type's weight in a draw
constexpr int32_t GALAXY_DISTANCE_MAX = 1 << 16;    // far beyond the galaxy's diagonal
constexpr int32_t SELECTIONS_MAX = 1000;            // selections a turn, research tasks queued at once
constexpr int32_t DESIGN_TARGET_MAX = 100;          // designs the player keeps; each is made in a day
constexpr int32_t DESIGN_LIFETIME_MAX = 10000;      // days
constexpr int32_t DESIGN_COUNTER_MAX = 1000000;     // numbers in design names, one more per design made
constexpr int32_t EXTRA_TUNING_MAX = 1024;          // entries of the preferred technologies
// Loaded flags are masked with this set, so bits of a stored word outside these five never reach
// the player.
constexpr uint32_t AI_KNOWN_FLAGS = AI_FLAG_NEW_ENCOUNTER | AI_FLAG_PLAN_RUNNING | AI_FLAG_PLAN_MADE |
                                    AI_FLAG_PASSIVE | AI_FLAG_PERSONALITY_SET;

// Writes the values in order and returns the first failing result; values after it are not
// written.
Result write_i32s(Buffer *buf, std::initializer_list<int32_t> values) {
    for (int32_t v : values)
        if (Result r = buffer_write_i32(buf, v); r != RES_OK) return r;
    return RES_OK;
}

}  // namespace

// ---- Creation ----

AiPlayer *ai_player_alloc() { return new (std::nothrow) AiPlayer(); }

// A repeated call clears the enemy strength map, the lists and the site counts instead of
// reallocating them. The three design counters restart at 0.
void ai_player_init_galaxy(AiPlayer *ai) {
    ai->kind = AI_KIND_GALAXY;
    init_common(ai);
    // The map's int32 values are heap-allocated, so free_int is registered to release them.
    if (!ai->enemy_strength) {
        ai->enemy_strength = hash_map_create<int32_t>(key64_dup, key64_free, key64_hash, key64_compare);
        if (ai->enemy_strength) hash_map_set_value_fns<int32_t>(ai->enemy_strength, nullptr, free_int);
    } else {
        hash_map_clear(ai->enemy_strength);
    }
    ensure_list(ai->own_sectors);
    ensure_list(ai->defence);
    // Like the weights, site_counts may stay null when allocation fails; the fill is skipped then.
    if (!ai->site_counts) ai->site_counts = new (std::nothrow) int32_t[AI_SITE_TEMPLATES];
    if (ai->site_counts) std::fill(ai->site_counts, ai->site_counts + AI_SITE_TEMPLATES, 0);
    if (!ai->threats) ai->threats = threat_list_create();
    ai->combat_design_counter = ai->constructor_counter = ai->hacking_grid_counter = 0;
}

// A commander adds the snapshot and spare lists and has none of the galaxy maps or counters.
void ai_player_init_commander(AiPlayer *ai) {
    ai->kind = AI_KIND_COMMANDER;
    init_common(ai);
    ensure_list(ai->snapshots);
    ensure_list(ai->spare);
}

// The id is taken after initialisation, so each created player draws one id from the game's
// counter.
AiPlayer *ai_player_create() {
    AiPlayer *ai = ai_player_alloc();
    if (!ai) return nullptr;
    ai_player_init_galaxy(ai);
    ai->id = next_id();
    return ai;
}

AiPlayer *ai_player_create_commander() {
    AiPlayer *ai = ai_player_alloc();
    if (!ai) return nullptr;
    ai_player_init_commander(ai);
    // -1 marks that no plan step has begun yet.
    ai->plan_step = -1;
    ai->id = next_id();
    return ai;
}

// With a null record the player keeps its zeroed tuning; a failed allocation returns null either
// way.
AiPlayer *ai_player_create_from_template(const PlayerRecord *record) {
    AiPlayer *ai = ai_player_create();
    if (ai && record) copy_galaxy_tuning(ai, record);
    return ai;
}

// Only the task weights and the two commander fields come from the record; the rest of the
// commander keeps its defaults.
AiPlayer *ai_player_create_commander_from_template(const PlayerRecord *record) {
    AiPlayer *ai = ai_player_create_commander();
    if (!ai || !record) return ai;
    if (ai->weights) std::copy(std::begin(record->task_weights), std::end(record->task_weights), ai->weights);
    ai->reassign_penalty = record->commander_reassign_penalty;
    ai->full_task_bonus = record->commander_full_task_bonus;
    return ai;
}

// Each pair is (index, weight). For example {6, 300} sets template_weights[6] to 300. Entries not
// listed keep their values, and the player is marked passive.
void ai_player_set_defaults(AiPlayer *ai) {
    ai->weapon_first_chance = 90;
    ai->armour_bonus_chance = 100;
    const int32_t templates[][2] = {{2, 20}, {3, 80}, {5, 80}, {6, 300}, {7, 330}, {8, 300}};
    for (const auto &[t, w] : templates) ai->template_weights[t] = w;
    const int32_t systems[][2] = {{1, 50}, {5, 50}, {7, 50}, {8, 50}, {21, 30}};
    for (const auto &[t, w] : systems) ai->system_weights[t] = w;
    ai->design_target = 1;
    ai->design_lifetime_min = 28;
    ai->design_lifetime_max = 35;
    ai->flags |= AI_FLAG_PASSIVE;
}

namespace {

// Only the three combat task weights are set; other weights keep their values. With preset 1 an
// attack on a ship weighs 40, a scan 10 and an attack on a shot 20.
void commander_preset(AiPlayer *ai, int32_t attack, int32_t scan, int32_t shot, int32_t penalty, int32_t bonus) {
    if (ai->weights) {
        ai->weights[TASK_ATTACK_SHIP] = attack;
        ai->weights[TASK_SCAN_SHIP] = scan;
        ai->weights[TASK_ATTACK_SHOT] = shot;
    }
    ai->reassign_penalty = penalty;
    ai->full_task_bonus = bonus;
}

// Clears the listed tasks, the ship list and the task map, and drops the planned ship id. The map
// is cleared last of these lists, after the listed tasks that borrow from it.
void empty_commander_lists(AiPlayer *ai) {
    if (ai->listed) list_clear(ai->listed);
    if (ai->ships) list_clear(ai->ships);
    if (ai->tasks) hash_map_clear(ai->tasks);
    ai->plan_ship_id = 0;
}

}  // namespace

void ai_commander_preset_1(AiPlayer *ai) { commander_preset(ai, 40, 10, 20, 50, 25); }
void ai_commander_preset_2(AiPlayer *ai) { commander_preset(ai, 20, 30, 40, 25, 30); }

// Galaxy players are left as they are.
void ai_player_clear_tasks(AiPlayer *ai) {
    if (!ai || ai->kind != AI_KIND_COMMANDER) return;
    empty_commander_lists(ai);
}

// Both kinds drop the kept search and are marked for a new encounter. Only a commander also loses
// its tasks and its made plan.
void ai_player_stop(AiPlayer *ai) {
    if (!ai) return;
    ai->kept_search.reset();
    ai->flags |= AI_FLAG_NEW_ENCOUNTER;
    if (ai->kind != AI_KIND_COMMANDER) return;
    empty_commander_lists(ai);
    ai->flags &= ~AI_FLAG_PLAN_MADE;
}

// Null members are allowed throughout: each list is reset only when present, and deleting a null
// pointer does nothing.
void ai_player_free(AiPlayer *ai) {
    if (!ai) return;
    // The lists borrow tasks from the map: they go first.
    for (List<AgentTask> *list : {ai->listed, ai->selected, ai->open, ai->candidates, ai->defence}) {
        if (list) list_reset(list);
        delete list;
    }
    hash_map_free(ai->tasks);
    hash_map_free(ai->enemy_strength);
    // The object lists follow the map; they hold game objects, not tasks.
    for (List<GameObject> *list : {ai->ships, ai->own_sectors, ai->snapshots, ai->spare}) {
        if (list) list_reset(list);
        delete list;
    }
    delete[] ai->weights;
    delete[] ai->site_counts;
    threat_list_free(ai->threats);
    delete ai;
}

// The draw happens once per player: the flag is set before the draw, and a loaded player whose
// flag is set keeps its stored personality. With min and max both 0, random_range gives 0, which
// max turns into 1.
void ai_player_draw_personality(AiPlayer *ai) {
    if (ai->flags & AI_FLAG_PERSONALITY_SET) return;
    ai->flags |= AI_FLAG_PERSONALITY_SET;
    ai->personality = std::max(1, random_range(ai->personality_min, ai->personality_max));
}

// Converts a strength into the player's value scale by the ratio own_value / own_strength. For
// example, with strength 80, own_value 50 and own_strength 200: 80 * 50 / 200 = 20. When either
// own figure is not positive, the strength is returned unchanged.
int64_t ai_strength_as_value(const AiPlayer *ai, int64_t strength) {
    if (!ai || ai->own_strength <= 0 || ai->own_value <= 0) return strength;
    return strength * ai->own_value / ai->own_strength;
}

// ---- Save record ----

Result ai_player_save(const AiPlayer *ai, Buffer *buf) {
    // The write order is the record format and must match ai_player_load field for field. Each
    // step runs only while the result is still RES_OK.
    Result r = buffer_write_i32(buf, ai->kind);
    if (r == RES_OK) r = buffer_write_u64(buf, ai->id);
    if (r == RES_OK) r = buffer_write_u32(buf, ai->flags);
    // A word 1 or 0 tells the reader whether the task weights follow.
    if (r == RES_OK) r = buffer_write_u32(buf, ai->weights ? 1u : 0u);
    for (int32_t i = 0; r == RES_OK && ai->weights && i < AI_TASK_WEIGHTS; ++i) r = buffer_write_i32(buf, ai->weights[i]);
    if (r == RES_OK)
        r = write_i32s(buf, {ai->reassign_penalty, ai->full_task_bonus, ai->courage, ai->combat_pilot_pct,
                             ai->galaxy_pilot_pct, ai->starbase_pilot_pct, ai->strike_margin_pct,
                             ai->attack_fleet_radius, ai->extra_selections, ai->research_queue_limit, ai->design_target,
                             ai->design_lifetime_min, ai->design_lifetime_max, ai->shipyard_pct,
                             ai->research_station_pct, ai->training_site_pct, ai->personality_min,
                             ai->personality_max, ai->personality});
    for (int32_t v : ai->template_weights)
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    for (int32_t v : ai->system_weights)
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    if (r == RES_OK)
        r = write_i32s(buf, {ai->weapon_first_chance, ai->armour_bonus_chance, ai->combat_design_counter,
                             ai->constructor_counter, ai->hacking_grid_counter, int32_t(ai->extra_tuning.size())});
    for (int32_t v : ai->extra_tuning)
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    // The task count comes before the tasks, which are written in the map's iteration order.
    if (r == RES_OK) r = buffer_write_i32(buf, ai->tasks ? hash_map_count(ai->tasks) : 0);
    if (r == RES_OK && ai->tasks) {
        HashMapIter<AgentTask> iter;
        hash_map_iter_init(&iter, ai->tasks);
        AgentTask *task = nullptr;
        while (r == RES_OK && hash_map_iter_next(&iter, nullptr, &task))
            if (task) r = agent_task_write(task, buf);
    }
    return r;
}

// Reads a record in the order ai_player_save writes it. Every numeric field is checked against a
// range as it is read, and on any failure the half-built player is freed.
Result ai_player_load(AiPlayer **out, Buffer *buf) {
    AiPlayer *ai = ai_player_alloc();
    if (!ai) return RES_NO_MEMORY;
    int32_t kind = 0;
    Result r = buffer_read_i32(buf, &kind);
    // The kind must be read first: it selects which lists and maps exist to receive the rest.
    if (r == RES_OK && kind == AI_KIND_COMMANDER) ai_player_init_commander(ai);
    else if (r == RES_OK && kind == AI_KIND_GALAXY) ai_player_init_galaxy(ai);
    else if (r == RES_OK) {
        // Without maps a record of another kind would have nowhere to keep its tasks.
        log_write(LOG_AGENT, LOG_ERROR, "AI state of unknown kind %i", kind);
        r = RES_MALFORMED;
    }
    if (r == RES_OK) r = buffer_read_u64(buf, &ai->id);
    if (r == RES_OK) r = buffer_read_u32(buf, &ai->flags);
    // Masking runs even after a failed read; the player is freed in that case anyway.
    ai->flags &= AI_KNOWN_FLAGS;
    const BufferRecord record{"AI state", ai->id};
    int32_t has_weights = 0;
    // The presence word may only be 0 or 1.
    if (r == RES_OK) r = buffer_read_rows(buf, record, {{"weights word", &has_weights, 0, 1, BUFFER_REFUSE}});
    // Weights are read even when the array is missing, so the buffer position still lands on the
    // next field.
    for (int32_t i = 0; r == RES_OK && has_weights && i < AI_TASK_WEIGHTS; ++i) {
        int32_t w = 0;
        r = buffer_read_rows(buf, record, {{"task weight", &w, TASK_WEIGHT_MIN, TUNING_PERCENT_MAX, BUFFER_HOLD}});
        if (r == RES_OK && ai->weights) ai->weights[i] = w;
    }
    const int32_t P = TUNING_PERCENT_MAX;
    if (r == RES_OK)
        r = buffer_read_rows(buf, record,
                             {{"reassign penalty", &ai->reassign_penalty, 0, P, BUFFER_HOLD},
                              {"full task bonus", &ai->full_task_bonus, 0, P, BUFFER_HOLD},
                              {"courage", &ai->courage, 0, P, BUFFER_HOLD},
                              {"combat pilots", &ai->combat_pilot_pct, 0, P, BUFFER_HOLD},
                              {"galaxy pilots", &ai->galaxy_pilot_pct, 0, P, BUFFER_HOLD},
                              {"starbase pilots", &ai->starbase_pilot_pct, 0, P, BUFFER_HOLD},
                              {"strike margin", &ai->strike_margin_pct, 0, P, BUFFER_HOLD},
                              {"attack fleet radius", &ai->attack_fleet_radius, 0, GALAXY_DISTANCE_MAX, BUFFER_HOLD},
                              {"extra selections", &ai->extra_selections, 0, SELECTIONS_MAX, BUFFER_HOLD},
                              {"research queue", &ai->research_queue_limit, 0, SELECTIONS_MAX, BUFFER_HOLD},
                              {"designs kept", &ai->design_target, 0, DESIGN_TARGET_MAX, BUFFER_HOLD},
                              {"shortest design life", &ai->design_lifetime_min, 0, DESIGN_LIFETIME_MAX, BUFFER_HOLD},
                              {"longest design life", &ai->design_lifetime_max, 0, DESIGN_LIFETIME_MAX, BUFFER_HOLD},
                              {"shipyards", &ai->shipyard_pct, 0, P, BUFFER_HOLD},
                              {"research stations", &ai->research_station_pct, 0, P, BUFFER_HOLD},
                              {"training sites", &ai->training_site_pct, 0, P, BUFFER_HOLD},
                              {"least personality", &ai->personality_min, 0, P, BUFFER_HOLD},
                              {"most personality", &ai->personality_max, 0, P, BUFFER_HOLD},
                              {"personality", &ai->personality, 0, P, BUFFER_HOLD}});
    for (int32_t &v : ai->template_weights)
        if (r == RES_OK) r = buffer_read_rows(buf, record, {{"hull weight", &v, 0, DESIGN_WEIGHT_MAX, BUFFER_HOLD}});
    for (int32_t &v : ai->system_weights)
        if (r == RES_OK) r = buffer_read_rows(buf, record, {{"system weight", &v, 0, DESIGN_WEIGHT_MAX, BUFFER_HOLD}});
    if (r == RES_OK)
        r = buffer_read_rows(buf, record,
                             {{"weapon first chance", &ai->weapon_first_chance, 0, 100, BUFFER_HOLD},
                              {"armour bonus chance", &ai->armour_bonus_chance, 0, 100, BUFFER_HOLD},
                              {"combat design counter", &ai->combat_design_counter, 0, DESIGN_COUNTER_MAX, BUFFER_HOLD},
                              {"constructor counter", &ai->constructor_counter, 0, DESIGN_COUNTER_MAX, BUFFER_HOLD},
                              {"hacking grid counter", &ai->hacking_grid_counter, 0, DESIGN_COUNTER_MAX, BUFFER_HOLD}});
    int32_t n = 0;
    // The 4 is the least size of one i32 entry; the count is read with that size.
    if (r == RES_OK) r = buffer_read_count(buf, 4, &n);
    // No buffer is passed: the count already in n goes through the same range rule, 0 to
    // EXTRA_TUNING_MAX, before the vector is sized from it.
    if (r == RES_OK)
        r = buffer_read_rows(nullptr, record, {{"preferred technologies", &n, 0, EXTRA_TUNING_MAX, BUFFER_REFUSE}});
    if (r == RES_OK) ai->extra_tuning.assign(size_t(n), 0);
    // Any value plays: the technologies are looked up in order and one that names none is passed over.
    for (int32_t &v : ai->extra_tuning)
        if (r == RES_OK) r = buffer_read_i32(buf, &v);
    // Each task takes at least TASK_RECORD_MIN_BYTES, the size the constant spells out.
    if (r == RES_OK) r = buffer_read_count(buf, TASK_RECORD_MIN_BYTES, &n);
    for (int32_t i = 0; r == RES_OK && i < n; ++i) {
        AgentTask *task = nullptr;
        r = agent_task_read(&task, buf);
        // ai_add_task has already freed the task when it returns null, so the failure only needs
        // its result.
        if (r == RES_OK && !ai_add_task(ai, task)) r = RES_NO_MEMORY;
    }
    // Freeing the player also frees every task already placed in its map.
    if (r != RES_OK) {
        ai_player_free(ai);
        return r;
    }
    // With a null out, the whole record is read and then the player is dropped, so the call still
    // returns the read result.
    if (out) *out = ai;
    else ai_player_free(ai);
    return RES_OK;
}

// ---- Tasks ----

Result ai_relink_tasks(AiPlayer *ai) {
    // A player without a map has nothing to relink. The walk stops at the first failure, and tasks
    // visited before it stay relinked.
    if (!ai || !ai->tasks) return RES_OK;
    HashMapIter<AgentTask> iter;
    hash_map_iter_init(&iter, ai->tasks);
    AgentTask *task = nullptr;
    while (hash_map_iter_next(&iter, nullptr, &task))
        if (task)
            if (Result r = agent_task_relink(task); r != RES_OK) return r;
    return RES_OK;
}

// The task is taken out of every list and research slot before the map drops it, so no borrower
// keeps a pointer past the removal. The id is copied to a local first, and the removal is keyed by
// that copy rather than by the task.
void ai_forget_task(AiPlayer *ai, AgentTask *task) {
    for (List<AgentTask> *list : {ai->listed, ai->selected, ai->open, ai->candidates, ai->defence})
        if (list) list_remove_value(list, task);
    for (AgentTask *&research : ai->research_tasks)
        if (research == task) research = nullptr;
    const uint64_t id = task->id;
    hash_map_remove(ai->tasks, &id);
}

// After each removal the walk starts over instead of going on with an iterator over a map it has
// just changed. The loop ends when a full pass finds no obsolete task.
void ai_prune_tasks(AiPlayer *ai, Player *player) {
    if (!ai || !ai->tasks) return;
    bool again = true;
    while (again) {
        again = false;
        HashMapIter<AgentTask> iter;
        hash_map_iter_init(&iter, ai->tasks);
        AgentTask *task = nullptr;
        while (hash_map_iter_next(&iter, nullptr, &task)) {
            if (!task || !agent_task_is_obsolete(task, ai, player)) continue;
            ai_forget_task(ai, task);
            again = true;
            break;
        }
    }
}

// Takes ownership of the task: on every failure path the task is freed and null is returned, so
// callers must not touch it after a null result.
AgentTask *ai_add_task(AiPlayer *ai, AgentTask *task) {
    if (!ai || !task) return nullptr;
    if (!ai->tasks) {
        agent_task_free(task);
        return nullptr;
    }
    agent_task_assign_id(task);
    if (hash_map_set(ai->tasks, &task->id, task) != RES_OK) {
        agent_task_free(task);
        return nullptr;
    }
    return task;
}

// The mask selects which fields must match. For example, AI_MATCH_TYPE | AI_MATCH_TARGET compares
// type and target and ignores the subtype. A mask of 0 returns the first task in the map's order.
// When several tasks match, the map's order decides which one is returned.
AgentTask *ai_find_task(AiPlayer *ai, int32_t type, uint32_t subtype, uint64_t target_id, uint32_t mask) {
    if (!ai || !ai->tasks) return nullptr;
    HashMapIter<AgentTask> iter;
    hash_map_iter_init(&iter, ai->tasks);
    AgentTask *task = nullptr;
    while (hash_map_iter_next(&iter, nullptr, &task)) {
        if (!task) continue;
        if ((mask & AI_MATCH_TYPE) && task->type != uint32_t(type)) continue;
        if ((mask & AI_MATCH_SUBTYPE) && task->subtype != subtype) continue;
        if ((mask & AI_MATCH_TARGET) && task->target_id != target_id) continue;
        if ((mask & AI_MATCH_SCAN) && !(task->flags & TASK_SECTOR_SCAN)) continue;
        return task;
    }
    return nullptr;
}

// Id 0 never names a task.
AgentTask *ai_get_task(AiPlayer *ai, uint64_t task_id) {
    if (!ai || !ai->tasks || task_id == 0) return nullptr;
    return hash_map_get(ai->tasks, &task_id);
}

int32_t ai_task_count(const AiPlayer *ai) { return ai && ai->tasks ? hash_map_count(ai->tasks) : 0; }

// ---- The AI's words in a ship ----

namespace {

// Byte offsets in the ship's scratch: the searches' previous task id, the move target, the
// previous combat task id, each a native u64.
size_t scratch_offset(AiShipWord word) {
    // Every word not named here, including the previous combat task id, maps to offset 16.
    switch (word) {
    case AI_SHIP_PREVIOUS_TASK: return 0;
    case AI_SHIP_MOVE_TARGET: return 8;
    default: return 16;
    }
}

}  // namespace

// Words below SHIP_AI_TASKS are the ship's task id slots; higher words live in the scratch bytes.
// A non-ship object or an out-of-range word reads as 0.
uint64_t ai_ship_word(const GameObject *obj, AiShipWord word) {
    const Ship *ship = ship_of(obj);
    if (!ship || word < 0 || word >= AI_SHIP_WORDS) return 0;
    if (word < SHIP_AI_TASKS) return ship->ai_task_ids[word];
    uint64_t value = 0;
    // memcpy reads the u64 without needing the scratch offset to be aligned for it.
    std::memcpy(&value, ship->ai_scratch + scratch_offset(word), sizeof value);
    return value;
}

// Mirrors ai_ship_word. Writes to a non-ship object or an out-of-range word are ignored.
void ai_ship_set_word(GameObject *obj, AiShipWord word, uint64_t value) {
    Ship *ship = ship_of(obj);
    if (!ship || word < 0 || word >= AI_SHIP_WORDS) return;
    if (word < SHIP_AI_TASKS) ship->ai_task_ids[word] = value;
    else std::memcpy(ship->ai_scratch + scratch_offset(word), &value, sizeof value);
}

// ---- The model's view ----

namespace {

// Only the galaxy and commander roles use the record. The preset roles ignore it and take fixed
// figures: the ark commander gets preset 2, the sol commander preset 1, and the sol galaxy player
// the defaults. An unknown role yields null.
AiPlayer *create_state(int32_t role, const PlayerRecord *record) {
    AiPlayer *ai = nullptr;
    switch (role) {
    case AI_STATE_GALAXY: return ai_player_create_from_template(record);
    case AI_STATE_COMMANDER: return ai_player_create_commander_from_template(record);
    case AI_STATE_ARK_COMMANDER:
        if ((ai = ai_player_create_commander())) ai_commander_preset_2(ai);
        return ai;
    case AI_STATE_SOL_COMMANDER:
        if ((ai = ai_player_create_commander())) ai_commander_preset_1(ai);
        return ai;
    case AI_STATE_SOL_GALAXY:
        if ((ai = ai_player_create())) ai_player_set_defaults(ai);
        return ai;
    default: return nullptr;
    }
}

}  // namespace

// The game reaches the AI player only through these entries, so a renamed or re-signatured
// function has to be updated here as well.
PlayerAiHooks ai_player_hooks() {
    return PlayerAiHooks{
        .create = create_state,
        .galaxy_command = ai_galaxy_command,
        .free = ai_player_free,
        .save = ai_player_save,
        .load = ai_player_load,
        .relink = ai_relink_tasks,
        .prune = ai_prune_tasks,
        .stop = ai_player_stop,
        .clear_tasks = ai_player_clear_tasks,
        .accepts_encounter = ai_accept_encounter,
    };
}

// Planning and acting for single ships are the only world hooks the AI provides.
WorldHooks ai_world_hooks() { return WorldHooks{.ai_plan_ship = ai_plan_ship, .ai_act_ship = ai_act_ship}; }
