/*
 * Takes the size and resolution of a pasted paper from its header block, setting the outputs only
 * when the header is accepted.
 */
#include "core/fileio/blockPastedPaperReader.h"

#include "core/fileio/paperHeader.h"

#include <limits>

namespace morvane {

bool BlockPastedPaperReader::readPaperBlock(const std::uint8_t *data, std::size_t size,
                                            Size &paperSize, std::int32_t &dpi) {
    PaperHeader header;
    // The header's sides are compared as unsigned numbers: 2147483648 is one above this limit and
    // would not fit the signed Size built below.
    constexpr auto kMax = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    // Sizes beyond the int range are refused here; the paper limits clamp the rest.
    if (!probePaperHeaderMem(data, size, header) || header.width > kMax || header.height > kMax)
        return false;
    paperSize =
        Size{static_cast<std::int32_t>(header.width), static_cast<std::int32_t>(header.height)};
    dpi = header.dpi;
    return true;
}

BlockPastedPaperReader &BlockPastedPaperReader::instance() {
    static BlockPastedPaperReader reader;
    return reader;
}

} // namespace morvane
