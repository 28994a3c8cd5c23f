#pragma once

#include "core/cmd/psdFileLoader.h"

namespace morvane {

// The command manager's PSD reader: the PSD import with the layers and masks of the file.
class PsdPaperFileLoader : public PsdFileLoader {
public:
    bool load(const std::string &path, Paper &paper, DocViewLoadCallback *viewState,
              ProgressSink *progress, std::int32_t &code) override;
    std::string failureText(std::int32_t code) const override;

    // The one the program installs at start-up.
    static PsdPaperFileLoader &instance();
};

} // namespace morvane
