// The battle summary: the band opens, the result word is spelled out and moves to the top left,
// the cards of the destroyed enemy ships and of the player's lost ships are dealt, the salvage is
// counted, and "Continue" carries the outcome back to the galaxy.
//  - The word and the bands are drawn by combat_draw; the rest are ordinary controls.
//  - Salvage counts only on a victory (the UI player's side still fighting at the end).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/autocombat.h"
#include "game/encounter.h"
#include "game/encounter_life.h"
#include "game/game.h"
#include "game/player.h"
#include "platform/colour_fade.h"
#include "platform/font.h"
#include "platform/image_ids.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "screens/combat/combat_screen.h"
#include "ui/app_mode.h"
#include "ui/control.h"
#include "ui/game_controls.h"
#include "ui/image_control.h"
#include "ui/panel.h"
#include "ui/text_label.h"
#include "ui/ui_draw.h"
#include "views/commander_box.h"
#include "systems/system.h"
#include "world/object.h"
#include "world/sector.h"
#include "world/site.h"
#include "world/ship.h"

namespace {

// Font of the result word; battle_summary_start measures the word's width and line height with it.
constexpr int WORD_FONT = 3;
// The band opens from zero height at the screen's middle until its edges reach these rows. On a
// screen 768 high it starts at 384 and opens 28 pixels each way.
constexpr int32_t BAND_TOP = 356, BAND_BOTTOM = 412;
// The band grows one pixel each way for every 7 ms gathered in phase_ms; the leftover milliseconds
// are kept for the next update.
constexpr int32_t BAND_OPEN_MS_PER_PIXEL = 7;
// Letter i of the word starts its fade 100 * i ms after the summary starts.
constexpr int32_t LETTER_STAGGER_MS = 100;
// The word slides left to x 20 while the band's right edge shrinks to the word's width plus 40;
// the word then rises to y 150.
constexpr int32_t WORD_LEFT_X = 20, WORD_TOP_Y = 150, WORD_BAND_MARGIN = 40;
// The salvage band starts at zero height on row 625 and opens until it is at least 16 pixels tall;
// it runs from x 470 to the screen's right edge.
constexpr int32_t SALVAGE_BAND_X = 470, SALVAGE_BAND_Y = 625, SALVAGE_BAND_HEIGHT = 16;
constexpr int32_t SALVAGE_OPEN_MS_PER_PIXEL = 6;
// Once the salvage band is open, the total waits 1000 ms; the Continue button comes 500 ms after
// the phase before it ends.
constexpr int32_t TOTAL_DELAY_MS = 1000, CONTINUE_DELAY_MS = 500;
// Cards fill rows of six, in cells as large as the largest card, with gaps of 32 and 16 pixels
// between cells.
constexpr int32_t CARDS_PER_ROW = 6;
constexpr int32_t CARD_FIRST_X = 130, CARD_GAP_X = 32, CARD_GAP_Y = 16;
constexpr int32_t GROUP_HEADER_X = 102, HEADER_BELOW_BAND = 48, CARDS_BELOW_HEADER = 60;
// Cards show 200 ms apart. The tags wait for the last card: salvage tags 500 ms after it, escape
// tags 400 ms after those.
constexpr int32_t CARD_STAGGER_MS = 200, TAGS_AFTER_CARDS_MS = 500, ESCAPES_AFTER_TAGS_MS = 400;
// System type that marks an escape pod, checked by escape_pod_of and deal_group.
constexpr int SYSTEM_ESCAPE_POD = 17;
constexpr int KEY_ENTER = 13;
constexpr int CONTINUE_FONT = 6;
constexpr int CARD_NAME_FONT = 1;

// The width a card's ship name is cut to: six cards to a row end inside the screen.
int card_name_width() {
    // Screen width less the left margin and five gaps, shared by six cards. For 1024 pixels that
    // is (1024 - 130 - 160) / 6 = 122.
    return (ui_screen_width() - CARD_FIRST_X - (CARDS_PER_ROW - 1) * CARD_GAP_X) / CARDS_PER_ROW;
}

// The controls of one dealt card. build_lists delays the tags only once every card has its show
// time.
struct SummaryCard {
    Control *card = nullptr;
    Control *salvage_tag = nullptr;
    Control *escape_tag = nullptr;
};

// The summary's state belongs to the combat screen, so battle_summary_free and a new start reset
// it there.
BattleSummary &summary() { return combat_screen()->summary; }

// Fades the label's text from black to r, g, b over `ms` after `delay`. Nothing happens for a null
// label or one without a colour fade.
void fade_label_in(Control *label, int r, int g, int b, int ms, int delay) {
    if (ColourFade *fade = label ? text_label_colour(label) : nullptr) colour_fade_start(fade, 0, 0, 0, r, g, b, ms, delay, 0);
}

// A plain label that fades in from black over 200 ms, as the card names and headers do.
Control *card_label(int font, int r, int g, int b, const char *text) {
    Control *label = text_label_create_plain(font, r, g, b, text);
    fade_label_in(label, r, g, b, 200, 0);
    return label;
}

// A card: the ship's icon frame and its name under it, in the owner's colour; a lost ship's card
// also names who commanded it (`commander`, taken by the card).
Control *build_card(GameObject *ship, Control *commander) {
    // An icon index outside the frames gives no card. The commander box was handed to this
    // function, so it is released here.
    const int32_t icon = object_get_icon(ship);
    if (icon < 0 || icon >= ship->frame_count) {
        if (commander) control_release(commander);
        return nullptr;
    }
    // Uses the frame sprite when there is one, else the matching frame_sprites entry. The sprite
    // may still be null.
    Sprite *sprite = ship->frames && ship->frames[icon] ? ship->frames[icon]
                                                        : (ship->frame_sprites ? ship->frame_sprites[icon] : nullptr);
    Control *card = panel_create_empty();
    if (!card) {
        if (commander) control_release(commander);
        return nullptr;
    }
    Control *picture = image_control_create_single(sprite);
    if (picture) panel_add_child(card, 0, 0, COMBAT_ID_CARD_ICON, 1, picture);
    // Light grey is the fallback. It is kept when the colour lookup leaves the values as they are,
    // because its result is ignored.
    int32_t r = 230, g = 230, b = 230;
    (void)game_get_player_colors(game_get(), ship->owner_id, &r, &g, &b);
    Control *name = card_label(CARD_NAME_FONT, r, g, b,
                               ui_text_cut(CARD_NAME_FONT, object_get_name(ship), card_name_width()).c_str());
    const int32_t picture_h = picture ? picture->h : 0;
    if (name) panel_add_child(card, 0, picture_h + 2, 0, 1, name);
    // The commander box goes under the picture and the name, 2 pixels below each.
    const int32_t box_y = picture_h + 2 + (name ? name->h + 2 : 0);
    if (commander) panel_add_child(card, 0, box_y, COMBAT_ID_CARD_COMMANDER, 1, commander);
    int w = 0, h = 0;
    // The layout gives the card's size. Each child is then centred across that width, as the loop
    // below it does.
    panel_layout(card, &w, &h);
    if (picture) control_set_position(picture, (w - picture->w) / 2, 0);
    if (name) control_set_position(name, (w - name->w) / 2, picture_h + 2);
    if (commander) control_set_position(commander, (w - commander->w) / 2, box_y);
    control_set_size(card, w, h);
    return card;
}

// Who commanded a lost ship: its pilot; for the first card of a starbase defence that the player
// lost, an unpiloted defender stands for the starbase and its commander is shown.
Control *lost_commander_box(const Ship *ship, bool first, bool victory) {
    constexpr uint32_t BOX_FLAGS = COMMANDER_BOX_ANIMATE | COMMANDER_BOX_NAME_ONLY;
    // A ship's own pilot object comes first. Next is a pilot known only by id, drawn from the name
    // and rank the ship stores.
    if (ship->pilot) return commander_box_create(ship->pilot, BOX_FLAGS);
    if (ship->pilot_id != 0) return commander_box_create_named(ship->pilot_text.c_str(), ship->pilot_rank, BOX_FLAGS);
    const Game *game = game_get();
    const Encounter *enc = game->current_encounter;
    // The starbase stands in only for the first card, only on a loss, and only in a starbase
    // assault.
    if (!first || victory || !enc || enc->kind != ENCOUNTER_STARBASE_ASSAULT) return nullptr;
    const Sector *sector = sector_find(enc->sector_id);
    // Only when the attacked sector belongs to the UI player is its starbase's commander shown.
    if (!sector || sector->owner_id != game->ui_player_id) return nullptr;
    const Site *base = sector_find_site_of_kind(sector, SITE_STARBASE);
    return base && base->commander ? commander_box_create(base->commander, BOX_FLAGS) : nullptr;
}

// A grey-bordered tag: the credits picture, then the ship's roll_value in yellow. It is placed
// under the card on a victory.
Control *build_salvage_tag(const Ship *ship) {
    Control *tag = panel_create_empty();
    if (!tag) return nullptr;
    panel_set_border(tag, true);
    colour_fade_set(panel_border_colour(tag), 100, 100, 100);
    Control *credit = image_control_create(IMAGE_CREDITS);
    int x = 3;
    if (credit) {
        panel_add_child(tag, x, 3, 0, 1, credit);
        x += credit->w + 4;
    }
    Control *value = text_label_create(1, 230, 230, 0, "%i", int(ship->roll_value));
    fade_label_in(value, 230, 230, 0, 200, 0);
    if (value) panel_add_child(tag, x, 3, 0, 1, value);
    panel_relayout(tag);
    // Leaves a 3 pixel margin around the children, matching the 3 pixel offset they were placed
    // at.
    panel_grow(tag, 3, 3);
    return tag;
}

const System *escape_pod_of(const Ship *ship) {
    // Returns the first crit whose system is an escape pod. The loop does not run when crits is
    // null.
    for (int32_t i = 0; i < ship->crit_count && ship->crits; ++i)
        if (const System *system = ship->crits[i].system; system && system->type == SYSTEM_ESCAPE_POD) return system;
    return nullptr;
}

// The fate of a lost ship's pilot: the escape pod's picture, then "Escaped" or "Lost".
Control *build_escape_tag(const Ship *ship) {
    Control *tag = panel_create_empty();
    if (!tag) return nullptr;
    panel_set_border(tag, true);
    colour_fade_set(panel_border_colour(tag), 100, 100, 100);
    const bool escaped = ship_pod_escaped(ship);
    int x = 3;
    if (const System *pod = escape_pod_of(ship))
        if (Control *picture = image_control_create(pod->spare)) {
            panel_add_child(tag, x, 3, 0, 1, picture);
            x += picture->w + 4;
        }
    Control *icon = image_control_create(escaped ? IMAGE_TICK : IMAGE_LOST);
    if (icon) {
        panel_add_child(tag, x, 3, 0, 1, icon);
        x += icon->w + 4;
    }
    Control *text = escaped ? text_label_create_plain(2, 20, 200, 40, "Escaped") : text_label_create_plain(2, 200, 0, 40, "Lost");
    if (text) panel_add_child(tag, x, 3, 0, 1, text);
    panel_relayout(tag);
    panel_grow(tag, 3, 3);
    return tag;
}

// The ships of the encounter that get a card: the enemies destroyed, or the UI player's own losses.
std::vector<Ship *> fallen_ships(Encounter *enc, uint64_t ui_id, bool own) {
    std::vector<Ship *> out;
    if (!enc || !enc->objects) return out;
    for (GameObject *obj : enc->objects->items) {
        // The object list ends at its first null: any objects after it are not looked at.
        if (!obj) break;
        if (obj->kind != OBJECT_SHIP || !object_is_dead(obj)) continue;
        Ship *ship = static_cast<Ship *>(obj);
        // `own` picks the side: true keeps the UI player's dead ships, false keeps everyone
        // else's.
        if (own != (obj->owner_id == ui_id)) continue;
        // Enemy drones get no card; the player's lost drones still do.
        if (!own && ship_is_drone(ship)) continue;
        out.push_back(ship);
    }
    return out;
}

// Deals one group of cards under its header, six to a row; returns the y below the last row.
int32_t deal_group(const char *header, const std::vector<Ship *> &ships, bool victory, int32_t top, int32_t *shown_ms,
                   std::vector<SummaryCard> *dealt) {
    Game *game = game_get();
    BattleSummary &b = summary();
    // Ships whose card cannot be built drop out here, so they get no header slot, no salvage and
    // no tag.
    std::vector<std::pair<Control *, Ship *>> cards;
    for (Ship *ship : ships) {
        const bool own = ship->owner_id == game->ui_player_id;
        // Commander boxes are only for the UI player's ships. `first` is true until a card is
        // built, so a ship whose card failed passes it on to the next ship.
        Control *commander = own ? lost_commander_box(ship, cards.empty(), victory) : nullptr;
        if (Control *card = build_card(ship, commander)) cards.emplace_back(card, ship);
    }
    // An empty group shows no header and returns `top` unchanged, so the next group takes its
    // place.
    if (cards.empty()) return top;
    Control *title = card_label(0, 0, 255, 0, header);
    if (title) game_add_control(game, GROUP_HEADER_X, top, 0, 1, title);
    int32_t cell_w = 0, cell_h = 0;
    for (auto &c : cards) {
        cell_w = std::max(cell_w, c.first->w);
        cell_h = std::max(cell_h, c.first->h);
    }
    const int32_t cards_y = top + CARDS_BELOW_HEADER;
    int32_t tags_bottom = 0;   // a salvage tag hangs below its card: the next group starts under it
    int32_t i = 0;
    for (auto &[card, ship] : cards) {
        // Card 7 (index 6) starts the second row: col 0, row 1.
        const int32_t col = i % CARDS_PER_ROW, row = i / CARDS_PER_ROW;
        const int32_t cx = CARD_FIRST_X + col * (cell_w + CARD_GAP_X) + (cell_w - card->w) / 2;
        const int32_t cy = cards_y + row * (cell_h + CARD_GAP_Y) + (cell_h - card->h) / 2;
        game_add_control(game, cx, cy, 0, 0, card);
        // Each card stays hidden until its turn. The first card shows at 0 ms, the next at 200,
        // and so on across both groups.
        control_hide_for(card, *shown_ms);
        *shown_ms += CARD_STAGGER_MS;
        SummaryCard entry{card, nullptr, nullptr};
        // On a victory every card's roll_value adds to the total, even when its tag could not be
        // made.
        if (victory) {
            if (Control *tag = build_salvage_tag(ship)) {
                game_add_control(game, cx + card->w / 2 - tag->w / 2, cy + card->h + 2, 0, 0, tag);
                entry.salvage_tag = tag;
                tags_bottom = std::max(tags_bottom, cy + card->h + 2 + tag->h + CARD_GAP_Y);
            }
            b.salvage += ship->roll_value;
        }
        // An escape tag is only for the UI player's ships with a pilot id and an escape pod. It
        // sits over the card's middle.
        if (ship->owner_id == game->ui_player_id && ship->pilot_id != 0 &&
            ship_has_system_type(ship, SYSTEM_ESCAPE_POD)) {
            if (Control *tag = build_escape_tag(ship)) {
                game_add_control(game, cx + card->w / 2 - tag->w / 2, cy + card->h / 2, 0, 0, tag);
                entry.escape_tag = tag;
            }
        }
        dealt->push_back(entry);
        ++i;
    }
    // Rounded up: 7 cards take 2 rows.
    const int32_t rows = (i + CARDS_PER_ROW - 1) / CARDS_PER_ROW;
    // The lower of the last row's end and the lowest salvage tag, so the next group starts below
    // both.
    return std::max(cards_y + rows * (cell_h + CARD_GAP_Y), tags_bottom);
}

void build_lists() {
    Game *game = game_get();
    BattleSummary &b = summary();
    Encounter *enc = game->current_encounter;
    const uint64_t ui_id = game->ui_player_id;
    // A victory means the UI player's side is still fighting and still has at least one ship.
    const bool victory = enc && encounter_get_side_result(enc, ui_id) == ENCOUNTER_RESULT_FIGHTING &&
                         encounter_count_owner_ships(enc, ui_id) > 0;
    std::vector<SummaryCard> dealt;
    int32_t shown_ms = 0;
    int32_t y = b.band_bottom + HEADER_BELOW_BAND;
    y = deal_group("Enemies destroyed", fallen_ships(enc, ui_id, false), victory, y, &shown_ms, &dealt);
    (void)deal_group("Ships lost", fallen_ships(enc, ui_id, true), victory, y, &shown_ms, &dealt);
    // The tags wait for their cards: every salvage tag 500 ms after the last card, the escapes after them.
    const int32_t last_card = shown_ms - CARD_STAGGER_MS;
    for (SummaryCard &c : dealt) {
        if (c.salvage_tag) control_hide_for(c.salvage_tag, last_card + TAGS_AFTER_CARDS_MS);
        if (c.escape_tag) control_hide_for(c.escape_tag, last_card + TAGS_AFTER_CARDS_MS + ESCAPES_AFTER_TAGS_MS);
    }
    // With no salvage the band has zero width and lies just past the right edge of the screen.
    if (b.salvage > 0) {
        b.salvage_left = SALVAGE_BAND_X;
        b.salvage_right = ui_screen_width() - 1;
    } else {
        b.salvage_left = b.salvage_right = ui_screen_width() + 1;
    }
    // The salvage band starts at zero height, and SUMMARY_SALVAGE_BAND opens it.
    b.salvage_top = b.salvage_bottom = SALVAGE_BAND_Y;
}

// True once no letter fade is running; a letter without a fade counts as settled.
bool letters_settled(const BattleSummary &b) {
    for (int i = 0; i < b.letter_count; ++i)
        if (b.letter_fades[i] && colour_fade_is_running(b.letter_fades[i])) return false;
    return true;
}

void update_letters(BattleSummary &b, int32_t dt) {
    for (int i = 0; i < b.letter_count; ++i)
        if (b.letter_fades[i]) colour_fade_update(b.letter_fades[i], dt);
}

}  // namespace

