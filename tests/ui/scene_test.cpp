// Scenes: the record's bytes (as saved inside alerts), refusal of short and hostile data, the
// constructors the alert code uses, and what scene_build and the scene panel make of the items.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/buffer.h"
#include "platform/log.h"
#include "platform/sprite.h"
#include "test_support.h"
#include "ui/dialog.h"
#include "ui/image_control.h"
#include "ui/line_group.h"
#include "ui/panel.h"
#include "ui/scene.h"
#include "ui/text_label.h"
#include "ui_test_support.h"
#include "views/scene_panel.h"
#include "world/factory.h"
#include "world/object.h"
#include "world/ship.h"

namespace {

using namespace ui_test;

// Deleter so ScenePtr frees scenes with scene_free, including scenes returned by scene_read.
struct SceneDel {
    void operator()(Scene *s) const { scene_free(s); }
};
using ScenePtr = std::unique_ptr<Scene, SceneDel>;

// A scene that uses every field and every string state.
ScenePtr full_scene() {
    // Item order matters to the tests: index 0 is the site item, 1 the portal, 2 the text box, and
    // the remaining items follow in order.
    ScenePtr s(scene_list_create());
    s->flags = 13;
    s->background = 2;
    s->width = 320;
    s->height = -7;
    scene_add_item(s.get(), 3, 1, 80, 125, 1);
    scene_add_portal_item(s.get(), 4, 100, 150, 377);
    List<SceneLine> *lines = scene_lines_create();
    scene_add_line(lines, "Starship Vigil built", 0, 0);
    SceneLine *typed = scene_add_line(lines, "in the Kepler sector", 500, SCENE_LINE_TYPE_OUT);
    typed->red = 255;
    typed->font = 7;
    // An empty text with a negative delay checks that both survive a write and read unchanged.
    scene_add_line(lines, "", -3, 0);
    scene_add_panel_item(s.get(), lines);
    // Turned into a file picture by changing its kind, and every image field is given a value
    // distinct from its default so that a dropped field would change the rewritten bytes.
    SceneItem *file = scene_add_item(s.get(), 0, 0, 5, 6, 0);
    file->kind = SCENE_IMAGE_FILE;
    file->path = "scene/picture.png";
    file->w = 1; file->h = 2; file->x2 = -3; file->y2 = 4; file->w2 = 10; file->h2 = 100;
    file->duration = 9000; file->options = 0x3f;
    // Converted into a link, so both optional strings, text and link, are present in the record.
    SceneItem *link = scene_add_image_item(s.get(), 78, 1, 2);
    link->kind = SCENE_LINK;
    link->text = "More";
    link->link = "https://example.org/news";
    scene_add_ship_item(s.get(), 8, 17, -40, 300, 1);
    scene_add_flyby_item(s.get(), 2, 43, 216);
    scene_add_ship_pose_item(s.get(), 1, 24, 30);
    return s;
}

// Serialises a scene to a byte vector; a failed write is reported by the EXPECT but the bytes
// written so far are still returned.
std::vector<uint8_t> bytes_of(const Scene *s) {
    Buffer buf;
    EXPECT_EQ(scene_write(s, &buf), RES_OK);
    return std::vector<uint8_t>(buf.data, buf.data + buf.length);
}

// Wraps the bytes in a Buffer and reads a scene back, passing through scene_read's result and
// output.
Result read_bytes(const std::vector<uint8_t> &bytes, Scene **out) {
    Buffer buf;
    EXPECT_EQ(buffer_append(&buf, bytes.data(), bytes.size()), RES_OK);
    return scene_read(out, &buf);
}

// Writes one 32-bit word, most significant byte first: 0x0102 becomes 00 00 01 02.
void put32(std::vector<uint8_t> *v, uint32_t x) {
    for (int shift = 24; shift >= 0; shift -= 8) v->push_back(uint8_t(x >> shift));
}

// Strings are a 32-bit length followed by the raw bytes, with no terminator.
void put_str(std::vector<uint8_t> *v, const std::string &s) {
    put32(v, uint32_t(s.size()));
    v->insert(v->end(), s.begin(), s.end());
}

// ---- The record ------------------------------------------------------------------------------------

TEST(SceneRecord, OneItemIsWrittenFieldByFieldBigEndian) {
    ScenePtr s(scene_list_create());
    s->flags = 0x11;
    s->background = 1;
    s->width = 0x0102;
    s->height = -1;
    List<SceneLine> *lines = scene_lines_create();
    SceneLine *line = scene_add_line(lines, "Hi", 7, 4);
    line->red = 1;
    SceneItem *item = scene_add_panel_item(s.get(), lines);
    item->link = "http://a";
    std::vector<uint8_t> want;
    // Head words are flags, background, width, height and item count; -1 is written as FFFFFFFF.
    for (uint32_t w : {0x11u, 1u, 0x0102u, 0xFFFFFFFFu, 1u}) put32(&want, w);      // head, one item
    // The 1000 at the end is the delay scene_add_panel_item sets by default.
    for (uint32_t w : {2u, 0u, 0u, 0u, 1000u}) put32(&want, w);                    // kind 2 .. delay
    put32(&want, 1);                                                             // one line
    put_str(&want, "Hi");
    // Per line: delay 7 and flags 4 come from scene_add_line's arguments, red was set above, and
    // the 50, 4, 230 and 130 are the values scene_add_line leaves.
    for (uint32_t w : {7u, 50u, 4u, 1u, 230u, 130u, 4u}) put32(&want, w);          // delay period font rgb flags
    put32(&want, 0);                                                             // no path
    // The 256 is the panel item's default height; every other image word is zero.
    for (uint32_t w : {0u, 256u, 0u, 0u, 0u, 0u, 0u, 0u, 0u}) put32(&want, w);     // w h x2 y2 w2 h2 dur frame opt
    put32(&want, 0);                                                             // no text
    // Each optional string is a presence word, then the string only when it is present.
    put32(&want, 1);
    put_str(&want, "http://a");
    EXPECT_EQ(bytes_of(s.get()), want);
}

// Rewriting the read scene to the very same bytes shows that every field written is also read
// back.
TEST(SceneRecord, RoundTripKeepsEveryFieldAndRewritesTheSameBytes) {
    ScenePtr s = full_scene();
    const std::vector<uint8_t> first = bytes_of(s.get());
    Scene *raw = nullptr;
    ASSERT_EQ(read_bytes(first, &raw), RES_OK);
    ScenePtr back(raw);
    EXPECT_EQ(back->flags, 13u);
    EXPECT_EQ(back->background, 2);
    EXPECT_EQ(back->height, -7);
    ASSERT_EQ(list_count(back->items), list_count(s->items));   // every item field shows in the rewrite below
    // Index 2 is the text-box item added third in full_scene.
    const SceneItem *box = list_get(back->items, 2);
    ASSERT_EQ(list_count(box->lines), 3);
    EXPECT_EQ(list_get(box->lines, 1)->text, "in the Kepler sector");
    EXPECT_EQ(list_get(box->lines, 1)->red, 255);
    EXPECT_EQ(list_get(box->lines, 1)->font, 7);
    EXPECT_EQ(list_get(box->lines, 1)->flags, int32_t(SCENE_LINE_TYPE_OUT));
    EXPECT_EQ(list_get(box->lines, 2)->delay, -3);
    EXPECT_EQ(bytes_of(back.get()), first);
}

// Every prefix of a valid record, from 0 bytes to one short of the whole, must fail as too short
// and leave the output pointer as it was.
TEST(SceneRecord, EveryShortenedRecordIsRefusedAndNothingIsReturned) {
    const std::vector<uint8_t> whole = bytes_of(full_scene().get());
    for (size_t n = 0; n < whole.size(); ++n) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
        // A sentinel address that is only compared, never dereferenced, to show scene_read does
        // not write its output on failure.
        Scene *out = reinterpret_cast<Scene *>(0x1);
        EXPECT_EQ(read_bytes(cut, &out), RES_SHORT_BUFFER) << n << " of " << whole.size();
        EXPECT_EQ(out, reinterpret_cast<Scene *>(0x1)) << n;
    }
}

