// The title mode over the generated store: the boot log of the first entry and the direct paint of
// later ones, the tile reveal and its delays, the load countdown that stops everything else, the
// help key and the first run, About during and after the boot countdown, the About page with its
// link dialog, and the galaxy load thread into the galaxy mode or back to the title.
#include "screens/title/title_test_support.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "game/headless_fixture.h"
#include "platform/colour_fade.h"
#include "platform/version.h"
#include "platform/worker.h"
#include "screens/title/new_game.h"
#include "screens/title/title_pages.h"
#include "support/fixture_store.h"

namespace {

using title_test::TitleDriver;
using title_test::game;
using title_test::flags;
using title_test::visible;

// Points no title control covers (the logo page lies across y 88 to 200).
constexpr int SAMPLE_POINTS[][2] = {{900, 40}, {120, 260}, {1000, 700}, {700, 280}};

// Fixture for the title mode: a save folder and a loaded generated world, the UI set up on top of
// them, and a started title driver, with TearDown undoing these in reverse.
class TitleMode : public ui_test::UiTest {
protected:
    // Held by pointer so TearDown can remove the save folder last, after the world and the UI are
    // gone.
    std::unique_ptr<TestSaveFolder> saves;
    GeneratedWorld world;
    TitleDriver title;

    void SetUp() override {
        saves = std::make_unique<TestSaveFolder>("title_mode");
        ASSERT_TRUE(world.load({}, {}));
        UiTest::SetUp();
        ASSERT_TRUE(title.start());
        title_test::give_title_pictures();
        // screen_shows compares against these pictures, so a store with fewer than two title
        // images fails here rather than in each test.
        ASSERT_GE(game()->title_image_count, 2);
        // Each test starts as the first entry of a run, with no first-run help and no music
        // restart; tests that need a flag set it again before entering.
        game()->flags &= ~(GAME_FLAG_BOOT_LOG_SHOWN | GAME_FLAG_FIRST_RUN | GAME_FLAG_MUSIC_RESTART);
    }
    // Reverse of SetUp: the title stops before the UI goes, then the world is unloaded, then the
    // save folder is dropped.
    void TearDown() override {
        title.stop();
        UiTest::TearDown();
        world.unload();
        saves.reset();
    }

