/*
 * Copies and mirrors gradient entries while each object keeps the serial number it got when
 * constructed. Copying goes through assign, which brings the settings into range, and clone builds
 * on it.
 */
#include "core/materials/gradEntry.h"

#include <algorithm>
#include <new>

namespace morvane {

namespace {

// Every entry made anywhere takes the next number, from 1.
std::int32_t gradSerialCounter = 1;

} // namespace

GradEntry::GradEntry() : serial_(gradSerialCounter++) {}

bool GradEntry::assign(const GradEntry &other) {
    // The gradient goes first, since it can fail; the settings are then still untouched.
    if (!gradient_.copyFrom(other.gradient_))
        return false;
    ownSettings = other.ownSettings;
    settings.type = std::clamp(other.settings.type, 0, 2);
    settings.map = std::clamp(other.settings.map, 0, 1);
    settings.rep = std::clamp(other.settings.rep, 0, 1);
    settings.repCount = other.settings.repCount < 2 ? 1 : other.settings.repCount;
    // Angular gradients drop the infinite mode; GradMapper picks its repetition for them without
    // reading rep.
    if (settings.type == 1)
        settings.rep = 0;
    return true;
}

std::unique_ptr<GradEntry> GradEntry::clone(const GradEntry &source) {
    if (!source.gradient_.isValid())
        return nullptr;
    try {
        auto entry = std::make_unique<GradEntry>();
        if (!entry->assign(source))
            return nullptr;
        return entry;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

bool GradEntry::mirror() {
    // A temporary is needed because reverseFrom refuses to work on its own object.
    GradObj reversed;
    if (!reversed.reverseFrom(gradient_))
        return false;
    // The reversed copy carries the name, so copying it back keeps it.
    return gradient_.copyFrom(reversed) && gradient_.normalize();
}

} // namespace morvane
