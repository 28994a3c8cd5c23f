/*
 * Swaps a raw reader pointer atomically: setting neither deletes the old reader nor takes
 * ownership of the new.
 */
#include "core/cmd/pastedLayerReader.h"

#include <atomic>

namespace morvane {

namespace {
std::atomic<PastedLayerReader *> installedReader{nullptr};
} // namespace

PastedLayerReader *pastedLayerReader() {
    return installedReader.load();
}

void setPastedLayerReader(PastedLayerReader *reader) {
    installedReader.store(reader);
}

} // namespace morvane
