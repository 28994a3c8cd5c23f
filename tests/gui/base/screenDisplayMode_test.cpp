/*
 * Checks that constructing a SystemInfo records the primary screen's mode. The query is installed
 * just for that construction and removed before the result is read, so the values compared must
 * have been stored by then.
 */
#include "gui/base/screenDisplayMode.h"
#include "guiTestApp.h"

#include <gtest/gtest.h>

#include <QScreen>

namespace morvane {
namespace {

TEST(ScreenDisplayMode, SettingsRecordTheScreenMode) {
    guiTestApp();
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    setDisplayModeQuery(&queryScreenDisplayMode);
    struct Settings : SystemInfo {
        void save() override {}
        void load() override {}
        std::string sectionName(int) const override { return {}; }
        std::string keyName(int, int) const override { return {}; }
    } settings;
    setDisplayModeQuery(nullptr);
    const DisplayMode &m = currentDisplayMode();
    // Qt gives the size in logical units, the mode in device pixels: 1280 at a ratio of 1.5 is
    // 1920.
    EXPECT_EQ(m.width, qRound(screen->size().width() * screen->devicePixelRatio()));
    EXPECT_EQ(m.height, qRound(screen->size().height() * screen->devicePixelRatio()));
    EXPECT_EQ(m.bitsPerPixel, screen->depth());
    EXPECT_GT(m.width, 0);
    EXPECT_GT(m.bitsPerPixel, 0);
}

} // namespace
} // namespace morvane
