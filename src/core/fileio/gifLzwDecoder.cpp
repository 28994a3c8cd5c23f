#include "core/fileio/gifLzwDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace morvane {

namespace {

constexpr std::int32_t kTableSize = 4096;

// Reads codes least significant bit first from the joined data bytes.
class CodeReader {
public:
    CodeReader(const std::uint8_t *data, std::size_t size) : p_(data), end_(data + size) {}

    // The next code of size bits, or -1 when the data are used up.
    std::int32_t next(std::int32_t size) {
        if (bits_ < size) {
            while (bits_ <= 56 && p_ < end_) {
                buffer_ |= std::uint64_t{*p_++} << bits_;
                bits_ += 8;
            }
            if (bits_ < size)
                return -1;
        }
        const auto code = static_cast<std::int32_t>(buffer_ & ((1u << size) - 1));
        buffer_ >>= size;
        bits_ -= size;
        return code;
    }

private:
    const std::uint8_t *p_;
    const std::uint8_t *end_;
    std::uint64_t buffer_ = 0;
    std::int32_t bits_ = 0;
};

} // namespace

// Collects decoded bytes into image rows and puts each finished row on the canvas, in the
// interlace order when the image is interlaced.
struct GifLzwDecoder::Rows {
    explicit Rows(const GifImageTarget &t)
        : target(t), row(static_cast<std::size_t>(t.width)),
          visibleFrom(std::min(t.left, t.canvasWidth)),
          visibleTo(std::min<std::int64_t>(std::int64_t{t.left} + t.width, t.canvasWidth)) {}

    bool done() const { return rowsLeft == 0; }
    std::int32_t space() const { return target.width - fill; }
    std::uint8_t *cursor() { return row.data() + fill; }

    // count bytes were written at cursor(); count never exceeds space().
    void advance(std::int32_t count) {
        fill += count;
        if (fill == target.width)
            flush();
    }

    void flush() {
        const std::int64_t y = std::int64_t{target.top} + imageRow;
        if (y < target.canvasHeight && visibleTo > visibleFrom)
            std::memcpy(target.canvas + target.stride * y + visibleFrom,
                        row.data() + (visibleFrom - target.left),
                        static_cast<std::size_t>(visibleTo - visibleFrom));
        fill = 0;
        --rowsLeft;
        nextRow();
    }

    void nextRow() {
        if (!target.interlaced) {
            ++imageRow;
            return;
        }
        static constexpr std::int32_t kStart[4] = {0, 4, 2, 1};
        static constexpr std::int32_t kStep[4] = {8, 8, 4, 2};
        imageRow += kStep[pass];
        while (imageRow >= target.height && pass < 3) {
            ++pass;
            imageRow = kStart[pass];
        }
    }

    const GifImageTarget &target;
    std::vector<std::uint8_t> row;
    std::int32_t visibleFrom;
    std::int64_t visibleTo;
    std::int32_t fill = 0;
    std::int32_t imageRow = 0;
    std::int32_t pass = 0;
    std::int64_t rowsLeft = target.height;
};

GifLzwDecoder::GifLzwDecoder()
    : prefix_(new std::uint16_t[kTableSize]), suffix_(new std::uint8_t[kTableSize]),
      first_(new std::uint8_t[kTableSize]), length_(new std::uint16_t[kTableSize]),
      stack_(new std::uint8_t[kTableSize]) {}

std::int32_t GifLzwDecoder::decode(const std::uint8_t *data, std::size_t size,
                                   std::int32_t minCodeSize, const GifImageTarget &target) {
    // Pixels are bytes, so roots above 8 bits cannot be; 1 has always been read as 2.
    if (minCodeSize < 1 || minCodeSize > 8)
        return kBadCode;
    if (target.width <= 0 || target.height <= 0)
        return kOk;
    const std::int32_t root = std::max(minCodeSize, 2);
    const std::int32_t clearCode = 1 << root;
    const std::int32_t endCode = clearCode + 1;
    for (std::int32_t i = 0; i < clearCode + 2; ++i) {
        prefix_[i] = 0;
        suffix_[i] = first_[i] = static_cast<std::uint8_t>(i);
        length_[i] = 1;
    }
    std::uint16_t *prefix = prefix_.get();
    std::uint8_t *suffix = suffix_.get();
    std::uint8_t *first = first_.get();
    std::uint16_t *length = length_.get();

    Rows rows(target);
    CodeReader reader(data, size);
    std::int32_t codeSize = root + 1;
    std::int32_t nextFree = clearCode + 2;
    std::int32_t previous = -1;

    // Writes the string of code: straight into the row when it fits, else through the stack.
    const auto emit = [&](std::int32_t code) {
        std::int32_t n = length[code];
        if (n <= rows.space()) {
            std::uint8_t *out = rows.cursor();
            for (std::int32_t i = n - 1; i > 0; --i) {
                out[i] = suffix[code];
                code = prefix[code];
            }
            out[0] = static_cast<std::uint8_t>(code);
            rows.advance(n);
            return;
        }
        std::uint8_t *s = stack_.get();
        for (std::int32_t i = n - 1; i > 0; --i) {
            s[i] = suffix[code];
            code = prefix[code];
        }
        s[0] = static_cast<std::uint8_t>(code);
        while (n > 0 && !rows.done()) {
            const std::int32_t take = std::min(n, rows.space());
            std::memcpy(rows.cursor(), s, static_cast<std::size_t>(take));
            rows.advance(take);
            s += take;
            n -= take;
        }
    };

    while (!rows.done()) {
        const std::int32_t code = reader.next(codeSize);
        if (code < 0 || code == endCode)
            break;
        if (code == clearCode) {
            codeSize = root + 1;
            nextFree = clearCode + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            if (code >= nextFree)
                return kBadCode;
            emit(code);
            previous = code;
            continue;
        }
        if (code < nextFree) {
            if (nextFree < kTableSize) {
                prefix[nextFree] = static_cast<std::uint16_t>(previous);
                suffix[nextFree] = first[code];
                first[nextFree] = first[previous];
                length[nextFree] = static_cast<std::uint16_t>(length[previous] + 1);
                ++nextFree;
            }
            emit(code);
        } else {
            // A code not yet in the table (the string being defined, or beyond it): the
            // previous string followed by its own first byte.
            if (nextFree < kTableSize) {
                prefix[nextFree] = static_cast<std::uint16_t>(previous);
                suffix[nextFree] = first[previous];
                first[nextFree] = first[previous];
                length[nextFree] = static_cast<std::uint16_t>(length[previous] + 1);
                emit(nextFree++);
            }
        }
        if (nextFree == 1 << codeSize && codeSize < 12)
            ++codeSize;
        previous = code < nextFree ? code : nextFree - 1;
    }
    return kOk;
}

} // namespace morvane
