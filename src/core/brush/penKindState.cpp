#include "core/brush/penKindState.h"

#include "core/brush/penTarget.h"

namespace morvane {

PenKindState::PenKindState() = default;
PenKindState::~PenKindState() = default;

} // namespace morvane
