#pragma once

#include "core/fileio/pngFileCore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace morvane {

class BMPIF;

// The text of the "Software" chunk of every written PNG file; the shell sets it to the
// product name at start-up.
const std::string &pngSoftwareName();
void setPngSoftwareName(std::string_view name);

// Writes a PNG file as a fixed sequence of steps; subclasses say where the rows come from.
// The file holds IHDR, PLTE (palette images), tEXt "Software", the image data and IEND.
class PngFileSaver : public PngFileCore {
public:
    explicit PngFileSaver(File &file) : PngFileCore(file) {}

    // Writes the whole file at the file's position; false after any error (the message has
    // been logged or shown). The file is never cut back or removed here.
    bool save();

protected:
    virtual bool prepareSource() = 0;
    virtual void writePalette() = 0;
    virtual const std::uint8_t *rowPointer(std::int32_t x, std::int32_t y) = 0;
    virtual void setTransforms() {}

private:
    bool createWriter();
    void destroyWriter();
    bool guardedBody();
    void writeText();
};

// Writes a PNG file from an image: 1- to 8-bit palette or grey images as they are, 24-bit as
// RGB, 32-bit as RGB with alpha (writeAlpha) or as RGB with the alpha dropped.
class PngFileSaverBmp final : public PngFileSaver {
public:
    PngFileSaverBmp(File &file, BMPIF &source, bool writeAlpha)
        : PngFileSaver(file), source_(&source), writeAlpha_(writeAlpha) {}

private:
    bool prepareSource() override;
    void writePalette() override;
    const std::uint8_t *rowPointer(std::int32_t x, std::int32_t y) override;
    void setTransforms() override;

    BMPIF *source_;
    bool writeAlpha_;
    bool dropAlpha_ = false;
    // Rows are taken straight from images that hold them; others are copied here.
    bool directRows_ = false;
    std::unique_ptr<std::uint8_t[]> rowBuffer_;
    std::unique_ptr<std::uint8_t[]> convertBuffer_;
};

} // namespace morvane
