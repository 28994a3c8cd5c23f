#pragma once

#include "core/base/box.h"
#include "core/materials/gradEntry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

// The main frame's gradient set: its entries, the fixed two-colour entry that follows the
// colour slots, the settings shared by entries without their own, and the gradient line.
class GradList {
public:
    GradList();

    std::int32_t count() const { return static_cast<std::int32_t>(entries_.size()); }
    GradEntry *entry(std::int32_t i) const;
    GradEntry &fixedEntry() { return fixed_; }
    const GradEntry &fixedEntry() const { return fixed_; }
    // The selected entry, or the fixed entry when the current index is out of range.
    const GradEntry &currentEntry() const;
    // An entry's own settings when it has them, else the shared ones.
    const GradSettings &effectiveSettings(const GradEntry &entry) const;

    std::int32_t clear();
    std::int32_t bindColors(std::uint32_t foreground, std::uint32_t background);
    std::int32_t insertCopy(std::int32_t index, const GradEntry &entry);
    bool replace(std::int32_t index, const GradEntry &entry);
    // -1 for a from outside the list or a to equal to it.
    std::int32_t move(std::int32_t from, std::int32_t to);
    std::int32_t append(std::unique_ptr<GradEntry> entry);

    std::int32_t current = -1;
    GradSettings shared;
    Point lineStart{0, 0};
    Point lineEnd{100 << 16, 0};

private:
    std::vector<std::unique_ptr<GradEntry>> entries_;
    GradEntry fixed_;
};

} // namespace morvane
