/*
 * Checks that Qt's own dialogs come out in Japanese once the translations are installed, by
 * looking up a few source texts in their Qt contexts.
 */
#include "gui/platform/qtTranslations.h"

#include "gui/base/guiTestApp.h"

#include <gtest/gtest.h>

#include <QTranslator>

namespace morvane {
namespace {

// One character from U+3000 up is enough; an untranslated lookup returns its English source text
// and so fails.
bool isJapanese(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x3000)
            return true;
    return false;
}

TEST(QtTranslations, QtsOwnDialogsSpeakJapanese) {
    QApplication &app = guiTestApp();
    ASSERT_TRUE(installQtTranslations(app)) << "the Qt translation package is missing";
    // The buttons of the message boxes, the file dialog's and the print dialog's title.
    for (const auto &[context, text] :
         {std::pair{"QPlatformTheme", "&Yes"}, std::pair{"QPlatformTheme", "Cancel"},
          std::pair{"QFileDialog", "&Open"}, std::pair{"QPrintDialog", "Print"},
          std::pair{"QPageSetupWidget", "Page size:"}})
        EXPECT_TRUE(isJapanese(QCoreApplication::translate(context, text))) << context << text;
    // The application object outlives this test, so its translators are taken out again.
    for (QTranslator *t : app.findChildren<QTranslator *>())
        QCoreApplication::removeTranslator(t);
}

} // namespace
} // namespace morvane
