#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <string_view>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace morvane {

class AppProfile;
class ExtProfile;
class NumEdit;

// One page of the options sheet. A page edits the values of its controls and writes them into
// the settings objects only when the sheet applies it; a page the user never opened stores
// nothing. Every control change compares the page with the settings and, when they differ,
// asks the sheet to enable its Apply button (changing a value back leaves it enabled).
class OptionPage : public QWidget {
    Q_OBJECT
public:
    OptionPage(AppProfile &profile, ExtProfile &ext, QWidget *parent = nullptr);

    // The tab caption.
    virtual QString caption() const = 0;
    // Loads the settings into the controls the first time the page is shown.
    void activate();
    bool visited() const { return visited_; }
    // The sheet's Apply and OK: the page's checks, then onOK. False refuses the apply; the
    // page has asked to be brought to the front.
    virtual bool onApply();
    // Stores the page when it differs from the settings and marks it applied.
    void onOK();
    // Whether the page stored its values at least once while the sheet was open.
    bool applied() const { return applied_; }
    // True when a control holds a value other than its setting.
    virtual bool differsFromSettings() const = 0;

signals:
    // A control now differs from the settings.
    void modified();
    // A check failed: the sheet shows this page.
    void activateRequested();

protected:
    // Copies the settings into the controls.
    virtual void loadSettings() = 0;
    // Writes the controls into the settings, with the clamps of each value.
    virtual void storeSettings() = 0;
    // Called after loadSettings on the first showing (enable states and the like).
    virtual void afterLoad() {}
    // A control changed: tells the sheet when the page now differs.
    void noteChange();

    // Controls of the page's grid, named by their control ids.
    QCheckBox *addCheck(int id, const char *text, int row, int column = 0, int span = 2);
    QComboBox *addCombo(int id, const char *label, std::initializer_list<const char *> items,
                        int row, int column = 0);
    NumEdit *addNumber(int id, const char *label, int row, int column = 0);
    QLineEdit *addPath(int id, const char *label, int buttonId, const char *buttonText, int row,
                       QPushButton **button = nullptr);
    QPushButton *addButton(int id, const char *text, int row, int column, int span = 1);
    // A titled group box across the page's columns at row of the page: the controls added
    // until closeGroup go into it, their rows counted from 0 inside it.
    void openGroup(const char *title, int row);
    void closeGroup();
    // Sets a numeric field's range, value (limited to it), wheel step and format.
    static void setupNumber(NumEdit &edit, std::int32_t value, std::int32_t min, std::int32_t max,
                            std::int32_t step, const char *format);

    AppProfile &profile_;
    ExtProfile &ext_;
    // Where the controls go: the page's grid, or that of the open group.
    QGridLayout *grid_;

private:
    QGridLayout *pageGrid_;
    bool visited_ = false;
    bool loading_ = false;
    bool applied_ = false;
};

// Paths are compared as the user types them, without regard to the letter case.
bool samePathText(std::string_view a, std::string_view b);
// The UTF-8 text of a line edit.
std::string editText(const QLineEdit &edit);
int checkValue(const QCheckBox &box);

} // namespace morvane
