/*
 * Fills and compares the fixed-layout records of a command's environment. A setter usually builds
 * a body struct, encodes it over the record's bytes and sets the record's bit in the held and
 * changed words; put and copyRecord write bytes alone, so their callers decide when to mark. Tone
 * blocks, text, gradient stops and images live beside the records and are updated along with the
 * record that describes them. syncFromFrame and setPenParams refresh several records through the
 * single setters. updateExStatGradient runs on the recorded context and takes over what differs
 * from the live one.
 */
#include "core/cmd/cmdContext.h"

#include "core/base/byteFields.h"
#include "core/base/channel.h"
#include "core/base/messageSink.h"
#include "core/cmd/cmdParam.h"
#include "core/cmd/definitionBodies.h"
#include "core/cmd/environmentBodies_p.h"
#include "core/cmd/penBodies_p.h"
#include "core/cmd/programLimits_p.h"
#include "core/cmd/textBodies.h"
#include "core/materials/materialItem.h"
#include "core/materials/materialParamRecord.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <new>

namespace morvane {

// Byte 0 packs both flags, the first in bit 0 and the second in bit 1, so 2 gives only the second.
// Byte 1 is not read. Values above a limit are lowered to it, a kind of 40 to 11, while variant
// and extra pass unchecked.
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

} // namespace

CmdContext::CmdContext() {
    const ProgramLimits &limits = programLimits();
    setPaperLimits(limits.maxWidth, limits.maxHeight, limits.maxBrushSize);
    stampTime();
    stampLocale();
    // The material records hold no object, but are not held yet.
    MaterialBody zoomed;
    zoomed.material.zoom = MaterialBody::none().material.zoom;
    for (CtxRec r : {CtxRec::PaperTone, CtxRec::MatiereTone, CtxRec::Pattern})
        put(r, zoomed);
    // The stamps above marked their records. Clearing both words last leaves a new context with
    // filled bytes but nothing held, so holds() is false until a setter runs.
    heldBits = 0;
    changedBits = 0;
}

bool CmdContext::sameRecord(CtxRec rec, const CmdContext &other) const {
    // Compares only the record's own size, not the whole kMaxRecordSize slot. Tone blocks, text
    // and gradient stops lie outside the records and are not compared.
    return std::memcmp(record(rec), other.record(rec), recordInfo(rec).size) == 0;
}

void CmdContext::setRecord(CtxRec rec, const std::uint8_t *bytes) {
    std::memcpy(record(rec), bytes, recordInfo(rec).size);
    mark(rec);
}

void CmdContext::copyRecord(CtxRec rec, const CmdContext &other) {
    std::memcpy(record(rec), other.record(rec), recordInfo(rec).size);
}

bool CmdContext::markChanged(std::uint8_t code) {
    // The empty definition carries no record, so it succeeds without marking anything.
    if (code == kDefinitionEmpty)
        return true;
    CtxRec rec;
    if (!recordOfPacket(kGroupDefinition, code, rec))
        return false;
    mark(rec);
    return true;
}

void CmdContext::forgetChanged() {
    // Only the held word changes; the changed word keeps its bits.
    heldBits &= ~(changedBits & kAllRecordBits);
}

void CmdContext::setVersion(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d,
                            std::uint32_t e) {
    set(VersionBody{{a, b, c, d}, e});
}

void CmdContext::setPaperLimits(std::int32_t maxWidth, std::int32_t maxHeight,
                                std::int32_t maxBrush) {
    const ProgramLimits &limits = programLimits();
    auto fit = [](std::int32_t v, std::int32_t hi) {
        // The inner min keeps the result within a u16 even when the program's limit is larger; a
        // negative value becomes 0.
        return static_cast<std::uint16_t>(std::clamp(v, 0, std::min(hi, 0xFFFF)));
    };
    set(PaperLimitsBody{fit(maxWidth, limits.maxWidth), fit(maxHeight, limits.maxHeight),
                        fit(maxBrush, limits.maxBrushSize)});
}

