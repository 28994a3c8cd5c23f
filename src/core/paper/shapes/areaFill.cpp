/*
 * Packs and unpacks fill commands, picks a routine from the layer's protections and the kind of
 * fill, and carries that routine out one pixel row at a time. A LayerAreaFill needs a successful
 * prepare, which lays out its scratch rows, before fillRow. Each fillRow builds a colour source
 * and a coverage row, changes the plane rows in place and passes the weight it used on to the
 * border. placeCoverageImage stands apart and copies a carried image into a one-byte destination.
 */
#include "core/paper/shapes/areaFill.h"

#include "core/base/byteFields.h"
#include "core/base/greyPixels.h"
#include "core/blend/blendDispatch.h"

#include <algorithm>
#include <cstring>

namespace morvane {

void FillParams::write(std::uint8_t *body) const {
    putU16(body, layerIndex);
    putU16(body + 2, maskIndex);
    putU16(body + 4, flags);
    putU32(body + 6, colour);
    putU32(body + 14, opacity);
}

bool FillParams::read(const std::uint8_t *body, std::size_t size, FillParams &out) {
    if (!body || size < kHeadSize)
        return false;
    out.layerIndex = getU16(body);
    out.maskIndex = getU16(body + 2);
    out.flags = getU16(body + 4);
    out.colour = getU32(body + 6);
    out.opacity = getU32(body + 14);
    return true;
}

std::uint32_t FillParams::areaAlpha() const {
    // Capped before the multiplication, so the result stays within 255; 500 gives 127500 / 1000 =
    // 127.
    return std::min<std::uint32_t>(opacity, 1000) * 255 / 1000;
}

std::uint32_t FillParams::shapeAlpha() const {
    return std::uint32_t(float(std::min<std::uint32_t>(opacity, 1000)) * 0.001f * 255.0f);
}

void CoverageImageParams::write(std::uint8_t *body) const {
    putU16(body, layerIndex);
    putU16(body + 2, maskIndex);
    body[5] = bitsPerPixel;
    putI32(body + 6, place.x);
    putI32(body + 10, place.y);
    putI32(body + 14, place.w);
    putI32(body + 18, place.h);
    putU32(body + 22, colour);
    body[28] = alpha;
    body[38] = mode;
}

// Reads up to byte 38 with no length to check, so the caller must hold a full body; the result
// still has to pass fits before the pixels are used.
CoverageImageParams CoverageImageParams::parse(const std::uint8_t *body) {
    CoverageImageParams p;
    p.layerIndex = getU16(body);
    p.maskIndex = getU16(body + 2);
    p.bitsPerPixel = body[5];
    p.place = {getI32(body + 6), getI32(body + 10), getI32(body + 14), getI32(body + 18)};
    p.colour = getU32(body + 22);
    p.alpha = body[28];
    p.mode = body[38];
    return p;
}

bool CoverageImageParams::fits(std::size_t extraSize) const {
    if (bitsPerPixel != 8 || place.w < 1 || place.h < 1 || place.w > kMaxImageSide ||
        place.h > kMaxImageSide)
        return false;
    return std::uint64_t(place.w) * std::uint64_t(place.h) <= extraSize;
}

bool placeCoverageImage(BMPIF &destination, const CoverageImageParams &params,
                        const std::uint8_t *pixels) {
    if (!pixels || !destination.hasDirectRows() || destination.getBytesPerPixel() != 1)
        return false;
    Rect area;
    if (!intersectRect(area, destination.getRect().toRect(), params.place.toRect()))
        return false;
    if (!destination.beginRows(1))
        return false;
    const std::int64_t n = std::int64_t{area.right} - area.left;
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        std::uint8_t *row = destination.rowAt(area.left, y);
        if (!row)
            return false;
        // Where the image starts left of or above the destination, its offset moves along.
        const std::int64_t sx = std::int64_t{area.left} - params.place.x;
        const std::int64_t sy = std::int64_t{y} - params.place.y;
        // place.w is the stride: an image 40 wide placed at (-10, 5) has sx 10, and destination
        // row 7 reads from 2 * 40 + 10 = 90.
        std::memcpy(row, pixels + sy * params.place.w + sx, std::size_t(n));
        destination.commitRow(area.left, y, std::int32_t(n));
    }
    return true;
}

FillRoutine chooseFillRoutine(const FillTarget &target, bool erase, bool transparentPart,
                              bool withSelection) {
    // Decided before any protection is looked at, so this case wins over the ones below.
    if (transparentPart)
        return withSelection ? FillRoutine::Refused : FillRoutine::TransparentColour;
    if (target.alphaProtected && target.colourProtected)
        return FillRoutine::None;
    // Comes before the erase test: an erase on an alpha-protected layer changes colour and leaves
    // the alpha alone.
    if (target.alphaProtected)
        return FillRoutine::ColourOnly;
    if (erase)
        return FillRoutine::Erase;
    if (target.singleColourLayer)
        return FillRoutine::SingleColour;
    if (target.colourProtected)
        return FillRoutine::AlphaOnly;
    return FillRoutine::Normal;
}

