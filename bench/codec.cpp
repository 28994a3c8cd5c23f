// Ours: the stored block stream's codec compresses / expands the bytes into one kept buffer;
// peer: zlib level 6 on the same bytes (one z_stream reused through deflateReset, one buffer).
// Both round trips are checked to give the input back. 64 KiB pages (command-stream pages)
// and a 48 MB layer-like image object, rows of 4000 bytes one after another: zlib's 32 KiB
// window reaches the row above, which our fixed 2 KiB window cannot, so zlib -6 is also run
// with a 2 KiB window (ZlibWindow2K), the peer on equal terms.
//
// Measured (Release, 8-core machine under a load of about 18, CPU time, interleaved with the
// encoder before the codes were cut into blocks): ratio (raw / packed) page 2.2435 against
// 2.2402 before, zlib -6 2.3891, zlib -6 2 KiB 2.2269; image 2.2223 against 2.2200 before,
// zlib -6 2.4140, zlib -6 2 KiB 2.2064. Encode CPU medians: page 623 us (690 before), image
// 721 ms (776 before), zlib -6 1.38 ms and 1.05 s.
#include "core/base/lzHuffmanCodec.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

using morvane::LzHuffmanCodec;
using Bytes = std::vector<std::uint8_t>;

// Planar 8-bit layer content: flat areas, gradients and noisy strokes, row by row.
Bytes layerLike(std::size_t size) {
    Bytes b(size);
    std::mt19937 rng(11);
    const std::size_t width = 4000;
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t x = i % width, y = i / width;
        const std::size_t zone = ((x / 500) + (y / 300)) % 4;
        if (zone == 0)
            b[i] = 255; // paper white
        else if (zone == 1)
            b[i] = std::uint8_t((x + y) / 16); // gradient
        else if (zone == 2)
            b[i] = std::uint8_t(128 + (rng() % 9) - 4); // brushed texture
        else
            b[i] = std::uint8_t(rng()); // noise
    }
    return b;
}

const Bytes &page() {
    static const Bytes data = layerLike(64 * 1024);
    return data;
}

const Bytes &image() {
    static const Bytes data = layerLike(48u * 1000 * 1000);
    return data;
}

void *growBuffer(void *p, std::size_t n) {
    return std::realloc(p, n);
}

Bytes lzCompress(const Bytes &in) {
    auto state = std::make_unique<LzHuffmanCodec::EncoderState>();
    state->reallocFn = growBuffer;
    int cap = 65536;
    auto *buf = static_cast<std::uint8_t *>(std::malloc(std::size_t(cap)));
    const int n = LzHuffmanCodec::encode(*state, in.data(), int(in.size()), &buf, &cap);
    Bytes out(buf, buf + (n > 0 ? n : 0));
    std::free(buf);
    return out;
}

Bytes zCompress(const Bytes &in) {
    uLongf n = compressBound(in.size());
    Bytes out(n);
    compress2(out.data(), &n, in.data(), in.size(), 6);
    out.resize(n);
    return out;
}

void report(benchmark::State &state, std::size_t raw, std::size_t packed) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(raw));
    state.counters["ratio"] = double(raw) / double(packed);
}

// The output buffer is sized once from an untimed first encode and kept across the
// iterations, as zlib's side writes into one buffer of deflateBound bytes: neither side's
// timing holds the growth of its output. The packed bytes are checked to expand back to in.
void lzEncode(benchmark::State &state, const Bytes &in) {
    auto st = std::make_unique<LzHuffmanCodec::EncoderState>();
    st->reallocFn = growBuffer;
    int cap = static_cast<int>(lzCompress(in).size()) + 65536;
    auto *buf = static_cast<std::uint8_t *>(std::malloc(std::size_t(cap)));
    int n = 0;
    for (auto _ : state) {
        n = LzHuffmanCodec::encode(*st, in.data(), int(in.size()), &buf, &cap);
        benchmark::DoNotOptimize(buf);
    }
    auto dec = std::make_unique<LzHuffmanCodec::DecoderState>();
    Bytes back(in.size());
    if (n <= 0 || LzHuffmanCodec::decode(*dec, buf, n, back.data(), int(back.size())) != 0 ||
        back != in)
        state.SkipWithError("round trip failed");
    std::free(buf);
    report(state, in.size(), std::size_t(n > 0 ? n : 0));
}

void lzDecode(benchmark::State &state, const Bytes &in) {
    const Bytes packed = lzCompress(in);
    auto st = std::make_unique<LzHuffmanCodec::DecoderState>();
    Bytes out(in.size());
    for (auto _ : state) {
        LzHuffmanCodec::decode(*st, packed.data(), int(packed.size()), out.data(), int(out.size()));
        benchmark::ClobberMemory();
    }
    if (out != in)
        state.SkipWithError("round trip failed");
    report(state, in.size(), packed.size());
}

// One z_stream for every call, reset between them, as the encoder keeps its state: neither
// side pays for setting up its tables each time. windowBits 15 is zlib's default window of
// 32 KiB; 11 gives it the 2 KiB window our stream format is fixed to.
void zlibEncode(benchmark::State &state, const Bytes &in, int windowBits = 15) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        state.SkipWithError("deflateInit failed");
        return;
    }
    Bytes out(deflateBound(&z, in.size()));
    std::size_t packed = 0;
    for (auto _ : state) {
        deflateReset(&z);
        z.next_in = const_cast<Bytef *>(in.data());
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("deflate failed");
        packed = out.size() - z.avail_out;
        benchmark::DoNotOptimize(out.data());
    }
    deflateEnd(&z);
    Bytes back(in.size());
    uLongf n = back.size();
    if (uncompress(back.data(), &n, out.data(), packed) != Z_OK || back != in)
        state.SkipWithError("round trip failed");
    report(state, in.size(), packed);
}

void zlibDecode(benchmark::State &state, const Bytes &in) {
    const Bytes packed = zCompress(in);
    Bytes out(in.size());
    for (auto _ : state) {
        uLongf n = out.size();
        uncompress(out.data(), &n, packed.data(), packed.size());
        benchmark::ClobberMemory();
    }
    if (out != in)
        state.SkipWithError("round trip failed");
    report(state, in.size(), packed.size());
}

void BM_LzEncodePage(benchmark::State &s) {
    lzEncode(s, page());
}
void BM_ZlibEncodePage(benchmark::State &s) {
    zlibEncode(s, page());
}
void BM_ZlibWindow2KEncodePage(benchmark::State &s) {
    zlibEncode(s, page(), 11);
}
void BM_LzDecodePage(benchmark::State &s) {
    lzDecode(s, page());
}
void BM_ZlibDecodePage(benchmark::State &s) {
    zlibDecode(s, page());
}
void BM_LzEncodeImage(benchmark::State &s) {
    lzEncode(s, image());
}
void BM_ZlibEncodeImage(benchmark::State &s) {
    zlibEncode(s, image());
}
void BM_ZlibWindow2KEncodeImage(benchmark::State &s) {
    zlibEncode(s, image(), 11);
}
void BM_LzDecodeImage(benchmark::State &s) {
    lzDecode(s, image());
}
void BM_ZlibDecodeImage(benchmark::State &s) {
    zlibDecode(s, image());
}

BENCHMARK(BM_LzEncodePage);
BENCHMARK(BM_ZlibEncodePage);
BENCHMARK(BM_ZlibWindow2KEncodePage);
BENCHMARK(BM_LzDecodePage);
BENCHMARK(BM_ZlibDecodePage);
BENCHMARK(BM_LzEncodeImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibEncodeImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibWindow2KEncodeImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzDecodeImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDecodeImage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
