#pragma once

#include "gui/base/dibDC32.h"
#include "gui/modes/toolGroupList.h"
#include "gui/toolwnd/toolBoxHints.h"
#include "gui/uiframe/dockUICtrlWnd.h"
#include "gui/uiframe/uiCanvasPart.h"
#include "gui/uiframe/uiImagePart.h"

#include <QPointer>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace morvane {

class MaterialObject;

// The material buttons under the tool buttons.
enum class MaterialButton : std::int32_t { kPaperTone = 0, kPattern = 1, kGradient = 2 };

// What the tool box asks of the rest of the program beyond the mode manager and the tool rows.
// Every answer has a harmless default, so that a missing window simply offers nothing.
class ToolBoxHost {
public:
    virtual ~ToolBoxHost() = default;
    virtual ToolHintSettings hintSettings() { return {}; }
    virtual ToolHintState hintState() { return {}; }
    // The brush-set window's current brush place 0..4; -1 without one.
    virtual std::int32_t brushSlot() { return -1; }
    // Makes brush place n current (and the brush the current tool).
    virtual bool selectBrushSlot(std::int32_t) { return false; }
    // Sends a command to the active view; false without one.
    virtual bool sendViewCommand(std::int32_t) { return false; }
    // The active document repaints its views with these flags.
    virtual void refreshViews(std::uint32_t) {}
    // The key text of shortcut entry n of the tool-box kind; empty when it has no key.
    virtual QString shortcutKey(std::int32_t) { return {}; }
    // The profile's stored row choices (18), or null.
    virtual std::array<std::int32_t, 18> *storedRowChoices() { return nullptr; }
    // The frame's paper-tone and pattern holders, or null.
    virtual MaterialObject *material(MaterialButton) { return nullptr; }
    // The list window of a material: whether it exists, opens as a pop-up, is visible.
    struct ListWindow {
        bool exists = false;
        bool popup = false;
        bool visible = false;
    };
    virtual ListWindow listWindow(MaterialButton) { return {}; }
    // Opens the pop-up list beside the button (client box of anchor).
    virtual void openListBeside(MaterialButton, QWidget *, const Box &) {}
    // Shows the list window through the tool-window manager.
    virtual void showListWindow(MaterialButton) {}
    // Draws the pattern list's current pattern or the gradient list's current gradient into
    // the button image; false when there is none.
    virtual bool drawListItem(MaterialButton, DibDC32 &) { return false; }
    // The tooltip of the pattern and gradient buttons (empty: the text for no material).
    virtual QString listItemTip(MaterialButton) { return {}; }
};

// The tool box (window 0, "ツール"): 18 buttons, one per tool row, in 2 columns and 9 rows,
// and the paper-tone, pattern and gradient buttons below them. A press makes the row's tool
// current; holding the button (or a right press) opens a strip with every tool of the row.
// The current tool is the mode manager's: the box only follows it (selectTool).
class ToolWnd : public DockUICtrlWnd {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 0;
    static constexpr std::int32_t kButtonSize = 25;
    static constexpr std::int32_t kPopupButton = 23;
    static constexpr Size kClientSize{52, 329};
    static constexpr std::int32_t kToneButton = 18;
    static constexpr std::int32_t kPatternButton = 19;
    static constexpr std::int32_t kGradientButton = 20;
    static constexpr std::int32_t kPartCount = 21;
    // The shortcut catalogue lists the rows' keys in this order of rows.
    static constexpr std::array<std::int32_t, 18> kShortcutOrder{0,  1, 2,  3,  4,  7,  6,  9, 10,
                                                                 11, 8, 13, 14, 15, 16, 17, 5, 12};

    // holdDelay: press-and-hold time in tenths of a second (0 switches it off).
    ToolWnd(ModeMngr &modes, ToolGroupList &rows, ToolBoxHost &host, std::int32_t holdDelay);
    ~ToolWnd() override;

    bool create(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);
    std::int32_t windowIndex() const override { return kIndex; }
    void adjustCreateStyle(UIWndStyle &style, const DockWndDefault &) override;
    bool restorePlacement() override;
    int savePlacement() override;
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;
    int toolHitTest(const Point &point, QString *text) const override;

