/*
 * Builds and serves the rows of label, number field and arrow that tool windows show for their
 * parameters. The values stay with a FieldOwner, which is asked for them by part id: FieldNumbers
 * reads numbers from it and reports entries back, while a press on an arrow opens a popup bar that
 * writes each change into the number field. A row's three parts have consecutive ids, and the
 * arrow finds its field by that order. The rest draws the arrow pictures, updates labels and turns
 * menu models into Qt menus.
 */
#include "gui/toolwnd/brushFieldRows.h"

#include "core/base/menuModel.h"
#include "gui/uiframe/popupBar.h"
#include "gui/uiframe/toolWndFrame.h"
#include "gui/uiframe/uiCtrlWnd.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace morvane {

// Returns the first match as a pointer into the caller's table, valid as long as that table, or
// null when no field has the part.
const BrushParamField *findParamField(std::span<const BrushParamField> table, std::int32_t part) {
    for (const BrushParamField &field : table)
        if (field.part == part)
            return &field;
    return nullptr;
}

namespace {

// The value bar of a field: each change is written into the field, which tells its owner.
class FieldBar : public PopupValueBar {
public:
    FieldBar(UINumEditPart &part, FieldOwner &owner, bool scaled, const FieldNumber &number)
        : PopupValueBar(valuePopupStyleSetting()), part_(part), owner_(owner), scaled_(scaled),
          number_(number) {}

    bool setValue(std::int32_t value) override {
        if (!PopupValueBar::setValue(value))
            return false;
        // The field's own range applies, not the bar's, because a scaled bar runs over different
        // numbers. The base class has already taken the new position, which fieldValue() reads.
        part_.setValue(std::clamp(fieldValue(), number_.min, number_.max));
        return true;
    }
    QString formatValue() const override {
        if (!scaled_)
            return PopupValueBar::formatValue();
        // Shows the field's value, not the bar's position: 1250 with 2 decimals is divided by 100
        // and gives "12.50".
        double scale = 1;
        for (std::int32_t d = 0; d < number_.decimals; ++d)
            scale *= 10;
        return QString::number(fieldValue() / scale, 'f', number_.decimals);
    }

private:
    // The field's value at the bar's position. A scale of the bar's own has no position for
    // most field values: the position the bar opened at stands for the value the field had.
    std::int32_t fieldValue() const {
        if (!scaled_)
            return currentValue();
        if (currentValue() == startValue)
            return number_.value;
        return owner_.barValue(part_.desc().id, currentValue());
    }

    // Part and owner are borrowed and must outlive the bar; openFieldBar keeps the bar on its
    // stack while it runs.
    UINumEditPart &part_;
    FieldOwner &owner_;
    bool scaled_;
    // A copy made at opening, so the limits and the starting value stay fixed while the bar is
    // open.
    FieldNumber number_;
};

} // namespace

// On false the four outputs are left untouched; this happens without a sender or when the owner
// does not know the part.
bool FieldNumbers::getNumber(std::int32_t *value, std::int32_t *min, std::int32_t *max,
                             std::int32_t *decimals) {
    FieldNumber n;
    if (!sender || !owner_.fieldNumber(sender->desc().id, n))
        return false;
    *value = n.value;
    *min = n.min;
    *max = n.max;
    *decimals = n.decimals;
    return true;
}

void FieldNumbers::valueChanged(std::int32_t value) {
    if (sender)
        owner_.fieldEntered(sender->desc().id, value);
}

