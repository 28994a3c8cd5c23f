/*
 * Holds the image and display parameters of grey textures, generated tones and colour patterns,
 * and keeps mirrored copies, checksums and flags in step with the pixels. New pixels come in
 * through assignImage, generateImage or copyFrom, which reset the item, fill source or planes, set
 * width and height, and then call refresh and updateState. Record setters apply their parameters
 * only after that, because the reset would wipe them and because zoom limits depend on the image.
 * Mirror images are reused by size alone, so code that replaces the pixels has to release the old
 * mirror.
 */
#include "core/materials/materialItem.h"

#include "core/materials/materialParamRecord.h"
#include "core/materials/screenTone.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace morvane {

namespace {

std::int32_t g_textureSerial = 1;
std::int32_t g_patternSerial = 1;

// Fills a (2w x 2h) image with the source and its three mirrored copies.
void fillMirror(const Channel &src, Channel &dst) {
    // The last column and row are doubled at the seam, so a source row a b c becomes a b c c b a
    // and the result repeats without a jump at its edges. With h = 2, source row 0 lands in rows 0
    // and 3, and row 1 in rows 1 and 2. dst must already be 2w x 2h.
    const std::int32_t w = src.width, h = src.height;
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t *in = src.getPixelPtr(0, y);
        std::uint8_t *top = dst.getPixelPtr(0, y);
        std::uint8_t *bottom = dst.getPixelPtr(0, 2 * h - 1 - y);
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint8_t v = in[x];
            top[x] = v;
            top[2 * w - 1 - x] = v;
            bottom[x] = v;
            bottom[2 * w - 1 - x] = v;
        }
    }
}

// Creates dst at twice the size of src (unless it already has it) and fills it mirrored.
bool buildMirrorChannel(const Channel &src, Channel &dst) {
    if (!src.isValid() || src.width <= 0 || src.height <= 0)
        return false;
    const std::int32_t w2 = 2 * src.width, h2 = 2 * src.height;
    // A mirror of the right size counts as current without a look at its pixels. Callers that
    // change src must release dst first, or the old picture would stay in use.
    if (dst.isValid() && dst.width == w2 && dst.height == h2)
        return true;
    if (!dst.create(w2, h2, true))
        return false;
    fillMirror(src, dst);
    return true;
}

// Hashes width bytes of each row, so padding between rows has no influence. Passing the previous
// crc in chains several channels into one value. The size itself is not hashed: 2 x 8 and 4 x 4
// images with the same bytes in sequence give the same result, which is why equalTail compares
// width and height too.
std::uint32_t crcChannel(std::uint32_t crc, const Channel &c) {
    for (std::int32_t y = 0; y < c.height; ++y)
        crc =
            static_cast<std::uint32_t>(crc32(crc, c.getPixelPtr(0, y), static_cast<uInt>(c.width)));
    return crc;
}

bool equalTail(const PatternParams &a, const PatternParams &b) {
    return a.width == b.width && a.height == b.height && a.checksum == b.checksum;
}

} // namespace

std::int32_t takeTextureSerial() {
    return g_textureSerial++;
}
std::int32_t takePatternSerial() {
    return g_patternSerial++;
}

// ---- PatternParams ----

bool PatternParams::setInverted(bool on) {
    const bool changed = inverted != on;
    inverted = on;
    return changed;
}

bool PatternParams::setMirrored(bool on) {
    const bool changed = mirrored != on;
    mirrored = on;
    return changed;
}

bool PatternParams::getSize(std::int32_t &w, std::int32_t &h) const {
    if (!hasImage)
        return false;
    w = width;
    h = height;
    return true;
}

bool PatternParams::getZoomRange(std::int32_t &lo, std::int32_t &hi) const {
    // The shorter side sets the lower limit: a 64 x 200 image gives 800 / 64 = 12, so 12 to 500
    // percent, while a 1000 pixel side gives 0, which is raised to 1. The side check also keeps
    // the division from meeting zero.
    const std::int32_t side = std::min(width, height);
    if (!hasImage || side <= 0)
        return false;
    // A zoom of 0 would give empty working images: the smallest zoom is 1.
    lo = std::max(1, 800 / side);
    hi = 500;
    return true;
}

