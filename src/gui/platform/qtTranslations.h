#pragma once

class QCoreApplication;

namespace morvane {

// Loads Qt's own Japanese texts (the buttons and labels of the file, print, page setup and
// message dialogs) from the distribution's Qt translations, so that Qt's dialogs speak the
// program's language whatever the desktop's locale. False when they are not installed; the
// dialogs then stay in Qt's English.
bool installQtTranslations(QCoreApplication &app);

} // namespace morvane
