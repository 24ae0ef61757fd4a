// The texts of a save's body read no longer than the game writes them: a name or news text past its
// bound is cut (it is only ever shown), any other text refuses the file, each logged once naming
// the record; either way the load holds no more than the bounds, however long the file's texts.
#include "headless_fixture.h"
#include "support/seeded_new_game.h"

#include <malloc.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include "game/alert.h"
#include "game/alert_scene.h"
#include "game/encounter.h"
#include "game/officer.h"
#include "game/save.h"
#include "platform/random.h"
#include "support/fixture_store.h"
#include "test_support.h"
#include "ui/scene.h"
#include "world/sector.h"
#include "world/ship.h"
#include "world/site.h"

namespace save_text_bounds_test {
namespace {

constexpr uint32_t SEED = 20261213;
constexpr size_t TWO_MB = 2000000;

// Bytes of the heap in use: what a load keeps is what it adds to this.
size_t heap_in_use() { return mallinfo2().uordblks; }

std::string unbroken() { return std::string(TWO_MB, 'W'); }
std::string spaced() {
    std::string text(TWO_MB, 'W');
    for (size_t i = 9; i < text.size(); i += 10) text[i] = ' ';
    return text;
}

class SaveTextBounds : public ModelGame {
protected:
    void SetUp() override {
        ModelGame::SetUp();
        ASSERT_TRUE(seeded_new_game(game, SEED));
        ::mkdir(saves->folder().c_str(), 0755);
    }

    // Three news texts of the UI player's, as a day's events leave them.
    void add_news() {
        for (int i = 0; i < 3; ++i)
            game_add_alert(game, alert_post_sector_notice(game->ui_player->id, 0, "Notice %i", i));
    }

    // Every officer of every player and starbase.
    void for_each_officer(const std::function<void(Officer *)> &fn) {
        for (Player *p : game->players->items) {
            if (!p) break;
            for (Officer *o : p->officers.items)
                if (o) fn(o);
        }
    }

    // Every galaxy object, and the sites of each sector.
    void for_each_object(const std::function<void(GameObject *)> &fn) {
        for (GameObject *obj : game->galaxy_map->objects.items) {
            if (!obj) break;
            fn(obj);
            if (obj->kind != OBJECT_SECTOR) continue;
            for (Site *site : sector_of(obj)->sites.items)
                if (site) fn(site);
        }
    }

    std::string save(const char *name) {
        const std::string path = saves->file(name);
        EXPECT_EQ(game_save(game, path.c_str(), "Texts", 0, nullptr), RES_OK);
        return path;
    }

    // The file as a writer that kept no bound would have left it: every text `mark` made `text`.
    static void rewrite_texts(const std::string &path, const std::string &mark, const std::string &text) {
        const std::vector<uint8_t> file = read_whole(path);
        const std::string bytes(file.begin(), file.end());
        const auto counted = [](const std::string &t) {
            const uint32_t n = uint32_t(t.size());
            return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + t;
        };
        std::string out;
        size_t at = 0;
        for (size_t found; (found = bytes.find(counted(mark), at)) != std::string::npos; at = found + mark.size() + 4)
            out.append(bytes, at, found - at).append(counted(text));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << out.append(bytes, at, std::string::npos);
    }

