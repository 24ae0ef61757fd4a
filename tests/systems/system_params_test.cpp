// The parameter-file reader against bytes laid out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include "platform/buffer.h"
#include "system_test_util.h"

namespace {

using systest::ParamsFile;

class SystemParams : public ::testing::Test {
protected:
    Buffer buf;
    System tmpl;

    // Every read in a test is given its bytes here, so a test that decodes twice reuses the same
    // buffer and the same template.
    void load(const std::vector<uint8_t> &bytes) { refill(&buf, bytes); }

    // The subtype flag with two rows whose nine figures are 1..9 and 11..19, so a row's field
    // order shows in its values; "Mk II" has an empty shot text, and the load figures 21 and 22
    // come after the rows.
    static ParamsFile two_rows() {
        ParamsFile f;
        f.name = "Ion Lance";
        f.flags = SYSTEM_FLAG_SUBTYPES | SYSTEM_FLAG_COMBAT;
        f.spare = 140, f.mass = 120, f.power = 12;
        f.rows = {{"Mk I", "slug", 1, 2, 3, 4, 5, 6, 7, 8, 9}, {"Mk II", "", 11, 12, 13, 14, 15, 16, 17, 18, 19}};
        f.load_a = 21, f.load_b = 22;
        return f;
    }
};

// Strings are a four-byte big-endian length and then their bytes; every figure is four big-endian
// bytes, so 0, 0, 0x04, 0x29 is 0x429 and 0xFF, 0xFF, 0xFF, 0xFE reads back signed as -2.
TEST_F(SystemParams, DecodesEveryFieldOfAFileInItsOrder) {
    // name "Ab", flags, then spare .. rounds_per_reload as 1..13, aux "x", shot "yz", no rows, loads.
    const std::vector<uint8_t> file = {
        0, 0, 0, 2, 'A', 'b',                 // name
        0, 0, 0x04, 0x29,                     // flags 0x429
        0, 0, 0, 1,  0, 0, 0, 2,  0, 0, 0, 3,  0, 0, 0, 4,  0, 0, 0, 5,  0, 0, 0, 6,  0, 0, 0, 7,
        0, 0, 0, 8,  0, 0, 0, 9,  0, 0, 0, 10, 0, 0, 0, 11, 0, 0, 0, 12, 0, 0, 0, 13,
        0, 0, 0, 1, 'x',                      // aux_text
        0, 0, 0, 2, 'y', 'z',                 // shot_text
        0, 0, 0, 0,                           // subtype count
        0xFF, 0xFF, 0xFF, 0xFE,               // load_a -2
        0x01, 0x02, 0x03, 0x04,               // load_b
    };
    load(file);
    ASSERT_EQ(system_read_params(&tmpl, &buf), RES_OK);
    EXPECT_EQ(tmpl.name, "Ab");
    EXPECT_EQ(tmpl.flags, 0x429u);
    // The thirteen template figures in file order: field i must hold i + 1, so two fields read in
    // swapped order fail at their own index.
    const int32_t System::*in_order[] = {&System::spare, &System::mass, &System::power, &System::max_integrity,
                                         &System::recharge_turns, &System::range, &System::arc, &System::facing,
                                         &System::value, &System::ap_cost, &System::cost, &System::round_price,
                                         &System::rounds_per_reload};
    for (size_t i = 0; i < std::size(in_order); ++i) EXPECT_EQ(tmpl.*in_order[i], int32_t(i + 1)) << "field " << i;
    EXPECT_EQ(tmpl.aux_text, "x");
    EXPECT_EQ(tmpl.shot_text, "yz");
    EXPECT_EQ(tmpl.subtype_count, 0);
    EXPECT_TRUE(tmpl.subtypes.empty());
    EXPECT_EQ(tmpl.load_a, -2);
    EXPECT_EQ(tmpl.load_b, 0x01020304);
    // The cursor at the file's end shows the reader took every byte and no more.
    EXPECT_EQ(buf.cursor, int32_t(file.size()));
}

TEST_F(SystemParams, SubtypeRowsFollowTheCountAndTheLoadFiguresComeLast) {
    load(two_rows().bytes());
    ASSERT_EQ(system_read_params(&tmpl, &buf), RES_OK);
    ASSERT_EQ(tmpl.subtype_count, 2);
    ASSERT_EQ(tmpl.subtypes.size(), 2u);
    const SystemSubtype &a = tmpl.subtypes[0], &b = tmpl.subtypes[1];
    EXPECT_EQ(a.name, "Mk I");
    EXPECT_EQ(a.shot_text, "slug");
    // The nine row figures in file order: row a holds i + 1 and row b holds i + 11, so load_b is 9
    // and 19.
    const int32_t SystemSubtype::*in_order[] = {&SystemSubtype::mass, &SystemSubtype::power, &SystemSubtype::value,
                                                &SystemSubtype::arc, &SystemSubtype::range, &SystemSubtype::ap_cost,
                                                &SystemSubtype::cost, &SystemSubtype::load_a, &SystemSubtype::load_b};
    for (size_t i = 0; i < std::size(in_order); ++i) {
        EXPECT_EQ(a.*in_order[i], int32_t(i + 1)) << "field " << i;
        EXPECT_EQ(b.*in_order[i], int32_t(i + 11)) << "field " << i;
    }
    EXPECT_EQ(b.name, "Mk II");
    EXPECT_EQ(b.shot_text, "");
    EXPECT_EQ(tmpl.load_a, 21);
    EXPECT_EQ(tmpl.load_b, 22);
}

TEST_F(SystemParams, BytesAfterTheLastFieldAreLeftUnread) {
    std::vector<uint8_t> bytes = two_rows().bytes();
    const size_t end = bytes.size();
    // Five extra bytes after a complete file: the cursor must stop at `end`, the size before they
    // were added.
    bytes.insert(bytes.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0x00});
    load(bytes);
    ASSERT_EQ(system_read_params(&tmpl, &buf), RES_OK);
    EXPECT_EQ(buf.cursor, int32_t(end));
}

