/*
 * Runs the tool option panel: a fixed set of parts is created once, then shown, moved and filled
 * to suit the page of the current tool. rebuildForMode works out the visible rows and keeps them
 * in rows_, which the later partial updates read. The values live in the shared ToolOptions, in
 * the brush or in xywh_; getPartValue, checkState and choiceText read them, while setToolDensity,
 * toggleCheck and choose write them. The nested handlers hold little logic and pass the events of
 * their sender part on to these methods. While a number is being entered, entering_ names its
 * field so that refreshes leave it alone.
 */
#include "gui/toolwnd/optWnd.h"

#include "core/app/commandIds.h"
#include "core/base/appLimits.h"
#include "core/base/messageSink.h"
#include "core/base/percentTables.h"
#include "core/base/strokeInterpType.h"
#include "core/brush/penMethodObj.h"
#include "gui/base/toolModes.h"
#include "gui/toolwnd/mtdWnd.h"
#include "gui/uiframe/toolWndFrame.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace morvane {

namespace {

constexpr std::int32_t kActiveLayer = cmd::kTargetActiveLayer;
constexpr std::int32_t kShownImage = cmd::kTargetShownImage;
constexpr std::int32_t kLayerFirst = cmd::kTargetLayer;
// Indexed by the stroke type itself: choiceText looks a name up by options_.strokeType, and the
// type menu stores kStrokeBase plus the index. The order must therefore follow the type constants.
constexpr const char *kStrokeNames[] = {"なし", "簡易", "曲線1", "曲線1A", "曲線2", "曲線2A"};

// The base rectangles of the 33 parts.
constexpr Box kBase[OptWnd::kPartCount] = {
    {10, 10, 26, 14},  {35, 10, 100, 15}, {139, 10, 25, 16}, {10, 10, 85, 14},  {10, 30, 24, 14},
    {34, 30, 28, 16},  {70, 30, 85, 14},  {122, 49, 50, 14}, {10, 49, 24, 14},  {34, 49, 80, 16},
    {10, 10, 36, 14},  {50, 10, 60, 16},  {114, 10, 40, 16}, {10, 30, 60, 14},  {70, 30, 40, 16},
    {114, 30, 40, 16}, {157, 10, 11, 16}, {20, 10, 80, 14},  {10, 10, 20, 14},  {30, 10, 38, 16},
    {80, 10, 20, 14},  {100, 10, 38, 16}, {10, 30, 20, 14},  {30, 30, 38, 16},  {80, 30, 20, 14},
    {100, 30, 38, 16}, {58, 50, 80, 16},  {94, 30, 40, 14},  {139, 30, 25, 16}, {94, 50, 40, 14},
    {139, 50, 25, 16}, {10, 30, 70, 14},  {10, 50, 50, 14}};

Box moved(Box b, std::int32_t dy) {
    b.y += dy;
    return b;
}

// Only these two types use the averaging distance and point count; for the others the averaging
// parts are hidden and choose refuses new values.
bool averagingType(std::int32_t type) {
    return type == kStrokeSmoothBSpline || type == kStrokeSmoothBezier;
}

} // namespace

// Builds the menus whose entries stay the same for the life of the window. Each action carries its
// command number as data. The target and number menus are filled later, when they are asked for,
// because their entries depend on the layers or on the part.
OptWnd::OptWnd(ModeMngr &modes, ToolOptions &options, MtdWnd *brush, OptWndHost &host)
    : DockUICtrlWnd("オプション"), modes_(modes), options_(options), brush_(brush), host_(host) {
    for (std::int32_t t = 0; t < 6; ++t)
        typeMenu_.addAction(QString::fromUtf8(kStrokeNames[t]))->setData(kStrokeBase + t);
    const struct {
        std::int32_t id;
        const char *text;
    } crops[] = {{cmd::kTrackPaper, "用紙サイズを選択(&P)"},
                 {cmd::kTrackLayer, "レイヤサイズを選択(&L)"},
                 {cmd::kTrackContent, "レイヤの有効画像サイズを選択(&M)"},
                 {0, nullptr},
                 {cmd::kTrackFit, "用紙サイズに収める(&F)"}};
    // An entry without text becomes a separator. The ids of the others are full command ids, which
    // choose hands to routeCommand unchanged.
    for (const auto &c : crops) {
        if (!c.text)
            cropMenu_.addSeparator();
        else
            cropMenu_.addAction(QString::fromUtf8(c.text))->setData(c.id);
    }
    QMenu *save = memoryMenu_.addMenu(QStringLiteral("保存(&S)"));
    QMenu *load = memoryMenu_.addMenu(QStringLiteral("読み込み(&L)"));
    // The preset commands must be numbered consecutively: the entry labelled 3 carries
    // kSaveStrokePreset1 + 2 or kLoadStrokePreset1 + 2.
    for (int n = 0; n < 5; ++n) {
        save->addAction(QStringLiteral("保存 &%1").arg(n + 1))
            ->setData(cmd::kSaveStrokePreset1 + n);
        load->addAction(QStringLiteral("読み込み &%1").arg(n + 1))
            ->setData(cmd::kLoadStrokePreset1 + n);
    }
}

