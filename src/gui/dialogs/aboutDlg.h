#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

namespace morvane {

struct MemoryStatus;

// What the About box reports of the tablet: whether one is loaded and its context open, the
// largest pressure it reports, and the profile's tablet type and factor.
struct AboutTabletInfo {
    bool loaded = false;
    bool contextOpen = false;
    std::int32_t pressureMax = 0;
    std::int32_t tabletType = 0;
    std::int32_t tabletFactor = 0;
};

// The About box "バージョン情報": the logo, the version line, and the tablet and memory lines
// that help when a user reports a problem, on a white ground.
class AboutDlg : public QDialog {
    Q_OBJECT
public:
    // versionLine: the main window's title, empty without a main window.
    AboutDlg(QWidget *parent, const QString &versionLine, const AboutTabletInfo &tablet);

    QString version, tabletLine, memoryLine, pageLine;

    // The tablet line: "Tablet: enable." with the context and pressure, or "Tablet: disable.".
    static QString tabletText(const AboutTabletInfo &info);
    // The physical-memory line and the page-file and virtual line; a failed query gives the
    // failure text and an empty second line.
    static void memoryTexts(const MemoryStatus *status, QString &memory, QString &page);
};

} // namespace morvane
