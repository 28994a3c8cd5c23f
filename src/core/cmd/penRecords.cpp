// The pen records carry a brush in the same packed form that brush files give it: the kind
// block, the eight per-kind values as four 32-bit words, the fifteen option bytes and the
// stroke values, so a recording rebuilds exactly the brush that painted.
#include "core/cmd/penRecords.h"

#include "core/base/byteFields.h"
#include "core/brush/penMethodObj.h"

#include <algorithm>

namespace morvane {

namespace {

// The option bytes 0 to 5 travel as these bits of the option record's flag word.
constexpr int kOptionBits[6] = {0, 1, 8, 9, 10, 12};

std::uint16_t low16(std::int32_t v) {
    return static_cast<std::uint16_t>(v);
}

} // namespace

PenRecordSource penRecordSourceOf(const PenMethodObj &brush) {
    PenRecordSource pen;
    const PenShapeObj &tip = brush.tip;
    auto &t = pen.tip;
    t.valid = tip.valid != 0;
    t.type = static_cast<std::uint8_t>(tip.type);
    t.serial = static_cast<std::uint32_t>(tip.serial);
    t.zoom = low16(tip.zoom);
    t.curveType = static_cast<std::uint8_t>(tip.params.curve.type);
    t.curveA = low16(tip.params.curve.flat);
    t.curveB = low16(tip.params.curve.add);
    t.size = tip.params.shape.radius;
    t.ratio = low16(tip.params.shape.minRadius);
    t.aspect = low16(tip.params.shape.flattening);
    t.angle = low16(tip.params.shape.angle);
    t.optionFlags[0] = tip.params.options.density;
    t.optionFlags[1] = tip.params.options.coverage;
    t.optionFlags[2] = tip.params.options.curve;
    t.edgeThreshold = tip.params.options.binLevel;
    t.optionValue = tip.params.options.storedBinLevel;
    t.image = tip.hasImage() ? &tip.image : nullptr;

    const PenMethodParams &p = brush.params;
    auto &b = pen.brush;
    b.valid = brush.valid != 0;
    b.kindBlock[0] = static_cast<std::uint8_t>((p.penFlag ? 1 : 0) | (p.alphaProtect ? 2 : 0));
    b.kindBlock[2] = static_cast<std::uint8_t>(p.kind);
    b.kindBlock[3] = p.variant;
    b.kindBlock[4] = static_cast<std::uint8_t>(p.linePrecision);
    b.kindBlock[5] = static_cast<std::uint8_t>(p.blendMode);
    b.kindBlock[6] = p.colourProtect;
    b.kindBlock[7] = static_cast<std::uint8_t>(p.blendVariant);
    for (int i = 0; i < 4; ++i)
        b.strengths[i] = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(low16(p.modeOptions[2 * i])) |
            static_cast<std::uint32_t>(low16(p.modeOptions[2 * i + 1])) << 16);
    for (int i = 0; i < 15; ++i)
        b.options[i] = p.*kPenOptionBytes[i];
    b.strokeFlags =
        static_cast<std::uint16_t>((p.pressureRadius ? 1 : 0) | (p.pressureDensity ? 2 : 0) |
                                   (p.rotateWithStroke ? 0x100 : 0));
    b.density = low16(p.density);
    b.scatter = low16(p.positionJitter);
    b.gamma = low16(p.hardness);
    b.spacing = low16(p.spacing);
    b.startTaper = low16(p.taperIn);
    b.endTaper = low16(p.taperOut);
    return pen;
}

bool readTipRecord(CtxRec rec, const std::uint8_t *r, PenShapeObj &tip) {
    PenShapeDesc desc = tip.params;
    switch (rec) {
    case CtxRec::DensityCurve:
        desc.curve.type = std::min<std::int32_t>(r[0], PenDensityCurve::kLastType);
        desc.curve.flat = std::min<std::int32_t>(getU16(r + 2), 1000);
        desc.curve.add = std::min<std::int32_t>(getU16(r + 4), 1000);
        break;
    case CtxRec::TipSize:
        desc.shape.radius =
            static_cast<std::int32_t>(getU16(r) | static_cast<std::uint32_t>(getU16(r + 8)) << 16);
        desc.shape.minRadius = getU16(r + 2);
        desc.shape.flattening = getU16(r + 4);
        desc.shape.angle = getU16(r + 6);
        break;
    case CtxRec::TipOption: {
        const std::uint16_t flags = getU16(r);
        desc.options.density = flags & 1;
        desc.options.coverage = (flags >> 1) & 1;
        desc.options.curve = (flags >> 2) & 1;
        desc.options.binLevel = std::int32_t{r[2]} << 16;
        desc.options.storedBinLevel = std::int32_t{r[3]} << 16;
        break;
    }
    default:
        return false;
    }
    tip.setParams(desc);
    return true;
}

bool readBrushRecord(CtxRec rec, const std::uint8_t *r, PenMethodParams &p) {
    switch (rec) {
    case CtxRec::PenKind: {
        const PenKindBlock k = unpackPenMethodParams(r);
        p.kind = k.kind;
        p.variant = k.variant;
        p.penFlag = k.firstFlag;
        p.linePrecision = k.firstMode;
        p.blendMode = k.blendMode;
        p.blendVariant = k.secondMode;
        p.alphaProtect = k.secondFlag;
        p.colourProtect = k.extra;
        break;
    }
    case CtxRec::PenStrength:
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t word = getU32(r + 4 * i);
            p.modeOptions[2 * i] = static_cast<std::int16_t>(word & 0xFFFF);
            p.modeOptions[2 * i + 1] = static_cast<std::int16_t>(word >> 16);
        }
        break;
    case CtxRec::PenOption: {
        const std::uint16_t flags = getU16(r);
        for (int i = 0; i < 6; ++i)
            p.*kPenOptionBytes[i] = static_cast<std::uint8_t>((flags >> kOptionBits[i]) & 1);
        for (int i = 6; i < 14; ++i)
            p.*kPenOptionBytes[i] = r[2 + (i - 6)];
        p.*kPenOptionBytes[14] = r[10];
        break;
    }
    case CtxRec::StrokeParam: {
        const std::uint16_t flags = getU16(r);
        p.pressureRadius = flags & 1;
        p.pressureDensity = (flags >> 1) & 1;
        p.rotateWithStroke = (flags >> 8) & 1;
        p.density = getU16(r + 2);
        p.positionJitter = getU16(r + 4);
        p.hardness = getU16(r + 6);
        p.spacing = getU16(r + 8);
        p.taperIn = getU16(r + 10);
        p.taperOut = getU16(r + 12);
        break;
    }
    default:
        return false;
    }
    // A recording from elsewhere may hold any bytes: keep the engine inside its ranges.
    p.clampToRanges();
    return true;
}

} // namespace morvane
