// The end of a real seeded game: the title band and its letters, the hold, the slide and the rise;
// the results screen for each way a game ends; the score table's figures and order; and the road
// from the results through "Next" and "Main Menu" back to the title with the records written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../galaxy/galaxy_test_support.h"
#include "../galaxy/turn_flow_fixture.h"
#include "game/game.h"
#include "game/player.h"
#include "game/records.h"
#include "platform/calendar.h"
#include "platform/colour_fade.h"
#include "platform/font.h"
#include "screens/endgame/end_of_game.h"
#include "ui/panel.h"
#include "ui/text_label.h"
#include "ui/ui_draw.h"

namespace {

using title_test::caption_of;
using title_test::texts_of;

EndGameState &state() { return *endgame_state(); }

class EndOfGame : public galaxy_test::GalaxyGame {
protected:
    Player *ui = nullptr, *first = nullptr, *second = nullptr;   // the UI player and two computer players

    void SetUp() override {
        galaxy_test::GalaxyGame::SetUp();
        if (HasFatalFailure()) return;
        ui = game->ui_player;
        // The loop gives the first non-UI competitor to first and every later one to second, so
        // with more than two computer players second ends up as the last of them.
        for (Player *p : endgame_competitors(game))
            if (p != ui) (first ? second : first) = p;
        // Every test needs two computer players besides the UI player, for orders such as {second,
        // ui, first}.
        ASSERT_NE(second, nullptr) << "two computer players";
    }

    void finish(Player *winner, int32_t kind) {
        // A null winner is stored as winner id 0, which the score order treats as nobody having
        // won.
        game->winner_id = winner ? winner->id : 0;
        game->win_kind = kind;
        title_test::TitleDriver::switch_to(APP_MODE_END_OF_GAME);
        ASSERT_EQ(app_mode_current_id(), APP_MODE_END_OF_GAME);
    }
    // This relies on the phases being numbered in the order they run. It stops after 2000 frames
    // (40 s of game time at 20 ms) and reports whether the phase was reached, so a stuck animation
    // fails the assertion instead of hanging.
    bool run_to_phase(int32_t phase, int ms = 20) {
        for (int i = 0; i < 2000 && state().phase < phase; ++i) frame(ms);
        return state().phase >= phase;
    }
    // Straight to the results: the animation's own frames.
    void show_results(Player *winner, int32_t kind) {
        finish(winner, kind);
        ASSERT_TRUE(run_to_phase(ENDGAME_IDLE));
        // The button is looked up only after one more frame past the idle phase, as the animation
        // test also does after reaching it.
        frame();
        ASSERT_NE(button(), nullptr);
    }
    static Control *button() { return find(ENDGAME_BUTTON_ID); }

