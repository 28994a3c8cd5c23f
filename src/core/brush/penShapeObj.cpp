/*
 * Manages the state of one pen tip, which is either generated from parameters or drawn from a grey
 * image. New pictures pass through makeImageTip, which derives the zoom range, zoom, checksum and
 * serial; setZoom then keeps to that range. Serials let assign recognise a picture it already
 * holds. Changes to the parameters, image or zoom drop the cached icon.
 */
#include "core/brush/penShapeObj.h"

#include "core/base/dib32.h"
#include "core/base/flatConvert.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <zlib.h>

namespace morvane {

namespace {

std::int32_t serialCounter = 0;
// Shared by both kinds of tip, so an image tip named 1 can be followed by a generated tip named 2.
std::int32_t nameCounter = 0;

} // namespace

std::int32_t PenShapeObj::nextSerial() {
    return ++serialCounter;
}

PenShapeObj::PenShapeObj() : serial(nextSerial()) {}

PenShapeObj::PenShapeObj(const PenShapeDesc *desc) : PenShapeObj() {
    valid = 1;
    if (desc)
        params = *desc;
    clearIconCache();
}

PenShapeObj::~PenShapeObj() = default;

const PenSizeLimits &PenShapeObj::activeLimits() const {
    return limits ? *limits : appPenLimits();
}

std::pair<std::int32_t, std::int32_t> PenShapeObj::zoomRange() const {
    return {1, activeLimits().largestZoom()};
}

std::pair<std::int32_t, std::int32_t> PenShapeObj::sizeRange() const {
    return {2, activeLimits().largestSize()};
}

void PenShapeObj::clearIconCache() {
    iconFlag = 0;
    iconImage.release();
}

// Parameters, name, serial and validity survive; just the image side is reset, with the zoom range
// closed to 100.
void PenShapeObj::becomeGenerated() {
    type = Generated;
    image.release();
    zoom = zoomMin = zoomMax = 100;
    largerSide = 0;
    checksum = 0;
    clearIconCache();
}

// With a valid image present the type is left alone, so an image tip can take new parameters and
// stay an image tip.
bool PenShapeObj::setParams(const PenShapeDesc &desc) {
    valid = 1;
    if (!image.isValid())
        type = Generated;
    params = desc;
    clearIconCache();
    return true;
}

bool PenShapeObj::makeImageTip() {
    type = Image;
    const std::int32_t a = std::min(image.width, image.height);
    const std::int32_t b = std::max(image.width, image.height);
    largerSide = b;
    // The shorter side should still draw as 2 pixels: a side of 50 gives 4 %, a side of 1 gives
    // 200 %, and a side of 300 gives 0, raised to 1.
    zoomMin = std::max(1, a > 0 ? 2 * 100 / a : 1);
    // The longer side must stay within the size limit: with a limit of 1000, a side of 400 allows
    // 250 %, unless the largest zoom is lower.
    zoomMax = std::min(b > 0 ? sizeRange().second * 100 / b : 100, zoomRange().second);
    // 100 % is preferred; when it lies outside the range, the nearer end is taken.
    if (zoomMin > 100)
        zoom = zoomMin;
    else if (zoomMax < 100)
        zoom = zoomMax;
    else
        zoom = 100;
    updateChecksum();
    clearIconCache();
    serial = nextSerial();
    return true;
}

// False also when z is already the zoom, so true means that the zoom changed.
bool PenShapeObj::setZoom(std::int32_t z) {
    if (!hasImage() || z == zoom || z < zoomMin || z > zoomMax)
        return false;
    clearIconCache();
    zoom = z;
    return true;
}

bool PenShapeObj::setZoomClamped(std::int32_t z) {
    // An empty range (minimum above maximum) keeps the zoom that makeImageTip chose.
    if (zoomMin <= zoomMax)
        z = std::clamp(z, zoomMin, zoomMax);
    return setZoom(z);
}

bool PenShapeObj::imageSizeAt(std::int32_t z, std::int32_t &w, std::int32_t &h) const {
    if (!hasImage())
        return false;
    const auto scaled = [z](std::int32_t side) {
        // Works in 16.16 fixed point, in 64 bits against overflow, and adds 0xFFFF to round up: a
        // side of 33 at 50 % is 16.5 and becomes 17.
        return static_cast<std::int32_t>(((std::int64_t{side} * 65536 * z / 100) + 0xFFFF) >> 16);
    };
    w = scaled(image.width);
    h = scaled(image.height);
    return true;
}

float PenShapeObj::radiusAt(std::int32_t z) const {
    // 200 joins the percent and the halving: a side of 40 at 150 % gives 30.
    return static_cast<float>(largerSide * z / 200.0);
}

bool PenShapeObj::updateChecksum() {
    checksum = 0;
    if (!hasImage() || image.width <= 0 || image.height <= 0)
        return false;
    uLong crc = crc32(0L, Z_NULL, 0);
    // Rows are fed one at a time by their pixel bytes, so padding between rows does not enter the
    // checksum.
    const auto rowBytes = static_cast<uInt>(image.width * image.bytesPerPixel);
    for (std::int32_t y = 0; y < image.height; ++y)
        crc = crc32(crc, image.getPixelPtr(0, y), rowBytes);
    checksum = static_cast<std::uint32_t>(crc);
    return true;
}

bool PenShapeObj::setImageFromDib32(const Dib32 &img) {
    bool ok = img.isValid() && ensureImageSize(image, img.size(), true);
    if (ok) {
        // The white must be in place before the conversion lays the picture over it.
        image.fillAll(255);
        ok = greyFromDib32(image, img, true);
    }
    if (!ok) {
        becomeGenerated();
        return false;
    }
    return makeImageTip();
}

bool PenShapeObj::assign(const PenShapeObj &o) {
    if (!o.valid)
        return false;
    if (o.type == Image) {
        setParams(o.params);
        // An equal serial stands for the same picture, which saves copying the pixels.
        const bool sameImage = hasImage() && serial == o.serial;
        if (!sameImage && !(o.image.isValid() && image.copyFrom(o.image)))
            return false;
        makeImageTip(); // takes the image's checksum
        // A checksum of 0 may be a failure or a true result; the second call tells them apart.
        if (checksum == 0 && !updateChecksum())
            return false;
        // Must follow makeImageTip, which has just given this tip a fresh serial and zoom. The
        // source's zoom is refused when it falls outside the range found under this tip's own
        // limits.
        serial = o.serial;
        setZoom(o.zoom);
    } else {
        // The image has to go first, since setParams keeps the type while a valid image remains.
        becomeGenerated();
        setParams(o.params);
    }
    iconFlag = 0;
    if (!o.iconImage.isValid())
        iconImage.release();
    else if (!iconImage.copyFrom(o.iconImage))
        iconImage.release();
    name = o.name;
    return true;
}

bool PenShapeObj::equals(const PenShapeObj &o) const {
    if (type != o.type || !(params == o.params))
        return false;
    if (hasImage())
        return zoom == o.zoom && image.equals(o.image);
    return true;
}

// Each call uses up a number, even though the method is const.
std::string &PenShapeObj::defaultName(std::string &out) const {
    char buf[48];
    std::snprintf(buf, sizeof buf, hasImage() ? "画像 %d" : "円形 %d", ++nameCounter);
    out = buf;
    return out;
}

void PenShapeObj::sizeLabel(std::string &out) const {
    // "%3d%%" or "%4.1f" as printf writes them, without its cost: a list paints a label per
    // brush. to_chars rounds to one decimal as printf does.
    char buf[48];
    const bool image = hasImage();
    const std::int32_t radius = params.shape.radius;
    std::to_chars_result r{};
    if (image) {
        r = std::to_chars(buf, buf + sizeof buf, zoom);
    } else if (radius >= 0 && radius % 10 != 5) {
        // Away from a half the double's rounding is the integer's: whole tenths, then the
        // digit after the point. Halves follow the double as it lies, negatives keep "-0.0".
        const std::int32_t tenths = radius / 10 + (radius % 10 > 5);
        r = std::to_chars(buf, buf + sizeof buf, tenths / 10);
        *r.ptr++ = '.';
        *r.ptr++ = static_cast<char>('0' + tenths % 10);
    } else {
        r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(radius) * 0.01,
                          std::chars_format::fixed, 1);
    }
    // Pads on the left to printf's widths: a zoom of 50 becomes " 50%", a radius of 500 becomes "
    // 5.0".
    const std::size_t n = static_cast<std::size_t>(r.ptr - buf), width = image ? 3 : 4;
    out.assign(n < width ? width - n : 0, ' ');
    out.append(buf, n);
    if (image)
        out += '%';
}

} // namespace morvane
