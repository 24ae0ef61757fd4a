// The shape primitives, replayed into an off-screen 32-bit surface.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/random.h"
#include "platform/shared_ref.h"

#include "platform/colours.h"
#include "platform/draw_fixture.h"

namespace {

// A shared block with the test's own reference; at the end every command must have dropped its own.
struct Held {
    SharedRef *ref;
    template <size_t N>
    explicit Held(const uint8_t (&bytes)[N]) {
        void *data = std::malloc(N);
        std::memcpy(data, bytes, N);
        ref = shared_ref_create(data, true);
        shared_ref_take(ref);
    }
    explicit Held(const std::vector<uint8_t> &bytes) {
        void *data = std::malloc(bytes.size());
        std::memcpy(data, bytes.data(), bytes.size());
        ref = shared_ref_create(data, true);
        shared_ref_take(ref);
    }
    ~Held() {
        EXPECT_EQ(ref->refcount, 1);
        shared_ref_release(ref);
    }
};

// Builds a rectangle from plain ints; the casts narrow to int16_t and uint16_t, so values outside
// those ranges wrap instead of failing.
GfxRect rect(int x, int y, int w, int h) { return GfxRect{int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)}; }

class DrawRects : public DrawSurface {};

// The rectangle at (2,3) of size 4x5 covers x 2..5 and y 3..7, which is 20 pixels, so (6,7) and
// (5,8) lie just outside. The clip from (10,10) to (19,14) is inclusive, so it leaves 10 columns
// by 5 rows, which is 50 pixels.
TEST_F(DrawRects, FillCoversExactlyTheRectangleCutToTheClipOnEverySide) {
    ASSERT_EQ(gfx_queue_fill_rect(g, rect(2, 3, 4, 5), 255, 0, 0), RES_OK);
    run();
    EXPECT_EQ(count_not(BLACK), 20);
    expect_pixels({{2, 3, RED}, {5, 7, RED}, {6, 7, BLACK}, {5, 8, BLACK}});
    fill(BLACK);
    // The clip is pushed before queueing and popped before run(), so the fill must keep the clip
    // that was in force when it was queued.
    push_clip(10, 10, 19, 14);
    ASSERT_EQ(gfx_queue_fill_rect(g, rect(-5, -5, 100, 100), 255, 0, 0), RES_OK);
    pop_clip();
    run();
    EXPECT_EQ(count_not(BLACK), 10 * 5);
    expect_pixels({{10, 10, RED}, {19, 14, RED}, {20, 14, BLACK}, {9, 10, BLACK}});
}

TEST_F(DrawRects, RectangleOutsideTheClipDrawsNothingButKeepsTheStreamInStep) {
    GfxColourRectPayload p{rect(40, 40, 5, 5), 255, 0, 0, 0};
    push_clip(0, 0, 10, 10);
    // Queued raw through the table entry, so the stream holds exactly this payload. The fill lies
    // wholly outside the 10x10 clip.
    ASSERT_EQ(gfx_queue_command(g, gfx_primitives().fill_rect, &p, sizeof p), RES_OK);
    ASSERT_EQ(gfx_queue_fill_rect(g, rect(1, 1, 1, 1), 0, 255, 0), RES_OK);   // runs only if stepped right
    pop_clip();
    run();
    EXPECT_EQ(count_not(BLACK), 1);
    EXPECT_EQ(at(1, 1), (Rgb{0, 255, 0}));
    // Called directly, the primitive returns 12: the 8-byte rectangle plus four colour bytes. The
    // runner moves on by that count, so the green fill queued after it still lands at (1,1).
    EXPECT_EQ(gfx_primitives().fill_rect(reinterpret_cast<const uint8_t *>(&p)), 12u);
}

// A 5x4 frame has 5 + 5 pixels in its top and bottom rows and 2 + 2 more down its sides, 14 in
// all. A 6x1 frame is a single row of 6, each pixel counted once.
TEST_F(DrawRects, FrameIsTheOnePixelBorder) {
    ASSERT_EQ(gfx_queue_frame_rect(g, rect(1, 1, 5, 4), 255, 0, 0), RES_OK);
    ASSERT_EQ(gfx_queue_frame_rect(g, rect(10, 10, 6, 1), 255, 0, 0), RES_OK);
    run();
    EXPECT_EQ(count_not(BLACK), 14 + 6);
    expect_pixels({{2, 2, BLACK}, {1, 2, RED}, {5, 3, RED}, {3, 4, RED}});   // (2, 2) is inside
}

