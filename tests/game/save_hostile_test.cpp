// Hostile save folders and saves: files that are not regular files under a save's name, temporary
// files a killed save left behind, and figures at the int32_t limits that a save can carry into the
// sums the load and the next day take over them.
#include "save_fixture.h"

#include <chrono>
#include <climits>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include "ai/ai_crew.h"
#include "ai/ai_galaxy.h"
#include "game/officer.h"
#include "game/records.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/store.h"
#include "support/fixture_store.h"
#include "systems/system.h"

using namespace savetest;

namespace {

class HostileSaveFolder : public SaveWorld {
protected:
    void SetUp() override {
        SaveWorld::SetUp();
        folder = fresh_test_dir("save_hostile");
    }

    // Runs `call` on a thread of its own; a call still blocked after five minutes (a hang guard: a
    // sanitizer build on a loaded machine is slow, never that slow) is released by opening the FIFO
    // for both ends, and fails the test.
    template <typename Call>
    void expect_returns(const char *what, const std::string &fifo, Call call) {
        auto done = std::async(std::launch::async, call);
        if (done.wait_for(std::chrono::minutes(5)) == std::future_status::ready) return done.get();
        const int release = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        ADD_FAILURE() << what << " blocked on the FIFO";
        done.wait();
        if (release >= 0) ::close(release);
    }

    List<SaveHeader> *listed() {
        List<SaveHeader> *list = nullptr;
        EXPECT_EQ(game_list_saves(game, &list), RES_OK);
        return list;
    }

    static std::vector<std::string> paths_of(List<SaveHeader> *list) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list_count(list); ++i) out.push_back(list_get(list, i)->path);
        list_free(list);
        return out;
    }

    static void age(const std::string &file, int seconds) {
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - seconds;
        times[0].tv_nsec = times[1].tv_nsec = 0;
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
    }
};