namespace {

// An arrow button's picture: a light face in a grey frame with a black arrow, the polygon's
// corners given in the picture's pixels; false when the picture cannot be made.
bool drawArrowButton(Dib32 &arrow, Size size, const QPolygon &shape) {
    QImage image(size.w, size.h, QImage::Format_ARGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    {
        // The inner block ends the painter before the image's pixels are read below.
        QPainter p(&image);
        p.setPen(QColor(0xA0, 0xA0, 0xA0));
        // A one-pixel outline covers one pixel more than the given size, hence the minus 1: a
        // width of 12 fills columns 0 to 11.
        p.drawRect(0, 0, size.w - 1, size.h - 1);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(shape);
    }
    if (!arrow.create(size.w, size.h, true))
        return false;
    // Copied row by row, so the two buffers need not share a row length.
    for (int y = 0; y < size.h; ++y)
        std::copy_n(reinterpret_cast<const std::uint32_t *>(image.constScanLine(y)), size.w,
                    arrow.pixel32(0, y));
    return true;
}

} // namespace

// Drawn on the first call and then shared. If the picture could not be made it stays invalid, and
// the next call tries again.
const Dib32 &fieldArrowImage() {
    static Dib32 arrow;
    if (!arrow.isValid())
        drawArrowButton(arrow, Size{12, 16}, QPolygon({QPoint(3, 6), QPoint(9, 6), QPoint(6, 9)}));
    return arrow;
}

// Centres a triangle pointing right. For 11 by 16 the middle is (5, 8) and the corners are (4, 5),
// (7, 8) and (4, 11).
bool makeRightArrowImage(Dib32 &arrow, Size size) {
    const int x = size.w / 2;
    const int y = size.h / 2;
    return drawArrowButton(
        arrow, size, QPolygon({QPoint(x - 1, y - 3), QPoint(x + 2, y), QPoint(x - 1, y + 3)}));
}

const Dib32 &menuArrowImage() {
    static Dib32 arrow;
    if (!arrow.isValid())
        makeRightArrowImage(arrow, Size{11, 16});
    return arrow;
}

// The picture belongs to fieldArrowImage(), so the caller must not free it; null means there is
// none to draw.
const Dib32 *FieldArrows::getImageAt(std::int32_t, Point *offset) {
    *offset = {0, 0};
    const Dib32 &arrow = fieldArrowImage();
    return arrow.isValid() ? &arrow : nullptr;
}

void FieldArrows::mouseDown(const UIMouse &mouse) {
    if (!sender || mouse.held(Qt::RightButton))
        return;
    // The number field's id is one below the arrow's, as appendFieldRow lays them out: in a row
    // starting at 20, arrow 22 opens field 21.
    openFieldBar(window_, sender->desc().id - 1, owner_);
}

// Null when the part is of another kind, so the result needs a test before use.
UINumEditPart *numberPart(UICtrlWnd &window, std::int32_t part) {
    return dynamic_cast<UINumEditPart *>(window.parts.part(part));
}

// Runs the value bar for one field and returns true once it closes, whether or not a value
// changed. False means it did not open: no such number field, a disabled one, or no number from
// the owner.
bool openFieldBar(UICtrlWnd &window, std::int32_t part, FieldOwner &owner) {
    UINumEditPart *field = numberPart(window, part);
    FieldNumber number;
    if (!field || field->isDisabled() || !owner.fieldNumber(part, number))
        return false;
    FieldNumber scale;
    // An owner may give the bar a scale of its own; the bar then shows that scale while the field
    // keeps its own number.
    const bool scaled = owner.barScale(part, number, scale);
    FieldBar bar(*field, owner, scaled, number);
    const FieldNumber &shown = scaled ? scale : number;
    bar.format.set(shown.value, shown.min, shown.max, shown.decimals);
    // Taken from the format after set(), because fieldValue() compares the bar's position with it
    // to recognise the untouched start.
    bar.startValue = bar.format.value;
    bar.barLength = owner.barLength(part);
    Point at;
    Box area;
    bar.placeAtPart(window.clientArea(), *field, &at, &area);
    bar.setupAt(at, area);
    bar.run();
    return true;
}

UIPartDesc labelPartDesc(std::int32_t id, const Box &box, const char *text) {
    UIPartDesc d;
    d.id = id;
    d.kind = kUILabel;
    d.x = box.x;
    d.y = box.y;
    d.width = box.w;
    d.height = box.h;
    d.style = uitext::kLeftLine;
    d.text = text;
    return d;
}

// Starts from the label's description for id and box, then clears the label's line style. The
// params are kept as a bare pointer, so they must live as long as the description is used.
UIPartDesc numberPartDesc(std::int32_t id, const Box &box, UINumEditParams *params) {
    UIPartDesc d = labelPartDesc(id, box, nullptr);
    d.kind = kUINumEdit;
    d.style = 0;
    d.params = params;
    return d;
}

UIPartDesc arrowPartDesc(std::int32_t id, const Box &box, UIImageParams *params) {
    UIPartDesc d = labelPartDesc(id, box, nullptr);
    d.kind = kUIImage;
    d.style = 0;
    d.params = params;
    return d;
}

// Unlike the number and arrow parts, a check box keeps the label's text and left-line style.
UIPartDesc checkPartDesc(std::int32_t id, const Box &box, const char *text, UICheckParams *params) {
    UIPartDesc d = labelPartDesc(id, box, text);
    d.kind = kUICheck;
    d.params = params;
    return d;
}

// The id order label, number, arrow is a contract with FieldArrows::mouseDown; the caller must
// keep first to first + 2 free.
void appendFieldRow(std::vector<UIPartDesc> &descs, std::int32_t first, const char *text,
                    const Box &label, const Box &number, const Box &arrow, UINumEditParams *numbers,
                    UIImageParams *arrows) {
    descs.push_back(labelPartDesc(first, label, text));
    descs.push_back(numberPartDesc(first + 1, number, numbers));
    descs.push_back(arrowPartDesc(first + 2, arrow, arrows));
}

// A window without a frame counts as changed.
bool hintChanged(const UICtrlWnd &window, std::uint32_t hintId) {
    return !window.frame() || static_cast<int>(hintId) != window.frame()->hintPaneId();
}

void setLabelText(UICtrlWnd &window, std::int32_t part, const std::string &text) {
    if (auto *label = dynamic_cast<UILabelPart *>(window.parts.part(part))) {
        // Unchanged text returns early and saves a repaint. A part that is not a label is ignored.
        if (label->text() == text)
            return;
        label->setText(text);
        window.parts.invalidatePart(part);
    }
}

// Rebuilds the menu from the model. clear() deletes the actions the menu owns, so QAction pointers
// from an earlier fill must not be kept. The item id goes into the action's data, where
// checkMenuItem looks for it.
void fillQMenu(QMenu &menu, const MenuModel &model) {
    menu.clear();
    for (const MenuItem &item : model.items()) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(QString::fromStdString(item.text));
        action->setData(item.id);
        action->setCheckable(true);
        action->setChecked(item.checked);
    }
}

// Checks the items carrying this id and unchecks the rest, like a radio group. An id found nowhere
// leaves all of them unchecked.
void checkMenuItem(QMenu &menu, std::int32_t id) {
    for (QAction *action : menu.actions())
        if (!action->isSeparator()) {
            action->setCheckable(true);
            action->setChecked(action->data().toInt() == id);
        }
}

} // namespace morvane
