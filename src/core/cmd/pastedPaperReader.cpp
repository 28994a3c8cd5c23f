/*
 * Publishes a raw reader pointer through an atomic; the installer keeps ownership and may store
 * null to remove it.
 */
#include "core/cmd/pastedPaperReader.h"

#include <atomic>

namespace morvane {

namespace {

std::atomic<PastedPaperReader *> installedReader{nullptr};

} // namespace

PastedPaperReader *pastedPaperReader() {
    return installedReader.load();
}

void setPastedPaperReader(PastedPaperReader *reader) {
    installedReader.store(reader);
}

} // namespace morvane
