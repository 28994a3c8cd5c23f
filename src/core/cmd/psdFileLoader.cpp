/*
 * Keeps one atomic pointer to the installed PSD reader; installing another does not delete the
 * former.
 */
#include "core/cmd/psdFileLoader.h"

#include <atomic>

namespace morvane {

namespace {
std::atomic<PsdFileLoader *> installedLoader{nullptr};
} // namespace

PsdFileLoader *psdFileLoader() {
    return installedLoader.load();
}

void setPsdFileLoader(PsdFileLoader *loader) {
    installedLoader.store(loader);
}

} // namespace morvane
