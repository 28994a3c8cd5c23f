/*
 * Shows and edits the tone that is combined with the pen tip, in a small window of three parts: a
 * canvas button, a choice and a check box. Each part has a small handler object that forwards
 * presses to the window, which passes the change to the tone control, the pen tip and the edited
 * brush, whichever of them are set. The tone control holds the current state; the window's own
 * copies serve to tell whether a later change is new. The brush-tone list is reached through
 * optional callbacks, which are tested before each call.
 */
#include "gui/toolwnd/penToneWnd.h"

#include "core/brush/penMethodObj.h"
#include "gui/toolwnd/brushFieldRows.h"
#include "gui/toolwnd/toolBoxWnd.h"

#include <QPainter>

namespace morvane {

PenToneWnd::PenToneWnd(PenTipLink *tip, BrushEditLink *brush, PenToneControl *tone)
    : DockUICtrlWnd("マチエール"), tip_(tip), brush_(brush), tone_(tone) {
    // An entry's data is kMenuBase plus its mode, so 1181 stands for mode 1 and 1182 for mode 2.
    // getMenu() finds the entry to tick by the same sum, so the two have to change together.
    combineMenu_.addAction(QStringLiteral("外周"))->setData(kMenuBase + 1);
    combineMenu_.addAction(QStringLiteral("全体"))->setData(kMenuBase + 2);
}

// The descriptors point at the parameter and handler members of this object, so those must live as
// long as the parts. descs_ is cleared first, so a repeated call does not append the parts twice.
// The caller's default size is replaced by kClientSize.
bool PenToneWnd::create(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults) {
    buttonParams_.handler = &button_;
    buttonParams_.background = 0xFFFFFF;
    combineParams_.handler = &combine_;
    combineParams_.commandBase = kMenuBase;
    checkParams_.handler = &ownTone_;
    descs_.clear();
    UIPartDesc button = labelPartDesc(kToneButton, {10, 10, 38, 32}, nullptr);
    button.kind = kUICanvas;
    button.params = &buttonParams_;
    descs_.push_back(button);
    UIPartDesc combine = labelPartDesc(kCombine, {56, 10, 60, 16}, nullptr);
    combine.kind = kUIChoice;
    combine.style = uitext::kCentredLine;
    combine.params = &combineParams_;
    descs_.push_back(combine);
    descs_.push_back(checkPartDesc(kOwnTone, {57, 30, 60, 14}, "個別保存", &checkParams_));
    DockWndDefault record = defaults;
    record.width = kClientSize.w;
    record.height = kClientSize.h;
    if (!UICtrlWnd::create(frame, owner, record, descs_.data(), static_cast<int>(descs_.size())))
        return false;
    parts.setBgColor(kButtonFaceColor);
    return true;
}

// Both the flag and a stored texture are needed: storeBrushTone() switches off by clearing the
// flag alone. A true result stops setCombineMode() and setToneOn() from changing the remembered
// state.
bool PenToneWnd::brushHasOwnTone() {
    const PenMethodObj *brush = brush_ ? brush_->editedBrush() : nullptr;
    return brush && brush->textureOn && brush->texture;
}

bool PenToneWnd::setCombineMode(std::int32_t mode, bool redraw) {
    bool changed = false;
    if (!brushHasOwnTone()) {
        changed = combineShown_ != mode;
        combineShown_ = mode;
    }
    // The redraw does not depend on a change, because itemText() reads the mode from the tone
    // control and not from combineShown_.
    if (redraw && parts.part(kCombine)) {
        parts.part(kCombine)->update();
        parts.invalidatePart(kCombine);
    }
    return changed;
}

bool PenToneWnd::setToneOn(bool on, bool redraw) {
    bool changed = false;
    if (!brushHasOwnTone()) {
        changed = toneOnShown_ != on;
        toneOnShown_ = on;
    }
    if (redraw)
        parts.invalidatePart(kToneButton);
    return changed;
}

bool PenToneWnd::chooseCombineMode(std::int32_t mode) {
    if (!PenMethodObj::isCombineMode(mode))
        return false;
    // The tip comes before the tone control: PenWnd::setToneCombine() compares the new mode with
    // the control's current one and does nothing when they match, so the reverse order would leave
    // the stamp combined the old way.
    if (tip_)
        tip_->setToneCombine(mode);
    if (tone_)
        tone_->setCombineMode(mode);
    setCombineMode(mode, true);
    // A brush with its own tone also carries its own mode, so the choice is written into the brush
    // and reported as an edit of it.
    if (brushHasOwnTone()) {
        brush_->editedBrush()->textureMode = mode;
        brush_->reportEdit();
    } else {
        setCombineMode(mode, false);
    }
    return true;
}

// Writes the choice into the edited brush and reports the edit; without a brush it does nothing.
// Redrawing and matching the tone list are left to setBrushTone().
void PenToneWnd::storeBrushTone(bool on, std::int32_t mode) {
    PenMethodObj *brush = brush_ ? brush_->editedBrush() : nullptr;
    if (!brush)
        return;
    if (on) {
        // The brush's own mode wins if it is valid, then the tone control's; the argument counts
        // only when neither is there. setBrushTone() can therefore pass -1.
        const std::int32_t keep = PenMethodObj::isCombineMode(brush->textureMode)
                                      ? brush->textureMode
                                  : tone_ ? tone_->combineMode()
                                          : mode;
        const PatternParams *tone = toneList.selectedTone ? toneList.selectedTone() : nullptr;
        brush->setTexture(true, tone, keep);
    } else {
        // Clearing the flag leaves textureMode as it was, so switching the tone on again finds the
        // brush's earlier mode.
        brush->textureOn = 0;
        if (toneList.selectShared)
            toneList.selectShared();
    }
    brush_->reportEdit();
}

void PenToneWnd::setBrushTone(bool on) {
    if (!brush_ || !brush_->editedBrush())
        return;
    storeBrushTone(on, -1);
    // The tone is switched on in both directions: giving up the brush's own tone goes back to the
    // shared one, not to painting without a tone.
    if (tone_)
        tone_->setToneOn(true);
    if (tip_)
        tip_->refreshPreview();
    refresh(false);
    // Only a list that exists as a standing window is matched here; a pop-up list is matched in
    // showToneList() each time it opens.
    if (toneList.exists && toneList.exists() && !(toneList.popup && toneList.popup()) &&
        toneList.syncPenTone) {
        toneList.syncPenTone();
        if (toneList.rebind)
            toneList.rebind();
    }
}

void PenToneWnd::showToneList(const Box &button) {
    if (!(toneList.exists && toneList.exists()))
        return;
    // Matching comes first because its result decides which list showBeside() opens: true for the
    // brush's own tone, false for the shared ones, also when the callback is unset.
    const bool own = toneList.syncPenTone && toneList.syncPenTone();
    if (toneList.showBeside)
        toneList.showBeside(button, own);
    if (tip_)
        tip_->refreshPreview();
    refresh(false);
}

namespace {

// The right and bottom edges lie outside: a box with x 10 and w 38 takes x from 10 to 47.
bool inBox(const Point &p, const Box &b) {
    return p.x >= b.x && p.y >= b.y && p.x < b.x + b.w && p.y < b.y + b.h;
}

} // namespace

// The point is relative to the button, while the button box gives the height for the check
// rectangle and the place for the list. paint() takes its check rectangle from the same function,
// so the drawn box and the area that reacts agree.
void PenToneWnd::pressTone(const Point &point, const Box &button) {
    if (inBox(point, ToolWnd::materialCheckRect(button.h)))
        toggleTone();
    else if (toneList.popup && toneList.popup())
        showToneList(button);
}

// Complements pressTone(): a pop-up list opens on a single press, a standing window on a double
// click. The check box area is left out, so quick clicks on it do not open the window.
void PenToneWnd::doubleClickTone(const Point &point, const Box &button) {
    if (!inBox(point, ToolWnd::materialCheckRect(button.h)) &&
        !(toneList.popup && toneList.popup()) && toneList.showWindow)
        toneList.showWindow();
}

void PenToneWnd::toggleTone() {
    if (!tone_)
        return;
    const bool on = !tone_->toneOn();
    // The control is switched before the preview is refreshed, since the refresh asks the control
    // for its current tone.
    tone_->setToneOn(on);
    if (tip_)
        tip_->refreshPreview();
    refresh(false);
    setToneOn(on, true);
}

void PenToneWnd::ToneButton::leftDown(const Point &point, bool *) {
    wnd_.pressTone(point, sender->rect());
}

void PenToneWnd::ToneButton::leftDoubleClick(const Point &point) {
    wnd_.doubleClickTone(point, sender->rect());
}

void PenToneWnd::ToneButton::paint(DibDC32 &image) {
    const bool drew = wnd_.drawTone && wnd_.drawTone(image);
    // Without a tone to show, the check box still turns the matiere tone on and off.
    ToolWnd::drawMaterialFrame(image, ToolWnd::materialCheckRect(image.height), true,
                               wnd_.tone_ && wnd_.tone_->toneOn());
    if (!drew) {
        QPainter p(&image.surface());
        // The pen is one pixel wide and drawRect() covers one pixel more than the given width and
        // height, hence the -1 to keep the right and bottom lines inside the image.
        p.setPen(QColor(0xAA, 0xAA, 0xAA));
        p.drawRect(0, 0, image.width - 1, image.height - 1);
    }
}

QMenu *PenToneWnd::Combine::getMenu() {
    // Mode 0 gives id 1180, which neither entry carries.
    checkMenuItem(wnd_.combineMenu_, kMenuBase + (wnd_.tone_ ? wnd_.tone_->combineMode() : 0));
    return &wnd_.combineMenu_;
}

// The index is ignored: the text follows the tone control's present mode. The range test guards
// the array, and another mode shows the placeholder text.
QString PenToneWnd::Combine::itemText(std::int32_t) {
    const std::int32_t mode = wnd_.tone_ ? wnd_.tone_->combineMode() : 0;
    static const char *const kNames[] = {"無効", "外周", "全体"};
    return QString::fromUtf8(mode >= 0 && mode <= 2 ? kNames[mode] : "(?ToneOp?)");
}

bool PenToneWnd::Combine::getSelection(std::int32_t *index) {
    *index = wnd_.tone_ ? wnd_.tone_->combineMode() : 0;
    return true;
}

// The value is the state before the press, so 0 means switch on. The answer is read back from the
// brush, so the box stays clear when there is no brush to hold a tone.
std::int32_t PenToneWnd::OwnTone::toggled(std::int32_t value) {
    wnd_.setBrushTone(value <= 0);
    return wnd_.brushHasOwnTone() ? 1 : 0;
}

// When the hint has not changed, false is returned and the text is left untouched. The button's
// text depends on how the list opens at the moment, matching pressTone() and doubleClickTone().
bool PenToneWnd::partHint(int partIndex, Point *, Qt::KeyboardModifiers, QString *text,
                          std::uint32_t *hintId) {
    if (!hintChanged(*this, *hintId))
        return false;
    const char *s = "";
    if (partIndex == kToneButton) {
        const bool popup = toneList.popup && toneList.popup();
        const bool visible = toneList.visible && toneList.visible();
        *text = QString::fromUtf8(std::string("マチエールトーンボタン ： ") +
                                  (popup ? "[クリック]トーン選択、"
                                   : !visible ? "[ダブルクリック]トーンウインドウ表示、"
                                              : "") +
                                  "[チェックマーク]ブラシのマチエールトーン機能有効");
        return true;
    }
    if (partIndex == kCombine)
        s = "マチエールトーン 合成モード ： マチエールトーンをペン先と合成する方法を選択します";
    else if (partIndex == kOwnTone)
        s = "マチエールトーン 個別保存 ： 現在のブラシに選択トーンを記憶";
    *text = QString::fromUtf8(s);
    return true;
}

} // namespace morvane
