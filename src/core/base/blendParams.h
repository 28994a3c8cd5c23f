#pragma once

#include "core/base/alignedArray.h"
#include "core/base/blockImgCore.h"
#include "core/base/box.h"

#include <cstddef>
#include <cstdint>

namespace morvane {

class BlkImgChannel;

// One tile of the normal mode: three colour planes move toward the source colours by the
// weights times a constant (an opacity; 255 keeps the weights as they are), row by row. The
// rows of `ahead` (the planes to be blended next; null ones are left alone) are fetched into
// the cache meanwhile, one row for each row blended, so that their memory is already near when
// the next blend starts. Steps may be 0 (one row repeated).
struct MixTileArgs {
    std::uint8_t *dst[3] = {};
    std::ptrdiff_t dstStep = 0;
    const std::uint8_t *src[3] = {};
    std::ptrdiff_t srcStep[3] = {};
    const std::uint8_t *weight = nullptr;
    std::ptrdiff_t weightStep = 0;
    std::uint32_t opacity = 255;
    std::int32_t w = 0;
    std::int32_t h = 0;
    const std::uint8_t *ahead[4] = {};
    std::ptrdiff_t aheadStep[4] = {};
};

// Row routines of one blend mode, as the blend engine provides them. The image classes only
// call them; the engine installs where they are found (installBlendRoutines), so this folder
// does not depend on it.
struct BlendRoutines {
    // routine(base row, blend row, weight row, n): base[i] changes in place.
    using RowFn = void (*)(std::uint8_t *d, const std::uint8_t *s, const std::uint8_t *m,
                           std::int32_t n);
    using ConstFn = void (*)(std::uint8_t *p, std::uint32_t c, std::int32_t n);
    // mix with the weights m c / 255.
    using ScaledFn = void (*)(std::uint8_t *d, const std::uint8_t *s, const std::uint8_t *m,
                              std::uint32_t c, std::int32_t n);
    // The non-separable modes: result planes, width, rows, base planes, blend planes (with
    // alpha) and two work sets, each with its step.
    using PlanarFn = std::int32_t (*)(std::uint8_t *const dst[3], std::ptrdiff_t dstStep,
                                      std::int32_t width, std::int32_t rows,
                                      const std::uint8_t *const base[4], std::ptrdiff_t baseStep,
                                      const std::uint8_t *const source[4],
                                      std::ptrdiff_t sourceStep, std::uint8_t *const sourceWork[3],
                                      std::ptrdiff_t sourceWorkStep,
                                      std::uint8_t *const baseWork[3], std::ptrdiff_t baseWorkStep);

    RowFn mix = nullptr;             // d = ((255 - m) d + m s) / 255: the normal mode
    ScaledFn mixScaled = nullptr;    // mix by the weights m c / 255
    RowFn modeRow = nullptr;         // the mode's own row routine
    PlanarFn planar = nullptr;       // hue, saturation, colour, luminosity; else null
    ConstFn multiplyConst = nullptr; // p = p c / 255
    RowFn multiplyMix = nullptr;     // d (255 - m + s m / 255) / 255: the watercolour border
    // The normal mode over a tile (mix by the weights times an opacity); optional.
    void (*mixTile)(const MixTileArgs &args) = nullptr;

    bool complete() const {
        return mix != nullptr && mixScaled != nullptr && modeRow != nullptr &&
               multiplyConst != nullptr && multiplyMix != nullptr;
    }
};

// Where the routines of a blend mode are found: modes outside the table give its default
// entry. The blend engine installs it at start-up; until then there are none (null).
using BlendRoutinesLookup = const BlendRoutines *(*)(std::int32_t mode);
void installBlendRoutines(BlendRoutinesLookup lookup);
const BlendRoutines *blendRoutinesOf(std::int32_t mode);

// Something that changes a layer's coverage block by block before it is blended (the layer
// texture). The compositor binds one to a layer's parameters; the block routines call it.
class AlphaModifiers {
public:
    virtual ~AlphaModifiers() = default;
    // Whether applying would change anything at all.
    virtual bool hasActive() const = 0;
    // Modulates the coverage rows of a piece of one 64 x 64 block: block is the block's
    // position on the layer's grid, piece the rectangle inside the block, alpha the piece's
    // first coverage row. The number of modifiers that changed the rows.
    virtual std::int32_t apply(BlockPoint block, const Box &piece, std::uint8_t *alpha,
                               std::ptrdiff_t step) = 0;
};

// Bytes an aligned array holds (element count times element size).
inline std::uint64_t scratchBytes(const AlignedArray &a) {
    return a.data() ? a.count() * a.elementSize() : 0;
}

// Grows an array to at least n bytes (kept when it already holds them); false without memory.
inline bool reserveScratch(AlignedArray &a, std::uint64_t n) {
    if (scratchBytes(a) >= n)
        return true;
    a.setElementSize(1);
    return a.resize(n);
}

// The parameters of one draw of a layer image into another image (the composite image, a
// tile, a block plane set), and the scratch memory that the block operations grow and keep.
struct BlendParams {
    std::uint32_t opacity = 255; // 0..255; 0 makes every draw a no-op
    std::int32_t mode = 0;       // blend-mode number
    Point shift{};               // move-preview shift: the layer is read this far back
    std::uint32_t borderValue = 255;
    // The layer's watercolour border plane in the layer's (paper) coordinates, or null. Pixel
    // (x, y) of the destination reads the border at (x, y) - shift.
    const BlkImgChannel *borderPlane = nullptr;
    // The layer's texture, or null.
    AlphaModifiers *mods = nullptr;
    AlignedArray rowScratch;
    AlignedArray blockScratch;

    BlendParams() = default;
    // A copy takes every value and starts with empty scratch of its own.
    BlendParams(const BlendParams &other)
        : opacity(other.opacity), mode(other.mode), shift(other.shift),
          borderValue(other.borderValue), borderPlane(other.borderPlane), mods(other.mods) {}
    BlendParams(BlendParams &&) noexcept = default;
    BlendParams &operator=(const BlendParams &) = delete;

    // Whether a border plane darkens the colours.
    bool darkens() const { return borderPlane != nullptr && borderValue != 0; }
    bool hasActiveMods() const { return mods != nullptr && mods->hasActive(); }
    // The mode's routines, or null before the blend engine is started.
    const BlendRoutines *routines() const { return blendRoutinesOf(mode); }
    // Makes the row scratch hold 16384 bytes; false without memory.
    bool reserveRow() { return reserveScratch(rowScratch, 16384); }
    // Frees the scratch (the last array first); the values stay.
    void release() {
        blockScratch.release();
        rowScratch.release();
    }
};

} // namespace morvane
