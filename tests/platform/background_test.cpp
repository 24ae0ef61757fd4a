// Background slots, the working background and the commands that move pictures between them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstring>
#include <string>
#include <vector>
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/sprite.h"
#include "platform/scratch_store.h"
#include "support/fixture_store.h"
#include "support/run_program.h"

namespace {

// Reads the 32-bit pixel at x, y from rows pitch bytes apart at four bytes per pixel. memcpy reads
// the word without relying on the pointer's alignment.
uint32_t pixel_of(const uint8_t *pixels, int pitch, int x, int y) {
    uint32_t v;
    std::memcpy(&v, pixels + y * pitch + x * 4, 4);
    return v;
}
uint32_t surface_pixel(SDL_Surface *s, int x, int y) { return pixel_of(static_cast<uint8_t *>(s->pixels), s->pitch, x, y); }
// Sprite pixels are packed rows, so the pitch is width * 4.
uint32_t sprite_pixel(const Sprite *s, int x, int y) { return pixel_of(s->pixels.data(), s->width * 4, x, y); }

// Every test runs frames into a 1024 x 768 off-screen surface over the generated store.
class BackgroundSlots : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(open_generated_store());
        gfx_destroy();
        g = gfx_get();
        screen = gfx_create_surface32(GFX_WIDTH, GFX_HEIGHT);
        ASSERT_NE(screen, nullptr);
        SDL_FillRect(screen, nullptr, 0);
        gfx_screen_attach(screen);
    }
    // The graphics state is destroyed while the screen is still attached, and the surface is freed
    // only after it is detached.
    void TearDown() override {
        gfx_destroy();
        gfx_screen_attach(nullptr);
        SDL_FreeSurface(screen);
        store_shutdown();
    }
    // Queued commands do nothing until run() replays the frame, and they then execute in the order
    // queued.
    void queue_slot(DrawCommandFn *fn, uint32_t slot) { ASSERT_EQ(gfx_queue_command(g, fn, &slot, sizeof slot), RES_OK); }
    void queue_rect(DrawCommandFn *fn, int x, int y, int w, int h) {
        const GfxRect r{int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)};
        ASSERT_EQ(gfx_queue_command(g, fn, &r, sizeof r), RES_OK);
    }
    // The payload carries a pointer to the block's pixels, not the pixels themselves, so each
    // block vector stays alive until run().
    void queue_block(int x, int y, int w, int h, const std::vector<uint32_t> &block) {
        const BgPixelsPayload p{int16_t(x), int16_t(y), reinterpret_cast<const uint8_t *>(block.data()), uint16_t(w),
                                uint16_t(h)};
        ASSERT_EQ(gfx_queue_command(g, bg_put_pixels_command, &p, sizeof p), RES_OK);
    }
    void queue_plain(DrawCommandFn *fn) { ASSERT_EQ(gfx_queue_command(g, fn, nullptr, 0), RES_OK); }
    void run() { ASSERT_EQ(gfx_replay_frame(g, screen), RES_OK); }
    uint32_t work(int x, int y) { return sprite_pixel(g->work_bg, x, y); }

    Graphics    *g = nullptr;
    SDL_Surface *screen = nullptr;
};

// The working background is a separate screen-sized sprite, not a second reference to slot 0. Each
// sprite holds one reference, and work_bg_surface mirrors the working sprite's surface.
TEST_F(BackgroundSlots, SetMakesTheSlotCurrentWithAPrivateWorkingCopy) {
    queue_slot(bg_set_command, 0);
    run();
    ASSERT_NE(g->bg_slots[0], nullptr);
    EXPECT_EQ(g->current_bg, g->bg_slots[0]);
    ASSERT_NE(g->work_bg, nullptr);
    EXPECT_NE(g->work_bg, g->bg_slots[0]);
    EXPECT_EQ(g->work_bg_surface, g->work_bg->surface);
    EXPECT_EQ(g->bg_slots[0]->refcount, 1);
    EXPECT_EQ(g->work_bg->refcount, 1);
    for (int slot = 1; slot < GFX_BACKGROUND_SLOTS; ++slot) EXPECT_EQ(g->bg_slots[slot], nullptr) << slot;
    EXPECT_EQ(g->work_bg->width, GFX_WIDTH);
    EXPECT_EQ(g->work_bg->height, GFX_HEIGHT);
}

