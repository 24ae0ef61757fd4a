// The map markers and the hover information on a real seeded game: what a sector's name tells of
// the UI player's knowledge, a starbase's crew and production, the battle markers, the course
// lines of the UI player's fleets and their pruning, and the hover panel of a course pick.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/encounter.h"
#include "game/encounter_life.h"
#include "panels_test_support.h"
#include "platform/colour_fade.h"
#include "platform/geometry.h"
#include "ui/image_control.h"
#include "ui/line_group.h"
#include "ui/stat_rows.h"
#include "ui/text_label.h"
#include "ui/value_bar.h"
#include "world/factory.h"
#include "world/site.h"

namespace {

using galaxy_test::PanelsGame;
using galaxy_test::screen;
using galaxy_test::readers::kids;
using galaxy_test::readers::row_value;
using galaxy_test::readers::text_of;
using ui_test::Rgb;

// The image types every test here needs: SetUp loads each one and stops the test if any fails to
// load with RES_OK, and TearDown frees them all, because the markers a refresh builds draw from
// these types.
constexpr int MARKERS_IMAGE_TYPES[] = {IMAGE_DEFENCE_UPGRADE, IMAGE_PRESENCE, IMAGE_COURSE, IMAGE_PRODUCTION,
                                       IMAGE_CONSTRUCTION, IMAGE_CREW, IMAGE_RANK_FIRST, IMAGE_RANK_FIRST + 1,
                                       IMAGE_RANK_FIRST + 2, IMAGE_RANK_FIRST + 3, IMAGE_RANK_FIRST + 4,
                                       IMAGE_RANK_LAST, IMAGE_CADET, IMAGE_ENCOUNTER_MARKER, IMAGE_HARVESTER_MOVE};

// Reads a label's text colour as an Rgb. A label with no colour fade gives {-1,-1,-1}, which no
// channel value can equal, so comparing it against a player's colour fails instead of matching by
// accident.
Rgb colour_of(Control *label) {
    const ColourFade *c = text_label_colour(label);
    return c ? Rgb{c->r, c->g, c->b} : Rgb{-1, -1, -1};
}
// Asks the game for the colour of the player with this id. The channels start at 0, so a call that
// writes nothing yields black, and the first test asserts that the owner's colour is not black
// before it relies on it.
Rgb player_rgb(uint64_t id) {
    int32_t r = 0, g = 0, b = 0;
    game_get_player_colors(game_get(), id, &r, &g, &b);
    return {r, g, b};
}
// Counts the controls with this tag and type in both the live list and the list of controls added
// but not yet flushed, so a control built by the current refresh counts before any frame runs.
// Null entries and controls flagged CTRL_REMOVED are skipped.
int count_tagged(int tag, int type) {
    int n = 0;
    for (const List<Control> *list : {game_get()->controls, game_get()->new_controls})
        for (Control *c : list->items)
            if (c && c->tag == tag && c->type == type && !(c->flags & CTRL_REMOVED)) ++n;
    return n;
}

// Fixture for the seeded panels game, with the marker images loaded and the star map view on, so
// each test starts on the galaxy map.
class Markers : public PanelsGame {
protected:
    // The star map view is switched on only after the images have loaded, so the first refresh a
    // test makes builds the galaxy's markers from loaded types.
    void SetUp() override {
        PanelsGame::SetUp();
        for (int type : MARKERS_IMAGE_TYPES)
            ASSERT_EQ(image_control_load_type(type), RES_OK) << "image type " << type;
        starmap_view(true);
    }
    // The markers are cleared before the base tear-down runs, and the image types are freed only
    // after it, so no marker control outlives the images it shows.
    void TearDown() override {
        galaxy_markers_clear();
        PanelsGame::TearDown();
        for (int type : MARKERS_IMAGE_TYPES) image_control_free_type(type);
    }

