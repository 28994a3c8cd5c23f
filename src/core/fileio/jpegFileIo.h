#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "platform/fileException.h"

namespace morvane {

class File;

// libjpeg's error manager with the jump buffer of the entry point that runs the library. The
// owner's exit routine reports the error and jumps back there; no C++ exception ever crosses
// the library.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// A source manager that feeds the library from a file, 64 KiB at a time (system calls cost
// more than the copy). An empty file is the library's empty-input error; a file that ends
// early gets the premature-end warning and an inserted end-of-image marker, so the missing
// rows decode as the library fills them.
struct JpegFileSource {
    static constexpr std::size_t kBufferSize = 64 * 1024;
    // Bytes [from, to) of the file.
    struct Range {
        std::uint64_t from;
        std::uint64_t to;
    };
    jpeg_source_mgr pub;
    File *file;
    bool startOfFile;
    // The file has ended: only inserted end-of-image markers follow, without reading again.
    bool atEnd;
    // Why a read of the file failed (FileCause::None while none did).
    FileCause cause = FileCause::None;
    // Ranges of the file the library is not given (in order, apart), and the file offset of
    // the next byte read.
    std::vector<Range> passedOver;
    std::uint64_t position = 0;
    JOCTET buffer[kBufferSize];

    // Feeds the library from the file's current position, all of it.
    void attach(j_decompress_ptr cinfo, File &f);
    // From here on the ranges are passed over; the file is at byte `at` of itself.
    void passOver(std::vector<Range> ranges, std::uint64_t at);

    // Reads the next bytes for the library into the buffer: how many.
    std::size_t read();
};

// A destination manager that collects 4096 bytes and writes them to a file; the remainder is
// written and the file flushed when the compression finishes.
struct JpegFileDestination {
    static constexpr std::size_t kBufferSize = 4096;
    jpeg_destination_mgr pub;
    File *file;
    // Why a write to the file failed (FileCause::None while none did).
    FileCause cause = FileCause::None;
    JOCTET buffer[kBufferSize];

    void attach(j_compress_ptr cinfo, File &f);
};

// Room for a library message with a file path.
inline constexpr std::size_t kJpegLineMax = JMSG_LENGTH_MAX + 4200;
// The library's formatted last message put into format ("%s" for the message, then "%s" for
// the path when one is given).
void jpegMessageLine(j_common_ptr cinfo, const char *format, const char *path,
                     char (&out)[kJpegLineMax]);

} // namespace morvane
