// The file dialogs tell their entries' icons and types by name and kind, never by reading
// them: a special file can block a read for good.
#include "gui/base/fileNameIconProvider.h"
#include "guiTestApp.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

#include <sys/stat.h>

namespace morvane {
namespace {

// The start of a PNG file: enough for content sniffing to call it a PNG image.
constexpr std::string_view kPngStart{"\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16};

TEST(FileNameIconProvider, TellsTypesByTheNameAlone) {
    guiTestApp();
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir.file("picture"), kPngStart));
    ASSERT_TRUE(writeFileBytes(dir.file("empty.png"), ""));
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    const QString png = QMimeDatabase().mimeTypeForName(QStringLiteral("image/png")).comment();
    const FileNameIconProvider provider;
    // Qt's own provider looks into a file whose name says nothing.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QString::fromStdString(dir.file("picture")))),
              png);
    EXPECT_NE(provider.type(QFileInfo(QString::fromStdString(dir.file("picture")))), png);
    EXPECT_EQ(provider.type(QFileInfo(QString::fromStdString(dir.file("empty.png")))), png);
    const QFileInfo pipe(QString::fromStdString(dir.file("pipe")));
    EXPECT_FALSE(provider.type(pipe).isEmpty());
    EXPECT_FALSE(provider.icon(pipe).isNull());
    EXPECT_FALSE(provider.icon(QFileInfo(QString::fromStdString(dir.path()))).isNull());
}

} // namespace
} // namespace morvane
