// Player records: the exact entry layout, reader failures, the records file with its fallback to
// the shipped records, and the list operations.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <tuple>
#include "game/game.h"
#include "game/records.h"
#include "game_files.h"
#include "platform/buffer.h"
#include "platform/files.h"
#include "platform/list.h"
#include "platform/random.h"

namespace {

// A record whose every field differs from its neighbours, so a swapped or skipped field shows.
PlayerRecord *sample_record(uint64_t id, const char *name) {
    PlayerRecord *r = player_record_create();
    r->id = id;
    r->kind = 3;
    r->name = name;
    r->text = "Second";
    // Each statistic has i+1 in its upper bits from bit 40 and i+100 in its low bits, e.g. i=0
    // gives (1<<40)|100, so only a full 64-bit field keeps it.
    for (int i = 0; i < RECORD_STAT_COUNT; ++i) r->stats[i] = (uint64_t(i + 1) << 40) | uint64_t(i + 100);
    r->combat_pilot_pct = 11;
    r->galaxy_pilot_pct = 12;
    r->starbase_pilot_pct = 13;
    r->strike_margin_pct = 14;
    r->attack_fleet_radius = 15;
    for (int i = 0; i < RECORD_TEMPLATE_WEIGHTS; ++i) r->template_weights[i] = 200 + i;
    for (int i = 0; i < RECORD_SYSTEM_WEIGHTS; ++i) r->system_weights[i] = 300 + i;
    r->weapon_first_chance = 41;
    r->armour_bonus_chance = 42;
    // The tuning list is the one variable-length list; the -7 shows whether its values keep their
    // sign.
    r->extra_tuning = {-7, 8};
    for (int i = 0; i < RECORD_TASK_WEIGHTS; ++i) r->task_weights[i] = 500 + i;
    r->commander_reassign_penalty = 601;
    r->galaxy_reassign_penalty = 602;
    r->commander_full_task_bonus = 603;
    r->galaxy_full_task_bonus = 604;
    r->courage = 605;
    r->extra_selections = 606;
    r->research_queue_limit = 607;
    r->design_target = 608;
    r->design_lifetime_min = 609;
    r->design_lifetime_max = 610;
    r->shipyard_pct = 611;
    r->research_station_pct = 612;
    r->training_site_pct = 613;
    r->personality_min = 614;
    r->personality_max = 615;
    return r;
}

// The expected bytes built by hand in the field order of sample_record, so the writer is checked
// against an independent layout rather than against the reader.
Bytes sample_bytes(uint64_t id, const char *name) {
    Bytes b;
    // Each string is written with a 4-byte length before its bytes, as the offset sum in the
    // cut-entry test shows.
    b.u64(id).i32(3).str(name).str("Second");
    for (int i = 0; i < RECORD_STAT_COUNT; ++i) b.u64((uint64_t(i + 1) << 40) | uint64_t(i + 100));
    b.words({11, 12, 13, 14, 15});
    // These counts are literals while sample_record uses the constants, so a change to a count
    // constant shows up as a length mismatch.
    for (int i = 0; i < 9; ++i) b.i32(200 + i);
    for (int i = 0; i < 30; ++i) b.i32(300 + i);
    // After the two chances comes the tuning list: its count 2, then -7 and 8.
    b.words({41, 42, 2, -7, 8});
    for (int i = 0; i < 24; ++i) b.i32(500 + i);
    // The fifteen trailing fields, commander_reassign_penalty through personality_max, hold 601 to
    // 615 in that order.
    for (int i = 0; i < 15; ++i) b.i32(601 + i);
    return b;
}

// Compares two records by writing both, so any field the writer emits is covered without comparing
// fields one by one; the ASSERTs end only this helper, not the calling test.
void expect_same(const PlayerRecord *a, const PlayerRecord *b) {
    Buffer x, y;
    ASSERT_EQ(player_record_write(a, &x), RES_OK);
    ASSERT_EQ(player_record_write(b, &y), RES_OK);
    ASSERT_EQ(x.length, y.length);
    EXPECT_TRUE(std::equal(x.data, x.data + x.length, y.data));
}

// ---- one entry ----

TEST(PlayerRecordEntry, LayoutIsTheFieldsInOrderBigEndianAndReadsBackToTheSameBytes) {
    // The id 0x0011223344556677 has a different value in every byte, so a wrong byte order, a
    // dropped byte or a cut to 32 bits changes the written bytes.
    PlayerRecord *r = sample_record(0x0011223344556677ull, "Halcyon");
    Buffer buf;
    ASSERT_EQ(player_record_write(r, &buf), RES_OK);
    const Bytes want = sample_bytes(0x0011223344556677ull, "Halcyon");
    ASSERT_EQ(buf.length, int32_t(want.v.size()));
    // The length is the fixed part plus what varies: the 7 bytes of "Halcyon", the 6 of "Second",
    // and the two 4-byte values of the tuning list.
    EXPECT_EQ(buf.length, PLAYER_RECORD_FIXED_BYTES + 7 + 6 + 2 * 4);
    EXPECT_TRUE(std::equal(want.v.begin(), want.v.end(), buf.data));
    PlayerRecord *back = nullptr;
    ASSERT_EQ(player_record_read(&back, &buf), RES_OK);
    ASSERT_NE(back, nullptr);
    // The reader must leave the cursor exactly at the end, taking the whole entry and no more.
    EXPECT_EQ(buf.cursor, buf.length);
    EXPECT_EQ(back->stats[RECORD_STAT_DAMAGE_DEALT], r->stats[RECORD_STAT_DAMAGE_DEALT]) << "statistics are u64";
    EXPECT_EQ(back->extra_tuning, (std::vector<int32_t>{-7, 8}));
    expect_same(r, back);
    player_record_free(r);
    player_record_free(back);
}

TEST(PlayerRecordEntry, CutShortOrNegativeEntriesAreRefusedAndNothingIsStored) {
    const Bytes whole = sample_bytes(5, "Cut");
    // Every proper prefix, from no bytes up to one short of the whole entry, must be refused as
    // short.
    for (size_t n = 0; n < whole.v.size(); ++n) {
        Buffer buf;
        ASSERT_EQ(buffer_append(&buf, whole.v.data(), n), RES_OK);
        // The pointer is preset to an address that is never dereferenced, so any store into it on
        // failure is detected by the comparison below.
        PlayerRecord *out = reinterpret_cast<PlayerRecord *>(&buf);   // must stay untouched
        EXPECT_EQ(player_record_read(&out, &buf), RES_SHORT_BUFFER) << n << " bytes";
        EXPECT_EQ(out, reinterpret_cast<PlayerRecord *>(&buf)) << n << " bytes";
    }
    Bytes tuning = sample_bytes(5, "Neg");
    // The offset sums the fields before the tuning count: id 8, kind 4, name length 4 plus "Neg"
    // 3, text length 4 plus 6, ten stats 80, five words 20, nine template weights 36, thirty
    // system weights 120, two chances 8; 0xFF in the count's top byte makes it negative.
    tuning.v[8 + 4 + 4 + 3 + 4 + 6 + 80 + 20 + 36 + 120 + 8] = 0xFF;   // the tuning list's count
    Bytes name;
    // An id, kind 0, then a name length of -1.
    name.u64(1).i32(0).i32(-1);
    for (const Bytes &bad : {tuning, name}) {
        Buffer buf;
        ASSERT_EQ(buffer_append(&buf, bad.v.data(), bad.v.size()), RES_OK);
        // A negative count is reported as malformed even when the caller stores nothing.
        EXPECT_EQ(player_record_read(nullptr, &buf), RES_MALFORMED);
    }
    Buffer skip;   // a read without a place to store still takes the whole entry
    ASSERT_EQ(buffer_append(&skip, whole.v.data(), whole.v.size()), RES_OK);
    EXPECT_EQ(player_record_read(nullptr, &skip), RES_OK);
    EXPECT_EQ(skip.cursor, skip.length);
}

// ---- the records file ----

class RecordsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The random source is seeded once per test so generated ids repeat from run to run.
        random_seed(20240601);
        game = game_create();
        ASSERT_NE(game, nullptr);
        // The shipped records: a count of 2, then entries with ids 1 and 6, which the default
        // slots name.
        Bytes shipped;
        shipped.u32(2);
        const Bytes first = sample_bytes(1, "Shipped human");
        shipped.bytes(first);
        const Bytes second = sample_bytes(6, "Shipped corp");
        shipped.v.insert(shipped.v.end(), second.v.begin(), second.v.end());
        // Every test reads its fallback records from this store under "player/params.dat".
        use_test_store(save.root() + "/store.dat", {{"player/params.dat", shipped.v}});
    }
    void TearDown() override {
        game_free(game);
        // The game is freed before the store is shut down.
        store_shutdown();
    }

    void write_records(const std::vector<uint8_t> &bytes) {
        // The save folder must exist before the records file can be written into it.
        ASSERT_EQ(make_directory(save.folder().c_str()), RES_OK);
        ASSERT_EQ(write_file_bytes(save.file("records.dat").c_str(), bytes.data(), bytes.size()), RES_OK);
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        // Names in list order, so order as well as content is checked.
        for (PlayerRecord *r : game->player_records->items) out.push_back(r->name);
        return out;
    }

    TestSaveFolder save{"records"};
    Game *game = nullptr;
};

