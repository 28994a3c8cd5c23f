/*
 * Keeps working copies of a grey source item and reads, multiplies or tiles them into images.
 * setSource notes the item and rebuild brings the working texture or tone up to date with it,
 * which the reading and filling methods rely on. Reads go row by row through readRowA8, where the
 * current index chooses texture or tone. Tones pass through a cached pattern that is built again
 * when its parameters or corrections change. ActiveTexture supplies the two-item list that this
 * index layout expects.
 */
#include "core/materials/textureMaterial.h"

#include "core/base/appException.h"
#include "core/base/pixelMath.h"
#include "core/blend/blendDispatch.h"
#include "core/materials/materialParamRecord.h"
#include "core/materials/materialScale_p.h"
#include "core/materials/materialTiling.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace morvane {

namespace {

// Takes the display parameters and the corrections of a grey source without its tone
// parameters, so that a working tone keeps its zoomed resolution.
void takeParams(TextureItem &work, const TextureItem &source) {
    work.PatternParams::copyParams(source);
    work.grayTile.brightness = source.grayTile.brightness;
    work.grayTile.contrast = source.grayTile.contrast;
}

} // namespace

// A texture value of 255 leaves the pixel as it is and 0 clears it; a pixel of 200 under 128 gives
// 25600 / 255 = 100.
void multiplyRowA8(std::uint8_t *row, const std::uint8_t *texture, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t x = static_cast<std::uint32_t>(row[i]) * texture[i];
        row[i] = static_cast<std::uint8_t>(div255(x));
    }
}

// The row holds 4 * n bytes and the texture n, one for each pixel. The three colour bytes stay as
// they are and are not scaled to the new alpha.
void multiplyAlphaA8(std::uint8_t *row, const std::uint8_t *texture, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        row[4 * i + 3] = static_cast<std::uint8_t>(texture[i] * row[4 * i + 3] / 255);
}

std::int32_t TextureMaterial::clear() {
    const std::int32_t former = ListMaterial::clear();
    // Dropping the flags is enough: isReady, rebuild and the reads test hasImage before they use a
    // working item.
    textureWork_.hasImage = false;
    toneWork_.hasImage = false;
    return former;
}

bool TextureMaterial::setSource(PatternParams *item) {
    // Null or an item that is not grey leaves no source. Only the pointer is kept, so the item
    // must stay alive while it is the source. The working items are untouched until rebuild.
    source_ = item && item->isGrey() ? item : nullptr;
    return source_ != nullptr;
}

// Only the working item of the source's own kind counts, so a working texture left from an earlier
// source does not make a tone source ready.
bool TextureMaterial::isReady() const {
    if (!source_)
        return false;
    if (source_->kind() == PatternParams::kTexture)
        return textureWork_.hasImage;
    if (source_->kind() == PatternParams::kTone)
        return toneWork_.hasImage;
    return false;
}

bool TextureMaterial::rebuild() {
    if (!source_ || !source_->hasImage)
        return false;
    if (source_->kind() == PatternParams::kTexture) {
        const auto &s = static_cast<const TextureItem &>(*source_);
        // With zoom and serial unchanged the scaled pixels still hold, so only the parameters are
        // carried over and the scaling is skipped.
        if (textureWork_.zoom == s.zoom && textureWork_.serial == s.serial &&
            textureWork_.hasImage) {
            textureWork_.copyParams(s);
            textureWork_.refresh();
            return true;
        }
        if (!rebuildTextureWork(s))
            return false;
        // The serial is taken over only after a successful build; a failed one leaves the former
        // serial in place.
        textureWork_.serial = s.serial;
        return true;
    }
    if (source_->kind() == PatternParams::kTone) {
        const auto &s = static_cast<const ToneItem &>(*source_);
        if (toneWork_.zoom == s.zoom && toneWork_.serial == s.serial && toneWork_.hasImage) {
            takeParams(toneWork_, s);
            return true;
        }
        if (!rebuildToneWork(s))
            return false;
        toneWork_.serial = s.serial;
        return true;
    }
    return false;
}

bool TextureMaterial::rebuildTextureWork(const TextureItem &s) {
    if (s.zoom == 100)
        return textureWork_.copyFrom(s);
    // The product is formed in 64 bits because zoom times side may exceed 32. The division rounds
    // down: a side of 150 at zoom 25 gives 37, and a side of 1 at zoom 50 gives 0, which is
    // refused below.
    const std::int64_t w = static_cast<std::int64_t>(s.zoom) * s.width / 100;
    const std::int64_t h = static_cast<std::int64_t>(s.zoom) * s.height / 100;
    // A zoom that leaves no pixel gives no working image.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
        return false;
    TextureItem &work = textureWork_;
    // The buffer is made anew only when the scaled size differs; otherwise the scaler writes over
    // the former pixels.
    if (!work.source.isValid() || work.source.width != w || work.source.height != h) {
        work.reset();
        if (!work.source.create(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), true)) {
            work.updateState();
            return false;
        }
        work.width = work.source.width;
        work.height = work.source.height;
        work.mirror.release();
        work.refresh();
        work.updateState();
    }
    work.copyParams(s);
    if (!scaleGreyHQ(s.source, work.source))
        return false;
    work.dropDerived();
    work.refresh();
    return true;
}

