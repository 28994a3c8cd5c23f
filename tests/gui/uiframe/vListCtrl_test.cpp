// The report list of owner-supplied rows: its default texts, stored texts and numbers, the
// presses it reports, and the owner refusing a change.
#include "gui/base/guiTestApp.h"
#include "gui/uiframe/vListCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

// A list that records what it is told and refuses changes to row 1.
class RecordingList : public VListCtrl {
public:
    std::vector<std::pair<int, int>> clicks;
    // Rows whose change went through; a refused row does not get here.
    std::vector<int> changed;

protected:
    void onClick(int item, int subItem) override { clicks.push_back({item, subItem}); }
    void onItemChanged(int item) override { changed.push_back(item); }
    bool onItemChanging(int item) override { return item != 1; }
};

class VListCtrlTest : public ::testing::Test {
protected:
    VListCtrlTest() {
        // Set before create; the first test then finds the view selecting whole rows.
        list.fullRowSelect = true;
        list.create(1177);
        list.insertColumn(0, QStringLiteral("a"), 80);
        list.insertColumn(1, QStringLiteral("b"), 60);
        list.resize(200, 200);
        list.show();
    }
    // Goes to the viewport, where an item view receives its mouse events, and p is in viewport
    // coordinates. The type lets the same helper send a double click.
    void press(const QPoint &p, QEvent::Type type = QEvent::MouseButtonPress) {
        QMouseEvent e(type, QPointF(p), QPointF(list.viewport()->mapToGlobal(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &e);
    }
    // visualRect is in viewport coordinates too, so the centre can be handed straight to press.
    QPoint cell(int row, int column) const {
        return list.visualRect(list.model()->index(row, column)).center();
    }

    // Declared before the list because members are constructed in this order, and a widget needs
    // the application to exist.
    QApplication &app_ = guiTestApp();
    RecordingList list;
};

TEST_F(VListCtrlTest, RowsWithoutStoredTextsShowTheirNumbers) {
    list.setItemCount(3);
    EXPECT_EQ(list.itemText(2, 0), QStringLiteral("item 2"));
    // The default text of the second column names the column, not the row.
    EXPECT_EQ(list.itemText(2, 1), QStringLiteral("sub item 1"));
    // -1 appends: with rows 0 to 2 present, the new one is 3.
    const int row = list.insertItem(-1, QStringLiteral("own"));
    EXPECT_EQ(row, 3);
    EXPECT_TRUE(list.setItemText(row, 1, QString()));
    EXPECT_EQ(list.itemText(row, 0), QStringLiteral("own"));
    EXPECT_EQ(list.itemText(row, 1), QString()) << "an empty text is stored, not supplied";
    EXPECT_FALSE(list.setItemText(row, 2, QStringLiteral("x"))) << "no third column";
    EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST_F(VListCtrlTest, TheOwnerSeesEveryChangeAndMayRefuseOne) {
    list.setItemCount(3);
    EXPECT_TRUE(list.setItemData(0, 7));
    EXPECT_FALSE(list.setItemData(1, 7));
    EXPECT_FALSE(list.setItemText(1, 0, QStringLiteral("x")));
    EXPECT_FALSE(list.setItemData(5, 7)) << "no such row";
    EXPECT_EQ(list.itemData(0), 7);
    EXPECT_EQ(list.itemData(1), 0);
    // Only the accepted change is recorded. Row 1 was refused, row 5 does not exist, and
    // setItemCount reported nothing either.
    EXPECT_EQ(list.changed, std::vector<int>{0});
}

TEST_F(VListCtrlTest, APressOnARowIsReportedWithTheControlIdAndOneOnEmptySpaceIsNot) {
    list.setItemCount(2);
    std::vector<std::pair<int, int>> pressed, doubled;
    QObject::connect(&list, &VListCtrl::itemPressed, [&pressed](int id, int item) {
        pressed.push_back({id, item});
    });
    QObject::connect(&list, &VListCtrl::itemDoubleClicked, [&doubled](int id, int item) {
        doubled.push_back({id, item});
    });
    press(cell(1, 1));
    EXPECT_EQ(pressed, (std::vector<std::pair<int, int>>{{1177, 1}}));
    EXPECT_EQ(list.currentIndex().row(), 1) << "the list selects before it reports";
    // Two rows do not reach the bottom of the 200-pixel list, so this point lies below them.
    press(QPoint(20, list.viewport()->height() - 5));
    EXPECT_EQ(pressed.size(), 1u);
    press(cell(0, 0));
    press(cell(0, 0), QEvent::MouseButtonDblClick);
    EXPECT_EQ(doubled, (std::vector<std::pair<int, int>>{{1177, 0}}));
    // onClick also hears the press on empty space, as item -1, though no signal is emitted for it.
    // The double click adds no entry, so four events leave three.
    EXPECT_EQ(list.clicks, (std::vector<std::pair<int, int>>{{1, 1}, {-1, 0}, {0, 0}}));
}

TEST_F(VListCtrlTest, AListWithoutAControlIdReportsNothing) {
    RecordingList plain;
    // Id 0 counts as no control id, so the test needs its own list beside the fixture's, which was
    // created with 1177.
    plain.create(0);
    plain.insertColumn(0, QStringLiteral("a"), 80);
    plain.setItemCount(1);
    plain.resize(100, 100);
    plain.show();
    int pressed = 0;
    QObject::connect(&plain, &VListCtrl::itemPressed, [&pressed] { ++pressed; });
    const QPoint p = plain.visualRect(plain.model()->index(0, 0)).center();
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(plain.viewport()->mapToGlobal(p)),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plain.viewport(), &e);
    EXPECT_EQ(pressed, 0);
    // Only the signal is held back; the onClick override still gets the press.
    EXPECT_EQ(plain.clicks.size(), 1u);
}

} // namespace
} // namespace morvane
