// Factories: set-up from the kinds' register functions, objects made from templates, and the
// reference-counted load groups with their resolve step.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>
#include "platform/draw_fixture.h"
#include "platform/store.h"
#include "platform/store_format.h"
#include "platform/store_write.h"
#include "support/fixture_store.h"
#include "test_support.h"
#include "world_test_kind.h"

using namespace world_test;

namespace {

// ---- Set-up and creation ----

using FactorySetUp = WorldFixture;

// The THING factory must hold THING_TEMPLATES templates, each with subtype equal to its index and
// owning both its frames and anims arrays. Indices outside 0..count-1 and unknown kind 5 give
// null.
TEST_F(FactorySetUp, TemplatesOwnTheirArraysAndKnowTheirIndex) {
    Factory *f = factory_get(THING);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, THING);
    ASSERT_EQ(f->template_count, THING_TEMPLATES);
    for (int32_t i = 0; i < THING_TEMPLATES; ++i) {
        GameObject *tmpl = factory_get_template(THING, i);
        ASSERT_NE(tmpl, nullptr);
        EXPECT_EQ(tmpl->subtype, i);
        EXPECT_EQ(tmpl->flags & (OBJ_OWNS_FRAMES | OBJ_OWNS_ANIMS), OBJ_OWNS_FRAMES | OBJ_OWNS_ANIMS);
    }
    EXPECT_EQ(factory_get_template(THING, THING_TEMPLATES), nullptr);
    EXPECT_EQ(factory_get_template(THING, -1), nullptr);
    EXPECT_EQ(factory_get(5), nullptr);
    EXPECT_EQ(g_calls.extra_loaded, 1) << "the kind's shared data loads once at set-up";
}

TEST_F(FactorySetUp, AnObjectCopiesItsTemplateButNotItsOwnership) {
    GameObject *tmpl = factory_get_template(THING, 2);
    GameObject *obj = factory_create_object(THING, 2);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->subtype, 2);
    EXPECT_EQ(obj->name, "Thing 2");
    EXPECT_EQ(thing(obj)->label, "label 2") << "the kind's copy_template ran";
    // Only OBJ_TEMPLATE_BITS carry over, so the object shares the template's frames pointer
    // (checked below) without either ownership bit.
    EXPECT_EQ(obj->flags & ~OBJ_TEMPLATE_BITS, 0u) << "ownership bits stay with the template";
    EXPECT_EQ(obj->flags & OBJ_TEMPLATE_BITS, OBJ_NO_MINIMAP_DOT | OBJ_NO_POINTER_HIT);
    // These values are the test kind's settings for template 2.
    EXPECT_EQ(std::tuple(obj->speed, obj->initiative_rate, obj->mass, obj->frame_count), std::tuple(500, 42, 300, 2));
    EXPECT_EQ(obj->frames, tmpl->frames);
    EXPECT_EQ(std::tuple(obj->frame, obj->w, obj->h), std::tuple(0, 10, 8)) << "frame 0 selected";
    // A freshly made object has id 0 and refcount 0.
    EXPECT_EQ(std::pair(obj->id, obj->refcount), std::pair(uint64_t(0), 0));
    // The kind's hooks run once each, in this order, during creation.
    EXPECT_EQ(g_calls.names, (std::vector<std::string>{"init", "copy_template", "on_created"}));
    object_destroy(obj);
}

// Out-of-range templates, unknown kind 7, and DART template 2 all make nothing. The kind's init
// never runs, so the checks come before any object is built.
TEST_F(FactorySetUp, BadKindOrTemplateMakesNothing) {
    EXPECT_EQ(factory_create_object(THING, THING_TEMPLATES), nullptr);
    EXPECT_EQ(factory_create_object(THING, -1), nullptr);
    EXPECT_EQ(factory_create_object(7, 0), nullptr);
    EXPECT_EQ(factory_create_object(DART, 2), nullptr) << "the dart factory has two templates";
    EXPECT_EQ(g_calls.count("init"), 0);
}

// Always fails with RES_READ_FAILED. It is registered as OBJECT_SECTOR's load_extra to cut set-up
// short.
Result failing_extra() { return RES_READ_FAILED; }
void failing_factory(Factory *f) {
    f->template_count = 1;
    f->load_extra = failing_extra;
}
// Four templates for the kind after the failing one. The test expects none of them to be made.
void late_factory(Factory *f) { f->template_count = 4; }