// Counts are checked against the bytes that remain before anything is allocated for them.
TEST(SceneRecord, HostileCountsAreRefusedBeforeAllocating) {
    std::vector<uint8_t> head;
    for (uint32_t w : {0u, 0u, 0u, 0u}) put32(&head, w);
    Scene *out = nullptr;
    // Two billion items in 8 bytes.
    std::vector<uint8_t> many = head;
    // 0x7FFFFFFF items cannot fit in the 8 bytes that follow, so the read stops as too short.
    put32(&many, 0x7FFFFFFF);
    put32(&many, 0);
    put32(&many, 0);
    EXPECT_EQ(read_bytes(many, &out), RES_SHORT_BUFFER);
    // One item claiming four billion lines (a negative count on the wire) or two thousand million.
    std::vector<uint8_t> lines = head;
    put32(&lines, 1);
    // Kind 2, three position words and the delay, then a line count of FFFFFFFF, which is negative
    // as a signed word and refused as malformed.
    for (uint32_t w : {2u, 0u, 0u, 0u, 0u, 0xFFFFFFFFu}) put32(&lines, w);
    // 80 zero bytes of padding make sure the refusal comes from the count's sign or size, not from
    // running out of data.
    lines.resize(lines.size() + 80, 0);
    EXPECT_EQ(read_bytes(lines, &out), RES_MALFORMED);
    std::vector<uint8_t> more_lines = head;
    put32(&more_lines, 1);
    for (uint32_t w : {2u, 0u, 0u, 0u, 0u, 0x7FFFFFFFu}) put32(&more_lines, w);
    more_lines.resize(more_lines.size() + 80, 0);
    // A positive but huge line count is refused as too short, because far fewer bytes remain than
    // that many lines need.
    EXPECT_EQ(read_bytes(more_lines, &out), RES_SHORT_BUFFER);
    // A negative string length.
    std::vector<uint8_t> negative = head;
    put32(&negative, 1);
    // Kind 3 with no lines, then a path presence word of 1 and a length word that is negative as
    // signed.
    for (uint32_t w : {3u, 0u, 0u, 0u, 0u, 0u, 1u, 0xFFFFFFF0u}) put32(&negative, w);
    negative.resize(negative.size() + 80, 0);
    EXPECT_EQ(read_bytes(negative, &out), RES_MALFORMED);
    // Four refused reads in a row, and none of them wrote the output pointer.
    EXPECT_EQ(out, nullptr);
}

