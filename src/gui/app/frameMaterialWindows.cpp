/*
 * Builds the list windows for patterns, tones, pen radii and pen tips, and connects them to the
 * tool windows and the shared material holders through callbacks. Each factory sets the links,
 * creates the window, keeps a QPointer to it and hands ownership to the caller. The holders are
 * made on first use and redraw the windows through the views set here. Most callbacks look up
 * their target window when they run, so a window that is missing or made later is tolerated.
 * Changes in a list go through the holders, which keep the selections, and come back as redraws.
 */
#include "gui/app/frameMaterialWindows_p.h"

#include "core/materials/textureMaterial.h"
#include "gui/app/frameBrushSetCommands_p.h"
#include "gui/app/frameBrushWindows_p.h"
#include "gui/app/frameGradients_p.h"
#include "gui/app/frameObjects_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/materials/mtdListWnd.h"
#include "gui/materials/patListWnd.h"
#include "gui/materials/radiusListWnd.h"
#include "gui/materials/shpListWnd.h"
#include "gui/materials/toneListWnd.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/toolwnd/mtdWnd.h"
#include "gui/toolwnd/penToneWnd.h"
#include "gui/toolwnd/penWnd.h"
#include "gui/toolwnd/toolBoxWnd.h"
#include "gui/uiframe/toolWndMngr.h"

