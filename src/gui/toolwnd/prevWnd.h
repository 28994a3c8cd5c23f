#pragma once

#include "gui/uiframe/dockUICtrlWnd.h"

#include "gui/uiframe/uiButtonPart.h"
#include "gui/uiframe/uiCanvasPart.h"
#include "gui/uiframe/uiChoicePart.h"
#include "gui/uiframe/uiCtrlWnd.h"
#include "gui/uiframe/uiSliderPart.h"

#include <cstdint>
#include <span>
#include <vector>

class QMenu;

namespace morvane {

class CZarelView;
class PrevWnd;

// The navigator's preview: the whole paper with the active view's area framed in red; a left
// drag scrolls the view, a right drag turns it, a middle drag zooms it; double clicks centre
// (left) and end the rotation (right).
class NavigatorHandler : public UICanvasHandler {
public:
    explicit NavigatorHandler(PrevWnd &wnd) : wnd_(wnd) {}
    void leftDown(const Point &point, bool *capture) override { press(0, point, capture); }
    void rightDown(const Point &point, bool *capture) override { press(1, point, capture); }
    void middleDown(const Point &point, bool *capture) override { press(2, point, capture); }
    void leftDoubleClick(const Point &point) override;
    void rightDoubleClick(const Point &point) override;
    void drag(const Point &point) override;
    void buttonUp(const Point &point) override;
    void dragCancelled() override;
    void paint(DibDC32 &image) override;

    // The paper's rectangle in the preview part; empty without a paper.
    Box paperPlace() const;
    // The paper's reduced preview, the size of the preview part (the document rebuilds it
    // when the part's size changed), with the paper's rectangle in it; null without a paper.
    Dib32 *fittedPreview(Box &place) const;
    std::int32_t mode() const { return mode_; }

private:
    void press(std::int32_t mode, const Point &point, bool *capture);
    void endDrag();

    PrevWnd &wnd_;
    std::int32_t mode_ = -1; // 0 move, 1 rotate, 2 zoom
    Point pressAt_;
    Point last_;
    Point anchor_;
    Point scrollAt_;
    Point centre_;
    double pressDistance_ = 0.0;
    double scale_ = 1.0;
    double angle_ = 0.0;
    double pixelsPerPreview_ = 1.0;
    std::int32_t sin_ = 0;
    std::int32_t cos_ = 0x10000;
    bool rotated_ = false;
};

// The zoom (part 1) and rotation (part 2) pop-ups.
class ViewChoiceHandler : public UIChoiceHandler {
public:
    ViewChoiceHandler(PrevWnd &wnd, bool zoom) : wnd_(wnd), zoom_(zoom) {}
    QMenu *getMenu() override;
    bool select(std::int32_t index) override;
    QString itemText(std::int32_t index) override;

private:
    PrevWnd &wnd_;
    bool zoom_;
};

// The zoom (part 3) and rotation (part 4) sliders.
class ViewSliderHandler : public UISliderHandler {
public:
    ViewSliderHandler(PrevWnd &wnd, bool zoom) : wnd_(wnd), zoom_(zoom) {}
    bool getRange(UISliderThumb *thumb) override;
    void dragStarted(std::int32_t value) override;
    void dragEnded(const std::int32_t *value) override;
    bool getValue(std::int32_t *value) override;
    bool setValue(std::int32_t value) override;
    bool stepValue(std::int32_t value) override;

private:
    bool apply(std::int32_t value, bool anchored);

    PrevWnd &wnd_;
    bool zoom_;
    bool dragging_ = false;
    std::int32_t last_ = -1;
    Point centre_;
};

// The step, reset, flip and antialias buttons (parts 5 to 12).
class ViewButtonHandler : public UIButtonHandler {
public:
    explicit ViewButtonHandler(PrevWnd &wnd) : wnd_(wnd) {}
    void clicked(const UIMouse &mouse) override;

private:
    PrevWnd &wnd_;
};

// The preview window (navigator): a reduced image of the active document's paper with the
// active view's visible area, from which the view is scrolled, zoomed, turned, flipped and
// smoothed. It keeps no document state: every action goes to the active view.
class PrevWnd : public DockUICtrlWnd {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 1;
    static constexpr std::int32_t kZoomMenuBase = 1080;
    static constexpr std::int32_t kRotationMenuBase = 32776;
    static constexpr int kPreviewPart = 0;
    static constexpr int kZoomSliderPart = 3;
    static constexpr int kRotationSliderPart = 4;
    static constexpr int kFlipPart = 11;
    static constexpr int kSmoothPart = 12;

    struct Settings {
        bool rotationCentred = true; // "prevRotCenter0"
    };

    explicit PrevWnd(QWidget *parent = nullptr);
    PrevWnd(Settings settings, QWidget *parent = nullptr);
    ~PrevWnd() override;

    static std::span<const UIPartDesc> partTable();
    bool createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);

    std::int32_t windowIndex() const override { return kIndex; }
    void refresh(bool deferred) override;
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;

    // The active view of the bound document; null without one.
    CZarelView *view() const;
    // "F" while the view is flipped, "f" otherwise; "A" while it smooths, "a" otherwise.
    bool updateFlipButton();
    bool updateSmoothButton();
    // The view is flipped and rotations follow the mirror.
    bool flippedMirror() const;
    // The paper point at the centre of the view, clamped into the paper.
    Point viewCentre() const;
    // The buttons' actions by part index (5 to 12).
    void pressButton(int part);
    const Settings &settings() const { return settings_; }
    // How a zoom drag measures distance, as the options set it now: 0 from the preview's
    // centre, 1 vertically, 2 horizontally.
    static std::int32_t dragZoomKind();
    QMenu *zoomMenu() const { return zoomMenu_; }
    QMenu *rotationMenu() const { return rotationMenu_; }
    const std::string &buttonText(int part) const;
    // Redraws the preview part at once from the paper's reduced preview (the idle pass calls it
    // after each slice that rebuilt the preview).
    void blitPreview();

private:
    Settings settings_;
    NavigatorHandler navigator_{*this};
    ViewChoiceHandler zoomChoice_{*this, true};
    ViewChoiceHandler rotationChoice_{*this, false};
    ViewSliderHandler zoomSlider_{*this, true};
    ViewSliderHandler rotationSlider_{*this, false};
    ViewButtonHandler buttons_{*this};
    UICanvasParams previewParams_;
    UIChoiceParams zoomChoiceParams_;
    UIChoiceParams rotationChoiceParams_;
    UISliderParams zoomSliderParams_;
    UISliderParams rotationSliderParams_;
    UIButtonParams buttonParams_;
    std::vector<UIPartDesc> descs_;
    QMenu *zoomMenu_ = nullptr;
    QMenu *rotationMenu_ = nullptr;
};

} // namespace morvane
