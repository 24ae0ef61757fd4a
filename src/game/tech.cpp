// Technology table: the entry reader, the table and its accessors, description texts.
#include "game/tech.h"

#include <cstdio>
#include <new>
#include "platform/buffer.h"
#include "world/object.h"
#include "platform/log.h"
#include "platform/store.h"

namespace {

// Filled by tech_load in file order, so a slot's index is the entry's position in the file rather
// than its number field. Slots after a failed entry stay null.
TechInfo *g_techs[TECH_COUNT] = {};

struct BonusInfo {
    const char *name;
    int32_t     icon;
};

// Indexed by bonus category. The two category accessors give "" and 0 for a category outside the
// table.
const BonusInfo BONUSES[TECH_BONUS_COUNT] = {{"Resource Gathering", 50}, {"Research", 124}, {"Crew Generation", 78}};

// Each effect is three i32 words (kind, value, value2), so the count is checked against 12 bytes
// per effect before the vector grows. A count the remaining bytes cannot hold fails with
// RES_SHORT_BUFFER and nothing is allocated. A failure partway leaves the vector at full size, and
// the caller then frees the whole tech.
Result read_effects(Buffer *buf, TechInfo *tech) {
    int32_t count = 0;
    if (Result r = buffer_read_count(buf, 12, &count); r != RES_OK) return r;
    try {
        tech->effects.resize(size_t(count));
    } catch (const std::bad_alloc &) {
        return RES_NO_MEMORY;
    }
    for (TechEffect &effect : tech->effects) {
        Result r = buffer_read_i32(buf, &effect.kind);
        if (r == RES_OK) r = buffer_read_i32(buf, &effect.value);
        if (r == RES_OK) r = buffer_read_i32(buf, &effect.value2);
        if (r != RES_OK) return r;
    }
    return RES_OK;
}

// Works like read_effects, with one i32 word per prerequisite.
Result read_prerequisites(Buffer *buf, TechInfo *tech) {
    int32_t count = 0;
    if (Result r = buffer_read_count(buf, 4, &count); r != RES_OK) return r;
    try {
        tech->prerequisites.resize(size_t(count));
    } catch (const std::bad_alloc &) {
        return RES_NO_MEMORY;
    }
    for (int32_t &prerequisite : tech->prerequisites)
        if (Result r = buffer_read_i32(buf, &prerequisite); r != RES_OK) return r;
    return RES_OK;
}

// The description a granted item carries, by effect kind; RES_OUT_OF_RANGE for kinds without one.
Result read_effect_desc(const TechEffect &effect, std::string *field) {
    const char *format = nullptr;
    switch (effect.kind) {
    case TECH_EFFECT_SYSTEM: format = "system/%.3i/dat/desc.txt"; break;
    case TECH_EFFECT_HULL: format = "ship/%.3i/dat/desc.txt"; break;
    case TECH_EFFECT_FACILITY: format = "site/%.3i/dat/desc.txt"; break;
    default: return RES_OUT_OF_RANGE;
    }
    char path[64];
    // %.3i pads to at least three digits, so a hull effect with value 7 reads
    // ship/007/dat/desc.txt.
    std::snprintf(path, sizeof path, format, int(effect.value));
    return store_read_text(path, field);
}

}  // namespace

TechInfo *tech_create() { return new (std::nothrow) TechInfo(); }

void tech_free(TechInfo *tech) { delete tech; }

// Each slot is nulled after it is freed, so tech_get returns null until the next load.
void tech_free_all() {
    for (TechInfo *&tech : g_techs) {
        tech_free(tech);
        tech = nullptr;
    }
}

