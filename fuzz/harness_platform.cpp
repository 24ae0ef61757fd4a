// Harnesses of the platform's readers: the archive, pictures, fonts, sounds, the saved generator
// and shuffle bag, movement paths, animations and dates.
#include "harness_support.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>
#include "game/game.h"
#include "game/officer.h"
#include "platform/anim.h"
#include "platform/calendar.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/movement_path.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "platform/store.h"

namespace {

// Reads the next i32 of the tail bytes (big-endian, zero-filled past the end).
struct Tail {
    // The unread bytes start here; the pointer is not owned and must outlive the reads.
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    // True while at least one real byte is left; the harness loops test this so that zero-filled
    // reads past the end are never mistaken for input.
    bool more() const { return at < size; }
    // Past the end it returns 0 without moving at, so repeated calls on an empty tail always read
    // 0.
    uint8_t u8() { return at < size ? data[at++] : 0; }
    // Four u8 calls, most significant first: bytes 01 02 03 04 give 0x01020304, and a lone FF at
    // the end gives 0xFF000000, which becomes -16777216 as an int32.
    int32_t i32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | u8();
        return int32_t(v);
    }
};

Tail tail_of(const Buffer &buf) {
    // A negative remaining count is clamped to zero, so the tail is then empty.
    const int64_t left = std::max<int64_t>(0, buffer_remaining(&buf));
    // The tail starts at the cursor, so it holds exactly the bytes the reader left unconsumed.
    return Tail{buf.data ? buf.data + buf.cursor : nullptr, size_t(left)};
}

// The smallest sound the generated store holds: a quick seed for every Ogg reader.
FuzzInput smallest_sound() {
    // Stays empty when the store holds no sound, and the seed list then gets an empty input.
    FuzzInput best;
    for (int id = 0; id < SOUND_COUNT; ++id) {
        char path[32];
        // For example, id 4 becomes "sound/004.ogg".
        std::snprintf(path, sizeof path, "sound/%.3i.ogg", id);
        FuzzInput bytes = fuzz_store_file(path);
        // The strict comparison keeps the lower id when two sounds have the same size.
        if (!bytes.empty() && (best.empty() || bytes.size() < best.size())) best = std::move(bytes);
    }
    return best;
}

// The bytes of s without its terminating NUL; an empty string gives an empty input.
FuzzInput text(const char *s) { return FuzzInput(s, s + std::strlen(s)); }

// The archive seeds hold only the first two paths: the first has three integer lines and the
// second is empty. The third path is in no seed, so its reads test a missing file.
constexpr const char *ARCHIVE_TEXTS[] = {"fuzz/000.txt", "fuzz/001.txt", "fuzz/002.txt"};
constexpr const char *ARCHIVE_PICTURE = "fuzz/000.png";
constexpr int ARCHIVE_SOUND = 4;   // "sound/004.ogg"

}  // namespace

// ---- the archive ------------------------------------------------------------------------------------

void fuzz_archive(const uint8_t *data, size_t size) {
    // The target runs many inputs in one process, so the manager is created only on the first run.
    if (!sound_get()) (void)sound_init();   // a manager without a device: loading only
    // Store reads now come from the fuzzer's bytes until the generated store is restored at the
    // end.
    fuzz_use_archive_bytes(data, size);
    // A rejected archive skips every read, but the restore below still runs.
    if (store_open() == RES_OK) {
        // An archive the store accepts holds every body its table places: none reads short.
        for (const char *path : {ARCHIVE_TEXTS[0], ARCHIVE_TEXTS[1], ARCHIVE_TEXTS[2], ARCHIVE_PICTURE, "sound/004.ogg"})
            if (store_read_file(path, 1, nullptr) == RES_READ_FAILED) __builtin_trap();
        // Each text goes through the four readers in turn: raw buffer, text, single integer and
        // integer lines.
        for (const char *path : ARCHIVE_TEXTS) {
            Buffer *buf = nullptr;
            // The buffer is freed only when the read succeeded.
            if (store_read_file(path, 1, &buf) == RES_OK) buffer_free(buf);
            std::string field;
            (void)store_read_text(path, &field);   // each failure is a result, nothing more
            int32_t value = 0, count = 0;
            (void)store_read_int(path, &value);
            std::vector<int32_t> values;
            (void)store_read_int_lines(path, &count, &values);
        }
        // Twice each: a picture or sound that fails is refused again without being read.
        for (int twice = 0; twice < 2; ++twice) {
            if (Sprite *sprite = sprite_load_png(ARCHIVE_PICTURE)) sprite_free(sprite);
            // Only a sound that loaded is released, so a failed load leaves nothing to free.
            if (sound_load_id(ARCHIVE_SOUND) == RES_OK) sound_release_id(sound_get(), ARCHIVE_SOUND);
        }
    }
    // Restores the generated store so that the next input and other harnesses read it and not the
    // fuzzer's bytes.
    fuzz_use_generated_store();
}