void CmdContext::stampTime() {
    // A SYSTEMTIME in UTC: year, month, day of week, day, hour, minute, second, milliseconds.
    timespec now{};
    // tm_year counts from 1900 and tm_mon from 0, hence the additions below. Nanoseconds are cut
    // to whole milliseconds: 999,999,999 gives 999, never 1000.
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm t{};
    gmtime_r(&now.tv_sec, &t);
    set(TimeStampBody{
        static_cast<std::uint16_t>(t.tm_year + 1900), static_cast<std::uint16_t>(t.tm_mon + 1),
        static_cast<std::uint16_t>(t.tm_wday), static_cast<std::uint16_t>(t.tm_mday),
        static_cast<std::uint16_t>(t.tm_hour), static_cast<std::uint16_t>(t.tm_min),
        static_cast<std::uint16_t>(t.tm_sec), static_cast<std::uint16_t>(now.tv_nsec / 1000000)});
}

void CmdContext::stampLocale() {
    // The recordings carry the ids of a Japanese system whatever the machine's locale is.
    set(LocaleBody{kJapanese, kJapanese, kJapanese, kJapanese});
}

void CmdContext::setFileTime(std::uint64_t fileTime) {
    set(FileTimeBody{fileTime});
}

void CmdContext::setToolWord(std::uint16_t word) {
    set(ToolWordBody{static_cast<std::uint16_t>(word & ToolWordBody::kAll)});
}

std::uint16_t CmdContext::toolWord() const {
    return read<ToolWordBody>().word;
}

void CmdContext::setLayerState(std::uint8_t combineMode, bool singleColour) {
    set(LayerStateBody{combineMode, singleColour});
}

