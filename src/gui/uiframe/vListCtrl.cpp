/*
 * Shows a table whose cells come from texts stored per row or, where none is stored, from the
 * list's virtual getItemText, asked again each time the view needs the cell. The model keeps
 * columns and rows in plain vectors, and the list edits these directly between the model's begin
 * and end calls, which is how the view learns of the change. Mouse, key, search and paint events
 * become virtual hooks placed around Qt's own handling. A new cell text or row number passes the
 * same onItemChanging check whether it comes from the list's methods or the model's setData.
 */
#include "gui/uiframe/vListCtrl.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <vector>

namespace morvane {

// The rows of a VListCtrl: stored texts where there are any, the owner's texts elsewhere.
class VListModel : public QAbstractTableModel {
public:
    explicit VListModel(VListCtrl &owner) : owner_(owner) {}

    struct Row {
        // A null text is not stored: the owner supplies it.
        std::vector<QString> texts;
        std::intptr_t data = 0;
    };

    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns.size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid())
            return {};
        const Row &row = rows[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole) {
            const auto c = static_cast<std::size_t>(index.column());
            // A null string counts as not stored, while an empty one is stored text and shows as a
            // blank cell. With texts {"a", null}, column 0 gives "a"; columns 1 and 2 both go to
            // the owner, the latter because the vector is too short.
            if (c < row.texts.size() && !row.texts[c].isNull())
                return row.texts[c];
            return owner_.getItemText(index.row(), index.column());
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(columns[static_cast<std::size_t>(index.column())].align |
                                       Qt::AlignVCenter);
        if (role == Qt::UserRole)
            return QVariant::fromValue(static_cast<qlonglong>(row.data));
        return {};
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override {
        if (!index.isValid())
            return false;
        // Edits go through the list rather than straight into rows, so that its range checks and
        // change hooks also run for an editor opened on a cell.
        if (role == Qt::UserRole)
            return owner_.setItemData(index.row(), static_cast<std::intptr_t>(value.toLongLong()));
        if (role == Qt::EditRole)
            return owner_.setItemText(index.row(), index.column(), value.toString());
        return false;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 ||
            section >= static_cast<int>(columns.size()))
            return {};
        if (role == Qt::DisplayRole)
            return columns[static_cast<std::size_t>(section)].title;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(columns[static_cast<std::size_t>(section)].align |
                                       Qt::AlignVCenter);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override {
        // Editable so that an owner may open an editor on a cell; the list itself opens none.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                               : Qt::NoItemFlags;
    }

    // Refreshes one cell. The using lines below make Qt's protected begin and end calls public,
    // since the list has to bracket its own edits of rows and columns with them.
    void changed(int row, int column) { emit dataChanged(index(row, column), index(row, column)); }
    using QAbstractTableModel::beginInsertColumns;
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endInsertColumns;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;

    struct Column {
        QString title;
        Qt::Alignment align;
    };
    std::vector<Column> columns;
    std::vector<Row> rows;

private:
    VListCtrl &owner_;
};

VListCtrl::VListCtrl(QWidget *parent)
    : QTableView(parent), model_(std::make_unique<VListModel>(*this)) {
    // The model is still without rows and columns here, so the view asks for no text while the
    // list is under construction.
    setModel(model_.get());
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { onHeaderItemClick(column); });
}

VListCtrl::~VListCtrl() {
    // The view lets go of the model before the model goes.
    setModel(nullptr);
}

void VListCtrl::create(int controlId) {
    controlId_ = controlId;
    verticalHeader()->hide();
    setShowGrid(false);
    setWordWrap(false);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    // fullRowSelect is read only here; setting it after create changes nothing.
    setSelectionBehavior(fullRowSelect ? SelectRows : SelectItems);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    // The hidden vertical header still decides the row height: the font's height plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void VListCtrl::insertColumn(int column, const QString &title, int width, Qt::Alignment align) {
    VListModel &m = *model_;
    column = std::clamp(column, 0, static_cast<int>(m.columns.size()));
    m.beginInsertColumns({}, column, column);
    m.columns.insert(m.columns.begin() + column, {title, align});
    // Stored texts are found by column position, so a row that reaches past the new column gets a
    // null there: {"a", "b"} with a column put in at 1 becomes {"a", null, "b"}. A shorter row
    // needs no change, as its missing cells already count as not stored.
    for (VListModel::Row &row : m.rows)
        if (static_cast<std::size_t>(column) < row.texts.size())
            row.texts.insert(row.texts.begin() + column, QString());
    m.endInsertColumns();
    // The header has a section for the new column only once the insertion has ended, so the width
    // comes last.
    setColumnWidth(column, width);
}

// Drops all stored texts and numbers, even when the count stays the same, and calls no
// onDeleteItem for the rows that go. A negative count gives an empty list.
void VListCtrl::setItemCount(int rows) {
    VListModel &m = *model_;
    m.beginResetModel();
    m.rows.assign(static_cast<std::size_t>(std::max(rows, 0)), {});
    m.endResetModel();
}

int VListCtrl::itemCount() const {
    return static_cast<int>(model_->rows.size());
}

int VListCtrl::insertItem(int row, const QString &text) {
    VListModel &m = *model_;
    if (row < 0 || row > itemCount())
        row = itemCount();
    m.beginInsertRows({}, row, row);
    VListModel::Row r;
    // A null text would read as not stored and bring up the owner's text; an empty one keeps the
    // cell blank.
    r.texts.push_back(text.isNull() ? QString::fromLatin1("") : text);
    m.rows.insert(m.rows.begin() + row, std::move(r));
    m.endInsertRows();
    return row;
}

