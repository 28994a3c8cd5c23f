#pragma once

#include "core/base/box.h"
#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "core/base/planeArray.h"
#include "core/materials/grayTile.h"
#include "core/materials/toneParams.h"

#include <cstdint>
#include <string>

namespace morvane {

struct MaterialRec;
struct PatternRec;

// Base of the material items: one image with the parameters that say how it is laid over a
// layer or a brush dab. Kinds: 1 texture (grey image), 2 tone (grey image generated from
// screen-tone parameters), 3 pattern (colour image with alpha). Items own their images.
class PatternParams {
public:
    enum Kind : std::int32_t { kTexture = 1, kTone = 2, kPattern = 3 };
    // Colour replacement modes.
    enum Replace : std::int32_t {
        kReplaceNone = 0,
        kReplaceTransparent = 1,
        kReplaceForeground = 2,
        kReplaceBackground = 3
    };
    static constexpr std::int32_t kAnchorPoint = -3;

    virtual ~PatternParams() = default;
    PatternParams(const PatternParams &) = delete;
    PatternParams &operator=(const PatternParams &) = delete;

    std::int32_t kind() const { return kind_; }

    virtual bool isGrey() const = 0;
    virtual bool isColour() const = 0;
    bool isInverted() const { return inverted; }
    // Answers whether the flag changed.
    bool setInverted(bool on);
    bool isMirrored() const { return mirrored; }
    // Textures and patterns build the mirror image before turning mirroring on; when that
    // fails the flag stays as it was and the answer is false.
    virtual bool setMirrored(bool on);
    virtual void setName(const std::string &text) { name = text; }
    // Recomputes the checksum and the has-image flag; answers the flag.
    virtual bool updateState() = 0;
    // Rebuilds the derived images (mirror image, grey tile) after a parameter change.
    virtual void refresh() {}
    bool getSize(std::int32_t &w, std::int32_t &h) const;
    // Allowed zoom in percent; false without an image. The minimum is at least 1.
    virtual bool getZoomRange(std::int32_t &lo, std::int32_t &hi) const;
    virtual bool getOffsetRange(std::int32_t &loX, std::int32_t &hiX, std::int32_t &loY,
                                std::int32_t &hiY) const;
    // Clears the parameters; the anchor point, the replacement colour and the allocated
    // image stay.
    virtual void reset();
    // Copies the display parameters of another item; false when its kind is refused.
    virtual bool copyParams(const PatternParams &other);
    // Makes this item a copy of another of the same kind, with a new serial.
    virtual bool copyFrom(const PatternParams &other) = 0;
    // Same appearance; names and serials never take part.
    virtual bool equals(const PatternParams &other) const;
    // Draws one tile at a point of an image (patterns into 32-bit images; textures and
    // tones into 8-bit or 32-bit images, inverted so that ink shows dark).
    virtual bool drawTile(std::int32_t dstX, std::int32_t dstY, DibCore &dst,
                          const Box &srcBox) const = 0;
    // Repeats the item over a rectangle of an image from a tile origin.
    virtual bool tileInto(DibCore &dst, const Box &rect, std::int32_t originX,
                          std::int32_t originY) const = 0;
    virtual void computeChecksum() = 0;
    virtual std::int32_t nextSerial() = 0;

    // Zoom clamped to the zoom range (unchanged when the item has none); offsets taken
    // when given.
    void setZoomAndOffsets(std::int32_t newZoom, const std::int32_t *offsets);
    // The pixel of a rectangle {left, top, right, bottom} that the anchor names.
    void anchorPoint(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                     std::int32_t &x, std::int32_t &y) const;

    bool hasImage = false;
    std::int32_t serial = 0;
    std::string name;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t zoom = 100;
    std::uint32_t checksum = 0;
    std::int32_t replaceMode = kReplaceNone;
    std::int32_t anchor = 0;
    std::int32_t anchorX = 0;
    std::int32_t anchorY = 0;
    std::uint32_t replacementColour = 0;
    bool inverted = false;
    bool mirrored = false;

protected:
    explicit PatternParams(std::int32_t kind) : kind_(kind) {}
    // Applies the fields every item takes from a command record (after the image).
    void applyRecordCommon(const MaterialRec &rec, bool takeMirror);

private:
    std::int32_t kind_;
};

// Serial counters: textures and tones share the first, patterns use the second.
std::int32_t takeTextureSerial();
std::int32_t takePatternSerial();

// A grey texture. Its image holds ink density (0 none, 255 full).
class TextureItem : public PatternParams {
public:
    TextureItem();