TEST(SceneRecord, ACountOfNoneAndNegativePresentWordsReadAsNothingAndANegativeCountIsRefused) {
    // An item count of zero is accepted; FFFFFFFF and 80000000 are both negative as signed words
    // and refused.
    for (uint32_t count : {0u, 0xFFFFFFFFu, 0x80000000u}) {
        std::vector<uint8_t> bytes;
        for (uint32_t w : {1u, 2u, 3u, 4u, count}) put32(&bytes, w);
        Scene *raw = nullptr;
        if (count != 0) {   // the writer never writes a negative count
            EXPECT_EQ(read_bytes(bytes, &raw), RES_MALFORMED) << count;
            EXPECT_EQ(raw, nullptr) << count;
            continue;
        }
        ASSERT_EQ(read_bytes(bytes, &raw), RES_OK) << count;
        ScenePtr s(raw);
        EXPECT_EQ(list_count(s->items), 0);
        EXPECT_EQ(s->height, 4);
    }
    std::vector<uint8_t> bytes;
    for (uint32_t w : {0u, 0u, 0u, 0u, 1u}) put32(&bytes, w);
    for (uint32_t w : {10u, 0u, 0u, 0u, 0u, 0u, 0xFFFFFFFFu}) put32(&bytes, w);   // no lines, path word -1
    for (int i = 0; i < 9; ++i) put32(&bytes, 0);
    put32(&bytes, 0x80000000u);                                                      // text word negative
    put32(&bytes, 0);
    Scene *raw = nullptr;
    ASSERT_EQ(read_bytes(bytes, &raw), RES_OK);
    ScenePtr s(raw);
    // A presence word is treated as present only when positive, so the negative path and text
    // words and the zero link word all read as absent.
    const SceneItem *item = list_get(s->items, 0);
    EXPECT_FALSE(item->path.has_value());
    EXPECT_FALSE(item->text.has_value());
    EXPECT_FALSE(item->link.has_value());
}

// A control counts as visible while its hidden flag is clear.
bool visible(const Control *c) { return !(c->flags & CTRL_HIDDEN); }

// One text box on a background: the head, the item and its lines, with the figures given.
struct BoxFigures {
    // Defaults describe one valid text box; each case below changes one figure before encoding.
    int32_t background = 2, width = 300, x = 10, delay = 0, line_delay = 0, period = 50, font = 4, duration = -1;
    uint32_t lines = 1;
    std::string text = "Hi";
};

