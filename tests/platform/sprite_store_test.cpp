// Sprites read from the data store: single pictures, numbered sets and their sizes.
#include "platform/draw_fixture.h"
#include "platform/scratch_store.h"
#include "support/fixture_store.h"

namespace {

// The fixture fills a scratch store with PNG entries drawn from art strings, plus one grey
// picture, and opens it; each test then reads through the sprite functions. Single loads accept
// either path separator and return a sprite with a count of zero, which is freed with sprite_free.
// Numbered sets read 000, 001 and on until an entry is missing, refused or damaged, and hand back
// sprites each held once, given back with sprite_array_release. Damaged pictures are logged once
// and stay missing.
class SpriteStore : public ::testing::Test {
protected:
    void SetUp() override {
        // The loader refuses this grey colour type, so grey.png and the second picture of
        // frames_bad are refused entries.
        const std::vector<uint8_t> grey = png_encode(2, 2, std::vector<uint8_t>(4, 9), 1, PNG_COLOR_TYPE_GRAY);
        store.add("anim/000.png", png_from_art({"#..", "###"}));
        store.add("anim/002.png", png_from_art({"#"}));   // after a gap: never reached
        store.add("frames/000.png", png_from_art({"##", "#."}));
        store.add("frames/001.png", png_from_art({"###", "###", "..#"}));
        store.add("frames/002.png", png_from_art({"#"}));
        store.add("grey.png", grey);
        // A good picture followed by the grey one, so this set ends after one sprite.
        store.add("frames_bad/000.png", png_from_art({"##"}));
        store.add("frames_bad/001.png", grey);
        ASSERT_TRUE(store.open());
    }
    ScratchStore store;
};

TEST_F(SpriteStore, LoadsAPictureByItsPathWithEitherSeparator) {
    Sprite *a = sprite_load_png("frames/001.png");
    Sprite *b = sprite_load_png("frames\\001.png");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->width, 3);
    // A single load leaves the sprite unheld, which is why it is freed rather than released.
    EXPECT_EQ(a->refcount, 0);
    EXPECT_EQ(b->mask, a->mask);
    sprite_free(a);
    sprite_free(b);
    // A missing entry and a refused colour type both give null.
    EXPECT_EQ(sprite_load_png("frames/009.png"), nullptr);
    EXPECT_EQ(sprite_load_png("grey.png"), nullptr);
}

TEST_F(SpriteStore, CheckReportsSizeRefusalAndMissingEntries) {
    int w = 0, h = 0;
    EXPECT_EQ(sprite_check_png("frames/001.png", &w, &h), RES_OK);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(sprite_check_png("grey.png", &w, &h), RES_UNSUPPORTED);
    EXPECT_EQ(sprite_check_png("none.png", &w, &h), RES_NO_STORE_ENTRY);
}

TEST_F(SpriteStore, NumberedSetStopsAtTheFirstGapOrRefusedPicture) {
    // Starting at -1 shows that the call writes the count.
    int count = -1;
    Sprite **set = sprite_load_numbered("anim", &count);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(set[0]->width, 3);
    // Set members are held once each, and that is what sprite_array_release gives back.
    EXPECT_EQ(set[0]->refcount, 1);
    sprite_array_release(set, count);
    set = sprite_load_numbered("frames_bad", &count);
    EXPECT_EQ(count, 1);
    sprite_array_release(set, count);
    // With no entry 000 there is no array, and the count is set to zero.
    EXPECT_EQ(sprite_load_numbered("none", &count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(SpriteStore, MaskOnlySetsKeepSizeAndMaskAlone) {
    int count = 0;
    Sprite **set = sprite_load_numbered_masks("frames", &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(set[1]->width, 3);
    EXPECT_EQ(set[1]->height, 3);
    // The mask still answers per point: for the rows "###", "###", "..#", point (2,2) is set and
    // (0,2) is not.
    EXPECT_EQ(set[1]->surface, nullptr);
    EXPECT_TRUE(set[1]->pixels.empty());
    EXPECT_TRUE(set[1]->spans.empty());
    EXPECT_EQ(mask_test(set[1], 2, 2), 1);
    EXPECT_EQ(mask_test(set[1], 0, 2), 0);
    EXPECT_EQ(set[1]->refcount, 1);
    sprite_array_release(set, count);
}

TEST_F(SpriteStore, NumberedSizesWithoutDecoding) {
    int count = 0;
    // The 99 shows that the call replaces the vector's contents instead of appending to them.
    std::vector<int> widths = {99}, heights;
    EXPECT_EQ(sprite_read_numbered_sizes("frames", &count, &widths, &heights), RES_OK);
    EXPECT_EQ(count, 3);
    // Widths are row lengths and heights are row counts: "##","#." is 2 by 2, the three rows of
    // three are 3 by 3, and "#" is 1 by 1.
    EXPECT_EQ(widths, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(heights, (std::vector<int>{2, 3, 1}));
}

// A picture whose bytes are damaged is named in the log the first time it is asked for, and stays
// missing for every later caller (a panel opened again, a set loaded again) without another line.
TEST_F(SpriteStore, ADamagedPictureIsNamedOnceAndStaysMissingForEveryLaterCaller) {
    const std::vector<uint8_t> good = png_from_art({"##", "#."});
    std::vector<uint8_t> bad_head = good;
    bad_head[16 + 3] ^= 0x01;   // the width in the header chunk: its checksum no longer matches
    store.add("set/000.png", good).add("set/001.png", png_damaged(good)).add("set/002.png", good);
    // Entry 5 is grey.png, the sixth added in SetUp, so this copy is refused but not damaged.
    store.add("head.png", bad_head).add("grey2.png", store.entries[5].body);   // grey: refused, not damaged
    // The store is opened again so that the entries added here are seen.
    ASSERT_TRUE(store.open());
    LogFileCatcher log(fresh_test_dir("sprite-damage"));
    // Five rounds, so that any repeated log line would raise the count checked below.
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(sprite_load_png("set/001.png"), nullptr);
        int count = -1;
        Sprite **set = sprite_load_numbered("set", &count);
        EXPECT_EQ(count, 1) << "the set ends at the damaged picture";
        sprite_array_release(set, count);
        int w = 0, h = 0;
        EXPECT_EQ(sprite_check_png("head.png", &w, &h), RES_READ_FAILED);
        EXPECT_EQ(sprite_load_png("head.png"), nullptr);
        EXPECT_EQ(sprite_check_png("set/001.png", &w, &h), RES_READ_FAILED) << "known damaged, whatever its header";
        EXPECT_EQ(sprite_load_png("grey2.png"), nullptr);
        EXPECT_EQ(sprite_check_png("grey2.png", &w, &h), RES_UNSUPPORTED);
    }
    SpritePtr intact(sprite_load_png("set/002.png"));
    EXPECT_NE(intact, nullptr) << "only the damaged pictures are refused";
    const LogLines lines = log.lines();
    EXPECT_EQ(lines.naming("set/001.png: "), 1);
    EXPECT_EQ(lines.naming("head.png: "), 1);
    EXPECT_EQ(lines.naming("grey2.png: Illegal color type 0x0 (required - 0x02 or 0x06)"), 1);
    // Three lines: one each for the two damaged pictures and one for the grey refusal, each
    // written once over all five rounds.
    EXPECT_EQ(lines.lines.size(), 3u) << log.text();
}

}  // namespace