    // What the loaded game keeps of the texts: none longer than its bound.
    void expect_texts_within_bounds() {
        for (const Player *p : game->players->items) {
            if (!p) break;
            EXPECT_LE(p->name.size(), SAVE_NAME_MAX) << "player #" << p->id;
        }
        for_each_officer([](Officer *o) { EXPECT_LE(o->name.size(), OFFICER_NAME_MAX) << "officer #" << o->id; });
        for (const Alert *a : game->alerts->items) {
            if (!a) break;
            EXPECT_LE(a->text.size(), ALERT_TEXT_MAX) << "alert #" << a->id;
        }
        for_each_object([](GameObject *obj) {
            const Sector *s = sector_of(obj);
            EXPECT_LE(s ? s->label.size() : 0, OBJECT_NAME_MAX_BYTES) << "sector #" << obj->id;
        });
    }
};

// The reproducer in small (three news texts and two officers' names of 50,000 'W' each, where the
// player met them as 2,000,000): it loads with each cut to its bound, each cut logged once naming
// the record, and the next day plays.
TEST_F(SaveTextBounds, TheNewsAndOfficersNamesOfTheReproducerAreCutAndItsNextDayPlays) {
    const std::string path = std::string(ASTROVANE_SOURCE_DIR) + "/fuzz/corpus/save_day/news-alert-text-50k-unbroken";
    game_clear(game);
    LogFileCatcher log(fresh_test_dir("save_text_bounds"), LOG_WARN);
    ASSERT_EQ(game_load_file(game, path.c_str(), 0), RES_OK);
    expect_texts_within_bounds();
    int cut_news = 0, cut_names = 0;
    for (const Alert *a : game->alerts->items)
        if (a && a->text == std::string(ALERT_TEXT_MAX, 'W')) ++cut_news;
    for_each_officer([&](Officer *o) { cut_names += o->name == std::string(OFFICER_NAME_MAX, 'W'); });
    EXPECT_EQ(cut_news, 3);
    EXPECT_EQ(cut_names, 2);
    const LogLines lines = log.lines();
    EXPECT_EQ(lines.naming("saved text of 50000 bytes past 4096, cut"), 3) << log.text();
    EXPECT_EQ(lines.naming("saved name of 50000 bytes past 63, cut"), 2) << log.text();
    EXPECT_EQ(lines.naming("Officer #"), 2) << "each line names the officer";

    const uint64_t before = game->clock->minutes;
    random_seed(SEED);
    const HeadlessDay day = headless_advance_day(game, HeadlessOptions{});
    EXPECT_GT(day.frames, 0);
    EXPECT_EQ(game->clock->minutes, before + 1440);
}

// A real game whose every text of the body is 2 MB, unbroken and spaced: the file is refused with
// a line naming the first record whose text may not be cut, and the heap holds none of it after.
// With only the texts that are cut that long (the players' and officers' names, the news), it
// loads, holding each within its bound: the loaded game takes no more heap than the same game
// with its texts as play wrote them. (The files are as a writer without bounds left them.)
TEST_F(SaveTextBounds, ASaveWithEveryTextAtTwoMegabytesIsRefusedOrLoadsHoldingOnlyTheBounds) {
    add_news();
    const std::string plain = save("000.sav");
    game_clear(game);
    const size_t empty = heap_in_use();
    ASSERT_EQ(game_load_file(game, plain.c_str(), 0), RES_OK);
    const size_t plain_loaded = heap_in_use() - empty;
    game_clear(game);

    for (const auto &kind_and_text : {std::pair{"unbroken", unbroken()}, std::pair{"spaced", spaced()}}) {
        const char *kind = kind_and_text.first;
        const std::string text = "~2 MB~", &long_text = kind_and_text.second;   // text made long_text in the file
        SCOPED_TRACE(kind);
        ASSERT_TRUE(seeded_new_game(game, SEED));
        add_news();
        auto long_cut_texts = [&] {
            for (Player *p : game->players->items)
                if (p && p != game->ui_player) p->name = text;   // the header keeps the UI player's
            for_each_officer([&](Officer *o) { o->name = text; });
            for (Alert *a : game->alerts->items) {
                if (!a) break;
                a->text = text;
                delete a->second_text;
                a->second_text = new std::string(text);
            }
            Sector *first = nullptr;   // one sector's label, and the copies of it
            for_each_object([&](GameObject *obj) { first = first ? first : sector_of(obj); });
            first->label = text;
        };
        long_cut_texts();
        const std::string cut = save("001.sav");
        rewrite_texts(cut, text, long_text);
        // One object of each kind takes them (each kind's texts are read by one reader; a file of
        // hundreds of such texts only takes longer to write).
        bool kinds_done[OBJECT_KIND_COUNT] = {};
        for_each_object([&](GameObject *obj) {
            if (obj->kind < 0 || obj->kind >= OBJECT_KIND_COUNT || kinds_done[obj->kind]) return;
            kinds_done[obj->kind] = true;
            obj->name = text;
            if (Ship *ship = ship_of(obj)) ship->ship_name = ship->design_name = ship->pilot_text = text;
            if (obj->kind == OBJECT_SECTOR) sector_of(obj)->label = text;
            if (Site *site = site_cast(obj)) site->status_text = text;
        });
        const std::string every = save("002.sav");
        rewrite_texts(every, text, long_text);
        game_clear(game);

        {
            LogFileCatcher log(fresh_test_dir("save_text_bounds"), LOG_ERROR);
            const size_t before = heap_in_use();
            EXPECT_EQ(game_load_file(game, every.c_str(), 0), RES_MALFORMED);
            EXPECT_EQ(list_count(game->players), 0) << "a refused load leaves a cleared game";
            EXPECT_LT(heap_in_use(), before + TWO_MB / 2) << "the refused file's texts are not held";
            EXPECT_EQ(log.lines().naming("saved status text of 2000000 bytes past 63, refused"), 1) << log.text();
        }
        const size_t before = heap_in_use();
        ASSERT_EQ(game_load_file(game, cut.c_str(), 0), RES_OK);
        expect_texts_within_bounds();
        for (const Alert *a : game->alerts->items) {
            if (!a || !a->second_text) continue;
            EXPECT_LE(a->second_text->size(), ALERT_TEXT_MAX);
        }
        EXPECT_LT(heap_in_use() - before, plain_loaded + TWO_MB / 2) << "the loaded game holds the bounds only";
        game_clear(game);
    }
}

// A save of an earlier version, whose ship and design names ran past a name's bound (the game wrote
// them whole then): it loads, each cut to the bound and logged once naming the ship.
TEST_F(SaveTextBounds, AStoredSaveWithNamesPastTheBoundLoadsWithThemCut) {
    Ship *ship = ship_of(list_get(&game->ui_player->objects, 0));
    ASSERT_NE(ship, nullptr) << "seed " << SEED;
    const uint64_t id = ship->id;
    const std::string names[2] = {std::string(OBJECT_NAME_MAX_BYTES, 'Q'), std::string(OBJECT_NAME_MAX_BYTES, 'D')};
    ship->ship_name = names[0];
    ship->design_name = names[1];
    const std::string path = save("000.sav");
    std::string bytes{std::istreambuf_iterator<char>(std::ifstream(path, std::ios::binary).rdbuf()), {}};
    int copies = 0;   // the ship, and the snapshots of it that other players keep
    for (const std::string &name : names) {   // as the earlier writer left them: 300 bytes
        const std::string was = std::string{0, 0, 0, char(name.size())} + name;
        for (size_t at; (at = bytes.find(was)) != std::string::npos; ++copies)
            bytes.replace(at, was.size(), std::string{0, 0, 1, 44} + std::string(300, name[0]));
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    game_clear(game);
    LogFileCatcher log(fresh_test_dir("save_text_bounds"), LOG_WARN);
    ASSERT_EQ(game_load_file(game, path.c_str(), 0), RES_OK) << log.text();
    const Ship *loaded = ship_of(game_find_object(game, id));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->ship_name + loaded->design_name, names[0] + names[1]);
    EXPECT_GE(copies, 2);
    EXPECT_EQ(log.lines().naming("bytes past 63, cut"), copies) << log.text();
    EXPECT_EQ(log.lines().naming("Ship #" + std::to_string(id)), copies) << "each cut names the ship";
}

// Every text of a save set past the bound its reader takes: the save holds each at its bound, so the
// load cuts and refuses none (no line says so), and each comes back as its first bytes.
TEST_F(SaveTextBounds, EveryTextSetPastItsBoundIsSavedAtItAndLoadsBackSo) {
    add_news();
    const std::string text(OBJECT_TEXT_MAX_BYTES + 1, 'W');   // past every bound
    Alert *news = list_get(game->alerts, list_count(game->alerts) - 1);
    news->text = text;
    news->second_text = new std::string(text);
    news->scene = alert_scene_create(ALERT_SCENE_HEAD_FLAGS, 0, 0, 0);
    List<SceneLine> *lines = scene_lines_create();
    scene_add_line(lines, text.c_str(), 0, 0);
    SceneItem *box = scene_add_panel_item(news->scene, lines);
    box->path = box->text = box->link = text;
    Encounter *battle = encounter_create();
    battle->id = game_next_id(game);
    battle->has_text = true;
    battle->name = battle->text = battle->objective = battle->shot_singular = battle->shot_plural = text;
    encounter_retain(battle);
    list_append(game->encounters, battle);
    for_each_officer([&](Officer *o) { o->name = text; });
    for_each_object([&](GameObject *obj) {
        if (Ship *ship = ship_of(obj)) ship->pilot_text = text;
        if (Sector *sector = sector_of(obj)) sector->label = text;
        if (Site *site = site_cast(obj)) site->status_text = text;
    });
    const std::string path = save("000.sav");
    game_clear(game);

    LogFileCatcher log(fresh_test_dir("save_text_bounds"), LOG_WARN);
    ASSERT_EQ(game_load_file(game, path.c_str(), 0), RES_OK) << log.text();
    EXPECT_EQ(log.lines().naming(" bytes past "), 0) << log.text();
    const Alert *loaded = list_get(game->alerts, list_count(game->alerts) - 1);
    ASSERT_TRUE(loaded && loaded->scene && list_count(game->encounters) == 1);
    EXPECT_EQ(list_get(list_get(loaded->scene->items, 0)->lines, 0)->text, text.substr(0, SCENE_TEXT_MAX));
    EXPECT_EQ(list_get(game->encounters, 0)->objective, text.substr(0, ENCOUNTER_TEXT_MAX_BYTES));
    Sector *sector = nullptr;
    for_each_object([&](GameObject *obj) { sector = sector ? sector : sector_of(obj); });
    EXPECT_EQ(sector->label, text.substr(0, OBJECT_NAME_MAX_BYTES));
}

}  // namespace
}  // namespace save_text_bounds_test
