#pragma once

#include "core/app/commandIds.h"
#include "core/base/dib32.h"
#include "gui/toolwnd/colorWindows.h"
#include "gui/uiframe/dockUICtrlWnd.h"
#include "gui/uiframe/uiImagePart.h"

#include <cstdint>
#include <span>
#include <vector>

class QMenu;

namespace morvane {

class InfoWnd;

// The colour chip of the information window.
class InfoChipHandler : public UICanvasHandler {
public:
    void paint(DibDC32 &image) override;
    std::uint32_t color = 0xFFFFFF; // 0x00RRGGBB
};

// The options button, an arrow picture: a press opens the menu of the three display settings.
class InfoOptionsHandler : public UIImageHandler {
public:
    explicit InfoOptionsHandler(InfoWnd &wnd) : wnd_(wnd) {}
    std::int32_t getOpacity(std::int32_t) override { return 255; }
    const Dib32 *getImageAt(std::int32_t, Point *offset) override;
    void mouseDown(const UIMouse &mouse) override;

private:
    InfoWnd &wnd_;
};

// The information window (window 19): the cursor's paper position, the origin and extent of
// the current drag and the colour under the cursor. The canvas view and the tools push the
// values; the window computes nothing.
class InfoWnd : public DockUICtrlWnd {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 19;
    static constexpr int kChipPart = 12;
    static constexpr int kOptionsPart = 13;
    // The options menu's commands.
    static constexpr int kShowImageColor = cmd::kInfoImageColor;
    static constexpr int kShowLayerColor = cmd::kInfoLayerColor;
    static constexpr int kHexColor = cmd::kInfoHexColor;
    static constexpr int kUpdatePainting = cmd::kInfoUpdatePainting;

    explicit InfoWnd(ColorWindows &windows);
    ~InfoWnd() override;

    bool createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);
    std::int32_t windowIndex() const override { return kIndex; }
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;

    void setCursorPos(float x, float y);
    void clearCursorPos();
    void setDrag(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    void clearDrag();
    // a < 0: a colour without alpha.
    void setColor(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a, bool hex);
    void clearColor();
    void clearAll();

    // The options menu, its items checked by the settings; a command of it applied to the
    // settings (true when it is one of the four).
    QMenu *optionsMenu();
    bool applyOption(int command);
    // Opens the options menu at the button and applies the choice.
    bool runOptionsMenu();

    const std::string &text(int part) const;
    const Dib32 &arrowImage() const { return arrow_; }
    std::uint32_t chipColor() const { return chip_.color; }
    static std::span<const UIPartDesc> partTable();

private:
    void setText(int part, const std::string &text);

    ColorWindows &windows_;
    InfoChipHandler chip_;
    InfoOptionsHandler options_{*this};
    UICanvasParams chipParams_;
    UIImageParams buttonParams_;
    // The button's 10 x 23 right-pointing arrow.
    Dib32 arrow_;
    std::vector<UIPartDesc> descs_;
    QMenu *menu_ = nullptr;
    bool cursorShown_ = true;
    bool dragShown_ = true;
    bool colorShown_ = true;
};

} // namespace morvane
