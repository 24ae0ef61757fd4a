// Weapons: the shared slots, and the three ways damage lands (beams, shots and blasts), with
// the drain.
#include "systems/weapon.h"

#include <algorithm>
#include <unordered_map>
#include "effects/effect.h"
#include "effects/effect_beam.h"
#include "effects/effect_bubble.h"
#include "effects/effect_particles.h"
#include "effects/effect_spark.h"
#include "game/encounter_map.h"
#include "game/game.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "world/factory.h"
#include "world/object.h"
#include "world/object_map.h"
#include "world/ship.h"
#include "world/shot.h"

namespace {

// Passed as the last argument of the action line that weapon_fire_beam adds next to each beam it
// places.
constexpr int32_t BEAM_LINE_MS = 800;
// Layer given to every blast cloud before it is added to the map.
constexpr int32_t BLAST_LAYER = 5;
// Font number shared by the "missed" bubble and the drain figure bubble.
constexpr int WEAPON_TEXT_FONT = 2;

// The damage a spark carries to its object, until the spark arrives.
struct SparkDamage {
    // Damage applied when the spark arrives; x and y are the impact point passed with it to
    // object_apply_damage.
    int32_t damage = 0;
    int32_t x = 0, y = 0;
};
// One table for the whole program, built on first call. weapon_blast adds an entry per spark it
// places and spark_arrival removes it, so the pointer key only has to stay valid while the spark
// lives.
std::unordered_map<const SparkEffect *, SparkDamage> &spark_damages() {
    static std::unordered_map<const SparkEffect *, SparkDamage> table;
    return table;
}

// Completion callback of blast sparks. It looks up the damage stored for this spark, removes the
// entry, then applies it with damage kind 0.
void spark_arrival(SparkEffect *spark, GameObject *source, GameObject *object) {
    auto &table = spark_damages();
    const auto it = table.find(spark);
    // A spark with no entry applies nothing, so a second arrival of the same spark is harmless.
    if (it == table.end()) return;
    // Copied out first because erasing invalidates the iterator.
    const SparkDamage hit = it->second;
    table.erase(it);
    // The entry is gone even when the object is null or already dead, so nothing is left behind
    // for a skipped hit.
    if (object && !(object->flags & OBJ_DEAD)) (void)object_apply_damage(object, source, hit.damage, hit.x, hit.y, 0);
}

// Integer centre, e.g. x 10 and w 5 give 12.
int32_t centre_x(const GameObject *obj) { return obj->x + obj->w / 2; }
int32_t centre_y(const GameObject *obj) { return obj->y + obj->h / 2; }

// The beam arrival of each damage kind: the beam carries the damage and its end point.
template <int32_t KIND>
void beam_arrival(BeamEffect *beam, GameObject *source, GameObject *target) {
    // A null target ends the beam with no text and no sound.
    if (!target) return;
    // A negative hit value is the miss that weapon_fire_roll reports as -1 and weapon_fire_beam
    // stores on the beam.
    if (beam->hit_value < 0) {
        weapon_show_missed(target, beam->owner);
    } else {
        (void)object_apply_damage(target, source, beam->hit_value, beam->box_left + beam->to_x,
                                  beam->box_top + beam->to_y, KIND);
    }
    // Played on hits and misses alike.
    sound_play(SOUND_BEAM);
}

// The volley's share of its damage: rounds left of the rounds it was fired with.
int32_t volley_share(const Shot *shot, int32_t damage) {
    // Only a segmented shot with fewer rounds left than it started with is scaled. For example,
    // damage 30 with 2 of 5 rounds left gives 30*2/5 = 12, and 0 rounds left still gives 1. The
    // product is taken in 64 bits so large damage cannot overflow.
    if ((shot->shot_type_flags & SHOT_TYPE_SEGMENTED) && shot->trail_max > 0 && shot->trail_count < shot->trail_max)
        return std::max(int32_t(int64_t(damage) * shot->trail_count / shot->trail_max), 1);
    // Unsegmented shots, shots with no round count and full volleys keep the whole damage.
    return damage;
}

}  // namespace

int32_t weapon_jitter(int32_t damage) {
    // The draw modulo 7 gives 0..6, and minus 3 gives -3..+3. Damage 2 with a draw of 0 would be
    // -1, which is lifted to 1.
    return std::max(damage + int32_t(random_magnitude(system_random()) % 7u) - 3, 1);
}


// ---- Shared slots and helpers ----

