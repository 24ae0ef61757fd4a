// The data store: keys, the archive format byte-exact, header parsing of damaged archives, and reads
// through the singleton, from several threads at once.
#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>
#include "platform/buffer.h"
#include "platform/files.h"
#include "platform/scratch_store.h"
#include "support/fixture_store.h"

namespace {

// Copies the characters without a terminating zero.
std::vector<uint8_t> bytes_of(const std::string &text) { return {text.begin(), text.end()}; }

void write_whole(const std::string &path, const std::vector<uint8_t> &bytes) {
    // A failed ASSERT here ends only this helper; the path is added to its message.
    ASSERT_EQ(write_file_bytes(path.c_str(), bytes.data(), bytes.size()), RES_OK) << path;
}

// Every test gets a fresh folder and a fresh store singleton.
class StoreTest : public ::testing::Test {
protected:
    std::string dir = fresh_test_dir("store");

    // The singleton is shut down before and after each test so no parsed table or path carries
    // over.
    void SetUp() override { store_shutdown(); }
    void TearDown() override { store_shutdown(); }

    // The entry's key is the path's store_asset_key, as EntriesDecode checks.
    static StoreWriteEntry entry(const char *path, const std::string &body) { return store_text_entry(path, body); }

    // Writes the entries under the test folder with the given build identifier and name; a write
    // failure is reported with its error text, but the path is still returned.
    std::string archive(const std::vector<StoreWriteEntry> &entries, const char *build_id = STORE_BUILD_ID,
                        const char *name = "store.dat") {
        const std::string path = dir + "/" + name;
        std::string error;
        EXPECT_EQ(store_write(path.c_str(), build_id, entries, &error), RES_OK) << error;
        return path;
    }

    // Parses a file into a private Store; the store's path is the file.
    Result parse(const std::string &path, Store *store) {
        // The path is set before parsing, so tests can hand it to use_store afterwards.
        store->path = path;
        int fd = ::open(path.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0) << path;
        // The header is read through the descriptor, which is closed as soon as parsing returns.
        Result res = store_parse_header(store, fd);
        ::close(fd);
        return res;
    }

    // Makes `path` the singleton's archive.
    void use_store(const std::string &path) {
        // Shutting down first drops the old table, so the next open or read parses the new file.
        store_shutdown();
        store_set_path(path.c_str());
    }

