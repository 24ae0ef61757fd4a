// Sites: the kind record and its operations, the save record with its link step, the snapshot copy
// and the harvester's move animation (the template parameter file and the load groups are in
// site_params.cpp).
#include "world/site.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <memory>
#include "game/game.h"
#include "game/officer.h"
#include "game/player.h"
#include "platform/buffer.h"
#include "platform/calendar.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/saturate.h"
#include "platform/sprite.h"
#include "platform/store.h"
#include "platform/str.h"
#include "effects/effect_bubble.h"
#include "effects/effect_glow.h"
#include "platform/anim.h"
#include "world/factory.h"
#include "world/object_map.h"
#include "world/object_methods.h"
#include "world/sector.h"
#include "world/site_feature.h"
#include "world/object_internal.h"
#include "world/site_internal.h"


namespace {

// The ranges of a site's saved figures. Production runs for at most what a design or a facility
// takes to build (a hundred years is far past any); prices and credits paid stay below a billion.
constexpr int32_t SITE_PRODUCTION_MINUTES_MAX = 100 * 365 * SITE_DAY_MINUTES;
// Upper limit for the rush prices and the credits paid, current and paused, that site_read
// accepts; those fields are read with BUFFER_HOLD, while the item fields beside them use
// BUFFER_REFUSE.
constexpr int32_t SITE_PRICE_MAX = 1000000000;
constexpr int32_t SITE_AMOUNT_MAX = 1000000000;   // stocks, people, a body's physical figures

// The variant table of the site's template (a template reads its own).
const std::vector<SiteVariant> *variants_of(const Site *site) {
    // A site with a non-empty table of its own uses it directly. Otherwise the template registered
    // for its subtype supplies the table, and null comes back when site_template finds none, so
    // every caller must check the result.
    if (!site->variants.empty()) return &site->variants;
    const Site *tmpl = site_template(site->subtype);
    return tmpl ? &tmpl->variants : nullptr;
}

// Copies one variant's idle animation, value and resource range into the site's params and records
// the index. A missing table or an out-of-range index returns before anything changes, so a bad
// saved or passed index never reaches past the vector: with three variants, -1 and 3 both leave
// the site as it was.
void apply_variant(Site *site, int32_t index) {
    const std::vector<SiteVariant> *variants = variants_of(site);
    if (!variants || index < 0 || index >= int32_t(variants->size())) return;
    const SiteVariant &v = (*variants)[size_t(index)];
    site->variant = index;
    site->params.idle_animation = v.idle_animation;
    site->params.variant_value = v.variant_value;
    site->params.resource_min = v.resource_min;
    site->params.resource_max = v.resource_max;
}

// Installed as the officer list's free function in site_init, so list_clear hands each stored
// officer to officer_release.
void release_officer(Officer *officer) { officer_release(officer); }

// A null date is written as 0 minutes, so the record always spends eight bytes on each date and
// site_read can read all four in a fixed order.
Result write_date(const Date *date, Buffer *buf) { return buffer_write_u64(buf, date ? date->minutes : 0); }

// The new date is read into a local first and the old one is freed only after that succeeds, so a
// failed read leaves the previous date in place and the field never points at freed memory.
Result read_site_date(Date **field, Buffer *buf) {
    Date *date = nullptr;
    Result r = date_read(&date, buf);
    if (r != RES_OK) return r;
    date_free(*field);
    *field = date;
    return RES_OK;
}

// Only this subtype gets past the first check in site_update, and only it runs the move phases in
// site_set_harvest_target and site_set_animation_state.
bool is_harvester(const Site *site) { return site->subtype == SITE_HARVESTER; }

bool animation_running(const GameObject *obj) { return anim_player_is_running(obj->anim_player); }

// The current animation has frames and is the one given.
bool playing(const GameObject *obj, int32_t animation) {
    // The index and the animations array are checked before anything is dereferenced, so an idle
    // animation number outside 0..animation_count-1 gives false instead of reading past the array.
    return obj->animation == animation && animation >= 0 && animation < obj->animation_count &&
           obj->animations && anim_count(obj->animations[animation]) > 0 && animation_running(obj);
}

void start_idle_animation(Site *site) { object_set_animation(site, site->params.idle_animation, -1); }

// ---- Kind slots ----

uint32_t site_size() { return sizeof(Site); }

const char *site_type_name() { return "Site"; }

// The four dates are created here so site_free, write_date and read_site_date always find an
// object to free or replace. The officer list gets release_officer as its free function, so
// clearing the list releases each officer it holds.
void site_init(GameObject *obj) {
    Site *site = object_init_record<Site>(obj);
    site->status_text = "";
    site->started = date_create();
    site->build_started = date_create();
    site->built = date_create();
    site->crew_checked = date_create();
    list_set_free_fn(&site->officers, release_officer);
    site->params.defense_cost = -1;
    site->params.defense_minutes = -1;
}

// The shared tables are freed only when SITE_OWNS_TABLES is set: ordinary sites copy the
// template's table pointers in site_copy_template, and site_read strips the flag so a loaded
// record can never claim ownership.
void site_free(GameObject *obj) {
    Site *site = site_detail::as_site(obj);
    officer_release(site->commander);
    site->commander = nullptr;
    for (Date *date : {site->started, site->build_started, site->built, site->crew_checked}) date_free(date);
    list_clear(&site->officers);
    site_free_feature(site);
    if (site->state & SITE_OWNS_TABLES) site_detail::free_tables(&site->params);
    site_detail::free_animations(obj);
    object_free_record<Site>(obj);
}

// The whole params block is copied first, then the site's own variant is reapplied so its idle
// animation and resource range override the template's defaults; apply_variant ignores an index
// the table does not hold.
void site_copy_template(GameObject *obj, const GameObject *tmpl) {
    Site *site = site_detail::as_site(obj);
    site->params = site_detail::as_site(tmpl)->params;   // the tables' pointers: shared, not duplicated
    if (site->params.template_flags & SITE_TF_VARIANTS) apply_variant(site, site->variant);
}

void site_on_created(GameObject *obj) {
    Site *site = site_detail::as_site(obj);
    if (site->params.template_flags & SITE_TF_BLENDED) obj->flags |= OBJ_BLENDED;
    site->status_text = site->subtype == SITE_HARVESTER ? "Harvesting" : "Idle";
    // Both numbers come from the parameter file: the sum is held at the i32 limits (a result outside
    // the animations only logs when it is set going).
    const int32_t choice = random_range(0, saturate_i32(int64_t(site->params.idle_animation_choices) - 1));
    // Example: a base idle animation of 4 with 3 choices passes 2 as the upper bound, and the draw
    // is added to 4. saturate_add_i32 keeps a base near INT32_MAX from wrapping to a negative
    // index.
    site->params.idle_animation = saturate_add_i32(site->params.idle_animation, choice);
    start_idle_animation(site);
    // The grid seed is drawn once at creation; site_write saves it and site_copy_record passes it
    // on, so a reloaded site or a snapshot draws the same surface grid.
    site->grid_seed = random_u32();
    // -1 is the lower bound site_read accepts for both these fields, the value that stands for no
    // feature kind.
    site->gather_state = -1;
    site->known_feature_kind = -1;
}

// The harvester flies to its new target: deploy, travel, move, arrive, then mine again.
void update_move(Site *site) {
    // Each call handles one phase and returns, so the move is driven by repeated site_update
    // calls. The target is looked up by id on every call and may be null, in which case the phases
    // still advance.
    GameObject *obj = site;
    Site *target = site_find_in_sector(site, site->harvest_target_id);
    switch (site->move_phase) {
    case 0:
        obj->flags |= OBJ_NO_POINTER_HIT;
        // Deploy plays only if the idle loop is really running; otherwise the player is stopped,
        // so phase 1 sees no running animation and goes on at the next call.
        if (playing(obj, site->params.idle_animation)) object_set_animation(obj, SITE_ANIM_DEPLOY, 1);
        else anim_player_stop(obj->anim_player);
        site->move_phase = 1;
        return;
    case 1:
        if (animation_running(obj)) return;
        // Left travel is chosen when the target's right edge lies left of the harvester. Example:
        // target x 100 and w 40 give 140, and a harvester at x 200 travels left; at x 120 it
        // travels right.
        if (target && target->x + target->w < obj->x) object_set_animation(obj, SITE_ANIM_TRAVEL_LEFT, 1);
        else object_set_animation(obj, SITE_ANIM_TRAVEL_RIGHT, 1);
        site->move_phase = 2;
        return;
    case 2:
        if (animation_running(obj)) return;
        // The harvester is placed at the target's right edge, the same spot
        // site_set_animation_state uses when it skips the phases.
        if (target) object_set_position(obj, target->x + target->w, obj->y);
        site->move_phase = 3;
        return;
    case 3:
        // Phase 3 holds until the OBJ_TRAVELLING flag is clear.
        if (obj->flags & OBJ_TRAVELLING) return;
        // obj->animation is still the travel animation set in phase 1, because phase 2 did not
        // change it, so arriving mirrors the direction travelled.
        object_set_animation(obj, obj->animation == SITE_ANIM_TRAVEL_RIGHT ? SITE_ANIM_ARRIVE_FROM_RIGHT
                                                                           : SITE_ANIM_ARRIVE_FROM_LEFT, 1);
        site->move_phase = 4;
        return;
    case 4:
        if (animation_running(obj)) return;
        // Undoes the pointer exclusion set in phase 0; SITE_MOVE_DONE then stops site_update from
        // calling this function again until a new target resets the phase to 0.
        obj->flags &= ~OBJ_NO_POINTER_HIT;
        site->state &= ~SITE_HARVESTER_MOVING;
        site->move_phase = SITE_MOVE_DONE;
        if (site->state & SITE_DEACTIVATED) {
            object_set_animation(obj, SITE_ANIM_DEACTIVATED, -1);
        } else {
            start_idle_animation(site);
            // The plume starts only for an active harvester with a target still in its sector.
            if (target) site_start_plume(site, target);
        }
        return;
    default:
        return;
    }
}

void site_update(GameObject *obj, int32_t) {
    // The checks are ordered: a move in progress overrides everything, then deactivation, then
    // construction or a short crew, and only a running idle loop updates the hotspot.
    Site *site = site_detail::as_site(obj);
    if (!is_harvester(site)) return;
    if ((site->state & SITE_HARVESTER_MOVING) && site->move_phase < SITE_MOVE_DONE) {
        update_move(site);
        return;
    }
    const int32_t idle = site->params.idle_animation;
    if (site->state & SITE_DEACTIVATED) {
        // Switch where the idle loop shows the deactivated animation's first frame, so it does not jump.
        if (obj->animation == idle && obj->animations && SITE_ANIM_DEACTIVATED < obj->animation_count &&
            anim_count(obj->animations[SITE_ANIM_DEACTIVATED]) > 0 &&
            obj->frame == obj->animations[SITE_ANIM_DEACTIVATED]->pairs[0].frame)
            object_set_animation(obj, SITE_ANIM_DEACTIVATED, -1);
        return;
    }
    if (site->state & (SITE_UNDER_CONSTRUCTION | SITE_CREW_SHORT)) {
        // Construction and a short crew share one animation.
        object_set_animation(obj, SITE_ANIM_CREW_SHORT, -1);
        return;
    }
    // The current frame indexes the template's hotspot tables, bounded by hotspot_count. Example:
    // frame 3 with a count of 8 takes hotspot_x[3] and hotspot_y[3]; frame 8 or -1 leaves the last
    // hotspot unchanged.
    if (obj->animation == idle && animation_running(obj) && obj->frame >= 0 &&
        obj->frame < site->params.hotspot_count && site->params.hotspot_x && site->params.hotspot_y) {
        site->hotspot_x = site->params.hotspot_x[obj->frame];
        site->hotspot_y = site->params.hotspot_y[obj->frame];
    }
}

void site_encounter_begin(GameObject *obj) {
    // The site is frozen on its special frame and hidden from the minimap and from pointer hits;
    // site_reset_state clears the same two flags and restarts the idle loop.
    Site *site = site_detail::as_site(obj);
    anim_player_stop(obj->anim_player);
    object_set_frame(obj, site->params.special_frame);
    obj->flags |= OBJ_NO_MINIMAP_DOT | OBJ_NO_POINTER_HIT;
}

void site_reset_state(GameObject *obj) {
    Site *site = site_detail::as_site(obj);
    // The site returns to its saved home position, which site_read restores with the rest of the
    // record.
    object_set_position(obj, site->home_x, site->home_y);
    start_idle_animation(site);
    obj->flags &= ~(OBJ_NO_MINIMAP_DOT | OBJ_NO_POINTER_HIT);
}

const char *site_display_name(const GameObject *obj) { return obj->name.c_str(); }

int32_t site_icon(const GameObject *) { return RES_NO_PICTURE; }

Result site_write(const GameObject *obj, Buffer *buf) {
    // The field order here must match site_read field for field. After the first failed write
    // every later write is skipped, so the returned result is the first error.
    const Site *s = site_detail::as_site(obj);
    Result r = buffer_write_u32(buf, s->state);
    if (r == RES_OK) r = buffer_write_i32(buf, s->variant);
    if (r == RES_OK) r = buffer_write_u64(buf, s->commander_id);
    // A 1 or 0 flag comes before the feature body, and site_read reads the body only when the flag
    // is above zero.
    if (r == RES_OK) r = buffer_write_i32(buf, s->feature ? 1 : 0);
    if (r == RES_OK && s->feature) r = feature_write(s->feature, buf);
    if (r == RES_OK) r = buffer_write_u64(buf, s->sector_id);
    if (r == RES_OK) r = buffer_write_text(buf, s->status_text, SITE_STATUS_TEXT_MAX);
    for (int32_t v : {s->remaining_min, s->total_min, s->rush_low, s->rush_high, s->item})
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    if (r == RES_OK) r = buffer_write_u64(buf, s->item_id);
    if (r == RES_OK) r = buffer_write_i32(buf, s->cost_paid);
    if (r == RES_OK) r = write_date(s->started, buf);
    for (int32_t v : {s->paused_remaining, s->paused_total, s->paused_rush_low, s->paused_rush_high, s->paused_item})
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    if (r == RES_OK) r = buffer_write_u64(buf, s->paused_item_id);
    if (r == RES_OK) r = buffer_write_i32(buf, s->paused_cost);
    if (r == RES_OK) r = write_date(s->build_started, buf);
    for (int32_t v : {s->harvest_timer, s->harvest_cycle, s->research_timer})
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    if (r == RES_OK) r = write_date(s->built, buf);
    if (r == RES_OK) r = buffer_write_i32(buf, s->crew);
    if (r == RES_OK) r = write_date(s->crew_checked, buf);
    for (int32_t v : {s->resources_max, s->resources_left, s->harvest_divisor, s->harvest_carry})
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    if (r == RES_OK) r = buffer_write_u64(buf, s->harvest_target_id);
    // The officer count goes first; read_officers checks it against the bytes left at four per
    // officer before reading any.
    if (r == RES_OK) r = buffer_write_i32(buf, list_count(&s->officers));
    for (int32_t i = 0; r == RES_OK && i < list_count(&s->officers); ++i)
        r = officer_write(list_get(&s->officers, i), buf);
    for (int32_t v : {s->recruit_timer, s->population, s->label_number})
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    for (int32_t i = 0; r == RES_OK && i < SITE_ATTRIBUTE_COUNT; ++i) r = buffer_write_i32(buf, s->attributes[i]);
    // The idle animation is saved because site_on_created may have added a random offset to it,
    // and site_read restores it after apply_variant has set the variant's value.
    if (r == RES_OK) r = buffer_write_i32(buf, s->params.idle_animation);
    if (r == RES_OK) r = buffer_write_u32(buf, s->grid_seed);
    for (int32_t v : {s->known_feature_kind, s->home_x, s->home_y, s->completed_items, s->defense_level,
                      s->defense_progress, s->gather_a, s->gather_b, s->gather_state})
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    return r;
}

Result read_officers(Site *s, Buffer *buf) {
    // The list is cleared only after the count passes its check, so a bad count leaves the old
    // officers in place. The retain before each append is undone when the append fails.
    int32_t count = 0;
    if (Result r = buffer_read_count(buf, 4, &count); r != RES_OK) return r;
    list_clear(&s->officers);
    for (int32_t i = 0; i < count; ++i) {
        Officer *officer = nullptr;
        if (Result r = officer_read(&officer, buf); r != RES_OK) return r;
        officer_retain(officer);
        if (list_append(&s->officers, officer) < 0) {
            officer_release(officer);
            return RES_NO_MEMORY;
        }
    }
    return RES_OK;
}

Result site_read(GameObject *obj, Buffer *buf) {
    // Fields are stored in the site as they are read, so a failure partway leaves it holding the
    // values read before the failing field.
    Site *s = site_detail::as_site(obj);
    const BufferRecord record{"Site", obj->id, &obj->name};
    constexpr int32_t P = OBJECT_POSITION_LIMIT, CAP = OBJECT_FIGURE_CAP, MINUTES = SITE_PRODUCTION_MINUTES_MAX;
    Result r = buffer_read_u32(buf, &s->state);
    // Only a template owns the shared tables: a record that claims it must not make a site free them.
    s->state &= ~SITE_OWNS_TABLES;
    // The variant table is consulted only for templates flagged with variants; for any other site
    // the variant number is read but not applied.
    const std::vector<SiteVariant> *variants =
        (s->params.template_flags & SITE_TF_VARIANTS) ? variants_of(s) : nullptr;
    // A variant indexes the template's table; a template without one leaves it as it was made.
    const int32_t variant_hi = variants ? int32_t(variants->size()) - 1 : INT32_MAX;
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"variant", &s->variant, variants ? 0 : INT32_MIN, variant_hi, BUFFER_REFUSE}});
    // The idle animation set here is overwritten later by the saved one, which keeps any random
    // offset drawn at creation.
    if (r == RES_OK && variants) apply_variant(s, s->variant);
    if (r == RES_OK) r = buffer_read_u64(buf, &s->commander_id);
    int32_t has_feature = 0;
    if (r == RES_OK) r = buffer_read_i32(buf, &has_feature);
    if (r == RES_OK) {
        // A flag of 0 or below frees any feature the site holds. An existing feature is reused
        // rather than reallocated, and a failed allocation ends the read with RES_NO_MEMORY.
        if (has_feature > 0) {
            if (!s->feature) s->feature = new (std::nothrow) SiteFeature();
            // The rows that follow get a null buffer, so they apply limits to the grid position
            // feature_read has already filled: 0 up to the grid size, which becomes 0..0 when the
            // size is negative.
            r = s->feature ? feature_read(s->feature, buf) : RES_NO_MEMORY;
            // Its mark stands on this site's surface grid.
            if (r == RES_OK)
                r = buffer_read_rows(nullptr, record,
                                     {{"feature x", &s->feature->grid_x, 0, std::max(s->params.grid_width, 0), BUFFER_HOLD},
                                      {"feature y", &s->feature->grid_y, 0, std::max(s->params.grid_height, 0), BUFFER_HOLD}});
        } else {
            site_free_feature(s);
        }
    }
    if (r == RES_OK) r = buffer_read_u64(buf, &s->sector_id);
    // The item is a site template to build, -1 for the defence upgrade (0 at a shipyard or school,
    // whose item is the design or recruit id): any other is refused, as is the paused one.
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"status text", &s->status_text, SITE_STATUS_TEXT_MAX, BUFFER_REFUSE},
                                           {"minutes left", &s->remaining_min, 0, MINUTES, BUFFER_HOLD},
                                           {"minutes in all", &s->total_min, 0, MINUTES, BUFFER_HOLD},
                                           {"rush price low", &s->rush_low, 0, SITE_PRICE_MAX, BUFFER_HOLD},
                                           {"rush price high", &s->rush_high, 0, SITE_PRICE_MAX, BUFFER_HOLD},
                                           {"item", &s->item, -1, SITE_TEMPLATE_COUNT - 1, BUFFER_REFUSE}});
    if (r == RES_OK) r = buffer_read_u64(buf, &s->item_id);
    if (r == RES_OK) r = buffer_read_rows(buf, record, {{"cost paid", &s->cost_paid, 0, SITE_PRICE_MAX, BUFFER_HOLD}});
    // Each date is replaced only when its read succeeds; see read_site_date.
    if (r == RES_OK) r = read_site_date(&s->started, buf);
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"paused minutes left", &s->paused_remaining, 0, MINUTES, BUFFER_HOLD},
                                           {"paused minutes in all", &s->paused_total, 0, MINUTES, BUFFER_HOLD},
                                           {"paused rush price low", &s->paused_rush_low, 0, SITE_PRICE_MAX, BUFFER_HOLD},
                                           {"paused rush price high", &s->paused_rush_high, 0, SITE_PRICE_MAX, BUFFER_HOLD},
                                           {"paused item", &s->paused_item, -1, SITE_TEMPLATE_COUNT - 1, BUFFER_REFUSE}});
    if (r == RES_OK) r = buffer_read_u64(buf, &s->paused_item_id);
    if (r == RES_OK) r = buffer_read_rows(buf, record, {{"paused cost", &s->paused_cost, 0, SITE_PRICE_MAX, BUFFER_HOLD}});
    if (r == RES_OK) r = read_site_date(&s->build_started, buf);
    // The cycle timers count down within their period (a harvest may end a day's work up to a day
    // past it when its body runs dry); every tenth harvest cycle takes the remainder.
    if (r == RES_OK)
        r = buffer_read_rows(buf, record,
                             {{"harvest timer", &s->harvest_timer, -SITE_DAY_MINUTES, SITE_CYCLE_MINUTES, BUFFER_HOLD},
                              {"harvest cycle", &s->harvest_cycle, 0, SITE_HARVEST_CYCLES - 1, BUFFER_HOLD},
                              {"research timer", &s->research_timer, 0, SITE_CYCLE_MINUTES, BUFFER_HOLD}});
    if (r == RES_OK) r = read_site_date(&s->built, buf);
    if (r == RES_OK) r = buffer_read_rows(buf, record, {{"crew", &s->crew, 0, OBJECT_CREW_MAX, BUFFER_HOLD}});
    if (r == RES_OK) r = read_site_date(&s->crew_checked, buf);
    // Bodies hold stocks in the tens of millions; a billion is above any template's doubled top.
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"most resources", &s->resources_max, 0, SITE_AMOUNT_MAX, BUFFER_HOLD},
                                           {"resources left", &s->resources_left, 0, SITE_AMOUNT_MAX, BUFFER_HOLD},
                                           {"harvest divisor", &s->harvest_divisor, 0, SITE_AMOUNT_MAX, BUFFER_HOLD},
                                           {"harvest carry", &s->harvest_carry, 0, SITE_AMOUNT_MAX, BUFFER_HOLD}});
    if (r == RES_OK) r = buffer_read_u64(buf, &s->harvest_target_id);
    // These are the saved officer records; site_link later swaps them for the records the owning
    // player holds.
    if (r == RES_OK) r = read_officers(s, buf);
    if (r == RES_OK)
        r = buffer_read_rows(buf, record,
                             {{"recruit timer", &s->recruit_timer, 0, SITE_RECRUIT_DAYS_MAX * SITE_DAY_MINUTES, BUFFER_HOLD},
                              {"population", &s->population, 0, SITE_AMOUNT_MAX, BUFFER_HOLD},
                              {"label number", &s->label_number, 0, CAP, BUFFER_HOLD}});
    // A star's diameter runs to millions of km and its other figures beyond: a billion stands over them.
    for (int32_t i = 0; r == RES_OK && i < SITE_ATTRIBUTE_COUNT; ++i)
        r = buffer_read_rows(buf, record, {{"attribute", &s->attributes[i], 0, SITE_AMOUNT_MAX, BUFFER_HOLD}});
    // The idle animation indexes the site's animations.
    if (r == RES_OK)
        r = buffer_read_rows(buf, record, {{"idle animation", &s->params.idle_animation, 0,
                                            std::max(obj->animation_count - 1, 0), BUFFER_REFUSE}});
    // The seed takes any u32 value, so it is read without a range.
    if (r == RES_OK) r = buffer_read_u32(buf, &s->grid_seed);
    // The gathering mark stands on the surface grid; its state is the feature kind gathered or -1.
    if (r == RES_OK)
        r = buffer_read_rows(buf, record,
                             {{"known feature", &s->known_feature_kind, -1, FEATURE_TEMPLATE_COUNT - 1, BUFFER_REFUSE},
                              {"home x", &s->home_x, -P, P, BUFFER_HOLD},
                              {"home y", &s->home_y, -P, P, BUFFER_HOLD},
                              {"items completed", &s->completed_items, 0, INT32_MAX, BUFFER_HOLD},
                              {"defence level", &s->defense_level, 0, CAP, BUFFER_HOLD},
                              {"defence progress", &s->defense_progress, 0, 99, BUFFER_HOLD},
                              {"gathering x", &s->gather_a, 0, std::max(s->params.grid_width, 0), BUFFER_HOLD},
                              {"gathering y", &s->gather_b, 0, std::max(s->params.grid_height, 0), BUFFER_HOLD},
                              {"gathering state", &s->gather_state, -1, FEATURE_TEMPLATE_COUNT - 1, BUFFER_REFUSE}});
    // This is the first failure or RES_OK, matching site_write's order.
    return r;
}

