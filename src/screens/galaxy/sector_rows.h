#pragma once
// The pieces the sector panel and the sector information panel share: the row of site icons as
// the viewing player remembers the sector's sites, and the production boxes of a sector's
// starbase, shipyard and training site.
//  - Remembered copies (the viewer's known-object map) give the site icons; the live sector gives
//    production.
//  - Game thread only.
#include <cstdint>

struct Control;
struct GameObject;
struct Player;
struct Sector;
struct Site;
struct Sprite;
struct SystemRow;
template <typename T> struct List;

constexpr uint32_t SECTOR_ICONS_FEATURES   = 0x1;   // pass 1: features with their badges
constexpr uint32_t SECTOR_ICONS_FACILITIES = 0x2;   // pass 2: facilities, the first harvester only
constexpr uint32_t SECTOR_ICONS_OPEN_SITE  = 0x4;   // a click on an icon opens that site's panel

// The icon row of the remembered sector's sites, sized to its icons with each centred vertically;
// null when no site gives an icon. `remembered` is the viewer's copy of the sector.
Control *sector_site_icon_row_create(const GameObject *remembered, uint64_t viewer_id, uint32_t passes);

// A site icon's click (SECTOR_ICONS_OPEN_SITE): the site the icon stands for, as the UI player
// knows it (sector_site_as_known), in the site panel beside it; the live site is selected.
void sector_site_icon_on_click(Control *icon);

// The site of that id as the viewer knows it: the live site when it is the viewer's own, when the
// game has no fog of war, or when nobody owns it (a body); otherwise the viewer's remembered copy,
// or null when the viewer remembers none. A rival's site never shows its live figures.
GameObject *sector_site_as_known(Site *live, uint64_t id, const Player *viewer);

// The production boxes of the live sector, by kind; null when the sector has no such site or it
// produces nothing.
enum SectorBoxKind : int32_t { SECTOR_BOX_STARBASE = 0, SECTOR_BOX_SHIPYARD = 1, SECTOR_BOX_TRAINING = 2 };
Control *sector_production_box_create(const GameObject *sector, SectorBoxKind kind);

// The picture of an item in production: the kind's icon frame when it has one (a design's current
// frame is a rotation frame, loaded only for battle), else its current frame; null when neither
// is loaded. The map markers' boxes show the same.
Sprite *sector_production_item_sprite(const GameObject *item);

// The starbase figures of an own sector as stat rows: crew always ("Starbase crew"), then the
// resource yield, the research rating (points with one decimal) and the crew recruitment, each
// only when above 0. Without labels the rows are an icon and a value.
void sector_starbase_rows_add(List<SystemRow> *rows, const Sector *sector, bool labelled);