    // Copies exactly length bytes, so zero bytes inside a body are kept.
    static std::string text_of(const Buffer *b) { return std::string(reinterpret_cast<const char *>(b->data), size_t(b->length)); }
};

// ---- keys ----

class StoreKey : public StoreTest {};

TEST_F(StoreKey, IsTheDjb2OfTheResourceFolderAndThePathOverSignedBytes) {
    // Values from an independent djb2 over "../res/" + path.
    EXPECT_EQ(store_asset_key("bg/000.png"), 0xDF126E24u);
    EXPECT_EQ(store_asset_key("ship/001/dat/params.dat"), 0xFE3A63BFu);
    EXPECT_EQ(store_asset_key("ship\\001\\dat\\params.dat"), 0xFE3A63BFu) << "both separators give one key";
    EXPECT_EQ(store_asset_key("bg\\000.png"), 0xDF126E24u);
    EXPECT_EQ(store_asset_key("caf\xE9.txt"), 0x3A32990Au) << "0xE9 counts as -23; unsigned gives 0x4C4B1A0A";
    // There is no case folding: upper-case letters change the key.
    EXPECT_NE(store_asset_key("BG/000.png"), store_asset_key("bg/000.png")) << "letter case matters";
}

// ---- the format on disk ----

class StoreFormat : public StoreTest {};

TEST_F(StoreFormat, HeaderAndMaskedTableAreWrittenByteExact) {
    StoreWriteEntry e;
    e.key = 0;   // a zero key leaves only the mask on the offset and size
    e.body = bytes_of("hello");
    const std::vector<uint8_t> file = read_whole(archive({e}));
    // Big-endian throughout: 7 bytes of magic and 8 of build identifier, then a 4-byte count, make
    // the 19-byte header; each 12-byte table entry is key, offset and size, the last two masked;
    // the bodies follow the table.
    const std::vector<uint8_t> expected = {
        'T', 'C', 'U', 0x0D, 0x0A, 0x01, 0x02,            // magic
        '4', 'f', '7', 'a', '1', '9', 'c', '3',           // build identifier
        0x00, 0x00, 0x00, 0x01,                           // one entry
        0x00, 0x00, 0x00, 0x00,                           // key
        0x6B, 0x21, 0xC4, 0xC6,                           // offset 31 = 19 + 12, masked
        0x6B, 0x21, 0xC4, 0xDC,                           // size 5, masked
        'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(file, expected);
}

TEST_F(StoreFormat, EntriesDecodeToTheirOffsetsAndSizes) {
    Store store;
    ASSERT_EQ(parse(archive({entry("a.txt", "first"), entry("b/c.txt", "second!")}), &store), RES_OK);
    ASSERT_EQ(store.entries.size(), 2u);
    EXPECT_EQ(store.entries[0].key, store_asset_key("a.txt"));
    // The first body sits after the 19-byte header and two 12-byte entries, at 43, and the second
    // follows its 5 bytes, at 48.
    EXPECT_EQ(store.entries[0].offset, 19u + 24u);
    EXPECT_EQ(store.entries[0].size, 5u);
    EXPECT_EQ(store.entries[1].offset, 19u + 24u + 5u);
    EXPECT_EQ(store.entries[1].size, 7u);
}

// ---- header parsing ----

class StoreHeader : public StoreTest {
protected:
    std::string with_bytes(std::vector<uint8_t> file) {
        const std::string path = dir + "/hand.dat";
        write_whole(path, file);
        return path;
    }
    std::vector<uint8_t> good() { return read_whole(archive({entry("a.txt", "A"), entry("b.txt", "BB")})); }
};

TEST_F(StoreHeader, DamagedHeadersAreRefusedWithAnEmptyTable) {
    // Bytes 15 to 18 hold the big-endian count, so setting byte 15 to 0xFF makes it negative as a
    // signed value.
    const struct {
        const char *what;
        std::function<void(std::vector<uint8_t> *)> damage;
        Result result;
        bool stale = false;   // the store held entries of an earlier parse
    } cases[] = {
        {"a count of zero", [](std::vector<uint8_t> *f) { (*f)[15] = (*f)[16] = (*f)[17] = (*f)[18] = 0; }, RES_MALFORMED},
        {"a negative count", [](std::vector<uint8_t> *f) { (*f)[15] = 0xFF; }, RES_MALFORMED},
        {"a table one byte short", [](std::vector<uint8_t> *f) { f->resize(19 + 24 - 1); }, RES_MALFORMED, true},
        {"a hostile count: 12 x 2^31 bytes of table claimed",
         [](std::vector<uint8_t> *f) { (*f)[15] = 0x7F, (*f)[16] = (*f)[17] = (*f)[18] = 0xFF; }, RES_MALFORMED},
        {"CR turned into LF, as a text-mode copy would", [](std::vector<uint8_t> *f) { (*f)[3] = '\n'; }, RES_MALFORMED},
        {"a header shorter than 19 bytes", [](std::vector<uint8_t> *f) { f->resize(18); }, RES_HEADER_READ_FAILED},
    };
    // The intact file is 19 + 24 bytes of header and table plus 3 of bodies; the short-table case
    // stops at 42.
    const std::vector<uint8_t> intact = good();
    for (const auto &c : cases) {
        std::vector<uint8_t> file = intact;
        c.damage(&file);
        Store store;
        if (c.stale) store.entries.push_back({1, 2, 3});   // a re-parse must not keep them either
        EXPECT_EQ(parse(with_bytes(file), &store), c.result) << c.what;
        // Every refusal leaves the table empty, so no lookup can reach a damaged entry.
        EXPECT_TRUE(store.entries.empty()) << c.what;
        EXPECT_EQ(store_find(&store, "a.txt"), nullptr) << c.what;
    }
}

TEST_F(StoreHeader, AnotherBuildIdentifierIsStillUsedAndTheLaterOfTwoEqualKeysWins) {
    Store store;
    // "deadbeef" differs from STORE_BUILD_ID, yet the parse succeeds and all three entries stay in
    // the table.
    ASSERT_EQ(parse(archive({entry("a.txt", "A"), entry("same.txt", "old"), entry("same.txt", "newer")}, "deadbeef"),
                    &store),
              RES_OK);
    EXPECT_EQ(store.entries.size(), 3u);
    ASSERT_NE(store_find(&store, "a.txt"), nullptr);
    EXPECT_EQ(store_find(&store, "a.txt")->size, 1u);
    ASSERT_NE(store_find(&store, "same.txt"), nullptr);
    // The later "same.txt" entry, 5 bytes, is the one found.
    EXPECT_EQ(store_find(&store, "same.txt")->size, 5u);
    // parse set store.path, so the singleton reads the same file and returns the later body.
    use_store(store.path);
    std::string text;
    ASSERT_EQ(store_read_text("same.txt", &text), RES_OK);
    EXPECT_EQ(text, "newer");
}

TEST_F(StoreHeader, KeysSharingABucketAreAllFound) {
    // 129 entries: at least two keys land in one of the 128 buckets.
    std::vector<StoreWriteEntry> entries;
    // Bodies are the digits of i * 7, so each size can be checked from i alone.
    for (int i = 0; i < 129; ++i) entries.push_back(entry(("f/" + std::to_string(i)).c_str(), std::to_string(i * 7)));
    Store store;
    ASSERT_EQ(parse(archive(entries), &store), RES_OK);
    for (int i = 0; i < 129; ++i) {
        const StoreEntry *e = store_find(&store, ("f/" + std::to_string(i)).c_str());
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->size, std::to_string(i * 7).size()) << i;
    }
}

// ---- the singleton and reads ----

class StoreRead : public StoreTest {};

TEST_F(StoreRead, DefaultsBesideTheProgramFolderAndAFailedOpenIsRetriedOnTheNextOne) {
    // After the fixture's shutdown the path is back to its default.
    EXPECT_EQ(store_get()->path, "../store.dat");
    const std::string path = dir + "/store.dat";
    use_store(path);
    // No file exists yet; each failed open is retried by the next call, which sees the file as it
    // is then.
    EXPECT_EQ(store_open(), RES_OPEN_FAILED);
    write_whole(path, {'T', 'C', 'U'});
    // Three bytes are too few for the 19-byte header.
    EXPECT_EQ(store_open(), RES_HEADER_READ_FAILED);
    archive({entry("a.txt", "A")});
    EXPECT_EQ(store_open(), RES_OK);
    EXPECT_EQ(store_get()->entries.size(), 1u);
}

TEST_F(StoreRead, AFirstReadParsesTheHeaderAndBothSeparatorsReadTheSameAsset) {
    use_store(archive({entry("ship/001/dat/params.dat", "params of ship 1")}));
    Buffer *a = nullptr, *b = nullptr;
    // Flag 1 reads from the archive; with no explicit store_open, this first read parses the
    // header.
    ASSERT_EQ(store_read_file("ship\\001\\dat\\params.dat", 1, &a), RES_OK);
    ASSERT_EQ(store_read_file("ship/001/dat/params.dat", 1, &b), RES_OK);
    EXPECT_EQ(text_of(a), "params of ship 1");
    EXPECT_EQ(text_of(b), "params of ship 1");
    // The buffer's cursor starts at the beginning of the body.
    EXPECT_EQ(a->cursor, 0);
    buffer_free(a);
    buffer_free(b);
}

TEST_F(StoreRead, AMissingAssetIsReportedByEachLayerAndAZeroSizeEntryReadsAsMissing) {
    use_store(archive({entry("empty.txt", ""), entry("full.txt", "x")}));
    ASSERT_EQ(store_open(), RES_OK);
    // A sentinel that is only compared, never read through, shows the output is left alone on
    // failure.
    Buffer *b = reinterpret_cast<Buffer *>(0x1);   // must not be touched on failure
    // An entry of zero bytes reads as missing, with the same result as an absent key.
    EXPECT_EQ(store_read_file("empty.txt", 1, &b), RES_OPEN_FAILED);
    EXPECT_EQ(b, reinterpret_cast<Buffer *>(0x1));
    // store_entry_size tells the two apart: 0 for the empty entry, RES_NO_STORE_ENTRY for the
    // absent one.
    EXPECT_EQ(store_entry_size(store_get(), "empty.txt"), 0);
    EXPECT_EQ(store_entry_size(store_get(), "b.txt"), RES_NO_STORE_ENTRY);
    EXPECT_EQ(store_open_entry(store_get(), "b.txt"), RES_NO_STORE_ENTRY);
    // A null output pointer is accepted when the read fails.
    EXPECT_EQ(store_read_file("b.txt", 1, nullptr), RES_OPEN_FAILED);
    std::string text = "kept";
    EXPECT_EQ(store_read_text("b.txt", &text), RES_OPEN_FAILED);
    // A failed text read leaves the string as it was.
    EXPECT_EQ(text, "kept");
}

TEST_F(StoreRead, OpenEntryLeavesTheDescriptorAtTheBodyAndABodyCutShortIsAReadFailure) {
    const std::string path = archive({entry("a.txt", "AAA"), entry("b.txt", "body of b")});
    use_store(path);
    ASSERT_EQ(store_open(), RES_OK);
    // The descriptor comes back positioned at the body's first byte, and the caller closes it.
    int fd = store_open_entry(store_get(), "b.txt");
    ASSERT_GE(fd, 0);
    char text[9];
    ASSERT_EQ(::read(fd, text, sizeof text), 9);
    ::close(fd);
    EXPECT_EQ(std::string(text, 9), "body of b");
    // Cut while the store is open (opening the cut archive refuses it: StoreDamage below).
    std::vector<uint8_t> file = read_whole(path);
    // The table still promises 9 bytes of b but only 6 remain, so the open store's read fails.
    file.resize(file.size() - 3);
    write_whole(path, file);
    EXPECT_EQ(store_read_file("b.txt", 1, nullptr), RES_READ_FAILED);
    use_store(path);
    // A fresh open of the cut archive refuses it during parsing.
    EXPECT_EQ(store_open(), RES_MALFORMED);
}

TEST_F(StoreRead, BodiesLongerThanOneChunkAndPlainFilesArriveWholeAndAnEmptyPlainFileIsRefused) {
    std::string big(100000, '\0');
    // The pattern includes zero bytes, which text_of keeps.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 31 + i / 251);
    use_store(archive({entry("big.bin", big)}));
    Buffer *b = nullptr;
    ASSERT_EQ(store_read_file("big.bin", 1, &b), RES_OK);
    EXPECT_EQ(text_of(b), big);
    buffer_free(b);
    const std::string full = dir + "/plain.txt", empty = dir + "/empty.txt";
    write_whole(full, bytes_of("plain text"));
    write_whole(empty, {});
    // Flag 0 reads `full` as a plain file path.
    ASSERT_EQ(store_read_file(full.c_str(), 0, &b), RES_OK);
    EXPECT_EQ(text_of(b), "plain text");
    buffer_free(b);
    // An empty plain file is its own error, unlike an empty archive entry, which reads as missing.
    EXPECT_EQ(store_read_file(empty.c_str(), 0, nullptr), RES_EMPTY_FILE);
    EXPECT_EQ(store_read_file((dir + "/absent.txt").c_str(), 0, nullptr), RES_OPEN_FAILED);
}

TEST_F(StoreRead, ThreadsReadAtTheSameTimeWithoutALock) {
    std::vector<StoreWriteEntry> entries;
    std::vector<std::string> bodies;
    for (int i = 0; i < 16; ++i) {
        // Body i has 1000 + 3000 i bytes of letter 'a' + i, so a mixed-up read shows as a wrong
        // length or letter.
        bodies.push_back(std::string(size_t(1000 + i * 3000), char('a' + i)));
        entries.push_back(entry(("t/" + std::to_string(i)).c_str(), bodies.back()));
    }
    use_store(archive(entries));
    // Opened before the threads start, so they share a table already parsed.
    ASSERT_EQ(store_open(), RES_OK);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < 100; ++n) {
                // Each thread starts at a different entry and walks through all 16.
                const int i = (t * 5 + n) % 16;
                Buffer *b = nullptr;
                // Any failed or wrong read is counted in the atomic wrong, checked after all
                // threads have joined.
                if (store_read_file(("t/" + std::to_string(i)).c_str(), 1, &b) != RES_OK || text_of(b) != bodies[size_t(i)])
                    wrong.fetch_add(1);
                buffer_free(b);
            }
        });
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// ---- damaged archives ----