    // Sets or clears only the star map bit of the screen flags, using atomic fetch_or and
    // fetch_and so the other bits keep their values.
    static void starmap_view(bool on) {
        if (on) screen()->screen_flags.fetch_or(GALAXY_FLAG_STARMAP_VIEW);
        else screen()->screen_flags.fetch_and(~GALAXY_FLAG_STARMAP_VIEW);
    }
    // Finds an object's marker in one of the screen's marker maps. The tests use map 0 for
    // objects, map 1 for battles and map 2 for course lines. A missing map, a missing entry or a
    // marker already flagged removed all give null.
    static Control *marker_of(int which, uint64_t id) {
        HashTable<Control> *map = screen()->marker_maps[which];
        Control *marker = map ? hash_table_find(map, &id) : nullptr;
        return marker && !(marker->flags & CTRL_REMOVED) ? marker : nullptr;
    }
    // The name label of an object's marker in map 0, found as the child with the marker icon id;
    // null when the object has no live marker.
    static Control *name_of(uint64_t id) {
        Control *marker = marker_of(0, id);
        return marker ? panel_find_child(marker, GALAXY_ID_MARKER_ICON) : nullptr;
    }

    // The sector view of the sector, its markers rebuilt.
    void enter_sector_view(Sector *sector) {
        // Clearing first drops the star map's markers, so the refresh builds only the sector's
        // own. The sector's contents are set before the view flag goes off, so the refresh finds
        // the sector's sites already in place.
        galaxy_markers_clear();
        game_set_sector_contents(game, sector->id);
        starmap_view(false);
        galaxy_markers_refresh();
    }

