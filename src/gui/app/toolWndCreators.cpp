// One creator per tool window. A window that is not built yet is an empty tool window with its
// title; building one replaces the body of its creator below.
#include "gui/app/toolWndCreators.h"

#include "gui/app/frameBrushSetCommands_p.h"
#include "gui/app/frameBrushWindows_p.h"
#include "gui/app/frameGradients_p.h"
#include "gui/app/frameMaterialWindows_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/settings/extProfile.h"
#include "gui/toolwnd/colorSliderWnd.h"
#include "gui/toolwnd/hueWnd.h"
#include "gui/toolwnd/infoWnd.h"
#include "gui/toolwnd/layerWnd.h"
#include "gui/toolwnd/maskWnd.h"
#include "gui/toolwnd/palWnd.h"
#include "gui/toolwnd/prevWnd.h"
#include "gui/uiframe/dockUICtrlWnd.h"

namespace morvane {

namespace {

// Makes the tool windows through a table of functions, one per window index, each turning the
// frame, parent and record in a ToolWndEnv into a window the caller owns. A creator either builds
// its window here and passes it to made(), or hands the three values on to one of the main frame's
// helper objects. Those that need the main frame fall back to emptyToolWnd() when env.mainFrame is
// null; the preview, layer and mask windows need only the optional extended settings. A failure in
// made() or emptyToolWnd() comes back as a null pointer, so a caller has to test the result.
std::unique_ptr<UICtrlWnd> emptyToolWnd(const ToolWndEnv &env) {
    auto w = std::make_unique<DockUICtrlWnd>(env.record.title);
    // On failure the local pointer destroys the window object as the function returns, so no
    // half-made window reaches the caller.
    if (!w->create(env.frame, env.parent, env.record, nullptr, 0))
        return nullptr;
    return w;
}

// Creates a built window from its record; null when it cannot be made.
template <class Wnd>
std::unique_ptr<UICtrlWnd> made(std::unique_ptr<Wnd> w, const ToolWndEnv &env) {
    // The constructor has already run, so settings or colour windows given to it are in place
    // before the window is created. Wnd needs a createWindow() taking these three arguments and
    // must convert to UICtrlWnd.
    if (!w->createWindow(env.frame, env.parent, env.record))
        return nullptr;
    return w;
}

// 0 "toolBox"
std::unique_ptr<UICtrlWnd> createToolBox(const ToolWndEnv &env) {
    // The brush windows are reached through the main frame, so without one the slot still gets a
    // window, titled but empty.
    if (!env.mainFrame)
        return emptyToolWnd(env);
    return env.mainFrame->brushWindows().makeToolBox(env.frame, env.parent, env.record);
}

// The layer (layers) or mask window's settings from the extended settings; the defaults
// without them.
ListWndSettings listSettings(const ExtProfile *ext, bool layers) {
    ListWndSettings s;
    if (ext == nullptr)
        return s;
    // The flag picks the matching pair of fields: true reads layerDblClk and layerBtnPermutation,
    // false reads selectDblClk and selectBtnPermutation. The mask index setting below is common to
    // both windows.
    s.doubleClicks = layers ? ext->layerDblClk : ext->selectDblClk;
    s.buttonPermutation = layers ? ext->layerBtnPermutation : ext->selectBtnPermutation;
    s.showMaskIndex = ext->showMaskIndex;
    return s;
}

// 1 "prevWnd"
std::unique_ptr<UICtrlWnd> createPrevWnd(const ToolWndEnv &env) {
    PrevWnd::Settings settings;
    if (env.ext != nullptr)
        settings.rotationCentred = env.ext->prevRotCenter0;
    // No main frame is needed here, so this slot has no empty fallback; with null settings the
    // defaults of PrevWnd::Settings apply.
    return made(std::make_unique<PrevWnd>(settings), env);
}

// 2 "layerWnd"
std::unique_ptr<UICtrlWnd> createLayerWnd(const ToolWndEnv &env) {
    auto w = std::make_unique<LayerWnd>(listSettings(env.ext, true));
    // The order the window could use is what the settings keep from now on.
    if (env.ext != nullptr)
        env.ext->layerBtnPermutation = w->settings().buttonPermutation;
    // The move leaves w empty, so the button order has to be read back before this line. That
    // order stays in the settings even when creating the window fails.
    return made(std::move(w), env);
}

// 3 "maskWnd"
std::unique_ptr<UICtrlWnd> createMaskWnd(const ToolWndEnv &env) {
    auto w = std::make_unique<MaskWnd>(listSettings(env.ext, false));
    // This has to be the field that listSettings() read for false; writing layerBtnPermutation
    // instead would overwrite the layer window's button order.
    if (env.ext != nullptr)
        env.ext->selectBtnPermutation = w->settings().buttonPermutation;
    return made(std::move(w), env);
}

// 4 "optWnd"
std::unique_ptr<UICtrlWnd> createOptWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    return env.mainFrame->brushWindows().makeOptWnd(env.frame, env.parent, env.record);
}

// 5 "penMtd"
std::unique_ptr<UICtrlWnd> createMtdWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    return env.mainFrame->brushWindows().makeMtdWnd(env.frame, env.parent, env.record);
}

