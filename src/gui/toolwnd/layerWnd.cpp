/*
 * Builds the layer window from a table of parts and connects those parts to the active layer of
 * the current document. The part handlers read the layer anew through activeInfo; a changed
 * attribute goes back through applyLayerAttr, which checks that editing is allowed, sends the
 * command and refreshes. An opacity drag differs: it shows limited-rate previews through a timer
 * and sends a command only when it ends. Selection and visibility have their own paths, since a
 * running layer tool may accept a selection while edits are refused. The free functions at the end
 * and those for pictures and button order serve tool bars.
 */
#include "gui/toolwnd/layerWnd.h"

#include "core/app/commandIds.h"
#include "core/blend/blendModeTable.h"
#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerInfo.h"
#include "gui/base/blendModeMenu.h"
#include "gui/base/opacityPercent.h"
#include "gui/base/toolModes.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/layerSenders.h"
#include "gui/doc/zarelDoc.h"
#include "gui/settings/btnPermutation.h"
#include "gui/tools/layerToolState.h"
#include "gui/toolwnd/layerWndMenus.h"
#include "gui/toolwnd/listWndMenus.h"
#include "gui/toolwnd/zarelDocOf.h"
#include "gui/view/zarelView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace morvane {

namespace {

using namespace uiflag;

// The layer tools' key moves take the key codes of the view's keys: this one commits.
constexpr std::uint32_t kEnterKeyCode = 0x0D;

// Two list rows of 34 pixels. The tool bar's lowest position in the table is built from this and
// kListTop: 51 + 68 + 1 = 120.
constexpr std::int32_t kListMinHeight = 68;
constexpr std::int32_t kListTop = 51;

// The order matters: the constructor pairs the rows with their parameters by position, and the
// part constants of the class select entries of this table. The parameter column is null here and
// is filled in a copy.
const UIPartDesc kParts[] = {
    {0, kUILabel, 9, 11, 25, 16, 0, 0, 0, 0, 0x24, 0, "演算", nullptr},
    {1, kUIChoice, 34, 8, 69, 17, 0, 0, 0, 0, 0x25, kGrowWidth | kKeepWidth, nullptr, nullptr},
    {2, kUILabel, 9, 31, 45, 16, 0, 0, 0, 0, 0x24, 0, "不透明度", nullptr},
    {3, kUISlider, 62, 31, 116, 16, 0, 0, 0, 0, 0, kGrowWidth | kKeepWidth, nullptr, nullptr},
    {4, kUILabel, 108, 11, 24, 16, 0, 0, 0, 0, 0x26, kMoveX | kKeepX, "保護", nullptr},
    {5, kUICheck, 135, 10, 24, 14, 0, 0, 0, 0, 0x24, kMoveX | kKeepX, "色", nullptr},
    {6, kUICheck, 161, 10, 24, 14, 0, 0, 0, 0, 0x24, kMoveX | kKeepX, "α", nullptr},
    {7, kUIRowList, 2, kListTop, 187, 177, 0, kListMinHeight, 0, 0, 0x6,
     kGrowWidth | kGrowHeight | kKeepWidth | kMinHeight, nullptr, nullptr},
    {8, kUIToolBar, 3, 228, 216, 16, 0, 0, 0, kListTop + kListMinHeight + 1, 0, kMoveY | kMinY,
     nullptr, nullptr},
};

// The first number selects the picture and, through it, the hint, so a button keeps both when the
// user's order moves it elsewhere.
const UIToolButton kButtons[] = {
    {0, cmd::kAddStandardLayer, uitb::kEnabled, 0},
    {1, cmd::kAddSingleColorButton, uitb::kEnabled, 0},
    {2, cmd::kAddFolder, uitb::kEnabled, 0},
    {0, 0, uitb::kEnabled, uitb::kSeparator},
    {3, cmd::kDuplicateLayer, uitb::kEnabled, 0},
    {4, cmd::kMergeDownButton, uitb::kEnabled, 0},
    {0, 0, uitb::kEnabled, uitb::kSeparator},
    {5, cmd::kInitialiseLayerButton, uitb::kEnabled, 0},
    {6, cmd::kDeleteLayer, uitb::kEnabled, 0},
};

// The layer tool bar's hints by picture.
const char *const kButtonHints[] = {
    "[新規レイヤ]通常レイヤを新規作成",
    "[新規単色レイヤ]単色レイヤを新規作成 : [Shift+クリック]現在の色で作成",
    "[新規フォルダ]レイヤフォルダを作成",
    "[レイヤ複製]選択レイヤを複製",
    "[クリック]下のレイヤと統合 ： [Alt+クリック]下のレイヤにコピー ： "
    "[Shift+クリック]下のレイヤに移動",
    "[レイヤ初期化]選択レイヤを初期化 ： [Shift+クリック]レイヤ透明部分の初期化",
    "[レイヤ削除]選択レイヤを削除 (フォルダ：選択フォルダ全体を削除)",
};

QImage toolImages(int count, void (*draw)(QPainter &, int)) {
    QImage strip(16 * count, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the strip must be cleared before the pictures are
    // drawn over it.
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < count; ++i) {
        // Saving and restoring keeps one picture's offset, pen and brush from leaking into the
        // next; without it the translations would add up.
        p.save();
        p.translate(16 * i, 0);
        draw(p, i);
        p.restore();
    }
    return strip;
}

void drawPage(QPainter &p, QColor fill) {
    // The pen and brush stay set after the call, and callers build on that. The one-pixel outline
    // makes the page 11 by 14 pixels.
    p.setPen(QColor(40, 40, 40));
    p.setBrush(fill);
    p.drawRect(3, 1, 10, 13);
}

} // namespace