bool TextureMaterial::rebuildToneWork(const ToneItem &s) {
    if (s.zoom == 100)
        return toneWork_.copyFrom(s);
    ToneParams params = s.tone;
    // A tone is zoomed by generating it at another resolution, not by resampling its dots: 600 dpi
    // at zoom 50 becomes 300. This is why takeParams must not bring back the source's own tone
    // parameters.
    params.dpi = params.dpi * (static_cast<float>(s.zoom) / 100.0f);
    if (!toneWork_.setTone(params, nullptr, false))
        return false;
    takeParams(toneWork_, s);
    return true;
}

// A row that cannot be read is filled with 255, which both multiply operations treat as "no
// change", so applyRows can ignore the answer. With n <= 0 the row is not touched at all.
bool TextureMaterial::readRowA8(std::int32_t x, std::int32_t y, std::uint8_t *row, std::int32_t n) {
    if (n <= 0)
        return false;
    bool ok = false;
    if (currentIndex_ == 0) {
        const TextureItem &w = textureWork_;
        if (w.hasImage) {
            // The offset is subtracted in 64 bits, since x and offsetX at opposite ends of the int
            // range would overflow a 32-bit subtraction.
            ok = w.readRow(static_cast<std::int32_t>(std::int64_t{x} - w.offsetX),
                           static_cast<std::int32_t>(std::int64_t{y} - w.offsetY), row, n);
            if (ok && w.isInverted())
                for (std::int32_t i = 0; i < n; ++i)
                    row[i] = static_cast<std::uint8_t>(255 - row[i]);
        }
    } else if (currentIndex_ == 1) {
        ok = readToneRow(x, y, row, n);
    }
    if (!ok)
        std::memset(row, 255, static_cast<std::size_t>(n));
    return ok;
}