// From the results, kinds set up in order: THING, then OBJECT_SECTOR, then OBJECT_SITE. The failed
// extra load keeps OBJECT_SITE empty.
TEST_F(FactorySetUp, AFailedExtraLoadLeavesTheLaterKindsEmpty) {
    factory_free();
    factory_set_register(OBJECT_SECTOR, failing_factory);
    factory_set_register(OBJECT_SITE, late_factory);
    EXPECT_EQ(factory_init(), RES_READ_FAILED);
    EXPECT_NE(factory_get_template(THING, 0), nullptr) << "the kinds before it are set up";
    EXPECT_NE(factory_get_template(OBJECT_SECTOR, 0), nullptr);
    EXPECT_EQ(factory_get_template(OBJECT_SITE, 0), nullptr);
    // A second init returns RES_OK without retrying the failed kind.
    EXPECT_EQ(factory_init(), RES_OK) << "set up once, even after a failure";
    // Puts back the fixture's registers for sector and site and sets up again, so the fixture's
    // TearDown finds the usual kinds.
    factory_free();
    factory_set_register(OBJECT_SECTOR, nullptr);
    factory_set_register(OBJECT_SITE, no_site_factory);
    ASSERT_EQ(factory_init(), RES_OK);
}

TEST_F(FactorySetUp, FreeDestroysTheTemplatesAndFreesTheSharedData) {
    // Loads a frames group first, so free has sprites to let go of.
    factory_acquire_group(THING, 1, FACTORY_GROUP_FRAMES);
    ASSERT_EQ(factory_resolve_load_groups(), RES_OK);
    factory_free();   // that it lets go of the frame sprites: FrameGroups below
    EXPECT_EQ(g_calls.extra_freed, 1);
    EXPECT_EQ(g_calls.freed, THING_TEMPLATES) << "every template destroyed";
    factory_free();   // never set up again: nothing happens
    EXPECT_EQ(g_calls.extra_freed, 1);
}

// What the title does on entry: a release and a resolve, which find nothing set up to act on.
TEST_F(FactorySetUp, AReleaseOrResolveBeforeSetUpSetsNothingUp) {
    // After free, the release and resolve act on nothing, so extra_loaded stays at the 1 from the
    // fixture's own set-up. Only an acquire sets the factory up again.
    factory_free();
    factory_release_all_groups(FACTORY_GROUP_FRAMES);
    EXPECT_EQ(factory_resolve_load_groups(), RES_OK);
    EXPECT_EQ(g_calls.extra_loaded, 1) << "no templates made again";
    factory_acquire_group_all(FACTORY_GROUP_FRAMES);
    EXPECT_EQ(g_calls.extra_loaded, 2) << "a request sets them up";
}

// ---- Load groups ----

class LoadGroups : public WorldFixture {
protected:
    // Read the factory's per-template, per-group counters directly: requested holds the
    // outstanding requests, loaded holds what the last resolve applied.
    const Factory *f() { return factory_get(THING); }
    int32_t loaded(int32_t t, int32_t group) { return f()->loaded[size_t(t)][size_t(group)]; }
    int32_t requested(int32_t t, int32_t group) { return f()->requested[size_t(t)][size_t(group)]; }
};

TEST_F(LoadGroups, NothingLoadsBeforeAResolveAndAReleaseAtZeroStaysAtZero) {
    // An acquire only counts the request, and the loader first runs inside
    // factory_resolve_load_groups.
    factory_acquire_group(THING, 0, FACTORY_GROUP_PARAMS);
    EXPECT_EQ(requested(0, FACTORY_GROUP_PARAMS), 1);
    EXPECT_EQ(g_calls.loads[0][FACTORY_GROUP_PARAMS], 0);
    ASSERT_EQ(factory_resolve_load_groups(), RES_OK);
    EXPECT_EQ(g_calls.loads[0][FACTORY_GROUP_PARAMS], 1);
    // Releases on counts already at zero leave them at zero, and a later acquire counts from there
    // to 1.
    factory_release_detail_group(THING, 0);
    factory_release_all_groups(FACTORY_GROUP_FRAMES);
    EXPECT_EQ(requested(0, FACTORY_GROUP_DETAIL), 0);
    EXPECT_EQ(requested(2, FACTORY_GROUP_FRAMES), 0);
    factory_acquire_group(THING, 0, FACTORY_GROUP_DETAIL);
    EXPECT_EQ(requested(0, FACTORY_GROUP_DETAIL), 1);
}

