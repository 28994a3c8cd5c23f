/*
 * Lets the user set one display state per row of a list and hands the states back as an array. The
 * dialog copies its states into the list the first time it is shown, and the row's item data is
 * the working copy until OK writes it back. A click on a state cell opens a combo through the
 * column's delegate; the delegate stores the choice as item data, and the cell text is then
 * derived from that number.
 */
#include "gui/dialogs/twinVisDlg.h"

#include "gui/dialogs/dialogButtons.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace morvane {

namespace {

constexpr int kStateColumn = 1;

// Puts a VisStateCombo over a state cell. The choice is taken whenever the editor goes: on
// Enter and Escape (which would otherwise end the dialog), when its list closes and when it
// loses the focus.
class VisStateDelegate : public QStyledItemDelegate {
public:
    // The list is also the delegate's parent, because setItemDelegateForColumn takes no ownership:
    // the parent is what deletes the delegate.
    explicit VisStateDelegate(TwinVisList &list) : QStyledItemDelegate(&list), list_(list) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override {
        auto *combo = new VisStateCombo(parent, list_.choices());
        combo->setFont(list_.font());
        QPointer<VisStateCombo> guard(combo);
        // The closed list has applied its choice once the events of the close are done.
        connect(combo, &VisStateCombo::closedUp, combo, [this, guard] {
            // The combo can be deleted while this call waits in the queue, for example after a
            // focus loss. Qt then drops the call, as the combo is its context object, and the
            // guard covers the pointer itself.
            QMetaObject::invokeMethod(
                guard.data(),
                [this, guard] {
                    if (guard)
                        finish(guard.data());
                },
                Qt::QueuedConnection);
        });
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        auto *combo = static_cast<VisStateCombo *>(editor);
        combo->setCurrentIndex(static_cast<int>(list_.itemData(index.row())));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *,
                      const QModelIndex &index) const override {
        const int chosen = static_cast<VisStateCombo *>(editor)->currentIndex();
        // An index of -1 means that nothing is selected in the combo and leaves the row's state
        // alone. An unchanged choice is not written either.
        if (chosen >= 0 && chosen != list_.itemData(index.row()))
            list_.setItemData(index.row(), chosen);
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override {
        // The cell, cut at the list's right edge.
        QRect r = option.rect;
        r.setRight(std::min(r.right(), list_.viewport()->rect().right()));
        editor->setGeometry(r);
    }

protected:
    // Enter and Escape are swallowed here by returning true, so they reach neither the combo nor
    // the dialog's OK and Cancel. Other events go to the base filter, which commits and closes the
    // editor on a focus loss.
    bool eventFilter(QObject *object, QEvent *event) override {
        auto *combo = qobject_cast<VisStateCombo *>(object);
        if (combo && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                finish(combo);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // A key press and the queued call after the list closes can both arrive here for one combo.
    // The property marks it as done before anything is emitted, so the second call returns at
    // once.
    void finish(VisStateCombo *combo) const {
        if (combo->property("finished").toBool())
            return;
        combo->setProperty("finished", true);
        auto *self = const_cast<VisStateDelegate *>(this);
        // The commit reads the index from the combo, so it must come before closeEditor, which
        // lets the view dispose of it. The cast is needed because these signals are not const,
        // while createEditor, where one call starts, is.
        emit self->commitData(combo);
        emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
        list_.setFocus();
    }

    TwinVisList &list_;
};

} // namespace

VisStateCombo::VisStateCombo(QWidget *parent, const QStringList &choices) : QComboBox(parent) {
    setObjectName(QStringLiteral("visStateCombo"));
    setEditable(false);
    addItems(choices);
}

void VisStateCombo::hidePopup() {
    QComboBox::hidePopup();
    emit closedUp();
}

TwinVisList::TwinVisList(QWidget *parent, QStringList choices)
    : VListCtrl(parent), choices_(std::move(choices)) {
    setObjectName(QStringLiteral("twinVisList"));
    setItemDelegateForColumn(kStateColumn, new VisStateDelegate(*this));
}

bool TwinVisList::openEditor(int row) {
    if (row < 0 || row >= itemCount())
        return false;
    const QModelIndex cell = model()->index(row, kStateColumn);
    scrollTo(cell);
    // A cell that is still outside the viewport after scrolling, such as one in a column pushed
    // out of sight, gets no editor.
    if (!visualRect(cell).intersects(viewport()->rect()))
        return false;
    edit(cell);
    auto *combo = qobject_cast<VisStateCombo *>(indexWidget(cell));
    if (!combo)
        combo = findChild<VisStateCombo *>();
    if (!combo)
        return false;
    combo->setFocus();
    combo->showPopup();
    return true;
}

void TwinVisList::onClick(int item, int subItem) {
    if (!hasFocus())
        setFocus();
    if (item >= 0 && item < kRows && subItem == kStateColumn)
        openEditor(item);
}

// Derives the cell text from the row's number. With two choices, state 1 shows the second text and
// state 2 an empty cell. The comparison avoids writing a text that is already there.
void TwinVisList::onItemChanged(int item) {
    if (item < 0 || item >= kRows)
        return;
    const auto state = itemData(item);
    const QString text =
        state >= 0 && state < choices_.size() ? choices_[static_cast<int>(state)] : QString();
    if (itemText(item, kStateColumn) != text)
        setItemText(item, kStateColumn, text);
}

TwinVisDlg::TwinVisDlg(QWidget *parent, const std::array<QString, TwinVisList::kRows> &titles,
                       const QStringList &choices)
    : QDialog(parent), titles_(titles), list_(new TwinVisList(this, choices)) {
    setObjectName(QStringLiteral("twinVisDlg"));
    setWindowTitle(QStringLiteral("表示状態の選択"));
    list_->fullRowSelect = true;
    list_->create(TwinVisList::kControlId);
    list_->insertColumn(0, QStringLiteral("ウインドウ"), 140);
    list_->insertColumn(1, QStringLiteral("表示状態"), 100);
    list_->setMinimumSize(262, 300);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(makeOkCancel(*this));
}

void TwinVisDlg::showEvent(QShowEvent *event) {
    // Filling waits for the first show so that the caller can set visStates after construction.
    // Later shows skip it and keep what the list holds.
    if (!filled_) {
        filled_ = true;
        fillList();
    }
    QDialog::showEvent(event);
}

void TwinVisDlg::fillList() {
    for (int i = 0; i < TwinVisList::kRows; ++i) {
        const int row = list_->insertItem(i, titles_[static_cast<std::size_t>(i)]);
        const std::int32_t state = visStates[static_cast<std::size_t>(i)];
        list_->setItemText(row, kStateColumn,
                           state >= 0 && state < list_->choices().size() ? list_->choices()[state]
                                                                         : QString());
        // The number is stored as it came, even if it has no text. A state of 7 shows an empty
        // cell, and accept later turns it into 1 unless the user picks another.
        list_->setItemData(row, state);
    }
}

void TwinVisDlg::accept() {
    // Before the first show the list has no rows to read, so visStates stays as the caller set it.
    if (filled_)
        for (int i = 0; i < TwinVisList::kRows; ++i)
            visStates[static_cast<std::size_t>(i)] =
                static_cast<std::int32_t>(std::clamp<std::intptr_t>(list_->itemData(i), 0, 1));
    QDialog::accept();
}

} // namespace morvane
