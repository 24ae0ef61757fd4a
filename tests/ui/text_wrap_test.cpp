// Long texts in the toolkit, with the game's own fonts. Wrapping to a width: every line fits, a word
// longer than the line is broken where it stops fitting, breaks at blanks and newlines stay as they
// were, and a long text without a blank wraps into as many full lines as it needs. A text block of
// a text far taller than the screen holds the lines a screen can show, and a label of a text far
// wider than the screen draws what the screen shows and queues no more.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ui/panel.h"
#include "ui/text_block.h"
#include "ui/text_label.h"
#include "ui_test_support.h"

namespace {

using namespace ui_test;

constexpr int WRAP_FONT = 2;   // the news texts' font

class TextWrap : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_GT(ui_line_height(WRAP_FONT), 0) << "the generated store's fonts are needed";
    }
    static int width_of(const std::string &s) { return ui_text_width(WRAP_FONT, s.c_str()); }
    static std::string without_blanks(const std::string &s) {
        std::string out;
        for (char c : s)
            if (c != ' ') out += c;
        return out;
    }
};

TEST_F(TextWrap, WordLongerThanTheLineIsBrokenWhereItStopsFitting) {
    const int width = width_of("WWWWWWWWWW");
    const std::string word(47, 'W');
    const std::vector<std::string> lines = ui_wrap_text(("ab " + word).c_str(), WRAP_FONT, width);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "ab") << "the long word starts a line of its own, as any word that does not fit";
    std::string rebuilt;
    for (size_t k = 1; k < lines.size(); ++k) {
        EXPECT_LE(width_of(lines[k]), width) << "line " << k << ": " << lines[k];
        rebuilt += lines[k];
        // A piece broken off the word is full: its next character would not have fitted.
        if (k + 1 < lines.size()) {
            EXPECT_GT(width_of(lines[k] + "W"), width) << "line " << k << " is not full";
        }
    }
    EXPECT_EQ(rebuilt, word) << "the word's pieces, in order, with nothing lost or doubled";
    // What follows the word's last piece shares its line when it fits there.
    const std::vector<std::string> tail = ui_wrap_text((word + " a").c_str(), WRAP_FONT, width);
    EXPECT_EQ(tail.back(), std::string(47 % tail.front().size(), 'W') + " a");
}

TEST_F(TextWrap, LongUnbrokenTextWrapsIntoFullLines) {
    // Twenty thousand letters at thirty-seven a line: the wrap of the whole text in one pass.
    const std::string text(20000, 'W');
    const std::vector<std::string> lines = ui_wrap_text(text.c_str(), WRAP_FONT, width_of(std::string(37, 'W')));
    ASSERT_EQ(lines.size(), (20000u + 36u) / 37u);
    for (size_t k = 0; k + 1 < lines.size(); ++k) ASSERT_EQ(lines[k].size(), 37u) << "line " << k;
    EXPECT_EQ(lines.back().size(), 20000u % 37u);
}

TEST_F(TextWrap, BreaksAtBlanksAndNewlinesAsBefore) {
    const int width = width_of("one two three");
    EXPECT_EQ(ui_wrap_text("one two three four five six", WRAP_FONT, width),
              (std::vector<std::string>{"one two three", "four five six"}));
    // The blank at a break goes; others stay, a leading blank of a broken line too.
    EXPECT_EQ(ui_wrap_text("one two three  four", WRAP_FONT, width),
              (std::vector<std::string>{"one two three", " four"}));
    EXPECT_EQ(ui_wrap_text("one\ntwo\r\nthree four five", WRAP_FONT, width),
              (std::vector<std::string>{"one", "two", "", "three four", "five"}));
    EXPECT_EQ(ui_wrap_text("one two\n", WRAP_FONT, width), (std::vector<std::string>{"one two"}));
    EXPECT_TRUE(ui_wrap_text("", WRAP_FONT, width).empty());
    EXPECT_TRUE(ui_wrap_text(nullptr, WRAP_FONT, width).empty());
    // A line as narrow as one letter still takes one, so the text goes on.
    EXPECT_EQ(ui_wrap_text("WWW", WRAP_FONT, 1), (std::vector<std::string>{"W", "W", "W"}));
}

TEST_F(TextWrap, MixedWordsAllFitAndNothingIsLost) {
    const uint32_t seed = 7919;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> length(1, 31), letter(0, 25);   // some words longer than the line
    std::string text;
    for (int w = 0; w < 400; ++w) {
        const int len = length(rng);
        for (int k = 0; k < len; ++k) text += char('a' + letter(rng));
        text += ' ';
    }
    const int width = width_of("abcdefghijklmnopqrst");
    const std::vector<std::string> lines = ui_wrap_text(text.c_str(), WRAP_FONT, width);
    std::string rebuilt;
    for (size_t k = 0; k < lines.size(); ++k) {
        EXPECT_LE(width_of(lines[k]), width) << "seed " << seed << " line " << k << ": " << lines[k];
        rebuilt += lines[k];
    }
    EXPECT_EQ(without_blanks(rebuilt), without_blanks(text)) << "seed " << seed;
}

