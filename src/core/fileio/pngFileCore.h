#pragma once

#include "core/base/box.h"
#include "platform/fileException.h"

#include <png.h>

#include <cstdint>
#include <memory>
#include <string>

namespace morvane {

class File;
class MessageSink;

// What reading and writing a PNG file through libpng share: the file, its path for messages,
// the libpng structures while a read or write runs, the header values and the palette.
//
// libpng reports fatal errors through errorFn, which logs the message and jumps back to the
// setjmp of the entry point that is running. No C++ exception ever crosses libpng: the file
// callbacks catch file errors and turn them into png_error.
class PngFileCore {
public:
    explicit PngFileCore(File &file);
    virtual ~PngFileCore();
    PngFileCore(const PngFileCore &) = delete;
    PngFileCore &operator=(const PngFileCore &) = delete;

    Size getSize() const { return {width, height}; }
    bool hasFailed() const { return failed; }
    // Why the file itself failed a read or write (FileCause::None when it never did): a
    // file that ends early is FileCause::EndOfFile, a damaged image is no file failure.
    FileCause fileCause() const { return fileCause_; }

protected:
    [[noreturn]] static void errorFn(png_structp png, png_const_charp message);
    static void warningFn(png_structp png, png_const_charp message);
    static void readFn(png_structp png, png_bytep data, std::size_t length);
    static void writeFn(png_structp png, png_bytep data, std::size_t length);
    static void flushFn(png_structp png);
    // Forgets what the read buffer holds (the file is read afresh from its position).
    void resetReadBuffer() { readPos_ = readLen_ = 0; }
    // Keeps the cause of a failed file operation and stops libpng.
    [[noreturn]] static void fileFailed(png_structp png, FileCause cause, const char *message);
    static PngFileCore &self(png_structp png) {
        return *static_cast<PngFileCore *>(png_get_error_ptr(png));
    }

    MessageSink *sink;
    std::string path;
    File *file;
    std::int32_t bitDepth = 0;
    std::int32_t colorType = 0;
    std::int32_t interlace = 0;
    std::int32_t compression = 0;
    std::int32_t filter = 0;
    std::int32_t channels = 0;
    std::int32_t bitsPerPixel = 0;
    std::int32_t passes = 1;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool hasResolution = false;
    std::int32_t xPixelsPerMetre = 0;
    std::int32_t yPixelsPerMetre = 0;
    std::int32_t paletteCount = 0;
    // red, green, blue, alpha (255 unless the file's transparency says otherwise).
    std::uint8_t palette[256][4] = {};
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool failed = false;
    FileCause fileCause_ = FileCause::None;
    std::size_t rowBytes = 0;

private:
    bool readBuffered(std::uint8_t *data, std::size_t length);

    // libpng asks for a few bytes at a time (chunk heads, CRCs): reads go through a buffer.
    static constexpr std::size_t kReadBufferSize = 64 * 1024;
    std::unique_ptr<std::uint8_t[]> readBuffer_;
    std::size_t readPos_ = 0;
    std::size_t readLen_ = 0;
};

} // namespace morvane
