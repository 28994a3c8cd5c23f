/*
 * Builds a small dock panel of check boxes and number fields and ties them to the parameters of
 * the brush that brush_->editedBrush() returns. Values are not copied into the window:
 * fieldNumber() and Checks::currentValue() read them straight from the brush. Input from both
 * kinds of control meets in setField(), which writes the brush and then calls reportEdit().
 * brushChanged() lays the panel out again, colour row first, because the place of the roughness
 * check depends on it. A null link or a null brush is a normal state throughout.
 */
#include "gui/toolwnd/jitterWnd.h"

#include "core/base/messageSink.h"
#include "core/brush/penMethodObj.h"

namespace morvane {

JitterWnd::JitterWnd(BrushEditLink *brush) : DockUICtrlWnd("ジッター"), brush_(brush) {}

bool JitterWnd::create(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults) {
    numberParams_.handler = &numbers_;
    numberParams_.baseId = 2100;
    arrowParams_.handler = &arrows_;
    arrowParams_.initialOpacity = 255;
    checkParams_.handler = &checks_;
    descs_.clear();
    const auto check = [this](std::int32_t id, Box box, const char *text) {
        descs_.push_back(checkPartDesc(id, box, text, &checkParams_));
    };
    // One call takes three consecutive part ids, which is why the rows start at 1, 4, 7 and 11,
    // 14, 17 around the check at 10. The number part is first + 1: 1 gives kPosition = 2. Changing
    // the order of these calls breaks the ids of the Part enum.
    const auto field = [this](std::int32_t first, const char *text, std::int32_t labelX,
                              std::int32_t labelW, std::int32_t x, std::int32_t y) {
        appendFieldRow(descs_, first, text, {labelX, y, labelW, 14}, {x, y, 25, 16},
                       {x + 25, y, 12, 16}, &numberParams_, &arrowParams_);
    };
    check(kPenCheck, {6, 10, 24, 14}, "筆");
    field(1, "位置%", 33, 50, 61, 10);
    field(4, "半径", 102, 50, 124, 10);
    field(7, "角度", 165, 50, 187, 10);
    check(kColorCheck, {6, 28, 25, 14}, "色");
    field(11, "色相", 38, 20, 61, 28);
    field(14, "彩度", 102, 20, 124, 28);
    field(17, "明度", 165, 20, 187, 28);
    check(kRoughnessCheck, {6, 47, 40, 14}, "荒さ");
    // The caller's defaults stay as they are except for the size, which is fixed because the part
    // boxes are laid out for 230 x 71.
    DockWndDefault record = defaults;
    record.width = kClientSize.w;
    record.height = kClientSize.h;
    if (!UICtrlWnd::create(frame, owner, record, descs_.data(), static_cast<int>(descs_.size())))
        return false;
    parts.setBgColor(kButtonFaceColor);
    if (!fieldArrowImage().isValid()) {
        threadSink().warning("JitterWnd::create: failed to create buttons!");
        return false;
    }
    return true;
}

void JitterWnd::brushChanged(const PenMethodObj &, bool) {
    colorRowShown_ = updateColorRow();
    placeRoughnessCheck();
    refresh(false);
}

// Without a brush, or with a mode that has no row, the colour row counts as not offered. The loop
// runs over parts 10 to 19, the colour check and the nine parts of its three fields.
bool JitterWnd::updateColorRow() {
    const PenMethodObj *brush = brush_ ? brush_->editedBrush() : nullptr;
    const PenMethodMode *mode = brush ? brushModeRow(brush->modeIndex()) : nullptr;
    const bool offered = mode && (mode->flags & kColourJitterAllowed);
    for (std::int32_t part = kColorCheck; part < kRoughnessCheck; ++part)
        if (UIPart *p = parts.part(part)) {
            p->setShown(offered);
            parts.invalidatePart(part);
        }
    colorRowShown_ = offered;
    return offered;
}

void JitterWnd::placeRoughnessCheck() {
    UIPart *check = parts.part(kRoughnessCheck);
    if (!check)
        return;
    const Box wanted{6, colorRowShown_ ? 47 : 28, 40, 14};
    // The old place is invalidated while the check still has its old box and is hidden, so the
    // area it leaves gets repainted too. When the colour row goes, for instance, the check moves
    // from y 47 to y 28.
    if (!(check->rect() == wanted)) {
        const Box old = check->rect();
        check->setShown(false);
        check->setRect(old);
        parts.invalidatePart(kRoughnessCheck);
        check->setRect(wanted);
        check->setShown(true);
    }
    const PenMethodObj *brush = brush_ ? brush_->editedBrush() : nullptr;
    check->setEnabled(brush && brush->params.roughness != 0);
    parts.invalidatePart(kRoughnessCheck);
}

namespace {

using P = PenMethodParams;
// Links each number part to its brush member. The three checks are absent, so fieldNumber()
// refuses them and setField() handles them by id.
constexpr BrushParamField kFields[] = {
    paramField<&P::positionJitter>(JitterWnd::kPosition, 0, 500),
    paramField<&P::radiusJitter>(JitterWnd::kRadius, 0, 100),
    paramField<&P::angleJitter>(JitterWnd::kAngle, 0, 100),
    paramField<&P::hueJitter>(JitterWnd::kHue, 0, 200),
    paramField<&P::saturationJitter>(JitterWnd::kSaturation, 0, 200),
    paramField<&P::lightnessJitter>(JitterWnd::kValue, 0, 200),
};

} // namespace

// The first two checks are stored inverted, as "off" flags: ticking kPenCheck (v = 1) writes
// tipJitterOff = 0. The roughness check is stored directly. An unknown part returns before
// reportEdit(), so no edit is reported for it.
bool JitterWnd::setField(std::int32_t part, std::int32_t v) {
    PenMethodObj *brush = brush_ ? brush_->editedBrush() : nullptr;
    if (!brush)
        return false;
    PenMethodParams &p = brush->params;
    if (const BrushParamField *field = findParamField(kFields, part))
        field->store(p, v);
    else if (part == kPenCheck)
        p.tipJitterOff = v ? 0 : 1;
    else if (part == kColorCheck)
        p.colourJitterOff = v ? 0 : 1;
    else if (part == kRoughnessCheck)
        p.roughnessJitter = v ? 1 : 0;
    else
        return false;
    brush_->reportEdit();
    return true;
}

bool JitterWnd::fieldNumber(std::int32_t part, FieldNumber &out) {
    const PenMethodObj *brush = brush_ ? brush_->editedBrush() : nullptr;
    const BrushParamField *field = findParamField(kFields, part);
    if (!brush || !field)
        return false;
    out = field->number(brush->params);
    return true;
}

std::int32_t JitterWnd::Checks::currentValue(std::int32_t) {
    const PenMethodObj *brush = wnd_.brush_ ? wnd_.brush_->editedBrush() : nullptr;
    if (!brush || !sender)
        return 0;
    // The inversion here must match the one in setField(). The default case stands for the
    // roughness check.
    switch (sender->desc().id) {
    case kPenCheck:
        return brush->params.tipJitterOff == 0 ? 1 : 0;
    case kColorCheck:
        return brush->params.colourJitterOff == 0 ? 1 : 0;
    default:
        return brush->params.roughnessJitter != 0 ? 1 : 0;
    }
}

std::int32_t JitterWnd::Checks::toggled(std::int32_t value) {
    const std::int32_t on = value <= 0 ? 1 : 0;
    if (sender)
        wnd_.setField(sender->desc().id, on);
    return on;
}

bool JitterWnd::partHint(int partIndex, Point *, Qt::KeyboardModifiers, QString *text,
                         std::uint32_t *hintId) {
    if (!hintChanged(*this, *hintId))
        return false;
    static const char *const kRows[] = {
        "ジッター 位置% ： ブラシ描画するときに点を置く位置を 指定範囲内でランダムにずらします",
        "ジッター 半径 ： ブラシ描画するときの半径を 指定範囲内でランダムに変更します",
        "ジッター 角度 ： ブラシ描画するときにペン先の回転角を 指定範囲内でランダムに変更します "
        "(ペン先が真円のときは無意味)",
        "ジッター 色相 ： ブラシ色の色相を 指定範囲内でランダムに変更します",
        "ジッター 彩度 ： ブラシ色の彩度を 指定範囲内でランダムに変更します",
        "ジッター 明度 ： ブラシ色の明度を 指定範囲内でランダムに変更します",
    };
    std::string s;
    if (partIndex == kPenCheck) {
        s = "ジッター 筆 ： 有効にすると右にある 筆に関する各項目 が有効になります";
    } else if (partIndex == kColorCheck) {
        s = "ジッター 色 ： 有効にすると右にある 色に関する各項目 が有効になります";
    } else if (partIndex >= 1 && partIndex <= 19) {
        // The three parts of a field share one hint. Part 5 gives (5 - 1) / 3 = 1, the radius;
        // part 15 gives 3 + (15 - 11) / 3 = 4, the saturation. Part 10 was taken by the branch
        // above and never gets here.
        s = kRows[partIndex < kColorCheck ? (partIndex - 1) / 3 : 3 + (partIndex - 11) / 3];
    } else if (partIndex == kRoughnessCheck) {
        const PenMethodObj *brush = brush_ ? brush_->editedBrush() : nullptr;
        s = "ジッター 荒さ ： ";
        if (brush && brush->params.roughness != 0)
            s += "ブラシ「荒さ」によってかすれる部分の濃さを ランダムに変更します"
                 " ： 変更範囲はブラシ「荒さ%」の濃さまで";
        else
            s += "ブラシ「荒さ」が 0 以外で有効 ： "
                 "ブラシ「荒さ」によってかすれる部分の濃さを ランダムに変更します";
    }
    *text = QString::fromStdString(s);
    return true;
}

} // namespace morvane
