/*
 * Carries out eight transform commands: on one layer or on a folder's members, through a matrix or
 * onto four corners, with or without a mask. A table turns the command code into those three
 * choices and an undo operation code. The decoded body is checked by readBody and handed to one of
 * two workers. Each worker opens a LayerCommandRun, checks its targets, lets the paper do the
 * transform, moves the replaced objects into the undo changes, marks the caches and finishes the
 * run. The undo changes are filled in only after the paper has succeeded.
 */
#include "core/cmd/cmdMngr.h"
#include "core/cmd/commandBody_p.h"
#include "core/cmd/layerCommandRun_p.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/layerTransformBody.h"
#include "core/cmd/layerUndoRecord_p.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/transformParams.h"

#include <algorithm>

namespace morvane {

namespace {

// The checked body in the shape the paper's transform calls take, with corners and matrix as plain
// arrays.
struct TransformBody {
    TransformParams params;
    Point corners[4];
    // Read only in the matrix form.
    double matrix[6];
};

bool readBody(const LayerTransformBody &body, bool matrixForm, TransformBody &out) {
    // The form the code implies must be the form the body's length gave. Corners are set only in
    // the warp form, so equality here means a matrix code with a 138-byte body or a corner code
    // with a 122-byte one.
    if (body.corners.has_value() == matrixForm)
        return false;
    const std::optional<TransformParams> params = body.params();
    if (!params)
        return false;
    // Nothing is written to out until both checks have passed.
    out.params = *params;
    std::copy(body.points.begin(), body.points.end(), out.corners);
    std::copy(body.matrix.begin(), body.matrix.end(), out.matrix);
    return true;
}

// After a transform of the mask the selection draws from, its outline is traced again.
void reloadDrawMask(CmdMngr &m, std::int32_t maskIndex) {
    // Another mask than the current one leaves the selection's outline as it is. The area handed
    // over is the whole paper, not the transform's rectangle.
    if (maskIndex == m.paper().currentMask()) {
        const Size size = m.paper().size();
        const Box whole{0, 0, size.w, size.h};
        m.paper().loadDrawMask(maskIndex, m.layerCache(), &whole);
    }
}

std::int32_t transformOneLayer(CmdMngr &m, const TransformBody &t, bool withMask, bool matrix,
                               std::uint8_t op) {
    LayerCommandRun run(m, op);
    const std::int32_t row = t.params.row;
    const LayerBase *layer = run.layers.at(row);
    // The mask is looked up only for the masked forms, because the index is -1 in the others.
    if (!layer || layer->isFolder() || (withMask && !run.paper.masks().at(t.params.maskIndex)))
        return CmdMngr::kNotReady;
    run.applyVisibility(row);
    const Size size = run.paper.size();
    Box rect{0, 0, size.w, size.h};
    std::unique_ptr<LayerBase> old;
    std::unique_ptr<Mask> oldMask;
    // Null goes with the corner form, whose matrix array holds only the zeros of a fresh body.
    const double *values = matrix ? t.matrix : nullptr;
    const bool done =
        withMask
            ? run.paper.transformLayerWithMask(m.layerCache(), row, t.params.maskIndex, t.params,
                                               t.corners, values, rect, &old, &oldMask)
            : run.paper.transformLayer(m.layerCache(), row, t.params.maskIndex, t.params, t.corners,
                                       values, rect, &old);
    if (!done)
        return CmdMngr::kFailed;
    // Layer and mask go into one list of changes, so a single undo step puts both back.
    if (withMask)
        run.info.changes = {undoChange::ReplacedLayer{row, std::move(old)},
                            undoChange::MaskSlotChanged{
                                t.params.maskIndex,
                                MaskSlotChange::exchanged(t.params.maskIndex, std::move(oldMask))}};
    else
        run.info.changes = {undoChange::ReplacedLayer{row, std::move(old)}};
    run.markStale(LayerCommandRun::Stale::Same, row);
    // This has to follow the transform, since the outline is traced from the mask now in the slot.
    if (withMask)
        reloadDrawMask(m, t.params.maskIndex);
    return run.finish(rect, false);
}

std::int32_t transformFolderMembers(CmdMngr &m, const TransformBody &t, bool withMask, bool matrix,
                                    std::uint8_t op) {
    LayerCommandRun run(m, op);
    const std::int32_t folder = t.params.row;
    const LayerBase *layer = run.layers.at(folder);
    if (!layer || !layer->isFolder())
        return CmdMngr::kNotReady;
    // The members are the rows right after the folder: a folder at row 3 with 4 descendants passes
    // 4 as the first row and 4 as the count, so rows 4 to 7.
    const std::int32_t members = run.layers.descendantCount(folder);
    if (members <= 0 || (withMask && !run.paper.masks().at(t.params.maskIndex)))
        return CmdMngr::kNotReady;
    Box rect = t.params.srcRect;
    std::unique_ptr<LayerPtrList> replacedLayers;
    std::unique_ptr<Mask> oldMask;
    const double *values = matrix ? t.matrix : nullptr;
    // Either every member is transformed or none: the paper puts back what it had done.
    const std::int32_t n =
        withMask
            ? run.paper.transformFolderWithMask(m.layerCache(), folder + 1, members, t.params,
                                                t.corners, values, rect, &replacedLayers, &oldMask)
            : run.paper.transformFolder(m.layerCache(), folder + 1, members, t.params, t.corners,
                                        values, rect, &replacedLayers);
    // Only a negative result is a failure; zero goes on to the recording below.
    if (n < 0)
        return CmdMngr::kFailed;
    // The mask goes with the last member transformed: a folder with no member shown (only
    // folders or hidden layers) leaves it as it was, and the record holds the members alone. A
    // record asked to keep a mask change without the former mask would refuse the command's
    // record, and every step before it with it.
    if (oldMask) {
        run.info.changes = {undoChange::ExchangedStored{folder, std::move(replacedLayers)},
                            undoChange::MaskSlotChanged{
                                t.params.maskIndex,
                                MaskSlotChange::exchanged(t.params.maskIndex, std::move(oldMask))}};
        reloadDrawMask(m, t.params.maskIndex);
    } else {
        run.info.changes = {undoChange::ExchangedStored{folder, std::move(replacedLayers)}};
    }
    run.markStale(LayerCommandRun::Stale::Same, folder);
    return run.finish(rect, false);
}

} // namespace

std::int32_t layerTransformCommand(CmdMngr &manager, const CmdParam &command) {
    struct Form {
        std::uint8_t code;
        bool folder, withMask, matrix;
        std::uint8_t op;
    };
    // The first row whose code matches decides everything. kLayerFolderCorners, for instance,
    // gives folder true, mask false and matrix false, and so reaches transformFolderMembers with
    // null matrix values.
    static constexpr Form kForms[] = {
        {kLayerMatrix, false, false, true, kLayerOpMatrix},
        {kLayerMatrixMask, false, true, true, kLayerOpMatrixMask},
        {kLayerCorners, false, false, false, kLayerOpCorners},
        {kLayerCornersMask, false, true, false, kLayerOpCornersMask},
        {kLayerFolderMatrix, true, false, true, kLayerOpFolderMatrix},
        {kLayerFolderMatrixMask, true, true, true, kLayerOpFolderMatrixMask},
        {kLayerFolderCorners, true, false, false, kLayerOpFolderCorners},
        {kLayerFolderCornersMask, true, true, false, kLayerOpFolderCornersMask},
    };
    for (const Form &form : kForms) {
        if (form.code != command.code)
            continue;
        return withBody<LayerTransformBody>(
            manager, command, [&form](CmdMngr &m, const LayerTransformBody &decoded) {
                TransformBody body;
                if (!readBody(decoded, form.matrix, body))
                    return CmdMngr::kBadParameter;
                // Codes without a mask ignore the mask field of the body. -1 is also what params()
                // makes of 0xFFFF.
                if (!form.withMask)
                    body.params.maskIndex = -1;
                return form.folder
                           ? transformFolderMembers(m, body, form.withMask, form.matrix, form.op)
                           : transformOneLayer(m, body, form.withMask, form.matrix, form.op);
            });
    }
    return CmdMngr::kBadCode;
}

} // namespace morvane