    // Returns the first sector on the galaxy map, in map order, that passes the predicate, or null
    // when none does; every caller asserts on the result.
    Sector *sector_where(const std::function<bool(Sector *)> &is) {
        for (GameObject *o : game->galaxy_map->objects.items)
            if (Sector *s = sector_of(o); s && is(s)) return s;
        return nullptr;
    }
};

TEST_F(Markers, ASectorsNameTellsWhatTheUiPlayerKnowsOfIt) {
    Player *ui = game->ui_player;
    // Picks three sectors: one the UI player neither owns nor knows, one owned by another player,
    // and one of the UI player's own. The Sol template is left out of the first two.
    Sector *unseen = sector_where([&](Sector *s) {
        return s->subtype != SECTOR_SOL_TEMPLATE && s->owner_id != ui->id && !player_known_object_by_id(ui, s->id);
    });
    Sector *rival = sector_where([&](Sector *s) {
        return s->subtype != SECTOR_SOL_TEMPLATE && s->owner_id != 0 && s->owner_id != ui->id;
    });
    Sector *own = sector_where([&](Sector *s) { return s->owner_id == ui->id; });
    ASSERT_NE(unseen, nullptr);
    ASSERT_NE(rival, nullptr);
    ASSERT_NE(own, nullptr);

    // The rival's sector is known from a scan and is out of sight now.
    player_learn_object(ui, rival, 1);
    // OBJ_VISIBLE is cleared after the scan, so the marker has to show what the UI player
    // remembers rather than the live state.
    rival->flags &= ~OBJ_VISIBLE;
    galaxy_markers_refresh();

    Control *label = name_of(unseen->id);
    ASSERT_NE(label, nullptr);
    // A sector the UI player does not know keeps its name, but the name is put in parentheses and
    // drawn in grey.
    EXPECT_EQ(text_of(label), "(" + std::string(object_get_name(unseen)) + ")");
    EXPECT_EQ(colour_of(label), (Rgb{75, 75, 75}));

    const Rgb owner = player_rgb(rival->owner_id);
    ASSERT_NE(owner, (Rgb{0, 0, 0}));
    label = name_of(rival->id);
    ASSERT_NE(label, nullptr);
    // Out of sight, each channel of the owner's colour is cut to three tenths by integer division.
    // For an owner colour of 200,100,50 that gives 60,30,15.
    EXPECT_EQ(colour_of(label), (Rgb{owner.r * 3 / 10, owner.g * 3 / 10, owner.b * 3 / 10})) << "out of sight: dimmed";
    rival->flags |= OBJ_VISIBLE;
    galaxy_markers_refresh();
    EXPECT_EQ(colour_of(name_of(rival->id)), owner) << "in sight: its owner's colour";
    // The UI player's own sector is drawn in font 2 and in the UI player's colour, with its plain
    // name and no parentheses.
    EXPECT_EQ(text_label_of(name_of(own->id))->font, 2);
    EXPECT_EQ(colour_of(name_of(own->id)), player_rgb(ui->id));
    EXPECT_EQ(text_of(name_of(own->id)), object_get_name(own));

    // The name stands 4 pixels under its sector, centred on it, and the marker moves with the map.
    Control *marker = marker_of(0, own->id);
    label = name_of(own->id);
    EXPECT_TRUE(marker->flags & CTRL_ANCHORED);
    EXPECT_EQ(marker->tag, GALAXY_GROUP_MARKERS);
    EXPECT_EQ(marker->user_data, own);
    // The label's x and y are relative to its marker, so adding the marker's absolute position
    // gives the screen position. The name's top sits 4 pixels below the sector's bottom edge, and
    // the centre check allows 1 pixel for rounding on odd widths.
    EXPECT_EQ(marker->abs_y + label->y, own->y + own->h + 4);
    EXPECT_NEAR(marker->abs_x + label->x + label->w / 2, own->x + own->w / 2, 1);
    // Each entry of map 0 is a panel tagged with the marker group, so the map's size has to equal
    // the number of such live panels; a duplicate panel would break the equality.
    EXPECT_EQ(hash_table_count(screen()->marker_maps[0]), count_tagged(GALAXY_GROUP_MARKERS, CONTROL_PANEL))
        << "one marker per object, a second refresh makes no more";
    frame();
    driver.save_screen("star_map_markers.png");   // for review
}

// A name in a dark owner's colour (the deep purple of the default slots) keeps its colour and is
// drawn with thickened letters in a lighter tone of it; a light colour needs none.
TEST_F(Markers, ADarkOwnersNameGetsALighterRimAndKeepsItsColour) {
    // Uses the first sector owned by a player other than the UI player, made known and in sight,
    // so its name takes the owner's full colour.
    Player *ui = game->ui_player;
    Sector *rival = sector_where([&](Sector *s) {
        return s->subtype != SECTOR_SOL_TEMPLATE && s->owner_id != 0 && s->owner_id != ui->id;
    });
    ASSERT_NE(rival, nullptr);
    Player *owner = game_find_player(game, rival->owner_id);
    ASSERT_NE(owner, nullptr);
    player_learn_object(ui, rival, 1);
    rival->flags |= OBJ_VISIBLE;
    // The first colour is the dark case and the second the light one; the loop tells them apart
    // only by the first colour's blue value of 249.
    for (const Rgb &c : {Rgb{134, 50, 249}, Rgb{40, 177, 217}}) {
        // The owner's channels are written directly, so the next refresh and player_rgb both read
        // the new colour.
        owner->red = c.r;
        owner->green = c.g;
        owner->blue = c.b;
        galaxy_markers_refresh();
        const TextLabel *t = text_label_of(name_of(rival->id));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(colour_of(name_of(rival->id)), c) << "the owner's colour is kept";
        const bool dark = c.b == 249;
        // The halo flag must be set for the dark colour and clear for the light one.
        EXPECT_EQ((t->flags & TEXT_HALO) != 0, dark) << c.r << "," << c.g << "," << c.b;
        if (dark) {
            // A halo green above the letters' green of 50, and a halo blue no lower than their
            // 249, make the rim a lighter tone of the same colour.
            EXPECT_GT(t->halo_rgb[1], 50) << "the second stroke is lighter than the letters";
            EXPECT_GE(t->halo_rgb[2], 249);
            // Moves the view so the rival sector lies 300 pixels in from the top-left corner,
            // keeping it on screen for the saved picture.
            map_set_view(game->galaxy_map, rival->x - 300, rival->y - 300);
            frame();
            driver.save_screen("star_map_dark_owner.png");   // for review
        }
    }
}

TEST_F(Markers, AStarbaseShowsItsCrewAndItsProductionDaysRoundedUpOrNoneOnceRushed) {
    Player *ui = game->ui_player;
    Sector *home = sector_where([&](Sector *s) { return s->owner_id == ui->id; });
    ASSERT_NE(home, nullptr);
    // Walks the home sector's sites in order and stops at the first starbase found.
    Site *base = nullptr;
    for (int32_t i = 0; i < sector_site_count(home) && !base; ++i)
        if (Site *s = sector_get_site(home, i); s && s->subtype == SITE_STARBASE) base = s;
    ASSERT_NE(base, nullptr);
    // The base must start idle, fully built and fully crewed, so its marker shows the crew row and
    // no production bar.
    ASSERT_FALSE(base->state & (SITE_PRODUCING | SITE_UNDER_CONSTRUCTION | SITE_CREW_SHORT));
    enter_sector_view(home);

    Control *marker = marker_of(0, base->id);
    ASSERT_NE(marker, nullptr);
    // The crew figure is a child found by its id, and its text must be the base's crew count.
    Control *count = panel_find_child(marker, 400020);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(text_of(count), std::to_string(base->crew));
    ASSERT_NE(panel_find_child(marker, 400019), nullptr);
    EXPECT_GT(count->y, name_of(base->id)->y) << "the crew row stands under the name";
    EXPECT_EQ(panel_find_child(marker, 400039), nullptr) << "no production, no bar";

    // Once production has started, its timing is overwritten: 2880 minutes in total, of which 1441
    // remain.
    ASSERT_EQ(site_start_production(base, SITE_SHIPYARD, 0), RES_OK);
    base->total_min = 2 * 1440;
    base->remaining_min = 1441;
    galaxy_markers_refresh();
    marker = marker_of(0, base->id);
    Control *bar = panel_find_child(marker, 400039);
    ASSERT_NE(bar, nullptr);
    // Days are rounded up. 1441 remaining minutes is one day of 1440 minutes plus one minute,
    // which gives 2, and the maximum is 2880 / 1440 = 2.
    EXPECT_EQ(value_bar_of(bar)->value, 2) << "one minute into the second day is still two days";
    EXPECT_EQ(value_bar_of(bar)->max, 2);
    EXPECT_NE(panel_find_child(marker, 400038), nullptr);
    EXPECT_EQ(panel_find_child(marker, 400020), nullptr) << "production replaces the crew row";

    // After a rush the bar stays, now at 0 against the same maximum of 2.
    site_rush(base);
    galaxy_markers_refresh();
    bar = panel_find_child(marker_of(0, base->id), 400039);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(value_bar_of(bar)->value, 0);
    EXPECT_EQ(value_bar_of(bar)->max, 2);
}

// A design's current frame is a battle frame: the yard's box on the map shows its icon frame, as
// the sector panel's box does, not the stand-in picture.
TEST_F(Markers, AShipyardBuildingAShipShowsTheShipsPicture) {
    Sector *home = sector_where([&](Sector *s) { return s->owner_id == game->ui_player->id; });
    Site *yard = home ? sector_find_site_of_kind(home, SITE_SHIPYARD) : nullptr;
    GameObject *design = player_get_design_at(game->ui_player, 0);
    ASSERT_TRUE(yard && design);
    // The design's frame group is acquired and the load groups resolved before the sprite is asked
    // for, so object_frame_sprite returns the loaded icon frame.
    factory_acquire_group(OBJECT_SHIP, design->subtype, FACTORY_GROUP_FRAMES);
    ASSERT_EQ(factory_resolve_load_groups(), RES_OK);
    const Sprite *icon = object_frame_sprite(design, object_get_icon(design));
    ASSERT_NE(icon, nullptr);
    // Starting production with template 0 and the design's id has the yard build a ship of that
    // design.
    ASSERT_EQ(site_start_production(yard, 0, design->id), RES_OK);
    enter_sector_view(home);
    Control *marker = marker_of(0, yard->id);
    ASSERT_NE(marker, nullptr);
    bool shown = false;
    // Looks one level into each panel child of the marker for an image whose sprite is the
    // design's icon. Children that are not panels get an empty list, so they are skipped.
    for (Control *box : kids(marker))
        for (Control *c : box->type == CONTROL_PANEL ? kids(box) : std::vector<Control *>{})
            shown = shown || (image_of(c) && image_of(c)->sprite == icon);
    EXPECT_TRUE(shown) << "the box shows the ship being built";
}

TEST_F(Markers, ABattleMarkerShowsAnOwnerIconPerFleetAndOnlyItsIconWithoutFleets) {
    Sector *home = nullptr;
    // Two of the UI player's ships in their home sector; the helper sets home.
    std::vector<Ship *> ships = ui_ships_at_home(2, &home);
    ASSERT_EQ(ships.size(), 2u);

    // The first battle holds ships[0] and is centred on the home sector. The second holds
    // ships[1], formed into a fleet 200 and 100 pixels off the sector's corner, and is centred on
    // that fleet.
    Encounter *in_sector = encounter_create();
    encounter_add_object(in_sector, ships[0]);
    in_sector->centre_x = home->x + home->w / 2;
    in_sector->centre_y = home->y + home->h / 2;
    ASSERT_EQ(game_add_encounter(game, in_sector), RES_OK);
    Fleet *fleet = form_fleet({ships[1]}, home->x + 200, home->y + 100);
    Encounter *in_space = encounter_create();
    encounter_add_object(in_space, ships[1]);
    in_space->centre_x = fleet->x;
    in_space->centre_y = fleet->y;
    ASSERT_EQ(game_add_encounter(game, in_space), RES_OK);
    galaxy_markers_refresh();

    // Battle markers are kept in map 1, keyed by the encounter's id.
    Control *bare = marker_of(1, in_sector->id);
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(kids(bare).size(), 1u) << "no fleet: the pulsing icon alone";
    Control *icon = panel_find_child(bare, 400041);
    ASSERT_NE(icon, nullptr);
    // The pulsing icon sits at x 0 when it is alone and moves to x 6 when an owner icon stands
    // beside it, as the second battle shows.
    EXPECT_EQ(icon->x, 0);
    EXPECT_EQ(bare->layer, 1);
    EXPECT_EQ(bare->on_click, galaxy_marker_on_encounter);
    // The battle marker's horizontal centre is the battle's centre x.
    EXPECT_EQ(bare->abs_x + bare->w / 2, in_sector->centre_x);

    Control *fleets = marker_of(1, in_space->id);
    ASSERT_NE(fleets, nullptr);
    EXPECT_EQ(kids(fleets).size(), 2u) << "the icon and one owner icon";
    EXPECT_EQ(panel_find_child(fleets, 400041)->x, 6);
    // Every child except the pulsing icon is an owner icon. Each must be tinted in the UI player's
    // colour, since the only fleet in this battle is the UI player's.
    for (Control *c : kids(fleets))
        if (c->id != 400041) {
            const ColourFade *tint = image_control_tint_colour(c);
            ASSERT_NE(tint, nullptr);
            EXPECT_EQ((Rgb{tint->r, tint->g, tint->b}), player_rgb(game->ui_player_id));
        }

    // A finished battle loses its marker.
    in_space->flags |= ENCOUNTER_FLAG_FINISHED;
    galaxy_markers_refresh();
    EXPECT_EQ(marker_of(1, in_space->id), nullptr);
    EXPECT_NE(marker_of(1, in_sector->id), nullptr);
    // The star map view is turned off before the clear, and the clear still empties map 1, not
    // only the object markers.
    starmap_view(false);
    galaxy_markers_clear();
    EXPECT_EQ(hash_table_count(screen()->marker_maps[1]), 0);
}

TEST_F(Markers, TheUiPlayersTravellingFleetsDrawTheirCourseUntilTheyAreGone) {
    Sector *home = nullptr;
    std::vector<Ship *> ships = ui_ships_at_home(1, &home);
    ASSERT_EQ(ships.size(), 1u);
    Sector *far = sector_where([&](Sector *s) { return s != home; });
    ASSERT_NE(far, nullptr);
    // The fleet is formed 40 pixels inside the home sector's corner and sent to another sector. A
    // course line exists only while the fleet has OBJ_TRAVELLING set, so the test asserts the
    // flag.
    Fleet *fleet = form_fleet(ships, home->x + 40, home->y + 40);
    object_add_ref(fleet);   // the test looks at it after it died
    fleet_set_move_target(fleet, far);
    ASSERT_TRUE(fleet->flags & OBJ_TRAVELLING);
    galaxy_markers_refresh();

    // A course line is kept in map 2 as a line group in the marker group, at layer -1, below the
    // markers.
    Control *line = marker_of(2, fleet->id);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->type, CONTROL_LINES);
    EXPECT_EQ(line->layer, -1);
    EXPECT_EQ(line->tag, GALAXY_GROUP_MARKERS);
    const ColourFade *c = line_group_line_colour(line, 0);
    // A travelling fleet's course is red, 230,0,0; after a retreat the same line turns green,
    // 0,230,0.
    EXPECT_EQ((Rgb{c->r, c->g, c->b}), (Rgb{230, 0, 0}));
    const LineRecord &l = line_group_of(line)->lines[0];
    // The line's end points are relative to its control, so adding the control's absolute position
    // gives map coordinates: it starts at the fleet's centre x and ends at the target's centre y.
    EXPECT_EQ(line->abs_x + l.x1, fleet->x + fleet->w / 2);
    EXPECT_EQ(line->abs_y + l.y2, far->y + far->h / 2);