// Two all-requests put 2 on every THING template and on DART template 1. One all-release lowers
// only that group, to 1.
TEST_F(LoadGroups, AllGroupRequestsReachEveryTemplateOfEveryFactory) {
    factory_acquire_group_all(FACTORY_GROUP_ENCOUNTER);
    factory_acquire_group_all(FACTORY_GROUP_ENCOUNTER);
    for (int32_t t = 0; t < THING_TEMPLATES; ++t) EXPECT_EQ(requested(t, FACTORY_GROUP_ENCOUNTER), 2) << t;
    EXPECT_EQ(factory_get(DART)->requested[1][FACTORY_GROUP_ENCOUNTER], 2);
    factory_release_all_groups(FACTORY_GROUP_ENCOUNTER);
    EXPECT_EQ(requested(2, FACTORY_GROUP_ENCOUNTER), 1);
    EXPECT_EQ(requested(2, FACTORY_GROUP_PARAMS), 0) << "other groups untouched";
}

TEST_F(LoadGroups, RequestsOutsideTheRangesAreIgnored) {
    // Template too high, group equal to FACTORY_GROUP_COUNT, negative template, kind 9 and group
    // -1 are each ignored. No counter of any template moves.
    factory_acquire_group(THING, THING_TEMPLATES, 0);
    factory_acquire_group(THING, 0, FACTORY_GROUP_COUNT);
    factory_acquire_group(THING, -1, 0);
    factory_acquire_group(9, 0, 0);
    factory_acquire_group_all(-1);
    for (int32_t t = 0; t < THING_TEMPLATES; ++t)
        for (int32_t g = 0; g < FACTORY_GROUP_COUNT; ++g) EXPECT_EQ(requested(t, g), 0);
}

// Darts whose parameter group counts its loads: the kind after the test kind.
int32_t g_dart_loads = 0;
void counting_dart_factory(Factory *f) {
    f->template_count = 2;
    f->load_params = [](GameObject *) {
        ++g_dart_loads;
        return RES_OK;
    };
}

// One template's failing group leaves every later template and kind to load in the same resolve;
// the failure is named once however often the resolve tries the group again.
TEST_F(LoadGroups, AFailedLoadStopsNoOtherGroupAndIsRetriedQuietlyNextTime) {
    factory_free();
    factory_set_register(DART, counting_dart_factory);
    ASSERT_EQ(factory_init(), RES_OK);
    fill_templates();
    // Reset after set-up so that only this test's resolves are counted.
    g_dart_loads = 0;
    factory_acquire_group(THING, 0, FACTORY_GROUP_PARAMS);
    factory_acquire_group(THING, 1, FACTORY_GROUP_PARAMS);
    factory_acquire_group(THING, 2, FACTORY_GROUP_PARAMS);
    factory_acquire_group(DART, 1, FACTORY_GROUP_PARAMS);
    // Makes THING template 1's load fail, as the logged "Thing:1" shows. The value -1 later turns
    // the failure off.
    g_calls.fail_load_template = 1;
    {
        LogFileCatcher log(fresh_test_dir("factory_groups"));
        // The resolve reports the failure yet still loads templates 0 and 2 and DART template 1.
        EXPECT_EQ(factory_resolve_load_groups(), RES_READ_FAILED);
        EXPECT_EQ(loaded(0, FACTORY_GROUP_PARAMS), 1);
        EXPECT_EQ(loaded(1, FACTORY_GROUP_PARAMS), 0) << "the failing group keeps its old count";
        EXPECT_EQ(loaded(2, FACTORY_GROUP_PARAMS), 1) << "a later template still loads";
        EXPECT_EQ(g_calls.loads[2][FACTORY_GROUP_PARAMS], 1);
        EXPECT_EQ(g_dart_loads, 1) << "and so does a later kind";
        EXPECT_EQ(factory_get(DART)->loaded[1][FACTORY_GROUP_PARAMS], 1);

        // The second resolve retries template 1 and fails again. Loaded groups are left alone, and
        // the log still names the failure only once.
        EXPECT_EQ(factory_resolve_load_groups(), RES_READ_FAILED) << "the group is tried again";
        EXPECT_EQ(g_dart_loads, 1) << "what loaded is not loaded again";
        const LogLines lines = log.lines();
        EXPECT_EQ(lines.naming("Factory Thing:1 \"Thing 1\" - failed to set load group 0, error -5"), 1) << log.text();
        EXPECT_EQ(lines.naming("failed to set load group"), 1) << log.text();
    }

    g_calls.fail_load_template = -1;
    // With failures off, the third resolve loads template 1, and each THING template's loader has
    // run exactly once in all.
    EXPECT_EQ(factory_resolve_load_groups(), RES_OK);
    EXPECT_EQ(g_calls.loads[0][FACTORY_GROUP_PARAMS], 1) << "a loaded group is not loaded again";
    EXPECT_EQ(g_calls.loads[1][FACTORY_GROUP_PARAMS], 1);
    EXPECT_EQ(g_calls.loads[2][FACTORY_GROUP_PARAMS], 1);
}

