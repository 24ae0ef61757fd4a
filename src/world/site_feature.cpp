// Site features: the seven templates, the feature record and its save form, placement and
// gathering, the ARK defenders, texts and the figures per day. The surface grids are in
// site_grid.cpp.
#include "world/site_feature.h"

#include <algorithm>
#include <mutex>
#include <new>
#include "game/alert.h"
#include "game/encounter.h"
#include "game/encounter_setup.h"
#include "game/game.h"
#include "game/officer.h"
#include "game/player.h"
#include "platform/buffer.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/saturate.h"
#include "platform/sound.h"
#include "platform/store.h"
#include "platform/str.h"
#include "systems/system.h"
#include "world/factory.h"
#include "world/object_map.h"
#include "world/sector.h"
#include "world/ship.h"
#include "world/site.h"
#include "world/site_internal.h"

namespace {

// Guards the seven templates and the loaded flag; load and free take the lock, and the flag turns
// a second load into a no-op until the templates are freed.
struct FeatureTable {
    std::mutex  lock;
    bool        loaded = false;
    SiteFeature templates[FEATURE_TEMPLATE_COUNT];
};

// Function-local static, built on the first call, so every caller shares the same table.
FeatureTable &table() {
    static FeatureTable t;
    return t;
}

// Each template record is two u32 fields, five i32 fields, then three i32 fields per strength
// level; each read runs only while the previous one succeeded, so the first failure stops the rest
// and is returned.
Result read_record(Buffer *buf, SiteFeature *f) {
    uint32_t kind = 0, doubles = 0;
    Result r = buffer_read_u32(buf, &kind);
    if (r == RES_OK) r = buffer_read_u32(buf, &doubles);
    f->kind = int32_t(kind);
    f->doubles_resources = int32_t(doubles);
    for (int32_t *v : {&f->spare_value, &f->bag_count, &f->site_mask, &f->bonus_min, &f->bonus_max})
        if (r == RES_OK) r = buffer_read_i32(buf, v);
    for (int32_t level = 0; r == RES_OK && level < FEATURE_LEVEL_COUNT; ++level) {
        for (int32_t *v : {&f->defence_kind_by_level[level], &f->defenders_min_by_level[level],
                           &f->defenders_max_by_level[level]})
            if (r == RES_OK) r = buffer_read_i32(buf, v);
    }
    return r;
}

}  // namespace

// ---- Templates ----

Result feature_read_params(Buffer *buf, SiteFeature out[FEATURE_TEMPLATE_COUNT]) {
    // Fills a local array first and copies it to `out` only after all seven records are read, so a
    // short or failing buffer leaves `out` as it was.
    SiteFeature read[FEATURE_TEMPLATE_COUNT];
    for (SiteFeature &f : read)
        if (Result r = read_record(buf, &f); r != RES_OK) return r;
    for (int32_t i = 0; i < FEATURE_TEMPLATE_COUNT; ++i) out[i] = read[i];
    return RES_OK;
}

Result feature_params_load() {
    FeatureTable &t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.loaded) return RES_OK;
    Buffer *file = nullptr;
    // The buffer is freed whether or not parsing succeeds.
    Result r = store_read_file(FEATURE_PARAMS_PATH, 1, &file);
    if (r == RES_OK) {
        r = feature_read_params(file, t.templates);
        buffer_free(file);
    }
    // On failure `loaded` stays false, so a later call tries the file again.
    if (r != RES_OK) {
        log_write(LOG_RES, LOG_ERROR, "Site features - params load \"%s\" failed with rval %i", FEATURE_PARAMS_PATH,
                  int(r));
        return r;
    }
    t.loaded = true;
    return RES_OK;
}

// Resets each template to its defaults and clears the flag, so feature_template returns null until
// the next load.
void feature_templates_free() {
    FeatureTable &t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    for (SiteFeature &f : t.templates) f = SiteFeature{};
    t.loaded = false;
}

