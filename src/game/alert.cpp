// Alerts: record, builders with their scene pictures, intake, save record, colours and icon.
#include "game/alert.h"

#include <cstdio>
#include <new>
#include <vector>
#include "game/alert_scene.h"
#include "game/game.h"
#include "game/officer.h"
#include "game/player.h"
#include "game/save.h"
#include "game/tech.h"
#include "platform/buffer.h"
#include "platform/calendar.h"
#include "platform/files.h"
#include "platform/image_ids.h"
#include "platform/list.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/sprite.h"
#include "platform/str.h"
#include "ui/image_control.h"
#include "world/factory.h"
#include "world/fleet.h"
#include "world/object.h"
#include "world/sector.h"
#include "world/ship.h"
#include "world/site.h"

namespace {

// The scene's size when the size of background 0 cannot be read; new_scene falls back to 300 by
// 200.
constexpr int32_t SCENE_DEFAULT_W = 300;
constexpr int32_t SCENE_DEFAULT_H = 200;
// The smallest record on the wire: ids, words, an empty text and no second text or scene.
constexpr int32_t ALERT_MIN_BYTES = 8 + 8 + 4 + 4 + 4 + 8 + 5 * 4 + 8 + 8 + 4 + 4 + 4 + 4 + ALERT_EXTRA_WORDS * 4;

// The subtype of the kinds where it names an entry of a table: a ship or site template, a
// technology, an officer's rank. False for the kinds whose subtype no table is looked up with.
bool subtype_range(int32_t kind, int32_t *lo, int32_t *hi) {
    // alert_read holds a saved subtype to this range, so a production alert with subtype -2 is
    // refused while -1 passes; any kind that returns false keeps whatever subtype it was saved
    // with.
    switch (kind) {
    case ALERT_STARSHIP_BUILT: *lo = 0, *hi = SHIP_TEMPLATE_COUNT - 1; return true;
    case ALERT_PRODUCTION_COMPLETE: *lo = -1, *hi = SITE_TEMPLATE_COUNT - 1; return true;   // -1 a defence upgrade
    case ALERT_RESOURCES_DEPLETED: *lo = 0, *hi = SITE_TEMPLATE_COUNT - 1; return true;
    case ALERT_RESEARCH: *lo = 0, *hi = TECH_COUNT - 1; return true;
    case ALERT_ESCAPE_POD:
    case ALERT_OFFICER_NEWS: *lo = RANK_CADET, *hi = RANK_FLEET_ADMIRAL; return true;
    default: return false;
    }
}

// The object is returned only when it exists, has the asked kind and lacks OBJ_STUB; every other
// case gives null, and the builders then simply leave out the pictures that need it.
GameObject *find_of_kind(uint64_t id, int32_t kind) {
    GameObject *obj = game_find_object(game_get(), id);
    return obj && obj->kind == kind && !(obj->flags & OBJ_STUB) ? obj : nullptr;
}

// The box of an object grown by 3 pixels on every side.
void set_rect(Alert *alert, const GameObject *obj, uint32_t flags) {
    // An object at (10, 20) sized 40 by 30 gives the rectangle (7, 17) sized 46 by 36. The flags
    // are ORed in, so flags set earlier stay.
    alert->rect_x = obj->x - 3;
    alert->rect_y = obj->y - 3;
    alert->rect_w = obj->w + 6;
    alert->rect_h = obj->h + 6;
    alert->flags |= flags;
}

// An id with no object leaves the rectangle and the flags untouched; unlike find_of_kind this
// accepts any kind and stubs.
void set_rect_from_id(Alert *alert, uint64_t id, uint32_t flags) {
    if (GameObject *obj = game_find_object(game_get(), id)) set_rect(alert, obj, flags);
}

// A null format gives an empty text. The arguments are consumed here; the caller's macro starts
// and ends the va_list around this call.
Alert *alert_vcreate(int32_t kind, int32_t subtype, uint64_t player_id, const char *format, va_list args) {
    std::string text;
    if (format) str_vprintf(&text, format, args);
    return alert_create(kind, subtype, player_id, text.c_str());
}

// Each template lookup below is guarded by this; when it fails, the pictures that need templates
// are left out.
bool factories_ready() { return factory_init() == RES_OK; }

// Jitter added to most picture positions so two alerts of one kind do not look the same.
int32_t r5() { return random_range(-5, 5); }

// The builders' scene: head flags 13 on a background, as wide and high as background 0.
struct SceneFrame {
    Scene *scene = nullptr;
    int32_t     w = SCENE_DEFAULT_W;
    int32_t     h = SCENE_DEFAULT_H;
};

// The scene always takes the size of background 0, whichever background is asked for. The scene is
// stored in the alert, so alert_free releases it, and is also handed back in the frame that
// add_item writes into.
SceneFrame new_scene(Alert *alert, int32_t background) {
    SceneFrame f;
    int32_t w = 0, h = 0;
    if (alert_scene_bg_size(0, &w, &h) == RES_OK) {
        f.w = w;
        f.h = h;
    }
    f.scene = alert_scene_create(ALERT_SCENE_HEAD_FLAGS, background, f.w, f.h);
    alert->scene = f.scene;
    return f;
}

// options and delay default to 0; the item is passed to alert_scene_add as filled here.
void add_item(const SceneFrame &f, int32_t kind, int32_t subject, int32_t frame, int32_t x, int32_t y,
              int32_t options = 0, int32_t delay = 0) {
    AlertSceneItem item;
    item.kind = kind;
    item.subject = subject;
    item.frame = frame;
    item.x = x;
    item.y = y;
    item.options = options;
    item.delay = delay;
    alert_scene_add(f.scene, item);
}

// The site template that pictures a sector of a star template.
int32_t sector_picture_template(int32_t sector_template) {
    // Templates 1 and 5 share picture 2, and any template outside 1 to 5 falls back to picture 1.
    switch (sector_template) {
    case 1:
    case 5: return 2;
    case 2: return 4;
    case 3: return 5;
    case 4: return 3;
    default: return 1;
    }
}

// The sector's picture top right; the highlight rectangle from the sector. Null without a sector.
Sector *add_sector_picture(Alert *alert, const SceneFrame &f, uint64_t sector_id, uint32_t rect_flags) {
    // The rectangle and its flags are set even when the factories are not ready, so the alert
    // still highlights the sector without a picture.
    Sector *sector = sector_of(find_of_kind(sector_id, OBJECT_SECTOR));
    if (!sector) return nullptr;
    set_rect(alert, sector, rect_flags);
    if (!factories_ready()) return sector;
    // In a 300-wide scene the sector picture sits near (136, 60), moved by up to 5 pixels each
    // way.
    const int32_t x = f.w - 164 + r5();
    const int32_t y = 60 + r5();
    add_item(f, SCENE_ITEM_SITE, sector_picture_template(sector->subtype), 0, x, y);
    return sector;
}

// w and h report the template's size, 0 when the template is missing; a missing template or a
// frame below 1 both give frame 0.
int32_t template_frame(int32_t kind, int32_t t, int32_t *w, int32_t *h) {
    GameObject *tmpl = factory_get_template(kind, t);
    if (w) *w = tmpl ? tmpl->w : 0;
    if (h) *h = tmpl ? tmpl->h : 0;
    return tmpl && tmpl->frame > 0 ? tmpl->frame : 0;
}

// A site of the sector with its picture and the news icon above it (kinds 9, 10, 13).
Site *add_site_picture(const SceneFrame &f, uint64_t site_id, int32_t icon_type) {
    // A missing site leaves the scene without the site and its icon. In a 300-wide scene the site
    // sits near (88, 120).
    Site *site = site_cast(find_of_kind(site_id, OBJECT_SITE));
    if (!site) return nullptr;
    const int32_t x = f.w - 212 + r5();
    const int32_t y = 120 + r5();
    add_item(f, SCENE_ITEM_SITE, site->subtype, site->frame > 0 ? site->frame : 0, x, y);
    const Sprite *icon = image_type_frame(icon_type, 1);
    const int32_t iw = icon ? icon->width : 0;
    const int32_t ih = icon ? icon->height : 0;
    // The icon is centred over the site with its bottom 4 pixels above the site's top: a 40-wide
    // site at x 88 with a 16-wide icon puts the icon at x 100.
    add_item(f, SCENE_ITEM_IMAGE, icon_type, 1, x + site->w / 2 - iw / 2, y - 4 - ih);
    return site;
}

// Up to three of the player's ships in the sector, side by side (kinds 9 and 10).
void add_player_ships(const SceneFrame &f, Sector *sector, uint64_t player_id) {
    // Objects that are not ships or not owned by player_id are skipped; the loop stops once three
    // ships are shown, all at y 150 facing heading 45.
    if (!sector) return;
    int32_t x = 24, shown = 0;
    for (int32_t i = 0; i < sector_object_count(sector) && shown < 3; ++i) {
        GameObject *obj = sector_get_object(sector, i);
        Ship *ship = ship_of(obj);
        if (!ship || obj->owner_id != player_id) continue;
        const int32_t frame = ship_frame_for_heading(ship, 45);
        add_item(f, SCENE_ITEM_SHIP_POSE, obj->subtype, frame, x, 150);
        // The pose's own width is used only when the width table exists and the frame is inside
        // frame_count, else the object's width; three 30-wide ships land at x 24, 60 and 96.
        const int32_t fw = ship->frame_w && frame >= 0 && frame < obj->frame_count ? ship->frame_w[frame] : obj->w;
        x += fw + 6;
        ++shown;
    }
}

// The starbase centred near (116, 192) and, for kinds 8 and 14, the ships present turned towards it
// in columns. A capture marks the boarding ship, or else the last one.
void add_starbase_scene(const SceneFrame &f, Sector *sector, int32_t base_options, bool with_ships,
                        bool captured) {
    // Without factories nothing is added, not even the starbase.
    if (!factories_ready()) return;
    // The sector's own starbase gives frame and size; without one, the starbase template's are
    // used so the picture still appears.
    Site *base = sector ? sector_find_site_of_kind(sector, SITE_STARBASE) : nullptr;
    int32_t bw = 0, bh = 0;
    int32_t frame = template_frame(OBJECT_SITE, SITE_STARBASE, &bw, &bh);
    if (base) {
        frame = base->frame > 0 ? base->frame : 0;
        bw = base->w;
        bh = base->h;
    }
    // A 60 by 40 base lands near (86, 172), so its centre is near (116, 192).
    const int32_t bx = 116 + r5() - bw / 2;
    const int32_t by = 192 + r5() - bh / 2;
    add_item(f, SCENE_ITEM_SITE, SITE_STARBASE, frame, bx, by, base_options);
    if (!with_ships || !sector) return;

    // The ships are gathered first so a capture can mark one of them before any reaches the scene.
    std::vector<AlertSceneItem> ships;
    int32_t marked = -1;
    // Columns start 20 pixels above the base's top and 24 right of its right edge; each ship's
    // frame is chosen from the vector towards the base's centre.
    const int32_t first_y = by - 20;
    int32_t col_x = bx + bw + 24;
    int32_t y = first_y;
    for (int32_t i = 0; i < sector_object_count(sector); ++i) {
        GameObject *obj = sector_get_object(sector, i);
        Ship *ship = ship_of(obj);
        if (!ship || object_is_dead(obj)) continue;
        AlertSceneItem item;
        item.kind = SCENE_ITEM_SHIP;
        item.subject = obj->subtype;
        item.x = col_x + random_range(-2, 2);
        item.y = y;
        item.frame = ship_frame_for_heading(ship, angle_of_vector(bx + bw / 2 - item.x, by + bh / 2 - y));
        // Only the first boarding ship is remembered; later ones are not marked.
        if (marked < 0 && (ship->ship_flags & SHIP_FLAG_BOARDING)) marked = int32_t(ships.size());
        ships.push_back(item);
        const int32_t fh = ship->frame_h && item.frame >= 0 && item.frame < obj->frame_count
                               ? ship->frame_h[item.frame]
                               : obj->h;
        // Each ship moves y down by its pose's height plus 12 to 16 pixels. In a 200-high scene a
        // column ends once y reaches 144; the next starts 42 to 44 pixels to the right, back near
        // first_y with up to 7 pixels of jitter.
        y += fh + random_range(12, 16);
        if (y >= f.h - 56) {
            y = first_y + random_range(-7, 7);
            col_x += random_range(42, 44);
        }
    }
    // Option bit 1 goes to the boarding ship or else the last one listed; with no ship, nothing is
    // marked.
    if (captured && !ships.empty()) ships[size_t(marked >= 0 ? marked : int32_t(ships.size()) - 1)].options |= 1;
    for (const AlertSceneItem &item : ships) alert_scene_add(f.scene, item);
}

}  // namespace

