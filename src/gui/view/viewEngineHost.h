#pragma once

#include "core/view/viewLayout.h"

namespace morvane {

class CZarelView;

// A canvas view's window as its display engine sees it: whether it is still there, the size
// of its client area, its scroll bars, its repaints and its mirroring.
class ViewEngineHost final : public ViewHost {
public:
    explicit ViewEngineHost(CZarelView &view) : view_(view) {}

    bool hostAlive() const override;
    Size hostClientSize() const override;
    void hostSetScrollSizes(Size total, Size page, Size line) override;
    void hostScrollTo(Point position) override;
    void hostRequestRedraw(bool now, bool erase) override;
    void hostInvalidateRect(const Rect &rect, bool erase) override;
    void hostPaintNow(const Rect &rect, bool ghost) override;
    bool hostFlipped() const override;

private:
    CZarelView &view_;
};

} // namespace morvane