// The owner's officer record for one read from the save, or null.
Officer *owner_officer(Site *site, uint64_t id) {
    // Looks up the site's owner by owner_id and then the officer by id; null when either is
    // missing.
    Player *player = game_find_player(game_get(), site->owner_id);
    return player ? player_find_officer(player, id) : nullptr;
}

// The record of an officer waiting at the starbase: its owner's, or, at a starbase taken from the
// player it served, that player's.
Officer *waiting_officer(Site *site, const Officer *read) {
    if (Officer *real = owner_officer(site, read->id)) return real;
    // A second lookup is tried only when the saved officer names another owner. Example: a
    // starbase owned by player 2 holding an officer saved with owner 5 looks for that officer
    // under player 5.
    Player *served = read->owner_id != site->owner_id ? game_find_player(game_get(), read->owner_id) : nullptr;
    return served ? player_find_officer(served, read->id) : nullptr;
}

Result site_link(GameObject *obj) {
    Site *site = site_detail::as_site(obj);
    // Only owned starbases hold officers to resolve; every other site links at once.
    if (obj->subtype != SITE_STARBASE || obj->owner_id == 0) return RES_OK;
    for (int32_t i = 0; i < list_count(&site->officers); ++i) {
        Officer *read = list_get(&site->officers, i);
        Officer *real = waiting_officer(site, read);
        if (!real) {
            log_write(LOG_GAME, LOG_ERROR, "Starbase failed to find pilot player %llu, id %llu",
                      (unsigned long long)obj->owner_id, (unsigned long long)read->id);
            return RES_UNRESOLVED_ID;
        }
        // The same pointer is skipped, so no reference is released for the officer the slot keeps.
        if (real == read) continue;
        // The real officer is retained before the slot takes it, and the saved copy is released
        // only after the slot no longer points at it. A later failure returns with the earlier
        // slots already swapped.
        officer_retain(real);
        list_set(&site->officers, i, real);
        officer_release(read);
    }
    if (site->commander_id != 0) {
        Officer *real = owner_officer(site, site->commander_id);
        if (!real) {
            log_write(LOG_GAME, LOG_ERROR, "Starbase failed to find command pilot player %llu, id %llu",
                      (unsigned long long)obj->owner_id, (unsigned long long)site->commander_id);
            return RES_UNRESOLVED_ID;
        }
        // site_set_pilot retains the officer, posts it to this site and sector, and updates the
        // owner's totals.
        site_set_pilot(site, real);
    }
    return RES_OK;
}

