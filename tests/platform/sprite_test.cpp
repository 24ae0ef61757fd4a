// Sprites: decoding, spans and hit masks, glow maps, and the sprite draw commands.
#include <cstring>
#include <memory>

#include "platform/colours.h"
#include "platform/draw_fixture.h"
#include "platform/random.h"

namespace {

// Wraps the sprite that sprite_from_art builds in a SpritePtr, the holder the tests compare with
// nullptr and read through get(); rgba is passed on unchanged.
SpritePtr art(const std::vector<std::string> &rows, bool rgba = false) {
    return SpritePtr(sprite_from_art(rows, rgba));
}

// The span list holds each row's runs followed by SPRITE_SPAN_END, so the walk skips `row`
// terminated rows and then collects runs up to the next mark, leaving the mark out. For spans {0,
// 8, 8, 4, END, 20, END}, row 1 starts at index 5 and returns {20}. `row` must be below the
// sprite's height or the walk runs past the list.
std::vector<uint32_t> row_spans(const Sprite *s, int row) {
    std::vector<uint32_t> out;
    size_t i = 0;
    // The post-increment in the condition also steps over each END mark, so i stops on the first
    // run of the next row.
    for (int r = 0; r < row; ++r)
        while (s->spans[i++] != SPRITE_SPAN_END) {}
    while (s->spans[i] != SPRITE_SPAN_END) out.push_back(s->spans[i++]);
    return out;
}

// bytes is taken by value, so the buffer that fmemopen reads from outlives the stream, which is
// closed before the result is returned.
Result check_stream(std::vector<uint8_t> bytes, int *w, int *h) {
    FILE *f = fmemopen(bytes.data(), bytes.size(), "rb");
    const Result r = sprite_check_png_stream("check.png", f, w, h);
    std::fclose(f);
    return r;
}

// A glow of `sprite` at (x, y): quarter 0 in red `red` up to `level`, the other quarters dark.
GfxSpriteGlowPayload glow(Sprite *sprite, uint16_t flags, int x, int y, uint8_t red, uint8_t level) {
    // Value-initialising the payload zeroes every field not set below, so quarters 1 to 3 get red
    // and level 0 and fade_step starts at 0.
    GfxSpriteGlowPayload p{};
    p.sprite = sprite;
    p.flags = flags;
    // Coordinates are narrowed to int16_t, so callers keep them within its range.
    p.x = int16_t(x);
    p.y = int16_t(y);
    p.red[0] = red;
    p.level[0] = level;
    return p;
}

// ---- decoding ----------------------------------------------------------------------------------

TEST(SpriteDecode, AlphaZeroIsTransparentAndAlphaOneIsOpaque) {
    // Three RGBA pixels with alpha 0, 1 and 255: the smallest nonzero alpha must already count as
    // opaque.
    std::vector<uint8_t> px = {10, 20, 30, 0, 10, 20, 30, 1, 10, 20, 30, 255};
    SpritePtr s(sprite_from_png(png_encode(3, 1, px, 4)));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(mask_test(s.get(), 0, 0), 0);
    EXPECT_EQ(mask_test(s.get(), 1, 0), 1);
    EXPECT_EQ(mask_test(s.get(), 2, 0), 1);
    uint32_t p0, p1;
    // Pixels are 4 bytes each, so pixel 1 starts at byte 4.
    std::memcpy(&p0, s->pixels.data(), 4);
    std::memcpy(&p1, s->pixels.data() + 4, 4);
    // The transparent pixel is stored as the sprite's key colour rather than as its own 10, 20,
    // 30.
    EXPECT_EQ(p0, s->colour_key);
    EXPECT_EQ(p1, 0x0A141Eu);   // red in byte 2, green 1, blue 0: no partial transparency
}

TEST(SpriteDecode, TheKeyColourIsTransparentInRgbPictures) {
    // In the art, '.' is transparent, '#' white and 'r' red, as the draw tests below read them
    // back.
    SpritePtr s = art({".#r"});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 3);
    EXPECT_EQ(s->height, 1);
    EXPECT_EQ(mask_test(s.get(), 0, 0), 0);
    EXPECT_EQ(mask_test(s.get(), 1, 0), 1);
    EXPECT_EQ(s->colour_key, 0xEA008Au);
    // Pixel 2 starts at byte 8; its red lands in byte 2 and its blue in byte 0.
    EXPECT_EQ(s->pixels[8 + 2], 255);   // red pixel: byte 2
    EXPECT_EQ(s->pixels[8 + 0], 0);
}

