#pragma once

#include "core/cmd/pastedLayerReader.h"

namespace morvane {

// The paste command's blocks read by the paper file's block readers.
class BlockPastedLayerReader : public PastedLayerReader {
public:
    bool checkPaperBlock(const std::uint8_t *data, std::size_t size) override;
    bool readLayerBlock(const std::uint8_t *data, std::size_t size, LayerDesc &desc,
                        std::unique_ptr<PatternParams> &texture) override;
    bool readPlaneBlock(const std::uint8_t *data, std::size_t size, BlkPlanes &planes) override;

    // The one the program installs at start-up.
    static BlockPastedLayerReader &instance();
};

} // namespace morvane
