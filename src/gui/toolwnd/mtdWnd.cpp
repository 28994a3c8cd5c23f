/*
 * Fills the brush window's parts from the current brush and carries the user's edits back to it.
 * The brush itself lives in BrushEnds; this window registers as its listener and is told through
 * showBrush to read it again. An entered number goes through fieldEntered to setNumericField or
 * setModeOption, which store it and end in reportEdit, where the pen tip is copied in and the
 * brush set is told. Mode, blend and extended choices go to BrushEnds instead. refreshModeRows
 * also sets hasExtModes_, which the extended choice reads, so it has to run before that part is
 * updated.
 */
#include "gui/toolwnd/mtdWnd.h"

#include "core/base/menuModel.h"
#include "core/base/messageSink.h"
#include "core/blend/blendModeTable.h"
#include "core/brush/mtdParamDesc.h"
#include "core/brush/penMethodIcon.h"
#include "gui/uiframe/uiBitmaps.h"
#include "gui/uiframe/uiDraw.h"
#include "gui/uiframe/uiLabelPart.h"

#include <QApplication>
#include <QPainter>

#include <span>

namespace morvane {

namespace {

// The index in both arrays is the stored linePrecision, 0 to 3. The longer wording fills the menu
// and the shorter one is shown on the part itself.
constexpr const char *kPrecisionNames[] = {"低精度(速い)", "中精度", "高精度", "最高精度(遅い)"};
constexpr const char *kPrecisionShort[] = {"低精度", "中精度", "高精度", "最高精度"};

// The option rows in force for the brush: the extended mode's own rows when it has them,
// else the kind's.
std::span<const MtdParamRow> rowsInForce(const MtdParamDesc &d, const PenMethodParams &p) {
    // A kind can withhold its extended modes from pens or from airbrushes; penFlag tells which of
    // the two this brush is. refreshModeRows repeats this test for the extended-mode part, so the
    // two must stay in step.
    const bool choicesOut = (d.flags & MtdParamDesc::kChoicesNotForPen && p.penFlag) ||
                            (d.flags & MtdParamDesc::kChoicesNotForAirbrush && !p.penFlag);
    if (!d.choiceNames.empty() && !choicesOut && !d.choiceRows.empty()) {
        const std::int32_t stored = d.storedChoice(p);
        for (std::size_t i = 0; i < d.choiceNames.size(); ++i) {
            // Without an id list a choice's position is its id; with one, the stored value is
            // compared with the listed id and the position still picks the rows.
            const std::int32_t id =
                d.choiceIds.empty() ? static_cast<std::int32_t>(i) : d.choiceIds[i];
            // There may be fewer row sets than names; a choice past the last set has no options
            // and gets an empty span.
            if (id == stored)
                return i < d.choiceRows.size() ? d.choiceRows[i] : std::span<const MtdParamRow>{};
        }
        // A stored value that matches no choice yields no rows instead of the kind's general rows,
        // and refreshModeRows then shows the "---" placeholder.
        return {};
    }
    return d.rows;
}

// Maps the number part of an option row to its index in modeOptions: 10, 13 and 16 give 0, 1 and
// 2. The -1 for other parts is how callers tell option fields from fixed ones.
std::int32_t optionRowOf(std::int32_t part) {
    return part == MtdWnd::kOption0   ? 0
           : part == MtdWnd::kOption1 ? 1
           : part == MtdWnd::kOption2 ? 2
                                      : -1;
}

} // namespace

// The mode, blend and precision menus are filled once here. The extended-mode menu depends on the
// brush's kind and is built in Choices::getMenu when it is asked for.
MtdWnd::MtdWnd(BrushEnds &ends) : DockUICtrlWnd("ブラシ"), ends_(ends) {
    ends_.setListener(this);
    for (std::int32_t m = 0; m < kPenMethodModeCount; ++m) {
        QAction *a = modeMenu_.addAction(QString::fromUtf8(brushModeRow(m)->name));
        // The action carries kMenuBase plus the mode, so mode 2 is 1102; getMenu uses the same sum
        // to find the item to check.
        a->setData(kMenuBase + m);
    }
    MenuModel blend;
    if (BlendModeTable::buildMenu(blend, kMenuBase))
        fillQMenu(blendMenu_, blend);
    for (std::int32_t p = 0; p < 4; ++p)
        precisionMenu_.addAction(QString::fromUtf8(kPrecisionNames[p]))
            ->setData(kPrecisionBase + p);
}

// The brush ends are held by reference and must outlive this window. Clearing the listener keeps
// them from calling into a destroyed object.
MtdWnd::~MtdWnd() {
    ends_.setListener(nullptr);
}

// Sets up the handlers, describes the parts, creates the window, prepares the icons and finally
// shows the brush. The descriptors point at the parameter blocks, which is why those are members
// and not locals.
bool MtdWnd::create(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults) {
    numberParams_.handler = &numbers_;
    numberParams_.baseId = 2040;
    arrowParams_.handler = &arrows_;
    arrowParams_.initialOpacity = 255;
    // This order ties three things together: the handler, its entry in choiceParams_ and the
    // choice() calls below that use the entry. Index 3 is the precision, whose commands start at
    // their own base.
    Choices *choices[4] = {&modeChoice_, &blendChoice_, &extChoice_, &precisionChoice_};
    for (std::size_t i = 0; i < 4; ++i) {
        choiceParams_[i].handler = choices[i];
        choiceParams_[i].commandBase = i == 3 ? kPrecisionBase : kMenuBase;
    }
    choiceParams_[0].menuDx = -3;
    choiceParams_[0].textDx = 14;
    checkParams_.handler = &rotate_;
    // Emptied first so that a repeated call does not append a second set of parts.
    descs_.clear();
    // A row takes three consecutive part numbers: first is the label, first + 1 the number, first
    // + 2 the arrow. Hence row(0) holds kDensity at 1 and row(9) holds kOption0 at 10; moving a
    // row means changing the Part enum too.
    const auto row = [this](std::int32_t first, const char *text, Box label, Box number,
                            Box arrow) {
        appendFieldRow(descs_, first, text, label, number, arrow, &numberParams_, &arrowParams_);
    };
    const auto choice = [this](std::int32_t id, Box box, UIChoiceParams *params) {
        UIPartDesc d = labelPartDesc(id, box, nullptr);
        d.kind = kUIChoice;
        d.style = uitext::kCentredLine;
        d.params = params;
        // These two parts are the ones drawPart handles. It calls the part's own draw from inside,
        // and without this flag that call would lead back into drawPart.
        if (id == kModeChoice || id == kBlendChoice)
            d.flags |= uiflag::kClippedDraw;
        descs_.push_back(d);
    };
    row(0, "濃度", {6, 10, 30, 14}, {34, 10, 25, 16}, {59, 10, 12, 16});
    row(3, "間隔%", {6, 28, 30, 14}, {34, 28, 25, 16}, {59, 28, 12, 16});
    choice(kModeChoice, {82, 10, 77, 16}, &choiceParams_[0]);
    choice(kBlendChoice, {162, 46, 60, 16}, &choiceParams_[1]);
    choice(kExtChoice, {162, 10, 60, 16}, &choiceParams_[2]);
    // The captions of the three option rows are placeholders; showBrush at the end of create
    // replaces them with the names for the current mode.
    row(9, "param1", {83, 28, 30, 14}, {114, 28, 24, 16}, {138, 28, 12, 16});
    row(12, "", {155, 28, 30, 14}, {186, 28, 24, 16}, {210, 28, 12, 16});
    row(15, "", {83, 46, 30, 14}, {114, 46, 24, 16}, {138, 46, 12, 16});
    row(18, "荒さ", {67, 67, 30, 14}, {93, 67, 25, 16}, {117, 67, 12, 16});
    row(21, "荒さ%", {67, 86, 30, 14}, {93, 86, 25, 16}, {117, 86, 12, 16});
    row(24, "入り", {6, 67, 25, 14}, {26, 67, 24, 16}, {50, 67, 12, 16});
    row(27, "抜き", {6, 86, 25, 14}, {26, 86, 24, 16}, {50, 86, 12, 16});
    descs_.push_back(checkPartDesc(kRotate, {171, 86, 40, 14}, "回転", &checkParams_));
    choice(kPrecision, {171, 67, 48, 16}, &choiceParams_[3]);

    // The caller's defaults are copied so the client size can be fixed here while the rest of the
    // record is kept.
    DockWndDefault record = defaults;
    record.width = kClientSize.w;
    record.height = kClientSize.h;
    if (!UICtrlWnd::create(frame, owner, record, descs_.data(), static_cast<int>(descs_.size())))
        return false;
    parts.setBgColor(kButtonFaceColor);
    // The icon strip is kept when it already has the right size, so a later call does not draw it
    // again. Mode m occupies the columns from 16 * m to 16 * m + 15.
    bool icons = modeIcons_.width == 16 * kPenMethodModeCount && modeIcons_.height == 16;
    if (!icons && modeIcons_.create(16 * kPenMethodModeCount, 16, true)) {
        modeIcons_.fillAll(0);
        icons = true;
        for (std::int32_t m = 0; m < kPenMethodModeCount; ++m)
            drawPenMethodIcon(modeIcons_, {16, 16}, m,
                              [](std::int32_t n) { return &UiBitmaps::entry(n).image; });
    }
    if (!fieldArrowImage().isValid() || !icons) {
        threadSink().warning("MtdWnd::create: failed to create buttons!");
        return false;
    }
    // A negative mode means the ends have no current mode yet, so they are set up before the brush
    // is shown.
    if (ends_.currentMode() < 0)
        ends_.create();
    showBrush(brush(), true);
    return true;
}

// --- the brush and its viewers ----------------------------------------------------------------

void MtdWnd::syncTip() {
    // With a pen-tip window linked, its tip is the one being edited and overwrites the brush's
    // copy. Without one the brush keeps the tip it has.
    if (tip_)
        brush().tip.assign(tip_->editedTip());
}

// Null means that no pen-tip window is linked, not that the tip is empty.
const PenShapeObj *MtdWnd::editedTip() {
    return tip_ ? &tip_->editedTip() : nullptr;
}

// The tip is brought in first, so the caller gets a brush that already includes edits made in the
// pen-tip window.
PenMethodObj *MtdWnd::editedBrush() {
    syncTip();
    return &brush();
}

// The common end of every setter here. The tip is copied and the brush marked valid before the set
// is told, so that the set finds the complete brush.
void MtdWnd::reportEdit() {
    syncTip();
    brush().valid = 1;
    // The set hears of every edit the way the brush ends report theirs.
    if (BrushSetLink *set = ends_.brushSet())
        set->commitEdits(true, true);
}

void MtdWnd::showBrush(const PenMethodObj &shown, bool modeRows) {
    // Has to come before the choice parts are updated: it recomputes hasExtModes_, and with the
    // old value the extended part would show the wrong state or "err".
    if (modeRows)
        refreshModeRows();
    refreshBlendPart();
    // A choice part keeps the choice it last read; the brush (picked in the set, loaded at
    // start-up, toggled by a key) changes behind it, so each reads the brush's again.
    for (const std::int32_t part : {kModeChoice, kBlendChoice, kExtChoice, kPrecision})
        if (UIPart *p = parts.part(part); p && p->isCreated())
            p->update();
    // The tip window must take over the new tip now. The next reportEdit copies that window's tip
    // back into the brush and would otherwise overwrite the new brush's tip with the previous one.
    if (tip_)
        tip_->setShape(shown.tip);
    refresh(false);
    // The viewers come last, after this window's own parts agree with the brush.
    for (BrushViewer *viewer : viewers_)
        viewer->brushChanged(shown, modeRows);
}

// Shown and enabled are separate: a part can stay visible but disabled, as the number and arrow
// beside "---" do. A part that does not exist is passed over.
void MtdWnd::setPartShown(std::int32_t part, bool shown, bool enabled) {
    if (UIPart *p = parts.part(part)) {
        p->setShown(shown);
        p->setEnabled(enabled);
        parts.invalidatePart(part);
    }
}

// Blanks and hides one option row. Row 2, for instance, has its label at 9 + 3 * 2 = 15, its
// number at 16 and its arrow at 17.
void MtdWnd::clearOptionRow(std::int32_t row) {
    const std::int32_t label = 9 + 3 * row;
    setLabelText(*this, label, "");
    setPartShown(label, false, false);
    setPartShown(label + 1, false, false);
    setPartShown(label + 2, false, false);
}

void MtdWnd::showOptionRow(std::int32_t row, const char *name) {
    const std::int32_t label = 9 + 3 * row;
    setLabelText(*this, label, name ? name : "");
    setPartShown(label, true, true);
    setPartShown(label + 1, true, true);
    setPartShown(label + 2, true, true);
    // Another mode can give the same field another value, range and number of decimals, so it has
    // to read them again through fieldNumber.
    if (auto *field = numberPart(*this, label + 1))
        field->update();
}

void MtdWnd::refreshModeRows() {
    const PenMethodParams &p = brush().params;
    const MtdParamDesc *d = MtdParamDesc::find(p);
    // Kept as a member because itemText and getSelection of the extended choice ask for it later,
    // after this method has returned.
    hasExtModes_ = d && !d->choiceNames.empty() &&
                   !(d->flags & MtdParamDesc::kChoicesNotForPen && p.penFlag) &&
                   !(d->flags & MtdParamDesc::kChoicesNotForAirbrush && !p.penFlag);
    setPartShown(kExtChoice, hasExtModes_, hasExtModes_);
    parts.invalidatePart(kModeChoice);
    const std::span<const MtdParamRow> rows =
        d ? rowsInForce(*d, p) : std::span<const MtdParamRow>{};
    if (d && d->isApplicable(&p) && !rows.empty()) {
        // The window has room for three option rows and further ones are not shown. With two rows
        // in force, rows 0 and 1 are filled and row 2 is cleared, so nothing remains from the
        // previous mode.
        const std::size_t shown = std::min<std::size_t>(rows.size(), 3);
        for (std::size_t r = 0; r < 3; ++r) {
            if (r < shown)
                showOptionRow(static_cast<std::int32_t>(r), rows[r].name);
            else
                clearOptionRow(static_cast<std::int32_t>(r));
        }
        return;
    }
    // No usable options: the first row stays visible as "---" with its field and arrow disabled,
    // and the other two disappear.
    setLabelText(*this, 9, "---");
    setPartShown(9, true, true);
    setPartShown(10, true, false);
    setPartShown(11, true, false);
    clearOptionRow(1);
    clearOptionRow(2);
}

void MtdWnd::refreshBlendPart() {
    const MtdParamDesc *d = MtdParamDesc::find(brush().params);
    // Visibility alone follows the brush's kind; a kind unknown to the table hides the part as
    // well.
    setPartShown(kBlendChoice, d && d->blendApplies, true);
}

// --- edits ------------------------------------------------------------------------------------

bool MtdWnd::setDensity(std::int32_t percent) {
    if (percent < 1 || percent > 100)
        return false;
    setNumericField(kDensity, percent);
    // The value came from outside the field, so the field must be made to read it again.
    if (auto *field = numberPart(*this, kDensity))
        field->update();
    return true;
}

namespace {

using P = PenMethodParams;
// Density and spacing are kept in per mille and shown in percent.
constexpr BrushParamField kFields[] = {
    paramField<&P::density, 10>(MtdWnd::kDensity, 1, 100),
    paramField<&P::spacing, 10>(MtdWnd::kSpacing, 1, 500),
    paramField<&P::roughness>(MtdWnd::kRoughness, 0, 100),
    paramField<&P::roughnessDensity>(MtdWnd::kRoughnessPercent, 0, 99),
    paramField<&P::taperIn>(MtdWnd::kTaperIn, 0, 100),
    paramField<&P::taperOut>(MtdWnd::kTaperOut, 0, 100),
};

} // namespace

// Stores a value in one of the fixed fields listed in kFields. Parts missing from that table, the
// mode options among them, are refused with false before anything changes.
bool MtdWnd::setNumericField(std::int32_t part, std::int32_t v) {
    const BrushParamField *field = findParamField(kFields, part);
    if (!field)
        return false;
    field->store(brush().params, v);
    brush().valid = 1;
    // Runs after the value is stored but before the brush set hears of the edit, so the callback
    // can already read the new density.
    if (part == kDensity && onDensityChanged)
        onDensityChanged();
    reportEdit();
    // Of the fixed fields, roughness is the one whose change is passed on to the viewers here.
    // False tells them that the mode rows stay as they are.
    if (part == kRoughness)
        for (BrushViewer *viewer : viewers_)
            viewer->brushChanged(brush(), false);
    return true;
}

bool MtdWnd::setModeOption(std::int32_t part, std::int32_t v) {
    PenMethodParams &p = brush().params;
    const MtdParamDesc *d = MtdParamDesc::find(p);
    const std::int32_t row = optionRowOf(part);
    // The row is tested before it is used as an index: a part that is no option field gives -1.
    if (!d || !d->isApplicable(&p) || row < 0)
        return false;
    // Options are stored in 16 bits, so a wider value would be cut; the range is not tested here.
    p.modeOptions[row] = static_cast<std::int16_t>(v);
    reportEdit();
    return true;
}

bool MtdWnd::setRotate(bool on) {
    brush().params.rotateWithStroke = on ? 1 : 0;
    reportEdit();
    return true;
}

bool MtdWnd::setPrecision(std::int32_t precision) {
    // The value later indexes the four precision names, hence the limit of 0 to 3.
    if (precision < 0 || precision > 3)
        return false;
    brush().params.linePrecision = precision;
    parts.invalidatePart(kPrecision);
    reportEdit();
    return true;
}

// Supplies value, range and decimals for a number field, from kFields or from the mode's rows.
// Part 13, for example, is no fixed field, becomes row 1, and combines modeOptions[1] with the
// limits in rows[1].
bool MtdWnd::fieldNumber(std::int32_t part, FieldNumber &out) {
    const PenMethodParams &p = brush().params;
    if (const BrushParamField *field = findParamField(kFields, part)) {
        out = field->number(p);
        return true;
    }
    const std::int32_t row = optionRowOf(part);
    const MtdParamDesc *d = MtdParamDesc::find(p);
    if (row < 0 || !d)
        return false;
    const std::span<const MtdParamRow> rows = rowsInForce(*d, p);
    // The mode has fewer options than the window has rows; false reports that this field has no
    // number at present.
    if (static_cast<std::size_t>(row) >= rows.size())
        return false;
    const MtdParamRow &r = rows[static_cast<std::size_t>(row)];
    out = {p.modeOptions[row], r.minimum, r.maximum, r.decimals};
    return true;
}

void MtdWnd::fieldEntered(std::int32_t part, std::int32_t value) {
    if (optionRowOf(part) >= 0)
        setModeOption(part, value);
    else
        setNumericField(part, value);
}

// --- choices ----------------------------------------------------------------------------------

UIChoiceHandler &MtdWnd::choiceHandler(std::int32_t part) {
    switch (part) {
    case kBlendChoice:
        return blendChoice_;
    case kExtChoice:
        return extChoice_;
    case kPrecision:
        return precisionChoice_;
    default:
        return modeChoice_;
    }
}

// Hands out the menu with the brush's current choice checked. The check is set on each call
// because the brush can change while the menu is closed.
QMenu *MtdWnd::Choices::getMenu() {
    const PenMethodObj &b = wnd_.brush();
    switch (part_) {
    case kModeChoice:
        checkMenuItem(wnd_.modeMenu_, kMenuBase + wnd_.ends_.currentMode());
        return &wnd_.modeMenu_;
    case kBlendChoice:
        // Variant and mode share one number: variant 1 with mode 3 is 256 + 3 = 259, so the menu
        // item is 1100 + 259 = 1359.
        checkMenuItem(wnd_.blendMenu_,
                      kMenuBase + 256 * b.params.blendVariant + b.params.blendMode);
        return &wnd_.blendMenu_;
    case kExtChoice: {
        const MtdParamDesc *d = MtdParamDesc::find(b.params);
        if (!d)
            return nullptr;
        // The items depend on the brush's kind alone, so the menu is rebuilt when the kind differs
        // from the one it was built for. The check mark is set separately below, since the choice
        // can change within one kind.
        if (b.params.kind != wnd_.extMenuKind_) {
            MenuModel model;
            d->buildChoiceMenu(model, kMenuBase, d->storedChoice(b.params));
            fillQMenu(wnd_.extMenu_, model);
            wnd_.extMenuKind_ = b.params.kind;
        }
        checkMenuItem(wnd_.extMenu_, kMenuBase + d->storedChoice(b.params));
        return &wnd_.extMenu_;
    }
    default:
        checkMenuItem(wnd_.precisionMenu_, kPrecisionBase + b.params.linePrecision);
        return &wnd_.precisionMenu_;
    }
}

bool MtdWnd::Choices::select(std::int32_t v) {
    switch (part_) {
    case kModeChoice:
        // Shift is read at the moment of choosing; as the part's hint tells the user, it changes
        // the mode and leaves the other settings alone.
        return wnd_.ends_.selectMode(
            v, false, QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier), false);
    case kBlendChoice:
        // Splits the packed value again: 259 gives mode 259 & 0xFF = 3 and variant 259 >> 8 = 1.
        return wnd_.ends_.setBlend(v & 0xFF, (v >> 8) & 0xFF, false);
    case kExtChoice:
        return wnd_.ends_.setExtMode(v);
    default:
        return wnd_.setPrecision(v);
    }
}

