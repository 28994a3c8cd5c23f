/*
 * Keeps one process-wide lookup pointer; installing again replaces it, and installing null makes
 * blendRoutinesOf return null again.
 */
#include "core/base/blendParams.h"

namespace morvane {

namespace {
BlendRoutinesLookup installedLookup = nullptr;
} // namespace

void installBlendRoutines(BlendRoutinesLookup lookup) {
    installedLookup = lookup;
}

const BlendRoutines *blendRoutinesOf(std::int32_t mode) {
    return installedLookup != nullptr ? installedLookup(mode) : nullptr;
}

} // namespace morvane
