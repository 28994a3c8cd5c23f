/*
 * Runs a filter dialog with a live preview, one at a time in the program. exec prepares the
 * target, lets the derived dialog fill its fields, renders once and then enters the modal loop.
 * Slider moves arrive through FltDlgValueLink and typed numbers through the handler given to
 * watchField; the derived dialog's renderPreview asks renderArea where to write and hands the
 * result to showRendered. Leaving exec takes the preview off the document before the copies are
 * dropped.
 */
#include "gui/filters/fltDlg_p.h"

#include "core/base/messageSink.h"
#include "core/filters/filterRunner.h"
#include "core/paper/layers/layerFilter.h"
#include "core/paper/paper.h"
#include "gui/dialogs/dialogButtons.h"
#include "gui/dialogs/dialogPlace.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/zarelDoc.h"
#include "gui/filters/fltPartArea_p.h"
#include "gui/uiframe/numEdit.h"
#include "gui/view/zarelView.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace morvane {

namespace {

// Set only while a dialog is inside exec, which refuses to start a second one meanwhile.
FltDlg *activeDialog = nullptr;
// Where the last filter dialog of the run was closed; none before the first closes.
QPoint lastPos(-100, -1);
constexpr std::int32_t kSliderHeight = 16;
constexpr std::int32_t kSliderWidth = 200;

// The smallest box around both: {0, 0, 10, 10} and {20, 5, 10, 10} give {0, 0, 30, 15}. An empty
// box is left out, since its corner would otherwise stretch the result.
Box unite(const Box &a, const Box &b) {
    if (a.w <= 0 || a.h <= 0)
        return b;
    if (b.w <= 0 || b.h <= 0)
        return a;
    const std::int32_t x = std::min(a.x, b.x);
    const std::int32_t y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

} // namespace

// --- the value link -------------------------------------------------------------------------

bool FltDlgValueLink::getRange(UISliderThumb *thumb) {
    return dialog_.getRange(paramId(), thumb->min, thumb->max);
}

void FltDlgValueLink::dragStarted(std::int32_t) {
    dragging_ = true;
    dragKnob_ = index;
    // Here -1 means that this drag has sent no position yet, so getValue asks the dialog until
    // setValue stores one.
    cached_ = -1;
}

void FltDlgValueLink::dragEnded(const std::int32_t *value) {
    // The final value goes straight to the dialog, past the repeat test in setValue, so it is
    // stored even when the drag has already sent it. Without a value the slider is only redrawn.
    if (value != nullptr)
        dialog_.setValue(paramId(), *value, true);
    else if (sender != nullptr && sender->list() != nullptr)
        sender->list()->invalidatePart(sender->desc().id);
    dragging_ = false;
}

bool FltDlgValueLink::getValue(std::int32_t *value) {
    // During a drag the knob is answered with the position it last sent, so it does not jump when
    // the dialog's conversion to a value and back would give another position.
    if (dragging_ && index == dragKnob_ && cached_ != -1) {
        *value = cached_;
        return true;
    }
    return dialog_.getValue(paramId(), *value);
}

bool FltDlgValueLink::setValue(std::int32_t value) {
    if (value == cached_)
        return false;
    cached_ = value;
    dialog_.setValue(paramId(), value, true);
    return true;
}

bool FltDlgValueLink::stepValue(std::int32_t value) {
    std::int32_t lo = 0, hi = 0;
    if (!dialog_.getRange(paramId(), lo, hi))
        return false;
    // A step past an end stops there: 103 in a range of 0 to 100 becomes 100. The inner max is
    // needed because std::clamp is undefined when the upper bound lies below the lower one.
    return dialog_.setValue(paramId(), std::clamp(value, lo, std::max(lo, hi)), true);
}

// --- the dialog -----------------------------------------------------------------------------

FltDlg::FltDlg(QWidget *parent, CZarelDoc &doc, std::int32_t margin)
    : QDialog(parent), doc_(doc), target_(std::make_unique<FilterTarget>()),
      layer_(doc.paperIF().activeLayer()), margin_(margin) {}

FltDlg::~FltDlg() = default;

FltDlg *FltDlg::active() {
    return activeDialog;
}

QPoint FltDlg::lastPosition() {
    return lastPos;
}

int FltDlg::exec() {
    if (activeDialog != nullptr)
        return QDialog::Rejected;
    activeDialog = this;
    // Stands before the first step that can fail, so the early return below also clears
    // activeDialog; left set, it would block every later filter dialog.
    struct Leave {
        FltDlg &d;
        ~Leave() {
            d.running_ = false;
            // The preview goes and the copies with it, also when an exception passes.
            d.doc_.setPreviewImage(nullptr, nullptr);
            d.target_->reset();
            activeDialog = nullptr;
        }
    } leave{*this};
    running_ = false;
    filterRect_ = layerArea_ = {};
    visible_ = {};
    if (doc_.paper() != nullptr) {
        visible_ = Box::fromSize(doc_.paper()->size());
        // If the view cannot tell what is visible, the box becomes empty and renderArea reports
        // that there is nothing to render.
        if (!CZarelDoc::frame().visiblePaperRect(doc_.getActiveView(), visible_))
            visible_ = {};
    }
    if (!target_->prepare(doc_, layer_, margin_)) {
        threadSink().warning(kFilterStartFailedText, nullptr, {}, BoxStyle::Warning);
        return QDialog::Rejected;
    }
    // Copied out of the target, which is reset when exec leaves, while callers ask for the
    // rectangle after that.
    filterRect_ = target_->filterRect;
    layerArea_ = target_->layerArea;
    if (lastPos != QPoint(-100, -1))
        placeDialogAt(*this, lastPos);
    // The derived dialogs' renderPreview returns false until this is set, so it must come before
    // the first render and after the target has been prepared.
    running_ = true;
    prepare();
    renderPreview(false);
    return QDialog::exec();
}

void FltDlg::done(int result) {
    // Read before QDialog::done hides the window.
    lastPos = closedPlace(*this);
    QDialog::done(result);
}

void FltDlg::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (lastPos != QPoint(-100, -1))
        placeDialogAt(*this, lastPos);
}

