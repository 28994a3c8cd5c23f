// The questions of the file page that the user may decline: each asks with OK and Cancel under
// the question icon, and Cancel (or Escape, which answers Cancel) leaves everything as it was.
#include "gui/base/guiTestApp.h"
#include "gui/dialogs/options/optPageFile_p.h"
#include "gui/dialogs/options/optPathCheck_p.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "platform/accessCheck.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace morvane {
namespace {

// Rights that can be read and allow reading only.
class ReadOnlyRights : public AccessCheck {
public:
    // Both overrides ignore the path they are given, so the outcome does not depend on the real
    // permissions of the file, nor on the user who runs the test.
    int isVirtualized() override { return 0; }
    int effectiveRights(std::string_view, int, std::uint32_t &mask) override {
        mask = 0x120089;
        return 1;
    }
    bool load() override { return true; }
};

// std::filesystem::is_empty throws for a path that does not exist, so the folder has to be created
// before this is called.
bool isEmptyFolder(const std::string &folder) {
    return std::filesystem::is_empty(folder);
}

// Each row holds the question expected, the call that raises it and a check made after Cancel. The
// loop at the end runs all rows through the same steps, so a new question needs only a new row.
TEST(OptionQuestions, EveryQuestionOffersCancelAndCancelDoesNothing) {
    guiTestApp();
    TempDir dir;
    // The desktop's file types go to this test's own data folder.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // Set before any row runs, because the first two rows look for their type files below this
    // folder.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.file("data")));
    AppProfile profile;
    ExtProfile ext{profile};
    OptPageFile page(profile, ext);
    const std::string target = dir.file("new profile");
    std::filesystem::create_directory(target);
    ASSERT_TRUE(writeFileBytes(dir.file("read only.txt"), "x"));
    ReadOnlyRights rights;
    QLineEdit field;

    const struct {
        const char *question;
        std::function<void()> ask;
        std::function<bool()> nothingDone;
    } cases[] = {
        {"モルバン専用画像形式(*.mvp) を関連付けしてよろしいですか？",
         [&] { page.registerType(false); },
         [&] {
             return !std::filesystem::exists(
                 dir.file("data/mime/packages/morvane-tolvek.pict.xml"));
         }},
        {"モルバンスクリプト形式(*.mvs) を関連付けしてよろしいですか？",
         [&] { page.registerType(true); },
         [&] {
             return !std::filesystem::exists(
                 dir.file("data/mime/packages/morvane-tolvek.script.xml"));
         }},
        {"起動環境データファイルを新しいフォルダにコピーしてよろしいですか？",
         [&] {
             // The destination goes in through the page's own line edit, found by its object name,
             // before the copy is asked for.
             page.findChild<QLineEdit *>(QStringLiteral("1058"))
                 ->setText(QString::fromStdString(target));
             page.copyStartupFiles();
         },
         [&] { return isEmptyFolder(target); }},
        {"ファイルに書き込み権がありませんが、よろしいですか？",
         [&] {
             // Here the refusal is the return value: Cancel must make the check answer false. That
             // is tested inside the call, which leaves the last function of the row nothing to
             // look at.
             EXPECT_FALSE(
                 checkPathAccess(&page, &field, dir.file("read only.txt"), false, &rights));
         },
         [] { return true; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.question);
        // A new sink for each row, so the count of entries below covers this question alone.
        RecordingMessageSink::Installed sink;
        // Queued before the call, since the question is answered while ask() is still running.
        sink.queueAnswer(BoxResult::Cancel);
        c.ask();
        // An assertion rather than an expectation: front() on an empty list is undefined, so the
        // test must stop here if nothing was asked.
        ASSERT_EQ(sink.entries().size(), 1u);
        const RecordingMessageSink::Entry &asked = sink.entries().front();
        // A search, not a comparison, so the message may carry more text around the question.
        EXPECT_NE(asked.text.find(c.question), std::string::npos) << asked.text;
        EXPECT_EQ(boxButtons(asked.style), BoxStyle::OkCancel);
        EXPECT_EQ(boxIcon(asked.style), BoxStyle::IconQuestion);
        EXPECT_TRUE(c.nothingDone());
    }
    // A null array means the variable was not set at all, an empty one that it was set to nothing.
    // Testing for null puts either state back.
    if (dataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);
}

} // namespace
} // namespace morvane
