// The scan command's dialogs driven as a user would: the device choice, the settings and the
// progress of a scan, and the answers when there is no device.

#include "gui/scan/scanAcquire.h"

#include "core/base/bmp.h"
#include "gui/base/guiTestApp.h"
#include "gui/scan/scanOptionsDialog_p.h"
#include "gui/scan/scriptedScanner.h"
#include "support/recordingMessageSink.h"

#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QInputDialog>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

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

// A library that takes seconds to search for devices, to open one or to start a scan: each call
// runs beside the event loop, which keeps turning (a timer of the GUI thread is what lets each
// call end here), under the wait cursor while nothing else shows; no device still gives error
// 12 and a scan still makes its picture.
TEST_F(ScanAcquireTest, SlowLibraryCallsLeaveTheEventLoopTurning) {
    std::atomic<int> turns{0};
    int underWaitCursor = 0;
    QTimer turning;
    QObject::connect(&turning, &QTimer::timeout, [&] {
        ++turns;
        const QCursor *cursor = QGuiApplication::overrideCursor();
        underWaitCursor += cursor != nullptr && cursor->shape() == Qt::WaitCursor ? 1 : 0;
    });
    turning.start(5);
    int slowCalls = 0, endedByTheLoop = 0;
    source.slowly = [&] {
        ++slowCalls;
        const int at = turns;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (turns == at && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        endedByTheLoop += turns != at ? 1 : 0;
    };
    BMP out;
    source.listed.clear();
    EXPECT_FALSE(acquireFromScanner(nullptr, source, out));
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning),
              std::vector<std::string>{"スキャナが見つかりません！ (12)\n"});
    EXPECT_GT(underWaitCursor, 0);

    source.listed = {{"first:0", "", "", ""}};
    whenModalShows<ScanOptionsDialog>([](ScanOptionsDialog *options) { options->accept(); });
    ASSERT_TRUE(acquireFromScanner(nullptr, source, out));
    EXPECT_EQ(source.opened, "first:0");
    EXPECT_EQ(out.bitCount(), 8);
    EXPECT_EQ(slowCalls, 4);
    EXPECT_EQ(endedByTheLoop, slowCalls) << "the event loop stood still while the library worked";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace morvane::test