// ---- Record ----

Alert *alert_create(int32_t kind, int32_t subtype, uint64_t target_player_id, const char *text) {
    // Allocation does not throw: a caller gets either an alert with a time or null, since a failed
    // date_create frees the alert again. A null text becomes empty.
    Alert *alert = new (std::nothrow) Alert();
    if (!alert) return nullptr;
    alert->time = date_create();
    if (!alert->time) {
        delete alert;
        return nullptr;
    }
    alert->kind = kind;
    alert->subtype = subtype;
    alert->target_player_id = target_player_id;
    alert->text = text ? text : "";
    return alert;
}

// Null is ignored; the time, the second text and the scene are released with the alert.
void alert_free(Alert *alert) {
    if (!alert) return;
    date_free(alert->time);
    delete alert->second_text;
    alert_scene_free(alert->scene);
    delete alert;
}

// The field order here must match alert_read word for word. The first failing write stops all
// later ones and its result is returned; flags in ALERT_FLAGS_NOT_SAVED never reach the buffer,
// and a missing time writes 0 minutes.
Result alert_write(const Alert *alert, Buffer *buf) {
    Result r = buffer_write_u64(buf, alert->id);
    if (r == RES_OK) r = buffer_write_u64(buf, alert->target_player_id);
    if (r == RES_OK) r = buffer_write_u32(buf, alert->flags & ~ALERT_FLAGS_NOT_SAVED);
    if (r == RES_OK) r = buffer_write_i32(buf, alert->kind);
    if (r == RES_OK) r = buffer_write_i32(buf, alert->subtype);
    if (r == RES_OK) r = buffer_write_u64(buf, alert->time ? alert->time->minutes : 0);
    for (int32_t v : {alert->word, alert->rect_x, alert->rect_y, alert->rect_w, alert->rect_h})
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    if (r == RES_OK) r = buffer_write_u64(buf, alert->first_id);
    if (r == RES_OK) r = buffer_write_u64(buf, alert->second_id);
    if (r == RES_OK) r = buffer_write_text(buf, alert->text, ALERT_TEXT_MAX);
    // A presence word of 1 or 0 comes before each optional part; alert_read takes any positive
    // word as present.
    if (r == RES_OK) r = buffer_write_i32(buf, alert->second_text ? 1 : 0);
    if (r == RES_OK && alert->second_text) r = buffer_write_text(buf, *alert->second_text, ALERT_TEXT_MAX);
    if (r == RES_OK) r = buffer_write_i32(buf, alert->scene ? 1 : 0);
    if (r == RES_OK && alert->scene) r = alert_scene_write(alert->scene, buf);
    if (r == RES_OK) r = buffer_write_i32(buf, alert->extra);
    for (int32_t v : alert->extra_words)
        if (r == RES_OK) r = buffer_write_i32(buf, v);
    return r;
}