void fuzz_seed_archive(std::vector<FuzzInput> *out) {
    // Glyph 'A' of font 0 serves as a small valid PNG.
    const FuzzInput picture = fuzz_store_file("font/000/png/065.png");
    const FuzzInput sound = smallest_sound();
    // The variants add to each other: variant 0 holds the two texts, 1 adds the picture, and 2
    // adds the sound as well.
    for (int variant = 0; variant < 3; ++variant) {
        FuzzFiles files = {{ARCHIVE_TEXTS[0], text("42\n-7\n9")}, {ARCHIVE_TEXTS[1], text("")}};
        if (variant >= 1) files.push_back({ARCHIVE_PICTURE, picture});
        if (variant >= 2) files.push_back({"sound/004.ogg", sound});
        fuzz_use_archive(files);
        out->push_back(fuzz_archive_file());
    }
    fuzz_use_generated_store();
}

// ---- pictures ------------------------------------------------------------------------------------

void fuzz_png_sprite(const uint8_t *data, size_t size) {
    // An empty input is not opened as a stream at all.
    if (size == 0) return;
    std::vector<uint8_t> bytes(data, data + size);   // fmemopen wants writable memory
    FILE *stream = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!stream) return;
    int w = 0, h = 0;
    // The header check reads the stream first, and the rewind below lets the full loader start
    // again from byte 0.
    const Result checked = sprite_check_png_stream("fuzz.png", stream, &w, &h);
    std::rewind(stream);
    Sprite *sprite = sprite_load_png_stream("fuzz.png", stream);
    std::fclose(stream);
    if (!sprite) return;
    // This runs only when the loader succeeded. The checker must then have passed and reported the
    // same size.
    if (checked != RES_OK || w != sprite->width || h != sprite->height) __builtin_trap();   // the two readers disagree
    // The outline and angle maps are derived from the loaded pixels, and the extent below is
    // measured from the outline map.
    sprite_build_outline_map(sprite);
    sprite_build_angle_map(sprite);
    const uint8_t levels[4] = {3, 7, 11, 15};
    int left = 0, top = 0, right = 0, bottom = 0;
    sprite_outline_extent(sprite, levels, &left, &top, &right, &bottom);
    int x = 0, y = 0;
    (void)mask_random_opaque_pixel(sprite, 8, &x, &y);
    (void)mask_overlap(sprite, sprite, w / 2, h / 3, &x, &y);
    if (Sprite *copy = sprite_copy(sprite)) sprite_free(copy);
    sprite_free(sprite);
}

void fuzz_seed_png_sprite(std::vector<FuzzInput> *out) {
    for (const char *path : {"font/000/png/065.png", "cursor/000/png/000.png", "ship/002/png/000.png",
                             "site/000/png/000.png"}) {
        FuzzInput bytes = fuzz_store_file(path);
        // Store files that are missing or empty are left out of the seeds.
        if (!bytes.empty()) out->push_back(std::move(bytes));
    }
}

// ---- fonts ---------------------------------------------------------------------------------------

