/*
 * Edits one levels setting per channel through number fields and slider knobs that both write to
 * the same stored setting, then previews the current channel. A knob arrives as an id, is mapped
 * to a field index and updates the number field; a typed value takes the opposite way and
 * invalidates the slider part. Both routes end in renderPreview, which compares the setting with
 * the one last rendered and runs the filter only on a difference or when forced. The histograms
 * are counted once in prepare, before the drawn parts are added, and switching channels merely
 * picks another of them.
 */
#include "gui/filters/fltDlgLevel_p.h"

#include "core/filters/colourFilters.h"
#include "core/filters/levelHistograms.h"
#include "gui/base/waitCursor.h"
#include "gui/filters/fltPartArea_p.h"
#include "gui/uiframe/numEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

// The five fields in their order, with their setting values and ranges.
struct LevelField {
    const char *name;
    // A pointer to member, so that one piece of code can read and write whichever value a field
    // index selects.
    std::int32_t LevelSetting::*value;
    std::int32_t min, max, decimals;
};
// The order is relied on elsewhere: index 1 is treated as gamma, and indices below 3 belong to the
// input slider.
constexpr LevelField kFields[] = {
    {"inLow", &LevelSetting::inLow, 0, 255, 0},     {"gamma", &LevelSetting::gamma, 1, 1000, 2},
    {"inHigh", &LevelSetting::inHigh, 0, 255, 0},   {"outLow", &LevelSetting::outLow, 0, 255, 0},
    {"outHigh", &LevelSetting::outHigh, 0, 255, 0},
};
// The field of a knob of the input (part 1) and output (part 2) slider.
constexpr int kInputFields[] = {0, 1, 2};
constexpr int kOutputFields[] = {3, 4};

constexpr std::int32_t kPartX = 6;
constexpr std::int32_t kHistogramHeight = 100;
constexpr std::int32_t kSliderHeight = 16;

// Ignores the channel, since these values mean no change whichever channel they are set for.
bool neutral(const LevelSetting &s) {
    return s.inLow == 0 && s.gamma == 100 && s.inHigh == 255 && s.outLow == 0 && s.outHigh == 255;
}

// Splits a parameter id into part and knob: 0x10001 is knob 1 of part 1, hence field 1, the gamma.
// Ids without a knob of their own, such as those of the histogram part, give -1.
int fieldOf(std::int32_t id) {
    const std::int32_t part = id & 0xFFFF;
    const std::int32_t knob = id >> 16;
    if (part == 1 && knob >= 0 && knob < 3)
        return kInputFields[knob];
    if (part == 2 && knob >= 0 && knob < 2)
        return kOutputFields[knob];
    return -1;
}

} // namespace

// Gamma runs against the position: 1000 lies at the input low and 10 at the input high. With
// 0..255 and gamma 100 the result is 255 - 0.5 * 255 = 127.5, cut to 127. The field accepts gammas
// below 10, but the knob stays at the end for them.
std::int32_t FltDlgLevel::gammaKnobPosition(const LevelSetting &s) {
    const float g = static_cast<float>(std::clamp(s.gamma, 10, 1000));
    const auto p = static_cast<std::int32_t>(static_cast<float>(s.inHigh) -
                                             (std::log10(g) - 1.0f) * 0.5f *
                                                 static_cast<float>(s.inHigh - s.inLow));
    // The two fields are ranged independently, so inLow can exceed inHigh; std::clamp would be
    // undefined then, while these comparisons still give a result.
    return p < s.inLow ? s.inLow : std::min(p, s.inHigh);
}

// Inverse of gammaKnobPosition: with 0..255, position 127 gives an exponent of about 2.004 and so
// gamma 100 after truncation.
std::int32_t FltDlgLevel::gammaAtKnob(const LevelSetting &s, std::int32_t position) {
    // An empty input range would divide by zero below.
    if (s.inLow == s.inHigh)
        return 10;
    const std::int32_t q = position < s.inLow ? s.inLow : std::min(position, s.inHigh);
    const float e = static_cast<float>(s.inHigh - q) / static_cast<float>(s.inHigh - s.inLow);
    const auto g = static_cast<std::int32_t>(std::pow(10.0f, e * 2.0f + 1.0f));
    return std::clamp(g, 10, 1000);
}

