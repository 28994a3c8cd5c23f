// Expands arbitrary streams to lengths below 4 KiB: whatever the bytes are, the decoder stays
// inside its buffers and reports a corrupt stream rather than failing otherwise.
#include "core/base/lzHuffmanCodec.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using morvane::LzHuffmanCodec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static auto decoder = std::make_unique<LzHuffmanCodec::DecoderState>();
    if (size < 2)
        return 0;
    // The first two bytes give the expanded length. It stays below 4 KiB, twice the window, so
    // that a run tries millions of streams rather than spending its time filling long outputs;
    // the codec's own tests cover large ones.
    const int length = (data[0] | (data[1] << 8)) & 0x0FFF;
    data += 2;
    size -= 2;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(length));
    const int r =
        LzHuffmanCodec::decode(*decoder, data, static_cast<int>(size), out.data(), length);
    if (r != 0 && r != -2)
        std::abort();
    return 0;
}
