/*
 * Tests the panel control through its public calls: how it measures its children, how anchoring
 * and animated resizing move and size it, how it owns, finds, sweeps and fades children, how it
 * places itself from an item list, and how it reaches command slots kept in its state record. The
 * PanelLayout fixture creates one empty panel per test and holds it by a reference from
 * control_addref, released in TearDown. Children passed to panel_add_child are held by the panel's
 * own reference. PanelChildren and PanelPlacement reuse that fixture unchanged. Time advances only
 * through control_update, so each animation step in these tests is exact.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/colour_fade.h"
#include "ui/control.h"
#include "ui/panel.h"
#include "ui/panel_slots.h"
#include "ui_test_support.h"

namespace {

using namespace ui_test;

// Builds a bare text control with a set size so that extent and placement arithmetic in the tests
// works on known numbers; ownership passes to whatever panel it is added to.
Control *sized(int w, int h) {
    Control *c = control_create(CONTROL_TEXT);
    c->w = w;
    c->h = h;
    return c;
}

class PanelLayout : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The fixture's reference keeps the panel alive across the test even after calls that
        // remove or fade it.
        panel = control_addref(panel_create_empty());
    }
    // Releases the fixture's reference before the base tear-down, so the panel and any children it
    // still holds are gone before the test environment is reset.
    void TearDown() override {
        control_release(panel);
        UiTest::TearDown();
    }
    Control *panel = nullptr;
};

// An empty panel reports a 1 x 1 extent, not 0 x 0, so callers never get a zero size back.
TEST_F(PanelLayout, EmptyPanelNeedsOneByOne) {
    int w = 0, h = 0;
    panel_layout(panel, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    // The child spans -5..-2 on both axes, so it adds nothing past the origin and the extent stays
    // 1 x 1.
    panel_add_child(panel, -5, -5, 0, 0, sized(3, 3));   // wholly left of and above the origin
    panel_layout(panel, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
}

// The extent is the furthest right and bottom edge of the counted children, measured from the
// panel's origin: 10 + 20 = 30 wide, and the second child's 40 + 5 = 45 tall beats the first
// child's 5 + 10 = 15. The child marked fading at 100, 100 is left out.
TEST_F(PanelLayout, ExtentOfCountedChildren) {
    panel_add_child(panel, 10, 5, 0, 0, sized(20, 10));
    panel_add_child(panel, 0, 40, 0, 0, sized(5, 5));
    Control *fading = panel_add_child(panel, 100, 100, 0, 0, sized(5, 5));
    control_set_fading(fading, true);
    int w = 0, h = 0;
    panel_layout(panel, &w, &h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 45);
    // panel_relayout applies that measured extent to the panel's own size.
    panel_relayout(panel);
    EXPECT_EQ(panel->w, 30);
}

TEST_F(PanelLayout, CentreAnchorCarriesOddPixels) {
    control_set_position(panel, 100, 100);
    panel_set_anchor_mode(panel, PANEL_ANCHOR_CENTRE);
    // Growing by 3 under the centre anchor can only move x by a whole pixel, so it moves 1 and
    // carries the odd pixel into the next growth.
    panel_grow(panel, 3, 0);
    EXPECT_EQ(panel->x, 99);
    panel_grow(panel, 3, 0);
    EXPECT_EQ(panel->x, 97);   // 6 wider, 3 further left: centred
}

// Each anchor mode keeps one edge fixed while the panel grows from 20 x 10 to 30 x 15, i.e. 10
// wider and 5 taller: right-anchored modes move x from 100 to 90, bottom-anchored modes move y
// from 100 to 95.
TEST_F(PanelLayout, EachAnchorKeepsItsEdge) {
    const int modes[] = {PANEL_ANCHOR_NONE, PANEL_ANCHOR_RIGHT, PANEL_ANCHOR_BOTTOM_RIGHT, PANEL_ANCHOR_BOTTOM};
    const int want_x[] = {100, 90, 90, 100};
    const int want_y[] = {100, 100, 95, 95};
    for (int i = 0; i < 4; ++i) {
        // The size is set before the position and the mode, so this reset never shifts the panel
        // under the previous iteration's anchor.
        control_set_size(panel, 20, 10);
        control_set_position(panel, 100, 100);
        panel_set_anchor_mode(panel, modes[i]);
        control_set_size(panel, 30, 15);
        EXPECT_EQ(panel->x, want_x[i]) << "mode " << modes[i];
        EXPECT_EQ(panel->y, want_y[i]) << "mode " << modes[i];
        // Returning to no anchor keeps the next iteration's first resize from moving the panel.
        panel_set_anchor_mode(panel, PANEL_ANCHOR_NONE);
    }
}

// With the right anchor, 10 more pixels of width move the panel 10 to the left; scroll-follow
// shifts the content scroll by the same -10 so the children stay where they were on screen.
TEST_F(PanelLayout, ScrollFollowsAMoveCausedByResizing) {
    control_set_position(panel, 100, 100);
    panel_set_anchor_mode(panel, PANEL_ANCHOR_RIGHT);
    panel_set_scroll_follow(panel, true);
    control_set_size(panel, panel->w + 10, panel->h);
    EXPECT_EQ(panel_of(panel)->scroll_x, -10);
}

TEST_F(PanelLayout, ResizeAnimationRateAndArrival) {
    control_set_size(panel, 100, 50);
    // Asking for the size the panel already has starts no animation.
    panel_resize_to(panel, 100, 50, 200);
    EXPECT_FALSE(panel_is_resizing(panel));
    // A zero duration starts no animation and leaves the width at 100, as the 150 after the next
    // update shows.
    panel_resize_to(panel, 300, 50, 0);
    EXPECT_FALSE(panel_is_resizing(panel));
    panel_resize_to(panel, 200, 50, 200);
    EXPECT_TRUE(panel_is_resizing(panel));
    // The rate is the change per second: (200 - 100) pixels over 200 ms gives 100 * 1000 / 200 =
    // 500.
    EXPECT_EQ(panel_of(panel)->rate_x, 500);
    int w = 0;
    // While an animation runs, the reported bounds already give the target width, not the current
    // one.
    control_get_bounds(panel, nullptr, nullptr, &w, nullptr);
    EXPECT_EQ(w, 200);
    // Half the time at 500 per second adds 50 pixels: 100 to 150.
    control_update(panel, 100);
    EXPECT_EQ(panel->w, 150);
    // 150 ms more would carry the width to 225, but it stops at the target and the animation ends.
    control_update(panel, 150);
    EXPECT_EQ(panel->w, 200);
    EXPECT_FALSE(panel_is_resizing(panel));
}

TEST_F(PanelLayout, FinishAndStopResizing) {
    control_set_size(panel, 100, 50);
    panel_resize_to(panel, 10, 20, 500);
    control_update(panel, 100);
    // Stopping freezes the width wherever the first 100 ms left it; later updates do not move it.
    panel_stop_resize(panel);
    const int w = panel->w;
    control_update(panel, 100);
    EXPECT_EQ(panel->w, w);
    // Finishing jumps straight to the target size instead of waiting out the 500 ms.
    panel_resize_to(panel, 10, 20, 500);
    panel_finish_resize(panel);
    EXPECT_EQ(panel->w, 10);
    EXPECT_EQ(panel->h, 20);
}

class PanelChildren : public PanelLayout {};

TEST_F(PanelChildren, AddTakesAReferenceAndOptions) {
    // The arguments after the position are the id (9) and a non-zero value that leaves the child
    // disabled; the returned pointer is the child itself.
    Control *c = panel_add_child(panel, 3, 4, 9, 1, sized(1, 1));
    // The panel's reference is the only one, so the panel owns the child outright.
    EXPECT_EQ(c->refcount, 1);
    EXPECT_EQ(c->owner, panel);
    EXPECT_TRUE(c->flags & CTRL_IN_PANEL);
    EXPECT_TRUE(c->flags & CTRL_DISABLED);
    EXPECT_EQ(c->id, 9);
    EXPECT_EQ(c->x, 3);
}

// A child that is referenced elsewhere survives its panel's release, but its owner link is
// cleared.
TEST_F(PanelChildren, AChildHeldElsewhereOutlivesItsPanelWithoutAnOwner) {
    Control *outer = control_addref(panel_create(50, 50, 0, 0, 0));
    control_set_position(outer, 100, 100);
    Control *child = control_addref(panel_add_child(outer, 5, 5, 0, 0, sized(4, 4)));
    // This drops the only reference to the outer panel, which frees it while the child is still
    // held.
    control_release(outer);
    EXPECT_EQ(child->owner, nullptr);
    int x = 0, y = 0;
    control_get_screen_position(child, &x, &y);
    // With no owner the screen position is the child's own 5, not 100 + 5 from the vanished panel.
    EXPECT_EQ(x, 5);
    control_release(child);
}

// Ids need not be unique: the search returns the first matching child still in the panel, skipping
// any marked removed.
TEST_F(PanelChildren, FindSkipsRemovedChildren) {
    Control *first = panel_add_child(panel, 0, 0, 5, 0, sized(1, 1));
    Control *second = panel_add_child(panel, 0, 0, 5, 0, sized(1, 1));
    EXPECT_EQ(panel_find_child(panel, 5), first);
    control_remove(first);
    EXPECT_EQ(panel_find_child(panel, 5), second);
}

// control_remove only marks a child; the panel keeps it in its list until its next update sweeps
// it out and drops the panel's reference.
TEST_F(PanelChildren, SweepReleasesRemovedChildrenOnTheNextUpdate) {
    Control *keep = panel_add_child(panel, 0, 0, 1, 0, sized(1, 1));
    Control *gone = control_addref(panel_add_child(panel, 0, 0, 2, 0, sized(1, 1)));
    control_remove(gone);
    EXPECT_EQ(panel_of(panel)->children.items.size(), 2u);
    // The sweep runs here: the marked child leaves the list and the panel's reference to it goes.
    control_update(panel, 20);
    ASSERT_EQ(panel_of(panel)->children.items.size(), 1u);
    EXPECT_EQ(panel_of(panel)->children.items[0], keep);
    // Only the test's own addref remains, so the swept child is still valid until the release
    // below.
    EXPECT_EQ(gone->refcount, 1);
    control_release(gone);
}

// panel_remove_children marks ordinary children removed but lets closed ones fade instead; it also
// zeroes the scroll offset and clears the placement item list.
TEST_F(PanelChildren, RemoveChildrenSparesClosedOnesAndResetsScroll) {
    Control *closing = panel_add_child(panel, 0, 0, 1, 0, sized(1, 1));
    control_set_closed(closing);
    Control *plain = panel_add_child(panel, 0, 0, 2, 0, sized(1, 1));
    panel_set_scroll(panel, 5, 5);
    panel_enable_item_list(panel);
    // Scroll and the item list were set just before, so the checks below show that this call
    // resets both.
    panel_remove_children(panel);
    EXPECT_FALSE(closing->flags & CTRL_REMOVED);
    EXPECT_TRUE(closing->flags & CTRL_FADING);
    EXPECT_TRUE(plain->flags & CTRL_REMOVED);
    EXPECT_EQ(panel_of(panel)->scroll_x, 0);
    // The item list was enabled above; refusing placement shows the list is gone.
    EXPECT_EQ(panel_find_position(panel, 1, 1, nullptr, nullptr), RES_NO_PLACEMENT);
}

// The hotkey search goes down through nested panels, and only a child with both a hotkey and an
// on_key callback matches.
TEST_F(PanelChildren, HotkeySearchGoesIntoInnerPanels) {
    Control *inner = panel_add_child(panel, 0, 0, 0, 0, panel_create_empty());
    Control *button = panel_add_child(inner, 0, 0, 0, 0, sized(1, 1));
    button->hotkey = 27;
    EXPECT_FALSE(panel_has_hotkey(panel, 27));   // a hotkey without a callback does not count
    button->on_key = [](Control *) {};
    EXPECT_TRUE(panel_has_hotkey(panel, 27));
    EXPECT_FALSE(panel_has_hotkey(panel, 13));
}

// Fading out clears the panel's id to -1, moves it to layer -4, disables and closes it, drops its
// background and sets every child fading; the panel is marked removed only once the given 100 ms
// have passed.
TEST_F(PanelChildren, FadeOutKeepsDrawingChildrenTakesNoInputAndGoesAfterTheTime) {
    panel_set_border(panel, true);
    colour_fade_set(panel_border_colour(panel), 200, 200, 200);
    panel_set_background(panel, true);
    Control *child = panel_add_child(panel, 0, 0, 0, 0, sized(1, 1));
    panel->id = 42;
    panel_fade_out_recursive(panel, 100);
    EXPECT_EQ(panel->id, -1);
    EXPECT_EQ(panel->layer, -4);
    EXPECT_TRUE(panel->flags & CTRL_DISABLED);
    EXPECT_TRUE(panel->flags & CTRL_CLOSED);
    EXPECT_FALSE(panel_of(panel)->flags & PANEL_BACKGROUND);
    EXPECT_TRUE(child->flags & CTRL_FADING);
    EXPECT_FALSE(panel->flags & CTRL_REMOVED);
    // Halfway through, the border colour is between its start of 200 and zero.
    control_update(panel, 50);
    EXPECT_LT(panel_border_colour(panel)->r, 200);
    EXPECT_GT(panel_border_colour(panel)->r, 0);
    // The second 50 ms completes the fade, which marks both the panel and its child removed.
    control_update(panel, 50);
    EXPECT_TRUE(panel->flags & CTRL_REMOVED);
    EXPECT_TRUE(child->flags & CTRL_REMOVED);
}

// While the panel is enabled, each update sets the border colour from the hover flag: the hover
// colour while hovered, the normal one otherwise.
TEST_F(PanelChildren, BorderFollowsHoverWhileEnabled) {
    // The first three values are the normal colour, the next three the hover colour.
    panel_set_border_hover(panel, 10, 20, 30, 200, 210, 220, 0);
    panel->flags |= CTRL_HOVERED;
    control_update(panel, 20);
    EXPECT_EQ(panel_border_colour(panel)->r, 200);
    panel->flags &= ~CTRL_HOVERED;
    control_update(panel, 20);
    EXPECT_EQ(panel_border_colour(panel)->r, 10);
}

class PanelPlacement : public PanelLayout {};

// Without an enabled item list both placement calls refuse, and the output coordinates are left
// unchanged.
TEST_F(PanelPlacement, OffWithoutTheItemList) {
    int x = 7, y = 7;
    EXPECT_EQ(panel_find_position(panel, 10, 10, &x, &y), RES_NO_PLACEMENT);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(panel_auto_position(panel), RES_NO_PLACEMENT);
}

// A 100 x 60 box beside a target: to its left in the right half of the screen, to its right in the
// left half, clamped by bounds, pushed away from a rectangle to avoid.
TEST_F(PanelPlacement, TheItemsPlaceABoxOfTheirSize) {
    struct Item {
        int kind, x, y, w, h;
    };
    // Each case gives the panel's own y, which picks the upper- or lower-half rule, the items to
    // add, and the expected position of a 100 x 60 box.
    const struct {
        const char *what;
        int panel_y;
        std::vector<Item> items;
        int x, y;   // -1: not checked
    } cases[] = {
        {"target in the right half", 100, {{PLACE_BESIDE, 800, 300, 40, 40}}, 700, 320 - 30},
        {"right of the target", 100, {{PLACE_RIGHT_OF, 800, 300, 40, 40}}, 839, -1},
        {"target in the left half", 100, {{PLACE_BESIDE, 100, 300, 40, 40}}, 139, -1},
        {"bounds clamp", 100, {{PLACE_BOUNDS, 10, 32, 984, 696}, {PLACE_LEFT_OF, 20, 20, 40, 40}}, 10, 32},
        {"upper half: below what it avoids", 100, {{PLACE_AVOID, 0, 90, 1024, 50}}, -1, 139},
        {"lower half: above it", 600, {{PLACE_AVOID, 0, 620, 1024, 50}}, -1, 560},
    };
    // Worked cases: beside a target at 800..839 in the right half gives x = 800 - 100 = 700 and y
    // centred on the target, 320 - 30; right of it gives 800 + 40 - 1 = 839; a left-half target at
    // 100 gives 139; left of a target at 20 gives -80, clamped to the bounds' 10, with y clamped
    // to 32; avoiding a band at 90..139 goes below to 139, or above a band at 620 to 620 - 60 =
    // 560.
    for (const auto &c : cases) {
        panel_enable_item_list(panel);   // afresh
        // The panel's own position is what the half rules read, so it is set before any item is
        // added.
        control_set_position(panel, 100, c.panel_y);
        for (const Item &i : c.items) panel_add_item(panel, i.kind, i.x, i.y, i.w, i.h);
        int x = 0, y = 0;
        ASSERT_EQ(panel_find_position(panel, 100, 60, &x, &y), RES_OK) << c.what;
        if (c.x >= 0) {
            EXPECT_EQ(x, c.x) << c.what;
        }
        if (c.y >= 0) {
            EXPECT_EQ(y, c.y) << c.what;
        }
    }
}

// Whatever the items ask, a panel that fits its bounds ends wholly inside them: stepping off what
// it avoids goes to the side that has room, and a panel anchored to a scrolled area stays inside
// the part of that area its view shows.
namespace {
// A view rectangle handed to control_set_anchor as an opaque pointer; area_view reads it back when
// placement asks for the view.
struct AreaView {
    int x, y, w, h;
};
// Anchor callback: copies the view's x and y and the area's width and height through the output
// pointers.
void area_view(const void *area, int *vx, int *vy, int *ww, int *wh) {
    const AreaView *v = static_cast<const AreaView *>(area);
    *vx = v->x;
    *vy = v->y;
    *ww = v->w;
    *wh = v->h;
}
}  // namespace

// Worked cases: in a 400 x 300 bounds, right of a box at 360 would put x at 379, which is clamped
// back inside; below the avoided band would be 140 + 140 - 1 = 279 and overrun 300 by the 60-pixel
// height, so the panel goes above to 80. In 400 x 900 bounds, above a band at 20 would be -40, so
// it goes below to 20 + 500 - 1 = 519.
TEST_F(PanelPlacement, AvoidingARectangleNeverCarriesThePanelOutOfItsBounds) {
    struct Item {
        int kind, x, y, w, h;
    };
    const struct {
        const char *what;
        std::vector<Item> items;
        int y;
    } cases[] = {
        // Beside a box by the bounds' right edge the panel is clamped onto it; the upper half's
        // rule would put it below, past the bottom: it goes above.
        {"no room below", {{PLACE_BOUNDS, 0, 0, 400, 300}, {PLACE_RIGHT_OF, 360, 150, 20, 20},
                           {PLACE_AVOID, 340, 140, 60, 140}}, 140 - 60},
        // The lower half's rule would put it above, past the top: it goes below.
        {"no room above", {{PLACE_BOUNDS, 0, 0, 400, 900}, {PLACE_RIGHT_OF, 360, 500, 20, 20},
                           {PLACE_AVOID, 340, 20, 60, 500}}, 519},
    };
    for (const auto &c : cases) {
        panel_enable_item_list(panel);
        control_set_position(panel, 0, 0);
        for (const Item &i : c.items) panel_add_item(panel, i.kind, i.x, i.y, i.w, i.h);
        int x = 0, y = 0;
        ASSERT_EQ(panel_find_position(panel, 100, 60, &x, &y), RES_OK) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
        // The bounds item is always the first one, and the check treats its right and bottom edges
        // as exclusive.
        const Item &b = c.items[0];
        EXPECT_TRUE(x >= b.x && y >= b.y && x + 100 < b.x + b.w && y + 60 < b.y + b.h)
            << c.what << ": " << x << ", " << y;
    }
    // Neither side has room: the panel stays inside and covers what it avoids.
    panel_enable_item_list(panel);
    // The avoided band leaves 40 pixels above and 40 below, both under the 60-pixel height, so
    // neither side fits.
    panel_add_item(panel, PLACE_BOUNDS, 0, 0, 400, 200);
    panel_add_item(panel, PLACE_AVOID, 0, 40, 400, 120);
    int x = 0, y = 0;
    ASSERT_EQ(panel_find_position(panel, 100, 60, &x, &y), RES_OK);
    // The panel stays within 0..199 even though it then overlaps the band.
    EXPECT_GE(y, 0);
    EXPECT_LE(y + 60, 199);
}

// With no bounds item, an anchored panel is kept inside the part of the area its view shows, and
// the left or right half is judged against the view, not the whole area.
TEST_F(PanelPlacement, AnAnchoredPanelWithoutBoundsStaysInTheViewNotTheWholeArea) {
    AreaView view{600, 900, 4096, 3072};   // the view shows 600..1623 x 900..1667 of the area
    // The callback and view pointer are kept by the panel, so the view must outlive every
    // placement call below.
    control_set_anchor(panel, true, &view, area_view);
    panel_enable_item_list(panel);
    // Right of a point near the view's bottom-right corner: the panel is pulled in whole.
    panel_add_item(panel, PLACE_RIGHT_OF, 1600, 1650, 6, 6);
    int x = 0, y = 0;
    ASSERT_EQ(panel_find_position(panel, 100, 60, &x, &y), RES_OK);
    // A 100 x 60 panel right of a point at 1600, 1650 would run past the view's far edges; it is
    // pulled back whole inside the view.
    EXPECT_GE(x, 600);
    EXPECT_GE(y, 900);
    EXPECT_LE(x + 100, 600 + ui_screen_width());
    EXPECT_LE(y + 60, 900 + ui_screen_height());
    // Beside a target right of the view's middle (though in the area's left half): to its left.
    panel_enable_item_list(panel);
    panel_add_item(panel, PLACE_BESIDE, 1300, 1200, 40, 40);
    ASSERT_EQ(panel_find_position(panel, 100, 60, &x, &y), RES_OK);
    // The target at 1300 is right of the view's middle, so the panel goes to its left: 1300 - 100.
    EXPECT_EQ(x, 1200);
    // Clears the anchor before the stack-local view goes out of scope.
    control_set_anchor(panel, false, nullptr, nullptr);
}

// A screen fills the slots of the record its builder kept; once another record is the panel's
// state, there are no slots to fill (writing them would scribble on a foreign record).
struct SlotRecord {
    // The slots must stay the first member: the deleter receives the slots' address and converts
    // it back to the whole record.
    PanelCommandSlots slots;
    int tail = 7;
};
// Deleter for a SlotRecord; it is given the slots' address, which is the record's address only
// because the slots come first.
void free_slot_record(void *r) { delete static_cast<SlotRecord *>(r); }
void free_words(void *r) { delete[] static_cast<int *>(r); }

// panel_command_slots returns the slots only while the record set through panel_set_command_state
// is the panel's widget state; a state set by any other route yields null.
TEST_F(PanelLayout, CommandSlotsOnlyWhileTheBuildersRecordIsTheState) {
    EXPECT_EQ(panel_command_slots(panel), nullptr) << "nothing built";
    auto *record = new SlotRecord();
    panel_set_command_state(panel, &record->slots, free_slot_record);
    PanelCommandSlots *slots = panel_command_slots(panel);
    ASSERT_EQ(slots, &record->slots);
    // Writing the highest valid slot must not reach past the slots into the record's tail field.
    slots->slot[PANEL_COMMAND_SLOT_COUNT - 1] = [](Control *c) { c->id = 55; };
    EXPECT_EQ(record->tail, 7) << "the slots stay at the record's head";

    // Replacing the widget state frees the previous record with its deleter, here
    // free_slot_record.
    control_set_widget_state(panel, new int[4](), free_words);
    EXPECT_EQ(panel_command_slots(panel), nullptr) << "another builder's record has no slots";
    control_set_widget_state(panel, nullptr, nullptr);
    EXPECT_EQ(panel_command_slots(panel), nullptr);
}

// The opener sets a slot, the panel's control calls it with the panel; a slot out of range is
// neither written nor called, and a panel without slots takes nothing.
struct DerivedSlots : PanelCommandSlots {
    // Sits after the base slots, so a write past the last slot would change it from 7.
    int tail = 7;
};
// Global because slot callbacks are plain function pointers and cannot capture; the test resets it
// before each check.
Control *g_slot_called_with = nullptr;
void record_slot_call(Control *panel) { g_slot_called_with = panel; }

TEST_F(PanelLayout, SlotsAreSetByTheOpenerAndCalledWithThePanel) {
    g_slot_called_with = nullptr;
    // With no command state yet, setting a slot does nothing and calling it calls nothing.
    panel_set_slot(panel, 2, record_slot_call);
    panel_call_slot(panel, 2);
    EXPECT_EQ(g_slot_called_with, nullptr) << "no slots before the build";

    auto *record = new DerivedSlots();
    // The record is passed as a PanelCommandSlots pointer, so the deleter casts back through the
    // base before deleting the derived type.
    panel_set_command_state(panel, record, [](void *r) { delete static_cast<DerivedSlots *>(static_cast<PanelCommandSlots *>(r)); });
    panel_set_slot(panel, 2, record_slot_call);
    EXPECT_EQ(record->slot[2], record_slot_call);
    // Slot 3 was never set, so calling it does nothing.
    panel_call_slot(panel, 3);
    EXPECT_EQ(g_slot_called_with, nullptr) << "an empty slot is not called";
    panel_call_slot(panel, 2);
    EXPECT_EQ(g_slot_called_with, panel);

    g_slot_called_with = nullptr;
    // Both -1 and PANEL_COMMAND_SLOT_COUNT are outside 0..count-1: they are not written, as the
    // unchanged tail shows, and the call to the out-of-range index calls nothing.
    panel_set_slot(panel, -1, record_slot_call);
    panel_set_slot(panel, PANEL_COMMAND_SLOT_COUNT, record_slot_call);
    panel_call_slot(panel, PANEL_COMMAND_SLOT_COUNT);
    EXPECT_EQ(record->tail, 7);
    EXPECT_EQ(g_slot_called_with, nullptr);
    control_set_widget_state(panel, nullptr, nullptr);
}

}  // namespace
