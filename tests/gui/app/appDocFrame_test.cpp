// What the documents read of the main frame for their strokes: the brush of the pen's active
// end and the colour slots' two colours.
#include "core/cmd/penRecords.h"
#include "core/fileio/jpeg6bFileSaver.h"
#include "gui/app/appDocFrame.h"
#include "gui/app/mainFrame.h"
#include "gui/base/guiTestApp.h"
#include "gui/dialogs/jpegOptDlg.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "support/tempDir.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstring>

namespace morvane {
namespace {

bool samePen(const PenRecordSource &a, const PenRecordSource &b) {
    return a.brush.valid == b.brush.valid &&
           std::memcmp(a.brush.kindBlock, b.brush.kindBlock, 8) == 0 &&
           std::memcmp(a.brush.options, b.brush.options, 15) == 0 && a.tip.size == b.tip.size &&
           a.brush.density == b.brush.density && a.brush.spacing == b.brush.spacing;
}

TEST(AppDocFrame, OffersTheActiveEndsBrushAndTheSlotsColours) {
    guiTestApp();
    TempDir folder;
    AppProfile profile;
    profile.prfPath = folder.path();
    ExtProfile ext{profile};
    CMainFrame frame(profile, ext);
    ASSERT_TRUE(frame.initObjects());
    AppDocFrame docs(frame);

    frame.colorSlots().foreground = 0x123456;
    frame.colorSlots().background = 0xABCDEF;
    EXPECT_EQ(docs.foregroundColor(), 0x123456u);
    EXPECT_EQ(docs.backgroundColor(), 0xABCDEFu);

    BrushEnds &ends = frame.brushEnds();
    ASSERT_TRUE(ends.isPenEnd());
    ends.current().tip.params.shape.radius = 1234;
    const PenRecordSource pen = docs.currentPen();
    EXPECT_TRUE(pen.brush.valid);
    EXPECT_EQ(pen.tip.size, 1234);
    EXPECT_TRUE(samePen(pen, penRecordSourceOf(ends.current())));

    // The eraser end has a brush of its own, and the documents follow the switch.
    ASSERT_TRUE(ends.selectEnd(false));
    EXPECT_TRUE(samePen(docs.currentPen(), penRecordSourceOf(ends.current())));
    EXPECT_FALSE(samePen(docs.currentPen(), pen));
}

TEST(AppDocFrame, TheJpegOptionsDialogGivesTheWritersOptionsOrCancelsTheSave) {
    guiTestApp();
    TempDir folder;
    AppProfile profile;
    profile.prfPath = folder.path();
    ExtProfile ext{profile};
    CMainFrame frame(profile, ext);
    AppDocFrame docs(frame);
    jpegSaveOptions() = {};
    JpegOptions options;
    whenModalShows<JpegOptDlg>([](JpegOptDlg *dlg) {
        dlg->presetButton(3)->click();
        dlg->accept();
    });
    EXPECT_TRUE(docs.jpegOptionsDialog(options));
    EXPECT_EQ(options.quality, 50);
    whenModalShows<JpegOptDlg>([](JpegOptDlg *dlg) { dlg->reject(); });
    EXPECT_FALSE(docs.jpegOptionsDialog(options));
}

} // namespace
} // namespace morvane
