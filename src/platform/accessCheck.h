#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// Generic read and generic write as access masks: a data folder or the log file is usable only
// when the effective rights hold every bit of both.
inline constexpr std::uint32_t kGenericReadRights = 0x120089;
inline constexpr std::uint32_t kGenericWriteRights = 0x120116;

// Answers what the current user may do with a file or folder, for the start-up checks.
class AccessCheck {
public:
    virtual ~AccessCheck() = default;
    bool isLoaded() const { return loaded_; }
    bool hasUserName() const { return !userName_.empty(); }
    // Stores the name once the checker is loaded; false (nothing stored) before.
    bool setUserName(std::string_view name);
    // 1 when file writes of the process are redirected elsewhere, 0 when not, -1 unknown.
    virtual int isVirtualized() = 0;
    // Fills mask with the rights on the named object: 1 done, 0 the object cannot be
    // examined, -1 the checker cannot answer at all.
    virtual int effectiveRights(std::string_view name, int objectType, std::uint32_t &mask) = 0;
    // Makes the checker usable; true when it is.
    virtual bool load() = 0;

protected:
    bool loaded_ = false;
    std::string userName_;
};

// The checker of this system: the effective user's access as the kernel decides it
// (faccessat with AT_EACCESS), mapped onto the two generic masks. Writes are never redirected.
class FileAccessCheck : public AccessCheck {
public:
    int isVirtualized() override;
    int effectiveRights(std::string_view name, int objectType, std::uint32_t &mask) override;
    bool load() override;
};

} // namespace morvane
