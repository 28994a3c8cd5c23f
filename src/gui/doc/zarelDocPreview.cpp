// Previews: the paper shown as if a layer's opacity, place or content, or the text being
// typed, were already changed; no command is sent and nothing becomes unsaved.
#include "core/paper/paper.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/docView.h"
#include "gui/doc/zarelDoc.h"

namespace morvane {

namespace {

// Attribute, move and edit-target previews: the active view only, no reduced preview.
constexpr std::uint32_t kLayerPreviewFlags = 0x1414;
// Text and temporary-layer previews.
constexpr std::uint32_t kTextPreviewFlags = 0x1412;

// Takes its first box by value, so the caller's own box stays as it was.
Box intersect(Box a, const Box &b) {
    intersectBox(a, b);
    return a;
}

} // namespace

bool CZarelDoc::visibleRect(Box &rect) const {
    if (paper() == nullptr)
        return false;
    // The whole paper goes in as the starting area, for the frame to work out which part of it the
    // active view shows.
    rect = Box::fromSize(const_cast<DocCmdMngr &>(cmdMngr_).paperIF().paperSize());
    return frame().visiblePaperRect(getActiveView(), rect);
}

// Composes the wanted area with the preview overrides and hands it to the active view. A null rect
// stands for everything visible. On success a given rect receives the clipped area; on failure it
// keeps the caller's value.
bool CZarelDoc::layerPreviewRefresh(Box *rect, const Box &visible) {
    Paper *p = paper();
    DocView *view = activeDocView();
    if (p == nullptr)
        return false;
    Box area = rect != nullptr ? intersect(visible, *rect) : visible;
    const ComposeOverrides overrides = preview.overrides();
    // An empty area skips the composing, but the view is still told and its answer decides the
    // result.
    if (!area.isEmpty() && !p->composeRect(area, &overrides))
        return false;
    if (view == nullptr || !view->onPaperChanged(area, kLayerPreviewFlags))
        return false;
    if (rect != nullptr)
        *rect = area;
    return true;
}

// A negative layer switches the override off, so the same call that starts a preview also takes it
// back. The values are stored before the refresh and stay stored if it fails.
bool CZarelDoc::previewLayerAttr(std::int32_t layer, std::int32_t value, Box *rect) {
    Box visible;
    if (!visibleRect(visible))
        return false;
    preview.layerIndex = layer;
    preview.attrValue = value;
    preview.attrOn = layer >= 0 ? 1 : 0;
    return layerPreviewRefresh(rect, visible);
}

bool CZarelDoc::previewLayerMove(std::int32_t layer, Point offset, Box *rect, std::uint8_t mode) {
    Box visible;
    if (!visibleRect(visible))
        return false;
    // The offset and mode are stored even for a negative layer; moveOn alone tells whether they
    // count.
    preview.layerIndex = layer;
    preview.moveDx = offset.x;
    preview.moveDy = offset.y;
    preview.moveOn = layer >= 0 ? 1 : 0;
    preview.moveMode = mode;
    return layerPreviewRefresh(rect, visible);
}

bool CZarelDoc::setPreviewImage(const EditTarget *target, Box *rect) {
    Box visible;
    if (!visibleRect(visible))
        return false;
    // The same target again changes no state and only composes anew, which shows what was drawn
    // into it since. The pointer is kept, so the target must outlive its use in the preview.
    if (target != preview.editTarget) {
        preview.layerIndex = target != nullptr ? target->layerIndex : -1;
        preview.editTarget = target;
    }
    return layerPreviewRefresh(rect, visible);
}

bool CZarelDoc::previewTempLayer(std::int32_t index, const LayerBase *layer, Box &rect) {
    Box visible;
    if (!visibleRect(visible))
        return false;
    // The clipped box goes back to the caller even when the next test refuses.
    rect = intersect(visible, rect);
    // A layer already shown as the stroke's target is not taken as the temporary layer too.
    if (rect.isEmpty() || (layer != nullptr && layer == preview.strokeLayer))
        return false;
    preview.tempIndex = index;
    preview.tempLayer = layer;
    return updateViews(rect, kTextPreviewFlags);
}

bool CZarelDoc::previewText(std::int32_t index, const LayerBase *layer, const PlaneArray1 *image,
                            std::uint32_t color, std::uint32_t strength, Box &rect) {
    Box visible;
    if (!visibleRect(visible))
        return false;
    rect = intersect(visible, rect);
    if (rect.isEmpty())
        return false;
    // The text state is set before the stroke layer is tested, so a false from that test still
    // leaves the new image, colour and strength in the preview. A null image turns the text off.
    preview.textImage = image;
    preview.textColor = color;
    preview.textStrength = strength;
    preview.textOn = image != nullptr ? 1 : 0;
    if (layer != nullptr && layer == preview.strokeLayer)
        return false;
    preview.tempIndex = index;
    preview.tempLayer = layer;
    return updateViews(rect, kTextPreviewFlags);
}

} // namespace morvane