namespace {
// The parts of a font input, in order: glyph 'A', glyph ' ', then the texts of 'A''s left and
// right kerning, "space_w" and "char_spacing".
constexpr const char *FONT_FILES[] = {"font/000/png/065.png",        "font/000/png/032.png",
                                      "font/000/dat/left_kern_w_065", "font/000/dat/right_kern_w_065",
                                      "font/000/dat/space_w",         "font/000/dat/char_spacing"};
// Six: the number of parts the input is split into.
constexpr size_t FONT_PARTS = sizeof FONT_FILES / sizeof FONT_FILES[0];
}  // namespace

void fuzz_font(const uint8_t *data, size_t size) {
    // Part i becomes file FONT_FILES[i], so an input with fewer parts gives the font fewer files.
    const std::vector<FuzzInput> parts = fuzz_split_parts(data, size, FONT_PARTS);
    FuzzFiles files;
    for (size_t i = 0; i < parts.size(); ++i) files.push_back({FONT_FILES[i], parts[i]});
    fuzz_use_archive(files);
    // Font 0 may fail to load from broken parts; then only the freeing below runs.
    if (font_get(0)) {
        // Only 'A' and ' ' have glyphs in the archive, so the 'x' in "AxA" tests a character with
        // no glyph.
        for (const char *line : {"A", "A A", "AAAAAAAA", " ", "AxA"}) {
            (void)font_text_width(0, line);
            (void)font_text_width_n(0, line, 3);
        }
        (void)font_line_height(0);
        (void)font_space_advance(0);
    }
    // All fonts are freed so that the next input loads font 0 from its own archive.
    fonts_free_all();
    fuzz_use_generated_store();
}

void fuzz_seed_font(std::vector<FuzzInput> *out) {
    std::vector<FuzzInput> parts;
    for (const char *path : FONT_FILES) parts.push_back(fuzz_store_file(path));
    out->push_back(fuzz_join_parts(parts));
    // The second seed makes the left kerning of 'A' negative.
    parts[2] = text("-3\n");
    // It also gives a space width of eleven digits, beyond the int32 range (2147483647).
    parts[4] = text("99999999999\n");
    out->push_back(fuzz_join_parts(parts));
}

// ---- sounds --------------------------------------------------------------------------------------

void fuzz_ogg_sound(const uint8_t *data, size_t size) {
    Sound *sound = nullptr;
    // A bad stream is refused here, so the decoder below is only used on a sound that was created.
    if (sound_create(0, FuzzInput(data, data + size), &sound) != RES_OK) return;
    // Decode the start, seek into the middle and back, as the manager thread's passes do.
    static char pcm[4096];
    long decoded = 0;
    int section = 0;
    for (int i = 0; i < 64 && decoded < 256 * 1024; ++i) {
        // Little-endian, 16-bit signed samples. A return of 0 means the end of the stream and a
        // negative one an error; both stop the loop.
        const long n = ov_read(sound->decoder, pcm, sizeof pcm, 0, 2, 1, &section);
        if (n < 1) break;
        decoded += n;
    }
    // With -1, ov_pcm_total counts the whole stream and is negative on error, so the middle seek
    // runs only when it is positive.
    const ogg_int64_t total = ov_pcm_total(sound->decoder, -1);
    if (total > 0 && ov_pcm_seek(sound->decoder, total / 2) == 0) (void)ov_read(sound->decoder, pcm, sizeof pcm, 0, 2, 1, &section);
    if (ov_pcm_seek(sound->decoder, 0) == 0) (void)ov_read(sound->decoder, pcm, sizeof pcm, 0, 2, 1, &section);
    (void)ov_pcm_tell(sound->decoder);
    sound_release(sound);
}

void fuzz_seed_ogg_sound(std::vector<FuzzInput> *out) { out->push_back(smallest_sound()); }

// ---- the saved generator ---------------------------------------------------------------------------