// Shift 1 on (200,255,3) shifts each channel right one place and keeps seven bits, giving
// (100,127,1). Shift 0 leaves the pixel alone. The tint (200,0,0) names red only, so red becomes
// (100+200)/2 = 150 and green and blue stay. (2,2) lies past the 2-wide tint.
TEST_F(DrawRects, DarkenHalvesKeepingSevenBitsAndTintAveragesOnlyTheChannelsItNames) {
    fill(Rgb{100, 40, 50});
    set(0, 0, Rgb{200, 255, 3});
    set(1, 0, Rgb{200, 255, 3});
    ASSERT_EQ(gfx_queue_darken_rect(g, rect(0, 0, 1, 1), 1), RES_OK);
    ASSERT_EQ(gfx_queue_darken_rect(g, rect(1, 0, 1, 1), 0), RES_OK);
    ASSERT_EQ(gfx_queue_tint_rect(g, rect(0, 2, 2, 2), 200, 0, 0), RES_OK);
    run();
    expect_pixels({{0, 0, {100, 127, 1}}, {1, 0, {200, 255, 3}}, {0, 2, {150, 40, 50}}, {2, 2, {100, 40, 50}}});
}

// Every byte of every pixel as a byte at a time would give it: no bit carried or borrowed across
// channels, the fourth byte untouched, whatever the bytes hold.
TEST_F(DrawRects, DarkenAndTintWorkEachChannelAloneAndKeepTheFourthByte) {
    // A fixed seed makes the scrambled bytes the same on every run.
    random_seed(77);
    auto bytes = [&](int x, int y) { return static_cast<uint8_t *>(surface->pixels) + y * surface->pitch + x * 4; };
    // A snapshot of the whole surface, pitch padding included. scramble() copies it into the
    // pixels, so each pass starts from known random bytes.
    std::vector<uint8_t> before(size_t(surface->pitch) * size_t(surface->h));
    auto scramble = [&] {
        for (uint8_t &b : before) b = uint8_t(random_range(0, 255));
        std::memcpy(surface->pixels, before.data(), before.size());
    };
    // Shifts 8 and 9 are included; for them every colour channel is expected to be 0.
    for (int shift = 1; shift <= 9; ++shift) {
        scramble();
        ASSERT_EQ(gfx_queue_darken_rect(g, rect(0, 0, 30, 20), uint8_t(shift)), RES_OK);
        run();
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                for (int c = 0; c < 4; ++c) {
                    const uint8_t was = before[size_t(y * surface->pitch + x * 4 + c)];
                    // Byte 3 is the fourth byte and must stay. Each other byte is shifted and
                    // masked to 127, so 255 at shift 1 gives 127, and any shift of 8 or more gives
                    // 0.
                    const uint8_t want = c == 3 ? was : shift >= 8 ? 0 : uint8_t((was >> shift) & 127);
                    ASSERT_EQ(bytes(x, y)[c], want) << "shift " << shift << " at " << x << "," << y << " byte " << c;
                }
    }
    for (const Rgb tint : {Rgb{255, 1, 0}, Rgb{0, 128, 0}, Rgb{3, 0, 254}}) {
        scramble();
        ASSERT_EQ(gfx_queue_tint_rect(g, rect(0, 0, 30, 20), tint.r, tint.g, tint.b), RES_OK);
        run();
        // Bytes are laid out blue, green, red, fourth. A zero in this table means that channel is
        // left as it was.
        const uint8_t value[4] = {tint.b, tint.g, tint.r, 0};
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                for (int c = 0; c < 4; ++c) {
                    const uint8_t was = before[size_t(y * surface->pitch + x * 4 + c)];
                    // The sum is taken as int before the shift, so 255 and 255 average to 255 with
                    // no carry lost.
                    const uint8_t want = value[c] ? uint8_t((was + value[c]) >> 1) : was;
                    ASSERT_EQ(bytes(x, y)[c], want) << "at " << x << "," << y << " byte " << c;
                }
    }
}

