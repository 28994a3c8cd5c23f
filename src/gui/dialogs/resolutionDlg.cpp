/*
 * Edits a new size through four linked number fields: a width and a height in the chosen unit, and
 * the same two as percentages of the old size. exec fills them from newSize; after that a typed
 * value goes through onEditChange, which updates its partner and, with the ratio kept, the other
 * axis. A change of unit or of the ratio box reads the fields back into newSize and sets all four
 * up again, and accept does the same read after its checks. These paths share changing_, which
 * keeps the dialog's own writes from being handled as typing.
 */
#include "gui/dialogs/resolutionDlg_p.h"

#include "gui/dialogs/dialogButtons.h"
#include "gui/dialogs/valueDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace morvane {

namespace {

// Tenths of a percent of the old size, fraction dropped: 150 pixels against an old 400 give 150 *
// 1000 / 400 = 375, shown as 37.5 %. An old size of zero or less counts as 100 %, which also
// avoids dividing by zero.
std::int32_t percentOf(std::int64_t limit, std::int32_t old) {
    return old > 0 ? static_cast<std::int32_t>(limit * 1000 / old) : 1000;
}

// The value is clamped in 64 bits before it is narrowed, so a large one lands on a limit instead
// of wrapping. The range for the step is also taken in 64 bits, as max - min could overflow. The
// update methods call showValue themselves afterwards.
void setField(NumEdit &field, std::int64_t value, std::int32_t min, std::int32_t max,
              std::int32_t decimals) {
    const auto v = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, min, max));
    field.format.set(v, min, max, decimals);
    field.step = stepForRange(std::int64_t{max} - min);
}

} // namespace

// The field holds tenths, hence the 0.1, and the last factor is inches per millimetre. The cast
// drops the fraction: 25 in inches at 300 dpi is 2.5 * 300 = 750 pixels, and 1000 in mm is 100 *
// 300 * 0.03937008 = 1181.
std::int32_t ResolutionDlg::toPixels(std::int32_t value, std::int32_t unit, std::int32_t dpi) {
    const float d = static_cast<float>(dpi);
    const float v = static_cast<float>(value) * 0.1f;
    if (unit == 1)
        return static_cast<std::int32_t>(d * v * 0.03937008f);
    if (unit == 2)
        return static_cast<std::int32_t>(d * v);
    return value;
}

// Cutting to whole tenths loses pixels on the way back: 755 pixels at 300 dpi are 2.516 inches,
// held as 25, which toPixels turns into 750.
std::int32_t ResolutionDlg::fromPixels(std::int32_t pixels, std::int32_t unit, std::int32_t dpi) {
    if (unit != 1 && unit != 2)
        return pixels;
    return static_cast<std::int32_t>(pixelsToUnit(static_cast<float>(pixels), unit, dpi) * 10.0f);
}

// A dpi of zero or less becomes 72, so the unit conversions have a usable value. limits is kept by
// reference and must outlive the dialog. The percent limits are worked out once from the pixel
// limits, separately for each axis.
ResolutionDlg::ResolutionDlg(QWidget *parent, Size oldSize, std::int32_t dpi,
                             const PaperSizeLimits &limits)
    : QDialog(parent), newSize(oldSize), old_(oldSize), dpi_(dpi > 0 ? dpi : 72), limits_(limits),
      minW_(percentOf(limits.minWidth, oldSize.w)), maxW_(percentOf(limits.maxWidth, oldSize.w)),
      minH_(percentOf(limits.minHeight, oldSize.h)), maxH_(percentOf(limits.maxHeight, oldSize.h)),
      width_(new NumEdit(this)), height_(new NumEdit(this)), widthPct_(new NumEdit(this)),
      heightPct_(new NumEdit(this)), unitBox_(new QComboBox(this)),
      ratioBox_(new QCheckBox(QString::fromUtf8("縦横比を固定する(&F)"), this)) {
    setObjectName(QStringLiteral("resolutionDlg"));
    width_->setObjectName(QStringLiteral("width"));
    height_->setObjectName(QStringLiteral("height"));
    widthPct_->setObjectName(QStringLiteral("widthPercent"));
    heightPct_->setObjectName(QStringLiteral("heightPercent"));
    unitBox_->setObjectName(QStringLiteral("unit"));
    ratioBox_->setObjectName(QStringLiteral("keepRatio"));
    unitBox_->addItems({QStringLiteral("pixel"), QStringLiteral("mm"), QStringLiteral("inch")});
    // Starts at 100 % where the limits allow it, else at the limit nearest to it: a minimum of
    // 1200 starts at 1200, a maximum of 800 at 800.
    setField(*widthPct_, minW_ > 1000 ? minW_ : std::min(maxW_, 1000), minW_, maxW_, 1);
    setField(*heightPct_, minH_ > 1000 ? minH_ : std::min(maxH_, 1000), minH_, maxH_, 1);

    auto *grid = new QGridLayout;
    auto *wLabel = new QLabel(QString::fromUtf8("幅(&W)"), this);
    wLabel->setBuddy(width_);
    auto *hLabel = new QLabel(QString::fromUtf8("高さ(&H)"), this);
    hLabel->setBuddy(height_);
    auto *uLabel = new QLabel(QString::fromUtf8("単位(&U)"), this);
    uLabel->setBuddy(unitBox_);
    grid->addWidget(wLabel, 0, 0);
    grid->addWidget(width_, 0, 1);
    grid->addWidget(widthPct_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 0, 3);
    grid->addWidget(hLabel, 1, 0);
    grid->addWidget(height_, 1, 1);
    grid->addWidget(heightPct_, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 1, 3);
    grid->addWidget(uLabel, 2, 0);
    grid->addWidget(unitBox_, 2, 1);
    grid->addWidget(ratioBox_, 3, 0, 1, 4);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(makeOkCancel(*this));

    for (NumEdit *f : {width_, height_, widthPct_, heightPct_})
        connect(f, &NumEdit::editUpdate, this, [this, f] { onEditChange(f); });
    // clicked and activated come from the user only, so the setChecked and setCurrentIndex calls
    // in exec do not run onOptionChanged.
    connect(ratioBox_, &QCheckBox::clicked, this, [this] { onOptionChanged(); });
    connect(unitBox_, &QComboBox::activated, this, [this] { onOptionChanged(); });
}

