#pragma once

#include <cstdint>
#include <string>

namespace morvane {

class DocViewLoadCallback;
class Paper;
class ProgressSink;

// The PSD reader as the command manager sees it. The file code lives above the command
// manager, so it installs its reader here at start-up.
class PsdFileLoader {
public:
    virtual ~PsdFileLoader() = default;
    // Reads the PSD file at path into a new paper without layers; the guides go to viewState
    // and the progress to progress when given. False with the reader's code when the file
    // cannot be used; true, possibly with a non-zero code, when the paper was made (errors in
    // single layers or masks were warned about).
    virtual bool load(const std::string &path, Paper &paper, DocViewLoadCallback *viewState,
                      ProgressSink *progress, std::int32_t &code) = 0;
    // The warning shown for a load that failed with code.
    virtual std::string failureText(std::int32_t code) const = 0;
};

// The process-wide reader (none until installed).
PsdFileLoader *psdFileLoader();
void setPsdFileLoader(PsdFileLoader *loader);

} // namespace morvane
