/*
 * Holds the state the area tools share and the small helpers their mode handlers are built from.
 * Settings, host and sender provider are process-wide: config() refreshes the tool options from
 * the current host at each call, and senderOf() asks the provider first, then falls back to a
 * cached sender per document. The helpers read modifier keys, the paper and the selection for a
 * view, and forward clicks, keys, view changes and painting to that view's AreaOutline.
 * installHandlers() connects the tool families to their modes.
 */
#include "core/base/appException.h"
#include "core/cmd/paperIF.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/zarelDoc.h"
#include "gui/modes/modifierState.h"
#include "gui/tools/areaToolHost.h"
#include "gui/tools/layerToolState.h"
#include "gui/tools/toolCommon_p.h"
#include "gui/tools/toolFamilies.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <map>
#include <memory>

namespace morvane {

namespace {

AreaToolHost gSilentHost;
// Not owned: an installed host has to outlive its use here, or be replaced through
// setHost(nullptr) before it is destroyed.
AreaToolHost *gHost = &gSilentHost;
AreaTools::SenderProvider gProvider;

// One document sender per document, made when a tool first sends.
std::map<const CZarelDoc *, std::unique_ptr<DocumentSender>> gSenders;

} // namespace

namespace AreaTools {

// The returned reference is to one shared record. While the host supplies live options, a change
// made here to a ToolOptionValues field lasts only until the next call; the fields AreaToolConfig
// adds itself are not overwritten.
AreaToolConfig &config() {
    static AreaToolConfig values;
    // The options window changes the shell's record in place, between any two uses.
    if (const ToolOptionValues *live = gHost->liveOptions())
        static_cast<ToolOptionValues &>(values) = *live;
    return values;
}

AreaToolHost &host() {
    return *gHost;
}

void setHost(AreaToolHost *host) {
    gHost = host != nullptr ? host : &gSilentHost;
}

void setSenderProvider(SenderProvider provider) {
    gProvider = std::move(provider);
}

DocSender *senderOf(CZarelView &view) {
    // An installed provider decides alone: even a null answer from it is returned without trying
    // the view's document.
    if (gProvider)
        return gProvider(view);
    CZarelDoc *doc = view.document();
    if (doc == nullptr || doc->paper() == nullptr)
        return nullptr;
    auto it = gSenders.find(doc);
    if (it == gSenders.end()) {
        it = gSenders.emplace(doc, std::make_unique<DocumentSender>(*doc)).first;
        // Dropping the entry with the document keeps a later document at the same address from
        // finding a stale sender. The signal comes from the QObject destructor, when the CZarelDoc
        // part is already gone, so the sender's destructor must not use the document.
        QObject::connect(doc, &QObject::destroyed, [doc] { gSenders.erase(doc); });
    }
    return it->second.get();
}

void installHandlers() {
    installZoomHandlers();
    installEyedropperHandlers();
    installSeedFillHandlers();
    installShapeHandlers();
    installFillEraseHandlers();
    installSelectionHandlers();
    installTextHandlers();
    LayerTools::install();
}

} // namespace AreaTools

namespace ToolCommon {

std::int32_t subMode(const CZarelView &view) {
    const ModeMngr *modes = CZarelView::services().modes;
    return modes != nullptr ? modes->rememberedSub(view.currentMode) : 0;
}

bool shiftDown() {
    return (ModifierState::current().modifiers() & Qt::ShiftModifier) != 0;
}

bool ctrlDown() {
    return (ModifierState::current().modifiers() & Qt::ControlModifier) != 0;
}

bool altDown() {
    return (ModifierState::current().modifiers() & Qt::AltModifier) != 0;
}

PaperIF *paper(CZarelView &view) {
    CZarelDoc *doc = view.document();
    // paperIF() is only reached once a paper exists, so callers test the returned pointer instead
    // of the document.
    if (doc == nullptr || doc->paper() == nullptr)
        return nullptr;
    return &doc->paperIF();
}

bool paperHasSelection(CZarelView &view) {
    PaperIF *p = paper(view);
    return p != nullptr && p->hasSelection(nullptr);
}

std::uint8_t combineMode(CZarelView &view) {
    if (!paperHasSelection(view))
        return 2;
    // Shift adds 1 and Alt adds 2, giving 2 to 5: both keys together make 5. Without a selection
    // the keys are ignored and the answer stays 2.
    return static_cast<std::uint8_t>(2 + (shiftDown() ? 1 : 0) + (altDown() ? 2 : 0));
}

bool fromCentre() {
    const ModeMngr *modes = CZarelView::services().modes;
    std::int32_t kind = 0;
    if (modes == nullptr || !modes->isBoxTool(&kind))
        return false;
    return kind == 0 ? AreaTools::config().boxFromCenter : AreaTools::config().circleFromCenter;
}

std::uint8_t percentToAlpha(std::int32_t percent) {
    if (percent >= 100)
        return 255;
    // Gives the largest alpha that still rounds down to this percentage: 50 gives 13004 / 100 =
    // 130, and 130 * 100 / 255 is 50 again. Zero and negative input give 2. The early return
    // matters because 100 would come out as 257 and not fit the byte.
    return static_cast<std::uint8_t>((255 * (std::max(percent, 0) + 1) - 1) / 100);
}

Point paperPixel(CZarelView &view, Point window) {
    return view.renderer.paperPointAt(&window, true, true);
}

bool insidePaper(CZarelView &view, Point p) {
    const Size s = view.renderer.paperSize;
    return p.x >= 0 && p.y >= 0 && p.x < s.w && p.y < s.h;
}

// A refusal is shown to the user here, so a caller just stops on false.
bool editable(DocSender &doc, std::uint32_t flags) {
    const std::int32_t refusal = doc.checkEditable(flags);
    if (refusal == 0)
        return true;
    doc.showErrorCode(refusal);
    return false;
}

void repaintAfterClick(CZarelView &view) {
    view.inputFlags |= CZarelView::kRepaintAtEnd;
    view.viewport()->repaint();
}

bool outlineDoubleClick(CZarelView &view, const ViewMouse &mouse) {
    return AreaOutline::of(view).doubleClick(mouse.point);
}

bool outlineRightPress(CZarelView &view, const ViewMouse &mouse) {
    AreaOutline &outline = AreaOutline::of(view);
    if (!outline.polygonOpen())
        return false;
    outline.removeLastVertex(mouse.point);
    return true;
}

bool outlineEndReset(CZarelView &view, const Point *point) {
    AreaOutline::of(view).endOutline();
    return view.releaseButtons(point);
}

bool outlineKeyDown(CZarelView &view, std::uint32_t key, std::int32_t, std::uint32_t) {
    return AreaOutline::of(view).keyDown(key);
}

bool outlineNotify(CZarelView &view, std::int32_t code, std::uint32_t bits, const ModeChange *) {
    if (code != ModeNotify::kViewChanged ||
        (bits & (ModeNotify::kScaleBit | ModeNotify::kRotationBit)) == 0)
        return false;
    // The window points are rebuilt from the paper positions that savePolyPoints() stored, so that
    // call has to come before the scale or rotation changes.
    AreaOutline::of(view).restorePolyPoints();
    view.invalidateView();
    view.updateStatusText();
    return true;
}

bool drawOutline(CZarelView &view, QPainter &painter, OutlineKind kind) {
    // The dots are written straight into the image's pixels, bypassing the painter's transform and
    // clip; a painter on another kind of device gets false and no outline.
    auto *image = dynamic_cast<QImage *>(painter.device());
    if (image == nullptr)
        return false;
    AreaOutline::of(view).draw(*image, kind);
    return true;
}

} // namespace ToolCommon

} // namespace morvane