// The public members are read here and not in the constructor, so the caller can set them in
// between.
int ResolutionDlg::exec() {
    setWindowTitle(QString::fromStdString(caption) +
                   QStringLiteral("   (w %1, h %2 : %3 dpi)").arg(old_.w).arg(old_.h).arg(dpi_));
    ratioBox_->setChecked(keepRatio);
    unitBox_->setCurrentIndex(std::clamp(unitIndex, 0, 2));
    changing_ = true;
    // Percentages go first: with the ratio kept this step recomputes newSize.h, which the size
    // fields then show.
    updatePercentFields();
    updateSizeFields();
    changing_ = false;
    return QDialog::exec();
}

// With the ratio kept, the width leads: both fields show its percentage, limited to the range the
// two axes have in common, and newSize.h is replaced. Otherwise each axis keeps its own percentage
// and limits.
void ResolutionDlg::updatePercentFields() {
    if (keepRatio) {
        const std::int32_t lo = std::max(minW_, minH_);
        const std::int32_t hi = std::min(maxW_, maxH_);
        const std::int32_t p = percentOf(newSize.w, old_.w);
        const std::int32_t f = std::clamp(p, lo, std::max(lo, hi));
        setField(*widthPct_, f, lo, hi, 1);
        setField(*heightPct_, f, lo, hi, 1);
        // While the percentage is within its limits the height comes from the pixel width, which
        // is finer than a tenth of a percent. For an old 3000 x 6000 and a new width of 1000 this
        // gives 2000, where 33.3 % would give 1998.
        newSize.h = p == f ? static_cast<std::int32_t>(std::int64_t{old_.h} * newSize.w / old_.w)
                           : static_cast<std::int32_t>(std::int64_t{f} * old_.h / 1000);
    } else {
        setField(*widthPct_, percentOf(newSize.w, old_.w), minW_, maxW_, 1);
        setField(*heightPct_, percentOf(newSize.h, old_.h), minH_, maxH_, 1);
    }
    widthPct_->showValue();
    heightPct_->showValue();
}

void ResolutionDlg::updateSizeFields() {
    // unit_ is the unit the size fields are filled in, unitIndex the one chosen. It moves on only
    // here, so computeResult can still read the old field values in their old unit.
    unit_ = std::clamp(unitIndex, 0, 2);
    PaperSizeLimits::Range w{}, h{};
    limits_.toUnit(unit_, dpi_, w, h);
    if (keepRatio) {
        w = h = {std::max(w.min, h.min), std::min(w.max, h.max)};
    }
    if (unit_ != 0) {
        const auto put = [this](NumEdit &field, std::int32_t pixels, PaperSizeLimits::Range r) {
            // The limits arrive in whole units while the fields hold tenths, so 21.5 becomes 215.
            const auto lo = static_cast<std::int32_t>(r.min * 10.0f);
            const auto hi = static_cast<std::int32_t>(r.max * 10.0f);
            setField(field, fromPixels(pixels, unit_, dpi_), lo, hi, 1);
        };
        put(*width_, newSize.w, w);
        put(*height_, newSize.h, h);
    } else {
        const auto put = [](NumEdit &field, std::int32_t pixels, PaperSizeLimits::Range r) {
            const float v = std::clamp(static_cast<float>(pixels), r.min, r.max);
            setField(field, static_cast<std::int32_t>(v), static_cast<std::int32_t>(r.min),
                     static_cast<std::int32_t>(r.max), 0);
        };
        put(*width_, newSize.w, w);
        put(*height_, newSize.h, h);
    }
    width_->showValue();
    height_->showValue();
}

