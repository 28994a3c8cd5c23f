// A brush-set file opened from the brush-set window is outside input: it is read in place of
// the set and added to it, a set left empty falls back to the built-in brushes, and what was
// read is written back and read again.
#include "core/fileio/penMethodSetFiles.h"
#include "../tests/support/silentPenMethodSetHost.h"
#include "core/brush/penMethodSet.h"
#include "inputFile.h"
#include "quietSink.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace morvane;

namespace {

// A folder of its own for the two files, removed with them when the run ends. Plain arrays:
// they outlive the exit handler.
char folderPath[] = "/tmp/morvane-fuzz-pbs-XXXXXX";
char inputPath[sizeof folderPath + 16];
char outputPath[sizeof folderPath + 16];

bool makeFolder() {
    if (!mkdtemp(folderPath))
        return false;
    std::snprintf(inputPath, sizeof inputPath, "%s/input.pbs", folderPath);
    std::snprintf(outputPath, sizeof outputPath, "%s/output.pbs", folderPath);
    std::atexit([] {
        std::remove(inputPath);
        std::remove(outputPath);
        std::remove(folderPath);
    });
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static QuietSink quiet;
    ThreadSinkScope scope(quiet);
    static const bool ready = makeFolder();
    if (!ready)
        return 0;
    const std::string input = inputPath;
    const std::string output = outputPath;
    if (!writeInputFile(input.c_str(), data, size))
        return 0;
    PenMethodSet set;
    test::SilentPenMethodSetHost host;
    PenMethodSetFiles files(set, host);
    files.loadSetFile(input, false);
    files.loadSetFile(input, true);
    if (files.writeSetFile(output)) {
        PenMethodSet back;
        PenMethodSetFiles(back, host).loadSetFile(output, false);
    }
    return 0;
}
