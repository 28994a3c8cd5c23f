#include "gui/app/mainFrame_p.h"
#include "gui/app/singleInstance_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/dialogFocusReturn.h"
#include "gui/base/fieldPasteFilter.h"
#include "gui/base/screenDisplayMode.h"
#include "gui/clipboard/textFieldSource.h"
#include "gui/dialogs/progDlg.h"
#include "gui/platform/guardedApplication.h"
#include "gui/platform/qtTranslations.h"
#include "platform/fileSizeLimit.h"

#include <string>
#include <vector>

int main(int argc, char **argv) {
    using namespace morvane;
    failWritesPastFileSizeLimit();
    // The application once it is made; paths handed over before its main window exists fail.
    CZarelApp *running = nullptr;
    GuardedApplication qapp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vestrel"));
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    installQtTranslations(qapp);
    installFieldPasteFilter(qapp);
    installDialogFocusReturn(qapp);
    installTextFieldSource();
    setDisplayModeQuery(queryScreenDisplayMode);
    // A second start hands its file to the running instance and ends before it reads or writes
    // any setting (with Ctrl held it runs on).
    if (!claimSingleInstance(
            std::vector<std::string>(argv, argv + argc),
            [&running](const std::string &path) {
                return running && running->mainFrame() && running->OpenDocumentFile(path);
            },
            [&running]() -> QWidget * { return running ? running->mainFrame() : nullptr; }))
        return 0;
    // Long reads and writes show the progress window.
    static DesktopProgressDialogs progress;
    setProgressDialogs(&progress);
    CZarelApp app(std::vector<std::string>(argv, argv + argc));
    running = &app;
    if (!app.InitInstance())
        return app.ExitInstance();
    return app.Run();
}