// Links the parameter blocks to their handlers, describes the parts and lets the base class create
// them. The descriptions hold pointers to the parameter members, so those are filled in first.
// Returns false if the base class fails or the arrow image is not valid.
bool OptWnd::create(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults) {
    sliderParams_.handler = &slider_;
    sliderParams_.defaultMin = 1;
    sliderParams_.defaultMax = 100;
    numberParams_.handler = &numbers_;
    numberParams_.baseId = 2070;
    // The type and number menus add kStrokeBase to their values, and commandBase names the same
    // base, as choose expects the bare number. The target and crop blocks get no base here because
    // choose compares or routes their full command ids.
    choiceParams_.handler = &choices_;
    choiceParams_.commandBase = kStrokeBase;
    targetParams_.handler = &choices_;
    cropParams_.handler = &choices_;
    checkParams_.handler = &checks_;
    memoryParams_.handler = &memory_;
    memoryParams_.initialOpacity = 255;
    static const char *const kTexts[kPartCount] = {"濃度",
                                                   nullptr,
                                                   nullptr,
                                                   "中心から描画",
                                                   "範囲",
                                                   nullptr,
                                                   "アンチエイリアス",
                                                   "隣接",
                                                   "対象",
                                                   nullptr,
                                                   "補間法",
                                                   nullptr,
                                                   nullptr,
                                                   "平均距離/数",
                                                   nullptr,
                                                   nullptr,
                                                   nullptr,
                                                   "レイヤ自動選択",
                                                   "X",
                                                   nullptr,
                                                   "Y",
                                                   nullptr,
                                                   "W",
                                                   nullptr,
                                                   "H",
                                                   nullptr,
                                                   nullptr,
                                                   "始点濃度",
                                                   nullptr,
                                                   "終点濃度",
                                                   nullptr,
                                                   "半透明有効",
                                                   "単色"};
    descs_.clear();
    // The part id is also the index into kBase, kTexts and descs_. A new part needs an entry in
    // both tables at the position of its id, or the parts after it get the wrong box and text.
    for (std::int32_t i = 0; i < kPartCount; ++i) {
        UIPartDesc d = labelPartDesc(i, kBase[i], kTexts[i]);
        // Each part starts as a label with its box and text, and the cases turn it into something
        // else where needed. Number and arrow parts are described afresh, the others keep the
        // label's text and change only kind, style or parameters.
        switch (i) {
        case kDensitySlider:
            d.kind = kUISlider;
            d.params = &sliderParams_;
            break;
        case kDensityField:
        case kRange:
        case kX:
        case kY:
        case kW:
        case kH:
        case kStartDensity:
        case kEndDensity:
            d = numberPartDesc(i, kBase[i], &numberParams_);
            break;
        case kFromCentre:
        case kAntialias:
        case kConnect:
        case kAutoSelect:
        case kEnableOpacity:
        case kSingleColour:
            d.kind = kUICheck;
            d.params = &checkParams_;
            break;
        case kTarget:
        case kStrokeType:
        case kSections:
        case kAverageDistance:
        case kAveragePoints:
        case kCrop:
            d.kind = kUIChoice;
            d.style = uitext::kCentredLine;
            d.params = i == kTarget ? &targetParams_ : i == kCrop ? &cropParams_ : &choiceParams_;
            break;
        case kStrokeMemory:
            d = arrowPartDesc(i, kBase[i], &memoryParams_);
            break;
        case kXLabel:
        case kYLabel:
        case kWLabel:
        case kHLabel:
        case kStartDensityLabel:
        case kEndDensityLabel:
            d.style = uitext::kCentredLine;
            break;
        default:
            break;
        }
        descs_.push_back(d);
    }
    // The size is overwritten in a copy of the defaults, so the panel gets its fixed client size
    // whatever the defaults ask for.
    DockWndDefault record = defaults;
    record.width = kClientSize.w;
    record.height = kClientSize.h;
    if (!UICtrlWnd::create(frame, owner, record, descs_.data(), static_cast<int>(descs_.size())))
        return false;
    parts.setBgColor(kButtonFaceColor);
    // The stroke memory button draws this image, so creation is reported as failed without it.
    if (!menuArrowImage().isValid()) {
        threadSink().warning("OptWnd::create: failed to create buttons!");
        return false;
    }
    // The parts still sit at their base boxes, several of which overlap, until this first layout
    // sorts them out.
    rebuildForMode();
    return true;
}

// A deferred refresh is left to the base class; only an immediate one pays for a new layout.
void OptWnd::refresh(bool deferred) {
    UICtrlWnd::refresh(deferred);
    if (!deferred)
        rebuildForMode();
}

void OptWnd::onSized(int cx, int cy) {
    UICtrlWnd::onSized(cx, cy);
    rebuildForMode();
}

// Only the brush and shapes pages show the brush's own density; the other pages keep theirs in
// options_ and need no update here. The row is refreshed through refreshPart, so a density being
// typed is not overwritten.
void OptWnd::brushChanged(const PenMethodObj &, bool) {
    const std::int32_t p = page();
    if (rows_.density && (p == ToolOptPage::kBrush || p == ToolOptPage::kShapes))
        setDensityRowState(true);
}

// --- layout -----------------------------------------------------------------------------------

Box OptWnd::partBox(std::int32_t part) const {
    // An unknown part gives an empty box instead of an error.
    const UIPart *p = parts.part(part);
    return p ? p->rect() : Box{};
}

// Shows or hides a part and moves it in one step. The child control is placed last, after the
// visibility and rectangle it has to follow are set. Ids without a part are ignored.
void OptWnd::place(std::int32_t part, Box box, bool shown) {
    UIPart *p = parts.part(part);
    if (!p)
        return;
    p->setShown(shown);
    p->setRect(box);
    p->placeChild();
}

// Skips the field whose entry is being stored, since updating it would replace the text the user
// is working on. Number fields are updated in addition to the repaint of their area.
void OptWnd::refreshPart(std::int32_t part) {
    if (part == entering_)
        return;
    if (UIPart *p = parts.part(part)) {
        if (auto *field = dynamic_cast<UINumEditPart *>(p))
            field->update();
        parts.invalidatePart(part);
    }
}

// Relies on the ids of the label, slider and field being consecutive, as do the other loops here
// that run from one part to another. Reordering the ids would change which parts a row covers.
void OptWnd::setDensityRowState(bool shown) {
    rows_.density = shown;
    for (std::int32_t part = kDensityLabel; part <= kDensityField; ++part)
        place(part, kBase[part], shown);
    if (shown) {
        refreshPart(kDensitySlider);
        refreshPart(kDensityField);
    }
}

// Reads rows_.position to choose the height: y is 30 below a visible X/Y row and 10 without one.
// The position flag must therefore be up to date before this is called.
void OptWnd::showLayerAutoSelect(bool shown, bool enabled) {
    rows_.autoSelect = shown;
    place(kAutoSelect, {10, rows_.position ? 30 : 10, 80, 14}, shown);
    if (UIPart *p = parts.part(kAutoSelect))
        p->setEnabled(enabled);
}

// Shows the automatic layer selection for the moving and splitting tools of the layer group.
// Returns whether the check is visible, not whether it can be used.
bool OptWnd::syncMoveToolOption() {
    const ToolPair tool = modes_.currentTool();
    bool shown = false, enabled = false;
    if (tool.mode == Mode::kLayerTools) {
        switch (tool.sub) {
        case LayerSub::kMoveLayer:
        case LayerSub::kMoveSelection:
        case LayerSub::kMoveSelectedLayer:
        case LayerSub::kKeyMoveSelection:
        case LayerSub::kSplit:
            shown = enabled = true;
            break;
        // For these tools the check stays visible but disabled.
        case LayerSub::kKeyMoveLayer:
        case LayerSub::kKeyMoveLayerAndSelection:
        case LayerSub::kKeySplit:
            shown = true;
            break;
        default:
            break;
        }
    }
    showLayerAutoSelect(shown, enabled);
    return shown;
}

