// The shared cursor table and the program's own cursors by resource number.
#include "gui/base/appCursors.h"

#include "gui/base/guiTestApp.h"
#include "support/tempDir.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace morvane {
namespace {

// A cursor with a standard shape has no pixmap and gives a null image. Two such images compare
// equal, so tests that may meet one compare the shape as well.
QImage imageOf(const QCursor &cursor) {
    return cursor.pixmap().toImage();
}

TEST(AppCursors, TableIndexesNameTheirResources) {
    guiTestApp();
    AppCursors cursors;
    // An empty path means no brush file of the user's; the full count is still expected.
    ASSERT_EQ(cursors.load({}), AppCursors::kCount);
    struct Case {
        int index;
        int resource;
    };
    for (const Case c : {Case{1, 251}, Case{2, 181}, Case{4, 152}, Case{10, 137}, Case{44, 279}}) {
        EXPECT_EQ(AppCursors::resourceOf(c.index), c.resource);
        const QCursor expected = AppCursors::resource(c.resource);
        EXPECT_EQ(cursors.at(c.index).shape(), expected.shape()) << c.index;
        EXPECT_EQ(imageOf(cursors.at(c.index)), imageOf(expected)) << c.index;
    }
    EXPECT_EQ(cursors.at(0).shape(), Qt::ArrowCursor);
    EXPECT_EQ(cursors.at(45).shape(), Qt::ArrowCursor) << "outside the table: the arrow";
    // byNumber accepts both kinds of number: 131 is taken as a resource, 5 as an index into the
    // table.
    EXPECT_EQ(imageOf(cursors.byNumber(131)), imageOf(AppCursors::resource(131)));
    EXPECT_EQ(imageOf(cursors.byNumber(5)), imageOf(cursors.at(5)));
}

TEST(AppCursors, ToolCursorsAreTheirOwnPicturesWithTheirPoints) {
    guiTestApp();
    struct Case {
        int resource;
        Qt::CursorShape shape; // Qt::BitmapCursor: a picture of ours
        // Compared only for bitmap cursors; the standard shapes leave it empty.
        QPoint hotSpot;
    };
    const Case cases[] = {
        {131, Qt::BitmapCursor, {10, 10}}, {132, Qt::BitmapCursor, {10, 10}},
        {152, Qt::BitmapCursor, {2, 29}},  {167, Qt::BitmapCursor, {3, 27}},
        {134, Qt::BitmapCursor, {15, 15}}, {133, Qt::OpenHandCursor, {}},
        {137, Qt::SizeAllCursor, {}},      {246, Qt::BitmapCursor, {11, 11}},
        {247, Qt::BitmapCursor, {11, 11}}, {248, Qt::BitmapCursor, {11, 11}},
        {249, Qt::BitmapCursor, {11, 11}},
    };
    for (const Case &c : cases) {
        const QCursor cursor = AppCursors::resource(c.resource);
        EXPECT_EQ(cursor.shape(), c.shape) << c.resource;
        if (c.shape == Qt::BitmapCursor) {
            EXPECT_EQ(cursor.hotSpot(), c.hotSpot) << c.resource;
            EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
        }
    }
    // Both have the same size and hot spot, so only the picture can tell them apart.
    EXPECT_NE(imageOf(AppCursors::resource(131)), imageOf(AppCursors::resource(132)))
        << "zooming in and out look different";
    // The layer moves tell a whole layer from a split-off part, and a move from a copy.
    for (int a = 246; a <= 249; ++a)
        for (int b = a + 1; b <= 249; ++b)
            EXPECT_NE(imageOf(AppCursors::resource(a)), imageOf(AppCursors::resource(b)))
                << a << " " << b;
    EXPECT_EQ(imageOf(AppCursors::resource(999)), imageOf(AppCursors::resource(134)))
        << "a number without a picture points precisely";
}

// A cursor file of one 32-bit red picture of w x h with its hot spot: the directory, its one
// entry, the bitmap header (height doubled for the mask) and the pixels.
std::string cursorFileBytes(std::uint32_t w, std::uint32_t h, std::uint32_t hotX,
                            std::uint32_t hotY) {
    // Pairs of a value and its width in bytes. The directory takes 6 bytes and the entry 16, which
    // gives the bitmap's offset of 22. For 20 x 10 the bitmap's size is 40 + 20 * 10 * 4 = 840.
    // Width and height get one byte each in the entry, so both must stay below 256.
    const std::pair<std::uint32_t, int> fields[] = {{0, 2},     {2, 2},    {1, 2},
                                                    {w, 1},     {h, 1},    {0, 2},
                                                    {hotX, 2},  {hotY, 2}, {40 + w * h * 4, 4},
                                                    {22, 4},    {40, 4},   {w, 4},
                                                    {2 * h, 4}, {1, 2},    {32, 2},
                                                    {0, 4},     {0, 4},    {0, 4},
                                                    {0, 4},     {0, 4},    {0, 4}};
    std::string b;
    // Writes the low byte first, as the format wants: 840 in four bytes is 48 03 00 00 in hex.
    const auto put = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    for (const auto &[value, bytes] : fields)
        put(value, bytes);
    // Opaque red as alpha, red, green, blue; low byte first it lands in the file as blue, green,
    // red, alpha.
    for (std::uint32_t i = 0; i < w * h; ++i)
        put(0xFFFF0000u, 4);
    return b;
}

TEST(AppCursors, TheBrushCursorComesFromTheUsersCursorFileWhenItLoads) {
    guiTestApp();
    TempDir dir;
    const std::string file = dir.file("brush.cur");
    // 20 x 10 differs from the 32 x 32 of the program's own pictures, so the size alone shows
    // which cursor was loaded.
    ASSERT_TRUE(writeFileBytes(file, cursorFileBytes(20, 10, 3, 4)));
    AppCursors cursors;
    cursors.load(file);
    // Index 2 is the entry that the user's file replaces.
    EXPECT_EQ(cursors.at(2).pixmap().size(), QSize(20, 10));
    EXPECT_EQ(cursors.at(2).hotSpot(), QPoint(3, 4));
    EXPECT_EQ(cursors.at(2).pixmap().toImage().pixel(5, 5), 0xFFFF0000u);
    // A missing file, and a picture that is no cursor file, leave the program's own.
    for (const std::string &other : {dir.file("missing.cur"), dir.file("brush.png")}) {
        // The PNG is written before each load, while missing.cur is never created, so one pass
        // fails on the path and the other on the contents.
        QImage picture(20, 10, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        picture.save(QString::fromStdString(dir.file("brush.png")));
        // The same table is loaded again, so the red cursor from before has to give way to the
        // program's own and must not linger after a failed load.
        cursors.load(other);
        EXPECT_EQ(imageOf(cursors.at(2)), imageOf(AppCursors::resource(AppCursors::kBrushResource)))
            << other;
    }
}

} // namespace
} // namespace morvane