    fleet_mark_retreated(fleet);
    galaxy_markers_refresh();
    // The refresh returns the same control, so the retreat recolours the existing line instead of
    // building a new one.
    ASSERT_EQ(marker_of(2, fleet->id), line) << "the line is kept, recoloured";
    c = line_group_line_colour(line, 0);
    EXPECT_EQ((Rgb{c->r, c->g, c->b}), (Rgb{0, 230, 0}));

    // Hiding the fleet drops its map entry and flags the old line removed. Unhiding it builds a
    // new line, which is why the line is looked up again.
    fleet_set_hidden(fleet, true);
    galaxy_markers_refresh();
    EXPECT_EQ(marker_of(2, fleet->id), nullptr) << "a hidden fleet shows no course";
    EXPECT_TRUE(line->flags & CTRL_REMOVED);
    fleet_set_hidden(fleet, false);
    galaxy_markers_refresh();
    line = marker_of(2, fleet->id);
    ASSERT_NE(line, nullptr);

    // The ship leaves: the empty fleet is dead and its line goes at the next refresh.
    ship_set_fleet(ships[0], nullptr);
    // Taking out the fleet's only ship leaves it empty, which marks it OBJ_DEAD straight away,
    // before any refresh.
    ASSERT_TRUE(fleet->flags & OBJ_DEAD);
    galaxy_markers_refresh();
    EXPECT_TRUE(line->flags & CTRL_REMOVED);
    EXPECT_EQ(hash_table_count(screen()->marker_maps[2]), 0);
    // Drops the reference taken before the fleet died.
    object_release(fleet);
}