TEST(SpriteDecode, OtherColourTypesAndDepthsAreRefused) {
    struct Case { int colour_type, depth, channels; };
    // Grey, grey with alpha and 16-bit RGB are each refused both by the header check and by the
    // full decode.
    for (Case c : {Case{PNG_COLOR_TYPE_GRAY, 8, 1}, Case{PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2},
                   Case{PNG_COLOR_TYPE_RGB, 16, 6}}) {
        // 64 bytes of 7 cover the largest case, 2 x 2 pixels of 6 bytes each.
        std::vector<uint8_t> bytes = png_encode(2, 2, std::vector<uint8_t>(64, 7), c.channels,
                                                c.colour_type, c.depth);
        int w = -1, h = -1;
        EXPECT_EQ(check_stream(bytes, &w, &h), RES_UNSUPPORTED) << c.colour_type;
        // A refused header leaves the width output untouched.
        EXPECT_EQ(w, -1);
        EXPECT_EQ(sprite_from_png(bytes), nullptr) << c.colour_type;
    }
}

// Rows are decoded one at a time as they come, an interlaced picture whole: the two give the same
// sprite, and a stream cut anywhere in its rows gives none.
TEST(SpriteDecode, AnInterlacedPictureDecodesAsThePlainOneAndACutStreamGivesNone) {
    Rng rng{};
    // A fixed seed makes the random picture the same on every run.
    rng_seed(&rng, 77);
    // Neither size is a multiple of 8, so the interlace passes end on partly filled blocks.
    constexpr int W = 37, H = 23;
    std::vector<uint8_t> px(size_t(W) * H * 4);
    for (uint8_t &b : px) b = uint8_t(rng_next(&rng));
    // Byte 3 of every fourth pixel is its alpha, so one pixel in four turns transparent and the
    // mask and spans have runs to compare.
    for (size_t i = 3; i < px.size(); i += 16) px[i] = 0;   // some transparent pixels
    const std::vector<uint8_t> plain_bytes = png_encode(W, H, px, 4), interlaced_bytes = png_encode(W, H, px, 4, -1, 8, true);
    SpritePtr plain(sprite_from_png(plain_bytes)), interlaced(sprite_from_png(interlaced_bytes));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(interlaced, nullptr);
    // Differing bytes show the second file really is encoded interlaced.
    EXPECT_NE(plain_bytes, interlaced_bytes);
    EXPECT_TRUE(plain->pixels == interlaced->pixels);
    EXPECT_EQ(plain->mask, interlaced->mask);
    EXPECT_EQ(plain->spans, interlaced->spans);
    // Each form is cut at two thirds and 20 bytes short of its end; both cuts must give null, so
    // even a nearly whole file yields no sprite.
    for (const std::vector<uint8_t> *bytes : {&plain_bytes, &interlaced_bytes})
        for (size_t cut : {bytes->size() * 2 / 3, bytes->size() - 20}) {
            std::vector<uint8_t> part(bytes->begin(), bytes->begin() + std::ptrdiff_t(cut));
            EXPECT_EQ(sprite_from_png(part), nullptr) << cut;
        }
}

TEST(SpriteDecode, HeaderCheckGivesTheSizeAndTruncatedOrForeignBytesGiveNull) {
    // A 4 x 3 all-opaque picture, so the check must report width 4 and height 3.
    std::vector<uint8_t> bytes = png_from_art({"####", "####", "####"});
    int w = 0, h = 0;
    EXPECT_EQ(check_stream(bytes, &w, &h), RES_OK);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    // Only half the file is kept, so the decode runs out inside the stream.
    bytes.resize(bytes.size() / 2);
    EXPECT_EQ(sprite_from_png(bytes), nullptr);
    // 100 bytes of 0x55 do not start with the PNG signature.
    EXPECT_EQ(sprite_from_png(std::vector<uint8_t>(100, 0x55)), nullptr);
}

// ---- spans and masks ---------------------------------------------------------------------------