// Sets up the X/Y and W/H rows for a page and returns whether the X/Y row is visible. The
// comparisons need the page constants from kLayerMove to kRectTracker to be in one unbroken run.
// The trim page shows the sizes, but only the tracker page lets them be edited.
bool OptWnd::showMovePageRows(std::int32_t p) {
    rows_.position = p >= ToolOptPage::kLayerMove && p <= ToolOptPage::kRectTracker;
    rows_.size = p == ToolOptPage::kTrim || p == ToolOptPage::kRectTracker;
    // On the layer move page an earlier permission is carried over: setMoveValues grants it, and a
    // new layout must not take it away. The tracker page always allows editing.
    rows_.positionEditable =
        p == ToolOptPage::kRectTracker || (p == ToolOptPage::kLayerMove && rows_.positionEditable);
    rows_.sizeEditable = p == ToolOptPage::kRectTracker;
    if (p < ToolOptPage::kLayerMove || p > ToolOptPage::kRectTracker)
        rows_.positionEditable = rows_.sizeEditable = false;
    for (std::int32_t part = kXLabel; part <= kY; ++part)
        place(part, kBase[part], rows_.position);
    for (std::int32_t part = kWLabel; part <= kH; ++part)
        place(part, kBase[part], rows_.size);
    // The X and Y ids come before those of W and H, so the comparison with kY picks the right
    // permission. A field may have no control, in which case there is nothing to lock.
    for (const std::int32_t part : {kX, kY, kW, kH}) {
        const bool editable = part <= kY ? rows_.positionEditable : rows_.sizeEditable;
        if (auto *field = numberPart(*this, part))
            if (field->control())
                field->control()->setReadOnly(!editable);
    }
    return rows_.position;
}

// Derives the whole layout from the current page, tool and options. It can be called at any time
// and does nothing unless the full set of parts exists, so size or refresh events during creation
// do no harm.
void OptWnd::rebuildForMode() {
    if (parts.count() != kPartCount)
        return;
    const std::int32_t p = page();
    // These are the pages for which getPartValue and storeDensity have a density; a page added
    // here needs a case in both.
    const bool density = p == ToolOptPage::kBrush || p == ToolOptPage::kGradient ||
                         p == ToolOptPage::kShapes || p == ToolOptPage::kFill ||
                         p == ToolOptPage::kErase || p == ToolOptPage::kTextInput ||
                         p == ToolOptPage::kBucket;
    rows_.interpolation = p == ToolOptPage::kBrush;
    rows_.gradient = p == ToolOptPage::kGradient;
    // The bucket and automatic selection pages also have an antialias check, but it belongs to
    // their range rows and is placed by the rows_.range branch further down.
    rows_.antialias =
        p == ToolOptPage::kFill || p == ToolOptPage::kErase || p == ToolOptPage::kSelection;
    rows_.range = p == ToolOptPage::kBucket || p == ToolOptPage::kAutoSelect;
    rows_.crop = p == ToolOptPage::kTrim;
    setDensityRowState(density);
    rows_.fromCentre = modes_.isBoxTool();
    // The check takes the second line below the density row, or the first line if that row is
    // hidden.
    place(kFromCentre, {10, density ? 30 : 10, 85, 14}, rows_.fromCentre);
    // Without the density row the range rows move up one line of 20 pixels, so the range field
    // goes from y = 30 to y = 10. This happens on the automatic selection page, which has no
    // density.
    const std::int32_t rangeShift = density ? 0 : -20;
    for (std::int32_t part = kRangeLabel; part <= kTarget; ++part)
        place(part, moved(kBase[part], rangeShift), rows_.range);
    const std::int32_t type = strokeType();
    // The interpolation parts start at y = 10 in kBase and move down 20 pixels below the density
    // row. The averaging label and its two values appear only for an averaging type, while the
    // section count stays visible for each type.
    for (std::int32_t part = kStrokeLabel; part <= kStrokeMemory; ++part) {
        const bool averaging = part >= kAveragingLabel && part <= kAveragePoints;
        place(part, moved(kBase[part], density ? 20 : 0),
              rows_.interpolation && (!averaging || averagingType(type)));
    }
    // The range loop above also runs over kAntialias, whose id lies between kRangeLabel and
    // kTarget, and hides it on pages without a range. The placement must come after that loop so
    // that fill, erase and selection pages get their check back.
    if (rows_.range) {
        place(kAntialias, moved(kBase[kAntialias], rangeShift), true);
    } else {
        // The check goes below whatever stands above it: y = 50 under both the density and the
        // centre row, 30 under one of them, and 10 under none.
        const std::int32_t d = rows_.fromCentre && density   ? 20
                               : rows_.fromCentre || density ? 0
                                                             : -20;
        place(kAntialias, {10, 30 + d, 85, 14}, rows_.antialias);
    }
    // This must run before syncMoveToolOption, which places the automatic selection check
    // according to the position flag set here.
    showMovePageRows(p);
    syncMoveToolOption();
    place(kCrop, kBase[kCrop], rows_.crop);
    // The result is kept so that gradientChanged can tell whether the rows on screen are out of
    // date.
    rows_.twoColours = twoColourRows();
    for (std::int32_t part = kStartDensityLabel; part <= kEnableOpacity; ++part)
        place(part, kBase[part], rows_.twoColours);
    // Depends on the opacity check, which is why toggleCheck asks for a new layout when that one
    // changes.
    place(kSingleColour, kBase[kSingleColour], rows_.twoColours && options_.gradEnbOpaque);
    // All number fields take their value again, since a page change can give the same field
    // another source. The field being entered is left out, as in refreshPart.
    for (std::int32_t part = 0; part < kPartCount; ++part)
        if (auto *field = dynamic_cast<UINumEditPart *>(parts.part(part));
            field && part != entering_)
            field->update();
    // The buffer has to be marked stale first, because repaint draws at once and would otherwise
    // show the old layout.
    parts.setBufferValid(false);
    if (clientArea())
        clientArea()->repaint();
}

// Needs rows_.gradient from the current layout. The start and end density rows are for the
// gradient page, and only while the host has no current gradient.
bool OptWnd::twoColourRows() {
    return rows_.gradient && !host_.hasCurrentGradient();
}

// Compares with the state last laid out, so a gradient change that does not affect the rows costs
// no rebuild. On other pages both sides are false.
void OptWnd::gradientChanged() {
    if (twoColourRows() != rows_.twoColours)
        rebuildForMode();
}

// --- values -----------------------------------------------------------------------------------

