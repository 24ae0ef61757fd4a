// The figures of a save held to what play makes of them, or the record refused: each record is
// written by the real writer from a real seeded game, one figure is changed in the bytes, and the
// record is read back through its reader (the state and the header through the load of a file).
#include "headless_fixture.h"
#include "support/seeded_new_game.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include "game/alert.h"
#include "game/officer.h"
#include "game/tech.h"
#include "platform/buffer.h"
#include "platform/calendar.h"
#include "platform/random.h"
#include "world/ship.h"
#include "world/site.h"

namespace save_bounds_test {
namespace {

using RecordBytes = std::vector<uint8_t>;

RecordBytes record_bytes_of(const Buffer &buf) { return RecordBytes(buf.data, buf.data + buf.length); }

void put_u32(RecordBytes *bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

void put_u64(RecordBytes *bytes, size_t at, uint64_t v) {
    put_u32(bytes, at, uint32_t(v >> 32));
    put_u32(bytes, at + 4, uint32_t(v));
}

// Where the writer put a figure: the one place its big-endian sentinel appears.
size_t offset_of(const RecordBytes &bytes, uint32_t sentinel) {
    const uint8_t be[4] = {uint8_t(sentinel >> 24), uint8_t(sentinel >> 16), uint8_t(sentinel >> 8), uint8_t(sentinel)};
    const auto first = std::search(bytes.begin(), bytes.end(), std::begin(be), std::end(be));
    EXPECT_NE(first, bytes.end()) << std::hex << sentinel;
    if (first == bytes.end()) return 0;
    EXPECT_EQ(std::search(first + 1, bytes.end(), std::begin(be), std::end(be)), bytes.end()) << std::hex << sentinel;
    return size_t(first - bytes.begin());
}

// One i32 figure of a record: where it lives in the model, and a sentinel to find it on the wire.
template <typename Record> struct Figure {
    const char *name;
    std::function<int32_t &(Record *)> field;
};

// The records' figures written once with sentinels in every figure, then each case puts every
// figure back as it was and changes one.
template <typename Record> class SentinelRecord {
public:
    SentinelRecord(Record *record, std::vector<Figure<Record>> figures, const std::function<void(RecordBytes *)> &write)
        : figures_(std::move(figures)) {
        std::vector<int32_t> kept;
        for (size_t i = 0; i < figures_.size(); ++i) {
            int32_t &f = figures_[i].field(record);
            kept.push_back(f);
            f = int32_t(0x7E570000u + uint32_t(i));
        }
        write(&bytes_);
        for (size_t i = 0; i < figures_.size(); ++i) {
            figures_[i].field(record) = kept[i];
            offsets_[figures_[i].name] = offset_of(bytes_, 0x7E570000u + uint32_t(i));
            originals_[figures_[i].name] = kept[i];
        }
    }
    // The record's bytes with that figure saved as `value`.
    RecordBytes with(const char *name, int32_t value) const {
        RecordBytes b = bytes_;
        for (const auto &[n, at] : offsets_) put_u32(&b, at, uint32_t(originals_.at(n)));
        put_u32(&b, offsets_.at(name), uint32_t(value));
        return b;
    }
    int32_t &field(const char *name, Record *r) const {
        for (const auto &f : figures_)
            if (std::string(f.name) == name) return f.field(r);
        ADD_FAILURE() << name;
        static int32_t none = 0;
        return none;
    }

private:
    std::vector<Figure<Record>> figures_;
    RecordBytes bytes_;
    std::map<std::string, size_t> offsets_;
    std::map<std::string, int32_t> originals_;
};

struct Held {
    const char *figure;
    int32_t saved;
    int32_t read;   // as read back
};

class SaveBounds : public ModelGame {
protected:
    static constexpr uint32_t SEED = 20261212;

    void SetUp() override {
        ModelGame::SetUp();
        ASSERT_TRUE(seeded_new_game(game, SEED));
    }

    Officer *first_officer() {
        Officer *o = list_get(&game->ui_player->officers, 0);
        EXPECT_NE(o, nullptr);
        return o;
    }

    // The game saved to a file of the test's folder, the file's bytes and their path.
    RecordBytes saved_file(std::string *path) {
        ::mkdir(saves->folder().c_str(), 0755);
        *path = saves->file("000.sav");
        EXPECT_EQ(game_save(game, path->c_str(), "Bounds", 0, nullptr), RES_OK);
        std::ifstream in(*path, std::ios::binary);
        return RecordBytes(std::istreambuf_iterator<char>(in), {});
    }

    static void write_file(const std::string &path, const RecordBytes &bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
};

// ---- Officers ----

TEST_F(SaveBounds, AnOfficersFiguresAreHeldToWhatPlayGivesAndAPortraitThatNamesNoPictureIsRefused) {
    Officer *officer = first_officer();
    ASSERT_NE(officer, nullptr);
    const SentinelRecord<Officer> record(
        officer,
        {{"experience", [](Officer *o) -> int32_t & { return o->experience; }},
         {"portrait", [](Officer *o) -> int32_t & { return o->portrait; }},
         {"training cost", [](Officer *o) -> int32_t & { return o->training_cost; }},
         {"cost reduction", [](Officer *o) -> int32_t & { return o->cost_reduction; }},
         {"training days", [](Officer *o) -> int32_t & { return o->figures[0]; }},
         {"rush high", [](Officer *o) -> int32_t & { return o->figures[2]; }},
         {"pod minutes", [](Officer *o) -> int32_t & { return o->pod_minutes; }},
         {"command", [](Officer *o) -> int32_t & { return o->skills[SKILL_COMMAND]; }},
         {"instruction", [](Officer *o) -> int32_t & { return o->skills[SKILL_INSTRUCTION]; }},
         {"sensors", [](Officer *o) -> int32_t & { return o->skills[SKILL_SENSORS]; }},
         {"ship tally", [](Officer *o) -> int32_t & { return o->ship_tally; }},
         {"battles", [](Officer *o) -> int32_t & { return o->battles; }},
         {"kills", [](Officer *o) -> int32_t & { return o->kills; }}},
        [officer](RecordBytes *out) {
            Buffer buf;
            ASSERT_EQ(officer_write(officer, &buf), RES_OK);
            *out = record_bytes_of(buf);
        });
    const Held cases[] = {
        // The reproducers' damage: the top byte of a skill.
        {"command", 0x7F000002, OFFICER_SKILL_TOP},
        {"sensors", int32_t(0x80000001u), 0},
        {"instruction", OFFICER_SKILL_TOP, OFFICER_SKILL_TOP},   // two equal draws at a promotion
        {"instruction", OFFICER_SKILL_TOP + 1, OFFICER_SKILL_TOP},
        {"experience", -1, 0},
        {"experience", INT32_MAX, INT32_MAX},   // gains stick at the top
        {"training cost", 1 << 30, OFFICER_TRAINING_COST_MAX},
        {"cost reduction", -100, 0},
        {"training days", 1000, OFFICER_TRAINING_DAYS_MAX},
        {"rush high", INT32_MAX, OFFICER_RUSH_HIGH},
        {"pod minutes", INT32_MIN, -OFFICER_POD_MINUTES_MAX},
        {"pod minutes", -1000, -1000},   // landed during a day's step
        {"ship tally", -5, 0},
        {"battles", INT32_MAX, OFFICER_RECORD_MAX},
        {"kills", 3, 3},
    };
    for (const Held &c : cases) {
        SCOPED_TRACE(std::string(c.figure) + " saved as " + std::to_string(c.saved));
        const RecordBytes b = record.with(c.figure, c.saved);
        Buffer buf;
        ASSERT_EQ(buffer_append(&buf, b.data(), b.size()), RES_OK);
        Officer *back = nullptr;
        ASSERT_EQ(officer_read(&back, &buf), RES_OK);
        EXPECT_EQ(record.field(c.figure, back), c.read);
        EXPECT_EQ(back->name, officer->name) << "the rest reads as written";
        EXPECT_EQ(back->id, officer->id);
        officer_retain(back);
        officer_release(back);
    }
    const int32_t portraits = shuffle_count(game->pilot_portraits);
    ASSERT_GT(portraits, 0);
    for (const auto &[portrait, result] :
         std::vector<std::pair<int32_t, Result>>{{-1, RES_OK}, {portraits - 1, RES_OK}, {portraits, RES_MALFORMED},
                                                 {-2, RES_MALFORMED}, {INT32_MAX, RES_MALFORMED}}) {
        const RecordBytes b = record.with("portrait", portrait);
        Buffer buf;
        ASSERT_EQ(buffer_append(&buf, b.data(), b.size()), RES_OK);
        Officer *back = nullptr;
        EXPECT_EQ(officer_read(&back, &buf), result) << "portrait " << portrait;
        if (result == RES_OK) {
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->portrait, portrait);
            officer_retain(back);
            officer_release(back);
        } else {
            EXPECT_EQ(back, nullptr);
        }
    }
}

// ---- Players ----

TEST_F(SaveBounds, APlayersFiguresAreHeldAndAKindTargetOrTemplateOutsideItsTableIsRefused) {
    Player *p = game->ui_player;
    ASSERT_GT(list_count(&p->hulls), 0);
    ASSERT_GT(list_count(&p->facilities), 0);
    const SentinelRecord<Player> record(
        p,
        {{"kind", [](Player *x) -> int32_t & { return x->kind; }},
         {"red", [](Player *x) -> int32_t & { return x->red; }},
         {"blue", [](Player *x) -> int32_t & { return x->blue; }},
         {"research points", [](Player *x) -> int32_t & { return x->research_points[1]; }},
         {"hull", [](Player *x) -> int32_t & { return *list_get(&x->hulls, 0); }},
         {"facility", [](Player *x) -> int32_t & { return *list_get(&x->facilities, 0); }},
         {"design counter", [](Player *x) -> int32_t & { return x->totals.design_counter; }},
         {"research remainder", [](Player *x) -> int32_t & { return x->research_remainder; }},
         {"research bonus", [](Player *x) -> int32_t & { return x->bonus[TECH_BONUS_RESEARCH]; }},
         {"crew trained", [](Player *x) -> int32_t & { return x->crew_trained; }},
         {"ships built", [](Player *x) -> int32_t & { return x->ships_built; }},
         {"assaults", [](Player *x) -> int32_t & { return x->encounter_numbers[1]; }},
         {"research target", [](Player *x) -> int32_t & { return x->research_target; }}},
        [this, p](RecordBytes *out) {
            Buffer buf;
            ASSERT_EQ(player_write(p, &buf, game), RES_OK);
            *out = record_bytes_of(buf);
        });
    const TechInfo *tech = tech_get(1);
    ASSERT_NE(tech, nullptr);
    const struct {
        const char *figure;
        int32_t saved;
        Result result;
        int32_t read;
    } cases[] = {
        {"red", 300, RES_OK, 255},
        {"blue", -4, RES_OK, 0},
        {"research points", INT32_MAX, RES_OK, tech->cost},   // research stops at the cost
        {"research points", -1, RES_OK, 0},
        {"design counter", -1, RES_OK, 0},
        {"research remainder", 5000, RES_OK, PLAYER_RESEARCH_CREDIT - 1},
        {"research bonus", 1000, RES_OK, 100},
        {"crew trained", INT32_MAX, RES_OK, 1000000000},
        {"ships built", INT32_MIN, RES_OK, 0},
        {"assaults", -3, RES_OK, 0},
        {"research target", -1, RES_OK, -1},   // nothing under research
        {"research target", PLAYER_TECH_COUNT - 1, RES_OK, PLAYER_TECH_COUNT - 1},
        {"kind", PLAYER_KIND_HUMAN, RES_OK, PLAYER_KIND_HUMAN},
        {"kind", 2, RES_MALFORMED, 0},
        {"kind", -1, RES_MALFORMED, 0},
        {"research target", PLAYER_TECH_COUNT, RES_MALFORMED, 0},
        {"research target", -2, RES_MALFORMED, 0},
        {"hull", SHIP_TEMPLATE_COUNT, RES_MALFORMED, 0},
        {"hull", -1, RES_MALFORMED, 0},
        {"facility", SITE_TEMPLATE_COUNT, RES_MALFORMED, 0},
        {"facility", SITE_TEMPLATE_COUNT - 1, RES_OK, SITE_TEMPLATE_COUNT - 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.figure) + " saved as " + std::to_string(c.saved));
        const RecordBytes b = record.with(c.figure, c.saved);
        Buffer buf;
        ASSERT_EQ(buffer_append(&buf, b.data(), b.size()), RES_OK);
        Player *back = nullptr;
        ASSERT_EQ(player_read(&back, &buf), c.result);
        if (c.result != RES_OK) {
            EXPECT_EQ(back, nullptr);
            continue;
        }
        PlayerPtr kept(back);
        EXPECT_EQ(record.field(c.figure, back), c.read);
        EXPECT_EQ(back->name, p->name) << "the rest reads as written";
        EXPECT_EQ(back->credits, p->credits);
    }
}

// ---- Alerts ----

TEST_F(SaveBounds, AnAlertsKindSubtypeAndTechnologyMustNameEntriesAndItsSkillsAreHeld) {
    Officer *officer = first_officer();
    ASSERT_NE(officer, nullptr);
    Alert *alert = alert_post_officer_news(game->ui_player->id, RANK_COMMANDER, 0, officer, "%s", "Promoted");
    ASSERT_NE(alert, nullptr);
    const SentinelRecord<Alert> record(
        alert,
        {{"kind", [](Alert *a) -> int32_t & { return a->kind; }},
         {"subtype", [](Alert *a) -> int32_t & { return a->subtype; }},
         {"technology", [](Alert *a) -> int32_t & { return a->extra; }},
         {"skill", [](Alert *a) -> int32_t & { return a->extra_words[SKILL_NAVIGATION]; }}},
        [alert](RecordBytes *out) {
            Buffer buf;
            ASSERT_EQ(alert_write(alert, &buf), RES_OK);
            *out = record_bytes_of(buf);
        });
    const struct {
        const char *figure;
        int32_t saved;
        Result result;
        int32_t read;
    } cases[] = {
        {"skill", 1 << 30, RES_OK, OFFICER_SKILL_TOP},
        {"skill", -1, RES_OK, 0},
        {"subtype", RANK_FLEET_ADMIRAL, RES_OK, RANK_FLEET_ADMIRAL},   // officer news: a rank
        {"subtype", RANK_FLEET_ADMIRAL + 1, RES_MALFORMED, 0},
        {"kind", ALERT_KIND_COUNT, RES_MALFORMED, 0},
        {"kind", -1, RES_MALFORMED, 0},
        {"technology", TECH_COUNT, RES_MALFORMED, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.figure) + " saved as " + std::to_string(c.saved));
        const RecordBytes b = record.with(c.figure, c.saved);
        Buffer buf;
        ASSERT_EQ(buffer_append(&buf, b.data(), b.size()), RES_OK);
        Alert *back = nullptr;
        ASSERT_EQ(alert_read(&back, &buf), c.result);
        if (c.result != RES_OK) {
            EXPECT_EQ(back, nullptr);
            continue;
        }
        EXPECT_EQ(record.field(c.figure, back), c.read);
        EXPECT_EQ(back->text, "Promoted");
        alert_free(back);
    }
    // The subtype of a kind that looks nothing up with it reads as saved.
    alert->kind = ALERT_SECTOR_NOTICE;
    alert->subtype = 99;
    Buffer buf;
    ASSERT_EQ(alert_write(alert, &buf), RES_OK);
    Alert *back = nullptr;
    ASSERT_EQ(alert_read(&back, &buf), RES_OK);
    EXPECT_EQ(back->subtype, 99);
    alert_free(back);
    alert_free(alert);
}

// ---- The game state ----

TEST_F(SaveBounds, TheGamesFiguresAreHeldAndABackdropOrADeckIndexOutsideItsTableRefusesTheLoad) {
    // The state's figures carry sentinels on their way into the file.
    const int32_t kept[] = {game->backdrop, game->sol_budget, game->sol_spent, game->turn_counter,
                            game->reserved_word, game->save_counter, game->ship_name_cycles,
                            game->pilot_name_cycles, game->conquerable_sectors};
    int32_t *const fields[] = {&game->backdrop, &game->sol_budget, &game->sol_spent, &game->turn_counter,
                               &game->reserved_word, &game->save_counter, &game->ship_name_cycles,
                               &game->pilot_name_cycles, &game->conquerable_sectors};
    for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = int32_t(0x7E570100u + uint32_t(i));
    game->save_counter -= 1;   // the state stores the counter as it is after the save
    std::string path;
    const RecordBytes bytes = saved_file(&path);
    size_t at[std::size(fields)];
    for (size_t i = 0; i < std::size(fields); ++i) at[i] = offset_of(bytes, 0x7E570100u + uint32_t(i));
    for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = kept[i];
    const size_t clock_at = at[4] + 4;     // the clock's minutes follow the reserved word,
    const size_t deck_at = clock_at + 12;  // and the save counter, then the sector-name deck

    struct Case {
        const char *what;
        std::function<void(RecordBytes *)> damage;
        Result result;
        std::function<void()> check;
    };
    const int32_t top = INT32_MAX - (600 + 601 - 1);
    const std::vector<Case> cases = {
        {"a budget at the top", [&](RecordBytes *b) { put_u32(b, at[1], INT32_MAX); put_u32(b, at[2], INT32_MAX); }, RES_OK,
         [&] {
             EXPECT_EQ(game->sol_budget, top) << "the next turn's growth still fits";
             EXPECT_EQ(game->sol_spent, top) << "Sol never spends past its budget";
         }},
        {"spent below none, a budget at the bottom",
         [&](RecordBytes *b) { put_u32(b, at[1], uint32_t(INT32_MIN)); put_u32(b, at[2], uint32_t(-9000)); }, RES_OK,
         [&] {
             EXPECT_EQ(game->sol_spent, 0);
             EXPECT_EQ(game->sol_budget, 0) << "a budget starts at none and only grows";
         }},
        {"a budget below none, spent ahead of it",
         [&](RecordBytes *b) { put_u32(b, at[1], uint32_t(-85000)); put_u32(b, at[2], 5000); }, RES_OK,
         [&] {
             EXPECT_EQ(game->sol_budget, 0);
             EXPECT_EQ(game->sol_spent, 0) << "Sol never spends past its budget";
         }},
        {"spent past the budget", [&](RecordBytes *b) { put_u32(b, at[1], 5000); put_u32(b, at[2], 9000); }, RES_OK,
         [&] { EXPECT_EQ(game->sol_spent, 5000); }},
        {"turns and counters below none",
         [&](RecordBytes *b) {
             put_u32(b, at[3], uint32_t(-7));
             put_u32(b, at[5], uint32_t(INT32_MIN));
             put_u32(b, at[6], uint32_t(-1));
         },
         RES_OK,
         [&] {
             EXPECT_EQ(game->turn_counter, 0);
             EXPECT_EQ(game->save_counter, 0);
             EXPECT_EQ(game->ship_name_cycles, 0) << "a negative cycle would pick an initial before its table";
         }},
        {"counters past any game",
         [&](RecordBytes *b) {
             put_u32(b, at[3], INT32_MAX);
             put_u32(b, at[7], INT32_MAX);
             put_u32(b, at[8], 1000);
         },
         RES_OK,
         [&] {
             EXPECT_EQ(game->turn_counter, int32_t((CALENDAR_MINUTES_MAX + 1) / MINUTES_PER_DAY));
             EXPECT_EQ(game->pilot_name_cycles, 1000000);
             EXPECT_EQ(game->conquerable_sectors, 42) << "the densest galaxy has 42 besides Sol";
         }},
        {"a clock past the calendar", [&](RecordBytes *b) { put_u64(b, clock_at, UINT64_MAX); }, RES_OK,
         [&] {
             EXPECT_EQ(game->clock->minutes, CALENDAR_MINUTES_MAX);
             EXPECT_EQ(date_format(game->clock), "Dec 31 9999");
         }},
        {"the last backdrop", [&](RecordBytes *b) { put_u32(b, at[0], 15); }, RES_OK, [&] { EXPECT_EQ(game->backdrop, 15); }},
        {"a backdrop past the pictures", [&](RecordBytes *b) { put_u32(b, at[0], 16); }, RES_MALFORMED, nullptr},
        {"a backdrop below them", [&](RecordBytes *b) { put_u32(b, at[0], uint32_t(-1)); }, RES_MALFORMED, nullptr},
        {"a sector-name deck dealing no name",
         [&](RecordBytes *b) { put_u32(b, deck_at + 8, uint32_t(shuffle_count(game->sector_names))); }, RES_MALFORMED,
         nullptr},
    };
    ASSERT_GT(game->sector_names->remaining, 0) << "the deck has names left to deal";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RecordBytes b = bytes;
        for (size_t i = 0; i < std::size(fields); ++i) put_u32(&b, at[i], uint32_t(kept[i]));
        c.damage(&b);
        write_file(path, b);
        ASSERT_EQ(game_load_file(game, path.c_str(), 0), c.result);
        if (c.result == RES_OK) c.check();
        else EXPECT_EQ(list_count(game->players), 0) << "a refused load leaves a cleared game";
    }
}

