#pragma once

#include "core/base/box.h"
#include "core/base/dib32.h"

#include <QImage>

class QPainter;

namespace morvane {

// A 32-bit image that can be painted on as well as written pixel by pixel: its rows are the
// pixels of a QImage (Format_ARGB32, which is B, G, R, A in memory on this platform) wrapped
// over the same memory, so a painter and direct access see one buffer and the image reaches a
// window with one drawImage. Rows are top-down (the painter's order): row y starts at
// bits + y * stride.
class DibDC32 : public Dib32 {
public:
    DibDC32() = default;
    ~DibDC32() override;

    void release() override;
    // Keeps everything (pixels included) when max(w, 1) x max(h, 1) is the current size;
    // otherwise new, uninitialised pixels. topDown is ignored.
    bool create(std::int32_t w, std::int32_t h, bool topDown) override;
    const char *className() const override { return "DibDC32"; }

    // The painter's view of the pixels; null when the image is empty.
    QImage &surface() { return surface_; }
    // Copies the whole image to (x, y) of the painter's device; false without pixels.
    bool draw(QPainter &painter, std::int32_t x, std::int32_t y) const;
    // Draws a one-pixel red frame inside the rectangle.
    bool frameRect(const Rect &r);

private:
    QImage surface_;
};

} // namespace morvane
