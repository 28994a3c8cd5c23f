/*
 * Creates the tool box, options, brush, pen-tip, pressure, jitter and pen-tone windows, keeps
 * non-owning pointers to them and joins them together. The brush-related make functions end in
 * linkBrushWindows, which does nothing until the brush window exists and then connects whatever
 * else is there. From then on brush changes travel from the brush window to its registered
 * viewers. Requests from the tool box and the options window arrive through the host interfaces
 * and go on to the active view, its document, the profile or the material windows. The window
 * pointers turn null when a window is destroyed, so they are tested before being acted through.
 */
#include "gui/app/frameBrushWindows_p.h"

#include "core/app/shortcutCatalogue.h"
#include "core/brush/penMethodObj.h"
#include "core/cmd/paperIF.h"
#include "core/materials/patternWork.h"
#include "core/materials/textureMaterial.h"
#include "core/paper/layers/layerInfo.h"
#include "gui/app/frameBrushSetCommands_p.h"
#include "gui/app/frameGradients_p.h"
#include "gui/app/frameMaterialWindows_p.h"
#include "gui/app/frameObjects_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/doc/zarelDoc.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/tools/textInputWnd.h"
#include "gui/tools/viewTools.h"
#include "gui/toolwnd/jitterWnd.h"
#include "gui/toolwnd/mtdWnd.h"
#include "gui/toolwnd/penToneWnd.h"
#include "gui/toolwnd/penWnd.h"
#include "gui/toolwnd/prsWnd.h"
#include "gui/uiframe/popupBar.h"
#include "gui/uiframe/toolWndMngr.h"
#include "gui/view/viewModeHandlers.h"
#include "gui/view/zarelView.h"
#include "platform/keyboardLayout.h"

