// What the clipboard holds, kept from its last change: this program's own data read once at the
// change, another program's asked for off the GUI thread (a stand-in owner plays it), and a
// paste that meets an owner who does not answer.

#include "gui/clipboard/clipboardWatch_p.h"

#include "core/cmd/docCmdMngr.h"
#include "core/cmd/paperCommandFixture.h"
#include "core/fileio/blockPastedLayerReader.h"
#include "core/fileio/blockPastedPaperReader.h"
#include "core/fileio/jpeg6bFileLoader.h"
#include "gui/base/guiTestApp.h"
#include "gui/clipboard/clipboardCommands.h"
#include "gui/clipboard/cmdMngrPasteSender.h"
#include "gui/fileio/clipFormats.h"
#include "support/liveContext.h"
#include "support/manyScanJpeg.h"
#include "support/recordingMessageSink.h"

#include <QBuffer>
#include <QCursor>
#include <QEventLoop>
#include <QImage>
#include <QMimeData>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace morvane::test {
namespace {

using namespace std::chrono_literals;

// Data of this program that counts how often it is asked what it holds.
class CountingMimeData final : public QMimeData {
public:
    explicit CountingMimeData(int &asks) : asks_(asks) {}
    QStringList formats() const override {
        ++asks_;
        return QMimeData::formats();
    }
    bool hasFormat(const QString &type) const override {
        ++asks_;
        return QMimeData::hasFormat(type);
    }

private:
    int &asks_;
};

// Another program holding the clipboard, as the tests play it. A question for its formats waits
// for the answer the test gives (or until the watch abandons it, when heedsAbandon); data it
// has is given at once, any other is never answered.
struct StandInOwner final : SelectionReader {
    struct Script {
        std::mutex mutex;
        std::condition_variable changed;
        bool heedsAbandon = true;
        int asked = 0;
        std::optional<QStringList> answer;
        QHash<QString, QByteArray> data;
        QStringList fetched;

        void give(const QStringList &formats) {
            {
                const std::lock_guard lock(mutex);
                answer = formats;
            }
            changed.notify_all();
        }
        int askedSoFar() {
            const std::lock_guard lock(mutex);
            return asked;
        }
    };

    explicit StandInOwner(std::shared_ptr<Script> script) : script_(std::move(script)) {}

    SelectionOffer formats(const SelectionWait &wait) override {
        std::unique_lock lock(script_->mutex);
        ++script_->asked;
        script_->changed.notify_all();
        for (;;) {
            if (script_->heedsAbandon && wait.abandoned())
                return {};
            if (script_->answer)
                break;
            script_->changed.wait_for(lock, 5ms);
        }
        const QStringList formats = *script_->answer;
        script_->answer.reset();
        return {true, formats};
    }
    SelectionReply data(const QString &format, const SelectionWait &wait) override {
        std::unique_lock lock(script_->mutex);
        script_->fetched.append(format);
        if (script_->data.contains(format))
            return {SelectionReply::Kind::Given, script_->data.value(format)};
        script_->changed.wait_for(lock, wait.limit, [&] { return wait.abandoned(); });
        return {SelectionReply::Kind::Silent, {}};
    }

    std::shared_ptr<Script> script_;
};

// Runs the event loop until done() holds, looking again at every change the watch reports and
// every few milliseconds (the stand-in owner answers on the watch's thread); false when it still
// does not after a minute, which only a fault takes.
bool runUntil(ClipboardWatch &watch, const std::function<bool()> &done) {
    QEventLoop loop;
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(&watch, &ClipboardWatch::formatsChanged, &loop, check);
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, &loop, check);
    again.start(5ms);
    QTimer::singleShot(60s, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

// Counts the turns of the event loop under the wait cursor while it lives: a wait for an owner
// that held the GUI thread would let none happen.
class TurnsWhileWaiting {
public:
    TurnsWhileWaiting() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const QCursor *cursor = QGuiApplication::overrideCursor();
            if (cursor != nullptr && cursor->shape() == Qt::WaitCursor)
                ++count_;
        });
        timer_.start(1ms);
    }
    int count() const { return count_; }

private:
    QTimer timer_;
    int count_ = 0;
};

// The image as a file of the format (a PNG, or a JPEG of the best quality).
QByteArray fileOf(const QImage &image, const char *format = "PNG") {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 100);
    return bytes;
}

class ClipboardWatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { guiTestApp(); }
    void SetUp() override {
        QGuiApplication::clipboard()->clear();
        formats.registerAll();
        stampLiveContext(live);
        setPastedLayerReader(&layerReader);
        setPastedPaperReader(&paperReader);
        ASSERT_TRUE(target.paper().setup({40, 30}, 72));
    }
    void TearDown() override {
        ClipboardWatch::install(before);
        watch.reset();
        setPastedLayerReader(nullptr);
        setPastedPaperReader(nullptr);
        QGuiApplication::clipboard()->clear();
    }
    // The watch that clipboardHasImage and the pastes use: another program's clipboard
    // played by the stand-in owner, a paste waiting for it up to limit. The watch asks about
    // the clipboard as it finds it first: that question is pending when this returns.
    void watchStandIn(std::chrono::milliseconds limit = 60s) {
        const int asked = owner->askedSoFar();
        watch = std::make_unique<ClipboardWatch>(std::make_unique<StandInOwner>(owner), limit);
        before = ClipboardWatch::install(watch.get());
        ASSERT_TRUE(runUntil(*watch, [&] { return owner->askedSoFar() == asked + 1; }));
    }
    // No warning while the paste runs, one once the event loop turns: an owner that did not
    // answer.
    void expectOneWarningAfterThePaste() {
        EXPECT_TRUE(sink.texts(RecordingMessageSink::Kind::Warning).empty());
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning),
                  std::vector<std::string>{"ｸﾘｯﾌﾟﾎﾞｰﾄﾞが応答しないためﾍﾟｰｽﾄできませんでした！"});
    }
    // Another program takes the clipboard (here: anything put on it that the watch learns of).
    static void anotherProgramCopies() { QGuiApplication::clipboard()->setText("x"); }

    std::shared_ptr<StandInOwner::Script> owner = std::make_shared<StandInOwner::Script>();
    std::unique_ptr<ClipboardWatch> watch;
    ClipboardWatch *before = nullptr;
    ClipFormats formats;
    CmdContext live;
    BlockPastedLayerReader layerReader;
    BlockPastedPaperReader paperReader;
    DocCmdMngr target;
    CmdMngrPasteSender sender{target, live};
    RecordingMessageSink sink;
    ThreadSinkScope sinkScope{sink};
};

// The menus ask what the clipboard holds on every idle pass: this program's own data is read
// once, when it changes, whatever kind it is.
TEST_F(ClipboardWatchTest, OwnClipboardIsReadOnceWhenItChanges) {
    watch = std::make_unique<ClipboardWatch>(nullptr, 60s);
    before = ClipboardWatch::install(watch.get());
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    const struct {
        const char *name;
        std::function<void(QMimeData &)> fill;
        bool picture;
    } cases[] = {
        {"the desktop's image", [&](QMimeData &d) { d.setImageData(image); }, true},
        {"a PNG file", [&](QMimeData &d) { d.setData("image/png", fileOf(image)); }, true},
        {"a BMP file", [](QMimeData &d) { d.setData("image/bmp", "BM"); }, true},
        {"our packed picture", [](QMimeData &d) { d.setData(kPackedDibType, "x"); }, true},
        {"text", [](QMimeData &d) { d.setText("text"); }, false},
        {"nothing", [](QMimeData &) {}, false},
    };
    int asks = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        asks = 0;
        auto *data = new CountingMimeData(asks);
        c.fill(*data);
        QGuiApplication::clipboard()->setMimeData(data);
        const int atChange = asks;
        EXPECT_GT(atChange, 0);
        for (int pass = 0; pass < 5; ++pass)
            EXPECT_EQ(clipboardHasImage(), c.picture);
        EXPECT_EQ(asks, atChange) << "the idle passes asked the clipboard again";
    }
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(clipboardHasImage());
}

// Another program is asked once per change, off the GUI thread: until it answers the paste is
// disabled and nothing waits; its answer then enables it.
TEST_F(ClipboardWatchTest, AnotherProgramIsAskedOnceOffTheGuiThread) {
    watchStandIn();
    const struct {
        QStringList offered;
        bool picture;
    } cases[] = {
        {{"TARGETS", "image/png"}, true},
        {{"TARGETS", "image/gif"}, true},
        {{"TARGETS", "UTF8_STRING", "text/plain"}, false},
        {{}, false},
    };
    int learnt = 0;
    QObject::connect(watch.get(), &ClipboardWatch::formatsChanged, watch.get(), [&] { ++learnt; });
    int asked = owner->askedSoFar();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offered.join(' ').toStdString());
        anotherProgramCopies();
        EXPECT_FALSE(clipboardHasImage()) << "known before the owner answered";
        const int atChange = learnt;
        owner->give(c.offered);
        ASSERT_TRUE(runUntil(*watch, [&] { return learnt > atChange; }));
        for (int pass = 0; pass < 5; ++pass)
            EXPECT_EQ(clipboardHasImage(), c.picture);
        EXPECT_EQ(owner->askedSoFar(), ++asked);
    }
}

