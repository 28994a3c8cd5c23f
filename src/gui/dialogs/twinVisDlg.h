#pragma once

#include "gui/uiframe/vListCtrl.h"

#include <QComboBox>
#include <QDialog>
#include <QStringList>

#include <array>
#include <cstdint>

namespace morvane {

// The in-place choice of a display state: a drop-down list over the state cell that tells when
// its list closes.
class VisStateCombo : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kControlId = 4661;
    VisStateCombo(QWidget *parent, const QStringList &choices);
    void hidePopup() override;

signals:
    void closedUp();
};

// The tool windows with their display state: a click on a state cell opens the choice there;
// the row's number is the chosen state and the cell shows its text.
class TwinVisList : public VListCtrl {
    Q_OBJECT
public:
    static constexpr int kControlId = 1177;
    static constexpr int kRows = 22;
    TwinVisList(QWidget *parent, QStringList choices);

    // Opens the choice on the state cell of row; false when the row cannot be shown.
    bool openEditor(int row);
    const QStringList &choices() const { return choices_; }

protected:
    void onClick(int item, int subItem) override;
    void onItemChanged(int item) override;

private:
    QStringList choices_;
};

// Chooses which tool windows the hide-some command leaves shown: one state per window,
// 0 "閉じる" (hidden) or 1 "表示" (stays shown). visStates is read before the dialog opens and
// written on OK only.
class TwinVisDlg : public QDialog {
    Q_OBJECT
public:
    TwinVisDlg(QWidget *parent, const std::array<QString, TwinVisList::kRows> &titles,
               const QStringList &choices);

    std::array<std::int32_t, TwinVisList::kRows> visStates{};
    TwinVisList *list() const { return list_; }
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillList();

    std::array<QString, TwinVisList::kRows> titles_;
    TwinVisList *list_;
    bool filled_ = false;
};

} // namespace morvane