// Frees the fades, the array and the strdup'd text, then resets every field, which puts phase and
// phase_ms back to their defaults.
void battle_summary_free() {
    BattleSummary &b = summary();
    for (int i = 0; i < b.letter_count; ++i) colour_fade_free(b.letter_fades[i]);
    delete[] b.letter_fades;
    std::free(b.text);
    b = BattleSummary{};
}

void battle_summary_start() {
    CombatScreen *s = combat_screen();
    Game *game = game_get();
    combat_select_object(nullptr);
    combat_set_hovered(nullptr);
    sound_fade_out_music();
    sound_play(SOUND_MUSIC_SUMMARY);
    combat_flags_change(0, COMBAT_FLAG_SUMMARY);

    // A summary started again drops the one before it.
    battle_summary_free();
    BattleSummary &b = s->summary;
    const int32_t w = ui_screen_width(), h = ui_screen_height();
    b.band_left = 0;
    b.band_right = w - 1;
    // The band starts with zero height at the middle of the screen.
    b.band_top = b.band_bottom = h / 2;
    b.salvage_left = b.salvage_right = w + 1;
    const char *word = encounter_result_text(encounter_get_side_result(game->current_encounter, game->ui_player_id));
    // A null result word becomes an empty string, so strlen and the font calls below get a string.
    b.text = strdup(word ? word : "");
    log_write(LOG_GAME, LOG_DEBUG, "Battle summary - %s", b.text);
    b.letter_count = int32_t(std::strlen(b.text));
    // At least one slot, all nulls, so a word with no letters still has an array to delete.
    b.letter_fades = new ColourFade *[size_t(std::max(b.letter_count, 1))]();
    for (int i = 0; i < b.letter_count; ++i) {
        b.letter_fades[i] = colour_fade_create();
        if (b.letter_fades[i])
            colour_fade_start(b.letter_fades[i], 0, 24, 0, 210, 210, 210, 100, LETTER_STAGGER_MS * i, 0);
    }
    b.text_w = std::max(font_text_width(WORD_FONT, b.text), 0);
    b.font_h = font_line_height(WORD_FONT);   // -1 when the font cannot be loaded
    b.text_x = w / 2 - b.text_w / 2;
    // The word is centred. A font height of -1 halves to 0, leaving the word at the middle row.
    b.text_y = h / 2 - b.font_h / 2;
    combat_command_bar_hide();
    combat_clear_side_panels();
}