// Every prefix from 0 bytes up to one byte short of the whole file must give RES_SHORT_BUFFER. The
// template is primed with a name and one old row, so a partial decode that wrote any field shows
// up.
TEST_F(SystemParams, AFileCutShortAnywhereIsShortAndLeavesTheTemplateAsItWas) {
    const std::vector<uint8_t> full = two_rows().bytes();
    for (size_t n = 0; n < full.size(); ++n) {
        tmpl = System{};
        tmpl.name = "kept";
        tmpl.subtype_count = 1;
        tmpl.subtypes.push_back({"old row", "", 0, 0, 0, 0, 0, 0, 0, 0, 0});
        load(std::vector<uint8_t>(full.begin(), full.begin() + std::ptrdiff_t(n)));
        EXPECT_EQ(system_read_params(&tmpl, &buf), RES_SHORT_BUFFER) << n << " bytes";
        EXPECT_EQ(tmpl.name, "kept") << n;
        EXPECT_EQ(tmpl.subtype_count, 1) << n;
        ASSERT_EQ(tmpl.subtypes.size(), 1u) << n;
        EXPECT_EQ(tmpl.subtypes[0].name, "old row") << n;
    }
}

TEST_F(SystemParams, AHostileStringLengthIsRefused) {
    std::vector<uint8_t> bytes;
    // The length alone claims far more bytes than the three that follow, so the read must end
    // short instead of taking the length at its word.
    put_i32(&bytes, 0x7FFFFFF0);   // a name of 2 GiB in a file of a few bytes
    // One at a time: gcc 12 at -O3 takes a range insert just after put_i32's growth for a copy into
    // nothing (-Wstringop-overflow), which it is not.
    for (char c : {'a', 'b', 'c'}) bytes.push_back(uint8_t(c));
    load(bytes);
    EXPECT_EQ(system_read_params(&tmpl, &buf), RES_SHORT_BUFFER);
    bytes.clear();
    // With the buffer cleared only these four bytes remain; as a signed length they are -16, which
    // is malformed rather than short.
    put_i32(&bytes, 0xFFFFFFF0);   // negative
    load(bytes);
    EXPECT_EQ(system_read_params(&tmpl, &buf), RES_MALFORMED);
}

TEST_F(SystemParams, RowsInAFileOfATypeWithoutSubtypesAreRefused) {
    ParamsFile f = two_rows();
    // The rows stay in the file but the flag no longer allows them, so the file is refused and no
    // row reaches the template.
    f.flags &= ~SYSTEM_FLAG_SUBTYPES;
    load(f.bytes());
    EXPECT_EQ(system_read_params(&tmpl, &buf), RES_MALFORMED);
    EXPECT_TRUE(tmpl.subtypes.empty());
}

TEST_F(SystemParams, TheSubtypeFlagWithNoRowsGivesATemplateWithoutRows) {
    ParamsFile f = two_rows();
    // The flag with a count of zero is valid: there are no rows, and the load figures are still
    // read after the count.
    f.rows.clear();
    load(f.bytes());
    ASSERT_EQ(system_read_params(&tmpl, &buf), RES_OK);
    EXPECT_EQ(tmpl.subtype_count, 0);
    EXPECT_TRUE(tmpl.subtypes.empty());
    EXPECT_EQ(tmpl.load_a, 21);
}

// Both decodes go into one template. The second file's single row must replace the first file's
// two rather than add to them, and its name must replace the first name.
TEST_F(SystemParams, DecodingAgainReplacesTheEarlierRows) {
    load(two_rows().bytes());
    ASSERT_EQ(system_read_params(&tmpl, &buf), RES_OK);
    ParamsFile one = two_rows();
    one.name = "Other";
    one.rows = {{"Only", "s", 1, 1, 1, 1, 1, 1, 1, 1, 1}};
    load(one.bytes());
    ASSERT_EQ(system_read_params(&tmpl, &buf), RES_OK);
    EXPECT_EQ(tmpl.name, "Other");
    ASSERT_EQ(tmpl.subtype_count, 1);
    ASSERT_EQ(tmpl.subtypes.size(), 1u);
    EXPECT_EQ(tmpl.subtypes[0].name, "Only");
}

}  // namespace