TEST(SpriteSpans, RowsAlternateStartingTransparentAndEndWithTheMark) {
    SpritePtr s = art({
        "##..#",   // starts opaque: a 0-length transparent run first
        ".....",   // fully transparent: one run
        "..###",   // ends opaque
        ".#...",   // ends transparent
    });
    ASSERT_NE(s, nullptr);
    // Run lengths count bytes, 4 per pixel, and each row's runs alternate starting with
    // transparent: "##..#" gives transparent 0, opaque 8, transparent 8, opaque 4.
    EXPECT_EQ(row_spans(s.get(), 0), (std::vector<uint32_t>{0, 8, 8, 4}));
    EXPECT_EQ(row_spans(s.get(), 1), (std::vector<uint32_t>{20}));
    EXPECT_EQ(row_spans(s.get(), 2), (std::vector<uint32_t>{8, 12}));
    EXPECT_EQ(row_spans(s.get(), 3), (std::vector<uint32_t>{4, 4, 12}));
    // Runs plus one END per row: 4 + 1, 1 + 1, 2 + 1 and 3 + 1 make 14.
    EXPECT_EQ(s->spans.size(), 4u + 1 + 2 + 3 + 4);
    EXPECT_EQ(s->spans.back(), SPRITE_SPAN_END);
}

TEST(SpriteSpans, NineWideMaskHasStrideTwoWithTheLastBitHighAndIsZeroOutsideThePicture) {
    SpritePtr s = art({"#.......#", "........#"});
    ASSERT_NE(s, nullptr);
    // Nine pixels need two mask bytes per row, 9 / 8 rounded up.
    EXPECT_EQ(s->mask_stride, 2);
    // Bits run from the high bit, so x = 0 and x = 8 are each 0x80 of their row's first and second
    // byte; row 1 sets only x = 8.
    EXPECT_EQ(s->mask, (std::vector<uint8_t>{0x80, 0x80, 0x00, 0x80}));
    EXPECT_EQ(mask_test(s.get(), 8, 1), 1);
    // x = 9 falls in the unused low bits of the second byte and the other points lie beyond the
    // picture, so each must read 0.
    for (auto [x, y] : {std::pair(9, 0), std::pair(-1, 0), std::pair(0, 2), std::pair(0, -1)})
        EXPECT_EQ(mask_test(s.get(), x, y), 0) << x << "," << y;
}

TEST(SpriteSpans, ACopyAnswersHitTestsAsTheOriginal) {
    SpritePtr s = art({"#..#.#", ".##...", "...###"});
    ASSERT_NE(s, nullptr);
    SpritePtr c(sprite_copy(s.get()));
    ASSERT_NE(c, nullptr);
    // The copy has its own pixel storage, not the original's.
    EXPECT_NE(c->pixels.data(), s->pixels.data());
    // The loops go one pixel past each side, so the outside answers are compared too.
    for (int y = -1; y <= 3; ++y)
        for (int x = -1; x <= 6; ++x) EXPECT_EQ(mask_test(c.get(), x, y), mask_test(s.get(), x, y)) << x << "," << y;
    EXPECT_EQ(c->spans, s->spans);
    // The copy starts with no references and no flags set.
    EXPECT_EQ(c->refcount, 0);
    EXPECT_EQ(c->flags, 0u);
}

// A picture without one opaque pixel must not keep a caller searching for one forever.
TEST(MaskRandomOpaquePixel, FindsTheOnlyOpaquePixelAndEndsAtOnceWithoutOne) {
    SpritePtr empty = art({"....", "...."});
    int x = -1, y = -1;
    // With no opaque pixel the search returns false even when allowed a billion tries, and x keeps
    // its value.
    EXPECT_FALSE(mask_random_opaque_pixel(empty.get(), 1000000000, &x, &y));
    EXPECT_EQ(x, -1);
    // Seeding makes the tries repeatable; with one opaque pixel any success must report (2, 1).
    random_seed(7);
    SpritePtr one = art({"....", "..#.", "...."});
    ASSERT_TRUE(mask_random_opaque_pixel(one.get(), 10000, &x, &y));
    EXPECT_EQ(std::pair(x, y), std::pair(2, 1));
}

// ---- glow maps ---------------------------------------------------------------------------------

class SpriteMaps : public ::testing::Test {
protected:
    // a 3 x 3 block: the centre is inside, the ring is the edge
    SpritePtr s = art({"###", "###", "###"});
    // Map coordinates are shifted by SPRITE_MAP_MARGIN, so picture pixel (0, 0) sits that many
    // cells in and negative arguments reach into the margin.
    int cell(int x, int y) { return sprite_outline_value(s.get(), x + SPRITE_MAP_MARGIN, y + SPRITE_MAP_MARGIN); }
    int angle(int x, int y) {
        // The angle map holds one byte per cell, row after row of angle_stride bytes.
        return s->angles[size_t(y + SPRITE_MAP_MARGIN) * s->angle_stride + x + SPRITE_MAP_MARGIN];
    }
};

