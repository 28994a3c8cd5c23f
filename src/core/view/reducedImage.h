#pragma once

#include "core/base/bmpif.h"
#include "core/base/box.h"
#include "core/base/dib32.h"
#include "core/base/dibCore.h"

#include <cstdint>
#include <memory>

namespace morvane {

// A scaled-down copy of one full-resolution image of the paper (the composite, a layer, a
// mask), kept current rectangle by rectangle, from which the small pictures of the user
// interface are redrawn. Every kind reduces the paper rectangle against a 512 x 512 target,
// so the paper, its layers and its masks share one reduction factor and one pixel grid.
class ReducedImage {
public:
    static constexpr Size kTarget{512, 512};

    virtual ~ReducedImage() = default;
    ReducedImage(const ReducedImage &) = delete;
    ReducedImage &operator=(const ReducedImage &) = delete;

    bool isReady() const { return built_ && laidOut_; }
    // Refreshes the reduced pixels for a source rectangle (clipped in place).
    virtual bool update(Box &rect) = 0;
    // A new adapter over the reduced pixels; the caller owns it.
    virtual std::unique_ptr<BMPIF> createAdapter() = 0;
    // Computes the factor, the origin and the mapped rectangles.
    virtual bool layout();
    // Re-creates the reduced pixels at the mapped frame size and clears them.
    virtual bool build() = 0;
    virtual bool isSourceValid() const = 0;
    virtual bool getSourceRect(Box &out) const = 0;
    virtual Box getFrameRect() const = 0;

    // Scales the part of the reduced image that shows `rect` (source coordinates) into a box
    // of another image; with clip the reference is the configured (paper) rectangle, else the
    // source rectangle, and only the part inside rect is drawn.
    bool drawTo(const Box &rect, BMPIF &destination, const Box &destinationBox, bool clip);
    // -1 leaves a value as it is.
    void setQuality(std::int32_t reduce, std::int32_t draw);
    // Takes the pixels of another ready reduced image of the same pixel size.
    bool copyFrom(ReducedImage &other);

    // A rectangle in reduced coordinates: left and right edges mapped separately.
    Box map(const Box &r) const;
    std::int32_t factor() const { return factor_; }
    Point origin() const { return origin_; }
    const Box &mappedFrame() const { return mappedFrame_; }
    const Box &mappedConfigured() const { return mappedConfigured_; }
    std::int32_t reduceQuality() const { return reduceQuality_; }
    std::int32_t drawQuality() const { return drawQuality_; }

protected:
    ReducedImage(Size target, const Box &configured, std::int32_t quality)
        : reduceQuality_(quality), drawQuality_(quality), target_(target), configured_(configured) {
    }

    // The common part of configure: true when the frame is unchanged (nothing to do).
    bool sameFrame(Size target, const Box &configured) const {
        return target == target_ && configured == configured_;
    }
    void setFrame(Size target, const Box &configured);
    // layout, then build into the built flag.
    bool layoutAndBuild();
    void invalidate() {
        built_ = false;
        laidOut_ = false;
    }
    // The reduced pixels at the mapped frame size, top-down (re-created only when they are not
    // so), cleared to the kind's value. False before layout.
    bool buildPixels(DibCore &pixels, std::uint32_t clearValue) const;
    // Scales srcBox of a flat image (one or four bytes per pixel) onto the whole dstBox of the
    // reduced pixels with the reduce quality: 2 area averaging when enlarging and
    // super-sampling when reducing, 0 nearest neighbour, any other linear.
    bool reduceScale(const DibCore &src, const Box &srcBox, DibCore &dst, const Box &dstBox) const;
    // The corners of a source area, minus the origin, clipped to the reduced image of `size`.
    Box destinationBox(Point topLeft, Point bottomRight, Size size) const;

    bool built_ = false;
    bool laidOut_ = false;
    std::int32_t reduceQuality_;
    std::int32_t drawQuality_;
    Size target_;
    Box configured_;
    Box frame_;
    Box sourceRect_;
    std::int32_t factor_ = 1;
    Point origin_;
    Box mappedConfigured_;
    Box mappedFrame_;
    Box mappedSource_;
};

// The paper's reduced composite: a flat 32-bit source, cleared to transparent black.
class ReducedPaperImage : public ReducedImage {
public:
    ReducedPaperImage() : ReducedImage({0, 0}, {}, 1) {}

    // Stores the target and the paper rectangle and takes the composite as source; true
    // without work when neither changed.
    bool configure(Size target, const Box &configured, const DibCore *source);
    // False when the pointer is the current source; otherwise stores it and clears both flags.
    bool setSource(const DibCore *source);

    bool update(Box &rect) override;
    std::unique_ptr<BMPIF> createAdapter() override;
    bool build() override;
    bool isSourceValid() const override { return source_ != nullptr && source_->isValid(); }
    bool getSourceRect(Box &out) const override;
    Box getFrameRect() const override;
    const Dib32 &pixels() const { return reduced_; }

private:
    const DibCore *source_ = nullptr;
    Dib32 reduced_;
};

} // namespace morvane
