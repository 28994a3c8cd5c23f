#include "core/brush/nameBlock_p.h"

#include "core/base/byteFields.h"
#include "platform/cp932.h"

#include <cstring>

namespace morvane {

void writeNameBlock(File &f, const std::string &utf8) {
    const std::string cp = utf8ToCp932(utf8);
    if (cp.empty())
        return;
    const auto padded = static_cast<std::uint32_t>((cp.size() + 4) & ~std::size_t{3});
    std::string block(4 + padded, '\0');
    putU32(reinterpret_cast<std::uint8_t *>(block.data()), padded);
    std::memcpy(block.data() + 4, cp.data(), cp.size());
    f.write(block.data(), block.size());
}

bool readNameBlock(File &f, std::uint64_t &remaining, std::string &utf8) {
    std::uint8_t len[4];
    if (remaining < 4 || f.read(len, 4) != 4)
        return false;
    const std::uint32_t padded = getU32(len);
    // Checked against the record, and against what the file still holds (a record may claim
    // more than that), before anything is allocated.
    if (padded > remaining - 4 || padded > f.bytesLeft())
        return false;
    std::string raw(padded, '\0');
    if (f.read(raw.data(), padded) != padded)
        return false;
    raw.resize(std::strlen(raw.c_str()));
    utf8 = cp932ToUtf8(raw);
    remaining -= 4 + std::uint64_t{padded};
    return true;
}

} // namespace morvane