// ---- The header ----

TEST_F(SaveBounds, AHeaderWithASettingOutsideItsChoicesOrABadStringIsDamagedAndItsFiguresAreHeld) {
    SaveHeader *made = game_make_save_header(game);
    ASSERT_NE(made, nullptr);
    made->title = "Bounds";
    int32_t *const fields[] = {&made->month, &made->red, &made->credits, &made->star_density, &made->ark_strength,
                               &made->crew_recruitment, &made->autosave};
    const int32_t kept[] = {made->month, made->red, made->credits, made->star_density, made->ark_strength,
                            made->crew_recruitment, made->autosave};
    for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = int32_t(0x7E570200u + uint32_t(i));
    Buffer written;
    ASSERT_EQ(save_header_write(made, &written), RES_OK);
    save_header_free(made);
    RecordBytes bytes = record_bytes_of(written);
    size_t at[std::size(fields)];
    for (size_t i = 0; i < std::size(fields); ++i) {
        at[i] = offset_of(bytes, 0x7E570200u + uint32_t(i));
        put_u32(&bytes, at[i], uint32_t(kept[i]));
    }
    // The title follows the colour: its length word, then "Bounds". The date's length word follows
    // the magic and the seven words of the reserved word and the time of saving.
    const size_t title_at = at[1] + 3 * 4 + 4;
    const size_t date_length_at = sizeof SAVE_MAGIC + 7 * 4;
    ASSERT_EQ(std::string(bytes.begin() + long(title_at), bytes.begin() + long(title_at) + 6), "Bounds");

    struct Case {
        const char *what;
        std::function<void(RecordBytes *)> damage;
        Result result;
        std::function<void(const SaveHeader *)> check;
    };
    const std::vector<Case> cases = {
        {"a month past December", [&](RecordBytes *b) { put_u32(b, at[0], 40); }, RES_OK,
         [](const SaveHeader *h) { EXPECT_EQ(h->month, 11) << "the local time counts January as 0"; }},
        {"a colour past a byte", [&](RecordBytes *b) { put_u32(b, at[1], 300); }, RES_OK,
         [](const SaveHeader *h) { EXPECT_EQ(h->red, 255); }},
        {"credits below none", [&](RecordBytes *b) { put_u32(b, at[2], uint32_t(-9)); }, RES_OK,
         [](const SaveHeader *h) { EXPECT_EQ(h->credits, 0); }},
        {"a recruitment below the least", [&](RecordBytes *b) { put_u32(b, at[5], 5); }, RES_OK,
         [](const SaveHeader *h) { EXPECT_EQ(h->crew_recruitment, 200); }},
        {"an autosave flag of 7", [&](RecordBytes *b) { put_u32(b, at[6], 7); }, RES_OK,
         [](const SaveHeader *h) { EXPECT_EQ(h->autosave, 1); }},
        {"the densest galaxy", [&](RecordBytes *b) { put_u32(b, at[3], 4); }, RES_OK,
         [](const SaveHeader *h) { EXPECT_EQ(h->star_density, 4); }},
        {"a density past the densest", [&](RecordBytes *b) { put_u32(b, at[3], 5); }, RES_MALFORMED, nullptr},
        {"an ARK strength below the weakest", [&](RecordBytes *b) { put_u32(b, at[4], uint32_t(-1)); }, RES_MALFORMED,
         nullptr},
        {"a control byte in the title", [&](RecordBytes *b) { (*b)[title_at + 2] = '\x1b'; }, RES_OK,
         [](const SaveHeader *h) { EXPECT_EQ(h->title, "Bo nds") << "a blank stands for it, the rest is kept"; }},
        {"a delete byte in the title", [&](RecordBytes *b) { (*b)[title_at] = '\x7f'; }, RES_OK,
         [](const SaveHeader *h) { EXPECT_EQ(h->title, " ounds"); }},
        {"a date longer than the game formats", [&](RecordBytes *b) { put_u32(b, date_length_at, SAVE_DATE_TEXT_MAX + 1); },
         RES_MALFORMED, nullptr},
    };
    std::string path;
    (void)saved_file(&path);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RecordBytes b = bytes;
        c.damage(&b);
        Buffer buf;
        ASSERT_EQ(buffer_append(&buf, b.data(), b.size()), RES_OK);
        SaveHeader *from_buffer = nullptr;
        EXPECT_EQ(save_header_read(&from_buffer, &buf), c.result) << "as the load reads it";
        write_file(path, b);
        SaveHeader *from_file = nullptr;
        EXPECT_EQ(save_header_read_file(&from_file, path.c_str()), c.result) << "as the list reads it";
        for (const SaveHeader *h : {from_buffer, from_file})
            if (h && c.check) c.check(h);
        save_header_free(from_buffer);
        save_header_free(from_file);
    }
}

