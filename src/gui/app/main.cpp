#include "gui/app/zarelApp.h"
#include "gui/base/screenDisplayMode.h"
#include "platform/qt/guardedApplication.h"

#include <string>
#include <vector>

int main(int argc, char **argv) {
    using namespace morvane;
    GuardedApplication qapp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vestrel"));
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    setDisplayModeQuery(queryScreenDisplayMode);
    CZarelApp app(std::vector<std::string>(argv, argv + argc));
    if (!app.InitInstance())
        return app.ExitInstance();
    return app.Run();
}
