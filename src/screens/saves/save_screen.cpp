// The Save game screen: the "(New file)" row and the manual saves, the game summary with its
// editable title, the overwrite question and the save with its result.
#include "screens/saves/save_screen.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <new>

#include "game/game.h"
#include "game/player.h"
#include "game/prefs.h"
#include "platform/colour_fade.h"
#include "platform/image_ids.h"
#include "platform/log.h"
#include "ui/dialog.h"
#include "ui/game_controls.h"
#include "ui/image_control.h"
#include "ui/layout.h"
#include "ui/line_group.h"
#include "ui/panel.h"
#include "ui/text_block.h"
#include "ui/text_entry.h"
#include "ui/text_label.h"

namespace {

// The least height save_list_fit keeps for the list panel when there are only a few rows to show.
constexpr int MIN_LIST_CONTENT = 68;
// Equal to the "not a row" answer of save_list_index_of_row and below SAVE_NEW_FILE_INDEX, so the
// `< SAVE_NEW_FILE_INDEX` tests in save_screen_on_save treat the screen as having nothing selected
// until save_screen_build selects its first row.
constexpr int NO_SELECTION = -2;
constexpr int SAVE_PATH_NOT_A_DIRECTORY = -44;   // logged when the save folder path is a file

// The save screen's ids row. It lives at namespace scope because the fitted list keeps a pointer
// to it for as long as the screen lives. select_row and delete_confirmed send row clicks and
// confirmed deletes back to this screen's own handlers.
const SaveListIds SAVE_IDS = {
    .list = SAVE_SCREEN_LIST_ID, .bar = SAVE_SCREEN_BAR_ID, .dialog = SAVE_SCREEN_DIALOG_ID,
    .separators = SAVE_SCREEN_SEPARATORS_ID,
    .icon = SAVE_ROW_ICON_ID, .title_panel = SAVE_ROW_TITLE_PANEL_ID, .title = SAVE_ROW_TITLE_ID,
    .time = SAVE_ROW_TIME_ID, .name = SAVE_ROW_NAME_ID, .date = SAVE_ROW_DATE_ID,
    .credits = SAVE_ROW_CREDITS_ID, .credits_icon = 100017, .objects = SAVE_ROW_OBJECTS_ID, .objects_icon = 100015,
    .sectors = SAVE_ROW_SECTORS_ID, .sectors_icon = 100016,
    .delete_button = SAVE_ROW_DELETE_ID, .text_dx = 8, .selected_title_x = 8, .status = SAVE_SCREEN_STATUS_ID,
    .select_row = save_screen_select_row, .delete_confirmed = save_screen_delete_confirmed,
};

// Lets a unique_ptr give headers back through save_header_free instead of plain delete.
struct HeaderFree {
    void operator()(SaveHeader *h) const { save_header_free(h); }
};
using HeaderPtr = std::unique_ptr<SaveHeader, HeaderFree>;

// Frees the screen's state with the panel, and also serves as its mark: save_screen_state accepts
// a panel only when its widget_free is this function.
void free_save_state(void *state) { delete static_cast<SaveScreenState *>(state); }

// Climbs from any control (row, button, dialog button) to the panel whose state is a
// SaveScreenState, or falls back to the screen the control names as its user data.
Control *save_screen_of(Control *ctrl) {
    return save_list_find_screen(ctrl, [](Control *panel) { return save_screen_state(panel) != nullptr; });
}

// The Save button sits inside the buttons row that save_list_add_buttons made with
// SAVE_SCREEN_BUTTONS_ID, so it takes two lookups.
Control *save_button(Control *screen) {
    return panel_find_child(panel_find_child(screen, SAVE_SCREEN_BUTTONS_ID), SAVE_SCREEN_SAVE_ID);
}
// The summary is only added when a save header could be made, so every caller tests the entry for
// null.
Control *entry_of(Control *screen) {
    return panel_find_child(panel_find_child(screen, SAVE_SCREEN_SUMMARY_ID), SAVE_SCREEN_ENTRY_ID);
}

// Here highlight means unavailable. The early return skips work when the button already shows the
// wanted state: for on=false on a plain button, `false == !false` fails, so it gets the highlight
// and the SAVE_NO_FILE_TEXT tooltip.
void set_save_available(Control *screen, bool on) {
    Control *button = save_button(screen);
    if (!button || on == !image_control_is_highlighted(button)) return;
    image_control_set_highlight(button, !on);
    image_control_set_tooltip(button, !on, 0, 0, 0, on ? nullptr : SAVE_NO_FILE_TEXT);
}

// Built by hand because "(New file)" has no header to build from; it takes the screen as user data
// so save_screen_select_row can find the screen from it.
Control *new_file_row_build(Control *screen) {
    Control *row = panel_create(SAVE_ROW_WIDTH, 20, 0, 0, 0);
    if (!row) return nullptr;
    panel_set_border(row, true);
    panel_set_background(row, true);
    panel_set_border_hover(row, 0, 0, 0, 0, 48, 0, 200);
    panel_set_background_hover(row, 0, 0, 0, 0, 24, 0, 200);
    row->on_click = save_screen_select_row;
    row->on_wheel = save_list_on_wheel;
    control_set_user_data(row, screen, nullptr);
    Control *icon = image_control_create_frame(IMAGE_SAVE_ROW, 0);
    // A missing icon counts as zero size, so the label still gets a place.
    const int icon_w = icon ? icon->w : 0, icon_h = icon ? icon->h : 0;
    if (icon) panel_add_child(row, 4, 4, SAVE_ROW_ICON_ID, 1, icon);
    // The label is centred on the icon: for a 16-high icon and a 10-high label, y = 4 + 8 - 5 = 7.
    if (Control *label = text_label_create_plain(2, 230, 230, 0, "(New file)"))
        panel_add_child(row, 4 + icon_w + 8, 4 + icon_h / 2 - label->h / 2, SAVE_ROW_TITLE_ID, 1, label);
    int w = 0, h = 0;
    panel_layout(row, &w, &h);
    // The width is forced to the row width, and 4 is added to the laid-out height so the bottom
    // margin matches the 4 inset at the top.
    control_set_size(row, SAVE_ROW_WIDTH, h + 4);
    return row;
}

// An empty path reads as "no file". A new file with no name found therefore goes straight to
// save_screen_save, which reports it, without asking about overwriting.
bool file_exists(const std::string &path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// The summary of the game about to be saved: its title entry, save time, player, date and counts.
Control *summary_build(SaveScreenState *s, const SaveHeader &header) {
    Control *summary = panel_create_empty();
    if (!summary) return nullptr;
    Control *icon = image_control_create_frame(IMAGE_SAVE_SCREEN, 0);
    const int icon_w = icon ? icon->w : 0;
    if (icon) panel_add_child(summary, 3, 3, 0, 1, icon);
    // The entry starts at icon_w + 9 and is 384 - (icon_w + 9) wide, so it always ends at x 384
    // whatever the icon's size.
    Control *entry = text_entry_create(s->proposed_title.c_str(), 384 - (icon_w + 9), 7);
    int entry_h = 0;
    if (entry) {
        text_entry_set_max_length(entry, SAVE_TITLE_MAX_LENGTH);
        panel_add_child(summary, icon_w + 9, 3, SAVE_SCREEN_ENTRY_ID, 0, entry);
        entry_h = entry->h;
    }
    // The row's lines below the entry, built as a file row would show them.
    Control *row = save_list_row_build(header, SAVE_IDS);
    if (row) {
        Panel *p = panel_of(row);
        // Chosen so the time label lands 9 below the entry (time.y + dy = entry_h + 9) and every
        // other line keeps its distance from it. Without a time label the shift is simply entry_h
        // + 9.
        const int dy = entry_h + 9 - (panel_find_child(row, SAVE_IDS.time) ? panel_find_child(row, SAVE_IDS.time)->y : 0);
        // Iterates over a copy, because each moved child leaves p->children during the loop.
        for (Control *c : std::vector<Control *>(p->children.items.begin(), p->children.items.end())) {
            // The row's icon and title sub-panel are left behind; the entry takes the title's
            // place.
            if (!c || c->id == SAVE_IDS.icon || c->id == SAVE_IDS.title_panel) continue;
            // The extra reference is held while the child has no owner, between leaving the row
            // and joining the summary.
            control_addref(c);
            // The time label moves 1 to the right and the others 3, to match the summary's 3-pixel
            // inset.
            const int x = c->x + (c->id == SAVE_IDS.time ? 1 : 3), y = c->y + dy;
            const int id = c->id;
            control_set_owner(c, nullptr);
            panel_add_child(summary, x, y, id, 1, c);
            control_release(c);
        }
        // Only the leftover icon and title panel are still in the row when it is destroyed.
        control_destroy(row);
    }
    panel_relayout(summary);
    // Adds a 3-pixel margin around the laid-out content.
    panel_grow(summary, 3, 3);
    return summary;
}

}  // namespace

// Only too-large and no-free-name get their own words; any other code, SAVE_SCREEN_NO_TARGET
// included, gives the general failure lines.
SaveFailureLines save_failure_lines(int32_t result) {
    if (result == RES_TOO_LARGE) return {SAVE_TOO_LARGE_LINE, SAVE_TOO_LARGE_DETAIL};
    if (result == RES_NO_FREE_SAVE_NAME) return {SAVE_NO_NAME_LINE, SAVE_NO_NAME_DETAIL};
    return {SAVE_FAILED_LINE, SAVE_FAILED_DETAIL};
}

// Null for controls that are not panels and for panels whose state belongs to some other screen.
SaveScreenState *save_screen_state(Control *panel) {
    if (!panel_of(panel) || panel->widget_free != free_save_state) return nullptr;
    return static_cast<SaveScreenState *>(panel->widget_state);
}

void save_screen_build(Control *panel) {
    if (!panel_of(panel)) return;
    save_list_prepare_screen(panel);
    // If this allocation fails, the screen is left prepared but empty.
    SaveScreenState *s = new (std::nothrow) SaveScreenState();
    if (!s) return;
    s->list.selected = NO_SELECTION;
    s->list.screen = panel;
    // From here on the panel owns the state and frees it through free_save_state.
    control_set_widget_state(panel, s, free_save_state);

    Control *caption = ui_button_create("Save game", nullptr, nullptr, nullptr, 0);
    const int caption_h = caption ? caption->h : 0;
    if (caption) panel_add_child(panel, 2, 2, 0, 1, caption);
    Control *files = text_label_create_plain(1, 180, 220, 180, "Files");
    const int files_h = files ? files->h : 0;
    if (files) panel_add_child(panel, 10, caption_h + 6, 0, 1, files);

    // The list sits below the caption and the "Files" label, with gaps of 6 and 4.
    Control *list_panel = save_list_add_panel(&s->list, SAVE_IDS, caption_h + 6 + files_h + 4);
    // Without a list panel nothing else is built: no rows, summary or buttons.
    if (!list_panel) return;

    int y = 6;
    // The "(New file)" row comes first, at y 6, with SAVE_NEW_FILE_INDEX as its index.
    if (Control *row = new_file_row_build(panel)) y = save_list_add_row(&s->list, SAVE_IDS, row, SAVE_NEW_FILE_INDEX, y);
    // A folder that cannot be listed still gives an (empty) list; damaged saves follow as rows that
    // can be overwritten or deleted.
    (void)game_list_saves(game_get(), &s->list.headers);
    game_list_damaged_saves(s->list.headers);
    // The header list may be null, and then no file rows are built.
    const size_t count = s->list.headers ? s->list.headers->items.size() : 0;
    for (size_t i = 0; i < count; ++i) {
        const SaveHeader *header = s->list.headers->items[i];
        // Autosaves get no row here. Each row keeps its place i in the header list, so the indices
        // skip the autosaves and do not match positions in rows.
        if (header->autosave) continue;
        if (Control *row = save_list_row_build(*header, SAVE_IDS))
            y = save_list_add_row(&s->list, SAVE_IDS, row, int32_t(i), y);
    }
    save_list_rebuild_separators(&s->list, SAVE_IDS);
    // The width asked for is SAVE_ROW_WIDTH + 8 = 396; the caption is then stretched to the width
    // the fitted list uses.
    const int used = save_list_fit(&s->list, SAVE_IDS, MIN_LIST_CONTENT, SAVE_ROW_WIDTH + 8);
    if (caption) ui_control_resize(caption, used, true);

    Control *summary = nullptr;
    // The header is freed at the end of this block, so the title is copied out and the summary's
    // row is built from it first.
    if (HeaderPtr header{game_make_save_header(game_get())}) {
        s->proposed_title = header->title;
        summary = summary_build(s, *header);
    }
    // The buttons go 10 below the list, or 24 below the summary when there is one.
    int buttons_y = list_panel->y + list_panel->h + 10;
    if (summary) {
        panel_add_child(panel, 6, list_panel->y + list_panel->h + 10, SAVE_SCREEN_SUMMARY_ID, 0, summary);
        summary->layer = 1;
        buttons_y = summary->y + summary->h + 24;
    }

    Control *back = image_button_create(IMAGE_BACK, 6, "Back", save_screen_on_back, 27, panel);
    Control *save = image_button_create(IMAGE_SAVE, 6, "Save", save_screen_on_save, 0, panel);
    Control *row = save_list_add_buttons(panel, back, save, buttons_y, SAVE_SCREEN_BUTTONS_ID, SAVE_SCREEN_SAVE_ID, true);
    // Save starts unavailable; the selection at the end of the build turns it on.
    set_save_available(panel, false);

    panel_relayout(panel);
    panel_grow(panel, 2, 4);
    // Must follow the relayout and grow, since the buttons are placed against the screen's final
    // size.
    save_list_place_buttons(panel, row);
    // This selects "(New file)" when that row was built, otherwise the first manual save.
    if (!s->list.rows.empty()) save_screen_select_row(s->list.rows.front().control);
}

void save_screen_select_row(Control *row) {
    Control *screen = save_screen_of(row);
    SaveScreenState *s = save_screen_state(screen);
    if (!s) return;
    const int index = save_list_index_of_row(&s->list, row);
    // Returns for controls that are not rows (-2). Both "(New file)" (-1) and file rows go on.
    if (index < SAVE_NEW_FILE_INDEX) return;
    set_save_available(screen, true);
    s->list.selected = index;
    // "(New file)" passes false, so it never shows a delete button.
    save_list_show_selection(&s->list, SAVE_IDS, row, index != SAVE_NEW_FILE_INDEX);
    if (Control *entry = entry_of(screen)) {
        const SaveHeader *header = save_list_header(&s->list, index);
        // A sound file shows its own title. "(New file)" (no header) and damaged saves (whose
        // title is the file name) show the game's proposed title.
        text_entry_set_text(entry, header && !header->damaged ? header->title.c_str() : s->proposed_title.c_str());
        text_entry_select_all(entry);   // the first key typed replaces the shown title
    }
    save_list_rebuild_separators(&s->list, SAVE_IDS);
    // An open question (overwrite or delete) is dropped when another row is chosen.
    if (Control *dialog = panel_find_child(screen, SAVE_SCREEN_DIALOG_ID)) control_fade_out(dialog, 100);
}

void save_screen_on_save(Control *button) {
    Control *screen = save_screen_of(button);
    SaveScreenState *s = save_screen_state(screen);
    // Nothing selected: NO_SELECTION is below SAVE_NEW_FILE_INDEX.
    if (!s || s->list.selected < SAVE_NEW_FILE_INDEX) return;
    // Clears both so nothing is kept from an earlier attempt.
    s->target_path.clear();
    s->no_target_why = 0;
    if (s->list.selected == SAVE_NEW_FILE_INDEX) {
        Result made = RES_OK;
        if (!game_save_directory_exists()) made = game_create_save_directory();
        if (made != RES_OK) {
            log_write(LOG_GAME, LOG_ERROR, "Failed to create game save directory (%i)", int(made));
        } else if (!game_save_directory_exists()) {
            log_write(LOG_GAME, LOG_ERROR, "Failed to get new save filename (%i)", SAVE_PATH_NOT_A_DIRECTORY);
        } else if (const Result r = game_find_free_save_slot(&s->target_path); r != RES_OK) {
            s->target_path.clear();
            // Keeps the reason (for example no free save name) so the failure row can name it
            // instead of the general failure.
            s->no_target_why = r;
            log_write(LOG_GAME, LOG_ERROR, "Failed to get new save filename (%i)", int(r));
        }
    } else if (const SaveHeader *header = save_list_header(&s->list, s->list.selected)) {
        // Overwriting keeps the selected save's own path, and damaged saves are overwritten the
        // same way.
        s->target_path = header->path;
    }
    Control *entry = entry_of(screen);
    // Accepting first keeps a title still being typed; save_screen_save reads it from the entry.
    if (entry && text_entry_is_editing(entry)) text_entry_accept(entry);
    if (entry) text_entry_close(entry);
    // Brings the selected row into view, since its replacement shows the result.
    if (Control *row = save_list_row_of_index(&s->list, s->list.selected))
        save_list_scroll_into_view(&s->list, SAVE_IDS, row);
    // Only an existing file asks first; a new or empty path saves at once.
    if (!file_exists(s->target_path)) {
        save_screen_save(screen);
        return;
    }
    // Any earlier dialog is removed, so there is at most one.
    if (Control *old = panel_find_child(screen, SAVE_SCREEN_DIALOG_ID)) control_remove(old);
    Control *dialog = dialog_create("Overwrite existing file?", "Yes, save", "No, cancel", save_screen_save_confirmed,
                                    screen, save_screen_overwrite_cancelled, screen, 0);
    if (!dialog) return;
    Control *row = panel_find_child(screen, SAVE_SCREEN_BUTTONS_ID);
    panel_add_child(screen, row ? row->x : 0, row ? row->y : 0, SAVE_SCREEN_DIALOG_ID, 0, dialog);
    dialog->layer = 2;
    // The dialog appears where the buttons row is and slides to the bottom right corner, 6 in from
    // the edges.
    control_move_to(dialog, std::max(0, screen->w - dialog->w - 6), std::max(0, screen->h - dialog->h - 6), 130);
    if (row) control_set_hidden(row, false);
    // The list and the summary stay disabled while the question is open;
    // save_screen_overwrite_cancelled turns them back on.
    save_list_set_enabled(&s->list, SAVE_IDS, false);
    if (Control *summary = panel_find_child(screen, SAVE_SCREEN_SUMMARY_ID)) control_set_enabled(summary, false);
}

void save_screen_save_confirmed(Control *button) {
    if (Control *screen = save_screen_of(button)) save_screen_save(screen);
}

void save_screen_overwrite_cancelled(Control *button) {
    Control *screen = save_screen_of(button);
    SaveScreenState *s = save_screen_state(screen);
    if (!s) return;
    // Undoes what save_screen_on_save did when it opened the question.
    if (Control *dialog = panel_find_child(screen, SAVE_SCREEN_DIALOG_ID)) control_remove(dialog);
    if (Control *row = panel_find_child(screen, SAVE_SCREEN_BUTTONS_ID)) control_set_hidden(row, true);
    save_list_set_enabled(&s->list, SAVE_IDS, true);
    if (Control *summary = panel_find_child(screen, SAVE_SCREEN_SUMMARY_ID)) control_set_enabled(summary, true);
}

void save_screen_save(Control *screen) {
    SaveScreenState *s = save_screen_state(screen);
    if (!s) return;
    Game *game = game_get();
    // Clearing focus takes the keyboard away from the title entry before the save.
    game_set_focus_control(game, nullptr);
    Control *entry = entry_of(screen);
    const std::string title = entry ? text_entry_get_text(entry) : s->proposed_title;

    SaveHeader *written = nullptr;
    // Stays as the result when no path was found, and game_save is not called then.
    Result result = Result(SAVE_SCREEN_NO_TARGET);
    if (!s->target_path.empty()) result = game_save(game, s->target_path.c_str(), title.c_str(), 0, &written);
    // Owns the written header and frees it on return; it stays null unless game_save hands one
    // back.
    HeaderPtr header{written};
    if (result == RES_OK) {
        log_write(LOG_GAME, LOG_DEBUG, "Save game \"%s\"", s->target_path.c_str());
        if (const Result r = records_flush_players(game); r != RES_OK)
            log_write(LOG_GAME, LOG_ERROR, "Failed to flush player records (%i)", int(r));
        // A manual save restarts the autosave countdown.
        game->autosave_countdown = GAME_AUTOSAVE_TURNS;
    } else if (s->target_path.empty()) {
        // No file was named for it (the folder could not be made, or every save name is taken): the
        // line names the folder it was meant for.
        std::string folder = game_save_path("");
        // Trims a trailing slash for the log; size > 1 keeps a folder that is only "/".
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        log_write(LOG_GAME, LOG_ERROR, "Failed to save game \"%s\": no file to save it to in \"%s\" (%i)",
                  title.c_str(), folder.c_str(), int(result));
    } else {
        log_write(LOG_GAME, LOG_ERROR, "Failed to save game \"%s\" (%i)", s->target_path.c_str(), int(result));
    }
    s->last_result = result;

    Control *list_panel = save_list_panel(&s->list, SAVE_IDS);
    Control *old = save_list_row_of_index(&s->list, s->list.selected);
    // Every row is disabled. All rows except the saved one fade their labels to grey, the title
    // over 2000 and the other lines over 1500, and their icons to grey.
    for (const SaveRow &r : s->list.rows) {
        control_set_enabled(r.control, false);
        if (r.control == old) continue;
        for (int id : {SAVE_IDS.title, SAVE_IDS.time, SAVE_IDS.name, SAVE_IDS.date, SAVE_IDS.credits, SAVE_IDS.objects,
                       SAVE_IDS.sectors}) {
            Control *label = panel_find_child(r.control, id);
            // Some labels sit in the row's title sub-panel rather than in the row itself.
            if (!label) label = panel_find_child(panel_find_child(r.control, SAVE_IDS.title_panel), id);
            if (label) colour_fade_to(text_label_colour(label), 60, 60, 60, id == SAVE_IDS.title ? 2000 : 1500, 0);
        }
        for (int id : {SAVE_IDS.icon, SAVE_IDS.credits_icon, SAVE_IDS.objects_icon, SAVE_IDS.sectors_icon})
            if (Control *icon = panel_find_child(r.control, id)) image_control_fade_to_grey(icon);
    }
    if (old && list_panel) {
        Control *replacement = nullptr;
        if (header) {
            replacement = save_list_row_build(*header, SAVE_IDS);
            if (replacement) {
                // The hover colours equal the colours set below, so hovering over the new row
                // changes nothing, and it takes no clicks.
                panel_set_border_hover(replacement, 100, 100, 24, 100, 100, 24, 0);
                panel_set_background_hover(replacement, 0, 24, 0, 0, 24, 0, 0);
                colour_fade_set(panel_border_colour(replacement), 100, 100, 24);
                colour_fade_set(panel_background_colour(replacement), 0, 24, 0);
                replacement->on_click = nullptr;
            }
        } else if ((replacement = panel_create(SAVE_ROW_WIDTH, old->h, 0, 48, 0))) {
            panel_set_border(replacement, true);
            panel_set_background(replacement, true);
            colour_fade_set(panel_border_colour(replacement), 200, 200, 48);
            colour_fade_set(panel_background_colour(replacement), 0, 48, 0);
            // Said for what it is: every name taken is no failed write.
            const SaveFailureLines words = save_failure_lines(s->no_target_why != 0 ? s->no_target_why : result);
            if (Control *l = text_label_create_plain(2, 230, 30, 0, words.line))
                panel_add_child(replacement, 4, 4, 0, 1, l);
            if (Control *l = text_label_create_plain(2, 230, 30, 0, words.detail))
                panel_add_child(replacement, 4, 16, 0, 1, l);
            control_set_size(replacement, SAVE_ROW_WIDTH, old->h);
        }
        colour_fade_to(panel_background_colour(old), 0, 0, 0, 400, 0);
        colour_fade_to(panel_border_colour(old), 0, 0, 0, 400, 0);
        // The old row fades to black, then is removed after 350.
        control_remove_after(old, 350);
        if (replacement) {
            panel_add_child(list_panel, old->x, old->y, header ? 0 : SAVE_SCREEN_FAILED_ID, 0, replacement);
            control_set_enabled(replacement, false);
            // Held hidden for 700 so it shows once the old row has faded.
            control_hide_for(replacement, 700);
            const int grow = replacement->h - old->h;
            // Only the "(New file)" row sits above all the others, so only then do the rows below
            // move by the change in height: an old row 28 high replaced by one 52 high moves them
            // down 24.
            if (s->list.selected == SAVE_NEW_FILE_INDEX && grow != 0)
                for (const SaveRow &r : s->list.rows)
                    if (r.control != old) control_move_to(r.control, r.control->x, r.control->y + grow, 300);
        }
        // The rows vector keeps the replacement in the old row's place; without one the entry is
        // dropped, so rows never holds null.
        for (SaveRow &r : s->list.rows)
            if (r.control == old) r.control = replacement;
        s->list.rows.erase(std::remove_if(s->list.rows.begin(), s->list.rows.end(),
                                          [](const SaveRow &r) { return r.control == nullptr; }),
                           s->list.rows.end());
    }

    if (Control *old_status = panel_find_child(screen, SAVE_SCREEN_STATUS_ID)) control_remove(old_status);
    if (result == RES_OK) {
        if (Control *label = text_label_create_plain(6, 0, 255, 0, "Game saved")) {
            // The "Game saved" text pulses between bright and dull green, repeating and bouncing.
            colour_fade_start(text_label_colour(label), 0, 255, 0, 40, 150, 40, 7 * 255, 0,
                              COLOUR_FADE_MODE_REPEAT | COLOUR_FADE_MODE_BOUNCE);
            const int y = list_panel ? list_panel->y + list_panel->h + 14 : 0;
            panel_add_child(screen, screen->w / 2 - label->w / 2, y, SAVE_SCREEN_STATUS_ID, 1, label);
            label->layer = 2;
            control_hide_for(label, 1050);
        }
        // After SAVE_FINISH_MS the timer calls save_screen_finish, which hands over to the saved
        // callback.
        screen->on_timer = save_screen_finish;
        control_set_timer(screen, SAVE_FINISH_MS);
    } else if (Control *back = image_button_create(IMAGE_BACK, 6, "Back", save_screen_on_back, 27, screen)) {
        panel_add_child(screen, screen->w - back->w - 4, screen->h - back->h - 4, SAVE_SCREEN_BACK_ID, 0, back);
        back->layer = 2;
        control_hide_for(back, 1200);
    }

    // Whatever the result, the summary, separators and buttons fade and the list stays disabled,
    // so no second save can start.
    if (Control *summary = panel_find_child(screen, SAVE_SCREEN_SUMMARY_ID)) {
        if (entry) text_entry_close(entry);
        control_set_enabled(summary, false);
        control_fade_out(summary, 200);
    }
    if (Control *lines = panel_find_child(list_panel, SAVE_IDS.separators)) control_fade_out(lines, 200);
    if (Control *row = panel_find_child(screen, SAVE_SCREEN_BUTTONS_ID)) control_fade_out(row, 200);
    if (Control *dialog = panel_find_child(screen, SAVE_SCREEN_DIALOG_ID)) control_remove(dialog);
    save_list_set_enabled(&s->list, SAVE_IDS, false);
}

void save_screen_finish(Control *screen) {
    SaveScreenState *s = save_screen_state(screen);
    // The saved callback is optional; the screen only runs it when it is set.
    if (s && s->saved) s->saved(screen);
    control_set_hidden(screen, false);
}

void save_screen_on_back(Control *button) {
    Control *screen = save_screen_of(button);
    SaveScreenState *s = save_screen_state(screen);
    if (!s) return;
    // Takes focus from the entry before the back callback, if any, runs.
    game_set_focus_control(game_get(), nullptr);
    if (s->back) s->back(screen);
}

void save_screen_delete_confirmed(Control *button) {
    Control *screen = save_screen_of(button);
    SaveScreenState *s = save_screen_state(screen);
    // Once the row is gone no row is selected, so Save turns unavailable until another is chosen.
    if (s && save_list_delete_confirmed(&s->list, SAVE_IDS)) set_save_available(screen, false);
}