bool OptWnd::getPartValue(std::int32_t part, std::int32_t &value, std::int32_t &min,
                          std::int32_t &max) {
    // Returns the value and limits of a numeric part. False means that the part has no value on
    // this page; the outputs are then not to be used, although the limits may have been written.
    const std::int32_t p = page();
    switch (part) {
    case kDensitySlider:
    case kDensityField: {
        min = 1;
        max = 100;
        switch (p) {
        case ToolOptPage::kBrush:
        case ToolOptPage::kShapes:
            // The brush keeps its density in tenths of a per cent and the division drops the rest,
            // so 855 reads as 85. Without a brush 100 is shown.
            value = brush_ ? brush_->ends().current().params.density / 10 : 100;
            return true;
        case ToolOptPage::kGradient:
            value = options_.gradOpaque;
            return true;
        case ToolOptPage::kFill:
            value = options_.fillOpaque;
            return true;
        case ToolOptPage::kErase:
            value = options_.eraseOpaque;
            return true;
        case ToolOptPage::kTextInput:
            value = options_.textOpaque;
            return true;
        case ToolOptPage::kBucket:
            value = options_.seedfillOpaque;
            return true;
        default:
            return false;
        }
    }
    case kRange:
        if (p != ToolOptPage::kBucket && p != ToolOptPage::kAutoSelect)
            return false;
        // Both pages share one field, but each has a limit of its own in the options.
        value = p == ToolOptPage::kBucket ? options_.seedfillLimit : options_.wandLimit;
        min = 0;
        max = 300;
        return true;
    case kX:
    case kY:
    case kW:
    case kH: {
        // The field ids are two apart, with a label between them, so kX, kY, kW and kH give 0, 1,
        // 2 and 3.
        const Value &v = xywh_[static_cast<std::size_t>((part - kX) / 2)];
        value = v.value;
        min = v.min;
        max = v.max;
        return true;
    }
    case kStartDensity:
    case kEndDensity:
        value = part == kStartDensity ? options_.gradColOpaque0 : options_.gradColOpaque1;
        min = 0;
        max = 100;
        return true;
    default:
        return false;
    }
}

// Stores a density where getPartValue reads it for the same page and returns whether it changed.
// The value must already lie in 1..100, which setToolDensity sees to. With no brush, or on a page
// without a density, nothing is stored.
bool OptWnd::storeDensity(std::int32_t v) {
    switch (page()) {
    case ToolOptPage::kBrush:
    case ToolOptPage::kShapes:
        return brush_ && brush_->setDensity(v);
    case ToolOptPage::kGradient:
        return std::exchange(options_.gradOpaque, v) != v;
    case ToolOptPage::kFill:
        return std::exchange(options_.fillOpaque, v) != v;
    case ToolOptPage::kErase:
        return std::exchange(options_.eraseOpaque, v) != v;
    case ToolOptPage::kTextInput:
        return std::exchange(options_.textOpaque, v) != v;
    case ToolOptPage::kBucket:
        return std::exchange(options_.seedfillOpaque, v) != v;
    default:
        return false;
    }
}

// Sends the host a size held between 8 and the paper limits but leaves xywh_ as it is: a stored
// width of 3 goes out as 8. refreshAfterEntry brings the stored sizes into line afterwards.
void OptWnd::applyTracker() {
    const PaperSizeLimits &limits = paperLimits();
    host_.applyTrackerRect({xywh_[0].value, xywh_[1].value,
                            std::clamp(xywh_[2].value, 8, limits.maxWidth),
                            std::clamp(xywh_[3].value, 8, limits.maxHeight)});
}

// The common way in for all numeric changes, from the slider as well as the fields. Values are
// clamped here, so callers may pass anything. The result tells whether an option changed; the X,
// Y, W and H parts give false even when the host was told, because they are not options.
bool OptWnd::setToolDensity(std::int32_t part, std::int32_t value) {
    const std::int32_t p = page();
    switch (part) {
    case kDensitySlider:
    case kDensityField: {
        const std::int32_t v = std::clamp(value, 1, 100);
        const bool changed = storeDensity(v);
        // Slider and field show the same density, so the one that did not cause the change has to
        // follow.
        refreshPart(part == kDensitySlider ? kDensityField : kDensitySlider);
        // The host takes the density as a byte, looked up by per cent. The clamp above keeps the
        // index within 1..100.
        if (changed)
            host_.textDensityChanged(kByteOfPercent[static_cast<std::size_t>(v)]);
        return changed;
    }
    case kRange: {
        const std::int32_t v = std::clamp(value, 0, 300);
        // Other pages have no limit to store, and without this test the choice below would write
        // to the wand's.
        if (p != ToolOptPage::kBucket && p != ToolOptPage::kAutoSelect)
            return false;
        std::int32_t &limit =
            p == ToolOptPage::kBucket ? options_.seedfillLimit : options_.wandLimit;
        return std::exchange(limit, v) != v;
    }
    case kX:
    case kY: {
        Value &v = xywh_[static_cast<std::size_t>((part - kX) / 2)];
        v.value = std::clamp(value, v.min, v.max);
        // The tracker takes the whole rectangle, a layer move only the position. On other pages
        // the number is just kept in xywh_.
        if (p == ToolOptPage::kRectTracker)
            applyTracker();
        else if (p == ToolOptPage::kLayerMove)
            host_.applyMovePosition({xywh_[0].value, xywh_[1].value});
        return false;
    }
    case kW:
    case kH: {
        // Sizes can be changed only on the tracker page; elsewhere the entry is dropped before it
        // reaches xywh_.
        if (p != ToolOptPage::kRectTracker)
            return false;
        Value &v = xywh_[static_cast<std::size_t>((part - kX) / 2)];
        v.value = std::clamp(value, v.min, v.max);
        applyTracker();
        return false;
    }
    case kStartDensity:
    case kEndDensity: {
        const std::int32_t v = std::clamp(value, 0, 100);
        std::int32_t &slot =
            part == kStartDensity ? options_.gradColOpaque0 : options_.gradColOpaque1;
        const bool changed = std::exchange(slot, v) != v;
        // The gradient is updated only for a real change, so entering the same density again costs
        // nothing.
        if (changed)
            host_.updateGradient();
        return changed;
    }
    default:
        return false;
    }
}

// Takes over the rectangle from the tracker and opens all four fields for editing. The host is not
// called back from here, so showing a rectangle does not apply it again.
void OptWnd::setTrackerRect(const Box &r) {
    const PaperSizeLimits &limits = paperLimits();
    // The lower position limit is fixed and the upper one moves with the rectangle: x = 200
    // accepts -1000 to 1200. A size may be as small as 0 here; the minimum of 8 is applied when it
    // is sent or after an entry.
    xywh_ = {{Value{r.x, -1000, r.x + 1000}, Value{r.y, -1000, r.y + 1000},
              Value{r.w, 0, limits.maxWidth}, Value{r.h, 0, limits.maxHeight}}};
    // The rows are opened directly, without a full layout. The next rebuildForMode works the flags
    // out again from the page.
    rows_.position = rows_.size = rows_.positionEditable = rows_.sizeEditable = true;
    for (std::int32_t part = kXLabel; part <= kH; ++part)
        place(part, kBase[part], true);
    for (const std::int32_t part : {kX, kY, kW, kH}) {
        if (auto *field = numberPart(*this, part); field && field->control())
            field->control()->setReadOnly(false);
        refreshPart(part);
    }
}