void site_copy_record(GameObject *dest, const GameObject *src, int32_t level) {
    Site *d = site_detail::as_site(dest);
    const Site *s = site_detail::as_site(src);
    // A copy looks as the site does: its idle animation and its grid, drawn when the site was made.
    d->grid_seed = s->grid_seed;
    // The idle animation restarts only when it differs, so copying a snapshot repeatedly does not
    // restart a loop that is already right.
    if (d->params.idle_animation != s->params.idle_animation) {
        d->params.idle_animation = s->params.idle_animation;
        start_idle_animation(d);
    }
    // A negative level copies only the look. Level 0 adds where the site is, its label and
    // commander, and reveals a home colony only. Example: a mining feature seen at level 0 leaves
    // known_feature_kind as it was, while level 1 sets it to the feature's kind, or -1 when there
    // is none.
    if (level >= 0) {
        d->sector_id = s->sector_id;   // where it was seen: its panel shows it in that sector
        d->label_number = s->label_number;
        d->commander_id = s->commander_id;
        if (s->feature && s->feature->kind == FEATURE_HOME_COLONY) d->known_feature_kind = FEATURE_HOME_COLONY;
    }
    if (level >= 1) {
        d->known_feature_kind = s->feature ? s->feature->kind : -1;
        d->progress = s->progress;
        d->crew = s->crew;
        d->resources_left = s->resources_left;
        d->resources_max = s->resources_max;
        d->harvest_divisor = s->harvest_divisor;
        d->population = s->population;
        for (int32_t i = 0; i < SITE_ATTRIBUTE_COUNT; ++i) d->attributes[i] = s->attributes[i];
        d->defense_level = s->defense_level;
    }
}

}  // namespace

