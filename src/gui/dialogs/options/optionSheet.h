#pragma once

#include <QDialog>

#include <array>

class QPushButton;
class QTabWidget;

namespace morvane {

class AppProfile;
class ExtProfile;
class OptionPage;
class WintabTablet;

// The options dialog "環境設定": six pages (general, files, tools, pens, materials and colours,
// tablet) over the settings objects, with OK, Cancel and Apply. Apply and OK apply every page
// the user opened; a page whose checks fail is brought to the front and the sheet stays open.
// What Apply stored stays stored when the user then cancels. The sheet opens on the page that
// was in front when it last closed in this run of the program.
class OptionSheet : public QDialog {
    Q_OBJECT
public:
    enum Page { kStd, kFile, kTool, kPen, kCol, kTablet, kPageCount };

    // tablet: the main frame's tablet for the tablet page, or null without one.
    OptionSheet(AppProfile &profile, ExtProfile &ext, const WintabTablet *tablet,
                QWidget *parent = nullptr);

    OptionPage &page(int index) const { return *pages_[static_cast<std::size_t>(index)]; }
    QTabWidget &tabs() const { return *tabs_; }
    QPushButton &applyButton() const { return *apply_; }
    // Applies the opened pages; false when one refused (it is then in front).
    bool applyPages();

    // The page in front when the sheet last closed, 0 at program start.
    static int lastPage;

    void accept() override;
    void done(int result) override;

private:
    QTabWidget *tabs_;
    QPushButton *apply_;
    std::array<OptionPage *, kPageCount> pages_{};
};

} // namespace morvane
