/*
 * Compares the live environment with the manager's recorded copy, one record at a time in the
 * order of kSteps, and brings that copy, the engine and the recording up to date. A changed record
 * is first copied into the manager's context, then applied where the engine has a use for it, then
 * written; applying and writing work from the copy, not from the live context. A step's negative
 * result stops the run, while 0 and 1 let it go on. The ids of the last images given are kept in
 * the manager, so that an unchanged image is not handed over again.
 */
#include "core/cmd/environmentSteps_p.h"

#include "core/base/channel.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/definitionBodies.h"
#include "core/cmd/paperUtil_p.h"
#include "core/cmd/penBodies_p.h"
#include "core/cmd/programLimits_p.h"
#include "core/materials/materialItem.h"
#include "core/materials/materialParamRecord.h"

#include <algorithm>

namespace morvane {

namespace {

// The records of steps 1 to 22 in the order they are compared and written.
enum class Step : std::uint8_t { Record, Text, PaperTone, MatiereTone, Pattern, Definition };

// rec matters for every kind of step, even those whose method names its record itself: write uses
// it to find the bit to invalidate after a failure.
struct EnvStep {
    Step step;
    CtxRec rec;
};

// The order carries dependencies. PaperLimits prepares the pen texture that MatiereTone later
// rebuilds, and ToolWord sets the switches of the tones and the pattern after their contents are
// in place. Moving an entry also moves its packet in the recording.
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
    {Step::Definition, CtxRec::Gradient},
    {Step::Record, CtxRec::DensityCurve},
    {Step::Record, CtxRec::TipSize},
    {Step::Definition, CtxRec::PenShape},
    {Step::Record, CtxRec::TipOption},
    {Step::Record, CtxRec::PenKind},
    {Step::Record, CtxRec::PenStrength},
    {Step::Record, CtxRec::PenOption},
    {Step::Record, CtxRec::StrokeParam},
};

} // namespace

// The body is read from the manager's own context, so the live record must have been copied there
// before this call.
bool EnvironmentSteps::writeRecordPacket(CtxRec rec, const std::uint8_t *extra,
                                         std::uint32_t extraLength) {
    const CtxRecInfo &info = recordInfo(rec);
    CmdParam packet;
    packet.group = info.group;
    packet.code = info.code;
    return m_.writePacket(packet, m_.context().record(rec), info.size, extra, extraLength);
}

std::int32_t EnvironmentSteps::applyAndWrite(CtxRec rec, const std::uint8_t *extra,
                                             std::uint32_t extraLength) {
    // Applying comes first, so a record the engine refuses leaves no packet in the recording.
    if (!applyRecord(rec))
        return CmdMngr::kApplyFailed;
    if (!writeRecordPacket(rec, extra, extraLength))
        return CmdMngr::kWriteFailed;
    return 1;
}

bool EnvironmentSteps::applyRecord(CtxRec rec) {
    const CmdContext &recorded = m_.context();
    switch (rec) {
    case CtxRec::PaperLimits:
        return applyPaperLimits();
    case CtxRec::ToolWord:
        return applyToolWord();
    case CtxRec::LayerState:
        return m_.hooks_->applyLayerState(m_, recorded.read<LayerStateBody>());
    case CtxRec::PaperTone:
        return applyPaperTone();
    case CtxRec::MatiereTone:
        return applyMatiereTone();
    case CtxRec::Pattern:
        return applyPattern();
    case CtxRec::Color:
        return m_.hooks_->applyColor(m_, recorded.read<ColourBody>());
    case CtxRec::Gradient:
        return m_.hooks_->applyGradient(m_, recorded.read<GradientBody>());
    case CtxRec::DensityCurve:
    case CtxRec::TipSize:
    case CtxRec::TipOption:
        return m_.hooks_->applyPenTip(m_, rec);
    case CtxRec::PenShape:
        return m_.hooks_->applyPenShape(m_, recorded.read<PenShapeBody>());
    case CtxRec::PenKind:
    case CtxRec::PenStrength:
    case CtxRec::PenOption:
    case CtxRec::StrokeParam:
        return m_.hooks_->applyBrush(m_, rec);
    // The stamps, the locale, the version and the font have nothing to apply here. They count as
    // taken, so that applyAndWrite still writes their packets.
    default:
        return true;
    }
}