// Null both before a load and for a kind outside 0..6, so callers can use one check for both
// cases.
const SiteFeature *feature_template(int32_t kind) {
    FeatureTable &t = table();
    if (!t.loaded || kind < 0 || kind >= FEATURE_TEMPLATE_COUNT) return nullptr;
    return &t.templates[kind];
}

int32_t feature_badge_image(int32_t kind) {
    static constexpr int32_t BADGES[FEATURE_TEMPLATE_COUNT] = {50, 114, 99, 78, 124, 76, 181};
    return kind >= 0 && kind < FEATURE_TEMPLATE_COUNT ? BADGES[kind] : 0;
}

// ---- Record ----

// Defenders of a feature read while no templates are loaded (tools, tests): a muster of ships
// larger than any template gives.
constexpr int32_t FEATURE_DEFENDERS_MAX = 100;

// The field order must match feature_read exactly: kind, doubles flag, spare value, mask, grid x
// and y, bonus, defence kind, defenders, defenders lost, both weapons, seed, owner. Template-only
// fields such as the bonus range and per-level arrays are not written.
Result feature_write(const SiteFeature *f, Buffer *buf) {
    Result r = buffer_write_u32(buf, uint32_t(f->kind));
    if (r == RES_OK) r = buffer_write_u32(buf, uint32_t(f->doubles_resources));
    if (r == RES_OK) r = buffer_write_u32(buf, uint32_t(f->spare_value));
    if (r == RES_OK) r = buffer_write_i32(buf, f->site_mask);
    for (int32_t v : {f->grid_x, f->grid_y, f->bonus, f->defence_kind, f->defenders, f->defenders_lost, f->weapon_a,
                      f->weapon_b})
        if (r == RES_OK) r = buffer_write_u32(buf, uint32_t(v));
    if (r == RES_OK) r = buffer_write_u32(buf, f->seed);
    if (r == RES_OK) r = buffer_write_u64(buf, f->owner_id);
    return r;
}

Result feature_read(SiteFeature *f, Buffer *buf) {
    SiteFeature read;
    const BufferRecord record{"Site feature"};
    int32_t doubles = 0;
    // A kind outside 0..6 refuses the whole record, because the kind picks the template used for
    // the range checks below.
    Result r = buffer_read_rows(buf, record, {{"kind", &read.kind, 0, FEATURE_TEMPLATE_COUNT - 1, BUFFER_REFUSE}});
    if (r == RES_OK) r = buffer_read_i32(buf, &doubles);
    // Any nonzero stored flag reads back as 1; for example, 7 becomes 1.
    read.doubles_resources = doubles != 0 ? 1 : 0;
    if (r == RES_OK) r = buffer_read_i32(buf, &read.spare_value);
    if (r == RES_OK) r = buffer_read_i32(buf, &read.site_mask);
    // The mark's place on the grid is held to its site's grid by the site's reader.
    for (int32_t *v : {&read.grid_x, &read.grid_y, &read.bonus})
        if (r == RES_OK) r = buffer_read_i32(buf, v);
    if (r == RES_OK)
        r = buffer_read_rows(buf, record,
                             {{"defence", &read.defence_kind, FEATURE_DEFENCE_NONE, FEATURE_DEFENCE_ARMED, BUFFER_REFUSE}});
    for (int32_t *v : {&read.defenders, &read.defenders_lost})
        if (r == RES_OK) r = buffer_read_i32(buf, v);
    // The defenders' weapons are system types drawn from a weight table.
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"first weapon", &read.weapon_a, 0, RNG_WEIGHT_COUNT - 1, BUFFER_REFUSE},
                                           {"second weapon", &read.weapon_b, 0, RNG_WEIGHT_COUNT - 1, BUFFER_REFUSE}});
    if (r == RES_OK) r = buffer_read_u32(buf, &read.seed);
    if (r == RES_OK) r = buffer_read_u64(buf, &read.owner_id);
    if (r != RES_OK) return r;
    // The bonus and the defenders were drawn from the kind's template ranges; the defenders muster
    // that many ships, so a count beyond the template's largest is no figure of play.
    int32_t bonus_lo = INT32_MIN, bonus_hi = INT32_MAX, most = FEATURE_DEFENDERS_MAX;
    // With templates loaded, the bonus is bounded by the template's range, with the upper bound
    // never below bonus_min. The defender bound is the largest min or max over all levels; for
    // example, level maxes 3, 5 and 8 give 8. Without templates, the bonus is unbounded and
    // defenders are capped at FEATURE_DEFENDERS_MAX.
    if (const SiteFeature *tmpl = feature_template(read.kind)) {
        bonus_lo = tmpl->bonus_min;
        bonus_hi = std::max(tmpl->bonus_min, tmpl->bonus_max);
        most = 0;
        for (int32_t level = 0; level < FEATURE_LEVEL_COUNT; ++level)
            most = std::max({most, tmpl->defenders_min_by_level[level], tmpl->defenders_max_by_level[level]});
    }
    // A null buffer means these rows check values that have already been read rather than reading
    // new ones.
    r = buffer_read_rows(nullptr, record, {{"bonus", &read.bonus, bonus_lo, bonus_hi, BUFFER_HOLD},
                                           {"defenders", &read.defenders, 0, most, BUFFER_HOLD}});
    // Checked after the defenders are held, so the lost count is bounded by the held defender
    // count, not by the raw stored one.
    if (r == RES_OK) r = buffer_read_rows(nullptr, record, {{"defenders lost", &read.defenders_lost, 0, read.defenders, BUFFER_HOLD}});
    // Only a fully read and checked record is copied out; on any failure `*f` is left untouched.
    if (r != RES_OK) return r;
    *f = read;
    return RES_OK;
}

