/*
 * Passes each clipboard command on to the document's layer senders or, for a new paper, to the
 * document being filled. The content of the clipboard blocks decides which form of a command is
 * sent.
 */
#include "gui/doc/docClipSender_p.h"

#include "core/cmd/layerCommands.h"
#include "core/cmd/paperIF.h"
#include "gui/doc/docSender.h"
#include "gui/doc/zarelDoc.h"

namespace morvane {

bool DocClipSender::cutSelection(std::int32_t layer, std::int32_t mask) {
    return layers_.cmdLayerIndexOp(kLayerCutMasked, layer, mask);
}

std::int32_t DocClipSender::activeLayer() {
    return doc_.manager().activeLayer();
}

bool DocClipSender::newLayerFromClip(std::int32_t target, BMP &image, const ClipBlocks &blocks) {
    // With only one of the two channels present the short form is sent and that channel is left
    // out; the attributes go along either way.
    return blocks.hasBothChannels()
               ? layers_.cmdNewLayerFromClip(target, image, blocks.paperAttr, blocks.layerAttr,
                                             blocks.channel0, blocks.channel1)
               : layers_.cmdNewLayerFromBmp(target, image, blocks.paperAttr, blocks.layerAttr);
}

bool DocClipSender::newPaperFromClip(BMP &image, const ClipBlocks &blocks) {
    if (newDoc_ == nullptr)
        return false;
    // The document's sender takes the long form only when both channels are there.
    return newDoc_->cmdNewPaperFromClip(image, blocks.paperAttr, blocks.layerAttr, blocks.channel0,
                                        blocks.channel1);
}

bool DocClipSender::newPaperFromBmp(BMP &image) {
    // The order matters: the picture is sent only after the global begin has succeeded.
    return newDoc_ != nullptr && newDoc_->cmdGlobalBegin() && newDoc_->cmdNewPaperFromBmp(image);
}

} // namespace morvane
