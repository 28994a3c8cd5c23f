#include "gui/app/frameObjects_p.h"

#include "core/brush/penShapeCacheHolder.h"
#include "core/brush/penTipEngine.h"
#include "core/materials/materialList.h"
#include "core/materials/textureMaterial.h"
#include "gui/base/waitCursor.h"
#include "gui/doc/docMenuCommands.h"
#include "gui/doc/layerToneCommands.h"
#include "gui/materials/toneListWnd.h"
#include "gui/platform/x11KeyboardLayout.h"
#include "gui/settings/appProfile.h"
#include "gui/uiframe/toolWndMngr.h"
#include "platform/keyboardLayout.h"

namespace morvane {

namespace {

// The standard shapes and the engine that renders them. They live until the program ends:
// the documents' engines hold lent shapes until they go, which may be after the frame.
struct SharedPenShapes {
    PenTipEngine engine;
    PenShapeCacheHolder holder;
};

SharedPenShapes &sharedPenShapes() {
    static SharedPenShapes shapes;
    return shapes;
}

// The paper-tone holder as the layer tone commands use it: a tone is taken into it only while
// the paper-tone window shows it, and that window then selects the tone and applies it.
class HolderToneSet : public PaperToneSet {
public:
    HolderToneSet(ToneMaterial &holder, FrameObjects &objects)
        : holder_(holder), objects_(objects) {}

    const PatternParams *currentItem() override { return holder_.currentItem(); }
    bool shown() override {
        const ToneListWnd *w = window();
        return w != nullptr && w->material() == &holder_;
    }
    std::int32_t findItem(const PatternParams &item) override { return holder_.indexOfEqual(item); }
    std::int32_t appendCopy(const PatternParams &item) override {
        return holder_.insertCopy(holder_.count(), item);
    }
    std::int32_t currentIndex() override { return holder_.currentIndex(); }
    // A new entry is current and applied, and the set counts as changed.
    void selectNewItem(std::int32_t position) override {
        if (ToneListWnd *w = window())
            w->selectAndApply(position);
    }
    void selectItem(std::int32_t position) override {
        ToneListWnd *w = window();
        if (w != nullptr && w->selectItem(position))
            w->applyCurrent(false);
    }

private:
    ToneListWnd *window() {
        ToolWndMngr *mngr = objects_.toolWndMngr();
        return mngr != nullptr ? dynamic_cast<ToneListWnd *>(mngr->window(ToneListWnd::kPaperIndex))
                               : nullptr;
    }

    ToneMaterial &holder_;
    FrameObjects &objects_;
};

} // namespace

struct FrameObjects::Tones {
    explicit Tones(FrameObjects &objects) : set(holder, objects) {}

    MaterialItemList items;
    ToneMaterial holder{&items, "用紙トーン"};
    HolderToneSet set;
    bool installed = false;
};

FrameObjects::FrameObjects(const AppProfile &profile)
    : profile_(profile), tones_(std::make_unique<Tones>(*this)), paperTones_(&tones_->holder) {}

FrameObjects::~FrameObjects() {
    if (tones_->installed)
        setPaperToneSet(nullptr);
}

void FrameObjects::loadShortcuts() {
    if (const auto kind = readX11KeyboardLayout())
        setActiveKeyboardLayout(*kind);
    shortcuts_.loadDefault(profile_.prfPath);
    shortcuts_.rebuildAccel(activeKeyboardLayout());
}

void FrameObjects::saveShortcuts() {
    // Without a profile folder there is no place for the user's keys.
    if (!profile_.prfPath.empty())
        shortcuts_.saveDefault(profile_.prfPath);
}

void FrameObjects::prefillPenShapeCache() {
    const WaitCursor wait;
    SharedPenShapes &shapes = sharedPenShapes();
    shapes.holder.bindEngine(&shapes.engine);
    // Shapes up to 200 pixels are shared; those up to 50 are built now.
    shapes.holder.prebuild(200 << 16, 50 << 16);
    penShapesFilled_ = true;
}

PenShapeCacheHolder *FrameObjects::penShapeCache() const {
    return penShapesFilled_ ? &sharedPenShapes().holder : nullptr;
}

void FrameObjects::installPaperTones() {
    ToneMaterial &holder = tones_->holder;
    if (holder.count() == 0)
        holder.addDefaults();
    // The window's placement has brought back the last run's tone, but only when the set it
    // loaded is the one that index was saved with; otherwise the first tone.
    const std::int32_t current = holder.currentIndex();
    const std::int32_t index = holder.isValidIndex(current) ? current : 0;
    // Chosen through the paper-tone window when it shows the holder, so that its parts (the
    // repeat toggle, the fields, the name) follow the tone.
    if (tones_->set.shown())
        tones_->set.selectItem(index);
    else
        holder.select(index);
    setPaperToneSet(&tones_->set);
    tones_->installed = true;
}

} // namespace morvane