Result weapon_action(System *system, int32_t index, std::string *label, int32_t *icon, int32_t *ap_cost,
                     int32_t *enabled, Result *state, const char *text) {
    // Any index other than 0 writes nothing to the outputs.
    if (index != 0) return RES_NO_ACTION;
    // Every output pointer is optional; null ones are skipped.
    if (label) *label = text;
    if (icon) *icon = WEAPON_ACTION_ICON;
    if (ap_cost) *ap_cost = system->ap_cost;
    if (enabled) *enabled = 1;
    if (state) *state = RES_OK;
    return RES_OK;
}

// A row without an icon, made as every system row is (the list frees it).
void weapon_row(List<SystemRow> *rows, const char *label, const std::string &value, int32_t highlight) {
    system_add_row(rows, 0, 0, label, value, highlight);
}

int32_t weapon_beam_value(const System *system) {
    // Damaged systems halve with integer division, e.g. 5 gives 2, and 1 gives 0, which is lifted
    // to 1.
    if (system->status & SYSTEM_STATUS_DAMAGED) return std::max(system->value / 2, 1);
    return system->value;
}

int32_t weapon_fire_roll(System *system, Ship *ship, GameObject *target, int32_t *out_chance) {
    int32_t damage = 0, result = 0;
    // The literal 1 turns the roll on in object_hit_chance, which fills in damage; result is
    // filled but not used.
    const int32_t chance = object_hit_chance(ship, system->mount_index, ship->x, ship->y, ship->heading, target, 1,
                                             &damage, &result);
    if (out_chance) *out_chance = chance;
    // A negative chance means no shot is possible. Either that or a failed roll yields -1, which
    // the beam path treats as a miss.
    if (chance < 0 || !system_hit_roll(chance)) return -1;
    return damage;
}

void weapon_mount_point(const System *system, const Ship *ship, int32_t *x, int32_t *y) {
    *x = ship->x + system->mount_x;
    *y = ship->y + system->mount_y;
}

// Starts the search at the firing point, so object_impact_point can move it onto the target's
// outline.
void weapon_impact_point(GameObject *target, int32_t from_x, int32_t from_y, int32_t *x, int32_t *y) {
    int32_t px = from_x, py = from_y;
    // Falls back to the centre when the impact search fails, or when it left the point unchanged
    // and that point does not test as part of the target.
    if (object_impact_point(target, &px, &py) != RES_OK || (px == from_x && py == from_y &&
                                                             !object_point_test(target, target->x, target->y, px, py))) {
        px = centre_x(target);
        py = centre_y(target);
    }
    *x = px;
    *y = py;
}

void weapon_show_missed(GameObject *obj, ObjectMap *map) {
    // Quiet mode, a null object or a null map shows nothing.
    if (system_resolve_at_once() || !obj || !map) return;
    TextBubbleEffect *t = effect_create_text_bubble(0, WEAPON_TEXT_FONT, "missed", 255, 255, 0);
    // Subtracting half the bubble's size centres it on the object.
    if (t) map_add_effect(map, t, centre_x(obj) - t->width / 2, centre_y(obj) - t->height / 2);
}

Shot *weapon_make_shot(System *system, Ship *ship, int32_t shot_template) {
    // When the template cannot be made, null goes back before any field is touched.
    Shot *shot = shot_create(shot_template);
    if (!shot) return nullptr;
    shot->name = system->name;
    // Labels are set only when the system has shot text, and the same text is used for both.
    if (!system->shot_text.empty()) shot_set_labels(shot, system->shot_text.c_str(), system->shot_text.c_str());
    shot_set_source(shot, ship);
    shot->owner_id = ship->owner_id;
    // The shot's impact type is the firing system's type number, which selects its impact slot.
    shot_set_impact_type(shot, system->type);
    return shot;
}

BeamFireFn *weapon_beam_arrival(int32_t damage_kind) {
    // Kinds 1, 2 and 4 have their own instantiation. Any other value, 3 included, falls back to
    // kind 0.
    switch (damage_kind) {
    case 1: return beam_arrival<1>;
    case 2: return beam_arrival<2>;
    case 4: return beam_arrival<4>;
    default: return beam_arrival<0>;
    }
}