// Every slot but 7 is freed and slot 7 is loaded and set. Restoring the whole screen then paints
// slot 7 everywhere and leaves a single full-screen dirty rect.
TEST_F(BackgroundSlots, FirstFrameOfAScreenShowsItsBackgroundOverTheWholeScreen) {
    for (uint32_t slot = 0; slot < uint32_t(GFX_BACKGROUND_SLOTS); ++slot)
        queue_slot(slot == 7 ? bg_load_command : bg_free_command, slot);
    queue_slot(bg_set_command, 7);
    queue_plain(gfx_clear_restore_rects);
    queue_rect(gfx_restore_rect, 0, 0, GFX_WIDTH, GFX_HEIGHT);
    run();
    ASSERT_NE(g->bg_slots[7], nullptr);
    for (const auto &[x, y] : std::vector<std::pair<int, int>>{{0, 0}, {511, 384}, {1023, 767}, {100, 700}})
        EXPECT_EQ(surface_pixel(screen, x, y), sprite_pixel(g->bg_slots[7], x, y)) << x << "," << y;
    ASSERT_EQ(gfx_rect_count(&g->dirty), 1);
    const GfxRect whole = gfx_rect_at(&g->dirty, 0);
    EXPECT_EQ(whole.w, GFX_WIDTH);
    EXPECT_EQ(whole.h, GFX_HEIGHT);
}

// Reloading slot 3 keeps the same sprite at refcount 1. The load of 52, the set of 99, the free of
// 60 and the copy from 200 leave no working or current background and slot 3 untouched.
TEST_F(BackgroundSlots, LoadingALoadedSlotKeepsItsImageAndSlotsOutsideTheTableAreIgnored) {
    queue_slot(bg_load_command, 3);
    run();
    Sprite *first = g->bg_slots[3];
    ASSERT_NE(first, nullptr);
    queue_slot(bg_load_command, 3);
    run();
    EXPECT_EQ(g->bg_slots[3], first);
    EXPECT_EQ(first->refcount, 1);
    queue_slot(bg_load_command, 52);
    queue_slot(bg_set_command, 99);
    queue_slot(bg_free_command, 60);
    const BgCopyPayload copy{{0, 0, 10, 10}, 200};
    ASSERT_EQ(gfx_queue_command(g, bg_copy_rect_command, &copy, sizeof copy), RES_OK);
    run();
    EXPECT_EQ(g->work_bg, nullptr);
    EXPECT_EQ(g->current_bg, nullptr);
    EXPECT_EQ(g->bg_slots[3], first);
}

// The 2 x 4 reset at 10, 10 covers only columns 10 and 11, so column 12 of the red block stays
// red. The screen stays 0 because nothing was restored.
TEST_F(BackgroundSlots, ResetRectCopiesTheCurrentImageIntoTheWorkingOneOnly) {
    queue_slot(bg_set_command, 0);
    run();
    const std::vector<uint32_t> red(16, 0x00FF0000u);
    queue_plain(bg_lock_command);
    queue_block(10, 10, 4, 4, red);
    queue_plain(bg_unlock_command);
    run();
    queue_plain(bg_lock_command);
    EXPECT_EQ(work(12, 12), 0x00FF0000u);
    queue_rect(bg_reset_rect_command, 10, 10, 2, 4);
    queue_plain(bg_unlock_command);
    run();
    EXPECT_EQ(work(10, 12), sprite_pixel(g->current_bg, 10, 12));
    EXPECT_EQ(work(11, 13), sprite_pixel(g->current_bg, 11, 13));
    EXPECT_EQ(work(12, 12), 0x00FF0000u);
    EXPECT_EQ(surface_pixel(screen, 12, 12), 0u) << "the screen changes only when restored";
}

// The green block covers x 200..202 and y 300..301. The restore of 190..219 shows it, and x 203
// shows the current background.
TEST_F(BackgroundSlots, WorkingBackgroundChangesShowAfterARestore) {
    queue_slot(bg_set_command, 0);
    queue_rect(gfx_restore_rect, 0, 0, GFX_WIDTH, GFX_HEIGHT);   // a first blit would encode a keyed surface
    run();
    // Written every frame, the working copy is never run-length encoded: SDL would encode the
    // whole picture again after every write into it.
    EXPECT_FALSE(g->work_bg_surface->flags & (SDL_SRCCOLORKEY | SDL_RLEACCEL | SDL_RLEACCELOK));
    EXPECT_FALSE(SDL_MUSTLOCK(g->work_bg_surface));
    const std::vector<uint32_t> green(6, 0x0000FF00u);
    queue_plain(bg_lock_command);
    queue_block(200, 300, 3, 2, green);
    queue_plain(bg_unlock_command);
    queue_rect(gfx_restore_rect, 190, 290, 30, 30);
    run();
    EXPECT_EQ(surface_pixel(screen, 200, 300), 0x0000FF00u);
    EXPECT_EQ(surface_pixel(screen, 202, 301), 0x0000FF00u);
    EXPECT_EQ(surface_pixel(screen, 203, 301), sprite_pixel(g->current_bg, 203, 301));
}

