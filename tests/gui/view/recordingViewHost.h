#pragma once

// A view host with no window: it answers with a client of a set size and keeps the rectangles
// the display engine asked it to invalidate and to paint at once.
#include "gui/view/viewRenderer.h"

#include <vector>

namespace morvane {

class RecordingHost : public ViewHost {
public:
    bool hostAlive() const override { return true; }
    Size hostClientSize() const override { return client; }
    void hostSetScrollSizes(Size, Size, Size) override {}
    void hostScrollTo(Point) override {}
    void hostRequestRedraw(bool, bool) override {}
    void hostInvalidateRect(const Rect &r, bool) override { invalidated.push_back(r); }
    void hostPaintNow(const Rect &r, bool) override { painted.push_back(r); }
    bool hostFlipped() const override { return flipped; }

    Size client{200, 150};
    bool flipped = false;
    std::vector<Rect> invalidated;
    std::vector<Rect> painted;
};

} // namespace morvane