namespace morvane {

// The callbacks look their window or material up at each call instead of storing a pointer now,
// because no window has been made yet at this point and a window may later go away. They capture
// this, so commands_ must not be used after this object, which holds it as a member.
FrameBrushWindows::FrameBrushWindows(CMainFrame &frame, AppProfile &profile, ExtProfile &ext)
    : frame_(frame), profile_(profile), ext_(ext), commands_(profile, frame.colorSlots()) {
    commands_.densityWait = ext.keyOpaqueWait;
    commands_.options = [this] { return options(); };
    commands_.penTip = [this] { return penTip(); };
    commands_.toolBox = [this] { return toolBox(); };
    commands_.paperTone = [this]() -> MaterialObject * {
        return material(MaterialButton::kPaperTone);
    };
    commands_.pattern = [this]() -> MaterialObject * { return material(MaterialButton::kPattern); };
    // Counts as not playing when there is no active view or the view has no document.
    commands_.scriptPlaying = [this] {
        const CZarelView *view = frame_.activeView();
        return view && view->document() && view->document()->isPlaying();
    };
    // The fields' value bars take the style the options hold when each opens.
    setValuePopupStyleSetting(&profile_.toolBarPopup);
}

// Takes back the pointers to this object and its settings that the constructor and the make
// functions gave to longer-lived places: the pen-size target is a member here, and the popup style
// points into the profile. The option rows are cleared only if they still point here, so another
// object's registration survives.
FrameBrushWindows::~FrameBrushWindows() {
    ViewTools::setPenSizeTarget(nullptr);
    setValuePopupStyleSetting(nullptr);
    if (LayerTools::optionRows() == this)
        LayerTools::setOptionRows(nullptr);
}

// --- making the windows -----------------------------------------------------------------------

std::unique_ptr<UICtrlWnd> FrameBrushWindows::makeToolBox(ToolWndFrame *tf, QWidget *parent,
                                                          const DockWndDefault &record) {
    auto w = std::make_unique<ToolWnd>(frame_.modeMngr(), frame_.toolGroups(), *this,
                                       ext_.toolLHoldPopup);
    // The pointer is stored only once create succeeds; on failure the unique_ptr destroys the
    // half-made window and the caller gets null. The other make functions follow the same order.
    if (!w->create(tf, parent, record))
        return nullptr;
    toolBox_ = w.get();
    // The brush row's key, pressed again, steps the brush-set window's slots.
    frame_.toolGroups().stepBrushSlot = [this] {
        // Without a brush-set window brushSlot gives -1 and the key reports false. Otherwise the
        // slots go round: from slot 3 to 4, and from 4 to (4 + 1) % 5 = 0.
        const std::int32_t slot = brushSlot();
        return slot >= 0 && selectBrushSlot((slot + 1) % FrameBrushSet::kSlotCount);
    };
    return w;
}

std::unique_ptr<UICtrlWnd> FrameBrushWindows::makeOptWnd(ToolWndFrame *tf, QWidget *parent,
                                                         const DockWndDefault &record) {
    // brush_ may still be null here; linkBrushWindows hands the brush window over later through
    // setBrushWindow.
    auto w = std::make_unique<OptWnd>(frame_.modeMngr(), profile_.toolOptions, brush_, *this);
    if (!w->create(tf, parent, record))
        return nullptr;
    options_ = w.get();
    linkBrushWindows();
    LayerTools::setOptionRows(this);
    return w;
}

std::unique_ptr<UICtrlWnd> FrameBrushWindows::makeMtdWnd(ToolWndFrame *tf, QWidget *parent,
                                                         const DockWndDefault &record) {
    auto w = std::make_unique<MtdWnd>(frame_.brushEnds());
    if (!w->create(tf, parent, record))
        return nullptr;
    brush_ = w.get();
    // Windows made before the brush window have had their linking put off, so this call catches up
    // for all of them.
    linkBrushWindows();
    return w;
}

std::unique_ptr<UICtrlWnd> FrameBrushWindows::makePenWnd(ToolWndFrame *tf, QWidget *parent,
                                                         const DockWndDefault &record) {
    auto w = std::make_unique<PenWnd>();
    w->previewSetting = &profile_.penGradePrev;
    w->previewSizeMax = ext_.brushPrevSizeMax;
    // The preview shows the tip as large as it will be on the active view.
    w->viewZoom = [this] {
        // With no active view the zoom is reported as 0, so the preview has to treat 0 as no zoom
        // known.
        const CZarelView *view = frame_.activeView();
        return view != nullptr ? view->renderer.scale : 0;
    };
    w->notifyViewTool = [this] { notifyViewTool(ModeNotify::kTipSizeBit); };
    if (!w->create(tf, parent, record))
        return nullptr;
    penTip_ = w.get();
    // The size target needs its window before ViewTools can reach it, so the window is set first
    // and the target registered after.
    penSize_.setWindow(w.get());
    ViewTools::setPenSizeTarget(&penSize_);
    // The window is the connection's context object, so Qt drops the connection when the window is
    // destroyed and the captured raw pointer is not used afterwards. A positive direction passes
    // true to stepRadius, zero or a negative one passes false.
    QObject::connect(&frame_, &CMainFrame::penRadiusStepRequested, w.get(),
                     [pen = w.get()](int direction) { pen->stepRadius(direction > 0, 1); });
    linkBrushWindows();
    return w;
}

std::unique_ptr<UICtrlWnd> FrameBrushWindows::makePrsWnd(ToolWndFrame *tf, QWidget *parent,
                                                         const DockWndDefault &record) {
    // The brush and pen-tip windows are taken as they stand at this call. linkBrushWindows later
    // registers this window as a viewer but hands it no window pointers, so both belong before it
    // in the making order.
    auto w = std::make_unique<PrsWnd>(brush_, penTip_);
    if (!w->create(tf, parent, record))
        return nullptr;
    pressure_ = w.get();
    linkBrushWindows();
    return w;
}

std::unique_ptr<UICtrlWnd> FrameBrushWindows::makeJitterWnd(ToolWndFrame *tf, QWidget *parent,
                                                            const DockWndDefault &record) {
    // Takes the brush window at construction only, as the pressure window does.
    auto w = std::make_unique<JitterWnd>(brush_);
    if (!w->create(tf, parent, record))
        return nullptr;
    jitter_ = w.get();
    linkBrushWindows();
    return w;
}

std::unique_ptr<UICtrlWnd> FrameBrushWindows::makePenToneWnd(ToolWndFrame *tf, QWidget *parent,
                                                             const DockWndDefault &record) {
    auto w = std::make_unique<PenToneWnd>(penTip_, brush_, this);
    // The material links are made before create, so they are already in place while the window is
    // being built.
    frame_.materialWindows().linkPenTone(*w);
    if (!w->create(tf, parent, record))
        return nullptr;
    penTone_ = w.get();
    linkBrushWindows();
    return w;
}

PenToneWnd *FrameBrushWindows::penTone() const {
    return penTone_;
}

// Runs again after each brush-related window is made, so each step must bear repeating: the
// setters overwrite the same links, and hasViewer keeps a viewer from being added twice. Without
// the brush window there is nothing to link to, and the call made after that window is created
// does the work.
void FrameBrushWindows::linkBrushWindows() {
    if (!brush_)
        return;
    if (penTip_) {
        brush_->setPenTip(penTip_);
        penTip_->setLinks(brush_, this);
        // The tip window is given the current brush's tip at once, since it would otherwise show
        // its own starting shape until the next brush change.
        penTip_->setShape(brush_->ends().current().tip);
    }
    if (options_)
        options_->setBrushWindow(brush_);
    // A density change made in the brush window updates the options row only while that row is
    // shown, but the active view's tool is told in either case. The callback reads options_ when
    // it runs, so an options window made later is found too.
    brush_->onDensityChanged = [this] {
        if (options_ && options_->densityRowShown())
            options_->setDensityRowState(true);
        notifyViewTool(ModeNotify::kDensityBit);
    };
    // Each viewer once, in the order the windows were made.
    BrushViewer *viewers[] = {options_.data(), pressure_.data(), jitter_.data(), penTone_.data(),
                              this};
    for (BrushViewer *viewer : viewers)
        if (viewer && !brush_->hasViewer(viewer)) {
            // A new viewer has missed the earlier changes, so it is told the current brush right
            // after being added. If the pressure window is made last, only it gets this call,
            // because the others are already registered.
            brush_->addViewer(viewer);
            viewer->brushChanged(brush_->ends().current(), true);
        }
}

void FrameBrushWindows::brushChanged(const PenMethodObj &, bool) {
    frame_.materialWindows().penTipChanged();
}

// Both kinds of change go out under the one kDensityChanged code, and the bits tell the tool which
// it was. Nothing is sent when there is no active view, or when its current handlers have no
// notify function.
void FrameBrushWindows::notifyViewTool(std::uint32_t bits) {
    CZarelView *view = frame_.activeView();
    if (view && view->modeHandlers && view->modeHandlers->notify)
        view->modeHandlers->notify(*view, ModeNotify::kDensityChanged, bits, nullptr);
}

// --- tool changes -----------------------------------------------------------------------------

void FrameBrushWindows::toolChanged(ToolPair tool) {
    // Only the mark in the tool box moves here; the options page follows through rebuildOptions,
    // which is a separate call.
    if (toolBox_)
        toolBox_->selectTool(tool);
}

void FrameBrushWindows::rebuildOptions() {
    if (options_)
        options_->rebuildForMode();
}

// --- ToolBoxHost ------------------------------------------------------------------------------

ToolHintSettings FrameBrushWindows::hintSettings() {
    // Settings compared with 0 become plain flags here. The shift-paint tool, the automatic
    // selection of the move tool and the middle-button tool are passed on as stored.
    ToolHintSettings s;
    s.altSpuit = profile_.toolAltSpuit != 0;
    s.rightButtonSpuit = profile_.toolRBtnSpuit != 0;
    s.shiftPaintTool = profile_.toolIDLBtnShiftPaint;
    s.paintCtrlMove = profile_.toolPaintCtrlMove != 0;
    s.moveAutoSel = profile_.toolOptions.moveAutoSel;
    s.middleButtonTool = profile_.toolMBtnFunc;
    s.dragZoom = profile_.toolLBtnDragZoom != 0;
    s.moveRotates = profile_.toolMoveRot != 0;
    s.clickDeletes = profile_.toolSelectClkDel != 0;
    return s;
}

ToolHintState FrameBrushWindows::hintState() {
    ToolHintState state;
    CZarelView *view = frame_.activeView();
    // Without a document the state keeps its default values.
    if (view && view->document())
        state.hasSelection = view->document()->paperIF().hasSelection(nullptr);
    return state;
}

std::int32_t FrameBrushWindows::brushSlot() {
    MtdListWnd *set = frame_.brushSet().window();
    // -1 stands for no brush-set window, which callers must tell apart from slot 0.
    return set != nullptr ? set->set().slotIndex : -1;
}

bool FrameBrushWindows::selectBrushSlot(std::int32_t slot) {
    MtdListWnd *set = frame_.brushSet().window();
    return set != nullptr && set->selectSlot(slot);
}

bool FrameBrushWindows::sendViewCommand(std::int32_t id) {
    // With no active view the command is refused before routing, so a command that the frame
    // itself could handle is not run from here either.
    if (!frame_.activeView())
        return false;
    return frame_.routeCommand(id);
}

void FrameBrushWindows::refreshViews(std::uint32_t) {
    // The flags are ignored and each canvas view is repainted whole. update() only schedules the
    // paint, so several calls in a row can merge into one.
    for (CZarelView *view : frame_.canvasViews())
        view->viewport()->update();
}

QString FrameBrushWindows::shortcutKey(std::int32_t index) {
    // The first tool-box entry for the item that has a key and a text on the current keyboard
    // layout wins. An entry whose key has no text is passed over and the search goes on; an empty
    // string means none was found.
    for (const ShortcutEntry &e : frame_.objects().shortcuts().entries())
        if (e.category == ShortcutCategoryIndex::kToolBox && e.item == index && e.key != 0) {
            std::string text;
            if (e.keyText(text, activeKeyboardLayout()))
                return QString::fromStdString(text);
        }
    return {};
}

std::array<std::int32_t, 18> *FrameBrushWindows::storedRowChoices() {
    // Hands out the profile's own array, so what the tool box writes through it changes the stored
    // setting directly.
    return &profile_.toolBtnIndex;
}

MaterialObject *FrameBrushWindows::material(MaterialButton which) {
    if (which == MaterialButton::kPaperTone)
        return &frame_.objects().paperTones();
    if (which == MaterialButton::kPattern)
        return &frame_.materialWindows().patterns();
    // Gradients have no MaterialObject here, so callers must expect null for that button.
    return nullptr;
}

namespace {

// The list window of a material button: paper tones 13, patterns 21, gradients 20.
int materialListIndex(MaterialButton which) {
    return which == MaterialButton::kPaperTone ? 13 : which == MaterialButton::kPattern ? 21 : 20;
}

UICtrlWnd *materialListWindow(CMainFrame &frame, MaterialButton which) {
    ToolWndMngr *mngr = frame.objects().toolWndMngr();
    // Null when the window manager does not exist, and otherwise whatever the manager holds under
    // that index.
    return mngr ? mngr->window(materialListIndex(which)) : nullptr;
}

} // namespace

ToolBoxHost::ListWindow FrameBrushWindows::listWindow(MaterialButton which) {
    ListWindow list;
    // If there is no window the struct goes back as it was constructed, so exists has to be read
    // before the other two fields.
    if (UICtrlWnd *w = materialListWindow(frame_, which)) {
        list.exists = true;
        list.popup = w->isPopupMode();
        list.visible = w->isVisible();
    }
    return list;
}

void FrameBrushWindows::openListBeside(MaterialButton which, QWidget *anchor, const Box &box) {
    if (UICtrlWnd *w = materialListWindow(frame_, which))
        w->showBeside(anchor, box);
}

void FrameBrushWindows::showListWindow(MaterialButton which) {
    if (ToolWndMngr *mngr = frame_.objects().toolWndMngr())
        mngr->showWnd(materialListIndex(which), true);
}

bool FrameBrushWindows::drawListItem(MaterialButton which, DibDC32 &image) {
    if (which == MaterialButton::kPattern)
        return frame_.materialWindows().patterns().fillImage(image);
    GradListWnd *list = frame_.gradients().window();
    // A gradient can be drawn only while its list window exists, since the current item is read
    // from that window. The box covers the whole image, and a paper-tone button gets false.
    return which == MaterialButton::kGradient && list != nullptr &&
           list->drawItem(list->currentItem(), image, {0, 0, image.width, image.height});
}

QString FrameBrushWindows::listItemTip(MaterialButton which) {
    if (which == MaterialButton::kPattern) {
        const PatternMaterial &patterns = frame_.materialWindows().patterns();
        const PatternParams *item = patterns.currentItem();
        // No tip is shown for a missing item or while the patterns are not ready.
        if (item == nullptr || !patterns.isReady())
            return {};
        QString tip = QStringLiteral("[パターン] ") + (item->name.empty()
                                                           ? QStringLiteral("(パターン)")
                                                           : QString::fromStdString(item->name));
        std::int32_t w = 0, h = 0;
        const bool image =
            item->kind() == PatternParams::kTexture || item->kind() == PatternParams::kPattern;
        // The size line is added only for image kinds whose size can be read. An unnamed 64 x 32
        // texture gives the placeholder name and then a second line with 64 x 32.
        if (image && item->getSize(w, h))
            tip += QStringLiteral("\n画像サイズ %1 x %2").arg(w).arg(h);
        return tip;
    }
    if (which != MaterialButton::kGradient || frame_.gradients().window() == nullptr)
        return {};
    // Outside the list the fixed two-colour gradient is the current one.
    const std::string &name = frame_.gradients().gradients().currentEntry().gradient().name();
    return QStringLiteral("[グラデーション] ") +
           (name.empty() ? QStringLiteral("(グラデーション)") : QString::fromStdString(name));
}

// --- OptWndHost -------------------------------------------------------------------------------

bool FrameBrushWindows::paperLayers(std::vector<std::string> &names, std::int32_t &active) {
    CZarelView *view = frame_.activeView();
    if (!view || !view->document())
        return false;
    PaperIF &paper = view->document()->paperIF();
    if (!paper.isValid())
        return false;
    names.clear();
    for (std::int32_t i = 0; i < paper.layerCount(); ++i) {
        LayerInfo info;
        // A layer that cannot be read still takes a place in the list. Leaving it out would shift
        // the later names, and active, which counts all layers, would point at the wrong one.
        names.push_back(paper.layerInfo(i, info) ? info.name : std::string("*layer error*"));
    }
    active = paper.activeLayer();
    return true;
}

bool FrameBrushWindows::hasCurrentGradient() {
    return frame_.gradients().hasCurrent();
}

void FrameBrushWindows::routeCommand(std::int32_t id) {
    frame_.routeCommand(id);
}

void FrameBrushWindows::updateGradient() {
    const ToolOptions &o = profile_.toolOptions;
    ColorSlots &colours = frame_.colorSlots();
    // The settings have to be in the colour slots before updateGradient rebuilds from them; in the
    // other order the rebuild would use the previous opacities and direction.
    colours.setGradientSettings(
        {o.gradColOpaque0, o.gradColOpaque1, o.gradEnbOpaque, o.gradColSingle, ext_.gradateFg2Bg});
    colours.updateGradient();
}

std::array<std::int32_t, 2> *FrameBrushWindows::documentTarget(std::int32_t page) {
    CZarelView *view = frame_.activeView();
    CZarelDoc *doc = view != nullptr ? view->document() : nullptr;
    // Other pages have no target in the document. The pointer returned leads into the document
    // itself, so writes change it directly and the pointer must not be kept beyond the document's
    // life.
    if (doc == nullptr || (page != 9 && page != 10))
        return nullptr;
    return page == 9 ? &doc->seedFillTarget : &doc->autoSelectTarget;
}

void FrameBrushWindows::applyTrackerRect(const Box &rect) {
    // A rectangle typed while no view is active is dropped, and so is a position in
    // applyMovePosition.
    if (CZarelView *view = frame_.activeView())
        LayerTools::setTrackerFromOptions(*view, rect);
}

void FrameBrushWindows::applyMovePosition(Point at) {
    if (CZarelView *view = frame_.activeView())
        LayerTools::keyMoveTo(*view, at);
}

// --- ToolOptionRows ---------------------------------------------------------------------------

void FrameBrushWindows::showMove(Point offset, Range x, Range y) {
    if (options_)
        options_->setMoveValues(offset, x, y);
}

void FrameBrushWindows::showBox(const Box &box) {
    if (options_)
        options_->setTrackerRect(box);
}

std::int32_t FrameBrushWindows::toolOpacity() const {
    // The option page decides which opacity counts, and the current brush is passed along for the
    // pages that take the brush's density.
    return profile_.toolOptions.getToolOpacity(frame_.modeMngr().modeOptPage(),
                                               &frame_.brushEnds().current());
}

void FrameBrushWindows::showPageRows() {
    if (options_)
        options_->showMovePageRows(frame_.modeMngr().modeOptPage());
}

void FrameBrushWindows::textDensityChanged(std::uint8_t density) {
    // Only a text window that is open now gets the density; otherwise the call has no effect.
    if (FontWnd *text = FontWnd::current())
        text->setDensity(density);
}

// --- PenToneControl ---------------------------------------------------------------------------

void FrameBrushWindows::setCombineMode(std::int32_t mode) {
    // The mode is kept here as well as in the window, so combineMode() answers correctly even when
    // no pen-tone window exists.
    combineMode_ = mode;
    if (penTone_)
        penTone_->setCombineMode(mode, true);
}

void FrameBrushWindows::setToneOn(bool on) {
    toneOn_ = on;
    // The material selector is switched along with the stored flag and the pen-tone window, so all
    // three must change together through this method.
    frame_.materialWindows().holders().selector().setEnabled(on);
    if (penTone_)
        penTone_->setToneOn(on, true);
}

ToneMaterial *FrameBrushWindows::toneSource() {
    return &frame_.materialWindows().holders().penToneSource();
}

void FrameBrushWindows::keepBrushTone() {
    // A brush without a tone of its own is left alone, so nothing is stored into it.
    if (penTone_ && penTone_->brushHasOwnTone())
        penTone_->storeBrushTone(true, -1);
}

void FrameBrushWindows::applyPenToneMode(std::int32_t mode) {
    // A mode that is not a valid scope is ignored whole: the stamp and combineMode_ keep their
    // values, and combineMode_ starts at 1. A valid mode goes to both, which keeps them equal.
    if (!PenMethodObj::isCombineMode(mode))
        return;
    if (penTip_)
        penTip_->setToneCombine(mode);
    setCombineMode(mode);
}

void FrameBrushWindows::installMatiereCombine() {
    // The stamp already combines with the frame's scope (the pen-tip window starts with the
    // outline scope and applyPenToneMode moves both together).
    if (penTip_)
        penTip_->refreshPreview();
}

} // namespace morvane
