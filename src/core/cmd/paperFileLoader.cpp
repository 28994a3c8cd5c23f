/*
 * Keeps one atomic pointer, null until set; storing another replaces it without deleting the old
 * reader.
 */
#include "core/cmd/paperFileLoader.h"

#include <atomic>

namespace morvane {

namespace {
std::atomic<PaperFileLoader *> installedLoader{nullptr};
} // namespace

PaperFileLoader *paperFileLoader() {
    return installedLoader.load();
}

void setPaperFileLoader(PaperFileLoader *loader) {
    installedLoader.store(loader);
}

} // namespace morvane
