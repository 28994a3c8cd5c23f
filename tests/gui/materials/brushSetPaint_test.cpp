#include "core/app/brushEnds.h"
#include "gui/base/dibDC32.h"
#include "gui/base/guiTestApp.h"
#include "gui/materials/mtdListWnd.h"
#include "gui/settings/appProfile.h"
#include "gui/uiframe/dockWndDefault.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>

namespace morvane {
namespace {

class PaintHost : public BrushSetHost {
public:
    PaintHost() {
        settings.userPath = std::filesystem::temp_directory_path().string();
        settings.methodFile.clear();
    }
    BrushEnds &brushEnds() override { return ends; }
    AppProfile &profile() override { return settings; }
    PenMethodObj *editedBrush() override { return &ends.current(); }
    void useBrushTool() override {}
    void showStatus(const std::string &) override {}

    BrushEnds ends;
    AppProfile settings;
};

// FNV-1a over every byte of the image, the fourth byte of each pixel included.
std::uint64_t pixelHash(const DibDC32 &image) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (std::int32_t y = 0; y < image.height; ++y) {
        const auto *row = reinterpret_cast<const std::uint8_t *>(image.pixel32(0, y));
        for (std::int32_t x = 0; x < image.width * 4; ++x)
            h = (h ^ row[x]) * 0x100000001B3ull;
    }
    return h;
}

// The brush-set window with the built-in brushes and copies grown past what the icons show
// (clipped, with the overflow mark and longer size labels), and the current brush with a kind
// toggled on it.
class BrushSetPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.createWindow(nullptr, nullptr, dockWndDefaults()[MtdListWnd::kWindowIndex]));
        w.show();
        w.resize(420, 640);
        QApplication::processEvents();
        PenMethodSet &set = w.set();
        const std::int32_t builtIn = set.count();
        for (std::int32_t i = 0; i < 12; ++i) {
            PenMethodObj brush = *w.brushAt(i % builtIn);
            brush.tip.params.shape.radius += 9000 * i;
            ASSERT_GE(set.insertNew(set.count(), &brush), 0);
        }
        const std::int32_t mode = w.brushAt(0)->modeIndex();
        ASSERT_GE(mode, 0);
        ASSERT_TRUE(host.ends.toggleMode(mode == 1 ? 2 : 1));
        ASSERT_TRUE(buffer.create(w.width(), w.height(), true));
    }
    std::uint64_t paint() {
        UIListPart *list = w.listPart();
        buffer.fillAll(0xFF102030u);
        list->draw(buffer, list->rect());
        return pixelHash(buffer);
    }

    QApplication &app_ = guiTestApp();
    PaintHost host;
    MtdListWnd w{host};
    DibDC32 buffer;
};

// The pixels the cells had before their drawing was made faster (with the names and size
// labels wider than their cells drawn whole in a smaller size), at each icon size, painted
// first with nothing cached, then from the cached icons (which keeps the cells), then from
// the kept cells.
TEST_F(BrushSetPaintTest, CellsKeepTheirPixelsAtEveryIconSizeFirstAndCached) {
    struct Case {
        std::int32_t kind;
        std::uint64_t hash;
    } cases[] = {
        {0, 0x3FF630BE7B0CA22Dull}, {1, 0x877CF3984D92FE14ull}, {2, 0x3E7FBB5E5DB9696Aull}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        w.setIconKind(c.kind);
        ASSERT_EQ(w.listPart()->iconSizeKind(), c.kind);
        w.forgetIcons();
        EXPECT_EQ(paint(), c.hash);
        EXPECT_EQ(paint(), c.hash);
        EXPECT_EQ(paint(), c.hash);
    }
}

// A tip edited so that its icon changes but its size label does not: the next paint shows
// the new icon, as a paint with nothing cached does, not the cell kept by the paint before.
TEST_F(BrushSetPaintTest, ACellFollowsATipWhoseIconChangesUnderTheSameLabel) {
    paint();
    const std::uint64_t before = paint();
    PenShapeObj &tip = w.brushAt(0)->tip;
    std::string label;
    tip.sizeLabel(label);
    tip.params.shape.flattening = 300;
    tip.iconFlag = 0; // as a tip assigned from the brush window
    std::string after;
    tip.sizeLabel(after);
    ASSERT_EQ(after, label);
    const std::uint64_t edited = paint();
    EXPECT_NE(edited, before);
    w.forgetIcons();
    EXPECT_EQ(paint(), edited);
}

} // namespace
} // namespace morvane
