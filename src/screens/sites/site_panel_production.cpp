// The site panel's production box: what is produced or harvested, with its figures and frames.
#include "screens/sites/site_panel_parts.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/orders.h"
#include "game/officer.h"
#include "game/player.h"
#include "game/tech.h"
#include "platform/calendar.h"
#include "platform/colour_fade.h"
#include "platform/geometry.h"
#include "platform/image_ids.h"
#include "platform/list.h"
#include "platform/str.h"
#include "screens/officers/officer_detail_panel.h"
#include "screens/officers/officer_choice.h"
#include "screens/sites/facility_panels.h"
#include "screens/sites/officer_pool.h"
#include "screens/sites/site_choosers.h"
#include "ui/control_bitmap.h"
#include "ui/game_controls.h"
#include "ui/image_control.h"
#include "ui/layout.h"
#include "ui/panel_slots.h"
#include "ui/stat_rows.h"
#include "ui/text_block.h"
#include "ui/text_label.h"
#include "ui/ui_draw.h"
#include "views/commander_box.h"
#include "views/player_name_label.h"
#include "views/ship_list.h"
#include "world/sector.h"
#include "world/site.h"
#include "world/site_feature.h"

namespace site_panel_parts {

namespace {

// The picture of what is produced: the facility or design, the defence upgrade, the trainee.
Control *production_item_picture(const Site *site, GameObject *item, const Officer *recruit) {
    // A training site shows its recruit's portrait, or no picture when there is no recruit. A
    // starbase with no item shows the defence-upgrade image. Every other case takes the item's
    // picture.
    if (site->subtype == SITE_TRAINING) return recruit ? officer_portrait_create(recruit) : nullptr;
    if (site->subtype == SITE_STARBASE && !item) return image_control_create(IMAGE_DEFENCE_UPGRADE);
    return object_picture_control(item);
}

// The box itself: picture, name and the figure rows beside it. A design's name as long as it may
// be typed is cut, so the box keeps to the panel's width.
Control *production_box_create(Control *picture, const std::string &name,
                               const std::vector<std::pair<std::string, std::string>> &rows) {
    // The name is cut to 240 px in font 2 so that a long design name cannot widen the box.
    static constexpr int NAME_FONT = 2, NAME_WIDTH = 240;
    Control *box = panel_create_empty();
    // The picture was handed over by the caller, so it is destroyed here if the box cannot be
    // made. On success it becomes a child of the box.
    if (!box) {
        control_destroy(picture);
        return nullptr;
    }
    // The text column starts 4 px in when there is no picture, or 8 px past the picture's right
    // edge.
    int x = 4;
    if (picture) {
        panel_add_child(box, 4, 4, 0, 0, picture);
        x = picture->x + picture->w + 8;
    }
    int y = 4;
    const std::string shown = ui_text_cut(NAME_FONT, name, NAME_WIDTH);
    if (Control *n = panel_add_child(box, x, y, 0, 0, text_label_create_plain(NAME_FONT, 250, 250, 250, shown.c_str())))
        y = bottom_of(n) + 4;
    std::vector<Control *> captions, values;
    int caption_w = 0;
    // Captions and values are both placed at x first. caption_w tracks the widest caption, and y
    // steps past the taller of the pair plus 2.
    for (const auto &[caption, value] : rows) {
        Control *c = panel_add_child(box, x, y, 0, 0, label(2, GREY, caption));
        Control *v = panel_add_child(box, x, y, 0, 0, text_label_create_plain(2, 220, 220, 0, value.c_str()));
        caption_w = std::max(caption_w, c ? c->w : 0);
        values.push_back(v);
        y = std::max(bottom_of(c), bottom_of(v)) + 2;
    }
    // Runs after the loop because the widest caption is known only then. With captions 20 and 50
    // px wide, every value moves to x + 58, forming one column.
    for (Control *v : values)
        if (v) control_set_position(v, x + caption_w + 8, v->y);
    if (picture) {
        // The text stands beside the picture, centred on it when shorter.
        int text_h = y - 4;
        if (text_h < picture->h) {
            // For example, a picture 64 tall and text 40 tall give dy = 12, and every child except
            // the picture moves down 12.
            const int dy = (picture->h - text_h) / 2;
            for (Control *c : panel_of(box)->children.items)
                if (c && c != picture) control_set_position(c, c->x, c->y + dy);
        }
    }
    // Sizes the box to its children with 4 px of padding.
    size_to_content(box, 4, 4);
    return box;
}

// The production box with its name above it and the two frames behind; returns the new y.
int place_production(Control *panel, int x, int y, int delay, const std::string &item_name, Control *box,
                     Production *out) {
    // A null box places nothing, returns y unchanged and leaves *out unwritten.
    if (!box) return y;
    Control *name = label(1, Rgb{0, 200, 0}, item_name);
    const int name_h = name ? name->h : 0;
    // The name label sits at y + 4, and the box starts 10 px below that label.
    const int box_y = y + 4 + name_h + 10;
    // The frames are 6 px wider than the box, which sits at x + 3, giving a 3 px margin on each
    // side.
    const int frame_w = box->w + 6;
    Control *outer = panel_create(frame_w, box->h + 29, 0, 20, 0);
    Control *inner = panel_create(frame_w, box->h + 6, 0, 8, 0);
    if (outer) {
        // The outer top is box_y - 26, so its bottom lands at box_y + box->h + 3. That is the
        // inner frame's bottom too: (box_y - 3) + (box->h + 6). For y 100 and a 14 px name, box_y
        // is 128 and the outer frame starts at 102, covering the name.
        panel_add_child(panel, x, box_y + box->h + 3 - (box->h + 29), SITE_PANEL_ID_FRAME_OUTER, 0, outer);
        outer->tag = FRAME_OUTER_TAG;
    }
    if (inner) {
        panel_set_border(inner, true);
        colour_fade_set(panel_border_colour(inner), 60, 90, 30);
        panel_add_child(panel, x, box_y - 3, SITE_PANEL_ID_FRAME_INNER, 0, inner);
        inner->tag = FRAME_INNER_TAG;
    }
    panel_add_child(panel, x + 3, box_y, SITE_PANEL_ID_PRODUCTION, 0, box);
    // Only the name label is given the appear delay.
    if (name) appear_after(panel_add_child(panel, x + 4, y + 4, SITE_PANEL_ID_ITEM_NAME, 0, name), delay);
    out->name = name;
    out->box = box;
    out->inner = inner;
    out->outer = outer;
    // This is the shared bottom edge of the box and both frames.
    return box_y + box->h + 3;
}

// Only exactly 1 is singular: 1 gives "1 day", while 0 and 2 give "0 days" and "2 days".
std::string days_text(int32_t days) { return str_format("%i day%s", int(days), days == 1 ? "" : "s"); }

}  // namespace

// Production of a producing starbase, shipyard or training site, or the harvest of a harvester.
int build_production(Control *panel, Site *site, int x, int y, int delay, Production *out) {
    // Harvester path. A deactivated harvester shows nothing. With a zero target id it shows
    // nothing. With a target id that is not found in the sector, it shows only the status text as
    // a heading. Only a found target gets the figure box.
    if (site->subtype == SITE_HARVESTER) {
        if (site_is_deactivated(site)) return y;
        Site *target = site->harvest_target_id ? site_find_in_sector(site, site->harvest_target_id) : nullptr;
        if (!site->harvest_target_id || !target) {
            if (site->harvest_target_id) {
                if (Control *n = panel_add_child(panel, x + 4, y + 4, SITE_PANEL_ID_ITEM_NAME, 0,
                                                 label(1, Rgb{0, 200, 0}, site->status_text)))
                    y = bottom_of(n) + 4;
            }
            return y;
        }
        std::vector<std::pair<std::string, std::string>> rows;
        rows.emplace_back("Yield", str_format("$%.2f/day", site_harvest_per_day(site)));
        // Skipped when the maximum is 0, so the division never sees zero.
        if (target->resources_max > 0) {
            // The product is taken in 64 bits so that left * 100 cannot overflow. It is floored at
            // 1%: 4 left of 1000 computes 0 but shows 1%.
            const int64_t left = int64_t(target->resources_left) * 100 / target->resources_max;
            rows.emplace_back("Remaining", str_format("%i%%", int(std::max<int64_t>(1, left))));
        }
        Control *box = production_box_create(object_picture_control(target), object_get_name(target), rows);
        return place_production(panel, x, y, delay, site->status_text, box, out);
    }
    GameObject *item = nullptr;
    Officer *recruit = nullptr;
    int32_t days = 0, rush = 0;
    // A false result means nothing is in production, so no box is made and y is returned
    // unchanged.
    if (!site_production_info(site, &item, &recruit, &days, nullptr, &rush)) return y;
    std::string name;
    // A training site names its recruit, or empty when there is none. Otherwise the item's name is
    // used, or the status text when there is no item, as for a starbase's defence upgrade.
    if (site->subtype == SITE_TRAINING) name = recruit ? recruit->name : "";
    else if (item) name = object_get_name(item);
    else name = site->status_text;
    std::vector<std::pair<std::string, std::string>> rows;
    rows.emplace_back("ETA", days_text(days));
    // Rush cost is listed only when more than one day remains.
    if (days > 1) rows.emplace_back("Rush cost", str_format("$%i", int(rush)));
    Control *box = production_box_create(production_item_picture(site, item, recruit), name, rows);
    return place_production(panel, x, y, delay, site->status_text, box, out);
}

}  // namespace site_panel_parts
