#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "core/base/messageSink.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/definitionBodies.h"
#include "core/cmd/paperUtil_p.h"
#include "core/cmd/programLimits_p.h"
#include "core/materials/materialParamRecord.h"

#include <algorithm>

namespace morvane {

std::int32_t CmdMngr::penTextureSide(std::int32_t maxBrushSize) {
    std::int32_t side = 768;
    if (maxBrushSize > 200)
        side += (3 * maxBrushSize - 569) & ~31;
    return side;
}

void CmdMngr::initMaterials() {
    Dib32 blank;
    if (!blank.create(8, 8, true) ||
        (blank.fillAll(0), activePattern_.insertPattern(0, blank, false, 100, nullptr)) < 0)
        logTrace("CmdMngr: failed to initialize ActivePattern.\n");
    const std::int32_t side = penTextureSide(limits_.maxBrushSize);
    if (!activeTexture_.init() || !penTexture_.prepare(side, side))
        logTrace("CmdMngr: failed to initialize ActivePenTexture.\n");
}

bool CmdMngr::rebuildPenTexture() {
    if (penTexture_.rebuild())
        hooks_->penTextureChanged(*this);
    return true;
}

bool CmdMngr::applyPaperLimits() {
    // A record from a file never raises the limits above the program's own settings.
    const ProgramLimits &program = programLimits();
    const PaperLimitsBody r = context().read<PaperLimitsBody>();
    limits_.minWidth = PaperLimits::kMinSide;
    limits_.minHeight = PaperLimits::kMinSide;
    limits_.maxWidth =
        std::clamp<std::int32_t>(r.maxWidth, PaperLimits::kMinSide, program.maxWidth);
    limits_.maxHeight =
        std::clamp<std::int32_t>(r.maxHeight, PaperLimits::kMinSide, program.maxHeight);
    limits_.maxBrushSize = std::min<std::int32_t>(r.maxBrushSize, program.maxBrushSize);
    const std::int32_t side = penTextureSide(limits_.maxBrushSize);
    if (!penTexture_.prepare(side, side))
        return false;
    return rebuildPenTexture();
}

const Channel *CmdMngr::mapTexture(std::uint32_t id, std::int32_t &last, bool &found) const {
    const CmdMapEntry *entry = context().textures().find(id);
    found = entry && entry->state == CmdMapEntry::kDecoded;
    // An image already given need not be decoded into the item again.
    if (!found || last == static_cast<std::int32_t>(id))
        return nullptr;
    return static_cast<const Channel *>(entry->image.get());
}

bool CmdMngr::applyPaperTone() {
    const MaterialBody body = context().read<MaterialBody>(CtxRec::PaperTone);
    const MaterialRec &rec = body.material;
    if (body.isTone()) {
        ToneRec packed;
        ToneRec::read(context().toneRecord(0), ToneRec::kSize, packed);
        return applyMaterialRecord(*paper_, packed.toParams(), rec);
    }
    if (!body.isMapped(PatternParams::kTexture))
        return false;
    bool found = false;
    const Channel *image = mapTexture(rec.serial, lastTexture, found);
    if (!found || !applyTextureImage(*paper_, image, rec))
        return false;
    lastTexture = static_cast<std::int32_t>(rec.serial);
    return true;
}

bool CmdMngr::applyMatiereTone() {
    const MaterialBody body = context().read<MaterialBody>(CtxRec::MatiereTone);
    const MaterialRec &rec = body.material;
    if (body.isMapped(PatternParams::kTexture)) {
        bool found = false;
        const Channel *image = mapTexture(rec.serial, lastSecondTexture, found);
        if (!found || !setTextureRecord(activeTexture_, image, rec))
            return false;
        lastSecondTexture = static_cast<std::int32_t>(rec.serial);
    } else if (body.isTone()) {
        ToneRec packed;
        ToneRec::read(context().toneRecord(1), ToneRec::kSize, packed);
        if (!setToneRecord(activeTexture_, packed.toParams(), rec))
            return false;
    } else {
        return false;
    }
    return rebuildPenTexture();
}

bool CmdMngr::applyPattern() {
    const PatternRec rec = context().read<PatternBody>().pattern;
    const MaterialBody material{rec.material};
    if (rec.material.kind == PatternParams::kTone)
        return true;
    if (!material.isMapped(PatternParams::kPattern))
        return false;
    const std::uint32_t id = rec.material.serial;
    const CmdMapEntry *entry = context().patterns().find(id);
    if (!entry || entry->state != CmdMapEntry::kDecoded)
        return false;
    const bool same = lastPattern == static_cast<std::int32_t>(id);
    PatternItem *item = activePattern_.patternAt(0);
    if (!item ||
        !item->setImage(same ? nullptr : static_cast<const Dib32 *>(entry->image.get()), rec) ||
        !activePattern_.select(0))
        return false;
    lastPattern = static_cast<std::int32_t>(id);
    return true;
}

} // namespace morvane
