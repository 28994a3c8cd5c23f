#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane {

class BMP;

// The private blocks a paste found beside the image; an absent block is empty.
struct ClipBlocks {
    std::vector<std::uint8_t> paperAttr;
    std::vector<std::uint8_t> layerAttr;
    std::vector<std::uint8_t> channel0;
    std::vector<std::uint8_t> channel1;

    bool hasBothAttributes() const { return !paperAttr.empty() && !layerAttr.empty(); }
    bool hasBothChannels() const { return !channel0.empty() && !channel1.empty(); }
};

// What the clipboard commands ask of the document: the commands that make a layer or a paper
// of a pasted image and the cut of a layer's selected part. The document answers with its
// senders; each gives whether the command ran.
class ClipPasteSender {
public:
    virtual ~ClipPasteSender() = default;
    // Removes the part of the layer under the mask (layer code 17).
    virtual bool cutSelection(std::int32_t layer, std::int32_t mask) = 0;
    // The layer index a new layer goes above (the active layer).
    virtual std::int32_t activeLayer() = 0;
    // A new layer of a 32-bit image with the blocks (the channels only when both are there).
    virtual bool newLayerFromClip(std::int32_t target, BMP &image, const ClipBlocks &blocks) = 0;
    // A new paper of the image with the blocks.
    virtual bool newPaperFromClip(BMP &image, const ClipBlocks &blocks) = 0;
    // A new paper of a plain image.
    virtual bool newPaperFromBmp(BMP &image) = 0;
};

} // namespace morvane