bool FltDlg::selectLayer(std::int32_t index) {
    // The new target is built aside, so a layer that cannot be prepared leaves the current preview
    // and its copy in place.
    auto fresh = std::make_unique<FilterTarget>();
    if (!running_ || !fresh->prepare(doc_, index, margin_))
        return false;
    // The old layer is shown as it is before its copy goes.
    doc_.setPreviewImage(nullptr, nullptr);
    target_ = std::move(fresh);
    layer_ = index;
    filterRect_ = target_->filterRect;
    layerArea_ = target_->layerArea;
    // Forced, because the values may equal the last ones rendered while the new copy is still
    // unfiltered.
    renderPreview(true);
    return true;
}

bool FltDlg::renderArea(Box &rect, BlkPlanes *&planes) const {
    if (!target_->ready() || target_->edit.layerIndex != layer_)
        return false;
    planes = target_->planes();
    if (planes == nullptr)
        return false;
    // Only the visible part of the filter rectangle is rendered: a visible {0, 0, 300, 200} and a
    // filter rectangle {250, 100, 200, 200} leave {250, 100, 50, 100}.
    rect = visible_;
    intersectBox(rect, filterRect_);
    return rect.w > 0 && rect.h > 0;
}

bool FltDlg::showRendered(const Box &rendered, bool force) {
    // An empty box without force means that the picture already shows these values, which counts
    // as success. With force the whole visible part is shown again as well, as a change of layer
    // needs.
    Box update = force ? unite(rendered, visible_) : rendered;
    if (update.w <= 0 || update.h <= 0)
        return true;
    doc_.setPreviewImage(&target_->edit, &update);
    // repaint draws at once, where update would wait for the event loop, so the picture follows
    // each change.
    if (CZarelView *view = doc_.getActiveView())
        view->viewport()->repaint();
    return true;
}

std::uint32_t FltDlg::channelsFor(std::int32_t code) const {
    const LayerBase *layer = target_->edit.layerCopy.layer;
    return layer != nullptr ? filterChannelsOf(code, *layer) : 0;
}

QWidget *FltDlg::makeButtons(const char *resetText) {
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    QDialogButtonBox *box = makeOkCancel(*this);
    box->setOrientation(Qt::Vertical);
    layout->addWidget(box);
    resetButton_ = new QPushButton(QString::fromUtf8(resetText), column);
    resetButton_->setObjectName(QStringLiteral("reset"));
    // An auto-default button would take over the Enter key while it has the focus.
    resetButton_->setAutoDefault(false);
    layout->addWidget(resetButton_);
    previewBox_ = new QCheckBox(QString::fromUtf8("プレビュー(&P)"), column);
    previewBox_->setObjectName(QStringLiteral("preview"));
    layout->addWidget(previewBox_);
    layout->addStretch(1);
    return column;
}

void FltDlg::watchField(NumEdit *field, std::function<void()> onChanged) {
    connect(field, &NumEdit::editUpdate, this, std::move(onChanged));
    // The text is rewritten from the stored number only when editing ends, so it does not change
    // under the user's typing.
    connect(field, &QLineEdit::editingFinished, field, [field] { field->showValue(); });
}

FltPartArea *FltDlg::makeSlider(FltDlgValueLink &link, std::int32_t width) {
    auto *area = new FltPartArea(this, Size{width, kSliderHeight});
    // Each call adds one entry to both lists, so a slider and its parameters share an index. The
    // parameters are held by pointer so that their address, which addSliderParts hands to the
    // part, survives growth of the list. The link is only pointed to and must outlive the slider.
    auto params = std::make_unique<UISliderParams>();
    params->handler = &link;
    params->wheelEnabled = true;
    sliderParams_.push_back(std::move(params));
    sliders_.push_back(area);
    return area;
}

bool FltDlg::addSliderParts() {
    bool all = true;
    for (std::size_t i = 0; i < sliders_.size() && i < sliderParams_.size(); ++i) {
        FltPartArea *area = sliders_[i];
        // An area that already has its part is passed over, so running the dialog again does not
        // add a second slider.
        if (!area->parts.empty())
            continue;
        UIPartDesc desc;
        desc.kind = kUISlider;
        desc.width = area->width();
        desc.height = kSliderHeight;
        desc.params = sliderParams_[i].get();
        // addPart stands first so that the remaining sliders are still added after one has failed.
        all = area->addPart(desc) && all;
    }
    return all;
}

NumEdit *FltDlg::addValueRow(QGridLayout &grid, int row, const char *label, FltDlgValueLink &link,
                             const char *name) {
    auto *text = new QLabel(QString::fromUtf8(label), this);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *field = new NumEdit(this);
    field->setObjectName(QString::fromUtf8(name));
    field->setFixedWidth(64);
    text->setBuddy(field);
    grid.addWidget(text, row, 0);
    grid.addWidget(makeSlider(link, kSliderWidth), row, 1);
    grid.addWidget(field, row, 2);
    return field;
}

void FltDlg::setFace(QGridLayout *rows, const char *resetText) {
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(rows, 1);
    layout->addWidget(makeButtons(resetText));
}

void FltDlg::redrawSliders() {
    for (FltPartArea *area : sliders_)
        area->parts.invalidatePart(0);
}

} // namespace morvane
