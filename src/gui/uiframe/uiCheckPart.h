#pragma once

#include "gui/uiframe/uiPart.h"

namespace morvane {

class UICheckHandler : public UIPartHandler {
public:
    // Asked at every draw with the part's value; the answer becomes the value.
    virtual std::int32_t currentValue(std::int32_t value) = 0;
    // A left click; the answer becomes the value.
    virtual std::int32_t toggled(std::int32_t value) = 0;
    // A right click; the handler may change the value in place. True: it did something.
    virtual bool rightClicked(const UIMouse &, std::int32_t *) { return false; }
};

struct UICheckParams : UIPartParams {
    std::int32_t initialValue = -1; // taken when >= 0
    ColorRef textColor = 0;
    std::int32_t textDx = 0; // gap between box and text, added to one pixel
    std::int32_t textDy = 0;
    UICheckHandler *handler = nullptr;
};

// A check box (kind 8) whose state the handler owns: checked while the value is above 0.
class UICheckPart : public UIPart {
public:
    std::int32_t kind() const override { return kUICheck; }
    bool createImpl() override;
    bool onButtonDown(const UIMouse &mouse) override;
    bool draw(DibDC32 &buffer, const Box &clip) override;

    std::int32_t value() const { return value_; }
    // The box square and the text rectangle for the current rect.
    Box boxRect() const;
    Box textRect() const;

private:
    UICheckParams *params_ = nullptr;
    UICheckHandler *handler_ = nullptr;
    std::int32_t value_ = 0;
};

} // namespace morvane