TEST_F(Markers, AMarkerWhoseObjectDiesIsPruned) {
    Sector *home = nullptr;
    ui_ships_at_home(1, &home);
    ASSERT_NE(home, nullptr);
    Site *star = nullptr;
    for (int32_t i = 0; i < sector_site_count(home) && !star; ++i)
        if (Site *s = sector_get_site(home, i); s && s->subtype != SITE_STARBASE) star = s;
    ASSERT_NE(star, nullptr);
    enter_sector_view(home);
    Control *marker = marker_of(0, star->id);
    ASSERT_NE(marker, nullptr);
    const int before = hash_table_count(screen()->marker_maps[0]);
    // The extra reference holds the site while it is flagged dead. Afterwards the flag is cleared
    // and the reference released, giving the game back its site.
    object_add_ref(star);
    star->flags |= OBJ_DEAD;   // as the map's sweep finds it
    galaxy_markers_refresh();
    EXPECT_TRUE(marker->flags & CTRL_REMOVED);
    EXPECT_EQ(marker_of(0, star->id), nullptr);
    // Exactly one entry leaves map 0: only the dead site's marker is pruned.
    EXPECT_EQ(hash_table_count(screen()->marker_maps[0]), before - 1);
    star->flags &= ~OBJ_DEAD;
    object_release(star);
}