class StoreDamage : public StoreTest {
protected:
    const std::string log_dir = fresh_test_dir("store-damage-log");
    // Three bodies and the table that places them: 19 + 36 bytes of header and table.
    std::vector<uint8_t> intact() {
        // Bodies of 5, 16 and 5 bytes follow 55 bytes of header and table, so the file is 81
        // bytes.
        return read_whole(archive({entry("a.txt", "alpha"), entry("b.txt", "beta, the second"), entry("c.txt", "gamma")}));
    }
    // Parses `file` with the log caught; the lines it wrote.
    LogLines parse_logged(const std::vector<uint8_t> &file, Store *store, Result *result) {
        const std::string path = dir + "/damaged.dat";
        write_whole(path, file);
        // The old log is removed first so the lines read back belong to this parse.
        std::filesystem::remove(log_dir + "/game.log");
        LogFileCatcher log(log_dir);
        *result = parse(path, store);
        return log.lines();
    }
};

// The header and the table are the map to every asset: any byte of them changed (but the build
// identifier, which only tells another build's archive) refuses the whole archive when it opens,
// in one or two lines, instead of an asset going missing or a body reading short later.
TEST_F(StoreDamage, EveryOneByteChangeOfTheHeaderOrTableButTheBuildIdentifierRefusesTheArchive) {
    const std::vector<uint8_t> good = intact();
    // 19 + 3 x 12 = 55 bytes, each flipped in four patterns.
    const size_t head = STORE_HEADER_SIZE + 3 * STORE_ENTRY_SIZE;
    for (size_t at = 0; at < head; ++at)
        for (uint8_t flip : {0x01, 0x10, 0x80, 0xFF}) {
            std::vector<uint8_t> file = good;
            file[at] ^= flip;
            Store store;
            Result result = RES_OK;
            const LogLines log = parse_logged(file, &store, &result);
            // Bytes from the end of the magic to the end of the build identifier hold the
            // identifier.
            const bool build_id = at >= STORE_MAGIC_SIZE && at < STORE_MAGIC_SIZE + STORE_BUILD_ID_SIZE;
            SCOPED_TRACE("byte " + std::to_string(at) + " ^ " + std::to_string(flip));
            if (build_id) {
                // A changed identifier is logged once and the archive is still used.
                EXPECT_EQ(result, RES_OK);
                EXPECT_EQ(store.entries.size(), 3u);
                ASSERT_EQ(log.lines.size(), 1u);
                EXPECT_EQ(log.naming("[ERROR] Store build hash mismatch (was expecting \"4f7a19c3\")"), 1);
            } else {
                // Any other change refuses the archive with an empty table, in one or two lines,
                // each carrying the store error prefix.
                EXPECT_TRUE(result == RES_MALFORMED || result == RES_HEADER_READ_FAILED) << result;
                EXPECT_TRUE(store.entries.empty());
                EXPECT_GE(log.lines.size(), 1u);
                EXPECT_LE(log.lines.size(), 2u);
                EXPECT_EQ(log.naming("[STORE] [ERROR] "), int(log.lines.size()));
            }
        }
}