// The case numbers are the picture numbers of kButtons and the indices of kButtonHints; the three
// must change together.
QImage layerToolImages() {
    return toolImages(7, [](QPainter &p, int i) {
        switch (i) {
        case 0: // a new page
            drawPage(p, Qt::white);
            p.fillRect(9, 9, 6, 2, QColor(0, 120, 0));
            p.fillRect(11, 7, 2, 6, QColor(0, 120, 0));
            break;
        case 1: // a page of one colour
            drawPage(p, QColor(90, 140, 220));
            break;
        case 2: // a folder
            p.setPen(QColor(120, 90, 20));
            p.setBrush(QColor(240, 200, 90));
            p.drawRect(1, 4, 13, 9);
            p.drawRect(1, 2, 5, 2);
            break;
        case 3: // two pages
            drawPage(p, Qt::white);
            // Drawn second with the pen and brush left by drawPage, so this page covers part of
            // the first and seems to lie in front.
            p.drawRect(1, 3, 10, 12);
            break;
        case 4: // merge down: an arrow onto a bar
            p.fillRect(7, 1, 2, 8, QColor(40, 40, 40));
            p.setBrush(QColor(40, 40, 40));
            p.drawPolygon(QPolygon({QPoint(4, 8), QPoint(11, 8), QPoint(7, 12)}));
            p.fillRect(2, 13, 12, 2, QColor(40, 40, 40));
            break;
        case 5: // an emptied page
            drawPage(p, Qt::white);
            p.setPen(QColor(200, 0, 0));
            p.drawLine(5, 4, 11, 11);
            break;
        default: // a waste bin
            p.setPen(QColor(40, 40, 40));
            p.setBrush(QColor(200, 200, 200));
            p.drawRect(4, 4, 8, 11);
            p.drawLine(2, 3, 13, 3);
            p.drawLine(6, 1, 9, 1);
            break;
        }
    });
}

QImage maskToolImages() {
    return toolImages(7, [](QPainter &p, int i) {
        // The pen is chosen before the switch: dotted outlines for pictures 0 and 1, solid ones
        // for the rest. The last picture replaces it with a thicker red pen.
        p.setPen(QPen(QColor(40, 40, 40), 1, i < 2 ? Qt::DotLine : Qt::SolidLine));
        p.setBrush(Qt::NoBrush);
        switch (i) {
        case 0: // a mask into the selection
        case 1: // the selection into a new mask
            p.drawRect(1, 1, 13, 13);
            p.fillRect(4, 4, 8, 8, i == 0 ? QColor(60, 60, 60) : QColor(255, 255, 255));
            break;
        case 2: // the selection into a single-colour layer
        case 3: // a single-colour layer into the selection
            p.fillRect(2, 2, 12, 12, QColor(90, 140, 220));
            p.drawRect(1, 1, 13, 13);
            break;
        case 4: // a copy
            p.drawRect(1, 1, 9, 9);
            p.drawRect(5, 5, 9, 9);
            break;
        case 5: // inverted
            p.fillRect(1, 1, 7, 14, QColor(40, 40, 40));
            p.drawRect(1, 1, 13, 13);
            break;
        default: // cleared
            p.setPen(QPen(QColor(200, 0, 0), 2));
            p.drawLine(3, 3, 12, 12);
            p.drawLine(12, 3, 3, 12);
            break;
        }
    });
}

void applyButtonPermutation(std::vector<UIToolButton> &buttons, std::string &text) {
    BtnPermutation permutation;
    // The limit is set before parsing because the swaps below index the vector without a check of
    // their own.
    permutation.lastIndex = static_cast<std::int32_t>(buttons.size()) - 1;
    // The pairs are applied one after another, so their order counts: 0-2 then 2-3 turns A B C D
    // into C B A D and then C B D A. The text is afterwards rewritten from the parsed pairs.
    permutation.parse(text);
    for (const auto &[a, b] : permutation.pairs)
        std::swap(buttons[static_cast<std::size_t>(a)], buttons[static_cast<std::size_t>(b)]);
    permutation.format(text);
}

