/*
 * Carries the settings of a pen method over to the dab walk without converting units or limiting
 * ranges; the method's hardness ends up as the pressure exponent.
 */
#include "core/brush/strokePoint.h"

#include "core/brush/penMethodParams.h"

namespace morvane {

StrokeParams StrokeParams::fromMethod(const PenMethodParams &method) {
    StrokeParams p;
    p.options[0] = method.pressureRadius;
    p.options[1] = method.pressureDensity;
    p.options[2] = method.rotateWithStroke;
    p.density = method.density;
    p.spacing = method.spacing;
    p.scatter = method.positionJitter;
    p.gamma = method.hardness;
    p.startTaper = method.taperIn;
    p.endTaper = method.taperOut;
    return p;
}

} // namespace morvane
