// Opens arbitrary bytes as a PSD file: the structure, every layer channel, every composite
// channel, the composite image and the thumbnail as the preview reads them, then the import
// into a new paper. Whatever the bytes, the reads stay inside their buffers and the paper
// is whole.
#include "core/base/bmp.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/fileio/psdFile.h"
#include "core/fileio/psdImport.h"
#include "core/paper/paper.h"
#include "memoryFile.h"
#include "nullViewState.h"
#include "platform/cpuLevel.h"

#include <cstdint>
#include <vector>

using namespace morvane;

namespace {

// Opens the file by path with its own PsdFile, so nothing read here carries over to the import
// that follows.
void readStructure(const std::string &path) {
    PsdFile psd;
    // A failed open still goes on when kSections is set, which puts partly readable files through
    // the channel reads too.
    if (psd.open(path) != PsdCode::kOk && !(psd.flags & PsdFlag::kSections))
        return;
    PsdInfo info;
    psd.getInfo(info);
    for (std::int32_t i = 0; i < psd.layerCount; ++i) {
        PsdLayerAttr attr;
        if (psd.getLayerAttr(i, attr) != PsdCode::kOk)
            continue;
        PsdFolderRange range;
        psd.findFolder(i, range);
        psd.findEnclosingFolder(i, range);
        for (std::int32_t c = 0; c < attr.channelCount; ++c) {
            // In a PSD, channel id -2 is the layer mask, which has its own rectangle. With a 3000
            // by 3000 layer and a 10 by 10 mask, the colour channels are skipped at 9,000,000
            // pixels while the mask is still read. The size test comes first because c runs up to
            // attr.channelCount, not the length of the channels vector.
            const PsdBounds &b = psd.layers[static_cast<std::size_t>(i)].channels.size() >
                                             static_cast<std::size_t>(c) &&
                                         psd.layers[static_cast<std::size_t>(i)]
                                                 .channels[static_cast<std::size_t>(c)]
                                                 .id == -2
                                     ? attr.maskBounds
                                     : attr.bounds;
            if (!smallEnough(b.width(), b.height()))
                continue;
            PsdChannelData request;
            request.layerIndex = i;
            request.channelIndex = c;
            // The byte counts are compared only after a successful read; a refused channel is an
            // ordinary outcome.
            if (psd.readLayerChannel(request) == PsdCode::kOk &&
                request.delivered > request.bufferSize)
                __builtin_trap();
        }
    }
    // Ends this pass for the thumbnail as well, however small it is; the import still runs.
    if (!smallEnough(psd.width, psd.height))
        return;
    for (std::int32_t k = 0; k < psd.channelCount; ++k) {
        PsdChannelData request;
        request.channelIndex = k;
        psd.readImageChannel(request);
    }
    BMP composite;
    BmpBMPIF target(&composite);
    psd.readComposite(target);
    BMP thumbnail;
    psd.readThumbnail(thumbnail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The comma expression runs both set-up calls in order, once per process.
    static const bool tables = (initBlendEngine(detectCpuLevel()), BlendModeTable::init(), true);
    (void)tables;
    FuzzInput input(data, size);
    if (!input.isOpen())
        return 0;
    // Both passes open the input by this path, and input stays in scope until they are done.
    const std::string path = input.file().path();
    readStructure(path);

    PaperLimits limits;
    limits.maxWidth = 512; // keeps a run fast; the checks scale with the limits
    limits.maxHeight = 512;
    Paper paper(&limits);
    NullViewState view;
    PaperFileArgs args;
    args.paper = &paper;
    args.flags = PaperContent::kLayers | PaperContent::kMasks;
    args.viewState = &view;
    std::int32_t code = 0;
    if (loadPsdSafe(path, args, code)) {
        std::vector<std::uint8_t> row;
        for (std::int32_t i = 0; i < paper.layers().count(); ++i)
            if (const BlkPlanes *image = paper.layers().at(i)->image()) {
                // The rectangle need not start at the origin: x 10, y 20, w 30, h 5 reads rows 20
                // to 24, 30 bytes each. The shared row buffer is resized to each layer's width.
                const Box r = image->grid.rect;
                row.resize(static_cast<std::size_t>(r.w));
                for (std::int32_t p = 0; p < image->planeCount; ++p)
                    if (const BlkImgChannel *plane = image->plane(p))
                        for (std::int32_t y = r.y; y < r.y + r.h; ++y)
                            plane->readRow(Point{r.x, y}, r.w, row.data(),
                                           static_cast<std::uint32_t>(r.w));
            }
    }
    return 0;
}