// Sets the other axis to a / b of its old size. a and b are new and old pixels after a size was
// typed, or tenths of a percent and 1000 after a percentage. Typing 600 for an old width of 400
// with an old height of 300 gives 1500 (150.0 %) and 300 * 600 / 400 = 450 pixels.
void ResolutionDlg::syncFrom(NumEdit *percent, NumEdit *size, std::int32_t old, std::int64_t a,
                             std::int64_t b) {
    // An old size of zero has no ratio to pass on; the other axis keeps its values.
    if (b == 0)
        return;
    percent->setValue(
        static_cast<std::int32_t>(std::clamp<std::int64_t>(a * 1000 / b, INT32_MIN, INT32_MAX)),
        true);
    auto px = static_cast<std::int32_t>(std::clamp<std::int64_t>(a * old / b, 0, INT32_MAX));
    size->setValue(fromPixels(px, unit_, dpi_), true);
}

void ResolutionDlg::onEditChange(NumEdit *field) {
    if (changing_)
        return;
    changing_ = true;
    // Resets the flag on each way out, including the early return for text that cannot be read,
    // after which a flag left set would block all further edits.
    struct Clear {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{changing_};
    if (!field->readValue(false))
        return;
    const std::int32_t v = field->format.value;
    const bool width = field == width_ || field == widthPct_;
    NumEdit *size = width ? width_ : height_;
    NumEdit *percent = width ? widthPct_ : heightPct_;
    NumEdit *otherSize = width ? height_ : width_;
    NumEdit *otherPercent = width ? heightPct_ : widthPct_;
    const std::int32_t old = width ? old_.w : old_.h;
    const std::int32_t otherOld = width ? old_.h : old_.w;
    if (field == size) {
        const std::int32_t px = toPixels(v, unit_, dpi_);
        percent->setValue(percentOf(px, old), true);
        if (keepRatio)
            syncFrom(otherPercent, otherSize, otherOld, px, old);
    } else {
        // A percentage is in tenths, so 375 of an old 400 is 375 * 400 / 1000 = 150 pixels.
        const auto px = static_cast<std::int32_t>(std::int64_t{v} * old / 1000);
        size->setValue(fromPixels(px, unit_, dpi_), true);
        if (keepRatio)
            syncFrom(otherPercent, otherSize, otherOld, v, 1000);
    }
}

void ResolutionDlg::computeResult() {
    // Tenths of a unit are too coarse to keep the ratio: at 300 dpi a tenth of an inch is 30
    // pixels. The width's percentage therefore scales both axes; in pixels, or with the ratio
    // free, the size fields are read.
    if (keepRatio && unit_ != 0) {
        const std::int64_t p = widthPct_->format.value;
        newSize = {static_cast<std::int32_t>(p * old_.w / 1000),
                   static_cast<std::int32_t>(p * old_.h / 1000)};
    } else {
        newSize = {toPixels(width_->format.value, unit_, dpi_),
                   toPixels(height_->format.value, unit_, dpi_)};
    }
}

void ResolutionDlg::onOptionChanged() {
    keepRatio = ratioBox_->isChecked();
    unitIndex = unitBox_->currentIndex();
    changing_ = true;
    // Must run before the updates, while the fields and unit_ still belong to the old unit. With
    // 25 in inches at 300 dpi and a switch to pixels, newSize.w becomes 750 and the field is then
    // filled with 750. keepRatio already has its new state here.
    computeResult();
    updatePercentFields();
    updateSizeFields();
    changing_ = false;
}

void ResolutionDlg::accept() {
    // The checks re-show the fields; that is no edit to pass on.
    changing_ = true;
    struct Clear {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{changing_};
    // The first field that fails keeps the dialog open and newSize as it was.
    for (NumEdit *f : {width_, widthPct_, height_, heightPct_})
        if (!acceptNumericField(*f))
            return;
    computeResult();
    QDialog::accept();
}

} // namespace morvane
