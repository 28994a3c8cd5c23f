#pragma once

#include "gui/clipboard/clipPasteSender.h"
#include "gui/doc/layerSenders.h"

namespace morvane {

class CZarelDoc;
class DocSender;

// The clipboard commands' way into a document: the cut and the paste as a new layer go
// through the document's layer senders, so each is stamped and refreshed like any other
// command of the document. The new paper commands need the document being filled; without
// one (an open document's Edit menu) they are refused.
class DocClipSender final : public ClipPasteSender {
public:
    explicit DocClipSender(DocSender &doc) : doc_(doc), layers_(doc) {}
    DocClipSender(DocSender &doc, CZarelDoc &newDoc) : doc_(doc), layers_(doc), newDoc_(&newDoc) {}

    bool cutSelection(std::int32_t layer, std::int32_t mask) override;
    std::int32_t activeLayer() override;
    bool newLayerFromClip(std::int32_t target, BMP &image, const ClipBlocks &blocks) override;
    // The paper with its private blocks, sent with the context the document was made with.
    bool newPaperFromClip(BMP &image, const ClipBlocks &blocks) override;
    // A plain picture (from another program or a scanner) as the paper, after the global
    // begin that every other new paper starts with.
    bool newPaperFromBmp(BMP &image) override;

private:
    DocSender &doc_;
    LayerSenders layers_;
    CZarelDoc *newDoc_ = nullptr;
};

} // namespace morvane
