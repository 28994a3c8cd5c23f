#pragma once

#include "core/base/blkPlanes.h"
#include "core/base/box.h"
#include "core/base/channel.h"
#include "core/base/imageFillIF.h"

#include <cstdint>
#include <memory>
#include <string>

namespace morvane {

class MaskList;
class ReducedMaskImage;

// What the mask window and the dialogs read of a mask.
struct MaskInfo {
    static constexpr std::uint32_t kWantMemory = 1;

    const std::string *name = nullptr;
    Box rect;                   // all 0 without image
    Box thumbBox{0, 0, 32, 32}; // where the paper sits in the thumbnail
    const Channel *thumbnail = nullptr;
    std::uint32_t requestFlags = 0; // kWantMemory asks for the memory figure
    std::int32_t memory = 0;
};

// What MaskBase::kind answers: the abstract base, or the one concrete mask. A mask list creates
// only kMaskKind.
enum MaskKind : std::int32_t {
    kMaskBaseKind = 0,
    kMaskKind = 1,
};

// An 8-bit coverage channel over the paper: 0 not selected, 255 fully selected. The image
// (one plane, 64-pixel blocks) covers exactly the mask rectangle, which may start left of or
// above the paper and reach past it; a mask without image selects nothing anywhere.
class MaskBase {
public:
    static constexpr std::int32_t kThumbSide = 32;

    MaskBase(std::int32_t index, MaskList *owner);
    virtual ~MaskBase();
    MaskBase(const MaskBase &) = delete;
    MaskBase &operator=(const MaskBase &) = delete;

    // The first six forward to the image and answer false without one.
    virtual bool getPixel(Point point, std::uint32_t &value) const;
    // Every pixel becomes value; the reduced image and the thumbnail follow.
    virtual bool fill(std::uint32_t value);
    virtual bool fillRect(const Box &rect, std::uint32_t value, std::uint32_t planeMask);
    virtual bool unsupported() { return false; }
    virtual bool applyRect(const Box &rect, std::uint32_t value, FillPixelFn fn);
    // XOR with 255 inverts.
    virtual bool xorRect(const Box &rect, std::uint32_t value);

    virtual std::int32_t kind() const { return kMaskBaseKind; }
    virtual bool getInfo(MaskInfo &info) const;
    // Takes the name when the record carries one; nothing else.
    virtual bool setInfo(const MaskInfo &info);
    virtual void freeImage();
    virtual bool hasImage() const;
    // Bytes of one pixel of the image's block grid; 0 without image.
    virtual std::int32_t pixelSize() const;
    // The same rectangle, pixels and thumbnail as other; the name "<other> (コピー)".
    virtual bool copyFrom(const MaskBase &other);
    // A new all-zero image over rect, the reduced image and a cleared 32 x 32 thumbnail with
    // the paper placed in it.
    virtual bool createImage(Size paperSize, const Box &rect);
    virtual bool createPlanes() = 0;
    virtual bool prepareReducedImage(Size) { return false; }
    virtual bool hasReducedImage() const;

    // Redraws the part of the thumbnail that shows the paper rectangle.
    bool updateThumbnail(const Box &rect);
    // A cleared 32 x 32 thumbnail with the paper of this size placed in it.
    bool updateThumbnailFrame(Size paperSize);
    // The whole mask, nearest-neighbour, into an 8-bit image of the size (its aspect kept,
    // placed at 0, 0; pixels outside that box are left as they are).
    bool renderPreview(Channel &image, Size size) const;
    void setName(const MaskBase &other) { name_ = other.name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // Turns blocks whose bytes are all equal into uniform blocks; the bytes given back.
    std::uint64_t compact();
    // Bounds of the non-zero pixels; false when there are none (or no image).
    bool contentBounds(Box &out) const;

    std::int32_t index() const { return index_; }
    void setIndex(std::int32_t index) { index_ = index; }
    std::int32_t serial() const { return serial_; }
    const std::string &name() const { return name_; }
    const Box &rect() const { return rect_; }
    BlkPlaneA8 *image() const { return image_.get(); }
    // Plane 0 of the image, or null.
    BlkImgChannel *plane() const;
    const Box &thumbBox() const { return thumbBox_; }
    const Channel &thumbnail() const { return thumbnail_; }
    ReducedMaskImage *reducedImage() const { return reduced_.get(); }
    MaskList *owner() const { return owner_; }
    void setOwner(MaskList *owner) { owner_ = owner; }
    // The owner's paper size, (0, 0) without owner.
    Size paperSize() const;

protected:
    std::int32_t index_;
    std::int32_t serial_;
    std::string name_;
    Box rect_;
    std::unique_ptr<BlkPlaneA8> image_;
    Box thumbBox_;
    Channel thumbnail_;
    std::unique_ptr<ReducedMaskImage> reduced_;
    MaskList *owner_;
};

// The one concrete mask.
class Mask : public MaskBase {
public:
    using MaskBase::MaskBase;
    std::int32_t kind() const override { return kMaskKind; }
    bool createPlanes() override;
    bool prepareReducedImage(Size paperSize) override;

    // A copy of src shifted by offset over the union of its content, the moved content and
    // the paper (moving the selection); null on failure.
    static std::unique_ptr<Mask> copyOf(MaskList &owner, Point offset, const Mask &src);
};

} // namespace morvane
