// Portal (open, hold, close; the ship outline), halo, sprite sequence and sprite burst.
#include <cstdio>

#include "effect_fixture.h"
#include "effects/effect_sprite.h"
#include "platform/anim.h"
#include "platform/colour_fade.h"

namespace {

// Loads the effect types from the generated store once for the whole suite. The result is dropped,
// so a test that needs an animation or frame checks for it itself, as the first test does with
// ASSERT_TRUE.
class Portal : public EffectTest {
protected:
    static void SetUpTestSuite() { (void)load_types(GENERATED_STORE_PATH); }
};

// The frame an animation entry shows, by entry index.
int entry_frame(const Animation *a, int i) { return a->pairs[size_t(i)].frame; }

// Each animation comes from a style (first argument) and an animation index (second). Its entries
// are listed stretch by stretch, so a seam shows where one stretch hands over to the next. For a0,
// the stretch 62..123 fills entries 0..61, entry 62 starts 124..154, and entry 93 jumps back to
// 92. That gives 62+31+32+31+31 = 187 entries.
TEST_F(Portal, TheFourAnimationsPlayTheirFixedStretchesSixtyMillisecondsAFrame) {
    const Animation *a0 = effect_portal_animation(0, 0);
    const Animation *a1 = effect_portal_animation(0, 1);
    const Animation *a2 = effect_portal_animation(0, 2);
    const Animation *a3 = effect_portal_animation(1, 3);
    ASSERT_TRUE(a0 && a1 && a2 && a3);
    // Each is a run of stretches: 0 62..123, 124..154, 92..123, 62..92, 155..185; 1 124..185 twice,
    // 62..92, 155..185; 2 124..185 twice, 0..61; 3 0..62 twice, 124..185. (entry, frame) at the seams:
    const struct {
        const Animation *anim;
        int count;
        std::vector<std::pair<int, int>> seams;
    } cases[] = {{a0, 187, {{0, 62}, {61, 123}, {62, 124}, {92, 154}, {93, 92}, {125, 62}, {155, 92}, {156, 155}, {186, 185}}},
                 {a1, 186, {{62, 124}, {124, 62}, {155, 155}}},
                 {a2, 186, {{124, 0}, {185, 61}}},
                 {a3, 188, {{62, 62}, {63, 0}, {126, 124}}}};
    for (const auto &c : cases) {
        ASSERT_EQ(anim_count(c.anim), c.count);
        for (const auto &[entry, frame] : c.seams) EXPECT_EQ(entry_frame(c.anim, entry), frame) << entry;
    }
    // a2 has 186 entries at 60 ms each, so it runs 11160 ms in all.
    EXPECT_EQ(anim_sum_durations(a2), 186 * 60);
    // Style 2 and animation index 4 lie past the ends and give no animation.
    EXPECT_EQ(effect_portal_animation(2, 0), nullptr);
    EXPECT_EQ(effect_portal_animation(0, 4), nullptr);
}

TEST_F(Portal, OpensAboutTwoMillisecondsAPercentHoldsItsTimeAndClosesInTwoHundred) {
    FakeMap map;
    PortalEffect *p = effect_create_portal(0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->frame_count, 186);
    p->owner = as_map(&map);
    p->x = 100;
    p->y = 80;
    // The centre is taken once, before opening. Width and height change as the portal opens and
    // closes, and halving them in integers lets the centre drift by at most one pixel.
    const int centre_x = p->x + p->width / 2, centre_y = p->y + p->height / 2;
    effect_portal_open(p, 0, 3100);
    // Makes the portal keep its owner map busy. map.busy is back at 0 at the end only if finishing
    // lifts the block.
    effect_set_blocking(p);
    int opening = 0, holding = 0, closing = 0;
    // 1000 steps of 20 ms is 20 s of game time, far more than the roughly 3.5 s the three phases
    // need, so the cap only stops a portal that never finishes.
    for (int i = 0; i < 1000 && !effect_is_finished(p); ++i) {
        const int phase = p->phase;
        effect_update(p, 20);
        (phase == PORTAL_OPENING ? opening : phase == PORTAL_HOLDING ? holding : closing) += 20;
        EXPECT_NEAR(p->x + p->width / 2, centre_x, 1) << "the portal grows and shrinks about its centre";
        EXPECT_NEAR(p->y + p->height / 2, centre_y, 1);
        EXPECT_GE(p->percent, 0);
        EXPECT_LE(p->percent, 100);
    }
    ASSERT_TRUE(effect_is_finished(p));
    // Opening goes from 2 to 100 percent. At 2 ms a percent that is 196 ms, which fits in 200. At
    // 4 percent every 2 ms it is about 49 ms, which rounds up to three steps, or 60 ms.
    EXPECT_LE(opening, 200) << "98 percent at 2 ms each, quicker with the extra steps";
    EXPECT_GE(opening, 60) << "at most 4 percent every 2 ms";
    EXPECT_GE(holding, 3100);
    EXPECT_LE(holding, 3120);
    EXPECT_EQ(closing, 200);
    // A closed portal has shrunk to 2 by 2 pixels.
    EXPECT_EQ(p->width, 2);
    EXPECT_EQ(p->height, 2);
    EXPECT_EQ(map.busy, 0) << "the finished portal's block is lifted";
    effect_free(p);
}

TEST_F(Portal, NothingShowsOrMovesDuringTheStartDelay) {
    PortalEffect *p = effect_create_portal(1);
    effect_portal_open(p, 100, 500);
    const int w = p->width;
    // Four 20 ms steps are 80 ms, still inside the 100 ms start delay. So the size and the
    // starting 2 percent must not have moved.
    run(p, 20, 4);
    EXPECT_EQ(p->width, w);
    EXPECT_EQ(p->percent, 2);
    draw_alone(p, 10, 10);
    EXPECT_EQ(lit_pixels_near(50, 50, 40), 0);
    // Twenty more steps (400 ms) carry it past the delay, and the portal lights pixels around its
    // own centre.
    run(p, 20, 20);
    draw_alone(p, 10, 10);
    EXPECT_GT(lit_pixels_near(10 + p->width / 2, 10 + p->height / 2, 20), 0);
    effect_free(p);
}

TEST_F(Portal, TheOutlineEndsTheStepAfterItsShipDiesAndLetsGoOfIt) {
    FakeObject ship;
    ship.view.leaving = true;
    ship.view.w = ship.view.h = 40;
    PortalEffect *p = effect_create_portal(0);
    // The ship is leaving, so setting it puts the portal in outline mode. The portal also takes a
    // reference, which raises refs from 1 to 2; freeing the portal gives it back.
    effect_portal_set_object(p, as_object(&ship));
    EXPECT_EQ(ship.refs, 2);
    EXPECT_EQ(p->mode, PORTAL_MODE_OUTLINE);
    run(p, 20, 5);
    EXPECT_FALSE(effect_is_finished(p));
    ship.view.dead = true;
    // Only the update after the ship dies finishes the outline; the five steps before it leave it
    // running.
    effect_update(p, 20);
    EXPECT_TRUE(effect_is_finished(p));
    effect_free(p);
    EXPECT_EQ(ship.refs, 1);
}

TEST_F(Portal, TheOutlineFollowsTheTurnFlagsAndTheStagePicksItsAnimation) {
    FakeObject ship;
    ship.view.leaving = true;
    ship.view.stage = 2;
    PortalEffect *p = effect_create_portal(0);
    effect_portal_set_object(p, as_object(&ship));
    // The ship's stage chooses the animation: stage 2 shows animation 1 and stage 0 shows
    // animation 3. Setting left then ends the outline on the next step.
    effect_update(p, 20);
    EXPECT_EQ(p->anim, 1);
    ship.view.stage = 0;
    effect_update(p, 20);
    EXPECT_EQ(p->anim, 3);
    ship.view.left = true;
    effect_update(p, 20);
    EXPECT_TRUE(effect_is_finished(p));
    effect_free(p);

    PortalEffect *q = effect_create_portal(0);
    effect_portal_set_object(q, as_object(&ship));
    ship.view.leaving = ship.view.left = false;   // its turn is no longer done
    effect_update(q, 20);
    EXPECT_TRUE(effect_is_finished(q));
    effect_free(q);
}

TEST_F(Portal, TheScanPointWalksOnlyOverOpaquePixelsOfTheShip) {
    Canvas picture = canvas_create(12, 6, {0, 0, 0, 0});
    // Only row 3, columns 2 to 9, is opaque. Every shown scan point must land inside that strip.
    for (int x = 2; x < 10; ++x) canvas_set(&picture, x, 3, {1, 1, 1, 1});   // one row of hull
    Sprite *image = sprite_from_canvas(picture);
    ASSERT_NE(image, nullptr);
    // The extra reference keeps the picture alive while the fake ship holds it. The release at the
    // end balances it.
    sprite_addref(image);
    FakeObject ship;
    ship.view.leaving = true;
    ship.view.image = image;
    ship.view.x = 0;
    ship.view.y = 0;
    ship.view.w = 12;
    ship.view.h = 6;
    PortalEffect *p = effect_create_portal(0);
    effect_portal_set_object(p, as_object(&ship));
    int seen = 0;
    for (int i = 0; i < 400; ++i) {
        effect_update(p, 20);
        // A negative scan_x marks the waits between scans, when no point is shown.
        if (p->scan_x < 0) continue;
        ++seen;
        EXPECT_EQ(p->scan_y, 3);
        EXPECT_GE(p->scan_x, 2);
        EXPECT_LT(p->scan_x, 10);
    }
    EXPECT_GT(seen, 0) << "the scan point shows between its waits";
    effect_free(p);
    sprite_release(image);
}

class PortalStyles : public EffectTest {
protected:
    // The test below opens a store of its own with a broken portal style. Reloading the generated
    // store here restores the real types for the suites that follow.
    void TearDown() override {
        (void)load_types(GENERATED_STORE_PATH);
        EffectTest::TearDown();
    }
};

TEST_F(PortalStyles, AStyleShortOfItsFramesIsRefusedAndItsPortalsStillEnd) {
    std::vector<std::pair<std::string, Canvas>> files;
    // Writes frames 000 to 184, 185 in all. The animations above use frames up to 185, so the
    // style is one frame short.
    for (int f = 0; f < 185; ++f) {
        char path[48];
        std::snprintf(path, sizeof path, "effect/portal/000/png/%.3i.png", f);
        files.emplace_back(path, solid_canvas(2, 2));
    }
    ASSERT_TRUE(open_store(pack_store(fresh_test_dir("effects"), files)));
    // The style is refused as a whole, and no animation from it can be fetched afterwards.
    EXPECT_EQ(effect_load_type(EFFECT_PORTAL), RES_READ_FAILED);
    EXPECT_EQ(effect_portal_animation(0, 0), nullptr);
    PortalEffect *p = effect_create_portal(0);
    ASSERT_NE(p, nullptr);
    // The portal is still made, with no frames. Opening, updating and drawing it must still reach
    // the end within 100 steps.
    EXPECT_EQ(p->frames, nullptr);
    effect_portal_open(p, 0, 100);
    for (int i = 0; i < 100 && !effect_is_finished(p); ++i) {
        effect_update(p, 20);
        effect_draw(p, g, 10, 10);
    }
    EXPECT_TRUE(effect_is_finished(p));
    replay();
    effect_free(p);
}

class Halo : public EffectTest {
protected:
    static void SetUpTestSuite() { (void)load_types(GENERATED_STORE_PATH); }
};

TEST_F(Halo, EveryStyleHasAFirstFrameAndDrawsItBlendedAtItsAnchor) {
    // For every style, the halo takes its width from that style's first frame and lights pixels at
    // its centre when drawn alone at (20, 20).
    for (int s = 0; s < HALO_STYLE_COUNT; ++s) {
        HaloEffect *h = effect_create_halo(s);
        ASSERT_NE(h, nullptr) << s;
        ASSERT_NE(effect_halo_first_frame(s), nullptr) << s;
        EXPECT_EQ(h->width, effect_halo_first_frame(s)->width);
        draw_alone(h, 20, 20);
        EXPECT_GT(lit_pixels_near(20 + h->width / 2, 20 + h->height / 2, 2), 0) << s;
        effect_free(h);
    }
    EXPECT_LT(effect_halo_first_frame(5)->width, effect_halo_first_frame(6)->width) << "5 small, 6 large";
    EXPECT_EQ(effect_create_halo(7), nullptr);
    // A negative style gives no first frame.
    EXPECT_EQ(effect_halo_first_frame(-1), nullptr);
}

class SpriteSequence : public EffectTest {};

TEST_F(SpriteSequence, ScalingOverNoTimeTakesTenMillisecondsAfterItsDelay) {
    Sprite *s = sprite_from_canvas(solid_canvas(20, 10));
    sprite_addref(s);
    Animation *anim = anim_create(1, 0);
    anim_add_frame(anim, 0, 600);
    SpriteSequenceEffect *e = effect_create_sprite_sequence(&s, 1, anim);
    ASSERT_NE(e, nullptr);
    // Making the sequence takes a reference to the sprite (2), and freeing the sequence gives it
    // back (1).
    EXPECT_EQ(s->refcount, 2);
    effect_sequence_scale_to(e, 5, 0, 40);
    // A target reached over 0 ms still gets 10 ms to scale in.
    EXPECT_EQ(e->scale_ms, 10);
    effect_update(e, 20);
    effect_update(e, 20);
    // The two 20 ms steps only use up the 40 ms delay, so the scale stays at 100.
    EXPECT_EQ(e->scale, 100) << "still in its delay";
    effect_update(e, 5);
    // 5 ms is half of the 10 ms, so the scale stands halfway from 100 to 5: 100 - 47 = 53.
    EXPECT_EQ(e->scale, 100 - 95 / 2);
    effect_update(e, 20);
    EXPECT_EQ(e->scale, 5);
    // The single frame lasts 600 ms. 40 + 5 + 20 + 600 ms is past it, so the sequence must have
    // ended with its animation.
    run(e, 20, 30);
    EXPECT_TRUE(effect_is_finished(e)) << "ends with its animation";
    effect_free(e);
    EXPECT_EQ(s->refcount, 1);
    sprite_release(s);
    // With no sprites, no sequence is made.
    EXPECT_EQ(effect_create_sprite_sequence(nullptr, 1, nullptr), nullptr);
}

class SpriteBurst : public EffectTest {};

TEST_F(SpriteBurst, APictureOfOnlyTransparentPixelsDissolvesAtOnceAndEndsTenDrawsLater) {
    Sprite *s = sprite_from_canvas(canvas_create(6, 6, {0, 0, 0, 0}));
    ASSERT_NE(s, nullptr);
    sprite_addref(s);
    SpriteBurstEffect *b = effect_create_sprite_burst(s, 3, 3, 45);
    ASSERT_NE(b, nullptr);
    // With no opaque pixel there is nothing to dissolve, so the first update marks it dissolved.
    effect_update(b, 20);
    EXPECT_TRUE(b->state & BURST_DISSOLVED);
    // Nine draw-and-update rounds leave it running; the tenth ends it.
    for (int i = 0; i < 9; ++i) {
        effect_draw(b, g, 10, 10);
        effect_update(b, 20);
        EXPECT_FALSE(effect_is_finished(b)) << "draw " << i + 1;
    }
    effect_draw(b, g, 10, 10);
    effect_update(b, 20);
    EXPECT_TRUE(effect_is_finished(b));
    replay();
    effect_free(b);
    sprite_release(s);
}

TEST_F(SpriteBurst, TheGlowShrinksAndFadesToNothingAndTheOriginalPictureIsUntouched) {
    Sprite *s = sprite_from_canvas(solid_canvas(16, 16, {0.5f, 0.5f, 0.5f, 1}));
    sprite_addref(s);
    // A copy of the pixels from before the burst. It is compared at the end to show that the burst
    // works on pixels of its own.
    const SpritePixels before = s->pixels;
    SpriteBurstEffect *b = effect_create_sprite_burst(s, 8, 8, 90);
    int steps = 0;
    // The cap of 1000 steps only guards against a burst that never dissolves. The check that it
    // took more than five steps shows the glow fades gradually rather than at once.
    while (!(b->state & BURST_DISSOLVED) && steps < 1000) {
        effect_update(b, 20);
        effect_draw(b, g, 0, 0);   // a queued copy must not be changed under the command
        ++steps;
    }
    EXPECT_TRUE(b->state & BURST_DISSOLVED);
    EXPECT_GT(steps, 5);
    EXPECT_EQ(s->pixels, before);
    replay();
    effect_free(b);
    sprite_release(s);
}

}  // namespace
