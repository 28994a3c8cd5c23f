/*
 * Opens local files and a web page through Qt's desktop services. Both file functions go through
 * openPath and, when it fails, send a warning naming the path to the calling thread's message sink
 * before returning false.
 */
#include "platform/qt/desktopOpen.h"

#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace morvane {

namespace {

bool openPath(std::string_view path) {
    // The size is passed along because a string_view need not end in a null byte.
    const QString absolute =
        QDir(QString::fromUtf8(path.data(), static_cast<int>(path.size()))).absolutePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
}

} // namespace

bool openOnDesktop(QWidget *owner, std::string_view path) {
    if (openPath(path))
        return true;
    threadSink().warning(
        "開くためのアプリケーションが見つかりません！\n    path=" + std::string(path) + "\n",
        owner);
    return false;
}

bool openHelpFile(QWidget *owner, const std::string &programFolder) {
    const std::string help = joinPath(joinPath(programFolder, "help"), "index.html");
    if (openPath(help))
        return true;
    threadSink().warning("ヘルプを開くことに失敗しました．．．\n    help=" + help + "\n", owner);
    return false;
}

bool openSupportPage() {
    return QDesktopServices::openUrl(QUrl(QString::fromLatin1(kSupportPageUrl)));
}

} // namespace morvane
