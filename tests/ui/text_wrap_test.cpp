// Wrapping a text to a width with the game's own fonts: every line fits, a word longer than the line
// is broken where it stops fitting, breaks at blanks and newlines stay as they were, and a long text
// without a blank wraps into as many full lines as it needs.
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

constexpr int FONT = 2;   // the news texts' font

class TextWrap : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_GT(ui_line_height(FONT), 0) << "the generated store's fonts are needed";
    }
    static int width_of(const std::string &s) { return ui_text_width(FONT, s.c_str()); }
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
    const std::vector<std::string> lines = ui_wrap_text(("ab " + word).c_str(), FONT, width);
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
    const std::vector<std::string> tail = ui_wrap_text((word + " a").c_str(), FONT, width);
    EXPECT_EQ(tail.back(), std::string(47 % tail.front().size(), 'W') + " a");
}

TEST_F(TextWrap, LongUnbrokenTextWrapsIntoFullLines) {
    // Twenty thousand letters at thirty-seven a line: the wrap of the whole text in one pass.
    const std::string text(20000, 'W');
    const std::vector<std::string> lines = ui_wrap_text(text.c_str(), FONT, width_of(std::string(37, 'W')));
    ASSERT_EQ(lines.size(), (20000u + 36u) / 37u);
    for (size_t k = 0; k + 1 < lines.size(); ++k) ASSERT_EQ(lines[k].size(), 37u) << "line " << k;
    EXPECT_EQ(lines.back().size(), 20000u % 37u);
}

TEST_F(TextWrap, BreaksAtBlanksAndNewlinesAsBefore) {
    const int width = width_of("one two three");
    EXPECT_EQ(ui_wrap_text("one two three four five six", FONT, width),
              (std::vector<std::string>{"one two three", "four five six"}));
    // The blank at a break goes; others stay, a leading blank of a broken line too.
    EXPECT_EQ(ui_wrap_text("one two three  four", FONT, width),
              (std::vector<std::string>{"one two three", " four"}));
    EXPECT_EQ(ui_wrap_text("one\ntwo\r\nthree four five", FONT, width),
              (std::vector<std::string>{"one", "two", "", "three four", "five"}));
    EXPECT_EQ(ui_wrap_text("one two\n", FONT, width), (std::vector<std::string>{"one two"}));
    EXPECT_TRUE(ui_wrap_text("", FONT, width).empty());
    EXPECT_TRUE(ui_wrap_text(nullptr, FONT, width).empty());
    // A line as narrow as one letter still takes one, so the text goes on.
    EXPECT_EQ(ui_wrap_text("WWW", FONT, 1), (std::vector<std::string>{"W", "W", "W"}));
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
    const std::vector<std::string> lines = ui_wrap_text(text.c_str(), FONT, width);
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
    Control *panel = control_addref(ui_tile_create(std::string(3000, 'W').c_str(), FONT, width, 0, 200, 200, 200, 0));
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

}  // namespace
