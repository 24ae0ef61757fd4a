// The sector rows, the sector information panel and the sector view's minimap on a real seeded
// game: what the viewer's memory of a sector shows, the course figures and an own sector's figures.
#include "panels_test_support.h"

#include <algorithm>
#include <functional>
#include <string>

#include "game/officer.h"
#include "platform/calendar.h"
#include "screens/galaxy/sector_info_panel.h"
#include "screens/galaxy/sector_rows.h"
#include "ui/control_minimap.h"
#include "ui/image_control.h"
#include "ui/stat_rows.h"
#include "ui/text_label.h"
#include "ui/ui_draw.h"
#include "views/map_marker_panel.h"
#include "world/factory.h"
#include "world/site_feature.h"

using namespace galaxy_test;

namespace {

using galaxy_test::readers::kids;
using galaxy_test::readers::row_value;
using galaxy_test::readers::shows;
using galaxy_test::readers::template_of;
using galaxy_test::readers::text_of;
using galaxy_test::readers::type_of;

// The rows' icons and the badges of crew intake and research.
constexpr int SECTOR_INFO_IMAGE_TYPES[] = {IMAGE_FALLBACK, IMAGE_DEFENCE_UPGRADE, IMAGE_CREDITS, IMAGE_CLOCK,
                                           IMAGE_CREW, IMAGE_COMMANDER, IMAGE_STARBASE_CREW, IMAGE_CADET,
                                           IMAGE_RESEARCH};
// The flag sets the tests build with. HOVER adds the features and facilities rows to the 0x1 bit,
// and PICKING adds the distance and speed/ETA rows on top of HOVER.
constexpr uint32_t HOVER = SECTOR_INFO_FEATURES | SECTOR_INFO_FACILITIES | 0x1;
constexpr uint32_t PICKING = HOVER | SECTOR_INFO_DISTANCE | SECTOR_INFO_SPEED_ETA;

// A control's vertical middle, using integer division.
int mid_y(const Control *c) { return c->y + c->h / 2; }

// Returns the first direct child of the panel that passes the predicate, or null.
Control *find_kid(Control *panel, const std::function<bool(Control *)> &is) {
    for (Control *c : kids(panel))
        if (is(c)) return c;
    return nullptr;
}

}  // namespace

// Fixture that builds sector panels into one empty panel held for the whole test, with the row
// images and every site template's frames loaded.
class SectorInfo : public PanelsGame {
protected:
    Control *panel = nullptr;
    // Controls that hold took a reference to; TearDown releases each one.
    std::vector<Control *> held_;
    // Sectors made by new_sector, each holding a reference that TearDown releases.
    std::vector<GameObject *> sectors_;

    void SetUp() override {
        PanelsGame::SetUp();
        for (int type : SECTOR_INFO_IMAGE_TYPES)
            ASSERT_EQ(image_control_load_type(type), RES_OK) << "image type " << type;
        // The frames of every site template are acquired and resolved at once, so each site icon
        // finds its sprite.
        for (int32_t t = 0; t < SITE_TEMPLATE_COUNT; ++t) factory_acquire_group(OBJECT_SITE, t, FACTORY_GROUP_FRAMES);
        ASSERT_EQ(factory_resolve_load_groups(), RES_OK);
        panel = hold(panel_create_empty());
    }
    // The held controls are released before the sectors they may show, then the images, then the
    // base game.
    void TearDown() override {
        for (Control *c : held_) control_release(c);
        for (GameObject *o : sectors_) object_release(o);
        for (int type : SECTOR_INFO_IMAGE_TYPES) image_control_free_type(type);
        PanelsGame::TearDown();
    }
    // Takes a reference to the control and returns it unchanged; a null control passes through
    // without being recorded.
    Control *hold(Control *c) {
        if (c) held_.push_back(control_addref(c));
        return c;
    }
    Player *ui() { return game->ui_player; }
    // The UI player's memory of an object, looked up by id; null when the object is unknown.
    GameObject *memory(const GameObject *s) { return player_known_object_by_id(ui(), s->id); }
    // Builds the panel for the UI player. Distance and speed default to 0, and a speed of 0 leaves
    // the Speed and ETA rows at "-", as the ETA test shows.
    void build(Sector *s, uint32_t flags, int32_t distance = 0, int32_t speed = 0) {
        sector_info_panel_build(panel, s, game->ui_player_id, distance, speed, flags);
    }