    static TitleState *state() { return title_state(); }
    static Control *menu() { return TitleDriver::find(TITLE_ID_MENU); }
    // Leaving for the galaxy mode and coming back keeps the flags set by the first entry, such as
    // GAME_FLAG_BOOT_LOG_SHOWN, so the title takes its later-entry path.
    static void enter_again() {   // via the galaxy mode: a later entry of the same run
        TitleDriver::switch_to(APP_MODE_GALAXY);
        TitleDriver::enter();
    }
    ::testing::AssertionResult screen_shows(int slot) {
        // Fails with the first sample point whose pixel differs from the slot's picture; the
        // points lie where no control is drawn, so only the background can show there.
        const title_test::Backdrop bg(slot);
        if (!bg.ok()) return ::testing::AssertionFailure() << "no picture of slot " << slot;
        for (const auto &p : SAMPLE_POINTS)
            if (!(title.pixel(p[0], p[1]) == bg.at(p[0], p[1])))
                return ::testing::AssertionFailure() << "at " << p[0] << ", " << p[1] << " not slot " << slot;
        return ::testing::AssertionSuccess();
    }
    // Frames until the reveal reaches the phase, noting each phase it passes.
    bool run_to_phase(int phase, std::vector<int> *seen = nullptr) {
        // A phase is recorded only when it differs from the last one recorded, so seen ends as the
        // run of distinct phases, starting with the phase current at the first frame.
        return title.run_until([&] {
            if (seen && (seen->empty() || seen->back() != state()->phase)) seen->push_back(state()->phase);
            return state()->phase == phase;
        });
    }
};

TEST_F(TitleMode, TheFirstEntryTypesTheBootLogAndALaterEntryPaintsTheTitleAtOnce) {
    TitleDriver::enter();
    EXPECT_TRUE(game()->flags & GAME_FLAG_BOOT_LOG_SHOWN);
    // No frame has run yet, so the whole boot countdown is still left.
    EXPECT_EQ(state()->boot_countdown, TITLE_BOOT_MS);
    Control *log = TitleDriver::find(TITLE_ID_BOOT_LOG);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(title_test::texts_of(log),
              "POWER ONLINE DISPLAY ACTIVATED CHECKING MEMORY... EXECUTING DIAGNOSTICS... INITIALIZING SYSTEM... "
              "VISUAL SENSORS ONLINE NAV SYNC COMPLETE LOCATING HYPERSPACE BEACON... ESTABLISHING COMMAND UPLINK... "
              "SYSTEM READY");
    // The log's bottom edge sits 30 pixels above the screen's bottom and 10 pixels in from the
    // left.
    EXPECT_EQ(std::make_pair(log->x, log->y + log->h), std::make_pair(10, GFX_HEIGHT - 30));
    ASSERT_NE(menu(), nullptr);
    // The menu is centred across the screen at the fixed menu height.
    EXPECT_EQ(std::make_pair(menu()->x, menu()->y), std::make_pair((GFX_WIDTH - menu()->w) / 2, TITLE_MENU_Y));
    // One frame is needed before the boot background is on screen.
    title.frame();
    EXPECT_TRUE(screen_shows(TITLE_BG_BOOT));

    enter_again();
    EXPECT_EQ(TitleDriver::find(TITLE_ID_BOOT_LOG), nullptr) << "the boot log shows once a run";
    // A later entry skips the countdown and the tile reveal, so the phase is already idle.
    EXPECT_EQ(state()->phase, TITLE_PHASE_IDLE);
    EXPECT_NE(menu(), nullptr);
    title.frames(100);
    EXPECT_TRUE(screen_shows(TITLE_BG_TITLE)) << "painted at once";
    EXPECT_EQ(state()->phase, TITLE_PHASE_IDLE);
    EXPECT_EQ(list_count(state()->tiles), 0) << "no tile grid";
}

TEST_F(TitleMode, TheRevealStartsWhenTheBootCountdownEndsWithOneBagOfRowDelaysPerTwelveTiles) {
    TitleDriver::enter();
    // Frames are 20 ms each, so this stops one frame short of the end of the boot countdown; the
    // next frame must start the reveal.
    title.frames(TITLE_BOOT_MS / 20 - 1);
    EXPECT_EQ(list_count(state()->tiles), 0);
    title.frame();
    ASSERT_EQ(state()->phase, TITLE_PHASE_TILES);

    // 16 x 12 tiles, row by row; the bag holds 0, 30, ... 330 ms, one value per row of the screen.
    const int columns = GFX_WIDTH / TITLE_TILE_SIZE, rows = GFX_HEIGHT / TITLE_TILE_SIZE;
    // With 64-pixel tiles this is 16 columns by 12 rows, 192 tiles.
    ASSERT_EQ(list_count(state()->tiles), columns * rows);
    std::vector<int32_t> bag, delays;
    // One delay per row index: with 12 rows this is 0, 30, ... 330 ms, as the comment above says.
    for (int r = 0; r < rows; ++r) bag.push_back(TITLE_TILE_ROW_DELAY * r);
    for (int i = 0; i < columns * rows; ++i) {
        const TitleTile *tile = state()->tiles->items[size_t(i)];
        // Tiles are laid out row by row: for example, tile 17 with 16 columns is at column 1, row
        // 1, that is (64, 64).
        EXPECT_EQ(std::make_pair(tile->x, tile->y), std::make_pair(64 * (i % columns), 64 * (i / columns)));
        delays.push_back(tile->delay);
    }
    // Each run of 12 consecutive tiles must hold every row delay exactly once; 192 tiles make 16
    // whole runs, so no run is partial.
    for (size_t run = 0; run < delays.size(); run += bag.size()) {
        std::vector<int32_t> dealt(delays.begin() + long(run), delays.begin() + long(run + bag.size()));
        std::sort(dealt.begin(), dealt.end());
        EXPECT_EQ(dealt, bag) << "tiles " << run << " on";
    }
    // The first run must not come out in ascending order, which shows the delays were shuffled
    // within the bag.
    EXPECT_NE(std::vector<int32_t>(delays.begin(), delays.begin() + 12), bag) << "dealt in a random order";

    std::vector<int> phases;
    ASSERT_TRUE(run_to_phase(TITLE_PHASE_REVEALED, &phases));
    // The reveal passes through exactly these three phases, with none skipped or repeated.
    EXPECT_EQ(phases, std::vector<int>({TITLE_PHASE_TILES, TITLE_PHASE_FADING, TITLE_PHASE_REVEALED}));
    for (const TitleTile *tile : state()->tiles->items) {
        EXPECT_TRUE(tile->started && tile->drawn);
        // Every tile has been started and drawn, and it ends at the same dark blue.
        EXPECT_EQ(ui_test::Rgb({tile->colour->r, tile->colour->g, tile->colour->b}), ui_test::Rgb({0, 0, 36}));
    }
    title.frames(50);
    EXPECT_TRUE(screen_shows(TITLE_BG_TITLE));
    // A title reveal stays in the revealed phase; only an About request moves it on.
    EXPECT_EQ(state()->phase, TITLE_PHASE_REVEALED) << "waits for About";
    title.save_screen("title_revealed.png");
}

TEST_F(TitleMode, WhileALoadCountdownRunsNothingElseRunsAndAFailedLoadSaysSoInTheMenu) {
    // Captures the log from the save folder at debug level, so the load failure line can be
    // checked.
    LogFileCatcher log(saves->root(), LOG_DEBUG);
    TitleDriver::enter();
    title.frames(10);
    // Ten frames into the boot countdown; the value is kept to show the countdown freezes while
    // the load countdown runs.
    const int32_t boot_left = state()->boot_countdown;
    title_on_load_requested(menu());
    // Pressed during the load countdown, so the help key must be ignored.
    title.press(TITLE_HELP_KEY);
    title.frames(46);   // 960 ms of the countdown
    EXPECT_EQ(state()->boot_countdown, boot_left) << "the boot countdown stands still";
    EXPECT_EQ(TitleDriver::find(CONTROL_ID_HELP), nullptr) << "'/' is not read";

    // Two more frames end the load countdown; no game was prepared for loading, so the load fails.
    title.frames(2);   // the countdown ends; nothing is pending, so the load fails
    Control *message = panel_find_child(menu(), GAME_MENU_SUBPANEL_ID);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(title_test::texts_of(message), TITLE_ERROR_LOADING);
    // While the message shows, the button column is hidden.
    EXPECT_FALSE(visible(panel_find_child(menu(), GAME_MENU_COLUMN_ID)));
    // The failure is logged with the result code of the load.
    EXPECT_NE(log.text().find("Failed to load the chosen game (-64)"), std::string::npos) << log.text();
    title.frame();
    // Once the failed load has been reported, the boot countdown runs again.
    EXPECT_LT(state()->boot_countdown, boot_left) << "the title goes on";

    title.click(panel_find_child(message, GAME_MENU_MESSAGE_OK_ID));
    EXPECT_EQ(panel_find_child(menu(), GAME_MENU_SUBPANEL_ID), nullptr) << "OK gives the menu back";
    // Dismissing the message restores the full column of six buttons.
    EXPECT_EQ(title_test::column_buttons(menu()).size(), 6u);
}

// Player records that start-up could not read were kept aside: the first title says so once, in
// the menu, and its OK gives the menu back; a later entry says nothing more.
TEST_F(TitleMode, RecordsKeptAsideAreToldOnceInTheMenu) {
    // Setting this before the entry makes the first title frame report the records that were kept
    // aside.
    game()->records_kept_as = "records.dat.bad";
    TitleDriver::enter();
    Control *message = panel_find_child(menu(), GAME_MENU_SUBPANEL_ID);
    ASSERT_NE(message, nullptr) << "the menu speaks at once";
    EXPECT_EQ(title_test::texts_of(message), "Player records could not be read - kept as \"records.dat.bad\"");
    // Cleared once told, which is why a later entry shows no message.
    EXPECT_EQ(game()->records_kept_as, "") << "told";
    ASSERT_TRUE(run_to_phase(TITLE_PHASE_REVEALED));
    title.frames(20);
    Control *label = panel_find_child(message, GAME_MENU_MESSAGE_ID);
    ASSERT_NE(label, nullptr);
    // Screen positions are compared because the label sits inside nested panels and its own x and
    // y are relative to its parent.
    int lx = 0, ly = 0, mx = 0, my = 0;
    control_get_screen_position(label, &lx, &ly);
    control_get_screen_position(menu(), &mx, &my);
    EXPECT_GE(lx, mx);
    EXPECT_LE(lx + label->w, mx + menu()->w) << "the words fit inside the menu";
    EXPECT_GE(mx, 0);
    EXPECT_LE(mx + menu()->w, GFX_WIDTH);
    title.save_screen("title/records_kept_aside.png");

    title.click(panel_find_child(message, GAME_MENU_MESSAGE_OK_ID));
    EXPECT_EQ(panel_find_child(menu(), GAME_MENU_SUBPANEL_ID), nullptr) << "OK gives the menu back";
    EXPECT_EQ(title_test::column_buttons(menu()).size(), 6u);
    enter_again();
    EXPECT_EQ(panel_find_child(menu(), GAME_MENU_SUBPANEL_ID), nullptr) << "once only";
}

// The menu's messages answer the keyboard as its other notices do: Enter and Escape are its OK.
TEST_F(TitleMode, EnterOrEscapeAnswerTheMenusMessagesAsTheirOkDoes) {
    // 13 is the Enter key code; Escape uses its named constant.
    const struct {
        int key;
        const char *name;
    } keys[] = {{13, "Enter"}, {INPUT_KEY_ESCAPE, "Escape"}};
    for (const auto &k : keys) {
        SCOPED_TRACE(k.name);
        // Set again on each pass because telling the message clears it.
        game()->records_kept_as = "records.dat.bad";
        enter_again();
        Control *message = panel_find_child(menu(), GAME_MENU_SUBPANEL_ID);
        ASSERT_NE(message, nullptr);
        ASSERT_EQ(title_test::texts_of(message), "Player records could not be read - kept as \"records.dat.bad\"");
        // The message is given time to appear before the key is pressed.
        title.frames(30);   // the menu has flashed in
        title.press(k.key);
        EXPECT_EQ(panel_find_child(menu(), GAME_MENU_SUBPANEL_ID), nullptr) << "the menu is back";
        EXPECT_EQ(title_test::column_buttons(menu()).size(), 6u);
        // Dismissing the message must leave no load pending in the menu.
        EXPECT_FALSE(game_menu_holds_load(menu()));

        // No game was prepared, so this request fails and the menu shows the loading error, which
        // the same key must dismiss.
        title_on_load_requested(menu());   // nothing is pending: "Error loading game"
        title.frames(60);
        message = panel_find_child(menu(), GAME_MENU_SUBPANEL_ID);
        ASSERT_NE(message, nullptr);
        ASSERT_EQ(title_test::texts_of(message), TITLE_ERROR_LOADING);
        title.press(k.key);
        EXPECT_EQ(panel_find_child(menu(), GAME_MENU_SUBPANEL_ID), nullptr) << "the menu is back";
        EXPECT_EQ(title_test::column_buttons(menu()).size(), 6u);
    }
}

TEST_F(TitleMode, SlashOpensHelpOnlyWhileTheMenuShowsAndTheMenuWaitsForHelpToClose) {
    TitleDriver::enter();
    title.press(TITLE_HELP_KEY);
    Control *help = TitleDriver::find(CONTROL_ID_HELP);
    ASSERT_NE(help, nullptr);
    title.frames(20);
    // The menu stays disabled as long as the help control exists.
    EXPECT_TRUE(menu()->flags & CTRL_DISABLED) << "disabled while help shows";
    // Removing the help control directly stands for closing it; two frames later the menu is
    // enabled again.
    control_remove(help);
    title.frames(2);
    EXPECT_FALSE(menu()->flags & CTRL_DISABLED);

    // After leaving for a new game, the help key is no longer read.
    title_on_new_game(menu());   // leaving for a game
    title.press(TITLE_HELP_KEY);
    EXPECT_EQ(TitleDriver::find(CONTROL_ID_HELP), nullptr);

    enter_again();
    // Once About has removed the menu, the help key opens nothing.
    title.click(title_test::button_named(menu(), "About"));   // About takes the menu away
    title.press(TITLE_HELP_KEY);
    EXPECT_EQ(TitleDriver::find(CONTROL_ID_HELP), nullptr);
}

TEST_F(TitleMode, TheFirstRunOpensHelpAndWritesThePreferencesOnce) {
    // A first run with a non-zero help topic: one frame writes the preferences, resets the topic
    // to 0 and opens help.
    game()->flags |= GAME_FLAG_FIRST_RUN;
    game()->help_topic = 5;
    TitleDriver::enter();
    title.frame();
    const std::string prefs = saves->file("prefs.dat");
    EXPECT_TRUE(std::filesystem::exists(prefs));
    EXPECT_EQ(game()->help_topic, 0);
    Control *help = TitleDriver::find(CONTROL_ID_HELP);
    ASSERT_NE(help, nullptr);
    // The file is deleted and 50 frames are run; its absence afterwards shows the preferences are
    // not written again.
    std::filesystem::remove(prefs);
    title.frames(50);
    EXPECT_FALSE(std::filesystem::exists(prefs)) << "written once";
    // 'a' is About's hotkey; with help open the menu is disabled, so the key must not take the
    // menu away.
    title.press('a');
    ASSERT_NE(menu(), nullptr) << "About's hotkey does nothing while the menu waits";
    EXPECT_TRUE(menu()->flags & CTRL_DISABLED);
    control_remove(help);
    title.frames(2);
    EXPECT_FALSE(menu()->flags & CTRL_DISABLED);
    EXPECT_EQ(TitleDriver::find(CONTROL_ID_HELP), nullptr) << "opened once";
}

TEST_F(TitleMode, AboutDuringTheBootCountdownOnlyShortensItAndLaterRestartsTheWholeReveal) {
    TitleDriver::enter();
    // 50 frames into the boot countdown, the boot log is still showing when About is clicked.
    title.frames(50);
    title.click(title_test::button_named(menu(), "About"));
    // About cuts what is left of the boot countdown down to the shortcut length and aims the
    // reveal at the About background.
    EXPECT_EQ(state()->boot_countdown, TITLE_ABOUT_SHORTCUT_MS);
    EXPECT_EQ(state()->phase, TITLE_PHASE_COUNTDOWN);
    EXPECT_EQ(state()->target_background, TITLE_BG_ABOUT);
    EXPECT_EQ(menu(), nullptr) << "the menu fades out";
    EXPECT_EQ(TitleDriver::find(TITLE_ID_BOOT_LOG), nullptr) << "so does the boot log";
    // At 20 ms a frame the countdown ends on the 30th frame after the click, that is 600 ms.
    title.frames(29);
    EXPECT_EQ(state()->phase, TITLE_PHASE_COUNTDOWN);
    title.frame();
    EXPECT_EQ(state()->phase, TITLE_PHASE_TILES) << "600 ms after About";
    // A reveal of the About background ends in the idle phase, unlike the title reveal, which
    // stays revealed.
    ASSERT_TRUE(run_to_phase(TITLE_PHASE_IDLE));
    EXPECT_NE(TitleDriver::find(TITLE_ID_ABOUT_OK), nullptr) << "the About page";
    title.frame();
    EXPECT_TRUE(screen_shows(TITLE_BG_ABOUT));

    // A later entry is already revealed, so About has to run the whole sequence from the countdown
    // on.
    enter_again();   // revealed at once: About runs a whole reveal of its background
    title.frame();
    title.click(title_test::button_named(menu(), "About"));
    std::vector<int> phases;
    ASSERT_TRUE(run_to_phase(TITLE_PHASE_IDLE, &phases));
    EXPECT_EQ(phases, std::vector<int>({TITLE_PHASE_REVEALED, TITLE_PHASE_COUNTDOWN, TITLE_PHASE_TILES,
                                        TITLE_PHASE_FADING, TITLE_PHASE_REVEALED, TITLE_PHASE_IDLE}));
    title.frame();
    EXPECT_TRUE(screen_shows(TITLE_BG_ABOUT));
}

// ---- The logo and About pages ----

std::vector<std::string> g_opened;
// Link opener that only records each address in g_opened and reports success, so the test can see
// which links were opened.
Result record_open(const char *address) {
    g_opened.push_back(address);
    return RES_OK;
}

TEST_F(TitleMode, AboutShowsItsPageItsLinksAskFirstAndOkBringsTheTitleBack) {
    g_opened.clear();
    // Its destructor puts back the null opener even when an ASSERT ends the test early.
    struct OpenerBack {
        ~OpenerBack() { title_set_link_opener(nullptr); }
    } opener_back;
    title_set_link_opener(record_open);
    // With the boot log marked as shown, the entry goes straight to the logo page.
    game()->flags |= GAME_FLAG_BOOT_LOG_SHOWN;
    TitleDriver::enter();
    ASSERT_TRUE(title.run_until([] { return TitleDriver::find(TITLE_ID_LOGO) != nullptr; }));
    const Control *logo = TitleDriver::find(TITLE_ID_LOGO);
    // On the logo page the logo is centred at y 88.
    EXPECT_EQ(std::make_pair(logo->x, logo->y), std::make_pair(GFX_WIDTH / 2 - logo->w / 2, 88));
    EXPECT_EQ(list_count(&panel_of(logo)->children), 2);
    // The logo panel holds two pictures and three effects.
    EXPECT_EQ(list_count(&panel_of(logo)->effects), 3) << "two glows on the first picture, one on the second";

    title.click(title_test::button_named(menu(), "About"));
    ASSERT_TRUE(run_to_phase(TITLE_PHASE_IDLE));
    title.frame();
    logo = TitleDriver::find(TITLE_ID_LOGO);
    ASSERT_NE(logo, nullptr);
    // On the About page the logo moves up to the corner position (37, 18).
    EXPECT_EQ(std::make_pair(logo->x, logo->y), std::make_pair(37, 18));
    EXPECT_EQ(title_test::texts_of(TitleDriver::find(TITLE_ID_VERSION)), std::string("v5. ") + ASTROVANE_BUILD_DATE) << "the date --version prints";
    EXPECT_EQ(title_test::texts_of(TitleDriver::find(TITLE_ID_CREDITS)).find("Turn based strategy by"), 0u);

    Control *more = TitleDriver::find(TITLE_ID_MORE_INFO), *contribute = TitleDriver::find(TITLE_ID_CONTRIBUTE);
    // The links appear over a few frames; the test waits until More Info is visible before reading
    // it.
    ASSERT_TRUE(title.run_until([&] { return visible(more); }));
    EXPECT_EQ(title_test::texts_of(more), std::string("More Info ") + TITLE_ADDRESS_MORE);
    for (Control *link : {more, contribute}) {
        const Control *address = panel_find_child(link, TITLE_ID_LINK_TEXT), *line = panel_find_child(link, TITLE_ID_LINK_LINE);
        ASSERT_TRUE(address && line);
        // The underline's top row is the address text's bottom row, so it sits under the letters.
        EXPECT_EQ(line->y, address->y + address->h - 1) << "the underline runs under the letters, not through them";
    }
    // Clicking a link opens the confirmation dialog and disables both links until it is answered.
    title.click(contribute);
    EXPECT_TRUE((more->flags & CTRL_DISABLED) && (contribute->flags & CTRL_DISABLED));
    // Answering no closes the dialog without opening anything.
    title.press('n');
    EXPECT_EQ(TitleDriver::find(TITLE_ID_LINK_DIALOG), nullptr);
    title.click(more);
    title.press('y');
    // Only the link answered with yes reached the opener.
    EXPECT_EQ(g_opened, std::vector<std::string>({TITLE_ADDRESS_MORE})) << "only the answered yes opens";
    EXPECT_FALSE(contribute->flags & CTRL_DISABLED);

    // The test waits until the version text is visible so the screenshot shows the whole page.
    ASSERT_TRUE(title.run_until([] { return visible(TitleDriver::find(TITLE_ID_VERSION)); }));
    title.frames(20);
    title.save_screen("title_about.png");
    // Enter acts as About's OK: the About controls go at once and the logo returns to its
    // logo-page place.
    title.press(13);   // Enter
    for (int id : {TITLE_ID_ABOUT_OK, TITLE_ID_CREDITS, TITLE_ID_VERSION, TITLE_ID_MORE_INFO})
        EXPECT_EQ(TitleDriver::find(id), nullptr) << id;
    ASSERT_NE(TitleDriver::find(TITLE_ID_LOGO), nullptr) << "the logo page at once";
    EXPECT_EQ(TitleDriver::find(TITLE_ID_LOGO)->y, 88);
    Control *back = menu();
    // At 20 ms a frame, the menu must still be hidden a few frames short of 3500 ms and visible
    // two frames later.
    title.frames(3500 / 20 - 3);
    EXPECT_FALSE(visible(back));
    title.frames(2);
    EXPECT_TRUE(visible(back)) << "the menu is back after 3500 ms";
    // Returning from About runs a full reveal of the title background, which stays revealed.
    EXPECT_EQ(state()->phase, TITLE_PHASE_REVEALED) << "a whole reveal of the title background ran";
}

// ---- The galaxy load thread ----

class TitleGalaxyLoad : public ModelGame {
protected:
    TitleDriver title;
    std::unique_ptr<LogFileCatcher> log;
    // Record id of the first record of kind 0; 0 means none was found.
    uint64_t human = 0;
    // Ids of all records whose kind is not 0.
    std::vector<uint64_t> computers;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ModelGame::SetUp());
        ASSERT_TRUE(title.start());
        title_test::give_title_pictures();
        // The driver's draw setting is off; no test in this fixture compares pixels.
        title.draw = false;
        log = std::make_unique<LogFileCatcher>(saves->root(), LOG_DEBUG2);
        // Records are scanned up to the first null entry.
        for (PlayerRecord *r : game->player_records->items) {
            if (!r) break;
            if (r->kind == 0 && !human) human = r->id;
            if (r->kind != 0) computers.push_back(r->id);
        }
        ASSERT_NE(human, 0u);
        // Tests fill up to three slots with one human and two computer records.
        ASSERT_GE(computers.size(), 2u);
        game->flags |= GAME_FLAG_BOOT_LOG_SHOWN;
        // A fixed seed makes the generated game the same on every run.
        random_seed(31);
    }
    void TearDown() override {
        title.stop();
        log.reset();
        ModelGame::TearDown();
    }
    static int step() { return title_state()->leave_step; }
    // The galaxy load thread runs at the machine's speed (a sanitizer makes it many times slower),
    // so while it works the test waits for its completion bits instead of spending frames on it.
    static void wait_for_the_load_thread() {
        // Waits only while the loading step has LEAVING set and START_GALAXY clear; in any other
        // state it returns at once.
        const uint32_t working = TITLE_LEAVING | TITLE_START_GALAXY;
        if (step() != TITLE_LEAVE_LOADING || (flags() & working) != TITLE_LEAVING) return;
        (void)wait_for([] { return (flags() & (TITLE_GALAXY_LOADED | TITLE_GALAXY_FAILED)) != 0; });
    }

    // Fills the slots with the given ids and zero after them, gives slot s a red of 40·s (slot 3
    // gets 120) and a blue of 200, then opens New game and calls what its Start button calls.
    void start_with(std::vector<uint64_t> ids) {
        for (int s = 0; s < GAME_SLOT_COUNT; ++s) {
            game->slot_record_ids[s] = s < int(ids.size()) ? ids[size_t(s)] : 0;
            game->slot_red[s] = uint8_t(40 * s);
            game->slot_blue[s] = 200;
        }
        Control *menu = TitleDriver::find(TITLE_ID_MENU);
        title.click(title_test::button_named(menu, "New game"));
        Control *setup = panel_find_child(menu, GAME_MENU_SUBPANEL_ID);
        NewGameState *screen = new_game_state(setup);
        // Without a Start callback there is nothing to call, so the test stops here.
        ASSERT_TRUE(screen && screen->slot[NEW_GAME_SLOT_START]);
        screen->slot[NEW_GAME_SLOT_START](setup);   // what Start calls
    }
};