// Shows the position of a layer move with limits chosen by the caller. Each range must have its
// lower bound first, because setToolDensity passes the pair to std::clamp, which requires that
// order. The flag set here is the one that showMovePageRows carries over.
void OptWnd::setMoveValues(Point at, std::pair<std::int32_t, std::int32_t> xRange,
                           std::pair<std::int32_t, std::int32_t> yRange) {
    xywh_[0] = {at.x, xRange.first, xRange.second};
    xywh_[1] = {at.y, yRange.first, yRange.second};
    rows_.position = rows_.positionEditable = true;
    for (std::int32_t part = kXLabel; part <= kY; ++part)
        place(part, kBase[part], true);
    for (const std::int32_t part : {kX, kY}) {
        if (auto *field = numberPart(*this, part); field && field->control())
            field->control()->setReadOnly(false);
        refreshPart(part);
    }
}

// Fills out only if the part has a value on this page; otherwise out is left untouched.
bool OptWnd::fieldNumber(std::int32_t part, FieldNumber &out) {
    std::int32_t v = 0, lo = 0, hi = 100;
    if (!getPartValue(part, v, lo, hi))
        return false;
    out = {v, lo, hi, 0};
    return true;
}

// Stores a typed number, then brings the other parts up to date. The inner block limits how long
// the field counts as being entered.
void OptWnd::fieldEntered(std::int32_t part, std::int32_t value) {
    {
        // The previous value is put back instead of a fixed one, so a nested entry does not end
        // the outer one too early. The destructor does this on each way out of the block,
        // including an exception.
        const std::int32_t before = entering_;
        entering_ = part;
        struct Restore {
            std::int32_t &slot;
            std::int32_t value;
            ~Restore() { slot = value; }
        } restore{entering_, before};
        setToolDensity(part, value);
    }
    // Runs after entering_ has been restored, so that the field just entered can now be refreshed
    // and show a corrected value.
    refreshAfterEntry(part);
}

// Updates what depends on the entered part. For the density only the slider follows. A range entry
// leads to a full layout, which also updates the range field itself.
void OptWnd::refreshAfterEntry(std::int32_t part) {
    if (part == kDensityField && rows_.density) {
        refreshPart(kDensitySlider);
        return;
    }
    if (part == kRange) {
        rebuildForMode();
        return;
    }
    if (part != kX && part != kY && part != kW && part != kH)
        return;
    // The stored sizes now get the same limits that applyTracker used for the host, and the fields
    // show them: an entered width of 3 turns into 8.
    const PaperSizeLimits &limits = paperLimits();
    xywh_[2].value = std::clamp(xywh_[2].value, 8, limits.maxWidth);
    xywh_[3].value = std::clamp(xywh_[3].value, 8, limits.maxHeight);
    for (const std::int32_t p : {kX, kY, kW, kH})
        refreshPart(p);
}

// --- slider -----------------------------------------------------------------------------------

bool OptWnd::Slider::getRange(UISliderThumb *thumb) {
    // The same limits to which setToolDensity clamps a density.
    thumb->min = 1;
    thumb->max = 100;
    return true;
}

// The limits are fetched only because getPartValue asks for them; getRange supplies those of the
// slider.
bool OptWnd::Slider::getValue(std::int32_t *value) {
    std::int32_t lo = 0, hi = 0;
    return wnd_.getPartValue(kDensitySlider, *value, lo, hi);
}

// A drag can report the same value many times. lastStored_ filters out repeats, so the option and
// the host are touched only when the thumb reaches another value.
bool OptWnd::Slider::setValue(std::int32_t value) {
    if (value == lastStored_)
        return false;
    lastStored_ = value;
    wnd_.setToolDensity(kDensitySlider, value);
    return true;
}

// Stores the final value if there is one; a null pointer stores nothing. The filter is reset in
// both cases to -1, which lies outside 1..100, so the first value of the next drag is always
// taken.
void OptWnd::Slider::dragEnded(const std::int32_t *value) {
    if (value)
        wnd_.setToolDensity(kDensitySlider, *value);
    lastStored_ = -1;
}

// Single steps bypass the drag filter and report whether the density really changed.
bool OptWnd::Slider::stepValue(std::int32_t value) {
    return wnd_.setToolDensity(kDensitySlider, value);
}

// --- choices ----------------------------------------------------------------------------------

std::int32_t OptWnd::strokeType() const {
    // The option may hold a number outside the known types. Clamping it here lets currentFilter
    // use the result as an index without a test of its own.
    return std::clamp<std::int32_t>(options_.strokeType, kStrokeLine, kStrokeSmoothBezier);
}

// Each stroke type has its own filter settings, so changing the type also changes which section
// and averaging numbers are shown and edited.
StrokeFilterParams &OptWnd::currentFilter() {
    return options_.filters[static_cast<std::size_t>(strokeType())];
}

// Returns the colour source as a pair: 0 is the active layer, 1 the shown image, and 2 a certain
// layer whose index is the second number. The pair is checked against the present layers and the
// corrected result is written back, so reading it can change the options.
std::array<std::int32_t, 2> OptWnd::fillTarget(std::int32_t p) {
    std::array<std::int32_t, 2> pair =
        p == ToolOptPage::kBucket ? std::array{options_.seedfillTarget, options_.seedfillTargetRef}
                                  : std::array{options_.wandTarget, options_.wandTargetRef};
    // If the document has a target of its own, it wins over the options and is then copied into
    // them.
    std::array<std::int32_t, 2> *doc = host_.documentTarget(p);
    if (doc)
        pair = *doc;
    std::vector<std::string> names;
    std::int32_t active = -1;
    const bool paper = host_.paperLayers(names, active);
    // A layer index is good only while that layer exists. With four layers {2, 5} falls back to
    // {0, -1}, the active layer, and so does any layer choice without a paper.
    if (pair[0] == 2 &&
        (!paper || pair[1] < 0 || pair[1] >= static_cast<std::int32_t>(names.size())))
        pair = {0, -1};
    if (pair[0] < 0 || pair[0] > 2)
        pair = {0, -1};
    if (doc)
        *doc = pair;
    (p == ToolOptPage::kBucket ? options_.seedfillTarget : options_.wandTarget) = pair[0];
    (p == ToolOptPage::kBucket ? options_.seedfillTargetRef : options_.wandTargetRef) = pair[1];
    return pair;
}

