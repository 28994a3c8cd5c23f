#pragma once

#include "core/base/box.h"
#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "core/base/imageFillIF.h"
#include "core/base/planeKinds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

class BMPIF;

// An image kept as separate one-byte planes placed at a rectangle. Base of the flat plane
// arrays and of the block plane sets; the planes themselves live in the subclasses.
class PlaneArray : public ImageFillIF {
public:
    explicit PlaneArray(std::int32_t planeCount) : planeCount(planeCount) {}
    ~PlaneArray() override = default;
    PlaneArray(const PlaneArray &) = delete;
    PlaneArray &operator=(const PlaneArray &) = delete;

    virtual std::int32_t kind() const { return kPlaneArrayKind; }
    virtual bool isValid() const { return valid; }
    virtual std::int32_t alphaIndex() const = 0;
    virtual std::int32_t alphaCount() const = 0;
    virtual std::int32_t bytesPerSample() const = 0;
    virtual const Box &box() const = 0;
    virtual std::uint64_t usedBytes() const { return 0; }
    // Releases every plane and makes them anew over box. A memory failure is logged and
    // reported as false.
    virtual bool create(const Box &box, bool topDown);
    // Frees every plane; true when at least one was released.
    virtual bool releaseAll();
    virtual bool savePlaneAsBmp(const std::string &path, std::int32_t index) = 0;
    virtual bool saveAsBmp(const std::string &path) = 0;
    virtual bool planeNonZeroBounds(std::int32_t, Box &) { return false; }
    virtual std::int32_t readRow(Point pt, std::int32_t n, std::uint8_t *dst, std::int32_t max) = 0;
    virtual std::int32_t writeRow(Point pt, std::int32_t n, const std::uint8_t *src,
                                  std::int32_t max) = 0;
    virtual bool setBox(const Box &box) = 0;
    virtual bool createPlane(std::int32_t index) = 0;
    virtual bool releasePlane(std::int32_t index) = 0;

    // Fills the colour of fully transparent pixels from their visible neighbours, plane by
    // plane (box in plane coordinates). Only for arrays whose last plane is their one alpha
    // plane after at least one colour plane.
    bool bleedColour(const Box &box);
    // The one-byte flat plane i, when the array keeps flat planes.
    virtual Channel *flatPlane(std::int32_t) { return nullptr; }

    std::int32_t planeCount;
    bool topDown = true;
    bool valid = false;

protected:
    // Makes every plane over the box already set (create's last step); true when all were
    // made. One after another here.
    virtual bool createPlanes();
};

// Changes plane where alpha is 0: each such pixel of box takes the mean of its opaque
// neighbours (of the eight around it inside the image); with none it is kept. False when the
// sizes differ or box misses the plane, or when work memory cannot be had.
bool bleedChannelColour(Channel &plane, const Channel &alpha, const Box &box);

using PlaneRowFn = void (*)(std::uint8_t *dst, const std::uint8_t *src, std::int32_t n);

// Flat planes at a rectangle: N owned one-byte Channel planes of one size and row order.
class PlaneArrayN : public PlaneArray {
public:
    explicit PlaneArrayN(std::int32_t n);
    ~PlaneArrayN() override;

    std::int32_t kind() const override { return kPlaneArrayNKind; }
    std::int32_t alphaIndex() const override { return planeCount; }
    std::int32_t alphaCount() const override { return 0; }
    std::int32_t bytesPerSample() const override { return 1; }
    const Box &box() const override { return rect; }
    // Keeps the planes and their pixels when only the position changes.
    bool create(const Box &box, bool topDown) override;
    // Takes box over the planes' own memory when the planes were made for at least its width
    // and height: each plane becomes a plain image of box's size, its pixels in no particular
    // order unless the size stayed. False, the array untouched, when the memory is too small
    // or the array is not valid or borrows its planes; false and invalid when a plane's row
    // table cannot be had.
    bool fitWithin(const Box &box);
    // The size the planes' memory was made for; at least the array's size.
    Size allocated() const { return allocated_; }
    bool savePlaneAsBmp(const std::string &path, std::int32_t index) override;
    bool saveAsBmp(const std::string &) override { return false; }
    bool planeNonZeroBounds(std::int32_t index, Box &out) override;
    std::int32_t readRow(Point, std::int32_t, std::uint8_t *, std::int32_t) override { return 0; }
    std::int32_t writeRow(Point, std::int32_t, const std::uint8_t *, std::int32_t) override {
        return 0;
    }
    bool setBox(const Box &box) override;
    bool createPlane(std::int32_t index) override;
    bool releasePlane(std::int32_t index) override;
    virtual bool getPlaneSize(Size &size) const;
    virtual Box getRect() const;
    // Copies the planes of box (source coordinates) to point with the plain byte copy.
    virtual bool copyFrom(Point point, const PlaneArrayN &source, Box box);
    // Per plane and row: fn(this plane's row at point, the source plane's row of box, w).
    virtual bool copyPlanesFrom(Point point, const PlaneArrayN &source, Box box, PlaneRowFn fn);
    Channel *flatPlane(std::int32_t i) override { return entryAt(i); }

