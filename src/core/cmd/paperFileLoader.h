#pragma once

#include "core/cmd/packetPageBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

class DocViewLoadCallback;
class File;
class Paper;
class ProgressSink;

// A recording read from a paper file, in the pages the command manager keeps: the bytes up to
// the end of the last complete command and the number of commands in them.
struct LoadedRecording {
    std::vector<std::unique_ptr<PacketPage>> pages;
    std::uint32_t usedBytes = 0;
    std::uint32_t commandCount = 0;
};

// The paper file reader as the command manager sees it. The file code lives above the
// command manager, so it installs its reader here at start-up.
class PaperFileLoader {
public:
    virtual ~PaperFileLoader() = default;
    // Reads the open file into a new paper without layers and, when the file holds one, its
    // recording; the view state (grid, guides) goes to viewState when given, the progress to
    // progress when given. False with a code of the object and file table when the file
    // cannot be used; true with a non-zero code when it was read with errors.
    virtual bool load(File &file, Paper &paper, LoadedRecording &recording,
                      DocViewLoadCallback *viewState, ProgressSink *progress,
                      std::int32_t &code) = 0;
};

// The process-wide reader (none until installed).
PaperFileLoader *paperFileLoader();
void setPaperFileLoader(PaperFileLoader *loader);

} // namespace morvane
