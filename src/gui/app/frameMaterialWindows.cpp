#include "gui/app/frameMaterialWindows.h"

#include "core/materials/textureMaterial.h"
#include "gui/app/appProfile.h"
#include "gui/app/extProfile.h"
#include "gui/app/frameBrushWindows.h"
#include "gui/app/frameObjects.h"
#include "gui/app/mainFrame.h"
#include "gui/materials/patListWnd.h"
#include "gui/materials/radiusListWnd.h"
#include "gui/materials/shpListWnd.h"
#include "gui/materials/toneListWnd.h"
#include "gui/toolwnd/mtdWnd.h"
#include "gui/toolwnd/penWnd.h"
#include "gui/toolwnd/toolBoxWnd.h"

namespace morvane {

namespace {

constexpr ToolPair kBrushTool{1, 0};

} // namespace

FrameMaterialWindows::FrameMaterialWindows(CMainFrame &frame, AppProfile &profile, ExtProfile &ext)
    : frame_(frame), profile_(profile), ext_(ext) {}

FrameMaterialWindows::~FrameMaterialWindows() = default;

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
    radius_ = w.get();
    // The lists follow every edit of the tip in the pen-tip window.
    if (PenWnd *pen = frame_.brushWindows().penTip()) {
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
    w->links.takeTip = [this](const PenShapeObj &tip) {
        PenWnd *pen = frame_.brushWindows().penTip();
        if (pen == nullptr || !pen->setShape(tip))
            return false;
        if (MtdWnd *brush = frame_.brushWindows().brushWindow())
            brush->editedBrush(); // the brush takes the pen-tip window's tip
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
    auto w = std::make_unique<PatListWnd>(profile_, &patternHolder_, &frame_.colorSlots());
    linkList(*w);
    if (!w->createWindow(tf, parent, record))
        return nullptr;
    patterns_ = w.get();
    return w;
}

std::unique_ptr<UICtrlWnd> FrameMaterialWindows::makeToneList(ToolWndFrame *tf, QWidget *parent,
                                                              const DockWndDefault &record,
                                                              bool brushTone) {
    auto w = std::make_unique<ToneListWnd>(profile_, ext_.eachToneFile,
                                           &frame_.objects().paperTones(), brushTone);
    linkList(*w);
    if (!w->createWindow(tf, parent, record))
        return nullptr;
    (brushTone ? brushTones_ : paperTones_) = w.get();
    return w;
}

void FrameMaterialWindows::linkList(PatObjListWnd &w) {
    w.links.listChanged = [this](MaterialObject *h, std::int32_t kind, std::int32_t index) {
        onMaterialListChanged(h, kind, index);
    };
    w.links.applied = [this](MaterialObject *) { refreshMaterialButtons(); };
    w.links.status = [this](const std::string &line) {
        frame_.setHintPaneText(-1, QString::fromStdString(line).trimmed());
    };
}

bool FrameMaterialWindows::onMaterialListChanged(MaterialObject *holder, std::int32_t kind,
                                                 std::int32_t index) {
    if (holder == nullptr) {
        patternHolder_.onListChanged(kind, index);
        frame_.objects().paperTones().onListChanged(kind, index);
    } else if (holder == &patternHolder_ || holder == &frame_.objects().paperTones()) {
        holder->onListChanged(kind, index);
    }
    refreshMaterialButtons();
    return true;
}

void FrameMaterialWindows::refreshMaterialButtons() {
    if (ToolWnd *box = frame_.brushWindows().toolBox()) {
        box->refreshPatternButton();
        box->refreshToneButton();
    }
}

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
