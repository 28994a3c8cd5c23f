// A paste from the clipboard takes the private blocks and the packed DIB of whatever program
// put them there: their framing is checked, then they are pasted as a new layer (layer code
// 16) and as a new paper (paper code 3) on a small paper.
// Input: four 16-bit lengths (paper attributes, layer attributes, extra channels 0 and 1),
// those blocks, and the rest as the packed DIB.
#include "core/base/byteFields.h"
#include "core/base/gbmp.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/imageBody.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/paperCommands.h"
#include "core/fileio/blockPastedLayerReader.h"
#include "core/fileio/blockPastedPaperReader.h"
#include "core/fileio/clipBlockReader.h"
#include "platform/cpuLevel.h"
#include "quietSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace morvane;
    static QuietSink quiet;
    ThreadSinkScope scope(quiet);
    static const bool ready = [] {
        initBlendEngine(detectCpuLevel());
        BlendModeTable::init();
        setPastedLayerReader(&BlockPastedLayerReader::instance());
        setPastedPaperReader(&BlockPastedPaperReader::instance());
        return true;
    }();
    (void)ready;
    if (size < 8)
        return 0;
    std::vector<std::uint8_t> blocks[4];
    std::size_t at = 8;
    for (int i = 0; i < 4; ++i) {
        const std::size_t n = getU16(data + 2 * i);
        if (n > size - at)
            return 0;
        blocks[i].assign(data + at, data + at + n);
        at += n;
    }
    // What the paste keeps of each block: the framed length, or nothing.
    std::size_t length = 0;
    if (ClipBlockReader::checkPaperAttr(blocks[0].data(), blocks[0].size(), length) != 0)
        blocks[0].clear();
    else
        blocks[0].resize(length);
    if (ClipBlockReader::checkLayerAttr(blocks[1].data(), blocks[1].size(), length) != 0)
        blocks[1].clear();
    else
        blocks[1].resize(length);
    const bool channels = ClipBlockReader::checkData(blocks[2].size()) == 0 &&
                          ClipBlockReader::checkData(blocks[3].size()) == 0;
    GBMP image;
    if (!image.attachGlobal(std::vector<std::uint8_t>(data + at, data + size)))
        return 0;
    // Papers beyond a megapixel only cost the run time: their checks are the same.
    Size paperSize;
    std::int32_t dpi = 0;
    if (!blocks[0].empty() &&
        BlockPastedPaperReader::instance().readPaperBlock(blocks[0].data(), blocks[0].size(),
                                                          paperSize, dpi) &&
        std::int64_t{paperSize.w} * paperSize.h > 1'000'000)
        return 0;
    const std::int32_t layout = channels ? 3 : 2;
    DibPacketBuf packet;
    if (!packet.setBitmap(image, layout, 0, {blocks[0], blocks[1], blocks[2], blocks[3]}))
        return 0;

    CmdMngr manager;
    if (!manager.paper().setup({32, 24}, 72))
        return 0;
    CmdParam command;
    command.group = kGroupLayer;
    command.code = 16;
    command.body = packet.body();
    command.bodyLength = packet.bodyLength();
    command.extra = image.getBits();
    command.extraLength = static_cast<std::int32_t>(packet.pixelByteCount());
    CmdContext live;
    layerCommand(manager, command, live);
    command.group = kGroupPaper;
    command.code = 3;
    newPaperFromClipboard(manager, command);
    return 0;
}