    // The control list is read up to its first null entry, and removed controls are skipped
    // because they stay in the list until a later update.
    static std::vector<Control *> top_level() {
        std::vector<Control *> out;
        for (Control *c : game_get()->controls->items) {
            if (!c) break;
            if (!(c->flags & CTRL_REMOVED)) out.push_back(c);
        }
        return out;
    }
    // The results' player rows, top to bottom, as their players.
    static std::vector<Player *> result_rows() {
        std::vector<Control *> rows;
        // A results row is a top-level control with id -1 whose user data holds its Player. The
        // rows are put in screen order by their y.
        for (Control *c : top_level())
            if (c->id == -1 && c->user_data) rows.push_back(c);
        std::sort(rows.begin(), rows.end(), [](Control *a, Control *b) { return a->y < b->y; });
        std::vector<Player *> out;
        for (Control *c : rows) out.push_back(static_cast<Player *>(c->user_data));
        return out;
    }
    // The status box beside a player's row.
    static std::string status_of(const Player *p) {
        Control *row = nullptr;
        for (Control *c : top_level())
            if (c->id == -1 && c->user_data == p) row = c;
        if (!row) return "(no row)";
        // The status box is found by position alone: the control at x 178 on the row's own line.
        for (Control *c : top_level())
            if (c != row && c->x == 178 && c->y == row->y) return texts_of(c);
        return "(no box)";
    }
    // Top-level labels: text and position.
    struct Label {
        std::string text;
        int x, y, w;
    };
    static std::vector<Label> labels() {
        std::vector<Label> out;
        // Only text controls count as labels, so panels and images on the same lines never match.
        for (Control *c : top_level())
            if (c->type == CONTROL_TEXT) out.push_back({texts_of(c), c->x, c->y, c->w});
        return out;
    }
    static std::optional<Label> label_named(const std::string &text) {
        for (const Label &l : labels())
            if (l.text == text) return l;
        return std::nullopt;
    }
    // The score table's columns, left to right, by the names of the players over them (a name its
    // column cannot hold is drawn as its beginning and "...").
    static std::vector<std::string> column_names(const std::vector<Player *> &players) {
        std::vector<Label> names;
        // The players' names sit on the line at y 145.
        for (const Label &l : labels())
            if (l.y == 145) names.push_back(l);
        std::sort(names.begin(), names.end(), [](const Label &a, const Label &b) { return a.x < b.x; });
        std::vector<std::string> out;
        // A label matches a player by the full name or, when it ends in "...", by the part before
        // the dots. The result lists players' full names in column order.
        for (const Label &l : names)
            for (const Player *p : players)
                if (p->name == l.text ||
                    (l.text.ends_with("...") && p->name.starts_with(l.text.substr(0, l.text.size() - 3))))
                    out.push_back(p->name);
        return out;
    }
    // The value shown in a row (0 first) under the player's name, on the line of the row's label.
    static std::string value_under(const std::string &name, int row) {
        // These are in the table's top-to-bottom order, so the row argument indexes them from 0 to
        // 7.
        static const char *const rows[] = {"Resources acquired", "Crew trained", "Ships built", "Starbases built",
                                           "Enemy ships destroyed", "Mass of enemy ships destroyed",
                                           "Enemy starbases destroyed", "Total score"};
        const std::optional<Label> n = label_named(name), r = label_named(rows[row]);
        if (!n || !r) return "(no name or row)";
        // A value belongs to a column when its centre is within a pixel of the name's centre. For
        // example, a name at x 200 and 60 wide has its centre at 230, and so does a value at x 220
        // and 20 wide. The value must also lie right of the row label's end, on the label's y.
        const int centre = n->x + n->w / 2;
        for (const Label &l : labels())
            if (l.y == r->y && l.x > r->x + r->w && std::abs(l.x + l.w / 2 - centre) <= 1) return l.text;
        return "(no value)";
    }
    // Zeroing every figure makes a total come only from what the test then sets.
    void zero_figures() {
        for (Player *p : endgame_competitors(game)) {
            p->credits_earned = p->crew_trained = p->ships_built = p->starbases_built = 0;
            p->enemy_ships_destroyed = p->enemy_starbases_destroyed = 0;
            p->enemy_mass_destroyed = 0;
        }
    }
    // A date is created only when the player has none. date_from_minutes then derives the calendar
    // fields from the minute count the test sets.
    void set_defeat(Player *p, uint64_t minutes) {
        if (!p->defeat_date) p->defeat_date = date_create();
        ASSERT_NE(p->defeat_date, nullptr);
        p->defeat_date->minutes = minutes;
        date_from_minutes(p->defeat_date);
    }
};

// ---- The title animation ----

TEST_F(EndOfGame, TheBandOpensWithItsLettersHoldsSlidesLeftAndRisesToTheTop) {
    finish(first, WIN_ONLY_SECTOR_HOLDER);
    // The first frame only sets the band up, three pixels tall around the screen's middle.
    frame(7);   // set-up
    const int mid = ui_screen_height() / 2;
    EXPECT_EQ(state().phase, ENDGAME_OPENING);
    EXPECT_EQ(state().band_top, mid - 1);
    EXPECT_EQ(state().band_bottom, mid + 1);
    EXPECT_EQ(state().band_right, ui_screen_width() - 1);

    // A pixel each way per 7 ms, the remainder carried.
    frame(5);
    EXPECT_EQ(state().band_top, mid - 1) << "5 ms open nothing";
    frame(9);
    EXPECT_EQ(state().band_top, mid - 3);
    EXPECT_EQ(state().band_bottom, mid + 3);
    // This counts the 14 ms already spent opening.
    int opening_ms = 14;
    while (state().phase == ENDGAME_OPENING && opening_ms < 1000) {
        frame(7);
        opening_ms += 7;
    }
    ASSERT_EQ(state().phase, ENDGAME_HOLD);
    // The band stops 56 pixels tall around 384, the midpoint of 356 and 412.
    EXPECT_EQ(state().band_top, 356);
    EXPECT_EQ(state().band_bottom, 412);
    // The opening time matches one pixel per 7 ms over the distance from mid - 1 up to 356, within
    // a frame's 7 ms.
    EXPECT_NEAR(opening_ms, (mid - 1 - 356) * 7, 7);
    const int title_w = font_text_width(ENDGAME_TITLE_FONT, ENDGAME_TITLE);
    ASSERT_GT(title_w, 0);
    EXPECT_EQ(state().title_x, ui_screen_width() / 2 - title_w / 2);
    EXPECT_EQ(state().title_y, 384 - font_line_height(ENDGAME_TITLE_FONT) / 2);
    ASSERT_EQ(state().letter_count, 11);
    // When the hold begins, the first letter's fade has started and the last is still waiting.
    EXPECT_FALSE(colour_fade_is_waiting(state().letter_fades[0]));
    EXPECT_TRUE(colour_fade_is_waiting(state().letter_fades[10])) << "the letters come one by one, 100 ms apart";

    // The letters have all come in about a second later; the hold lasts 2.4 s in all.
    frames(60, 20);
    EXPECT_FALSE(colour_fade_is_waiting(state().letter_fades[10]));
    // After 60 + 59 frames of 20 ms, 2380 ms have passed. The next 20 ms reach 2400 and start the
    // slide.
    frames(59, 20);
    EXPECT_EQ(state().phase, ENDGAME_HOLD) << "2380 ms held";
    frame(20);
    ASSERT_EQ(state().phase, ENDGAME_SLIDE);
    // Each letter has faded fully to red 210 before the slide.
    for (int i = 0; i < state().letter_count; ++i) EXPECT_EQ(state().letter_fades[i]->r, 210) << "letter " << i;

    // The slide: one pixel per 2 ms for the title, two for the band's right edge.
    const int x = state().title_x, right = state().band_right;
    // The title steps at 2 ms. The band's right edge moves twice as far, so the two positions
    // below are both read at the 2 ms mark.
    frame(1);
    EXPECT_EQ(state().title_x, x) << "under 2 ms moves nothing";
    frame(1);
    EXPECT_EQ(state().title_x, x - 1);
    EXPECT_EQ(state().band_right, right - 2);
    ASSERT_TRUE(run_to_phase(ENDGAME_RISE));
    // The slide ends with the title 16 pixels from the left and the band's right edge at 640.
    EXPECT_EQ(state().title_x, 16);
    EXPECT_EQ(state().band_right, 640);

    // The rise: a pixel per ms to the top, the title centred in the band.
    frame(10);
    EXPECT_EQ(state().band_top, 346);
    EXPECT_EQ(state().band_bottom, 402);
    EXPECT_EQ(button(), nullptr) << "no results before the band is up";
    ASSERT_TRUE(run_to_phase(ENDGAME_IDLE));
    EXPECT_EQ(state().band_top, 45);
    EXPECT_EQ(state().band_bottom, 101);
    // The title is centred in the 56-pixel band: its middle is 28 below the top.
    EXPECT_EQ(state().title_y, 45 + 28 - font_line_height(ENDGAME_TITLE_FONT) / 2);
    frame();
    Control *next = button();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(caption_of(next), "Next");
    // The button's bottom-right corner sits 8 pixels inside the screen's.
    EXPECT_EQ(next->x + next->w, ui_screen_width() - 8);
    EXPECT_EQ(next->y + next->h, ui_screen_height() - 8);
    // The sampled pixel lies just inside the band's top-right part, in the band's colour.
    const ui_test::Rgb band = driver.pixel(630, 46);
    EXPECT_EQ(band.r, 0);
    EXPECT_EQ(band.g, 32);
    EXPECT_EQ(band.b, 0);
    driver.save_screen("end_of_game_results_military.png");
}

// ---- The results screen ----

TEST_F(EndOfGame, MilitaryVictoryListsTheDatedLosersEarliestFirstThenTheUndatedThenTheWinner) {
    set_defeat(second, 100000);
    // A date of zero minutes counts as no date, so the UI player falls among the undated losers.
    if (ui->defeat_date) ui->defeat_date->minutes = 0;   // terminated, but never given a date
    show_results(first, WIN_ONLY_SECTOR_HOLDER);
    EXPECT_EQ(result_rows(), (std::vector<Player *>{second, ui, first}));
    EXPECT_EQ(status_of(second), "Terminated " + date_format(second->defeat_date));
    EXPECT_EQ(status_of(ui), "Terminated") << "no date line without a date";
    EXPECT_EQ(status_of(first), "Military Victory");
}

TEST_F(EndOfGame, MilitaryVictoryOrdersTwoDatedLosersByTheirDatesNotThePlayersOrder) {
    set_defeat(ui, 90000);
    set_defeat(first, 50000);
    show_results(second, WIN_ONLY_SECTOR_HOLDER);
    // first was defeated at 50000 minutes, before the UI player at 90000, so it comes first
    // although the UI player comes before it in the players' order.
    EXPECT_EQ(result_rows(), (std::vector<Player *>{first, ui, second}));
}

TEST_F(EndOfGame, DominationListsTheLosersByStarbasesFewestFirstWithTheirCounts) {
    // Losers are ordered by the count of starbase sectors, fewest first, and a count of 1 takes
    // the singular "starbase".
    ui->totals.starbase_sectors = 1;
    first->totals.starbase_sectors = 0;
    second->totals.starbase_sectors = 9;
    show_results(second, WIN_TWO_THIRDS);
    EXPECT_EQ(result_rows(), (std::vector<Player *>{first, ui, second}));
    EXPECT_EQ(status_of(first), "0 starbases");
    EXPECT_EQ(status_of(ui), "1 starbase");
    EXPECT_EQ(status_of(second), "9 starbases Domination Victory");
}

TEST_F(EndOfGame, ConquestShowsTheWinnerAloneBesideTheFinalGalaxy) {
    show_results(first, WIN_SOL_HOLDER);
    EXPECT_EQ(result_rows(), (std::vector<Player *>{first}));
    EXPECT_EQ(status_of(first), "Sol Battle Conquest Victory");
    bool map = false;
    // The final galaxy is recognised only by its exact rectangle.
    for (Control *c : top_level()) map = map || (c->x == 495 && c->y == 196 && c->w == 452 && c->h == 308);
    EXPECT_TRUE(map) << "the final galaxy beside the results";
}

TEST_F(EndOfGame, TheUiPlayersTerminationTakesPrecedenceOverTheWinKind) {
    ui->flags |= PLAYER_FLAG_ELIMINATED;
    show_results(first, WIN_SOL_HOLDER);
    EXPECT_EQ(result_rows(), (std::vector<Player *>{ui}));
    // With the UI player eliminated, the results show only that player, dated by the game's clock.
    EXPECT_EQ(status_of(ui), "Terminated " + date_format(game->clock));
}

// ---- The scores ----

TEST_F(EndOfGame, TheTotalCountsEachFigureAtItsWeightAndKeepsItsSign) {
    // A default-built player has every figure at zero.
    Player p;
    EXPECT_EQ(endgame_total_score(&p), 0);
    p.credits_earned = 999;
    EXPECT_EQ(endgame_total_score(&p), 0) << "999 resources add nothing";
    p.credits_earned = 1000;
    EXPECT_EQ(endgame_total_score(&p), 1);
    p.credits_earned = -1999;
    // Resources count per thousand, truncated toward zero: -1999 / 1000 is -1.
    EXPECT_EQ(endgame_total_score(&p), -1) << "divided toward zero";
    p.credits_earned = 0;
    p.enemy_mass_destroyed = 1999;
    EXPECT_EQ(endgame_total_score(&p), 1);
    p.enemy_mass_destroyed = 0;
    p.crew_trained = 7;
    p.ships_built = 2;
    p.starbases_built = 3;
    p.enemy_ships_destroyed = 4;
    p.enemy_starbases_destroyed = 5;
    // The weights are 1 per crew, 30 per ship built, 500 per starbase built, 100 per enemy ship
    // and 1000 per enemy starbase destroyed.
    EXPECT_EQ(endgame_total_score(&p), 7 + 60 + 1500 + 400 + 5000);
    Player big;
    big.enemy_mass_destroyed = 10'000'000'000'000ull;
    big.credits_earned = -2'000'000'000;
    // 10^13 of mass over 1000 gives 10^10, which overflows 32 bits, and -2·10^9 of resources over
    // 1000 gives -2·10^6.
    EXPECT_EQ(endgame_total_score(&big), 10'000'000'000 - 2'000'000) << "the sum is 64-bit";
}

TEST_F(EndOfGame, TheScoreTableListsTheWinnerFirstThenTheHighestAndPrintsANegativeTotalAsOne) {
    zero_figures();
    // Totals: the UI player 50, first -7000, and second 4 (999 / 1000 is 0, plus 4000 / 1000). The
    // winner's column comes first whatever its total, then the rest by highest total.
    ui->credits_earned = 50'000;            // 50
    first->credits_earned = -7'000'000;     // -7000: last, never a huge number
    second->credits_earned = 999;           // 0, the winner
    second->enemy_mass_destroyed = 4'000;   // 4
    show_results(second, WIN_ONLY_SECTOR_HOLDER);
    click(button());
    frame();
    Control *menu = button();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(caption_of(menu), "Main Menu");
    const std::vector<Player *> players{ui, first, second};
    EXPECT_EQ(column_names(players), (std::vector<std::string>{second->name, ui->name, first->name}));
    // Resources and mass are printed as their raw figures, with "$" before resources. The total is
    // printed as the computed score.
    EXPECT_EQ(value_under(second->name, 0), "$999");
    EXPECT_EQ(value_under(second->name, 5), "4000");
    EXPECT_EQ(value_under(second->name, 7), "4");
    EXPECT_EQ(value_under(ui->name, 7), "50");
    EXPECT_EQ(value_under(first->name, 0), "$-7000000");
    EXPECT_EQ(value_under(first->name, 7), "-7000");
    EXPECT_EQ(first->total_score, -7000);

    const std::optional<Label> top = label_named("Resources acquired");
    ASSERT_TRUE(top);
    // The table's left edge is 256 less 36 per scored player: 148 for three.
    EXPECT_EQ(top->x, 256 - 36 * 3) << "three scored players";
    EXPECT_EQ(top->y, 204);
    // Nine separator bars at the table's left edge, each row label between two of them, all
    // running past the last column.
    std::vector<Control *> bars;
    // Separators are the 3-pixel-high panels that start at the table's left edge.
    for (Control *c : top_level())
        if (c->type == CONTROL_PANEL && c->x == top->x && c->h == 3) bars.push_back(c);
    ASSERT_EQ(bars.size(), 9u);
    std::sort(bars.begin(), bars.end(), [](Control *a, Control *b) { return a->y < b->y; });
    EXPECT_EQ(bars[0]->y, 189);
    const char *const rows[] = {"Resources acquired", "Crew trained", "Ships built", "Starbases built",
                                "Enemy ships destroyed", "Mass of enemy ships destroyed",
                                "Enemy starbases destroyed", "Total score"};
    for (int i = 0; i < 8; ++i) {
        const std::optional<Label> row = label_named(rows[i]);
        ASSERT_TRUE(row) << rows[i];
        EXPECT_GT(row->y, bars[size_t(i)]->y) << rows[i];
        EXPECT_LT(row->y, bars[size_t(i) + 1]->y) << rows[i];
    }
    const std::optional<Label> last_name = label_named(first->name);
    ASSERT_TRUE(last_name);
    // first has the lowest total, so its name is the last column, and every bar must run past it.
    for (Control *bar : bars) EXPECT_GT(bar->x + bar->w, last_name->x + last_name->w);
    // The games-finished and wins counters are already set by the time the scores are shown.
    EXPECT_EQ(ui->game_counters[COUNTER_GAMES_FINISHED], 1);
    EXPECT_EQ(ui->game_counters[COUNTER_WINS], 0);
    EXPECT_EQ(second->game_counters[COUNTER_WINS], 1);
    driver.save_screen("end_of_game_scores.png");
}

TEST_F(EndOfGame, EqualTotalsKeepThePlayersOrderWhenNobodyWon) {
    zero_figures();
    // With no winner, the order depends only on the totals.
    game->winner_id = 0;
    std::vector<Player *> order;
    for (Player *p : endgame_competitors(game)) p->total_score = 5;
    order = endgame_score_order(game);
    // With equal totals the order is stable and matches the competitors' own order.
    EXPECT_EQ(order, endgame_competitors(game));
    second->total_score = 6;
    order = endgame_score_order(game);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], second);
}

