// The About box's version, tablet and memory lines.
#include "gui/base/guiTestApp.h"
#include "gui/dialogs/aboutDlg.h"
#include "platform/memoryStatus.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(AboutDlg, TabletLineTellsWhetherTheTabletIsThereAndOpen) {
    struct Case {
        AboutTabletInfo info;
        const char *line;
    };
    // The two numbers in brackets are the last two fields, and the pressure is the third. In the
    // last case the tablet is absent but marked open: the first flag decides and the rest is left
    // out.
    const Case cases[] = {
        {{false, false, 0, 0, 3}, "Tablet: disable."},
        {{true, true, 1023, 1, 3}, "Tablet: enable. Opened. (1, 3): pressure=1023."},
        {{true, false, 1023, 0, 3}, "Tablet: enable. NOT Opened. (0, 3): pressure=1023."},
        {{false, true, 1023, 0, 3}, "Tablet: disable."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AboutDlg::tabletText(c.info), c.line);
}

TEST(AboutDlg, MemoryLinesAreWholeMebibytesAndPrintLargeFiguresInFull) {
    MemoryStatus s;
    s.memoryLoad = 42;
    s.totalPhys = 16ull << 30;
    // The first figure of each pair is the amount in use, total less available, rounded down.
    // 16384 MB less 6144 MB and one byte is just short of 10240 MB, so 10239 is expected.
    s.availPhys = (6ull << 30) + 1;
    s.totalPageFile = 40ull << 30;
    s.availPageFile = 30ull << 30;
    // 128 TiB is 134217728 MB, which has to appear digit for digit, with no exponent. The 300 MB
    // held back on the next line are the part in use.
    s.totalVirtual = 128ull << 40;
    s.availVirtual = (128ull << 40) - (300ull << 20);
    QString memory, page;
    AboutDlg::memoryTexts(&s, memory, page);
    EXPECT_EQ(memory, "PhysMem: 10239MB/16384MB, Load 42%");
    EXPECT_EQ(page, "Page 10240MB/40960MB, Virtual 300MB/134217728MB");
    // Both strings still hold the text of the call before, so this also shows that the page line
    // is emptied when there is no status.
    AboutDlg::memoryTexts(nullptr, memory, page);
    EXPECT_EQ(memory, "(* failed to retrieve memory infomation *)");
    EXPECT_EQ(page, "");
}

TEST(AboutDlg, ShowsTheFrameTitleOrTheProgramsVersion) {
    guiTestApp();
    // Labels are looked up by object name, a number written as text, so these names must match the
    // ones the dialog gives them.
    AboutDlg withFrame(nullptr, QStringLiteral("モルバンx64 v1.6.1"), {});
    EXPECT_EQ(withFrame.windowTitle(), "バージョン情報");
    EXPECT_EQ(withFrame.findChild<QLabel *>(QStringLiteral("1065"))->text(), "モルバンx64 v1.6.1");
    EXPECT_EQ(withFrame.findChild<QLabel *>(QStringLiteral("1067"))->text(), "Tablet: disable.");
    EXPECT_FALSE(withFrame.findChild<QLabel *>(QStringLiteral("1068"))->text().isEmpty());
    // With an empty title the dialog falls back on its own version text.
    AboutDlg alone(nullptr, {}, {});
    EXPECT_EQ(alone.version, "モルバンx64 v1.6.1");
}

} // namespace
} // namespace morvane
