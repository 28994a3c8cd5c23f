#pragma once

#include <QTableView>

#include <cstdint>
#include <memory>

namespace morvane {

class VListModel;

// A report list whose rows are either stored (insertItem, setItemText) or supplied by the
// owner on request (setItemCount and getItemText). Everything the list does on its own is
// turned into a virtual operation with a harmless default, so that a subclass overrides only
// what it needs. A press or a double click on a row is reported to whoever listens, with the
// list's control id and the row.
class VListCtrl : public QTableView {
    Q_OBJECT
public:
    explicit VListCtrl(QWidget *parent = nullptr);
    ~VListCtrl() override;

    // Set before create: whole rows are selected, not single cells.
    bool fullRowSelect = false;
    // Makes the list ready as control id (0: no press or double click is reported).
    void create(int controlId);
    int controlId() const { return controlId_; }

    void insertColumn(int column, const QString &title, int width,
                      Qt::Alignment align = Qt::AlignLeft);
    // Rows whose texts come from getItemText.
    void setItemCount(int rows);
    int itemCount() const;
    // A row with a stored first column, before row (at the end when out of range); its index.
    int insertItem(int row, const QString &text);
    void deleteItem(int row);
    // Stores the text of a column; false when the owner refused the change or the cell is out
    // of range.
    bool setItemText(int row, int column, const QString &text);
    QString itemText(int row, int column) const;
    // The number the owner keeps with a row (0 at first).
    bool setItemData(int row, std::intptr_t data);
    std::intptr_t itemData(int row) const;

    // The text of a row's column when nothing is stored there: "item %d" with the row for the
    // first column, "sub item %d" with the column for the others.
    virtual QString getItemText(int item, int subItem) const;

signals:
    // After the list has taken a left-button press or a double click on a row.
    void itemPressed(int controlId, int item);
    void itemDoubleClicked(int controlId, int item);

protected:
    // The left button on the list: the list selects as usual, then the row is reported.
    virtual void onItemLButtonDown(Qt::KeyboardModifiers modifiers, const QPoint &point);
    virtual void onItemLButtonDblClk(Qt::KeyboardModifiers modifiers, const QPoint &point);
    virtual void onReturn() {}
    // A click on a cell (row -1 on empty space).
    virtual void onClick(int /*item*/, int /*subItem*/) {}
    virtual void onRClick(int /*item*/, int /*subItem*/) {}
    virtual void onDblClk(int /*item*/, int /*subItem*/) {}
    virtual void onDeleteItem(int /*item*/) {}
    virtual void onKeyDown(int /*key*/) {}
    // A row's text or number changed; onItemChanging may refuse a change before it happens.
    virtual void onItemChanged(int /*item*/) {}
    virtual bool onItemChanging(int /*item*/) { return true; }
    virtual void onHeaderItemClick(int /*column*/) {}
    // The row whose text starts with text, searching from row start; -1 for none.
    virtual int onFindItem(const QString & /*text*/, int /*start*/) { return -1; }
    // The rows about to be shown, first to last.
    virtual void onCacheHint(int /*first*/, int /*last*/) {}

    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyboardSearch(const QString &search) override;

private:
    friend class VListModel;
    std::unique_ptr<VListModel> model_;
    int controlId_ = 0;
    int hintFirst_ = -1;
    int hintLast_ = -1;
};

} // namespace morvane