// ---- The road back to the title ----

TEST_F(EndOfGame, MainMenuWritesTheRecordsAndReturnsToTheTitle) {
    PlayerRecord *ui_record = records_find(game, ui->record_id);
    PlayerRecord *winner_record = records_find(game, first->record_id);
    ASSERT_NE(ui_record, nullptr);
    ASSERT_NE(winner_record, nullptr);
    const uint64_t ui_games = ui_record->stats[RECORD_STAT_GAMES_FINISHED];
    const uint64_t ui_wins = ui_record->stats[RECORD_STAT_WINS];
    const uint64_t winner_wins = winner_record->stats[RECORD_STAT_WINS];
    const std::string file = saves->file(RECORDS_FILE_NAME);
    // When no records file exists yet, the file is compared against empty contents.
    const std::vector<uint8_t> before = std::filesystem::exists(file) ? read_whole(file) : std::vector<uint8_t>();

    show_results(first, WIN_ONLY_SECTOR_HOLDER);
    // Key 13 activates the screen's one button.
    press(13);   // Enter: "Next"
    frame();
    ASSERT_NE(button(), nullptr);
    ASSERT_EQ(caption_of(button()), "Main Menu");
    press(13);
    EXPECT_EQ(app_mode_current_id(), APP_MODE_TITLE);
    EXPECT_EQ(ui_record->stats[RECORD_STAT_GAMES_FINISHED], ui_games + 1);
    EXPECT_EQ(ui_record->stats[RECORD_STAT_WINS], ui_wins);
    EXPECT_EQ(winner_record->stats[RECORD_STAT_WINS], winner_wins + 1);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_NE(read_whole(file), before) << "the new counters are on disk";
    // The letters are freed when the end-of-game mode is left.
    EXPECT_EQ(state().letter_count, 0) << "leaving frees the letters";
}