// Head: flags 1, then background, width, height 200 and one item; the item is kind 2 at the given
// x with y 20 and the given delay, then each line's text and seven words.
std::vector<uint8_t> box_bytes(const BoxFigures &f) {
    std::vector<uint8_t> v;
    for (uint32_t w : {1u, uint32_t(f.background), uint32_t(f.width), 200u, 1u}) put32(&v, w);   // head, one item
    for (uint32_t w : {2u, 0u, uint32_t(f.x), 20u, uint32_t(f.delay)}) put32(&v, w);           // kind .. delay
    put32(&v, f.lines);
    for (uint32_t i = 0; i < f.lines; ++i) {
        put_str(&v, f.text);
        for (uint32_t w : {uint32_t(f.line_delay), uint32_t(f.period), uint32_t(f.font), 1u, 2u, 3u, 4u}) put32(&v, w);
    }
    put32(&v, 0);                                                                               // no path
    // After the absent path: w 0, h 64, x2, y2, w2, h2, duration, frame 0 and options 1, then
    // absent text and link.
    for (uint32_t w : {0u, 64u, 0u, 0u, 0u, 0u, uint32_t(f.duration), 0u, 1u}) put32(&v, w);
    put32(&v, 0);
    put32(&v, 0);
    return v;
}

// Places, sizes and times are held within a few screens and a minute either way (a page's -1
// duration reads as written); a font or background that names nothing, a text longer than a line
// and a box of more lines than any page are refused.
TEST(SceneRecord, FiguresPastWhatAScenePlaysAreHeldAndNamesOfNothingRefused) {
    // Each case names the change, the result expected from scene_read, and a check on the head,
    // item and first line when the read succeeds.
    const struct {
        const char *what;
        std::function<void(BoxFigures *)> set;
        Result result;
        std::function<void(const Scene *, const SceneItem *, const SceneLine *)> check;
    } cases[] = {
        {"as a page writes it", [](BoxFigures *) {}, RES_OK,
         [](const Scene *s, const SceneItem *item, const SceneLine *line) {
             EXPECT_EQ(s->width, 300);
             EXPECT_EQ(item->duration, -1);
             EXPECT_EQ(line->period, 50);
         }},
        {"a box far off the panel", [](BoxFigures *f) { f->x = INT32_MIN; }, RES_OK,
         [](const Scene *, const SceneItem *item, const SceneLine *) { EXPECT_EQ(item->x, -4096); }},
        {"a scene wider than any screen", [](BoxFigures *f) { f->width = INT32_MAX; }, RES_OK,
         [](const Scene *s, const SceneItem *, const SceneLine *) { EXPECT_EQ(s->width, 4096); }},
        {"times past a minute", [](BoxFigures *f) { f->delay = INT32_MAX; f->duration = INT32_MIN; f->line_delay = 1 << 30; },
         RES_OK,
         [](const Scene *, const SceneItem *item, const SceneLine *line) {
             EXPECT_EQ(item->delay, 60000);
             EXPECT_EQ(item->duration, -60000);
             EXPECT_EQ(line->delay, 60000) << "the box's typing time sums the lines' delays";
         }},
        {"typing slower than a second a letter", [](BoxFigures *f) { f->period = INT32_MAX; }, RES_OK,
         [](const Scene *, const SceneItem *, const SceneLine *line) { EXPECT_EQ(line->period, 1000); }},
        {"the last font", [](BoxFigures *f) { f->font = 7; }, RES_OK,
         [](const Scene *, const SceneItem *, const SceneLine *line) { EXPECT_EQ(line->font, 7); }},
        {"a font past the last", [](BoxFigures *f) { f->font = 8; }, RES_MALFORMED, nullptr},
        {"a font below the first", [](BoxFigures *f) { f->font = -1; }, RES_MALFORMED, nullptr},
        {"a background past three digits", [](BoxFigures *f) { f->background = 1000; }, RES_MALFORMED, nullptr},
        {"a line longer than a line", [](BoxFigures *f) { f->text = std::string(1025, 'x'); }, RES_MALFORMED, nullptr},
        {"a box of 257 lines", [](BoxFigures *f) { f->lines = 257; }, RES_MALFORMED, nullptr},
        {"a box of 256 lines", [](BoxFigures *f) { f->lines = 256; }, RES_OK,
         [](const Scene *, const SceneItem *item, const SceneLine *) { EXPECT_EQ(list_count(item->lines), 256); }},
    };
    // Worked limits: x INT32_MIN is held at -4096, width INT32_MAX at 4096, times at 60000 either
    // way, period at 1000; fonts 0..7 are accepted while 8 and -1 are refused, and 256 lines pass
    // where 257 fail.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        BoxFigures f;
        c.set(&f);
        Scene *raw = nullptr;
        // The encoding and the read run fresh for each case, so one case's change never leaks into
        // the next.
        ASSERT_EQ(read_bytes(box_bytes(f), &raw), c.result);
        // Taken over even on failure, when raw is null and the deleter has nothing to free.
        ScenePtr read(raw);
        if (c.result != RES_OK) {
            EXPECT_EQ(raw, nullptr);
            continue;
        }
        const SceneItem *item = list_get(read->items, 0);
        ASSERT_NE(item, nullptr);
        // A box always has at least one line in these cases, so a missing line list fails the test
        // instead of being skipped.
        const SceneLine *line = item->lines ? list_get(item->lines, 0) : nullptr;
        ASSERT_NE(line, nullptr);
        c.check(read.get(), item, line);
    }
}