// Nulls the pointer after deleting, so later `site->feature` checks see no feature.
void site_free_feature(Site *site) {
    delete site->feature;
    site->feature = nullptr;
}

// ---- Queries ----

void site_get_frame_extent(const Site *site, int32_t *out_w, int32_t *out_h) {
    int32_t w = 0, h = 0;
    const SiteParams &p = site->params;
    // Only the entries that name frames the site has: the count comes from the parameter file.
    const int64_t first = p.frame_range_first;
    // Skips range entries whose frame index would be negative. For example, first = -2 starts at i
    // = 2, which is frame 0.
    const int64_t from = std::max<int64_t>(0, -first);
    // Stops at the range count or at the last frame the site has. For example, first = 1, count 5
    // and 4 frames give i = 0..2, which are frames 1..3.
    const int64_t to = std::min<int64_t>(p.frame_range_count, int64_t(site->frame_count) - first);
    for (int64_t i = from; i < to && site->frame_w && site->frame_h; ++i) {
        const int32_t frame = int32_t(first + i);
        int64_t fw = site->frame_w[frame], fh = site->frame_h[frame];
        // The offsets are indexed by the range position i, not by the frame number.
        if (p.range_offset_x && p.range_offset_y) {
            fw += p.range_offset_x[i];
            fh += p.range_offset_y[i];
        }
        // Sums are done in 64 bits and then saturated, so a large offset cannot wrap the size
        // around.
        w = std::max(w, saturate_i32(fw));
        h = std::max(h, saturate_i32(fh));
    }
    if (out_w) *out_w = w;
    if (out_h) *out_h = h;
}

// ---- Placement ----