namespace {

// Indexes of the scratch rows. The first four follow the order of the planes and of the colour's
// bytes from the lowest up, so fillRow can use one k for all; kRowCount sizes the buffer.
enum Row { kB, kG, kR, kA, kCoverage, kAlpha, kWork, kRowCount };

} // namespace

LayerAreaFill::LayerAreaFill(FillRoutine routine, std::uint32_t colour, std::uint32_t alpha,
                             SpanProcessor *processor)
    : routine_(routine), colour_(colour), alpha_(std::min<std::uint32_t>(alpha, 255)),
      processor_(processor) {}

bool LayerAreaFill::prepare(std::int32_t width) {
    if (width <= 0 || width > (1 << 24))
        return false;
    const std::int32_t a = (width + 31) & ~31;
    if (!rows_.resize(std::uint64_t(a) * kRowCount))
        return false;
    // row() multiplies by capacity_, so it is set before the alpha row is addressed. That row is
    // filled once here and only read afterwards.
    capacity_ = a;
    std::memset(row(kAlpha), int(alpha_), std::size_t(a));
    return true;
}

void LayerAreaFill::fillRow(std::uint8_t *const planes[4], const std::uint8_t *selection,
                            std::uint8_t *border, std::int32_t x, std::int32_t y, std::int32_t n) {
    if (n <= 0 || routine_ == FillRoutine::None || routine_ == FillRoutine::Refused)
        return;
    n = std::min(n, capacity_);
    std::uint8_t *s[4] = {row(kB), row(kG), row(kR), row(kA)};
    const bool pattern = processor_ && processor_->readPatternRow(x, y, s, n);
    if (!pattern) {
        // Byte k goes to row k: 0x112233 gives B 0x33, G 0x22 and R 0x11. The A row made here is
        // not read; only a pattern's alpha counts.
        for (int k = 0; k < 4; ++k)
            std::memset(s[k], int((colour_ >> (8 * k)) & 0xFF), std::size_t(n));
    }
    std::uint8_t *q = row(kCoverage);
    const std::uint8_t *alphaRow = row(kAlpha);
    // q becomes the amount each pixel receives: the selection scaled by the alpha, or the alpha
    // alone, then reduced by a pattern's own alpha.
    if (selection) {
        std::memcpy(q, selection, std::size_t(n));
        BlendDispatch::rowMultiplyConst(q, alpha_, n);
    } else {
        std::memcpy(q, alphaRow, std::size_t(n));
    }
    if (pattern)
        BlendDispatch::rowMultiply(q, s[kA], n);

    std::uint8_t *a = planes[3];
    std::uint8_t *w = row(kWork);
    const std::uint8_t *borderWeight = q;
    switch (routine_) {
    case FillRoutine::Normal:
        // The alpha plane is updated first because the colour weight is worked out from the
        // coverage and the new alpha; swapping the steps would weigh against the old one.
        BlendDispatch::rowUnion(a, q, n);
        for (std::int32_t i = 0; i < n; ++i)
            w[i] = normalColourWeight(q[i], a[i]);
        for (int k = 0; k < 3; ++k)
            BlendDispatch::rowMix(planes[k], s[k], w, n);
        borderWeight = w;
        break;
    case FillRoutine::AlphaOnly:
        BlendDispatch::rowUnion(a, q, n);
        break;
    case FillRoutine::ColourOnly:
        for (int k = 0; k < 3; ++k)
            BlendDispatch::rowMix(planes[k], s[k], q, n);
        break;
    case FillRoutine::SingleColour:
        if (pattern) {
            for (std::int32_t i = 0; i < n; ++i)
                w[i] = greyOfRgb(s[kR][i], s[kG][i], s[kB][i]);
        } else {
            std::memset(w, 255 - greyOfPixel(colour_), std::size_t(n));
        }
        BlendDispatch::rowMix(a, w, q, n);
        break;
    case FillRoutine::Erase:
        borderWeight = selection ? q : alphaRow;
        BlendDispatch::rowReduce(a, a, borderWeight, n);
        break;
    case FillRoutine::TransparentColour:
        // The alpha stays 0 here, and neither the selection nor the fill's alpha takes part. The
        // border weight is 255 for the recoloured pixels and 0 elsewhere.
        for (std::int32_t i = 0; i < n; ++i) {
            w[i] = a[i] == 0 ? 255 : 0;
            if (a[i] == 0)
                for (int k = 0; k < 3; ++k)
                    planes[k][i] = std::uint8_t((colour_ >> (8 * k)) & 0xFF);
        }
        borderWeight = w;
        break;
    case FillRoutine::None:
    case FillRoutine::Refused:
        return;
    }
    // Waits until after the switch because the routine picks the weight: w for the normal and
    // transparent cases, the coverage or the plain alpha row for the others.
    if (border)
        BlendDispatch::rowReduce(border, border, borderWeight, n);
}

} // namespace morvane
