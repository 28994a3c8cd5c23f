// PSD files of many small layers on a large paper, as comics are drawn: what the opened paper
// holds for each layer, and a file whose layers cannot fit in the machine's memory.
#include "core/fileio/psdFile.h"
#include "core/fileio/psdImport.h"
#include "core/paper/layers/layerBase.h"
#include "paperFileFixture.h"
#include "platform/memoryStatus.h"
#include "support/manyLayerPsd.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the heap bytes in use.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define MORVANE_ALLOCATED_BYTES 1
#endif

namespace morvane::test {
namespace {

class PsdManyLayers : public PaperTest {
protected:
    std::string write(std::int32_t width, std::int32_t height, std::int32_t layers) {
        const std::string path = dir.file(std::to_string(layers) + ".psd");
        EXPECT_TRUE(writeFileBytes(path, manyLayerPsd(static_cast<std::uint32_t>(width),
                                                      static_cast<std::uint32_t>(height), layers)));
        return path;
    }

    bool import(Paper &target, const std::string &path, std::int32_t &code) {
        PaperFileArgs args;
        args.paper = &target;
        args.flags = PaperContent::kLayers | PaperContent::kMasks;
        return loadPsdSafe(path, args, code);
    }

    TempDir dir;
    RecordingMessageSink::Installed sink;
};

#ifdef MORVANE_ALLOCATED_BYTES
// The heap a paper opened from the file holds.
std::size_t heldAfterOpening(const std::string &path, PaperLimits &limits, std::int32_t layers) {
    const std::size_t before = __sanitizer_get_current_allocated_bytes();
    Paper opened(&limits);
    std::int32_t code = -1;
    PaperFileArgs args;
    args.paper = &opened;
    args.flags = PaperContent::kLayers | PaperContent::kMasks;
    EXPECT_TRUE(loadPsdSafe(path, args, code));
    EXPECT_EQ(code, PsdCode::kOk);
    EXPECT_EQ(opened.layers().count(), layers);
    const Size size = opened.size();
    for (std::int32_t k = 0; k < opened.layers().count(); k += 7) {
        const ManyLayerSpot at = manyLayerPsdSpot(k, static_cast<std::uint32_t>(size.w),
                                                  static_cast<std::uint32_t>(size.h), 1);
        std::uint32_t pixel = 0;
        EXPECT_TRUE(opened.layers().at(k)->getPixel(Point{at.x, at.y}, pixel));
        EXPECT_EQ(pixel >> 24, manyLayerPsdValue(k, -1)) << "layer " << k;
    }
    return __sanitizer_get_current_allocated_bytes() - before;
}
#endif

// A 1 x 1 layer on a 4000 x 3000 paper holds the records of its blocks over the paper and its
// few pixels: each layer more costs that, not a reduced picture of the paper (750 KB) kept
// for each layer after its thumbnail was drawn.
TEST_F(PsdManyLayers, EachSmallLayerCostsItsBlocksNotAPictureOfThePaper) {
#ifndef MORVANE_ALLOCATED_BYTES
    GTEST_SKIP() << "needs the sanitizer's count of allocated bytes";
#else
    constexpr std::int32_t w = 4000, h = 3000;
    constexpr std::int32_t few = 2, many = 60;
    const std::size_t base = heldAfterOpening(write(w, h, few), limits, few);
    const std::size_t more = heldAfterOpening(write(w, h, many), limits, many);
    const std::size_t perLayer = (more - base) / (many - few);
    // One block of pixels in each of the four planes, and room for the list's own records.
    const std::uint64_t expected =
        LayerBase::bytesBeforePixels(Box{0, 0, w, h}) + 4 * 64 * 64 + 4096;
    EXPECT_LE(perLayer, expected);
    EXPECT_GE(perLayer, LayerBase::bytesBeforePixels(Box{0, 0, w, h}) / 2);
#endif
}

// The layers of 32,767 records of one pixel on a 12000 x 12000 paper need some 74 GB of block
// records whatever their pixels: the open is refused as short of memory before anything is
// made, and the paper it was to fill stays as it was.
TEST_F(PsdManyLayers, LayersThatCannotFitAreRefusedBeforeAnythingIsMade) {
    constexpr std::int32_t layers = 32767;
    constexpr Box paperRect{0, 0, 12000, 12000};
    MemoryStatus status;
    ASSERT_TRUE(queryMemoryStatus(status));
    if (status.availPhys / 4 * 3 > layers * LayerBase::bytesBeforePixels(paperRect))
        GTEST_SKIP() << "this machine has room for the layers";
    const std::string path = write(paperRect.w, paperRect.h, layers);
    ASSERT_TRUE(paper.setup({640, 480}, 72));
    const std::int32_t before = paper.layers().count();
    std::int32_t code = -1;
    EXPECT_FALSE(import(paper, path, code));
    EXPECT_EQ(code, PsdCode::kNoMemory);
    EXPECT_EQ(psdLoadFailureText(code), "メモリ不足により失敗しました！\n");
    EXPECT_EQ(paper.size(), (Size{640, 480}));
    EXPECT_EQ(paper.layers().count(), before);
}

} // namespace
} // namespace morvane::test