    // Marks the row holding the tool; false when no row holds it.
    bool selectTool(ToolPair tool);
    // Sets a row's choice without changing the tool; false out of range.
    bool setGroupIndex(std::int32_t group, std::int32_t index);
    void showToolHint(std::int32_t group);
    void refreshToneButton() { parts.invalidatePart(kToneButton); }
    void refreshPatternButton() { parts.invalidatePart(kPatternButton); }
    void refreshGradientButton() { parts.invalidatePart(kGradientButton); }
    // The strip of a row's tools beside its button; false when nothing opened.
    bool showSubToolPopup(std::int32_t group);
    // The row's choices read from and written to the profile's values.
    void loadRowChoices(const std::array<std::int32_t, 18> &stored);
    void storeRowChoices(std::array<std::int32_t, 18> &stored) const;

    // The frame and check box of a material button (also the pen-tone window's).
    static bool drawMaterialFrame(DibDC32 &image, const Box &check, bool hasMaterial, bool enabled);
    // The check box of a button of this height.
    static Box materialCheckRect(std::int32_t buttonHeight) {
        return {2, (buttonHeight - 12) / 2, 12, 12};
    }

    // The picture of a row's current tool as the button shows it (22 x 22), or null.
    const Dib32 *buttonImage(std::int32_t group);
    // The picture of the tool at place n of a row as the row's strip shows it (the brush row:
    // the slot's picture), or null.
    const Dib32 *placeImage(std::int32_t group, std::int32_t place);
    // The press-and-hold watch: the row pressed (-1 when none).
    std::int32_t pressedGroup() const { return pressedGroup_; }
    bool holdTimerRunning() const { return holdTimer_.isActive(); }
    std::int32_t holdDelayMs() const { return holdDelayMs_; }
    // The time source of the watch (milliseconds); tests replace it.
    std::function<std::int64_t()> clock;
    // Runs a row's strip; tests replace it to choose without a modal loop. Answers the
    // chosen place, or -1 when the strip closed without a change.
    std::function<std::int32_t(std::int32_t group, Point screen, bool opensLeft)> runPopup;

    ModeMngr &modes() { return modes_; }
    ToolGroupList &rows() { return rows_; }

protected:
    bool filterClientMouse(const UIMouse &mouse) override;
    // The box hidden, or its window blocked by a dialog, takes the mouse from a held button:
    // the watch ends there and no strip opens.
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class ToolButtons : public UIImageHandler {
    public:
        explicit ToolButtons(ToolWnd &wnd) : wnd_(wnd) {}
        std::int32_t getOpacity(std::int32_t id) override;
        const Dib32 *getImage(std::int32_t id, Box *box, Point *origin) override;
        void mouseDown(const UIMouse &mouse) override;
        void mouseUp(const UIMouse &mouse) override;
        void doubleClick(const UIMouse &mouse) override;

    private:
        ToolWnd &wnd_;
    };
    class MaterialButtons : public UICanvasHandler {
    public:
        MaterialButtons(ToolWnd &wnd, MaterialButton which) : wnd_(wnd), which_(which) {}
        void leftDown(const Point &point, bool *capture) override;
        void leftDoubleClick(const Point &point) override;
        void paint(DibDC32 &image) override;

    private:
        ToolWnd &wnd_;
        MaterialButton which_;
    };

    void pressButton(std::int32_t group, const UIMouse &mouse);
    void stopWatch();
    void onHoldTick();
    void chooseTool(const ToolEntry &tool);
    // The picture k at 22 x 22 (the set's pictures are larger than the buttons).
    const Dib32 &scaledPicture(std::int32_t k);
    const Dib32 &iconOfTool(const ToolEntry *tool, std::int32_t slot);
    void makeBrushSlotIcons();
    QString materialHint(MaterialButton which);
    QString materialTip(MaterialButton which) const;

    ModeMngr &modes_;
    ToolGroupList &rows_;
    ToolBoxHost &host_;
    std::int32_t holdDelayMs_;
    QTimer holdTimer_;
    // The window that holds the box while a press is watched (the box itself when it floats).
    QPointer<QWidget> watchedWindow_;
    std::int32_t pressedGroup_ = -1;
    std::int64_t pressTime_ = 0;
    ToolButtons buttons_{*this};
    std::array<MaterialButtons, 3> materials_{MaterialButtons{*this, MaterialButton::kPaperTone},
                                              MaterialButtons{*this, MaterialButton::kPattern},
                                              MaterialButtons{*this, MaterialButton::kGradient}};
    UIImageParams buttonParams_;
    std::array<UICanvasParams, 3> materialParams_;
    std::vector<UIPartDesc> descs_;
    std::map<std::int32_t, Dib32> scaled_;
    std::array<Dib32, 5> slotIcons_;
    Dib32 scratch_;
};

} // namespace morvane