Result alert_read(Alert **out, Buffer *buf) {
    // Shorter input is refused before anything is allocated.
    if (buffer_remaining(buf) < ALERT_MIN_BYTES) return RES_SHORT_BUFFER;
    // A blank alert is made first so it already owns a time for the saved minutes.
    Alert *alert = alert_create(0, 0, 0, nullptr);
    if (!alert) return RES_NO_MEMORY;
    Result r = buffer_read_u64(buf, &alert->id);
    if (r == RES_OK) r = buffer_read_u64(buf, &alert->target_player_id);
    if (r == RES_OK) r = buffer_read_u32(buf, &alert->flags);
    if (r == RES_OK) r = buffer_read_i32(buf, &alert->kind);
    if (r == RES_OK) r = buffer_read_i32(buf, &alert->subtype);
    uint64_t minutes = 0;
    if (r == RES_OK) r = buffer_read_u64(buf, &minutes);
    // The time is set only when the minutes were read.
    if (r == RES_OK) date_set_saved_minutes(alert->time, minutes);
    for (int32_t *v : {&alert->word, &alert->rect_x, &alert->rect_y, &alert->rect_w, &alert->rect_h})
        if (r == RES_OK) r = buffer_read_i32(buf, v);
    if (r == RES_OK) r = buffer_read_u64(buf, &alert->first_id);
    if (r == RES_OK) r = buffer_read_u64(buf, &alert->second_id);
    const BufferRecord record{"Alert", alert->id};
    if (r == RES_OK) r = buffer_read_rows(buf, record, {{"text", &alert->text, ALERT_TEXT_MAX, BUFFER_HOLD}});
    int32_t present = 0;
    if (r == RES_OK) r = buffer_read_i32(buf, &present);
    // Zero or a negative word means no second text; a failed allocation becomes RES_NO_MEMORY.
    if (r == RES_OK && present > 0) {
        alert->second_text = new (std::nothrow) std::string();
        r = alert->second_text
                ? buffer_read_rows(buf, record, {{"second text", alert->second_text, ALERT_TEXT_MAX, BUFFER_HOLD}})
                : RES_NO_MEMORY;
    }
    if (r == RES_OK) r = buffer_read_i32(buf, &present);
    if (r == RES_OK && present > 0) r = alert_scene_read(&alert->scene, buf);
    if (r == RES_OK) r = buffer_read_i32(buf, &alert->extra);
    // With the skills flag the extra words hold an officer's skills; without it nothing reads them.
    const bool skills = (alert->flags & ALERT_FLAG_SKILLS) != 0;
    // With the skills flag each extra word must lie in 0 to OFFICER_SKILL_TOP; without it any
    // int32 passes.
    for (int32_t &v : alert->extra_words)
        if (r == RES_OK)
            r = buffer_read_rows(buf, record, {{"skill", &v, skills ? 0 : INT32_MIN, skills ? OFFICER_SKILL_TOP : INT32_MAX,
                                                BUFFER_HOLD}});
    // The kind picks the builder's pictures and colours; the subtype and the research number
    // name entries of tables.
    if (r == RES_OK)
        r = buffer_read_rows(nullptr, record, {{"kind", &alert->kind, 0, ALERT_KIND_COUNT - 1, BUFFER_REFUSE},
                                               {"technology", &alert->extra, 0, TECH_COUNT - 1, BUFFER_REFUSE}});
    // With a null buffer these calls only hold values already read to their ranges. Every alert's
    // extra, not only a research one, must lie in 0 to TECH_COUNT - 1. The subtype is checked
    // after the kind has passed, so subtype_range sees a valid kind; a research alert with subtype
    // TECH_COUNT is refused.
    int32_t lo = 0, hi = 0;
    if (r == RES_OK && subtype_range(alert->kind, &lo, &hi))
        r = buffer_read_rows(nullptr, record, {{"subtype", &alert->subtype, lo, hi, BUFFER_REFUSE}});
    // Any failure frees the partly read alert, its scene and second text included, and leaves *out
    // untouched.
    if (r != RES_OK) {
        alert_free(alert);
        return r;
    }
    // Flags that are never saved are cleared even when the read word carried them.
    alert->flags &= ~ALERT_FLAGS_NOT_SAVED;
    // With a null out the record is read, checked and thrown away.
    if (out) *out = alert;
    else alert_free(alert);
    return RES_OK;
}

