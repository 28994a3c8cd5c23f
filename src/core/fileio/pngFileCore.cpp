/*
 * Connects libpng's callbacks to a File and a message sink. A callback finds its object through
 * self, which reads the error pointer given when the libpng structure was created, so that pointer
 * must be the PngFileCore itself. Reads pass through a 64 KiB buffer, while writes and flushes go
 * straight to the file. A file error is stored as a FileCause before png_error logs it and jumps
 * back to the running entry point.
 */
#include "core/fileio/pngFileCore.h"

#include "core/base/messageSink.h"
#include "platform/file.h"

#include <algorithm>
#include <cstring>

namespace morvane {

namespace {

std::string messageLine(const char *message, const std::string &path) {
    std::string line = message ? message : "";
    line += "  (file = " + path + ")\n";
    return line;
}

} // namespace

PngFileCore::PngFileCore(File &f) : sink(&threadSink()), path(f.path()), file(&f) {}

PngFileCore::~PngFileCore() = default;

void PngFileCore::errorFn(png_structp png, png_const_charp message) {
    {
        PngFileCore &core = self(png);
        core.sink->error(messageLine(message, core.path));
        core.failed = true;
    }
    // Back to the setjmp of the entry point that is running; nothing here needs destroying.
    png_longjmp(png, 1);
}

void PngFileCore::warningFn(png_structp png, png_const_charp message) {
    PngFileCore &core = self(png);
    core.sink->info(messageLine(message, core.path));
}

// Copies from the buffer until length bytes are delivered, refilling it when it runs empty. Once
// it is drained, a remainder of 65536 bytes or more is read directly into data. With 10 bytes
// buffered, a request for 30 takes those 10, refills and takes 20 more. A length of 0 succeeds.
bool PngFileCore::readBuffered(std::uint8_t *data, std::size_t length) {
    if (!readBuffer_)
        readBuffer_.reset(new std::uint8_t[kReadBufferSize]);
    while (length > 0) {
        if (readPos_ == readLen_) {
            if (length >= kReadBufferSize)
                return file->read(data, length) == length;
            readPos_ = 0;
            readLen_ = file->read(readBuffer_.get(), kReadBufferSize);
            if (readLen_ == 0)
                return false;
        }
        const std::size_t take = std::min(length, readLen_ - readPos_);
        std::memcpy(data, readBuffer_.get() + readPos_, take);
        readPos_ += take;
        data += take;
        length -= take;
    }
    return true;
}

void PngFileCore::fileFailed(png_structp png, FileCause cause, const char *message) {
    self(png).fileCause_ = cause;
    png_error(png, message);
}

void PngFileCore::readFn(png_structp png, png_bytep data, std::size_t length) {
    const char *message = "PNG read size error!";
    FileCause cause = FileCause::EndOfFile;
    try {
        if (self(png).readBuffered(data, length))
            return;
    } catch (const FileException &e) {
        cause = e.cause();
    } catch (...) {
        cause = FileCause::Generic;
    }
    // Called after the handlers have ended, because png_error leaves by longjmp and would skip the
    // destruction of a caught exception.
    fileFailed(png, cause, message);
}

void PngFileCore::writeFn(png_structp png, png_bytep data, std::size_t length) {
    FileCause cause = FileCause::Generic;
    try {
        self(png).file->write(data, length);
        return;
    } catch (const FileException &e) {
        cause = e.cause();
    } catch (...) {
    }
    fileFailed(png, cause, "PNG write error!");
}

void PngFileCore::flushFn(png_structp png) {
    FileCause cause = FileCause::Generic;
    try {
        self(png).file->flush();
        return;
    } catch (const FileException &e) {
        cause = e.cause();
    } catch (...) {
    }
    fileFailed(png, cause, "PNG flush error!");
}

} // namespace morvane