void battle_summary_update(int32_t dt) {
    Game *game = game_get();
    BattleSummary &b = summary();
    // Milliseconds gather in phase_ms until a phase uses them up. Each phase change sets it back
    // to 0.
    b.phase_ms += dt;
    // The letters keep fading in every phase after SUMMARY_LETTERS, which depends on later phases
    // having larger values.
    if (b.phase >= SUMMARY_LETTERS) update_letters(b, dt);
    switch (b.phase) {
    case SUMMARY_BAND_OPENS: {
        // With 20 ms gathered, n is 2 and 6 ms carry over.
        const int32_t n = b.phase_ms / BAND_OPEN_MS_PER_PIXEL;
        b.phase_ms -= n * BAND_OPEN_MS_PER_PIXEL;
        b.band_top -= n;
        b.band_bottom += n;
        // The band is snapped to its final rows, so an overshoot in the last step does not show.
        if (b.band_top <= BAND_TOP || b.band_bottom >= BAND_BOTTOM) {
            b.band_top = BAND_TOP;
            b.band_bottom = BAND_BOTTOM;
            b.phase = SUMMARY_LETTERS;
            b.phase_ms = 0;
        }
        break;
    }
    case SUMMARY_LETTERS:
        // The word must be fully spelled out before the map is hidden and the word moves.
        if (!letters_settled(b)) break;
        combat_flags_change(0, COMBAT_FLAG_MAP_HIDDEN);
        combat_clear_ship_tags();
        for (int i = 0; i < b.letter_count; ++i)
            if (ColourFade *f = b.letter_fades[i]) {
                // From then on each letter shimmers between 210 and 230 grey, back and forth
                // without end.
                colour_fade_start(f, 210, 210, 210, 230, 230, 230, 100, 0,   // 5 ms a step
                                  COLOUR_FADE_MODE_REPEAT | COLOUR_FADE_MODE_BOUNCE);
            }
        b.phase = SUMMARY_WORD_LEFT;
        b.phase_ms = 0;
        break;
    case SUMMARY_WORD_LEFT:
        // The word moves 1 pixel per ms and the band's right edge 2 pixels per ms. Each stops at
        // its limit, and phase_ms is used up every update.
        b.text_x = std::max(b.text_x - b.phase_ms, WORD_LEFT_X);
        b.band_right = std::max(b.band_right - 2 * b.phase_ms, b.text_w + WORD_BAND_MARGIN);
        b.phase_ms = 0;
        // The word rises only once both have reached their limits.
        if (b.text_x == WORD_LEFT_X && b.band_right == b.text_w + WORD_BAND_MARGIN) b.phase = SUMMARY_WORD_UP;
        break;
    case SUMMARY_WORD_UP: {
        // The word rises phase_ms / 2 + 2 pixels per update, never past row 150. An odd
        // millisecond carries over, and the band rises with the word. For 16 ms it rises 10
        // pixels.
        const int32_t m = std::min(b.phase_ms / 2 + 2, b.text_y - WORD_TOP_Y);
        b.phase_ms %= 2;
        b.text_y -= m;
        b.band_top -= m;
        b.band_bottom -= m;
        // Reaching row 150 resets the total and deals the cards once; the salvage is counted as
        // they are dealt.
        if (b.text_y <= WORD_TOP_Y) {
            b.salvage = 0;
            build_lists();
            b.phase = SUMMARY_SALVAGE_BAND;
            b.phase_ms = 0;
        }
        break;
    }
    case SUMMARY_SALVAGE_BAND:
        // With no salvage the band, label and total are skipped.
        if (b.salvage <= 0) {
            b.phase = SUMMARY_CONTINUE;
            b.phase_ms = 0;
            break;
        }
        if (b.salvage_bottom - b.salvage_top < SALVAGE_BAND_HEIGHT) {
            // The band grows n pixels each way for every 6 ms gathered. n is capped by the height
            // still missing.
            const int32_t n = std::min(b.phase_ms / SALVAGE_OPEN_MS_PER_PIXEL,
                                       SALVAGE_BAND_HEIGHT - (b.salvage_bottom - b.salvage_top));
            b.phase_ms -= n * SALVAGE_OPEN_MS_PER_PIXEL;
            b.salvage_top -= n;
            b.salvage_bottom += n;
        }
        // The "Salvage" label goes under the open band and stays hidden for its first 500 ms.
        if (b.salvage_bottom - b.salvage_top >= SALVAGE_BAND_HEIGHT) {
            if (Control *label = text_label_create_plain(0, 0, 255, 0, "Salvage")) {
                fade_label_in(label, 0, 255, 0, 200, 0);
                game_add_control(game, SALVAGE_BAND_X + 2, b.salvage_bottom + 10, 0, 1, label);
                control_hide_for(label, 500);
            }
            b.phase = SUMMARY_SALVAGE_TOTAL;
            b.phase_ms = 0;
        }
        break;
    case SUMMARY_SALVAGE_TOTAL:
        if (b.phase_ms < TOTAL_DELAY_MS) break;
        // The total is shown only when the credits picture could be made, and placed to its right.
        if (Control *credit = image_control_create(IMAGE_CREDITS)) {
            const int32_t x = SALVAGE_BAND_X + 4, y = b.salvage_bottom + 40;
            game_add_control(game, x, y, 0, 1, credit);
            if (Control *total = text_label_create(1, 230, 230, 0, "%i", int(b.salvage))) {
                fade_label_in(total, 230, 230, 0, 200, 0);
                game_add_control(game, x + credit->w + 10, y + 6, 0, 1, total);
            }
        }
        b.phase = SUMMARY_CONTINUE;
        b.phase_ms = 0;
        break;
    case SUMMARY_CONTINUE:
        if (b.phase_ms < CONTINUE_DELAY_MS) break;
        // Enter presses the button as a click would, and both call combat_continue.
        if (Control *button = image_button_create(IMAGE_OK, CONTINUE_FONT, "Continue", combat_continue, KEY_ENTER,
                                                  nullptr))
            game_add_control(game, ui_screen_width() - button->w - 10, ui_screen_height() - button->h - 10, 0, 0,
                             button);
        // SUMMARY_WAITING does nothing in this switch; the summary waits for Continue.
        b.phase = SUMMARY_WAITING;
        b.phase_ms = 0;
        break;
    default: break;
    }
}

void combat_continue(Control *button) {
    Game *game = game_get();
    BattleSummary &b = summary();
    // The outcome is applied only once, and only while the encounter mode is current.
    if (!game || b.continued || app_mode_current_id() != APP_MODE_ENCOUNTER) return;   // applied once
    b.continued = true;
    if (button) control_set_enabled(button, false);
    Encounter *enc = game->current_encounter;
    if (enc) {
        // The retain keeps the encounter alive while its outcome is applied and it stops being
        // current; the release below it balances the retain.
        encounter_retain(enc);
        encounter_apply_outcome(enc);
    }
    game_end_combat(game);
    game_set_current_encounter(game, nullptr);
    encounter_release(enc);
    // The galaxy mode is asked for last, after the combat has ended and no encounter is current.
    app_mode_request(APP_MODE_GALAXY);
}
