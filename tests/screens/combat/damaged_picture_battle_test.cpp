// A battle of a real seeded game over a store in which one hull's battle picture is damaged: the
// battle starts through the game's own start, every ship stands on the field, the damaged frame
// stands in as a solid box of its frame's size (so the ship can still be hit where it stands), and
// every ship takes its turn on the combat screen. The file is named once in the log.
#include "combat_test_support.h"

#include <string>
#include "platform/log.h"
#include "platform/str.h"
#include "support/fixture_store.h"
#include "test_support.h"
#include "world/object.h"

namespace {

using combat_test::CombatGame;

class DamagedPictureBattle : public CombatGame {
protected:
    // The two computer sides' ships and a machine-faction hull of the second side in an encounter
    // laid out as the galaxy's hand-off lays it out, not yet started.
    void lay_out_battle(int ships_per_side) {
        const std::vector<Player *> computers = computer_players_of_game();
        ASSERT_GE(computers.size(), 2u);
        side_a = computers[0];
        side_b = computers[1];
        enc = encounter_create();
        ASSERT_NE(enc, nullptr);
        encounter_retain(enc);
        enc->centre_x = 400;
        enc->centre_y = 300;
        enc->field_w = 1365;
        enc->field_h = 1024;
        enc->backdrop = 5;
        encounter_seed_random(enc, SEED);
        for (Player *side : {side_a, side_b})
            for (GameObject *ship : ships_of(side, ships_per_side)) encounter_add_object(enc, ship);
        Ship *ark = encounter_create_ark_ship(side_b->id, 4, 0);
        ASSERT_NE(ark, nullptr);
        encounter_add_object(enc, ark);
        encounter_register_temp_objects(enc);
        encounter_layout(enc);
        ASSERT_EQ(game_add_encounter(game, enc), RES_OK);
        game_set_current_encounter(game, enc);
    }

    // The frame the ship shows at its placed heading: the battle picture it is first drawn and hit
    // with.
    static int32_t placed_frame(Encounter *battle, GameObject *ship) {
        int32_t x = 0, y = 0, heading = 0;
        EXPECT_EQ(encounter_get_placement(battle, &x, ship->id, &y, &heading), RES_OK);
        object_set_heading(ship, heading);
        return ship->frame;
    }

    std::vector<GameObject *> battle_ships() const {
        std::vector<GameObject *> out;
        for (GameObject *obj : enc->objects->items) {
            if (!obj) break;
            out.push_back(obj);
        }
        return out;
    }
};

TEST_F(DamagedPictureBattle, TheBattleStartsWithEveryShipAndARoundPlays) {
    ASSERT_NO_FATAL_FAILURE(lay_out_battle(2));
    GameObject *victim = ships_of(side_b, 1).at(0);
    const int32_t frame = placed_frame(enc, victim);
    const std::string asset = str_format("ship/%.3i/png/%.3i.png", int(victim->subtype), int(frame));
    const std::string damaged = saves->root() + "/damaged_hull.dat";
    ASSERT_TRUE(write_store_with_damaged_asset(damaged, asset.c_str()));
    ASSERT_TRUE(open_store_at(damaged));   // the fixture's tear-down shuts it
    LogFileCatcher log(fresh_test_dir("damaged_picture_battle"));

    ASSERT_EQ(game_start_encounter(game), RES_OK);
    const std::vector<GameObject *> ships = battle_ships();
    ASSERT_GE(ships.size(), 3u);
    EXPECT_EQ(map_object_count(map()), int32_t(ships.size())) << "the field holds every ship";
    for (GameObject *ship : ships) {
        EXPECT_EQ(ship->map, map()) << "ship #" << ship->id;
        EXPECT_NE(object_shape(ship), nullptr) << "ship #" << ship->id << " has a shape";
    }

    // The damaged frame is a box of the frame's size: a shot at any corner of the ship meets it.
    ASSERT_EQ(victim->frame, frame);
    const Sprite *shape = object_shape(victim);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->width, victim->w);
    EXPECT_EQ(shape->height, victim->h);
    const int32_t right = victim->x + victim->w - 1, bottom = victim->y + victim->h - 1;
    for (auto [px, py] : {std::pair{victim->x, victim->y}, std::pair{right, victim->y}, std::pair{victim->x, bottom},
                          std::pair{right, bottom}})
        EXPECT_EQ(object_point_test(victim, victim->x, victim->y, px, py), 1) << px << "," << py;
    EXPECT_EQ(object_in_range_of(victim, victim->x - 3, victim->y - 4, 6), 1) << "3,4 from the corner: 5 away";

    // On the combat screen every ship takes its turn (or leaves the battle) and the frames draw it.
    game->combat_background = 36 + enc->backdrop;
    title_test::TitleDriver::switch_to(APP_MODE_ENCOUNTER);
    ASSERT_EQ(app_mode_current_id(), APP_MODE_ENCOUNTER);
    for (GameObject *ship : ships) object_add_ref(ship);
    const bool round_played = run_until([&] {
        for (GameObject *ship : ships)
            if (ship->turns_taken < 1 && !(ship->flags & (OBJ_DEAD | OBJ_DYING | OBJ_LEFT_MAP))) return false;
        return true;
    });
    EXPECT_TRUE(round_played) << "a ship never acted";
    EXPECT_GE(victim->turns_taken, 1) << "the ship with the damaged picture acts too";
    for (GameObject *ship : ships) object_release(ship);

    const LogLines lines = log.lines();
    EXPECT_EQ(lines.naming(asset), 1) << log.text();
    EXPECT_EQ(lines.naming("stands in"), 1) << log.text();
}

}  // namespace
