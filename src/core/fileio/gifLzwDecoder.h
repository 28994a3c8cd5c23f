#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace morvane {

class GifInput;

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
    // The canvas's fill, for what an image covering the whole canvas has no data for.
    std::uint8_t background = 0;
};

// The LZW decoder of GIF image data: a table of 4096 strings {prefix code, last byte} with
// codes of root + 1 to 12 bits, read least significant bit first.
class GifLzwDecoder {
public:
    // Results.
    static constexpr std::int32_t kOk = 0;
    // A first code (after the start or a clear code) at or above the next free code, a
    // minimum code size outside 1..8, or a data sub-block shorter than its length.
    static constexpr std::int32_t kBadCode = 138;
    // The length byte of a data sub-block cannot be read.
    static constexpr std::int32_t kNoBlockLength = 137;

    GifLzwDecoder();
    ~GifLzwDecoder();
    GifLzwDecoder(const GifLzwDecoder &) = delete;
    GifLzwDecoder &operator=(const GifLzwDecoder &) = delete;

    // Decodes one image's data sub-blocks from the input, with the image's minimum code size,
    // into the target, and reads the sub-blocks up to the empty one that ends them. Data that
    // end before the image is full leave the rest of it in the background index (the canvas
    // comes filled with it); codes after the image's last pixel are ignored. An image covering
    // the whole canvas is decoded as one run of pixels, which lets every string be copied from
    // its earlier place; others row by row.
    std::int32_t decode(GifInput &input, std::int32_t minCodeSize, const GifImageTarget &target);

private:
    struct Table;
    class CodeReader;
    class FlatOutput;
    class RowOutput;
    template <typename Output> std::int32_t run(CodeReader &reader, std::int32_t root, Output &out);
    std::int32_t decodeWhole(CodeReader &reader, std::int32_t root, const GifImageTarget &target);

    std::unique_ptr<Table> table_;
};

} // namespace morvane
