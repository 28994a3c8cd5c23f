#pragma once

#include "core/base/menuModel.h"
#include "core/brush/penShapeObj.h"
#include "platform/file.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

// A pen-tip set: the list of tips of a ".pns" file, stored as a "PSPK" header followed by the
// tips' "PSHP" records. A position may hold no tip.
class PenShapeList {
public:
    static constexpr std::int32_t kMenuFirstId = 1400;

    explicit PenShapeList(bool ownsElements = true) : ownsElements(ownsElements ? 1 : 0) {}
    ~PenShapeList();
    PenShapeList(const PenShapeList &) = delete;
    PenShapeList &operator=(const PenShapeList &) = delete;

    // Writes the header and every valid tip; the file is cut back to where the set began when
    // anything fails. Results are the pen-tip file codes.
    std::int32_t savePack(File &file) const;
    // Appends the tips of a set; unreadable records are skipped. tipsRead counts those taken.
    std::int32_t loadPack(File &file, std::int32_t &tipsRead);

    std::int32_t insertNew(std::int32_t position, const PenShapeDesc &desc, const char *name);
    std::int32_t insertCopy(std::int32_t position, const PenShapeObj *tip, const char *name);
    // Takes the tip (null for an empty position); -1 when position is outside 0..count.
    std::int32_t insertAt(std::int32_t position, std::unique_ptr<PenShapeObj> tip);
    std::int32_t append(std::unique_ptr<PenShapeObj> tip);
    // Destroys the tip at position (false outside the list), or every tip.
    bool removeAt(std::int32_t position);
    void clear() { tips_.clear(); }
    // Moves the tip at from before the tip at to; its new index.
    std::int32_t move(std::int32_t from, std::int32_t to);
    // Names the unnamed tips from first on "円形n" or "画像n", counting on in counters[type].
    std::int32_t nameUnnamed(std::int32_t first, std::int32_t counters[2]);
    // "name (size)" items with ids 1400 + position, marked is checked.
    bool buildMenu(MenuModel &menu, std::int32_t marked) const;

    std::int32_t count() const { return static_cast<std::int32_t>(tips_.size()); }
    PenShapeObj *at(std::int32_t i) const {
        return i >= 0 && i < count() ? tips_[static_cast<std::size_t>(i)].get() : nullptr;
    }

    std::uint8_t ownsElements;
    std::int32_t currentIndex = 0;
    std::int32_t nameCounters[2] = {0, 0};

private:
    // Makes a tip, names it when a name is given and inserts it; -1 when any step fails (an
    // out-of-memory failure is also shown as a warning).
    template <typename Make>
    std::int32_t insertMade(std::int32_t position, const char *name, Make make);

    std::vector<std::unique_ptr<PenShapeObj>> tips_;
};

} // namespace morvane