// Four threads each make 2000 detail requests and 2000 all-frames requests while a fifth resolves
// in a loop. All 8000 of each must land on the request counters.
TEST_F(LoadGroups, RequestsFromManyThreadsAreAllCounted) {
    constexpr int THREADS = 4, EACH = 2000;
    std::atomic<bool> stop{false};
    std::thread resolver([&] {
        while (!stop.load()) (void)factory_resolve_load_groups();   // loads run while requests come in
    });
    std::vector<std::thread> workers;
    for (int i = 0; i < THREADS; ++i)
        workers.emplace_back([] {
            for (int n = 0; n < EACH; ++n) {
                factory_acquire_group(THING, 0, FACTORY_GROUP_DETAIL);
                factory_acquire_group_all(FACTORY_GROUP_FRAMES);
            }
        });
    for (std::thread &t : workers) t.join();
    stop = true;
    resolver.join();
    EXPECT_EQ(requested(0, FACTORY_GROUP_DETAIL), THREADS * EACH);
    EXPECT_EQ(requested(2, FACTORY_GROUP_FRAMES), THREADS * EACH);
    // The final resolve brings loaded to 8000 while the detail loader ran only once. Loading
    // happens when the count leaves zero, not once per request.
    ASSERT_EQ(factory_resolve_load_groups(), RES_OK);
    EXPECT_EQ(loaded(0, FACTORY_GROUP_DETAIL), THREADS * EACH);
    EXPECT_EQ(g_calls.loads[0][FACTORY_GROUP_DETAIL], 1);
}

// ---- Frame groups from the data store ----

class FrameGroups : public WorldFixture {
protected:
    // Writes a store file with frames 0, 1 and 3 for thing/000 and frames 0 and 1 for thing/001.
    // It reopens the store on that file and makes a blank THING that owns its frames.
    void SetUp() override {
        WorldFixture::SetUp();
        std::vector<StoreWriteEntry> entries;
        auto add = [&](const char *asset, const std::vector<uint8_t> &body) {
            StoreWriteEntry e;
            e.key = store_asset_key(asset);
            e.body = body;
            entries.push_back(e);
        };
        add("thing/000/png/000.png", png_from_art({"###", "#.."}));
        add("thing/000/png/001.png", png_from_art({"#", "#", "#", "#"}));
        add("thing/000/png/003.png", png_from_art({"#"}));   // after a gap: not a frame
        add("thing/001/png/000.png", png_from_art({"##"}));
        add("thing/001/png/001.png", png_encode(2, 2, std::vector<uint8_t>(4, 9), 1, PNG_COLOR_TYPE_GRAY));
        std::filesystem::create_directories(test_output_dir());
        // The process id in the file name keeps test processes running at once from sharing a
        // file.
        path = test_output_dir() + "/frame_groups_" + std::to_string(getpid()) + ".dat";
        std::string error;
        ASSERT_EQ(store_write(path.c_str(), STORE_BUILD_ID, entries, &error), RES_OK) << error;
        store_shutdown();
        store_set_path(path.c_str());
        ASSERT_EQ(store_open(), RES_OK);
        tmpl = object_create_blank(THING);
        tmpl->flags |= OBJ_OWNS_FRAMES;
        g_calls.sizes_from_store = true;
    }
    // The factory's own template t, its parameters and the given groups requested and resolved.
    GameObject *factory_template(int32_t t, std::initializer_list<int32_t> groups) {
        // Every test here requests the parameters group along with the given groups, so the
        // template has its frame sizes before its graphics load.
        factory_acquire_group(THING, t, FACTORY_GROUP_PARAMS);
        for (int32_t g : groups) factory_acquire_group(THING, t, g);
        EXPECT_EQ(factory_resolve_load_groups(), RES_OK);
        return factory_get_template(THING, t);
    }
    void TearDown() override {
        // Unloads every graphics group of tmpl, from FRAMES up, before destroying it, so the
        // sprites it took are given back. Results are ignored.
        for (int32_t g = FACTORY_GROUP_FRAMES; g < FACTORY_GROUP_COUNT; ++g) (void)factory_unload_group(tmpl, g);
        object_destroy(tmpl);
        store_shutdown();
        std::remove(path.c_str());
        WorldFixture::TearDown();
    }
    std::string path;
    GameObject *tmpl = nullptr;
};