// Red and blue may end up no higher than their maxima, 30 and 5, even over the filled 7s. Green,
// with maximum 0, must keep its 7.
TEST_F(DrawRects, NoiseStaysUnderItsMaximaAndLeavesZeroChannels) {
    fill(Rgb{7, 7, 7});
    random_seed(1234);
    ASSERT_EQ(gfx_queue_noise_rect(g, rect(0, 0, 20, 20), 30, 0, 5), RES_OK);
    run();
    bool varied = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            Rgb c = at(x, y);
            EXPECT_LE(c.r, 30);
            EXPECT_EQ(c.g, 7);
            EXPECT_LE(c.b, 5);
            // At least one red value must differ from the first pixel's, so a constant fill fails
            // the test.
            varied |= c.r != at(0, 0).r;
        }
    EXPECT_TRUE(varied);
    // (20,20) lies just past the 20x20 rectangle and must stay as filled.
    EXPECT_EQ(at(20, 20), (Rgb{7, 7, 7}));
}

// The glow reaches three pixels out from the 1x1 rectangle, covering the 7x7 square from 7 to 13:
// 49 pixels less the centre, which is 48. The value halves for each step of the larger of the x
// and y distances: 200 gives 100, 50 and 25 at distances 1, 2 and 3.
TEST_F(DrawRects, GlowFrameAroundOnePixelTouchesTheSevenSquareButItsCentre) {
    ASSERT_EQ(gfx_queue_glow_frame(g, rect(10, 10, 1, 1), 200, 200, 200), RES_OK);
    run();
    EXPECT_EQ(count_not(BLACK), 48);
    const Rgb shift0{100, 100, 100}, shift1{50, 50, 50}, shift2{25, 25, 25};
    // beside, then outwards; a row above the rectangle; the second column at d = 1 and 3; d = 2 over
    // the rectangle; the corner
    expect_pixels({{10, 10, BLACK}, {11, 10, shift0}, {12, 10, shift1}, {13, 10, shift2}, {10, 9, shift0},
                   {8, 9, shift1},   {8, 7, shift2},   {10, 8, shift1},   {7, 13, shift2}});
}

TEST_F(DrawRects, GradientMapReadsTheMapAtTheClippedOffset) {
    // Each map byte scales the payload colour (255,100,10) by byte/255. Map value 128 gives
    // (128,50,5), 255 gives the full colour, and 0 leaves black.
    uint8_t map[3 * 2] = {0, 128, 255, 255, 128, 0};
    Held holder(map);
    // x is -1, so map column 0 falls off screen and the clipped offset of one column makes screen
    // column 0 read map column 1.
    GfxGradientMapPayload p{-1, 0, 3, 2, holder.ref, 0, 0, 0, 255, 100, 10, {0, 0}};
    ASSERT_EQ(gfx_queue_gradient_map(g, p), RES_OK);
    run();
    // map column 1 at screen column 0
    expect_pixels({{0, 0, {128, 50, 5}}, {1, 0, {255, 100, 10}}, {0, 1, {128, 50, 5}}, {1, 1, BLACK}});
}

TEST_F(DrawRects, GridDrawsWholeRowsAndColumnDotsFromThePhaseAndNothingWithAZeroStep) {
    GfxGridPayload p{rect(0, 0, 10, 10), 255, 0, 0, 0, 4, 4, 1, 9};
    ASSERT_EQ(gfx_queue_grid(g, p), RES_OK);
    run();
    // row phase 9 is held to step - 1 = 3: rows 3 and 7; columns from 1: 1, 5, 9
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(at(x, 3), RED) << x;
        EXPECT_EQ(at(x, 7), RED) << x;
    }
    expect_pixels({{1, 0, RED}, {5, 0, RED}, {9, 8, RED}, {0, 0, BLACK}, {2, 0, BLACK}});
    // The two full rows give 20 pixels, and the other 8 rows each carry 3 column dots, 24 more.
    EXPECT_EQ(count_not(BLACK), 2 * 10 + 8 * 3);
    fill(BLACK);
    // The row step is 0 here; this grid must draw nothing at all.
    p = GfxGridPayload{rect(0, 0, 10, 10), 255, 0, 0, 0, 0, 4, 0, 0};
    ASSERT_EQ(gfx_queue_grid(g, p), RES_OK);
    run();
    EXPECT_EQ(count_not(BLACK), 0) << "a zero step draws nothing";
}

