#pragma once

#include "gui/uiframe/dockUICtrlWnd.h"

#include "gui/toolwnd/layerList.h"
#include "gui/uiframe/uiCheckPart.h"
#include "gui/uiframe/uiChoicePart.h"
#include "gui/uiframe/uiCtrlWnd.h"
#include "gui/uiframe/uiSliderPart.h"
#include "gui/uiframe/uiToolBarPart.h"

#include <QImage>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class QMenu;
class QMenuBar;

namespace morvane {

class LayerWnd;
class PaperIF;
struct LayerInfo;

// The blend-mode pop-up of the active layer.
class BlendPopupHandler : public UIChoiceHandler {
public:
    explicit BlendPopupHandler(LayerWnd &wnd) : wnd_(wnd) {}
    QMenu *getMenu() override;
    bool canOpen() override;
    bool select(std::int32_t index) override;
    QString itemText(std::int32_t index) override;
    bool getSelection(std::int32_t *index) override;

private:
    LayerWnd &wnd_;
};

// The opacity slider in per cent, with the live preview of the knob's position.
class OpacitySliderHandler : public UISliderHandler {
public:
    explicit OpacitySliderHandler(LayerWnd &wnd) : wnd_(wnd) {}
    void dragStarted(std::int32_t value) override;
    void dragEnded(const std::int32_t *value) override;
    bool getValue(std::int32_t *value) override;
    bool setValue(std::int32_t value) override;
    bool stepValue(std::int32_t value) override;

private:
    LayerWnd &wnd_;
};

// The colour (part 5) and alpha (part 6) protection check boxes.
class ProtectCheckHandler : public UICheckHandler {
public:
    explicit ProtectCheckHandler(LayerWnd &wnd) : wnd_(wnd) {}
    std::int32_t currentValue(std::int32_t value) override;
    std::int32_t toggled(std::int32_t value) override;

private:
    LayerWnd &wnd_;
};

// The settings of the layer and mask windows from the ini file.
struct ListWndSettings {
    bool doubleClicks = true;      // "layerDblClk" / "selectDblClk"
    std::string buttonPermutation; // "layerBtnPermutation" / "selectBtnPermutation", normalised
    bool showMaskIndex = true;     // "showMaskIndex"
};

// The layer window: the active document's layer stack as a list of rows, the active layer's
// blend mode, opacity (previewed live while the knob moves) and protections, and a tool bar of
// the layer commands in the user's button order. It never changes the paper itself: every edit
// is a document command sent after the can-edit-now test, and a refused edit beeps.
class LayerWnd : public DockUICtrlWnd {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 2;
    static constexpr std::int32_t kFirstModeId = 1000;
    static constexpr std::int32_t kToolBarId = 920;
    // Parts.
    static constexpr int kBlendPart = 1;
    static constexpr int kOpacityPart = 3;
    static constexpr int kColorProtectPart = 5;
    static constexpr int kAlphaProtectPart = 6;
    static constexpr int kListPart = 7;
    static constexpr int kToolBarPart = 8;
    // Opacity previews are at most this often while the knob moves.
    static constexpr std::int64_t kPreviewIntervalMs = 200;

    using Settings = ListWndSettings;

    explicit LayerWnd(Settings settings = {}, QWidget *parent = nullptr);
    ~LayerWnd() override;

    // The part table at the design size 190 x 250, without the parameter blocks.
    static std::span<const UIPartDesc> partTable();
    // The tool bar's buttons in their default order.
    static std::span<const UIToolButton> defaultToolButtons();
    // Creates the window with its part table.
    bool createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);

    std::int32_t windowIndex() const override { return kIndex; }
    // The menu bar of the floating window and the docked tab's menu: the layer commands.
    QMenuBar *windowMenu() override;
    QMenu *tabMenu() override;
    void refresh(bool deferred) override;
    // The tool bar's buttons by the commands' rules.
    std::int32_t updateCmdUI(CommandTarget *target, bool disableIfNoHandler) override;
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;