// ---- Building --------------------------------------------------------------------------------------

int g_opened = 0;
std::string g_address;
// Link opener used by the tests: counts calls and keeps the last address, so a test can tell
// whether and with what the opener was called.
Result record_open(const char *address) {
    ++g_opened;
    g_address = address;
    return RES_OK;
}

class SceneBuild : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_opened = 0;
        g_address.clear();
        // Installed before any build so that link labels created by scene_build reach this opener.
        scene_set_link_opener(record_open);
        scene.reset(scene_list_create());
    }
    void TearDown() override {
        scene_set_link_opener(nullptr);
        scene.reset();
        game_clear_controls(game());
        factory_free();   // a site or ship item sets the factories up on first use
        UiTest::TearDown();
    }
    // Builds the scene into a fresh panel, fits it to its children and adds it to the game at x,
    // y, as a shown scene panel would be.
    Control *build_on_top(int x = 100, int y = 100) {
        Control *panel = panel_create_empty();
        scene_build(scene.get(), panel);
        panel_relayout(panel);   // as a fitted scene panel
        return add_top(panel, x, y, 5);
    }
    // Direct access to a panel's child list, in the panel's order.
    static std::vector<Control *> &children(Control *panel) { return panel_of(panel)->children.items; }
    ScenePtr scene;
};

// Each line's id holds its start time, 0, 510 and 1020, so every later line starts 510 ms after
// the one before.
TEST_F(SceneBuild, TextLinesShowAtTheirRunningTimes) {
    List<SceneLine> *lines = scene_lines_create();
    scene_add_line(lines, "Alpha", 0, 0);
    scene_add_line(lines, "Beta", 500, 0);
    scene_add_line(lines, "Gamma", 500, 0);
    SceneItem *item = scene_add_panel_item(scene.get(), lines);
    item->delay = 0;
    Control *panel = build_on_top();
    ASSERT_EQ(children(panel).size(), 1u);
    Control *box = children(panel)[0];
    ASSERT_EQ(children(box).size(), 3u);
    Control *a = children(box)[0], *b = children(box)[1], *c = children(box)[2];
    EXPECT_EQ(a->id, 0);
    EXPECT_EQ(b->id, 510);
    EXPECT_EQ(c->id, 1020);
    // A shown line sits on layer 2 and a waiting one on layer 1.
    EXPECT_EQ(a->layer, 2);
    EXPECT_EQ(b->layer, 1);
    // Lines are stacked with 4 pixels between them.
    EXPECT_EQ(b->y, a->y + a->h + 4);
    EXPECT_TRUE(visible(a));
    EXPECT_FALSE(visible(b));
    // The first line's bottom sits at the box's bottom.
    EXPECT_EQ(panel_of(box)->scroll_y, a->y + a->h - box->h);
    // 25 frames of 20 ms reach 500 ms, still short of the second line's 510.
    for (int t = 0; t < 500; t += 20) frame();
    EXPECT_FALSE(visible(b));
    frame();   // 520 ms
    EXPECT_TRUE(visible(b));
    EXPECT_EQ(b->layer, 2) << "the ticker brought the second line into view";
    EXPECT_EQ(panel_of(box)->scroll_y, b->y + b->h - box->h);
    EXPECT_FALSE(visible(c));
    // 26 more frames reach 1040 ms, past the third line's 1020.
    for (int t = 520; t < 1040; t += 20) frame();
    EXPECT_TRUE(visible(c));
}

