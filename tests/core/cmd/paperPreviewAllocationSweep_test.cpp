// The paper's preview is drawn from its reduced image. The idle steps that draw a queued preview
// run again and again with the k-th allocation failing (of the heap too, so the resize that
// reduces the composite fails in its turn): an area that could not be drawn stays queued, and
// later steps with memory to spare give the preview, and the thumbnail taken from it, of a run
// in which nothing failed.
#include "core/base/paperLimits.h"
#include "core/blend/blendModeTable.h"
#include "core/paper/paper.h"
#include "heapFaults.h"
#include "platform/allocationFaults.h"
#include "support/dibRows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace morvane::test {
namespace {

// A paper reduced by two, whose reduced rows are too wide for the resize to keep their taps:
// every reduction of a slice allocates.
constexpr Size kPaper{600, 520};
constexpr Size kPreview{200, 173};

// Noise, where a preview pixel drawn from anything but the reduced image shows.
const std::vector<std::uint8_t> &noise() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(kPaper.w) * kPaper.h * 4);
        std::mt19937 rng(11);
        for (auto &b : out)
            b = static_cast<std::uint8_t>(rng());
        return out;
    }();
    return bytes;
}

// The painted paper with its whole preview queued for the idle steps.
bool queuedPaper(Paper &paper) {
    if (!paper.setup(kPaper, 72) || !paper.previewImage().create(kPreview.w, kPreview.h, true))
        return false;
    LayerList &list = paper.layers();
    const Box all = Box::fromSize(kPaper);
    const std::int32_t at =
        list.addLayer(list.count() - 1, all, kBlendNormal, 255, kLayerTypeNormal);
    if (at < 0)
        return false;
    list.renumber();
    for (std::int32_t y = 0; y < kPaper.h; ++y)
        list.at(at)->image()->writeRow({0, y}, kPaper.w, noise().data() + y * kPaper.w * 4,
                                       kPaper.w * 4);
    return paper.recomposeAll() && paper.layoutPreview() && paper.reducedImage().isReady() &&
           paper.updatePreview(all, true) && paper.updateQueue().count() > 0;
}

void runIdleSteps(Paper &paper) {
    for (int step = 0; step < 1000 && paper.previewIdleStep(); ++step) {
    }
}

struct Shown {
    std::string preview;
    std::string thumbnail;
};

Shown shownAfterIdleSteps(Paper &paper) {
    runIdleSteps(paper);
    Dib32 thumbnail;
    const bool rendered = paper.renderPreviewTo(thumbnail);
    return {dibRows(paper.previewImage()), rendered ? dibRows(thumbnail) : "no thumbnail"};
}

TEST(PaperPreviewAllocationSweep, AFailedReductionStaysQueuedAndIsDrawnLater) {
    PaperLimits limits;
    Shown whole;
    {
        Paper paper{&limits};
        ASSERT_TRUE(queuedPaper(paper));
        whole = shownAfterIdleSteps(paper);
        ASSERT_EQ(paper.updateQueue().count(), 0);
    }
    for (const auto form : {AllocationFaults::Form::ReturnNull, AllocationFaults::Form::Throw}) {
        for (std::uint64_t k = 1;; ++k) {
            SCOPED_TRACE(testing::Message()
                         << "allocation " << k << " failing by "
                         << (form == AllocationFaults::Form::Throw ? "throwing" : "null"));
            Paper paper{&limits};
            ASSERT_TRUE(queuedPaper(paper));
            bool fired = false;
            {
                const HeapFaultScope heap;
                ScopedAllocationFault fault(k, form);
                runIdleSteps(paper);
                fired = AllocationFaults::fired();
            }
            // A preview not yet whole still has work queued for it.
            if (dibRows(paper.previewImage()) != whole.preview) {
                ASSERT_GT(paper.updateQueue().count(), 0) << "an area left undrawn was dropped";
            }
            const Shown later = shownAfterIdleSteps(paper);
            ASSERT_TRUE(later.preview == whole.preview) << "the preview differs";
            ASSERT_TRUE(later.thumbnail == whole.thumbnail) << "the thumbnail differs";
            if (!fired)
                break;
        }
    }
}

} // namespace
} // namespace morvane::test