TEST_F(Markers, ShipsInASectorShowTheirOwnersIconWhenTheUiPlayerSeesThemOrTapsTheirOwner) {
    Player *ui = game->ui_player;
    Sector *home = nullptr;
    ASSERT_FALSE(ui_ships_at_home(1, &home).empty());
    // The home sector is forced visible, so the UI player sees its ships.
    home->flags |= OBJ_VISIBLE;
    // A sector whose first object belongs to a player who is neither the UI player nor owner 0;
    // that owner is the stranger whose ships the test shows.
    Sector *rival = sector_where([&](Sector *s) {
        GameObject *first = sector_get_object(s, 0);
        return first && first->owner_id != ui->id && first->owner_id != 0;
    });
    ASSERT_NE(rival, nullptr);
    const uint64_t stranger = sector_get_object(rival, 0)->owner_id;
    rival->flags &= ~OBJ_VISIBLE;
    galaxy_markers_refresh();

    // Returns a sector marker's presence image among its children, or null when there is none.
    auto presence = [&](Sector *s) -> Control * {
        for (Control *c : kids(marker_of(0, s->id)))
            if (image_of(c) && image_of(c)->image_type == IMAGE_PRESENCE) return c;
        return nullptr;
    };
    Control *icon = presence(home), *label = name_of(home->id);
    ASSERT_NE(icon, nullptr);
    const ColourFade *tint = image_control_tint_colour(icon);
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ((Rgb{tint->r, tint->g, tint->b}), player_rgb(sector_get_object(home, 0)->owner_id));
    // With a presence icon, the name drops to 15 pixels below the icon's bottom, and the icon's
    // right edge sits 4 pixels left of the name's centre.
    EXPECT_EQ(label->y, icon->y + icon->h + 15) << "the name moves down under the icon";
    EXPECT_EQ(icon->x + icon->w, label->x + label->w / 2 - 4);
    // The marker itself shifts up by the same amount, so the name's top still sits 4 pixels under
    // the sector.
    EXPECT_EQ(marker_of(0, home->id)->abs_y + label->y, home->y + home->h + 4) << "the name still stands under the sector";

    EXPECT_EQ(presence(rival), nullptr) << "out of sight, ships are not shown";
    // A sensor tap on the stranger at the rival sector shows their ships, even though the sector
    // stays out of sight.
    player_add_sensor_tap(ui, 5, stranger, rival->id);
    galaxy_markers_refresh();
    ASSERT_NE(presence(rival), nullptr) << "a sensor tap on their owner shows them";
    tint = image_control_tint_colour(presence(rival));
    EXPECT_EQ((Rgb{tint->r, tint->g, tint->b}), player_rgb(stranger));
}