bool PatternParams::getOffsetRange(std::int32_t &loX, std::int32_t &hiX, std::int32_t &loY,
                                   std::int32_t &hiY) const {
    if (!hasImage)
        return false;
    // This fixed range serves tones, whose override calls it by name to bypass the pixel range of
    // TextureItem.
    loX = loY = 0;
    hiX = hiY = 100;
    return true;
}

void PatternParams::reset() {
    name.clear();
    offsetX = offsetY = width = height = 0;
    checksum = 0;
    // The pixels stay allocated, but with this flag down the size and range queries answer false
    // until updateState looks at the image again.
    hasImage = false;
    inverted = mirrored = false;
    zoom = 100;
    replaceMode = kReplaceNone;
    anchor = 0;
}

bool PatternParams::copyParams(const PatternParams &other) {
    // Goes through the virtual setName, so that a tone also updates the text in its tone
    // parameters.
    setName(other.name);
    offsetX = other.offsetX;
    offsetY = other.offsetY;
    zoom = other.zoom;
    replaceMode = other.replaceMode;
    anchor = other.anchor;
    anchorX = other.anchorX;
    anchorY = other.anchorY;
    replacementColour = other.replacementColour;
    inverted = other.inverted;
    // Only the flag is copied; no mirror image is built here. A refresh has to follow before the
    // mirrored picture can be drawn.
    mirrored = other.mirrored;
    return true;
}

bool PatternParams::equals(const PatternParams &other) const {
    // The kind is compared first, and the overrides rely on it: once this function answers true,
    // both items are of the same kind and their casts of other are valid.
    if (kind_ != other.kind_ || offsetX != other.offsetX || offsetY != other.offsetY ||
        zoom != other.zoom || replaceMode != other.replaceMode)
        return false;
    // Settings without effect are left out. Two items with replacement off are equal even if their
    // anchors differ, the coordinates count only for kAnchorPoint, and the colour does not count
    // when the replaced pixels become transparent.
    if (replaceMode != kReplaceNone) {
        if (anchor != other.anchor)
            return false;
        if (anchor == kAnchorPoint && (anchorX != other.anchorX || anchorY != other.anchorY))
            return false;
        if (replaceMode != kReplaceTransparent && replacementColour != other.replacementColour)
            return false;
    }
    return inverted == other.inverted && mirrored == other.mirrored;
}

void PatternParams::setZoomAndOffsets(std::int32_t newZoom, const std::int32_t *offsets) {
    std::int32_t lo = 0, hi = 0;
    // Without a range the zoom stays as it was. The offsets are an x, y pair and are stored
    // without a range check.
    if (getZoomRange(lo, hi))
        zoom = std::clamp(newZoom, lo, hi);
    if (offsets) {
        offsetX = offsets[0];
        offsetY = offsets[1];
    }
}

void PatternParams::anchorPoint(std::int32_t left, std::int32_t top, std::int32_t right,
                                std::int32_t bottom, std::int32_t &x, std::int32_t &y) const {
    // right and bottom are exclusive. For left 0 and right 10 the middle column is (0 + 10 - 1) /
    // 2 = 4 and the last one is 9. Anchors 0 to 8 run row by row from the top left corner; 0 and
    // unknown values end in the default case.
    const std::int32_t xm = (left + right - 1) / 2;
    const std::int32_t ym = (top + bottom - 1) / 2;
    switch (anchor) {
    case 1:
        x = xm;
        y = top;
        break;
    case 2:
        x = right - 1;
        y = top;
        break;
    case 3:
        x = left;
        y = ym;
        break;
    case 4:
        x = xm;
        y = ym;
        break;
    case 5:
        x = right - 1;
        y = ym;
        break;
    case 6:
        x = left;
        y = bottom - 1;
        break;
    case 7:
        x = xm;
        y = bottom - 1;
        break;
    case 8:
        x = right - 1;
        y = bottom - 1;
        break;
    case kAnchorPoint:
        // The free point is returned as stored and may lie outside the rectangle, so callers have
        // to check it, as replaceColour does.
        x = anchorX;
        y = anchorY;
        break;
    default:
        x = left;
        y = top;
        break;
    }
}

