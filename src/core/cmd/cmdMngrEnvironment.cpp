#include "core/base/byteFields.h"
#include "core/cmd/cmdMngr.h"

#include <algorithm>
#include <cstring>

namespace morvane {

namespace {

// The records of steps 1 to 22 in the order they are compared and written.
enum class Step : std::uint8_t {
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

bool CmdMngr::writeRecordPacket(CtxRec rec, const std::uint8_t *extra, std::uint32_t extraLength) {
    const CtxRecInfo &info = recordInfo(rec);
    CmdParam packet;
    packet.group = info.group;
    packet.code = info.code;
    return writePacket(packet, context().record(rec), info.size, extra, extraLength);
}

bool CmdMngr::applyRecord(CtxRec rec) {
    const std::uint8_t *r = context().record(rec);
    switch (rec) {
    case CtxRec::PaperLimits:
        return applyPaperLimits(r);
    case CtxRec::ToolWord: {
        const std::uint16_t word = getU16(r);
        MaskRowSource &rows = paper_->maskRows();
        const bool mode = (word & CmdContext::kToolSelection) != 0;
        const bool wasMode = rows.maskEnabled();
        const bool hadTexture = rows.texture() != nullptr;
        const bool texture = (word & CmdContext::kToolPaperTone) != 0;
        rows.setMaskEnabled(mode);
        rows.setTexture(texture ? &paper_->maskTexture() : nullptr);
        rows.rebind(mode != wasMode || texture != hadTexture);
        activeTexture_.setEnabled((word & CmdContext::kToolMatiereTone) != 0);
        activePattern_.setEnabled((word & CmdContext::kToolPattern) != 0);
        return true;
    }
    case CtxRec::LayerState:
        return hooks_->applyLayerState(*this, r);
    case CtxRec::PaperTone:
        return applyPaperTone(r, context().toneRecord(0));
    case CtxRec::MatiereTone:
        return applyMatiereTone(r, context().toneRecord(1));
    case CtxRec::Pattern:
        return applyPattern(r);
    case CtxRec::Color:
        return hooks_->applyColor(*this, r);
    case CtxRec::Gradient:
        return hooks_->applyGradient(*this, r);
    case CtxRec::DensityCurve:
    case CtxRec::TipSize:
    case CtxRec::TipOption:
        return hooks_->applyPenTip(*this, rec, r);
    case CtxRec::PenShape:
        return hooks_->applyPenShape(*this, r);
    case CtxRec::PenKind:
    case CtxRec::PenStrength:
    case CtxRec::PenOption:
    case CtxRec::StrokeParam:
        return hooks_->applyBrush(*this, rec, r);
    default:
        return true;
    }
}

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
    const std::uint8_t *l = live.record(CtxRec::Text);
    std::uint8_t *r = mine.record(CtxRec::Text);
    if (mine.holds(CtxRec::Text) && getU32(l) == getU32(r) && getU16(l + 4) == getU16(r + 4) &&
        mine.textBuffer() == live.textBuffer())
        return 0;
    const auto &text = live.textBuffer();
    if (!mine.setTextRaw(text.data(), text.size()))
        return -14;
    std::memcpy(r, l, 6);
    const auto &buffer = mine.textBuffer();
    if (buffer.empty() || buffer.size() % 4 != 0 || buffer.size() != getU16(r))
        return -15;
    mine.mark(CtxRec::Text);
    if (!writeRecordPacket(CtxRec::Text, buffer.data(), static_cast<std::uint32_t>(buffer.size())))
        return kWriteFailed;
    return 1;
}

std::int32_t CmdMngr::toneStep(const CmdContext &live, int which) {
    const CtxRec rec = which == 0 ? CtxRec::PaperTone : CtxRec::MatiereTone;
    CmdContext &mine = context();
    if (!live.holds(rec))
        return kNoEnvironment;
    std::uint8_t *r = mine.record(rec);
    const std::uint8_t *l = live.record(rec);
    if (mine.holds(rec) && mine.sameRecord(rec, live)) {
        if (r[0] == 1) {
            if (mine.chkTextureSerial(live, l, r))
                return 0;
        } else if (r[0] == 2) {
            if (std::memcmp(mine.toneRecord(which), live.toneRecord(which), 28) == 0)
                return 0;
        } else {
            return kBadParameter;
        }
    }
    std::memcpy(r, l, 26);
    std::memcpy(mine.toneRecord(which), live.toneRecord(which), 28);
    const std::uint8_t *extra = nullptr;
    std::uint32_t extraLength = 0;
    const std::int32_t got =
        mine.updateExStatTexture(live, r, mine.toneRecord(which), extra, extraLength);
    if (got != 1)
        return got;
    mine.mark(rec);
    if (!applyRecord(rec))
        return kApplyFailed;
    if (!writeRecordPacket(rec, extra, extraLength))
        return kWriteFailed;
    return 1;
}

std::int32_t CmdMngr::patternStep(const CmdContext &live) {
    CmdContext &mine = context();
    if (!live.holds(CtxRec::Pattern))
        return kNoEnvironment;
    std::uint8_t *r = mine.record(CtxRec::Pattern);
    const std::uint8_t *l = live.record(CtxRec::Pattern);
    if (mine.holds(CtxRec::Pattern) && mine.sameRecord(CtxRec::Pattern, live)) {
        if (r[0] == 2)
            return 0;
        if (r[0] != 3)
            return kBadParameter;
        if (mine.chkPatternSerial(live, l, r))
            return 0;
    }
    std::memcpy(r, l, 74);
    const std::uint8_t *extra = nullptr;
    std::uint32_t extraLength = 0;
    const std::int32_t got = mine.updateExStatPattern(live, r, extra, extraLength);
    if (got != 1)
        return got;
    mine.mark(CtxRec::Pattern);
    if (!applyRecord(CtxRec::Pattern))
        return kApplyFailed;
    if (!writeRecordPacket(CtxRec::Pattern, extra, extraLength))
        return kWriteFailed;
    return 1;
}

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
        try {
            r = take();
        } catch (...) {
            context().invalidate(recordInfo(s.rec).bit);
            throw;
        }
        if (r < 0) {
            context().invalidate(recordInfo(s.rec).bit);
            return r;
        }
    }
    hooks_->finalRefresh(*this);
    paper_->maskRows().rebind(false);
    return kDone;
}

} // namespace morvane