// The hover tests use the marker fixture unchanged.
class HoverInfo : public Markers {};

TEST_F(HoverInfo, PickingACourseTheHoveredSectorShowsDistanceSpeedAndDaysWithALineToIt) {
    Sector *home = nullptr;
    std::vector<Ship *> ships = ui_ships_at_home(1, &home);
    ASSERT_EQ(ships.size(), 1u);
    Fleet *fleet = form_fleet(ships, home->x + 30, home->y + 30);
    // A sector in sight, other than home, more than 300 from the fleet's position, so the course
    // figures come out clearly above zero.
    Sector *far = sector_where([&](Sector *s) {
        return s != home && distance(s->x - fleet->x, s->y - fleet->y) > 300 && (s->flags & OBJ_VISIBLE);
    });
    ASSERT_NE(far, nullptr);
    Control *hover = screen()->hover_panel;
    ASSERT_NE(hover, nullptr);

    // Nothing picked: the sector's rows, no course figures, no line.
    galaxy_hover_set(far);
    EXPECT_TRUE(control_is_shown(hover));
    // The hover panel is shown but disabled, so it takes no clicks away from the map beneath it.
    EXPECT_FALSE(control_is_enabled(hover)) << "the hover panel takes no input";
    EXPECT_EQ(row_value(hover, "Distance"), "-");
    EXPECT_EQ(count_tagged(GALAXY_GROUP_SELECTION, CONTROL_LINES), 0);
    // Hovering outlines the sector, and clearing the hover removes both the outline and the panel.
    EXPECT_TRUE(far->flags & OBJ_OUTLINE);
    galaxy_hover_set(nullptr);
    EXPECT_FALSE(far->flags & OBJ_OUTLINE);
    EXPECT_FALSE(control_is_shown(hover));

    // Selecting the fleet and redirecting it puts the screen into course picking. The hover reads
    // pick_mode 0 and a positive prompt_eta_speed.
    galaxy_select_object(fleet);
    galaxy_fleet_on_redirect(nullptr);
    ASSERT_EQ(screen()->pick_mode, 0);
    const int32_t speed = screen()->prompt_eta_speed;
    ASSERT_GT(speed, 0);
    galaxy_hover_set(far);
    ASSERT_TRUE(control_is_shown(hover));
    // The distance is what the fleet still covers: to the edge of the sector's reach.
    const int d = std::max(distance(far->x + far->w / 2 - (fleet->x + fleet->w / 2),
                                    far->y + far->h / 2 - (fleet->y + fleet->h / 2)) - (FLEET_SECTOR_REACH - 1), 0);
    EXPECT_EQ(row_value(hover, "Distance"), std::to_string(d) + " pc");
    EXPECT_EQ(row_value(hover, "Speed"), std::to_string(speed) + " pc/day");
    const std::string eta = row_value(hover, "ETA");
    // atoi reads the leading number of the ETA text. The unit must be "day" for 1 and "days" for
    // any other count.
    const int days = std::atoi(eta.c_str());
    EXPECT_EQ(eta, std::to_string(days) + (days == 1 ? " day" : " days"));
    // Together, the two bounds make the days the distance divided by the speed and rounded up; for
    // example, 120 at 50 gives 3.
    EXPECT_GE(days * speed, d) << "the days cover the distance";
    EXPECT_LT((days - 1) * speed, d) << "and no more";
    EXPECT_EQ(days, fleet_course_days(fleet->x, fleet->y, fleet->w, fleet->h, far, speed))
        << "the days the whole fleet's path takes from where it stands";
    // While picking, exactly one line is drawn in the selection group, from the fleet to the
    // hovered sector.
    EXPECT_EQ(count_tagged(GALAXY_GROUP_SELECTION, CONTROL_LINES), 1);
    int hx = 0, hy = 0;
    control_get_screen_position(hover, &hx, &hy);
    // The sector's screen rectangle is its map position less the view offset. At least one of the
    // four separations must hold, so the panel and the sector do not overlap.
    const int sx = far->x - game->galaxy_map->view_x, sy = far->y - game->galaxy_map->view_y;
    EXPECT_TRUE(hx + hover->w <= sx || hx >= sx + far->w || hy + hover->h <= sy || hy >= sy + far->h)
        << "the panel keeps clear of the hovered sector";

    // The selected fleet itself has no course to show: the panel goes and so does the line.
    galaxy_hover_set(fleet);
    EXPECT_FALSE(control_is_shown(hover));
    EXPECT_EQ(count_tagged(GALAXY_GROUP_SELECTION, CONTROL_LINES), 0);
    galaxy_prompt_show(-1);
}