void setListToolBar(UIToolBarParams &params, std::int32_t controlId,
                    std::vector<UIToolButton> &buttons, const QImage &images,
                    UIPartHandler &handler) {
    // The parameters keep pointers to the image and to the vector's storage. Both must outlive
    // them, and the vector must not grow afterwards, or the button pointer and count go stale.
    params.controlId = controlId;
    params.buttonCount = static_cast<std::int32_t>(buttons.size());
    params.bitmap = &images;
    params.buttons = buttons.data();
    params.buttonWidth = 16;
    params.buttonHeight = 16;
    params.handler = &handler;
}

// --- the blend-mode pop-up ------------------------------------------------------------------

QMenu *BlendPopupHandler::getMenu() {
    LayerInfo info;
    // The check mark is set at each opening, as the active layer may have changed since the last
    // one. When the layer can't be read the menu keeps its earlier mark.
    if (wnd_.activeInfo(info))
        checkBlendModeMenu(*wnd_.blendMenu(), LayerWnd::kFirstModeId, info.attrs.blendMode);
    return wnd_.blendMenu();
}

bool BlendPopupHandler::canOpen() {
    LayerInfo info;
    // A folder has no mode to choose; a refused edit opens nothing.
    if (wnd_.paper() == nullptr || wnd_.editRefusal() != 0 || !wnd_.activeInfo(info) ||
        info.isFolder) {
        wnd_.beep();
        return false;
    }
    return true;
}

// The index is the blend mode itself. Choosing the mode the layer already has sends no command.
// The other attributes go back as they were read, so only the mode changes.
bool BlendPopupHandler::select(std::int32_t index) {
    LayerInfo info;
    if (index < 0 || index > kLastLayerBlendMode || !wnd_.activeInfo(info) ||
        info.attrs.blendMode == index)
        return false;
    info.attrs.blendMode = index;
    wnd_.applyLayerAttr(wnd_.activeLayer(), info);
    return true;
}

// The index is ignored, since the text describes the active layer: empty without a paper, a fixed
// label for a folder, otherwise the name of its mode.
QString BlendPopupHandler::itemText(std::int32_t) {
    if (wnd_.paper() == nullptr)
        return {};
    LayerInfo info;
    if (!wnd_.activeInfo(info))
        return QStringLiteral("(failed)");
    if (info.isFolder)
        return QString::fromUtf8("[フォルダ]");
    return QString::fromUtf8(BlendModeTable::modeName(info.attrs.blendMode));
}

bool BlendPopupHandler::getSelection(std::int32_t *index) {
    LayerInfo info;
    if (!wnd_.activeInfo(info))
        return false;
    *index = info.attrs.blendMode;
    return true;
}

// --- the opacity slider ---------------------------------------------------------------------

void OpacitySliderHandler::dragStarted(std::int32_t) {
    wnd_.opacityDragStarted();
}

void OpacitySliderHandler::dragEnded(const std::int32_t *value) {
    wnd_.opacityDragEnded(value);
}

bool OpacitySliderHandler::getValue(std::int32_t *value) {
    // During a drag the slider follows the percentage last previewed, not the layer's stored
    // opacity. Before the first preview that value is -1, and the call reports that there is none.
    if (wnd_.opacityDragging()) {
        *value = std::max(wnd_.lastShownPercent(), 0);
        return wnd_.lastShownPercent() >= 0;
    }
    LayerInfo info;
    if (!wnd_.activeInfo(info))
        return false;
    *value = byteToPercent(info.attrs.opacity);
    return true;
}

bool OpacitySliderHandler::setValue(std::int32_t value) {
    // A drag position only leads to a preview; the command follows in opacityDragEnded. stepValue
    // below, in contrast, sets the opacity at once.
    wnd_.opacityDragTo(value);
    return true;
}

bool OpacitySliderHandler::stepValue(std::int32_t value) {
    return wnd_.setOpacity(std::clamp(value, 0, 100));
}

// --- the protection check boxes ------------------------------------------------------------

std::int32_t ProtectCheckHandler::currentValue(std::int32_t) {
    // Asked at every draw: the boxes follow the layer shown, whatever made it active (a command,
    // an undo, another paper) since the window's last refresh.
    if (sender != nullptr)
        sender->setEnabled(wnd_.activeProtectable());
    LayerInfo info;
    if (!wnd_.activeInfo(info) || info.isFolder)
        return 0;
    // One handler serves both check boxes, so the part that asks decides which protection is
    // meant; without a sender it is the alpha one.
    const bool color = sender != nullptr && sender->desc().id == LayerWnd::kColorProtectPart;
    return (color ? info.attrs.colorProtect : info.attrs.alphaProtect) ? 1 : 0;
}

