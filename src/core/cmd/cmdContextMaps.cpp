#include "core/base/byteFields.h"
#include "core/base/messageSink.h"
#include "core/cmd/cmdContext.h"
#include "core/materials/materialParamRecord.h"

#include <cstdio>
#include <cstring>

namespace morvane {

namespace {

constexpr std::uint8_t kHasImage = MaterialRec::kHasImage;
constexpr std::uint8_t kInMap = MaterialRec::kImageInMap;
constexpr std::uint8_t kCached = MaterialRec::kCached;

void logId(const char *format, const char *owner, std::uint32_t id) {
    char line[160];
    if (owner)
        std::snprintf(line, sizeof line, format, owner, static_cast<int>(id));
    else
        std::snprintf(line, sizeof line, format, static_cast<int>(id));
    logInfo(line);
}

} // namespace

std::int32_t CmdContext::updateExStatImage(CmdMap &mine, const CmdMap &theirs,
                                           std::uint8_t *material, const char *notCached,
                                           const std::uint8_t *&extra, std::uint32_t &extraLength) {
    const std::uint32_t id = getU32(material + 14);
    const CmdMapEntry *source = theirs.find(id);
    if (!source)
        return -13;
    if (mine.contains(id)) {
        // A definition that sends its image again replaces what was decoded before.
        if (!(material[1] & kCached)) {
            if (&mine == &textures_)
                removeTexture(id, "DOC");
            else
                removePattern(id, "DOC");
        }
    } else if (material[1] & kCached) {
        logId(notCached, nullptr, id);
        material[1] &= static_cast<std::uint8_t>(~kCached);
    }
    if (material[1] & kCached)
        return 1;
    if (mine.append(id, *source) != 1)
        return -13;
    extra = source->data.data();
    extraLength = static_cast<std::uint32_t>(source->data.size());
    return 1;
}

std::int32_t CmdContext::updateExStatTexture(const CmdContext &live, std::uint8_t *material,
                                             const std::uint8_t *tone, const std::uint8_t *&extra,
                                             std::uint32_t &extraLength) {
    extra = nullptr;
    extraLength = 0;
    if (!(material[0] == 1 && (material[1] & kHasImage) && (material[1] & kInMap))) {
        if (material[0] == 2 && !(material[1] & kInMap)) {
            extra = tone;
            extraLength = ToneRec::kSize;
            return 1;
        }
        return -13;
    }
    return updateExStatImage(textures_, live.textures_, material,
                             "DOC: CmdContext::updateExStatTexture: not cached OBJECT id = %d\n",
                             extra, extraLength);
}

std::int32_t CmdContext::updateExStatPattern(const CmdContext &live, std::uint8_t *pattern,
                                             const std::uint8_t *&extra,
                                             std::uint32_t &extraLength) {
    extra = nullptr;
    extraLength = 0;
    if (!(pattern[1] & kHasImage))
        return -12;
    if (pattern[0] == 2 && !(pattern[1] & kInMap))
        return 1;
    if (!(pattern[0] == 3 && (pattern[1] & kInMap)))
        return -13;
    return updateExStatImage(patterns_, live.patterns_, pattern,
                             "DOC: CmdContext::updateExStatPattern: not cached OBJECT id = %d\n",
                             extra, extraLength);
}

std::int32_t CmdContext::updateExStatPenShape(const CmdContext &live, const std::uint8_t *&extra,
                                              std::uint32_t &extraLength) {
    extra = nullptr;
    extraLength = 0;
    if (!live.holds(CtxRec::PenShape))
        return -4;
    if (holds(CtxRec::PenShape) && sameRecord(CtxRec::PenShape, live))
        return 0;
    std::uint8_t *r = record(CtxRec::PenShape);
    std::memcpy(r, live.record(CtxRec::PenShape), 14);
    if (r[0] == 1 && (r[1] & 0x1)) {
        const std::uint32_t id = getU32(r + 6);
        const CmdMapEntry *source = live.penShapes_.find(id);
        if (!source)
            return -13;
        if (penShapes_.contains(id)) {
            if (!(r[1] & 0x2))
                removePenShape(id);
        } else if (r[1] & 0x2) {
            logId("CmdContext::updateExStatPenShape: not cached OBJECT id = %d\n", nullptr, id);
            r[1] &= static_cast<std::uint8_t>(~0x2);
        }
        if (!(r[1] & 0x2)) {
            if (penShapes_.append(id, *source) != 1)
                return -13;
            extra = source->data.data();
            extraLength = static_cast<std::uint32_t>(source->data.size());
        }
    }
    mark(CtxRec::PenShape);
    return 1;
}

bool CmdContext::chkSerial(const CmdMap &liveMap, const CmdMap &myMap, std::uint8_t kind,
                           const std::uint8_t *liveRec, std::uint8_t *recordedRec,
                           const char *line) {
    if (liveRec[0] != kind || !(liveRec[1] & kInMap))
        return true;
    if (!(liveRec[1] & kCached))
        return false;
    if (!liveMap.contains(getU32(liveRec + 14)))
        return false;
    const std::uint32_t id = getU32(recordedRec + 14);
    if ((recordedRec[1] & kCached) && myMap.contains(id))
        return true;
    logId(line, nullptr, id);
    recordedRec[1] &= static_cast<std::uint8_t>(~kCached);
    return false;
}

bool CmdContext::chkTextureSerial(const CmdContext &live, const std::uint8_t *liveRec,
                                  std::uint8_t *recordedRec) {
    return chkSerial(live.textures_, textures_, 1, liveRec, recordedRec,
                     "DOC: CmdContext::chkTextureSerial: miscached OBJECT id = %d\n");
}

bool CmdContext::chkPatternSerial(const CmdContext &live, const std::uint8_t *liveRec,
                                  std::uint8_t *recordedRec) {
    return chkSerial(live.patterns_, patterns_, 3, liveRec, recordedRec,
                     "DOC: CmdContext::chkPatternSerial: miscached OBJECT id = %d\n");
}

bool CmdContext::removeTexture(std::uint32_t id, const char *owner) {
    logId(owner ? "%s: CmdContext::removeTexture: id = %d\n"
                : "CmdContext::removeTexture: id = %d\n",
          owner, id);
    return textures_.remove(id);
}

bool CmdContext::removePattern(std::uint32_t id, const char *owner) {
    logId(owner ? "%s: CmdContext::removePattern: id = %d\n"
                : "CmdContext::removePattern: id = %d\n",
          owner, id);
    return patterns_.remove(id);
}

bool CmdContext::removePenShape(std::uint32_t id) {
    logId("%s: CmdContext::removePenShape: id = %d\n", "DOC", id);
    return penShapes_.remove(id);
}

void CmdContext::clearMaps() {
    textures_.removeAll();
    penShapes_.removeAll();
    patterns_.removeAll();
    invalidate(recordInfo(CtxRec::PaperTone).bit | recordInfo(CtxRec::PenShape).bit |
               recordInfo(CtxRec::Pattern).bit);
}

} // namespace morvane