void fuzz_rng_state(const uint8_t *data, size_t size) {
    Buffer buf;
    fuzz_fill(&buf, data, size);
    Rng *rng = nullptr;
    // A state the reader refuses ends the run with nothing allocated.
    if (rng_read(&rng, &buf) != RES_OK) return;
    // What a loaded game does with it first: officer training waits for two different draws.
    Game *game = game_get();
    // The game's own generator is put back before rng is freed at the end, so the game never keeps
    // a pointer to the freed generator.
    Rng *kept = game->generators[1];
    game->generators[1] = rng;
    Officer *officer = officer_create();
    officer_retain(officer);
    officer_train(officer);
    officer_release(officer);
    game->generators[1] = kept;
    int32_t weights[RNG_WEIGHT_COUNT];
    // The weights repeat 0, 1, 2, so a third of them are zero.
    for (int i = 0; i < RNG_WEIGHT_COUNT; ++i) weights[i] = i % 3;
    for (int i = 0; i < 700; ++i) {
        (void)rng_range(rng, -5, 1000);
        (void)rng_weighted_index(rng, weights, 30);
    }
    rng_free(rng);
}

void fuzz_seed_rng_state(std::vector<FuzzInput> *out) {
    // Seed 1 draws once; 0xDEADBEEF mod 1000 is 559, so that seed is advanced 559 draws before it
    // is written.
    for (uint32_t seed : {1u, 0xDEADBEEFu}) {
        Rng rng{};
        rng_seed(&rng, seed);
        for (uint32_t i = 0; i < seed % 1000; ++i) (void)rng_next(&rng);
        Buffer buf;
        if (rng_write(&rng, &buf) == RES_OK) out->push_back(fuzz_bytes_of(buf));
    }
}

// ---- the shuffle bag -------------------------------------------------------------------------------

void fuzz_shuffle_bag(const uint8_t *data, size_t size) {
    if (size == 0) return;
    // The owner refills the items before reading the dealing state; their count need not match it.
    static char items[64] = {};
    ShuffleBag<char> *bag = shuffle_create<char>();
    // The first byte sets the item count modulo 48: 100 gives 4 items and 48 gives none.
    const int count = data[0] % 48;
    for (int i = 0; i < count; ++i) list_append(&bag->items, &items[i]);
    Buffer buf;
    fuzz_fill(&buf, data + 1, size - 1);
    if (shuffle_read(bag, &buf) == RES_OK) {
        // 2 * count + 5 draws go through every item at least twice, and five draws still happen on
        // an empty bag.
        for (int i = 0; i < 2 * count + 5; ++i) (void)shuffle_next(bag);
        // An item is removed in the middle of dealing, and the draw after it uses the shortened
        // bag.
        if (count > 0) shuffle_remove_item(bag, &items[0]);
        (void)shuffle_next(bag);
        Buffer again;
        (void)shuffle_write(bag, &again);
    }
    shuffle_free(bag);
}

void fuzz_seed_shuffle_bag(std::vector<FuzzInput> *out) {
    for (int count : {0, 5, 30}) {
        ShuffleState state;
        shuffle_state_reset(&state, count);
        // Half of each bag is dealt: 2 of 5 and 15 of 30, so each seed is saved partway through a
        // round.
        for (int i = 0; i < count / 2; ++i) (void)shuffle_state_deal(&state, count);
        Buffer buf;
        (void)buffer_write_u8(&buf, uint8_t(count));
        if (shuffle_write(&state, &buf) == RES_OK) out->push_back(fuzz_bytes_of(buf));
    }
}

// ---- movement paths --------------------------------------------------------------------------------

void fuzz_movement_path(const uint8_t *data, size_t size) {
    Buffer buf;
    fuzz_fill(&buf, data, size);
    MovementPath *path = nullptr;
    // A path the reader refuses ends the run; only a path that was read is driven and freed.
    if (movement_path_read(&path, &buf) != RES_OK) return;
    // The tail drives the owner: each byte a step (odd) or a creep of up to 64 pixels (even), over
    // an elapsed time the way the game passes one: a frame's worth of the clock, 0..1023 units (a
    // creep takes up to that many sub-steps: the time is never read from a file).
    Tail tail = tail_of(buf);
    for (int i = 0; i < 32 && tail.more(); ++i) {
        const uint8_t op = tail.u8();
        // Two big-endian bytes cut to 10 bits: 07 FF gives 1023, and the seed's 00 02 gives 2.
        const int32_t dt = (int32_t(tail.u8()) << 8 | tail.u8()) & 1023;
        if (op & 1) {
            movement_path_step(path, dt);
        } else {
            movement_path_advance(path, dt);
            // Pulls at most 64 pixels from the creep, stopping earlier when none is left.
            for (int k = 0; k < 64 && movement_path_next_pixel(path); ++k) {}
        }
        if (movement_path_arrived(path)) break;
    }
    Buffer again;
    (void)movement_path_write(path, &again);
    movement_path_free(path);
}

