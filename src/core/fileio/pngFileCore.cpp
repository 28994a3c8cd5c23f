#include "core/fileio/pngFileCore.h"

#include "core/base/messageSink.h"
#include "platform/file.h"

#include <cstdio>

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

void PngFileCore::readFn(png_structp png, png_bytep data, std::size_t length) {
    std::size_t got = 0;
    try {
        got = self(png).file->read(data, length);
    } catch (...) {
        got = 0;
    }
    if (got != length)
        png_error(png, "PNG read size error!");
}

void PngFileCore::writeFn(png_structp png, png_bytep data, std::size_t length) {
    bool ok = true;
    try {
        self(png).file->write(data, length);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        png_error(png, "PNG write error!");
}

void PngFileCore::flushFn(png_structp png) {
    bool ok = true;
    try {
        self(png).file->flush();
    } catch (...) {
        ok = false;
    }
    if (!ok)
        png_error(png, "PNG flush error!");
}

} // namespace morvane
