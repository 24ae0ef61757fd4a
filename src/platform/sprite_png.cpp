// Sprites: PNG decoding from the data store into the game's pixel format.
#include "platform/sprite.h"

#include <SDL.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <memory>
#include <vector>

#include "platform/log.h"
#include "platform/sprite_internal.h"
#include "platform/store.h"

namespace {

void store_pixel(uint8_t *p, int bpp, uint32_t v) {
    for (int i = 0; i < bpp; ++i) p[i] = uint8_t(v >> (8 * i));
}

// libpng reports errors through longjmp; these helpers keep only plain data between the setjmp
// and the jump, so no C++ object is skipped over.
struct PngReader {
    png_structp png = nullptr;
    png_infop   info = nullptr;
    png_infop   end_info = nullptr;
    const char *name = "";
};

void png_error_fn(png_structp png, png_const_charp message) {
    const char *name = static_cast<const char *>(png_get_error_ptr(png));
    log_write(LOG_SPRITE, LOG_ERROR, "%s: %s", name ? name : "", message);
    png_longjmp(png, 1);
}

void png_warning_fn(png_structp, png_const_charp) {}

bool png_begin(PngReader *r, const char *name, FILE *stream) {
    r->name = name;
    r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, const_cast<char *>(name), png_error_fn,
                                    png_warning_fn);
    if (!r->png) {
        log_write(LOG_GAME, LOG_ERROR, "Error creating png read struct");
        return false;
    }
    r->info = png_create_info_struct(r->png);
    r->end_info = r->info ? png_create_info_struct(r->png) : nullptr;
    if (!r->info || !r->end_info) {
        log_write(LOG_GAME, LOG_ERROR, "%s: Error reading PNG", name);
        return false;
    }
    png_init_io(r->png, stream);
    return true;
}

void png_end(PngReader *r) {
    if (r->png) png_destroy_read_struct(&r->png, r->info ? &r->info : nullptr,
                                        r->end_info ? &r->end_info : nullptr);
}

struct PngHeader {
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, colour_type = 0, interlace = 0, compression = 0, filter = 0;
};

bool png_read_header(PngReader *r, PngHeader *h) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_read_info(r->png, r->info);
    png_get_IHDR(r->png, r->info, &h->width, &h->height, &h->bit_depth, &h->colour_type,
                 &h->interlace, &h->compression, &h->filter);
    return true;
}

// `count` decoded pixels of `channels` bytes each into the sprite's format at `dst`: alpha 0 is
// the colour key, every other alpha opaque.
void convert_pixels(const uint8_t *src, int channels, size_t count, const Sprite *sprite, uint8_t *dst) {
    SDL_PixelFormat *f = sprite_pixel_format();
    const int bpp = sprite->bytes_per_pixel;
    for (size_t i = 0; i < count; ++i, src += channels, dst += bpp) {
        const uint32_t v = (channels == 4 && src[3] == 0) ? sprite->colour_key : SDL_MapRGB(f, src[0], src[1], src[2]);
        store_pixel(dst, bpp, v);
    }
}

// Reads the picture's rows into the sprite's pixels. A picture stored row after row is read a row
// at a time into `row` and converted as it comes; an interlaced one (the game's own never are)
// comes whole into `rows`, for the caller to convert.
bool png_read_rows(PngReader *r, const PngHeader &h, int channels, uint8_t *row, png_bytepp rows, Sprite *sprite) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    if (h.interlace == PNG_INTERLACE_NONE) {
        const size_t row_bytes = size_t(h.width) * size_t(sprite->bytes_per_pixel);
        for (png_uint_32 y = 0; y < h.height; ++y) {
            png_read_row(r->png, row, nullptr);
            convert_pixels(row, channels, h.width, sprite, sprite->pixels.data() + y * row_bytes);
        }
    } else {
        png_read_image(r->png, rows);
    }
    png_read_end(r->png, r->end_info);
    return true;
}

// Reads and checks the header; RES_OK, RES_UNSUPPORTED (logged) or RES_READ_FAILED.
Result png_check_header(PngReader *r, PngHeader *h) {
    if (!png_read_header(r, h)) return RES_READ_FAILED;
    log_write(LOG_SPRITE, LOG_DEBUG,
              "%s: w%i h%i bitdepth %i colortype 0x%x interlace %i compression %i filter %i",
              r->name, int(h->width), int(h->height), h->bit_depth, h->colour_type, h->interlace,
              h->compression, h->filter);
    if (h->colour_type != PNG_COLOR_TYPE_RGB && h->colour_type != PNG_COLOR_TYPE_RGB_ALPHA) {
        log_write(LOG_SPRITE, LOG_ERROR, "%s: Illegal color type 0x%x (required - 0x02 or 0x06)",
                  r->name, h->colour_type);
        return RES_UNSUPPORTED;
    }
    if (h->bit_depth != 8) {
        log_write(LOG_SPRITE, LOG_ERROR, "%s: Illegal bitdepth %i (required - 8)", r->name,
                  h->bit_depth);
        return RES_UNSUPPORTED;
    }
    if (h->width < 1 || h->height < 1 || h->width > png_uint_32(SPRITE_MAX_SIDE) ||
        h->height > png_uint_32(SPRITE_MAX_SIDE) || uint64_t(h->width) * h->height > SPRITE_MAX_PIXELS) {
        log_write(LOG_SPRITE, LOG_ERROR, "%s: Illegal size %ix%i", r->name, int(h->width),
                  int(h->height));
        return RES_READ_FAILED;
    }
    return RES_OK;
}

