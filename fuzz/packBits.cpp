// PackBits rows: arbitrary bytes decoded into a buffer of a size the input chooses, checked by
// the header walk that must agree with the decode (the row given alone and among copies of
// itself, walked side by side), and encoded and decoded back, which must give the row again
// within twice its length.
#include "core/fileio/packBitsCodec.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2 || size > 65536)
        return 0;
    const std::int32_t capacity = data[0] << 4 | data[1] >> 4;
    const std::uint8_t *row = data + 2;
    const auto n = static_cast<std::int32_t>(size - 2);
    // Exactly sized copies, so that the sanitizer sees a read or write past either end.
    std::vector<std::uint8_t> input(row, row + n);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(capacity));
    PackBitsCodec codec;
    codec.setOutput(out.data(), capacity);
    bool whole = false;
    try {
        whole = codec.decode(n, input.data());
    } catch (const std::bad_alloc &) {
    }
    if (n == 0)
        return 0;
    const std::size_t copies = 1 + data[1] % 10;
    const std::vector<const std::uint8_t *> rows(copies, input.data());
    const std::vector<std::int32_t> counts(copies, n);
    if (PackBitsCodec::rowsExpandWithin(rows.data(), counts.data(), copies, capacity) != whole)
        __builtin_trap();
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(2 * n));
    codec.setOutput(packed.data(), 2 * n);
    const std::int32_t length = codec.encodeRow(n, input.data());
    packed.resize(static_cast<std::size_t>(length));
    std::vector<std::uint8_t> back(static_cast<std::size_t>(n));
    codec.setOutput(back.data(), n);
    if (!codec.decode(length, packed.data()) || codec.total != n || back != input)
        __builtin_trap();
    return 0;
}
