/*
 * Builds the pressure window's two check boxes and three number rows and ties each of them to a
 * parameter of the brush being edited. fieldNumber and currentValue supply the values to show,
 * while entered or toggled values go through setField, the one place here that writes to the
 * brush. The part ids used in create, in the kFields table and in the hint texts have to agree,
 * since they are what links a control to its parameter. With no brush being edited, reads and
 * writes fail and nothing is stored.
 */
#include "gui/toolwnd/prsWnd.h"

#include "core/base/messageSink.h"
#include "core/brush/penMethodObj.h"

namespace morvane {

namespace {

// The typed number the field cannot hold: above its range, with more decimals than it has,
// or below its range with every decimal typed (no further digit could bring it inside).
bool beyondField(const NumFormat &f, const QString &text) {
    // Values are whole numbers in units of the last decimal, so the hardness range of 5 to 600
    // with two decimals means 0.05 to 6.00. There "7" is refused as 700 and "0.04" as 4 with both
    // decimals typed, while "0.0" is left alone because "0.05" can still follow.
    std::int32_t typed = 0;
    if (!f.parse(text.toStdString(), typed))
        return false;
    const qsizetype point = text.indexOf(u'.');
    const qsizetype digits = point < 0 ? 0 : text.size() - point - 1;
    return typed > f.max || digits > f.decimals ||
           (typed < f.min && f.decimals > 0 && digits == f.decimals);
}

// The hardness field refuses such a number by showing the value it keeps.
void refuseBeyondField(NumEdit &field) {
    // Trimming matters because beyondField counts every character after the point as a decimal.
    if (beyondField(field.format, field.text().trimmed()))
        field.showValue();
}

} // namespace

PrsWnd::PrsWnd(BrushEditLink *brush, PenTipLink *tip)
    : DockUICtrlWnd("筆圧"), brush_(brush), tip_(tip) {}

bool PrsWnd::create(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults) {
    numberParams_.handler = &numbers_;
    numberParams_.baseId = 2120;
    arrowParams_.handler = &arrows_;
    arrowParams_.initialOpacity = 255;
    checkParams_.handler = &checks_;
    // Starting from an empty list keeps a repeated call from adding the parts twice.
    descs_.clear();
    for (const auto &[id, box, text] :
         {std::tuple{0, Box{9, 28, 40, 14}, "濃度"}, std::tuple{1, Box{9, 10, 40, 14}, "半径"}}) {
        UIPartDesc d = labelPartDesc(id, box, text);
        d.kind = kUICheck;
        d.params = &checkParams_;
        descs_.push_back(d);
    }
    const auto row = [this](std::int32_t first, const char *text, Box label, Box number,
                            Box arrow) {
        // Each row takes three consecutive ids for label, number and arrow. The row starting at 2
        // thus has its number at 3, which is kMinDensity.
        appendFieldRow(descs_, first, text, label, number, arrow, &numberParams_, &arrowParams_);
    };
    row(2, "最小%", {53, 28, 30, 14}, {82, 28, 24, 16}, {106, 28, 12, 16});
    row(5, "最小%", {53, 10, 30, 14}, {82, 10, 24, 16}, {106, 10, 12, 16});
    row(8, "硬さ補正", {142, 10, 40, 14}, {181, 10, 27, 16}, {208, 10, 12, 16});
    // The size is fixed by kClientSize, whatever width and height the caller's defaults hold.
    DockWndDefault record = defaults;
    record.width = kClientSize.w;
    record.height = kClientSize.h;
    if (!UICtrlWnd::create(frame, owner, record, descs_.data(), static_cast<int>(descs_.size())))
        return false;
    parts.setBgColor(kButtonFaceColor);
    if (!fieldArrowImage().isValid()) {
        threadSink().warning("PrsWnd::create: failed to create buttons!");
        return false;
    }
    // The refusal is attached to the hardness field alone. With this as the context object, Qt
    // ends the connection together with the window.
    if (UINumEditPart *hardness = numberPart(*this, kHardness)) {
        NumEdit *field = hardness->field();
        connect(field, &NumEdit::editUpdate, this, [field] { refuseBeyondField(*field); });
    }
    return true;
}

namespace {

using P = PenMethodParams;
// The columns are part id, lowest value, highest value and, for the hardness, the number of
// decimals. setField and fieldNumber both search this table.
constexpr BrushParamField kFields[] = {
    paramField<&P::minDensity>(PrsWnd::kMinDensity, 0, 100),
    paramField<&P::minRadius>(PrsWnd::kMinRadius, 0, 100),
    paramField<&P::hardness>(PrsWnd::kHardness, 5, 600, 2),
};

} // namespace

// Table fields are tried first, then the two checks. An unknown part returns before reportEdit, so
// an edit is reported only after a value was stored.
bool PrsWnd::setField(std::int32_t part, std::int32_t v) {
    PenMethodObj *brush = brush_ ? brush_->editedBrush() : nullptr;
    if (!brush)
        return false;
    PenMethodParams &p = brush->params;
    if (const BrushParamField *field = findParamField(kFields, part))
        field->store(p, v);
    else if (part == kDensityCheck)
        p.pressureDensity = v != 0;
    else if (part == kRadiusCheck)
        p.pressureRadius = v != 0;
    else
        return false;
    // A minimum radius typed here is the brush's own from now on.
    if (part == kMinRadius)
        p.minRadiusSet = 1;
    brush_->reportEdit();
    // The minimum-pressure-radius preview shows the minimum radius.
    if ((part == kRadiusCheck || part == kMinRadius) && tip_ && tip_->previewMode() == 0)
        tip_->redrawPreview();
    return true;
}

bool PrsWnd::fieldNumber(std::int32_t part, FieldNumber &out) {
    const PenMethodObj *brush = brush_ ? brush_->editedBrush() : nullptr;
    const BrushParamField *field = findParamField(kFields, part);
    if (!brush || !field)
        return false;
    out = field->number(brush->params);
    return true;
}

// The result -1 stands for no state at all: no brush, no sender, or a part that is neither of the
// two checks.
std::int32_t PrsWnd::Checks::currentValue(std::int32_t) {
    const PenMethodObj *brush = wnd_.brush_ ? wnd_.brush_->editedBrush() : nullptr;
    if (!brush || !sender)
        return -1;
    const std::int32_t part = sender->desc().id;
    if (part == kDensityCheck)
        return brush->params.pressureDensity ? 1 : 0;
    if (part == kRadiusCheck)
        return brush->params.pressureRadius ? 1 : 0;
    return -1;
}

// A state of -1 counts as off, so toggling -1 or 0 gives 1 and toggling 1 gives 0.
std::int32_t PrsWnd::Checks::toggled(std::int32_t value) {
    const bool on = value <= 0;
    if (sender)
        wnd_.setField(sender->desc().id, on);
    return on ? 1 : 0;
}

bool PrsWnd::partHint(int partIndex, Point *, Qt::KeyboardModifiers, QString *text,
                      std::uint32_t *hintId) {
    if (!hintChanged(*this, *hintId))
        return false;
    // A part outside 0 to 10 leaves the text empty.
    const char *s = "";
    if (partIndex == 0)
        s = "筆圧 濃度 ： 筆圧の強さをブラシの濃度に対応させます";
    else if (partIndex == 1)
        s = "筆圧 半径 ： 筆圧の強さを半径の大きさに対応させます";
    else if (partIndex >= 2 && partIndex <= 4)
        s = "筆圧 最小濃度% ： 筆圧が一番弱いときの濃度を設定します";
    else if (partIndex >= 5 && partIndex <= 7)
        s = "筆圧 最小半径% ： 筆圧が一番弱いときの半径を 半径に対する% で設定します";
    else if (partIndex >= 8 && partIndex <= 10)
        s = "筆圧 硬さ補正 ： 筆圧に対する濃度変化を調整します ： 1.0 以上=硬い、1.0 以下=軟らい";
    *text = QString::fromUtf8(s);
    return true;
}

} // namespace morvane
