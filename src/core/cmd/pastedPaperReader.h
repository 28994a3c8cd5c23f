#pragma once

#include "core/base/box.h"

#include <cstddef>
#include <cstdint>

namespace morvane {

// The paper attributes a paste as a new picture carries (the paper file's "PAPR" header).
// The file code lives above the command manager, so it installs its reader at start-up.
class PastedPaperReader {
public:
    virtual ~PastedPaperReader() = default;
    // The paper's size and resolution from a sound paper-attribute block; false for a block
    // that is too short, of another tag or header size, or of a later version.
    virtual bool readPaperBlock(const std::uint8_t *data, std::size_t size, Size &paperSize,
                                std::int32_t &dpi) = 0;
};

// The process-wide reader (none until installed).
PastedPaperReader *pastedPaperReader();
void setPastedPaperReader(PastedPaperReader *reader);

} // namespace morvane