TEST_F(HostileSaveFolder, AFifoOrDeviceUnderASaveNameIsRefusedWithoutBlockingAndNotListed) {
    build_state(false);
    TestSaveFolder saves("save_hostile_fifo");
    ASSERT_EQ(game_create_save_directory(), RES_OK);
    ASSERT_EQ(game_save(game, saves.file("000.sav").c_str(), "Good", 0, nullptr), RES_OK);
    const std::string fifo = saves.file("001.sav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(saves.file("002.sav").c_str(), 0755), 0);

    expect_returns("listing the folder", fifo, [&] {
        EXPECT_EQ(paths_of(listed()), std::vector<std::string>{saves.file("000.sav")}) << "only the good save";
    });
    expect_returns("reading the header", fifo, [&] {
        SaveHeader *h = nullptr;
        EXPECT_EQ(save_header_read_file(&h, fifo.c_str()), RES_OPEN_FAILED);
        EXPECT_EQ(h, nullptr);
    });
    expect_returns("loading it", fifo, [&] {
        EXPECT_EQ(game_load_file(game, fifo.c_str(), 0), RES_OPEN_FAILED);
        Buffer *raw = nullptr;
        EXPECT_EQ(store_read_file(fifo.c_str(), 0, &raw), RES_OPEN_FAILED);
        EXPECT_EQ(raw, nullptr);
    });
    // A device and a folder chosen for loading fail the same way; the good save still loads.
    EXPECT_EQ(game_load_file(game, "/dev/zero", 0), RES_OPEN_FAILED);
    EXPECT_EQ(game_load_file(game, saves.file("002.sav").c_str(), 0), RES_OPEN_FAILED);
    EXPECT_LT(file_open_read("/dev/zero"), 0);
    EXPECT_EQ(game_load_file(game, saves.file("000.sav").c_str(), 0), RES_OK);
    EXPECT_EQ(game->ui_player_id, HUMAN);
}

TEST_F(HostileSaveFolder, TemporaryFilesAreNeverListedAndStaleOnesGoWhenListedOrSavedInto) {
    build_state(false);
    TestSaveFolder saves("save_hostile_temp");
    ASSERT_EQ(game_create_save_directory(), RES_OK);
    ASSERT_EQ(game_save(game, saves.file("000.sav").c_str(), "Kept", 0, nullptr), RES_OK);
    const std::vector<uint8_t> whole = read_whole(saves.file("000.sav"));
    // What a save killed after its last byte and before its rename leaves: a whole save under the
    // temporary name.
    const std::string fresh = saves.file("001.sav.tmp"), stale = saves.file("002.sav.tmp");
    for (const std::string &temp : {fresh, stale}) {
        FILE *f = std::fopen(temp.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(whole.data(), 1, whole.size(), f), whole.size());
        std::fclose(f);
    }
    age(stale, 3600);

    EXPECT_EQ(paths_of(listed()), std::vector<std::string>{saves.file("000.sav")});
    EXPECT_FALSE(file_exists(stale.c_str())) << "an hour-old temporary file is removed by the listing";
    EXPECT_TRUE(file_exists(fresh.c_str())) << "a save under way in another copy of the game is left alone";
    EXPECT_EQ(paths_of(listed()), std::vector<std::string>{saves.file("000.sav")}) << "and still not listed";

    // Saving into the folder clears the stale ones too, and its own write leaves none.
    age(fresh, 3600);
    ASSERT_EQ(game_save(game, saves.file("003.sav").c_str(), "Next", 0, nullptr), RES_OK);
    EXPECT_FALSE(file_exists(fresh.c_str()));
    EXPECT_FALSE(file_exists(saves.file("003.sav.tmp").c_str()));
    std::vector<std::string> names;
    ASSERT_EQ(list_directory(saves.folder().c_str(), &names), RES_OK);
    for (const std::string &name : names) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    EXPECT_EQ(paths_of(listed()).size(), 2u);
    std::string slot;
    ASSERT_EQ(game_find_free_save_slot(&slot), RES_OK);
    EXPECT_EQ(slot, saves.file("001.sav")) << "the slot whose save was killed is free again";
}

// The name a write puts its bytes under is the one the listing passes over as unfinished: a
// folder in its place stops the save before anything is replaced, and a whole save left under
// it by a killed write is neither listed nor kept once stale.
TEST_F(HostileSaveFolder, AWritesTemporaryNameIsTheOneTheListingTakesForUnfinished) {
    build_state(false);
    TestSaveFolder saves("save_hostile_temp_name");
    ASSERT_EQ(game_create_save_directory(), RES_OK);
    const std::string target = saves.file("000.sav"), temp = target + FILE_TEMP_SUFFIX;
    ASSERT_EQ(::mkdir(temp.c_str(), 0755), 0);
    EXPECT_NE(game_save(game, target.c_str(), "Blocked", 0, nullptr), RES_OK);
    EXPECT_FALSE(file_exists(target.c_str()));
    ASSERT_EQ(::rmdir(temp.c_str()), 0);

    ASSERT_EQ(game_save(game, target.c_str(), "Whole", 0, nullptr), RES_OK);
    ASSERT_EQ(::rename(target.c_str(), temp.c_str()), 0);   // as if killed before its rename
    age(temp, 3600);
    EXPECT_TRUE(paths_of(listed()).empty());
    EXPECT_FALSE(file_exists(temp.c_str()));
}

// A FIFO or a link planted under a save's temporary name, dated now or in the future (so no
// listing takes it for stale): the save and the autosave neither wait on the FIFO nor write
// through the link.
TEST_F(HostileSaveFolder, AFifoOrLinkUnderTheTemporaryNameNeitherFreezesNorRedirectsASave) {
    build_state(false);
    TestSaveFolder saves("save_hostile_planted");
    ASSERT_EQ(game_create_save_directory(), RES_OK);
    const std::string target = saves.file("000.sav"), temp = target + FILE_TEMP_SUFFIX;
    ASSERT_EQ(::mkfifo(temp.c_str(), 0644), 0);
    struct timespec future[2] = {{::time(nullptr) + 86400, 0}, {::time(nullptr) + 86400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, temp.c_str(), future, 0), 0);
    expect_returns("a save over a planted FIFO", temp,
                   [&] { EXPECT_EQ(game_save(game, target.c_str(), "Through", 0, nullptr), RES_OK); });
    EXPECT_EQ(paths_of(listed()), std::vector<std::string>{target});

    const std::string victim = saves.root() + "/victim.txt";
    { FILE *f = std::fopen(victim.c_str(), "wb"); ASSERT_NE(f, nullptr); std::fputs("keep me", f); std::fclose(f); }
    const std::string autosave = saves.file(SAVE_AUTOSAVE_NAME);
    ASSERT_EQ(::symlink(victim.c_str(), (autosave + FILE_TEMP_SUFFIX).c_str()), 0);
    ASSERT_EQ(game_save(game, autosave.c_str(), SAVE_AUTOSAVE_TITLE, 1, nullptr), RES_OK);
    const std::vector<uint8_t> kept = read_whole(victim);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
    SaveHeader *header = nullptr;
    ASSERT_EQ(save_header_read_file(&header, autosave.c_str()), RES_OK);
    EXPECT_EQ(header->autosave, 1);
    save_header_free(header);
}

// A save is exactly what the writer wrote: bytes appended after the state (a byte, or many
// megabytes) make the load refuse it rather than play on silently.
TEST_F(HostileSaveFolder, BytesAfterTheStateAreRefused) {
    build_state(false);
    const std::string file = path("trailing.sav");
    ASSERT_EQ(game_save(game, file.c_str(), "Tail", 0, nullptr), RES_OK);
    ASSERT_EQ(game_load_file(game, file.c_str(), 0), RES_OK) << "as written, it loads";
    ASSERT_EQ(game_save(game, file.c_str(), "Tail", 0, nullptr), RES_OK);
    for (size_t extra : {size_t(1), size_t(4) << 20}) {
        FILE *f = std::fopen(file.c_str(), "ab");
        ASSERT_NE(f, nullptr);
        const std::vector<uint8_t> junk(extra, 0x5A);
        ASSERT_EQ(std::fwrite(junk.data(), 1, junk.size(), f), junk.size());
        std::fclose(f);
        EXPECT_EQ(game_load_file(game, file.c_str(), 0), RES_MALFORMED) << extra << " bytes appended";
        EXPECT_EQ(game->ui_player, nullptr) << "nothing of it is kept";
    }
}

// A real save padded to 450 MB (a sparse file: the padding costs no disk), and prefs.dat and
// records.dat padded alike, in the save folder: each is refused from its size before a byte is read,
// with one line naming the file and both sizes; the load list shows the save as damaged without
// reading it whole, and the process's peak memory grows by far less than the file.
TEST_F(HostileSaveFolder, AFileFarLargerThanTheGameWritesIsRefusedFromItsSizeUnread) {
    constexpr off_t PADDED = off_t(450) << 20;
    const auto peak_kb = [] { struct rusage use {}; return ::getrusage(RUSAGE_SELF, &use) == 0 ? int64_t(use.ru_maxrss) : 0; };
    build_state(false);
    ASSERT_EQ(game_create_save_directory(), RES_OK);
    const std::string save = saves->file("000.sav");
    ASSERT_EQ(game_save(game, save.c_str(), "Padded", 0, nullptr), RES_OK);
    ASSERT_EQ(prefs_save(game), RES_OK);
    ASSERT_EQ(records_save(game), RES_OK);
    for (const std::string &file : {save, saves->file(PREFS_FILE_NAME), saves->file(RECORDS_FILE_NAME)})
        ASSERT_EQ(::truncate(file.c_str(), PADDED), 0) << file;
    const int64_t peak_before = peak_kb();

    LogFileCatcher log(folder, LOG_ERROR);
    EXPECT_EQ(game_load_file(game, save.c_str(), 0), RES_MALFORMED);
    EXPECT_NE(game->ui_player, nullptr) << "refused before the game was cleared, as a missing file is";
    EXPECT_EQ(log.lines().naming(save), 1) << "the load names the refused save once: " << log.text();
    List<SaveHeader> *list = listed();
    EXPECT_EQ(list_count(list), 0) << "the padded save is not listed as one to load";
    game_list_damaged_saves(list);
    ASSERT_EQ(list_count(list), 1);
    EXPECT_EQ(list_get(list, 0)->path, save);
    EXPECT_EQ(list_get(list, 0)->damaged, 1) << "it is listed as a damaged save, to be deleted";
    EXPECT_EQ(list_get(list, 0)->too_large, 1) << "named for what it is";
    list_free(list);
    EXPECT_EQ(log.lines().naming("Save \"" + save + "\" listed as too large"), 1) << log.text();
    EXPECT_EQ(prefs_load(game), RES_MALFORMED);
    EXPECT_TRUE(file_exists(saves->file("prefs.dat.bad").c_str())) << "the refused preferences are kept aside";
    EXPECT_EQ(game->prefs_kept_as, "prefs.dat.bad") << "for the title to tell";
    EXPECT_EQ(records_load(game), RES_MALFORMED);
    EXPECT_EQ(game->records_kept_as, RECORDS_BAD_NAME);
    game->records_kept_as.clear();   // a screen told the player
    EXPECT_GT(list_count(game->player_records), 0) << "the shipped records stand in";

    const LogLines lines = log.lines();
    for (const auto &[file, bound] : {std::pair{save, SAVE_FILE_MAX}, std::pair{saves->file(PREFS_FILE_NAME), int64_t(79)},
                                      std::pair{saves->file(RECORDS_FILE_NAME), RECORDS_FILE_MAX}})
        EXPECT_EQ(lines.naming("\"" + file + "\" holds 471859200 bytes, more than the " + std::to_string(bound)), 1)
            << log.text();
    EXPECT_LT(peak_kb() - peak_before, int64_t(PADDED >> 10) / 8) << "no file was read whole";
}

// ---- Figures at the limits ----

class HostileFigures : public HostileSaveFolder {
protected:
    // The loaded ship of that name after a save and load (the load works out every ship's figures
    // and the players' totals afresh).
    Ship *reloaded(const char *name) {
        EXPECT_EQ(game_save(game, path("limits.sav").c_str(), "Limits", 0, nullptr), RES_OK);
        EXPECT_EQ(game_load_file(game, path("limits.sav").c_str(), 0), RES_OK);
        for (Player *p : game->players->items)
            for (GameObject *obj : p->objects.items)
                if (Ship *s = ship_of(obj); s && s->ship_name == name) return s;
        ADD_FAILURE() << name << " was not loaded";
        return nullptr;
    }

    // Two systems in the ship (fitted when the hull has none), each with the figures given.
    void give_two_systems(Ship *ship, int32_t value) {
        int32_t given = 0;
        for (int32_t i = 0; i < ship->crit_count && given < 2; ++i) {
            System *s = ship_get_crit_system(ship, i);
            for (int32_t type = 0; !s && type < SYSTEM_TYPE_COUNT; ++type) {
                System *made = system_create(type);
                if (!made) continue;
                if (ship_set_crit_system(ship, i, made) == RES_OK) s = made;
                else system_free(made);
            }
            if (!s) continue;
            s->status &= ~SYSTEM_STATUS_OFFLINE;
            s->mass = s->power = s->cost = s->load_a = s->load_b = value;
            ++given;
        }
        ASSERT_EQ(given, 2) << "the hull takes two systems";
    }

    Ship *ship_of_player(uint64_t owner, const char *name) {
        for (GameObject *obj : game_find_player(game, owner)->objects.items)
            if (Ship *s = ship_of(obj); s && s->ship_name == name) return s;
        return nullptr;
    }
};

TEST_F(HostileFigures, ShipFiguresFromASaveStickAtTheLimitsInsteadOfWrapping) {
    build_state(false);
    Ship *ship = ship_of_player(HUMAN, "Wayfarer");
    ASSERT_NE(ship, nullptr);
    give_two_systems(ship, INT32_MAX);
    ship->crew = INT32_MAX;
    ship->pilot->rank = INT32_MAX;
    for (int32_t &skill : ship->pilot->skills) skill = INT32_MAX;
    Ship *loaded = reloaded("Wayfarer");
    ASSERT_NE(loaded, nullptr);
    // A save no longer carries a skill past the most play gives; the pilot's bonuses are still taken
    // wide over skills at the top of the figures.
    for (int32_t skill : loaded->pilot->skills) EXPECT_EQ(skill, OFFICER_SKILL_TOP) << "held on load";
    for (int32_t &skill : loaded->pilot->skills) skill = INT32_MAX;
    ship_recompute_stats(loaded);
    EXPECT_EQ(loaded->mass, INT32_MAX);
    EXPECT_EQ(loaded->capacity_used, INT32_MAX);
    EXPECT_EQ(loaded->cost, INT32_MAX);
    EXPECT_EQ(loaded->all_load_a, INT32_MAX);
    EXPECT_EQ(loaded->online_load_b, INT32_MAX);
    EXPECT_GT(loaded->build_a, 0);
    EXPECT_GT(loaded->initiative_rate, 0);
    EXPECT_GT(loaded->evasion, 0);
    EXPECT_GE(loaded->max_ap, 1);
    EXPECT_LE(loaded->max_ap, SHIP_MAX_AP);
    EXPECT_GE(loaded->effective_mp, loaded->max_mp);
    EXPECT_EQ(loaded->turn_cost, 1) << "the navigation bonus takes it to the floor, not round past it";

    // The other end: figures at the lowest stick there, and the mass never falls below 1.
    give_two_systems(loaded, INT32_MIN);
    loaded->base_mass = INT32_MIN;
    Ship *low = reloaded("Wayfarer");
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->mass, 1);
    EXPECT_EQ(low->capacity_used, INT32_MIN);
    EXPECT_EQ(low->all_load_a, INT32_MIN);
}