TEST_F(RecordsFile, SaveWritesTheCountThenEachEntryInListOrder) {
    list_append(game->player_records, sample_record(3, "Alpha"));
    // The top bit of this id is set, so a signed conversion anywhere in the writer would show.
    list_append(game->player_records, sample_record(0x8000000000000001ull, "Beta"));
    list_set_free_fn(game->player_records, player_record_free);
    ASSERT_EQ(records_save(game), RES_OK);
    Bytes want;
    want.u32(2);
    for (const Bytes &b : {sample_bytes(3, "Alpha"), sample_bytes(0x8000000000000001ull, "Beta")})
        want.v.insert(want.v.end(), b.v.begin(), b.v.end());
    EXPECT_EQ(read_whole(save.file("records.dat")), want.v);
}

TEST_F(RecordsFile, LoadReadsTheSaveFolderFileAndLeavesTheSlotsAlone) {
    Bytes file;
    file.u32(1);
    const Bytes one = sample_bytes(42, "Mine");
    file.bytes(one);
    write_records(file.v);
    // A slot id set before loading shows that reading the player's own file leaves the slots as
    // they are.
    game->slot_record_ids[0] = 42;
    ASSERT_EQ(records_load(game), RES_OK);
    EXPECT_EQ(names(), std::vector<std::string>{"Mine"});
    EXPECT_EQ(game->slot_record_ids[0], 42u);
    // Saving what was loaded gives back the same bytes.
    ASSERT_EQ(records_save(game), RES_OK);
    EXPECT_EQ(read_whole(save.file("records.dat")), file.v);
}