// Filled anew on each call, because the layers and the checked entry can change between two
// openings. The menu stays a member, and callers get only a pointer to it.
QMenu *OptWnd::targetMenu() {
    targetMenu_.clear();
    const std::int32_t p = page();
    std::vector<std::string> names;
    std::int32_t active = -1;
    const bool paper = host_.paperLayers(names, active);
    // On pages without a fill target the pair matches no entry, so nothing is checked.
    const std::array<std::int32_t, 2> pair =
        p == ToolOptPage::kBucket || p == ToolOptPage::kAutoSelect
            ? fillTarget(p)
            : std::array<std::int32_t, 2>{-1, -1};
    QAction *a = targetMenu_.addAction(QStringLiteral("アクティブレイヤ"));
    a->setData(kActiveLayer);
    a->setCheckable(true);
    a->setChecked(pair[0] == 0);
    a = targetMenu_.addAction(QStringLiteral("表示画像"));
    a->setData(kShownImage);
    a->setCheckable(true);
    a->setChecked(pair[0] == 1);
    // Without a paper there are no layers to name, and the menu ends after its two fixed entries.
    if (!paper)
        return &targetMenu_;
    targetMenu_.addSeparator();
    QMenu *layers = targetMenu_.addMenu(QStringLiteral("レイヤ指定"));
    // The layer with the highest index is listed first, but each action carries the real index, so
    // the order on screen does not affect choose.
    for (std::int32_t i = static_cast<std::int32_t>(names.size()) - 1; i >= 0; --i) {
        QAction *layer =
            layers->addAction(QString::fromStdString(names[static_cast<std::size_t>(i)]));
        layer->setData(kLayerFirst + i);
        layer->setCheckable(true);
        layer->setChecked(pair[0] == 2 && pair[1] == i);
        // The active layer cannot be picked by name; the first entry of the menu stands for it.
        layer->setEnabled(i != active);
    }
    return &targetMenu_;
}

// Stores a choice after checking it against the part, the page and the stroke type. Numbers
// outside the range offered by Choices::getMenu are refused with false and leave the options
// unchanged.
bool OptWnd::choose(std::int32_t part, std::int32_t value) {
    StrokeFilterParams &filter = currentFilter();
    const std::int32_t type = strokeType();
    switch (part) {
    case kStrokeType:
        if (value < kStrokeLine || value > kStrokeSmoothBezier)
            return false;
        options_.strokeType = value;
        // The averaging parts depend on the type, so the layout has to follow.
        rebuildForMode();
        return true;
    case kSections:
        // The types before kStrokeBSpline have no section count, and choiceText shows dashes for
        // them.
        if (type < kStrokeBSpline || value < 2 || value > 16)
            return false;
        filter.sub = value;
        return true;
    case kAverageDistance:
        if (!averagingType(type) || value < 2 || value > 20)
            return false;
        filter.opt0 = value;
        return true;
    case kAveragePoints:
        if (!averagingType(type) || value < 3 || value > 16)
            return false;
        filter.opt1 = value;
        return true;
    case kTarget: {
        const std::int32_t p = page();
        if (p != ToolOptPage::kBucket && p != ToolOptPage::kAutoSelect)
            return false;
        std::array<std::int32_t, 2> pair{0, -1};
        // The value is a command id. For layers the offset from kLayerFirst is the index, so
        // kLayerFirst + 3 becomes {2, 3}.
        if (value == kShownImage)
            pair = {1, -1};
        else if (value >= kLayerFirst)
            pair = {2, value - kLayerFirst};
        else if (value != kActiveLayer)
            return false;
        if (std::array<std::int32_t, 2> *doc = host_.documentTarget(p))
            *doc = pair;
        (p == ToolOptPage::kBucket ? options_.seedfillTarget : options_.wandTarget) = pair[0];
        (p == ToolOptPage::kBucket ? options_.seedfillTargetRef : options_.wandTargetRef) = pair[1];
        // Called for its side effect: it checks the pair just stored and falls back to the active
        // layer if that layer is gone.
        fillTarget(p);
        return true;
    }
    case kCrop:
        // A crop entry is a command and not a setting. It is carried out by the host, and false
        // says that no choice was stored.
        host_.routeCommand(value);
        return false;
    default:
        return false;
    }
}

// Supplies the text shown on a choice part, with dashes where the current stroke type does not use
// the number.
QString OptWnd::choiceText(std::int32_t part) {
    const std::int32_t type = strokeType();
    const StrokeFilterParams &filter = currentFilter();
    switch (part) {
    case kStrokeType:
        // Tests the stored type itself, not the clamped one, so an unknown type shows the
        // placeholder text and not the name of a neighbour.
        return options_.strokeType >= kStrokeLine && options_.strokeType <= kStrokeSmoothBezier
                   ? QString::fromUtf8(kStrokeNames[options_.strokeType])
                   : QStringLiteral("(interpolate)");
    case kSections:
        return type >= kStrokeBSpline ? QString::number(filter.sub) : QStringLiteral("---");
    case kAverageDistance:
        return averagingType(type) ? QString::number(filter.opt0) : QStringLiteral("---");
    case kAveragePoints:
        return averagingType(type) ? QString::number(filter.opt1) : QStringLiteral("---");
    case kTarget: {
        const std::int32_t p = page();
        const std::array<std::int32_t, 2> pair =
            p == ToolOptPage::kBucket || p == ToolOptPage::kAutoSelect
                ? fillTarget(p)
                : std::array<std::int32_t, 2>{0, -1};
        if (pair[0] == 1)
            return QStringLiteral("表示画像");
        if (pair[0] == 2) {
            std::vector<std::string> names;
            std::int32_t active = -1;
            // The names are fetched again because fillTarget returns only the index. An empty list
            // has to be caught here, since the clamp below needs at least one name.
            if (!host_.paperLayers(names, active) || names.empty())
                return QStringLiteral("アクティブレイヤ");
            const auto i = static_cast<std::size_t>(
                std::clamp(pair[1], 0, static_cast<std::int32_t>(names.size()) - 1));
            return "[" + QString::fromStdString(names[i]) + "]";
        }
        return QStringLiteral("アクティブレイヤ");
    }
    case kCrop:
        return QStringLiteral("矩形の選択");
    default:
        return {};
    }
}

