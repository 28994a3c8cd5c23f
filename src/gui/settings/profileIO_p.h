#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

class SettingsStore;

// Moves the settings of one section between their members and the store. One exchange
// function per section serves loading, saving and listing the section's key names, so the
// names, defaults, ranges and order are written down once.
class ProfileIO {
public:
    enum class Mode { Load, Save, ListNames };

    ProfileIO(SettingsStore *store, Mode mode, std::string_view section,
              std::vector<std::string> *names = nullptr);

    bool loading() const { return mode_ == Mode::Load; }
    bool saving() const { return mode_ == Mode::Save; }
    const std::string &section() const { return section_; }

    // Each reads the value into v (missing or unreadable: def; then clamped to lo..hi when a
    // range is given) or writes v.
    void num(std::string_view key, std::int32_t &v, std::int32_t def);
    void num(std::string_view key, std::int32_t &v, std::int32_t def, std::int32_t lo,
             std::int32_t hi);
    void flag(std::string_view key, bool &v, bool def);
    void colour(std::string_view key, std::uint32_t &v, std::uint32_t def);
    void text(std::string_view key, std::string &v, std::string_view def);
    // A float kept as a "%f" text; an empty or unparsable text keeps def.
    void real(std::string_view key, float &v, float def);
    // Written only: the value goes out at save and is never read back.
    void writeOnlyText(std::string_view key, std::string_view value);
    // Only names a key of the table whose values are kept under numbered names.
    void listOnly(std::string_view key) { note(key); }

    // Keys whose names are made at run time (numbered series) are not part of the section's
    // key table; they are exchanged between unlisted() and listed().
    void unlisted() { listing_ = false; }
    void listed() { listing_ = true; }

private:
    void note(std::string_view key);

    SettingsStore *store_;
    Mode mode_;
    std::string section_;
    std::vector<std::string> *names_;
    bool listing_ = true;
};

} // namespace morvane