// ---- Registration ----

void site_register_methods(ObjectMethods *m) {
    *m = ObjectMethods{
        .size = site_size,
        .type_name = site_type_name,
        .init = site_init,
        .free = site_free,
        .copy_template = site_copy_template,
        .on_created = site_on_created,
        .update = site_update,
        .encounter_begin = site_encounter_begin,
        .galaxy_turn = site_galaxy_turn,
        .reset_state = site_reset_state,
        .display_name = site_display_name,
        .icon = site_icon,
        .write = site_write,
        .read = site_read,
        .link = site_link,
        .copy_record = site_copy_record,
        .advance_clock = site_advance_clock,
    };
}

void site_register_factory(Factory *f) {
    // frame_dir takes the template index in the same three-digit form site_load_description uses
    // for the data path.
    f->template_count = SITE_TEMPLATE_COUNT;
    f->load_params = site_load_params;
    f->group_frames = site_group_frames;
    f->frame_dir = "site/%.3i/png";
    f->load_extra = feature_params_load;
    f->free_extra = feature_templates_free;
}

// ---- Creation and record ----

Site *site_create(int32_t t) { return site_cast(factory_create_object(OBJECT_SITE, t)); }

void site_set_under_construction(Site *site, int on) {
    // The frame changes only for templates flagged with a construction frame; switching off always
    // returns such a site to frame 0.
    if (on) {
        site->state |= SITE_UNDER_CONSTRUCTION;
        if (site->params.template_flags & SITE_TF_CONSTRUCTION_FRAME)
            object_set_frame(site, site->params.construction_frame);
        return;
    }
    site->state &= ~SITE_UNDER_CONSTRUCTION;
    if (site->params.template_flags & SITE_TF_CONSTRUCTION_FRAME) object_set_frame(site, 0);
}