// Five scored players: the table starts further left to make room.
class EndOfGameFivePlayers : public EndOfGame {
protected:
    // This is set in the constructor so the game that SetUp builds has four computer players, five
    // competitors with the UI player.
    EndOfGameFivePlayers() { computer_players = 4; }
};

TEST_F(EndOfGameFivePlayers, TheTableOfFivePlayersStartsAt76WithAColumnEach) {
    const std::vector<Player *> players = endgame_competitors(game);
    ASSERT_EQ(players.size(), 5u);
    show_results(first, WIN_ONLY_SECTOR_HOLDER);
    click(button());
    frame();
    const std::optional<Label> top = label_named("Resources acquired");
    ASSERT_TRUE(top);
    // The five-player table starts at 256 - 36 × 5 = 76.
    EXPECT_EQ(top->x, 76);
    EXPECT_EQ(column_names(players).size(), 5u);
    EXPECT_EQ(column_names(players).front(), first->name) << "the winner's column first";
    // Each control, the fifth column included, lies wholly on the screen.
    for (Control *c : top_level()) EXPECT_EQ(ui_test::outside_screen(c), std::vector<std::string>{}) << "the fifth too";
}

// Names as long as a name may be (63 bytes of the widest letter) end before the status boxes.
// Review picture: end_of_game_long_names.png.
TEST_F(EndOfGameFivePlayers, ResultsRowsOfLongNamesEndBeforeTheStatusBoxes) {
    // Each player gets a name of the maximum byte length made of a wide letter.
    for (Player *p : endgame_competitors(game)) player_set_name(p, std::string(PLAYER_NAME_MAX_BYTES, 'W').c_str());
    show_results(first, WIN_TWO_THIRDS);
    ASSERT_EQ(result_rows().size(), 5u);
    // Row controls (id -1) must end left of x 178, where the status boxes begin.
    for (Control *c : top_level()) EXPECT_TRUE(c->id != -1 || c->x + c->w < 178) << "a row runs into its status box";
    driver.save_screen("end_of_game_long_names.png");
}

