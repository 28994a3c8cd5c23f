#pragma once

#include "core/base/box.h"

namespace morvane {

class PlaneArray1;

// Where a mask's border is traced for the marching ants: a one-plane scratch image over a
// rectangle of the paper. The command manager's layer cache provides it.
class MaskTraceScratch {
public:
    virtual ~MaskTraceScratch() = default;
    // A one-plane image covering r (paper pixels), or null when none can be had.
    virtual PlaneArray1 *maskPlane(const Box &r) = 0;
};

} // namespace morvane