void CmdContext::setColors(std::uint32_t foreground, std::uint32_t background,
                           std::uint32_t neutral) {
    set(ColourBody{foreground & 0xFFFFFFu, background & 0xFFFFFFu, neutral & 0xFFFFFFu});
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

// A null pointer counts as empty text. The bytes must not lie in text_ itself, which is cleared
// and zeroed before the copy.
bool CmdContext::setTextRaw(const std::uint8_t *bytes, std::size_t length) {
    std::size_t n = 0;
    while (bytes && n < length && bytes[n] != 0)
        ++n;
    // Cleared first, so that a failed allocation leaves an empty buffer and not the previous text.
    text_.clear();
    try {
        // Adding 4 before rounding down leaves room for at least one zero: 0 and 3 bytes give 4, 4
        // bytes give 8.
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
    // When the buffer could not be filled the length is recorded as 0, which matches the emptied
    // buffer.
    const bool ok = setTextRaw(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    set(TextBody{ok ? static_cast<std::uint16_t>(text_.size()) : std::uint16_t{0}});
}

// which indexes kToneRec unmasked and must be 0 or 1.
bool CmdContext::setTone(int which, const PatternParams *item) {
    const CtxRec rec = kToneRec[which];
    std::uint8_t *tone = toneRecord(which);
    if (!item) {
        // A null item does not replace a record that is already held; the defaults go in only when
        // none is.
        if (holds(rec))
            return true;
        put(rec, MaterialBody::none());
        ToneRec defaults;
        defaults.setDefaults();
        std::memcpy(tone, defaults.bytes, ToneRec::kSize);
        mark(rec);
        return true;
    }
    MaterialBody m;
    if (!m.material.fromItem(*item))
        return false;
    if (item->kind() == PatternParams::kTone) {
        ToneRec t;
        t.fromParams(static_cast<const ToneItem &>(*item).tone);
        std::memcpy(tone, t.bytes, ToneRec::kSize);
    } else {
        // An item of another kind has no tone values, so the block is zeroed and keeps nothing of
        // an earlier tone.
        std::memset(tone, 0, ToneRec::kSize);
    }
    if (item->hasImage && item->kind() != PatternParams::kTone) {
        // A negative result is a failure, 0 sets the cached flag, and a positive result leaves the
        // flag as it is. On failure the record's bytes are still written, but neither bit word
        // changes.
        const std::int32_t r = textures_.append(*item);
        if (r < 0) {
            put(rec, m);
            return false;
        }
        if (r == 0)
            m.material.flags |= MaterialRec::kCached;
    }
    put(rec, m);
    mark(rec);
    return true;
}

bool CmdContext::setPattern(const PatternParams *item) {
    if (!item) {
        // As with the tones, a held pattern survives a null item.
        if (holds(CtxRec::Pattern))
            return true;
        // The pattern block stays as it was.
        put(CtxRec::Pattern, MaterialBody::none());
        mark(CtxRec::Pattern);
        return true;
    }
    PatternBody p;
    if (!p.pattern.fromItem(*item))
        return false;
    // Only an item of the pattern kind with an image goes into the map; others are recorded
    // without one.
    if (item->hasImage && item->kind() == PatternParams::kPattern) {
        const std::int32_t a = patterns_.append(*item);
        if (a < 0) {
            put(CtxRec::Pattern, p);
            return false;
        }
        if (a == 0)
            p.pattern.material.flags |= MaterialRec::kCached;
    }
    set(p);
    return true;
}

bool CmdContext::setPenShape(const PenRecordSource::Tip &tip) {
    PenShapeBody shape;
    shape.type = tip.type;
    shape.zoom = tip.zoom;
    shape.serial = tip.serial;
    // The order of the tests guards the pointer: isValid() is reached only for an image tip with
    // an image. Otherwise the shape keeps its default width and height and the map is not touched.
    const bool imageTip = tip.type == PenShapeBody::kImageType && tip.image && tip.image->isValid();
    if (imageTip) {
        shape.flags |= PenShapeBody::kHasImage;
        shape.width = static_cast<std::uint16_t>(tip.image->width);
        shape.height = static_cast<std::uint16_t>(tip.image->height);
        const std::int32_t a = penShapes_.appendImage(tip.serial, *tip.image);
        if (a < 0) {
            put(CtxRec::PenShape, shape);
            return false;
        }
        if (a == 0)
            shape.flags |= PenShapeBody::kCached;
    }
    set(shape);
    return true;
}

bool CmdContext::setPenParams(const PenRecordSource &pen) {
    // Tested before anything is written, so an invalid brush or tip leaves all the pen records as
    // they were.
    if (!pen.brush.valid || !pen.tip.valid)
        return false;
    const auto &tip = pen.tip;
    const auto &brush = pen.brush;
    set(DensityCurveBody{tip.curveType, tip.curveA, tip.curveB});
    set(TipSizeBody{static_cast<std::uint32_t>(tip.size), tip.ratio, tip.aspect, tip.angle});
    setPenShape(tip);
    TipOptionBody options;
    for (std::size_t i = 0; i < options.flags.size(); ++i)
        options.flags[i] = tip.optionFlags[i] != 0;
    // The shift drops the 16.16 fraction and the cast keeps the low byte: 0x7F8000 (127.5) is
    // stored as 127.
    options.edgeThreshold = static_cast<std::uint8_t>(tip.edgeThreshold >> 16);
    options.optionValue = static_cast<std::uint8_t>(tip.optionValue >> 16);
    set(options);
    PenKindBody kind;
    // std::copy checks no bounds, so the body's arrays must be at least as long as the source
    // arrays here and below.
    std::copy(std::begin(brush.kindBlock), std::end(brush.kindBlock), kind.kindBlock.begin());
    set(kind);
    PenStrengthBody strength;
    std::copy(std::begin(brush.strengths), std::end(brush.strengths), strength.strengths.begin());
    set(strength);
    PenOptionBody penOptions;
    std::copy(std::begin(brush.options), std::end(brush.options), penOptions.options.begin());
    set(penOptions);
    set(StrokeParamBody{brush.strokeFlags, brush.density, brush.scatter, brush.gamma, brush.spacing,
                        brush.startTaper, brush.endTaper});
    return true;
}

void CmdContext::syncFromFrame(const FrameSnapshot &frame) {
    std::uint16_t word = frame.selectionEnabled ? ToolWordBody::kSelection : 0;
    if (frame.paperToneInUse)
        word |= ToolWordBody::kPaperTone;
    if (frame.matiereToneInUse)
        word |= ToolWordBody::kMatiereTone;
    if (frame.patternInUse)
        word |= ToolWordBody::kPattern;
    setToolWord(word);
    setLayerState(frame.combineMode, frame.activeLayerSingleColour);
    // An item that fails the test is passed on as null, so a tone that is not grey leaves a held
    // record alone instead of replacing it. The pattern below is filtered the same way by
    // isColour().
    auto grey = [](const PatternParams *item) { return item && item->isGrey() ? item : nullptr; };
    setPaperTone(grey(frame.paperTone));
    setMatiereTone(grey(frame.matiereTone));
    setPattern(frame.pattern && frame.pattern->isColour() ? frame.pattern : nullptr);
}

bool CmdContext::setGradient(const CmdGradient &entry, const CmdGradient &common, Point start,
                             Point end) {
    if (!entry.allKeyStops())
        return false;
    // The record takes these settings, while gradient_ takes the entry's own values, limited to
    // their ranges.
    const CmdGradient &settings = entry.ownSettings ? entry : common;
    if (!gradient_.assignStops(entry))
        return false;
    gradient_.ownSettings = entry.ownSettings;
    gradient_.type = std::clamp(entry.type, 0, 2);
    gradient_.backAndForth = std::clamp(entry.backAndForth, 0, 1);
    // Type 1 forces the repeat method to 0, whatever the entry says.
    gradient_.repeatMethod = gradient_.type == 1 ? 0 : std::clamp(entry.repeatMethod, 0, 1);
    gradient_.repeatCount = std::max(entry.repeatCount, 1);
    // The stop count is the recorded context's to set.
    GradientBody r = read<GradientBody>();
    r.type = static_cast<std::uint8_t>(settings.type);
    r.backAndForth = static_cast<std::uint8_t>(settings.backAndForth);
    r.repeatMethod = static_cast<std::uint8_t>(settings.repeatMethod);
    r.repeatCount = static_cast<std::uint16_t>(settings.repeatCount);
    r.start = start;
    r.end = end;
    set(r);
    return true;
}

std::int32_t CmdContext::updateExStatGradient(const CmdContext &live, const std::uint8_t *&extra,
                                              std::uint32_t &extraLength) {
    extra = nullptr;
    extraLength = 0;
    if (!live.holds(CtxRec::Gradient))
        return -4;
    // Has to be worked out before the assign below, after which the stops would compare equal.
    const bool sameStops = gradient_.sameStops(live.gradient_);
    if (holds(CtxRec::Gradient) && sameStops &&
        read<GradientBody>().sameSettings(live.read<GradientBody>()))
        return 0;
    copyRecord(CtxRec::Gradient, live);
    std::uint16_t stops = 0;
    if (!sameStops) {
        if (!gradient_.assign(live.gradient_))
            return -1;
        if (live.gradient_.isValid()) {
            // last is an index, so the count is one more: last 4 gives 5 stops. extra points into
            // gradient_'s own storage and is good only until those stops change.
            stops = static_cast<std::uint16_t>(gradient_.last + 1);
            extra = gradient_.stops.data();
            extraLength = std::uint32_t{stops} * CmdGradient::kStopSize;
        }
    }
    // The copied record brought the live context's count along. It is replaced by the number of
    // stops that travel as extra data, 0 when only the settings or the line changed.
    change<GradientBody>(CtxRec::Gradient, [stops](GradientBody &r) { r.stopCount = stops; });
    mark(CtxRec::Gradient);
    return 1;
}

} // namespace morvane