TEST_F(HoverInfo, ACourseFromASelectedSectorIsMeasuredFromWhereItsFleetIconWillStand) {
    Sector *home = nullptr;
    ASSERT_EQ(ui_ships_at_home(1, &home).size(), 1u);
    int32_t iw = 0, ih = 0;
    // The size of template 0's fleet icon; a non-zero half size is asserted because the days
    // computed below depend on the icon's box.
    ASSERT_EQ(fleet_template_icon_size(0, &iw, &ih), RES_OK);
    ASSERT_GE(iw / 2 + ih / 2, 1);
    // The home sector's centre, from which the departure step is measured.
    const int hx = home->x + home->w / 2, hy = home->y + home->h / 2;
    // Far off along both axes the same way, so that a shift the wrong way changes the distance.
    Sector *far = sector_where([&](Sector *s) {
        const int dx = s->x + s->w / 2 - hx, dy = s->y + s->h / 2 - hy;
        return s != home && std::abs(dx) > 150 && std::abs(dy) > 150 && (dx > 0) == (dy > 0);
    });
    // Reports the game's seed if no sector lies on that diagonal.
    ASSERT_NE(far, nullptr) << "seed " << SEED;

    // Selecting the sector and setting pick_mode and the speed by hand puts the screen into course
    // picking from a sector, with no fleet yet.
    galaxy_select_object(home);
    screen()->pick_mode = 0;
    screen()->prompt_eta_speed = 50;
    galaxy_hover_set(far);
    ASSERT_TRUE(control_is_shown(screen()->hover_panel));
    // The new fleet stands centred a departure step from the sector's centre toward the target.
    int32_t sx = 0, sy = 0;
    // The departure step is the offset from the sector's centre to where the new fleet will stand.
    // It must be non-zero, or the two ways of measuring could not be told apart.
    fleet_departure_step(hx, hy, far->x + far->w / 2, far->y + far->h / 2, &sx, &sy);
    ASSERT_GT(std::abs(sx) + std::abs(sy), 0);
    // Measured from the shifted point and not floored, since the target lies over 150 away on each
    // axis.
    const int d = distance(far->x + far->w / 2 - (hx + sx), far->y + far->h / 2 - (hy + sy)) - (FLEET_SECTOR_REACH - 1);
    EXPECT_EQ(row_value(screen()->hover_panel, "Distance"), std::to_string(d) + " pc");
    // An icon of size iw by ih centred on the shifted point has its top-left corner at the centre
    // less half its size.
    const int32_t days = fleet_course_days(hx + sx - iw / 2, hy + sy - ih / 2, iw, ih, far, 50);
    EXPECT_EQ(row_value(screen()->hover_panel, "ETA"), std::to_string(days) + (days == 1 ? " day" : " days"));
    galaxy_hover_set(nullptr);
    galaxy_prompt_show(-1);
}

}  // namespace