    // The first map sector that is either the UI player's and holds a starbase, or is unowned.
    // ADD_FAILURE marks the test failed without stopping it and returns null, so each caller
    // asserts on the result.
    Sector *map_sector(bool owned_by_ui) {
        for (GameObject *o : game->galaxy_map->objects.items)
            if (Sector *s = sector_of(o); s && owned_by_ui == (s->owner_id == game->ui_player_id) &&
                                          (owned_by_ui ? sector_find_site_of_kind(s, SITE_STARBASE) != nullptr
                                                       : s->owner_id == 0))
                return s;
        ADD_FAILURE() << "no such sector in the new game";
        return nullptr;
    }
    // A sector of the test's own, off the map, holding sites of these templates at these x.
    Sector *new_sector(std::initializer_list<std::pair<int32_t, int32_t>> sites) {
        // A fresh sector given an id and a reference, recorded for TearDown; each site is added at
        // y 100 and at its given x.
        Sector *s = sector_create(1);
        object_assign_id(s);
        object_add_ref(s);
        sectors_.push_back(s);
        for (auto [t, x] : sites) sector_add_site(s, site_create(t), x, 100);
        return s;
    }
    // Returns the first site at this x; the tests give each site a distinct x.
    Site *site_at(Sector *s, int32_t x) {
        for (Site *site : s->sites.items)
            if (site && site->x == x) return site;
        return nullptr;
    }
};

// ---- Site icons and production boxes ----

TEST_F(SectorInfo, IconsShowBodiesByLabelThenFacilitiesWithOneHarvesterBadgesAndTheCommander) {
    // Listed: harvester, barren (labelled 2nd), harvester, ice (labelled 1st), star, starbase, shipyard, terran.
    Sector *s = new_sector({{13, 40}, {11, 500}, {13, 60}, {10, 100}, {2, 300}, {0, 250}, {7, 200}, {12, 700}});
    // The barren world at x 500 gets the crew intake feature, whose badge the test later locates
    // on the row.
    site_generate_features(site_at(s, 500), FEATURE_CREW_INTAKE);
    site_at(s, 250)->commander_id = 4242;
    player_learn_object(ui(), s, 1);
    // Forgetting the UI player's memory of the site at x 700 leaves it out of the icon row, which
    // is built from memory.
    player_forget_object(ui(), memory(site_at(s, 700)));

    constexpr uint32_t BOTH = SECTOR_ICONS_FEATURES | SECTOR_ICONS_FACILITIES;
    Control *row = hold(sector_site_icon_row_create(memory(s), ui()->id, BOTH));
    ASSERT_NE(row, nullptr);
    std::vector<Control *> icons;
    for (Control *c : kids(row))
        if (template_of(c) >= 0) icons.push_back(c);
    // Sorted by x, so the order reads left to right. The star is not shown, the forgotten site at
    // 700 is gone, and the two harvesters give a single icon.
    std::ranges::sort(icons, {}, &Control::x);
    std::vector<int> order;
    for (Control *c : icons) order.push_back(template_of(c));
    EXPECT_EQ(order, (std::vector<int>{10, 11, SITE_HARVESTER, SITE_STARBASE, SITE_SHIPYARD}));
    // Every child of the row is centred vertically on the row, within 1 pixel.
    for (Control *c : kids(row)) EXPECT_NEAR(mid_y(c), row->h / 2, 1) << "centred, the child at x " << c->x;

    Control *badge = find_kid(row, [](Control *c) { return type_of(c) == feature_badge_image(FEATURE_CREW_INTAKE); });
    ASSERT_NE(badge, nullptr);
    const int edge = icons[1]->x + icons[1]->w;   // the barren world's right edge
    EXPECT_NEAR(badge->x + badge->w / 2, edge, 1) << "a narrow badge straddles it";
    EXPECT_GT(icons[2]->x, badge->x + badge->w);
    // The image child of type 79 must lie inside the starbase icon's span, and the shipyard icon
    // must start at or after the starbase's right edge.
    Control *chevron = find_kid(row, [](Control *c) { return type_of(c) == 79; });
    ASSERT_NE(chevron, nullptr);
    EXPECT_GE(chevron->x, icons[3]->x);
    EXPECT_LE(chevron->x + chevron->w, icons[3]->x + icons[3]->w) << "on the starbase";
    EXPECT_GE(icons[4]->x, icons[3]->x + icons[3]->w);

    // With features alone, the row shows bodies but no starbase icon.
    Control *bodies = hold(sector_site_icon_row_create(memory(s), ui()->id, SECTOR_ICONS_FEATURES));
    ASSERT_NE(bodies, nullptr);
    EXPECT_EQ(find_kid(bodies, [](Control *c) { return template_of(c) == SITE_STARBASE; }), nullptr);
    Sector *star_only = new_sector({{2, 300}});
    player_learn_object(ui(), star_only, 1);
    // A sector whose only site is a star gives no row at all, and the call returns null.
    EXPECT_EQ(sector_site_icon_row_create(memory(star_only), ui()->id, BOTH), nullptr);
}