// Returns the value the box should show next: the one passed in if nothing was changed, its
// opposite once the command was sent.
std::int32_t ProtectCheckHandler::toggled(std::int32_t value) {
    LayerInfo info;
    if (!wnd_.activeInfo(info))
        return value;
    if (info.isFolder) {
        wnd_.beep();
        return value;
    }
    const bool color = sender != nullptr && sender->desc().id == LayerWnd::kColorProtectPart;
    // Any value other than zero counts as on and is switched off. The two fields use different
    // values for on: 255 for the colour, 1 for alpha.
    if (color)
        info.attrs.colorProtect = info.attrs.colorProtect ? 0 : 255;
    else
        info.attrs.alphaProtect = info.attrs.alphaProtect ? 0 : 1;
    if (!wnd_.applyLayerAttr(wnd_.activeLayer(), info))
        return value;
    return value > 0 ? 0 : 1;
}

// --- the window -----------------------------------------------------------------------------

LayerWnd::LayerWnd(Settings settings, QWidget *parent)
    : DockUICtrlWnd("レイヤ", parent), settings_(std::move(settings)) {
    modifiers = [] { return QGuiApplication::keyboardModifiers(); };
    clock = [] {
        static QElapsedTimer timer;
        if (!timer.isValid())
            timer.start();
        // Never 0, so the first preview is told from none.
        return timer.elapsed() + 1;
    };
    blendMenu_ = makeBlendModeMenu(this, kFirstModeId);
    // The constant table is copied because the user's order rearranges the buttons in place.
    buttons_.assign(std::begin(kButtons), std::end(kButtons));
    applyButtonPermutation(buttons_, settings_.buttonPermutation);
    toolImages_ = layerToolImages();
    // The timer fires once per start; deferredPreview starts it again itself if it was called too
    // early.
    previewTimer_.setSingleShot(true);
    connect(&previewTimer_, &QTimer::timeout, this, &LayerWnd::deferredPreview);

    labelParams_.font.height = -11;
    blendParams_.handler = &blend_;
    // This must be the same first id that the menu was made with, so that a chosen entry
    // translates back to its mode.
    blendParams_.commandBase = kFirstModeId;
    opacityParams_.handler = &opacity_;
    opacityParams_.defaultMin = 0;
    opacityParams_.defaultMax = 100;
    opacityParams_.wheelEnabled = true;
    protectParams_.handler = &protect_;
    listParams_.handler = &list_;
    setListToolBar(toolBarParams_, kToolBarId, buttons_, toolImages_, toolBarHandler_);
    descs_.assign(std::begin(kParts), std::end(kParts));
    // One entry per row of kParts, in the same order. The loop runs over the table's size, so a
    // part added there without an entry here would read past the end of this array.
    UIPartParams *params[] = {&labelParams_,   &blendParams_, &labelParams_,
                              &opacityParams_, &labelParams_, &protectParams_,
                              &protectParams_, &listParams_,  &toolBarParams_};
    for (std::size_t i = 0; i < descs_.size(); ++i)
        descs_[i].params = params[i];
}

LayerWnd::~LayerWnd() = default;

std::span<const UIPartDesc> LayerWnd::partTable() {
    return kParts;
}

std::span<const UIToolButton> LayerWnd::defaultToolButtons() {
    return kButtons;
}

bool LayerWnd::createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults) {
    if (!create(frame, owner, defaults, descs_.data(), static_cast<int>(descs_.size())))
        return false;
    // The first refresh has to wait until the parts exist, which is the case only after a
    // successful create.
    refresh(false);
    return true;
}

QMenuBar *LayerWnd::windowMenu() {
    // Built at the first request and kept, so later calls return the same menu bar.
    if (menuBar_ == nullptr)
        menuBar_ = buildListWndMenuBar(*this, layerWndMenuBar());
    return menuBar_;
}

QMenu *LayerWnd::tabMenu() {
    if (tabMenu_ == nullptr)
        tabMenu_ = buildMenu(layerWndTabMenu(), this, listWndMenuHooks(*this));
    return tabMenu_;
}

UIToolBarCtrl *LayerWnd::toolBar() const {
    // The cast of a null part gives null as well, so callers get null when the part does not exist
    // and must check for it.
    auto *part = dynamic_cast<UIToolBarPart *>(parts.part(kToolBarPart));
    return part != nullptr ? part->control() : nullptr;
}

PaperIF *LayerWnd::paper() const {
    // Looked up at each call, because the active document can change between calls. The pointer
    // belongs to the document and should not be kept.
    CZarelDoc *doc = zarelDocOf(*this);
    if (doc == nullptr || doc->paper() == nullptr || !doc->paperIF().isValid())
        return nullptr;
    return &doc->paperIF();
}

std::int32_t LayerWnd::editRefusal() const {
    CZarelDoc *doc = zarelDocOf(*this);
    if (doc == nullptr)
        return -1;
    std::int32_t code = 0;
    // Zero means that editing is allowed, so a refusal that comes without a code is reported as
    // -1, like a missing document.
    return doc->checkEditable(EditFlag::kFolderOk, &code) ? 0 : (code != 0 ? code : -1);
}