namespace morvane {

namespace {

constexpr ToolPair kBrushTool{1, 0};

} // namespace

// Only stores the references, so all three objects must outlive this one. The holders and windows
// come later, on demand.
FrameMaterialWindows::FrameMaterialWindows(CMainFrame &frame, AppProfile &profile, ExtProfile &ext)
    : frame_(frame), profile_(profile), ext_(ext) {}

FrameMaterialWindows::~FrameMaterialWindows() = default;

// Null until the window has been created, and null again once it is deleted, because the QPointer
// member clears itself. Callers test the result each time; the same holds for the next three
// getters.
RadiusListWnd *FrameMaterialWindows::radiusList() const {
    return radius_;
}
ShpListWnd *FrameMaterialWindows::shpList() const {
    return shp_;
}
PatListWnd *FrameMaterialWindows::patternList() const {
    return patterns_;
}
ToneListWnd *FrameMaterialWindows::toneList(bool brushTone) const {
    return brushTone ? brushTones_ : paperTones_;
}

// The mode is set only when another tool is current, so repeated picks in a list do not set the
// brush tool again.
void FrameMaterialWindows::useBrushTool() {
    ModeMngr &modes = frame_.modeMngr();
    if (!(modes.currentTool() == kBrushTool))
        modes.setModeValue(nullptr, kBrushTool, true, false);
}

void FrameMaterialWindows::penTipChanged() {
    if (radius_)
        radius_->syncFromPen(true, true);
    if (shp_)
        shp_->refresh(true);
}

std::unique_ptr<UICtrlWnd> FrameMaterialWindows::makeRadiusList(ToolWndFrame *tf, QWidget *parent,
                                                                const DockWndDefault &record) {
    // The links are filled before createWindow so that they are already in place if the window
    // uses them while it is being created.
    auto w = std::make_unique<RadiusListWnd>(profile_, profile_.prfPath, ext_.brushPrevSizeMax);
    w->links.tip = [this]() -> const PenShapeObj * {
        PenWnd *pen = frame_.brushWindows().penTip();
        return pen ? &pen->editedTip() : nullptr;
    };
    w->links.setSize = [this](std::int32_t value) {
        PenWnd *pen = frame_.brushWindows().penTip();
        return pen && pen->setShapeParam(PenWnd::kRadius, value);
    };
    w->links.useBrushTool = [this] { useBrushTool(); };
    if (!w->createWindow(tf, parent, record))
        return nullptr;
    // Remembered only after createWindow succeeded; on failure the unique_ptr destroys the window
    // and the member stays as it was.
    radius_ = w.get();
    // The lists follow every edit of the tip in the pen-tip window.
    if (PenWnd *pen = frame_.brushWindows().penTip()) {
        // The pen tip window has a single edit handler, so the previous one is copied and called
        // first; assigning without it would cut off whoever set it earlier. Unlike the links
        // above, this hook is attached only if the pen tip window already exists at this point.
        auto before = pen->onTipEdited;
        pen->onTipEdited = [this, before] {
            if (before)
                before();
            penTipChanged();
        };
    }
    return w;
}

std::unique_ptr<UICtrlWnd> FrameMaterialWindows::makeShpList(ToolWndFrame *tf, QWidget *parent,
                                                             const DockWndDefault &record) {
    auto w = std::make_unique<ShpListWnd>(profile_, ext_.brushPrevSizeMax);
    w->links.tip = [this]() -> const PenShapeObj * {
        PenWnd *pen = frame_.brushWindows().penTip();
        return pen ? &pen->editedTip() : nullptr;
    };
    // Answers false when there is no pen tip window or it refuses the shape, and then neither the
    // brush nor the radius list is told. After success the tip is already in the pen tip window
    // when the brush reports the edit, and the radius list reads it last.
    w->links.takeTip = [this](const PenShapeObj &tip) {
        PenWnd *pen = frame_.brushWindows().penTip();
        if (pen == nullptr || !pen->setShape(tip))
            return false;
        // The brush takes the pen-tip window's tip, and the brush set hears of the edit as of
        // any other.
        if (MtdWnd *brush = frame_.brushWindows().brushWindow())
            brush->reportEdit();
        if (radius_)
            radius_->syncFromPen(true, true);
        return true;
    };
    w->links.useBrushTool = [this] { useBrushTool(); };
    if (!w->createWindow(tf, parent, record))
        return nullptr;
    shp_ = w.get();
    return w;
}

std::unique_ptr<UICtrlWnd> FrameMaterialWindows::makePatList(ToolWndFrame *tf, QWidget *parent,
                                                             const DockWndDefault &record) {
    // The window gets a pointer into the holders, which patterns() creates if needed. They stay in
    // place for as long as this object lives.
    auto w = std::make_unique<PatListWnd>(profile_, &patterns(), &frame_.colorSlots());
    linkList(*w);
    if (!w->createWindow(tf, parent, record))
        return nullptr;
    patterns_ = w.get();
    return w;
}

std::unique_ptr<UICtrlWnd> FrameMaterialWindows::makeToneList(ToolWndFrame *tf, QWidget *parent,
                                                              const DockWndDefault &record,
                                                              bool brushTone) {
    FrameMaterialHolders &h = holders();
    // The brush-tone window shows the brush-tone selector: the library (the paper tones'
    // unless the brush tones keep their own) followed by the tones the brushes carry.
    MaterialObject *holder =
        brushTone ? static_cast<MaterialObject *>(&h.selector()) : &h.paperTones();
    auto w = std::make_unique<ToneListWnd>(profile_, ext_.eachToneFile, holder, brushTone);
    w->paperHolder = &h.paperTones();
    linkList(*w);
    if (brushTone) {
        // Asks about the brush as it is being edited now, not as it was when the list was made;
        // without a brush window the answer is false.
        w->toneLinks.brushOwnsTone = [this] {
            MtdWnd *brush = frame_.brushWindows().brushWindow();
            return brush && FrameMaterialHolders::hasOwnTone(brush->editedBrush());
        };
        // The selection must be settled in the holders before the preview and the pen tone window
        // redraw, since both show the selected tone.
        w->toneLinks.brushToneChanged = [this] {
            holders().onPenToneActivated(&holders().selector());
            holders().views.penPreview();
            if (PenToneWnd *tone = frame_.brushWindows().penTone())
                tone->refresh(false);
        };
    }
    w->toneLinks.paperWindow = [this] { return toneList(false); };
    w->toneLinks.brushToneIndex = [this] { return holders().selector().currentIndex(); };
    // An index that is no longer valid, for instance after the list shrank, leaves the present
    // selection alone, but both views are still redrawn. The views can be called without a test
    // because linkHolders fills them before holders() first returns.
    w->toneLinks.restoreBrushTone = [this](std::int32_t index) {
        FrameMaterialHolders &h = holders();
        if (h.selector().isValidIndex(index))
            h.selector().select(index);
        h.views.penPreview();
        h.views.matiereList();
    };
    // The opposite list is looked up at each call, so the two tone windows can be made in either
    // order; an empty string means the other one does not exist.
    w->toneLinks.otherSetPath = [this, brushTone] {
        ToneListWnd *other = toneList(!brushTone);
        return other ? other->setPath() : std::string();
    };
    w->toneLinks.otherKindWord = [this, brushTone] {
        ToneListWnd *other = toneList(!brushTone);
        return other ? other->kindWord() : std::string();
    };
    if (!w->createWindow(tf, parent, record))
        return nullptr;
    (brushTone ? brushTones_ : paperTones_) = w.get();
    return w;
}

// The first call fixes two things for good: the paper tones object the holders refer to, and the
// eachToneFile setting, which is passed by value. The frame's objects must therefore be ready
// before anything asks for a holder.
FrameMaterialHolders &FrameMaterialWindows::holders() {
    if (!holders_) {
        holders_ = std::make_unique<FrameMaterialHolders>(frame_.objects().paperTones(),
                                                          ext_.eachToneFile);
        linkHolders(*holders_);
    }
    return *holders_;
}

// The callbacks capture only this object and find the windows when called, so the holders can be
// linked before any tool window exists.
void FrameMaterialWindows::linkHolders(FrameMaterialHolders &h) {
    FrameMaterialHolders::Views &v = h.views;
    v.patternButton = [this] {
        if (ToolWnd *box = frame_.brushWindows().toolBox())
            box->refreshPatternButton();
    };
    v.toneButton = [this] {
        if (ToolWnd *box = frame_.brushWindows().toolBox())
            box->refreshToneButton();
    };
    v.penPreview = [this] {
        if (PenWnd *pen = frame_.brushWindows().penTip())
            pen->refreshPreview();
    };
    v.penToneWindow = [this] {
        if (PenToneWnd *tone = frame_.brushWindows().penTone())
            tone->refresh(false);
    };
    // A popup list that is hidden is skipped to save the redraw. A list that is not a popup is
    // refreshed even while it is not visible.
    v.matiereList = [this] {
        if (brushTones_ && (!brushTones_->isPopupMode() || brushTones_->isVisible()))
            brushTones_->refreshParts(true);
    };
    v.editedBrush = [this]() -> PenMethodObj * {
        MtdWnd *brush = frame_.brushWindows().brushWindow();
        return brush ? brush->editedBrush() : nullptr;
    };
    v.combineMode = [this] { return frame_.brushWindows().combineMode(); };
    v.setCombineMode = [this](std::int32_t mode) { frame_.brushWindows().setCombineMode(mode); };
    v.toneOn = [this] { return frame_.brushWindows().toneOn(); };
}

bool FrameMaterialWindows::showToneListFor(UICtrlWnd *caller, const Box &rect,
                                           MaterialObject *holder) {
    // The null test matters: with no caller and no pen tone window, comparing the two null
    // pointers would be true and pick the brush tone list instead of the paper one.
    const bool fromPenTone = caller != nullptr && caller == frame_.brushWindows().penTone();
    ToneListWnd *w = toneList(fromPenTone);
    if (w == nullptr)
        return false;
    // The holder is set before the refresh and the showing, so the list does not come up with the
    // material of its previous caller.
    w->setMaterial(holder);
    w->refresh(false);
    w->showBeside(caller, rect);
    return true;
}

// The callbacks that capture w are stored in w itself, so the reference lasts as long as they do.
// The brush window's handler is set only if that window exists by now, which makes the order of
// creation matter here.
void FrameMaterialWindows::linkPenTone(PenToneWnd &w) {
    PenToneWnd::ToneList &l = w.toneList;
    l.exists = [this] { return brushTones_ != nullptr; };
    l.popup = [this] { return brushTones_ && brushTones_->isPopupMode(); };
    l.visible = [this] { return brushTones_ && brushTones_->isVisible(); };
    l.syncPenTone = [this] { return syncPenTone(); };
    // Passing w as the caller is what makes showToneListFor choose the brush tone list, provided w
    // is the frame's pen tone window.
    l.showBeside = [this, &w](const Box &button, bool own) {
        FrameMaterialHolders &h = holders();
        showToneListFor(&w, button,
                        own ? static_cast<MaterialObject *>(&h.selector()) : &h.penTones());
    };
    l.showWindow = [this] {
        if (ToolWndMngr *mngr = frame_.objects().toolWndMngr())
            mngr->showWnd(ToneListWnd::kBrushIndex, true);
    };
    l.rebind = [this] {
        if (brushTones_)
            brushTones_->setMaterial(brushTones_->material());
    };
    // The index is checked before the item is fetched, so an empty or outdated selection gives
    // null.
    l.selectedTone = [this]() -> const PatternParams * {
        MatiereTone &selector = holders().selector();
        return selector.isValidIndex(selector.currentIndex()) ? selector.currentItem() : nullptr;
    };
    l.selectShared = [this] { holders().syncMatiereFromTone(); };
    // A missing brush set window is passed on as a null set, and the tone is still applied from
    // the brush.
    if (MtdWnd *brush = frame_.brushWindows().brushWindow())
        brush->onPenTone = [this](const PenMethodObj &b, bool penEnd) {
            MtdListWnd *brushes = frame_.brushSet().window();
            holders().applyBrushMatiere(&b, brushes ? &brushes->set() : nullptr, penEnd);
        };
    // Without a valid selection the image is left untouched and the answer is false. Otherwise it
    // is filled first, so no earlier pixels show where the tone does not draw.
    w.drawTone = [this](DibDC32 &image) {
        MatiereTone &selector = holders().selector();
        if (!selector.isValidIndex(selector.currentIndex()))
            return false;
        image.fillAll(0xFFFFFFFF);
        return selector.fillImage(image);
    };
}

// The set comes from the brush set window and the end from the frame's current pen or eraser
// state; without that window the holders receive null.
bool FrameMaterialWindows::syncPenTone() {
    MtdListWnd *brushes = frame_.brushSet().window();
    return holders().syncPenTone(brushes ? &brushes->set() : nullptr,
                                 frame_.brushEnds().isPenEnd());
}

void FrameMaterialWindows::dropImageIcons() {
    if (MtdListWnd *brushes = frame_.brushSet().window())
        brushes->dropImageIcons();
    if (shp_)
        shp_->dropImageIcons();
    if (radius_)
        radius_->dropZoomIcons();
}

// Reaches only the windows that exist at the moment of the call.
void FrameMaterialWindows::setAutoAppend(bool on) {
    if (MtdListWnd *brushes = frame_.brushSet().window())
        brushes->setAutoAppend(on);
    if (GradListWnd *gradients = frame_.gradients().window())
        gradients->setAutoAppend(on);
    if (shp_)
        shp_->setAutoAppend(on);
    // The list's explicit type turns the differing QPointers into pointers to the common base
    // class, so one loop serves all three; null entries are skipped.
    for (PatObjListWnd *list :
         std::initializer_list<PatObjListWnd *>{patterns_, paperTones_, brushTones_})
        if (list)
            list->setAutoAppend(on);
}

void FrameMaterialWindows::linkList(PatObjListWnd &w) {
    w.links.listChanged = [this](MaterialObject *h, std::int32_t kind, std::int32_t index) {
        onMaterialListChanged(h, kind, index);
    };
    // Whichever material was applied, both tool box buttons are redrawn, so the holder is ignored.
    w.links.applied = [this](MaterialObject *) { refreshMaterialButtons(); };
    w.links.status = [this](const std::string &line) {
        frame_.setMessageText(QString::fromStdString(line));
    };
}

bool FrameMaterialWindows::onMaterialListChanged(MaterialObject *holder, std::int32_t kind,
                                                 std::int32_t index) {
    return holders().onMaterialListChanged(holder, kind, index);
}

void FrameMaterialWindows::refreshMaterialButtons() {
    if (ToolWnd *box = frame_.brushWindows().toolBox()) {
        box->refreshPatternButton();
        box->refreshToneButton();
    }
}

// The four step commands count as handled even when their window is missing and nothing happens;
// false means only that the id is not one of them.
bool FrameMaterialWindows::runCommand(int id) {
    switch (id) {
    case kNextRadius:
    case kPreviousRadius:
        if (radius_)
            radius_->stepEntry(id == kNextRadius ? 1 : -1);
        return true;
    case kNextNib:
    case kPreviousNib:
        if (shp_)
            shp_->stepShape(id == kNextNib ? 1 : -1);
        return true;
    default:
        return false;
    }
}

// Stepping needs somewhere to go: a list with one entry leaves the command disabled, two enable
// it. A missing window also disables it, as the pointer test comes first. For other ids the state
// is not touched.
bool FrameMaterialWindows::commandState(int id, CommandState &state) {
    switch (id) {
    case kNextRadius:
    case kPreviousRadius:
        state.enabled = radius_ && radius_->currentList().count() >= 2;
        return true;
    case kNextNib:
    case kPreviousNib:
        state.enabled = shp_ && shp_->set().count() >= 2;
        return true;
    default:
        return false;
    }
}

} // namespace morvane