TEST_F(TitleGalaxyLoad, StartLeavesThroughTheLoadingTransitionIntoTheGalaxyMode) {
    TitleDriver::enter();
    ASSERT_NO_FATAL_FAILURE(start_with({computers[0], human, computers[1]}));
    EXPECT_EQ(TitleDriver::find(TITLE_ID_MENU), nullptr) << "the menu goes";
    // Starts with the step current after Start; later steps are recorded only while the title mode
    // is current and the step has changed.
    std::vector<int> steps = {step()};
    ASSERT_TRUE(title.run_until([&] {
        if (app_mode_current_id() == APP_MODE_TITLE && step() != steps.back()) steps.push_back(step());
        wait_for_the_load_thread();
        return app_mode_current_id() == APP_MODE_GALAXY;
    }));
    EXPECT_EQ(steps, std::vector<int>({TITLE_LEAVE_FLASH, TITLE_LEAVE_WIPE_OUT, TITLE_LEAVE_LOADING, TITLE_LEAVE_WIPE_IN,
                                       TITLE_LEAVE_HOLD, TITLE_LEAVE_GALAXY}));
    // Three filled slots plus two players that every game adds.
    EXPECT_EQ(list_count(game->players), 3 + 2) << "the three slots, ARK and the Council";
    ASSERT_NE(game->ui_player, nullptr);
    EXPECT_EQ(game->ui_player->record_id, human);
    const std::string text = log->text();
    EXPECT_EQ(text.find("Failed to initiate new game"), std::string::npos);
    // find returns npos for missing text, which compares greater than any position, so the check
    // below that the mode line exists is what makes these orderings meaningful.
    EXPECT_LT(text.find("Begin galaxy load thread"), text.find("End galaxy load thread"));
    EXPECT_LT(text.find("End galaxy load thread"), text.find("Application mode is now 3"));
    EXPECT_NE(text.find("Application mode is now 3"), std::string::npos);
}

