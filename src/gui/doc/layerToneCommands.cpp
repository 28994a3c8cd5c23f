#include "gui/doc/layerToneCommands.h"

#include "core/base/byteFields.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/imageObject.h"
#include "core/materials/materialItem.h"
#include "core/materials/materialParamRecord.h"
#include "core/paper/layers/layerInfo.h"
#include "gui/doc/docSender.h"
#include "platform/cp932.h"

#include <cstring>

namespace morvane {

namespace {

constexpr std::size_t kHeadSize = 32;
constexpr std::size_t kRecordAt = 2;
constexpr std::size_t kNameSizeAt = 20;
constexpr std::size_t kExtraLengthAt = 28;
constexpr std::size_t kMaxNameField = 512;
constexpr std::uint8_t kToneCode = 64;
constexpr std::int32_t kMaxShape = 9;

} // namespace

std::vector<std::uint8_t> buildLayerToneBody(std::int32_t layer, const PatternParams &item) {
    MaterialRec rec;
    if (!item.hasImage || !rec.fromItem(item))
        return {};
    const std::string name = utf8ToCp932(item.name);
    // The NUL and up to three more zero bytes, to a multiple of 4.
    const std::size_t field = name.empty() ? 4 : ((name.size() + 4) & ~std::size_t{3}) + 4;
    if (field >= kMaxNameField)
        return {};
    std::vector<std::uint8_t> body(kHeadSize + field, 0);
    putU16(body.data(), static_cast<std::uint16_t>(layer));
    rec.write(body.data() + kRecordAt);
    putU16(body.data() + kNameSizeAt, static_cast<std::uint16_t>(field));
    putU16(body.data() + kNameSizeAt + 2, 0);
    putU32(body.data() + kNameSizeAt + 4, 0);
    std::memcpy(body.data() + kHeadSize, name.data(), name.size());
    return body;
}

bool LayerToneCommands::sendTone(std::vector<std::uint8_t> &body,
                                 const std::vector<std::uint8_t> &extra) {
    putU32(body.data() + kExtraLengthAt, static_cast<std::uint32_t>(extra.size()));
    if (!senders_.cmdLayerCommand(kToneCode, body.data(), static_cast<std::int32_t>(body.size()),
                                  extra.data(), static_cast<std::int32_t>(extra.size())))
        return false;
    doc_.updateLayerViews(true);
    return true;
}

bool LayerToneCommands::setLayerToneImage(std::int32_t layer, const PatternParams &item) {
    // Patterns keep their colour image in planes the layer tone cannot carry: only textures.
    if (item.kind() != PatternParams::kTexture)
        return false;
    std::vector<std::uint8_t> body = buildLayerToneBody(layer, item);
    if (body.size() < kHeadSize)
        return false;
    std::vector<std::uint8_t> extra;
    const auto &texture = static_cast<const TextureItem &>(item);
    if (ImageObject::writeRaw(texture.source, extra) != ImageObject::kOk || extra.empty())
        return false;
    return sendTone(body, extra);
}

bool LayerToneCommands::setLayerToneScreen(std::int32_t layer, const PatternParams &item) {
    if (item.kind() != PatternParams::kTone)
        return false;
    std::vector<std::uint8_t> body = buildLayerToneBody(layer, item);
    if (body.size() < kHeadSize)
        return false;
    const auto &tone = static_cast<const ToneItem &>(item);
    if (tone.tone.shape < 0 || tone.tone.shape > kMaxShape)
        return false;
    ToneRec rec;
    rec.fromParams(tone.tone);
    const std::vector<std::uint8_t> extra(rec.bytes, rec.bytes + ToneRec::kSize);
    return sendTone(body, extra);
}

const CommandTable<LayerToneCommands> &LayerToneCommands::table() {
    using T = LayerToneCommands;
    static const CommandTable<T> t = {
        {kSetTone, kFixTone, &T::onCommand, &T::rule},
        {kRegisterTone, kRegisterTone, &T::onCommand, &T::rule},
    };
    return t;
}

bool LayerToneCommands::runCommand(int id) {
    return table().run(*this, id);
}

bool LayerToneCommands::commandState(int id, CommandState &state) {
    return table().state(*this, id, state);
}

const PatternParams *LayerToneCommands::layerTone() {
    struct TextureQuery {
        std::int32_t layer;
        PatternParams *texture;
        std::int32_t value;
    } query{doc_.manager().activeLayer(), nullptr, 0};
    return doc_.manager().query(29, &query, nullptr) ? query.texture : nullptr;
}

void LayerToneCommands::rule(int id, CommandState &state) {
    LayerInfo info;
    resetLayerInfo(info, 0);
    const bool hasTone = layerTone() != nullptr;
    state.enabled = doc_.baseTest() &&
                    doc_.manager().layerInfo(doc_.manager().activeLayer(), info) &&
                    !info.isFolder && (id == kSetTone || hasTone);
    if (id == kSetTone)
        state.checked = hasTone;
}

void LayerToneCommands::onCommand(int id) {
    const std::int32_t layer = doc_.manager().activeLayer();
    switch (id) {
    case kSetTone: {
        const PatternParams *item = tones_.currentItem();
        if (!item || !item->hasImage)
            break;
        if (item->kind() == PatternParams::kTone)
            setLayerToneScreen(layer, *item);
        else
            setLayerToneImage(layer, *item);
        break;
    }
    case kDeleteTone:
        senders_.cmdDeleteLayerTone(layer);
        break;
    case kFixTone:
        senders_.cmdFixLayerTone(layer);
        break;
    case kRegisterTone: {
        const PatternParams *tone = layerTone();
        if (!tone || !tones_.shown())
            break;
        const std::int32_t found = tones_.findItem(*tone);
        if (found < 0) {
            const std::int32_t at = tones_.appendCopy(*tone);
            if (at >= 0)
                tones_.selectNewItem(at);
        } else if (found != tones_.currentIndex()) {
            tones_.selectItem(found);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace morvane
