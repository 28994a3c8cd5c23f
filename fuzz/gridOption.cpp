// Reads arbitrary bytes as the body of a paper file's option block (the grid or the guides),
// then builds the grid frame and snaps a stroke to it, and moves the guides through a
// transform made of the same bytes. Whatever the bytes, nothing may crash and every snapped
// point must stay a 16.16 point.
#include "core/app/gridSnap.h"
#include "core/app/strokeSmoother.h"
#include "core/fileio/docViewCallback.h"
#include "core/fileio/paperFileReader.h"
#include "memoryFile.h"

#include <cstring>
#include <vector>

using namespace morvane;

namespace {

class KeepingViewState final : public DocViewLoadCallback {
public:
    GridSettings grid;
    bool hasGrid = false;
    std::vector<GuideLine> guides;

    void setGrid(const GridSettings &g, bool) override {
        grid = g;
        hasGrid = true;
    }
    void applyGrid() override {}
    bool setGuideHeader(const GuideHeader &h) override {
        guides.assign(h.count, GuideLine{});
        return true;
    }
    bool setGuide(std::int32_t i, const GuideLine &line) override {
        if (i < 0 || static_cast<std::size_t>(i) >= guides.size())
            return false;
        guides[static_cast<std::size_t>(i)] = line;
        return true;
    }
    void applyGuides() override {}
    void setSelectionShown(bool) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput input(data, size);
    if (!input.isOpen())
        return 0;
    KeepingViewState view;
    BlockFileReader::readOption(input.file(), &view, static_cast<std::uint32_t>(size));

    if (view.hasGrid) {
        GridBasis frame = GridBasis::fromSettings(view.grid);
        frame.width = 4000;
        frame.height = 3000;
        for (std::int32_t mode = 0; mode <= 3; ++mode) {
            GridSnap snap;
            snap.configure(mode, view.grid.type, frame);
            StrokeSmoother smoother(8);
            smoother.setConstraint(&snap);
            if (!smoother.begin())
                continue;
            smoother.start({static_cast<std::int32_t>(size) << 16, 7 << 16, 65536});
            for (std::size_t i = 0; i < size && i < 32; ++i) {
                StrokePoint p{static_cast<std::int32_t>(data[i]) << 18,
                              static_cast<std::int32_t>(data[size - 1 - i]) << 17, 0};
                if (smoother.isEngaged())
                    snap.apply(p);
                else
                    smoother.addPoint(p, i + 1 == size || i == 31);
            }
        }
    }

    float m[6] = {1, 0, 0, 0, 1, 0};
    if (size >= sizeof m)
        std::memcpy(m, data + size - sizeof m, sizeof m);
    transformGuideLines(view.guides.data(), static_cast<std::int32_t>(view.guides.size()), m);
    return 0;
}
