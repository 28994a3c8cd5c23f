#pragma once
// A palette file opened from the palette window is outside input: it is read in place of the
// palette and appended to it, and what was read is written back in the same format and read
// again. Each palette fuzz target runs this with its own extension.
#include "core/app/colorPalette.h"
#include "inputFile.h"
#include "quietSink.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace morvane::fuzz {

inline int loadPalette(const std::uint8_t *data, std::size_t size, const char *ext) {
    static QuietSink quiet;
    ThreadSinkScope scope(quiet);
    // Plain arrays: they outlive the exit handler.
    static char folder[] = "/tmp/morvane-fuzz-pal-XXXXXX";
    static char input[sizeof folder + 16];
    static char output[sizeof folder + 16];
    static const bool ready = [ext] {
        if (!mkdtemp(folder))
            return false;
        std::snprintf(input, sizeof input, "%s/in%s", folder, ext);
        std::snprintf(output, sizeof output, "%s/out%s", folder, ext);
        std::atexit([] {
            std::remove(input);
            std::remove(output);
            std::remove(folder);
        });
        return true;
    }();
    if (!ready)
        return 0;
    if (!writeInputFile(input, data, size))
        return 0;
    ColorPalette palette(16, 24, 16, 8);
    palette.fillDefault();
    std::int32_t loaded = 0;
    palette.loadFile(input, false, loaded);
    palette.loadFile(input, true, loaded);
    if (palette.saveAs(output, paletteTypeFromExt(output)) == 0) {
        ColorPalette back(16, 24, 16, 8);
        back.loadFile(output, false, loaded);
    }
    return 0;
}

} // namespace morvane::fuzz