bool EnvironmentSteps::applyToolWord() {
    const std::uint16_t word = m_.context().toolWord();
    MaskRowSource &rows = m_.paper_->maskRows();
    const bool mode = (word & ToolWordBody::kSelection) != 0;
    // The old switches are read before the setters overwrite them, because rebind is told whether
    // either one flipped. With the mask on before and after and the paper tone newly on, the call
    // is rebind(true); repeating the same word gives rebind(false).
    const bool wasMode = rows.maskEnabled();
    const bool hadTexture = rows.texture() != nullptr;
    const bool texture = (word & ToolWordBody::kPaperTone) != 0;
    rows.setMaskEnabled(mode);
    rows.setTexture(texture ? &m_.paper_->maskTexture() : nullptr);
    rows.rebind(mode != wasMode || texture != hadTexture);
    m_.activeTexture_.setEnabled((word & ToolWordBody::kMatiereTone) != 0);
    m_.activePattern_.setEnabled((word & ToolWordBody::kPattern) != 0);
    return true;
}

std::int32_t EnvironmentSteps::recordStep(const CmdContext &live, CtxRec rec) {
    CmdContext &mine = m_.context();
    if (!live.holds(rec))
        return CmdMngr::kNoEnvironment;
    // Equality alone is not enough: after a failure the copied bytes may already match the live
    // ones, and only the cleared held state makes the record be taken again.
    if (mine.holds(rec) && mine.sameRecord(rec, live))
        return 0;
    mine.setRecord(rec, live.record(rec));
    return applyAndWrite(rec, nullptr, 0);
}

std::int32_t EnvironmentSteps::textStep(const CmdContext &live) {
    CmdContext &mine = m_.context();
    if (!live.holds(CtxRec::Text))
        return CmdMngr::kNoEnvironment;
    // The text itself is compared as well as its record, since characters can change while the
    // length stays the same.
    if (mine.holds(CtxRec::Text) && mine.sameRecord(CtxRec::Text, live) &&
        mine.textBuffer() == live.textBuffer())
        return 0;
    const auto &text = live.textBuffer();
    if (!mine.setTextRaw(text.data(), text.size()))
        return -14;
    mine.copyRecord(CtxRec::Text, live);
    const auto &buffer = mine.textBuffer();
    // The text must be non-empty, a multiple of 4 bytes long and exactly as long as its record
    // says: 12 bytes with a byteLength of 12 pass, 10 bytes give -15. The check stands before
    // mark, so a text that fails it is not marked as held.
    if (buffer.empty() || buffer.size() % 4 != 0 ||
        buffer.size() != mine.read<TextBody>().byteLength)
        return -15;
    mine.mark(CtxRec::Text);
    // Text has no engine state to apply, so this step writes its packet directly, with the
    // characters as the extra data.
    if (!writeRecordPacket(CtxRec::Text, buffer.data(), static_cast<std::uint32_t>(buffer.size())))
        return CmdMngr::kWriteFailed;
    return 1;
}

// which picks both the record and its slot of packed tone bytes: 0 is the paper's tone, 1 the
// matiere's.
std::int32_t EnvironmentSteps::toneStep(const CmdContext &live, int which) {
    const CtxRec rec = which == 0 ? CtxRec::PaperTone : CtxRec::MatiereTone;
    CmdContext &mine = m_.context();
    if (!live.holds(rec))
        return CmdMngr::kNoEnvironment;
    if (mine.holds(rec) && mine.sameRecord(rec, live)) {
        // Equal records do not settle the matter, because the contents lie outside them. A texture
        // is also checked by its serial and a tone by its packed bytes; an equal record of another
        // kind is refused.
        const std::uint8_t kind = mine.read<MaterialBody>(rec).material.kind;
        if (kind == PatternParams::kTexture) {
            if (mine.chkTextureSerial(live, rec))
                return 0;
        } else if (kind == PatternParams::kTone) {
            if (std::equal(mine.toneRecord(which), mine.toneRecord(which) + ToneRec::kSize,
                           live.toneRecord(which)))
                return 0;
        } else {
            return CmdMngr::kBadParameter;
        }
    }
    mine.copyRecord(rec, live);
    // The tone bytes travel with the record, because applyPaperTone and applyMatiereTone later
    // read them from the manager's context.
    std::copy_n(live.toneRecord(which), ToneRec::kSize, mine.toneRecord(which));
    const std::uint8_t *extra = nullptr;
    std::uint32_t extraLength = 0;
    const std::int32_t got = mine.updateExStatTexture(live, which, extra, extraLength);
    // Only 1 leads on to mark, apply and write. Another result goes back to write unchanged, with
    // no packet written.
    if (got != 1)
        return got;
    mine.mark(rec);
    return applyAndWrite(rec, extra, extraLength);
}

