// The "PMTD" record of a brush: an 88-byte header (chunk header and 80-byte body), the name
// block, then the pen tip's "PSHP" record and the texture data, which the chunk size does not
// count.
#include "core/base/byteFields.h"
#include "core/base/imageObject.h"
#include "core/base/messageSink.h"
#include "core/brush/nameBlock_p.h"
#include "core/brush/penMethodObj.h"
#include "core/brush/penShapeFileCodes_p.h"
#include "core/brush/recordGuards_p.h"
#include "core/materials/materialStream.h"

#include <cstdio>
#include <cstring>

namespace morvane {

namespace {

// The 88 bytes of the record less the 8 for tag and chunk size.
constexpr std::uint32_t kBodySize = 80;
constexpr std::uint32_t kFlagName = 1;
constexpr std::uint32_t kFlagImage = 2;
constexpr std::uint32_t kFlagTip = 4;

// Packs switches into a word. Any non-zero value sets just its own bit, so a switch holding 2
// cannot spill into its neighbour; switches on at bits 0 and 8 give 0x101.
std::uint16_t bits(std::initializer_list<std::pair<std::uint8_t, int>> list) {
    std::uint32_t v = 0;
    for (const auto &[on, bit] : list)
        if (on)
            v |= 1u << bit;
    return static_cast<std::uint16_t>(v);
}

std::uint8_t bit(std::uint16_t v, int n) {
    return static_cast<std::uint8_t>((v >> n) & 1);
}

// Writes the chunk header again (tag and the chunk size in head) over the one at start.
void rewriteChunkHeader(File &f, std::uint64_t start, const std::uint8_t *head) {
    // The caller has to update the size in head first. Coming back to the old position lets it go
    // on appending.
    const std::uint64_t end = f.position();
    f.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
    f.write(head, 8);
    f.seek(static_cast<std::int64_t>(end), File::SeekFrom::Begin);
}

} // namespace

// Fills in what is known before anything is written. Bytes not set here stay 0, among them the
// version at 10 and the texture length at 16, which save sets later. Each offset and bit number
// has its counterpart in load, so both must change together.
bool PenMethodObj::toRecord(std::uint8_t h[kRecordSize]) const {
    if (!valid)
        return false;
    const PenMethodParams &p = params;
    std::memset(h, 0, kRecordSize);
    std::memcpy(h, "PMTD", 4);
    putU32(h + 4, kBodySize);
    putU16(h + 8, kBodySize);
    putU32(h + 12, (name.empty() ? 0 : kFlagName) | (tip.valid ? kFlagTip : 0));
    putU16(h + 24, bits({{p.penFlag, 0}, {p.alphaProtect, 1}}));
    h[26] = static_cast<std::uint8_t>(p.kind);
    h[27] = p.variant;
    h[28] = static_cast<std::uint8_t>(p.linePrecision);
    h[29] = static_cast<std::uint8_t>(p.blendMode);
    h[30] = p.colourProtect;
    h[31] = static_cast<std::uint8_t>(p.blendVariant);
    for (int i = 0; i < 8; ++i)
        putU16(h + 38 + 2 * i, static_cast<std::uint16_t>(p.modeOptions[i]));
    putU16(h + 56, bits({{p.switchA, 0},
                         {p.switchB, 1},
                         {p.tipJitterOff, 8},
                         {p.colourJitterOff, 9},
                         {p.roughnessJitter, 10},
                         {p.minRadiusSet, 12}}));
    // The order of this list is the order in the file, bytes 58 to 66. load has the same list as
    // pointers; reordering one alone would swap settings silently.
    const std::uint8_t bytes[] = {p.hueJitter,   p.saturationJitter, p.lightnessJitter,
                                  p.angleJitter, p.radiusJitter,     p.minDensity,
                                  p.minRadius,   p.roughness,        p.roughnessDensity};
    std::memcpy(h + 58, bytes, sizeof bytes);
    putU16(h + 70, bits({{p.pressureRadius, 0}, {p.pressureDensity, 1}, {p.rotateWithStroke, 8}}));
    // Stored as 16-bit words at 72 to 83. The widest range that clampToRanges allows among them is
    // 5000, so clamped values fit.
    const std::int32_t words[] = {p.density, p.positionJitter, p.hardness,
                                  p.spacing, p.taperIn,        p.taperOut};
    for (int i = 0; i < 6; ++i)
        putU16(h + 72 + 2 * i, static_cast<std::uint16_t>(words[i]));
    return true;
}

// The header is written at once to reserve its place, then patched when the name length is known
// and again when the texture length is.
std::int32_t PenMethodObj::save(File &f) const {
    std::uint8_t head[kRecordSize];
    if (!toRecord(head))
        return kPenFileNothing;
    const std::uint64_t start = f.position();
    f.write(head, sizeof head);
    writeNameBlock(f, name);
    const std::uint64_t nameBytes = f.position() - (start + kRecordSize);
    if (nameBytes != 0) {
        // A name block of 12 bytes makes the chunk size 92. The copy in head is changed too, so
        // the later rewrite of the whole header keeps it.
        putU32(head + 4, static_cast<std::uint32_t>(kBodySize + nameBytes));
        rewriteChunkHeader(f, start, head);
    }
    if (tip.valid)
        if (const std::int32_t code = tip.saveChecked(f))
            return code;
    // A texture that is switched off is not written, and its mode is lost with it, because the
    // mode travels only as a value inside the texture data.
    if (textureOn && hasTextureImage()) {
        const std::uint64_t dataStart = f.position();
        if (const std::int32_t code =
                MaterialStream::writeItem(f, *texture, static_cast<std::int8_t>(textureMode)))
            return code;
        const std::uint64_t end = f.position();
        putU32(head + 16, static_cast<std::uint32_t>(end - dataStart));
        // The version must go up together with the length: load rejects a texture length in a
        // record of version 0.
        head[10] = 1;
        f.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
        f.write(head, sizeof head);
        f.seek(static_cast<std::int64_t>(end), File::SeekFrom::Begin);
    }
    return kPenFileOk;
}

std::int32_t PenMethodObj::saveChecked(File &f) const {
    return writeOrCutBack(f, [&] { return save(f); });
}

// Works in three stages: the header is checked and decoded, the name and tip are read, and only
// then are the settings taken over. The texture comes last and cannot fail the brush.
std::int32_t PenMethodObj::load(File &f) {
    std::uint8_t h[kRecordSize];
    if (f.read(h, sizeof h) != sizeof h)
        return kPenFileShortHeader;
    if (std::memcmp(h, "PMTD", 4) != 0)
        return kPenFileBadTag;
    // The fixed offsets below reach up to byte 83 of the header, so a shorter body is refused.
    if (getU16(h + 8) < kBodySize)
        return kPenFileBadBodySize;
    const std::uint32_t textureLength = getU32(h + 16);
    if (h[10] > 1 || (textureLength != 0 && h[10] == 0))
        return kPenFileBadVersion;
    const std::uint32_t chunk = getU32(h + 4);
    const std::uint32_t flags = getU32(h + 12);

    // Everything is read into locals first: a record that fails changes nothing but the tip.
    PenMethodParams p;
    const std::uint16_t modeBits = getU16(h + 24);
    p.penFlag = bit(modeBits, 0);
    p.alphaProtect = bit(modeBits, 1);
    p.kind = h[26];
    p.variant = h[27];
    p.linePrecision = h[28];
    p.blendMode = h[29];
    p.colourProtect = h[30];
    p.blendVariant = h[31];
    // The sign is restored here: an option of -1 is stored as 65535 and has to come back as -1.
    for (int i = 0; i < 8; ++i)
        p.modeOptions[i] = static_cast<std::int16_t>(getU16(h + 38 + 2 * i));
    const std::uint16_t switches = getU16(h + 56);
    p.switchA = bit(switches, 0);
    p.switchB = bit(switches, 1);
    p.tipJitterOff = bit(switches, 8);
    p.colourJitterOff = bit(switches, 9);
    p.roughnessJitter = bit(switches, 10);
    p.minRadiusSet = bit(switches, 12);
    std::uint8_t *bytes[] = {&p.hueJitter,   &p.saturationJitter, &p.lightnessJitter,
                             &p.angleJitter, &p.radiusJitter,     &p.minDensity,
                             &p.minRadius,   &p.roughness,        &p.roughnessDensity};
    for (int i = 0; i < 9; ++i)
        *bytes[i] = h[58 + i];
    const std::uint16_t pressure = getU16(h + 70);
    p.pressureRadius = bit(pressure, 0);
    p.pressureDensity = bit(pressure, 1);
    p.rotateWithStroke = bit(pressure, 8);
    std::int32_t *words[] = {&p.density, &p.positionJitter, &p.hardness,
                             &p.spacing, &p.taperIn,        &p.taperOut};
    for (int i = 0; i < 6; ++i)
        *words[i] = getU16(h + 72 + 2 * i);
    // The bytes of a file can hold anything, so this must come before p is taken over: a spacing
    // of 0 becomes 1 and one of 65535 becomes 5000.
    p.clampToRanges();

    if (chunk < kBodySize)
        return kPenFileSizeMismatch;
    // The test above keeps this unsigned subtraction from wrapping.
    std::uint64_t remaining = chunk - kBodySize;
    std::string newName;
    if ((flags & kFlagName) && !readNameBlock(f, remaining, newName))
        return kPenFileBadName;
    if (flags & kFlagImage) {
        // Never written; read only to step over it.
        Dib32 skipped;
        std::uint64_t used = 0;
        if (const std::int32_t code = ImageObject::read(f, skipped, 4, remaining, used))
            return code;
    }
    // The tip's record starts right where the chunk ends, so leftover bytes would mean that it is
    // looked for in the wrong place.
    if (remaining != 0)
        return kPenFileSizeMismatch;
    // The last step that can fail the load. Without the flag the tip keeps what it had.
    if (flags & kFlagTip)
        if (const std::int32_t code = tip.loadChecked(f))
            return code;

    params = p;
    name = newName;
    if (textureLength != 0) {
        const std::uint64_t dataStart = f.position();
        std::int32_t code = 0;
        std::int8_t owner = 0;
        std::unique_ptr<PatternParams> item = MaterialStream::readItem(f, code, &owner);
        // An item of any other kind is dropped and leaves the texture, its switch and its mode as
        // they were.
        if (item &&
            (item->kind() == PatternParams::kTexture || item->kind() == PatternParams::kTone)) {
            texture = std::move(item);
            textureOn = 1;
            // A mode outside 0 to 2 is ignored, but the texture itself is kept.
            if (owner >= TextureOff && owner <= TextureWhole)
                textureMode = owner;
        }
        // The length from the header decides where the next record starts, however much readItem
        // consumed, so a damaged texture does not upset the brushes after it.
        f.seek(static_cast<std::int64_t>(dataStart + textureLength), File::SeekFrom::Begin);
        // Only logged: the brush stays usable without its texture.
        if (code != 0) {
            char line[80];
            std::snprintf(line, sizeof line,
                          "PenMethodObj::load: extra data has error. (ofs=%08x)\n",
                          static_cast<unsigned>(dataStart));
            logError(line);
        }
    }
    valid = 1;
    // Needs both the new parameters and the loaded tip. It has an effect only for records whose
    // bit 12 at offset 56 is clear.
    adoptTipMinRadius();
    return kPenFileOk;
}

std::int32_t PenMethodObj::loadChecked(File &f) {
    // Only the record's own chunk is skipped: the records that follow it are read next.
    return readOrSkipChunk(f, [&] { return load(f); });
}

} // namespace morvane