TEST_F(SpriteMaps, OutlineMapMarksEdgeInsideAndManhattanDistanceAndIsBuiltOnce) {
    sprite_build_outline_map(s.get());
    ASSERT_TRUE(s->flags & SPRITE_FLAG_OUTLINE_MAP);
    // The map is 3 pixels plus a 13-cell margin on both sides, 29 cells; the expected stride is
    // that halved and rounded up.
    EXPECT_EQ(s->outline_stride, (3 + 26 + 1) / 2);
    // a diamond, not a square: (-1, -1) is 2 away; (-13, -13) is 26 away
    const int cells[][3] = {{0, 0, 0},   {1, 0, 0},   {1, 1, SPRITE_OUTLINE_FAR}, {-1, 1, 1},
                            {-1, -1, 2}, {5, 1, 3},   {-13, 1, 13}, {-13, -13, SPRITE_OUTLINE_FAR}, {-7, -6, 13}};
    // Edge pixels read 0, the centre inside reads SPRITE_OUTLINE_FAR, and outside cells read their
    // Manhattan distance to the block: (-7, -6) is 7 + 6 = 13 from (0, 0), while (-13, -13) at 26
    // reads FAR.
    for (const auto &c : cells) EXPECT_EQ(cell(c[0], c[1]), c[2]) << c[0] << "," << c[1];
    const uint8_t *first = s->outline.data();
    // A second build keeps the first map's storage.
    sprite_build_outline_map(s.get());
    EXPECT_EQ(s->outline.data(), first);
}

TEST_F(SpriteMaps, AHoleInTheMaskMakesItsNeighboursEdges) {
    SpritePtr ring = art({"#####", "#####", "##.##", "#####", "#####"});
    sprite_build_outline_map(ring.get());
    // The offset is written as 13, the margin the stride checks imply.
    auto v = [&](int x, int y) { return sprite_outline_value(ring.get(), x + 13, y + 13); };
    // The hole lies outside the mask, one step from the pixels around it.
    EXPECT_EQ(v(2, 2), 1);    // the hole
    EXPECT_EQ(v(2, 1), 0);    // beside the hole
    // (1, 1) meets the hole only across a corner and stays inside, so only side neighbours make an
    // edge.
    EXPECT_EQ(v(1, 1), SPRITE_OUTLINE_FAR);
}

TEST_F(SpriteMaps, AngleMapCountsCounterClockwiseFromTheRight) {
    sprite_build_angle_map(s.get());
    ASSERT_TRUE(s->flags & SPRITE_FLAG_ANGLE_MAP);
    // One byte per cell across the 29-cell width.
    EXPECT_EQ(s->angle_stride, 3 + 26);
    // from the centre (1, 1); (5, 0) is (4, -1) away: 14.04 degrees, truncated
    const int angles[][3] = {{1, 1, 0},   {5, 1, 0},    {1, -3, 90},   {-3, 1, 180}, {1, 5, 270},
                             {3, -1, 45}, {-1, -1, 135}, {-1, 3, 225}, {3, 3, 315},  {5, 0, 14}};
    // Angles are measured from the block's centre with y growing downwards, so (1, -3) above reads
    // 90 and (1, 5) below reads 270; the centre itself reads 0.
    for (const auto &a : angles) EXPECT_EQ(angle(a[0], a[1]), a[2]) << a[0] << "," << a[1];
}

TEST_F(SpriteMaps, OutlineExtentGrowsByTheLevelOnEverySide) {
    int l = 1, t = 1, r = -1, b = -1;
    const uint8_t levels[4] = {2, 2, 2, 2};
    sprite_outline_extent(s.get(), levels, &l, &t, &r, &b);
    // With neither map built the call writes none of its outputs.
    EXPECT_EQ(l, 1);   // no maps yet: nothing reported
    sprite_build_outline_map(s.get());
    sprite_build_angle_map(s.get());
    sprite_outline_extent(s.get(), levels, &l, &t, &r, &b);
    // The four values are how far the glow reaches past each side, negative to the left and top;
    // level 2 on every quarter gives 2 all round.
    EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({-2, -2, 2, 2}));
    SpritePtr dot = art({"#"});
    sprite_build_outline_map(dot.get());
    sprite_build_angle_map(dot.get());
    const uint8_t right_only[4] = {3, 0, 0, 0};   // only the right quarter glows
    sprite_outline_extent(dot.get(), right_only, &l, &t, &r, &b);
    // The right quarter reaches 3 to the right; (2, -1) is 3 steps away at about 27 degrees,
    // inside that quarter, so the extent also reaches 1 up and by symmetry 1 down, and nothing to
    // the left.
    EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({0, -1, 3, 1})) << "(2, -1) lies in the right quarter";
}

