/*
 * Checks the growable byte buffer used for saved data: how its capacity grows on append, the exact
 * bytes each writer puts out, and how the readers decode, skip, clamp or refuse values. Every test
 * works on the fixture's one Buffer, filling it through put_bytes or the writers and reading from
 * its cursor. buffer_clear drops the contents but keeps the cursor and the capacity, so the
 * table-driven tests reset the cursor themselves between cases. The last tests check bounded text
 * rows, whose cut and blanked control bytes are reported to the log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>
#include "platform/buffer.h"
#include "platform/log.h"
#include "test_support.h"

namespace {

// Each test gets a fresh fixture, so buf starts empty with its cursor at 0, which the empty-buffer
// reads rely on.
class BufferTest : public ::testing::Test {
protected:
    Buffer buf;

    // Copies only the bytes up to length, so spare capacity never enters a comparison.
    std::vector<uint8_t> bytes() const { return {buf.data, buf.data + buf.length}; }
    void put_bytes(std::initializer_list<uint8_t> list) {
        std::vector<uint8_t> v(list);
        ASSERT_EQ(buffer_append(&buf, v.data(), v.size()), RES_OK);
    }
};

// ---- growth ----

class BufferGrowth : public BufferTest {};

// 1024 bytes fit the first step exactly; 2001 bytes need 2048; 3101 bytes are 1053 past 2048, more
// than 3072 can hold, so the capacity reaches 4096. The spot checks show the first byte of each
// append survived every move.
TEST_F(BufferGrowth, GrowsInWholeStepsOf1024OnlyWhenFull) {
    std::vector<uint8_t> block(1024, 7);
    ASSERT_EQ(buffer_append(&buf, block.data(), block.size()), RES_OK);
    EXPECT_EQ(buf.capacity, 1024) << "filling exactly to capacity does not grow";
    std::vector<uint8_t> more(977, 0xAB);
    ASSERT_EQ(buffer_append(&buf, more.data(), more.size()), RES_OK);
    EXPECT_EQ(buf.length, 2001);
    EXPECT_EQ(buf.capacity, 2048);
    std::vector<uint8_t> again(1100, 0xCD);
    ASSERT_EQ(buffer_append(&buf, again.data(), again.size()), RES_OK);
    EXPECT_EQ(buf.length, 3101);
    EXPECT_EQ(buf.capacity, 4096) << "1053 bytes over capacity take two more steps";
    EXPECT_EQ(buf.data[0], 7);
    EXPECT_EQ(buf.data[2000], 0xAB);
    EXPECT_EQ(buf.data[3100], 0xCD);
}

// A file read piece by piece, or a save written a field at a time, must not be copied once per
// growth step: 8 MiB appended in 16 KiB pieces reallocates a handful of times, not 512, and the
// bytes survive every move.
TEST_F(BufferGrowth, AppendsDoubleTheCapacity) {
    std::vector<uint8_t> piece(16384);
    int grown = 0;
    // 512 pieces of 16 KiB make exactly 8 MiB; each piece holds its own index, so a byte lost in a
    // move reads as the wrong value.
    for (int i = 0; i < 512; ++i) {
        std::fill(piece.begin(), piece.end(), uint8_t(i));
        const int32_t was = buf.capacity;
        ASSERT_EQ(buffer_append(&buf, piece.data(), piece.size()), RES_OK);
        grown += buf.capacity != was;
    }
    // Doubling from 16 KiB to 8 MiB takes nine steps, while growth by a fixed step would change
    // the capacity on almost every one of the 512 appends.
    EXPECT_LE(grown, 12) << "the capacity grew " << grown << " times";
    EXPECT_EQ(buf.length, 8 << 20);
    EXPECT_EQ(buf.capacity, 8 << 20);
    // Samples pieces 0, 73, 146 and so on up to 511 at byte 100 of each.
    for (int i = 0; i < 512; i += 73) EXPECT_EQ(buf.data[i * 16384 + 100], uint8_t(i)) << "piece " << i;
}

TEST_F(BufferGrowth, AppendBeyondTheLengthLimitIsRefusedAndClearKeepsCursorAndCapacity) {
    put_bytes({0, 0, 0, 1, 0, 0, 0, 2});
    static const uint8_t one = 0;
    // 2^31 bytes do not fit a signed 32-bit length, so the append is refused with RES_NO_MEMORY;
    // the source is a single byte, so the request is judged on its size alone.
    EXPECT_EQ(buffer_append(&buf, &one, size_t{1} << 31), RES_NO_MEMORY);
    EXPECT_EQ(bytes(), (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 2})) << "a refused append keeps the contents";
    EXPECT_EQ(buf.capacity, 1024);
    uint32_t v = 0;
    ASSERT_EQ(buffer_read_u32(&buf, &v), RES_OK);
    // After one u32 read the cursor sits at 4; clearing empties the data but keeps both the cursor
    // and the 1024-byte capacity.
    buffer_clear(&buf);
    EXPECT_EQ(buf.length, 0);
    EXPECT_EQ(buf.capacity, 1024);
    EXPECT_EQ(buf.cursor, 4);
    put_bytes({0, 0, 0, 9});
    EXPECT_EQ(buffer_read_u32(&buf, &v), RES_SHORT_BUFFER) << "the cursor is still past the new data";
    buffer_set_cursor(&buf, 0);
    ASSERT_EQ(buffer_read_u32(&buf, &v), RES_OK);
    EXPECT_EQ(v, 9u);
}

TEST_F(BufferGrowth, TruncateOnlyShortens) {
    put_bytes({1, 2, 3, 4});
    // A target at or above the length (4, 9) or a negative one (-1) leaves all four bytes; 2 and
    // then 0 cut them.
    for (auto [to, length] : {std::pair(4, 4), std::pair(9, 4), std::pair(-1, 4), std::pair(2, 2), std::pair(0, 0)}) {
        buffer_truncate(&buf, to);
        EXPECT_EQ(buf.length, length) << "to " << to;
    }
}

// ---- exact wire bytes ----

class BufferWire : public BufferTest {};

// Integers go out big-endian, f32 and raw u32 little-endian, and strings as a big-endian length
// followed by their bytes, with a null or empty string giving a zero length.
TEST_F(BufferWire, EachWriterPutsItsExactBytes) {
    using B = std::vector<uint8_t>;
    const struct {
        const char *what;
        std::function<Result(Buffer *)> write;
        B bytes;
    } cases[] = {
        {"u32 big-endian", [](Buffer *b) { return buffer_write_u32(b, 0x01020304u); }, {1, 2, 3, 4}},
        {"negative i32", [](Buffer *b) { return buffer_write_i32(b, -2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"u64 high half first", [](Buffer *b) { return buffer_write_u64(b, (1ull << 32) + 2); }, {0, 0, 0, 1, 0, 0, 0, 2}},
        {"u64 byte order", [](Buffer *b) { return buffer_write_u64(b, 0x0102030405060708ull); }, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"negative i64", [](Buffer *b) { return buffer_write_i64(b, -3); },
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD}},
        {"float little-endian", [](Buffer *b) { return buffer_write_f32(b, 1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"raw u32 little-endian", [](Buffer *b) { return buffer_write_raw_u32(b, 0xC0490FDBu); }, {0xDB, 0x0F, 0x49, 0xC0}},
        {"u8", [](Buffer *b) { return buffer_write_u8(b, 0xE4); }, {0xE4}},
        {"string: length, bytes, no terminator", [](Buffer *b) { return buffer_write_string(b, "Sol"); },
         {0, 0, 0, 3, 'S', 'o', 'l'}},
        {"empty string", [](Buffer *b) { return buffer_write_string(b, ""); }, {0, 0, 0, 0}},
        {"null string", [](Buffer *b) { return buffer_write_string(b, static_cast<const char *>(nullptr)); }, {0, 0, 0, 0}},
        {"empty std::string", [](Buffer *b) { return buffer_write_string(b, std::string()); }, {0, 0, 0, 0}},
        {"embedded zero byte", [](Buffer *b) { return buffer_write_string(b, std::string("a\0b", 3)); },
         {0, 0, 0, 3, 'a', 0, 'b'}},
    };
    for (const auto &c : cases) {
        buffer_clear(&buf);
        ASSERT_EQ(c.write(&buf), RES_OK) << c.what;
        EXPECT_EQ(bytes(), c.bytes) << c.what;
    }
}

// ---- readers ----

class BufferRead : public BufferTest {};

// The stream is 1 + 4 + 4 + 8 + 8 + 4 = 29 bytes, so after the six reads the cursor must equal the
// length and a further u8 read is short.
TEST_F(BufferRead, DecodesTheWireForms) {
    put_bytes({0xAB,                                  // u8
               0xFF, 0xFF, 0xFF, 0xFE,                // i32 -2
               0x80, 0x00, 0x00, 0x01,                // u32
               0, 0, 0, 1, 0, 0, 0, 2,                // u64 2^32 + 2
               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD,   // i64 -3
               0x00, 0x00, 0x80, 0x3F});              // f32 1.0
    uint8_t u8 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    int64_t i64 = 0;
    float f = 0;
    ASSERT_EQ(buffer_read_u8(&buf, &u8), RES_OK);
    ASSERT_EQ(buffer_read_i32(&buf, &i32), RES_OK);
    ASSERT_EQ(buffer_read_be32(&buf, &u32), RES_OK);
    ASSERT_EQ(buffer_read_u64(&buf, &u64), RES_OK);
    ASSERT_EQ(buffer_read_i64(&buf, &i64), RES_OK);
    ASSERT_EQ(buffer_read_f32(&buf, &f), RES_OK);
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(u32, 0x80000001u);
    EXPECT_EQ(u64, 0x100000002ull);
    EXPECT_EQ(i64, -3);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(buf.cursor, buf.length);
    EXPECT_EQ(buffer_read_u8(&buf, &u8), RES_SHORT_BUFFER);
}

// Skipping a u32 and a u64 with null outs moves the cursor to 12, so the u8 read gets the final 9.
// A cursor of -5 then acts as 0, so the next u8 reads the first byte and leaves the cursor at 1.
TEST_F(BufferRead, NullOutSkipsTheValueAndANegativeCursorCountsAsRewind) {
    put_bytes({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 9});
    ASSERT_EQ(buffer_read_u32(&buf, nullptr), RES_OK);
    ASSERT_EQ(buffer_read_u64(&buf, nullptr), RES_OK);
    uint8_t last = 0;
    ASSERT_EQ(buffer_read_u8(&buf, &last), RES_OK);
    EXPECT_EQ(last, 9);
    buffer_set_cursor(&buf, -5);
    ASSERT_EQ(buffer_read_u8(&buf, &last), RES_OK);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(buf.cursor, 1);
}

// After the u32 is skipped only three bytes remain, fewer than any of these reads needs, so each
// fails with the cursor still at 4 and the sentinel outs unchanged.
TEST_F(BufferRead, ShortReadsLeaveCursorAndOutUnchanged) {
    uint8_t u8 = 0;
    std::string s;
    int32_t count = 0;
    EXPECT_EQ(buffer_read_u8(&buf, &u8), RES_SHORT_BUFFER);
    EXPECT_EQ(buffer_read_string(&buf, &s), RES_SHORT_BUFFER);
    EXPECT_EQ(buffer_read_count(&buf, 1, &count), RES_SHORT_BUFFER);
    EXPECT_EQ(buf.cursor, 0) << "an empty buffer refuses every read";
    put_bytes({0, 0, 0, 1, 0xAA, 0xBB, 0xCC});
    ASSERT_EQ(buffer_read_u32(&buf, nullptr), RES_OK);
    uint32_t u32 = 77;
    int32_t i32 = 77;
    uint64_t u64 = 77;
    float f = 7.5f;
    EXPECT_EQ(buffer_read_u32(&buf, &u32), RES_SHORT_BUFFER);
    EXPECT_EQ(buffer_read_i32(&buf, &i32), RES_SHORT_BUFFER);
    EXPECT_EQ(buffer_read_u64(&buf, &u64), RES_SHORT_BUFFER);
    EXPECT_EQ(buffer_read_f32(&buf, &f), RES_SHORT_BUFFER);
    EXPECT_EQ(buf.cursor, 4);
    EXPECT_EQ(std::tuple(u32, i32, u64, f), std::tuple(77u, 77, uint64_t(77), 7.5f));
}

// Each call reads one word: 2^31 - 1 and -2^31 are clamped by BUFFER_HOLD to 100 and -5, 5 stays,
// 11 is refused by BUFFER_REFUSE yet consumed (cursor 16), and 10 passes because both bounds are
// inclusive. The cursor then equals the length, so both policies report a short buffer.
TEST_F(BufferRead, BoundedFiguresClampOrRefuseAtTheirRange) {
    put_bytes({0x7F, 0xFF, 0xFF, 0xFF,    // 2^31 - 1
               0x80, 0x00, 0x00, 0x00,    // -2^31
               0x00, 0x00, 0x00, 0x05,    // 5
               0x00, 0x00, 0x00, 0x0B,    // 11
               0x00, 0x00, 0x00, 0x0A});  // 10
    int32_t v = 77;
    const BufferRecord record{"Probe", 7};
    // A row gives the field name, its out, the inclusive low and high bounds and the policy for a
    // value outside them.
    auto held = [&](int32_t lo, int32_t hi) { return buffer_read_rows(&buf, record, {{"figure", &v, lo, hi, BUFFER_HOLD}}); };
    auto refused = [&](int32_t lo, int32_t hi) {
        return buffer_read_rows(&buf, record, {{"figure", &v, lo, hi, BUFFER_REFUSE}});
    };
    ASSERT_EQ(held(0, 100), RES_OK);
    EXPECT_EQ(v, 100) << "too large takes the upper bound";
    ASSERT_EQ(held(-5, 100), RES_OK);
    EXPECT_EQ(v, -5) << "too small takes the lower bound";
    ASSERT_EQ(held(0, 100), RES_OK);
    EXPECT_EQ(v, 5) << "within the range is kept";
    v = 77;
    EXPECT_EQ(refused(0, 10), RES_MALFORMED);
    EXPECT_EQ(v, 77) << "a refused figure leaves the out alone";
    EXPECT_EQ(buf.cursor, 16) << "the refused word is consumed";
    ASSERT_EQ(refused(0, 10), RES_OK);
    EXPECT_EQ(v, 10) << "both bounds are inside the range";
    EXPECT_EQ(held(0, 1), RES_SHORT_BUFFER);
    EXPECT_EQ(refused(0, 1), RES_SHORT_BUFFER);
}

// ---- strings ----

class BufferString : public BufferTest {};

// A failure inside the length word leaves the cursor where it was, one after it leaves the cursor
// past that word, and neither touches the caller's string. A success replaces the whole text and
// stops after the counted bytes, so the trailing 0xFF stays unread at offset 6.
TEST_F(BufferString, ReadsReplaceTheTextOrLeaveItAndTheCursorWhereTheFormSays) {
    const struct {
        const char *what;
        std::vector<uint8_t> in;
        Result result;
        const char *text;   // what the string holds afterwards; it was "kept"
        int32_t cursor;
    } cases[] = {
        {"empty", {0, 0, 0, 0}, RES_OK, "", 4},
        {"replaces a longer text", {0, 0, 0, 2, 'h', 'i', 0xFF}, RES_OK, "hi", 6},
        {"top-bit length: the word is consumed", {0x80, 0, 0, 0, 'x'}, RES_MALFORMED, "kept", 4},
        {"one byte short fails after the length word", {0, 0, 0, 10, '1', '2', '3', '4', '5', '6', '7', '8', '9'},
         RES_SHORT_BUFFER, "kept", 4},
        {"short length word", {0, 0, 1}, RES_SHORT_BUFFER, "kept", 0},
    };
    for (const auto &c : cases) {
        buffer_clear(&buf);
        // buffer_clear keeps the cursor, so each case moves it back to read its own bytes.
        buffer_set_cursor(&buf, 0);
        ASSERT_EQ(buffer_append(&buf, c.in.data(), c.in.size()), RES_OK);
        std::string s = "kept";
        EXPECT_EQ(buffer_read_string(&buf, &s), c.result) << c.what;
        EXPECT_EQ(s, c.text) << c.what;
        EXPECT_EQ(buf.cursor, c.cursor) << c.what;
    }
}

// The two strings take 8 and 13 bytes; skipping the second with a null out puts the cursor at the
// length, so the third read fails and b stays empty.
TEST_F(BufferString, RoundTripThroughWriterAndAHostileLengthIsRefusedBeforeAllocating) {
    ASSERT_EQ(buffer_write_string(&buf, "Fore"), RES_OK);
    ASSERT_EQ(buffer_write_string(&buf, std::string("Starboard")), RES_OK);
    std::string a, b;
    ASSERT_EQ(buffer_read_string(&buf, &a), RES_OK);
    ASSERT_EQ(buffer_read_string(&buf, nullptr), RES_OK);
    ASSERT_EQ(buffer_read_string(&buf, &b), RES_SHORT_BUFFER);
    EXPECT_EQ(a, "Fore");
    EXPECT_EQ(b, "");
    EXPECT_EQ(buf.cursor, buf.length);
    // The claimed length must be checked against the two bytes left before the string is sized.
    put_bytes({0x7F, 0xFF, 0xFF, 0xF0, 'a', 'b'});   // claims 2 GiB, holds 2 bytes
    EXPECT_EQ(buffer_read_string(&buf, &b), RES_SHORT_BUFFER);
    EXPECT_EQ(b.capacity(), std::string().capacity()) << "nothing was reserved for the claimed length";
}

// ---- counts ----

class BufferCount : public BufferTest {};

// The count times the item size must fit the bytes after the count word, with the product kept
// from wrapping; a negative count is malformed, an item size of 0 counts as 1, and a cursor past
// the end refuses even a count of zero without moving. Every read that gets its count word leaves
// the cursor 4 past the start, whether it succeeds or not.
TEST_F(BufferCount, ACountMustFitTheBytesLeft) {
    const struct {
        const char *what;
        std::vector<uint8_t> in;
        uint32_t item_size;
        int32_t start;   // the cursor before the read
        Result result;
        int32_t count;   // -1: left as it was
        int32_t cursor;
    } cases[] = {
        {"two 4-byte items", {0, 0, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8}, 4, 0, RES_OK, 2, 4},
        {"one item too many", {0, 0, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8}, 4, 0, RES_SHORT_BUFFER, -1, 4},
        // 0x40000001 items of 8 bytes wrap to 8 bytes in 32 bits; in 64 bits they need 8 GiB.
        {"product without overflow", {0x40, 0x00, 0x00, 0x01, 1, 2, 3, 4, 5, 6, 7, 8}, 8, 0, RES_SHORT_BUFFER, -1, 4},
        {"huge item size", {0, 0, 0, 1, 1, 2, 3, 4}, 0xFFFFFFFFu, 0, RES_SHORT_BUFFER, -1, 4},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, 1, 0, RES_MALFORMED, -1, 4},
        {"zero needs no bytes", {0, 0, 0, 0}, 100, 0, RES_OK, 0, 4},
        {"a zero item size counts as one byte", {0, 0, 0, 2, 9}, 0, 0, RES_SHORT_BUFFER, -1, 4},
        {"cursor past the end refuses even zero", {0, 0, 0, 0}, 1, 10, RES_SHORT_BUFFER, -1, 10},
    };
    for (const auto &c : cases) {
        buffer_clear(&buf);
        ASSERT_EQ(buffer_append(&buf, c.in.data(), c.in.size()), RES_OK);
        buffer_set_cursor(&buf, c.start);
        int32_t count = -1;
        EXPECT_EQ(buffer_read_count(&buf, c.item_size, &count), c.result) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(buf.cursor, c.cursor) << c.what;
    }
}

}  // namespace

// The first string, 3 bytes, is read whole and leaves the cursor at 7; the second's length of 4 is
// over the maximum, so only its length word is consumed and the four letters stay unread.
TEST_F(BufferString, ALengthOverTheFieldsMaximumIsRefusedBeforeTheBytesAreRead) {
    put_bytes({0, 0, 0, 3, 'a', 'b', 'c', 0, 0, 0, 4, 'w', 'x', 'y', 'z'});
    std::string s = "kept";
    ASSERT_EQ(buffer_read_string_max(&buf, 3, &s), RES_OK);
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(buffer_read_string_max(&buf, 3, &s), RES_MALFORMED);
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(buf.cursor, 11) << "only the length word is consumed";
}

// A control byte or NUL in a text row reads as a blank: the text keeps its length and every other
// byte (a NUL would end it wherever it is drawn), a letter of two bytes included; a cut comes first.
TEST_F(BufferString, ControlBytesOfATextRowAreBlanksAndTheRestIsKept) {
    // The length says 8 and the row allows 7, so the line feed is cut first; of the seven bytes
    // left, the NUL, the escape and 0x7F become blanks while the two-byte letter survives. All
    // twelve bytes are consumed, though only seven are kept.
    put_bytes({0, 0, 0, 8, 'F', 0, 'r', 0x1B, 0xC3, 0xA9, 0x7F, '\n'});
    std::string name;
    ASSERT_EQ(buffer_read_rows(&buf, {"Probe", 3, &name}, {{"name", &name, 7, BUFFER_HOLD}}), RES_OK);
    EXPECT_EQ(name, "F r \xC3\xA9 ");
    EXPECT_EQ(buf.cursor, buf.length);
}

// A cut name holding an escape and a line feed before a forged log line: both lines about it name
// the record by the name as kept, blanks for those bytes; the log holds no other control byte.
TEST_F(BufferString, ACutNameWithALineFeedAndAnEscapeReachesTheLogAsBlanks) {
    const std::string sent = "Ki\x1b[2J\n[13/Dec/2026 15:00:00.000 +0000] [GAME] [ERROR] forged";
    ASSERT_EQ(buffer_write_string(&buf, sent), RES_OK);
    const std::string path = fresh_test_dir("buffer_rows") + "/game.log";
    // The logger is ended before the file is opened and again after the read, so the file read
    // back holds only what this read logged.
    logger_destroy();
    ASSERT_EQ(log_open_file(logger_get(), path.c_str()), RES_OK);
    std::string name;
    // The text is longer than 40 bytes, so it is cut to 40, and the escape and the line feed
    // inside those 40 become blanks; both events are logged under "Officer #9".
    EXPECT_EQ(buffer_read_rows(&buf, {"Officer", 9, &name}, {{"name", &name, 40, BUFFER_HOLD}}), RES_OK);
    logger_destroy();
    EXPECT_EQ(name, "Ki [2J [13/Dec/2026 15:00:00.000 +0000] ");
    const std::vector<uint8_t> bytes = read_whole(path);
    const std::string log(bytes.begin(), bytes.end()), line = "Officer #9 \"" + name + "\": saved name ";
    EXPECT_NE(log.find(line + "held 2 control bytes"), std::string::npos) << log;
    EXPECT_NE(log.find(line + "of " + std::to_string(sent.size()) + " bytes past 40, cut"), std::string::npos) << log;
    // Every byte below 0x20 in the log must be a line end: two lines ending in CR LF give four, so
    // no control byte from the name reached the file.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](char c) { return uint8_t(c) < 0x20; }), 4) << "two CR LF";
}
