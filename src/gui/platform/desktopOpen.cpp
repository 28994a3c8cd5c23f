#include "gui/platform/desktopOpen.h"

#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QUrl>
#include <QWidget>

namespace morvane {

namespace {

bool openPath(std::string_view path) {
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
    const QPointer<QWidget> boxOwner(owner);
    const auto failed = [boxOwner, help] {
        threadSink().warning("ヘルプを開くことに失敗しました．．．\n    help=" + help + "\n",
                             boxOwner.data());
    };
    const QString absolute = QDir(QString::fromStdString(help)).absolutePath();
    if (!QFileInfo::exists(absolute)) {
        failed();
        return false;
    }
    // The desktop's opener tells only by its exit whether any viewer took the file; it may run
    // as long as the viewer does, so it is watched, not waited for.
    auto *opener = new QProcess(owner);
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         failed();
                         opener->deleteLater();
                     });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, failed](int code, QProcess::ExitStatus status) {
                         // 1 to 4: a bad call, no such file, no viewer, the viewer failed.
                         if (status == QProcess::NormalExit && code >= 1 && code <= 4)
                             failed();
                         opener->deleteLater();
                     });
    opener->start(QStringLiteral("xdg-open"), {QUrl::fromLocalFile(absolute).toString()});
    return true;
}

bool openSupportPage() {
    return QDesktopServices::openUrl(QUrl(QString::fromLatin1(kSupportPageUrl)));
}

} // namespace morvane
