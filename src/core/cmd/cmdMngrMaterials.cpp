#include "core/base/byteFields.h"
#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "core/base/messageSink.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/paperUtil.h"
#include "core/cmd/programLimits.h"
#include "core/materials/materialParamRecord.h"

#include <algorithm>

namespace morvane {

namespace {

constexpr std::uint8_t kInMap = MaterialRec::kImageInMap;

bool isTextureRecord(const std::uint8_t *r) {
    return r[0] == PatternParams::kTexture && (r[1] & kInMap);
}
bool isToneRecord(const std::uint8_t *r) {
    return r[0] == PatternParams::kTone && !(r[1] & kInMap);
}

} // namespace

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

bool CmdMngr::applyPaperLimits(const std::uint8_t *r) {
    // A record from a file never raises the limits above the program's own settings.
    const ProgramLimits &program = programLimits();
    limits_.minWidth = PaperLimits::kMinSide;
    limits_.minHeight = PaperLimits::kMinSide;
    limits_.maxWidth = std::clamp<std::int32_t>(getU16(r), PaperLimits::kMinSide, program.maxWidth);
    limits_.maxHeight =
        std::clamp<std::int32_t>(getU16(r + 2), PaperLimits::kMinSide, program.maxHeight);
    limits_.maxBrushSize = std::min<std::int32_t>(getU16(r + 4), program.maxBrushSize);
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

bool CmdMngr::applyPaperTone(const std::uint8_t *material, const std::uint8_t *tone) {
    MaterialRec rec;
    MaterialRec::read(material, MaterialRec::kSize, rec);
    if (isToneRecord(material)) {
        ToneRec packed;
        ToneRec::read(tone, ToneRec::kSize, packed);
        return applyMaterialRecord(*paper_, packed.toParams(), rec);
    }
    if (!isTextureRecord(material))
        return false;
    bool found = false;
    const Channel *image = mapTexture(rec.serial, lastTexture, found);
    if (!found || !applyTextureImage(*paper_, image, rec))
        return false;
    lastTexture = static_cast<std::int32_t>(rec.serial);
    return true;
}

bool CmdMngr::applyMatiereTone(const std::uint8_t *material, const std::uint8_t *tone) {
    MaterialRec rec;
    MaterialRec::read(material, MaterialRec::kSize, rec);
    if (isTextureRecord(material)) {
        bool found = false;
        const Channel *image = mapTexture(rec.serial, lastSecondTexture, found);
        if (!found || !setTextureRecord(activeTexture_, image, rec))
            return false;
        lastSecondTexture = static_cast<std::int32_t>(rec.serial);
    } else if (isToneRecord(material)) {
        ToneRec packed;
        ToneRec::read(tone, ToneRec::kSize, packed);
        if (!setToneRecord(activeTexture_, packed.toParams(), rec))
            return false;
    } else {
        return false;
    }
    return rebuildPenTexture();
}

bool CmdMngr::applyPattern(const std::uint8_t *record) {
    if (record[0] == PatternParams::kTone)
        return true;
    if (record[0] != PatternParams::kPattern || !(record[1] & kInMap))
        return false;
    PatternRec rec;
    PatternRec::read(record, PatternRec::kSize, rec);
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