TEST_F(SectorInfo, ProductionBoxesShowTheItemAndDaysLeftOnThePicturesMiddleLine) {
    Sector *s = map_sector(true);
    ASSERT_NE(s, nullptr);
    Site *base = sector_find_site_of_kind(s, SITE_STARBASE);
    // Production is stopped first, so an idle starbase gives no box.
    site_stop_production(base);
    EXPECT_EQ(sector_production_box_create(s, SECTOR_BOX_STARBASE), nullptr) << "idle: no box";
    Site *school = sector_find_site_of_kind(s, SITE_TRAINING);
    // The comma expression adds a training site at x 600, owned by the UI player, when the sector
    // has none.
    if (!school) sector_add_site(s, school = site_create(SITE_TRAINING), 600, 100), school->owner_id = ui()->id;

    // For each producing site: the info call must return 1 and give the days left. The box's
    // clock, label and picture must be found, the label must show those days, and the clock and
    // label must sit on the picture's middle line. The clock must stand right of the picture, and
    // the box must end 8 pixels past the label.
    auto check = [&](Site *site, SectorBoxKind kind, const std::function<bool(Control *)> &picture_is) {
        int32_t days = 0;
        ASSERT_EQ(site_production_info(site, nullptr, nullptr, &days, nullptr, nullptr), 1);
        Control *box = hold(sector_production_box_create(s, kind));
        ASSERT_NE(box, nullptr);
        Control *clock = find_kid(box, [](Control *c) { return type_of(c) == IMAGE_CLOCK; });
        Control *label = find_kid(box, [](Control *c) { return text_label_of(c) != nullptr; });
        Control *picture = find_kid(box, [&](Control *c) { return c != clock && c != label; });
        ASSERT_TRUE(clock && label && picture);
        EXPECT_TRUE(picture_is(picture));
        EXPECT_EQ(text_of(label), std::to_string(days));
        EXPECT_NEAR(mid_y(clock), mid_y(picture), 1);
        EXPECT_NEAR(mid_y(label), mid_y(picture), 1);
        EXPECT_GT(clock->x, picture->x + picture->w);
        EXPECT_EQ(box->w, label->x + label->w + 8);
    };
    ASSERT_EQ(site_start_production(base, SITE_SHIPYARD, 0), RES_OK);
    check(base, SECTOR_BOX_STARBASE, [](Control *c) { return template_of(c) == SITE_SHIPYARD; });
    // Production with template -1 must show a picture of image type 10.
    ASSERT_EQ(site_start_production(base, -1, 0), RES_OK);
    check(base, SECTOR_BOX_STARBASE, [](Control *c) { return type_of(c) == 10; });
    ASSERT_EQ(site_start_production(school, 0, site_get_officer(school, 0)->id), RES_OK);
    check(school, SECTOR_BOX_TRAINING, [](Control *c) { return type_of(c) == 116; });
    // After a rush, the training box is still built and still shows its days.
    site_rush(school);
    check(school, SECTOR_BOX_TRAINING, [](Control *c) { return type_of(c) == 116; });

    // A design's current frame is a battle frame: on the galaxy only its icon frame is loaded.
    Site *yard = sector_find_site_of_kind(s, SITE_SHIPYARD);
    GameObject *design = player_get_design_at(ui(), 0);
    ASSERT_TRUE(yard && design);
    factory_acquire_group(OBJECT_SHIP, design->subtype, FACTORY_GROUP_FRAMES);
    ASSERT_EQ(factory_resolve_load_groups(), RES_OK);
    const Sprite *icon = object_frame_sprite(design, object_get_icon(design));
    ASSERT_NE(icon, nullptr);
    const auto shows_icon = [icon](Control *c) { return image_of(c) && image_of(c)->sprite == icon; };
    ASSERT_EQ(site_start_production(yard, 0, design->id), RES_OK);
    check(yard, SECTOR_BOX_SHIPYARD, shows_icon);
    site_rush(yard);
    check(yard, SECTOR_BOX_SHIPYARD, shows_icon);
}

