#include "core/base/byteFields.h"
#include "core/base/channel.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/imageObject.h"
#include "core/cmd/layerCommandRun.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/layerUndoRecord.h"
#include "core/cmd/paperUtil.h"
#include "core/materials/materialItem.h"
#include "core/materials/materialParamRecord.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cstring>

namespace morvane {

namespace {

constexpr std::size_t kHeadSize = 32;
constexpr std::size_t kItemAt = 2;
constexpr std::size_t kNameLengthAt = 20;
constexpr std::size_t kExtraLengthAt = 28;

// The texture or tone item the command describes; null when its data does not fit.
std::unique_ptr<PatternParams> makeItem(const CmdParam &command, const MaterialRec &rec) {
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

} // namespace

std::int32_t layerTextureCommand(CmdMngr &manager, const CmdParam &command) {
    if (command.bodyLength < static_cast<std::int32_t>(kHeadSize) || !command.body)
        return CmdMngr::kBadParameter;
    const std::uint8_t *body = command.body;
    const std::uint64_t nameLength = getU16(body + kNameLengthAt);
    // Every stated length is checked against what came, in 64 bits, before anything is read.
    if (kHeadSize + nameLength > static_cast<std::uint64_t>(command.bodyLength) ||
        getU32(body + kExtraLengthAt) !=
            static_cast<std::uint32_t>(std::max(command.extraLength, 0)) ||
        command.extraLength <= 0 || !command.extra)
        return CmdMngr::kBadParameter;
    MaterialRec rec;
    if (!MaterialRec::read(body + kItemAt, MaterialRec::kSize, rec))
        return CmdMngr::kBadParameter;
    std::unique_ptr<PatternParams> item = makeItem(command, rec);
    if (!item)
        return CmdMngr::kBadParameter;
    if (nameLength > 0) {
        const auto *text = reinterpret_cast<const char *>(body + kHeadSize);
        item->setName(cp932ToUtf8(std::string_view(text, strnlen(text, nameLength))));
    }

    const std::int32_t index = static_cast<std::int16_t>(getU16(body));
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
    if (!layerImageRectAt(run.paper, index, rect)) {
        const Size size = run.paper.size();
        rect = {0, 0, size.w, size.h};
    }
    run.info.a = index;
    run.info.obj1 = std::move(previous);
    return run.finish(rect, false);
}

} // namespace morvane
