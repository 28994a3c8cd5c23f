#include "core/cmd/cmdContext.h"

#include "core/base/byteFields.h"
#include "core/base/channel.h"
#include "core/base/messageSink.h"
#include "core/cmd/programLimits.h"
#include "core/cmd/textBodies.h"
#include "core/materials/materialItem.h"
#include "core/materials/materialParamRecord.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

namespace morvane {

PenKindBlock unpackPenMethodParams(const std::uint8_t *stored) {
    PenKindBlock k;
    k.kind = std::min<std::uint8_t>(stored[2], 11);
    k.variant = stored[3];
    k.firstFlag = stored[0] & 1;
    k.firstMode = std::min<std::uint8_t>(stored[4], 3);
    k.blendMode = std::min<std::uint8_t>(stored[5], 22);
    k.secondMode = std::min<std::uint8_t>(stored[7], 2);
    k.secondFlag = (stored[0] >> 1) & 1;
    k.extra = stored[6];
    return k;
}

namespace {

constexpr CtxRec kToneRec[2] = {CtxRec::PaperTone, CtxRec::MatiereTone};

// The "no object" material record: kind 2, flags 1, zoom 100.
void noObject(std::uint8_t *material) {
    std::memset(material, 0, MaterialRec::kSize);
    material[0] = PatternParams::kTone;
    material[1] = MaterialRec::kHasImage;
    putU16(material + 10, 100);
}

} // namespace

CmdContext::CmdContext() {
    const ProgramLimits &limits = programLimits();
    setPaperLimits(limits.maxWidth, limits.maxHeight, limits.maxBrushSize);
    stampTime();
    stampLocale();
    for (CtxRec r : {CtxRec::PaperTone, CtxRec::MatiereTone, CtxRec::Pattern})
        putU16(record(r) + 10, 100);
    heldBits = 0;
    changedBits = 0;
}

bool CmdContext::sameRecord(CtxRec rec, const CmdContext &other) const {
    return std::memcmp(record(rec), other.record(rec), recordInfo(rec).size) == 0;
}

void CmdContext::setRecord(CtxRec rec, const std::uint8_t *bytes) {
    std::memcpy(record(rec), bytes, recordInfo(rec).size);
    mark(rec);
}

bool CmdContext::markChanged(std::uint8_t code) {
    if (code == 0)
        return true;
    CtxRec rec;
    if (!recordOfPacket(0, code, rec))
        return false;
    mark(rec);
    return true;
}

void CmdContext::forgetChanged() {
    heldBits &= ~(changedBits & kAllRecordBits);
}

void CmdContext::setVersion(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d,
                            std::uint32_t e) {
    std::uint8_t *r = record(CtxRec::Version);
    std::memset(r, 0, 16);
    putU16(r, a);
    putU16(r + 2, b);
    putU16(r + 4, c);
    putU16(r + 6, d);
    putU32(r + 8, e);
    mark(CtxRec::Version);
}

void CmdContext::setPaperLimits(std::int32_t maxWidth, std::int32_t maxHeight,
                                std::int32_t maxBrush) {
    const ProgramLimits &limits = programLimits();
    std::uint8_t *r = record(CtxRec::PaperLimits);
    std::memset(r, 0, 22);
    auto fit = [](std::int32_t v, std::int32_t hi) {
        return static_cast<std::uint16_t>(std::clamp(v, 0, std::min(hi, 0xFFFF)));
    };
    putU16(r, fit(maxWidth, limits.maxWidth));
    putU16(r + 2, fit(maxHeight, limits.maxHeight));
    putU16(r + 4, fit(maxBrush, limits.maxBrushSize));
    mark(CtxRec::PaperLimits);
}

void CmdContext::stampTime() {
    // A SYSTEMTIME in UTC: year, month, day of week, day, hour, minute, second, milliseconds.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm t{};
    gmtime_r(&now.tv_sec, &t);
    std::uint8_t *r = record(CtxRec::TimeStamp);
    const std::uint16_t fields[8] = {static_cast<std::uint16_t>(t.tm_year + 1900),
                                     static_cast<std::uint16_t>(t.tm_mon + 1),
                                     static_cast<std::uint16_t>(t.tm_wday),
                                     static_cast<std::uint16_t>(t.tm_mday),
                                     static_cast<std::uint16_t>(t.tm_hour),
                                     static_cast<std::uint16_t>(t.tm_min),
                                     static_cast<std::uint16_t>(t.tm_sec),
                                     static_cast<std::uint16_t>(now.tv_nsec / 1000000)};
    for (int i = 0; i < 8; ++i)
        putU16(r + 2 * i, fields[i]);
    mark(CtxRec::TimeStamp);
}

void CmdContext::stampLocale() {
    // The recordings carry the ids of a Japanese system whatever the machine's locale is.
    std::uint8_t *r = record(CtxRec::Locale);
    putU32(r, kJapanese);
    putU32(r + 4, kJapanese);
    putU16(r + 8, kJapanese);
    putU16(r + 10, kJapanese);
    mark(CtxRec::Locale);
}

void CmdContext::setFileTime(std::uint64_t fileTime) {
    std::uint8_t *r = record(CtxRec::FileTime);
    putU32(r, static_cast<std::uint32_t>(fileTime));
    putU32(r + 4, static_cast<std::uint32_t>(fileTime >> 32));
    mark(CtxRec::FileTime);
}

void CmdContext::setToolWord(std::uint16_t word) {
    putU16(record(CtxRec::ToolWord), word & 0x71);
    mark(CtxRec::ToolWord);
}

std::uint16_t CmdContext::toolWord() const {
    return getU16(record(CtxRec::ToolWord));
}

void CmdContext::setLayerState(std::uint8_t combineMode, bool singleColour) {
    std::uint8_t *r = record(CtxRec::LayerState);
    std::memset(r, 0, 18);
    r[0] = combineMode;
    r[1] = singleColour ? 1 : 0;
    mark(CtxRec::LayerState);
}

void CmdContext::setColors(std::uint32_t foreground, std::uint32_t background,
                           std::uint32_t neutral) {
    std::uint8_t *r = record(CtxRec::Color);
    std::memset(r, 0, 14);
    putU32(r + 2, foreground & 0xFFFFFFu);
    putU32(r + 6, background & 0xFFFFFFu);
    putU32(r + 10, neutral & 0xFFFFFFu);
    mark(CtxRec::Color);
}

void CmdContext::resetFont(std::string_view faceName) {
    // The metrics are those of the system font of a Japanese system.
    FontRecord record;
    record.font.height = 16;
    record.font.width = 8;
    record.font.weight = LogFont::kBold;
    record.font.charset = LogFont::kShiftJisCharset;
    record.font.pitchAndFamily = LogFont::kVariableSwiss;
    record.font.face = utf8ToCp932Limited(faceName, LogFont::kFaceLimit);
    setRecord(CtxRec::Font, record.encode().data());
}

bool CmdContext::setTextRaw(const std::uint8_t *bytes, std::size_t length) {
    std::size_t n = 0;
    while (bytes && n < length && bytes[n] != 0)
        ++n;
    text_.clear();
    try {
        text_.assign((n + 4) & ~std::size_t{3}, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (n)
        std::memcpy(text_.data(), bytes, n);
    return true;
}

void CmdContext::setText(std::string_view text) {
    // The byte length travels as a u16: the text is cut, on a character boundary, so that it
    // and its terminating zero fit in 0xFFFC bytes.
    const std::string bytes = utf8ToCp932Limited(text, 0xFFF8);
    const bool ok = setTextRaw(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    std::uint8_t *r = record(CtxRec::Text);
    std::memset(r, 0, 6);
    putU16(r, ok ? static_cast<std::uint16_t>(text_.size()) : 0);
    mark(CtxRec::Text);
}

bool CmdContext::setTone(int which, const PatternParams *item) {
    const CtxRec rec = kToneRec[which];
    std::uint8_t *material = record(rec);
    std::uint8_t *tone = toneRecord(which);
    if (!item) {
        if (heldBits & recordInfo(rec).bit)
            return true;
        noObject(material);
        ToneRec defaults;
        defaults.setDefaults();
        std::memcpy(tone, defaults.bytes, ToneRec::kSize);
        mark(rec);
        return true;
    }
    MaterialRec m;
    if (!m.fromItem(*item))
        return false;
    if (item->kind() == PatternParams::kTone) {
        ToneRec t;
        t.fromParams(static_cast<const ToneItem &>(*item).tone);
        std::memcpy(tone, t.bytes, ToneRec::kSize);
    } else {
        std::memset(tone, 0, ToneRec::kSize);
    }
    if (item->hasImage && item->kind() != PatternParams::kTone) {
        const std::int32_t r = textures_.append(*item);
        if (r < 0) {
            m.write(material);
            return false;
        }
        if (r == 0)
            m.flags |= MaterialRec::kCached;
    }
    m.write(material);
    mark(rec);
    return true;
}

bool CmdContext::setPattern(const PatternParams *item) {
    std::uint8_t *r = record(CtxRec::Pattern);
    if (!item) {
        if (holds(CtxRec::Pattern))
            return true;
        noObject(r);
        mark(CtxRec::Pattern);
        return true;
    }
    PatternRec p;
    if (!p.fromItem(*item))
        return false;
    if (item->hasImage && item->kind() == PatternParams::kPattern) {
        const std::int32_t a = patterns_.append(*item);
        if (a < 0) {
            p.write(r);
            return false;
        }
        if (a == 0)
            p.material.flags |= MaterialRec::kCached;
    }
    p.write(r);
    mark(CtxRec::Pattern);
    return true;
}

bool CmdContext::setPenShape(const PenRecordSource::Tip &tip) {
    std::uint8_t *r = record(CtxRec::PenShape);
    std::memset(r, 0, 14);
    r[0] = tip.type;
    putU16(r + 2, tip.zoom);
    putU32(r + 6, tip.serial);
    const bool imageTip = tip.type == 1 && tip.image && tip.image->isValid();
    if (imageTip) {
        r[1] |= 0x1;
        putU16(r + 10, static_cast<std::uint16_t>(tip.image->width));
        putU16(r + 12, static_cast<std::uint16_t>(tip.image->height));
        const std::int32_t a = penShapes_.appendImage(tip.serial, *tip.image);
        if (a < 0)
            return false;
        if (a == 0)
            r[1] |= 0x2;
    }
    mark(CtxRec::PenShape);
    return true;
}

bool CmdContext::setPenParams(const PenRecordSource &pen) {
    if (!pen.brush.valid || !pen.tip.valid)
        return false;
    const auto &tip = pen.tip;
    const auto &brush = pen.brush;
    std::uint8_t *r = record(CtxRec::DensityCurve);
    std::memset(r, 0, 14);
    r[0] = tip.curveType;
    putU16(r + 2, tip.curveA);
    putU16(r + 4, tip.curveB);
    mark(CtxRec::DensityCurve);

    r = record(CtxRec::TipSize);
    std::memset(r, 0, 18);
    putU16(r, static_cast<std::uint16_t>(tip.size));
    putU16(r + 2, tip.ratio);
    putU16(r + 4, tip.aspect);
    putU16(r + 6, tip.angle);
    putU16(r + 8, static_cast<std::uint16_t>(static_cast<std::uint32_t>(tip.size) >> 16));
    mark(CtxRec::TipSize);

    setPenShape(tip);

    r = record(CtxRec::TipOption);
    std::memset(r, 0, 14);
    putU16(r,
           static_cast<std::uint16_t>((tip.optionFlags[0] ? 1 : 0) | (tip.optionFlags[1] ? 2 : 0) |
                                      (tip.optionFlags[2] ? 4 : 0)));
    r[2] = static_cast<std::uint8_t>(tip.edgeThreshold >> 16);
    r[3] = static_cast<std::uint8_t>(tip.optionValue >> 16);
    mark(CtxRec::TipOption);

    r = record(CtxRec::PenKind);
    std::memset(r, 0, 14);
    std::memcpy(r, brush.kindBlock, 8);
    mark(CtxRec::PenKind);

    r = record(CtxRec::PenStrength);
    std::memset(r, 0, 18);
    for (int i = 0; i < 4; ++i)
        putI32(r + 4 * i, brush.strengths[i]);
    mark(CtxRec::PenStrength);

    r = record(CtxRec::PenOption);
    std::memset(r, 0, 14);
    const int bitOf[6] = {0, 1, 8, 9, 10, 12};
    std::uint16_t flags = 0;
    for (int i = 0; i < 6; ++i)
        if (brush.options[i])
            flags |= static_cast<std::uint16_t>(1u << bitOf[i]);
    putU16(r, flags);
    std::memcpy(r + 2, brush.options + 6, 8);
    r[10] = brush.options[14];
    mark(CtxRec::PenOption);

    r = record(CtxRec::StrokeParam);
    std::memset(r, 0, 18);
    const std::uint16_t values[7] = {brush.strokeFlags, brush.density, brush.scatter,
                                     brush.gamma,       brush.spacing, brush.startTaper,
                                     brush.endTaper};
    for (int i = 0; i < 7; ++i)
        putU16(r + 2 * i, values[i]);
    mark(CtxRec::StrokeParam);
    return true;
}

void CmdContext::syncFromFrame(const FrameSnapshot &frame) {
    std::uint16_t word = frame.selectionEnabled ? kToolSelection : 0;
    if (frame.paperToneInUse)
        word |= kToolPaperTone;
    if (frame.matiereToneInUse)
        word |= kToolMatiereTone;
    if (frame.patternInUse)
        word |= kToolPattern;
    setToolWord(word);
    setLayerState(frame.combineMode, frame.activeLayerSingleColour);
    auto grey = [](const PatternParams *item) { return item && item->isGrey() ? item : nullptr; };
    setPaperTone(grey(frame.paperTone));
    setMatiereTone(grey(frame.matiereTone));
    setPattern(frame.pattern && frame.pattern->isColour() ? frame.pattern : nullptr);
}

bool CmdContext::setGradient(const CmdGradient &entry, const CmdGradient &common, Point start,
                             Point end) {
    if (!entry.allKeyStops())
        return false;
    const CmdGradient &settings = entry.ownSettings ? entry : common;
    if (!gradient_.assignStops(entry))
        return false;
    gradient_.ownSettings = entry.ownSettings;
    gradient_.type = std::clamp(entry.type, 0, 2);
    gradient_.backAndForth = std::clamp(entry.backAndForth, 0, 1);
    gradient_.repeatMethod = gradient_.type == 1 ? 0 : std::clamp(entry.repeatMethod, 0, 1);
    gradient_.repeatCount = std::max(entry.repeatCount, 1);
    std::uint8_t *r = record(CtxRec::Gradient);
    r[0] = static_cast<std::uint8_t>(settings.type);
    r[1] = static_cast<std::uint8_t>(settings.backAndForth);
    r[2] = static_cast<std::uint8_t>(settings.repeatMethod);
    r[3] = 0;
    putU16(r + 4, static_cast<std::uint16_t>(settings.repeatCount));
    putU16(r + 6, 0);
    putI32(r + 8, start.x);
    putI32(r + 12, start.y);
    putI32(r + 16, end.x);
    putI32(r + 20, end.y);
    mark(CtxRec::Gradient);
    return true;
}

std::int32_t CmdContext::updateExStatGradient(const CmdContext &live, const std::uint8_t *&extra,
                                              std::uint32_t &extraLength) {
    extra = nullptr;
    extraLength = 0;
    if (!live.holds(CtxRec::Gradient))
        return -4;
    const std::uint8_t *l = live.record(CtxRec::Gradient);
    std::uint8_t *r = record(CtxRec::Gradient);
    const bool sameStops = gradient_.sameStops(live.gradient_);
    if (holds(CtxRec::Gradient) && sameStops && std::memcmp(l, r, 3) == 0 &&
        std::memcmp(l + 4, r + 4, 2) == 0 && std::memcmp(l + 8, r + 8, 16) == 0)
        return 0;
    std::memcpy(r, l, 8);
    std::memcpy(r + 8, l + 8, 16);
    std::memcpy(r + 24, l + 24, 2);
    if (sameStops) {
        putU16(r + 24, 0);
    } else {
        if (!gradient_.assign(live.gradient_))
            return -1;
        if (live.gradient_.isValid()) {
            putU16(r + 24, static_cast<std::uint16_t>(gradient_.last + 1));
            extra = gradient_.stops.data();
            extraLength = static_cast<std::uint32_t>(gradient_.last + 1) * CmdGradient::kStopSize;
        } else {
            putU16(r + 24, 0);
        }
    }
    mark(CtxRec::Gradient);
    return 1;
}

} // namespace morvane