// ---- The information panel ----

TEST_F(SectorInfo, ARememberedSectorOutOfViewShowsNotVisitedAndTheDayOfItsLastScan) {
    Sector *s = map_sector(false);
    ASSERT_NE(s, nullptr);
    // The memory is dropped and the sector hidden, then learned again on a set date, so the
    // remembered scan carries that date. The clock then moves on, so the scan date differs from
    // today.
    player_forget_object(ui(), memory(s));
    s->flags &= ~OBJ_VISIBLE;
    date_set(game->clock, 2601, 3, 5);
    // Adding 17 hours and recomputing the date from the minutes leaves the scan later in that day,
    // yet the row shows only the date.
    game->clock->minutes += 17 * 60;
    date_from_minutes(game->clock);
    player_learn_object(ui(), s, 0);
    date_set(game->clock, 2601, 9, 20);

    build(s, HOVER);
    EXPECT_TRUE(shows(panel, object_get_name(s)));
    EXPECT_TRUE(shows(panel, "Unclaimed"));
    EXPECT_TRUE(shows(panel, "(Not visited)"));
    EXPECT_FALSE(shows(panel, "(Unexplored)"));
    EXPECT_EQ(row_value(panel, "Last scan"), "Mar 05 2601");
    EXPECT_EQ(panel->user_data, s);

    s->flags |= OBJ_VISIBLE;   // in view the memory is today's: no date
    build(s, HOVER);
    EXPECT_EQ(row_value(panel, "Last scan"), "-");
}

TEST_F(SectorInfo, AnUnknownSectorShowsItsTitleUnexploredAndOnlyTheCourseRows) {
    Sector *s = map_sector(false);
    ASSERT_NE(s, nullptr);
    player_forget_object(ui(), memory(s));
    s->flags &= ~OBJ_VISIBLE;
    // With no memory, the panel shows the title and "(Unexplored)" but no owner. The course rows
    // still come from the distance and speed passed in.
    build(s, PICKING | SECTOR_INFO_OWN, 120, 50);
    EXPECT_TRUE(shows(panel, object_get_name(s)));
    EXPECT_TRUE(shows(panel, "(Unexplored)"));
    EXPECT_FALSE(shows(panel, "Unclaimed")) << "no owner is known";
    EXPECT_EQ(row_value(panel, "Distance"), "120 pc");
    EXPECT_EQ(row_value(panel, "Speed"), "50 pc/day");

    player_learn_object(ui(), s, -1);   // heard of, never explored: the owner shows
    build(s, HOVER);
    EXPECT_TRUE(shows(panel, "(Unexplored)"));
    EXPECT_TRUE(shows(panel, "Unclaimed"));
    EXPECT_EQ(row_value(panel, "Last scan"), "-");
}