TEST_F(TitleGalaxyLoad, AFailedLoadComesBackToTheTitleWithAFreshMenuThatSaysSo) {
    TitleDriver::enter();
    // With no records in the slots, the generator refuses with RES_TOO_FEW_PLAYERS, as the log
    // check below confirms.
    ASSERT_NO_FATAL_FAILURE(start_with({}));   // no records: the generator refuses
    // Runs until the leaving flag clears, which happens when the failure brings the title back.
    ASSERT_TRUE(title.run_until([] { return !(flags() & TITLE_LEAVING); }));
    EXPECT_EQ(app_mode_current_id(), APP_MODE_TITLE);
    EXPECT_EQ(step(), TITLE_LEAVE_LOADING) << "the step stays where it failed";
    EXPECT_EQ(title_state()->target_background, TITLE_BG_TITLE);
    Control *menu = TitleDriver::find(TITLE_ID_MENU);
    ASSERT_NE(menu, nullptr) << "a fresh menu";
    Control *message = panel_find_child(menu, GAME_MENU_SUBPANEL_ID);
    // The message names the new game rather than a load.
    EXPECT_EQ(title_test::texts_of(message), TITLE_ERROR_NEW_GAME) << "it names the new game, not a load";
    const std::string text = log->text();
    EXPECT_NE(text.find("New game generation failed (" + std::to_string(int(RES_TOO_FEW_PLAYERS)) + ")"),
              std::string::npos) << text;
    EXPECT_NE(text.find("Failed to initiate new game"), std::string::npos);

    title.click(panel_find_child(message, GAME_MENU_MESSAGE_OK_ID));
    ASSERT_NO_FATAL_FAILURE(start_with({human, computers[0]}));
    // After OK a new Start begins again at the flash step, not at the step where the last try
    // failed.
    EXPECT_EQ(step(), TITLE_LEAVE_FLASH) << "the next try starts from the beginning";
    EXPECT_TRUE(flags() & TITLE_LEAVING);
}

