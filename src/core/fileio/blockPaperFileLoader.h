#pragma once

#include "core/cmd/paperFileLoader.h"

namespace morvane {

// The command manager's paper file reader: the block file reader, with the file's recording
// handed over in the manager's page type.
class BlockPaperFileLoader : public PaperFileLoader {
public:
    bool load(File &file, Paper &paper, LoadedRecording &recording, DocViewLoadCallback *viewState,
              std::int32_t &code) override;

    // The one the program installs at start-up.
    static BlockPaperFileLoader &instance();
};

} // namespace morvane
