#pragma once

#include "core/base/box.h"
#include "core/cmd/cmdContextRecords.h"
#include "core/cmd/cmdGradient.h"
#include "core/cmd/cmdMap.h"
#include "core/materials/materialParamRecord.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace morvane {

class Channel;
class PatternParams;

// What the environment records of a brush and its pen tip: the pen classes fill it, so the
// context needs none of their types.
struct PenRecordSource {
    struct Tip {
        bool valid = false;
        std::uint8_t type = 0; // 0 generated, 1 image
        std::uint32_t serial = 0;
        std::uint16_t zoom = 100;
        // A round generated tip unless the pen classes say otherwise.
        std::uint8_t curveType = 3;
        std::uint16_t curveA = 0;
        std::uint16_t curveB = 0;
        std::int32_t size = 0; // hundredths of a pixel
        std::uint16_t ratio = 0;
        std::uint16_t aspect = 1000;
        std::uint16_t angle = 0;
        std::uint8_t optionFlags[3] = {1, 1, 1};
        std::int32_t edgeThreshold = 0; // 16.16
        std::int32_t optionValue = 0;   // 16.16
        const Channel *image = nullptr; // the image of an image tip, when valid
    } tip;
    struct Brush {
        bool valid = false;
        // The packed kind block of a brush file (first mode: the line precision, 1 by default).
        std::uint8_t kindBlock[8] = {0, 0, 0, 0, 1, 0, 0, 0};
        std::int32_t strengths[4] = {};
        std::uint8_t options[15] = {};
        std::uint16_t strokeFlags = 0;
        std::uint16_t density = 1000;
        std::uint16_t scatter = 0;
        std::uint16_t gamma = 100;
        std::uint16_t spacing = 100;
        std::uint16_t startTaper = 0;
        std::uint16_t endTaper = 0;
    } brush;
};

// The run-time kind block of a brush, from the eight bytes that brush files and the kind
// record store.
struct PenKindBlock {
    std::uint8_t kind = 0;
    std::uint8_t variant = 0;
    std::uint8_t firstFlag = 0;
    std::uint8_t firstMode = 0;
    std::uint8_t blendMode = 0;
    std::uint8_t secondMode = 0;
    std::uint8_t secondFlag = 0;
    std::uint8_t extra = 0; // the byte that follows the second flag
};

// Kind limited to 11, first mode to 3, blend mode to 22, second mode to 2.
PenKindBlock unpackPenMethodParams(const std::uint8_t *stored);

// What syncFromFrame reads of the main frame and the document.
struct FrameSnapshot {
    bool selectionEnabled = true;
    bool paperToneInUse = false;
    bool matiereToneInUse = false;
    bool patternInUse = false;
    // The holders' current items, or none.
    const PatternParams *paperTone = nullptr;
    const PatternParams *matiereTone = nullptr;
    const PatternParams *pattern = nullptr;
    std::uint8_t combineMode = 0;
    bool activeLayerSingleColour = false;
};

// The environment a command runs in: each value a fixed-layout record (the body of its
// environment or definition packet) with one bit in the held and changed words. The
// document stamps its live context before each command; the command manager keeps the
// recorded one, the environment its commands actually ran in.
class CmdContext {
public:
    // Windows language and locale id of Japanese, which the records carry.
    static constexpr std::uint16_t kJapanese = 0x0411;

    CmdContext();
    CmdContext(const CmdContext &) = delete;
    CmdContext &operator=(const CmdContext &) = delete;

    std::uint32_t heldBits = 0;
    std::uint32_t changedBits = 0;

    bool holds(CtxRec rec) const { return (heldBits & recordInfo(rec).bit) != 0; }
    void mark(CtxRec rec) {
        heldBits |= recordInfo(rec).bit;
        changedBits |= recordInfo(rec).bit;
    }
    // Clears the bit in the held word and sets it in the changed word, so that the record is
    // compared and written again.
    void invalidate(std::uint32_t bits) {
        heldBits &= ~bits;
        changedBits |= bits;
    }
    // A record's bytes as recorded: the player reads packet bodies straight into them.
    std::uint8_t *record(CtxRec rec) { return records_[static_cast<int>(rec)].data(); }
    const std::uint8_t *record(CtxRec rec) const { return records_[static_cast<int>(rec)].data(); }
    bool sameRecord(CtxRec rec, const CmdContext &other) const;
    // Copies the bytes into the record and marks it.
    void setRecord(CtxRec rec, const std::uint8_t *bytes);
    // Copies the other context's record byte for byte, without marking it.
    void copyRecord(CtxRec rec, const CmdContext &other);

    // A record read through its body struct (definitionBodies.h, penBodies_p.h,
    // environmentBodies_p.h). A body may be shorter than the record it reads: the material body
    // reads the start of the pattern record.
    template <class Body> Body read(CtxRec rec) const {
        return *Body::decode(std::span<const std::uint8_t>(record(rec), Body::kSize));
    }
    template <class Body> Body read() const { return read<Body>(Body::kRecord); }
    // The body encoded over the start of the record, which is not marked.
    template <class Body> void put(CtxRec rec, const Body &body) {
        const auto bytes = body.encode();
        std::copy(bytes.begin(), bytes.end(), record(rec));
    }
    // The body encoded into its record, which is marked.
    template <class Body> void set(const Body &body) {
        put(Body::kRecord, body);
        mark(Body::kRecord);
    }
    // Changes a record through its body without marking it: edit changes the decoded body, and
    // only the bytes whose encoding that changed are written, so the bytes a layout leaves
    // unnamed stay as they were recorded. Gives the changed body.
    template <class Body, class Edit> Body change(CtxRec rec, Edit &&edit) {
        const Body before = read<Body>(rec);
        Body after = before;
        edit(after);
        const auto was = before.encode();
        const auto now = after.encode();
        std::uint8_t *bytes = record(rec);
        for (std::size_t i = 0; i < now.size(); ++i)
            if (now[i] != was[i])
                bytes[i] = now[i];
        return after;
    }
    // The tone record beside the paper tone (0) or the matiere tone (1).
    std::uint8_t *toneRecord(int which) { return tone_[which & 1].data(); }
    const std::uint8_t *toneRecord(int which) const { return tone_[which & 1].data(); }

