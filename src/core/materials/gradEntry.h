#pragma once

#include "core/materials/gradObj.h"

#include <cstdint>
#include <memory>

namespace morvane {

// The four settings of a gradient as the mapping uses them.
struct GradSettings {
    std::int32_t type = 0; // 0 linear ("線形"), 1 angular ("放射形"), 2 circular ("円形")
    std::int32_t map = 0;  // 0 normal ("通常"), 1 there and back ("往復")
    std::int32_t rep = 0;  // 0 counted ("回数"), 1 infinite ("無限")
    std::int32_t repCount = 1; // at least 1
    friend bool operator==(const GradSettings &, const GradSettings &) = default;
};

// One gradient of a gradient set: a serial number, the gradient and its own settings.
class GradEntry {
public:
    GradEntry();

    std::int32_t serial() const { return serial_; }
    GradObj &gradient() { return gradient_; }
    const GradObj &gradient() const { return gradient_; }

    // Copies the gradient, the own-settings flag and the settings brought into range.
    bool assign(const GradEntry &other);
    // A new entry assigned from source; null when the source's gradient is not valid or the
    // copy fails.
    static std::unique_ptr<GradEntry> clone(const GradEntry &source);
    // The same gradient seen from the other end; the name stays.
    bool mirror();
    void setName(const char *name) { gradient_.setName(name ? name : ""); }

    bool ownSettings = false;
    GradSettings settings;

private:
    std::int32_t serial_;
    GradObj gradient_;
};

} // namespace morvane