void site_set_harvest_target(Site *site, uint64_t id) {
    // The id is stored for any site, but only a harvester starts moving: phase 0 makes the next
    // site_update call begin update_move.
    site->harvest_target_id = id;
    if (!is_harvester(site)) return;
    site->state |= SITE_HARVESTER_MOVING;
    site->move_phase = 0;
}

void site_init_resources(Site *site) {
    if (!(site->params.template_flags & SITE_TF_RESOURCE)) return;
    // Both figures are held at 1 or more, so a template range of 0..0 still gives a body with one
    // unit and a divisor that is never zero.
    site->resources_max = std::max(1, random_range(site->params.resource_min, site->params.resource_max));
    site->resources_left = site->resources_max;
    site->harvest_divisor = std::max(1, random_range(site->params.divisor_min, site->params.divisor_max));
}

void site_add_resources(Site *site, int32_t n) {
    if (!(site->params.template_flags & SITE_TF_RESOURCE)) return;
    // The stock is floored at 0 and not capped at resources_max.
    site->resources_left = std::max(0, site->resources_left + n);
}

int32_t site_resource_ratio(const Site *site, int32_t n) {
    // Integer division; an n below 1 returns 0 rather than dividing by zero. Example: 1000 left
    // with n 3 gives 333.
    if (!(site->params.template_flags & SITE_TF_RESOURCE) || n < 1) return 0;
    return site->resources_left / n;
}

