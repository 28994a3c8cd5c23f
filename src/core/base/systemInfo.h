#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// The running system as uname reports it.
struct OsVersionInfo {
    std::string sysName;
    std::string release;
    std::string version;
    std::string machine;
};

// The current display mode of the primary screen. All zero until a query is installed.
struct DisplayMode {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 0;
    std::int32_t frequency = 0; // refresh rate in Hz
};

// The desktop installs the query that reads the screen; SystemInfo's constructor runs it and
// keeps the answer as the process-wide record.
using DisplayModeQuery = bool (*)(DisplayMode &out);
void setDisplayModeQuery(DisplayModeQuery query);
const DisplayMode &currentDisplayMode();

// Base of the application's settings object: collects facts about the system when it is built
// and reads and writes float settings through the installed profile store. The derived
// settings object provides save, load and the section and key name tables.
class SystemInfo {
public:
    SystemInfo();
    virtual ~SystemInfo() = default;
    SystemInfo(const SystemInfo &) = delete;
    SystemInfo &operator=(const SystemInfo &) = delete;

    // Calls save while autoSave is set.
    virtual void saveIfEnabled();
    virtual void save() = 0;
    virtual void load() = 0;
    virtual std::string sectionName(int index) const = 0;
    virtual std::string keyName(int section, int key) const = 0;

    // The value of keyName(0, key) in section sectionName(0); def when it is missing, empty,
    // not a number or not finite.
    float getFloat(int key, float def) const;
    // Stores the value there in "%f" form.
    void setFloat(int key, float value);

    std::int32_t autoSave = 1;
    OsVersionInfo versionInfo;
    // The operating-system code of the settings, -1 when the version query failed. Every
    // system this program runs on reports 10, the code of a current system, so the callers
    // choose their newest layouts and icons.
    std::int32_t osKind = -1;
    std::int64_t startTime = 0; // seconds since 1970
    std::string tempFolder;     // without a trailing separator
    std::string modulePath;
    std::string moduleFolder;
    std::string moduleTitle;
};

// A float setting as its stored text ("%f" form) and back; the text read gives def when it is
// empty, not a number or not finite. Neither depends on the C locale, which the desktop sets
// from the environment: a settings file must not change meaning with the user's language.
float settingFloat(std::string_view text, float def);
std::string settingFloatText(float value);

// The processor's time-stamp counter rate in ticks per second, measured over a busy wait of
// the given milliseconds against the monotonic clock. 0 where no time-stamp counter exists.
double measureCpuClock(int milliseconds);

} // namespace morvane