// Reads in wire order: number, name (refused with RES_MALFORMED past OBJECT_TEXT_MAX_BYTES),
// effects, prerequisites, then the five words. After the first failure every later read is passed
// over. On failure *out is untouched and the partial entry is freed. A null out reads the entry
// and frees it, which moves the cursor past it.
Result tech_read(TechInfo **out, Buffer *buf) {
    TechInfo *tech = tech_create();
    if (!tech) return RES_NO_MEMORY;
    Result r = buffer_read_i32(buf, &tech->number);
    // A technology's name is a line of its parameter file, as short as an object's.
    if (r == RES_OK)
        r = buffer_read_rows(buf, {"Technology", uint64_t(tech->number)},
                             {{"name", &tech->name, OBJECT_TEXT_MAX_BYTES, BUFFER_REFUSE}});
    if (r == RES_OK) r = read_effects(buf, tech);
    if (r == RES_OK) r = read_prerequisites(buf, tech);
    for (int32_t *word : {&tech->cost, &tech->credits, &tech->icon, &tech->starting_level, &tech->sol_level})
        if (r == RES_OK) r = buffer_read_i32(buf, word);
    if (r != RES_OK || !out) {
        tech_free(tech);
        return r;
    }
    *out = tech;
    return RES_OK;
}

// The old table is dropped before reading, so after a failure only the entries before the bad one
// remain. A file with fewer than TECH_COUNT entries ends in a failed read, which is logged with
// the failing index.
Result tech_load() {
    tech_free_all();
    Buffer *file = nullptr;
    if (Result r = store_read_file(TECH_PARAMS_PATH, 1, &file); r != RES_OK) {
        log_write(LOG_GAME, LOG_ERROR, "Failed to read \"%s\" (%i)", TECH_PARAMS_PATH, int(r));
        return r;
    }
    Result r = RES_OK;
    int loaded = 0;
    while (loaded < TECH_COUNT && (r = tech_read(&g_techs[loaded], file)) == RES_OK) ++loaded;
    buffer_free(file);
    if (r != RES_OK)
        log_write(LOG_GAME, LOG_ERROR, "Technology %i in \"%s\" unreadable (%i)", loaded, TECH_PARAMS_PATH, int(r));
    return r;
}

TechInfo *tech_get(int n) { return n >= 0 && n < TECH_COUNT ? g_techs[n] : nullptr; }

const char *tech_name(int n) {
    const TechInfo *tech = tech_get(n);
    return tech ? tech->name.c_str() : nullptr;
}

int32_t tech_icon(int n) {
    const TechInfo *tech = tech_get(n);
    return tech ? tech->icon : 0;
}

float tech_points_display(int32_t points) { return float(points / TECH_POINTS_PER_UNIT); }

const char *tech_bonus_category_name(int category) {
    return category >= 0 && category < TECH_BONUS_COUNT ? BONUSES[category].name : "";
}

int32_t tech_bonus_category_icon(int category) {
    return category >= 0 && category < TECH_BONUS_COUNT ? BONUSES[category].icon : 0;
}

// The technology's own text is tried first. If it fails, each non-bonus effect is tried in order
// and the first item text that reads wins; for example, effects {bonus, hull 12} try
// ship/012/dat/desc.txt. Otherwise the result is the last error from an effect with a description
// kind, or the technology file's error.
Result tech_load_desc(int n, std::string *field) {
    const TechInfo *tech = tech_get(n);
    if (!tech) return RES_OUT_OF_RANGE;
    char path[32];
    std::snprintf(path, sizeof path, "tech/%.3i/desc.txt", n);
    Result r = store_read_text(path, field);
    if (r == RES_OK) return r;
    for (const TechEffect &effect : tech->effects) {
        if (effect.kind == TECH_EFFECT_BONUS) continue;
        // Kinds without a description give RES_OUT_OF_RANGE and do not replace the earlier error.
        if (Result e = read_effect_desc(effect, field); e != RES_OUT_OF_RANGE) r = e;
        if (r == RES_OK) break;
    }
    return r;
}

Result tech_load_bonus_text(int category, std::string *field) {
    char path[32];
    std::snprintf(path, sizeof path, "tech/bonus/%.3i.txt", category);
    return store_read_text(path, field);
}