    // Every plane i becomes byte i of value (planes from the fifth on: 0).
    bool fill(std::uint32_t value) override;
    bool fillBox(const Box &box, std::uint32_t value, std::uint32_t planeMask) override;

    Channel *entryAt(std::int32_t index) const;
    // Addresses of point in the first n planes and, when asked, their signed strides.
    bool getPixelPtrs(Point point, std::uint8_t **addresses, std::int32_t n,
                      std::int32_t *steps) const;
    // Per plane and row: fn(plane row at point, source's rowAt(box.x, box.y + k), box.w).
    // The source must have direct rows.
    bool copyFromImageRows(Point point, BMPIF &source, Box box, PlaneRowFn fn);
    // Every present plane repeats the edge pixels of box (cut to rect) outward over the rest
    // of the plane. False when box misses rect.
    bool extendEdgesAll(Box box);

    std::int32_t width = 0;
    std::int32_t height = 0;
    Box rect{};

protected:
    // A borrowing array keeps pointers it does not own.
    PlaneArrayN(std::int32_t n, bool owning);
    // The row of plane i at image point (x, y), no checks.
    std::uint8_t *planeRow(std::int32_t i, std::int32_t x, std::int32_t y) const;

    bool owning_ = true;
    Size allocated_{};
    std::vector<std::unique_ptr<Channel>> owned_;
    std::vector<Channel *> planes_;
};

// One plane: single masks and coverage images.
class PlaneArray1 : public PlaneArrayN {
public:
    PlaneArray1() : PlaneArrayN(1) {}
    std::int32_t kind() const override { return kPlaneArray1Kind; }
    bool isValid() const override { return valid && planeCount == 1; }
    std::int32_t alphaIndex() const override { return 0; }
    std::int32_t alphaCount() const override { return 1; }
    bool saveAsBmp(const std::string &path) override { return savePlaneAsBmp(path, 0); }
    std::int32_t readRow(Point pt, std::int32_t n, std::uint8_t *dst, std::int32_t max) override;
    std::int32_t writeRow(Point pt, std::int32_t n, const std::uint8_t *src,
                          std::int32_t max) override;
};

// Four planes B, G, R, A: the pen buffers.
class PlaneArray4 : public PlaneArrayN {
public:
    PlaneArray4() : PlaneArrayN(4) {}
    std::int32_t kind() const override { return kPlaneArray4Kind; }
    bool isValid() const override { return valid && planeCount == 4; }
    std::int32_t alphaIndex() const override { return 3; }
    std::int32_t alphaCount() const override { return 1; }
    // Writes a 32-bit .bmp file.
    bool saveAsBmp(const std::string &path) override;
    // Interleaves the planes into B, G, R, A pixels.
    std::int32_t readRow(Point pt, std::int32_t n, std::uint8_t *dst, std::int32_t max) override;
    // Splits B, G, R, A pixels into the planes.
    std::int32_t writeRow(Point pt, std::int32_t n, const std::uint8_t *src,
                          std::int32_t max) override;
    bool copyFrom(Point point, const PlaneArrayN &source, Box box) override;

    // Clips a transfer against this rect and the source's box and takes the four plane
    // addresses and strides on both sides.
    bool gatherPair(Point &point, const PlaneArray4 &source, Box &box, std::uint8_t **addresses,
                    std::int32_t *steps, std::uint8_t **srcAddresses, std::int32_t *srcSteps) const;
    // Loads the box of a 32-bit flat image at point, splitting its pixels into the planes.
    bool loadFromImage(Point point, const Dib32 &image, Box box);
    // Row function of forEachRow: context, x, y, the four plane rows, the mask row or null,
    // the pixel count.
    using RowFn = void (*)(void *context, std::int32_t x, std::int32_t y,
                           std::uint8_t *const planes[4], const std::uint8_t *mask, std::int32_t n);
    bool forEachRow(Point point, Box box, BMPIF *mask, RowFn fn, void *context);
    // Where planes 0-2 hold the bytes of fromColour they take toColour's, and with withAlpha
    // plane 3 takes its byte 3.
    bool replaceColour(Box box, std::uint32_t fromColour, std::uint32_t toColour, bool withAlpha);
};

// Planes that belong to other arrays, borrowed for one operation; never deleted here.
class BorrowedPlaneArray : public PlaneArrayN {
public:
    explicit BorrowedPlaneArray(std::int32_t n) : PlaneArrayN(n, false) {}
    // Points the array at planes (each at least the size of box).
    bool replacePlanes(const Box &box, Channel *const *planes, std::int32_t n);
    // Takes a new rectangle over the borrowed planes without touching them.
    bool create(const Box &box, bool topDown) override;
    bool createPlane(std::int32_t) override { return false; }
    bool releasePlane(std::int32_t index) override;
};

} // namespace morvane