// ---- Intake ----

void game_add_alert(Game *game, Alert *alert) {
    // The game takes ownership: an alert that is not kept is freed here, and only alerts for a
    // non-zero UI player are kept.
    if (!alert) return;
    if (!game || !game->alerts || alert->target_player_id != game->ui_player_id || game->ui_player_id == 0) {
        alert_free(alert);
        return;
    }
    // The list is given alert_free on every entry point, so whatever it drops is freed with the
    // alert's parts.
    list_set_free_fn(game->alerts, alert_free);
    // A day header comes first when there is no last alert, it has no time, there is no clock or
    // the last alert is from another day.
    const Alert *last = list_get(game->alerts, list_count(game->alerts) - 1);
    if (!last || !last->time || !game->clock || !date_same_day(last->time, game->clock)) {
        const std::string day = game->clock ? date_format(game->clock) : std::string();
        // The header targets player 0 and carries the clock's formatted date; it draws its id
        // before the alert does, so it sorts first. A header that fails to be made or appended
        // does not stop the alert.
        if (Alert *header = alert_post_day_header(0, "%s", day.c_str())) {
            header->id = game_next_id(game);
            if (game->clock) date_copy(header->time, game->clock);
            if (list_append(game->alerts, header) < 0) alert_free(header);
        }
    }
    // Each kept alert gets the next game id, and the clock's time replaces the time set at
    // creation.
    alert->id = game_next_id(game);
    game->newest_alert_id = alert->id;
    if (game->clock) date_copy(alert->time, game->clock);
    if (list_append(game->alerts, alert) < 0) {
        alert_free(alert);
        return;
    }
    log_write(LOG_GAME, LOG_DEBUG2, "Add alert #%llu - target player id %llu, type %i, subtype %i, text \"%s\"",
              (unsigned long long)alert->id, (unsigned long long)alert->target_player_id, alert->kind,
              alert->subtype, alert->text.c_str());
}

