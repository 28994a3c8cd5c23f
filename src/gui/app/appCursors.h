#pragma once

#include <QCursor>

#include <array>
#include <string>

namespace morvane {

// The shared cursors that views and tools pick by index. Index 0 is the arrow and index 2 the
// brush cursor, which the user may replace with an image file.
class AppCursors {
public:
    static constexpr int kCount = 45;

    // Fills the table; the brush cursor comes from cursorFile when it names an image that
    // loads. Returns the number of cursors.
    int load(const std::string &cursorFile);
    const QCursor &at(int index) const;

private:
    std::array<QCursor, kCount> cursors_;
};

} // namespace morvane