void site_random_layout(Site *site) {
    for (int32_t i = 0; i < SITE_ATTRIBUTE_COUNT; ++i)
        site->attributes[i] = random_range(site->params.attribute_min[i], site->params.attribute_max[i]);
}

void site_feature_template(Site *site, int32_t variant) {
    if (site->params.template_flags & SITE_TF_VARIANTS) apply_variant(site, variant);
}

int32_t site_get_population(const Site *site) {
    // The stored population is kept but reported as 0 for templates without the population flag.
    return (site->params.template_flags & SITE_TF_POPULATION) ? site->population : 0;
}

void site_set_population(Site *site, int32_t n) { site->population = std::max(0, n); }

Officer *site_get_officer(const Site *site, int32_t index) { return list_get(&site->officers, index); }

int32_t site_officer_count(const Site *site) { return list_count(&site->officers); }

void site_add_officer(Site *site, Officer *officer) {
    // The retain is undone when the append fails, and the officer's sector is set only when it was
    // added.
    if (!officer) return;
    officer_retain(officer);
    if (list_append(&site->officers, officer) < 0) {
        officer_release(officer);
        return;
    }
    officer->sector_id = site->sector_id;
}

void site_remove_officer(Site *site, uint64_t id) {
    // Only the first officer with a matching id is removed.
    for (Officer *officer : site->officers.items) {
        if (!officer || officer->id != id) continue;
        list_remove_value(&site->officers, officer);
        officer_release(officer);
        return;
    }
}

