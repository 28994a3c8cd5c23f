#include "core/base/byteFields.h"
#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "core/base/messageSink.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/materialParamRecord.h"
#include "core/cmd/programLimits.h"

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

std::int32_t CmdMngr::penTextureSide(std::int32_t rowCacheSize) {
    std::int32_t side = 768;
    if (rowCacheSize > 200)
        side += (3 * rowCacheSize - 569) & ~31;
    return side;
}

void CmdMngr::initMaterials() {
    Dib32 blank;
    if (!blank.create(8, 8, true) ||
        (blank.fillAll(0), activePattern_.insertPattern(0, blank, false, 100, nullptr)) < 0)
        logTrace("CmdMngr: failed to initialize ActivePattern.\n");
    const std::int32_t side = penTextureSide(limits_.rowCacheSize);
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
    limits_.rowCacheSize = std::min<std::int32_t>(getU16(r + 4), program.rowCacheSize);
    const std::int32_t side = penTextureSide(limits_.rowCacheSize);
    if (!penTexture_.prepare(side, side))
        return false;
    return rebuildPenTexture();
}

bool CmdMngr::applyPaperTone(const std::uint8_t *material, const std::uint8_t *tone) {
    MaterialRec rec;
    MaterialRec::read(material, MaterialRec::kSize, rec);
    ActiveTexture &texture = paper_.texture();
    bool ok;
    if (isToneRecord(material)) {
        ToneRec packed;
        ToneRec::read(tone, ToneRec::kSize, packed);
        ToneItem *item = texture.toneAt(1);
        ok = item && item->setToneRecord(packed.toParams(), rec) && texture.select(1) &&
             texture.rebuild();
    } else if (isTextureRecord(material)) {
        const std::uint32_t id = rec.serial;
        const CmdMapEntry *entry = context().textures().find(id);
        if (!entry || entry->state != CmdMapEntry::kDecoded)
            return false;
        const bool same = lastTexture == static_cast<std::int32_t>(id);
        TextureItem *item = texture.textureAt(0);
        ok = item &&
             item->setImage(same ? nullptr : static_cast<const Channel *>(entry->image.get()),
                            rec) &&
             texture.select(0) && texture.rebuild();
        if (ok)
            lastTexture = static_cast<std::int32_t>(id);
    } else {
        return false;
    }
    paper_.maskRows().rebind();
    return ok;
}

bool CmdMngr::applyMatiereTone(const std::uint8_t *material, const std::uint8_t *tone) {
    MaterialRec rec;
    MaterialRec::read(material, MaterialRec::kSize, rec);
    bool ok;
    if (isTextureRecord(material)) {
        const std::uint32_t id = rec.serial;
        const CmdMapEntry *entry = context().textures().find(id);
        if (!entry || entry->state != CmdMapEntry::kDecoded)
            return false;
        const bool same = lastSecondTexture == static_cast<std::int32_t>(id);
        TextureItem *item = activeTexture_.textureAt(0);
        ok = item &&
             item->setImage(same ? nullptr : static_cast<const Channel *>(entry->image.get()),
                            rec) &&
             activeTexture_.select(0);
        if (ok)
            lastSecondTexture = static_cast<std::int32_t>(id);
    } else if (isToneRecord(material)) {
        ToneRec packed;
        ToneRec::read(tone, ToneRec::kSize, packed);
        ToneItem *item = activeTexture_.toneAt(1);
        ok = item && item->setToneRecord(packed.toParams(), rec) && activeTexture_.select(1);
    } else {
        return false;
    }
    return ok && rebuildPenTexture();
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