// All choice parts share this handler, and sender tells which of them is asking. With no sender
// the id becomes -1, which matches no case and gives no menu.
QMenu *OptWnd::Choices::getMenu() {
    const std::int32_t part = sender ? sender->desc().id : -1;
    const std::int32_t type = wnd_.strokeType();
    const StrokeFilterParams &filter = wnd_.currentFilter();
    // One menu serves all number choices and is refilled for each part, so it holds the numbers of
    // only one part at a time. The data is kStrokeBase plus the number, as for the stroke types.
    const auto numbers = [&](std::int32_t first, std::int32_t last, std::int32_t current) {
        wnd_.numberMenu_.clear();
        for (std::int32_t v = first; v <= last; ++v) {
            QAction *a = wnd_.numberMenu_.addAction(QString::number(v));
            a->setData(kStrokeBase + v);
            a->setCheckable(true);
            a->setChecked(v == current);
        }
        wnd_.numberMenuPart_ = part;
        return &wnd_.numberMenu_;
    };
    switch (part) {
    case kStrokeType:
        // The type menu is built once, so its check mark has to be set each time it is opened.
        checkMenuItem(wnd_.typeMenu_, kStrokeBase + wnd_.options_.strokeType);
        return &wnd_.typeMenu_;
    case kSections:
        return type >= kStrokeBSpline ? numbers(2, 16, filter.sub) : nullptr;
    case kAverageDistance:
        // The stroke type is not tested here as it is for the sections; canOpen answers that for
        // the averaging parts, and choose refuses a number that does not fit the type.
        return numbers(2, 20, filter.opt0);
    case kAveragePoints:
        return numbers(3, 16, filter.opt1);
    case kTarget:
        return wnd_.targetMenu();
    case kCrop:
        return &wnd_.cropMenu_;
    default:
        return nullptr;
    }
}

// Keeps the section and averaging choices closed while the stroke type has no use for them. Other
// parts can always open.
bool OptWnd::Choices::canOpen() {
    const std::int32_t part = sender ? sender->desc().id : -1;
    const std::int32_t type = wnd_.strokeType();
    if (part == kSections)
        return type >= kStrokeBSpline;
    if (part == kAverageDistance || part == kAveragePoints)
        return averagingType(type);
    return true;
}

// The whole panel is redrawn even if nothing was stored, because one choice can alter the text of
// others, as the stroke type does with the section count.
bool OptWnd::Choices::select(std::int32_t index) {
    const std::int32_t part = sender ? sender->desc().id : -1;
    const bool done = wnd_.choose(part, index);
    wnd_.parts.setBufferValid(false);
    if (wnd_.clientArea())
        wnd_.clientArea()->update();
    return done;
}

// The item index is ignored: the text comes from the current options of the sender part.
QString OptWnd::Choices::itemText(std::int32_t) {
    return wnd_.choiceText(sender ? sender->desc().id : -1);
}

// Only the stroke type has a selection index; for the other parts false leaves index untouched.
bool OptWnd::Choices::getSelection(std::int32_t *index) {
    const std::int32_t part = sender ? sender->desc().id : -1;
    if (part == kStrokeType) {
        *index = wnd_.options_.strokeType;
        return true;
    }
    return false;
}

// --- checks -----------------------------------------------------------------------------------

std::int32_t OptWnd::checkState(std::int32_t part) {
    // Reads the flag behind a check for the current page and tool. A part with no flag there
    // counts as off. toggleCheck makes the same choices to find the flag to write, so the two must
    // be changed together.
    const ToolPair tool = modes_.currentTool();
    const std::int32_t p = page();
    switch (part) {
    case kFromCentre: {
        std::int32_t kind = 0;
        if (!modes_.isBoxTool(&kind))
            return 0;
        // The kind reported by isBoxTool separates boxes, kind 0, from circles, and each has its
        // own flag.
        return kind == 0 ? options_.boxFromCenter : options_.circleFromCenter;
    }
    case kAntialias: {
        // Meaningful only on the fill and erase pages, where boxes and polygons have separate
        // flags. The selection page compares the sub tool with its own constant.
        const bool box = tool.sub == FillEraseSub::kFillBox || tool.sub == FillEraseSub::kEraseBox;
        if (p == ToolOptPage::kFill)
            return box ? options_.fillBoxAntialias : options_.fillPolygonAntialias;
        if (p == ToolOptPage::kErase)
            return box ? options_.eraseBoxAntialias : options_.erasePolygonAntialias;
        if (p == ToolOptPage::kSelection)
            return tool.sub == SelectionSub::kBox ? options_.selBoxAntialias
                                                  : options_.selPolygonAntialias;
        if (p == ToolOptPage::kBucket)
            return options_.seedfillAntialias;
        if (p == ToolOptPage::kAutoSelect)
            return options_.wandAntialias;
        return 0;
    }
    case kConnect:
        return p == ToolOptPage::kBucket       ? options_.seedfillConnect
               : p == ToolOptPage::kAutoSelect ? options_.wandConnect
                                               : 0;
    case kAutoSelect:
        return p == ToolOptPage::kLayerMove   ? options_.moveAutoSel
               : p == ToolOptPage::kTransform ? options_.tformAutoSel
                                              : 0;
    case kEnableOpacity:
        return options_.gradEnbOpaque;
    case kSingleColour:
        return options_.gradColSingle;
    default:
        return 0;
    }
}

// Turns a check over and returns its new state. The flag is looked up first and written in one
// place at the end, so the follow-up work applies to each part alike.
std::int32_t OptWnd::toggleCheck(std::int32_t part) {
    const bool on = checkState(part) <= 0;
    const ToolPair tool = modes_.currentTool();
    const std::int32_t p = page();
    bool *flag = nullptr;
    switch (part) {
    case kFromCentre: {
        std::int32_t kind = 0;
        if (modes_.isBoxTool(&kind))
            flag = kind == 0 ? &options_.boxFromCenter : &options_.circleFromCenter;
        break;
    }
    case kAntialias: {
        const bool box = tool.sub == FillEraseSub::kFillBox || tool.sub == FillEraseSub::kEraseBox;
        if (p == ToolOptPage::kFill)
            flag = box ? &options_.fillBoxAntialias : &options_.fillPolygonAntialias;
        else if (p == ToolOptPage::kErase)
            flag = box ? &options_.eraseBoxAntialias : &options_.erasePolygonAntialias;
        else if (p == ToolOptPage::kSelection)
            flag = tool.sub == SelectionSub::kBox ? &options_.selBoxAntialias
                                                  : &options_.selPolygonAntialias;
        else if (p == ToolOptPage::kBucket)
            flag = &options_.seedfillAntialias;
        else if (p == ToolOptPage::kAutoSelect)
            flag = &options_.wandAntialias;
        break;
    }
    case kConnect:
        flag = p == ToolOptPage::kBucket       ? &options_.seedfillConnect
               : p == ToolOptPage::kAutoSelect ? &options_.wandConnect
                                               : nullptr;
        break;
    case kAutoSelect:
        flag = p == ToolOptPage::kLayerMove   ? &options_.moveAutoSel
               : p == ToolOptPage::kTransform ? &options_.tformAutoSel
                                              : nullptr;
        break;
    case kEnableOpacity:
        flag = &options_.gradEnbOpaque;
        break;
    case kSingleColour:
        flag = &options_.gradColSingle;
        break;
    default:
        break;
    }
    // No flag belongs to this part on this page, so nothing changes and the present state is
    // returned.
    if (!flag)
        return checkState(part);
    *flag = on;
    // Both checks affect how the gradient looks, so the host updates it once the flag is written.
    if (part == kEnableOpacity || part == kSingleColour)
        host_.updateGradient();
    // The single colour check is visible only while opacity is enabled.
    if (part == kEnableOpacity)
        rebuildForMode();
    return on ? 1 : 0;
}

