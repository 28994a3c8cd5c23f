#pragma once

#include "core/base/bmp.h"
#include "core/fileio/jpegFileIo.h"

#include <cstdint>
#include <memory>
#include <string>

namespace morvane {

class BMPIF;
class File;
class MessageSink;

// The values of the JPEG options dialog handed to the writer.
struct JpegOptions {
    // 10 to 100; the library's quality scaling.
    std::int32_t quality = 90;
    // 0 to 100, the library's smoothing factor; used only when smoothingOn is set.
    std::int32_t smoothing = 0;
    std::uint8_t smoothingOn = 0;
    std::uint8_t progressive = 0;
    // A one-component grey file.
    std::uint8_t grey = 0;
};

// Writes 8-bit (through the palette), 24- and 32-bit images (alpha dropped) as JPEG files
// through libjpeg. When the source has a resolution, the JFIF marker carries it in dpi.
class Jpeg6bFileSaver {
public:
    virtual ~Jpeg6bFileSaver();
    Jpeg6bFileSaver(const Jpeg6bFileSaver &) = delete;
    Jpeg6bFileSaver &operator=(const Jpeg6bFileSaver &) = delete;

    // Writes at the file's position; false after a refusal or a library error (both shown).
    bool save(File &file, const JpegOptions &options);
    // Quality 90, no smoothing, colour, baseline.
    bool saveDefault(File &file);
    // Why a write to the file failed (FileCause::None when none did).
    FileCause fileCause() const { return destination_.cause; }

protected:
    explicit Jpeg6bFileSaver(BMPIF &source);
    // Refuses (with its message) a source that cannot be written.
    virtual bool checkSource() = 0;
    // Pixels per metre of the source, 0 when unknown.
    virtual void sourceDensity(std::int32_t &x, std::int32_t &y) = 0;

    MessageSink *sink;
    BMPIF *source;

private:
    static void errorExit(j_common_ptr cinfo);
    static void outputMessage(j_common_ptr cinfo);
    bool guardedWrite(File &file);
    void applyOptions();
    bool buildColourMap();

    std::string path_;
    bool failed_ = false;
    JpegOptions options_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t bits_ = 0;
    // red, green, blue per palette entry of an 8-bit source.
    std::uint8_t colourMap_[256][3] = {};
    // One mapped row of an 8-bit source.
    std::unique_ptr<std::uint8_t[]> convert_;
    jpeg_compress_struct cinfo_;
    JpegErrorManager error_;
    JpegFileDestination destination_;
    bool created_ = false;
};

// Over an image interface: 8, 24 or 32 bits with direct rows.
class Jpeg6bFileSaverBMPIF final : public Jpeg6bFileSaver {
public:
    explicit Jpeg6bFileSaverBMPIF(BMPIF &image) : Jpeg6bFileSaver(image) {}

private:
    bool checkSource() override;
    void sourceDensity(std::int32_t &x, std::int32_t &y) override;
};

// Over a bitmap: 8, 24 or 32 bits; the resolution comes from its header.
class Jpeg6bFileSaverBmp final : public Jpeg6bFileSaver {
public:
    explicit Jpeg6bFileSaverBmp(BMP &bitmap)
        : Jpeg6bFileSaver(adapter_), bitmap_(&bitmap), adapter_(&bitmap) {}

private:
    bool checkSource() override;
    void sourceDensity(std::int32_t &x, std::int32_t &y) override;

    BMP *bitmap_;
    BmpBMPIF adapter_;
};

} // namespace morvane
