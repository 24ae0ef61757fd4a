#pragma once
// A drawn frame kept for a person to look at: the game's 32-bit screen (blue, green, red and an
// unused byte a pixel) as an RGB PNG at zlib's fastest level, as the roads keep theirs.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assetgen/output.h"
#include "platform/graphics.h"

// Writes the top-left GFX_WIDTH x GFX_HEIGHT of `screen` to `path`, making its folder; false when
// it could not be encoded or written.
inline bool write_screen_png(const SDL_Surface *screen, const std::filesystem::path &path) {
    std::vector<uint8_t> rgb(size_t(GFX_WIDTH) * GFX_HEIGHT * 3), png;
    uint8_t *out = rgb.data();
    for (int y = 0; y < GFX_HEIGHT; ++y) {
        const uint8_t *p = static_cast<const uint8_t *>(screen->pixels) + size_t(y) * size_t(screen->pitch);
        for (int x = 0; x < GFX_WIDTH; ++x, p += 4, out += 3) {
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
        }
    }
    if (png_encode(rgb.data(), GFX_WIDTH, GFX_HEIGHT, 3, &png, 1) != RES_OK) return false;
    std::error_code made;
    std::filesystem::create_directories(path.parent_path(), made);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(png.data()), std::streamsize(png.size()));
    return bool(file);
}
