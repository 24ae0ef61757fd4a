// Loading through the data store: the failure codes, and one sound loaded by several threads at once.
#include <atomic>
#include <barrier>
#include <thread>
#include <cstdio>
#include "platform/scratch_store.h"
#include "platform/sound_test_util.h"
#include "support/fixture_store.h"

namespace {

constexpr int TONE = 4;
constexpr int DAMAGED = 5;
constexpr int BROKEN = 6;
constexpr int EMPTY = 7;

// The tone with one byte changed in the body of its last page: sound it decodes without a word.
std::vector<uint8_t> damaged_tone() {
    std::vector<uint8_t> ogg = sound_test_tone(0.5, 330);
    const std::string text(ogg.begin(), ogg.end());
    const size_t last = text.rfind("OggS");
    EXPECT_NE(last, std::string::npos);
    if (last == std::string::npos || last + 27 >= ogg.size()) return ogg;
    const size_t body = last + 27 + ogg[last + 26];
    ogg[std::min(body + 3, ogg.size() - 1)] ^= 0x10;
    return ogg;
}

class SoundLoad : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        if (HasFatalFailure()) return;
        store.add("sound/004.ogg", sound_test_tone(0.2, 440));
        store.add("sound/006.ogg", std::vector<uint8_t>(3000, 0x5A));   // not Ogg Vorbis
        store.add("sound/007.ogg", {});                                 // an entry of no bytes
        store.add("sound/005.ogg", damaged_tone());
        ASSERT_TRUE(store.open());
    }
    ScratchStore store;
};

TEST_F(SoundLoad, AStoredSoundLoadsWithOneReference) {
    ASSERT_EQ(sound_load_id(TONE), RES_OK);
    ASSERT_NE(manager->sounds[TONE], nullptr);
    EXPECT_EQ(sound_test_refcount(manager->sounds[TONE]), 1);
    EXPECT_EQ(manager->sounds[TONE]->id, TONE);
    EXPECT_TRUE(manager->sounds[TONE]->flags & SOUND_DECODER_OPEN);
    sound_release_id(manager, TONE);
    EXPECT_EQ(manager->sounds[TONE], nullptr);
}

TEST_F(SoundLoad, FailuresGiveTheirCodesAndLeaveTheSlotEmpty) {
    // no entry, zero bytes, and bytes the decoder refuses
    for (auto [id, result] : {std::pair(9, RES_OPEN_FAILED), std::pair(EMPTY, RES_OPEN_FAILED), std::pair(BROKEN, RES_READ_FAILED)}) {
        EXPECT_EQ(sound_load_id(id), result) << id;
        EXPECT_EQ(manager->sounds[id], nullptr) << id;
    }
}

// A sound is read whole and its pages checked before it is kept: one damaged page refuses it, in
// one line naming the file and where. Like a missing sound, it is then refused at once and without
// a line on every later request (each click of a button, each return of a screen's music).
TEST_F(SoundLoad, ADamagedOrMissingSoundIsNamedOnceAndLaterRequestsAreRefusedQuietly) {
    LogFileCatcher log(fresh_test_dir("sound-damage"));
    for (int request = 0; request < 20; ++request) {
        EXPECT_EQ(sound_load_id(DAMAGED), RES_READ_FAILED) << request;
        EXPECT_EQ(sound_load_id(9), RES_OPEN_FAILED) << request;
        sound_play(DAMAGED);
        sound_play(9);
    }
    EXPECT_EQ(manager->sounds[DAMAGED], nullptr);
    for (const SoundChannel &c : manager->channels) EXPECT_FALSE(c.flags.load() & SOUND_CHANNEL_IN_USE);
    const LogLines lines = log.lines();
    EXPECT_EQ(lines.naming("[SOUND] [ERROR] Load sound file sound/005.ogg - damaged page at byte "), 1);
    EXPECT_EQ(lines.naming("[SOUND] [ERROR] Load sound 5 failed with error -5"), 1);
    EXPECT_EQ(lines.naming("[SOUND] [ERROR] Load sound file sound/009.ogg - stat failed"), 1);
    EXPECT_EQ(lines.naming("[SOUND] [ERROR] Load sound 9 failed with error -6"), 1);
    EXPECT_EQ(lines.lines.size(), 4u) << log.text();
    EXPECT_EQ(sound_load_id(TONE), RES_OK) << "the intact sound beside them loads";
}

// The page check passes every sound the asset generator makes.
class SoundPages : public SoundTest {};

TEST_F(SoundPages, EverySoundOfTheGeneratedStoreLoads) {
    ASSERT_TRUE(open_generated_store());
    for (int id = 0; id < SOUND_COUNT; ++id) EXPECT_EQ(sound_load_id(id), RES_OK) << id;
}

TEST_F(SoundLoad, PlayLoadsOnFirstUse) {
    sound_play(TONE);
    ASSERT_NE(manager->sounds[TONE], nullptr);
    EXPECT_EQ(manager->channels[0].sound, manager->sounds[TONE]);
    EXPECT_EQ(sound_test_refcount(manager->sounds[TONE]), 2);   // the slot's and the channel's
}

// The loading thread and the game thread asking for the same sound at once: it is installed once and
// every request holds a reference to that one. Stressed over many rounds; run under ThreadSanitizer too.
TEST_F(SoundLoad, ASoundLoadedByManyThreadsAtOnceIsInstalledOnce) {
    constexpr int THREADS = 6;
    constexpr int ROUNDS = 40;
    for (int round = 0; round < ROUNDS; ++round) {
        std::barrier start(THREADS);
        std::atomic<int> failures{0};
        std::vector<std::thread> loaders;
        for (int t = 0; t < THREADS; ++t) {
            loaders.emplace_back([&] {
                start.arrive_and_wait();
                if (sound_load_id(TONE) != RES_OK) failures.fetch_add(1);
            });
        }
        for (std::thread &t : loaders) t.join();
        ASSERT_EQ(failures.load(), 0) << "round " << round;
        Sound *installed = manager->sounds[TONE];
        ASSERT_NE(installed, nullptr);
        ASSERT_EQ(sound_test_refcount(installed), THREADS) << "round " << round;
        for (int t = 0; t < THREADS; ++t) sound_release_id(manager, TONE);
        ASSERT_EQ(manager->sounds[TONE], nullptr) << "round " << round;
    }
}

}  // namespace