namespace {

// Also the position returned when the grid is too small for a random draw.
constexpr int32_t GRID_MARGIN = 10;          // a feature lies at least this far inside the grid

// The body templates a feature's site mask can name, by mask bit.
constexpr struct {
    int32_t site_template;
    int32_t mask_bit;
} MASK_BITS[] = {{11, FEATURE_MASK_T11}, {12, FEATURE_MASK_T12}, {6, FEATURE_MASK_T6},
                 {9, FEATURE_MASK_T9},   {10, FEATURE_MASK_T10}};

// The two weapons defenders carry are drawn from these weights over the system types.
constexpr int32_t DEFENDER_WEAPON_WEIGHTS[][2] = {{24, 30}, {25, 10}, {26, 25}, {27, 10}};

// Draws from [10, extent - 20]. For example, extent 50 gives range 31, so positions 10..40; any
// extent of 21 or less gives 10.
int32_t grid_position(int32_t extent) {
    const int32_t range = extent - 19;
    if (range <= 1) return GRID_MARGIN;
    return GRID_MARGIN + int32_t(random_magnitude(random_u32()) % uint32_t(range));
}

// A weighted draw over the system types; the drawn type's weight becomes 0. 0 when nothing is left.
int32_t draw_weapon(int32_t weights[RNG_WEIGHT_COUNT]) {
    int32_t total = 0;
    for (int32_t i = 0; i < RNG_WEIGHT_COUNT; ++i) total += weights[i];
    // With no weight left, the result is type 0.
    if (total <= 0) return 0;
    const int type = random_weighted_index(weights, RNG_WEIGHT_COUNT, total);
    // Zeroing the drawn weight keeps the second draw from repeating the first. With the defender
    // table, the first draw picks among 24..27 with a total weight of 75, and the second draw
    // picks among the remaining three types.
    weights[type] = 0;
    return type;
}

// False when there is no game or no UI player, so a player id of 0 never counts as the UI player.
bool is_ui_player(uint64_t player_id) {
    const Game *game = game_get();
    return game && game->ui_player_id != 0 && player_id == game->ui_player_id;
}

const char *feature_name_of(const GameObject *obj) { return obj ? object_get_name(const_cast<GameObject *>(obj)) : ""; }

// The sector of the player's starbases nearest to (x, y); the first found wins ties.
Sector *nearest_starbase_sector(uint64_t player_id, int32_t x, int32_t y) {
    // Null when there is no game or galaxy map, or when the player has no live starbase sector.
    const Game *game = game_get();
    if (!game || !game->galaxy_map) return nullptr;
    Sector *best = nullptr;
    int64_t best_d = 0;
    for (GameObject *obj : game->galaxy_map->objects.items) {
        // The object list ends at its first null entry.
        if (!obj) break;
        Sector *s = sector_of(obj);
        if (!s || (s->flags & OBJ_DEAD) || !sector_has_starbase_of(s, player_id)) continue;
        // Uses the squared distance from the sector's centre; no square root is needed just to
        // compare.
        const int64_t dx = s->x + s->w / 2 - x, dy = s->y + s->h / 2 - y;
        const int64_t d = dx * dx + dy * dy;
        // The strict comparison keeps the earlier sector on an equal distance.
        if (!best || d < best_d) best = s, best_d = d;
    }
    return best;
}

// `player` may be null (site_gather_feature only logs it). The alert and sound still depend only
// on the sector and the player id.
void gather_credits(Site *site, Player *player, uint64_t player_id, Sector *sector) {
    const int32_t bonus = site->feature->bonus;
    if (player) {
        player_add_resources(player, bonus);   // the credits count as earned
        // Only a positive bonus adds to the mined counter; a zero or negative bonus still goes
        // through player_add_resources.
        if (bonus > 0) player->game_counters[COUNTER_RESOURCES_MINED] += bonus;
    }
    if (sector)
        game_add_alert(game_get(), alert_post_resources_gathered(player_id, sector->id, site->id,
                                                                 "%s %s - Gathered $%i in resources",
                                                                 feature_name_of(sector),
                                                                 roman_numeral(site->label_number), int(bonus)));
    if (is_ui_player(player_id)) sound_play(SOUND_GATHERED);
}

// Without a sector or a reachable starbase, nothing is credited, but the caller still consumes the
// feature.
void rescue_crew(Site *site, Player *player, uint64_t player_id, Sector *sector) {
    if (!sector) return;
    const int32_t crew = site->feature->bonus;
    // Searches from the centre of the feature's sector.
    Sector *home = nearest_starbase_sector(player_id, sector->x + sector->w / 2, sector->y + sector->h / 2);
    Site *base = home ? sector_find_site_of_kind(home, SITE_STARBASE) : nullptr;
    if (!base) return;   // nobody to take them: they are lost with the feature
    site_add_crew(base, crew);
    if (player) {
        player->crew_trained += crew;
        player->game_counters[COUNTER_CREW_RECRUITED] += crew;
        player_update_totals(player);
    }
    game_add_alert(game_get(), alert_post_crew_rescued(player_id, sector->id, site->id,
                                                       "%s %s - %i crew rescued and sent to Starbase %s",
                                                       feature_name_of(sector), roman_numeral(site->label_number),
                                                       int(crew), feature_name_of(home)));
    if (is_ui_player(player_id)) sound_play(SOUND_RESCUED);
}

}  // namespace