// A typed-out line holds the next line back until its typing ends, and an item height below the
// lines' total cuts the box to that height.
TEST_F(SceneBuild, TypedLinesDelayTheNextByTheirTypingTime) {
    List<SceneLine> *lines = scene_lines_create();
    scene_add_line(lines, "abcd", 0, SCENE_LINE_TYPE_OUT);   // 4 x 50 + 24 x 50 = 1400 ms
    scene_add_line(lines, "next", 0, 0);
    SceneItem *item = scene_add_panel_item(scene.get(), lines);
    item->delay = 100;
    item->h = 8;   // smaller than two lines: the box is cut to it
    Control *panel = build_on_top();
    Control *box = children(panel)[0];
    // The first line starts at the item's 100 ms delay.
    EXPECT_EQ(children(box)[0]->id, 100);
    // 100 + 1400 ms of typing gives the second line's start.
    EXPECT_EQ(children(box)[1]->id, 1500);
    EXPECT_EQ(box->h, 8);
    EXPECT_TRUE(text_label_of(children(box)[0])->flags & TEXT_TYPING);
}

// An unknown site template, an unknown kind and a picture file that fails to load are each
// skipped, the last with a log entry, while the remaining items are still built.
TEST_F(SceneBuild, UnknownKindsAndMissingPicturesAreSkippedAndTheRestBuilt) {
    const std::string dir = fresh_test_dir("scene");
    // Logging goes to a file in a fresh directory so the failure message can be read back
    // afterwards.
    ASSERT_EQ(log_open_file(logger_get(), (dir + "/run.log").c_str()), RES_OK);
    scene_add_item(scene.get(), 99, 0, 1, 1, 0);             // no such site template: skipped silently
    scene_add_item(scene.get(), 0, 0, 1, 1, 0)->kind = 12;   // a later kind
    SceneItem *file = scene_add_item(scene.get(), 0, 0, 1, 1, 0);
    file->kind = SCENE_IMAGE_FILE;
    file->path = "scene/none.png";
    scene_add_image_item(scene.get(), IMAGE_CREDITS, 30, 40);
    SceneItem *blinking = scene_add_item(scene.get(), 0, 0, 5, 6, 0);
    blinking->kind = SCENE_BLINK_FRAME;
    blinking->w = 50;
    blinking->h = 20;
    Control *panel = build_on_top();
    // The log is closed before the file is read back at the end of the test.
    logger_destroy();
    // Only the credits image and the blinking frame are built.
    ASSERT_EQ(children(panel).size(), 2u);
    EXPECT_EQ(children(panel)[0]->type, CONTROL_IMAGE);
    EXPECT_EQ(children(panel)[0]->x, 30);
    // Scene images are disabled, so they take no input.
    EXPECT_TRUE(children(panel)[0]->flags & CTRL_DISABLED);
    Control *blink = children(panel)[1];
    EXPECT_EQ(blink->w, 50);
    EXPECT_TRUE(panel_has_border(blink));
    // The blinking frame's border toggles every 160 ms: off after the first interval, on again
    // after the second.
    frame(160);
    EXPECT_FALSE(panel_has_border(blink));
    frame(160);
    EXPECT_TRUE(panel_has_border(blink));
    std::ifstream in(dir + "/run.log");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("Failed to load scene object image \"scene/none.png\""), std::string::npos) << log.str();
}

// The connector runs from (50, 10) to (x2, y2) = (20, 40); its line group is placed at the smaller
// corner (20, 10), so coordinates inside the group are offsets from there.
TEST_F(SceneBuild, ConnectorJoinsThePointsThroughTheCorner) {
    SceneItem *item = scene_add_item(scene.get(), 0, 0, 50, 10, 0);
    item->kind = SCENE_CONNECTOR;
    item->x2 = 20;
    item->y2 = 40;
    item->duration = -1;
    Control *panel = build_on_top();
    ASSERT_EQ(children(panel).size(), 1u);
    Control *lines = children(panel)[0];
    // Placed at the smaller x of the two points, 20, and the smaller y, 10.
    EXPECT_EQ(lines->x, 20);
    EXPECT_EQ(lines->y, 10);
    const LineGroup *g = line_group_of(lines);
    ASSERT_EQ(g->lines.size(), 2u);
    EXPECT_EQ(g->lines[0].x1, 30);   // down from (50, 10) ...
    EXPECT_EQ(g->lines[0].y2, 30);
    EXPECT_EQ(g->lines[1].x2, 0);    // ... then across to (20, 40)
    EXPECT_EQ(g->lines[1].y2, 30);
    // Only a non-negative duration gives the connector a removal timer.
    EXPECT_FALSE(lines->flags & CTRL_REMOVE_TIMER) << "a negative duration keeps it";
}