void fuzz_seed_movement_path(std::vector<FuzzInput> *out) {
    // One seed has the default power and the other has it set to 2.5.
    for (bool power : {false, true}) {
        MovementPath path;
        movement_path_start(&path, 10, 20, 400, -30, 12);
        if (power) movement_path_set_power(&path, 2.5f);
        movement_path_step(&path, 3);
        Buffer buf;
        (void)movement_path_write(&path, &buf);
        // Each op is followed by a time of 2: step, creep, creep, step.
        for (uint8_t op : {1, 0, 0, 1}) {
            (void)buffer_write_u8(&buf, op);
            (void)buffer_write_u8(&buf, 0);
            (void)buffer_write_u8(&buf, 2);
        }
        out->push_back(fuzz_bytes_of(buf));
    }
}

// ---- animations ------------------------------------------------------------------------------------

void fuzz_animation(const uint8_t *data, size_t size) {
    Buffer buf;
    fuzz_fill(&buf, data, size);
    Animation *anim = nullptr;
    if (anim_read(&anim, &buf) != RES_OK) return;
    (void)anim_sum_durations(anim);
    // The tail: loops, speed, then the elapsed time of each update.
    Tail tail = tail_of(buf);
    AnimPlayer player;
    // The first tail word is the loop count and the second the speed; past the end both read 0.
    anim_player_start(&player, anim, tail.i32());
    player.speed = tail.i32();
    for (int i = 0; i < 16 && tail.more(); ++i) {
        anim_player_update(&player, tail.i32());
        // On the eighth update one more word is read as the seek target, before the next update's
        // time.
        if (i == 7) anim_player_seek(&player, tail.i32());
    }
    anim_player_start(&player, anim, -1);   // a restart that may keep the frame
    anim_player_update(&player, 1);
    anim_free(anim);
}

void fuzz_seed_animation(std::vector<FuzzInput> *out) {
    Buffer buf;
    // Sixteen plain words with no header. Whatever anim_read leaves unread becomes the tail of
    // loops, speed and times.
    for (uint32_t w : {0u, 3u, 0u, 100u, 1u, 50u, 2u, 250u}) (void)buffer_write_u32(&buf, w);
    for (int32_t w : {-1, 100, 16, 40, 160, 3, 0, 1000}) (void)buffer_write_i32(&buf, w);
    out->push_back(fuzz_bytes_of(buf));
}

// ---- dates -------------------------------------------------------------------------------------------

void fuzz_date(const uint8_t *data, size_t size) {
    Buffer buf;
    fuzz_fill(&buf, data, size);
    Date *date = nullptr;
    if (date_read(&date, &buf) != RES_OK) return;
    std::string text;
    // Both formats append to the same string.
    date_format_into(date, &text);
    date_format_time(date, &text);
    Date copy;
    date_copy(&copy, date);
    // The copy goes to minutes and back, so the date read from the input is never changed by these
    // conversions.
    minutes_from_date(&copy);
    date_from_minutes(&copy);
    (void)date_same_day(date, &copy);
    (void)date_minutes_between(date, &copy);
    // Sets the copy from the original's year, month and day.
    date_set(&copy, date->year, date->month, date->day);
    Buffer again;
    (void)date_write(date, &again);
    date_free(date);
}

void fuzz_seed_date(std::vector<FuzzInput> *out) {
    // Three values: zero, 576075, and the largest value a u64 can hold.
    for (uint64_t minutes : {0ull, 1440ull * 400 + 75, 0xFFFFFFFFFFFFFFFFull}) {
        Buffer buf;
        (void)buffer_write_u64(&buf, minutes);
        out->push_back(fuzz_bytes_of(buf));
    }
}