QString MtdWnd::Choices::itemText(std::int32_t v) {
    const PenMethodObj &b = wnd_.brush();
    switch (part_) {
    case kModeChoice: {
        const PenMethodMode *row = brushModeRow(v);
        return QString::fromUtf8(row ? row->name : "mode error!");
    }
    case kBlendChoice: {
        std::string text;
        BlendModeTable::describeMode(text, v & 0xFF, (v >> 8) & 0xFF, true);
        return QString::fromStdString(text);
    }
    case kExtChoice: {
        const MtdParamDesc *d = MtdParamDesc::find(b.params);
        // Both a known kind and modes permitted for this brush are needed; otherwise the text
        // falls back to "err".
        const char *name = d && wnd_.hasExtModes_ ? d->choiceName(v) : nullptr;
        return QString::fromUtf8(name ? name : "err");
    }
    default:
        return QString::fromUtf8(v >= 0 && v < 4 ? kPrecisionShort[v] : "(?精度)");
    }
}

// Reports the choice in the same numbering select takes, without the menu base. False means there
// is nothing to show: no valid brush, no current mode, or no extended modes.
bool MtdWnd::Choices::getSelection(std::int32_t *index) {
    const PenMethodObj &b = wnd_.brush();
    if (!b.valid)
        return false;
    const MtdParamDesc *d = MtdParamDesc::find(b.params);
    switch (part_) {
    case kModeChoice:
        if (wnd_.ends_.currentMode() < 0)
            return false;
        *index = wnd_.ends_.currentMode();
        return true;
    case kBlendChoice:
        *index = d && d->blendApplies ? 256 * b.params.blendVariant + b.params.blendMode : 0;
        return true;
    case kExtChoice:
        if (!d || !wnd_.hasExtModes_)
            return false;
        *index = d->storedChoice(b.params);
        return true;
    default:
        *index = b.params.linePrecision;
        return true;
    }
}