// A store whose galaxy music fails its page check: the track is named once in the log and stays
// silent, and neither a new game nor a load is refused for it.
TEST_F(TitleGalaxyLoad, ADamagedGalaxyMusicIsNamedOnceAndNeitherANewGameNorALoadWaitsForIt) {
    // A copy of the store with one music asset damaged; StoreBack reopens the generated store when
    // the test ends.
    const std::string damaged = saves->root() + "/damaged_music.dat";
    ASSERT_TRUE(write_store_with_damaged_asset(damaged, "sound/014.ogg"));
    struct StoreBack {
        ~StoreBack() { (void)open_generated_store(); }
    } store_back;
    ASSERT_TRUE(open_store_at(damaged));

    TitleDriver::enter();
    ASSERT_NO_FATAL_FAILURE(start_with({human, computers[0]}));
    // Stops on either the galaxy mode or a return to the title, so a failure is reported by the
    // assert below together with the log.
    ASSERT_TRUE(title.run_until([] {
        wait_for_the_load_thread();
        return app_mode_current_id() == APP_MODE_GALAXY || !(flags() & TITLE_LEAVING);
    }));
    ASSERT_EQ(app_mode_current_id(), APP_MODE_GALAXY) << log->text();
    // Turn 5 marks the saved game, to tell it apart from a freshly generated one after the load.
    game->turn_counter = 5;
    const std::string saved = saves->root() + "/kept.sav";
    ASSERT_EQ(game_save(game, saved.c_str(), "kept", 0, nullptr), RES_OK);

    TitleDriver::enter();
    // Prepares the saved game as the load screen would, then asks the title to load it.
    game_prepare_load(game, saved.c_str());
    title_on_load_requested(TitleDriver::find(TITLE_ID_MENU));
    ASSERT_TRUE(title.run_until([] {
        wait_for_the_load_thread();
        Control *menu = TitleDriver::find(TITLE_ID_MENU);
        // A menu holding a load means the load came back to the title instead of reaching the
        // galaxy mode.
        return app_mode_current_id() == APP_MODE_GALAXY || (menu && game_menu_holds_load(menu));
    }));
    ASSERT_EQ(app_mode_current_id(), APP_MODE_GALAXY) << log->text();
    EXPECT_EQ(game->turn_counter, 5) << "the saved game";

    const LogLines lines(log->text());
    // The damaged track is named on exactly one log line, and no failure is logged for either
    // path.
    EXPECT_EQ(lines.naming("sound/014.ogg"), 1) << log->text();
    EXPECT_EQ(lines.naming("Failed to initiate new game"), 0);
    EXPECT_EQ(lines.naming("Failed to load the chosen game"), 0);
}