// ---- reference counting ------------------------------------------------------------------------

TEST(SpriteRefcount, StartsAtZeroAndTheLastReleaseFreesAsAnArrayReleaseDoes) {
    Sprite *s = sprite_from_art({"#"});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->refcount, 0);
    sprite_addref(s);
    sprite_addref(s);
    // Two references taken and one dropped leave 1.
    sprite_release(s);
    EXPECT_EQ(s->refcount, 1);
    sprite_release(s);   // frees; the sanitizer build checks nothing is left
    // The middle slot is null, and each of the other two holds one reference, which the array
    // release drops.
    Sprite **array = new Sprite *[3];
    array[0] = sprite_from_art({"#"});
    array[1] = nullptr;
    array[2] = sprite_from_art({"#"});
    sprite_addref(array[0]);
    sprite_addref(array[2]);
    sprite_array_release(array, 3);
    // A null array is accepted.
    sprite_array_release(nullptr, 3);
}

// ---- drawing -----------------------------------------------------------------------------------

class SpriteDraw : public DrawSurface {
protected:
    // The 4 x 3 picture has 7 opaque pixels: one white and one red in row 0, four white in row 1
    // and one white in row 2.
    void SetUp() override {
        DrawSurface::SetUp();
        s = sprite_from_art({
            ".#r.",
            "####",
            "..#.",
        });
        ASSERT_NE(s, nullptr);
        // Queuing takes a further reference per command (the zero-scale test sees 2), so once the
        // commands have run the count is back to this one.
        sprite_addref(s);   // the test's own reference
    }
    void TearDown() override {
        EXPECT_EQ(s->refcount, 1) << "every command drops the reference it carried";
        sprite_release(s);
        DrawSurface::TearDown();
    }
    // Colour settings come from the fixture's tint, brightness and desaturation fields, so tests
    // set them before calling; the 1 / 1 scale leaves the size alone. A failed ASSERT here ends
    // only this helper, not the test.
    void draw(int x, int y, uint16_t flags = 0) {
        SpriteDrawPayload p{};
        p.flags = flags;
        p.x = int16_t(x);
        p.y = int16_t(y);
        p.sprite = s;
        p.tint_r = tint.r;
        p.tint_g = tint.g;
        p.tint_b = tint.b;
        p.brightness = brightness;
        p.desaturation = desaturation;
        p.scale_numerator = p.scale_denominator = 1;
        ASSERT_EQ(sprite_queue_draw(g, p), RES_OK);
    }
    // Draws `sprite` scaled by n / m, the command holding the sprite's only reference.
    void draw_scaled(Sprite *sprite, uint16_t scale_n, uint16_t scale_m, int x = 0, int y = 0) {
        ASSERT_NE(sprite, nullptr);
        // scaling ignores the colour effects
        SpriteDrawPayload p{};
        p.flags = SPRITE_DRAW_SCALE | SPRITE_DRAW_BLEND;
        p.x = int16_t(x);
        p.y = int16_t(y);
        p.sprite = sprite;
        // The scale is scale_n / scale_m; the tests show 3 / 1 drawing at full size and 0 / 2
        // drawing nothing.
        p.scale_numerator = scale_n;
        p.scale_denominator = scale_m;
        ASSERT_EQ(sprite_queue_draw(g, p), RES_OK);
    }
    Sprite *s = nullptr;
    // Brightness 100 and desaturation 0 leave colours unchanged; the tint acts only under
    // SPRITE_DRAW_TINT.
    Rgb tint{0, 0, 0};
    int16_t brightness = 100, desaturation = 0;
};

TEST_F(SpriteDraw, PlainDrawCopiesOpaquePixelsOnly) {
    const Rgb back{0, 0, 9};
    // A non-black background shows that transparent pixels leave the screen as it was.
    fill(back);
    draw(10, 10);
    run();
    expect_pixels({{10, 10, back}, {11, 10, WHITE}, {12, 10, RED}, {13, 10, back}, {10, 11, WHITE}, {12, 12, WHITE}});
    // 2 + 4 + 1 are the opaque pixels of rows 0, 1 and 2.
    EXPECT_EQ(count_not(back), 2 + 4 + 1);
}