// Beeps on a refusal, so a caller that only wants to know, without a sound, uses editRefusal.
bool LayerWnd::canEdit() {
    if (editRefusal() == 0)
        return true;
    beep();
    return false;
}

void LayerWnd::beep() {
    QApplication::beep();
}

std::int32_t LayerWnd::activeLayer() const {
    PaperIF *p = paper();
    return p != nullptr ? p->activeLayer() : -1;
}

bool LayerWnd::activeInfo(LayerInfo &info, std::int32_t request) const {
    PaperIF *p = paper();
    // The reset comes before the paper is tested, so info holds defaults and not leftovers even
    // when the call returns false.
    resetLayerInfo(info, request);
    return p != nullptr && p->layerInfo(p->activeLayer(), info);
}

std::int32_t LayerWnd::updateCmdUI(CommandTarget *target, bool disableIfNoHandler) {
    // A negative result from the tool bar counts as nothing updated.
    return std::max(updateToolBarUI(kToolBarId, target, disableIfNoHandler), 0);
}

void LayerWnd::refresh(bool deferred) {
    UICtrlWnd::refresh(deferred);
    if (deferred)
        return;
    const bool protectable = activeProtectable();
    for (int part : {kColorProtectPart, kAlphaProtectPart})
        if (UIPart *p = parts.part(part))
            p->setEnabled(protectable);
}

bool LayerWnd::activeProtectable() const {
    LayerInfo info;
    // Only colour layers have protections to set.
    return activeInfo(info) && info.type == kLayerTypeNormal;
}

bool LayerWnd::showProperties(std::int32_t layer) {
    CZarelDoc *doc = zarelDocOf(*this);
    if (doc == nullptr || doc->propertyDialogOpen)
        return false;
    DocumentSender sender(*doc);
    // The undo serial before and after tells whether the dialog led to a command. A cancelled
    // dialog leaves it alone, and the call returns false although the window was refreshed.
    const std::uint32_t before = doc->latestUndoSerial();
    sender.editLayerProperties(layer);
    refresh(false);
    return doc->latestUndoSerial() != before;
}

bool LayerWnd::selectLayer(std::int32_t layer) {
    CZarelDoc *doc = zarelDocOf(*this);
    if (doc == nullptr || paper() == nullptr)
        return false;
    // A refusal is not final here: the running layer tool may be able to finish its work or switch
    // layers. Only when it can't does the window beep.
    if (const std::int32_t refusal = editRefusal(); refusal != 0) {
        const bool taken = selectLayerInTool(layer, refusal);
        if (!taken)
            beep();
        refresh(false);
        return taken;
    }
    DocumentSender sender(*doc);
    LayerSenders(sender).setActiveLayer(layer);
    refresh(false);
    return true;
}

bool LayerWnd::selectLayerInTool(std::int32_t layer, std::int32_t refusal) {
    CZarelDoc *doc = zarelDocOf(*this);
    CZarelView *view = doc != nullptr ? doc->getActiveView() : nullptr;
    const DocFrame &frame = CZarelDoc::frame();
    // Only a refusal caused by the mode, with a layer tool active, can be resolved by ending that
    // tool's work; the rest stay refused.
    if (refusal != CZarelDoc::kRefusedMode || view == nullptr ||
        frame.toolMode() != Mode::kLayerTools)
        return false;
    switch (frame.toolSubMode()) {
    case LayerSub::kKeyMoveLayerAndSelection:
    case LayerSub::kKeySplit:
        // A key move still pending is committed on the layer it moves, as Enter would.
        LayerTools::moveKey(*view, frame.toolSubMode(), kEnterKeyCode);
        break;
    case LayerSub::kRectTracker:
        // The tracker's frame belongs to no layer: it ends as Escape ends it.
        LayerTools::endRectTracker(*view, true);
        break;
    case LayerSub::kTransform:
        // The transform takes the other layer itself (committing a changed frame first).
        return LayerTools::switchTransformLayer(*view, layer, true);
    default:
        return false;
    }
    // Reached after a pending key move was committed or the tracker ended. Activating the layer
    // before that would leave the pending move facing the wrong layer.
    DocumentSender sender(*doc);
    LayerSenders(sender).setActiveLayer(layer);
    return true;
}

bool LayerWnd::applyLayerAttr(std::int32_t layer, const LayerInfo &info) {
    CZarelDoc *doc = zarelDocOf(*this);
    if (doc == nullptr)
        return false;
    // canEdit beeps by itself, so callers need no sound for this refusal.
    if (!canEdit())
        return false;
    DocumentSender sender(*doc);
    const bool sent = LayerSenders(sender).cmdSetLayerAttr(layer, info);
    // Refreshes even if the command failed, which brings the controls back to the values the layer
    // really has.
    refresh(false);
    return sent;
}