bool MtdWnd::Choices::drawPart(DibDC32 &buffer, const Box &) {
    if (part_ != kModeChoice && part_ != kBlendChoice)
        return false;
    // The part draws itself first (the clipped-draw flag keeps it from coming back here).
    sender->draw(buffer, sender->rect());
    const Box r = sender->rect();
    const PenMethodObj &b = wnd_.brush();
    QPainter p(&buffer.surface());
    p.setBrush(Qt::NoBrush);
    if (part_ == kBlendChoice) {
        const BlendToggle &t = wnd_.ends_.blendToggle();
        std::int32_t shown = 0;
        // The frame marks a blend mode set by the toggle. It appears while the toggle is in force
        // and the brush still has the requested blend, so choosing another one by hand removes it.
        if (t.inForce() && !t.undoing && getSelection(&shown) &&
            shown == 256 * t.requestedVariant + t.requestedBlend) {
            p.setPen(QColor(255, 0, 255));
            // drawRect with a one-pixel pen covers one pixel more than the given width, so w - 3
            // from x + 1 leaves a margin of one pixel: for w = 60 it spans x + 1 to x + 58.
            p.drawRect(r.x + 1, r.y + 1, r.w - 3, r.h - 3);
        }
        return true;
    }
    const std::int32_t mode = wnd_.ends_.currentMode();
    const Box icon{r.x - 3, r.y, 16, 16};
    if (b.valid && mode >= 0 && mode < kPenMethodModeCount && wnd_.modeIcons_.isValid()) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int dx = icon.x + x, dy = icon.y + y;
                // The pixels are written straight into the buffer, where no painter clips them,
                // and the icon starts three pixels left of the part. Without this test a write
                // could land outside the buffer.
                if (dx < 0 || dy < 0 || dx >= buffer.width || dy >= buffer.height)
                    continue;
                const std::uint32_t s = *wnd_.modeIcons_.pixel32(mode * 16 + x, y);
                // Alpha serves as a mask, not for blending: zero leaves the background, anything
                // else is written fully opaque, so 0x80112233 becomes 0xFF112233.
                if (s >> 24)
                    *buffer.pixel32(dx, dy) = s | 0xFF000000u;
            }
        const ModeToggle &t = wnd_.ends_.modeToggle();
        if (t.inForce() && !t.undoing && mode == t.requestedMode) {
            p.setPen(QColor(255, 0, 255));
            p.drawRect(icon.x + 1, icon.y + 1, icon.w - 3, icon.h - 3);
        }
    }
    // The grey border is drawn even without an icon. It runs along the outermost pixels, 0 to 15,
    // while the toggle's frame runs from 1 to 14, so neither covers the other.
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.drawRect(icon.x, icon.y, icon.w - 1, icon.h - 1);
    return true;
}

