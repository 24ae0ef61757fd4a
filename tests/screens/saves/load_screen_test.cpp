// The load screen over a real game and a save folder of the test's own: the listing, the load
// question with the pending load, deleting files (a failed removal too) and scrolling.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "game/player.h"
#include "platform/files.h"

#include "saves_test_support.h"
#include "screens/saves/load_screen.h"
#include "ui/scroll.h"

namespace saves_test {
namespace {

class LoadScreen : public SavesGame {
protected:
    int requested = 0;
    static LoadScreen *current;

    void build(uint32_t flags = 0) {
        screen = host();
        load_screen_build(screen, flags);
        LoadScreenState *s = load_screen_state(screen);
        ASSERT_NE(s, nullptr);
        current = this;
        s->load_requested = [](Control *) { ++current->requested; };
        frames(2);
    }
    LoadScreenState *state() { return load_screen_state(screen); }
    Control *list() { return panel_find_child(screen, LOAD_SCREEN_LIST_ID); }
    Control *load() { return panel_find_child(panel_find_child(screen, LOAD_SCREEN_BUTTONS_ID), LOAD_SCREEN_LOAD_ID); }
    Control *row(size_t i) { return state()->list.rows.at(i).control; }
    std::string title(size_t i) {
        return label_text(panel_find_child(panel_find_child(row(i), 100011), LOAD_ROW_TITLE_ID));
    }
    void click(Control *c) { ui_test::click_control(c); }
    // A row click, then the time a player takes to reach Load (a button just made usable ignores
    // the pointer for a moment).
    void choose(size_t i) {
        click(row(i));
        frames(12);
    }