void site_set_pilot(Site *site, Officer *officer) {
    // For any other subtype the call only logs a warning and leaves the commander as it was.
    if (site->subtype != SITE_STARBASE) {
        log_write(LOG_GAME, LOG_WARN, "Site #%llu \"%s\" - failed to set pilot #%llu \"%s\" (not a starbase)",
                  (unsigned long long)site->id, site->name.c_str(),
                  (unsigned long long)(officer ? officer->id : 0), officer ? officer->name.c_str() : "");
        return;
    }
    if (officer) officer_retain(officer);   // before the release: the same officer may be set again
    if (Officer *old = site->commander; old && old != officer) old->site_id = 0;   // no longer posted here
    officer_release(site->commander);
    site->commander = officer;
    site->commander_id = officer ? officer->id : 0;
    if (officer) {
        officer->site_id = site->id;
        officer->sector_id = site->sector_id;
    }
    // The owner's totals are refreshed after every change, including a change to no commander.
    if (Player *owner = object_get_owner(site)) player_update_totals(owner);
}

Officer *site_find_recruit(const Site *site, uint64_t id) {
    for (Officer *officer : site->officers.items)
        if (officer && officer->id == id) return officer;
    return nullptr;
}

bool site_is_producing(const Site *site) { return site->state & SITE_PRODUCING; }
bool site_is_pending(const Site *site) { return site->state & SITE_PENDING; }
bool site_is_under_construction(const Site *site) { return site->state & SITE_UNDER_CONSTRUCTION; }
bool site_is_contested(const Site *site) { return site->state & SITE_CONTESTED; }
bool site_is_deactivated(const Site *site) { return site->state & SITE_DEACTIVATED; }
bool site_has_variants(const Site *site) { return site->params.template_flags & SITE_TF_VARIANTS; }
bool site_is_idle(const Site *site) {
    // Idle means none of producing, under construction or short of crew; a deactivated or
    // contested site can still count as idle.
    return !(site->state & (SITE_PRODUCING | SITE_UNDER_CONSTRUCTION | SITE_CREW_SHORT));
}