TEST_F(StoreDamage, ACutArchiveIsRefusedInOneLineNamingTheFirstEntryPastItsEndAndHowManyAre) {
    const std::vector<uint8_t> good = intact();   // bodies at 55 (5 bytes), 60 (16), 76 (5): 81 bytes
    const struct {
        size_t length;
        const char *line;
    } cases[] = {
        {55, "(3 of 3 entries end past the archive's 55 bytes, the first entry 0 with 5 bytes at 55: "},
        {70, "(2 of 3 entries end past the archive's 70 bytes, the first entry 1 with 16 bytes at 60: "},
        {80, "(1 of 3 entries end past the archive's 80 bytes, the first entry 2 with 5 bytes at 76: "},
    };
    for (const auto &c : cases) {
        Store store;
        Result result = RES_OK;
        // Each cut keeps the first `length` bytes: at 55 all three bodies are gone, at 70 body 1
        // (bytes 60 to 75) and body 2 run past the end, at 80 only the last byte of body 2 is
        // missing.
        const LogLines log = parse_logged(std::vector<uint8_t>(good.begin(), good.begin() + long(c.length)), &store, &result);
        EXPECT_EQ(result, RES_MALFORMED) << c.length;
        EXPECT_TRUE(store.entries.empty());
        ASSERT_EQ(log.lines.size(), 1u) << c.length;
        EXPECT_EQ(log.naming(c.line), 1) << log.lines[0];
    }
    // Bytes no entry claims at the end, as a table that lost its last entries leaves.
    std::vector<uint8_t> longer = good;
    // Two bytes past the last body, 81 and 82, are claimed by no entry and refuse the archive as
    // well.
    longer.insert(longer.end(), {'x', 'y'});
    Store store;
    Result result = RES_OK;
    const LogLines log = parse_logged(longer, &store, &result);
    EXPECT_EQ(result, RES_MALFORMED);
    EXPECT_EQ(log.naming("(bytes 81 to 82 of the archive belong to no entry)"), 1);
}

