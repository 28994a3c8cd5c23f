#pragma once

#include "core/base/box.h"
#include "core/fileio/imageFileInfo.h"
#include "core/fileio/jpegFileIo.h"
#include "core/fileio/jpegScanCount.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

class BMP;
class BMPIF;
class File;
class MessageSink;

// Reads JPEG files through libjpeg into 24-bit blue, green, red rows. Only files that the
// library delivers as grey or RGB are read (grey ones with equal red, green and blue); CMYK
// and YCCK files are refused at the header.
class Jpeg6bFileLoader {
public:
    // Each scan of a progressive file is a pass over every coefficient of the image, so a file
    // of a few kilobytes that claims a large image and holds thousands of empty scans keeps the
    // decoder busy for minutes. Encoders write about ten scans (libjpeg's own scripts at most
    // eighteen); a file with more than this is refused by the header check of a loader that is
    // to decode it, which counts the scans, and again by the decoder as soon as its next scan
    // starts, like any other library error. The limit is kept near what encoders write because
    // the Open dialog's preview decodes on the GUI thread, and every scan allowed is paid in
    // full by a file that claims a picture of the largest size.
    static constexpr int kMaxScans = 32;

    explicit Jpeg6bFileLoader(File &file);
    virtual ~Jpeg6bFileLoader();
    Jpeg6bFileLoader(const Jpeg6bFileLoader &) = delete;
    Jpeg6bFileLoader &operator=(const Jpeg6bFileLoader &) = delete;

    // Reads the header: 24 bits per pixel, the size, the resolution in dpi from the JFIF
    // density and the grey flag (flag1). Palette size and key records are left alone.
    bool checkColor(ImageFileInfo &info, bool rewind);
    // Decodes at 1/denominator of the image's size (1, 2, 4 or 8; the library scales in its
    // transform, so most of the work of a full decode is skipped). Set before checkColor,
    // which then still reports the file's own size while getSize gives the reduced one.
    void setReduction(std::int32_t denominator) { reduction_ = denominator; }
    // The most memory the library may take for one decode (0: as much as it asks for). A
    // progressive file keeps every coefficient of the image until its last scan, however much
    // the output is reduced, so a small file can ask for gigabytes; past the limit the decode
    // fails instead.
    void setMemoryLimit(std::size_t bytes) { memoryLimit_ = bytes; }
    Size getSize() const { return {width, height}; }
    // Decodes the whole image into the target.
    virtual bool decompress(bool rewind);

    // The JFIF density unit (-1 without a JFIF marker, else 0, 1 or 2) and values.
    std::int32_t densityUnit() const { return densityUnit_; }
    std::int32_t xDensity() const { return xDensity_; }
    std::int32_t yDensity() const { return yDensity_; }
    std::int32_t rowsDelivered() const { return rowCount; }
    // Why a read of the file failed (FileCause::None when none did).
    FileCause fileCause() const { return source_.cause; }

protected:
    // The target can take the image (size and depth).
    virtual bool targetOk() { return true; }
    // The header check is followed by a decode, so it counts the scans too; a loader that
    // only reads headers (the type probe) reports the size of any file the header gives.
    virtual bool decodesAfterHeader() const { return true; }
    // Row y of the target, top row first, 3 bytes per pixel.
    virtual std::uint8_t *rowPointer(std::int32_t y) = 0;
    // Called after rows [y, y + count) were written.
    virtual void rowsDone(std::int32_t, std::int32_t) {}

    MessageSink *sink;
    std::string path;
    std::string colourSpaceName;
    File *file;
    bool failed = false;
    std::int32_t rowCount = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

private:
    static void errorExit(j_common_ptr cinfo);
    static void outputMessage(j_common_ptr cinfo);
    static void stopPastScanLimit(j_common_ptr cinfo);
    void setUp();
    bool guardedHeader(ImageFileInfo &info);
    bool guardedDecode();

    void applyReduction();
    // Notes the scans of a progressive file that the reduced decode does not need.
    void noteUnusedScans(const std::vector<JpegScan> &scans);

    std::int32_t reduction_ = 1;
    std::size_t memoryLimit_ = 0;
    // Where the JPEG stream begins in the file, as the last header check found it.
    std::uint64_t streamStart_ = 0;
    // Where the decode reads from, and the scans it passes over (as the last header check
    // found them).
    std::uint64_t decodeStart_ = 0;
    std::vector<JpegFileSource::Range> unusedScans_;
    std::int32_t densityUnit_ = -1;
    std::int32_t xDensity_ = 0;
    std::int32_t yDensity_ = 0;
    jpeg_decompress_struct cinfo_;
    JpegErrorManager error_;
    jpeg_progress_mgr progress_{};
    JpegFileSource source_;
    bool created_ = false;
};

// Decodes into a 24-bit BMP of the image's size and then gives it the file's resolution.
class Jpeg6bFileBmp final : public Jpeg6bFileLoader {
public:
    Jpeg6bFileBmp(File &file, BMP &target) : Jpeg6bFileLoader(file), target_(&target) {}
    bool decompress(bool rewind) override;

private:
    bool targetOk() override;
    std::uint8_t *rowPointer(std::int32_t y) override;

    BMP *target_;
};

// Decodes into a 24-bit image with direct rows of the image's size.
class Jpeg6bFileBMPIF final : public Jpeg6bFileLoader {
public:
    Jpeg6bFileBMPIF(File &file, BMPIF &target) : Jpeg6bFileLoader(file), target_(&target) {}

private:
    bool targetOk() override;
    std::uint8_t *rowPointer(std::int32_t y) override;
    void rowsDone(std::int32_t y, std::int32_t count) override;

    BMPIF *target_;
};

} // namespace morvane