// True only when the site's template is labelled, the templates are loaded, its subtype appears in
// MASK_BITS, and the matching bit is set in the kind's site_mask.
bool site_feature_flag_test(const Site *site, int32_t kind) {
    if (kind < 0 || kind >= FEATURE_TEMPLATE_COUNT) return false;
    if (!(site->params.template_flags & SITE_TF_LABELLED)) return false;
    const SiteFeature *tmpl = feature_template(kind);
    if (!tmpl) return false;
    // For example, subtype 6 maps to bit 4; a site_mask of 5 (bits 1 and 4) gives true. Subtypes
    // not in the table give false.
    for (const auto &entry : MASK_BITS)
        if (entry.site_template == site->subtype) return (tmpl->site_mask & entry.mask_bit) != 0;
    return false;
}

// Copies the kind's template, then draws this feature's own position, bonus, defenders, weapons
// and seed. An existing record is reused and overwritten.
void site_generate_features(Site *site, int32_t kind) {
    const SiteFeature *tmpl = feature_template(kind);
    if (!tmpl) return;
    if (!site->feature) {
        site->feature = new (std::nothrow) SiteFeature();
        if (!site->feature) return;
    }
    SiteFeature *f = site->feature;
    *f = *tmpl;
    f->defence_kind = 0;
    f->grid_x = grid_position(site->params.grid_width);
    f->grid_y = grid_position(site->params.grid_height);
    f->bonus = random_range(f->bonus_min, f->bonus_max);
    // The SITE_RESOURCES_DOUBLED state bit makes the doubling happen once per site, even if
    // features are generated again.
    if (f->doubles_resources == 1 && !(site->state & SITE_RESOURCES_DOUBLED)) {
        site->state |= SITE_RESOURCES_DOUBLED;
        site->resources_max *= 2;
        site->resources_left *= 2;
    }
    const Game *game = game_get();
    // The ARK strength is clamped to 0..2; for example, 5 gives level 2, and no game gives level
    // 0.
    const int32_t level = std::clamp(game ? game->setup.ark_strength : 0, 0, FEATURE_LEVEL_COUNT - 1);
    f->defence_kind = f->defence_kind_by_level[level];
    // The count is drawn from the chosen level's min..max; defenders_lost starts over at 0.
    f->defenders = random_range(f->defenders_min_by_level[level], f->defenders_max_by_level[level]);
    f->defenders_lost = 0;
    int32_t weights[RNG_WEIGHT_COUNT] = {};
    for (const auto &w : DEFENDER_WEAPON_WEIGHTS) weights[w[0]] = w[1];
    f->weapon_a = draw_weapon(weights);
    f->weapon_b = draw_weapon(weights);
    // The seed is drawn last; the ARK name and the mustered defenders are derived from it.
    f->seed = random_u32();
}

// Null when creation fails or any item cannot be made; a partly filled bag is freed with its
// items. With no templates loaded, the bag is empty.
ShuffleBag<int32_t> *site_random_features() {
    ShuffleBag<int32_t> *bag = shuffle_create<int32_t>();
    if (!bag) return nullptr;
    // The bag owns each heap int and deletes it through this function.
    shuffle_set_free_fn(bag, [](int32_t *v) { delete v; });
    for (int32_t kind = 0; kind < FEATURE_TEMPLATE_COUNT; ++kind) {
        const SiteFeature *tmpl = feature_template(kind);
        for (int32_t n = 0; tmpl && n < tmpl->bag_count; ++n) {
            int32_t *item = new (std::nothrow) int32_t(kind);
            if (!item || list_append(&bag->items, item) < 0) {
                delete item;
                shuffle_free(bag);
                return nullptr;
            }
        }
    }
    // Reset after filling so the items are ready for drawing.
    shuffle_reset(bag);
    return bag;
}

