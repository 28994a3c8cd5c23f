/*
 * Fills, combines and maps the bytes of a one-byte-per-pixel image and saves it as a grey bitmap.
 * The and, or, xor and map operations share forEachByte, which asks for each row's address anew
 * and so works in either row order. It does not clip, so their boxes must already lie inside the
 * image.
 */
#include "core/base/channel.h"

#include "core/base/bmpWriter.h"

#include <cstring>

namespace morvane {

// fn receives the byte widened to 32 bits and only the low eight bits of its result are stored; a
// box with no width or height changes nothing.
template <typename Fn> void Channel::forEachByte(const Box &box, Fn fn) {
    for (std::int32_t i = 0; i < box.h; ++i) {
        std::uint8_t *p = getPixelPtr(box.x, box.y + i);
        for (std::int32_t x = 0; x < box.w; ++x)
            p[x] = static_cast<std::uint8_t>(fn(p[x]));
    }
}

void Channel::fillAll(std::uint32_t value) {
    // Rows have no padding, so one memset covers the image; just the low byte of value counts.
    if (bits)
        std::memset(bits, static_cast<std::uint8_t>(value), imageBytes());
}

void Channel::fillChannels(const Box &box, std::uint32_t value, std::uint32_t channels) {
    if (channels & 1)
        fillBox(box, value);
}

void Channel::andBox(const Box &box, std::uint32_t value) {
    forEachByte(box, [=](std::uint32_t b) { return b & value; });
}

void Channel::orBox(const Box &box, std::uint32_t value) {
    forEachByte(box, [=](std::uint32_t b) { return b | value; });
}

void Channel::xorBox(const Box &box, std::uint32_t value) {
    forEachByte(box, [=](std::uint32_t b) { return b ^ value; });
}

void Channel::mapPixels(const Box &box, void *arg, PixelMapFn fn) {
    forEachByte(box, [=](std::uint32_t b) { return fn(b, arg); });
}

bool Channel::saveAsBmp(const std::string &path, std::int32_t dpi) {
    if (!isValid())
        return false;
    // The last row first, walking up: the file is bottom-up whatever the row order.
    return writeBmpFile8(path, dpi, size(), getPixelPtr(0, height - 1), -stride);
}

} // namespace morvane