    // --- what the parts and the document use ---------------------------------------------
    // The bound document's paper interface when it holds a paper; null otherwise.
    PaperIF *paper() const;
    // The can-edit-now test with the folder-allowed flag; the refusal code or 0.
    std::int32_t editRefusal() const;
    // The test, beeping on a refusal.
    bool canEdit();
    void beep();
    // The active layer's attributes; false without a paper or a readable layer.
    bool activeInfo(LayerInfo &info, std::int32_t request = 0) const;
    // Whether the active layer takes protections (a colour layer).
    bool activeProtectable() const;
    std::int32_t activeLayer() const;
    // The properties dialog of a layer; true when an attribute command was sent.
    bool showProperties(std::int32_t layer);
    // Makes a layer active (no command); false when it was refused.
    bool selectLayer(std::int32_t layer);
    // A layer picked while the current tool holds the document (refusal 49): the move tools
    // with key moves (sub-modes 7 and 9) commit what is pending and the rect tracker (10)
    // ends before the layer changes; the transform (11) takes the layer itself. False for
    // every other refusal or tool.
    bool selectLayerInTool(std::int32_t layer, std::int32_t refusal);
    // The attribute command after the test; the sender's result.
    bool applyLayerAttr(std::int32_t layer, const LayerInfo &info);
    // Alt+click on an eye: -1 failure, 0 not handled (the layer is hidden), else done.
    std::int32_t isolateVisibility(std::int32_t layer);
    // The modifier keys now (tests set their own).
    std::function<Qt::KeyboardModifiers()> modifiers;

    // --- the opacity preview ---------------------------------------------------------------
    // Milliseconds of a monotonic clock (tests set their own).
    std::function<std::int64_t()> clock;
    void opacityDragStarted();
    void opacityDragTo(std::int32_t percent);
    void opacityDragEnded(const std::int32_t *percent);
    bool setOpacity(std::int32_t percent);
    // The deferred preview: the pending position when the interval has passed.
    void deferredPreview();
    void previewOpacity(std::int32_t percent);
    bool opacityDragging() const { return dragAllowed_; }
    std::int32_t lastShownPercent() const { return lastShown_; }
    std::int32_t pendingPercent() const { return pending_; }
    const QTimer &previewTimer() const { return previewTimer_; }
    // The layer whose opacity is previewed (-1 none) and the byte shown for it.
    std::int32_t previewLayer = -1;
    std::uint8_t previewByte = 255;

    // --- parts -----------------------------------------------------------------------------
    QMenu *blendMenu() const { return blendMenu_; }
    LayerListHandler &listHandler() { return list_; }
    UIToolBarCtrl *toolBar() const;
    const std::vector<UIToolButton> &toolButtons() const { return buttons_; }
    const Settings &settings() const { return settings_; }

protected:
    bool filterClientMouse(const UIMouse &mouse) override;

private:
    Settings settings_;
    BlendPopupHandler blend_{*this};
    OpacitySliderHandler opacity_{*this};
    ProtectCheckHandler protect_{*this};
    LayerListHandler list_{*this};
    UIPartHandler toolBarHandler_;
    UIChoiceParams blendParams_;
    UISliderParams opacityParams_;
    UICheckParams protectParams_;
    UIListParams listParams_;
    UIToolBarParams toolBarParams_;
    UIPartParams labelParams_;
    std::vector<UIPartDesc> descs_;
    std::vector<UIToolButton> buttons_;
    QImage toolImages_;
    QMenu *blendMenu_ = nullptr;
    QMenuBar *menuBar_ = nullptr;
    QMenu *tabMenu_ = nullptr;
    QTimer previewTimer_;
    bool dragAllowed_ = false;
    std::int32_t lastShown_ = -1;
    std::int32_t pending_ = -1;
    bool previewed_ = false;
    std::int64_t previewTime_ = 0;
};

// The tool-bar entry (no separator) under a client point of a list window; -1 for none.
int toolBarButtonAt(const UICtrlWnd &wnd, const UIToolBarCtrl *bar, const Point &point);

// Shows entry index of a list window's tool bar pressed during a row drag (-1: none) and
// releases the entry held before; held follows.
void holdToolButton(UIToolBarCtrl *bar, int &held, int index);

// Ends a row drag dropped on the tool-bar entry held (if any): the entry's command runs after
// the drag has ended, as a click on it would, and the entry is released. Answers whether an
// entry was held.
bool dropOnHeldToolButton(UIToolBarCtrl *bar, int &held);

// A list window's mouse input while it takes no double clicks: the second press of a double
// click reaches the parts as a plain press. True when msg was such a press and was handled.
bool doubleClickAsPress(UICtrlWnd &wnd, bool doubleClicks, const UIMouse &mouse);

// Swaps tool-bar entries by the pairs of a permutation text "(a,b)(c,d)..." of 1-based entry
// numbers; pairs outside the entries are dropped. The text becomes the accepted pairs in the
// form "(a,b)", or empty.
void applyButtonPermutation(std::vector<UIToolButton> &buttons, std::string &text);

// The parameters of a list window's tool bar of 16 x 16 buttons.
void setListToolBar(UIToolBarParams &params, std::int32_t controlId,
                    std::vector<UIToolButton> &buttons, const QImage &images,
                    UIPartHandler &handler);

// The tool bar's pictures: count 16 x 16 images side by side, drawn by the program.
QImage layerToolImages();
QImage maskToolImages();

} // namespace morvane