// Any defence kind except FEATURE_DEFENCE_NONE counts as a defence.
bool site_has_defence(const Site *site) { return site->feature && site->feature->defence_kind >= 0; }

// The name depends only on the feature's seed, so it stays the same across calls and reloads.
// Every site without a feature gets the same name.
void feature_ark_name(const Site *site, std::string *out) {
    Rng rng;
    rng_seed(&rng, site->feature ? site->feature->seed : 0);
    // Gives 2..9999, and %.4i pads to four digits; for example, 37 gives "ARK-0037".
    const int32_t number = int32_t(random_magnitude(rng_next(&rng)) % 9998u) + 2;
    *out = str_format("ARK-%.4i", int(number));
}

// ---- ARK defenders ----

namespace {

// Into the list by display name: before the first ship whose name is not below its own.
void insert_by_name(List<GameObject> *out, Ship *ship) {
    // A linear scan for the insertion point. A ship is placed before any existing ship with the
    // same name.
    int32_t at = 0;
    while (at < list_count(out) && std::string_view(object_get_name(list_get(out, at))) < ship->ship_name) ++at;
    // The list takes its own reference to each ship it holds.
    object_add_ref(ship);
    out->items.insert(out->items.begin() + at, ship);
}

}  // namespace

// Seeding the encounter with the feature's seed and using its rng for the muster makes the same
// feature produce the same ships.
void feature_create_ark_defenses(Site *site, List<GameObject> *out) {
    const SiteFeature *f = site->feature;
    if (!f || f->defence_kind < 0) return;
    // A short-lived battle mustered by the encounter set-ups, its generator seeded from the feature:
    // the same site always musters the same ships.
    Encounter *enc = encounter_create();
    if (!enc) return;
    encounter_retain(enc);
    enc->name = "ARK Defenses";
    enc->has_text = true;
    feature_ark_name(site, &enc->text);
    encounter_seed_random(enc, f->seed);
    // The count mustered is never below 2 for armed defences or 1 for the others. For example, 5
    // defenders with 5 lost still musters 2 armed ships.
    const int32_t left = f->defenders - f->defenders_lost;
    if (f->defence_kind == FEATURE_DEFENCE_ARMED)
        encounter_add_ark_defenders_armed(enc, {}, std::max(2, left), f->weapon_a, enc->rng);
    else
        encounter_add_ark_defenders(enc, {}, std::max(1, left), f->weapon_a, f->weapon_b, enc->rng);
    // The encounter's object list ends at its first null entry; objects that are not ships are
    // skipped.
    for (GameObject *obj : enc->objects->items) {
        if (!obj) break;
        if (Ship *ship = ship_of(obj)) insert_by_name(out, ship);
    }
    // The list keeps the ships: the battle lets go of them without the end of a battle's own ships.
    list_clear(enc->objects);
    // Released after its objects are cleared, balancing the retain above.
    encounter_release(enc);
}

// ---- Gathering and deactivation ----

void site_gather_feature(Site *site, uint64_t player_id) {
    // Only kinds 0 and 2 can be gathered; any other feature is left in place.
    SiteFeature *f = site->feature;
    if (!f || (f->kind != FEATURE_RESOURCES && f->kind != FEATURE_SURVIVORS)) return;
    Player *player = game_find_player(game_get(), player_id);
    if (!player)
        log_write(LOG_GAME, LOG_WARN, "Site #%llu \"%s\" - Failed to find player #%llu for feature resource gather",
                  (unsigned long long)site->id, site->name.c_str(), (unsigned long long)player_id);
    Sector *sector = site_find_sector(site);
    if (f->kind == FEATURE_RESOURCES) gather_credits(site, player, player_id, sector);
    else rescue_crew(site, player, player_id, sector);
    // Records where and what was gathered before the record is freed, since the feature is gone
    // after this call.
    site->gather_a = f->grid_x;
    site->gather_b = f->grid_y;
    site->gather_state = f->kind;
    // The feature is consumed even when the player was missing or the crew found no starbase.
    site_free_feature(site);
}