TEST_F(BackgroundSlots, PixelBlocksAreClippedToTheScreen) {
    queue_slot(bg_set_command, 0);
    run();
    std::vector<uint32_t> block(8 * 3);
    // Each value is i + 1 times 0x10000, so every pixel identifies its block index, which is row *
    // 8 + column.
    for (size_t i = 0; i < block.size(); ++i) block[i] = 0x00010000u * uint32_t(i + 1);
    queue_plain(bg_lock_command);
    queue_block(1020, 766, 8, 3, block);   // 4 columns and 2 rows are on the screen
    queue_block(-2, -1, 8, 3, block);      // columns 2.. of rows 1.. land at 0, 0
    queue_plain(bg_unlock_command);
    run();
    // Screen 1023, 767 is column 3 of row 1, giving index 11. For the block at -2, -1, screen 0, 0
    // is column 2 of row 1 and screen 5, 1 is column 7 of row 2.
    EXPECT_EQ(work(1020, 766), block[0]);
    EXPECT_EQ(work(1023, 767), block[8 + 3]);
    EXPECT_EQ(work(0, 0), block[8 + 2]);
    EXPECT_EQ(work(5, 1), block[16 + 7]);
}

// Only the 10 x 10 square at 100, 100 comes from slot 1. Column 110 is the first column outside
// it, so it keeps slot 0, the current image.
TEST_F(BackgroundSlots, CopyRectBringsAnotherSlotsPictureIntoTheWorkingBackground) {
    queue_slot(bg_set_command, 0);
    queue_slot(bg_load_command, 1);
    const BgCopyPayload copy{{100, 100, 10, 10}, 1};
    ASSERT_EQ(gfx_queue_command(g, bg_copy_rect_command, &copy, sizeof copy), RES_OK);
    run();
    queue_plain(bg_lock_command);
    run();
    EXPECT_EQ(work(100, 100), sprite_pixel(g->bg_slots[1], 100, 100));
    EXPECT_EQ(work(109, 109), sprite_pixel(g->bg_slots[1], 109, 109));
    EXPECT_EQ(work(110, 109), sprite_pixel(g->bg_slots[0], 110, 109));
    queue_plain(bg_unlock_command);
    run();
}

// The red mark exists only on the screen. Capturing with both screen and background locked copies
// it into the working background, while 200, 200 matches the current image because the screen
// showed that image there.
TEST_F(BackgroundSlots, ACapturedScreenIsRepaintedUntilTheBackgroundIsReset) {
    queue_slot(bg_set_command, 0);
    queue_rect(gfx_restore_rect, 0, 0, GFX_WIDTH, GFX_HEIGHT);
    run();
    SDL_Rect mark{100, 100, 10, 10};
    SDL_FillRect(screen, &mark, 0x00FF0000u);   // drawn on the screen only
    queue_plain(gfx_lock_screen);
    queue_plain(bg_lock_command);
    queue_rect(bg_capture_screen_command, 0, 0, GFX_WIDTH, GFX_HEIGHT);
    queue_plain(bg_unlock_command);
    queue_plain(gfx_unlock_screen);
    run();
    queue_plain(bg_lock_command);
    EXPECT_EQ(work(105, 105), 0x00FF0000u);
    EXPECT_EQ(work(200, 200), sprite_pixel(g->current_bg, 200, 200));
    queue_plain(bg_unlock_command);
    run();

    // With the screen cleared, the restore of 90..119 repaints from the working background. The
    // mark comes back, 95, 95 shows the background, and 300, 300 lies outside the rect and stays
    // 0.
    SDL_FillRect(screen, nullptr, 0);
    queue_rect(gfx_restore_rect, 90, 90, 30, 30);
    run();
    EXPECT_EQ(surface_pixel(screen, 105, 105), 0x00FF0000u) << "the kept picture is repainted";
    EXPECT_EQ(surface_pixel(screen, 95, 95), sprite_pixel(g->current_bg, 95, 95));
    EXPECT_EQ(surface_pixel(screen, 300, 300), 0u);

    queue_plain(bg_lock_command);
    queue_rect(bg_reset_rect_command, 0, 0, GFX_WIDTH, GFX_HEIGHT);
    queue_plain(bg_unlock_command);
    queue_rect(gfx_restore_rect, 90, 90, 30, 30);
    run();
    EXPECT_EQ(surface_pixel(screen, 105, 105), sprite_pixel(g->current_bg, 105, 105)) << "the clean picture is back";
}

