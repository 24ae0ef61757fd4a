// Weapons in battle on real hulls and systems from the generated store: every weapon type fired
// on screen until its effects and shots are over, the "missed" text of a miss, blast falloff, the
// drain, and a battle resolved at once twice from the same generator states ending in
// byte-identical ship records.
#include "../world/shot_test_util.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>
#include "effects/effect_bubble.h"
#include "platform/buffer.h"
#include "systems/weapon.h"

namespace shiptest {
namespace {

// The expected values fix the curve for radius 40 and damage 50: the full 50 out to distance 20,
// then 43 at 21, 30 at 30, 15 at the edge of 40, and 0 from 41 on.
TEST(WeaponBlast, FalloffAtTheEdges) {
    // R 40, H 20: full up to H, 30% at R, nothing beyond, at least 1 inside.
    EXPECT_EQ(weapon_blast_falloff(40, 50, 0), 50);
    EXPECT_EQ(weapon_blast_falloff(40, 50, 20), 50);
    EXPECT_EQ(weapon_blast_falloff(40, 50, 21), 43);
    EXPECT_EQ(weapon_blast_falloff(40, 50, 30), 30);
    EXPECT_EQ(weapon_blast_falloff(40, 50, 40), 15);
    EXPECT_EQ(weapon_blast_falloff(40, 50, 41), 0);
    // Damage 1 at the very edge would otherwise fall to 0, so the floor keeps every ship inside
    // the radius hurt.
    EXPECT_EQ(weapon_blast_falloff(40, 1, 40), 1) << "never below 1 inside the radius";
    EXPECT_EQ(weapon_blast_falloff(1, 10, 1), 10) << "the half radius is at least 1";
    // With a radius of 0, only distance 0 takes damage, and it takes all of it.
    EXPECT_EQ(weapon_blast_falloff(0, 10, 0), 10);
    EXPECT_EQ(weapon_blast_falloff(0, 10, 1), 0);
}

using WeaponRows = ShotMapTest;

// Each weapon type's ops table needs an activate hook and an action hook. All but the
// self-destruct also need an estimate hook. Action index 0 is the single button and index 1 must
// report that no further action exists.
TEST_F(WeaponRows, EachWeaponFiresAndOffersOneActionAtItsApCost) {
    for (int32_t type : {SYSTEM_TYPE_BEAM, SYSTEM_TYPE_VOLLEY_GUN, SYSTEM_TYPE_HEAVY_BEAM, SYSTEM_TYPE_TRIPLE_BEAM,
                         SYSTEM_TYPE_MISSILE, SYSTEM_TYPE_DRAIN, SYSTEM_TYPE_DRONE_LAUNCHER, SYSTEM_TYPE_MASS_DRIVER,
                         SYSTEM_TYPE_ROCKET_POD, SYSTEM_TYPE_SELF_DESTRUCT}) {
        SCOPED_TRACE(type);
        const SystemTypeOps *ops = system_type_ops(type);
        ASSERT_NE(ops, nullptr);
        EXPECT_NE(ops->activate, nullptr);
        EXPECT_EQ(ops->estimate != nullptr, type != SYSTEM_TYPE_SELF_DESTRUCT);
        System system;
        system.type = type;
        // An odd cost of 7 shows that the action's AP comes from the system's own ap_cost and is
        // not a fixed value.
        system.ap_cost = 7;
        std::string label;
        int32_t icon = 0, ap = 0, enabled = 0;
        Result state = RES_NO_ACTION;
        ASSERT_NE(ops->action, nullptr);
        EXPECT_EQ(ops->action(&system, 0, &label, &icon, &ap, &enabled, &state), RES_OK);
        EXPECT_EQ(label, type == SYSTEM_TYPE_SELF_DESTRUCT ? "Detonate" : "Fire");
        EXPECT_EQ(std::tie(icon, ap, enabled), std::make_tuple(21, 7, 1));
        EXPECT_EQ(ops->action(&system, 1, &label, &icon, &ap, &enabled, &state), RES_NO_ACTION);
    }
}

// The fixture is a battle map with one large BLUE target. Each test places RED gunships beside it
// and fires their fore mount through the same path the game uses.
class Weapons : public ShotMapTest {
protected:
    Ship *target = nullptr;
    void SetUp() override {
        ShotMapTest::SetUp();
        // A Leviathan of BLUE at (1300, 800), turned to face left toward the gunships placed to
        // its left.
        target = on_map(HULL_LEVIATHAN, 1300, 800, 180, BLUE);
        ASSERT_NE(target, nullptr);
        ship_repair_and_reload(target);
    }
    // A Lancer of RED with the weapon on its fore mount, `gap` pixels left of the target, facing it.
    Ship *gunship(int32_t type, int32_t gap = 90, int32_t subtype = -1) {
        Ship *s = on_map(HULL_LANCER, 0, 0, 0, RED);
        // The gunship's right edge is placed `gap` pixels left of the target's left edge, and the
        // two vertical centres are lined up. For example, gap 90 and target x 1300 put the Lancer
        // at x = 1210 minus its width.
        object_set_position(s, target->x - gap - s->w, target->y + target->h / 2 - s->h / 2);
        System *weapon = fit(s, LANCER_FORE, type, subtype);
        EXPECT_NE(weapon, nullptr) << type;
        ship_repair_and_reload(s);
        ready(s);
        return s;
    }
    Result fire(Ship *s, GameObject *at) {
        s->ap = SHIP_MAX_AP;   // no engine fitted: whatever the weapon costs
        // The fore weapon is refreshed before each shot so that the retry loops can fire it again
        // and again within one turn.
        if (System *w = ship_get_crit_system(s, LANCER_FORE)) system_refresh(w);
        int32_t x = 0, y = 0;
        // The aim point is the centre of the target. With no target (the self-destruct), it is the
        // centre of the firing ship.
        centre(at ? at : s, &x, &y);
        return ship_use_system(s, LANCER_FORE, at, x, y, nullptr);
    }
    // The shot a weapon just launched, once the map has taken it in; null when none flies.
    Shot *launched_shot() {
        // A new shot waits in the pending list until the map takes it in. The last shot found in
        // the object list is taken as the one just fired.
        map_add_pending_objects(map);
        Shot *last = nullptr;
        for (GameObject *obj : map->objects.items)
            if (Shot *shot = shot_of(obj)) last = shot;
        return last;
    }
    // Armour plus every shield value. A drop in this sum means damage landed on either of them.
    int32_t hurt(const Ship *s) const {
        int32_t shields = 0;
        for (int32_t v : s->shields) shields += v;
        return s->armour + shields;
    }
};

// Hits are left to chance, so each type gets up to six shots. The target is repaired before each
// one, and each shot is settled until its effects end. At the end, no object of kind OBJECT_SHOT
// may remain anywhere on the map.
TEST_F(Weapons, EveryWeaponTypeFiredOnScreenHurtsDrainsOrLaunches) {
    const int32_t types[] = {SYSTEM_TYPE_BEAM,    SYSTEM_TYPE_VOLLEY_GUN,  SYSTEM_TYPE_HEAVY_BEAM, SYSTEM_TYPE_TRIPLE_BEAM,
                             SYSTEM_TYPE_MISSILE, SYSTEM_TYPE_MASS_DRIVER, SYSTEM_TYPE_ROCKET_POD};
    for (int32_t type : types) {
        Ship *s = gunship(type);
        ASSERT_NE(s, nullptr);
        bool hit = false;
        for (int attempt = 0; attempt < 6 && !hit; ++attempt) {
            ship_repair_and_reload(target);
            const int32_t before = hurt(target);
            ASSERT_EQ(fire(s, target), RES_OK) << "type " << type;
            // Shots fly on screen, so the damage only lands once the frames have run until the map
            // rests.
            settle();
            hit = hurt(target) < before;
        }
        EXPECT_TRUE(hit) << "type " << type << " never hurt its target";
        s->flags |= OBJ_LEFT_MAP;   // out of the way of the next gun
        run(1);
    }
    // Checked after every type has fired, so a shot left over from any earlier weapon fails the
    // test as well.
    for (GameObject *obj : map->objects.items)
        EXPECT_FALSE(obj && obj->kind == OBJECT_SHOT) << "every shot is over";
}

TEST_F(Weapons, BeamsResolvedAtOnceMeetShieldsByTheirDamageKind) {
    // A shielded target: the beam and the triple beam wear the shield down, the heavy beam passes
    // it and takes armour. Nothing is shown when the battle resolves at once.
    target = on_map(HULL_LANCER, 1300, 300, 180, BLUE);
    // The shield goes on the port mount, which leaves this Lancer's fore mount empty.
    ASSERT_NE(fit(target, LANCER_PORT, SYSTEM_TYPE_SHIELD), nullptr);
    ship_repair_and_reload(target);
    ready(target);
    // With the flag set, fire resolves the shot inside the call itself. The checks below therefore
    // read shields and armour right after fire, with no settle.
    game->flags |= GAME_FLAG_RESOLVE_AT_ONCE;
    const struct {
        int32_t type;
        bool through_shields;
    } rows[] = {{SYSTEM_TYPE_BEAM, false}, {SYSTEM_TYPE_HEAVY_BEAM, true}, {SYSTEM_TYPE_TRIPLE_BEAM, false}};
    for (const auto &row : rows) {
        Ship *s = gunship(row.type, 60);
        ASSERT_NE(s, nullptr);
        bool hit = false;
        for (int attempt = 0; attempt < 8 && !hit; ++attempt) {
            ship_repair_and_reload(target);
            // Shields are topped up before each attempt so that any loss shows against a known
            // full value.
            for (int32_t &v : target->shields) v = target->shield_max;
            const std::vector<int32_t> shields(std::begin(target->shields), std::end(target->shields));
            const int32_t armour = target->armour;
            ASSERT_EQ(fire(s, target), RES_OK) << "type " << row.type;
            const bool shields_kept =
                std::equal(shields.begin(), shields.end(), std::begin(target->shields));
            // A miss leaves both shields and armour unchanged and is retried. A hit is then
            // checked against its row.
            hit = !shields_kept || target->armour < armour;
            if (!hit) continue;
            // Only a beam that passes through shields may leave every shield value as it was.
            EXPECT_EQ(shields_kept, row.through_shields) << "type " << row.type;
            if (row.through_shields) {
                EXPECT_LT(target->armour, armour) << "type " << row.type;
            }
        }
        EXPECT_TRUE(hit) << "type " << row.type << " never hurt its target";
        // Both the live effect list and the list of effects added this frame must be empty.
        EXPECT_EQ(list_count(&map->effects) + list_count(&map->new_effects), 0) << "type " << row.type;
        s->flags |= OBJ_LEFT_MAP;
    }
}

// The drain gets up to six shots. Before each one, the target is reset to 3 AP, 5 MP and no carry.
// Success means both point pools end at zero, and the carry must not end positive.
TEST_F(Weapons, TheDrainTakesTheTargetsPoints) {
    Ship *s = gunship(SYSTEM_TYPE_DRAIN);
    bool drained = false;
    for (int attempt = 0; attempt < 6 && !drained; ++attempt) {
        target->ap = 3;
        target->mp = 5;
        target->ap_carry = 0;
        ASSERT_EQ(fire(s, target), RES_OK);
        settle();
        drained = target->ap == 0 && target->mp == 0;
    }
    EXPECT_TRUE(drained);
    EXPECT_LE(target->ap_carry, 0);
}

TEST_F(Weapons, ADrainOfEightOnThreeAndFivePoints) {
    target->ap = 3;
    target->mp = 5;
    target->ap_carry = 2;
    target->damage_boost = 50;
    target->damage_boost_turns = 2;
    target->evasion_boost = 10;
    target->evasion_boost_turns = 1;
    // An odd 9001 shows that the halving rounds down, to 4500.
    target->initiative = 9001;
    weapon_drain(target, 8, true);
    // The carry loses what the 8 drain beyond the larger of 3 and 5; the boosts go, the initiative halves.
    EXPECT_EQ(std::tie(target->ap, target->mp, target->ap_carry, target->damage_boost, target->damage_boost_turns,
                       target->evasion_boost, target->evasion_boost_turns, target->initiative),
              std::make_tuple(0, 0, 2 - 3, 0, 0, 0, 0, 4500));
}

// After the launch settles, the last drone-flagged ship on the map is taken. It must belong to the
// launcher's side, use the drone hull, be marked lost so it goes when the battle ends, and carry a
// heavy beam in slot 0 and an engine in slot 1 at full armour.
TEST_F(Weapons, TheDroneLauncherReleasesADroneOfItsSide) {
    Ship *s = gunship(SYSTEM_TYPE_DRONE_LAUNCHER, 100);
    ASSERT_EQ(fire(s, target), RES_OK);
    settle();
    Ship *drone = nullptr;
    for (GameObject *obj : map->objects.items)
        if (Ship *ship = ship_of(obj); ship && (ship->ship_flags & SHIP_FLAG_DRONE)) drone = ship;
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ(drone->owner_id, RED);
    EXPECT_EQ(drone->subtype, SHIP_HULL_DRONE);
    EXPECT_TRUE(drone->flags & OBJ_LOST) << "gone at the end of the battle";
    // A nonzero id shows that the drone was given one when it was created.
    EXPECT_NE(drone->id, 0u);
    ASSERT_NE(ship_get_crit_system(drone, 0), nullptr);
    EXPECT_EQ(ship_get_crit_system(drone, 0)->type, SYSTEM_TYPE_HEAVY_BEAM) << "the first drone always carries the beam";
    ASSERT_NE(ship_get_crit_system(drone, 1), nullptr);
    EXPECT_EQ(ship_get_crit_system(drone, 1)->type, SYSTEM_TYPE_ENGINE);
    EXPECT_EQ(drone->armour, drone->max_armour);
}

// The 370 passed in comes back as heading 10, one full turn less. The initiative of -5000 puts the
// drone after the other ships in the order.
TEST_F(Weapons, ADroneIsBuiltTurnedAndLastInLine) {
    Ship *drone = drone_create(RED, 370);
    ASSERT_NE(drone, nullptr);
    // The drone is created directly and not through on_map, so it is added to the fixture's owned
    // list.
    owned.push_back(drone);
    EXPECT_EQ(std::tie(drone->heading, drone->initiative, drone->owner_id), std::make_tuple(10, -5000, RED));
    EXPECT_TRUE(drone->ship_flags & SHIP_FLAG_DRONE);
}

// The ship detonates 10 pixels from the target, with a RED skiff 4 pixels below it.
TEST_F(Weapons, SelfDestructBlastsOtherSidesAndEndsTheShip) {
    Ship *s = gunship(SYSTEM_TYPE_SELF_DESTRUCT, 10);
    Ship *friend_ship = on_map(HULL_SKIFF, s->x, s->y + s->h + 4, 0, RED);
    const int32_t friend_armour = friend_ship->armour, before = hurt(target);
    // The self-destruct is fired with no target, so the blast is centred on the ship itself.
    ASSERT_EQ(fire(s, nullptr), RES_OK);
    // The ship ends at once, before any frames run. Only the blast damage waits for settle.
    EXPECT_TRUE(s->flags & (OBJ_DYING | OBJ_DEAD));
    EXPECT_EQ(s->armour, 0);
    settle();
    EXPECT_LT(hurt(target), before);
    // The friendly skiff's armour must match its value from before the blast.
    EXPECT_EQ(friend_ship->armour, friend_armour) << "its own side is spared";
}

// A volley gun marked damaged must launch one round fewer than a full trail, and the shot must
// still name its weapon and its source.
TEST_F(Weapons, ADamagedGunFiresItsVolleyOneRoundShort) {
    Ship *s = gunship(SYSTEM_TYPE_VOLLEY_GUN);
    System *gun = ship_get_crit_system(s, LANCER_FORE);
    gun->status |= SYSTEM_STATUS_DAMAGED;
    ASSERT_EQ(fire(s, target), RES_OK);
    Shot *volley = launched_shot();
    ASSERT_NE(volley, nullptr);
    // The trail count is read before any frame runs, so it is the number of rounds the shot was
    // launched with.
    EXPECT_EQ(volley->trail_count, volley->trail_max - 1) << "a damaged gun fires one round fewer";
    EXPECT_EQ(volley->impact_type, SYSTEM_TYPE_VOLLEY_GUN);
    EXPECT_EQ(volley->source, s);
    List<SystemRow> rows;
    // The list owns the rows that detail_rows allocates. The free function deletes them when
    // list_clear runs.
    list_set_free_fn(&rows, [](SystemRow *row) { delete row; });
    system_type_ops(SYSTEM_TYPE_VOLLEY_GUN)->detail_rows(gun, &rows, 2);
    ASSERT_GE(list_count(&rows), 1);
    // The first detail row must contain "(x2)" for the value 2 passed in.
    EXPECT_NE(list_get(&rows, 0)->value.find("(x2)"), std::string::npos);
    list_clear(&rows);
    // The volley is left to finish so no shot outlives the test.
    settle();
}

// The "missed" texts on the map, those added this frame included.
std::vector<TextBubbleEffect *> missed_texts(ObjectMap *map) {
    // Bubbles are taken from both the live list and this frame's additions, so a text is found in
    // the same frame it is created.
    std::vector<TextBubbleEffect *> out;
    for (List<Effect> *list : {&map->effects, &map->new_effects})
        for (Effect *e : list->items)
            if (e && e->type == EFFECT_TEXT_BUBBLE)
                if (auto *t = static_cast<TextBubbleEffect *>(e); t->text && std::strcmp(t->text, "missed") == 0)
                    out.push_back(t);
    return out;
}

TEST_F(Weapons, AMissOnScreenFloatsAYellowMissedOverWhatItMissed) {
    // Frames until the map rests. Each "missed" is checked in the frame it appears, before it drifts:
    // yellow, style 0, font 2, on the map the battle stands on, centred on `over` as it stands then.
    const auto texts_over = [&](const GameObject *over) {
        int32_t count = 0;
        std::vector<TextBubbleEffect *> before;
        while (settle(1) == 1) {   // one frame, while something moves
            const std::vector<TextBubbleEffect *> now = missed_texts(map);
            for (const TextBubbleEffect *t : now) {
                // Texts already present in the previous frame are skipped. Each bubble is counted
                // and checked once, in the frame it first appears.
                if (std::find(before.begin(), before.end(), t) != before.end()) continue;
                ++count;
                EXPECT_EQ(std::tie(t->style, t->font, t->red, t->green, t->blue), std::make_tuple(0, 2, 255, 255, 0));
                EXPECT_EQ(t->owner, map);
                // The centres are compared, so bubbles of any width or height line up over the
                // middle of `over`.
                EXPECT_EQ(t->x + t->width / 2, over->x + over->w / 2);
                EXPECT_EQ(t->y + t->height / 2, over->y + over->h / 2);
            }
            before = now;
        }
        return count;
    };

    // A beam and two guns whose shots fly: a miss shows one "missed" over the target, a hit none.
    for (int32_t type : {SYSTEM_TYPE_BEAM, SYSTEM_TYPE_VOLLEY_GUN, SYSTEM_TYPE_MASS_DRIVER}) {
        Ship *s = gunship(type);
        ASSERT_NE(s, nullptr);
        int32_t misses = 0;
        for (int attempt = 0; attempt < 4 && misses == 0; ++attempt) {
            target->evasion = 200000;   // every hit chance at its floor of 1%
            const int32_t before = hurt(target);
            ASSERT_EQ(fire(s, target), RES_OK) << "type " << type;
            const int32_t texts = texts_over(target);
            // A miss is told apart from a hit by the target's armour plus shields being unchanged.
            const bool missed = hurt(target) == before;
            // A miss must float exactly one text and a hit none, so no attempt may show a stray
            // bubble.
            EXPECT_EQ(texts, missed ? 1 : 0) << "type " << type << (missed ? " missed" : " hit");
            misses += missed;
        }
        EXPECT_GT(misses, 0) << "type " << type;
        s->flags |= OBJ_LEFT_MAP;
        run(1);
    }

    // A point defence beam that misses a missile on its way: "missed" over the missile.
    Ship *launcher = gunship(SYSTEM_TYPE_MISSILE, 300);
    ASSERT_NE(launcher, nullptr);
    Ship *guard = on_map(HULL_LANCER, launcher->x + launcher->w + 120, launcher->y, 0, BLUE);
    ASSERT_NE(fit(guard, LANCER_FORE, SYSTEM_TYPE_POINT_DEFENCE), nullptr);
    // Stats are recomputed after fitting so the point defence counts toward the guard's defences.
    ship_recompute_stats(guard);
    ASSERT_EQ(fire(launcher, target), RES_OK);
    Shot *missile = launched_shot();
    ASSERT_NE(missile, nullptr);
    // The extra reference keeps the missile pointer valid after it ends and leaves the map. It is
    // released once the checks are done.
    object_add_ref(missile);
    missile->shot_evasion = 200000;   // the defence's chance at its floor of 1%
    // At least one text is expected, since the defence may fire and miss more than once.
    EXPECT_GE(texts_over(missile), 1);
    EXPECT_FALSE(missile->intercepted_by.empty()) << "the guard stood in its way";
    object_release(missile);
    launcher->flags |= OBJ_LEFT_MAP;
    guard->flags |= OBJ_LEFT_MAP;
    run(1);

    // Resolved at once, a miss shows nothing.
    game->flags |= GAME_FLAG_RESOLVE_AT_ONCE;
    for (int32_t type : {SYSTEM_TYPE_BEAM, SYSTEM_TYPE_MASS_DRIVER}) {
        Ship *s = gunship(type);
        ASSERT_NE(s, nullptr);
        target->evasion = 200000;
        const int32_t before = hurt(target);
        ASSERT_EQ(fire(s, target), RES_OK) << "type " << type;
        // No retry here: with evasion at 200000, the single shot is expected to miss.
        EXPECT_EQ(hurt(target), before) << "type " << type << " missed";
        EXPECT_EQ(list_count(&map->effects) + list_count(&map->new_effects), 0) << "type " << type;
        s->flags |= OBJ_LEFT_MAP;
    }
}

// ---- A battle resolved at once ----

class QuietBattle : public ShotMapTest {
protected:
    // Set by fight for the test to compare between runs.
    int32_t destroyed = 0, drones = 0;
    // Two small fleets with every weapon type between them, fought to the end from fixed seeds;
    // the save records of every ship, in order of creation.
    std::vector<uint8_t> fight(uint32_t seed) {
        // The map is cleared and every random source is reseeded, so repeated calls with the same
        // seed start from the same state. Each generator gets seed + i.
        map_clear(map);
        game->flags |= GAME_FLAG_RESOLVE_AT_ONCE;
        // A fixed next id makes the ids written into the records match between runs.
        game->next_id = 5000;
        for (int i = 0; i < GAME_GENERATOR_COUNT; ++i)
            if (game->generators[i]) rng_seed(game->generators[i], seed + uint32_t(i));
        random_seed(seed);
        const int32_t red_weapons[] = {SYSTEM_TYPE_BEAM, SYSTEM_TYPE_VOLLEY_GUN, SYSTEM_TYPE_MISSILE,
                                       SYSTEM_TYPE_DRAIN, SYSTEM_TYPE_DRONE_LAUNCHER};
        const int32_t blue_weapons[] = {SYSTEM_TYPE_HEAVY_BEAM, SYSTEM_TYPE_TRIPLE_BEAM, SYSTEM_TYPE_MASS_DRIVER,
                                        SYSTEM_TYPE_ROCKET_POD, SYSTEM_TYPE_SELF_DESTRUCT};
        std::vector<Ship *> ships;
        // There are five rows 160 pixels apart, starting at y 300. Each row has a RED Lancer at x
        // 800 facing a BLUE one at x 920, each with one weapon from its side's list plus a shield.
        for (int i = 0; i < 5; ++i) {
            Ship *r = on_map(HULL_LANCER, 800, 300 + 160 * i, 0, RED);
            Ship *b = on_map(HULL_LANCER, 920, 300 + 160 * i, 180, BLUE);
            fit(r, LANCER_FORE, red_weapons[i]);
            fit(b, LANCER_FORE, blue_weapons[i]);
            for (Ship *s : {r, b}) {
                fit(s, LANCER_PORT, SYSTEM_TYPE_SHIELD);
                ship_repair_and_reload(s);
                ready(s);
                for (int32_t &v : s->shields) v = s->shield_max;
                object_add_ref(s);   // the record is written after the battle, dead or alive
                ships.push_back(s);
            }
        }
        // Over twelve rounds, each living ship fires at the living enemy nearest to it vertically,
        // and ties keep the earlier ship. Once no enemy is left, the round stops.
        for (int round = 0; round < 12; ++round) {
            for (Ship *s : ships) {
                if (s->flags & (OBJ_DEAD | OBJ_DYING)) continue;
                Ship *enemy = nullptr;
                for (Ship *e : ships)
                    if (e->owner_id != s->owner_id && !(e->flags & (OBJ_DEAD | OBJ_DYING)) &&
                        (!enemy || std::abs(e->y - s->y) < std::abs(enemy->y - s->y)))
                        enemy = e;
                if (!enemy) break;
                // Full AP, a cleared recharge and rounds refilled when empty let every weapon fire
                // every round.
                s->ap = SHIP_MAX_AP;
                if (System *w = ship_get_crit_system(s, LANCER_FORE)) {
                    system_clear_recharge(w);
                    if (w->rounds < 1) w->rounds = w->rounds_per_reload;
                }
                int32_t x = 0, y = 0;
                centre(enemy, &x, &y);
                (void)ship_use_system(s, LANCER_FORE, w_target(s, enemy), x, y, nullptr);
            }
            // Dead ships are removed and launched drones are taken in between rounds, so drones
            // can take part from the next round on.
            map_remove_dead_objects(map);
            map_add_pending_objects(map);
        }
        destroyed = map->destroyed_count;
        drones = 0;
        for (GameObject *obj : map->objects.items)
            if (Ship *d = ship_of(obj); d && (d->ship_flags & SHIP_FLAG_DRONE)) ++drones;
        // Records are written for the ten fleet ships in creation order, then for the drones in
        // map order.
        Buffer *buf = buffer_create();
        for (Ship *s : ships) EXPECT_EQ(object_write(s, buf), RES_OK);
        for (GameObject *obj : map->objects.items)
            if (Ship *drone = ship_of(obj); drone && (drone->ship_flags & SHIP_FLAG_DRONE)) (void)object_write(drone, buf);
        std::vector<uint8_t> out(buf->data, buf->data + buf->length);
        buffer_free(buf);
        // Every fleet ship is marked dead and removed, and the extra references taken at creation
        // are released, so the next fight starts from an empty map.
        for (Ship *s : ships) s->flags |= OBJ_DEAD;
        map_remove_dead_objects(map);
        for (Ship *s : ships) object_release(s);
        return out;
    }
    // A self-destruct needs no target; everything else aims at the enemy.
    static GameObject *w_target(Ship *s, Ship *enemy) {
        // The weapon is read from the fore mount. A ship with no weapon there still gets the enemy
        // as its target.
        const System *w = ship_get_crit_system(s, LANCER_FORE);
        return w && w->type == SYSTEM_TYPE_SELF_DESTRUCT ? nullptr : enemy;
    }
};

// Two fights from seed 31337 must produce byte-identical records and the same destroyed count. A
// fight from seed 4 must produce different records.
TEST_F(QuietBattle, TheSameSeedsEndInTheSameShips) {
    const std::vector<uint8_t> first = fight(31337);
    // Saved here because each call to fight overwrites destroyed and drones.
    const int32_t first_destroyed = destroyed, first_drones = drones;
    const std::vector<uint8_t> second = fight(31337);
    ASSERT_FALSE(first.empty());
    EXPECT_GT(first_destroyed, 0) << "ships were destroyed";
    EXPECT_GT(first_drones, 0) << "drones were launched";
    EXPECT_EQ(destroyed, first_destroyed);
    EXPECT_EQ(first, second);
    const std::vector<uint8_t> other = fight(4);
    EXPECT_NE(first, other) << "the seeds decide the battle";
    EXPECT_TRUE(game->flags & GAME_FLAG_DAMAGE_DEALT);
    EXPECT_EQ(list_count(&map->effects) + list_count(&map->new_effects), 0) << "nothing is shown";
}

}  // namespace
}  // namespace shiptest
