#pragma once

#include "gui/doc/selectionDialogs.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QRadioButton;

namespace morvane {

class PaperIF;

// The selection load and save dialog: a source and a target among the paper's masks (0 the
// selection; in target lists the mask count stands for a new mask) and how to combine them.
// It only collects the choice; the caller sends the command.
class SelectionIODlg : public QDialog {
    Q_OBJECT

public:
    enum Mode : std::int32_t { kSave = 0, kLoad = 1, kFixed = 2 };

    SelectionIODlg(QWidget *parent, PaperIF *paper);

    // "新しいマスク" for the mask count, else the mask's name or "(マスク %d)"; false when the
    // mask cannot be queried.
    bool itemName(std::int32_t index, QString &out) const;
    // Fixed source and target with the labels "読み込み元" and "読み込み先": true for OK.
    bool runFixed(const QString &title, const QString &source, const QString &target);
    // Modes 0 and 1, set up through the members: true for OK.
    bool run();
    // The command's operation for a method: 2 replace or copy, 3 add, 4 subtract, 5 intersect;
    // 2 for a method outside 0..3.
    static std::uint8_t operationOf(std::int32_t method);

    std::int32_t mode = kSave;
    std::int32_t method = 0;
    QString title;
    QString sourceText;
    QString targetText;
    QString sourceLabelText = QString::fromUtf8("保存元(&S)");
    QString targetLabelText = QString::fromUtf8("保存先(&D)");
    std::int32_t sourceIndex = -1;
    std::int32_t targetIndex = -1;
    std::int32_t chosenSource = -1;
    std::int32_t chosenTarget = -1;

    QComboBox *sourceCombo = nullptr;        // 1014
    QComboBox *targetCombo = nullptr;        // 1009
    QLabel *sourceShown = nullptr;           // 1015
    QLabel *targetShown = nullptr;           // 1016
    QLabel *sourceLabel = nullptr;           // 1017
    QLabel *targetLabel = nullptr;           // 1018
    std::array<QRadioButton *, 4> methods{}; // 1010..1013

    // Where the dialog opens for the rest of the run ((-100, -1): not placed yet).
    static QPoint &sharedPosition();

public slots:
    void accept() override;

protected:
    void done(int result) override;
    void showEvent(QShowEvent *event) override;

private:
    void arrange();
    // Gives the source and target labels the controls their keys (Alt+S, Alt+D) reach.
    void setLabelKeys();
    // A list of the masks but the excluded one (and the new mask for targets).
    void fillList(QComboBox *list, std::int32_t excluded, bool withNewMask);
    std::int32_t maskOfEntry(std::int32_t entry, std::int32_t excluded) const;
    void targetChanged();
    void sourceChanged();
    void showMethod();
    void readMethod();
    bool hasContent(std::int32_t mask) const;

    PaperIF *paper_;
    std::int32_t maskCount_ = 0;
};

// The Selection menu's grow and shrink amounts, and its load and save through the dialog over
// the active document's paper.
class DesktopSelectionDialogs : public SelectionDialogs {
public:
    using PaperSource = std::function<PaperIF *()>;
    DesktopSelectionDialogs(PaperSource paper, QWidget *parent)
        : paper_(std::move(paper)), parent_(parent) {}

    bool growAmount(bool grow, std::int32_t &amount) override;
    bool selectionIO(bool save, std::int32_t &source, std::int32_t &target,
                     std::int32_t &method) override;

private:
    PaperSource paper_;
    QWidget *parent_;
};

} // namespace morvane
