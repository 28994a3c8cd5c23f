#pragma once

#include "core/cmd/paperFileLoader.h"

namespace morvane {

struct RecordingPages;

// Copies a recording read from a file into pages of the command manager's type; false
// without memory.
bool copyRecordingPages(const RecordingPages &from, LoadedRecording &to);

// The command manager's paper file reader: the block file reader, with the file's recording
// handed over in the manager's page type.
class BlockPaperFileLoader : public PaperFileLoader {
public:
    bool load(File &file, Paper &paper, LoadedRecording &recording, DocViewLoadCallback *viewState,
              ProgressSink *progress, std::int32_t &code) override;

    // The one the program installs at start-up.
    static BlockPaperFileLoader &instance();
};

} // namespace morvane