// A galaxy load thread that cannot start ends the new game it was asked for: the menu names the
// new game, and a saved game loaded next on the same title visit is the saved game, not a new one.
TEST_F(TitleGalaxyLoad, ANewGameWhoseThreadCannotStartLeavesNoRequestBehindForTheNextLoad) {
    // Three filled slots and zeros for the rest; the initializer gives five values.
    const uint64_t three[GAME_SLOT_COUNT] = {computers[0], human, computers[1], 0, 0};
    std::copy(three, three + GAME_SLOT_COUNT, game->slot_record_ids);
    // The game is built and saved directly, marked with turn 7, then cleared so nothing of it
    // stays in memory.
    ASSERT_EQ(game_new(game), RES_OK);
    game->turn_counter = 7;
    const std::string saved = saves->root() + "/kept.sav";
    ASSERT_EQ(game_save(game, saved.c_str(), "kept", 0, nullptr), RES_OK);
    game_clear(game);

    TitleDriver::enter();
    // Every worker start returns null, so the galaxy load thread cannot be created.
    worker_set_start_hook([](WorkerBody *, void *, WorkerStartFn *) -> WorkerThread * { return nullptr; });
    ASSERT_NO_FATAL_FAILURE(start_with({human, computers[0]}));
    ASSERT_TRUE(title.run_until([] { return !(flags() & TITLE_LEAVING); }));
    // The hook is put back before the load below, which needs a real thread.
    worker_set_start_hook(nullptr);
    // The thread failure must also clear the new-game request, or the next load would generate a
    // game instead.
    EXPECT_FALSE(flags() & TITLE_GENERATE) << "the new game asked for is over";
    Control *menu = TitleDriver::find(TITLE_ID_MENU);
    ASSERT_NE(menu, nullptr);
    Control *message = panel_find_child(menu, GAME_MENU_SUBPANEL_ID);
    EXPECT_EQ(title_test::texts_of(message), TITLE_ERROR_NEW_GAME) << "a new game failed, not a load";
    EXPECT_NE(log->text().find("Failed to create galaxy load thread"), std::string::npos);
    title.click(panel_find_child(message, GAME_MENU_MESSAGE_OK_ID));

    // What the load screen does once a save is chosen.
    game_prepare_load(game, saved.c_str());
    // Run with a working thread, this load must bring back the saved game with its five players.
    title_on_load_requested(TitleDriver::find(TITLE_ID_MENU));
    ASSERT_TRUE(title.run_until([&] {
        wait_for_the_load_thread();
        return app_mode_current_id() == APP_MODE_GALAXY;
    }));
    EXPECT_EQ(game->turn_counter, 7) << "the saved game, not a fresh one";
    EXPECT_EQ(list_count(game->players), 3 + 2);
    // No generation was attempted during this load.
    EXPECT_EQ(log->text().find("New game generation failed"), std::string::npos);
}

}  // namespace
