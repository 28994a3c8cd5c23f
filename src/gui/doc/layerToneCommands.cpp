/*
 * Puts tones from the paper-tone set onto layers and takes a layer's tone back into the set. A
 * menu id goes through the command table to the handler, which works on the active layer, while
 * the state rule decides whether the item is enabled and checked. Setting a tone builds the
 * command body from the item, adds the extra data that suits its kind, and passes both to the
 * shared layer senders.
 */
#include "gui/doc/layerToneCommands.h"

#include "core/cmd/imageObject.h"
#include "core/cmd/layerBodies.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/paperIF.h"
#include "core/materials/materialItem.h"
#include "core/materials/materialParamRecord.h"
#include "core/paper/layers/layerInfo.h"
#include "gui/doc/docSender.h"
#include "platform/cp932.h"

namespace morvane {

namespace {

constexpr std::int32_t kMaxShape = 9;

} // namespace

std::optional<LayerTextureBody> layerToneBody(std::int32_t layer, const PatternParams &item) {
    LayerTextureBody body;
    // Filling the item record is part of the test: an item the record cannot take gives no body,
    // just like one without an image.
    if (!item.hasImage || !body.item.fromItem(item))
        return std::nullopt;
    body.layer = static_cast<std::int16_t>(layer);
    // Converted before encoding, so the name's size limit applies to the code page 932 bytes, not
    // to the UTF-8 ones.
    body.name = utf8ToCp932(item.name);
    // A trial encoding whose bytes are dropped; an empty result means the body cannot be sent, so
    // callers learn this before they prepare extra data.
    if (body.encode().empty())
        return std::nullopt;
    return body;
}

bool LayerToneCommands::sendTone(LayerTextureBody &tone, const std::vector<std::uint8_t> &extra) {
    // Must precede encode(), because the length is part of the encoded body; the caller's tone is
    // changed by this.
    tone.extraLength = static_cast<std::uint32_t>(extra.size());
    const std::vector<std::uint8_t> body = tone.encode();
    return senders_.cmdLayerCommand(kLayerTexture, body.data(),
                                    static_cast<std::int32_t>(body.size()), extra.data(),
                                    static_cast<std::int32_t>(extra.size()));
}

bool LayerToneCommands::setLayerToneImage(std::int32_t layer, const PatternParams &item) {
    // Patterns keep their colour image in planes the layer tone cannot carry: only textures.
    if (item.kind() != PatternParams::kTexture)
        return false;
    std::optional<LayerTextureBody> body = layerToneBody(layer, item);
    if (!body)
        return false;
    std::vector<std::uint8_t> extra;
    // The downcast relies on the kind test above.
    const auto &texture = static_cast<const TextureItem &>(item);
    if (ImageObject::writeRaw(texture.source, extra) != ImageObject::kOk || extra.empty())
        return false;
    return sendTone(*body, extra);
}

bool LayerToneCommands::setLayerToneScreen(std::int32_t layer, const PatternParams &item) {
    if (item.kind() != PatternParams::kTone)
        return false;
    std::optional<LayerTextureBody> body = layerToneBody(layer, item);
    if (!body)
        return false;
    const auto &tone = static_cast<const ToneItem &>(item);
    // Shapes 0 to 9 pass; -1 or 10 is refused before anything is sent.
    if (tone.tone.shape < 0 || tone.tone.shape > kMaxShape)
        return false;
    ToneRec rec;
    rec.fromParams(tone.tone);
    // A screen tone sends its whole fixed-size parameter record as extra data, where a texture
    // sends its raw image.
    const std::vector<std::uint8_t> extra(rec.bytes, rec.bytes + ToneRec::kSize);
    return sendTone(*body, extra);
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
    return doc_.manager().layerTexture(doc_.manager().activeLayer());
}

void LayerToneCommands::rule(int id, CommandState &state) {
    LayerInfo info;
    resetLayerInfo(info, 0);
    const bool hasTone = layerTone() != nullptr;
    // The order matters: layerInfo must fill info before isFolder is read. Setting needs only a
    // layer that is no folder; the other commands also need an existing tone.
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
        // Searching first keeps equal tones from piling up in the set: a match is selected, or
        // left alone when already current, and only an unknown tone is appended.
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
