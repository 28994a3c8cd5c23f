// Compresses arbitrary bytes and expands the result: whatever the bytes are, they come back
// unchanged. Kept apart from the decoder's target, whose inputs are many times cheaper.
#include "core/base/lzHuffmanCodec.h"

#include <cstdint>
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