BeamEffect *weapon_fire_beam(Ship *ship, GameObject *target, int32_t style, int32_t from_x, int32_t from_y,
                             int32_t damage, int32_t damage_kind, int32_t delay) {
    // Without a map or a target, no beam or line is made and nothing is returned.
    if (!ship->map || !target) return nullptr;
    int32_t to_x = 0, to_y = 0;
    weapon_impact_point(target, from_x, from_y, &to_x, &to_y);
    BeamEffect *beam = effect_create_beam(style, from_x, from_y, to_x, to_y);
    if (!beam) return nullptr;
    // A negative damage marks the beam missed and is still stored as its hit value, so the arrival
    // shows "missed" instead of applying it.
    if (damage < 0) effect_beam_set_missed(beam);
    effect_beam_set_hit_value(beam, damage);
    // Zero or negative delays start the beam at once.
    if (delay > 0) effect_beam_set_start_delay(beam, delay);
    // The arrival receives the ship as source and the target as victim, matching the callback's
    // parameters.
    effect_beam_set_callback(beam, weapon_beam_arrival(damage_kind), ship, target);
    map_add_action_line(ship->map, from_x, from_y, to_x, to_y, BEAM_LINE_MS);
    // Added at its box corner; the arrival rebuilds the end point as box_left + to_x, so the end
    // coordinates are relative to the box.
    map_add_effect(ship->map, beam, beam->box_left, beam->box_top);
    return beam;
}

void weapon_fire_rolled_beam(System *system, Ship *ship, GameObject *target, int32_t style, int32_t from_x,
                             int32_t from_y, int32_t damage_kind, int32_t delay) {
    // -1 on a miss, otherwise the rolled damage.
    const int32_t damage = weapon_fire_roll(system, ship, target, nullptr);
    // Outside quiet mode even a miss is fired, so the beam can show "missed" on arrival.
    if (!system_resolve_at_once()) {
        (void)weapon_fire_beam(ship, target, style, from_x, from_y, damage, damage_kind, delay);
        return;
    }
    // In quiet mode a miss, zero damage or a null target applies nothing.
    if (damage > 0 && target) {
        int32_t px = 0, py = 0;
        weapon_impact_point(target, from_x, from_y, &px, &py);
        (void)object_apply_damage(target, ship, damage, px, py, damage_kind);
    }
}

void weapon_template_damage(int32_t shot_template, int32_t *low, int32_t *high) {
    // Looks up the factory template of a shot; a missing template gives 0 for both bounds.
    const Shot *t = shot_of(factory_get_template(OBJECT_SHOT, shot_template));
    *low = t ? t->damage_min : 0;
    *high = t ? t->damage_max : 0;
}

// ---- Blasts ----

int32_t weapon_blast_falloff(int32_t radius, int32_t base, int32_t d) {
    // A distance equal to the radius still counts as inside.
    if (d > radius) return 0;
    // Kept at 1 or more so radius 0 or 1 cannot divide by zero.
    const int32_t half = std::max(radius / 2, 1);
    // With radius 100, half is 50. At d = 50 the percent is 100; at d = 75 it is (100 - 75) * 60 /
    // 50 + 30 = 60; at d = 100 it is 30.
    const int32_t percent = d <= half ? 100 : (2 * half - d) * 60 / half + 30;
    // Base 40 at 60% gives 24; any point inside gets at least 1. The 64-bit product keeps large
    // bases from overflowing.
    return std::max(int32_t(int64_t(percent) * base / 100), 1);
}

void weapon_blast_cloud(ObjectMap *map, int32_t cx, int32_t cy, int32_t radius) {
    // Quiet mode and a null map add no cloud.
    if (system_resolve_at_once() || !map) return;
    ParticleEffect *cloud = effect_create_blast_particles(radius);
    if (!cloud) return;
    cloud->layer = BLAST_LAYER;
    map_add_effect(map, cloud, cx, cy);
}