// An answer to an earlier change comes after the clipboard changed again: it is dropped, the
// later answer holds.
TEST_F(ClipboardWatchTest, AnswerToAnEarlierChangeIsDropped) {
    owner->heedsAbandon = false;
    watchStandIn();
    std::vector<QStringList> kept;
    QObject::connect(watch.get(), &ClipboardWatch::formatsChanged, watch.get(),
                     [&] { kept.push_back(watch->formats()); });
    anotherProgramCopies();
    // The answer to the first question, about the clipboard as the watch found it.
    owner->give({"image/png"});
    ASSERT_TRUE(runUntil(*watch, [&] { return owner->askedSoFar() == 2; }));
    owner->give({"UTF8_STRING"});
    ASSERT_TRUE(runUntil(*watch, [&] { return !watch->formats().isEmpty(); }));
    EXPECT_EQ(watch->formats(), QStringList{"UTF8_STRING"});
    for (const QStringList &formats : kept)
        EXPECT_FALSE(formats.contains("image/png"));
    EXPECT_FALSE(clipboardHasImage());
}

// A paste of another program's picture reads only the formats it needs: here the PNG file, once
// for the desktop's image.
TEST_F(ClipboardWatchTest, PasteReadsAnotherProgramsPicture) {
    watchStandIn();
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(qRgb(200, 100, 50));
    owner->data.insert("image/png", fileOf(image));
    anotherProgramCopies();
    owner->give({"TARGETS", "image/png", "image/jpeg"});
    ASSERT_TRUE(runUntil(*watch, [] { return clipboardHasImage(); }));

    ASSERT_TRUE(pasteClipboard(sender, true, formats, {}));
    ASSERT_EQ(target.paper().layers().count(), 2);
    std::uint32_t pixel = 0;
    ASSERT_TRUE(target.paper().layers().at(1)->getPixel({2, 2}, pixel));
    EXPECT_EQ(pixel & 0xFFFFFF, 0xC86432u);
    EXPECT_EQ(owner->fetched, QStringList{"image/png"});
    EXPECT_TRUE(sink.texts(RecordingMessageSink::Kind::Warning).empty());
}

// Another program's JPEG is read by this program's own reader, under whichever picture format it
// comes: one holding more scans than any encoder writes is refused with the reader's message
// and the paste makes nothing, an ordinary one pastes.
TEST_F(ClipboardWatchTest, AnotherProgramsJpegIsReadByOurOwnReader) {
    watchStandIn();
    QImage ordinary(6, 4, QImage::Format_RGB32);
    ordinary.fill(qRgb(200, 100, 50));
    const QByteArray manyScans =
        QByteArray::fromStdString(manyScanJpeg(64, 48, 2 * Jpeg6bFileLoader::kMaxScans));
    const std::string refusal = "Progressive JPEG file has more than " +
                                std::to_string(Jpeg6bFileLoader::kMaxScans) + " scans\n";
    const struct {
        const char *name;
        QString offered;
        QByteArray bytes;
        bool pastes;
    } cases[] = {
        {"many scans as a JPEG", "image/jpeg", manyScans, false},
        {"many scans as a PNG", "image/png", manyScans, false},
        {"many scans as a GIF", "image/gif", manyScans, false},
        {"an ordinary JPEG", "image/jpeg", fileOf(ordinary, "JPG"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        owner->data.clear();
        owner->data.insert(c.offered, c.bytes);
        anotherProgramCopies();
        owner->give({"TARGETS", c.offered});
        ASSERT_TRUE(runUntil(*watch, [] { return clipboardHasImage(); }));
        const std::int32_t layers = target.paper().layers().count();
        const PaperSnapshot paper = PaperSnapshot::of(target.paper());
        EXPECT_EQ(pasteClipboard(sender, true, formats, {}), c.pastes);
        if (!c.pastes) {
            EXPECT_EQ(PaperSnapshot::of(target.paper()), paper);
            const std::vector<std::string> warnings =
                sink.texts(RecordingMessageSink::Kind::Warning);
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].rfind(refusal, 0), 0u) << warnings[0];
            continue;
        }
        ASSERT_EQ(target.paper().layers().count(), layers + 1);
        std::uint32_t pixel = 0;
        ASSERT_TRUE(target.paper().layers().at(layers)->getPixel({2, 2}, pixel));
        for (const int shift : {16, 8, 0})
            EXPECT_NEAR(int(pixel >> shift & 0xFF), int(ordinary.pixel(2, 2) >> shift & 0xFF), 4);
        EXPECT_TRUE(sink.texts(RecordingMessageSink::Kind::Warning).empty());
    }
}