TEST_F(TextWrap, TextBlockOfALongWordStaysInsideItsWidth) {
    // The panel a news text is shown in: no label sticks out of the width it was given.
    const int width = 240;
    Control *panel = control_addref(ui_tile_create(std::string(3000, 'W').c_str(), WRAP_FONT, width, 0, 200, 200, 200, 0));
    ASSERT_NE(panel, nullptr);
    size_t labels = 0;
    for (Control *c : panel_of(panel)->children.items)
        if (text_label_of(c)) {
            ++labels;
            EXPECT_LE(c->x + c->w, width);
        }
    EXPECT_GT(labels, 1u);
    EXPECT_LE(panel->w, width);
    control_release(panel);
}

TEST_F(TextWrap, TextBlockFarTallerThanTheScreenHoldsWhatAScreenShows) {
    // A hundred thousand letters at the news panel's width: thousands of lines, of which a screen
    // shows some thirty; each line built would be a label updated and drawn every frame.
    const std::string text(100000, 'W');
    Control *panel = control_addref(ui_tile_create(text.c_str(), WRAP_FONT, 340, 0, 200, 200, 200, 0));
    ASSERT_NE(panel, nullptr);
    const int step = ui_line_height(WRAP_FONT) + 6;
    std::vector<const Control *> labels;
    for (Control *c : panel_of(panel)->children.items)
        if (text_label_of(c)) labels.push_back(c);
    ASSERT_FALSE(labels.empty());
    EXPECT_LE(labels.size(), size_t(ui_screen_height() / step + 1));
    EXPECT_LT(labels.back()->y, ui_screen_height()) << "the last line built begins on the screen";
    EXPECT_GE(labels.back()->y + step, ui_screen_height()) << "and the screen holds no room for one more";
    EXPECT_LE(panel->h, ui_screen_height() + step);
    const std::vector<std::string> lines = ui_wrap_text(text.c_str(), WRAP_FONT, 340);
    for (size_t k = 0; k < labels.size(); ++k) EXPECT_EQ(text_label_of(labels[k])->text, lines[k]) << "line " << k;
    control_release(panel);
}

class LongLabel : public UiScreenTest {
protected:
    void paint_backdrop() override { ui_fill_rect(graphics, 0, 0, GFX_WIDTH, GFX_HEIGHT, 0, 0, 40); }
    // The label alone on the backdrop, drawn and replayed; the bytes its frame queued.
    size_t draw_label(const std::string &text, int x, int y) {
        Control *label = control_addref(text_label_create_plain(WRAP_FONT, 250, 250, 250, text.c_str()));
        control_set_position(label, x, y);
        gfx_queue_lock(graphics);
        gfx_queue_clear(graphics);
        ui_lock_screen(graphics);
        paint_backdrop();
        control_draw(label, graphics, 0, 0);
        ui_unlock_screen(graphics);
        const size_t queued = size_t(graphics->queue.length);
        gfx_queue_unlock(graphics);
        EXPECT_EQ(gfx_replay_frame(graphics, screen), RES_OK);
        control_release(label);
        return queued;
    }
    std::vector<uint8_t> pixels() const {
        const uint8_t *p = static_cast<const uint8_t *>(screen->pixels);
        return std::vector<uint8_t>(p, p + size_t(screen->pitch) * size_t(screen->h));
    }
};

TEST_F(LongLabel, TextFarWiderThanTheScreenDrawsWhatTheScreenShowsAndQueuesNoMore) {
    // Enough letters to pass the screen's right edge from x = 40, and 200,000 of them: the screen
    // must look the same, and the long one must cost no more than the short one.
    const size_t past_edge = size_t(GFX_WIDTH / std::max(ui_text_width(WRAP_FONT, "W"), 1)) + 4;
    const size_t short_bytes = draw_label(std::string(past_edge, 'W'), 40, 300);
    const std::vector<uint8_t> short_screen = pixels();
    const size_t long_bytes = draw_label(std::string(200000, 'W'), 40, 300);
    const std::vector<uint8_t> long_screen = pixels();
    size_t differ = 0;
    for (size_t i = 0; i < long_screen.size(); ++i) differ += long_screen[i] != short_screen[i];
    EXPECT_EQ(differ, 0u) << "bytes of the screen a 200,000-letter label draws otherwise than a screenful";
    EXPECT_LE(long_bytes, short_bytes + short_bytes / 2) << "bytes queued for one frame of the label";
}

}  // namespace
