/*
 * Both scalers return false at once and leave the destination untouched.
 */
#include "core/brush/materialScale.h"

namespace morvane {

bool scaleGreyHQ(const Channel &, Channel &) {
    return false;
}
bool scalePlanesHQ(const PlaneArray4 &, PlaneArray4 &) {
    return false;
}

} // namespace morvane
