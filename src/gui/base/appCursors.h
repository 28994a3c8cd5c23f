#pragma once

#include <QCursor>

#include <array>
#include <optional>
#include <string>

namespace morvane {

// The shared cursors that views and tools pick by index, and the program's own cursors by
// their resource numbers. Index 0 is the arrow and index 2 the brush cursor, which the user may
// replace with an image file.
class AppCursors {
public:
    static constexpr int kCount = 45;
    // The brush cursor's own resource.
    static constexpr int kBrushResource = 181;

    AppCursors();

    // Fills the table; the brush cursor comes from cursorFile when it names a cursor file
    // (".cur", or the first frame of an ".ani") that loads. Returns the number of cursors.
    int load(const std::string &cursorFile);
    const QCursor &at(int index) const;
    // The cursor of a cursor file, with its hot spot; none when it cannot be read.
    static std::optional<QCursor> loadCursorFile(const std::string &path);
    // A cursor number of the tool table: 1..44 the table's entry, above that the resource.
    QCursor byNumber(int number) const;
    // The program's cursor of a resource number: a picture for the tools' own cursors, the
    // standard shape of the moves, a precise cross for every other number.
    static QCursor resource(int id);
    // The resource of a table index (0 for the arrow).
    static int resourceOf(int index);

private:
    std::array<QCursor, kCount> cursors_;
};

} // namespace morvane