void PatternParams::applyRecordCommon(const MaterialRec &rec, bool takeMirror) {
    std::int32_t lo = 0, hi = 0;
    // The range comes from the virtual getZoomRange and needs the image in place, so this runs
    // after the image has been set. Without a range the record's zoom is taken unclamped.
    if (getZoomRange(lo, hi))
        zoom = std::clamp<std::int32_t>(rec.zoom, lo, hi);
    else
        zoom = rec.zoom;
    offsetX = rec.offsetX;
    offsetY = rec.offsetY;
    setInverted((rec.flags & MaterialRec::kInverted) != 0);
    // The setter is virtual: for textures and patterns it builds the mirror image, and the flag
    // stays off if that fails. Tones pass takeMirror as false.
    if (takeMirror)
        setMirrored((rec.flags & MaterialRec::kMirrored) != 0);
}

// ---- TextureItem ----

TextureItem::TextureItem() : TextureItem(kTexture) {}

TextureItem::TextureItem(std::int32_t kind) : PatternParams(kind) {
    // Every construction uses up a serial, even if setImage later overwrites it with the one from
    // the record.
    serial = takeTextureSerial();
}

bool TextureItem::setMirrored(bool on) {
    if (on && !buildMirror())
        return false;
    // Switching off keeps the mirror image in memory, so switching on again finds it at the right
    // size and reuses it.
    mirrored = on;
    return true;
}

bool TextureItem::buildMirror() {
    if (kind() != kTexture)
        return false;
    return buildMirrorChannel(source, mirror);
}

void TextureItem::dropDerived() {
    mirror.release();
    grayTile.tile.release();
}

bool TextureItem::updateState() {
    computeChecksum();
    hasImage = source.isValid() && source.width > 0 && source.height > 0;
    return hasImage;
}

void TextureItem::refresh() {
    // The mirror comes first because the grey tile is built from it when mirroring is on. The tile
    // also needs hasImage, so on a freshly reset item only the mirror is handled until updateState
    // has run.
    if (mirrored)
        buildMirror();
    if (hasImage)
        grayTile.build(mirrored && mirror.isValid() ? mirror : source);
}

bool TextureItem::getOffsetRange(std::int32_t &loX, std::int32_t &hiX, std::int32_t &loY,
                                 std::int32_t &hiY) const {
    if (!hasImage)
        return false;
    loX = loY = 0;
    // Offsets count source pixels, also when the item is mirrored: a 64 pixel wide image allows 0
    // to 63.
    hiX = source.width - 1;
    hiY = source.height - 1;
    return true;
}

void TextureItem::reset() {
    PatternParams::reset();
    grayTile.brightness = grayTile.contrast = 0;
    // source is kept, which lets generateImage write into it again without a new allocation.
    // mirror is kept as well and is released by the functions that replace the pixels.
    grayTile.tile.release();
}

bool TextureItem::copyParams(const PatternParams &other) {
    // Textures and tones accept each other's parameters. Both derive from TextureItem, so this
    // check is what makes the cast below valid.
    if (other.kind() != kTexture && other.kind() != kTone)
        return false;
    PatternParams::copyParams(other);
    const auto &grey = static_cast<const TextureItem &>(other);
    grayTile.brightness = grey.grayTile.brightness;
    grayTile.contrast = grey.grayTile.contrast;
    return true;
}

bool TextureItem::copyFrom(const PatternParams &other) {
    if (other.kind() != kind())
        return false;
    const auto &grey = static_cast<const TextureItem &>(other);
    reset();
    // The call is virtual, so a tone takes over the tone parameters here too. It must come after
    // the reset, which would clear what was copied.
    copyParams(other);
    serial = nextSerial();
    if (grey.hasImage) {
        checksum = 0;
        if (!source.copyFrom(grey.source))
            return false;
        width = source.width;
        height = source.height;
        computeChecksum();
        // Has to happen before refresh: a mirror left from an earlier image of the same size would
        // otherwise be kept with the old pixels.
        dropDerived();
        refresh();
    }
    refresh();
    updateState();
    return true;
}