TEST_F(FrameGroups, SizesUpToTheFirstMissingOrUnreadableFrameAndAnEmptySpriteArray) {
    // Reads 3x2 and 1x4 for frames 0 and 1. Frame 3 follows the gap and is not counted, and the
    // sprite array is allocated empty.
    ASSERT_EQ(factory_load_frame_sizes(tmpl, "thing/000/png"), RES_OK);
    ASSERT_EQ(tmpl->frame_count, 2);
    EXPECT_EQ(std::tuple(tmpl->frame_w[0], tmpl->frame_h[0], tmpl->frame_w[1], tmpl->frame_h[1]), std::tuple(3, 2, 1, 4));
    ASSERT_NE(tmpl->frames, nullptr);
    EXPECT_EQ(tmpl->frames[0], nullptr);
    EXPECT_EQ(tmpl->frames[1], nullptr);
    // In thing/001 the second file does not read, so the count stops at 1.
    EXPECT_EQ(factory_load_frame_sizes(tmpl, "thing/001/png"), RES_OK) << "sizes stop at the unreadable frame";
    EXPECT_EQ(tmpl->frame_count, 1);
}

TEST_F(FrameGroups, SpritesTakeOneReferenceEachAndUnloadingDropsThem) {
    // Tells the test kind which frame indices FRAMES takes.
    g_calls.group_frames[FACTORY_GROUP_FRAMES] = {0, 1};
    ASSERT_EQ(factory_load_group(tmpl, FACTORY_GROUP_PARAMS), RES_OK);
    ASSERT_EQ(factory_load_group(tmpl, FACTORY_GROUP_FRAMES), RES_OK);
    ASSERT_NE(tmpl->frames[1], nullptr);
    EXPECT_EQ(tmpl->frames[1]->height, 4);
    EXPECT_EQ(tmpl->frames[1]->refcount, 1);
    GameObject *obj = object_create_blank(THING);
    obj->frames = tmpl->frames;   // shared as the factory shares them
    obj->frame_count = tmpl->frame_count;
    obj->frame_w = tmpl->frame_w;
    obj->frame_h = tmpl->frame_h;
    object_reset_frame(obj);
    EXPECT_EQ(object_shape(obj), tmpl->frames[0]);
    object_destroy(obj);
    // Unloading nulls both entries, and a second unload, with nothing held, still returns RES_OK.
    ASSERT_EQ(factory_unload_group(tmpl, FACTORY_GROUP_FRAMES), RES_OK);
    EXPECT_EQ(tmpl->frames[0], nullptr);
    EXPECT_EQ(tmpl->frames[1], nullptr);
    EXPECT_EQ(factory_unload_group(tmpl, FACTORY_GROUP_FRAMES), RES_OK) << "a group holding nothing";
}

// Frame 1 is held by both FRAMES and DETAIL: two holds on one sprite reference. Unloading FRAMES
// drops frame 0 but keeps frame 1 until DETAIL goes.
TEST_F(FrameGroups, AFrameSharedByTwoGroupsStaysUntilTheLastOfThemUnloads) {
    g_calls.group_frames[FACTORY_GROUP_FRAMES] = {0, 1};
    g_calls.group_frames[FACTORY_GROUP_DETAIL] = {1};
    ASSERT_EQ(factory_load_group(tmpl, FACTORY_GROUP_PARAMS), RES_OK);
    ASSERT_EQ(factory_load_group(tmpl, FACTORY_GROUP_FRAMES), RES_OK);
    Sprite *shared = tmpl->frames[1];
    ASSERT_EQ(factory_load_group(tmpl, FACTORY_GROUP_DETAIL), RES_OK);
    EXPECT_EQ(tmpl->frames[1], shared) << "a held frame is not loaded twice";
    EXPECT_EQ(shared->refcount, 1) << "one sprite reference, two holds";
    EXPECT_EQ(tmpl->frame_holds->count[1], 2);
    ASSERT_EQ(factory_unload_group(tmpl, FACTORY_GROUP_FRAMES), RES_OK);
    EXPECT_EQ(tmpl->frames[0], nullptr);
    EXPECT_EQ(tmpl->frames[1], shared) << "the detail group still holds it";
    // Loading DETAIL again while it already holds its frames does not add a second hold.
    ASSERT_EQ(factory_load_group(tmpl, FACTORY_GROUP_DETAIL), RES_OK);
    EXPECT_EQ(tmpl->frame_holds->count[1], 1) << "a group loaded again holds its frames once";
    ASSERT_EQ(factory_unload_group(tmpl, FACTORY_GROUP_DETAIL), RES_OK);
    EXPECT_EQ(tmpl->frames[1], nullptr);
}