// ---- The reproducers ----

// Late saves (four computer players, day 1,100) with the top byte of one computer officer's skill
// changed (skill 0 and skill 8 of a ship's commander): the skill is held to what play gives, and
// the next day, whose galaxy values and scan ranges sum the skills, plays through.
TEST_F(SaveBounds, ALateSaveWithAShipCommandersSkillDamagedLoadsHeldAndPlaysItsNextDay) {
    for (const char *file : {"flip-officer-skill0-galaxy-value-overflow-46a58287",
                             "flip-officer-skill8-scan-range-overflow-91959cc6"}) {
        SCOPED_TRACE(file);
        const std::string path = std::string(ASTROVANE_SOURCE_DIR) + "/fuzz/corpus/save_day/" + file;
        ASSERT_EQ(game_load_file(game, path.c_str(), 0), RES_OK);
        auto every_skill_held = [this](const char *when) {
            int32_t officers = 0;
            for (Player *p : game->players->items)
                for (const Officer *o : p->officers.items) {
                    if (!o) continue;
                    ++officers;
                    for (int32_t k : o->skills) {
                        EXPECT_GE(k, 0) << when << ", officer #" << o->id;
                        EXPECT_LE(k, OFFICER_SKILL_TOP) << when << ", officer #" << o->id;
                    }
                }
            EXPECT_GT(officers, 0) << when;
        };
        every_skill_held("as loaded");
        const uint64_t before = game->clock->minutes;
        random_seed(11);
        const HeadlessDay day = headless_advance_day(game, HeadlessOptions{});
        EXPECT_GT(day.frames, 0);
        EXPECT_EQ(game->clock->minutes, before + 1440) << "the day is played to its end";
        every_skill_held("after the day");
        game_clear(game);
    }
}

}  // namespace
}  // namespace save_bounds_test