TEST_F(SectorInfo, EtaRoundsUpPartDaysOnlyAndNeedsACourseSpeed) {
    Sector *s = map_sector(true);
    ASSERT_NE(s, nullptr);
    // The ETA is the distance divided by the speed, rounded up: 120/50 is 2.4, giving 3; 100/50 is
    // exactly 2; 10/50 gives 1; 51/50 gives 2. A speed of 0 gives "-".
    const struct { int32_t distance, speed; const char *eta; } cases[] = {
        {120, 50, "3 days"}, {100, 50, "2 days"}, {10, 50, "1 day"}, {51, 50, "2 days"}, {120, 0, "-"}};
    for (const auto &c : cases) {
        build(s, PICKING, c.distance, c.speed);
        EXPECT_EQ(row_value(panel, "ETA"), c.eta) << c.distance << " pc at " << c.speed << " pc/day";
        EXPECT_EQ(row_value(panel, "Distance"), std::to_string(c.distance) + " pc");
    }
    // The panel still holds the last case, built with speed 0.
    EXPECT_EQ(row_value(panel, "Speed"), "-") << "speed 0: neither Speed nor ETA";
    // 2,000,000,000 / 7 is 285,714,285.71, which rounds up to 285,714,286.
    EXPECT_EQ(sector_info_eta_days(2'000'000'000, 7), 285'714'286) << "no overflow on a long way";
}

TEST_F(SectorInfo, AnOwnSectorShowsCrewEvenWithoutAStarbaseAndItsBoxesInAColumnAsWide) {
    Sector *bare = map_sector(false);
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(sector_find_site_of_kind(bare, SITE_STARBASE), nullptr);
    build(bare, HOVER | SECTOR_INFO_OWN);
    // These rows are looked up with an empty label and a second argument, 100 or 78. An unowned
    // sector without a starbase shows 0 in the first and "-" in the second.
    EXPECT_EQ(row_value(panel, "", 100), "0");
    EXPECT_EQ(row_value(panel, "", 78), "-") << "no starbase, no intake";

    Sector *s = map_sector(true);
    ASSERT_NE(s, nullptr);
    // The starbase is producing and the school is training, so the panel must build two production
    // boxes.
    ASSERT_EQ(site_start_production(sector_find_site_of_kind(s, SITE_STARBASE), -1, 0), RES_OK);
    Site *school = sector_find_site_of_kind(s, SITE_TRAINING);
    if (!school) sector_add_site(s, school = site_create(SITE_TRAINING), 600, 100), school->owner_id = ui()->id;
    ASSERT_EQ(site_start_production(school, 0, site_get_officer(school, 0)->id), RES_OK);
    build(s, HOVER | SECTOR_INFO_OWN);
    EXPECT_EQ(row_value(panel, "", 100), std::to_string(sector_starbase_crew(s)));
    // The stat table is the first child that has a row 0, and the boxes are the children that hold
    // a clock image.
    Control *table = find_kid(panel, [](Control *c) { return ui_stat_rows_row(c, 0) != nullptr; });
    std::vector<Control *> boxes;
    for (Control *c : kids(panel))
        if (find_kid(c, [](Control *k) { return type_of(k) == IMAGE_CLOCK; })) boxes.push_back(c);
    ASSERT_TRUE(table && boxes.size() == 2) << boxes.size() << " boxes";
    // The boxes form a column: the first starts level with the table's top, and the second sits 4
    // pixels below the first, at the same width. The column stands right of the table and leaves
    // at least 4 pixels before the panel's right edge.
    EXPECT_EQ(boxes[0]->y, table->y);
    EXPECT_EQ(boxes[1]->y, boxes[0]->y + boxes[0]->h + 4);
    EXPECT_EQ(boxes[0]->w, boxes[1]->w);
    EXPECT_GT(boxes[0]->x, table->x + table->w);
    EXPECT_LE(boxes[0]->x + boxes[0]->w + 4, panel->w);

    s->flags |= OBJ_VISIBLE;
    build(s, PICKING | SECTOR_INFO_OWN, 120, 50);
    // The panel is added at 300,80 and the new controls flushed, so the frames that follow draw
    // it.
    game_add_control(game, 300, 80, 0, 0, panel);
    game_flush_new_controls(game);
    frames(10);
    driver.save_screen("sector_info_panel.png");   // for review
}

TEST_F(SectorInfo, ASectorInViewShowsItsShipsAtTheRightEdgeAndOutOfViewNone) {
    Sector *s = map_sector(true);
    ASSERT_NE(s, nullptr);
    ASSERT_GT(sector_object_count(s), 0) << "the home sector has the starting ships";
    auto ship_rows = [&] {   // without site icons or boxes, the one panel that is no stat table
        std::vector<Control *> rows;
        for (Control *c : kids(panel))
            if (panel_of(c) && !ui_stat_rows_row(c, 0)) rows.push_back(c);
        return rows;
    };
    s->flags |= OBJ_VISIBLE;
    build(s, 0);
    ASSERT_EQ(ship_rows().size(), 1u);
    Control *ships = ship_rows()[0];
    EXPECT_FALSE(kids(ships).empty());
    // The ship row's right edge sits 4 pixels inside the panel.
    EXPECT_EQ(ships->x + ships->w, panel->w - 4);
    EXPECT_EQ(row_value(panel, "Last scan"), "-");

    s->flags &= ~OBJ_VISIBLE;
    build(s, 0);
    // Out of view, the panel builds no ship row.
    EXPECT_TRUE(ship_rows().empty());
}

// ---- The sector view's minimap ----

TEST_F(SectorInfo, TheSectorMinimapIsMadeOnceAtTheRightEdgeMarkedAtTheSector) {
    Sector *s = map_sector(true);
    ASSERT_NE(s, nullptr);
    // Called twice, the second time with null, yet only one minimap control may exist afterwards.
    galaxy_sector_minimap_create(s);
    galaxy_sector_minimap_create(nullptr);
    game_flush_new_controls(game);
    Control *minimap = find(GALAXY_ID_SECTOR_MINIMAP);
    ASSERT_NE(minimap, nullptr);
    int count = 0;
    for (Control *c : game->controls->items) count += c && c->id == GALAXY_ID_SECTOR_MINIMAP;
    EXPECT_EQ(count, 1);
    // The minimap's right edge sits 6 pixels from the screen's right edge, and its top is at y 40.
    EXPECT_EQ(minimap->x + minimap->w, ui_screen_width() - 6);
    EXPECT_EQ(minimap->y, 40);
    const MinimapControl *m = minimap_of(panel_find_child(minimap, MAP_MARKER_MINIMAP_ID));
    ASSERT_TRUE(m && (m->flags & MINIMAP_POINT));
    // The point is the sector's map position scaled from world size to marker size with integer
    // division; for an x of 500 on a world 1000 wide, it is half the marker's width.
    EXPECT_EQ(m->point_x, s->x * MAP_MARKER_WIDTH / game->galaxy_map->world_w);
    EXPECT_EQ(m->point_y, s->y * MAP_MARKER_HEIGHT / game->galaxy_map->world_h);
    // Removes the minimap, so it does not stay among the game's controls after the test.
    control_remove(minimap);
}
