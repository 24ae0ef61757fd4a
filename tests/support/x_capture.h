#pragma once
// A window's pixels read straight from its X server: a few milliseconds, where a screenshot through
// an image tool's process takes a few hundred on a busy machine (most of a road's looking at the
// screen went to starting that tool and passing the picture through a file).
#include <string>

#include "tools/png_decode.h"

// The window `window` (its id, as xdotool prints it) of the X server on `display` (":N"), as 8-bit
// RGB rows; ok false when the server, the window or its picture cannot be had (a window not yet
// mapped, or gone). Safe from several threads at once: they take turns on one connection a display.
DecodedPng x_capture_window(const std::string &display, const std::string &window);

// Closes the connection to `display`, if one was opened: called before its server stops, so that a
// later server on the same display number gets a connection of its own.
void x_capture_close(const std::string &display);

