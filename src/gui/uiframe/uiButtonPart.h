#pragma once

#include "gui/uiframe/uiPart.h"

#include <string>

namespace morvane {

// Frame states of a push button or a check box.
namespace uidfcs {
inline constexpr std::uint32_t kButtonCheck = 0x0000;
inline constexpr std::uint32_t kButtonPush = 0x0010;
inline constexpr std::uint32_t kInactive = 0x0100;
inline constexpr std::uint32_t kPushed = 0x0200;
inline constexpr std::uint32_t kChecked = 0x0400;
inline constexpr std::uint32_t kFlat = 0x4000;
} // namespace uidfcs

class UIButtonHandler : public UIPartHandler {
public:
    // A left or right button went down on the button (the input tells which).
    virtual void clicked(const UIMouse &mouse) = 0;
};

struct UIButtonParams : UIPartParams {
    // Read at every draw, so the handler changes the look by changing it.
    std::uint32_t frameState = uidfcs::kButtonPush;
    ColorRef textColor = 0;
    std::int32_t textDx = 0;
    std::int32_t textDy = 0;
    UIButtonHandler *handler = nullptr;
};

// A push button (kind 1) that reports presses; it neither captures nor tracks the press. A
// disabled button is not drawn and takes no clicks.
class UIButtonPart : public UIPart {
public:
    std::int32_t kind() const override { return kUIButton; }
    bool createImpl() override;
    bool onButtonDown(const UIMouse &mouse) override;
    bool draw(DibDC32 &buffer, const Box &clip) override;

    const std::string &text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    UIButtonParams *params() const { return params_; }

private:
    UIButtonParams *params_ = nullptr;
    UIButtonHandler *handler_ = nullptr;
    std::string text_;
};

} // namespace morvane
