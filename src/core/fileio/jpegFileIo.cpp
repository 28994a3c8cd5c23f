/*
 * Connects libjpeg's source and destination managers to File objects. attach installs the
 * callbacks in the library's structure, and from then on the library calls them to fill or empty
 * the buffers. File exceptions are caught inside the callbacks, their cause is stored, and the
 * failure goes on as a library error, which ends in the owner's exit routine. When reading, ranges
 * set by passOver are left out of the stream.
 */
#include "core/fileio/jpegFileIo.h"

#include "platform/file.h"

#include <jerror.h>

#include <algorithm>
#include <utility>

namespace morvane {

namespace {

// The cast works because pub is the first data member; a field placed before it would break this.
JpegFileSource &sourceOf(j_decompress_ptr cinfo) {
    return *reinterpret_cast<JpegFileSource *>(cinfo->src);
}

JpegFileDestination &destinationOf(j_compress_ptr cinfo) {
    return *reinterpret_cast<JpegFileDestination *>(cinfo->dest);
}

void initSource(j_decompress_ptr cinfo) {
    sourceOf(cinfo).startOfFile = true;
}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
    JpegFileSource &src = sourceOf(cinfo);
    std::size_t got = 0;
    bool readFailed = false;
    if (!src.atEnd) {
        // The handlers only set a flag, and ERREXIT follows once they have ended: it jumps away,
        // and must not do so out of a catch block or let an exception into the library.
        try {
            got = src.read();
        } catch (const FileException &e) {
            src.cause = e.cause();
            readFailed = true;
        } catch (...) {
            src.cause = FileCause::Generic;
            readFailed = true;
        }
    }
    if (readFailed)
        ERREXIT(cinfo, JERR_FILE_READ);
    if (got == 0) {
        src.atEnd = true;
        // No successful fill yet means that the file held nothing at all, so there is no image to
        // complete.
        if (src.startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src.buffer[0] = 0xFF;
        src.buffer[1] = JPEG_EOI;
        got = 2;
    }
    src.pub.next_input_byte = src.buffer;
    src.pub.bytes_in_buffer = got;
    src.startOfFile = false;
    return TRUE;
}

// Skips by refilling, not seeking, which keeps position and the passed-over ranges right. With 100
// bytes buffered and full reads, skipping 70000 leaves 69900, then 4364 after one refill, and the
// pointer moves by 4364 in the next.
void skipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0)
        return;
    jpeg_source_mgr &src = *cinfo->src;
    while (count > static_cast<long>(src.bytes_in_buffer)) {
        count -= static_cast<long>(src.bytes_in_buffer);
        fillInputBuffer(cinfo);
        // Past the end there is nothing to skip: the inserted marker is read next.
        if (sourceOf(cinfo).atEnd)
            return;
    }
    src.next_input_byte += count;
    src.bytes_in_buffer -= static_cast<std::size_t>(count);
}

// Nothing to release. The file stays where the last buffered read ended, which may be past the
// image's end.
void termSource(j_decompress_ptr) {}

void initDestination(j_compress_ptr cinfo) {
    JpegFileDestination &dst = destinationOf(cinfo);
    dst.pub.next_output_byte = dst.buffer;
    dst.pub.free_in_buffer = JpegFileDestination::kBufferSize;
}

bool writeBytes(JpegFileDestination &dst, std::size_t count, bool flush) {
    try {
        dst.file->write(dst.buffer, count);
        if (flush)
            dst.file->flush();
    } catch (const FileException &e) {
        dst.cause = e.cause();
        return false;
    } catch (...) {
        dst.cause = FileCause::Generic;
        return false;
    }
    return true;
}

// The library expects the whole buffer to be written here, whatever free_in_buffer says, as that
// count may be out of date during the call.
boolean emptyOutputBuffer(j_compress_ptr cinfo) {
    JpegFileDestination &dst = destinationOf(cinfo);
    if (!writeBytes(dst, JpegFileDestination::kBufferSize, false))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dst.pub.next_output_byte = dst.buffer;
    dst.pub.free_in_buffer = JpegFileDestination::kBufferSize;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    JpegFileDestination &dst = destinationOf(cinfo);
    // With 96 bytes still free, 4000 are written.
    const std::size_t count = JpegFileDestination::kBufferSize - dst.pub.free_in_buffer;
    if (!writeBytes(dst, count, true))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

} // namespace

std::size_t JpegFileSource::read() {
    std::size_t most = kBufferSize;
    for (const Range &range : passedOver) {
        if (position >= range.to)
            continue;
        if (position >= range.from) {
            file->seek(static_cast<std::int64_t>(range.to), File::SeekFrom::Begin);
            position = range.to;
            continue;
        }
        // Stops the read at the next range. At position 65536 with a range from 100000 to 300000,
        // 34464 bytes are read, and the next call seeks to 300000. At least one byte is requested,
        // so zero means the end of the file.
        most = static_cast<std::size_t>(std::min<std::uint64_t>(most, range.from - position));
        break;
    }
    const std::size_t got = file->read(buffer, most);
    position += got;
    return got;
}

// Call after attach, which clears the ranges. This does not seek: `at` must be the file's real
// position, and bytes already buffered are still delivered.
void JpegFileSource::passOver(std::vector<Range> ranges, std::uint64_t at) {
    passedOver = std::move(ranges);
    position = at;
}

void JpegFileSource::attach(j_decompress_ptr cinfo, File &f) {
    passedOver.clear();
    file = &f;
    startOfFile = true;
    atEnd = false;
    cause = FileCause::None;
    pub.init_source = initSource;
    pub.fill_input_buffer = fillInputBuffer;
    pub.skip_input_data = skipInputData;
    pub.resync_to_restart = jpeg_resync_to_restart;
    pub.term_source = termSource;
    // An empty buffer makes the library call fillInputBuffer before its first byte.
    pub.bytes_in_buffer = 0;
    pub.next_input_byte = nullptr;
    cinfo->src = &pub;
}

// The buffer pointers are not set here; initDestination does that when compression starts.
void JpegFileDestination::attach(j_compress_ptr cinfo, File &f) {
    file = &f;
    cause = FileCause::None;
    pub.init_destination = initDestination;
    pub.empty_output_buffer = emptyOutputBuffer;
    pub.term_destination = termDestination;
    cinfo->dest = &pub;
}

void jpegMessageLine(j_common_ptr cinfo, const char *format, const char *path,
                     char (&out)[kJpegLineMax]) {
    char message[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, message);
    // The path is an argument, not part of the format, so a percent sign in it is printed as it
    // is. A format with a single %s ignores it, and text that is too long is cut.
    std::snprintf(out, sizeof(out), format, message, path);
}

} // namespace morvane
