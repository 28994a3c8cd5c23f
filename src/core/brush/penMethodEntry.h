#pragma once

#include "core/base/dib32.h"
#include "core/brush/penMethodObj.h"
#include "platform/file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

// One button of the brush-set window: a name, an icon and the brushes it switches between,
// one of which is current. Every brush held is valid.
class PenMethodEntry {
public:
    static constexpr std::int32_t kMaxStoredIcon = 128;
    static constexpr std::int32_t kDefaultIconSide = 32;

    PenMethodEntry() = default;
    PenMethodEntry(const PenMethodEntry &) = delete;
    PenMethodEntry &operator=(const PenMethodEntry &) = delete;

    std::int32_t count() const { return static_cast<std::int32_t>(brushes_.size()); }
    PenMethodObj *at(std::int32_t i) const {
        return i >= 0 && i < count() ? brushes_[static_cast<std::size_t>(i)].get() : nullptr;
    }
    PenMethodObj *current() const { return at(currentIndex); }
    bool hasValidBrush() const;

    // Takes the brush; its index.
    std::int32_t append(std::unique_ptr<PenMethodObj> brush);
    // Appends a complete copy of a valid brush; -1 for a null or invalid brush or when memory
    // runs out (also shown as a warning).
    std::int32_t insertCopy(const PenMethodObj *brush);
    // The picture becomes the stored icon (fitted into 128 x 128 when larger) and the display
    // icon is made from it at the display size.
    bool setIcon(const Dib32 &picture, std::int32_t displayW, std::int32_t displayH);
    // Remakes the display icon from the stored icon unless it already has the size.
    bool ensureIcon(std::int32_t displayW, std::int32_t displayH);
    // Names the unnamed brushes "<mode name><n>", counting on in counters[mode].
    std::int32_t nameUnnamed(std::int32_t counters[16]);

    // The "PMSL" block (see penMethodEntryFile.cpp). Results are the brush-file codes.
    std::int32_t save(File &file) const;
    std::int32_t saveChecked(File &file) const;
    std::int32_t load(File &file, std::int32_t &brushesRead);
    std::int32_t loadChecked(File &file, std::int32_t &brushesRead);

    std::string name; // UTF-8
    std::int32_t currentIndex = -1;
    Dib32 storedIcon;
    Dib32 displayIcon;

private:
    std::vector<std::unique_ptr<PenMethodObj>> brushes_;
};

// Scales a picture into a w x h box keeping its aspect ratio; centred makes dst w x h with the
// picture centred on transparent black, else dst takes the fitted size.
bool fitIcon(const Dib32 &src, Dib32 &dst, std::int32_t w, std::int32_t h, bool centred);

} // namespace morvane