bool TextureItem::equals(const PatternParams &other) const {
    if (!PatternParams::equals(other))
        return false;
    const auto &grey = static_cast<const TextureItem &>(other);
    return grayTile.brightness == grey.grayTile.brightness &&
           grayTile.contrast == grey.grayTile.contrast && equalTail(*this, other);
}

void TextureItem::computeChecksum() {
    checksum = 0;
    // Tones keep checksum 0, since they are compared by their parameters and not by their pixels.
    if (kind() != kTexture || !source.isValid())
        return;
    checksum = crcChannel(0, source);
}

const Channel &TextureItem::displayImage() const {
    // The tile goes first because refresh builds it from the mirror image when mirroring is on, so
    // it already holds the mirrored picture with the corrections applied.
    if (!grayTile.isPlain() && grayTile.tile.isValid())
        return grayTile.tile;
    if (mirrored && mirror.isValid())
        return mirror;
    return source;
}

bool TextureItem::assignImage(const Channel &image, bool newSerial) {
    // Clears zoom, offsets, flags and corrections as well, so callers set those afterwards. If the
    // copy fails, the item stays in this cleared state.
    reset();
    if (!source.copyFrom(image))
        return false;
    if (newSerial)
        serial = nextSerial();
    width = source.width;
    height = source.height;
    // Mirroring is off after the reset, so refresh builds nothing here. Releasing the old mirror
    // makes a later setMirrored(true) build one from the new pixels.
    mirror.release();
    refresh();
    updateState();
    return true;
}

bool TextureItem::setImage(const Channel *image, const MaterialRec &rec) {
    if (image) {
        // No new serial is drawn, because the record's own serial is stored below.
        if (!assignImage(*image, false))
            return false;
    } else if (!hasImage) {
        return false;
    }
    applyRecordCommon(rec, kind() != kTone);
    grayTile.brightness = rec.brightness;
    grayTile.contrast = rec.contrast;
    serial = static_cast<std::int32_t>(rec.serial);
    // Needed again although assignImage has refreshed: only now are the corrections and the mirror
    // flag known, and hasImage is set, so the grey tile can be built.
    refresh();
    return true;
}

// ---- ToneItem ----

ToneItem::ToneItem() : TextureItem(kTone) {}

bool ToneItem::setMirrored(bool on) {
    // A tone never gets a mirror image.
    if (on)
        return false;
    mirrored = false;
    return true;
}

void ToneItem::setName(const std::string &text) {
    name = text;
    tone.text = text;
}

bool ToneItem::updateState() {
    computeChecksum();
    // An image alone is not enough for a tone; its parameters must be in range too.
    hasImage = source.isValid() && source.width > 0 && source.height > 0 && tone.inRange();
    return hasImage;
}

bool ToneItem::getZoomRange(std::int32_t &lo, std::int32_t &hi) const {
    if (!hasImage)
        return false;
    // For 35 lines at 300 dpi the ratio is about 0.117. The lower limit is 350 * 0.117, cut to 40;
    // the upper one is the smallest of about 1499, 120000 / 300 = 400 and 500, so the range is 40
    // to 400 percent.
    const double l = static_cast<double>(tone.lines) / static_cast<double>(tone.dpi);
    lo = std::max(1, static_cast<std::int32_t>(350.0 * l));
    const double top = std::min(12850.0 * l, 120000.0 / static_cast<double>(tone.dpi));
    hi = std::min(static_cast<std::int32_t>(top), 500);
    return true;
}

bool ToneItem::getOffsetRange(std::int32_t &loX, std::int32_t &hiX, std::int32_t &loY,
                              std::int32_t &hiY) const {
    return PatternParams::getOffsetRange(loX, hiX, loY, hiY);
}

bool ToneItem::copyParams(const PatternParams &other) {
    if (!TextureItem::copyParams(other))
        return false;
    // A texture has no tone parameters, so this item keeps its own, apart from the text, which
    // setName has already replaced.
    if (other.kind() == kTone)
        tone.assign(static_cast<const ToneItem &>(other).tone);
    return true;
}

bool ToneItem::equals(const PatternParams &other) const {
    if (!PatternParams::equals(other))
        return false;
    return tone.equals(static_cast<const ToneItem &>(other).tone);
}

