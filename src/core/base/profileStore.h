#pragma once

#include <string>
#include <string_view>

namespace morvane {

// The application's settings store as the engine sees it: text values by section and key.
// The desktop installs its store at start-up; the engine never depends on how it is kept.
class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    // The stored text, or def when the value is missing.
    virtual std::string readString(std::string_view section, std::string_view key,
                                   std::string_view def) = 0;
    // False when the value could not be stored.
    virtual bool writeString(std::string_view section, std::string_view key,
                             std::string_view value) = 0;
};

// The installed store, or null before start-up installed one. Not owned.
ProfileStore *appProfileStore();
void setAppProfileStore(ProfileStore *store);

} // namespace morvane