TEST_F(HostileFigures, PlayerTotalsOverShipsFromASaveStickAtTheLimits) {
    build_state(false);
    for (const char *name : {"Wayfarer", "Longreach"}) {
        Ship *s = ship_of_player(HUMAN, name);
        ASSERT_NE(s, nullptr);
        s->crew = INT32_MAX - 5;
        give_two_systems(s, INT32_MAX / 2);
    }
    ASSERT_NE(reloaded("Wayfarer"), nullptr);
    const PlayerTotals &t = game_find_player(game, HUMAN)->totals;
    EXPECT_EQ(t.ship_crew, 2 * OBJECT_CREW_MAX) << "each crew is held to a crew's bound as it is read";
    EXPECT_EQ(t.online_load_a, INT32_MAX);
    EXPECT_EQ(t.online_load_b, INT32_MAX);
}

TEST_F(HostileFigures, AFleetOfShipsFromASaveSumsTheirMassToTheLimit) {
    build_state(false);
    Ship *first = ship_of_player(HUMAN, "Wayfarer"), *second = ship_of_player(HUMAN, "Longreach");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (Ship *s : {first, second}) give_two_systems(s, INT32_MAX / 2);
    ship_set_fleet(second, game_find_object_of_kind(game, OBJECT_FLEET, first->fleet_id));
    Ship *loaded = reloaded("Wayfarer");
    ASSERT_NE(loaded, nullptr);
    const Fleet *fleet = fleet_of(game_find_object_of_kind(game, OBJECT_FLEET, loaded->fleet_id));
    ASSERT_NE(fleet, nullptr);
    ASSERT_EQ(fleet_ship_count(fleet), 2);
    EXPECT_EQ(fleet->mass, INT32_MAX);
}