TEST_F(FrameGroups, AGroupThatFailsGivesBackWhatItTookAndSaysWhichFrame) {
    const std::string dir = fresh_test_dir("frame_groups");
    // With a frame count of 2, frame 2 lies beyond the frames that exist, so ENCOUNTER fails
    // partway.
    g_calls.group_frames[FACTORY_GROUP_ENCOUNTER] = {0, 1, 2};   // frame 2 is past the gap
    g_calls.group_frames[FACTORY_GROUP_DETAIL] = {1};
    ASSERT_EQ(factory_load_group(tmpl, FACTORY_GROUP_PARAMS), RES_OK);
    ASSERT_EQ(factory_load_group(tmpl, FACTORY_GROUP_DETAIL), RES_OK);
    Sprite *kept = tmpl->frames[1];
    {
        LogFileCatcher log(dir);
        EXPECT_EQ(factory_load_group(tmpl, FACTORY_GROUP_ENCOUNTER), RES_READ_FAILED);
        EXPECT_NE(log.text().find("Thing 0 \"Unknown\" - failed to load frame 2 of group 2"), std::string::npos) << log.text();
    }
    // Frame 0, taken only by the failed group, is released. Frame 1 stays under DETAIL's single
    // hold, and the group's taken list is left empty.
    EXPECT_EQ(tmpl->frames[0], nullptr) << "taken by the failed group: given back";
    EXPECT_EQ(tmpl->frames[1], kept) << "the other group's hold stays";
    EXPECT_EQ(tmpl->frame_holds->count[1], 1);
    EXPECT_TRUE(tmpl->frame_holds->taken[FACTORY_GROUP_ENCOUNTER].empty());
    // Group 4 lies outside the group range.
    EXPECT_EQ(factory_load_group(tmpl, 4), RES_OUT_OF_RANGE);
}

// Rewrites the store so thing/000 frame 1 is a damaged 3x4 picture and thing/001 has two good
// frames, with ENCOUNTER taking frames 0 and 1.
class DamagedFrames : public FrameGroups {
protected:
    void SetUp() override {
        FrameGroups::SetUp();
        // The store is shut before the same path is rewritten, then reopened on the new file.
        store_shutdown();
        std::vector<StoreWriteEntry> entries;
        auto add = [&](const char *asset, const std::vector<uint8_t> &body) {
            StoreWriteEntry e;
            e.key = store_asset_key(asset);
            e.body = body;
            entries.push_back(e);
        };
        add("thing/000/png/000.png", png_from_art({"###", "#.."}));
        add("thing/000/png/001.png", png_damaged(png_from_art({"##.", "#..", "###", ".##"})));
        add("thing/001/png/000.png", png_from_art({"##"}));
        add("thing/001/png/001.png", png_from_art({"#", "#"}));
        std::string error;
        ASSERT_EQ(store_write(path.c_str(), STORE_BUILD_ID, entries, &error), RES_OK) << error;
        store_set_path(path.c_str());
        ASSERT_EQ(store_open(), RES_OK);
        g_calls.group_frames[FACTORY_GROUP_ENCOUNTER] = {0, 1};
    }
    // Every group of both templates' encounter graphics requested and resolved.
    Result resolve_encounter_groups() {
        // Requests parameters and encounter graphics for templates 0 and 1, then resolves once.
        for (int32_t t = 0; t < 2; ++t) {
            factory_acquire_group(THING, t, FACTORY_GROUP_PARAMS);
            factory_acquire_group(THING, t, FACTORY_GROUP_ENCOUNTER);
        }
        return factory_resolve_load_groups();
    }
    static constexpr const char *DAMAGED = "thing/000/png/001.png";
};