// The open store entry as a stream, or null (the store's code in *code).
FILE *open_entry(const char *path, Result *code) {
    int fd = store_open_entry(store_get(), path);
    if (fd < 0) {
        *code = result_from_int(fd);
        return nullptr;
    }
    FILE *stream = fdopen(fd, "rb");
    if (!stream) {
        close(fd);
        *code = RES_OPEN_FAILED;
    }
    return stream;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Loading

namespace {

// Decodes a PNG stream; null with the reason in *why: RES_READ_FAILED or RES_UNSUPPORTED when the
// bytes are at fault (logged by libpng's handler or the header check), RES_NO_MEMORY or RES_FAILED
// when this machine is.
Sprite *png_decode(const char *name, FILE *stream, Result *why) {
    PngReader reader;
    Sprite *sprite = nullptr;
    // One row's decoded bytes, or for an interlaced picture the whole picture's; every byte of it
    // the decoder writes, and the sprite's pixels are written whole from it: neither is cleared.
    std::unique_ptr<uint8_t[]> image;
    std::vector<png_bytep> rows;
    PngHeader h;
    if (!png_begin(&reader, name, stream)) {
        png_end(&reader);
        *why = RES_NO_MEMORY;
        return nullptr;
    }
    if (Result checked = png_check_header(&reader, &h); checked != RES_OK) {
        png_end(&reader);
        *why = checked;
        return nullptr;
    }
    const int channels = h.colour_type == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
    const size_t row_bytes = size_t(h.width) * size_t(channels);
    const bool whole = h.interlace != PNG_INTERLACE_NONE;
    try {
        image.reset(new uint8_t[whole ? row_bytes * h.height : row_bytes]);
        if (whole) {
            rows.resize(h.height);
            for (png_uint_32 y = 0; y < h.height; ++y) rows[y] = image.get() + size_t(y) * row_bytes;
        }
        sprite = sprite_create();
        if (sprite) {
            sprite->bytes_per_pixel = sprite_pixel_format()->BytesPerPixel;
            sprite->pixels.resize(size_t(h.width) * h.height * sprite->bytes_per_pixel);
        }
    } catch (const std::bad_alloc &) {
        sprite_free(sprite);
        sprite = nullptr;
    }
    if (!sprite) {
        log_write(LOG_SPRITE, LOG_ERROR, "%s: Out of memory", name);
        png_end(&reader);
        *why = RES_NO_MEMORY;
        return nullptr;
    }
    sprite->width = int32_t(h.width);
    sprite->height = int32_t(h.height);
    sprite->colour_key = SDL_MapRGB(sprite_pixel_format(), SPRITE_KEY_R, SPRITE_KEY_G, SPRITE_KEY_B);
    if (!png_read_rows(&reader, h, channels, image.get(), rows.data(), sprite)) {
        sprite_free(sprite);
        png_end(&reader);
        *why = RES_READ_FAILED;
        return nullptr;
    }
    png_end(&reader);
    if (whole) convert_pixels(image.get(), channels, size_t(h.width) * h.height, sprite, sprite->pixels.data());
    if (!sprite_make_surface(sprite, name)) {
        sprite_free(sprite);
        *why = RES_FAILED;
        return nullptr;
    }
    sprite_build_spans(sprite);
    return sprite;
}

// A failure the picture's own bytes caused: asking again would give it again.
bool png_bytes_at_fault(Result why) { return why == RES_READ_FAILED || why == RES_UNSUPPORTED; }

}  // namespace

Sprite *sprite_load_png_stream(const char *name, FILE *stream) {
    Result why = RES_OK;
    return png_decode(name, stream, &why);
}

Sprite *sprite_load_png(const char *path) {
    // A picture that did not decode was named in the log when it failed; it stays missing.
    Store *store = store_get();
    if (store_refusal(store, path) != RES_OK) return nullptr;
    Result code = RES_OK;
    FILE *stream = open_entry(path, &code);
    if (!stream) return nullptr;
    Result why = RES_OK;
    Sprite *sprite = png_decode(path, stream, &why);
    std::fclose(stream);
    if (!sprite && png_bytes_at_fault(why)) (void)store_refuse(store, path, why);   // logged above
    return sprite;
}

Result sprite_check_png_stream(const char *name, FILE *stream, int *width, int *height) {
    PngReader reader;
    PngHeader h;
    Result code = RES_NO_MEMORY;
    if (png_begin(&reader, name, stream)) code = png_check_header(&reader, &h);
    png_end(&reader);
    if (code == RES_OK) {
        if (width) *width = int(h.width);
        if (height) *height = int(h.height);
    }
    return code;
}

Result sprite_check_png(const char *path, int *width, int *height) {
    Store *store = store_get();
    if (Result refused = store_refusal(store, path); refused != RES_OK) return refused;
    Result code = RES_OK;
    FILE *stream = open_entry(path, &code);
    if (!stream) return code;
    code = sprite_check_png_stream(path, stream, width, height);
    std::fclose(stream);
    if (png_bytes_at_fault(code)) (void)store_refuse(store, path, code);
    return code;
}