bool ToneItem::setTone(const ToneParams &params, const Channel *image, bool newSerial) {
    reset();
    tone.assignClamped(params);
    if (tone.autoName)
        tone.describe();
    const bool ok =
        image && image->isValid() ? assignImage(*image, newSerial) : generateImage(newSerial);
    if (!ok)
        return false;
    // Both image paths reset the item and so clear its name, but the reset leaves tone alone. The
    // text kept there is therefore put back into the name at the end.
    setName(tone.text);
    return updateState();
}

bool ToneItem::setToneRecord(const ToneParams &params, const MaterialRec &rec) {
    if (!setTone(params, nullptr, false))
        return false;
    applyRecordCommon(rec, false);
    grayTile.brightness = rec.brightness;
    grayTile.contrast = rec.contrast;
    serial = static_cast<std::int32_t>(rec.serial);
    refresh();
    return true;
}

bool ToneItem::generateImage(bool newSerial) {
    TonePattern pattern;
    // The corrections are handed over before the reset below sets them to zero. The update also
    // comes before the reset, so parameters it refuses leave the item as it was.
    pattern.adjust.brightness = grayTile.brightness;
    pattern.adjust.contrast = grayTile.contrast;
    if (!pattern.update(tone))
        return false;
    reset();
    constexpr std::int32_t kSide = 64;
    if (!(source.isValid() && source.width == kSide && source.height == kSide)) {
        if (!source.create(kSide, kSide, true))
            return false;
    }
    if (newSerial)
        serial = nextSerial();
    width = height = kSide;
    mirror.release();
    refresh();
    updateState();
    if (source.bytesPerPixel != 1)
        return false;
    std::vector<std::uint8_t> row(kSide + 16);
    const DibCore &cell = pattern.readSource();
    // The pixels are written after refresh and updateState. This order works for tones because
    // their refresh does nothing and their checksum does not depend on pixels.
    for (std::int32_t y = 0; y < kSide; ++y) {
        if (!pattern.readRow(cell, 0, y, row.data(), kSide))
            return false;
        std::memcpy(source.getPixelPtr(0, y), row.data(), kSide);
    }
    return true;
}

// ---- PatternItem ----

PatternItem::PatternItem() : PatternParams(kPattern) {
    serial = takePatternSerial();
}

bool PatternItem::setMirrored(bool on) {
    if (on && !buildMirror())
        return false;
    mirrored = on;
    return true;
}

bool PatternItem::buildMirror() {
    if (!planes.isValid())
        return false;
    const Box b = planes.box();
    if (b.w <= 0 || b.h <= 0)
        return false;
    // As with textures, mirror planes of the right size are reused unchecked, so they must be
    // released whenever the planes change.
    if (mirrorPlanes.isValid() && mirrorPlanes.box().w == 2 * b.w &&
        mirrorPlanes.box().h == 2 * b.h)
        return true;
    if (!mirrorPlanes.create(Box{0, 0, 2 * b.w, 2 * b.h}, true))
        return false;
    bool any = false;
    // Planes missing on either side are skipped, and one filled plane is enough for success.
    for (std::int32_t i = 0; i < 4; ++i) {
        const Channel *src = planes.entryAt(i);
        Channel *dst = mirrorPlanes.entryAt(i);
        if (!src || !dst || !src->isValid() || !dst->isValid())
            continue;
        fillMirror(*src, *dst);
        any = true;
    }
    return any;
}

bool PatternItem::updateState() {
    computeChecksum();
    hasImage = planes.isValid() && planes.box().w > 0 && planes.box().h > 0;
    return hasImage;
}

void PatternItem::refresh() {
    if (mirrored)
        buildMirror();
}

bool PatternItem::getOffsetRange(std::int32_t &loX, std::int32_t &hiX, std::int32_t &loY,
                                 std::int32_t &hiY) const {
    if (!hasImage)
        return false;
    loX = loY = 0;
    hiX = planes.box().w - 1;
    hiY = planes.box().h - 1;
    return true;
}

bool PatternItem::copyParams(const PatternParams &other) {
    if (other.kind() != kPattern)
        return false;
    return PatternParams::copyParams(other);
}