std::int32_t MtdWnd::Rotate::currentValue(std::int32_t) {
    return wnd_.brush().params.rotateWithStroke ? 1 : 0;
}

std::int32_t MtdWnd::Rotate::toggled(std::int32_t value) {
    // Zero and negative values both switch the rotation on. The new state is returned for the part
    // to show.
    const bool on = value <= 0;
    wnd_.setRotate(on);
    return on ? 1 : 0;
}

// --- hints ------------------------------------------------------------------------------------

bool MtdWnd::partHint(int partIndex, Point *, Qt::KeyboardModifiers, QString *text,
                      std::uint32_t *hintId) {
    // Puts the mode into bits 16 to 23 of the hint id, with 255 for no mode. The id then differs
    // after a mode change even if the pointer stays on the same part; mode 3 adds 0x030000.
    if (partIndex >= 9 && partIndex <= 16) {
        const std::int32_t mode = ends_.currentMode();
        *hintId = (*hintId & ~0xFF0000u) |
                  (static_cast<std::uint32_t>(mode < 0 ? 255 : mode & 0xFF) << 16);
    }
    // With the same hint as before, false is returned and the text is left untouched.
    if (!hintChanged(*this, *hintId))
        return false;
    static const char *const kHints[] = {
        "ブラシ 濃度 ： 描画するときの濃さ(不透明度)を設定します ： "
        "オプションウインドウの「濃度」に同じです",
        "ブラシ 間隔% ： 描画するときの間隔を 半径に対する%単位 で設定します",
        "ブラシモード ： ブラシの「塗りの方法」を設定 ： "
        "[Shift+モード変更]ブラシモード以外の設定を変更しない",
        "ブラシ 演算モード ： ブラシ描画するときの演算モードを選択します",
        "ブラシ 拡張モード ： 現在のブラシモードの中で さらに細かな塗りの手法を選択します",
        "ブラシモード オプション ： 現在のブラシモードに固有のオプションです",
        "ブラシ 荒さ ： ブラシを砂目状にかすれさせます ： 0 で無効",
        "ブラシ 荒さ% ： かすれた部分をどのくらい薄くするか ： 50=50%の濃さ",
        "ブラシ 入り ： ブラシ描画の描き始めを 自動的に細くする距離を指定します",
        "ブラシ 抜き ： ブラシ描画の描き終わりを 自動的に細くする距離を指定します",
        "ブラシ 回転 ： ペン先をブラシの進行方向に合わせて回転させるようにします",
        "ブラシ 線精度 ： 中くらいの太さ(半径3 ～50) の描線の精度を設定します",
    };
    // Turns the part number into an index into kHints, whose order must therefore match. The three
    // parts of a row share a hint: part 26 gives 6 + 8 / 3 = 8, the taper-in text. Parts 30 and 31
    // give 10 and 11, and an unlisted number gives an empty text.
    int k = -1;
    if (partIndex >= 0 && partIndex <= 2)
        k = 0;
    else if (partIndex >= 3 && partIndex <= 5)
        k = 1;
    else if (partIndex >= 6 && partIndex <= 8)
        k = partIndex - 4;
    else if (partIndex >= 9 && partIndex <= 17)
        k = 5;
    else if (partIndex >= 18 && partIndex <= 29)
        k = 6 + (partIndex - 18) / 3;
    else if (partIndex == 30 || partIndex == 31)
        k = partIndex - 20;
    *text = k >= 0 ? QString::fromUtf8(kHints[k]) : QString();
    return true;
}

} // namespace morvane
