#pragma once

#include <cstdint>

namespace morvane {

// The channel function of a blend mode on 16-bit values (65535 = one) and on single-precision
// values (1.0 = one): the blended value only, without weight or alpha. a is the base value,
// b the blend value. Add and subtract are not clamped: add reaches 131070 and subtract wraps
// as an unsigned 32-bit value below zero, so they go only to the clamping compositors.
using Blend16Fn = std::uint32_t (*)(std::uint32_t a, std::uint32_t b);
using BlendFloatFn = float (*)(float a, float b);

// The functions of modes 0..22; any other number gives normal's (the upper value).
Blend16Fn blendChannel16(std::int32_t mode);
BlendFloatFn blendChannelFloat(std::int32_t mode);

// Compositing of one 16-bit channel value; a base, b blend, c backdrop, d and e weights.
// Mixes c toward a by d, blends that with b through fn, and mixes a toward the result by e.
std::uint32_t composite16Backdrop(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                  std::uint32_t d, std::uint32_t e, Blend16Fn fn);
// The same in single precision with the blended value taken as signed, clamped to 0..65535.
std::uint32_t composite16BackdropClamped(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                         std::uint32_t d, std::uint32_t e, Blend16Fn fn);
// e·((1 − d)·b + d·fn(a, b)) + (1 − e)·d·a: separable compositing with a premultiplied result
// (d the base alpha, e the blend alpha). The third argument is not used.
std::uint32_t composite16Premultiplied(std::uint32_t a, std::uint32_t b, std::uint32_t unused,
                                       std::uint32_t d, std::uint32_t e, Blend16Fn fn);
// The same with the blended value x given.
std::uint32_t composite16PremultipliedValue(std::uint32_t a, std::uint32_t b, std::uint32_t x,
                                            std::uint32_t d, std::uint32_t e);
// The same rule in single precision, the blended value signed, the result clamped.
std::uint32_t composite16PremultipliedClamped(std::uint32_t a, std::uint32_t b,
                                              std::uint32_t unused, std::uint32_t d,
                                              std::uint32_t e, Blend16Fn fn);

// X = fn1(c, a); Y = fn2((1 − d)·c + d·X, b); result (1 − e)·X + e·Y.
float compositeFloatTwoStage(float a, float b, float c, float d, float e, BlendFloatFn fn1,
                             BlendFloatFn fn2);
// The negated result of compositeFloatTwoStage clamped to 0..1: the value a merged subtract
// layer must hold to give the same picture over its zero backdrop.
float compositeFloatTwoStageNegated(float a, float b, float c, float d, float e, BlendFloatFn fn1,
                                    BlendFloatFn fn2);

} // namespace morvane