class SceneLink : public SceneBuild {
protected:
    // The link label built by add_link; click_label and the checks use its size.
    Control *label = nullptr;
    // Builds a single link item at 10, 10 on a panel placed at 200, 200, so the label starts at
    // screen position 210, 210.
    void add_link(const char *address) {
        SceneItem *item = scene_add_image_item(scene.get(), 0, 10, 10);
        item->kind = SCENE_LINK;
        item->text = "Read more";
        item->link = address;
        Control *panel = build_on_top(200, 200);
        label = children(panel)[0];
        EXPECT_FALSE(label->flags & CTRL_DISABLED);
    }
    // Moves to the label's centre and presses and releases across separate frames, so the UI sees
    // a full click.
    void click_label() {
        mouse_at(210 + label->w / 2, 210 + label->h / 2);
        frame();
        left_down();
        frame();
        left_up();
        frame();
    }
    // Counts live dialogs with the link dialog's id, ignoring ones already marked removed.
    int dialogs() {
        int n = 0;
        for (Control *c : live()) n += c->id == LINK_DIALOG_ID && !(c->flags & CTRL_REMOVED);
        return n;
    }
    // Finds the button with the given id in the dialog's row and calls its click handler directly,
    // then runs one frame so the result takes effect.
    void press(int id) {
        Control *dialog = game_find_control(game(), LINK_DIALOG_ID);
        ASSERT_NE(dialog, nullptr);
        Control *button = panel_find_child(panel_find_child(dialog, DIALOG_ROW_ID), id);
        ASSERT_NE(button, nullptr);
        button->on_click(button);
        frame();
    }
};

// A second click while the dialog is open does not open another one, and No closes it without
// calling the opener.
TEST_F(SceneLink, TwoClicksOpenOneDialogAndNoCancelsWithoutOpening) {
    add_link("https://example.org/a");
    click_label();
    click_label();
    EXPECT_EQ(dialogs(), 1);
    Control *dialog = game_find_control(game(), LINK_DIALOG_ID);
    // The dialog sits on layer 100 and is linked back to the label that opened it.
    EXPECT_EQ(dialog->layer, 100);
    EXPECT_EQ(dialog->linked, label);
    press(DIALOG_NO_ID);
    EXPECT_EQ(dialogs(), 0);
    EXPECT_EQ(g_opened, 0);
}

// Yes passes the stored address unchanged to the opener exactly once and closes the dialog.
TEST_F(SceneLink, YesOpensAWebAddress) {
    add_link("https://example.org/news?id=3");
    click_label();
    // Gives the dialog 15 frames to grow and move over the label.
    for (int i = 0; i < 15; ++i) frame();   // it has grown and moved over the label
    Control *dialog = game_find_control(game(), LINK_DIALOG_ID);
    ASSERT_NE(dialog, nullptr);
    EXPECT_GT(dialog->w, label->w);
    press(DIALOG_YES_ID);
    EXPECT_EQ(g_opened, 1);
    EXPECT_EQ(g_address, "https://example.org/news?id=3");
    EXPECT_EQ(dialogs(), 0);
}

// For each address in the list, Yes closes the dialog without the opener ever being called.
TEST_F(SceneLink, AddressesFromSavedDataThatAreNotWebLinksAreNeverOpened) {
    for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", "-e /bin/sh", "", "HTTP:/x", "http:/x"}) {
        // Controls and scene are rebuilt on each pass, so every address gets its own fresh label
        // and dialog.
        game_clear_controls(game());
        scene.reset(scene_list_create());
        add_link(address);
        click_label();
        press(DIALOG_YES_ID);
        EXPECT_EQ(g_opened, 0) << address;
        EXPECT_EQ(dialogs(), 0) << address;
    }
}

// ---- The scene panel -------------------------------------------------------------------------------

class ScenePanel : public SceneBuild {};

// Without flags the scene panel keeps a 20 x 10 size, draws no background or border, and still
// builds its items.
TEST_F(ScenePanel, NoFlagsKeepsTheDefaultSizeWithoutFill) {
    scene_add_image_item(scene.get(), IMAGE_CREDITS, 2, 3);
    Control *panel = control_addref(scene_panel_create(scene.get()));
    EXPECT_EQ(panel->w, 20);
    EXPECT_EQ(panel->h, 10);
    EXPECT_FALSE(panel_of(panel)->flags & (PANEL_BACKGROUND | PANEL_BORDER));
    EXPECT_EQ(children(panel).size(), 1u);
    control_release(panel);
}