// What the format allows stays allowed: bodies in any order, one body named by two entries, a
// body of no bytes, and the archive of one entry with no body at all.
TEST_F(StoreDamage, BodiesInAnotherOrderSharedBodiesAndEmptyBodiesStillOpen) {
    auto put = [](std::vector<uint8_t> *f, uint32_t v) {
        // Writes v big-endian, high byte first.
        for (int shift = 24; shift >= 0; shift -= 8) f->push_back(uint8_t(v >> shift));
    };
    // Builds an archive by hand from a table of name, offset and size and the bodies, masking each
    // offset and size with the key and STORE_MASK, a form the parser accepts as these files open.
    auto hand_made = [&](const std::vector<std::tuple<const char *, uint32_t, uint32_t>> &table, const std::string &bodies) {
        // Room made first: gcc 12 at -O3 takes the growth of a vector made from the magic for a read
        // past the magic (-Warray-bounds), which it is not.
        std::vector<uint8_t> f;
        f.reserve(STORE_MAGIC_SIZE + STORE_BUILD_ID_SIZE + 4);
        f.insert(f.end(), STORE_MAGIC, STORE_MAGIC + STORE_MAGIC_SIZE);
        f.insert(f.end(), STORE_BUILD_ID, STORE_BUILD_ID + STORE_BUILD_ID_SIZE);
        put(&f, uint32_t(table.size()));
        for (const auto &[name, offset, size] : table) {
            const uint32_t key = store_asset_key(name);
            put(&f, key);
            put(&f, offset ^ key ^ STORE_MASK);
            put(&f, size ^ key ^ STORE_MASK);
        }
        f.insert(f.end(), bodies.begin(), bodies.end());
        return f;
    };
    // The three-entry table ends at 19 + 36 = 55, where the bodies begin.
    const uint32_t bodies_at = STORE_HEADER_SIZE + 3 * STORE_ENTRY_SIZE;
    // First case: c's 3 bytes come first at 55, then a's 2 and b's 4; second: a and b both name
    // bytes 55 to 58; third: b has no bytes at 57, the place where c starts.
    const struct {
        const char *what;
        std::vector<uint8_t> file;
        const char *b_text;
    } cases[] = {
        {"the last entry's body first", hand_made({{"a.txt", bodies_at + 3, 2}, {"b.txt", bodies_at + 5, 4}, {"c.txt", bodies_at, 3}}, "cccaabbbb"), "bbbb"},
        {"two entries naming one body", hand_made({{"a.txt", bodies_at, 4}, {"b.txt", bodies_at, 4}, {"c.txt", bodies_at + 4, 1}}, "samec"), "same"},
        {"a body of no bytes", hand_made({{"a.txt", bodies_at, 2}, {"b.txt", bodies_at + 2, 0}, {"c.txt", bodies_at + 2, 1}}, "aac"), nullptr},
    };
    for (const auto &c : cases) {
        Store store;
        // Starting from RES_MALFORMED, only the parse's own answer can make it RES_OK.
        Result result = RES_MALFORMED;
        const LogLines log = parse_logged(c.file, &store, &result);
        EXPECT_EQ(result, RES_OK) << c.what << ": " << (log.lines.empty() ? "" : log.lines[0]);
        EXPECT_EQ(store.entries.size(), 3u) << c.what;
        // The zero-byte b would read as missing, so its read is skipped.
        if (!c.b_text) continue;
        use_store(store.path);
        std::string text;
        EXPECT_EQ(store_read_text("b.txt", &text), RES_OK) << c.what;
        EXPECT_EQ(text, c.b_text) << c.what;
    }
    Store store;
    Result result = RES_MALFORMED;
    (void)parse_logged(hand_made({{"a.txt", STORE_HEADER_SIZE + STORE_ENTRY_SIZE, 0}}, ""), &store, &result);
    // One entry of no bytes at 31, the end of its table, makes a file of exactly 31 bytes.
    EXPECT_EQ(result, RES_OK) << "one entry of no bytes";
}