void site_clear_contested(Site *site) { site->state &= ~SITE_CONTESTED; }

bool site_special_frame_is(const Site *site, int32_t frame) {
    // The special frame counts only for templates flagged with one, so a template whose
    // special_frame is 0 does not claim frame 0.
    return (site->params.template_flags & SITE_TF_SPECIAL_FRAME) && frame == site->params.special_frame;
}

bool site_frame_in_range(const Site *site, int32_t frame) {
    // A half-open range: first 10 and count 4 cover frames 10 to 13.
    return frame >= site->params.frame_range_first &&
           frame < site->params.frame_range_first + site->params.frame_range_count;
}

bool site_frame_is_plain(const Site *site, int32_t frame) {
    // A plain frame is neither the special frame nor inside the range.
    return !site_special_frame_is(site, frame) && !site_frame_in_range(site, frame);
}

Result site_load_description(const Site *site, std::string *out) {
    return store_read_text(str_format("site/%.3i/dat/desc.txt", int(site->subtype)).c_str(), out);
}

void site_set_animation_state(Site *site) {
    // This sets the final state without the phases: a harvester is placed at its target at once;
    // with no target it shows the crew-short animation and stays where it is.
    site->flags &= ~OBJ_TRAVELLING;
    if (!is_harvester(site)) {
        start_idle_animation(site);
        return;
    }
    site->state &= ~SITE_HARVESTER_MOVING;
    site->flags &= ~OBJ_NO_POINTER_HIT;
    Site *target = site_find_in_sector(site, site->harvest_target_id);
    if (!target) {
        object_set_animation(site, SITE_ANIM_CREW_SHORT, -1);
        return;
    }
    object_set_position(site, target->x + target->w, site->y);
    // A deactivated harvester shows the deactivated animation instead of resuming the idle loop.
    if (site->state & SITE_DEACTIVATED) object_set_animation(site, SITE_ANIM_DEACTIVATED, -1);
    else start_idle_animation(site);
}

// ---- Effects ----

void site_start_plume(Site *harvester, Site *target) {
    const Game *game = game_get();
    // No plume is shown when the game resolves at once, the harvester has no map or there is no
    // target; otherwise the plume is centred on the target.
    if ((game && (game->flags & GAME_FLAG_RESOLVE_AT_ONCE)) || !harvester->map || !target) return;
    PlumeEffect *plume = effect_create_plume(harvester);
    if (plume) map_add_effect(harvester->map, plume, target->x + target->w / 2, target->y + target->h / 2);
}

void site_show_crew_intake(GameObject *sector, int32_t crew) {
    Game *game = game_get();
    // The text bubble reads "+" and the crew number, and is centred on the sector on the galaxy
    // map; it is skipped in the same cases as the plume.
    if (!game || (game->flags & GAME_FLAG_RESOLVE_AT_ONCE) || !game->galaxy_map) return;
    TextBubbleEffect *text = effect_create_text_bubblef(3, 1, 255, 255, 0, "+%i", int(crew));
    if (text) map_add_effect(game->galaxy_map, text, sector->x + sector->w / 2, sector->y + sector->h / 2);
}

Sector *site_find_sector(const Site *site) { return sector_find(site->sector_id); }

Site *site_find_in_sector(const Site *site, uint64_t id) {
    // Id 0 means no target and returns null without looking up the sector.
    if (id == 0) return nullptr;
    Sector *sector = site_find_sector(site);
    return sector ? site_cast(object_find(sector, id)) : nullptr;
}