    bool isGrey() const override { return true; }
    bool isColour() const override { return false; }
    bool setMirrored(bool on) override;
    bool updateState() override;
    void refresh() override;
    bool getOffsetRange(std::int32_t &loX, std::int32_t &hiX, std::int32_t &loY,
                        std::int32_t &hiY) const override;
    void reset() override;
    bool copyParams(const PatternParams &other) override;
    bool copyFrom(const PatternParams &other) override;
    bool equals(const PatternParams &other) const override;
    bool drawTile(std::int32_t dstX, std::int32_t dstY, DibCore &dst,
                  const Box &srcBox) const override;
    bool tileInto(DibCore &dst, const Box &rect, std::int32_t originX,
                  std::int32_t originY) const override;
    void computeChecksum() override;
    std::int32_t nextSerial() override { return takeTextureSerial(); }
    // n bytes of the repeated image from tile position (tx, ty); needs an image.
    virtual bool readRow(std::int32_t tx, std::int32_t ty, std::uint8_t *out, std::int32_t n) const;
    // The grey image to draw from: the corrected tile, else the mirror image when
    // mirrored, else the source image.
    virtual const Channel &displayImage() const;

    // Takes a copy of a grey image; false when it cannot be copied.
    bool assignImage(const Channel &image, bool newSerial);
    // Sets the item from a command record, with a new image or keeping its own.
    bool setImage(const Channel *image, const MaterialRec &rec);
    // Builds the mirror image (twice as wide and high, mirrored quadrants).
    bool buildMirror();
    // Drops the derived images after the source image changed.
    void dropDerived();

    GrayTile grayTile;
    Channel source;
    Channel mirror;

protected:
    explicit TextureItem(std::int32_t kind);
};

// A screen tone: a texture whose image is generated from tone parameters.
class ToneItem : public TextureItem {
public:
    ToneItem();

    bool setMirrored(bool on) override;
    void setName(const std::string &text) override;
    bool updateState() override;
    void refresh() override {}
    bool getZoomRange(std::int32_t &lo, std::int32_t &hi) const override;
    bool getOffsetRange(std::int32_t &loX, std::int32_t &hiX, std::int32_t &loY,
                        std::int32_t &hiY) const override;
    bool copyParams(const PatternParams &other) override;
    bool equals(const PatternParams &other) const override;

    // Sets the tone parameters (clamped) and takes the image or generates one.
    bool setTone(const ToneParams &params, const Channel *image, bool newSerial);
    // Sets the tone from a command record; the image is generated.
    bool setToneRecord(const ToneParams &params, const MaterialRec &rec);
    // Makes the 64 x 64 image from the tone parameters and the item's corrections.
    bool generateImage(bool newSerial);

    ToneParams tone;
};

// A colour pattern with alpha, held as four planes B, G, R, A.
class PatternItem : public PatternParams {
public:
    PatternItem();

    bool isGrey() const override { return false; }
    bool isColour() const override { return true; }
    bool setMirrored(bool on) override;
    bool updateState() override;
    void refresh() override;
    bool getOffsetRange(std::int32_t &loX, std::int32_t &hiX, std::int32_t &loY,
                        std::int32_t &hiY) const override;
    bool copyParams(const PatternParams &other) override;
    bool copyFrom(const PatternParams &other) override;
    bool equals(const PatternParams &other) const override;
    bool drawTile(std::int32_t dstX, std::int32_t dstY, DibCore &dst,
                  const Box &srcBox) const override;
    bool tileInto(DibCore &dst, const Box &rect, std::int32_t originX,
                  std::int32_t originY) const override;
    void computeChecksum() override;
    std::int32_t nextSerial() override { return takePatternSerial(); }

    // Takes a copy of a 32-bit image split into the four planes.
    bool assignImage(const Dib32 &image, bool newSerial);
    bool setImage(const Dib32 *image, const PatternRec &rec);
    bool buildMirror();
    // count pixels of the repeated image from tile position (tx, ty) into four rows.
    bool readTiledRow(std::int32_t tx, std::int32_t ty, std::uint8_t *const rows[4],
                      std::int32_t count) const;
    // Applies the colour replacement to a plane set (by default the item's own image).
    bool replaceColour(PlaneArray4 *target = nullptr);
    // The planes drawn: the mirror planes when mirrored and valid, else the planes.
    const PlaneArray4 &drawPlanes() const;

    PlaneArray4 planes;
    PlaneArray4 mirrorPlanes;
};

} // namespace morvane
