// The pen records carry a brush in the same packed form that brush files give it: the kind
// block, the eight per-kind values as four 32-bit words, the fifteen option bytes and the
// stroke values, so a recording rebuilds exactly the brush that painted.
#include "core/cmd/penRecords.h"

#include "core/brush/penMethodObj.h"
#include "core/cmd/penBodies_p.h"

#include <algorithm>

namespace morvane {

namespace {

// Keeps the low 16 bits without limiting the value: -1 becomes 65535 and 70000 becomes 4464.
std::uint16_t low16(std::int32_t v) {
    return static_cast<std::uint16_t>(v);
}

} // namespace

// Copies the brush's fields into the record source under the names the records use. An invalid
// brush or tip is still copied; only its valid flag tells the reader to disregard it.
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
    // Points into the brush's own tip, so the result must not be used after the brush is gone.
    // Null marks a tip without an image.
    t.image = tip.hasImage() ? &tip.image : nullptr;

    const PenMethodParams &p = brush.params;
    auto &b = pen.brush;
    b.valid = brush.valid != 0;
    // Byte 0 packs two flags: penFlag as bit 0 and alphaProtect as bit 1, so both set give 3. Byte
    // 1 is not written here.
    b.kindBlock[0] = static_cast<std::uint8_t>((p.penFlag ? 1 : 0) | (p.alphaProtect ? 2 : 0));
    b.kindBlock[2] = static_cast<std::uint8_t>(p.kind);
    b.kindBlock[3] = p.variant;
    b.kindBlock[4] = static_cast<std::uint8_t>(p.linePrecision);
    b.kindBlock[5] = static_cast<std::uint8_t>(p.blendMode);
    b.kindBlock[6] = p.colourProtect;
    b.kindBlock[7] = static_cast<std::uint8_t>(p.blendVariant);
    // Two neighbouring mode options share one word, the even one in the low half. low16 stops a
    // negative value from spreading its sign into the other half: 5 and -1 give 0xFFFF0005.
    for (int i = 0; i < 4; ++i)
        b.strengths[i] = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(low16(p.modeOptions[2 * i])) |
            static_cast<std::uint32_t>(low16(p.modeOptions[2 * i + 1])) << 16);
    // The table of member pointers fixes which parameter each option byte stands for;
    // readBrushRecord uses the same table, so reordering it would change the meaning of recorded
    // options.
    for (int i = 0; i < 15; ++i)
        b.options[i] = p.*kPenOptionBytes[i];
    // Each flag has its own bit, so radius pressure together with rotation gives 0x101.
    b.strokeFlags =
        static_cast<std::uint16_t>((p.pressureRadius ? StrokeParamBody::kPressureRadius : 0) |
                                   (p.pressureDensity ? StrokeParamBody::kPressureDensity : 0) |
                                   (p.rotateWithStroke ? StrokeParamBody::kRotateWithStroke : 0));
    // Some values change name on the way: positionJitter travels as scatter and hardness as gamma.
    // readBrushRecord must undo the same pairs.
    b.density = low16(p.density);
    b.scatter = low16(p.positionJitter);
    b.gamma = low16(p.hardness);
    b.spacing = low16(p.spacing);
    b.startTaper = low16(p.taperIn);
    b.endTaper = low16(p.taperOut);
    return pen;
}

bool readTipRecord(const CmdContext &context, CtxRec rec, PenShapeObj &tip) {
    // Starts from the tip's present parameters, since one record carries only a part of them; the
    // rest must survive the setParams call below.
    PenShapeDesc desc = tip.params;
    switch (rec) {
    case CtxRec::DensityCurve: {
        const DensityCurveBody r = context.read<DensityCurveBody>();
        // Only upper limits are needed because the record's fields are unsigned: a first value of
        // 1200 becomes 1000, and nothing can fall below 0.
        desc.curve.type = std::min<std::int32_t>(r.type, PenDensityCurve::kLastType);
        desc.curve.flat = std::min<std::int32_t>(r.first, 1000);
        desc.curve.add = std::min<std::int32_t>(r.second, 1000);
        break;
    }
    case CtxRec::TipSize: {
        const TipSizeBody r = context.read<TipSizeBody>();
        desc.shape.radius = static_cast<std::int32_t>(r.size);
        desc.shape.minRadius = r.ratio;
        desc.shape.flattening = r.aspect;
        desc.shape.angle = r.angle;
        break;
    }
    case CtxRec::TipOption: {
        const TipOptionBody r = context.read<TipOptionBody>();
        desc.options.density = r.flags[0];
        desc.options.coverage = r.flags[1];
        desc.options.curve = r.flags[2];
        // The record holds whole levels, while the tip keeps 16 fraction bits: 128 becomes
        // 8388608. The fraction always comes back as zero.
        desc.options.binLevel = std::int32_t{r.edgeThreshold} << 16;
        desc.options.storedBinLevel = std::int32_t{r.optionValue} << 16;
        break;
    }
    default:
        // Leaves before setParams, so a record of another kind does not touch the tip.
        return false;
    }
    tip.setParams(desc);
    return true;
}

// Writes straight into p and replaces only the fields of the given record, so a full brush needs
// all four kinds. Another kind returns false before the limits are applied and leaves p as it was.
bool readBrushRecord(const CmdContext &context, CtxRec rec, PenMethodParams &p) {
    switch (rec) {
    case CtxRec::PenKind: {
        // The unpacked names are general: firstFlag is the penFlag bit of byte 0 and secondFlag
        // the alphaProtect bit, matching the packing in penRecordSourceOf.
        const PenKindBlock k = unpackPenMethodParams(context.read<PenKindBody>().kindBlock.data());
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
    case CtxRec::PenStrength: {
        const PenStrengthBody r = context.read<PenStrengthBody>();
        for (std::size_t i = 0; i < r.strengths.size(); ++i) {
            // The unsigned word keeps the shift from dragging in sign bits; the int16 casts then
            // restore each half's own sign, so 0xFFFF0005 gives 5 and -1.
            const auto word = static_cast<std::uint32_t>(r.strengths[i]);
            p.modeOptions[2 * i] = static_cast<std::int16_t>(word & 0xFFFF);
            p.modeOptions[2 * i + 1] = static_cast<std::int16_t>(word >> 16);
        }
        break;
    }
    case CtxRec::PenOption: {
        const PenOptionBody r = context.read<PenOptionBody>();
        // The first six options arrive as 0 or 1, whatever non-zero value the brush had; the
        // others keep their full byte.
        for (std::size_t i = 0; i < r.options.size(); ++i)
            p.*kPenOptionBytes[i] = r.options[i];
        break;
    }
    case CtxRec::StrokeParam: {
        const StrokeParamBody r = context.read<StrokeParamBody>();
        p.pressureRadius = (r.flags & StrokeParamBody::kPressureRadius) != 0;
        p.pressureDensity = (r.flags & StrokeParamBody::kPressureDensity) != 0;
        p.rotateWithStroke = (r.flags & StrokeParamBody::kRotateWithStroke) != 0;
        // These arrive as 0 to 65535 and are stored unchecked here; the limits follow after the
        // switch.
        p.density = r.density;
        p.positionJitter = r.scatter;
        p.hardness = r.gamma;
        p.spacing = r.spacing;
        p.taperIn = r.startTaper;
        p.taperOut = r.endTaper;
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