void game_clear_alerts(Game *game) {
    if (!game || !game->alerts) return;
    list_set_free_fn(game->alerts, alert_free);
    list_clear(game->alerts);
}

// The age is signed, so an alert newer than the clock is kept. Expired alerts are freed and nulled
// in place and the list compacted once at the end, so the indexes stay valid during the loop; an
// alert at minute 1000 goes once the clock reaches 1000 + ALERT_MAX_AGE_MINUTES.
void game_remove_expired_alerts(Game *game) {
    if (!game || !game->alerts || !game->clock) return;
    list_set_free_fn(game->alerts, alert_free);
    int32_t removed = 0;
    for (int32_t i = 0; i < list_count(game->alerts); ++i) {
        Alert *alert = list_get(game->alerts, i);
        if (!alert || !alert->time) continue;
        if (int64_t(game->clock->minutes) - int64_t(alert->time->minutes) < ALERT_MAX_AGE_MINUTES) continue;
        alert_free(alert);
        list_set(game->alerts, i, nullptr);
        ++removed;
    }
    log_write(LOG_GAME, LOG_DEBUG2, "Remove expired alerts (%i found)", removed);
    if (removed) list_compact(game->alerts);
}

// ---- Builders ----

#define ALERT_TEXT(kind, subtype, player)                                  \
    va_list args;                                                          \
    va_start(args, format);                                                \
    Alert *alert = alert_vcreate(kind, subtype, player, format, args);     \
    va_end(args);                                                          \
    if (!alert) return nullptr

Alert *alert_post_starship_built(uint64_t player_id, int32_t ship_template, uint64_t sector_id, const char *format,
                                 ...) {
    // ALERT_TEXT declares alert from format and the variadic arguments and returns null from the
    // builder when creation fails; each builder's last named parameter must be format.
    ALERT_TEXT(ALERT_STARSHIP_BUILT, ship_template, player_id);
    alert->first_id = sector_id;
    SceneFrame f = new_scene(alert, 0);
    // The shipyard and the fly-by are added only when the sector is found; the fly-by needs no
    // factories, since the sector comes back even without them.
    if (Sector *sector = add_sector_picture(alert, f, sector_id, ALERT_FLAG_RECT | ALERT_FLAG_RECT_BY_ID)) {
        if (Site *yard = sector_find_site_of_kind(sector, SITE_SHIPYARD))
            add_item(f, SCENE_ITEM_SITE, SITE_SHIPYARD, yard->frame > 0 ? yard->frame : 0, 80 + r5(), 125 + r5());
        add_item(f, SCENE_ITEM_FLYBY, ship_template, 0, 43 + random_range(0, 10), 216 + r5());
    }
    return alert;
}

