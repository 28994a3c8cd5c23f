/*
 * Reads the blocks of a pasted layer from memory with the readers that paper files use. Layer and
 * plane blocks are wrapped in a MemoryFile, while the paper block goes straight to the header
 * probe. The methods share no state and can be called in any order.
 */
#include "core/fileio/blockPastedLayerReader.h"

#include "core/base/blockImgCore.h"
#include "core/fileio/paperFileReader.h"
#include "core/fileio/paperHeader.h"
#include "core/fileio/planeBlocks_p.h"
#include "core/materials/materialItem.h"
#include "core/paper/layers/layerDesc.h"
#include "platform/memoryFile.h"

#include <limits>

namespace morvane {

bool BlockPastedLayerReader::checkPaperBlock(const std::uint8_t *data, std::size_t size) {
    PaperHeader header;
    return probePaperHeaderMem(data, size, header);
}

bool BlockPastedLayerReader::readLayerBlock(const std::uint8_t *data, std::size_t size,
                                            LayerDesc &desc,
                                            std::unique_ptr<PatternParams> &texture) {
    MemoryFile memory(data, size);
    if (!memory.isOpen())
        return false;
    File &file = memory.file();
    LayerHead head;
    std::string name;
    // A head whose block would end beyond the given bytes is refused before its options are read.
    if (readLayerHead(file, head, name) != 0 || head.end() > file.length())
        return false;
    std::unique_ptr<PatternParams> options;
    // The options go into a local pointer, and head.rest tells their reader how much of the block
    // is left.
    if (BlockFileReader::readLayerOptions(file, &options, head.rest) != 0)
        return false;
    LayerDesc read = layerDescOf(head, name, std::numeric_limits<std::int32_t>::max());
    // Every layer the program writes has a canvas a block image can hold; one beyond that
    // would overflow where the paste widens it over the paper.
    if (!isBlockImageRect(read.rect))
        return false;
    // Both outputs change only here, so a refused block leaves the caller's desc and texture as
    // they were. When the options reader set no texture, a null pointer replaces the old one.
    desc = std::move(read);
    texture = std::move(options);
    return true;
}

bool BlockPastedLayerReader::readPlaneBlock(const std::uint8_t *data, std::size_t size,
                                            BlkPlanes &planes) {
    MemoryFile memory(data, size);
    return memory.isOpen() && BlockFileReader::readBlkImg(memory.file(), planes) == 0;
}

BlockPastedLayerReader &BlockPastedLayerReader::instance() {
    static BlockPastedLayerReader reader;
    return reader;
}

} // namespace morvane