TEST_F(SpriteDraw, DrawIsCutToTheClipOnEverySide) {
    push_clip(11, 11, 12, 11);   // a 2 x 1 window over row 1: the clip collapses to (0,0)-(1,1)
    draw(10, 10);
    pop_clip();
    push_clip(21, 21, 22, 22);
    draw(20, 20);                // rows 1-2, columns 1-2 of the picture
    pop_clip();
    draw(-2, -1);                // hangs over the screen's top-left corner
    draw(62, 46);                // and over the bottom-right
    run();
    // Inside the (21, 21)-(22, 22) window picture pixels (1, 1), (2, 1) and (2, 2) land white and
    // the transparent (1, 2) stays black; (20, 21) and (23, 21) would be white without the clip.
    expect_pixels({{21, 21, WHITE}, {22, 21, WHITE}, {22, 22, WHITE}, {21, 22, BLACK}, {20, 21, BLACK}, {23, 21, BLACK},
                   // picture (2, 1), (3, 1) and (2, 2) at the top-left; picture (1, 0) and (1, 1) at the bottom-right
                   {0, 0, WHITE}, {1, 0, WHITE}, {0, 1, WHITE}, {63, 46, WHITE}, {63, 47, WHITE}});
}

TEST_F(SpriteDraw, BlendModesMixWithTheScreen) {
    fill(Rgb{100, 100, 100});
    // Plain blend halves the sum: (100 + 255) / 2 = 177 for white, and the red pixel's zero green
    // and blue give 100 / 2 = 50.
    draw(0, 0, SPRITE_DRAW_BLEND);
    // Additive adds and saturates: 100 + 255 caps at 255, and the red pixel's green and blue read
    // 100.
    draw(10, 0, SPRITE_DRAW_BLEND | SPRITE_DRAW_ADDITIVE);
    draw(20, 0, SPRITE_DRAW_BLEND | SPRITE_DRAW_MOSTLY_SPRITE);
    // (30, 0) is transparent in the picture, so the screen's 100 stays.
    draw(30, 0, SPRITE_DRAW_BLEND | SPRITE_DRAW_MOSTLY_SCREEN);
    run();
    // mostly the sprite: (100 + 765) >> 2; mostly the screen: (255 + 300) >> 2
    expect_pixels({{1, 0, {177, 177, 177}}, {2, 0, {177, 50, 50}},  {11, 0, {255, 255, 255}}, {12, 0, {255, 100, 100}},
                   {21, 0, {216, 216, 216}}, {22, 0, {216, 25, 25}}, {31, 0, {138, 138, 138}}, {30, 0, {100, 100, 100}}});
}

TEST_F(SpriteDraw, TintMixesWithTheTintColourAndBlendTakesPrecedence) {
    tint = Rgb{0, 100, 200};
    // On the black screen the tint takes the screen's place in the mix: red (255, 0, 0) with (0,
    // 100, 200) gives (127, 50, 100).
    draw(0, 0, SPRITE_DRAW_TINT);
    draw(10, 0, SPRITE_DRAW_TINT | SPRITE_DRAW_ADDITIVE);
    // Mostly the sprite with the tint: (3 x 255 + 0) >> 2 = 191, (0 + 100) >> 2 = 25, (0 + 200) >>
    // 2 = 50.
    draw(20, 0, SPRITE_DRAW_TINT | SPRITE_DRAW_MOSTLY_SPRITE);
    run();
    expect_pixels({{2, 0, {127, 50, 100}}, {12, 0, {255, 100, 200}}, {22, 0, {191, 25, 50}}});
    tint = Rgb{0, 0, 0};
    fill(Rgb{255, 255, 255});
    // With both flags the red pixel is blended with the white screen, not with the black tint:
    // (255 + 0) / 2 = 127 in green and blue.
    draw(0, 0, SPRITE_DRAW_BLEND | SPRITE_DRAW_TINT);
    run();
    EXPECT_EQ(at(2, 0), (Rgb{255, 127, 127}));
}

TEST_F(SpriteDraw, BrightnessScalesAndSaturates) {
    brightness = 50;
    // Brightness is a percentage: 255 x 50 / 100 = 127, and the red pixel's zero channels stay 0.
    draw(0, 0, SPRITE_DRAW_BRIGHTNESS);
    run();
    expect_pixels({{1, 0, {127, 127, 127}}, {2, 0, {127, 0, 0}}});
    brightness = 300;
    // 300 % saturates red at 255 over the earlier 127 at the same spot, and -20 % clamps white to
    // black.
    draw(0, 0, SPRITE_DRAW_BRIGHTNESS);
    brightness = -20;
    draw(10, 0, SPRITE_DRAW_BRIGHTNESS);
    run();
    expect_pixels({{2, 0, RED}, {11, 0, BLACK}});
}

