#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace morvane {

class BlkPlanes;
class PatternParams;
struct LayerDesc;

// The paper file's blocks as the layer-from-image command (paste) carries them: the paper
// attributes, the layer record with its name and texture, and the layer's extra channels.
// The file code lives above the command manager, so it installs its reader at start-up.
class PastedLayerReader {
public:
    virtual ~PastedLayerReader() = default;
    // Whether the bytes are a sound paper-attribute block.
    virtual bool checkPaperBlock(const std::uint8_t *data, std::size_t size) = 0;
    // The description of a layer block's layer (its index left to the caller) and the texture
    // its options hold. False for another tag, a record that is too short or of a later
    // version, or a name or options that cannot be read.
    virtual bool readLayerBlock(const std::uint8_t *data, std::size_t size, LayerDesc &desc,
                                std::unique_ptr<PatternParams> &texture) = 0;
    // One plane block into the plane of the set it names; false when it does not fit.
    virtual bool readPlaneBlock(const std::uint8_t *data, std::size_t size, BlkPlanes &planes) = 0;
};

// The process-wide reader (none until installed).
PastedLayerReader *pastedLayerReader();
void setPastedLayerReader(PastedLayerReader *reader);

} // namespace morvane
