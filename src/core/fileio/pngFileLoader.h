#pragma once

#include "core/fileio/imageFileInfo.h"
#include "core/fileio/pngFileCore.h"

#include <algorithm>
#include <cstdint>

namespace morvane {

class BMP;

// What readInfo reports. bitsPerPixel is what a read into a bitmap delivers: 16-bit samples
// count as 8, 2-bit images are unpacked to 8 bits, grey with alpha becomes 32 bits.
struct PngInfo {
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t xDpi = 0;
    std::int32_t yDpi = 0;
    std::uint8_t isGrey = 0;
    std::uint8_t hasAlpha = 0;
    PngColorKey *transparencyKey = nullptr;
    PngColorKey *backgroundKey = nullptr;
};

// Reads a PNG file as a fixed sequence of steps; subclasses say where the rows go.
class PngFileLoader : public PngFileCore {
public:
    explicit PngFileLoader(File &file) : PngFileCore(file) {}

    // Reads the header (rewinding first when asked); false for a file that is not a PNG or
    // whose header cannot be read.
    bool readInfo(PngInfo &out, bool rewind);
    // Reads the whole image into the target; true when every row was delivered.
    bool readImage(bool rewind);

    // 1 (the default): transparency is composited over the file's background colour, when
    // it has one and the image has no alpha channel.
    std::uint8_t applyBackground = 1;

protected:
    virtual bool prepareTarget() = 0;
    virtual std::uint8_t *rowPointer(std::int32_t x, std::int32_t y) = 0;
    virtual std::int32_t copyPalette() = 0;
    // The libpng transformations of the delivered format.
    virtual void setTransforms();
    virtual void applyResolution() {}

    // The output after libpng's transformations.
    std::int32_t outColorType = 0;
    std::int32_t outBitDepth = 0;
    bool hasTransparency = false;
    // Transparency is being composited over the background (which expands low depths).
    bool composed = false;
    // Samples below 8 bits were unpacked to a byte each, keeping their values.
    bool unpacked = false;
    // The bits of the grey levels in the delivered samples.
    std::int32_t greyDepth() const {
        return unpacked && !composed ? bitDepth : std::min(outBitDepth, 8);
    }

private:
    // Clears the state, checks the signature and creates libpng's structures.
    bool start(bool rewind);
    bool checkSignature();
    bool createReader();
    void destroyReader();
    bool guardedInfo(PngInfo &out);
    bool guardedBody();
    void readHeader();
    void readKeys(PngColorKey *background, PngColorKey *transparency);
    void greyPalette();
    void filePalette();
    bool readPasses();
};

// Delivers a PNG file into a BMP: 1-, 4- and 8-bit palette or grey images keep their depth
// (2-bit ones become 8-bit), RGB becomes 24-bit and RGB or grey with alpha 32-bit, all in
// blue, green, red (alpha) order. A palette image's transparency becomes the alpha byte of
// each colour-table entry.
class PngFileBmp final : public PngFileLoader {
public:
    PngFileBmp(File &file, BMP &target) : PngFileLoader(file), target_(&target) {}

private:
    bool prepareTarget() override;
    std::uint8_t *rowPointer(std::int32_t x, std::int32_t y) override;
    std::int32_t copyPalette() override;
    void setTransforms() override;
    void applyResolution() override;

    BMP *target_;
};

// Reads the header only.
class PngInfoLoader final : public PngFileLoader {
public:
    explicit PngInfoLoader(File &file) : PngFileLoader(file) {}

private:
    bool prepareTarget() override { return false; }
    std::uint8_t *rowPointer(std::int32_t, std::int32_t) override { return nullptr; }
    std::int32_t copyPalette() override { return 0; }
};

} // namespace morvane