Alert *alert_post_production_complete(uint64_t player_id, uint64_t sector_id, int32_t site_template,
                                      const char *format, ...) {
    ALERT_TEXT(ALERT_PRODUCTION_COMPLETE, site_template, player_id);
    alert->first_id = sector_id;
    SceneFrame f = new_scene(alert, 0);
    add_sector_picture(alert, f, sector_id, ALERT_FLAG_RECT | ALERT_FLAG_RECT_BY_ID);
    if (factories_ready()) {
        // Subtype -1, a defence upgrade, is pictured as a starbase; this picture is added even
        // when the sector is not found.
        const int32_t t = site_template < 0 ? SITE_STARBASE : site_template;
        int32_t w = 0, h = 0;
        const int32_t frame = template_frame(OBJECT_SITE, t, &w, &h);
        add_item(f, SCENE_ITEM_SITE, t, frame, 116 + r5() - w / 2, 192 + r5() - h / 2);
    }
    return alert;
}

// A day header has subtype 0, no scene and no rectangle.
Alert *alert_post_day_header(uint64_t player_id, const char *format, ...) {
    ALERT_TEXT(ALERT_DAY_HEADER, 0, player_id);
    return alert;
}

Alert *alert_post_fleet_arrived(uint64_t player_id, uint64_t fleet_id, uint64_t sector_id, const char *format, ...) {
    ALERT_TEXT(ALERT_FLEET_ARRIVED, 0, player_id);
    alert->first_id = sector_id;
    SceneFrame f = new_scene(alert, 0);
    // Only ALERT_FLAG_RECT is set here, without ALERT_FLAG_RECT_BY_ID.
    add_sector_picture(alert, f, sector_id, ALERT_FLAG_RECT);
    // The fleet's ships come through portals, in rows.
    const Fleet *fleet = fleet_of(find_of_kind(fleet_id, OBJECT_FLEET));
    // Each ship gets a portal item with a delay of 200 to 400, placed 32 pixels apart. In a
    // 300-wide scene a row ends once x reaches 236: starting at 100, five ships fit at 100, 132,
    // 164, 196 and 228 before the next row, 32 pixels lower.
    int32_t x = random_range(100, 120), y = random_range(150, 160);
    for (int32_t i = 0; fleet && i < fleet_ship_count(fleet); ++i) {
        const GameObject *ship = fleet_get_ship(fleet, i);
        if (!ship) continue;
        add_item(f, SCENE_ITEM_PORTAL, ship->subtype, 0, x + random_range(-2, 2), y + random_range(-2, 2), 0,
                 random_range(200, 400));
        x += 32;
        if (x >= f.w - 64) {
            x = random_range(100, 120);
            y += 32;
        }
    }
    return alert;
}

// The technology is kept both as subtype and as extra; the scene uses background 1 and holds no
// items.
Alert *alert_post_research(uint64_t player_id, int32_t tech, const char *format, ...) {
    ALERT_TEXT(ALERT_RESEARCH, tech, player_id);
    alert->flags |= ALERT_FLAG_RESEARCH;
    alert->extra = tech;
    new_scene(alert, 1);
    return alert;
}

// A sector notice has no scene, only the rectangle of the object.
Alert *alert_post_sector_notice(uint64_t player_id, uint64_t object_id, const char *format, ...) {
    ALERT_TEXT(ALERT_SECTOR_NOTICE, 0, player_id);
    set_rect_from_id(alert, object_id, ALERT_FLAG_RECT);
    return alert;
}

// alert_get_frame_color looks second_id up as a player.
Alert *alert_post_fleet_contact(uint64_t player_id, uint64_t first_id, uint64_t second_id, const char *format, ...) {
    ALERT_TEXT(ALERT_FLEET_CONTACT, 0, player_id);
    alert->first_id = first_id;
    alert->second_id = second_id;
    set_rect_from_id(alert, first_id, ALERT_FLAG_RECT | ALERT_FLAG_RECT_BY_ID);
    return alert;
}

// The rank is the subtype; the scene uses background 2 with no items.
Alert *alert_post_escape_pod(uint64_t player_id, int32_t rank, uint64_t object_id, const char *format, ...) {
    ALERT_TEXT(ALERT_ESCAPE_POD, rank, player_id);
    set_rect_from_id(alert, object_id, ALERT_FLAG_RECT | ALERT_FLAG_RECT_BY_ID);
    new_scene(alert, 2);
    return alert;
}

