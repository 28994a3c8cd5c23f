#pragma once

#include "gui/uiframe/uiPart.h"

namespace morvane {

class Dib32;

class UIImageHandler : public UIPartHandler {
public:
    // Opacity 0..255 of the part with this id, asked at every draw.
    virtual std::int32_t getOpacity(std::int32_t id) = 0;
    // The whole image and its offset from the part's top-left corner; asked when getImage
    // gives none.
    virtual const Dib32 *getImageAt(std::int32_t, Point *) { return nullptr; }
    // The image with its source box (in: 0, 0, part size) and destination origin (in: the
    // part's top-left corner), both changeable; null: ask getImageAt.
    virtual const Dib32 *getImage(std::int32_t, Box *, Point *) { return nullptr; }
    virtual void mouseDown(std::uint32_t, const Point &) {}
    // Any button up while the part is interactive; keys carry the released button.
    virtual void mouseUp(std::uint32_t, const Point &) {}
    virtual void doubleClick(std::uint32_t, const Point &) {}
    virtual bool mouseMove(std::uint32_t, const Point &) { return false; }
};

struct UIImageParams : UIPartParams {
    std::int32_t initialOpacity = 0;
    // The key colour in the low three bytes; a non-zero fourth byte selects keyed drawing.
    std::uint32_t keyColor = 0;
    UIImageHandler *handler = nullptr;
};

// An image that the handler supplies at every draw (kind 3), laid over the background with an
// opacity; clicks and moves go to the handler. A disabled part draws only the background and
// takes no clicks.
class UIImagePart : public UIPart {
public:
    std::int32_t kind() const override { return kUIImage; }
    bool createImpl() override;
    bool onLButtonDown(std::uint32_t keys, const Point &point) override;
    bool onRButtonDown(std::uint32_t keys, const Point &point) override;
    bool onLButtonUp(std::uint32_t keys, const Point &point) override;
    bool onRButtonUp(std::uint32_t keys, const Point &point) override;
    bool onLButtonDblClk(std::uint32_t keys, const Point &point) override;
    bool onMouseMove(std::uint32_t keys, const Point &point) override;
    bool draw(DibDC32 &buffer, const Box &clip) override;

    std::int32_t opacity() const { return opacity_; }

private:
    UIImageParams *params_ = nullptr;
    UIImageHandler *handler_ = nullptr;
    std::int32_t opacity_ = 0;
};

} // namespace morvane
