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
    virtual void mouseDown(const UIMouse &) {}
    // The left or right button up while the part is interactive, wherever it is.
    virtual void mouseUp(const UIMouse &) {}
    virtual void doubleClick(const UIMouse &) {}
    virtual bool mouseMove(const UIMouse &) { return false; }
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
    bool onButtonDown(const UIMouse &mouse) override;
    bool onButtonUp(const UIMouse &mouse) override;
    bool onButtonDblClk(const UIMouse &mouse) override;
    bool onMouseMove(const UIMouse &mouse) override;
    bool draw(DibDC32 &buffer, const Box &clip) override;

    std::int32_t opacity() const { return opacity_; }

private:
    UIImageParams *params_ = nullptr;
    UIImageHandler *handler_ = nullptr;
    std::int32_t opacity_ = 0;
};

} // namespace morvane
