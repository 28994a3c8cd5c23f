#include "core/fileio/psdPaperFileLoader.h"

#include "core/fileio/paperFileArgs.h"
#include "core/fileio/psdFile.h"
#include "core/fileio/psdImport.h"
#include "platform/memoryShortage.h"

namespace morvane {

bool PsdPaperFileLoader::load(const std::string &path, Paper &paper, DocViewLoadCallback *viewState,
                              ProgressSink *progress, std::int32_t &code) {
    PaperFileArgs args;
    args.paper = &paper;
    args.flags = PaperContent::kLayers | PaperContent::kMasks;
    args.viewState = viewState;
    args.progress = progress;
    // The reader skips a layer or mask it has no memory for and goes on; that paper is not
    // the file, so short of memory anywhere the open fails whole.
    const std::uint64_t shortages = memoryShortages();
    const bool loaded = loadPsdSafe(path, args, code);
    if (memoryShortages() != shortages) {
        code = PsdCode::kNoMemory;
        return false;
    }
    return loaded;
}

std::string PsdPaperFileLoader::failureText(std::int32_t code) const {
    return psdLoadFailureText(code);
}

PsdPaperFileLoader &PsdPaperFileLoader::instance() {
    static PsdPaperFileLoader loader;
    return loader;
}

} // namespace morvane
