// Expands arbitrary streams to lengths up to 32 KiB, and checks that whatever the bytes are,
// compressing them and expanding the result gives them back.
#include "core/base/lzHuffmanCodec.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using morvane::LzHuffmanCodec;

namespace {
void *growBuffer(void *p, std::size_t n) {
    return std::realloc(p, n);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static auto decoder = std::make_unique<LzHuffmanCodec::DecoderState>();
    static auto encoder = std::make_unique<LzHuffmanCodec::EncoderState>();
    if (size < 2)
        return 0;
    // The first two bytes give the expanded length. It stays below 32 KiB, enough for several
    // coded blocks and far past the window, so that a run tries millions of streams rather
    // than spending its time on long outputs; the codec's tests cover large ones.
    const int length = (data[0] | (data[1] << 8)) & 0x7FFF;
    data += 2;
    size -= 2;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(length));
    const int r =
        LzHuffmanCodec::decode(*decoder, data, static_cast<int>(size), out.data(), length);
    if (r != 0 && r != -2)
        std::abort();

    encoder->reallocFn = growBuffer;
    int capacity = 64;
    auto *buf = static_cast<std::uint8_t *>(std::malloc(static_cast<std::size_t>(capacity)));
    const int n = LzHuffmanCodec::encode(*encoder, data, static_cast<int>(size), &buf, &capacity);
    if (n <= 0)
        std::abort();
    std::vector<std::uint8_t> back(size);
    if (LzHuffmanCodec::decode(*decoder, buf, n, back.data(), static_cast<int>(size)) != 0 ||
        (size > 0 && std::memcmp(back.data(), data, size) != 0))
        std::abort();
    std::free(buf);
    return 0;
}