// Crews below none, which play never makes, are held at none when read: the room a ship or a
// starbase has left stays a figure for the crew tasks and the transfers.
TEST_F(HostileFigures, ACrewBelowNoneFromASaveIsHeldAtNone) {
    build_state(false);
    Ship *ship = ship_of_player(HUMAN, "Wayfarer");
    ASSERT_NE(ship, nullptr);
    ship->crew = INT32_MIN;
    Site *base = nullptr;
    for (GameObject *obj : game->galaxy_map->objects.items)
        if (Sector *sector = sector_of(obj); sector && sector->owner_id == HUMAN)
            base = sector_find_site_of_kind(sector, SITE_STARBASE);
    ASSERT_NE(base, nullptr);
    base->crew = -7;
    const uint64_t base_id = base->id;
    const int32_t other_crew = ship_of_player(HUMAN, "Longreach")->crew;
    Ship *loaded = reloaded("Wayfarer");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->crew, 0);
    EXPECT_GE(int64_t(loaded->max_crew) - loaded->crew, 0);
    const Site *base_back = site_cast(game_find_object_of_kind(game, OBJECT_SITE, base_id));
    ASSERT_NE(base_back, nullptr);
    EXPECT_EQ(base_back->crew, 0);
    EXPECT_EQ(ship_of_player(HUMAN, "Longreach")->crew, other_crew) << "a crew in range reads as saved";
}

