/*
 * Defines constructor and destructor where PenTarget is complete, as unique_ptr needs.
 */
#include "core/brush/penKindState_p.h"

#include "core/brush/penTarget.h"

namespace morvane {

PenKindState::PenKindState() = default;
PenKindState::~PenKindState() = default;

} // namespace morvane
