#pragma once

#include "core/base/profileStore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QSettings;

namespace morvane {

// The application's settings in place of a registry key: the INI file
// ~/.config/Vestrel/Morvane.ini (XDG_CONFIG_HOME), one group per section ("a\b" sections
// nest), one value per key. Names are matched without regard to case, as registry names
// are: they are stored folded to lower case.
class SettingsStore : public ProfileStore {
public:
    // The application's store under the configuration folder.
    SettingsStore();
    // A store in the given file (tests).
    explicit SettingsStore(const std::string &path);
    ~SettingsStore() override;

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def) override;
    bool writeString(std::string_view section, std::string_view key,
                     std::string_view value) override;
    // The number, or nothing when the value is missing or not a whole number.
    std::optional<std::int32_t> readNumber(std::string_view section, std::string_view key);
    std::int32_t readInt(std::string_view section, std::string_view key, std::int32_t def);
    bool writeInt(std::string_view section, std::string_view key, std::int32_t value);
    // Removes a section with everything below it.
    void removeSection(std::string_view section);
    // Writes pending changes to the file.
    void flush();
    std::string fileName() const;

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace morvane
