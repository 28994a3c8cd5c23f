/*
 * Passes single settings between their variables and the store, in the direction that the mode
 * fixed at construction gives. Each call first notes its key for the name list, then reads, writes
 * or leaves the value alone. The whole-number kinds all end in the num() without a range, so a key
 * is noted once however many wrappers it passes.
 */
#include "gui/settings/profileIO_p.h"

#include "core/base/systemInfo.h"
#include "gui/platform/settingsStore.h"

#include <algorithm>

namespace morvane {

// Without a store the mode falls back to ListNames, which keeps the later calls from using the
// null pointer.
ProfileIO::ProfileIO(SettingsStore *store, Mode mode, std::string_view section,
                     std::vector<std::string> *names)
    : store_(store), mode_(store || mode == Mode::ListNames ? mode : Mode::ListNames),
      section_(section), names_(names) {}

void ProfileIO::note(std::string_view key) {
    if (mode_ == Mode::ListNames && names_ && listing_)
        names_->emplace_back(key);
}

void ProfileIO::num(std::string_view key, std::int32_t &v, std::int32_t def) {
    note(key);
    if (mode_ == Mode::Load)
        v = store_->readInt(section_, key, def);
    else if (mode_ == Mode::Save)
        store_->writeInt(section_, key, v);
}

void ProfileIO::num(std::string_view key, std::int32_t &v, std::int32_t def, std::int32_t lo,
                    std::int32_t hi) {
    num(key, v, def);
    // Only loaded values are clamped; a save writes v as it stands.
    if (mode_ == Mode::Load)
        v = std::clamp(v, lo, hi);
}

void ProfileIO::flag(std::string_view key, bool &v, bool def) {
    // When saving or listing, num() leaves n alone, so v comes back unchanged.
    std::int32_t n = v ? 1 : 0;
    num(key, n, def ? 1 : 0);
    v = n != 0;
}

void ProfileIO::colour(std::string_view key, std::uint32_t &v, std::uint32_t def) {
    // The casts keep the bits: 0xFF000000 is stored as -16777216 and read back as the same colour.
    std::int32_t n = static_cast<std::int32_t>(v);
    num(key, n, static_cast<std::int32_t>(def));
    v = static_cast<std::uint32_t>(n);
}

void ProfileIO::text(std::string_view key, std::string &v, std::string_view def) {
    note(key);
    if (mode_ == Mode::Load)
        v = store_->readString(section_, key, def);
    else if (mode_ == Mode::Save)
        store_->writeString(section_, key, v);
}

void ProfileIO::real(std::string_view key, float &v, float def) {
    note(key);
    if (mode_ == Mode::Load) {
        v = settingFloat(store_->readString(section_, key, ""), def);
    } else if (mode_ == Mode::Save) {
        const std::string text = settingFloatText(v);
        // When there is no text for the number, the stored value is left as it was.
        if (!text.empty())
            store_->writeString(section_, key, text);
    }
}

void ProfileIO::writeOnlyText(std::string_view key, std::string_view value) {
    note(key);
    if (mode_ == Mode::Save)
        store_->writeString(section_, key, value);
}

} // namespace morvane
