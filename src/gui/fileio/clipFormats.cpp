#include "gui/fileio/clipFormats.h"

namespace morvane {

void ClipFormats::registerAll() {
    static constexpr const char *kPrivate[kSlotCount] = {
        nullptr,           "MorvanePaperAttr",   "MorvaneLayerAttr",   nullptr,
        nullptr,           "MorvaneExtLayerCh0", "MorvaneExtLayerCh1", "MorvaneMaskAttr",
        "MorvaneMaskImage"};
    for (int slot = 0; slot < kSlotCount; ++slot)
        formats[slot] = kPrivate[slot] ? std::string("application/x-") + kPrivate[slot] : "";
    // The whole picture and a single layer both travel as the desktop's image; the private
    // records beside it tell which it was.
    formats[0] = kImageType;
    formats[4] = kImageType;
}

} // namespace morvane
