/*
 * Turns the time, locale and file time structs into fixed-length byte arrays and back. Each encode
 * writes its fields at fixed offsets and the matching decode reads the same offsets, so a change
 * to one side needs the same change to the other. A body of the wrong length gives no value, never
 * a partly filled struct.
 */
#include "core/cmd/environmentBodies_p.h"

#include "core/base/byteFields.h"
#include "core/cmd/bodyBytes_p.h"

#include <iterator>

namespace morvane {

std::array<std::uint8_t, TimeStampBody::kSize> TimeStampBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    // The list order is the byte order: field i lands at 2 * i, so dayOfWeek sits at 4, ahead of
    // day at 6. decode must list the fields in the same order.
    const std::uint16_t fields[] = {year, month,  dayOfWeek, day,
                                    hour, minute, second,    milliseconds};
    for (std::size_t i = 0; i < std::size(fields); ++i)
        putU16(&out[2 * i], fields[i]);
    return out;
}

std::optional<TimeStampBody> TimeStampBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    TimeStampBody out;
    std::uint16_t *fields[] = {&out.year, &out.month,  &out.dayOfWeek, &out.day,
                               &out.hour, &out.minute, &out.second,    &out.milliseconds};
    for (std::size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = getU16(p + 2 * i);
    return out;
}

std::array<std::uint8_t, LocaleBody::kSize> LocaleBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putU32(&out[0], systemLocale);
    putU32(&out[4], userLocale);
    putU16(&out[8], systemLanguage);
    putU16(&out[10], userLanguage);
    return out;
}

std::optional<LocaleBody> LocaleBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    // The values fill the members in declaration order, so reordering the struct would misplace
    // them.
    return LocaleBody{getU32(p), getU32(p + 4), getU16(p + 8), getU16(p + 10)};
}

std::array<std::uint8_t, FileTimeBody::kSize> FileTimeBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putU32(&out[0], static_cast<std::uint32_t>(ticks));
    putU32(&out[4], static_cast<std::uint32_t>(ticks >> 32));
    return out;
}

std::optional<FileTimeBody> FileTimeBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    // The high half is widened first because shifting a 32-bit value by 32 is undefined. Bytes 02
    // 00 00 00 01 00 00 00 give 0x100000002.
    return FileTimeBody{getU32(p) | std::uint64_t{getU32(p + 4)} << 32};
}

} // namespace morvane