// Hides the layers outside the group that the given layer belongs to, or shows them again if they
// are hidden already. Returns the layer count once the command is sent, 0 for a layer that is
// itself hidden, and -1 on a refusal or failure.
std::int32_t LayerWnd::isolateVisibility(std::int32_t layer) {
    PaperIF *p = paper();
    CZarelDoc *doc = zarelDocOf(*this);
    if (p == nullptr || doc == nullptr || !canEdit())
        return -1;
    std::vector<std::uint8_t> visible;
    const std::int32_t count = p->saveVisibility(visible);
    if (count < 2 || static_cast<std::int32_t>(visible.size()) < count) {
        beep();
        return -1;
    }
    if (layer < 0 || layer >= count)
        return -1;
    if (visible[layer] == 0)
        return 0;
    const LayerStack stack = LayerStack::fromPaper(*p);
    // Counted before the array is changed below, as the later comparisons need the number of
    // entries that were visible at the start, folders included.
    const std::int32_t shown = static_cast<std::int32_t>(std::count_if(
        visible.begin(), visible.begin() + count, [](std::uint8_t v) { return v != 0; }));
    LayerInfo info;
    resetLayerInfo(info, LayerInfo::kClipGroup | LayerInfo::kFolder);
    if (!p->layerInfo(layer, info))
        return -1;
    // The group the layer leads: a folder's block, or a clip base with its clipped layers.
    std::int32_t first = layer, last = layer;
    // Three kinds of group: a folder 2 with three members gives 2 to 5; a clipped layer whose base
    // is 3 with two clipped layers gives 3 to 5; the base itself gives the same range. Anything
    // else stays a group of one.
    if (info.isFolder) {
        last = layer + stack.layer(layer).members;
    } else if (info.attrs.clipping && info.clipBaseIndex >= 0) {
        first = info.clipBaseIndex;
        LayerInfo base;
        resetLayerInfo(base, LayerInfo::kClipGroup);
        last = p->layerInfo(first, base) ? first + base.clippedCount : layer;
    } else if (info.clippedCount > 0) {
        last = layer + info.clippedCount;
    }
    // Member and clip counts come from the paper's answers, so the end is kept inside the array
    // that is indexed below.
    last = std::min(last, count - 1);
    // The folders holding the group stay as they are.
    std::vector<bool> ancestor(static_cast<std::size_t>(count), false);
    std::int32_t ancestors = 0;
    // Walks outwards from the direct parent to level 0. The folders found are marked as visible,
    // since the group would otherwise remain hidden inside them.
    for (std::int32_t depth = stack.layer(first).depth - 1; depth >= 0; --depth) {
        const std::int32_t folder = p->folderAtDepth(first, depth);
        if (folder < 0 || folder >= count)
            break;
        ancestor[folder] = true;
        visible[folder] = 255;
        ++ancestors;
    }
    if (first == last) {
        // With five visible layers on level 0, the first call on layer 2 finds 5 shown instead of
        // 1 and hides the other four. The next call finds 1 = 0 + 1 and shows all five again.
        const bool onlyThis = shown == ancestors + 1;
        for (std::int32_t i = 0; i < count; ++i)
            if (onlyThis)
                visible[i] = 1;
            else if (i != layer && !ancestor[i])
                visible[i] = 0;
    } else {
        std::int32_t inside = 0;
        for (std::int32_t i = first; i <= last; ++i)
            inside += visible[i] != 0 ? 1 : 0;
        // True when nothing outside the group and its folders is visible, and then the outside is
        // shown. With 2 visible inside, no ancestors and 5 shown in total, the outside is hidden.
        // The visibility inside the group is not touched.
        const std::uint8_t b = ancestors + inside >= shown ? 1 : 0;
        for (std::int32_t i = 0; i < count; ++i)
            if ((i < first || i > last) && !ancestor[i])
                visible[i] = b;
    }
    // The array may be longer than the layer count; the command gets exactly one entry per layer.
    visible.resize(static_cast<std::size_t>(count));
    const bool sent = doc->cmdSetLayerVisibility(
        static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(p->currentMask()), visible);
    refresh(false);
    return sent ? count : -1;
}

// --- the opacity preview ---------------------------------------------------------------------

void LayerWnd::opacityDragStarted() {
    // Asked once at the start, so a refused drag beeps here and its later moves are ignored
    // silently.
    dragAllowed_ = canEdit();
    lastShown_ = -1;
    previewed_ = false;
    previewTime_ = 0;
    pending_ = -1;
}

