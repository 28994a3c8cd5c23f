#pragma once

#include "core/cmd/pastedPaperReader.h"

namespace morvane {

// The paste's paper attributes read by the paper file's header probe.
class BlockPastedPaperReader : public PastedPaperReader {
public:
    bool readPaperBlock(const std::uint8_t *data, std::size_t size, Size &paperSize,
                        std::int32_t &dpi) override;

    // The one the program installs at start-up.
    static BlockPastedPaperReader &instance();
};

} // namespace morvane
