#pragma once

// The codes of the environment group and the bodies of its packets: when and where a
// recording was made. Nothing in the engine depends on them; the recording keeps them. Each
// body struct is the one description of its record's bytes, laid out as the Windows records
// they stand for; decode refuses a body of the wrong length. All fields are little-endian.

#include "core/cmd/cmdContextRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace morvane {

enum EnvironmentCode : std::uint8_t {
    kEnvironmentTime = 0,
    kEnvironmentLocale = 1,
    kEnvironmentFileTime = 6,
};

// kEnvironmentTime, 16 bytes: a SYSTEMTIME in UTC: year, month, day of the week, day, hour,
// minute, second and milliseconds (u16 each).
struct TimeStampBody {
    static constexpr std::size_t kSize = 16;
    static constexpr CtxRec kRecord = CtxRec::TimeStamp;
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t dayOfWeek = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<TimeStampBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const TimeStampBody &) const = default;
};

// kEnvironmentLocale, 12 bytes: the system and user locale ids (u32) at 0 and 4 and the system
// and user language ids (u16) at 8 and 10.
struct LocaleBody {
    static constexpr std::size_t kSize = 12;
    static constexpr CtxRec kRecord = CtxRec::Locale;
    std::uint32_t systemLocale = 0;
    std::uint32_t userLocale = 0;
    std::uint16_t systemLanguage = 0;
    std::uint16_t userLanguage = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<LocaleBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const LocaleBody &) const = default;
};

// kEnvironmentFileTime, 8 bytes: a FILETIME, its low and high halves (u32).
struct FileTimeBody {
    static constexpr std::size_t kSize = 8;
    static constexpr CtxRec kRecord = CtxRec::FileTime;
    std::uint64_t ticks = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<FileTimeBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const FileTimeBody &) const = default;
};

} // namespace morvane