TEST_F(RecordsFile, WithoutAFileTheShippedRecordsAndDefaultSlotsAreUsed) {
    ASSERT_EQ(records_load(game), RES_OK);
    EXPECT_EQ(names(), (std::vector<std::string>{"Shipped human", "Shipped corp"}));
    // Falling back to the shipped records also resets the slots to their defaults: slot 0 names id
    // 1 and slot 2 id 6.
    EXPECT_EQ(std::tie(game->slot_record_ids[0], game->slot_record_ids[2], game->slot_blue[4]), std::make_tuple(1u, 6u, 167));
    EXPECT_EQ(file_exists(save.file("records.dat").c_str()), 0);   // the first save makes it
}

TEST_F(RecordsFile, WhenNothingCanBeReadTheListIsUntouched) {
    // With no store and no file, load has nothing to read from.
    store_shutdown();
    store_set_path((save.root() + "/no-store.dat").c_str());
    list_set_free_fn(game->player_records, player_record_free);
    list_append(game->player_records, sample_record(8, "Kept"));
    // Failure is a negative result, and the list keeps what it held.
    EXPECT_LT(int(records_load(game)), 0);
    EXPECT_EQ(names(), std::vector<std::string>{"Kept"});
}

TEST_F(RecordsFile, AnUnreadableFileIsKeptAsideAndTheShippedRecordsStandIn) {
    Bytes file;
    file.u32(2);
    const Bytes one = sample_bytes(42, "Mine");
    file.bytes(one);
    // Only the first 20 bytes of the second entry follow, so the count promises more than the file
    // holds.
    file.v.insert(file.v.end(), one.v.begin(), one.v.begin() + 20);   // the second entry is cut
    write_records(file.v);
    // The reader's error is returned even though the shipped records still fill the list.
    EXPECT_EQ(records_load(game), RES_SHORT_BUFFER);
    EXPECT_EQ(read_whole(save.file("records.dat.bad")), file.v);
    EXPECT_EQ(names(), (std::vector<std::string>{"Shipped human", "Shipped corp"}));
    // The fallback resets slot 1 to its default 2, although no shipped record has that id.
    EXPECT_EQ(game->slot_record_ids[1], 2u);
    // Saving now writes the shipped records; the player's own file survives beside it.
    ASSERT_EQ(records_save(game), RES_OK);
    EXPECT_EQ(read_whole(save.file("records.dat.bad")), file.v);
}

