#pragma once

#include "core/base/box.h"
#include "core/materials/gradEntry.h"

#include <cstdint>

namespace morvane {

class Dib32;

// Turns a pixel into a position along a gradient and so into a colour: a shape function of
// the pixel's offset from the line's start, a repetition function and a map function, chosen
// once by init.
class GradMapper {
public:
    using ShapeFn = float (*)(const GradMapper &mapper, float px, float py);
    using RepFn = float (*)(const GradMapper &mapper, float x);
    using MapFn = float (*)(float x);

    // Binds the entry when its gradient is valid with all key stops; takes the settings (the
    // entry's own when none are given) when they are in range. False, unchanged, otherwise.
    bool init(const GradEntry *entry, const GradSettings *settings = nullptr);
    bool setLine(Point start, Point end);

    // The gradient position of pixel (x, y) and its colour (B, G, R, opacity).
    float position(std::int32_t x, std::int32_t y) const;
    std::uint32_t colorAt(std::int32_t x, std::int32_t y) const;
    // Blends the gradient over the rectangle (clipped in place); the rows drawn.
    std::int32_t render(Dib32 &image, Box &rect) const;
    // The same from one row of colours, exact for a horizontal line; -1 without row memory.
    std::int32_t renderRows(Dib32 &image, Box &rect) const;

    bool valid() const { return valid_; }
    const GradEntry *entry() const { return entry_; }
    const GradSettings &settings() const { return settings_; }
    Point start() const { return start_; }
    Point end() const { return end_; }

    static float linear(const GradMapper &m, float px, float py);
    static float angular(const GradMapper &m, float px, float py);
    static float circular(const GradMapper &m, float px, float py);
    static float countedRepeat(const GradMapper &m, float x);
    static float infiniteRepeat(const GradMapper &m, float x);
    static float angularRepeat(const GradMapper &m, float x);
    static float identity(float x) { return x; }
    static float triangle(float x);

private:
    // Clips the rectangle as both renderers do; false (with the clipped rectangle written
    // back) when nothing is left.
    static bool clipToImage(const Dib32 &image, Box &rect);

    bool valid_ = false;
    GradSettings settings_;
    const GradEntry *entry_ = nullptr;
    ShapeFn shapeFn_ = linear;
    RepFn repFn_ = countedRepeat;
    MapFn mapFn_ = identity;
    float invRepCount_ = 1.0f;
    Point start_;
    Point end_;
    float startX_ = 0.0f;
    float startY_ = 0.0f;
    float endX_ = 0.0f;
    float endY_ = 0.0f;
    float radiusX_ = 0.0f;
    float radiusY_ = 0.0f;
    Point delta_;
    float dirX_ = 0.0f;
    float dirY_ = 0.0f;
    float lenSq_ = 0.0f;
    float baseAngle_ = 0.0f;
};

} // namespace morvane