// 6 "penMtdList"
std::unique_ptr<UICtrlWnd> createMtdListWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    return env.mainFrame->brushSet().makeWindow(env.frame, env.parent, env.record);
}

// 7 "penShp"
std::unique_ptr<UICtrlWnd> createPenWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    return env.mainFrame->brushWindows().makePenWnd(env.frame, env.parent, env.record);
}

// 8 "penShpList"
std::unique_ptr<UICtrlWnd> createShpListWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    return env.mainFrame->materialWindows().makeShpList(env.frame, env.parent, env.record);
}

// 9 "rgbWnd"
std::unique_ptr<UICtrlWnd> createRgbWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    // Windows 9 to 12 and 19 take the frame's colorWindows() in their constructors, so the main
    // frame must be checked before they are constructed.
    return made(std::make_unique<RgbWnd>(env.mainFrame->colorWindows()), env);
}

// 10 "hsvWnd"
std::unique_ptr<UICtrlWnd> createHsvWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    return made(std::make_unique<HsvWnd>(env.mainFrame->colorWindows()), env);
}

// 11 "hueWnd"
std::unique_ptr<UICtrlWnd> createHueWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    return made(std::make_unique<HueWnd>(env.mainFrame->colorWindows()), env);
}

// 12 "palWnd"
std::unique_ptr<UICtrlWnd> createPalWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    return made(std::make_unique<PalWnd>(env.mainFrame->colorWindows()), env);
}

// 13 "toneListWnd"
std::unique_ptr<UICtrlWnd> createToneListWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    // Slots 13 and 18 share makeToneList(); the last argument tells them apart, false here and
    // true for 18.
    return env.mainFrame->materialWindows().makeToneList(env.frame, env.parent, env.record, false);
}

// 14 "jitterWnd" (the brush window, 5, exists already)
std::unique_ptr<UICtrlWnd> createJitterWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    return env.mainFrame->brushWindows().makeJitterWnd(env.frame, env.parent, env.record);
}

// 15 "prsWnd" (the brush window, 5, exists already)
std::unique_ptr<UICtrlWnd> createPrsWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    return env.mainFrame->brushWindows().makePrsWnd(env.frame, env.parent, env.record);
}

// 16 "radiusListWnd"
std::unique_ptr<UICtrlWnd> createRadiusListWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    return env.mainFrame->materialWindows().makeRadiusList(env.frame, env.parent, env.record);
}

// 17 "penToneWnd" (the pen window, 7, and the brush window, 5, exist already)
std::unique_ptr<UICtrlWnd> createPenToneWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    // Both windows this one relies on have lower indexes, 5 and 7, so creating the windows in
    // ascending order meets that condition.
    return env.mainFrame->brushWindows().makePenToneWnd(env.frame, env.parent, env.record);
}

// 18 "penToneListWnd"
std::unique_ptr<UICtrlWnd> createPenToneListWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    return env.mainFrame->materialWindows().makeToneList(env.frame, env.parent, env.record, true);
}

// 19 "infoWnd"
std::unique_ptr<UICtrlWnd> createInfoWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    return made(std::make_unique<InfoWnd>(env.mainFrame->colorWindows()), env);
}

// 20 "gradListWnd"
std::unique_ptr<UICtrlWnd> createGradListWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    return env.mainFrame->gradients().makeWindow(env.frame, env.parent, env.record);
}

// 21 "patListWnd"
std::unique_ptr<UICtrlWnd> createPatListWnd(const ToolWndEnv &env) {
    if (!env.mainFrame)
        return emptyToolWnd(env);
    return env.mainFrame->materialWindows().makePatList(env.frame, env.parent, env.record);
}

// The position is the window index, so entries must keep the order of the records: with five to a
// row, the fourth entry of the third row is 10 + 3 = 13, createToneListWnd. A missing last entry
// would still compile and leave a null pointer in its slot, while one too many would not compile.
constexpr ToolWndCreator kCreators[kToolWndCount] = {
    createToolBox,     createPrevWnd,       createLayerWnd,   createMaskWnd,        createOptWnd,
    createMtdWnd,      createMtdListWnd,    createPenWnd,     createShpListWnd,     createRgbWnd,
    createHsvWnd,      createHueWnd,        createPalWnd,     createToneListWnd,    createJitterWnd,
    createPrsWnd,      createRadiusListWnd, createPenToneWnd, createPenToneListWnd, createInfoWnd,
    createGradListWnd, createPatListWnd,
};

} // namespace

// The pointer stays valid for the whole run because the table is static. It carries no length, so
// callers must keep the index from 0 to kToolWndCount - 1.
const ToolWndCreator *toolWndCreators() {
    return kCreators;
}

} // namespace morvane
