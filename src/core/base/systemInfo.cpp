/*
 * Gathers facts about the running system once, in the SystemInfo constructor, and converts float
 * settings to and from text. The display query has to be installed before that constructor runs,
 * or the display record keeps its earlier value. getFloat and setFloat go through the
 * application's profile store and the name functions of the derived class; without a store, reads
 * give the default and writes do nothing.
 */
#include "core/base/systemInfo.h"

#include "core/base/pathUtil.h"
#include "core/base/profileStore.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <sys/utsname.h>
#include <system_error>
#include <time.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace morvane {

namespace fs = std::filesystem;

namespace {

DisplayModeQuery displayModeQuery = nullptr;
DisplayMode displayMode;

std::string programPath() {
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

// TMPDIR (and its older spellings) or /tmp, when that is a folder; empty otherwise.
std::string systemTempFolder() {
    std::error_code ec;
    std::string t = fs::temp_directory_path(ec).string();
    if (ec)
        return {};
    // The length test keeps a bare "/" from becoming an empty path.
    if (t.size() > 1 && t.back() == '/')
        t.pop_back();
    return t;
}

} // namespace

void setDisplayModeQuery(DisplayModeQuery query) {
    displayModeQuery = query;
}

const DisplayMode &currentDisplayMode() {
    return displayMode;
}

SystemInfo::SystemInfo() {
    utsname u{};
    if (::uname(&u) == 0) {
        versionInfo = {u.sysname, u.release, u.version, u.machine};
        osKind = 10;
    }
    // The query fills a local record, so a failed query leaves the process-wide one as it was.
    DisplayMode mode;
    if (displayModeQuery && displayModeQuery(mode))
        displayMode = mode;
    startTime = static_cast<std::int64_t>(std::time(nullptr));
    modulePath = programPath();
    moduleFolder = getFolder(modulePath);
    moduleTitle = getFileTitle(modulePath);
    tempFolder = systemTempFolder();
    if (tempFolder.empty())
        tempFolder = moduleFolder;
}

void SystemInfo::saveIfEnabled() {
    if (autoSave)
        save();
}

float settingFloat(std::string_view text, float def) {
    const char *p = text.data();
    const char *end = p + text.size();
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p < end && *p == '+')
        ++p;
    float value = 0;
    const auto r = std::from_chars(p, end, value);
    // Text after the number is ignored: "1.5px" reads as 1.5. The finite test is needed because
    // from_chars also parses "inf" and "nan".
    if (r.ec != std::errc() || !std::isfinite(value))
        return def;
    return value;
}

std::string settingFloatText(float value) {
    char buf[64];
    // The largest float has 39 digits before the point; with sign, point and six decimals that is
    // 47 characters, so the buffer suffices.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    return r.ec == std::errc() ? std::string(buf, r.ptr - buf) : std::string();
}

float SystemInfo::getFloat(int key, float def) const {
    ProfileStore *store = appProfileStore();
    if (!store)
        return def;
    return settingFloat(store->readString(sectionName(0), keyName(0, key), ""), def);
}

void SystemInfo::setFloat(int key, float value) {
    ProfileStore *store = appProfileStore();
    const std::string text = settingFloatText(value);
    if (store && !text.empty())
        store->writeString(sectionName(0), keyName(0, key), text);
}

double measureCpuClock(int milliseconds) {
#if defined(__x86_64__) || defined(__i386__)
    const auto nowNs = [] {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    };
    // Two clock reads in a row give the cost of one read, taken off the measured time.
    const std::int64_t t0 = nowNs();
    const std::int64_t t1 = nowNs();
    const std::uint64_t c0 = __rdtsc();
    const std::int64_t wait =
        static_cast<std::int64_t>(milliseconds < 0 ? 0 : milliseconds) * 1000000;
    std::int64_t t2 = t1;
    do {
        t2 = nowNs();
    } while (t2 - t1 < wait);
    const std::uint64_t c1 = __rdtsc();
    // Equals (t2 - t1) - (t1 - t0): readings of 0, 50 and 1000050 ns give 999950 ns. With no wait
    // this can be zero or negative, hence the test below.
    const double seconds = static_cast<double>(t2 + t0 - 2 * t1) / 1e9;
    return seconds > 0 ? static_cast<double>(c1 - c0) / seconds : 0.0;
#else
    (void)milliseconds;
    return 0.0;
#endif
}

} // namespace morvane