void LayerWnd::opacityDragTo(std::int32_t percent) {
    if (!dragAllowed_ || percent == lastShown_)
        return;
    // Asked again because the document's state may have changed since the drag began.
    if (!canEdit())
        return;
    const std::int64_t now = clock();
    if (previewed_ && now < previewTime_ + kPreviewIntervalMs) {
        // Too soon: the position waits for the interval's end, and only the last one counts.
        pending_ = percent;
        // A running timer already ends at the right moment, so further moves only replace
        // pending_. If the interval were 100 ms, a move 30 ms after the last preview would start a
        // timer of 70 ms.
        if (!previewTimer_.isActive())
            previewTimer_.start(static_cast<int>(previewTime_ + kPreviewIntervalMs - now));
        return;
    }
    previewed_ = true;
    previewTime_ = now;
    previewOpacity(percent);
}

void LayerWnd::deferredPreview() {
    if (pending_ < 0)
        return;
    const std::int64_t now = clock();
    // A timer may fire a little early; then it is started again for the rest of the interval.
    if (previewed_ && now < previewTime_ + kPreviewIntervalMs) {
        previewTimer_.start(static_cast<int>(previewTime_ + kPreviewIntervalMs - now));
        return;
    }
    previewed_ = true;
    previewTime_ = now;
    previewOpacity(pending_);
    // The slider reads the last previewed value, which has just changed without a mouse move, so
    // it has to be redrawn here.
    if (UIPart *slider = parts.part(kOpacityPart))
        slider->update();
}

void LayerWnd::previewOpacity(std::int32_t percent) {
    PaperIF *p = paper();
    CZarelDoc *doc = zarelDocOf(*this);
    if (p == nullptr || doc == nullptr)
        return;
    // This is the value the slider shows during the drag and the one opacityDragTo compares with.
    // Clearing pending_ keeps the timer from showing the same position twice.
    lastShown_ = percent;
    pending_ = -1;
    previewLayer = p->activeLayer();
    previewByte = percentToByte(percent);
    VisibleBounds bounds = previewLayer >= 0 ? p->visibleBounds(previewLayer) : VisibleBounds{};
    // Without any visible bounds a null rectangle is passed, not an empty one.
    doc->previewLayerAttr(previewLayer, previewByte, bounds.count > 0 ? &bounds.rect : nullptr);
    if (UIPart *list = parts.part(kListPart))
        list->update();
}

void LayerWnd::opacityDragEnded(const std::int32_t *percent) {
    // Remembered first, because the drag state is cleared on each path, including the early
    // returns. Stopping the timer keeps a late preview from appearing after the drag.
    const bool wasAllowed = dragAllowed_;
    dragAllowed_ = false;
    previewTimer_.stop();
    previewed_ = false;
    previewTime_ = 0;
    pending_ = -1;
    previewLayer = -1;
    CZarelDoc *doc = zarelDocOf(*this);
    if (!wasAllowed || doc == nullptr)
        return;
    if (!canEdit())
        return;
    // A value ends the drag normally: the preview is dropped and the opacity is set by a command.
    // Null means there is no value to keep, so layer -1 takes the preview off and the controls
    // return to the stored opacity.
    if (percent != nullptr) {
        doc->preview.reset();
        setOpacity(*percent);
    } else {
        doc->previewLayerAttr(-1, 0, nullptr);
        refresh(false);
    }
}

bool LayerWnd::setOpacity(std::int32_t percent) {
    LayerInfo info;
    if (!activeInfo(info))
        return false;
    const std::uint8_t byte = percentToByte(percent);
    // Compared as bytes, the form the layer stores, so a percentage that maps to the stored byte
    // sends no command.
    if (info.attrs.opacity == byte) {
        refresh(false);
        return false;
    }
    info.attrs.opacity = byte;
    return applyLayerAttr(activeLayer(), info);
}

// --- hints and scrolling ---------------------------------------------------------------------

