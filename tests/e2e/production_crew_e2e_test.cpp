// End to end: a ship ordered at the home shipyard shows its picture in the sector panel's
// shipyard box, on the real program under a private X server, over a seeded new game loaded from
// the title. Where each control stands comes from a probe that walks the same screens here.
// The battle's crew bar of a ship whose officer left is checked headless on a seeded battle (a
// battle is not a short road away).
#include <gtest/gtest.h>

#include <string>

#include "galaxy_road_support.h"
#include "screen_probe.h"
#include "screens/design/design_list_panel.h"
#include "screens/design/design_summary_panel.h"
#include "screens/galaxy/galaxy_screen.h"
#include "screens/galaxy/sector_panel.h"
#include "screens/sites/site_choosers.h"
#include "screens/sites/site_panel.h"
#include "screens/title/title_test_support.h"
#include "ui/image_control.h"
#include "ui/panel.h"
#include "world/sector.h"
#include "world/site.h"

namespace production_crew_road {   // named: the roads build as one unit

using galaxy_road::centre_of;
using galaxy_road::child;
using galaxy_road::find_control;
using galaxy_road::live_button;
using galaxy_road::rect_of;
using galaxy_road::ScreenRect;
using galaxy_road::ScreenSpot;
using galaxy_road::spot_on_screen;
using title_test::KEY_ESCAPE;

// Names the road for the fixture and for the name of each shot.
constexpr const char *ROAD = "production_crew";

// The road as the probe walked it: where to click, and where the shipyard box and its picture stand.
struct ShipyardPlan {
    // The four spots to click, in the order the road clicks them: the shipyard's icon in the
    // sector panel, the site panel's Build, the first design's row, and the summary's Build.
    ScreenSpot shipyard_icon, shipyard_build, design_row, design_build;
    // Screen rectangles read after the order: the shipyard box, the ship's picture inside it, and
    // the clock image.
    ScreenRect box, picture, clock;
    // Set at the end of road, so it stays false when any ASSERT there returns early; the test
    // tries seeds until it is true.
    bool       walked = false;
};

// Walks the whole road inside this process over the same save and records where each control
// stands, so the on-screen run can replay the clicks.
class ShipyardProbe : public galaxy_road::ProbeScreens {
public:
    // on_star_map loads the save under save_home and runs road once the star map is up; the plan
    // comes back even when road stopped early.
    ShipyardPlan walk(const std::string &save_home, const std::string &save, const galaxy_road::SectorSpot &home) {
        ShipyardPlan plan;
        on_star_map(save_home, save, [&] { road(plan, home); });
        return plan;
    }

private:
    // Escape first closes whatever panel is open, and 30 frames let it go before the sector is
    // clicked; the result can be null when no sector panel opened.
    Control *sector_panel(const galaxy_road::SectorSpot &home) {
        driver.press(KEY_ESCAPE);
        driver.frames(30);
        click_at({home.x, home.y});
        return galaxy_object_panel_find(GALAXY_PANEL_SECTOR);
    }

