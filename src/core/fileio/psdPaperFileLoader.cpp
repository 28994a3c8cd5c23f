#include "core/fileio/psdPaperFileLoader.h"

#include "core/fileio/paperFileArgs.h"
#include "core/fileio/psdImport.h"

namespace morvane {

bool PsdPaperFileLoader::load(const std::string &path, Paper &paper, DocViewLoadCallback *viewState,
                              std::int32_t &code) {
    PaperFileArgs args;
    args.paper = &paper;
    args.flags = PaperContent::kLayers | PaperContent::kMasks;
    args.viewState = viewState;
    return loadPsdSafe(path, args, code);
}

std::string PsdPaperFileLoader::failureText(std::int32_t code) const {
    return psdLoadFailureText(code);
}

PsdPaperFileLoader &PsdPaperFileLoader::instance() {
    static PsdPaperFileLoader loader;
    return loader;
}

} // namespace morvane