    // Marks the record that a group-0 code carries; false for a code without one.
    bool markChanged(std::uint8_t code);
    // Every record changed during the current command is no longer held.
    void forgetChanged();

    // Stamps (each marks its record).
    void setVersion(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d,
                    std::uint32_t e);
    // A replayed or configured record never raises the limits above the program's own.
    void setPaperLimits(std::int32_t maxWidth, std::int32_t maxHeight, std::int32_t maxBrush);
    void stampTime();
    void stampLocale();
    void setFileTime(std::uint64_t fileTime);
    void setToolWord(std::uint16_t word);
    std::uint16_t toolWord() const;
    void setLayerState(std::uint8_t combineMode, bool singleColour);
    void setColors(std::uint32_t foreground, std::uint32_t background, std::uint32_t neutral);
    // The font record from a face name (written as CP932, at most 31 bytes): a LOGFONTA of
    // the system font's metrics with that face, spacings 0.
    void resetFont(std::string_view faceName);
    // The text and its terminating zero, zero-padded to the next multiple of 4 bytes.
    void setText(std::string_view text);
    // The buffer alone from recorded bytes (which need not hold a zero): the bytes up to the
    // first zero or their end, then the same padding. False when memory runs out.
    bool setTextRaw(const std::uint8_t *bytes, std::size_t length);
    const std::vector<std::uint8_t> &textBuffer() const { return text_; }

    // The material setters of the live context; null items give the "no object" record.
    bool setPaperTone(const PatternParams *item) { return setTone(0, item); }
    bool setMatiereTone(const PatternParams *item) { return setTone(1, item); }
    bool setPattern(const PatternParams *item);
    bool setPenParams(const PenRecordSource &pen);
    bool setPenShape(const PenRecordSource::Tip &tip);
    void syncFromFrame(const FrameSnapshot &frame);

    // The gradient: the entry's stops and settings, the common settings used when the entry
    // has none of its own, and the line. False, changing nothing, for a gradient that is not
    // valid with every stop a key stop.
    bool setGradient(const CmdGradient &entry, const CmdGradient &common, Point start, Point end);
    const CmdGradient &gradient() const { return gradient_; }
    CmdGradient &gradient() { return gradient_; }
    // On the recorded context: copies a changed gradient from the live one. 1 with the stops
    // as extra data, 0 unchanged, -4 not held by the live context, -1 not copied.
    std::int32_t updateExStatGradient(const CmdContext &live, const std::uint8_t *&extra,
                                      std::uint32_t &extraLength);

    CmdMap &textures() { return textures_; }
    CmdMap &penShapes() { return penShapes_; }
    CmdMap &patterns() { return patterns_; }
    const CmdMap &textures() const { return textures_; }
    const CmdMap &penShapes() const { return penShapes_; }
    const CmdMap &patterns() const { return patterns_; }

    // On the recorded context: the extra data of a paper-tone (0) or matiere-tone (1) packet
    // whose records were just copied from the live context. 1, or -13 when the texture cannot
    // be supplied.
    std::int32_t updateExStatTexture(const CmdContext &live, int which, const std::uint8_t *&extra,
                                     std::uint32_t &extraLength);
    // The same for the pattern record: 1, -12 without an image, -13 not available.
    std::int32_t updateExStatPattern(const CmdContext &live, const std::uint8_t *&extra,
                                     std::uint32_t &extraLength);
    // The pen-shape record: 1 copied (with the image as extra data when it must travel), 0
    // unchanged, -4 not held by the live context, -13 the image is not available.
    std::int32_t updateExStatPenShape(const CmdContext &live, const std::uint8_t *&extra,
                                      std::uint32_t &extraLength);
    // Whether the paper-tone or matiere-tone record (or the pattern record), equal in both
    // contexts and marked cached, may be written without the image; when not, the recorded
    // one loses its cached flag.
    bool chkTextureSerial(const CmdContext &live, CtxRec rec);
    bool chkPatternSerial(const CmdContext &live);
    bool removeTexture(std::uint32_t id, const char *owner);
    bool removePattern(std::uint32_t id, const char *owner);
    bool removePenShape(std::uint32_t id);
    bool removePenShapeSilently(std::uint32_t id) { return penShapes_.remove(id); }
    // Empties the three maps and invalidates the records that name their objects.
    void clearMaps();

private:
    bool setTone(int which, const PatternParams *item);
    std::int32_t updateExStatImage(CmdMap &mine, const CmdMap &theirs, CtxRec rec,
                                   const char *notCached, const std::uint8_t *&extra,
                                   std::uint32_t &extraLength);
    bool chkSerial(const CmdContext &live, const CmdMap &liveMap, const CmdMap &myMap,
                   std::int32_t kind, CtxRec rec, const char *line);

    std::array<std::array<std::uint8_t, kMaxRecordSize>, static_cast<int>(CtxRec::Count)>
        records_{};
    std::array<std::array<std::uint8_t, ToneRec::kSize>, 2> tone_{};
    std::vector<std::uint8_t> text_;
    CmdGradient gradient_;
    CmdMap textures_{CmdMap::Kind::Texture};
    CmdMap penShapes_{CmdMap::Kind::PenShape};
    CmdMap patterns_{CmdMap::Kind::Pattern};
};

} // namespace morvane
