#pragma once

#include "core/fileio/psdFile.h"

#include <cstdint>
#include <functional>
#include <string>

namespace morvane {

class BMPIF;

// Where the PSD writer pulls every piece of content from. The writer knows nothing of papers:
// it asks for each layer's attributes, channel ids and pixels, the names of the extra
// channels, the composite's pixels and, when given, a thumbnail, guides and extra data.
// A callback that answers false refuses, and the save fails with 16.
struct PsdWriteCallbacks {
    // The attributes of record attr.index (0 the bottom); index is preset, the kinds and the
    // adjustment index are -1 and everything else is 0.
    std::function<bool(PsdLayerAttr &attr)> layerAttr;
    // The channel id of channel channelIndex of layer layerIndex (rectangle and names preset).
    std::function<bool(PsdChannelData &request)> layerChannel;
    // The name, unicode name and identifier (in channelId) of extra composite channel
    // channelIndex; only called when the info asks for names or identifiers.
    std::function<bool(PsdChannelData &request)> alphaChannel;
    // The pixels of one layer channel: data and delivered (0 for an empty channel), at most
    // width x height of the rectangle; compression is preset to the file's and may be 0.
    std::function<bool(PsdChannelData &request)> layerChannelData;
    // The pixels of one composite channel: at least width x height bytes.
    std::function<bool(PsdChannelData &request)> imageChannelData;
    // The thumbnail, a 24- or 32-bit image, or none.
    std::function<BMPIF *()> thumbnail;
    // Guide entries of 5 bytes each (position x 32, big-endian, then 0 vertical or 1
    // horizontal); the number of entries.
    std::function<std::int32_t(const std::uint8_t *&entries)> guideEntries;
    // Resource index (0, 1, ...): true while it delivers one.
    std::function<bool(std::int32_t index, std::uint16_t &id, std::string &name,
                       const std::uint8_t *&data, std::uint32_t &length)>
        userResource;
    // The blending ranges of a layer: true when it delivered them, else the defaults.
    std::function<bool(std::int32_t layer, const std::uint8_t *&data, std::uint32_t &length)>
        blendingRanges;
    // Additional blocks of a layer, block index (0, 1, ...): true while it delivers one.
    std::function<bool(std::int32_t layer, std::int32_t index, char key[4],
                       const std::uint8_t *&data, std::uint32_t &length)>
        layerBlocks;
};

} // namespace morvane
