#pragma once

#include <array>
#include <string>

class QWidget;

namespace morvane {

// The clipboard formats of the program by slot, as MIME types: the image slots 0 and 4 share
// the desktop's image type, the private slots carry the program's own records, slot 3 holds
// none. The owner is the main frame once its window exists.
struct ClipFormats {
    static constexpr int kSlotCount = 9;
    static constexpr const char *kImageType = "application/x-qt-image";

    // Fills every slot with its type.
    void registerAll();
    const std::string &operator[](int slot) const { return formats[slot]; }

    std::array<std::string, kSlotCount> formats;
    QWidget *owner = nullptr;
};

} // namespace morvane