// The starbase gets options 1 and the ships present are shown, none marked.
Alert *alert_post_starbase_destroyed(uint64_t player_id, uint64_t sector_id, const char *format, ...) {
    ALERT_TEXT(ALERT_STARBASE_DESTROYED, 0, player_id);
    SceneFrame f = new_scene(alert, 0);
    Sector *sector = add_sector_picture(alert, f, sector_id, ALERT_FLAG_RECT | ALERT_FLAG_RECT_BY_ID);
    add_starbase_scene(f, sector, 1, true, false);
    return alert;
}

Alert *alert_post_crew_rescued(uint64_t player_id, uint64_t sector_id, uint64_t site_id, const char *format, ...) {
    ALERT_TEXT(ALERT_CREW_RESCUED, 0, player_id);
    SceneFrame f = new_scene(alert, 0);
    Sector *sector = add_sector_picture(alert, f, sector_id, ALERT_FLAG_RECT | ALERT_FLAG_RECT_BY_ID);
    // The site with its icon, then up to three of the player's ships in the sector.
    add_site_picture(f, site_id, 78);
    add_player_ships(f, sector, player_id);
    return alert;
}

Alert *alert_post_resources_gathered(uint64_t player_id, uint64_t sector_id, uint64_t site_id, const char *format,
                                     ...) {
    ALERT_TEXT(ALERT_RESOURCES_GATHERED, 0, player_id);
    SceneFrame f = new_scene(alert, 0);
    Sector *sector = add_sector_picture(alert, f, sector_id, ALERT_FLAG_RECT | ALERT_FLAG_RECT_BY_ID);
    add_site_picture(f, site_id, 50);
    add_player_ships(f, sector, player_id);
    return alert;
}

Alert *alert_post_officer_news(uint64_t player_id, int32_t rank, uint64_t object_id, const Officer *officer,
                               const char *format, ...) {
    ALERT_TEXT(ALERT_OFFICER_NEWS, rank, player_id);
    set_rect_from_id(alert, object_id, ALERT_FLAG_RECT | ALERT_FLAG_RECT_BY_ID);
    if (officer) {
        // Only with an officer is the skills flag set; at most the smaller of ALERT_EXTRA_WORDS
        // and OFFICER_SKILL_COUNT skills are copied, and alert_read holds them to 0 to
        // OFFICER_SKILL_TOP.
        alert->flags |= ALERT_FLAG_SKILLS;
        for (int32_t i = 0; i < ALERT_EXTRA_WORDS && i < OFFICER_SKILL_COUNT; ++i)
            alert->extra_words[i] = officer->skills[i];
    }
    new_scene(alert, 2);
    return alert;
}

// second_id comes before sector_id and first_id in the parameters; alert_get_player_color looks
// second_id up as a player.
Alert *alert_post_intel_report(uint64_t player_id, int32_t subtype, uint64_t second_id, uint64_t sector_id,
                               uint64_t first_id, const char *format, ...) {
    ALERT_TEXT(ALERT_INTEL_REPORT, subtype, player_id);
    alert->first_id = first_id;
    alert->second_id = second_id;
    SceneFrame f = new_scene(alert, 0);
    Sector *sector = add_sector_picture(alert, f, sector_id, ALERT_FLAG_RECT | ALERT_FLAG_RECT_BY_ID);
    // The starbase gets options 2 and no ships.
    add_starbase_scene(f, sector, 2, false, false);
    return alert;
}

Alert *alert_post_resources_depleted(uint64_t player_id, uint64_t sector_id, uint64_t site_id, const char *format,
                                     ...) {
    // The site is looked up before the alert is made so its subtype becomes the alert's subtype; a
    // missing site gives 0.
    const Site *site = site_cast(find_of_kind(site_id, OBJECT_SITE));
    ALERT_TEXT(ALERT_RESOURCES_DEPLETED, site ? site->subtype : 0, player_id);
    SceneFrame f = new_scene(alert, 0);
    add_sector_picture(alert, f, sector_id, ALERT_FLAG_RECT | ALERT_FLAG_RECT_BY_ID);
    add_site_picture(f, site_id, 204);
    return alert;
}

Alert *alert_post_starbase_captured(uint64_t player_id, uint64_t sector_id, const char *format, ...) {
    ALERT_TEXT(ALERT_STARBASE_CAPTURED, 0, player_id);
    SceneFrame f = new_scene(alert, 0);
    Sector *sector = add_sector_picture(alert, f, sector_id, ALERT_FLAG_RECT | ALERT_FLAG_RECT_BY_ID);
    // The capture marks the boarding ship or else the last one.
    add_starbase_scene(f, sector, 0, true, true);
    return alert;
}

#undef ALERT_TEXT

// ---- What the news list reads ----

