/*
 * Gives a layer a new texture or tone from a command whose body holds the item's description and
 * whose extra data holds its content. The item is built in full before the layer is looked up, so
 * data that does not fit is refused with the layer untouched. The layer then takes the item, and
 * the one it replaces moves into the undo record.
 */
#include "core/base/channel.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/commandBody_p.h"
#include "core/cmd/imageObject.h"
#include "core/cmd/layerBodies.h"
#include "core/cmd/layerCommandRun_p.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/layerUndoRecord_p.h"
#include "core/cmd/paperUtil_p.h"
#include "core/materials/materialItem.h"
#include "core/materials/materialParamRecord.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cstring>

namespace morvane {

namespace {

// The texture or tone item the command describes; null when its data does not fit.
std::unique_ptr<PatternParams> makeItem(const CmdParam &command, const MaterialRec &rec) {
    // The caller has already refused lengths of zero or less, so this cast cannot turn a negative
    // length into a huge one.
    const auto extraLength = static_cast<std::size_t>(command.extraLength);
    if (rec.kind == PatternParams::kTone) {
        ToneRec tone;
        if (extraLength != ToneRec::kSize || !ToneRec::read(command.extra, extraLength, tone))
            return nullptr;
        auto item = std::make_unique<ToneItem>();
        if (!item->setToneRecord(tone.toParams(), rec))
            return nullptr;
        return item;
    }
    if (rec.kind == PatternParams::kTexture) {
        Channel image;
        if (ImageObject::read(command.extra, extraLength, image) != ImageObject::kOk)
            return nullptr;
        auto item = std::make_unique<TextureItem>();
        if (!item->setImage(&image, rec))
            return nullptr;
        return item;
    }
    return nullptr;
}

std::int32_t setTexture(CmdMngr &manager, const CmdParam &command, const LayerTextureBody &body) {
    // The length stated in the body must match the one that came with the command. A length of -1
    // is compared as 0, not as 4294967295, and the next test refuses it in any case.
    if (body.extraLength != static_cast<std::uint32_t>(std::max(command.extraLength, 0)) ||
        command.extraLength <= 0 || !command.extra)
        return CmdMngr::kBadParameter;
    std::unique_ptr<PatternParams> item = makeItem(command, body.item);
    if (!item)
        return CmdMngr::kBadParameter;
    item->setName(cp932ToUtf8(body.name));

    const std::int32_t index = body.layer;
    LayerCommandRun run(manager, kLayerOpTexture);
    LayerBase *layer = run.layers.at(index);
    if (!layer)
        return CmdMngr::kFailed;
    std::unique_ptr<PatternParams> previous;
    if (!layer->setTexture(std::move(item), &previous)) {
        // The layer takes back the texture it had; the new one is deleted.
        layer->setTexture(std::move(previous), nullptr);
        return CmdMngr::kFailed;
    }
    Box rect;
    // When no image rectangle is found for the layer, the whole paper is passed on as the changed
    // area.
    if (!layerImageRectAt(run.paper, index, rect)) {
        const Size size = run.paper.size();
        rect = {0, 0, size.w, size.h};
    }
    run.info.changes = {undoChange::Retextured{index, std::move(previous)}};
    return run.finish(rect, false);
}

} // namespace

std::int32_t layerTextureCommand(CmdMngr &manager, const CmdParam &command) {
    return withBody<LayerTextureBody>(manager, command, setTexture);
}

} // namespace morvane
