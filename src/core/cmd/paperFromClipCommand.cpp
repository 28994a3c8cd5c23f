// A new paper from the clipboard (paper code 3): the image with the paper attributes and the
// layer record of a copy, and in layout 3 its two extra channels. Every part is checked
// before the new paper is built, and the paper replaces the old one only when complete.
#include "core/base/bmp.h"
#include "core/base/byteFields.h"
#include "core/cmd/imageBody.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/paperCommands.h"
#include "core/cmd/pastedLayerReader.h"
#include "core/cmd/pastedPaperReader.h"
#include "core/materials/materialItem.h"
#include "core/paper/layers/layerDesc.h"

namespace morvane {

namespace {

constexpr std::uint64_t kLayerBlockMin = 96; // block head and the 88-byte record
constexpr std::uint32_t kInfoHeaderSize = 40;

// The channels of layout 3 into the paper's single layer; they are extras, so a paper whose
// channels cannot be read stays as made.
void loadChannels(Paper &paper, const ImageBody &parts) {
    LayerBase *layer = paper.layers().at(0);
    if (layer && parts.partLength[2] > 0 && parts.partLength[3] > 0)
        loadExtraChannels(*layer, parts.part[2], parts.partLength[2], parts.part[3],
                          parts.partLength[3]);
}

} // namespace

std::int32_t newPaperFromClipboard(CmdMngr &manager, const CmdParam &command) {
    ImageBody parts;
    if (!readImageBody(command, parts) || parts.infoLength < kInfoHeaderSize ||
        getU32(parts.info) != kInfoHeaderSize || parts.bitsLength == 0)
        return CmdMngr::kBadParameter;
    const bool withPaper = parts.partLength[0] > 0;
    const bool withLayer = parts.partLength[1] > 0;
    Size paperSize;
    std::int32_t dpi = 0;
    PastedPaperReader *paperReader = pastedPaperReader();
    if (withPaper && (!paperReader || !paperReader->readPaperBlock(
                                          parts.part[0], parts.partLength[0], paperSize, dpi)))
        return CmdMngr::kBadParameter;
    LayerDesc desc;
    std::unique_ptr<PatternParams> texture;
    PastedLayerReader *layerReader = pastedLayerReader();
    if (withLayer &&
        (parts.partLength[1] < kLayerBlockMin || !layerReader ||
         !layerReader->readLayerBlock(parts.part[1], parts.partLength[1], desc, texture)))
        return CmdMngr::kBadParameter;
    BMP bitmap;
    if (!bitmap.createFromDib(parts.info, parts.infoLength, command.extra, parts.bitsLength))
        return CmdMngr::kBadParameter;

    std::unique_ptr<Paper> paper = manager.newPaperObject();
    if (!withPaper || !withLayer) {
        // Without both records the image alone makes the paper.
        if (!paper->setupFromImage(bitmap))
            return CmdMngr::kFailed;
        loadChannels(*paper, parts);
        manager.replacePaper(std::move(paper));
        return CmdMngr::kDone;
    }
    if (!paper->setup(paperSize, dpi))
        return CmdMngr::kFailed;
    LayerList &layers = paper->layers();
    desc.rect = coverPaper(desc.rect, paper->size());
    Box rect;
    if (layers.addImageLayer(1, bitmap, &desc, rect) < 0)
        return CmdMngr::kFailed;
    // The empty layer the new paper started with gives way to the pasted one.
    if (layers.count() >= 2 && !layers.removeAt(0))
        return CmdMngr::kFailed;
    layers.renumber();
    paper->setCurrentLayer(0, false);
    if (!paper->recomposeAll())
        return CmdMngr::kFailed;
    if (texture)
        layers.at(0)->setTexture(std::move(texture), nullptr);
    loadChannels(*paper, parts);
    // The pasted layer counts as the first, so the next default name is numbered 2.
    layers.setNameCounters(1, layers.folderCounter());
    manager.replacePaper(std::move(paper));
    return CmdMngr::kDone;
}

} // namespace morvane
