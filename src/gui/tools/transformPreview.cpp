/*
 * Keeps the document's edit target as a working copy of the active layer or mask and shows it in
 * place of the original while a transform is being shaped. prepare() must succeed first; render()
 * then draws the working image through a frame as often as needed, and clear() withdraws the
 * picture and releases the target. ready() tells whether an existing target still fits the wanted
 * layer, mask and cut option, which saves preparing it again.
 */
#include "gui/tools/transformPreview.h"

#include "core/cmd/docCmdMngr.h"
#include "core/cmd/paperIF.h"
#include "core/paper/layers/editTarget.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerTransform.h"
#include "core/paper/paper.h"
#include "gui/doc/transformSource.h"
#include "gui/doc/zarelDoc.h"

#include <algorithm>

namespace morvane {

namespace {

EditTargetSource sourceOf(CZarelDoc &doc, Paper &paper) {
    return {&paper.layers(), &paper.masks(), &doc.docCmdMngr().layerCache(), paper.size()};
}

} // namespace

namespace TransformPreview {

bool prepare(CZarelDoc &doc, std::int32_t mask, bool cut, const Box &source, bool &weighted) {
    weighted = false;
    Paper *paper = doc.paper();
    EditTarget &t = doc.editTarget;
    // The document stops showing the target before the target is emptied, so the display is not
    // left on released images.
    doc.setPreviewImage(nullptr, nullptr);
    t.reset();
    if (paper == nullptr)
        return false;
    // The same target the transform command makes, so that the preview draws what it will.
    t.layerIndex = doc.paperIF().activeLayer();
    t.maskIndex = mask;
    t.kind = mask < 0 ? EditTarget::kLayer : EditTarget::kMask;
    t.margin = 2;
    t.copyOption = cut ? 1 : 0;
    t.shiftOption = 0;
    t.wholeImage = true;
    // The steps depend on each other from left to right; a failure at any of them empties the
    // target, so a half-made one cannot pass ready().
    if (!doc.paperIF().prepareEditTarget(t) || !t.visitImage(sourceOf(doc, *paper), false) ||
        t.workImage == nullptr) {
        t.reset();
        return false;
    }
    // The area is one pixel wider on each side, because sampling at the border also reads
    // neighbours: a source at (10, 20) of 100 x 50 is weighted from (9, 19) over 102 x 52.
    weighted =
        applyAlphaPlane(*t.workImage, {source.x - 1, source.y - 1, source.w + 2, source.h + 2});
    doc.setPreviewImage(&t, nullptr);
    return true;
}

bool ready(CZarelDoc &doc, std::int32_t mask, bool cut) {
    const EditTarget &t = doc.editTarget;
    return t.kind != EditTarget::kNone && t.workImage != nullptr &&
           t.layerIndex == doc.paperIF().activeLayer() && t.maskIndex == mask &&
           (t.copyOption != 0) == cut && doc.preview.editTarget == &t;
}

bool render(CZarelDoc &doc, const Box &source, const FrameCorners &frame, bool free,
            std::int32_t interpolation, bool weighted) {
    Paper *paper = doc.paper();
    EditTarget &t = doc.editTarget;
    if (paper == nullptr || t.kind == EditTarget::kNone || t.workImage == nullptr)
        return false;
    LayerTransformGeometry g;
    g.srcRect = source;
    std::copy(frame.begin(), frame.end(), g.corners);
    // The matrix is filled only for an affine frame; a free one is drawn from the four corners
    // alone.
    g.hasMatrix = !free;
    if (!free) {
        const std::array<double, 6> m = quadMatrix(source, frame);
        std::copy(m.begin(), m.end(), g.matrix);
    }
    g.interpolation = interpolation;
    g.weightedSource = weighted;
    if (!transformGeometryValid(g))
        return false;
    Box dirty;
    std::unique_ptr<LayerBase> drawn = renderTransform(paper->layers(), t, g, dirty);
    if (drawn == nullptr) {
        // The working layer went with the failed drawing: the layer shows as it is.
        doc.setPreviewImage(nullptr, nullptr);
        t.reset();
        return false;
    }
    // The result goes into a slot of its own beside workImage, which the next render() needs
    // again.
    if (t.kind == EditTarget::kMask)
        t.setSecondLayer(std::move(drawn));
    else
        t.layerCopy.own(std::move(drawn));
    return doc.setPreviewImage(&t, &dirty);
}

void clear(CZarelDoc &doc) {
    if (doc.preview.editTarget != nullptr)
        doc.setPreviewImage(nullptr, nullptr);
    doc.editTarget.reset();
}

} // namespace TransformPreview

} // namespace morvane