// The rectangle is first cut to the image. Texture positions follow the cut rectangle, so cutting
// does not shift the texture: with x = -5 cut to 0 and no origin, reading starts at texture
// position 0, the one that belongs to image column 0.
bool TextureMaterial::applyRows(const Box &rect, BMPIF &image, TextureRowOp op,
                                const Point *origin) {
    if (!isReady() || !image.isValid() || !image.hasDirectRows() || !image.beginRows(1))
        return false;
    Box b = rect;
    if (!intersectBox(b, image.getRect()))
        return false;
    std::vector<std::uint8_t> buffer;
    try {
        buffer.assign(static_cast<std::size_t>(b.w) + 16, 0);
    } catch (const std::exception &e) {
        // Running out of memory is an ordinary failure answered with false; other exceptions go on
        // to the caller.
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    const Point o = origin ? *origin : Point{0, 0};
    for (std::int32_t i = 0; i < b.h; ++i) {
        readRowA8(static_cast<std::int32_t>(std::int64_t{o.x} + b.x),
                  static_cast<std::int32_t>(std::int64_t{o.y} + b.y + i), buffer.data(), b.w);
        op(image.rowAt(b.x, b.y + i), buffer.data(), b.w);
        image.commitRow(b.x, b.y + i, b.w);
    }
    return true;
}

bool ToneMaterial::patternFits(const ToneParams &params, std::int32_t brightness,
                               std::int32_t contrast) const {
    // The pattern keeps its parameters clamped (a density of 40.5 is held as 40): compared
    // with the parameters as given, such a tone would be built again for every row read.
    ToneParams held;
    held.assignClamped(params);
    // Parameters outside the ranges never fit, even when their clamped form equals what the
    // pattern holds, so they always go on to update.
    return pattern_.isValid() && params.inRange() && pattern_.params().equals(held) &&
           pattern_.adjust.brightness == brightness && pattern_.adjust.contrast == contrast;
}

bool ToneMaterial::preparePattern(const ToneParams &params, std::int32_t brightness,
                                  std::int32_t contrast) {
    if (patternFits(params, brightness, contrast))
        return true;
    // The corrections are set before update, which is handed the parameters alone. They also serve
    // as the key that patternFits compares next time.
    pattern_.adjust.brightness = brightness;
    pattern_.adjust.contrast = contrast;
    return pattern_.update(params);
}

// May build the pattern on the way, which changes shared state; prepareReads has to succeed first
// if several threads are to read. After a false answer readRowA8 fills the row.
bool ToneMaterial::readToneRow(std::int32_t x, std::int32_t y, std::uint8_t *row, std::int32_t n) {
    const ToneItem &w = toneWork_;
    if (!w.hasImage || !preparePattern(w.tone, w.grayTile.brightness, w.grayTile.contrast))
        return false;
    if (!pattern_.readRow(pattern_.readSource(),
                          static_cast<std::int32_t>(std::int64_t{x} - w.offsetX),
                          static_cast<std::int32_t>(std::int64_t{y} - w.offsetY), row, n))
        return false;
    if (w.isInverted())
        for (std::int32_t i = 0; i < n; ++i)
            row[i] = static_cast<std::uint8_t>(255 - row[i]);
    return true;
}

bool ToneMaterial::prepareReads() {
    const ToneItem &w = toneWork_;
    // Only the tone route needs a pattern, so there is nothing to build for other indexes or
    // without a working tone, and that counts as success.
    if (currentIndex_ != 1 || !w.hasImage)
        return true;
    return preparePattern(w.tone, w.grayTile.brightness, w.grayTile.contrast);
}

// Negating the offsets gives image column 0 the position a row read at x = 0 uses: an offset of 10
// gives -10 in both. The corrections come from the source here but from the working tone in row
// reads, so if the two differ the pattern is built again at each change between them. Inversion is
// not applied here; fillImage does that.
bool ToneMaterial::renderInto(DibCore &image) {
    if (!source_ || source_->kind() != PatternParams::kTone || !toneWork_.hasImage)
        return false;
    const auto &s = static_cast<const ToneItem &>(*source_);
    if (!preparePattern(toneWork_.tone, s.grayTile.brightness, s.grayTile.contrast))
        return false;
    // An offset read from a file may be INT_MIN; the pattern repeats, so the negation wraps
    // as the row reads above do.
    const auto x0 = static_cast<std::int32_t>(-std::int64_t{toneWork_.offsetX});
    const auto y0 = static_cast<std::int32_t>(-std::int64_t{toneWork_.offsetY});
    if (image.bytesPerPixel == 1)
        return pattern_.render(image, x0, y0, toneRowCopy);
    if (image.bytesPerPixel == 4)
        return pattern_.render(image, x0, y0, toneRowToBGRA);
    return false;
}

bool ToneMaterial::fillImage(DibCore &image) {
    if (!source_)
        return false;
    const Box all = Box::fromSize(image.size());
    if (source_->kind() == PatternParams::kTexture) {
        if (!textureWork_.hasImage ||
            !textureWork_.tileInto(image, all, textureWork_.offsetX, textureWork_.offsetY))
            return false;
    } else if (!renderInto(image)) {
        return false;
    }
    // Done once at the end for both kinds, over the finished image.
    if (source_->isInverted())
        invertImageRect(image, all);
    return true;
}

ActiveTexture::ActiveTexture() : ToneMaterial(nullptr, "テクスチャ") {
    // The base class is constructed before list_, so it gets a null list first and the real one
    // here.
    items_ = &list_;
}

// The insertion order matters: readRowA8 and setFromItem take index 0 for the texture and index 1
// for the tone. An insertion that answers another index therefore counts as a failure.
bool ActiveTexture::init() {
    clear();
    Channel grey;
    if (!grey.create(8, 8, true))
        return false;
    grey.fillAll(0);
    if (list_.insertGreyTexture(0, grey, 100, nullptr) != 0)
        return false;
    return list_.insertTone(1, ToneParams{}, 100, nullptr) == 1;
}

// Needs the two slots that init creates and answers false when the one it wants is absent. The
// item's content goes into that slot, and the slot of the other kind keeps what it had.
bool ActiveTexture::setFromItem(const PatternParams &item) {
    MaterialRec rec;
    if (!rec.fromItem(item))
        return false;
    if (item.kind() == PatternParams::kTexture) {
        TextureItem *slot = textureAt(0);
        if (!slot)
            return false;
        const auto &tex = static_cast<const TextureItem &>(item);
        if (!slot->setImage(&tex.source, rec))
            return false;
        return select(0);
    }
    if (item.kind() == PatternParams::kTone) {
        ToneItem *slot = toneAt(1);
        if (!slot)
            return false;
        const auto &tone = static_cast<const ToneItem &>(item);
        if (!slot->setTone(tone.tone, nullptr, false))
            return false;
        slot->setZoomAndOffsets(tone.zoom, nullptr);
        slot->offsetX = tone.offsetX;
        slot->offsetY = tone.offsetY;
        slot->setInverted((rec.flags & MaterialRec::kInverted) != 0);
        slot->grayTile.brightness = tone.grayTile.brightness;
        slot->grayTile.contrast = tone.grayTile.contrast;
        // rebuild compares serials, so the slot carries the serial of the tone it was filled from.
        slot->serial = tone.serial;
        slot->refresh();
        return select(1);
    }
    return false;
}

} // namespace morvane