// The argument is ignored; the part comes from sender, and without one the check reads as off.
std::int32_t OptWnd::Checks::currentValue(std::int32_t) {
    return sender ? wnd_.checkState(sender->desc().id) : 0;
}

std::int32_t OptWnd::Checks::toggled(std::int32_t) {
    return sender ? wnd_.toggleCheck(sender->desc().id) : 0;
}

// --- memory button ----------------------------------------------------------------------------

const Dib32 *OptWnd::MemoryButton::getImageAt(std::int32_t, Point *offset) {
    *offset = {0, 0};
    const Dib32 &arrow = menuArrowImage();
    // Gives a pointer to the shared image, which the caller must not delete, or null if the image
    // is not valid.
    return arrow.isValid() ? &arrow : nullptr;
}

// Opens the save and load menu beside the button and hands the chosen command to the host. Without
// the left button, a sender or a client area nothing happens.
void OptWnd::MemoryButton::mouseDown(const UIMouse &mouse) {
    if (!mouse.held(Qt::LeftButton) || !sender || !wnd_.clientArea())
        return;
    const Box r = sender->rect();
    QPoint at = wnd_.clientArea()->mapToGlobal(QPoint(r.x + r.w, r.y));
    const QScreen *screen = QGuiApplication::screenAt(at);
    // With less than 200 pixels left on the right, the menu moves to the other side. On a screen
    // whose last column is 1919, a button ending at 1800 leaves 119, so the menu ends at the
    // button's left edge. If no screen is found, it stays on the right.
    if (screen && screen->geometry().right() - at.x() < 200)
        at = wnd_.clientArea()->mapToGlobal(QPoint(r.x, r.y)) -
             QPoint(wnd_.memoryMenu_.sizeHint().width(), 0);
    // exec waits until the menu closes and returns null if the user picked nothing.
    if (QAction *chosen = wnd_.memoryMenu_.exec(at))
        wnd_.host_.routeCommand(chosen->data().toInt());
}

// --- hints ------------------------------------------------------------------------------------

bool OptWnd::partHint(int partIndex, Point *, Qt::KeyboardModifiers, QString *text,
                      std::uint32_t *hintId) {
    // The page goes into the upper 16 bits of the id, so the same part on another page counts as a
    // new hint and gets its own text. Page 3 with a lower half of 0x12 gives 0x00030012.
    const std::int32_t p = page();
    *hintId = (static_cast<std::uint32_t>(p) << 16) | (*hintId & 0xFFFF);
    // For the same hint as before, false is returned and text is left as it was.
    if (!hintChanged(*this, *hintId))
        return false;
    // Used by the parts that the bucket and automatic selection pages share. The literals must be
    // UTF-8, as fromStdString decodes them that way.
    const std::string fill = p == ToolOptPage::kAutoSelect ? "自動選択" : "塗りつぶし";
    std::string s;
    switch (partIndex) {
    case kDensityLabel:
    case kDensitySlider:
    case kDensityField:
        // The brush page gets its own wording because its density is the brush's and not a tool
        // option.
        s = p == ToolOptPage::kBrush ? "ブラシ濃度 ： ブラシウインドウの濃度と同じです"
                                     : "ツール濃度 ： ツールの効果濃度を設定します";
        break;
    case kFromCentre:
        s = "中心から描画 ： ドラッグ開始点が図形の中心になります";
        break;
    case kRangeLabel:
    case kRange:
        s = fill + " 範囲 ： どのくらい離れた色を同一範囲とみなすかを設定します";
        break;
    case kAntialias:
        // Only the beginning depends on the page; the end of the sentence is the same for all
        // three versions.
        s = std::string(p == ToolOptPage::kAutoSelect ? "自動選択 アンチエイリアス ： 自動選択した"
                        : p == ToolOptPage::kSelection
                            ? "図形選択 アンチエイリアス ： 図形選択した"
                            : "塗りつぶし アンチエイリアス ： 塗りつぶした") +
            "領域の最外周にアンチエイリアス処理を施します";
        break;
    case kConnect:
        s = fill + " 隣接 ： クリックした点と隣接した領域が処理されます";
        break;
    case kTargetLabel:
    case kTarget:
        s = fill + " 対象 ： どこの色を参照するかを設定します";
        break;
    case kStrokeLabel:
    case kStrokeType:
        s = "ブラシ補間法 ： ブラシで線を引くときの補間法の種類を選択します";
        break;
    case kSections:
        s = "ブラシ補間 区間 ： ブラシ補間法での区間数を設定します";
        break;
    case kAveragingLabel:
    case kAverageDistance:
        s = "ブラシ補間 平均化する距離 ： 手ブレを平均化する距離を設定します";
        break;
    case kAveragePoints:
        s = "ブラシ補間 平均化する点の数 ： 手ブレとして平均化する最大の点の数を設定します";
        break;
    case kStrokeMemory:
        s = "ブラシ補間設定 保存・読み込み ： ブラシ補間設定を保存したり読み込んだりします";
        break;
    case kAutoSelect:
        s = "レイヤ自動選択 ： クリックした地点にあるレイヤを自動的に選択します";
        break;
    case kStartDensityLabel:
    case kStartDensity:
        s = "始点濃度 ： ドラッグ開始点の色の不透明度(濃度)を変更し グラデーションを半透明にします";
        break;
    case kEndDensityLabel:
    case kEndDensity:
        s = "終点濃度 ： ドラッグ終了点の色の不透明度(濃度)を変更し グラデーションを半透明にします";
        break;
    case kEnableOpacity:
        s = "半透明有効 ： 有効にすると 始点濃度 と 終点濃度 による半透明設定が使用できます";
        break;
    case kSingleColour:
        s = "単色グラデーション ： 現在の色(前景色) 1色のみでグラデーションします";
        break;
    // Parts without a case, such as the X and Y fields, set an empty text and still return true,
    // so the previous hint does not remain in text.
    default:
        break;
    }
    *text = QString::fromStdString(s);
    return true;
}

} // namespace morvane
