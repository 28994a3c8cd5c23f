/*
 * Compares a live context record by record with the manager's own context and, where the two
 * differ, takes the record over, applies it and writes it as a packet. writeEnvironment walks a
 * fixed table and hands each entry to the step method for its kind. Those methods return 0 for
 * nothing to do, 1 for a record written, and another code for a failure. Inside a step the own
 * context is updated first, because applyRecord and writeRecordPacket read their data from it and
 * not from the live context.
 */
#include "core/cmd/cmdMngr.h"
#include "core/cmd/definitionBodies.h"
#include "core/cmd/penBodies_p.h"
#include "core/materials/materialItem.h"

#include <algorithm>

namespace morvane {

namespace {

// The records of steps 1 to 22 in the order they are compared and written.
enum class Step : std::uint8_t {
    // Record covers the entries whose fixed-size body is the whole packet; the other kinds compare
    // or send data beyond that body and have step methods of their own.
    Record,
    Text,
    PaperTone,
    MatiereTone,
    Pattern,
    Gradient,
    PenShape
};

struct EnvStep {
    Step step;
    CtxRec rec;
};

// The order here is the packet order in the recording. The two tones and the pattern come before
// ToolWord, whose bits then switch their use on or off.
constexpr EnvStep kSteps[] = {
    {Step::Record, CtxRec::TimeStamp},
    {Step::Record, CtxRec::Locale},
    {Step::Record, CtxRec::FileTime},
    {Step::Record, CtxRec::Version},
    {Step::Record, CtxRec::PaperLimits},
    {Step::Record, CtxRec::Font},
    {Step::Text, CtxRec::Text},
    {Step::PaperTone, CtxRec::PaperTone},
    {Step::MatiereTone, CtxRec::MatiereTone},
    {Step::Pattern, CtxRec::Pattern},
    {Step::Record, CtxRec::ToolWord},
    {Step::Record, CtxRec::LayerState},
    {Step::Record, CtxRec::Color},
    {Step::Gradient, CtxRec::Gradient},
    {Step::Record, CtxRec::DensityCurve},
    {Step::Record, CtxRec::TipSize},
    {Step::PenShape, CtxRec::PenShape},
    {Step::Record, CtxRec::TipOption},
    {Step::Record, CtxRec::PenKind},
    {Step::Record, CtxRec::PenStrength},
    {Step::Record, CtxRec::PenOption},
    {Step::Record, CtxRec::StrokeParam},
};

} // namespace

// The body comes from the manager's own context, so the record must have been taken over before
// this call. The group and code come from the record's info entry, and extra may be null with
// length 0 when the body is everything.
bool CmdMngr::writeRecordPacket(CtxRec rec, const std::uint8_t *extra, std::uint32_t extraLength) {
    const CtxRecInfo &info = recordInfo(rec);
    CmdParam packet;
    packet.group = info.group;
    packet.code = info.code;
    return writePacket(packet, context().record(rec), info.size, extra, extraLength);
}

// Dispatches a record already stored in the own context to the paper, the materials or the hooks.
// Several records share one hook call, which gets the record's id to tell them apart.
bool CmdMngr::applyRecord(CtxRec rec) {
    const CmdContext &recorded = context();
    switch (rec) {
    case CtxRec::PaperLimits:
        return applyPaperLimits();
    case CtxRec::ToolWord:
        return applyToolWord();
    case CtxRec::LayerState:
        return hooks_->applyLayerState(*this, recorded.read<LayerStateBody>());
    case CtxRec::PaperTone:
        return applyPaperTone();
    case CtxRec::MatiereTone:
        return applyMatiereTone();
    case CtxRec::Pattern:
        return applyPattern();
    case CtxRec::Color:
        return hooks_->applyColor(*this, recorded.read<ColourBody>());
    case CtxRec::Gradient:
        return hooks_->applyGradient(*this, recorded.read<GradientBody>());
    case CtxRec::DensityCurve:
    case CtxRec::TipSize:
    case CtxRec::TipOption:
        return hooks_->applyPenTip(*this, rec);
    case CtxRec::PenShape:
        return hooks_->applyPenShape(*this, recorded.read<PenShapeBody>());
    case CtxRec::PenKind:
    case CtxRec::PenStrength:
    case CtxRec::PenOption:
    case CtxRec::StrokeParam:
        return hooks_->applyBrush(*this, rec);
    default:
        // Records such as the time stamp, locale, version and font have no effect to apply here,
        // so they count as applied and still get written.
        return true;
    }
}

bool CmdMngr::applyToolWord() {
    const std::uint16_t word = context().toolWord();
    MaskRowSource &rows = paper_->maskRows();
    const bool mode = (word & ToolWordBody::kSelection) != 0;
    // The old mask mode and texture state are read before the setters below overwrite them; rebind
    // needs to know whether either one changed.
    const bool wasMode = rows.maskEnabled();
    const bool hadTexture = rows.texture() != nullptr;
    const bool texture = (word & ToolWordBody::kPaperTone) != 0;
    rows.setMaskEnabled(mode);
    rows.setTexture(texture ? &paper_->maskTexture() : nullptr);
    // With selection going from off to on the argument is true; with the same two bits as last
    // time it is false, even if other bits of the word differ.
    rows.rebind(mode != wasMode || texture != hadTexture);
    activeTexture_.setEnabled((word & ToolWordBody::kMatiereTone) != 0);
    activePattern_.setEnabled((word & ToolWordBody::kPattern) != 0);
    return true;
}

// Handles a record without extra data: missing from the live context is an error, held and equal
// is skipped, and anything else is stored, applied and then written. If applying fails, no packet
// is written.
std::int32_t CmdMngr::recordStep(const CmdContext &live, CtxRec rec) {
    CmdContext &mine = context();
    if (!live.holds(rec))
        return kNoEnvironment;
    if (mine.holds(rec) && mine.sameRecord(rec, live))
        return 0;
    mine.setRecord(rec, live.record(rec));
    if (!applyRecord(rec))
        return kApplyFailed;
    if (!writeRecordPacket(rec, nullptr, 0))
        return kWriteFailed;
    return 1;
}

std::int32_t CmdMngr::textStep(const CmdContext &live) {
    CmdContext &mine = context();
    if (!live.holds(CtxRec::Text))
        return kNoEnvironment;
    // The text is compared as well as its record, since the same record can accompany a different
    // buffer.
    if (mine.holds(CtxRec::Text) && mine.sameRecord(CtxRec::Text, live) &&
        mine.textBuffer() == live.textBuffer())
        return 0;
    const auto &text = live.textBuffer();
    if (!mine.setTextRaw(text.data(), text.size()))
        return -14;
    mine.copyRecord(CtxRec::Text, live);
    const auto &buffer = mine.textBuffer();
    // The buffer must be non-empty, a multiple of 4 bytes long and exactly as long as the record
    // says. With byteLength 12, a 12-byte buffer passes; a 10-byte one fails already because 10 %
    // 4 is 2.
    if (buffer.empty() || buffer.size() % 4 != 0 ||
        buffer.size() != mine.read<TextBody>().byteLength)
        return -15;
    // Marked as held once the length check has passed. There is no applyRecord call for text; the
    // step goes straight to writing.
    mine.mark(CtxRec::Text);
    if (!writeRecordPacket(CtxRec::Text, buffer.data(), static_cast<std::uint32_t>(buffer.size())))
        return kWriteFailed;
    return 1;
}

// Serves both tone records: which is 0 for the paper tone and 1 for the matiere tone, and it also
// selects the tone parameters belonging to the record.
std::int32_t CmdMngr::toneStep(const CmdContext &live, int which) {
    const CtxRec rec = which == 0 ? CtxRec::PaperTone : CtxRec::MatiereTone;
    CmdContext &mine = context();
    if (!live.holds(rec))
        return kNoEnvironment;
    // An equal record does not settle it, because the material behind it can differ. A texture is
    // checked by its serial and a tone by its parameter bytes; a mismatch in either falls through
    // to the full update below.
    if (mine.holds(rec) && mine.sameRecord(rec, live)) {
        const std::uint8_t kind = mine.read<MaterialBody>(rec).material.kind;
        if (kind == PatternParams::kTexture) {
            if (mine.chkTextureSerial(live, rec))
                return 0;
        } else if (kind == PatternParams::kTone) {
            if (std::equal(mine.toneRecord(which), mine.toneRecord(which) + ToneRec::kSize,
                           live.toneRecord(which)))
                return 0;
        } else {
            return kBadParameter;
        }
    }
    mine.copyRecord(rec, live);
    // The tone parameters lie outside the record, so copyRecord is followed by a copy of their
    // own; without it the next comparison would use stale bytes.
    std::copy_n(live.toneRecord(which), ToneRec::kSize, mine.toneRecord(which));
    const std::uint8_t *extra = nullptr;
    std::uint32_t extraLength = 0;
    const std::int32_t got = mine.updateExStatTexture(live, which, extra, extraLength);
    // Only 1 means there is something to apply and write, with extra and extraLength describing
    // the data to go with the packet. Any other result ends the step and is passed on unchanged.
    if (got != 1)
        return got;
    mine.mark(rec);
    if (!applyRecord(rec))
        return kApplyFailed;
    if (!writeRecordPacket(rec, extra, extraLength))
        return kWriteFailed;
    return 1;
}

// Works like toneStep, but here an equal record of kind tone is enough to skip the step, while
// kind pattern also needs a matching serial. An equal record of another kind is refused.
std::int32_t CmdMngr::patternStep(const CmdContext &live) {
    CmdContext &mine = context();
    if (!live.holds(CtxRec::Pattern))
        return kNoEnvironment;
    if (mine.holds(CtxRec::Pattern) && mine.sameRecord(CtxRec::Pattern, live)) {
        const std::uint8_t kind = mine.read<MaterialBody>(CtxRec::Pattern).material.kind;
        if (kind == PatternParams::kTone)
            return 0;
        if (kind != PatternParams::kPattern)
            return kBadParameter;
        if (mine.chkPatternSerial(live))
            return 0;
    }
    mine.copyRecord(CtxRec::Pattern, live);
    const std::uint8_t *extra = nullptr;
    std::uint32_t extraLength = 0;
    const std::int32_t got = mine.updateExStatPattern(live, extra, extraLength);
    if (got != 1)
        return got;
    mine.mark(CtxRec::Pattern);
    if (!applyRecord(CtxRec::Pattern))
        return kApplyFailed;
    if (!writeRecordPacket(CtxRec::Pattern, extra, extraLength))
        return kWriteFailed;
    return 1;
}

// Leaves the comparison and the update of the own context to updateExStatGradient; a result of 1
// leads on to applying and writing, and other results are returned as they are.
std::int32_t CmdMngr::gradientStep(const CmdContext &live) {
    const std::uint8_t *extra = nullptr;
    std::uint32_t extraLength = 0;
    const std::int32_t got = context().updateExStatGradient(live, extra, extraLength);
    if (got != 1)
        return got;
    if (!applyRecord(CtxRec::Gradient))
        return kApplyFailed;
    if (!writeRecordPacket(CtxRec::Gradient, extra, extraLength))
        return kWriteFailed;
    return 1;
}

// Follows the same path as gradientStep, with updateExStatPenShape deciding whether the shape
// needs applying and writing.
std::int32_t CmdMngr::penShapeStep(const CmdContext &live) {
    const std::uint8_t *extra = nullptr;
    std::uint32_t extraLength = 0;
    const std::int32_t got = context().updateExStatPenShape(live, extra, extraLength);
    if (got != 1)
        return got;
    if (!applyRecord(CtxRec::PenShape))
        return kApplyFailed;
    if (!writeRecordPacket(CtxRec::PenShape, extra, extraLength))
        return kWriteFailed;
    return 1;
}

// Runs the steps in table order and stops at the first negative result. Records handled before
// that point stay taken over and written, so a later call finds them equal and resumes with what
// is still different.
std::int32_t CmdMngr::writeEnvironment(const CmdContext &live) {
    for (const EnvStep &s : kSteps) {
        auto take = [&]() -> std::int32_t {
            switch (s.step) {
            case Step::Record:
                return recordStep(live, s.rec);
            case Step::Text:
                return textStep(live);
            case Step::PaperTone:
                return toneStep(live, 0);
            case Step::MatiereTone:
                return toneStep(live, 1);
            case Step::Pattern:
                return patternStep(live);
            case Step::Gradient:
                return gradientStep(live);
            case Step::PenShape:
                return penShapeStep(live);
            }
            return 0;
        };
        // A record taken over but not applied or not written must not count as held: the
        // next command would find it equal and skip it, and its packet would be missing from
        // the recording and its state from the engine.
        std::int32_t r = 0;
        // An exception drops the record just as an error code does, and is then rethrown so the
        // caller still sees it.
        try {
            r = take();
        } catch (...) {
            context().invalidate(recordInfo(s.rec).bit);
            throw;
        }
        // Results 0 and 1 are treated alike: the loop goes on to the next record.
        if (r < 0) {
            context().invalidate(recordInfo(s.rec).bit);
            return r;
        }
    }
    // Reached only when no step failed, so the final refresh sees the complete set of records.
    hooks_->finalRefresh(*this);
    paper_->maskRows().rebind(false);
    return kDone;
}

} // namespace morvane
