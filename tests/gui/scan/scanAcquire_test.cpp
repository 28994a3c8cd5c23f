// The scan command's dialogs driven as a user would: the device choice, the settings and the
// progress of a scan, and the answers when there is no device.

#include "gui/scan/scanAcquire.h"

#include "core/base/bmp.h"
#include "gui/base/guiTestApp.h"
#include "gui/scan/scanOptionsDialog_p.h"
#include "gui/scan/scriptedScanner.h"
#include "support/recordingMessageSink.h"

#include <QComboBox>
#include <QInputDialog>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

class ScanAcquireTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { guiTestApp(); }
    void SetUp() override {
        source.listed = {{"first:0", "Acme", "One", "flatbed"},
                         {"second:0", "Acme", "Two", "flatbed"}};
        source.frames.push_back(
            {ScanFrameFormat{0, true, 2, 2, 2, 8}, std::vector<std::uint8_t>{0, 85, 170, 255}});
    }
    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
    ScriptedSource source;
};

TEST_F(ScanAcquireTest, ChosenDeviceAndSettingsMakeThePicture) {
    whenModalShows<QInputDialog>([](QInputDialog *dialog) {
        dialog->setTextValue(dialog->comboBoxItems().at(1));
        whenModalShows<ScanOptionsDialog>([](ScanOptionsDialog *options) {
            options->findChild<QSpinBox *>()->setValue(600);
            options->findChild<QComboBox *>()->setCurrentText("Gray");
            options->accept();
        });
        dialog->accept();
    });
    BMP out;
    ASSERT_TRUE(acquireFromScanner(nullptr, source, out));
    EXPECT_EQ(source.opened, "second:0");
    EXPECT_EQ(source.applied.dpi, 600);
    EXPECT_EQ(source.applied.mode, "Gray");
    EXPECT_TRUE(source.closed);
    EXPECT_EQ(out.bitCount(), 8);
    EXPECT_EQ(dpiFromPelsPerMeter(out.xPelsPerMeter()), 600);
    EXPECT_TRUE(sink.entries().empty());
}

TEST_F(ScanAcquireTest, NoDeviceGivesErrorTwelveAndAFailedScanSaysWhy) {
    const std::string notFound = "スキャナが見つかりません！ (12)\n";
    BMP out;
    source.listed.clear();
    EXPECT_FALSE(acquireFromScanner(nullptr, source, out));
    source.listed = {{"broken", "", "", ""}};
    EXPECT_FALSE(acquireFromScanner(nullptr, source, out));
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning),
              (std::vector<std::string>{notFound, notFound}));

    // One device needs no choice; a frame that ends short refuses the picture.
    sink.clear();
    source.listed = {{"first:0", "", "", ""}};
    source.frames.front().bytes.pop_back();
    whenModalShows<ScanOptionsDialog>([](ScanOptionsDialog *options) { options->accept(); });
    EXPECT_FALSE(acquireFromScanner(nullptr, source, out));
    EXPECT_FALSE(out.hasBits());
    ASSERT_EQ(sink.texts(RecordingMessageSink::Kind::Warning).size(), 1u);
    EXPECT_NE(sink.texts(RecordingMessageSink::Kind::Warning)[0], notFound);
}

} // namespace
} // namespace morvane::test