TEST_F(DamagedFrames, ADamagedPictureStandsInAsASolidBoxOfItsFrameSize) {
    ASSERT_EQ(resolve_encounter_groups(), RES_READ_FAILED);
    GameObject *t0 = factory_get_template(THING, 0);
    ASSERT_EQ(t0->frame_count, 2) << "the damaged picture's size reads";
    const Sprite *box = t0->frames[1];
    ASSERT_NE(box, nullptr);
    // The damaged frame becomes a solid box the size of its frame: every mask pixel in 3x4 is set,
    // the pixel at x 3 is not, and the mask bounds run inclusive from 0,0 to 2,3.
    EXPECT_EQ(std::tuple(box->width, box->height), std::tuple(3, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(mask_test(box, x, y), 1) << x << "," << y;
    EXPECT_EQ(mask_test(box, 3, 0), 0);
    EXPECT_NE(box->surface, nullptr) << "it is drawn like any picture";
    EXPECT_EQ(std::tuple(box->mask_left, box->mask_top, box->mask_right, box->mask_bottom), std::tuple(0, 0, 2, 3));
    EXPECT_EQ(box->refcount, 1);
    EXPECT_NE(t0->frames[0], nullptr) << "the sound frame of the same group";
    // Frame 0 keeps its own art, whose second row has a hole at 1,1.
    EXPECT_EQ(mask_test(t0->frames[0], 1, 1), 0) << "... is its own picture";
    // The group counts as loaded despite the failure, so a later resolve does not load it again.
    EXPECT_EQ(factory_get(THING)->loaded[0][FACTORY_GROUP_ENCOUNTER], 1) << "the group counts as loaded";

    // Its objects take the box as their shape at that frame.
    GameObject *obj = factory_create_object(THING, 0);
    ASSERT_NE(obj, nullptr);
    object_set_frame(obj, 1);
    EXPECT_EQ(object_shape(obj), box);
    EXPECT_EQ(std::tuple(obj->w, obj->h), std::tuple(3, 4));
    object_destroy(obj);
}

// Template 1 loads in the same failing resolve. Release, resolve and request again rebuild the
// box, and the log names the damaged file, the box and the factory failure once each, and never
// Thing 1.
TEST_F(DamagedFrames, TheOtherTemplatesLoadInTheSameResolveAndTheFileIsNamedOnce) {
    LogFileCatcher log(fresh_test_dir("damaged_frames"));
    ASSERT_EQ(resolve_encounter_groups(), RES_READ_FAILED);
    GameObject *t1 = factory_get_template(THING, 1);
    ASSERT_NE(t1->frames[0], nullptr);
    ASSERT_NE(t1->frames[1], nullptr);
    EXPECT_EQ(t1->frames[1]->height, 2) << "the later template's own pictures";
    EXPECT_EQ(factory_get(THING)->loaded[1][FACTORY_GROUP_ENCOUNTER], 1);

    // The next battle lets the graphics go and asks for them again: the box stands in again, quietly.
    factory_release_all_groups(FACTORY_GROUP_ENCOUNTER);
    EXPECT_EQ(factory_resolve_load_groups(), RES_OK);
    EXPECT_EQ(factory_get_template(THING, 0)->frames[1], nullptr) << "the box went with the group";
    factory_acquire_group_all(FACTORY_GROUP_ENCOUNTER);
    // The rebuilt group reports the failure again, yet counts as loaded, so the next resolve does
    // nothing.
    EXPECT_EQ(factory_resolve_load_groups(), RES_READ_FAILED) << "a group with a stand-in is not whole";
    EXPECT_NE(factory_get_template(THING, 0)->frames[1], nullptr);
    EXPECT_EQ(factory_resolve_load_groups(), RES_OK) << "loaded: nothing to do";

    const LogLines lines = log.lines();
    EXPECT_EQ(lines.naming(DAMAGED), 1) << log.text();
    EXPECT_EQ(lines.naming("Thing 0 \"Thing 0\" - failed to load frame 1 of group 2, a box of 3x4 stands in"), 1)
        << log.text();
    EXPECT_EQ(lines.naming("Factory Thing:0 \"Thing 0\" - failed to set load group 2, error -5"), 1) << log.text();
    EXPECT_EQ(lines.naming("Thing 1"), 0) << log.text();
}

// A picture the store does not give at all is named by the factory, since no loader line does.
TEST_F(DamagedFrames, AFrameWithoutAFileIsNamedByTheFactory) {
    // Loading parameters reads thing/000's sizes, giving 2 frames. Subtype 2 then sends the
    // encounter frames to a directory the store does not contain.
    ASSERT_EQ(factory_load_group(tmpl, FACTORY_GROUP_PARAMS), RES_OK);   // sizes of thing/000
    ASSERT_EQ(tmpl->frame_count, 2);
    tmpl->subtype = 2;   // its frames are looked for in thing/002, which the store lacks
    LogFileCatcher log(fresh_test_dir("damaged_frames"));
    EXPECT_EQ(factory_load_group(tmpl, FACTORY_GROUP_ENCOUNTER), RES_READ_FAILED);
    // Frame 0 becomes a 3x2 box, and the log names each missing frame's path once.
    ASSERT_NE(tmpl->frames[0], nullptr);
    EXPECT_EQ(tmpl->frames[0]->width, 3) << "a box of the frame's size";
    const LogLines lines = log.lines();
    EXPECT_EQ(lines.naming("failed to load frame 0 of group 2 (\"thing/002/png/000.png\"), a box of 3x2 stands in"), 1)
        << log.text();
    EXPECT_EQ(lines.naming("thing/002/png/001.png"), 1) << log.text();
}

TEST_F(FrameGroups, TwoRequestsAndOneReleaseKeepTheSpritesUntilTheLastRelease) {
    g_calls.group_frames[FACTORY_GROUP_DETAIL] = {1};
    // With this acquire plus the one inside factory_template, DETAIL has two requests: loaded
    // reaches 2 while the loader ran once.
    factory_acquire_group(THING, 0, FACTORY_GROUP_DETAIL);
    GameObject *t0 = factory_template(0, {FACTORY_GROUP_DETAIL});
    const Factory *f = factory_get(THING);
    EXPECT_EQ(f->loaded[0][FACTORY_GROUP_DETAIL], 2) << "the count, not just 1";
    EXPECT_EQ(g_calls.loads[0][FACTORY_GROUP_DETAIL], 1);
    Sprite *sprite = t0->frames[1];
    ASSERT_NE(sprite, nullptr);

    // The first release takes 2 to 1, which neither unloads nor loads. The second takes 1 to 0 and
    // drops the sprite.
    factory_release_detail_group(THING, 0);
    ASSERT_EQ(factory_resolve_load_groups(), RES_OK);
    EXPECT_EQ(f->loaded[0][FACTORY_GROUP_DETAIL], 1);
    EXPECT_EQ(t0->frames[1], sprite) << "2 -> 1 neither unloads";
    EXPECT_EQ(g_calls.loads[0][FACTORY_GROUP_DETAIL], 1) << "nor loads";

    factory_release_detail_group(THING, 0);
    ASSERT_EQ(factory_resolve_load_groups(), RES_OK);
    EXPECT_EQ(f->loaded[0][FACTORY_GROUP_DETAIL], 0);
    EXPECT_EQ(t0->frames[1], nullptr);
}

TEST_F(FrameGroups, FreeLetsGoOfEveryLoadedSprite) {
    g_calls.group_frames[FACTORY_GROUP_FRAMES] = {0, 1};
    GameObject *t0 = factory_template(0, {FACTORY_GROUP_FRAMES});
    Sprite *sprite = t0->frames[0];
    ASSERT_NE(sprite, nullptr);
    // An extra reference held by the test shows the factory's own reference going: 2 before free,
    // 1 after. The test then releases its own.
    sprite_addref(sprite);   // the test's own, to see the factory's go
    ASSERT_EQ(sprite->refcount, 2);
    factory_free();
    EXPECT_EQ(sprite->refcount, 1);
    sprite_release(sprite);
}

TEST_F(FrameGroups, LoadingSizesAgainReplacesTheArrays) {
    g_calls.group_frames[FACTORY_GROUP_FRAMES] = {0, 1};
    ASSERT_EQ(factory_load_frame_sizes(tmpl, "thing/000/png"), RES_OK);
    ASSERT_EQ(factory_load_group(tmpl, FACTORY_GROUP_FRAMES), RES_OK);
    // Sizes from another directory replace the arrays: one frame 2 wide, no sprites and no holds,
    // so the unload that follows finds nothing.
    ASSERT_EQ(factory_load_frame_sizes(tmpl, "thing/001/png"), RES_OK);
    EXPECT_EQ(tmpl->frame_count, 1);
    EXPECT_EQ(tmpl->frame_w[0], 2);
    EXPECT_EQ(tmpl->frames[0], nullptr) << "the old frame sprites went with the old arrays";
    EXPECT_EQ(tmpl->frame_holds, nullptr) << "and their holds";
    EXPECT_EQ(factory_unload_group(tmpl, FACTORY_GROUP_FRAMES), RES_OK);
    // A directory with no frames leaves a count of 0 and a null frames array.
    ASSERT_EQ(factory_load_frame_sizes(tmpl, "thing/404/png"), RES_OK);
    EXPECT_EQ(tmpl->frame_count, 0);
    EXPECT_EQ(tmpl->frames, nullptr);
}

}  // namespace
