#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace morvane {

// Where the pixels of one GIF image go: its rectangle on a canvas of the logical screen's
// size. Pixels that fall outside the canvas are dropped.
struct GifImageTarget {
    std::uint8_t *canvas = nullptr;
    // Distance in bytes from a canvas row to the next one below it.
    std::ptrdiff_t stride = 0;
    std::int32_t canvasWidth = 0;
    std::int32_t canvasHeight = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Rows come in the four interlace passes.
    bool interlaced = false;
};

// The LZW decoder of GIF image data: a table of 4096 strings {prefix code, last byte} with
// codes of root + 1 to 12 bits, read least significant bit first.
class GifLzwDecoder {
public:
    // Results.
    static constexpr std::int32_t kOk = 0;
    // A first code (after the start or a clear code) at or above the next free code, or a
    // minimum code size outside 1..8.
    static constexpr std::int32_t kBadCode = 138;

    GifLzwDecoder();

    // Decodes the data bytes of one image (its sub-blocks joined, length bytes removed) with
    // the image's minimum code size into the target. Data that end before the image is full
    // leave the rest of the canvas as it was; codes after the image's last pixel are ignored.
    std::int32_t decode(const std::uint8_t *data, std::size_t size, std::int32_t minCodeSize,
                        const GifImageTarget &target);

private:
    struct Rows;

    std::unique_ptr<std::uint16_t[]> prefix_;
    std::unique_ptr<std::uint8_t[]> suffix_;
    std::unique_ptr<std::uint8_t[]> first_;
    std::unique_ptr<std::uint16_t[]> length_;
    std::unique_ptr<std::uint8_t[]> stack_;
};

} // namespace morvane