// The whole road from a galaxy day that finds a winner to the title.
class EndOfGameRoad : public galaxy_test::TurnFlowGame {};

TEST_F(EndOfGameRoad, AWinnerAtTheEndOfTheDayLeadsThroughResultsAndScoresBackToTheTitle) {
    Player *ui = game->ui_player;
    PlayerRecord *record = records_find(game, ui->record_id);
    ASSERT_NE(record, nullptr);
    const uint64_t games = record->stats[RECORD_STAT_GAMES_FINISHED];
    // With one conquerable sector, the day's end finds a winner.
    game->conquerable_sectors = 1;   // whoever holds one sector has won
    next_turn();
    ASSERT_TRUE(run_until([] { return app_mode_current_id() == APP_MODE_END_OF_GAME; }));
    ASSERT_TRUE(run_until([] { return game_find_control(game_get(), ENDGAME_BUTTON_ID) != nullptr; }))
        << "the results within the animation's few seconds";
    EXPECT_EQ(caption_of(find(ENDGAME_BUTTON_ID)), "Next");
    press(13);
    frame();
    ASSERT_NE(find(ENDGAME_BUTTON_ID), nullptr);
    EXPECT_EQ(caption_of(find(ENDGAME_BUTTON_ID)), "Main Menu");
    EXPECT_EQ(ui->game_counters[COUNTER_GAMES_FINISHED], 1);
    // A click is used here, where the earlier screen used Enter, so both ways of pressing the
    // button are covered.
    click(find(ENDGAME_BUTTON_ID));
    frame();
    EXPECT_EQ(app_mode_current_id(), APP_MODE_TITLE);
    EXPECT_EQ(record->stats[RECORD_STAT_GAMES_FINISHED], games + 1);
    EXPECT_TRUE(std::filesystem::exists(saves->file(RECORDS_FILE_NAME)));
}

}  // namespace