void VListCtrl::deleteItem(int row) {
    if (row < 0 || row >= itemCount())
        return;
    // Called while the row is still there, so an override can read its number with itemData before
    // it is lost.
    onDeleteItem(row);
    VListModel &m = *model_;
    m.beginRemoveRows({}, row, row);
    m.rows.erase(m.rows.begin() + row);
    m.endRemoveRows();
}

bool VListCtrl::setItemText(int row, int column, const QString &text) {
    VListModel &m = *model_;
    // The range tests come first, so onItemChanging is asked only about existing rows, and before
    // anything is stored.
    if (row < 0 || row >= itemCount() || column < 0 ||
        column >= static_cast<int>(m.columns.size()) || !onItemChanging(row))
        return false;
    auto &texts = m.rows[static_cast<std::size_t>(row)].texts;
    // Growing fills the gap with null strings: storing column 2 in a row with one text leaves
    // column 1 to the owner.
    if (texts.size() <= static_cast<std::size_t>(column))
        texts.resize(static_cast<std::size_t>(column) + 1);
    texts[static_cast<std::size_t>(column)] = text.isNull() ? QString::fromLatin1("") : text;
    m.changed(row, column);
    onItemChanged(row);
    return true;
}

QString VListCtrl::itemText(int row, int column) const {
    // Outside the table the index is invalid and the result is an empty string, without a call of
    // getItemText.
    return model_->data(model_->index(row, column), Qt::DisplayRole).toString();
}

bool VListCtrl::setItemData(int row, std::intptr_t data) {
    if (row < 0 || row >= itemCount() || !onItemChanging(row))
        return false;
    model_->rows[static_cast<std::size_t>(row)].data = data;
    onItemChanged(row);
    return true;
}

std::intptr_t VListCtrl::itemData(int row) const {
    // A 0 can mean either a row that does not exist or a row whose number was never set.
    return row >= 0 && row < itemCount() ? model_->rows[static_cast<std::size_t>(row)].data : 0;
}

QString VListCtrl::getItemText(int item, int subItem) const {
    return subItem == 0 ? QStringLiteral("item %1").arg(item)
                        : QStringLiteral("sub item %1").arg(subItem);
}

void VListCtrl::onItemLButtonDown(Qt::KeyboardModifiers, const QPoint &point) {
    const QModelIndex hit = indexAt(point);
    if (controlId_ != 0 && hit.isValid())
        emit itemPressed(controlId_, hit.row());
}

void VListCtrl::onItemLButtonDblClk(Qt::KeyboardModifiers, const QPoint &point) {
    const QModelIndex hit = indexAt(point);
    if (controlId_ != 0 && hit.isValid())
        emit itemDoubleClicked(controlId_, hit.row());
}

void VListCtrl::mousePressEvent(QMouseEvent *event) {
    // Qt's handling runs first, so the hooks find the selection and current cell already updated.
    QTableView::mousePressEvent(event);
    const QPoint point = event->position().toPoint();
    const QModelIndex hit = indexAt(point);
    const int row = hit.isValid() ? hit.row() : -1;
    // Below the last row the column is still taken from x, so a hook can get row -1 together with
    // a real column.
    const int column = hit.isValid() ? hit.column() : columnAt(point.x());
    if (event->button() == Qt::LeftButton) {
        onClick(row, column);
        onItemLButtonDown(event->modifiers(), point);
    } else if (event->button() == Qt::RightButton) {
        onRClick(row, column);
    }
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so onClick
// runs for the first press only.
void VListCtrl::mouseDoubleClickEvent(QMouseEvent *event) {
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const QModelIndex hit = indexAt(point);
    onDblClk(hit.isValid() ? hit.row() : -1, hit.isValid() ? hit.column() : columnAt(point.x()));
    onItemLButtonDblClk(event->modifiers(), point);
}

void VListCtrl::keyPressEvent(QKeyEvent *event) {
    // These two keys reach neither onKeyDown nor QTableView.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        onReturn();
        // The dialog around the list still gets its default button.
        event->ignore();
        return;
    }
    onKeyDown(event->key());
    QTableView::keyPressEvent(event);
}

void VListCtrl::paintEvent(QPaintEvent *event) {
    const int first = rowAt(0);
    if (first >= 0) {
        // With three rows ending above the bottom edge, rowAt finds nothing there and gives -1, so
        // the last row, 2, is used.
        int last = rowAt(viewport()->height() - 1);
        if (last < 0)
            last = itemCount() - 1;
        if (first != hintFirst_ || last != hintLast_) {
            hintFirst_ = first;
            hintLast_ = last;
            // The hint comes before the painting, so the owner can fetch the rows before their
            // texts are requested; an unchanged range is not announced again.
            onCacheHint(first, last);
        }
    }
    QTableView::paintEvent(event);
}

void VListCtrl::keyboardSearch(const QString &search) {
    const int start = currentIndex().isValid() ? currentIndex().row() : 0;
    // An answer outside the list, such as the default -1, leaves the search to Qt.
    const int row = onFindItem(search, start);
    if (row >= 0 && row < itemCount()) {
        setCurrentIndex(model_->index(row, 0));
        return;
    }
    QTableView::keyboardSearch(search);
}

} // namespace morvane