std::int32_t EnvironmentSteps::patternStep(const CmdContext &live) {
    CmdContext &mine = m_.context();
    if (!live.holds(CtxRec::Pattern))
        return CmdMngr::kNoEnvironment;
    if (mine.holds(CtxRec::Pattern) && mine.sameRecord(CtxRec::Pattern, live)) {
        const std::uint8_t kind = mine.read<MaterialBody>(CtxRec::Pattern).material.kind;
        // For a tone the equal record is enough, as applyPattern sets nothing for that kind. A
        // pattern must also pass the serial check below.
        if (kind == PatternParams::kTone)
            return 0;
        if (kind != PatternParams::kPattern)
            return CmdMngr::kBadParameter;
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
    return applyAndWrite(CtxRec::Pattern, extra, extraLength);
}

std::int32_t EnvironmentSteps::definitionStep(const CmdContext &live, CtxRec rec) {
    CmdContext &mine = m_.context();
    const std::uint8_t *extra = nullptr;
    std::uint32_t extraLength = 0;
    // There is no held or equality test in this step; the update call decides, and only its 1
    // leads to applying and writing the record.
    const std::int32_t got = rec == CtxRec::Gradient
                                 ? mine.updateExStatGradient(live, extra, extraLength)
                                 : mine.updateExStatPenShape(live, extra, extraLength);
    if (got != 1)
        return got;
    return applyAndWrite(rec, extra, extraLength);
}

std::int32_t EnvironmentSteps::write(const CmdContext &live) {
    // A failure stops the loop at once, but records handled before it stay applied and written, so
    // the next call finds them equal and resumes the work at the failed one.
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
            case Step::Definition:
                return definitionStep(live, s.rec);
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
            m_.context().invalidate(recordInfo(s.rec).bit);
            throw;
        }
        if (r < 0) {
            m_.context().invalidate(recordInfo(s.rec).bit);
            return r;
        }
    }
    // Reached only when no step failed, and then even if nothing had changed.
    m_.hooks_->finalRefresh(m_);
    m_.paper_->maskRows().rebind(false);
    return CmdMngr::kDone;
}

// A false from rebuild only skips the hook and is no failure. The result is true either way, so
// applyPaperLimits and applyMatiereTone can return it as their own.
bool EnvironmentSteps::rebuildPenTexture() {
    if (m_.penTexture_.rebuild())
        m_.hooks_->penTextureChanged(m_);
    return true;
}

bool EnvironmentSteps::applyPaperLimits() {
    // A record from a file never raises the limits above the program's own settings.
    const ProgramLimits &program = programLimits();
    const PaperLimitsBody r = m_.context().read<PaperLimitsBody>();
    // The lower limits are fixed and do not come from the record. The upper ones are clamped
    // between them and the program's: with a program maximum of 5000, a recorded 8000 becomes 5000
    // and a recorded 0 becomes kMinSide. The clamp needs program maxima of at least kMinSide.
    m_.limits_.minWidth = PaperLimits::kMinSide;
    m_.limits_.minHeight = PaperLimits::kMinSide;
    m_.limits_.maxWidth =
        std::clamp<std::int32_t>(r.maxWidth, PaperLimits::kMinSide, program.maxWidth);
    m_.limits_.maxHeight =
        std::clamp<std::int32_t>(r.maxHeight, PaperLimits::kMinSide, program.maxHeight);
    m_.limits_.maxBrushSize = std::min<std::int32_t>(r.maxBrushSize, program.maxBrushSize);
    // The side is worked out from the capped brush size, so a large value in a record cannot
    // enlarge the texture beyond what the program's own setting leads to.
    const std::int32_t side = CmdMngr::penTextureSide(m_.limits_.maxBrushSize);
    if (!m_.penTexture_.prepare(side, side))
        return false;
    return rebuildPenTexture();
}