// A reader that could not use an asset notes it once; the note answers later requests, and a fresh
// parse of the archive forgets it. A store that did not open keeps the notes made for want of it.
TEST_F(StoreDamage, RefusalsAreNotedOnceAndForgottenByTheNextParseThatSucceeds) {
    const std::string path = archive({entry("a.txt", "alpha")});
    use_store(path);
    ASSERT_EQ(store_open(), RES_OK);
    Store *store = store_get();
    // With no note made, the lookup answers RES_OK.
    EXPECT_EQ(store_refusal(store, "pic.png"), RES_OK);
    EXPECT_TRUE(store_refuse(store, "pic.png", RES_UNSUPPORTED));
    // A second note for the same asset returns false and leaves the first reason.
    EXPECT_FALSE(store_refuse(store, "pic.png", RES_READ_FAILED)) << "noted already";
    EXPECT_TRUE(store_refuse(store, "art/pic.png", RES_READ_FAILED));
    EXPECT_EQ(store_refusal(store, "art\\pic.png"), RES_READ_FAILED) << "either separator names the asset";
    EXPECT_EQ(store_refusal(store, "pic.png"), RES_UNSUPPORTED) << "the first reason stays";
    EXPECT_EQ(store_refusal(store, "a.txt"), RES_OK);
    Store fresh;
    EXPECT_EQ(store_refusal(&fresh, "pic.png"), RES_OK) << "a note belongs to its store";

    write_whole(path, {'T', 'C', 'U'});
    // Clearing the flags makes the next store_open parse again, now the 3-byte file.
    store->flags = 0;
    EXPECT_EQ(store_open(), RES_HEADER_READ_FAILED);
    EXPECT_TRUE(store_refuse(store, "font/005/", RES_HEADER_READ_FAILED));
    // A later open that fails again still keeps the note made while it failed.
    EXPECT_EQ(store_open(), RES_HEADER_READ_FAILED);
    EXPECT_EQ(store_refusal(store, "font/005/"), RES_HEADER_READ_FAILED) << "kept while the store does not open";
    archive({entry("a.txt", "alpha")});
    EXPECT_EQ(store_open(), RES_OK);
    // The successful parse drops every note, including the one made before the failed opens.
    EXPECT_EQ(store_refusal(store, "font/005/"), RES_OK);
    EXPECT_EQ(store_refusal(store, "pic.png"), RES_OK);
}

}  // namespace