// A capture before any set has nowhere to go and creates no working background.
TEST_F(BackgroundSlots, CaptureIsClippedToTheScreenAndNeedsAWorkingBackground) {
    SDL_FillRect(screen, nullptr, 0x00FF0000u);
    queue_rect(bg_capture_screen_command, 0, 0, GFX_WIDTH, GFX_HEIGHT);
    run();
    EXPECT_EQ(g->work_bg, nullptr);

    queue_slot(bg_set_command, 0);
    queue_plain(bg_lock_command);
    // The 20 x 20 capture at 1020, 760 is clipped to x 1020..1023 and y 760..767, and the one at
    // -5, -5 is clipped to 0..4, so 1019 and 5, 5 keep the current image.
    queue_rect(bg_capture_screen_command, 1020, 760, 20, 20);
    queue_rect(bg_capture_screen_command, -5, -5, 10, 10);
    run();
    EXPECT_EQ(work(1023, 767), 0x00FF0000u);
    EXPECT_EQ(work(1019, 767), sprite_pixel(g->current_bg, 1019, 767));
    EXPECT_EQ(work(0, 0), 0x00FF0000u);
    EXPECT_EQ(work(4, 4), 0x00FF0000u);
    EXPECT_EQ(work(5, 5), sprite_pixel(g->current_bg, 5, 5));
    queue_plain(bg_unlock_command);
    run();
}

// Freeing slot 0 clears the slot and the current image but keeps the working background. The later
// reset has no image to copy from, so the blue pixels stay.
TEST_F(BackgroundSlots, FreeingTheCurrentSlotKeepsTheWorkingBackgroundAndStopsResets) {
    queue_slot(bg_set_command, 0);
    run();
    const std::vector<uint32_t> blue(4, 0x000000FFu);
    queue_plain(bg_lock_command);
    queue_block(0, 0, 2, 2, blue);
    queue_plain(bg_unlock_command);
    queue_slot(bg_free_command, 0);
    queue_plain(bg_lock_command);
    queue_rect(bg_reset_rect_command, 0, 0, 2, 2);
    run();
    EXPECT_EQ(g->bg_slots[0], nullptr);
    EXPECT_EQ(g->current_bg, nullptr);
    ASSERT_NE(g->work_bg, nullptr);
    EXPECT_EQ(work(1, 1), 0x000000FFu) << "nothing to reset from";
    queue_plain(bg_unlock_command);
    run();
}

// A store that holds no backgrounds.
class MissingBackground : public BackgroundSlots {
protected:
    // The store opened after the base setup holds only other.txt, so no background file can be
    // found.
    void SetUp() override {
        BackgroundSlots::SetUp();
        store.text("other.txt", "x");
        ASSERT_TRUE(store.open());
    }
    ScratchStore store;
    LogFileCatcher log{fresh_test_dir("background-log")};
};

// The failed set and load leave every pointer null. Each failure writes one error line ending in
// CRLF, and bg_load_file reports RES_READ_FAILED with a null output.
TEST_F(MissingBackground, SetChangesNothingAndLogsTheFailureAndTheFileLoaderReportsIt) {
    queue_slot(bg_set_command, 5);
    queue_slot(bg_load_command, 6);
    run();
    EXPECT_EQ(g->bg_slots[5], nullptr);
    EXPECT_EQ(g->work_bg, nullptr);
    EXPECT_EQ(g->current_bg, nullptr);
    const std::string text = log.text();
    EXPECT_NE(text.find("[ERROR] Failed to load bg 5\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[ERROR] Failed to load bg 6\r\n"), std::string::npos) << text;
    Sprite *out = nullptr;
    EXPECT_EQ(bg_load_file(9, &out), RES_READ_FAILED);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
