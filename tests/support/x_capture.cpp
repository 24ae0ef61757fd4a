#include "support/x_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace {

// One connection a display, opened at the first capture and kept for the process: the roads look
// at the screen many times a second.
std::mutex g_lock;
std::map<std::string, Display *> &connections() {
    static std::map<std::string, Display *> open;
    return open;
}

// Xlib ends the process on a protocol error unless told otherwise; a window that has gone (the
// program ended between two looks) must only fail the capture. The handler runs under g_lock.
bool g_failed = false;
int note_error(Display *, XErrorEvent *) {
    g_failed = true;
    return 0;
}

Display *connection(const std::string &name) {
    Display *&dpy = connections()[name];
    if (!dpy) {
        XSetErrorHandler(note_error);
        dpy = XOpenDisplay(name.c_str());
    }
    return dpy;
}

// The place of a channel in a pixel: its shift and its width in bits.
struct Channel {
    int shift = 0, bits = 0;
    explicit Channel(unsigned long mask) {
        for (; mask && !(mask & 1); mask >>= 1) ++shift;
        for (; mask & 1; mask >>= 1) ++bits;
    }
    uint8_t of(unsigned long pixel) const {
        const unsigned long v = (pixel >> shift) & ((1ul << bits) - 1);
        return bits >= 8 ? uint8_t(v >> (bits - 8)) : uint8_t(v * 255 / ((1ul << bits) - 1));
    }
};

}  // namespace

DecodedPng x_capture_window(const std::string &display, const std::string &window) {
    DecodedPng out;
    char *end = nullptr;
    const unsigned long id = std::strtoul(window.c_str(), &end, 10);
    if (window.empty() || *end || id == 0) return out;
    const std::lock_guard<std::mutex> hold(g_lock);
    Display *dpy = connection(display);
    if (!dpy) return out;
    g_failed = false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, Window(id), &attributes) || g_failed || attributes.map_state != IsViewable ||
        attributes.width <= 0 || attributes.height <= 0)
        return out;
    XImage *image = XGetImage(dpy, Window(id), 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                              ZPixmap);
    XSync(dpy, False);
    if (!image || g_failed) {
        if (image) XDestroyImage(image);
        return out;
    }
    const auto destroy = [](XImage *held) { XDestroyImage(held); };   // a macro of Xutil.h
    const std::unique_ptr<XImage, decltype(destroy)> held(image, destroy);
    const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    if (!red.bits || !green.bits || !blue.bits) return out;
    out.width = uint32_t(image->width);
    out.height = uint32_t(image->height);
    out.bit_depth = 8;
    out.colour_type = PNG_COLOR_TYPE_RGB;
    out.pixels.resize(size_t(out.width) * out.height * 3);
    uint8_t *to = out.pixels.data();
    const bool words = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < image->height; ++y) {
        const auto *row = reinterpret_cast<const uint8_t *>(image->data) + size_t(y) * size_t(image->bytes_per_line);
        for (int x = 0; x < image->width; ++x, to += 3) {
            // The common case read as little-endian words; any other layout pixel by pixel.
            const unsigned long pixel =
                words ? (unsigned long)(row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 | uint32_t(row[4 * x + 3]) << 24)
                      : XGetPixel(image, x, y);
            to[0] = red.of(pixel);
            to[1] = green.of(pixel);
            to[2] = blue.of(pixel);
        }
    }
    out.ok = true;
    return out;
}

void x_capture_close(const std::string &display) {
    const std::lock_guard<std::mutex> hold(g_lock);
    const auto open = connections().find(display);
    if (open == connections().end()) return;
    if (open->second) XCloseDisplay(open->second);
    connections().erase(open);
}
