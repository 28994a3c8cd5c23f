// The shared cursor table and the program's own cursors by resource number.
#include "gui/app/appCursors.h"

#include "gui/base/guiTestApp.h"
#include "support/tempDir.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace morvane {
namespace {

// Cursors are compared by pixels through this. A system shape has no pixmap and gives a null
// image, so two different system shapes would look equal here; the shape has to be compared too.
QImage imageOf(const QCursor &cursor) {
    return cursor.pixmap().toImage();
}

TEST(AppCursors, TableIndexesNameTheirResources) {
    // Pixmaps need a running GUI application, so this comes before any cursor is made.
    guiTestApp();
    AppCursors cursors;
    ASSERT_EQ(cursors.load({}), AppCursors::kCount);
    struct Case {
        int index;
        int resource;
    };
    // Samples of the table, checked in both directions: the index must name the resource, and the
    // loaded cursor must match one built straight from that number. Index 10 is a system shape, so
    // for it only the shape comparison tells anything.
    for (const Case c : {Case{1, 251}, Case{2, 181}, Case{4, 152}, Case{10, 137}, Case{44, 279}}) {
        EXPECT_EQ(AppCursors::resourceOf(c.index), c.resource);
        const QCursor expected = AppCursors::resource(c.resource);
        EXPECT_EQ(cursors.at(c.index).shape(), expected.shape()) << c.index;
        EXPECT_EQ(imageOf(cursors.at(c.index)), imageOf(expected)) << c.index;
    }
    EXPECT_EQ(cursors.at(0).shape(), Qt::ArrowCursor);
    EXPECT_EQ(cursors.at(45).shape(), Qt::ArrowCursor) << "outside the table: the arrow";
    // byNumber takes both kinds of number: 131 is looked up as a resource, while 5 is read as a
    // table index.
    EXPECT_EQ(imageOf(cursors.byNumber(131)), imageOf(AppCursors::resource(131)));
    EXPECT_EQ(imageOf(cursors.byNumber(5)), imageOf(cursors.at(5)));
}

TEST(AppCursors, ToolCursorsAreTheirOwnPicturesWithTheirPoints) {
    guiTestApp();
    struct Case {
        int resource;
        Qt::CursorShape shape; // Qt::BitmapCursor: a picture of ours
        QPoint hotSpot;
    };
    const Case cases[] = {
        {131, Qt::BitmapCursor, {10, 10}}, {132, Qt::BitmapCursor, {10, 10}},
        {152, Qt::BitmapCursor, {2, 29}},  {167, Qt::BitmapCursor, {3, 27}},
        {134, Qt::BitmapCursor, {15, 15}}, {133, Qt::OpenHandCursor, {}},
        {137, Qt::SizeAllCursor, {}},      {246, Qt::SizeAllCursor, {}},
    };
    for (const Case &c : cases) {
        const QCursor cursor = AppCursors::resource(c.resource);
        EXPECT_EQ(cursor.shape(), c.shape) << c.resource;
        // Hot spot and size are checked for pictures only. The empty points in the table are
        // fillers, since a system shape's hot spot belongs to the platform.
        if (c.shape == Qt::BitmapCursor) {
            EXPECT_EQ(cursor.hotSpot(), c.hotSpot) << c.resource;
            EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
        }
    }
    EXPECT_NE(imageOf(AppCursors::resource(131)), imageOf(AppCursors::resource(132)))
        << "zooming in and out look different";
    EXPECT_EQ(imageOf(AppCursors::resource(999)), imageOf(AppCursors::resource(134)))
        << "a number without a picture points precisely";
}

// The user's picture keeps its own size instead of becoming 32 x 32, and its hot spot is the
// middle: 20 / 2 and 10 / 2.
TEST(AppCursors, TheBrushCursorComesFromTheUsersImageWhenItLoads) {
    guiTestApp();
    TempDir dir;
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const std::string file = dir.file("brush.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(file)));
    AppCursors cursors;
    cursors.load(file);
    EXPECT_EQ(cursors.at(2).pixmap().size(), QSize(20, 10));
    EXPECT_EQ(cursors.at(2).hotSpot(), QPoint(10, 5));
    // Loading again on the same object matters: a file that cannot be read must bring back the
    // built-in brush and not leave the earlier picture in place.
    cursors.load(dir.file("missing.png"));
    EXPECT_EQ(imageOf(cursors.at(2)), imageOf(AppCursors::resource(AppCursors::kBrushResource)));
}

} // namespace
} // namespace morvane