class DrawMasks : public DrawSurface {};

TEST_F(DrawMasks, BrightenMultipliesTheMaskedPixelsAndSaturates) {
    // Each mask byte covers one row with its highest bit on the left: 0x80 marks the first column,
    // 0x40 the second, 0xC0 both. A marked channel becomes channel x factor, raised to at least 2
    // x factor and capped at 255. So factor 3 turns (1,2,3) into (6,6,9) and 100 into 255.
    const struct {
        const char *what;
        std::vector<uint8_t> mask;   // one byte a row
        int16_t x, y;
        uint16_t w, h, factor;
        std::vector<Px> before, after;
        int changed;
    } cases[] = {
        {"factor two lifts black to four", {0x80, 0x40}, 3, 3, 8, 2, 2, {}, {{3, 3, {4, 4, 4}}, {4, 4, {4, 4, 4}}}, 2},
        {"multiplies and saturates", {0xC0}, 0, 0, 2, 1, 3, {{0, 0, {100, 10, 0}}, {1, 0, {1, 2, 3}}},
         {{0, 0, {255, 30, 6}}, {1, 0, {6, 6, 9}}}, 2},
        {"a factor below two does nothing", {0x80}, 0, 0, 1, 1, 1, {}, {}, 0},
        // the floor of 2 x factor is 400 here; a byte must not wrap to 144
        {"a large factor saturates instead of wrapping", {0x80}, 0, 0, 1, 1, 200, {}, {{0, 0, {255, 255, 255}}}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fill(BLACK);
        for (const Px &p : c.before) set(p.x, p.y, p.c);
        // A fresh shared mask for each case. Its destructor, at the end of the iteration, checks
        // that the command let go of it.
        Held holder(c.mask);
        ASSERT_EQ(gfx_queue_mask_brighten(g, GfxMaskBrightenPayload{holder.ref, 1, c.x, c.y, c.w, c.h, c.factor}),
                  RES_OK);
        run();
        for (const Px &p : c.after) EXPECT_EQ(at(p.x, p.y), p.c) << p.x << "," << p.y;
        EXPECT_EQ(count_not(BLACK), c.changed);
    }
}

TEST_F(DrawMasks, BlendBlockMixesByAlphaAndSkipsAlphaZero) {
    fill(Rgb{0, 0, 100});
    // Three pixels of four bytes each, the last byte being alpha: 255, then 128, then 0.
    uint8_t block[3 * 4] = {255, 255, 255, 255, 255, 255, 255, 128, 255, 0, 0, 0};
    Held holder(block);
    ASSERT_EQ(gfx_queue_blend_block(g, GfxBlendBlockPayload{0, 0, 0, {0, 0, 0}, holder.ref, 3, 1}), RES_OK);
    run();
    // Alpha 128 mixes src x 128/255 with dst x 127/255 in each channel, so blue is 128 +
    // 100*127/255. Alpha 0 leaves the screen pixel unchanged.
    expect_pixels({{0, 0, {255, 255, 255}}, {1, 0, {128, 128, 128 + 100 * 127 / 255}}, {2, 0, {0, 0, 100}}});
}

TEST_F(DrawMasks, SmoothBlendAveragesTheVisibleNeighbours) {
    set(1, 0, Rgb{90, 90, 90});   // right neighbour of the block's only pixel... outside the block
    set(0, 1, Rgb{90, 90, 90});   // below, inside the block
    // A 1-wide, 2-tall block. Only its first pixel has a nonzero alpha.
    uint8_t block[2 * 2 * 4] = {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    block[3] = 1;   // nearly transparent: the result is the averaged screen
    Held holder(block);
    ASSERT_EQ(gfx_queue_blend_block(g, GfxBlendBlockPayload{0, 0, GFX_BLEND_SMOOTH, {0, 0, 0}, holder.ref, 1, 2}),
              RES_OK);
    // With alpha 1 the black source adds nothing, and the averaged screen keeps 254/255 of its
    // weight: 45*254/255 in each channel.
    run();
    // neighbours inside the visible block area only: (0,0) and (0,1): (0 + 90) / 2 = 45
    EXPECT_EQ(at(0, 0), (Rgb{45 * 254 / 255, 45 * 254 / 255, 45 * 254 / 255}));
}

class DrawPoints : public DrawSurface {};

// The clip 0..9 is inclusive: (5,5) is drawn, while (10,5) and (-1,5) are not. The plot at x 64,
// queued with no clip, must still draw nothing because it lies off the surface.
TEST_F(DrawPoints, PlotHonoursClipAndScreen) {
    push_clip(0, 0, 9, 9);
    ASSERT_EQ(gfx_queue_plot(g, 5, 5, 255, 0, 0), RES_OK);
    ASSERT_EQ(gfx_queue_plot(g, 10, 5, 255, 0, 0), RES_OK);
    ASSERT_EQ(gfx_queue_plot(g, -1, 5, 255, 0, 0), RES_OK);
    pop_clip();
    ASSERT_EQ(gfx_queue_plot(g, 64, 0, 255, 0, 0), RES_OK);
    run();
    EXPECT_EQ(count_not(BLACK), 1);
    EXPECT_EQ(at(5, 5), RED);
}

// The 2x2 clip is in force when the circle is queued, yet the whole circle is drawn. Each lit
// pixel lies within 0.75 of radius 8 from (30,20), and its mirror images about x = 30 and y = 20
// are lit too.
TEST_F(DrawPoints, CircleLiesOnItsRadiusAndIgnoresTheClip) {
    push_clip(0, 0, 1, 1);
    ASSERT_EQ(gfx_queue_circle(g, 30, 20, 8, 255, 0, 0), RES_OK);
    pop_clip();
    run();
    int n = 0;
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x)
            if (at(x, y) == RED) {
                ++n;
                double r = std::hypot(x - 30, y - 20);
                EXPECT_NEAR(r, 8.0, 0.75) << x << "," << y;
                EXPECT_EQ(at(60 - x, y), RED);   // symmetric about the centre
                EXPECT_EQ(at(x, 40 - y), RED);
            }
    // A radius of 8 gives a circumference of about 50, so at least 40 pixels are expected.
    EXPECT_GE(n, 40);
    EXPECT_EQ(at(38, 20), RED);
    EXPECT_EQ(at(30, 12), RED);
}

// Radius 0 draws nothing. A radius-30 circle at the origin has most of its points off the surface,
// and only the on-screen ones, (30,0) and (0,30), must appear.
TEST_F(DrawPoints, CircleBelowRadiusOneAndOffScreenPointsAreSafe) {
    ASSERT_EQ(gfx_queue_circle(g, 10, 10, 0, 255, 0, 0), RES_OK);
    ASSERT_EQ(gfx_queue_circle(g, 0, 0, 30, 255, 0, 0), RES_OK);
    run();
    expect_pixels({{10, 10, BLACK}, {30, 0, RED}, {0, 30, RED}});
}

class DrawLines : public DrawSurface {
protected:
    // Queues a red line from (x,y) by (dx,dy). The same jitter goes to all three channels, and
    // step and phase drive the dashes.
    void line(int x, int y, int dx, int dy, int step = 0, int phase = 0, uint8_t jitter = 0) {
        GfxLinePayload p{int16_t(x), int16_t(y), int16_t(dx), int16_t(dy), 255, 0, 0,
                         jitter, jitter, jitter, uint16_t(step), int16_t(phase)};
        ASSERT_EQ(gfx_queue_line(g, p), RES_OK);
    }
};

TEST_F(DrawLines, EachLineLightsItsPixelsWithoutTheEndPoint) {
    struct P { int x, y; };
    // count is the number of lit pixels. A line of length n lights n pixels and never its end
    // point. Step 20 over 20 pixels drops 5, 10 and 15, leaving 17. Step 50 drops every even pixel
    // from 2 onwards. The clipped case keeps x 0..2 of -2..2.
    const struct { const char *what; int x, y, dx, dy, step; int count; std::vector<P> lit, dark; } cases[] = {
        {"zero length: one pixel", 4, 4, 0, 0, 0, 1, {{4, 4}}, {}},
        {"length five", 0, 0, 5, 0, 0, 5, {{4, 0}}, {{5, 0}}},
        // Steps in y; x moves when the accumulated 3s reach 9; the last pixel is one short of (7, 21).
        {"steep", 10, 30, -3, -9, 0, 9, {{10, 30}, {10, 29}, {10, 28}, {9, 27}, {8, 22}}, {{7, 21}}},
        {"dash step 50 skips every other pixel after the second", 0, 0, 10, 0, 50, 6,
         {{0, 0}, {1, 0}, {3, 0}, {5, 0}, {7, 0}, {9, 0}}, {{2, 0}, {4, 0}, {6, 0}, {8, 0}}},
        {"dash step 20 skips every fifth pixel after the first", 0, 0, 20, 0, 20, 17, {{0, 0}, {4, 0}, {6, 0}},
         {{5, 0}, {10, 0}, {15, 0}}},
        {"cut to the clip: -2 .. 2", -2, 0, 5, 0, 0, 3, {{0, 0}, {2, 0}}, {}},
    };
    for (const auto &c : cases) {
        fill(BLACK);
        line(c.x, c.y, c.dx, c.dy, c.step);
        run();
        EXPECT_EQ(count_not(BLACK), c.count) << c.what;
        for (const P &p : c.lit) EXPECT_EQ(at(p.x, p.y), RED) << c.what << " at " << p.x << "," << p.y;
        for (const P &p : c.dark) EXPECT_EQ(at(p.x, p.y), BLACK) << c.what << " at " << p.x << "," << p.y;
    }
}

TEST_F(DrawLines, JitterKeepsEachChannelWithinItsRange) {
    random_seed(99);
    // Base 100 with jitter 10 on red and blue and 0 on green. Red and blue must stay within
    // 90..110, and green must be exactly 100.
    GfxLinePayload p{0, 0, 40, 0, 100, 100, 100, 10, 0, 10, 0, 0};
    ASSERT_EQ(gfx_queue_line(g, p), RES_OK);
    run();
    bool varied = false;
    for (int x = 0; x < 40; ++x) {
        Rgb c = at(x, 0);
        EXPECT_GE(c.r, 90);
        EXPECT_LE(c.r, 110);
        EXPECT_EQ(c.g, 100);
        EXPECT_GE(c.b, 90);
        EXPECT_LE(c.b, 110);
        varied |= c.r != at(0, 0).r;
    }
    EXPECT_TRUE(varied);
}

class DrawTable : public DrawSurface {};

// Byte counts of 0 and 5 are refused, and the table in use stays as it was.
TEST_F(DrawTable, OnlyOneToFourBytesPerPixelAreAccepted) {
    const GfxPrimitives before = gfx_primitives();
    EXPECT_EQ(gfx_select_primitives(5), RES_OUT_OF_RANGE);
    EXPECT_EQ(gfx_select_primitives(0), RES_OUT_OF_RANGE);
    EXPECT_EQ(gfx_primitives().fill_rect, before.fill_rect);
}

// At two bytes per pixel the glow draws nothing, yet running it must still drop the sprite
// reference that queueing took: the count is 2 after queueing and 1 after run().
TEST_F(DrawTable, AtTwoBytesPerPixelSpriteGlowDropsItsReferenceAndDrawsNothing) {
    Sprite *s = sprite_from_art({"##", "##"});
    ASSERT_NE(s, nullptr);
    sprite_addref(s);
    sprite_build_outline_map(s);
    ASSERT_EQ(gfx_select_primitives(2), RES_OK);
    GfxSpriteGlowPayload p{};
    p.sprite = s;
    p.red[0] = 255;
    ASSERT_EQ(gfx_queue_sprite_glow(g, p), RES_OK);
    EXPECT_EQ(s->refcount, 2);
    run();
    EXPECT_EQ(s->refcount, 1);
    EXPECT_EQ(count_not(BLACK), 0);
    // Back to four bytes per pixel before the test ends.
    ASSERT_EQ(gfx_select_primitives(4), RES_OK);
    sprite_release(s);
}

}  // namespace