    // A save's header strings, in file order.
    enum HeaderString { DATE, NAME, TITLE };
    static std::vector<uint8_t> file_bytes(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The save's bytes with one header string replaced by `text` under the length word `length`.
    static std::vector<uint8_t> replace(const std::vector<uint8_t> &b, int which, const std::string &text,
                                        uint32_t length) {
        auto be32 = [&b](size_t at) {
            return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
        };
        // Where the string sits: its length word's offset and its bytes with the word.
        size_t at = sizeof SAVE_MAGIC + 7 * 4;
        for (int i = 0; i < which; ++i) at += 4 + be32(at) + (i == 1 ? 3 * 4 : 0);
        const size_t n = 4 + be32(at);
        std::vector<uint8_t> out(b.begin(), b.begin() + long(at));
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(length >> shift));
        out.insert(out.end(), text.begin(), text.end());
        out.insert(out.end(), b.begin() + long(at + n), b.end());
        return out;
    }
    void write_file(const char *name, const std::vector<uint8_t> &bytes) {
        std::ofstream out(saves->file(name), std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
};
LoadScreen *LoadScreen::current = nullptr;

TEST_F(LoadScreen, ListsEverySaveNewestFirstTheAutosaveIncluded) {
    write_save("000.sav", "Oldest", 300);
    write_save("auto.sav", "Autosave", 10, 1);
    write_save("001.sav", "Middle", 100);
    { std::ofstream junk(saves->file("notes.sav")); junk << "not a save"; }   // no header: not listed
    build();
    ASSERT_EQ(state()->list.rows.size(), 3u);
    EXPECT_EQ(title(0), "Autosave");
    EXPECT_EQ(title(1), "Middle");
    EXPECT_EQ(title(2), "Oldest");
    // Each row shows its own file's figures: the player and the credits of the game saved.
    EXPECT_EQ(label_text(panel_find_child(row(1), LOAD_ROW_NAME_ID)), state()->list.headers->items[1]->player_name);
    EXPECT_EQ(label_text(panel_find_child(row(1), LOAD_ROW_CREDITS_ID)),
              std::to_string(state()->list.headers->items[1]->credits));
    EXPECT_EQ(label_text(panel_find_child(screen, LOAD_SCREEN_PROMPT_ID)), "Select file to load");
    EXPECT_TRUE(image_control_is_highlighted(load()));   // nothing chosen yet
}

TEST_F(LoadScreen, AnEmptyFolderSaysSoWithNoPromptAndNoLoad) {
    build();
    EXPECT_TRUE(state()->list.rows.empty());
    EXPECT_EQ(label_text(panel_find_child(list(), LOAD_SCREEN_EMPTY_ID)), "(No save files found)");
    EXPECT_EQ(panel_find_child(screen, LOAD_SCREEN_PROMPT_ID), nullptr);
    EXPECT_TRUE(image_control_is_highlighted(load()));
    EXPECT_EQ(panel_find_child(screen, LOAD_SCREEN_BAR_ID), nullptr);
    // The wheel over a list that cannot scroll leaves it at the top.
    ui_test::wheel(3);
    save_list_on_wheel(list());
    EXPECT_EQ(state()->list.scroll_offset, 0);
    EXPECT_EQ(panel_of(list())->scroll_y, 0);
}

TEST_F(LoadScreen, WithoutASaveFolderTheScreenKeepsTheEmptyListItWasGiven) {
    struct stat st;
    ASSERT_NE(::stat(saves->folder().c_str(), &st), 0) << "no folder";
    build();
    ASSERT_NE(state()->list.headers, nullptr) << "the listing's list is the screen's to free";
    EXPECT_EQ(list_count(state()->list.headers), 0);
    EXPECT_EQ(label_text(panel_find_child(list(), LOAD_SCREEN_EMPTY_ID)), "(No save files found)");
}

// A save of the game's own names whose header does not read still holds its number: it is shown
// as a damaged row that can be deleted but not loaded.
TEST_F(LoadScreen, ADamagedSaveIsADamagedRowThatCanBeDeletedButNotLoaded) {
    write_save("000.sav", "Good", 200);
    { std::ofstream junk(saves->file("001.sav")); junk << "not a save"; }
    { std::ofstream junk(saves->file("prefs.dat")); junk << "not a save either"; }
    build();
    ASSERT_EQ(state()->list.rows.size(), 2u);
    EXPECT_EQ(title(0), "Good");
    EXPECT_EQ(title(1), "001.sav");
    EXPECT_EQ(label_text(panel_find_child(row(1), LOAD_ROW_TIME_ID)), "Damaged save file");
    EXPECT_EQ(panel_find_child(row(1), LOAD_ROW_NAME_ID), nullptr);

    choose(1);
    EXPECT_TRUE(image_control_is_highlighted(load())) << "a damaged save cannot be loaded";
    load_screen_load_confirmed(load());   // even a stray call records no load
    EXPECT_FALSE(game->flags & GAME_FLAG_LOAD_PENDING);
    EXPECT_EQ(requested, 0);
    choose(0);
    EXPECT_FALSE(image_control_is_highlighted(load()));
    choose(1);
    Control *del = panel_find_child(row(1), LOAD_ROW_DELETE_ID);
    ASSERT_NE(del, nullptr);
    click(del);
    frames(10);
    click(dialog_button(LOAD_SCREEN_DIALOG_ID, DIALOG_YES_ID));
    EXPECT_FALSE(exists(saves->file("001.sav")));
    EXPECT_TRUE(exists(saves->file("prefs.dat")));
    EXPECT_EQ(state()->list.rows.size(), 1u);
}

// A save past the largest the game reads: its row and the Load button say it is too large.
TEST_F(LoadScreen, ASaveTooLargeToReadIsARowThatSaysSo) {
    ASSERT_EQ(::truncate(write_save("000.sav", "Big", 200).c_str(), off_t(SAVE_FILE_MAX) + 1), 0);   // sparse
    build();
    EXPECT_EQ(label_text(panel_find_child(row(0), LOAD_ROW_TIME_ID)), "Save file too large");
    choose(0);
    EXPECT_STREQ(image_of(load())->tooltip_text, "Save file too large");
}

// Saves whose header strings are longer than the game writes them (a name, title or date of two
// million bytes; one a byte past what the file reader ever took), made from a good save's bytes:
// each is a damaged row, and what the list holds of them is their file names. A name holding control
// bytes is listed with a blank for each.
TEST_F(LoadScreen, SavesWithHeaderStringsTheGameNeverWritesAreDamagedRowsHoldingNoneOfThem) {
    const std::vector<uint8_t> g = file_bytes(write_save("000.sav", "Good", 200));
    std::string noise(2000000, '\0');
    const char pool[] = {0, 7, 10, 13, 27, char(0x80), char(0xc3), char(0xa9), char(0xff), char(0xe5), char(0x90)};
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = pool[(i * 7919u) % sizeof pool];
    const std::string hostile_name = "Zo\xc3\xab \xc3\x85ngstr\xc3\xb6m\n\t\x1b[31m";
    const std::string past_limit(size_t(FILE_STRING_MAX) + 1, 'W');
    const std::vector<std::pair<const char *, std::vector<uint8_t>>> files = {
        {"020.sav", replace(g, NAME, std::string(2000000, 'W'), 2000000)},
        {"021.sav", replace(g, TITLE, noise, uint32_t(noise.size()))},
        {"022.sav", replace(replace(g, NAME, hostile_name, uint32_t(hostile_name.size())), TITLE,
                            std::string(300, 'M'), 300)},
        {"023.sav", replace(g, NAME, past_limit, uint32_t(past_limit.size()))},
        {"024.sav", replace(g, DATE, std::string(2000000, '9'), 2000000)},
    };
    for (const auto &[name, bytes] : files) write_file(name, bytes);
    build();
    ASSERT_EQ(state()->list.rows.size(), 6u);
    std::set<std::string> damaged, listed;
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(title(i));
        const bool is_damaged = label_text(panel_find_child(row(i), LOAD_ROW_TIME_ID)) == "Damaged save file";
        (is_damaged ? damaged : listed).insert(title(i));   // a damaged one by its file name
        EXPECT_EQ(panel_find_child(row(i), LOAD_ROW_NAME_ID) == nullptr, is_damaged);
    }
    EXPECT_EQ(damaged, (std::set<std::string>{"020.sav", "021.sav", "023.sav", "024.sav"}));
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed.count("Good"), 1u);
    size_t held = 0, good_held = 0, hostile_held = 0;
    for (int32_t i = 0; i < list_count(state()->list.headers); ++i) {
        const SaveHeader *h = list_get(state()->list.headers, i);
        const size_t strings = h->title.size() + h->player_name.size() + h->date_text.size();
        if (!h->damaged && h->title == "Good") good_held = strings;
        if (!h->damaged && h->title != "Good") {
            EXPECT_EQ(h->player_name, "Zo\xc3\xab \xc3\x85ngstr\xc3\xb6m   [31m");
            EXPECT_EQ(h->title, std::string(300, 'M'));
            hostile_held = strings;
        }
        held += strings;
        EXPECT_LE(h->title.size(), SAVE_TITLE_MAX);
        EXPECT_LE(h->player_name.size(), SAVE_NAME_MAX);
        EXPECT_LE(h->date_text.size(), SAVE_DATE_TEXT_MAX);
    }
    ASSERT_GT(good_held, 0u);
    EXPECT_EQ(held, good_held + hostile_held + 4 * std::string("020.sav").size())
        << "the list holds the two listed saves' strings and four file names";
}

// A row's boxes: each label and picture of the row, the title's in the row's frame.
struct Box {
    int id, x, y, w, h;
    std::string text;
};
std::vector<Box> row_boxes(Control *row) {
    std::vector<Box> boxes;
    for (Control *c : panel_of(row)->children.items) {
        if (!c) break;
        if (c->flags & CTRL_REMOVED) continue;
        if (const Panel *sub = panel_of(c)) {   // the title's panel
            for (Control *t : sub->children.items)
                if (t && !(t->flags & CTRL_REMOVED)) boxes.push_back({t->id, c->x + t->x, c->y + t->y, t->w, t->h, label_text(t)});
            continue;
        }
        boxes.push_back({c->id, c->x, c->y, c->w, c->h, label_text(c)});
    }
    return boxes;
}

// Every box inside the row, and no two boxes over each other.
::testing::AssertionResult apart_and_inside(Control *row) {
    const std::vector<Box> boxes = row_boxes(row);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box &a = boxes[i];
        if (a.x < 0 || a.y < 0 || a.x + a.w > row->w || a.y + a.h > row->h)
            return ::testing::AssertionFailure() << "#" << a.id << " \"" << a.text << "\" at " << a.x << "," << a.y << " "
                                                 << a.w << "x" << a.h << " leaves the row of " << row->w << "x" << row->h;
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &b = boxes[j];
            if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
                return ::testing::AssertionFailure() << "#" << a.id << " \"" << a.text << "\" (" << a.x << ".." << a.x + a.w
                                                     << ") is over #" << b.id << " \"" << b.text << "\" (" << b.x << ".."
                                                     << b.x + b.w << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Header strings at the longest the reader takes (a 511-byte title, a 63-byte date, a name of 511
// bytes, which is cut to a name's bound) each
// keep to their place on the row, cut with "..." where they do not fit, plain and selected alike;
// what fits is shown whole. Review pictures: screens/saves/load_list_long_strings*.png.
TEST_F(LoadScreen, HeaderStringsAtTheirLimitsAreEachCutToTheirPlaceOnTheRow) {
    const std::vector<uint8_t> g = file_bytes(write_save("000.sav", "Short and whole", 200));
    const std::string long_name(SAVE_NAME_MAX, 'W'), long_title(SAVE_TITLE_MAX, 'W'), long_date(SAVE_DATE_TEXT_MAX, '9');
    write_file("001.sav", replace(replace(replace(g, DATE, long_date, uint32_t(long_date.size())), NAME, long_name,
                                          uint32_t(long_name.size())),
                                  TITLE, long_title, uint32_t(long_title.size())));
    build();
    ASSERT_EQ(state()->list.rows.size(), 2u);
    ASSERT_FALSE(state()->list.headers->items[0]->damaged) << "a save at the limits reads";
    EXPECT_EQ(state()->list.headers->items[0]->player_name, long_name.substr(0, PLAYER_NAME_MAX_BYTES))
        << "a name a save of an earlier version held past a name's bound is cut where it is read";
    const auto text_of = [&](size_t i, int id) { return label_text(panel_find_child(row(i), id)); };
    const auto cut_of = [](const std::string &shown, const std::string &full) {
        return shown.size() > 3 && shown.size() < full.size() && shown.substr(shown.size() - 3) == "..." &&
               full.compare(0, shown.size() - 3, shown, 0, shown.size() - 3) == 0;
    };

    EXPECT_TRUE(cut_of(title(0), long_title)) << title(0);
    EXPECT_TRUE(cut_of(text_of(0, LOAD_ROW_NAME_ID), long_name)) << text_of(0, LOAD_ROW_NAME_ID);
    EXPECT_TRUE(cut_of(text_of(0, LOAD_ROW_DATE_ID), long_date)) << text_of(0, LOAD_ROW_DATE_ID);
    EXPECT_TRUE(apart_and_inside(row(0)));
    Control *title_panel = panel_find_child(row(0), 100011);
    Control *title_label = panel_find_child(title_panel, LOAD_ROW_TITLE_ID);
    EXPECT_LE(title_label->x + title_label->w, title_panel->w);
    // The short save shows all of its own.
    const SaveHeader *whole = state()->list.headers->items[1];
    EXPECT_EQ(title(1), "Short and whole");
    EXPECT_EQ(text_of(1, LOAD_ROW_NAME_ID), whole->player_name);
    EXPECT_EQ(text_of(1, LOAD_ROW_DATE_ID), whole->date_text);
    EXPECT_TRUE(apart_and_inside(row(1)));
    frames(10);
    save_screen_png("saves/load_list_long_strings.png");

    // Selected, the title takes the larger font and stops short of the delete button; the other
    // row goes back to its plain cut.
    choose(0);
    ASSERT_NE(panel_find_child(row(0), LOAD_ROW_DELETE_ID), nullptr);
    EXPECT_TRUE(cut_of(title(0), long_title)) << title(0);
    EXPECT_TRUE(apart_and_inside(row(0)));
    save_screen_png("saves/load_list_long_strings_selected.png");
    choose(1);
    EXPECT_TRUE(cut_of(title(0), long_title)) << title(0);
    EXPECT_TRUE(apart_and_inside(row(0)));
    EXPECT_EQ(title(1), "Short and whole");
    EXPECT_TRUE(apart_and_inside(row(1)));
}

TEST_F(LoadScreen, YesLoadRecordsThePendingLoadOfTheChosenRowAndCallsTheOwner) {
    write_save("000.sav", "First", 200);
    const std::string second = write_save("001.sav", "Second", 100);
    build(LOAD_SCREEN_RUNNING);
    game->flags &= ~GAME_FLAG_LOAD_PENDING;
    choose(0);
    EXPECT_FALSE(image_control_is_highlighted(load()));
    EXPECT_NE(panel_find_child(row(0), LOAD_ROW_DELETE_ID), nullptr);
    EXPECT_EQ(panel_find_child(row(1), LOAD_ROW_DELETE_ID), nullptr);

    click(load());
    Control *dialog = panel_find_child(screen, LOAD_SCREEN_DIALOG_ID);
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(texts_of(dialog).find("Load this file? You will lose any unsaved progress."), std::string::npos);
    frames(15);   // the question slides into place
    // "No, cancel" leaves nothing pending and the list usable.
    click(dialog_button(LOAD_SCREEN_DIALOG_ID, DIALOG_NO_ID));
    EXPECT_FALSE(game->flags & GAME_FLAG_LOAD_PENDING);
    EXPECT_TRUE(control_is_enabled(list()));
    frames(10);

    click(load());
    frames(15);
    click(dialog_button(LOAD_SCREEN_DIALOG_ID, DIALOG_YES_ID));
    EXPECT_TRUE(game->flags & GAME_FLAG_LOAD_PENDING);
    EXPECT_EQ(game->load_file_name, second);
    EXPECT_EQ(requested, 1);
    EXPECT_EQ(label_text(panel_find_child(screen, LOAD_SCREEN_PROMPT_ID)), "Loading game");
    EXPECT_FALSE(control_is_enabled(row(1)));
    game->flags &= ~GAME_FLAG_LOAD_PENDING;

    // The owner's failed load turns the screen into its error view with an OK.
    load_screen_show_error(screen);
    EXPECT_EQ(label_text(panel_find_child(screen, LOAD_SCREEN_PROMPT_ID)), "Error loading game");
    EXPECT_NE(panel_find_child(screen, LOAD_SCREEN_OK_ID), nullptr);
}

// While the chosen save loads, the other rows grey out whole: words and pictures; the chosen row
// keeps its pictures.
TEST_F(LoadScreen, WhileLoadingTheOtherRowsGreyTheirWordsAndPictures) {
    write_save("000.sav", "First", 200);
    write_save("001.sav", "Second", 100);
    build();
    choose(0);
    click(load());
    frames(15);
    click(dialog_button(LOAD_SCREEN_DIALOG_ID, DIALOG_YES_ID));
    game->flags &= ~GAME_FLAG_LOAD_PENDING;
    frames(1600 / 20);
    for (int id : {LOAD_ROW_ICON_ID, 100015, 100013, 100014}) {
        Control *other = panel_find_child(row(1), id), *chosen = panel_find_child(row(0), id);
        ASSERT_NE(other, nullptr) << id;
        ASSERT_NE(chosen, nullptr) << id;
        EXPECT_EQ(image_of(other)->grey, 100) << "picture " << id << " of the other row";
        EXPECT_EQ(image_of(chosen)->grey, 0) << "picture " << id << " of the chosen row";
    }
    EXPECT_EQ(text_label_colour(panel_find_child(row(1), LOAD_ROW_DATE_ID))->g, 60);
}

TEST_F(LoadScreen, OnTheTitleTheQuestionDoesNotSpeakOfUnsavedProgress) {
    write_save("000.sav", "First", 100);
    build();
    choose(0);
    click(load());
    ASSERT_NE(panel_find_child(screen, LOAD_SCREEN_DIALOG_ID), nullptr);
    const std::string question = texts_of(panel_find_child(screen, LOAD_SCREEN_DIALOG_ID));
    EXPECT_NE(question.find("Load this file?"), std::string::npos);
    EXPECT_EQ(question.find("unsaved"), std::string::npos);
}

TEST_F(LoadScreen, DeletingRemovesTheFileAndTheRowUntilTheLastBringsBackTheEmptyText) {
    const std::string a = write_save("000.sav", "A", 200);
    const std::string b = write_save("001.sav", "B", 100);
    build();
    click(row(1));   // "A"
    click(panel_find_child(row(1), LOAD_ROW_DELETE_ID));
    ASSERT_NE(panel_find_child(screen, LOAD_SCREEN_DIALOG_ID), nullptr);
    EXPECT_FALSE(control_is_enabled(row(1)));
    frames(10);
    // "No, keep" keeps the file and gives the row back.
    click(dialog_button(LOAD_SCREEN_DIALOG_ID, DIALOG_NO_ID));
    EXPECT_TRUE(exists(a));
    EXPECT_TRUE(control_is_enabled(row(1)));
    frames(10);

    click(panel_find_child(row(1), LOAD_ROW_DELETE_ID));
    frames(10);
    click(dialog_button(LOAD_SCREEN_DIALOG_ID, DIALOG_YES_ID));
    EXPECT_FALSE(exists(a));
    EXPECT_TRUE(exists(b));
    ASSERT_EQ(state()->list.rows.size(), 1u);
    EXPECT_EQ(title(0), "B");
    EXPECT_TRUE(image_control_is_highlighted(load()));   // Load waits for another choice
    frames(10);

    click(row(0));
    click(panel_find_child(row(0), LOAD_ROW_DELETE_ID));
    frames(10);
    click(dialog_button(LOAD_SCREEN_DIALOG_ID, DIALOG_YES_ID));
    EXPECT_FALSE(exists(b));
    EXPECT_TRUE(state()->list.rows.empty());
    EXPECT_EQ(label_text(panel_find_child(list(), LOAD_SCREEN_EMPTY_ID)), "(No save files found)");
}

TEST_F(LoadScreen, AFileThatCannotBeRemovedKeepsItsRowSelectedAndSaysSo) {
    const std::string a = write_save("000.sav", "Stays", 100);
    build();
    // Between the listing and the answer the name came to stand for a folder that holds a file.
    ASSERT_EQ(::unlink(a.c_str()), 0);
    ASSERT_EQ(::mkdir(a.c_str(), 0755), 0);
    { std::ofstream inside(a + "/keep"); inside << "x"; }
    click(row(0));
    click(panel_find_child(row(0), LOAD_ROW_DELETE_ID));
    frames(10);
    click(dialog_button(LOAD_SCREEN_DIALOG_ID, DIALOG_YES_ID));
    ASSERT_EQ(state()->list.rows.size(), 1u);
    EXPECT_TRUE(control_is_enabled(row(0)));
    EXPECT_EQ(state()->list.selected, 0);
    EXPECT_FALSE(image_control_is_highlighted(load()));
    Control *prompt = panel_find_child(screen, LOAD_SCREEN_PROMPT_ID);
    EXPECT_EQ(label_text(prompt), "Failed to delete file");
    EXPECT_GT(text_label_colour(prompt)->r, text_label_colour(prompt)->g);   // in the error colours
    ::unlink((a + "/keep").c_str());
    ::rmdir(a.c_str());
}

TEST_F(LoadScreen, ATallListScrollsByTheWheelAndBringsAChosenRowIntoView) {
    for (int i = 0; i < 8; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%.3i.sav", i);
        write_save(name, name, 100 - i);
    }
    build();
    ASSERT_EQ(list()->h, SAVE_LIST_MAX_HEIGHT);
    Control *bar = panel_find_child(screen, LOAD_SCREEN_BAR_ID);
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(state()->list.scroll_range, 0);
    ui_test::wheel(1);
    save_list_on_wheel(list());
    int pos = 0, max = 0;
    scroll_bar_get(bar, &pos, &max);
    EXPECT_EQ(pos, std::min(24, max));
    EXPECT_GT(state()->list.scroll_offset, 0);
    EXPECT_LE(state()->list.scroll_offset, state()->list.scroll_range);

    // Choosing the last row scrolls to it: its bottom lies inside the list.
    load_screen_select_row(row(7));
    EXPECT_EQ(state()->list.scroll_offset, state()->list.scroll_range);
    EXPECT_TRUE(save_list_row_visible(&state()->list, load_screen_ids(), row(7)));
    // The up arrow steps back to the row before the first whole one; enough of them reach the top.
    for (int i = 0; i < 10; ++i) save_list_on_bar_up(bar);
    EXPECT_EQ(state()->list.scroll_offset, 0);
    save_list_on_bar_down(bar);
    EXPECT_GT(state()->list.scroll_offset, 0);

    // The wheel over the bar itself scrolls as it does over the list.
    save_list_on_bar_up(bar);
    for (int i = 0; i < 10; ++i) save_list_on_bar_up(bar);
    ASSERT_EQ(state()->list.scroll_offset, 0);
    ui_test::wheel(2);
    save_list_on_bar_changed(bar);
    scroll_bar_get(bar, &pos, &max);
    EXPECT_EQ(pos, std::min(48, max));
    EXPECT_GT(state()->list.scroll_offset, 0);
    ui_test::wheel(0);
}

}  // namespace
}  // namespace saves_test