// Has an effect only on harvesters; other subtypes are ignored.
void site_set_deactivated(Site *site, int on) {
    if (site->subtype != SITE_HARVESTER) return;
    if (on) {
        site->state |= SITE_DEACTIVATED;
    } else {
        site->state &= ~SITE_DEACTIVATED;
        // The idle animation and plume are restored only for the UI player's own harvesters; the
        // state bit is cleared for every owner.
        if (is_ui_player(site->owner_id)) {
            object_set_animation(site, site->params.idle_animation, -1);
            if (Site *target = site_find_in_sector(site, site->harvest_target_id)) site_start_plume(site, target);
        }
    }
    // The owner's totals are updated on both switching on and switching off.
    if (Player *owner = object_get_owner(site)) player_update_totals(owner);
}

// ---- Texts ----

Result feature_load_description(int32_t kind, int variant_flag, std::string *out) {
    // The home colony has two texts chosen by the flag; for example, kind 6 gives "006a.txt" or
    // "006b.txt", while kind 2 gives "002.txt".
    const std::string path = kind == FEATURE_HOME_COLONY
                                 ? str_format("site/feature/desc/%.3i%s.txt", int(kind), variant_flag ? "a" : "b")
                                 : str_format("site/feature/desc/%.3i.txt", int(kind));
    return store_read_text(path.c_str(), out);
}

Result feature_load_gather_description(int32_t kind, std::string *out) {
    return store_read_text(str_format("site/feature/gatherdesc/%.3i.txt", int(kind)).c_str(), out);
}

// ---- Figures per day ----

double site_research_per_day(Site *site) { return site_research_rate(site) / 400.0; }

// Zero for a non-resource template, a divisor below 1, or a site short of crew.
double site_harvest_value(const Site *site) {
    if (!(site->params.template_flags & SITE_TF_RESOURCE) || site->harvest_divisor < 1 ||
        (site->state & SITE_CREW_SHORT))
        return 0.0;
    // For example, divisor 4 gives 2.5.
    double value = 10.0 / site->harvest_divisor;
    // A rich body adds its bonus as a percent; for example, bonus 20 turns 2.5 into 2.5 × 120 /
    // 100 = 3.0.
    if (site->feature && site->feature->kind == FEATURE_RICH_BODY) value = value * (site->feature->bonus + 100) / 100;
    return value;
}

// Zero for a site that is not a harvester, a deactivated harvester, or a missing or non-resource
// target.
double site_harvest_per_day(Site *site) {
    if (site->subtype != SITE_HARVESTER || (site->state & SITE_DEACTIVATED)) return 0.0;
    const Site *target = site_find_in_sector(site, site->harvest_target_id);
    if (!target || !(target->params.template_flags & SITE_TF_RESOURCE) || target->harvest_divisor < 1) return 0.0;
    // The harvest amount is divided by the target's divisor, not the harvester's own.
    return double(site_harvest_amount(site)) / target->harvest_divisor;
}

// Null on allocation failure. The list borrows the officers, so the caller frees only the list.
List<Officer> *site_officers_by_name(const Site *site) {
    List<Officer> *list = new (std::nothrow) List<Officer>();
    if (!list) return nullptr;
    for (Officer *officer : site->officers.items) {
        if (!officer) break;
        // An insertion sort that stops at the site's first null officer; an officer with an equal
        // name goes before those already in the list.
        int32_t at = 0;
        while (at < list_count(list) && list_get(list, at)->name.compare(officer->name) < 0) ++at;
        list->items.insert(list->items.begin() + at, officer);
    }
    return list;
}