TEST_F(SpriteDraw, DesaturationMovesTowardsGreyWhenBrightnessIsFull) {
    desaturation = 50;
    // Half desaturation moves red towards its grey, (255 + 0 + 0) / 3 = 85: 255 - (255 - 85) / 2 =
    // 170 and 0 + 85 / 2 = 42.
    draw(0, 0, SPRITE_DRAW_DESATURATE);
    draw(10, 0, SPRITE_DRAW_DESATURATE | SPRITE_DRAW_BRIGHTNESS);   // brightness 100: desaturation applies
    desaturation = 100;
    // Full desaturation gives the grey itself, and white, whose grey is 255, stays white.
    draw(20, 0, SPRITE_DRAW_DESATURATE);
    run();
    // grey 85: 255 - 85, 0 + 42
    expect_pixels({{2, 0, {170, 42, 42}}, {12, 0, {170, 42, 42}}, {22, 0, {85, 85, 85}}, {21, 0, WHITE}});
}

TEST_F(SpriteDraw, HalfScaleKeepsOddPixelsOfOddRows) {
    // 6 x 6 with a distinct colour per pixel: (x * 40, y * 40, 7)
    std::vector<uint8_t> px;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) px.insert(px.end(), {uint8_t(x * 40), uint8_t(y * 40), 7});
    draw_scaled(sprite_from_png(png_encode(6, 6, px, 3)), 1, 2, 5, 5);
    run();   // the command held the only reference: the sprite is freed
    // 6 x 6 halved is 3 x 3, 9 pixels.
    EXPECT_EQ(count_not(BLACK), 9);
    // Output (x, y) takes source pixel (2x + 1, 2y + 1), the odd pixel of each odd row.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(at(5 + x, 5 + y), (Rgb{uint8_t((2 * x + 1) * 40), uint8_t((2 * y + 1) * 40), 7})) << x << "," << y;
}

TEST_F(SpriteDraw, ScaleNeverEnlargesAndAZeroFactorDrawsNothingButDropsTheReference) {
    // A factor of 3 draws at full size: the 2 x 2 picture's three opaque pixels, with transparent
    // (1, 1) left black.
    draw_scaled(sprite_from_art({"##", "#."}), 3, 1);
    run();
    EXPECT_EQ(count_not(BLACK), 3);
    EXPECT_EQ(at(1, 1), BLACK);
    fill(BLACK);
    draw_scaled(s, 0, 2);
    // The queued command holds a reference of its own until it runs.
    EXPECT_EQ(s->refcount, 2);
    run();
    EXPECT_EQ(count_not(BLACK), 0);   // TearDown checks the reference was dropped
}

TEST_F(SpriteDraw, ADrawWithoutASpriteStepsOver) {
    // An all-zero payload queued directly carries a null sprite.
    SpriteDrawPayload p{};
    ASSERT_EQ(gfx_queue_command(g, sprite_draw_command, &p, sizeof p), RES_OK);
    // The plot after it still draws, so the queue carries on past the empty command.
    ASSERT_EQ(gfx_queue_plot(g, 3, 3, 255, 0, 0), RES_OK);
    run();
    EXPECT_EQ(at(3, 3), RED);
}

TEST_F(SpriteDraw, BlitKeepsTheKeyTransparentInsideTheClip) {
    push_clip(0, 0, 11, 20);
    ASSERT_EQ(sprite_queue_blit(g, s, 10, 10), RES_OK);
    pop_clip();
    run();
    // picture ".#r." / "####" at (10, 10): the key at (10, 10), the clip ends at column 11
    expect_pixels({{10, 10, BLACK}, {11, 10, WHITE}, {10, 11, WHITE}, {11, 11, WHITE}, {12, 11, BLACK}});
}

class SpriteEffects : public DrawSurface {};

