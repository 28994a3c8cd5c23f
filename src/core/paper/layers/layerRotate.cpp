// Turning a layer by any angle with area-averaged resampling.
#include "core/paper/layers/layerRotate.h"

#include "core/base/appException.h"
#include "core/base/appServices.h"
#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/blockAdapters.h"
#include "core/base/exScaleImageHQ.h"
#include "core/base/rotateTile.h"
#include "core/base/rowCacheAccessor.h"
#include "core/base/scaleImageHQ.h"
#include "core/blend/blendModeTable.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/layers/layerQuarterTurn.h"
#include "core/paper/masks/mask.h"

#include <algorithm>
#include <cmath>

namespace morvane {
namespace {

constexpr std::int32_t kTile = 256;
// Upper limit for the rows requested from the source at once: a box 300 high asks for 300, one
// 2000 high for 512. A 256 x 256 tile turned by any angle spans about 363 source rows at most,
// which is below it.
constexpr std::int32_t kMaxSourceRows = 512;
// Pixel coordinates must stay inside the 16.16 range.
constexpr std::int64_t kFixedLimit = 32767;

bool inFixedRange(std::int64_t v) {
    return v >= -kFixedLimit && v <= kFixedLimit;
}

// The turned corners' integer cover; false when a corner leaves the 16.16 range.
bool turnedCover(const Rect &content, Point centre, std::int32_t sine, std::int32_t cosine,
                 Rect &out) {
    // Turns the four outer corners in 64 bits, since the product of two 16.16 values has 32
    // fraction bits and would overflow 32. Each product is shifted back by 16 before the centre is
    // added.
    std::int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (const std::int64_t px : {content.left, content.right})
        for (const std::int64_t py : {content.top, content.bottom}) {
            const std::int64_t dx = px * 65536 - centre.x, dy = py * 65536 - centre.y;
            const std::int64_t nx = ((dx * cosine) >> 16) + ((dy * sine) >> 16) + centre.x;
            const std::int64_t ny =
                ((dx * -std::int64_t{sine}) >> 16) + ((dy * cosine) >> 16) + centre.y;
            minX = std::min(minX, nx);
            maxX = std::max(maxX, nx);
            minY = std::min(minY, ny);
            maxY = std::max(maxY, ny);
        }
    // The shift rounds down, for negative values too, and the far edges always get one more pixel.
    // Content of 100 x 60 at the origin turned by 90 degrees about (50, 30) covers x 20 to 80 and
    // y -20 to 80, so out is 20 to 81 and -20 to 81.
    const std::int64_t left = minX >> 16, top = minY >> 16;
    const std::int64_t right = (maxX >> 16) + 1, bottom = (maxY >> 16) + 1;
    if (!inFixedRange(left) || !inFixedRange(top) || !inFixedRange(right) || !inFixedRange(bottom))
        return false;
    out = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
           static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
    return true;
}

} // namespace

bool rotationSinCos(float angle, std::int32_t &sine, std::int32_t &cosine) {
    if (!std::isfinite(angle))
        return false;
    // Negated because the mapping in turnedCover turns counter-clockwise on screen for a positive
    // sine, while a positive angle means clockwise. The values are cut towards zero: 45 degrees
    // gives a sine of -46340 and a cosine of 46340.
    const double theta = -std::fmod(static_cast<double>(angle), 360.0) * 0.017453292519943295;
    sine = static_cast<std::int32_t>(std::sin(theta) * 65536.0);
    cosine = static_cast<std::int32_t>(std::cos(theta) * 65536.0);
    return true;
}

bool runTiledRotation(ScaleImage &scaler, BMPIF &source, BMPIF &destination, const Box &sourceBox,
                      const Box &destinationBox, const Rect &target, Point centre,
                      std::int32_t sine, std::int32_t cosine) {
    // Both boxes are set before prepare is called on the scaler. An empty destinationBox stands
    // for the whole destination.
    scaler.srcBox = sourceBox;
    scaler.dstBox = destinationBox.isEmpty() ? destination.getRect() : destinationBox;
    if (!scaler.prepare() || !source.beginRows(std::min(sourceBox.h, kMaxSourceRows)))
        return false;
    scaler.rowsFailed = false;
    // The 64-bit counters cannot overflow when a tile step passes the target's edge. A failure
    // flagged during one tile ends both loops before the next.
    for (std::int64_t y = target.top; y < target.bottom && !scaler.rowsFailed; y += kTile)
        for (std::int64_t x = target.left; x < target.right && !scaler.rowsFailed; x += kTile)
            rotateTile(scaler, destination,
                       {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}, scaler.dstBox,
                       centre, sine, cosine);
    // A turn with rows it could not read or write is no turn of the layer.
    return !scaler.rowsFailed;
}

bool rotateImageHQ32(std::int32_t level, BMPIF &source, BMPIF &destination, const Box &sourceBox,
                     const Box &destinationBox, const Rect &target, Point centre, std::int32_t sine,
                     std::int32_t cosine) {
    if (level >= 2) {
        ExScaleImageHQ32Simd scaler(&source, &destination);
        return runTiledRotation(scaler, source, destination, sourceBox, destinationBox, target,
                                centre, sine, cosine);
    }
    ExScaleImageHQ32 scaler(&source, &destination);
    return runTiledRotation(scaler, source, destination, sourceBox, destinationBox, target, centre,
                            sine, cosine);
}

std::int32_t rotatePlaneList(BlkPlanes &source, BlkPlanes &destination, const Box &sourceBox,
                             const Box &destinationBox, const Rect &target, Point centre,
                             std::int32_t sine, std::int32_t cosine) {
    // Requiring at least one plane keeps the result unambiguous: 0 can only mean failure.
    if (source.planeCount != destination.planeCount || source.planeCount < 1)
        return 0;
    for (std::int32_t i = 0; i < source.planeCount; ++i) {
        BlkImgChannel *from = source.plane(i), *to = destination.plane(i);
        if (from == nullptr || to == nullptr)
            return 0;
        // Accessors and scaler are built anew for each plane. When a later plane fails, the
        // earlier ones have already been written, so the caller must discard the destination, as
        // makeRotatedLayer does with its unfinished layer.
        RowCacheAccessor src(from), dst(to);
        ScaleImageHQ8 scaler(&src, &dst);
        if (!runTiledRotation(scaler, src, dst, sourceBox, destinationBox, target, centre, sine,
                              cosine))
            return 0;
    }
    return source.planeCount;
}

std::unique_ptr<LayerBase> makeRotatedLayer(LayerList &list, float angle, const LayerBase &layer,
                                            PlaneArrayN *cachePlanes) {
    std::int32_t sine = 0, cosine = 0;
    if (layer.type() != kLayerTypeNormal || !layer.hasImage() ||
        !rotationSinCos(angle, sine, cosine))
        return nullptr;
    if (!hasSomethingToTurn(layer))
        return blankTurnedLayer(list, layer, kLayerTypeNormal);
    Box sourceBox;
    // A layer can get here with extra planes but no alpha; the whole canvas is then turned, so
    // that those planes are still carried over.
    if (!layer.image()->planeNonZeroBounds(layer.alphaPlaneIndex(), sourceBox))
        sourceBox = layer.rect();
    const Rect edges = turnCentreEdges(layer.rect(), list.paperSize());
    // The sum of the edges is kept and halved only in 16.16, so a half pixel survives: edges 0 and
    // 101 give 101 * 65536 / 2 = 3309568, which is 50.5. Only sums are used, as turnCentreEdges
    // may return reversed edges.
    const std::int64_t sumX = std::int64_t{edges.left} + edges.right;
    const std::int64_t sumY = std::int64_t{edges.top} + edges.bottom;
    const Rect content = sourceBox.toRect();
    // These checks come before the narrowing to 32 bits below. The turned corners can still leave
    // the range, which turnedCover tests separately.
    if (!inFixedRange(sumX) || !inFixedRange(sumY) || !inFixedRange(content.left) ||
        !inFixedRange(content.top) || !inFixedRange(content.right) || !inFixedRange(content.bottom))
        return nullptr;
    const Point centre{static_cast<std::int32_t>(sumX * 65536 / 2),
                       static_cast<std::int32_t>(sumY * 65536 / 2)};
    Rect target;
    if (!turnedCover(content, centre, sine, cosine, target))
        return nullptr;
    const Size paper = list.paperSize();
    const Box canvas = unionOfBoxes(Box::fromRect(target), Box::fromSize(paper));

    std::unique_ptr<LayerBase> rotated = list.newLayerObject(layer.index(), kLayerTypeNormal);
    if (rotated == nullptr || !rotated->create(paper, canvas, layer.attrs()) ||
        !rotated->initImage())
        return nullptr;
    BlkPlaneCachedBMPIF to(rotated->image());
    GeometrySource from(layer.image(), cachePlanes, sourceBox);
    if (!rotateImageHQ32(appServices().cpuLevel, from.image(), to, sourceBox, canvas, target,
                         centre, sine, cosine))
        return nullptr;
    // The extra planes are read from the layer itself, not from the cache, with the same boxes,
    // centre, sine and cosine as the pixels, so both stay aligned. The kinds are compared only
    // after createExtraPlanes has succeeded.
    if (layer.hasExtraPlanes()) {
        if (!rotated->createExtraPlanes() || layer.extraPlanes()->kind() != kBlkPlaneGA8Kind ||
            rotated->extraPlanes()->kind() != kBlkPlaneGA8Kind ||
            rotatePlaneList(*layer.extraPlanes(), *rotated->extraPlanes(), sourceBox, canvas,
                            target, centre, sine, cosine) == 0)
            return nullptr;
    }
    rotated->copyAttributes(layer);
    rotated->updateThumbnail(Box::fromRect(target));
    return rotated;
}

bool rotateLayer(LayerList &list, std::int32_t index, float angle, Box &changed,
                 LayerCacheCtx *cache, std::unique_ptr<LayerBase> *old) {
    return failOnMemoryFailure(false, [&] {
        LayerBase *layer = list.at(index);
        // Only an exact 0 is turned away here. An angle of 360 passes, is reduced to 0 in
        // rotationSinCos and still yields a new layer that replaces the old one.
        if (angle == 0.0f || layer == nullptr)
            return false;
        // A null result is no failure here, unlike in the quarter turn: makeRotatedLayer accepts
        // null planes.
        PlaneArrayN *cachePlanes = loadCachePlanes(cache, index, *layer);
        std::unique_ptr<LayerBase> rotated = makeRotatedLayer(list, angle, *layer, cachePlanes);
        if (rotated == nullptr)
            return false;
        // The reference stays valid after the move, which passes on the pointer and not the layer.
        const LayerBase &made = *rotated;
        std::unique_ptr<LayerBase> former;
        if (!list.replaceAt(index, std::move(rotated), &former))
            return false;
        // Must precede handOut, which gives former away.
        const Rect both = LayerList::unionContentBounds(*former, made);
        changed = Box::fromRect(both);
        handOut(std::move(former), old);
        return true;
    });
}

} // namespace morvane
