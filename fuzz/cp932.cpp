// CP932 text from files and the clipboard is hostile: decoding any bytes must give valid
// UTF-8, and cutting to a byte limit must stay inside the limit and on a character boundary.
#include "platform/cp932.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Strict UTF-8 check: shortest forms only, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > s.size())
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        const std::uint32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

void check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    const std::string utf8 = morvane::cp932ToUtf8(bytes);
    check(isValidUtf8(utf8));

    // The first byte picks a limit, so limits inside, at and past the text are all tried.
    const std::size_t limit = size == 0 ? 0 : data[0] % (size + 2);
    const std::size_t fit = morvane::cp932FitLength(bytes, limit);
    check(fit <= limit && fit <= size);
    // A fitting prefix ends on a boundary: walking it character by character lands exactly
    // on its end.
    std::size_t pos = 0;
    while (pos < fit)
        pos += morvane::isCp932LeadByte(data[pos]) ? 2 : 1;
    check(pos == fit);

    // The encoder takes the same bytes as (possibly broken) UTF-8.
    const std::string limited = morvane::utf8ToCp932Limited(bytes, limit);
    check(limited.size() <= limit);
    // Text that came out of the decoder encodes again without growing past a '?' per byte.
    const std::string back = morvane::utf8ToCp932(utf8);
    check(back.size() <= utf8.size());
    return 0;
}
