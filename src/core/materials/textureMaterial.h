#pragma once

#include "core/base/bmpif.h"
#include "core/materials/materialHolder.h"
#include "core/materials/screenTone.h"

#include <cstdint>

namespace morvane {

// Row operation of applyRows: (image row, texture row, pixel count).
using TextureRowOp = void (*)(std::uint8_t *row, const std::uint8_t *texture, std::int32_t n);
// 8-bit images: p = floor(p * t / 255).
void multiplyRowA8(std::uint8_t *row, const std::uint8_t *texture, std::int32_t n);
// 32-bit images: the alpha byte of each pixel becomes floor(t * a / 255).
void multiplyAlphaA8(std::uint8_t *row, const std::uint8_t *texture, std::int32_t n);

// A holder of grey materials (textures and tones). From the source it keeps a texture at
// the source's zoom and a tone generated at the source's resolution times its zoom.
class TextureMaterial : public ListMaterial {
public:
    TextureMaterial(MaterialItemList *items, std::string name)
        : ListMaterial(items, std::move(name)) {}

    std::int32_t clear() override;
    bool rebuild() override;
    bool isReady() const override;
    bool setSource(PatternParams *item) override;

    // n texture bytes at layer position (x, y) by the two-item layout: index 0 reads the
    // working texture, index 1 the working tone. Anything else fills 255 and answers false.
    bool readRowA8(std::int32_t x, std::int32_t y, std::uint8_t *row, std::int32_t n);
    // Runs a row operation over a rectangle of an image with the texture rows read from
    // origin + the rectangle's position (origin defaults to 0, 0).
    bool applyRows(const Box &rect, BMPIF &image, TextureRowOp op, const Point *origin);
    // The tone route of readRowA8; a plain texture holder has none.
    virtual bool readToneRow(std::int32_t, std::int32_t, std::uint8_t *, std::int32_t) {
        return false;
    }
    // Builds what readRowA8 would build on its first read, so that later reads only read and
    // may run on several threads at once. False when it cannot be built (reads then retry,
    // and must stay on one thread).
    virtual bool prepareReads() { return true; }

    const TextureItem &textureWork() const { return textureWork_; }
    const ToneItem &toneWork() const { return toneWork_; }

protected:
    bool rebuildTextureWork(const TextureItem &source);
    bool rebuildToneWork(const ToneItem &source);

    TextureItem textureWork_;
    ToneItem toneWork_;
};

// A texture holder that draws tones through a tone pattern, without seams at any position.
class ToneMaterial : public TextureMaterial {
public:
    ToneMaterial(MaterialItemList *items, std::string name)
        : TextureMaterial(items, std::move(name)) {}

    bool readToneRow(std::int32_t x, std::int32_t y, std::uint8_t *row, std::int32_t n) override;
    // Builds the tone pattern the working tone reads through.
    bool prepareReads() override;
    // Draws the working tone into an 8-bit (ink values) or 32-bit (grey picture) image.
    bool renderInto(DibCore &image) override;
    // Fills the whole image with the working texture or tone, inverted when the source is.
    bool fillImage(DibCore &image) override;

    const TonePattern &pattern() const { return pattern_; }

protected:
    // Rebuilds the pattern unless it was built for these parameters and corrections.
    bool preparePattern(const ToneParams &params, std::int32_t brightness, std::int32_t contrast);
    // The pattern was built for these parameters (as the pattern clamps them) and corrections.
    bool patternFits(const ToneParams &params, std::int32_t brightness,
                     std::int32_t contrast) const;

    TonePattern pattern_;
};

// The texture of the paper, of a textured layer or of the pen: a tone material with a list
// of its own holding one texture (index 0) and one tone (index 1).
class ActiveTexture : public ToneMaterial {
public:
    ActiveTexture();

    // Fills the list with an 8 x 8 texture and an empty tone; true when both are there.
    bool init();
    // Copies a texture or tone item into the list and selects it.
    bool setFromItem(const PatternParams &item);
    // Whether init has filled the list (a failed init can leave one item).
    bool hasItems() const { return list_.count() == 2; }

    MaterialItemList &ownList() { return list_; }

private:
    MaterialItemList list_;
};

} // namespace morvane