// An owner that does not answer, first to the question for its formats, then to the one for its
// picture: the paste gives up after the limit with nothing made, and the user is told once,
// after the command, though a new picture tries two ways.
TEST_F(ClipboardWatchTest, SilentOwnerFailsThePasteWithOneWarning) {
    for (const bool namesItsFormats : {false, true}) {
        SCOPED_TRACE(namesItsFormats ? "silent on the picture" : "silent on its formats");
        sink.clear();
        owner->fetched.clear();
        watchStandIn(50ms);
        anotherProgramCopies();
        if (namesItsFormats) {
            owner->give({"TARGETS", "image/png"});
            ASSERT_TRUE(runUntil(*watch, [] { return clipboardHasImage(); }));
        }
        const PaperSnapshot paper = PaperSnapshot::of(target.paper());
        const TurnsWhileWaiting turns;
        EXPECT_FALSE(pasteClipboard(sender, true, formats, {}));
        EXPECT_FALSE(pasteClipboard(sender, false, formats, {}));
        EXPECT_EQ(newPaperFromClipDib(sender, formats, {}), 0);
        EXPECT_GT(turns.count(), 0) << "the event loop stood still while the owner was awaited";
        EXPECT_EQ(PaperSnapshot::of(target.paper()), paper);
        EXPECT_LE(owner->fetched.size(), 1) << "a silent owner was asked again";
        expectOneWarningAfterThePaste();
        ClipboardWatch::install(before);
        watch.reset();
    }
}

// A paste into a text field reads another program's text only where the kept formats name
// text, and then the best text format alone; this program's own text is read where it lies.
TEST_F(ClipboardWatchTest, FieldTextIsReadOnlyWhereTheKeptFormatsNameText) {
    watchStandIn();
    owner->data.insert("UTF8_STRING", QStringLiteral("żółw 42").toUtf8());
    owner->data.insert("STRING", "x");
    const struct {
        QStringList offered;
        QString text;
        QStringList fetched;
    } cases[] = {
        {{"TARGETS", "image/png"}, {}, {}},
        {{"TARGETS", "STRING", "UTF8_STRING"}, QStringLiteral("żółw 42"), {"UTF8_STRING"}},
        {{"TARGETS", "STRING"}, QStringLiteral("x"), {"STRING"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offered.join(' ').toStdString());
        owner->fetched.clear();
        anotherProgramCopies();
        EXPECT_FALSE(watch->hasText()) << "known before the owner answered";
        owner->give(c.offered);
        ASSERT_TRUE(runUntil(*watch, [&] { return !watch->formats().isEmpty(); }));
        EXPECT_EQ(watch->hasText(), !c.text.isEmpty());
        EXPECT_EQ(watch->text(QClipboard::Clipboard), c.text);
        EXPECT_EQ(owner->fetched, c.fetched);
    }
    ClipboardWatch::install(before);
    watch = std::make_unique<ClipboardWatch>(nullptr, 60s);
    before = ClipboardWatch::install(watch.get());
    QGuiApplication::clipboard()->setText(QStringLiteral("own"));
    EXPECT_TRUE(watch->hasText());
    EXPECT_EQ(watch->text(QClipboard::Clipboard), QStringLiteral("own"));
    EXPECT_TRUE(sink.texts(RecordingMessageSink::Kind::Warning).empty());
}

// An owner that names text but never sends it, on the clipboard or on the X selection a middle
// click pastes: the field's paste waits once, gets nothing and the user is told once, after it.
TEST_F(ClipboardWatchTest, SilentOwnerFailsTheFieldPasteWithOneWarning) {
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        SCOPED_TRACE(mode == QClipboard::Clipboard ? "the clipboard" : "the X selection");
        sink.clear();
        owner->fetched.clear();
        watchStandIn(50ms);
        auto selection = std::make_shared<StandInOwner::Script>();
        watch->readSelectionWith(std::make_unique<StandInOwner>(selection));
        anotherProgramCopies();
        owner->give({"TARGETS", "UTF8_STRING"});
        ASSERT_TRUE(runUntil(*watch, [&] { return watch->hasText(); }));
        const TurnsWhileWaiting turns;
        EXPECT_TRUE(watch->text(mode).isEmpty());
        EXPECT_GT(turns.count(), 0) << "the event loop stood still while the owner was awaited";
        EXPECT_EQ(owner->fetched.size() + selection->fetched.size(), 1)
            << "a silent owner was asked again";
        expectOneWarningAfterThePaste();
        ClipboardWatch::install(before);
        watch.reset();
    }
}

// The X selection of another program is read through the selection's reader, its text given.
TEST_F(ClipboardWatchTest, MiddleClickReadsAnotherProgramsSelection) {
    watchStandIn();
    auto selection = std::make_shared<StandInOwner::Script>();
    selection->data.insert("text/plain;charset=utf-8", QStringLiteral("選択 7").toUtf8());
    watch->readSelectionWith(std::make_unique<StandInOwner>(selection));
    EXPECT_EQ(watch->text(QClipboard::Selection), QStringLiteral("選択 7"));
    EXPECT_EQ(selection->fetched, QStringList{"text/plain;charset=utf-8"});
    EXPECT_TRUE(owner->fetched.isEmpty());
}

} // namespace
} // namespace morvane::test