TEST_F(SpriteEffects, OutlinePaintsTheMaskEdgeOnlyTreatingNeighboursBeyondTheClipAsSet) {
    Sprite *s = sprite_from_art({"#####", "#####", "#####", "#####"});
    ASSERT_NE(s, nullptr);
    sprite_addref(s);
    ASSERT_EQ(gfx_queue_sprite_outline(g, s, 2, 2, 255, 0, 0), RES_OK);
    run();
    // The 5 x 4 block at (2, 2) has a perimeter of 2 x 5 + 2 x 2 = 14 pixels; (3, 3) is inside and
    // stays black.
    EXPECT_EQ(count_not(BLACK), 14);
    expect_pixels({{3, 3, BLACK}, {2, 2, RED}});
    fill(BLACK);
    push_clip(0, 0, 4, 40);   // cuts the sprite after its third column (x = 2..4 visible)
    ASSERT_EQ(gfx_queue_sprite_outline(g, s, 2, 2, 255, 0, 0), RES_OK);
    pop_clip();
    run();
    expect_pixels({{4, 3, BLACK}, {4, 2, RED}});   // the right neighbour of (4, 3) is clipped away: not an edge
    // Visible edges: 3 along the top, 3 along the bottom and the 2 middle rows of the left column;
    // the column at x = 4 counts as inside.
    EXPECT_EQ(count_not(BLACK), 3 + 3 + 2);
    // Both commands have dropped their references, leaving the test's own.
    EXPECT_EQ(s->refcount, 1);
    sprite_release(s);
}

TEST_F(SpriteEffects, GlowBandPaintsRingsOutsideTheMask) {
    Sprite *s = sprite_from_art({"#"});
    ASSERT_NE(s, nullptr);
    sprite_addref(s);
    sprite_build_outline_map(s);
    // Only the outline map is built; the band paints every distance from 1 to the level 2 in
    // quarter 0's red.
    ASSERT_EQ(gfx_queue_sprite_glow(g, glow(s, GFX_GLOW_BAND, 20, 20, 200, 2)), RES_OK);
    run();
    EXPECT_EQ(count_not(BLACK), 4 + 8);   // the diamond of distance 1 and 2, not the pixel itself
    // (22, 20) is 2 steps right of the pixel and (21, 21) 2 steps diagonally.
    expect_pixels({{20, 20, BLACK}, {22, 20, {200, 0, 0}}, {21, 21, {200, 0, 0}}});
    EXPECT_EQ(s->refcount, 1);
    sprite_release(s);
}

TEST_F(SpriteEffects, GlowWithoutLevelsPaintsTheEdgeAndFades) {
    Sprite *s = sprite_from_art({"###", "###", "###"});
    ASSERT_NE(s, nullptr);
    sprite_build_outline_map(s);
    // Level 3 with a fade step of 10: the expected 140 is 200 at 70 %, 10 off for each of the 3
    // steps out.
    GfxSpriteGlowPayload p = glow(s, GFX_GLOW_LEVELS | GFX_GLOW_FADE, 10, 10, 200, 3);
    p.fade_step = 10;
    ASSERT_EQ(gfx_queue_sprite_glow(g, p), RES_OK);   // the command holds the only reference
    run();
    // without the band only the ring at distance 3, faded to 70 %
    expect_pixels({{13, 12, BLACK}, {15, 11, {140, 0, 0}}, {11, 11, BLACK}});
    // Straight out from the four 3-pixel sides lie 12 cells; each corner adds the 2 cells with dx
    // + dy = 3 and both at least 1, 20 in all.
    EXPECT_EQ(count_not(BLACK), 2 * (3 + 3) + 4 * (3 - 1));   // the ring at distance 3 around a 3 x 3 block
}

TEST_F(SpriteEffects, GlowSectorsColourEachQuarterByTheAngleMap) {
    Sprite *s = sprite_from_art({"###", "###", "###"});
    ASSERT_NE(s, nullptr);
    sprite_addref(s);
    sprite_build_outline_map(s);
    GfxSpriteGlowPayload p = glow(s, GFX_GLOW_SECTORS | GFX_GLOW_BAND, 10, 10, 0, 0);
    for (int i = 0; i < 4; ++i) {
        p.red[i] = uint8_t(50 * (i + 1));
        p.level[i] = 2;
    }
    ASSERT_EQ(gfx_queue_sprite_glow(g, p), RES_OK);   // no angle map: nothing drawn
    run();
    // The command is still accepted when queued; the missing map shows only in the output.
    EXPECT_EQ(count_not(BLACK), 0);
    // Quarter i gets red 50 (i + 1) at level 2: (14, 11) is 2 right of (12, 11) and (11, 8) 2
    // above (11, 10).
    sprite_build_angle_map(s);
    ASSERT_EQ(gfx_queue_sprite_glow(g, p), RES_OK);
    run();
    // right: sector 0, then up, left and down
    expect_pixels({{14, 11, {50, 0, 0}}, {11, 8, {100, 0, 0}}, {8, 11, {150, 0, 0}}, {11, 14, {200, 0, 0}}});
    // Drops the test's own reference.
    sprite_release(s);
}

}  // namespace
