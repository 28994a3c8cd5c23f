#pragma once

#include "gui/uiframe/popupUICtrlWnd.h"
#include "gui/uiframe/uiSliderPart.h"

#include <QPoint>

#include <optional>

namespace morvane {

class UIPart;

// The number a value bar edits: an int32 in units of 1/10^decimals inside [min, max].
struct BarNumber {
    std::int32_t value = 0;
    std::int32_t min = 0;
    std::int32_t max = 100;
    std::int32_t decimals = 0;
    // Value clamped to the range.
    void set(std::int32_t v, std::int32_t lo, std::int32_t hi, std::int32_t dec);
};

// A value bar: a slider and the value's text that edit one number of the owner while the user
// drags. Horizontal bars open below (or over) the owner's field; the bar moves its text to the
// left when its right edge would leave the monitor.
class PopupBar : public PopupUICtrlWnd {
    Q_OBJECT
public:
    static constexpr Size kHorizontalSize{144, 20};
    static constexpr Size kVerticalSize{20, 115};

    PopupBar();

    // The screen position of the bar under a part of owner (its client area) and the owner's
    // area: the part widened by 70 pixels on each side.
    virtual void placeAtPart(QWidget *owner, const UIPart &part, Point *position, Box *ownerArea);
    // The bar's position (screen), size and owner area (screen, made relative to the bar).
    virtual void setupAt(Point position, const Box &ownerArea);
    virtual void fillSliderParams(UISliderParams &params);
    virtual void computeSize();
    virtual QString formatValue() const;
    // A new value: false when it is the current one; else stored (clamped) and shown.
    virtual bool setValue(std::int32_t value);
    virtual std::int32_t currentValue() const { return format.value; }

    bool buildPopupParts() override;
    bool hasChanged() override;

    std::int32_t barLength = 100;
    std::int32_t startValue = 0;
    BarNumber format;
    Size barSize;
    bool mirrorAllowed = true;
    bool mirrored = false;
    bool clickedOwner = false;
    Point clickPoint;
    bool vertical = false;

protected:
    // A left press that no part took inside the owner's area ends the bar and is kept for the
    // owner (clickedOwner, clickPoint).
    void clientMouse(const UIMouse &mouse) override;
    // Writes the value's text into the text part and repaints it.
    void showValueText();
    // The value a slider position gives: the position itself, except that the position under
    // the pointer where an at-cursor bar opened gives back the value it opened with.
    std::int32_t valueOfPosition(std::int32_t position) const;

    // The slider's handler: while dragging it holds the dragged value.
    class Slider : public UISliderHandler {
    public:
        explicit Slider(PopupBar &bar) : bar_(bar) {}
        bool getRange(UISliderThumb *thumb) override;
        void dragStarted(std::int32_t) override;
        void dragEnded(const std::int32_t *value) override;
        bool getValue(std::int32_t *value) override;
        bool setValue(std::int32_t value) override;
        bool stepValue(std::int32_t value) override;

    private:
        PopupBar &bar_;
        std::optional<std::int32_t> dragged_;
        bool dragging_ = false;
    };

    Slider slider_{*this};
    std::optional<std::int32_t> openPosition_;
    UISliderParams sliderParams_;
    UIPartParams textParams_;
};

// The application's value pop-up style setting, which each value bar of a field copies as it is
// made, so that a change of the setting shows at the next bar. The application points it at its
// setting at start-up (null: none); without one bars open over the field (style 1).
void setValuePopupStyleSetting(const std::int32_t *setting);
std::int32_t valuePopupStyleSetting();

// The value bar of the tool windows' numeric fields, by the value pop-up style: 0 below the
// field, 1 over the field at the cursor, 2 a vertical slider at the cursor. At the cursor the
// bar opens with the value's position under the mouse and the drag goes on without a click;
// a bar that would leave the monitor moves back, and the mouse moves with it.
class PopupValueBar : public PopupBar {
    Q_OBJECT
public:
    explicit PopupValueBar(std::int32_t style);

    void placeAtPart(QWidget *owner, const UIPart &part, Point *position, Box *ownerArea) override;
    bool buildPopupParts() override;
    // Moves the bar into its monitor (style other than 0), the mouse with it; true when moved.
    bool clampToItsMonitor();
    // The window position that puts the current value under cursorAtOpen.
    bool placeValueUnderCursor();

    // The clamp of the pop-up base (style 0), with the mouse and cursorAtOpen moved as far.
    bool fitToMonitor() override;

    std::int32_t style = 0;
    bool atCursor = false;
    bool sliderFlag = false;
    Point cursorAtOpen;

protected:
    void afterOpen() override;
    // Mouse input that still carries the pointer's place before the bar moved it is taken where
    // the pointer went.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Moves the mouse and cursorAtOpen by shift, as the window moved.
    void movePointerBy(QPoint shift);
    // Where the pointer was before the bar moved it, and how far it moved: the window system
    // may hold input made before the move (a click's release), which carries the old place.
    std::optional<QPoint> pointerBefore_;
    QPoint pointerShift_;
};

} // namespace morvane