void FltDlgLevel::drawHistogram(const LevelHistogram &h, DibDC32 &image) {
    if (!image.isValid())
        return;
    QPainter painter(&image.surface());
    const std::uint32_t w = static_cast<std::uint32_t>(image.width);
    const std::uint32_t ht = static_cast<std::uint32_t>(image.height);
    painter.fillRect(0, 0, image.width, image.height, Qt::white);
    // Levels holding more than 1/80 of the pixels reach the top.
    const std::uint32_t cap = std::min(h.total / 80, h.maxCount);
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(w, 256); ++i) {
        const std::uint32_t c = h.counts[i];
        if (c == 0)
            continue;
        // At least one pixel keeps a rare level visible, and the product is formed in 64 bits
        // because count times height could overflow 32.
        const std::uint32_t height =
            c >= cap ? ht
                     : std::max<std::uint32_t>(
                           1, static_cast<std::uint32_t>(std::uint64_t{c} * ht / cap));
        painter.fillRect(static_cast<int>(i), static_cast<int>(ht - height), 1,
                         static_cast<int>(height), Qt::black);
    }
}

FltDlgLevel::FltDlgLevel(QWidget *parent, CZarelDoc &doc, bool singleColour)
    : FltDlg(parent, doc, 0), singleColour_(singleColour), channelBox_(new QComboBox(this)) {
    setObjectName(QStringLiteral("fltDlgLevel"));
    setWindowTitle(QString::fromUtf8("レベル補正"));
    for (int i = 0; i < 4; ++i)
        settings[static_cast<std::size_t>(i)] = LevelSetting{i, 0, 100, 255, 0, 255};
    tables_.reset();
    channelBox_->setObjectName(QStringLiteral("channel"));
    channelBox_->addItems(
        {QStringLiteral("RGB"), QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B")});
    auto *channelLabel = new QLabel(QString::fromUtf8("チャンネル(&C)"), this);
    channelLabel->setBuddy(channelBox_);

    for (std::size_t i = 0; i < fields_.size(); ++i) {
        fields_[i] = new NumEdit(this);
        fields_[i]->setObjectName(QString::fromUtf8(kFields[i].name));
        fields_[i]->setFixedWidth(56);
        // The index is captured by value, so each field reports its own position in kFields.
        watchField(fields_[i], [this, i] { onEdit(static_cast<int>(i)); });
    }
    // The histogram (part 0) over the input slider (1) and the output slider (2).
    area_ =
        new FltPartArea(this, Size{256 + 2 * kPartX, kHistogramHeight + 2 * kSliderHeight + 12});
    canvasParams_ = std::make_unique<UICanvasParams>();
    canvasParams_->handler = this;
    canvasParams_->background = 0xFFFFFF;
    // The links carry the same part numbers that prepare gives the slider parts; fieldOf depends
    // on that match.
    inputLink_ = std::make_unique<FltDlgValueLink>(*this, 1);
    outputLink_ = std::make_unique<FltDlgValueLink>(*this, 2);
    inputParams_ = std::make_unique<UISliderParams>();
    inputParams_->thumbCount = 3;
    inputParams_->handler = inputLink_.get();
    outputParams_ = std::make_unique<UISliderParams>();
    outputParams_->thumbCount = 2;
    outputParams_->handler = outputLink_.get();

    auto *inputRow = new QHBoxLayout;
    auto *inputLabel = new QLabel(QString::fromUtf8("入力レベル(&I)"), this);
    inputLabel->setBuddy(fields_[0]);
    inputRow->addWidget(inputLabel);
    for (int i : kInputFields)
        inputRow->addWidget(fields_[static_cast<std::size_t>(i)]);
    auto *outputRow = new QHBoxLayout;
    auto *outputLabel = new QLabel(QString::fromUtf8("出力レベル(&O)"), this);
    outputLabel->setBuddy(fields_[3]);
    outputRow->addWidget(outputLabel);
    for (int i : kOutputFields)
        outputRow->addWidget(fields_[static_cast<std::size_t>(i)]);
    auto *group = new QGroupBox(this);
    auto *inGroup = new QVBoxLayout(group);
    inGroup->addLayout(inputRow);
    inGroup->addWidget(area_);
    inGroup->addLayout(outputRow);
    auto *left = new QVBoxLayout;
    auto *channelRow = new QHBoxLayout;
    channelRow->addWidget(channelLabel);
    channelRow->addWidget(channelBox_, 1);
    left->addLayout(channelRow);
    left->addWidget(group);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(makeButtons("リセット(&R)"));

    // activated is emitted for a user's choice only, so the setCurrentIndex calls in prepare and
    // selectChannel do not come back through here.
    connect(channelBox_, &QComboBox::activated, this, [this](int index) {
        selectChannel(index, QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
    });
    connect(resetButton_, &QPushButton::clicked, this, [this] { onReset(); });
    connect(previewBox_, &QCheckBox::clicked, this, [this](bool on) {
        preview = on;
        renderPreview(false);
    });
}

FltDlgLevel::~FltDlgLevel() = default;

bool FltDlgLevel::prepare() {
    if (singleColour_)
        channel = 0;
    // The caller sets the channel freely and cur() uses it as an array index, so it must be in
    // range before initFields.
    channel = std::clamp(channel, 0, 3);
    channelBox_->setCurrentIndex(channel);
    previewBox_->setChecked(preview);
    WaitCursor wait;
    initFields();
    const FilterTarget &t = target();
    if (t.ready())
        countLayerHistograms(*t.source, t.selection.get(), filterRect(), t.singleColour(),
                             histograms_);
    UIPartDesc histogram;
    histogram.id = 0;
    histogram.kind = kUICanvas;
    histogram.x = kPartX;
    histogram.width = 256;
    histogram.height = kHistogramHeight;
    histogram.params = canvasParams_.get();
    UIPartDesc input;
    input.id = 1;
    input.kind = kUISlider;
    input.x = kPartX;
    input.y = kHistogramHeight + 4;
    input.width = 256;
    input.height = kSliderHeight;
    input.params = inputParams_.get();
    // The output slider shares the input's size and x; only its id, y and parameters differ.
    UIPartDesc output = input;
    output.id = 2;
    output.y = input.y + kSliderHeight + 6;
    output.params = outputParams_.get();
    // The order matters: parts are invalidated by number, and adding them as 0, 1, 2 keeps
    // position and id equal. A failed addition stops the chain, and the result is passed on to the
    // caller.
    const bool added = area_->addPart(histogram) && area_->addPart(input) && area_->addPart(output);
    if (added && singleColour_)
        channelBox_->setEnabled(false);
    return added;
}

// Loads the current channel's values into the fields together with their ranges, so it has to
// follow every change of channel or reset.
void FltDlgLevel::initFields() {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const LevelField &f = kFields[i];
        fields_[i]->step = 1;
        fields_[i]->format.set(cur().*f.value, f.min, f.max, f.decimals);
        fields_[i]->showValue();
    }
}

void FltDlgLevel::redrawParts() {
    for (int i = 0; i < area_->parts.count(); ++i)
        area_->parts.invalidatePart(i);
}

void FltDlgLevel::paint(DibDC32 &image) {
    // The sum is stored last, so channel 0 takes index 3 and channels 1 to 3 take 0 to 2.
    drawHistogram(histograms_[channel >= 1 && channel <= 3 ? channel - 1 : 3], image);
}

bool FltDlgLevel::getRange(std::int32_t id, std::int32_t &min, std::int32_t &max) {
    if (fieldOf(id) < 0)
        return false;
    // The gamma knob shares this range because it reports a position between the input levels, not
    // a gamma.
    min = 0;
    max = 255;
    return true;
}

bool FltDlgLevel::getValue(std::int32_t id, std::int32_t &v) {
    const std::int32_t part = id & 0xFFFF;
    if (part != 1 && part != 2)
        return false;
    const int f = fieldOf(id);
    // An unknown knob of a slider part still succeeds, with value 0; only ids of other parts are
    // refused.
    v = f < 0 ? 0 : (f == 1 ? gammaKnobPosition(cur()) : cur().*kFields[f].value);
    return true;
}

bool FltDlgLevel::setValue(std::int32_t id, std::int32_t v, bool render) {
    const int f = fieldOf(id);
    if (f < 0)
        return false;
    LevelSetting &s = cur();
    // The gamma knob delivers a position, which is converted with the input levels as they stand
    // now.
    s.*kFields[f].value = f == 1 ? gammaAtKnob(s, v) : v;
    NumEdit *field = fields_[static_cast<std::size_t>(f)];
    field->setValue(s.*kFields[f].value, true);
    // The whole part is redrawn, since moving an input level also shifts the gamma knob derived
    // from it.
    area_->parts.invalidatePart(id & 0xFFFF);
    if (render)
        renderPreview(false);
    return true;
}

void FltDlgLevel::onEdit(int i) {
    NumEdit *f = fields_[static_cast<std::size_t>(i)];
    // The value is kept within the field's range but the text stays as typed until the field
    // is left: rewriting "0" as "0.01" at once would make 0.05 impossible to type.
    f->readValue(false);
    std::int32_t &value = cur().*kFields[i].value;
    // Text that reads back as the same value, such as an added leading zero, causes neither redraw
    // nor render.
    if (f->format.value == value)
        return;
    value = f->format.value;
    area_->parts.invalidatePart(i < 3 ? 1 : 2);
    renderPreview(false);
}

void FltDlgLevel::selectChannel(std::int32_t i, bool copy) {
    if (i < 0 || i > 3)
        i = 0;
    // Choosing the current channel again ends here, with or without copy.
    if (i == channel)
        return;
    // Must be a copy: cur() refers to another element as soon as channel changes.
    const LevelSetting left = cur();
    channel = i;
    if (copy) {
        LevelSetting &s = cur();
        s = LevelSetting{i, left.inLow, left.gamma, left.inHigh, left.outLow, left.outHigh};
    }
    channelBox_->setCurrentIndex(channel);
    initFields();
    redrawParts();
    renderPreview(false);
}

void FltDlgLevel::onReset() {
    // Touches the current channel only; the other three keep their settings.
    cur() = LevelSetting{channel, 0, 100, 255, 0, 255};
    initFields();
    redrawParts();
    renderPreview(false);
}

bool FltDlgLevel::renderPreview(bool force) {
    if (!running())
        return false;
    LevelSetting shown = cur();
    // The settings are public and filled by the caller, so the channel number is taken from the
    // selection rather than from the stored entry.
    shown.channel = channel;
    if (!preview) {
        // Nothing to undo when the last render was already neutral, as it is before the first one.
        // Otherwise neutral values are rendered over the earlier preview.
        if (neutral(rendered_) && !force)
            return true;
        shown = LevelSetting{channel, 0, 100, 255, 0, 255};
    }
    Box rect;
    if (!(shown == rendered_) || force) {
        BlkPlanes *planes = nullptr;
        if (!renderArea(rect, planes))
            return false;
        // The filter decides on its own tables; the dialog already skipped what is shown.
        tables_.red.setting.inLow = tables_.green.setting.inLow = tables_.blue.setting.inLow = -1;
        WaitCursor wait;
        const FilterTarget &t = target();
        const bool done =
            t.singleColour()
                ? filterLevelsAlpha(*planes, *t.source, t.selection.get(), rect, shown, tables_,
                                    work_)
                : filterLevels(*planes, *t.source, t.selection.get(), rect, shown, tables_, work_);
        if (!done)
            return false;
        // Recorded only after success, so a failed render is tried again on the next call with the
        // same values.
        rendered_ = shown;
    }
    return showRendered(rect, force);
}

} // namespace morvane
