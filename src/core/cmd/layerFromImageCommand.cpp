#include "core/base/bmp.h"
#include "core/base/byteFields.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/layerCommandRun.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/layerUndoRecord.h"
#include "core/cmd/pastedLayerReader.h"
#include "core/materials/materialItem.h"
#include "core/paper/layers/layerDesc.h"

#include <algorithm>

namespace morvane {

namespace {

constexpr std::uint64_t kHeadSize = 44;
constexpr std::size_t kLayoutAt = 18;

// Where the parts of an image body lie: the head, the parts (paper attributes, layer
// record, and in layout 3 the two extra channels), then the bitmap info; the pixel rows are
// the extra data.
struct ImageBody {
    std::int32_t row = 0;
    const std::uint8_t *part[4] = {};
    std::uint64_t partLength[4] = {};
    const std::uint8_t *info = nullptr;
    std::uint64_t infoLength = 0;
    std::uint64_t bitsLength = 0;
};

// Reads the head of layout 2 or 3; every stated length is added up in 64 bits and must match
// the body and the extra data exactly.
bool readImageBody(const CmdParam &command, ImageBody &out) {
    if (!command.body || command.bodyLength < static_cast<std::int32_t>(kHeadSize))
        return false;
    const std::uint8_t *b = command.body;
    std::uint64_t infoHeader = 0, colours = 0;
    std::int32_t parts = 0;
    switch (b[kLayoutAt]) {
    case 2:
        infoHeader = getU32(b + 20);
        colours = getU32(b + 24);
        out.bitsLength = getU32(b + 28);
        out.row = getU16(b + 32);
        out.partLength[0] = getU16(b + 34);
        out.partLength[1] = getU32(b + 36);
        parts = 2;
        break;
    case 3:
        infoHeader = getU16(b + 20);
        colours = getU16(b + 22);
        out.bitsLength = getU32(b + 24);
        out.row = getU16(b + 28);
        out.partLength[0] = getU16(b + 32);
        out.partLength[1] = getU16(b + 34);
        out.partLength[2] = getU32(b + 36);
        out.partLength[3] = getU32(b + 40);
        parts = 4;
        break;
    default:
        return false;
    }
    std::uint64_t at = kHeadSize;
    for (std::int32_t i = 0; i < parts; ++i) {
        out.part[i] = b + at;
        at += out.partLength[i];
    }
    out.infoLength = infoHeader + 4 * colours;
    out.info = b + std::min<std::uint64_t>(at, static_cast<std::uint64_t>(command.bodyLength));
    return at + out.infoLength == static_cast<std::uint64_t>(command.bodyLength) &&
           out.bitsLength == static_cast<std::uint64_t>(std::max(command.extraLength, 0)) &&
           (out.bitsLength == 0 || command.extra);
}

// The canvas of a pasted layer covers the paper as well as its own rectangle.
Box coverPaper(const Box &rect, Size paper) {
    const std::int32_t x = std::min(rect.x, 0), y = std::min(rect.y, 0);
    return {x, y, std::max(rect.x + rect.w, paper.w) - x, std::max(rect.y + rect.h, paper.h) - y};
}

} // namespace

bool loadExtraChannels(LayerBase &layer, const std::uint8_t *first, std::size_t firstLength,
                       const std::uint8_t *second, std::size_t secondLength) {
    PastedLayerReader *reader = pastedLayerReader();
    if (!reader || firstLength == 0 || secondLength == 0)
        return false;
    if (!layer.extraPlanes() && !layer.createExtraPlanes())
        return false;
    BlkPlanes *planes = layer.extraPlanes();
    return planes && planes->kind() == 12 && reader->readPlaneBlock(first, firstLength, *planes) &&
           reader->readPlaneBlock(second, secondLength, *planes);
}

std::int32_t layerFromImageCommand(CmdMngr &manager, const CmdParam &command) {
    ImageBody parts;
    if (!readImageBody(command, parts))
        return CmdMngr::kBadParameter;
    PastedLayerReader *reader = pastedLayerReader();
    const bool withRecord = parts.partLength[1] > 0;
    if ((parts.partLength[0] > 0 || withRecord) && !reader)
        return CmdMngr::kBadParameter;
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
    const std::int32_t folderDepth = target->depth();
    const std::int32_t index = parts.row + (pastFolder ? run.layers.descendantCount(parts.row) : 0);
    if (withRecord)
        desc.rect = coverPaper(desc.rect, run.paper.size());
    Box rect;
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
    run.info.a = row;
    run.markStale(LayerCommandRun::Stale::From, row);
    return run.finish(rect, false);
}

} // namespace morvane