// Credits below none are held at none when read; earnings already near the top stick there.
TEST_F(HostileFigures, CreditsBelowNoneFromASaveAreHeldAtNoneAndEarningsStickAtTheTop) {
    build_state(false);
    Player *human = game_find_player(game, HUMAN);
    human->credits = INT32_MIN;
    human->credits_earned = INT32_MAX - 10;
    game_find_player(game, RIVAL)->credits = 777;
    ASSERT_NE(reloaded("Wayfarer"), nullptr);
    human = game_find_player(game, HUMAN);
    EXPECT_EQ(human->credits, 0);
    EXPECT_EQ(game_find_player(game, RIVAL)->credits, 777) << "credits in range read as saved";
    player_add_resources(human, 500);
    EXPECT_EQ(human->credits, 500);
    EXPECT_EQ(human->credits_earned, INT32_MAX);
}

TEST(HostileOfficer, TheClassOfAnOfficerWithSkillsFromASaveIsWorkedOutWide) {
    Officer *o = officer_create();
    ASSERT_NE(o, nullptr);
    officer_retain(o);
    auto skills = [o](std::initializer_list<std::pair<int, int32_t>> set) {
        for (int32_t &k : o->skills) k = 0;
        for (auto [skill, value] : set) o->skills[skill] = value;
        return ai_officer_class(o);
    };
    // 3 x 2^30 wraps to a negative combat figure in 32 bits.
    EXPECT_EQ(skills({{SKILL_COMMAND, 1 << 30}, {SKILL_SENSORS, 1}}), AI_OFFICER_COMBAT);
    EXPECT_EQ(skills({{SKILL_MINING, INT32_MAX}, {SKILL_SCIENCE, INT32_MAX}, {SKILL_ENGINEERING, 1}}), AI_OFFICER_STARBASE);
    EXPECT_EQ(skills({{SKILL_ENGINEERING, INT32_MAX}, {SKILL_COMMAND, INT32_MAX / 3}}), AI_OFFICER_GALAXY);
    EXPECT_EQ(skills({{SKILL_NAVIGATION, INT32_MIN}, {SKILL_SENSORS, 1}}), AI_OFFICER_GALAXY);
    // Ordinary skills keep their classes.
    EXPECT_EQ(skills({{SKILL_COMMAND, 3}}), AI_OFFICER_COMBAT);
    EXPECT_EQ(skills({{SKILL_SENSORS, 2}, {SKILL_ENGINEERING, 1}}), AI_OFFICER_GALAXY);
    EXPECT_EQ(skills({{SKILL_MINING, 2}}), AI_OFFICER_STARBASE);
    officer_release(o);
}

