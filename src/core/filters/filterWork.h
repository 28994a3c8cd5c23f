#pragma once

#include "core/base/alignedImage.h"
#include "core/base/box.h"
#include "core/filters/planeKernels.h"

#include <cstdint>

namespace morvane {

class Channel;

// Scratch images of one block's size that the filters fill block by block: eight one-byte
// planes (1..4 take the filtered result, 5..8 the unfiltered copy), two 16-bit planes, two
// interleaved 8-bit colour images and two 16-bit colour images (8 bytes a pixel). Prepared
// for 64 x 64 the one-byte planes have a row step of 64, so each is one contiguous block.
class FilterWork {
public:
    FilterWork() = default;
    FilterWork(const FilterWork &) = delete;
    FilterWork &operator=(const FilterWork &) = delete;

    // True at once when prepared for this size; else frees everything and allocates anew.
    // False as soon as an allocation fails (prepared stays false).
    bool prepare(std::int32_t width, std::int32_t height);
    void release();

    bool prepared = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t planeStep = 0;
    std::uint8_t *plane[8] = {};
    std::int32_t plane16Step = 0;
    std::uint16_t *plane16[2] = {};
    std::int32_t colourStep = 0;
    std::uint8_t *colour[2] = {};
    std::int32_t wideStep = 0;
    std::uint16_t *wide[2] = {};

private:
    AlignedImage planes_[8];
    AlignedImage planes16_[2];
    AlignedImage colours_[2];
    AlignedImage wides_[2];
};

// Box filter of a one-byte image into another inside box, with the source edge replicated
// where the mask reaches beyond it. Both images sit at the origin; the source must fit
// inside the destination; box is clipped to both. False for invalid images, a source larger
// than the destination, an empty box, or when scratch memory cannot be had.
bool boxFilterImage(Channel &dst, const Channel &src, Box box, const BoxKernel &kernel);

} // namespace morvane