    // Each step here is matched by one click_heard in the test, in the same order.
    void road(ShipyardPlan &plan, const galaxy_road::SectorSpot &home) {
        Sector *sector = sector_of(game_find_object(game, home.id));
        ASSERT_NE(sector, nullptr);
        Site *yard = sector_find_site_of_kind(sector, SITE_SHIPYARD);
        ASSERT_NE(yard, nullptr) << "the home sector's shipyard";
        Control *panel = sector_panel(home);
        ASSERT_NE(panel, nullptr) << "a click on " << home.name << " opens its panel";
        // An idle yard has no box, so the box found later can only come from the order.
        EXPECT_EQ(child(panel, SECTOR_PANEL_SHIPYARD_BOX), nullptr) << "an idle shipyard has no box";
        // The shipyard's icon is the clickable icon whose user_data holds the yard's 64-bit id.
        plan.shipyard_icon = centre_of(find_control(child(panel, SECTOR_PANEL_SITE_ICONS), [&](Control *c) {
            const auto *id = static_cast<const uint64_t *>(c->user_data);
            return c->on_click && id && *id == yard->id;
        }));
        ASSERT_TRUE(spot_on_screen(plan.shipyard_icon));
        click_at(plan.shipyard_icon);
        Control *site_panel = galaxy_object_panel_find(GALAXY_PANEL_SITE);
        plan.shipyard_build = centre_of(live_button(child(site_panel, SITE_PANEL_ID_BUTTONS), "Build"));
        ASSERT_TRUE(spot_on_screen(plan.shipyard_build));
        click_at(plan.shipyard_build);
        DesignListState *designs = design_list_state(child(site_panel, SITE_PANEL_ID_DESIGN_LIST));
        // A count above zero guarantees that row 0 exists for the next line.
        ASSERT_TRUE(designs && list_count(&designs->designs) > 0) << "Build opens the design chooser";
        plan.design_row = centre_of(list_get(&designs->rows, 0));
        ASSERT_TRUE(spot_on_screen(plan.design_row));
        click_at(plan.design_row);
        Control *summary = galaxy_object_panel_find(GALAXY_PANEL_DESIGN_SUMMARY);
        plan.design_build = centre_of(child(child(summary, DESIGN_PANEL_ID_BUTTONS), DESIGN_PANEL_ID_BUILD));
        ASSERT_TRUE(spot_on_screen(plan.design_build)) << "the summary's Build";
        click_at(plan.design_build);
        // The null out-pointers ask only whether the yard now has something in production.
        ASSERT_TRUE(site_production_info(yard, nullptr, nullptr, nullptr, nullptr, nullptr)) << "the ship is ordered";

        // The panel is opened again after the order so that it is built with the shipyard box.
        panel = sector_panel(home);
        Control *box = child(panel, SECTOR_PANEL_SHIPYARD_BOX);
        ASSERT_NE(box, nullptr) << "the shipyard box of the ship in build";
        plan.box = rect_of(box);
        // The picture is the box's one image that is not the clock.
        plan.picture = rect_of(find_control(box, [&](Control *c) {
            const ImageControl *im = image_of(c);
            // c != box keeps the box itself out of the match.
            return c != box && im && im->image_type != IMAGE_CLOCK;
        }));
        plan.clock = rect_of(find_control(box, [](Control *c) { return image_of(c) && image_of(c)->image_type == IMAGE_CLOCK; }));
        // Example: a picture spanning x 100 to 160 with the clock starting at x 170 counts as
        // walked; a picture with no width, or a clock starting at 150, does not.
        plan.walked = plan.picture.x1 > plan.picture.x0 && plan.clock.x0 >= plan.picture.x1;
    }
};

// The sound each kind of click must make for click_heard: one for a pick on the map or a site, one
// for a button or row, one for the purchase.
constexpr int PICK_SOUND = 6, BUTTON_SOUND = 5, PURCHASE_SOUND = 12;

// The Road fixture supplies the display, the test folder, start, finish, first_save and
// click_heard.
class ProductionCrewEndToEnd : public galaxy_road::Road {
protected:
    ProductionCrewEndToEnd() : Road(ROAD) {}
};

TEST_F(ProductionCrewEndToEnd, AShipOrderedAtTheHomeShipyardShowsItsPictureInTheShipyardBox) {
    const std::string save_home = dir + "/save";
    const std::string save = first_save(save_home, 0);

    galaxy_road::SaveProbe look_probe;
    galaxy_road::GalaxyLook look;
    ShipyardPlan plan;
    // Tries seeds 20261208 to 20261227 and stops at the first one whose road is walked. Each seed
    // overwrites the same save, so the save left behind is the one that was walked. Seeds with no
    // home sector are skipped.
    for (uint32_t seed = 20261208; seed < 20261208 + 20 && !plan.walked; ++seed) {
        ASSERT_TRUE(galaxy_road::NewGameSave().make(save, seed, "Production")) << "the game, seed " << seed;
        look = look_probe.look(save);
        ASSERT_TRUE(look.loaded);
        if (!look.home()) continue;
        plan = ShipyardProbe().walk(save_home, save, *look.home());
    }
    ASSERT_TRUE(plan.walked) << "a seed whose road the probe walked, the box with a picture";
    // This is the look of the last seed tried, which is the walked one.
    const galaxy_road::SectorSpot home = *look.home();
    const galaxy_road::ScreenProbe::LoadSpots load = galaxy_road::ScreenProbe().title_load(save_home);
    ASSERT_TRUE(load.row.ok() && load.load.ok() && load.yes.ok());

    GameWindow game(display, dir, save_home);
    start(game, "production_crew.log");
    ASSERT_TRUE(galaxy_road::load_from_title(game, load)) << game.log();
    game.shot(ROAD, "00_star_map");

    // The clicks replay the probe's road step by step, and each one must be heard.
    click_heard(game, {home.x, home.y}, PICK_SOUND, "the home sector");
    const DecodedPng idle = game.shot(ROAD, "01_sector_panel");
    click_heard(game, plan.shipyard_icon, PICK_SOUND, "the shipyard's icon");
    game.shot(ROAD, "02_shipyard_panel");
    click_heard(game, plan.shipyard_build, BUTTON_SOUND, "the shipyard's Build");
    game.shot(ROAD, "03_design_chooser");
    click_heard(game, plan.design_row, BUTTON_SOUND, "the design's row");
    game.shot(ROAD, "04_design_summary");
    click_heard(game, plan.design_build, PURCHASE_SOUND, "the summary's Build");
    game.shot(ROAD, "05_ship_ordered");

    // Closing the panels makes the next click on the home sector open a fresh sector panel, one
    // that now has the box.
    game.key_for("Escape", "the panels closed", galaxy_road::STAR_MAP, 1000);
    click_heard(game, {home.x, home.y}, PICK_SOUND, "the home sector with the ship in build");
    const DecodedPng boxed = game.shot(ROAD, "06_shipyard_box_with_the_ship");
    // The idle yard's panel showed plain ground where the picture and the clock now stand.
    const auto drawn = [&](const ScreenRect &r) { return pixels_changed(idle, boxed, r.x0, r.y0, r.x1, r.y1); };
    // Example: a 64x48 picture is 3072 pixels, so more than 614 of them must differ from the idle
    // panel.
    const int picture_area = (plan.picture.x1 - plan.picture.x0) * (plan.picture.y1 - plan.picture.y0);
    EXPECT_GT(drawn(plan.picture), picture_area / 5) << "the ship's picture";
    // The clock is small, so it only needs to show that something was drawn there.
    EXPECT_GT(drawn(plan.clock), 20) << "the clock right of the picture";

    finish(game);
}

}  // namespace production_crew_road
