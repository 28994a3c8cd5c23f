/*
 * Adds a layer made from an image sent with a command, optionally with a paper block, a layer
 * block and two plane blocks. The body, the first two blocks and the bitmap are read before a
 * LayerCommandRun is opened, so input refused there adds no layer. After that the layer is
 * inserted, given its texture, depth and extra channels, made current and recorded as added.
 */
#include "core/base/bmp.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/imageBody.h"
#include "core/cmd/layerCommandRun_p.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/layerUndoRecord_p.h"
#include "core/cmd/pastedLayerReader.h"
#include "core/materials/materialItem.h"
#include "core/paper/layers/layerDesc.h"

namespace morvane {

bool loadExtraChannels(LayerBase &layer, const std::uint8_t *first, std::size_t firstLength,
                       const std::uint8_t *second, std::size_t secondLength) {
    PastedLayerReader *reader = pastedLayerReader();
    // Both blocks are needed: with either one empty, no extra planes are created.
    if (!reader || firstLength == 0 || secondLength == 0)
        return false;
    if (!layer.extraPlanes() && !layer.createExtraPlanes())
        return false;
    BlkPlanes *planes = layer.extraPlanes();
    // The kind is tested before any block is read into the planes, and the second block is read
    // only if the first one was.
    return planes && planes->kind() == kBlkPlaneGA8Kind &&
           reader->readPlaneBlock(first, firstLength, *planes) &&
           reader->readPlaneBlock(second, secondLength, *planes);
}

std::int32_t layerFromImageCommand(CmdMngr &manager, const CmdParam &command) {
    ImageBody parts;
    if (!readImageBody(command, parts))
        return CmdMngr::kBadParameter;
    PastedLayerReader *reader = pastedLayerReader();
    const bool withRecord = parts.partLength[1] > 0;
    // A reader is required only when one of these blocks was sent; a bare image does without it.
    if ((parts.partLength[0] > 0 || withRecord) && !reader)
        return CmdMngr::kBadParameter;
    // The paper block is only checked, and nothing from it is kept.
    if (parts.partLength[0] > 0 && !reader->checkPaperBlock(parts.part[0], parts.partLength[0]))
        return CmdMngr::kBadParameter;
    LayerDesc desc;
    std::unique_ptr<PatternParams> texture;
    if (withRecord && !reader->readLayerBlock(parts.part[1], parts.partLength[1], desc, texture))
        return CmdMngr::kBadParameter;
    BMP bitmap;
    if (!bitmap.createFromDib(parts.info, parts.infoLength, command.extra, parts.bitsLength))
        return CmdMngr::kBadParameter;

    LayerCommandRun run(manager, kLayerOpFromImage);
    const LayerBase *target = run.layers.at(parts.row);
    if (!target)
        return CmdMngr::kFailed;
    // Pasting onto a collapsed folder puts the layer after its members, at its depth.
    const bool pastFolder = target->isFolder() && target->isCollapsed();
    // Taken before the insertion changes the list, and given to the new layer further down.
    const std::int32_t folderDepth = target->depth();
    // A collapsed folder at row 2 with 3 descendants gives 2 + 3 = 5, its last member's row. Any
    // other target gives its own row.
    const std::int32_t index = parts.row + (pastFolder ? run.layers.descendantCount(parts.row) : 0);
    if (withRecord)
        desc.rect = coverPaper(desc.rect, run.paper.size());
    Box rect;
    // The returned row is the one to use from here on, not the index asked for.
    const std::int32_t row =
        run.layers.addImageLayer(index, bitmap, withRecord ? &desc : nullptr, rect);
    if (row < 0)
        return CmdMngr::kFailed;
    LayerBase &layer = *run.layers.at(row);
    if (texture)
        layer.setTexture(std::move(texture), nullptr);
    if (pastFolder)
        layer.setDepth(folderDepth);
    // The channels are extras: a layer whose channels cannot be read stays as pasted.
    if (parts.partLength[2] > 0 || parts.partLength[3] > 0)
        loadExtraChannels(layer, parts.part[2], parts.partLength[2], parts.part[3],
                          parts.partLength[3]);
    run.layers.renumber();
    run.paper.setCurrentLayer(row, false);
    // The record looks the layer up by this row when it captures the change, so the layer must
    // already be in the list.
    run.info.changes = {undoChange::AddedLayer{.index = row}};
    run.markStale(LayerCommandRun::Stale::From, row);
    // The layers clipped right above it now clip to it, wherever their paint lies.
    return holdsClipped(run.layers, row) ? run.finishWhole() : run.finish(rect, false);
}

} // namespace morvane