// The officer classes the galaxy command and the crew tasks work out are one rule: over skills a
// save may hold at the i32 ends they give the same class, the one the wide sums give.
TEST(HostileOfficer, BothClassRulesAgreeOverSkillsFromASave) {
    Officer *o = officer_create();
    ASSERT_NE(o, nullptr);
    officer_retain(o);
    const std::vector<std::pair<std::vector<std::pair<int, int32_t>>, int32_t>> cases = {
        {{{SKILL_NAVIGATION, 1811939328}, {SKILL_SENSORS, 2}}, PILOT_CLASS_COMBAT},
        {{{SKILL_MINING, 2046820353}, {SKILL_COMMAND, 1}}, PILOT_CLASS_STARBASE},
        {{{SKILL_ENGINEERING, INT32_MAX}, {SKILL_FIELD_REPAIR, INT32_MAX}, {SKILL_MARKSMANSHIP, INT32_MAX}},
         PILOT_CLASS_GALAXY},
        {{{SKILL_COMMAND, INT32_MIN}, {SKILL_INSTRUCTION, 1}}, PILOT_CLASS_STARBASE},
        {{{SKILL_SCIENCE, INT32_MIN}, {SKILL_MINING, INT32_MIN}}, PILOT_CLASS_COMBAT},
    };
    for (const auto &[set, want] : cases) {
        for (int32_t &k : o->skills) k = 0;
        for (auto [skill, value] : set) o->skills[skill] = value;
        EXPECT_EQ(officer_pilot_class(o), want) << set.front().first << " at " << set.front().second;
        EXPECT_EQ(ai_officer_class(o), want) << set.front().first << " at " << set.front().second;
    }
    officer_release(o);
}

