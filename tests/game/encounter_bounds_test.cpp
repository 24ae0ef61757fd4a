// The figures of a saved battle, held on load to the ranges the game lays out: a record written by
// the writer, one word patched out of range, read back clamped or refused with RES_MALFORMED.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>
#include "game/encounter.h"
#include "game/game.h"
#include "platform/buffer.h"

namespace encounter_bounds {

// The record of an encounter with empty texts, no objects, one placement and no generator, by byte
// offset.
constexpr size_t KIND_AT = 8, FLAGS_AT = 12, NAME_AT = 16, TEXT_WORD_AT = 20, CENTRE_X_AT = 28, CENTRE_Y_AT = 32,
                 BACKDROP_AT = 36, FIELD_W_AT = 40, FIELD_H_AT = 44, PLACEMENT_AT = 72, GENERATOR_WORD_AT = 104,
                 SHOT_INTERVAL_AT = 108, SHOT_CLOCK_AT = 112, SHOT_TYPE_AT = 116, SHOT_COUNT_AT = 128,
                 DAMAGE_MIN_AT = 140, DAMAGE_MAX_AT = 144, RECORD_BYTES = 148;
// Offsets inside the one placement, counted from PLACEMENT_AT.
constexpr size_t P_FLAGS = 8, P_X = 12, P_Y = 16, P_W = 20, P_H = 24, P_HEADING = 28;

// Writes the value big-endian, highest byte first. For example, 0x01020304 at offset 8 becomes 01
// 02 03 04 in bytes 8 to 11.
void put_be32(std::vector<uint8_t> *bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

class EncounterBounds : public ::testing::Test {
protected:
    // Clears any game state left by an earlier test. It then builds one known encounter, writes
    // it, and keeps its bytes as the record that each case patches a copy of.
    void SetUp() override {
        game_destroy();
        Encounter *enc = encounter_create();
        ASSERT_NE(enc, nullptr);
        enc->id = 9;
        enc->kind = ENCOUNTER_ARK;
        enc->centre_x = 1500;
        enc->centre_y = 900;
        enc->backdrop = 15;
        enc->field_w = 1365;
        enc->field_h = 1536;
        *encounter_placement_get_or_create(enc, 41, true) = {PLACEMENT_FLAG_PLACED, 180, 180, 96, 80, 315};
        encounter_set_defense_shot(enc, 3, 1, 3, "", "", 8, 35, 40, 5);
        Buffer buf;
        ASSERT_EQ(encounter_write(enc, &buf), RES_OK);
        record.assign(buf.data, buf.data + buf.length);
        encounter_free(enc);
        // The offsets above hold only for a record of exactly 148 bytes. A writer that lays out
        // more or less fails here, before any case runs.
        ASSERT_EQ(record.size(), RECORD_BYTES) << "the layout the offsets stand for";
    }
    void TearDown() override { game_destroy(); }

    // A static helper cannot use ASSERT. A failed append is reported with EXPECT, and the read
    // still runs on whatever the buffer holds.
    static Result read(const std::vector<uint8_t> &bytes, Encounter **out) {
        Buffer buf;
        EXPECT_EQ(buffer_append(&buf, bytes.data(), bytes.size()), RES_OK);
        return encounter_read(out, &buf);
    }
    // Looks up placement 41 without creating it.
    static EncounterPlacement placement(Encounter *enc) { return *encounter_placement_get_or_create(enc, 41, false); }

    std::vector<uint8_t> record;
};

// Each row patches one word with an extreme value, reads the record back and compares the one
// field. For example, a centre x of INT32_MAX comes back as 8192, a field height of -1 as 0, and a
// heading of 360 as 359.
TEST_F(EncounterBounds, PositionsSizesHeadingsAndTheDefenceShotAreClampedToTheField) {
    using Field = std::function<int64_t(Encounter *)>;
    const struct {
        const char *what;
        size_t at;
        uint32_t value;
        Field field;
        int64_t expected;
    } rows[] = {
        {"centre x far out", CENTRE_X_AT, INT32_MAX, [](Encounter *e) { return e->centre_x; }, 8192},
        {"centre y far out", CENTRE_Y_AT, uint32_t(INT32_MIN), [](Encounter *e) { return e->centre_y; }, -3072},
        {"field width", FIELD_W_AT, INT32_MAX, [](Encounter *e) { return e->field_w; }, 4096},
        {"field height", FIELD_H_AT, uint32_t(-1), [](Encounter *e) { return e->field_h; }, 0},
        {"placement flags", PLACEMENT_AT + P_FLAGS, 0xFFFFFFFFu, [](Encounter *e) { return placement(e).flags; }, PLACEMENT_FLAG_PLACED},
        {"placement x", PLACEMENT_AT + P_X, uint32_t(INT32_MIN), [](Encounter *e) { return placement(e).x; }, -4096},
        {"placement y", PLACEMENT_AT + P_Y, INT32_MAX, [](Encounter *e) { return placement(e).y; }, 6144},
        {"placement width", PLACEMENT_AT + P_W, INT32_MAX, [](Encounter *e) { return placement(e).w; }, 4096},
        {"placement height", PLACEMENT_AT + P_H, uint32_t(-4), [](Encounter *e) { return placement(e).h; }, 0},
        {"heading past a turn", PLACEMENT_AT + P_HEADING, 360, [](Encounter *e) { return placement(e).heading; }, 359},
        {"heading below 0", PLACEMENT_AT + P_HEADING, uint32_t(-1), [](Encounter *e) { return placement(e).heading; }, 0},
        {"shot interval", SHOT_INTERVAL_AT, INT32_MAX, [](Encounter *e) { return e->shot_interval; }, 100},
        {"shot clock", SHOT_CLOCK_AT, uint32_t(INT32_MIN), [](Encounter *e) { return e->shot_start_clock; }, 0},
        {"shot count", SHOT_COUNT_AT, INT32_MAX, [](Encounter *e) { return e->shot_count; }, 100},
        {"least damage", DAMAGE_MIN_AT, uint32_t(-35), [](Encounter *e) { return e->shot_damage_min; }, 0},
        {"most damage", DAMAGE_MAX_AT, INT32_MAX, [](Encounter *e) { return e->shot_damage_max; }, 1000000},
        {"flags no battle carries", FLAGS_AT, 0xFFFFFFFFu, [](Encounter *e) { return e->flags; },
         ENCOUNTER_FLAG_DIRTY | ENCOUNTER_FLAG_FINISHED | ENCOUNTER_FLAG_DEFENSE_SHOT},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> bytes = record;
        put_be32(&bytes, row.at, row.value);
        Encounter *back = nullptr;
        ASSERT_EQ(read(bytes, &back), RES_OK);
        EXPECT_EQ(row.field(back), row.expected);
        EXPECT_EQ(back->backdrop, 15) << "the words around it are read as written";
        // The least damage was written as 35. It stays 35 in every row except its own, where -35
        // is clamped to 0.
        EXPECT_EQ(back->shot_damage_min, row.at == DAMAGE_MIN_AT ? 0 : 35);
        encounter_free(back);
    }
}

// Each row puts one word past its table's ends. The whole record must then be refused, with
// nothing handed back. The record uses backdrop 15, so 16 is the first backdrop past the end.
TEST_F(EncounterBounds, AKindBackdropShotTypeOrPresenceWordOutsideItsTableIsRefused) {
    const struct {
        const char *what;
        size_t at;
        uint32_t value;
    } rows[] = {
        {"kind past the last", KIND_AT, ENCOUNTER_KIND_COUNT},
        {"negative kind", KIND_AT, uint32_t(-1)},
        {"text word 2", TEXT_WORD_AT, 2},
        {"backdrop 16", BACKDROP_AT, 16},
        {"negative backdrop", BACKDROP_AT, uint32_t(INT32_MIN)},
        {"generator word 2", GENERATOR_WORD_AT, 2},
        {"shot type past the templates", SHOT_TYPE_AT, 6},
        {"negative shot type", SHOT_TYPE_AT, uint32_t(-1)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> bytes = record;
        put_be32(&bytes, row.at, row.value);
        Encounter *back = nullptr;
        EXPECT_EQ(read(bytes, &back), RES_MALFORMED);
        EXPECT_EQ(back, nullptr);
    }
    // A name longer than any the game gives, with the bytes to hold it: refused for its length.
    std::vector<uint8_t> bytes = record;
    put_be32(&bytes, NAME_AT, 257);
    // The appended bytes mean the name is refused for its length alone, not for running out of
    // input.
    bytes.resize(bytes.size() + 257, 'a');
    Encounter *back = nullptr;
    EXPECT_EQ(read(bytes, &back), RES_MALFORMED);
    EXPECT_EQ(back, nullptr);
}

}  // namespace encounter_bounds
