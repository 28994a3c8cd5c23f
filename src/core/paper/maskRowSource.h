#pragma once

#include "core/base/box.h"
#include "core/base/rowCache.h"

#include <cstdint>
#include <vector>

namespace morvane {

class BMPIF;
class Mask;
class MaskList;
class Paper;

// The paper texture as the row source reads it. The paper folder sits below the brush folder,
// so the command side installs an adapter over the paper's texture holder.
class MaskTexture {
public:
    virtual ~MaskTexture() = default;
    // The texture is switched on and has an image.
    virtual bool isActive() const = 0;
    // n coverage bytes of the texture row at paper (x, y); 255 where it gives nothing.
    virtual void readRowA8(std::int32_t x, std::int32_t y, std::uint8_t *row, std::int32_t n) = 0;
};

// How much may be drawn at each paper pixel: the current mask (the selection) and the paper
// texture combined into 8-bit coverage rows, computed on demand for the whole area width and
// kept in a row cache. Drawing, fill and erase code reads it through the two callbacks: the
// row callback (coverage bytes at a point, null where nothing may be drawn) and the value
// callback (a value scaled by the coverage).
class MaskRowSource {
public:
    using RowFn = const std::uint8_t *(*)(MaskRowSource &source, Point point);
    using ValueFn = std::uint32_t (*)(MaskRowSource &source, Point point, std::uint32_t value);

    // States: what applies.
    static constexpr std::int32_t kNothing = 0;
    static constexpr std::int32_t kMask = 1;
    static constexpr std::int32_t kTexture = 2;
    static constexpr std::int32_t kMaskAndTexture = 3;
    static constexpr std::int32_t kMinCapacity = 200;
    static constexpr std::int32_t kDefaultMaxBrush = 500;

    MaskRowSource();
    ~MaskRowSource();
    MaskRowSource(const MaskRowSource &) = delete;
    MaskRowSource &operator=(const MaskRowSource &) = delete;

    // The paper (current mask and layer, composite, limits) and its masks; then as reset.
    void attach(Paper *paper, MaskList *masks);
    // Binds the paper's current mask and layer; true without work when nothing changed and
    // force is clear. False (and reset) without a mask image.
    bool bindCurrentMask(bool force);
    // Takes the texture into account (state 1 -> 3, 0 -> 2) or drops it (3 -> 1).
    bool prepareRows(bool force);
    void selectCallbacks();
    // Binds the current mask and prepares the rows, and chooses the callbacks when that left
    // the source ready. Forced, both are done anew (after the mask or the texture changed);
    // else only when the current layer, its rectangle or the mask moved on.
    void rebind(bool force = true);
    void reset();
    void clearRows();

    // Row callbacks.
    static const std::uint8_t *maskRow(MaskRowSource &source, Point point);
    static const std::uint8_t *textureRow(MaskRowSource &source, Point point);
    static const std::uint8_t *maskTextureRow(MaskRowSource &source, Point point);
    // Value callbacks.
    static std::uint32_t passValue(MaskRowSource &source, Point point, std::uint32_t value);
    static std::uint32_t scaleValue(MaskRowSource &source, Point point, std::uint32_t value);

    const std::uint8_t *row(Point point) { return rowFn_(*this, point); }
    std::uint32_t value(Point point, std::uint32_t v) { return valueFn_(*this, point, v); }
    // Multiplies n bytes of row by the coverage from point; null where nothing may be drawn.
    // Unchanged (not null) while values pass through.
    std::uint8_t *multiplyRow(Point point, std::int32_t n, std::uint8_t *row);
    // Restricts an 8-bit image with direct rows to the coverage inside rect (cut in place).
    bool applyToImage(BMPIF &image, Box &rect);
    // n coverage bytes of the bound mask from (x, y), 0 outside its rectangle.
    std::int32_t readMaskRowInto(std::uint8_t *buffer, std::int32_t x, std::int32_t y,
                                 std::int32_t n);

    // Holds at least capacity rows of the area at once (the image adapter's row lock).
    bool lockRows(std::int32_t capacity);
    // Row capacity of the cache for a range of rows: max(200, 2 x max brush, rows / 2).
    static std::int32_t cacheCapacity(std::int32_t rows, std::int32_t maxBrush);

    void setMaskEnabled(bool enabled) { maskEnabled_ = enabled; }
    bool maskEnabled() const { return maskEnabled_; }
    void setTexture(MaskTexture *texture) { texture_ = texture; }
    MaskTexture *texture() const { return texture_; }
    bool ready() const { return ready_; }
    std::int32_t state() const { return state_; }
    const Box &area() const { return area_; }
    const Box &maskRect() const { return maskRect_; }
    const Box &layerRect() const { return layerRect_; }
    Mask *boundMask() const { return mask_; }
    RowFn rowCallback() const { return rowFn_; }
    ValueFn valueCallback() const { return valueFn_; }
    const RowCacheCore &cache() const { return cache_; }

private:
    // Computes row y for the whole area width; the row's bytes and length.
    using Compute = const std::uint8_t *(*)(MaskRowSource &source, std::int32_t y,
                                            std::int32_t &length);
    static const std::uint8_t *computeMask(MaskRowSource &source, std::int32_t y,
                                           std::int32_t &length);
    static const std::uint8_t *computeTexture(MaskRowSource &source, std::int32_t y,
                                              std::int32_t &length);
    static const std::uint8_t *computeBoth(MaskRowSource &source, std::int32_t y,
                                           std::int32_t &length);
    void dropRows();
    const std::uint8_t *cachedRow(Point point, Compute compute);
    bool setRange(std::int32_t first, std::int32_t rows);
    std::int32_t maxBrush() const;
    bool textureActive() const;

    Paper *paper_ = nullptr;
    MaskList *masks_ = nullptr;
    bool ready_ = false;
    bool maskEnabled_ = true;
    std::int32_t state_ = kNothing;
    std::int32_t layerIndex_ = -1;
    Box layerRect_;
    MaskTexture *texture_ = nullptr;
    std::vector<std::uint8_t> textureBuf_;
    std::int32_t maskIndex_ = -1;
    Box maskRect_;
    Box area_;
    Mask *mask_ = nullptr;
    std::vector<std::uint8_t> maskBuf_;
    RowCacheCore cache_{1};
    RowFn rowFn_ = maskRow;
    ValueFn valueFn_ = passValue;
};

} // namespace morvane