TEST_F(RecordsFile, AnEmptyFileCountsAsMissingAndACountCutShortIsUnreadable) {
    // An empty file loads like a missing one: shipped records, nothing moved aside.
    write_records({});
    ASSERT_EQ(records_load(game), RES_OK);
    EXPECT_EQ(names().size(), 2u);
    EXPECT_EQ(file_exists(save.file("records.dat.bad").c_str()), 0);
    // Three bytes cannot hold the 4-byte count.
    write_records({0, 0, 1});
    EXPECT_EQ(records_load(game), RES_SHORT_BUFFER);
    EXPECT_EQ(read_whole(save.file("records.dat.bad")), (std::vector<uint8_t>{0, 0, 1}));
    EXPECT_EQ(names().size(), 2u);
}

TEST_F(RecordsFile, ARecordsFileThatCannotBeOpenedIsMovedAsideBeforeTheFirstSaveWritesANewOne) {
    ASSERT_EQ(make_directory(save.folder().c_str()), RES_OK);
    // A FIFO (never opened: reading it would wait for a writer), then a folder, under the name.
    ASSERT_EQ(::mkfifo(save.file("records.dat").c_str(), 0644), 0);
    // The FIFO is never opened, so the load fails but still falls back to the shipped records.
    EXPECT_NE(records_load(game), RES_OK);
    EXPECT_EQ(names(), (std::vector<std::string>{"Shipped human", "Shipped corp"}));
    // This save first moves the FIFO aside as records.dat.bad, then writes a new file.
    ASSERT_EQ(records_save(game), RES_OK);
    struct stat st;
    ASSERT_EQ(::lstat(save.file("records.dat.bad").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    ASSERT_EQ(::unlink(save.file("records.dat").c_str()), 0);
    // A folder under the name cannot be read either; with records.dat.bad already taken it is kept
    // as records.dat.bad.1.
    ASSERT_EQ(::mkdir(save.file("records.dat").c_str(), 0755), 0);
    EXPECT_NE(records_load(game), RES_OK);
    EXPECT_TRUE(is_directory(save.file("records.dat.bad.1").c_str())) << "an earlier kept copy is not overwritten";
    ASSERT_EQ(records_save(game), RES_OK);
    // The comma expression calls lstat and then reads the mode it filled in.
    EXPECT_TRUE(S_ISFIFO((::lstat(save.file("records.dat.bad").c_str(), &st), st.st_mode)));
}

TEST_F(RecordsFile, ASecondUnreadableFileKeepsTheFirstCopyToo) {
    write_records({0, 0, 1});
    EXPECT_EQ(records_load(game), RES_SHORT_BUFFER);
    ASSERT_EQ(records_save(game), RES_OK);
    // records.dat.bad now exists, so this second unreadable file must get the next name.
    write_records({9, 9});
    EXPECT_EQ(records_load(game), RES_SHORT_BUFFER);
    EXPECT_EQ(read_whole(save.file("records.dat.bad")), (std::vector<uint8_t>{0, 0, 1}));
    EXPECT_EQ(read_whole(save.file("records.dat.bad.1")), (std::vector<uint8_t>{9, 9}));
}

// As a save, a records file is exactly what the writer wrote: a byte after its last entry makes it
// unreadable, kept aside whole, never taken with the byte passed over.
TEST_F(RecordsFile, AByteAfterTheLastEntryMakesTheFileUnreadableAsItMakesASave) {
    Bytes file;
    // A single zero byte after the only entry.
    file.u32(1).bytes(sample_bytes(42, "Mine")).v.push_back(0);
    write_records(file.v);
    EXPECT_EQ(records_load(game), RES_MALFORMED);
    EXPECT_EQ(names(), (std::vector<std::string>{"Shipped human", "Shipped corp"}));
    EXPECT_EQ(read_whole(save.file("records.dat.bad")), file.v);
}

// What the title tells the player: the name (no folder) an unreadable file now has, and nothing
// when no file was moved: none there, an empty one, or a fresh copy read fine.
TEST_F(RecordsFile, TheNameAnUnreadableFileWasKeptUnderWaitsToBeTold) {
    ASSERT_EQ(records_load(game), RES_OK);
    write_records({});
    ASSERT_EQ(records_load(game), RES_OK);
    EXPECT_EQ(game->records_kept_as, "") << "missing and empty files lose nothing";

    write_records({0, 0, 1});
    EXPECT_EQ(records_load(game), RES_SHORT_BUFFER);
    EXPECT_EQ(game->records_kept_as, "records.dat.bad");
    game->records_kept_as.clear();   // a screen told the player

    ASSERT_EQ(records_save(game), RES_OK);
    // After the save the file reads cleanly, so records_kept_as stays empty.
    ASSERT_EQ(records_load(game), RES_OK);
    EXPECT_EQ(game->records_kept_as, "") << "a good file is not news";

    ASSERT_EQ(::unlink(save.file("records.dat").c_str()), 0);
    ASSERT_EQ(::mkfifo(save.file("records.dat").c_str(), 0644), 0);   // there, but cannot be opened
    EXPECT_NE(records_load(game), RES_OK);
    // records.dat.bad is already taken, so the FIFO is moved to records.dat.bad.1 and that name is
    // reported.
    EXPECT_EQ(game->records_kept_as, "records.dat.bad.1") << "the name it really has";
}

// Slot ids from a damaged "prefs.dat" name no record: each takes its slot's default when that
// record exists and no other slot holds it, else no player, instead of leaving Start inert.
TEST_F(RecordsFile, SlotIdsThatNameNoRecordTakeTheirDefaultOrNone) {
    ASSERT_EQ(records_load(game), RES_OK);   // the shipped ids 1 and 6
    // Slot 3 is already 0 (no player) and is not counted; the other four are changed: slot 0 to 1,
    // slot 1 to 0 because 2 is missing, slot 2 to 6, slot 4 to 0.
    const uint64_t junk[GAME_SLOT_COUNT] = {0x51, 0x52, 0x53, 0, 0x55};
    for (int k = 0; k < GAME_SLOT_COUNT; ++k) game->slot_record_ids[k] = junk[k];
    EXPECT_EQ(records_fix_slots(game), 4);
    const std::vector<uint64_t> ids(game->slot_record_ids, game->slot_record_ids + GAME_SLOT_COUNT);
    EXPECT_EQ(ids, (std::vector<uint64_t>{1, 0, 6, 0, 0})) << "slot 1's default 2 is not in the records";
    // The return value counts only slots changed, so a second pass gives 0.
    EXPECT_EQ(records_fix_slots(game), 0) << "nothing left to mend";
    game->slot_record_ids[0] = 0x99;
    game->slot_record_ids[1] = 1;   // the default human record, held by another slot already
    // Slot 0's default 1 is held by slot 1, so slot 0 gets no player.
    EXPECT_EQ(records_fix_slots(game), 1);
    EXPECT_EQ(game->slot_record_ids[0], 0u);
}

TEST_F(RecordsFile, BadShippedRecordsLeaveTheListEmpty) {
    // The count says 3 entries but only two bytes follow.
    use_test_store(save.root() + "/bad-store.dat", {{"player/params.dat", {0, 0, 0, 3, 1, 2}}});
    list_set_free_fn(game->player_records, player_record_free);
    list_append(game->player_records, sample_record(8, "Dropped"));
    EXPECT_EQ(records_load(game), RES_SHORT_BUFFER);
    // Unlike a load with nothing to read, a failed read of the shipped records empties the list.
    EXPECT_TRUE(names().empty());
    // A failure in the shipped records never moves the player's file aside.
    EXPECT_EQ(file_exists(save.file("records.dat.bad").c_str()), 0);
}

// ---- list operations ----

class RecordsList : public RecordsFile {};

TEST_F(RecordsList, AddNewGivesDistinctIdsOverAllSixtyFourBitsToEmptyHumanRecordsThatAreSaved) {
    uint64_t seen_high = 0;
    std::set<uint64_t> ids;
    for (int i = 0; i < 64; ++i) {
        const uint64_t id = records_add_new(game, "Ada");
        EXPECT_NE(id, 0u);
        // Gathers the top byte of every id, so at least one of the 64 ids must use the high bits.
        seen_high |= id >> 56;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 64u);
    EXPECT_NE(seen_high, 0u);
    // The smallest id is used as one known member of the set.
    const PlayerRecord *r = records_find(game, *ids.begin());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, "Ada");
    EXPECT_EQ(r->kind, 0);
    EXPECT_EQ(r->text, "");
    for (uint64_t stat : r->stats) EXPECT_EQ(stat, 0u);
    EXPECT_TRUE(r->extra_tuning.empty());

    ASSERT_EQ(records_save(game), RES_OK);
    // A second game reads the file just saved, proving new records are written out.
    Game *other = game_create();
    ASSERT_EQ(records_load(other), RES_OK);
    ASSERT_NE(records_find(other, *ids.begin()), nullptr);
    EXPECT_EQ(records_find(other, *ids.begin())->name, "Ada");
    game_free(other);
}

TEST_F(RecordsList, RemovingTheMiddleOfThreeKeepsTheOrderAndFindStopsAtTheFirstEmptySlot) {
    const uint64_t a = records_add_new(game, "A");
    const uint64_t b = records_add_new(game, "B");
    const uint64_t c = records_add_new(game, "C");
    records_remove(game, b);
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(records_find(game, b), nullptr);
    records_remove(game, 12345);   // no such record: nothing happens
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(records_find(game, a)->name, "A");
    EXPECT_EQ(records_find(game, c)->name, "C");
    // Id 0 is never found.
    EXPECT_EQ(records_find(game, 0), nullptr);
    PlayerRecord *held = records_find(game, a);
    // records_find scans in list order and stops at the first null entry, so C at index 1 is no
    // longer found; the entry is put back so the list frees it normally.
    list_set(game->player_records, 0, nullptr);
    EXPECT_EQ(records_find(game, c), nullptr);
    list_set(game->player_records, 0, held);
}

// ---- the shipped records in the generated store ----

TEST(ShippedRecords, HoldTheDefaultSlotRecordsWithTheirKinds) {
    TestSaveFolder save("records");
    // The generated store holds the records that really ship, not the two-entry test store.
    use_generated_store();
    Game *game = game_create();
    ASSERT_EQ(records_load(game), RES_OK);
    // At least four records, one for each slot checked below.
    ASSERT_GE(list_count(game->player_records), 4);
    std::set<uint64_t> ids;
    for (const PlayerRecord *r : game->player_records->items) {
        EXPECT_NE(r->id, 0u);
        EXPECT_FALSE(r->name.empty());
        EXPECT_TRUE(ids.insert(r->id).second) << r->id;
        EXPECT_LE(r->personality_min, r->personality_max) << r->name;
        EXPECT_LE(r->design_lifetime_min, r->design_lifetime_max) << r->name;
    }
    for (int slot = 0; slot < 4; ++slot) {
        const PlayerRecord *r = records_find(game, game->slot_record_ids[slot]);
        ASSERT_NE(r, nullptr) << "slot " << slot;
        // Slot 0's record must be kind 0 and slots 1 to 3 a non-zero kind.
        if (slot == 0) EXPECT_EQ(r->kind, 0) << r->name;
        else EXPECT_NE(r->kind, 0) << r->name;
    }
    game_free(game);
    store_shutdown();
}

}  // namespace
