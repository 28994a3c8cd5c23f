#pragma once

#include "gui/clipboard/clipPasteSender.h"

namespace morvane {

class CmdContext;
class DocCmdMngr;

// Sends the paste commands straight to a command manager, as the document's sender sends them
// through its document: the image-carrying bodies of layouts 1, 2 and 3 (head, parts, bitmap info;
// the pixel rows as the extra data) for a new layer (layer code 16) or a new paper (paper codes 1
// and 3).
class CmdMngrPasteSender final : public ClipPasteSender {
public:
    CmdMngrPasteSender(DocCmdMngr &manager, const CmdContext &live)
        : manager_(manager), live_(live) {}

    bool cutSelection(std::int32_t layer, std::int32_t mask) override;
    std::int32_t activeLayer() override;
    bool newLayerFromClip(std::int32_t target, BMP &image, const ClipBlocks &blocks) override;
    bool newPaperFromClip(BMP &image, const ClipBlocks &blocks) override;
    bool newPaperFromBmp(BMP &image) override;

private:
    bool send(std::uint8_t group, std::uint8_t code, std::int32_t layout, std::int32_t target,
              const ClipBlocks &blocks, BMP &image);

    DocCmdMngr &manager_;
    const CmdContext &live_;
};

} // namespace morvane