// With a background and fitting, the background picture becomes the first child on layer -3,
// behind the items, and the panel takes the picture's size.
TEST_F(ScenePanel, BackgroundPictureLiesBehindAndSizesAFittedPanel) {
    int bw = 0, bh = 0;
    ASSERT_EQ(scene_bg_size(1, &bw, &bh), RES_OK) << "the build paints the scene backgrounds";
    EXPECT_GT(bw, bh) << "scene backgrounds are wide";
    scene->flags = SCENE_BACKGROUND | SCENE_FIT | SCENE_BORDER | SCENE_DARK;
    scene->background = 1;
    scene_add_image_item(scene.get(), IMAGE_CREDITS, 10, 10);
    Control *panel = control_addref(scene_panel_create(scene.get()));
    ASSERT_EQ(children(panel).size(), 2u);
    Control *picture = children(panel)[0];
    // Layer -3 keeps the picture under the scene's items.
    EXPECT_EQ(picture->layer, -3);
    EXPECT_EQ(picture->w, bw);
    EXPECT_EQ(panel->w, bw);
    EXPECT_EQ(panel->h, bh);
    EXPECT_TRUE(panel_of(panel)->flags & PANEL_BORDER);
    EXPECT_TRUE(panel_of(panel)->flags & PANEL_BACKGROUND);
    control_release(panel);
}

// An unknown background is left out rather than failing the panel, and the fixed-size flag takes
// the size from the scene's width and height.
TEST_F(ScenePanel, MissingBackgroundIsLeftOutAndFixedSizeApplies) {
    scene->flags = SCENE_BACKGROUND | SCENE_FIXED_SIZE;
    scene->background = 999;
    scene->width = 300;
    scene->height = 120;
    Control *panel = control_addref(scene_panel_create(scene.get()));
    EXPECT_TRUE(children(panel).empty());
    EXPECT_EQ(panel->w, 300);
    EXPECT_EQ(panel->h, 120);
    int w = 0, h = 0;
    // The lookup for background 999 fails, which is why the panel has no picture child.
    EXPECT_NE(scene_bg_size(999, &w, &h), RES_OK);
    control_release(panel);
}

// Template items over the real ship factory of the generated store.
class SceneTemplates : public SceneBuild {
protected:
    // Loads the real factories so that ship items find template 1 and its pictures.
    void SetUp() override {
        SceneBuild::SetUp();
        // Clears any factories left set up before initialising them again.
        factory_free();
        ASSERT_EQ(factory_init(), RES_OK);
        // Acquires groups 0, 1 and 2 for ship template 1 before resolving, so the template's
        // pictures are loaded.
        for (int32_t g = 0; g < 3; ++g) factory_acquire_group(OBJECT_SHIP, 1, g);   // rotations: group 2
        ASSERT_EQ(factory_resolve_load_groups(), RES_OK);
    }   // SceneBuild's tear-down clears the controls, then frees the factories
};

// Valid ship items each show a picture of template 1 for their heading; templates 99 and -1 are
// skipped.
TEST_F(SceneTemplates, ShipItemsShowTheTemplatePictureForTheirHeading) {
    scene_add_ship_pose_item(scene.get(), 1, 24, 30);
    scene_add_flyby_item(scene.get(), 1, 300, 200);
    scene_add_ship_item(scene.get(), 1, 0, 10, 10, 1);
    scene_add_ship_pose_item(scene.get(), 99, 0, 0);   // no such template
    scene_add_ship_pose_item(scene.get(), -1, 0, 0);
    Control *panel = build_on_top(0, 0);
    // Only the three items that name template 1 are built.
    ASSERT_EQ(children(panel).size(), 3u);
    const Ship *tmpl = static_cast<const Ship *>(factory_get_template(OBJECT_SHIP, 1));
    const int pose = ship_frame_for_heading(tmpl, 45);
    // The pose item shows the template's frame for heading 45.
    EXPECT_EQ(image_of(children(panel)[0])->sprite, tmpl->frames[pose]);
    EXPECT_NE(image_of(children(panel)[1])->sprite, tmpl->frames[pose]) << "the fly-by faces 225 degrees";
    Control *flyby = children(panel)[1];
    // The fly-by moves and removes itself when its timer runs out.
    EXPECT_TRUE(flyby->flags & CTRL_REMOVE_TIMER);
    EXPECT_TRUE(flyby->flags & CTRL_MOVING);
    EXPECT_EQ(panel_of(panel)->effects.items.size(), 1u) << "the ship picture's pulse";
}

}  // namespace
