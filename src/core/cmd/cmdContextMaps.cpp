/*
 * Brings a context's image maps up to date with those of a live context when a record names a
 * texture, pattern or image pen tip. The live map holds the image as bytes; an update decodes them
 * into this context's map and hands the same bytes back through extra, unless the record is marked
 * cached and the id is already held here. The texture and pattern updates work from the record
 * this context already holds, so it must be filled first, while the pen shape update copies its
 * record itself.
 */
#include "core/base/messageSink.h"
#include "core/cmd/cmdContext.h"
#include "core/cmd/definitionBodies.h"
#include "core/cmd/penBodies_p.h"
#include "core/materials/materialItem.h"

#include <cstdio>
#include <cstring>

namespace morvane {

namespace {

// The record names an image that the map no longer holds: the image must travel again.
void dropCached(MaterialBody &m) {
    m.material.flags &= static_cast<std::uint8_t>(~MaterialRec::kCached);
}

// With an owner the format needs %s and then %d, without one just %d. Ids are printed signed, so
// 0xFFFFFFFF shows as -1.
void logId(const char *format, const char *owner, std::uint32_t id) {
    char line[160];
    if (owner)
        std::snprintf(line, sizeof line, format, owner, static_cast<int>(id));
    else
        std::snprintf(line, sizeof line, format, static_cast<int>(id));
    logInfo(line);
}

} // namespace

// Gives 1 with extra untouched when a cached image is already in mine, 1 with extra set when the
// image must travel, and -13 when theirs lacks the id or its bytes cannot be decoded. extra points
// into the live entry, so it must be used before that entry is removed.
std::int32_t CmdContext::updateExStatImage(CmdMap &mine, const CmdMap &theirs, CtxRec rec,
                                           const char *notCached, const std::uint8_t *&extra,
                                           std::uint32_t &extraLength) {
    MaterialBody m = read<MaterialBody>(rec);
    const std::uint32_t id = m.material.serial;
    const CmdMapEntry *source = theirs.find(id);
    if (!source)
        return -13;
    if (mine.contains(id)) {
        // A definition that sends its image again replaces what was decoded before.
        if (!m.cached()) {
            // The map's address picks the remove method, so the log line names the right map; a
            // map other than textures_ is taken for patterns_.
            if (&mine == &textures_)
                removeTexture(id, "DOC");
            else
                removePattern(id, "DOC");
        }
    } else if (m.cached()) {
        logId(notCached, nullptr, id);
        // m takes the changed record; with the old flag the test below would return without the
        // image.
        m = change<MaterialBody>(rec, dropCached);
    }
    if (m.cached())
        return 1;
    if (mine.append(id, *source) != 1)
        return -13;
    extra = source->data.data();
    extraLength = static_cast<std::uint32_t>(source->data.size());
    return 1;
}

// A which of 0 picks the paper tone record, another value the matiere tone; images of both share
// textures_. A tone sends its fixed-size tone record as extra and touches no map.
std::int32_t CmdContext::updateExStatTexture(const CmdContext &live, int which,
                                             const std::uint8_t *&extra,
                                             std::uint32_t &extraLength) {
    extra = nullptr;
    extraLength = 0;
    const CtxRec rec = which == 0 ? CtxRec::PaperTone : CtxRec::MatiereTone;
    const MaterialBody m = read<MaterialBody>(rec);
    if (m.isTone()) {
        extra = toneRecord(which);
        extraLength = ToneRec::kSize;
        return 1;
    }
    if (!m.isMapped(PatternParams::kTexture) || !(m.material.flags & MaterialRec::kHasImage))
        return -13;
    return updateExStatImage(textures_, live.textures_, rec,
                             "DOC: CmdContext::updateExStatTexture: not cached OBJECT id = %d\n",
                             extra, extraLength);
}

// The image flag is tested before the tone, so a tone without kHasImage gives -12 and one with it
// gives 1 and no extra bytes.
std::int32_t CmdContext::updateExStatPattern(const CmdContext &live, const std::uint8_t *&extra,
                                             std::uint32_t &extraLength) {
    extra = nullptr;
    extraLength = 0;
    const MaterialBody m = read<MaterialBody>(CtxRec::Pattern);
    if (!(m.material.flags & MaterialRec::kHasImage))
        return -12;
    if (m.isTone())
        return 1;
    if (!m.isMapped(PatternParams::kPattern))
        return -13;
    return updateExStatImage(patterns_, live.patterns_, CtxRec::Pattern,
                             "DOC: CmdContext::updateExStatPattern: not cached OBJECT id = %d\n",
                             extra, extraLength);
}

// Gives 0 when the record equals the live one, so nothing is marked, and -4 when the live context
// has no pen shape. A tip that is not an image gives 1 without extra bytes.
std::int32_t CmdContext::updateExStatPenShape(const CmdContext &live, const std::uint8_t *&extra,
                                              std::uint32_t &extraLength) {
    extra = nullptr;
    extraLength = 0;
    if (!live.holds(CtxRec::PenShape))
        return -4;
    if (holds(CtxRec::PenShape) && sameRecord(CtxRec::PenShape, live))
        return 0;
    copyRecord(CtxRec::PenShape, live);
    PenShapeBody shape = read<PenShapeBody>();
    if (shape.isImageTip()) {
        const std::uint32_t id = shape.serial;
        const CmdMapEntry *source = live.penShapes_.find(id);
        if (!source)
            return -13;
        if (penShapes_.contains(id)) {
            // The old image must go first, since append does not replace an id already held.
            if (!shape.cached())
                removePenShape(id);
        } else if (shape.cached()) {
            logId("CmdContext::updateExStatPenShape: not cached OBJECT id = %d\n", nullptr, id);
            shape = change<PenShapeBody>(CtxRec::PenShape, [](PenShapeBody &s) {
                s.flags &= static_cast<std::uint8_t>(~PenShapeBody::kCached);
            });
        }
        if (!shape.cached()) {
            if (penShapes_.append(id, *source) != 1)
                return -13;
            extra = source->data.data();
            extraLength = static_cast<std::uint32_t>(source->data.size());
        }
    }
    mark(CtxRec::PenShape);
    return 1;
}

// True when the live record is not mapped to this kind, or when both contexts mark their image
// cached and hold it. A failure on the live side leaves this context's record alone; a failure on
// this side also clears its cached flag, so updateExStatImage will send the image.
bool CmdContext::chkSerial(const CmdContext &live, const CmdMap &liveMap, const CmdMap &myMap,
                           std::int32_t kind, CtxRec rec, const char *line) {
    const MaterialBody theirs = live.read<MaterialBody>(rec);
    if (!theirs.isMapped(kind))
        return true;
    if (!theirs.cached() || !liveMap.contains(theirs.material.serial))
        return false;
    const MaterialBody mine = read<MaterialBody>(rec);
    const std::uint32_t id = mine.material.serial;
    if (mine.cached() && myMap.contains(id))
        return true;
    logId(line, nullptr, id);
    change<MaterialBody>(rec, dropCached);
    return false;
}

bool CmdContext::chkTextureSerial(const CmdContext &live, CtxRec rec) {
    return chkSerial(live, live.textures_, textures_, PatternParams::kTexture, rec,
                     "DOC: CmdContext::chkTextureSerial: miscached OBJECT id = %d\n");
}

bool CmdContext::chkPatternSerial(const CmdContext &live) {
    return chkSerial(live, live.patterns_, patterns_, PatternParams::kPattern, CtxRec::Pattern,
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