void weapon_blast(ObjectMap *map, GameObject *source, GameObject *skip, int32_t cx, int32_t cy, int32_t radius,
                  int32_t base, bool spare_owner, uint64_t owner_id, bool include_volleys) {
    if (!map) return;
    // Read once so every object in this blast is handled the same way.
    const bool silent = system_resolve_at_once();
    // Only the first spark of a blast keeps its start visible; the rest call
    // effect_spark_hide_start.
    bool first_spark = true;
    // The list may change under the damage (dead objects stay until the sweep); walk a copy.
    const std::vector<GameObject *> objects = map->objects.items;
    for (GameObject *obj : objects) {
        // A null entry ends the walk; it does not just skip that slot.
        if (!obj) break;
        // Skips the excluded object (a missile skips itself) and objects that are dead or have
        // left the map.
        if (obj == skip || (obj->flags & (OBJ_DEAD | OBJ_LEFT_MAP))) continue;
        if (spare_owner && obj->owner_id == owner_id) continue;
        int32_t px = cx, py = cy;
        // Measures from the object's impact point seen from the blast centre, or from its centre
        // when that search fails.
        if (object_impact_point(obj, &px, &py) != RES_OK) {
            px = centre_x(obj);
            py = centre_y(obj);
        }
        int32_t damage = weapon_blast_falloff(radius, base, distance(px - cx, py - cy));
        // Falloff returns 0 only beyond the radius, so this drops out-of-range objects.
        if (damage < 1) continue;
        // A segmented volley takes the damage once per round left. For example, 12 with 3 rounds
        // left gives 36, and 0 rounds still gives 1.
        if (include_volleys)
            if (const Shot *volley = shot_of(obj); volley && (volley->shot_type_flags & SHOT_TYPE_SEGMENTED))
                damage = std::max(damage * volley->trail_count, 1);
        // Quiet mode applies kind 0 damage at once and places no spark.
        if (silent) {
            (void)object_apply_damage(obj, source, damage, px, py, 0);
            continue;
        }
        SparkEffect *spark = effect_create_spark(cx, cy, px, py);
        // If the spark cannot be made, this object takes no damage from the blast.
        if (!spark) continue;
        if (!first_spark) effect_spark_hide_start(spark);
        first_spark = false;
        // The damage waits in the table until spark_arrival removes and applies it.
        spark_damages()[spark] = SparkDamage{damage, px, py};
        effect_spark_set_callback(spark, spark_arrival, source, obj);
        map_add_effect(map, spark, spark->box_left, spark->box_top);
    }
}

// ---- Impacts ----

int32_t weapon_projectile_impact(Shot *shot, GameObject *target, int32_t damage_kind) {
    // A null target returns 0 with no effect.
    if (!target) return 0;
    // A negative shot damage is a miss roll: it shows "missed" and applies nothing.
    if (shot->damage < 0) {
        weapon_show_missed(target, shot->map);
        return 0;
    }
    const int32_t damage = volley_share(shot, shot->damage);
    // Returns whatever object_apply_damage reports, at the shot's stored impact point.
    return object_apply_damage(target, shot->source, damage, shot->impact_x, shot->impact_y, damage_kind);
}

int32_t weapon_missile_impact(Shot *shot, GameObject *) {
    // The blast centres on the missile itself, not on the target, which is unused.
    const int32_t cx = centre_x(shot), cy = centre_y(shot);
    weapon_blast_cloud(shot->map, cx, cy, shot->blast_radius);
    // The missile is excluded from its own blast, no owner is spared, and volleys caught in it
    // take damage per round.
    weapon_blast(shot->map, shot->source, shot, cx, cy, shot->blast_radius, shot->damage, false, 0, true);
    return 0;
}

void weapon_drain(Ship *ship, int32_t damage, bool silent) {
    // Only positive points count as taken; negative values stay as they are.
    const int32_t ap_taken = std::max(ship->ap, 0), mp_taken = std::max(ship->mp, 0);
    if (ship->ap > 0) ship->ap = 0;
    if (ship->mp > 0) ship->mp = 0;
    // Carry is charged for what exceeds the larger pool. AP 3, MP 5 and damage 8 take 5 and add -3
    // to ap_carry; damage 4 leaves the carry alone.
    const int32_t taken = std::max(ap_taken, mp_taken);
    if (damage > taken) ship->ap_carry -= damage - taken;
    ship->damage_boost = ship->damage_boost_turns = 0;
    ship->evasion_boost = ship->evasion_boost_turns = 0;
    // Integer halving, so 7 becomes 3.
    ship->initiative /= 2;
    // Silent drains, or ships without a map, only change the numbers.
    if (silent || !ship->map) return;
    // Shows the drained amount centred on the ship.
    if (TextBubbleEffect *t = effect_create_text_bubblef(5, WEAPON_TEXT_FONT, 100, 255, 0, "%i", int(damage)))
        map_add_effect(ship->map, t, centre_x(ship) - t->width / 2, centre_y(ship) - t->height / 2);
    sound_play(SOUND_POWER_UP);
}

int32_t weapon_drain_impact(Shot *shot, GameObject *target) {
    if (!target) return 0;
    if (shot->damage < 0) {
        weapon_show_missed(target, shot->map);
        return 0;
    }
    Ship *ship = ship_of(target);
    // A target that is not a ship takes nothing and reports 0.
    if (!ship) return 0;
    const int32_t damage = volley_share(shot, shot->damage);
    // Quiet mode is passed as silent, so no bubble or sound is made then.
    weapon_drain(ship, damage, system_resolve_at_once());
    // Reports the drained amount, after any volley scaling.
    return damage;
}