// A saved rank outside the table is held to its nearest end; a skill past what play gives is held
// to that, and the experience in range reads back as written.
TEST(HostileOfficer, ASavedRankOutsideTheTableIsHeldToItsEnds) {
    for (const auto &[saved, held] : std::vector<std::pair<int32_t, int32_t>>{
             {INT32_MAX, RANK_FLEET_ADMIRAL}, {7, RANK_FLEET_ADMIRAL}, {-1, RANK_CADET}, {INT32_MIN, RANK_CADET},
             {RANK_ADMIRAL, RANK_ADMIRAL}}) {
        Officer *o = officer_create();
        ASSERT_NE(o, nullptr);
        o->name = "Held";
        o->rank = saved;
        o->experience = 123456;
        o->skills[SKILL_SENSORS] = INT32_MAX;
        Buffer buf;
        ASSERT_EQ(officer_write(o, &buf), RES_OK);
        Officer *back = nullptr;
        ASSERT_EQ(officer_read(&back, &buf), RES_OK) << saved;
        EXPECT_EQ(back->rank, held) << saved;
        EXPECT_EQ(back->experience, 123456);
        EXPECT_EQ(back->skills[SKILL_SENSORS], OFFICER_SKILL_TOP) << "a skill is held to the most play gives";
        EXPECT_STRNE(officer_rank_name(back->rank), "");
        officer_release(back);   // a record nobody took goes with its first release
        officer_release(o);
    }
}

// Every officer of the game: the players' and those waiting in the sites' pools.
std::vector<Officer *> every_officer(Game *game) {
    std::vector<Officer *> out;
    for (Player *p : game->players->items)
        for (Officer *o : p->officers.items)
            if (o) out.push_back(o);
    for (GameObject *obj : game->galaxy_map->objects.items)
        if (Sector *sector = sector_of(obj))
            for (Site *site : sector->sites.items) {
                if (!site) continue;
                for (Officer *o : site->officers.items)
                    if (o) out.push_back(o);
            }
    return out;
}

// Two late saves (four computer players, day 1,100), each with one byte of an officer's skill
// changed: each loads with every skill held to what play gives, both class rules class every
// officer alike, and the next day plays through.
TEST_F(HostileSaveFolder, ALateSaveWithOneOfficersSkillDamagedLoadsAndPlaysItsNextDay) {
    const struct { const char *file; } saves[] = {
        {"flip-officer-skill-combat-score-overflow-f56b3d4b"},
        {"flip-officer-skill-starbase-score-overflow-75641ccc"},
    };
    for (const auto &save : saves) {
        SCOPED_TRACE(save.file);
        const std::string path = std::string(ASTROVANE_SOURCE_DIR) + "/fuzz/corpus/save_day/" + save.file;
        ASSERT_EQ(game_load_file(game, path.c_str(), 0), RES_OK);
        for (const Officer *o : every_officer(game)) {
            for (int32_t k : o->skills) {
                EXPECT_GE(k, 0) << "officer #" << o->id;
                EXPECT_LE(k, OFFICER_SKILL_TOP) << "officer #" << o->id;
            }
            EXPECT_EQ(officer_pilot_class(o), ai_officer_class(o)) << "officer #" << o->id;
        }
        const uint64_t before = game->clock->minutes;
        random_seed(11);
        const HeadlessDay day = headless_advance_day(game, HeadlessOptions{});
        EXPECT_GT(day.frames, 0);
        EXPECT_EQ(game->clock->minutes, before + 1440) << "the day is played to its end";
        game_clear(game);
    }
}

}  // namespace