bool PatternItem::copyFrom(const PatternParams &other) {
    if (other.kind() != kPattern)
        return false;
    const auto &pat = static_cast<const PatternItem &>(other);
    reset();
    copyParams(other);
    serial = nextSerial();
    if (pat.hasImage) {
        checksum = 0;
        const Box b = pat.planes.box();
        // The new planes take the same box as the other item's, origin included, so the copy needs
        // no shift.
        if (!planes.create(b, true) || !planes.copyFrom(Point{b.x, b.y}, pat.planes, b))
            return false;
        width = planes.box().w;
        height = planes.box().h;
        computeChecksum();
        mirrorPlanes.releaseAll();
        refresh();
    }
    refresh();
    updateState();
    return true;
}

bool PatternItem::equals(const PatternParams &other) const {
    return PatternParams::equals(other) && equalTail(*this, other);
}

void PatternItem::computeChecksum() {
    checksum = 0;
    std::uint32_t crc = 0;
    for (std::int32_t i = 0; i < 4; ++i) {
        const Channel *p = planes.entryAt(i);
        if (!p || !p->isValid() || p->width <= 0 || p->height <= 0)
            continue;
        // The value is carried from plane to plane, so the order of the planes matters as well as
        // their content.
        crc = crcChannel(crc, *p);
    }
    checksum = crc;
}

bool PatternItem::assignImage(const Dib32 &image, bool newSerial) {
    reset();
    if (!image.isValid() || image.width <= 0 || image.height <= 0)
        return false;
    const Box all{0, 0, image.width, image.height};
    if (!planes.create(all, true) || !planes.loadFromImage(Point{0, 0}, image, all))
        return false;
    if (newSerial)
        serial = nextSerial();
    width = image.width;
    height = image.height;
    mirrorPlanes.releaseAll();
    refresh();
    updateState();
    return true;
}

bool PatternItem::setImage(const Dib32 *image, const PatternRec &rec) {
    if (image) {
        if (!assignImage(*image, false))
            return false;
    } else if (!hasImage) {
        return false;
    }
    applyRecordCommon(rec.material, true);
    // Set after assignImage, whose reset turns replacement off. These fields are only stored here;
    // pixels change when replaceColour is called.
    replaceMode = rec.replaceMode;
    anchor = rec.anchor;
    anchorX = rec.anchorX;
    anchorY = rec.anchorY;
    replacementColour = rec.replacementColour;
    serial = static_cast<std::int32_t>(rec.material.serial);
    refresh();
    return true;
}

const PlaneArray4 &PatternItem::drawPlanes() const {
    if (mirrored && mirrorPlanes.isValid())
        return mirrorPlanes;
    return planes;
}

bool PatternItem::replaceColour(PlaneArray4 *target) {
    if (!hasImage)
        return false;
    if (replaceMode == kReplaceNone)
        return true;
    PlaneArray4 *img = target;
    // The same choice as in drawPlanes, but writable: without a target the item's own planes are
    // changed in place.
    if (!img)
        img = mirrored && mirrorPlanes.isValid() ? &mirrorPlanes : &planes;
    if (!img->isValid())
        return false;
    const Box b = img->box();
    std::int32_t ax = 0, ay = 0;
    anchorPoint(b.x, b.y, b.x + b.w, b.y + b.h, ax, ay);
    // A free anchor point can lie outside the box, and there would be no key pixel to read there.
    if (ax < b.x || ay < b.y || ax >= b.x + b.w || ay >= b.y + b.h)
        return false;
    std::uint8_t *key[4];
    if (!img->getPixelPtrs(Point{ax, ay}, key, 4, nullptr))
        return false;
    // Packs the pixel under the anchor with plane 0 in the low byte: B 0x10, G 0x20, R 0x30 give
    // 0x302010. Alpha is not part of the key.
    const std::uint32_t keyColour = static_cast<std::uint32_t>(*key[0]) |
                                    (static_cast<std::uint32_t>(*key[1]) << 8) |
                                    (static_cast<std::uint32_t>(*key[2]) << 16);
    if (replaceMode == kReplaceTransparent)
        return img->replaceColour(b, keyColour, keyColour, true);
    // Foreground and background modes are handled alike, so replacementColour must already hold
    // the wanted colour.
    return img->replaceColour(b, keyColour, replacementColour, false);
}

} // namespace morvane
