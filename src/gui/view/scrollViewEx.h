#pragma once

#include "core/base/box.h"

#include <QAbstractScrollArea>

namespace morvane {

// The scroll view base of the canvas: the scroll bars only mirror a geometry kept elsewhere
// (the display engine), and the contents are never scrolled by copying; the view repaints
// itself. Window coordinates are those of the viewport.
class CScrollViewEx : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit CScrollViewEx(QWidget *parent = nullptr);

    // Invalidates a rectangle of the viewport.
    virtual void invalidateRect(const Rect &rect, bool erase);
    // Moves both scroll bars to a device position, each clamped to 0..its limit, without
    // scrolling the contents.
    void scrollToDevicePoint(Point position);
    // Total, page and line sizes of the scrollable canvas in pixels.
    void setScrollSizes(Size total, Size page, Size line);
    // The scroll bars' positions.
    Point deviceScrollPosition() const;

protected:
    // True while the bars are moved by the program, not the user.
    bool settingScroll() const { return settingScroll_; }

private:
    bool settingScroll_ = false;
};

} // namespace morvane
