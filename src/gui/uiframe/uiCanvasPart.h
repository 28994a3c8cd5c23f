#pragma once

#include "gui/base/dibDC32.h"
#include "gui/uiframe/uiPart.h"

namespace morvane {

// The canvas part's handler; points are relative to the part's top-left corner.
class UICanvasHandler : public UIPartHandler {
public:
    // Button down inside; setting *capture makes the part capture the mouse.
    virtual void leftDown(const Point &, bool *) {}
    virtual void rightDown(const Point &, bool *) {}
    virtual void middleDown(const Point &, bool *) {}
    virtual void leftDoubleClick(const Point &) {}
    virtual void rightDoubleClick(const Point &) {}
    virtual void middleDoubleClick(const Point &) {}
    // Mouse move while captured (anywhere).
    virtual void drag(const Point &) {}
    // A button released while captured; the capture is already given up.
    virtual void buttonUp(const Point &) {}
    // Esc while captured; the capture is already given up.
    virtual void dragCancelled() {}
    // Paints the part's image (already filled with the background).
    virtual void paint(DibDC32 &image) = 0;
};

struct UICanvasParams : UIPartParams {
    UICanvasHandler *handler = nullptr;
    ColorRef background = 0xFFFFFF;
    std::int32_t penWidth = 0;
    ColorRef penColor = 0;
};

// An owner-drawn surface (kind 4) with an image of its own size that the handler paints, an
// optional frame, and mouse tracking with capture.
class UICanvasPart : public UIPart {
public:
    std::int32_t kind() const override { return kUICanvas; }
    bool createImpl() override;
    bool afterLayout() override;
    bool onButtonDown(const UIMouse &mouse) override;
    bool onButtonDblClk(const UIMouse &mouse) override;
    bool onMouseMove(const UIMouse &mouse) override;
    bool onButtonUp(const UIMouse &mouse) override;
    bool onKeyDown(const UIKey &key) override;
    bool draw(DibDC32 &buffer, const Box &clip) override;

    const DibDC32 &image() const { return image_; }

private:
    // Left, right and middle button; false for another button or a point outside.
    bool takesButton(const UIMouse &mouse) const;
    Point relative(const Point &point) const { return {point.x - rect_.x, point.y - rect_.y}; }

    UICanvasParams *params_ = nullptr;
    UICanvasHandler *handler_ = nullptr;
    DibDC32 image_;
    std::uint32_t bgPixel_ = 0xFFFFFFFF;
};

} // namespace morvane