const Channel *EnvironmentSteps::mapTexture(std::uint32_t id, std::int32_t &last,
                                            bool &found) const {
    const CmdMapEntry *entry = m_.context().textures().find(id);
    // An entry that exists but is not decoded counts as not found. Callers must test found and not
    // the pointer: with id 7 and last 7 the result is null while found is true, which means the
    // item keeps its image.
    found = entry && entry->state == CmdMapEntry::kDecoded;
    // An image already given need not be decoded into the item again.
    if (!found || last == static_cast<std::int32_t>(id))
        return nullptr;
    // The cast is unchecked, so decoded entries of the texture map must hold a Channel.
    return static_cast<const Channel *>(entry->image.get());
}

bool EnvironmentSteps::applyPaperTone() {
    const MaterialBody body = m_.context().read<MaterialBody>(CtxRec::PaperTone);
    const MaterialRec &rec = body.material;
    if (body.isTone()) {
        ToneRec packed;
        ToneRec::read(m_.context().toneRecord(0), ToneRec::kSize, packed);
        return applyMaterialRecord(*m_.paper_, packed.toParams(), rec);
    }
    if (!body.isMapped(PatternParams::kTexture))
        return false;
    bool found = false;
    const Channel *image = mapTexture(rec.serial, m_.lastTexture, found);
    if (!found || !applyTextureImage(*m_.paper_, image, rec))
        return false;
    // The id is stored only after the image was accepted, so a new image that was refused is
    // passed in full at the next attempt.
    m_.lastTexture = static_cast<std::int32_t>(rec.serial);
    return true;
}

bool EnvironmentSteps::applyMatiereTone() {
    const MaterialBody body = m_.context().read<MaterialBody>(CtxRec::MatiereTone);
    const MaterialRec &rec = body.material;
    // This tone keeps its own last id, apart from the paper's, because the same texture may have
    // been given to one item and not to the other.
    if (body.isMapped(PatternParams::kTexture)) {
        bool found = false;
        const Channel *image = mapTexture(rec.serial, m_.lastSecondTexture, found);
        if (!found || !setTextureRecord(m_.activeTexture_, image, rec))
            return false;
        m_.lastSecondTexture = static_cast<std::int32_t>(rec.serial);
    } else if (body.isTone()) {
        ToneRec packed;
        ToneRec::read(m_.context().toneRecord(1), ToneRec::kSize, packed);
        if (!setToneRecord(m_.activeTexture_, packed.toParams(), rec))
            return false;
    } else {
        return false;
    }
    // Both kinds end here, since the pen texture has to follow the new tone.
    return rebuildPenTexture();
}

bool EnvironmentSteps::applyPattern() {
    const PatternRec rec = m_.context().read<PatternBody>().pattern;
    const MaterialBody material{rec.material};
    // A tone has no pattern image to look up, so it succeeds before the map is consulted.
    if (rec.material.kind == PatternParams::kTone)
        return true;
    if (!material.isMapped(PatternParams::kPattern))
        return false;
    const std::uint32_t id = rec.material.serial;
    const CmdMapEntry *entry = m_.context().patterns().find(id);
    if (!entry || entry->state != CmdMapEntry::kDecoded)
        return false;
    // For the id given last time, setImage gets null in place of the image but still receives the
    // record, so changed settings take effect.
    const bool same = m_.lastPattern == static_cast<std::int32_t>(id);
    // Slot 0 is the one used for recorded patterns. It is selected only after setImage succeeds,
    // and the id is remembered only after both.
    PatternItem *item = m_.activePattern_.patternAt(0);
    if (!item ||
        !item->setImage(same ? nullptr : static_cast<const Dib32 *>(entry->image.get()), rec) ||
        !m_.activePattern_.select(0))
        return false;
    m_.lastPattern = static_cast<std::int32_t>(id);
    return true;
}

} // namespace morvane