bool LayerWnd::partHint(int partIndex, Point *point, Qt::KeyboardModifiers, QString *text,
                        std::uint32_t *hintId) {
    if (text == nullptr)
        return false;
    switch (partIndex) {
    case 0:
    case 1:
        *text = QString::fromUtf8("レイヤ合成モード ポップアップ選択");
        return true;
    case 2:
    case 3:
        *text = QString::fromUtf8("レイヤ不透明度 ： レイヤを表示する濃さを変更します");
        return true;
    case 5:
        *text = QString::fromUtf8("レイヤカラー保護 ： レイヤの色情報の書き換えを禁止します");
        return true;
    case 6:
        *text =
            QString::fromUtf8("レイヤ不透明度保護 ： レイヤの不透明度情報の書き換えを禁止します");
        return true;
    case kListPart: {
        *text = QString::fromUtf8("レイヤ一覧");
        PaperIF *p = paper();
        const UIPart *list = parts.part(kListPart);
        if (p == nullptr || point == nullptr || list == nullptr)
            return true;
        Point in;
        const std::int32_t row = list_.listRowAt(*point, &in);
        const std::int32_t layer = list_.stack().layerAtListRow(row);
        LayerInfo info;
        resetLayerInfo(info, 0);
        // Outside the rows, or when the layer can't be read, the general list text set above
        // remains.
        if (layer < 0 || !p->layerInfo(layer, info))
            return true;
        const std::int32_t zone = list_.zoneAt(layer, in);
        // The low 16 bits are kept, the layer goes into bits 16 to 20 and the zone into bits 21 to
        // 24, so the id differs between neighbouring rows and zones. Layer 3, zone 1 adds
        // 0x230000; zone -1 is stored as 15.
        if (hintId != nullptr)
            *hintId = (*hintId & 0xFFFF) | (static_cast<std::uint32_t>(layer & 0x1F) << 16) |
                      (static_cast<std::uint32_t>(zone & 0xF) << 21);
        *text = QString::fromStdString(info.name);
        // The last branch takes the zones from the name onwards and also -1, where no zone was
        // hit.
        if (zone == 0)
            *text += QString::fromUtf8(" ： [目をクリック]レイヤ表示・非表示、[目をAlt+クリック]"
                                       "他のレイヤを隠す・すべてのレイヤを表示");
        else if (zone == 1 && info.isFolder)
            *text += QString::fromUtf8(" ： [アイコンをダブルクリック]フォルダの") +
                     QString::fromUtf8(info.collapsed ? "展開" : "折りたたみ");
        else if (zone == 1)
            *text += QString::fromUtf8(" ： [プレビュー+Ctrl+クリック]レイヤマスク=>選択範囲");
        else {
            *text += QString::fromUtf8(" ： [ダブルクリック]プロパティ、[右クリック]メニュー");
            if (p->layerCount() > 1)
                *text += QString::fromUtf8("、[左ドラッグ]レイヤ順序移動");
            if (!info.isFolder)
                *text += QString::fromUtf8("、[Alt+パネル間境界線クリック]下のレイヤでクリップ:"
                                           "クリップ解除");
        }
        return true;
    }
    case kToolBarPart: {
        // Cleared first, so that a separator or a gap between the buttons gives an empty hint.
        text->clear();
        UIToolBarCtrl *bar = toolBar();
        const int i = point != nullptr ? toolBarButtonAt(*this, bar, *point) : -1;
        if (i < 0)
            return true;
        if (hintId != nullptr)
            *hintId = (*hintId & 0xFFFF) | (static_cast<std::uint32_t>(i & 0xF) << 16);
        if (const UIToolButton &b = bar->button(i); b.image >= 0 && b.image < 7)
            *text = QString::fromUtf8(kButtonHints[b.image]);
        return true;
    }
    default:
        text->clear();
        return true;
    }
}

int toolBarButtonAt(const UICtrlWnd &wnd, const UIToolBarCtrl *bar, const Point &point) {
    if (bar == nullptr)
        return -1;
    // QWidget::mapFrom requires the client area to be an ancestor of the tool bar.
    const QPoint at = bar->mapFrom(wnd.clientArea(), QPoint(point.x, point.y));
    for (int i = 0; i < bar->buttonCount(); ++i) {
        const QWidget *w = bar->widgetForAction(bar->action(i));
        // Separators never count as hits, and an action may have no widget, so both are tested
        // before the geometry.
        if (!(bar->button(i).style & uitb::kSeparator) && w != nullptr &&
            w->geometry().contains(at))
            return i;
    }
    return -1;
}

void holdToolButton(UIToolBarCtrl *bar, int &held, int index) {
    if (bar == nullptr || index == held)
        return;
    // Indices outside the bar are ignored, which lets -1 stand for no button on both sides of the
    // change. setDown alters only the look and does not emit a click.
    const auto setDown = [bar](int i, bool down) {
        if (i < 0 || i >= bar->buttonCount())
            return;
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(bar->action(i))))
            button->setDown(down);
    };
    setDown(held, false);
    held = index;
    setDown(index, true);
}

bool dropOnHeldToolButton(UIToolBarCtrl *bar, int &held) {
    if (held < 0)
        return false;
    // Queued, so the command runs from the event loop after the current mouse handling has
    // returned, not in the middle of the drop. The action must be fetched before the release below
    // resets held.
    if (bar != nullptr)
        if (QAction *action = bar->action(held))
            QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    holdToolButton(bar, held, -1);
    return true;
}

bool doubleClickAsPress(UICtrlWnd &wnd, bool doubleClicks, const UIMouse &mouse) {
    if (doubleClicks || mouse.kind != UIMouse::Kind::kDoubleClick)
        return false;
    // With double clicks switched off, the second click has to act like a first one. A copy is
    // sent as a press, and true tells the caller that the original event is used up.
    UIMouse press = mouse;
    press.kind = UIMouse::Kind::kPress;
    wnd.parts.dispatchMouse(press);
    return true;
}

bool LayerWnd::filterClientMouse(const UIMouse &mouse) {
    return doubleClickAsPress(*this, settings_.doubleClicks, mouse);
}

} // namespace morvane