void alert_get_text_color(const Alert *alert, int32_t *r, int32_t *g, int32_t *b, int32_t *is_new) {
    // r, g and b must not be null; is_new is optional. Day headers are grey 230 and never new, all
    // other kinds green.
    if (alert->kind == ALERT_DAY_HEADER) {
        *r = *g = *b = 230;
        if (is_new) *is_new = 0;
        return;
    }
    *r = 0;
    *g = 230;
    *b = 0;
    // A missing game, clock or time counts as an age of ALERT_NEW_MINUTES, so such an alert is not
    // new.
    if (!is_new) return;
    Game *game = game_get();
    const int64_t age = game && game->clock && alert->time
                            ? int64_t(game->clock->minutes) - int64_t(alert->time->minutes)
                            : ALERT_NEW_MINUTES;
    *is_new = age < ALERT_NEW_MINUTES ? 1 : 0;
}

// Only fleet arrivals and fleet contacts have a frame colour; every other case returns 0 and
// leaves the outputs untouched.
int32_t alert_get_frame_color(const Alert *alert, int32_t *r, int32_t *g, int32_t *b) {
    Player *player = nullptr;
    if (alert->kind == ALERT_FLEET_ARRIVED) player = game_find_player(game_get(), alert->target_player_id);
    else if (alert->kind == ALERT_FLEET_CONTACT) player = game_find_player(game_get(), alert->second_id);
    else return 0;
    if (!player) return 0;
    *r = player->red;
    *g = player->green;
    *b = player->blue;
    // An arrival takes the target player's colour at two thirds, 240 becoming 160; a contact takes
    // the colour of the player in second_id unchanged.
    if (alert->kind == ALERT_FLEET_ARRIVED) {
        *r = *r * 2 / 3;
        *g = *g * 2 / 3;
        *b = *b * 2 / 3;
    }
    return 1;
}

int32_t alert_get_player_color(const Alert *alert, int32_t *r, int32_t *g, int32_t *b) {
    // Only an intel report with a non-zero second_id has a player colour; otherwise 0 and the
    // outputs stay untouched.
    if (alert->kind != ALERT_INTEL_REPORT || alert->second_id == 0) return 0;
    Player *player = game_find_player(game_get(), alert->second_id);
    if (!player) return 0;
    *r = player->red;
    *g = player->green;
    *b = player->blue;
    return 1;
}

Sprite *alert_get_icon(const Alert *alert) {
    // The template's current frame, or null when the factories are not ready, the template is
    // missing, it has no frames or its frame is outside frame_count.
    auto template_frame_sprite = [](int32_t kind, int32_t t) -> Sprite * {
        if (!factories_ready()) return nullptr;
        GameObject *tmpl = factory_get_template(kind, t);
        if (!tmpl || !tmpl->frames || tmpl->frame < 0 || tmpl->frame >= tmpl->frame_count) return nullptr;
        return tmpl->frames[tmpl->frame];
    };
    switch (alert->kind) {
    case ALERT_STARSHIP_BUILT: return template_frame_sprite(OBJECT_SHIP, alert->subtype);
    case ALERT_PRODUCTION_COMPLETE:
        return alert->subtype == -1 ? image_type_frame(IMAGE_DEFENCE_UPGRADE, 0) : template_frame_sprite(OBJECT_SITE, alert->subtype);
    case ALERT_DAY_HEADER: return nullptr;
    case ALERT_FLEET_ARRIVED:
    case ALERT_FLEET_CONTACT: return image_type_frame(IMAGE_FLEET_NEWS, 0);
    case ALERT_RESEARCH: {
        // A technology icon outside the image types gives no icon.
        const int32_t type = tech_icon(alert->subtype);
        return type >= 0 && type < IMAGE_TYPE_COUNT ? image_type_frame(type, 0) : nullptr;
    }
    case ALERT_SECTOR_NOTICE: return image_type_frame(IMAGE_ALERT, 2);
    case ALERT_ESCAPE_POD:
    case ALERT_OFFICER_NEWS:
        // Ranks 0 to 6 take their rank's icon; any other subtype falls back to the cadet icon.
        return image_type_frame(alert->subtype >= 0 && alert->subtype <= 6 ? officer_rank_icon(alert->subtype) : int(IMAGE_CADET), 0);
    case ALERT_STARBASE_DESTROYED: return image_type_frame(IMAGE_STARBASE_DESTROYED, 0);
    case ALERT_CREW_RESCUED: return image_type_frame(IMAGE_CREW_RESCUED, 0);
    case ALERT_RESOURCES_GATHERED: return image_type_frame(IMAGE_RESOURCES_GATHERED, 0);
    case ALERT_INTEL_REPORT: return image_type_frame(IMAGE_INTELLIGENCE, 0);
    case ALERT_RESOURCES_DEPLETED: return image_type_frame(IMAGE_RESOURCES_DEPLETED, 0);
    case ALERT_STARBASE_CAPTURED: return image_type_frame(IMAGE_STARBASE_CAPTURED, 0);
    default: return nullptr;
    }
}

#undef ALERT_TEXT
