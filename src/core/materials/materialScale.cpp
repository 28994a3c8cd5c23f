#include "core/materials/materialScale_p.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/exScaleImageHQ.h"
#include "platform/cpuLevel.h"

namespace morvane {

namespace {

// The processor level that picks the vector form of the 32-bit scaler (both give the same
// bytes).
int scalerLevel() {
    static const int level = detectCpuLevel();
    return level;
}

} // namespace

bool scaleGreyHQ(const Channel &src, Channel &dst) {
    if (!src.isValid() || !dst.isValid())
        return false;
    DibBMPIF from(const_cast<Channel *>(&src), src.isTopDown());
    DibBMPIF to(&dst, dst.isTopDown());
    ExScaleImageHQ8 scaler(&from, &to);
    return scaler.scale(Box::fromSize(src.size()), Box::fromSize(dst.size()));
}

bool scalePlanesHQ(const PlaneArray4 &src, PlaneArray4 &dst) {
    if (!src.isValid() || !dst.isValid())
        return false;
    const Box sb = src.box(), db = dst.box();
    // The planes are scaled as one interleaved B, G, R, A image.
    Dib32 from, to;
    if (!from.create(sb.w, sb.h, true) || !to.create(db.w, db.h, true))
        return false;
    auto &planes = const_cast<PlaneArray4 &>(src); // readRow only reads
    for (std::int32_t y = 0; y < sb.h; ++y)
        if (planes.readRow(Point{sb.x, sb.y + y}, sb.w, from.getPixelPtr(0, y), 4 * sb.w) !=
            4 * sb.w)
            return false;
    DibBMPIF fromIF(&from, true);
    DibBMPIF toIF(&to, true);
    if (!scaleImageHQ32(scalerLevel(), &fromIF, &toIF, Box::fromSize(from.size()),
                        Box::fromSize(to.size())))
        return false;
    return dst.loadFromImage(Point{db.x, db.y}, to, Box::fromSize(to.size()));
}

} // namespace morvane
