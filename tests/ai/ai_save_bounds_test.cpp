// The figures of a computer player's saved state and of its tasks, held on load to the ranges the
// game gives them: a record written by the writer, one word patched out of range, read back clamped
// or refused with RES_MALFORMED.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>
#include "ai/agent_task.h"
#include "ai/ai_player.h"
#include "app/app_hooks.h"
#include "game/game.h"
#include "platform/buffer.h"

namespace ai_save_bounds {

// Writes `value` big-endian over the four bytes from `at`, high byte first, so 0x01020304 becomes
// 01 02 03 04; `at + 4` must lie within the vector, as indexing does no bounds check.
void put_be32(std::vector<uint8_t> *bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// Copies the written record into a vector so each row can patch its own copy and leave the
// reference bytes untouched.
std::vector<uint8_t> record_bytes(const Buffer &buf) { return {buf.data, buf.data + buf.length}; }

// Wraps the bytes in a fresh Buffer for ai_player_load; a failed append is reported, but the load
// still runs on whatever the buffer holds.
Result load_state(const std::vector<uint8_t> &bytes, AiPlayer **out) {
    Buffer buf;
    EXPECT_EQ(buffer_append(&buf, bytes.data(), bytes.size()), RES_OK);
    return ai_player_load(out, &buf);
}

// The task counterpart of load_state, reading one task record through agent_task_read.
Result read_task(const std::vector<uint8_t> &bytes, AgentTask **out) {
    Buffer buf;
    EXPECT_EQ(buffer_append(&buf, bytes.data(), bytes.size()), RES_OK);
    return agent_task_read(out, &buf);
}

// ---- The AI state ----

// The state's words, by their byte offset in the record: kind, id, flags, the weights word and the
// 24 weights, then the tuning from the reassignment penalty on.
constexpr size_t FLAGS_AT = 12, WEIGHTS_WORD_AT = 16, WEIGHTS_AT = 20, TUNING_AT = WEIGHTS_AT + 24 * 4;
// Each word is four bytes, so TUNING_AT is 20 + 96 = 116, TEMPLATES_AT 116 + 76 = 192, SYSTEMS_AT
// 192 + 36 = 228 and CHANCES_AT 228 + 120 = 348.
constexpr size_t TEMPLATES_AT = TUNING_AT + 19 * 4, SYSTEMS_AT = TEMPLATES_AT + 9 * 4, CHANCES_AT = SYSTEMS_AT + 30 * 4;
// The count of extra tuning words follows the five chance words, at 348 + 20 = 368.
constexpr size_t EXTRA_COUNT_AT = CHANCES_AT + 5 * 4;

// Saves one state whose figures are set off their defaults, so a clamped read is told apart from a
// default, and keeps its bytes as the reference every test copies.
class AiStateBounds : public ::testing::Test {
protected:
    void SetUp() override {
        game_clear(game_get());
        app_install_hooks();
        ai = ai_player_create();
        ai->courage = 120;
        ai->design_target = 4;
        ai->design_lifetime_min = 28;
        ai->design_lifetime_max = 56;
        ai->personality = 40;
        ai->extra_tuning = {16, 12};
        Buffer buf;
        ASSERT_EQ(ai_player_save(ai, &buf), RES_OK);
        record = record_bytes(buf);
        // 368 + 4 + 8 + 4 = 384 bytes: the count, the two extra words and a final task count of
        // zero; if the layout moves, this fails before any patch lands on the wrong word.
        ASSERT_EQ(record.size(), EXTRA_COUNT_AT + 4 + 2 * 4 + 4) << "the layout the offsets stand for";
    }
    void TearDown() override { ai_player_free(ai); }

    AiPlayer *ai = nullptr;
    std::vector<uint8_t> record;
};

TEST_F(AiStateBounds, TuningCountersAndPersonalityOutOfRangeAreClampedToTheNearestBound) {
    const struct {
        const char *what;
        size_t at;
        uint32_t value;
        std::function<int64_t(const AiPlayer *)> field;
        int64_t expected;
    } rows[] = {
        {"a task weight far below", WEIGHTS_AT + 5 * 4, uint32_t(INT32_MIN), [](const AiPlayer *a) { return a->weights[5]; }, -100},
        {"a task weight far above", WEIGHTS_AT + 23 * 4, INT32_MAX, [](const AiPlayer *a) { return a->weights[23]; }, 1000},
        {"reassignment penalty", TUNING_AT, uint32_t(-3), [](const AiPlayer *a) { return a->reassign_penalty; }, 0},
        {"courage", TUNING_AT + 2 * 4, INT32_MAX, [](const AiPlayer *a) { return a->courage; }, 1000},
        {"strike margin", TUNING_AT + 6 * 4, 0x80000000u, [](const AiPlayer *a) { return a->strike_margin_pct; }, 0},
        {"attack-fleet radius", TUNING_AT + 7 * 4, INT32_MAX, [](const AiPlayer *a) { return a->attack_fleet_radius; }, 65536},
        {"extra selections", TUNING_AT + 8 * 4, INT32_MAX, [](const AiPlayer *a) { return a->extra_selections; }, 1000},
        {"design target", TUNING_AT + 10 * 4, INT32_MAX, [](const AiPlayer *a) { return a->design_target; }, 100},
        {"design lifetime maximum", TUNING_AT + 12 * 4, uint32_t(-1), [](const AiPlayer *a) { return a->design_lifetime_max; }, 0},
        {"training sites wanted", TUNING_AT + 15 * 4, INT32_MAX, [](const AiPlayer *a) { return a->training_site_pct; }, 1000},
        {"personality", TUNING_AT + 18 * 4, INT32_MAX, [](const AiPlayer *a) { return a->personality; }, 1000},
        {"a template weight", TEMPLATES_AT + 3 * 4, uint32_t(-7), [](const AiPlayer *a) { return a->template_weights[3]; }, 0},
        {"a system weight", SYSTEMS_AT + 29 * 4, INT32_MAX, [](const AiPlayer *a) { return a->system_weights[29]; }, 10000},
        {"weapon-first chance", CHANCES_AT, 250, [](const AiPlayer *a) { return a->weapon_first_chance; }, 100},
        {"combat design counter", CHANCES_AT + 2 * 4, INT32_MAX, [](const AiPlayer *a) { return a->combat_design_counter; }, 1000000},
        {"hacking grid counter", CHANCES_AT + 4 * 4, uint32_t(-9), [](const AiPlayer *a) { return a->hacking_grid_counter; }, 0},
        {"flags no state carries", FLAGS_AT, 0xFFFFFFFFu, [](const AiPlayer *a) { return a->flags; }, 0x3E},
    };
    // Each row patches one word in a fresh copy; the courage and extra-tuning checks prove the
    // loader still reads exactly one word per field after clamping, so the words behind it keep
    // their places.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> bytes = record;
        put_be32(&bytes, row.at, row.value);
        AiPlayer *back = nullptr;
        ASSERT_EQ(load_state(bytes, &back), RES_OK);
        EXPECT_EQ(row.field(back), row.expected);
        // Only the courage row patches courage's own word, at 116 + 8 = 124, so only it expects
        // the clamped 1000.
        EXPECT_EQ(back->courage, row.at == TUNING_AT + 2 * 4 ? 1000 : 120) << "the neighbours are read as written";
        EXPECT_EQ(back->extra_tuning, (std::vector<int32_t>{16, 12})) << "the words after it are still in step";
        ai_player_free(back);
    }
}

// A refused load must leave the out pointer null, not half-built.
TEST_F(AiStateBounds, AWeightsWordOtherThanZeroOrOneAndAnOverlongTechnologyListAreRefused) {
    AiPlayer *back = nullptr;
    std::vector<uint8_t> bytes = record;
    put_be32(&bytes, WEIGHTS_WORD_AT, 2);
    EXPECT_EQ(load_state(bytes, &back), RES_MALFORMED);
    EXPECT_EQ(back, nullptr);

    // 1,025 technologies with the bytes to hold them: refused for the count, not for the bytes.
    bytes = record;
    put_be32(&bytes, EXTRA_COUNT_AT, 1025);
    // The 1,025 zero words are appended so the bytes are long enough and only the count can be the
    // reason for the refusal.
    bytes.resize(bytes.size() + 1025 * 4, 0);
    EXPECT_EQ(load_state(bytes, &back), RES_MALFORMED);
    // With the count at 1024 the list takes 16, 12, the old zero task count and 1,021 padding
    // zeros; the next zero reads as the task count, and the load still succeeds with three zero
    // words left over.
    put_be32(&bytes, EXTRA_COUNT_AT, 1024);
    ASSERT_EQ(load_state(bytes, &back), RES_OK) << "1,024 is still a list";
    EXPECT_EQ(back->extra_tuning.size(), 1024u);
    ai_player_free(back);
}

// ---- Tasks ----

constexpr size_t SUBTYPE_AT = 4, TASK_FLAGS_AT = 24, EXTRA_AT = 4 + 4 + 8 + 8 + 4 + 3 * 8;

// The fixed id keeps the records alike; the returned bytes are what agent_task_write produced for
// a fresh task of that type and subtype.
std::vector<uint8_t> task_bytes(int32_t type, uint32_t subtype) {
    AgentTask *task = agent_task_create(type, subtype, 0);
    EXPECT_NE(task, nullptr);
    task->id = 77;
    Buffer buf;
    EXPECT_EQ(agent_task_write(task, &buf), RES_OK);
    agent_task_free(task);
    return record_bytes(buf);
}

// `last` is written and read back first, then one past it, the sign bit and all ones are each
// patched over the same subtype word at offset 4, after the four-byte type, and each must be
// refused.
TEST(AgentTaskBounds, ASubtypeOutsideTheTableItNamesIsRefusedAndOneAtItsEndIsRead) {
    const struct {
        int32_t type;
        uint32_t last;   // the highest subtype the type's table has
    } rows[] = {
        {TASK_BUILD_SITE, 15}, {TASK_RESEARCH_TECH, 56}, {TASK_TRAIN_PILOT, 2}, {TASK_ATTACK_SHIP, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(agent_task_type_name(row.type));
        AgentTask *back = nullptr;
        std::vector<uint8_t> bytes = task_bytes(row.type, row.last);
        ASSERT_EQ(read_task(bytes, &back), RES_OK);
        EXPECT_EQ(back->subtype, row.last);
        agent_task_free(back);
        for (uint32_t bad : {row.last + 1, 0x80000000u, 0xFFFFFFFFu}) {
            put_be32(&bytes, SUBTYPE_AT, bad);
            back = nullptr;
            EXPECT_EQ(read_task(bytes, &back), RES_MALFORMED) << bad;
            EXPECT_EQ(back, nullptr);
        }
    }
    // A type that never reads its subtype keeps whatever it holds.
    std::vector<uint8_t> bytes = task_bytes(TASK_EXPLORE_SECTOR, 0);
    // The explore type ignores its subtype, so even all ones loads.
    put_be32(&bytes, SUBTYPE_AT, 0xFFFFFFFFu);
    AgentTask *back = nullptr;
    ASSERT_EQ(read_task(bytes, &back), RES_OK);
    agent_task_free(back);
}

TEST(AgentTaskBounds, TheTypesOwnWordsAndTheFlagsAreHeldToTheirRanges) {
    AgentTask *back = nullptr;
    // "attack fleet": a required strength is never negative.
    std::vector<uint8_t> bytes = task_bytes(TASK_ATTACK_FLEET, 0);
    // EXTRA_AT is 4 + 4 + 8 + 8 + 4 + 24 = 52, the first word after the common fields; INT32_MIN
    // there reads back as a strength of 0.
    put_be32(&bytes, EXTRA_AT, uint32_t(INT32_MIN));
    // The flags word sits at 24, after the type, the subtype and two eight-byte words; all ones
    // reads back as 0x3FF, the ten low bits.
    put_be32(&bytes, TASK_FLAGS_AT, 0xFFFFFFFFu);
    ASSERT_EQ(read_task(bytes, &back), RES_OK);
    EXPECT_EQ(static_cast<AgentTaskData *>(back)->strength, 0);
    EXPECT_EQ(back->flags, 0x3FFu) << "only the flags a task can carry";
    agent_task_free(back);

    // "gather feature": the feature kind names a template, or none (-1).
    bytes = task_bytes(TASK_GATHER_FEATURE, 0);
    // The valid feature kinds run from -1 to 6, so 7 and -2 are each one step outside the range
    // and INT32_MAX far outside it.
    for (const auto &[kind, result] : {std::pair{-1, RES_OK}, {6, RES_OK}, {7, RES_MALFORMED}, {-2, RES_MALFORMED},
                                       {INT32_MAX, RES_MALFORMED}}) {
        put_be32(&bytes, EXTRA_AT, uint32_t(kind));
        back = nullptr;
        EXPECT_EQ(read_task(bytes, &back), result) << kind;
        // Only a successful read has a task to inspect; a refused one leaves `back` null.
        if (back) {
            EXPECT_EQ(static_cast<AgentTaskData *>(back)->feature_kind, kind);
        }
        agent_task_free(back);
    }
}

// Saves with a research task at 56, its last valid subtype; because the task record starts where
// the task-less record ended, record.size() + SUBTYPE_AT is that task's subtype, and 57 there
// makes the whole state load fail with a null result.
TEST_F(AiStateBounds, ARefusedTaskRefusesTheWholeState) {
    ai_add_task(ai, agent_task_create(TASK_RESEARCH_TECH, 56, 0));
    Buffer buf;
    ASSERT_EQ(ai_player_save(ai, &buf), RES_OK);
    std::vector<uint8_t> bytes = record_bytes(buf);
    put_be32(&bytes, record.size() + SUBTYPE_AT, 57);   // the task follows the count
    AiPlayer *back = nullptr;
    EXPECT_EQ(load_state(bytes, &back), RES_MALFORMED);
    EXPECT_EQ(back, nullptr);
}

}  // namespace ai_save_bounds
