#include "core/fileio/gifLzwDecoder.h"

#include "core/fileio/gifInput.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace morvane {

namespace {

constexpr std::int32_t kTableSize = 4096;

// Puts the image's rows on the canvas in the order they come: top to bottom, or in the four
// interlace passes. Parts outside the canvas are dropped.
class RowPlacer {
public:
    explicit RowPlacer(const GifImageTarget &t)
        : t_(t), visibleFrom_(std::min(t.left, t.canvasWidth)),
          visibleTo_(std::min<std::int64_t>(std::int64_t{t.left} + t.width, t.canvasWidth)) {}

    // The next row, of which the first count pixels are known.
    void put(const std::uint8_t *row, std::int32_t count) {
        const std::int64_t y = std::int64_t{t_.top} + imageRow_;
        const std::int64_t to = std::min<std::int64_t>(visibleTo_, std::int64_t{t_.left} + count);
        if (y < t_.canvasHeight && to > visibleFrom_)
            std::memcpy(t_.canvas + t_.stride * y + visibleFrom_, row + (visibleFrom_ - t_.left),
                        static_cast<std::size_t>(to - visibleFrom_));
        advance();
    }

private:
    void advance() {
        if (!t_.interlaced) {
            ++imageRow_;
            return;
        }
        static constexpr std::int32_t kStart[4] = {0, 4, 2, 1};
        static constexpr std::int32_t kStep[4] = {8, 8, 4, 2};
        imageRow_ += kStep[pass_];
        while (imageRow_ >= t_.height && pass_ < 3) {
            ++pass_;
            imageRow_ = kStart[pass_];
        }
    }

    const GifImageTarget &t_;
    std::int32_t visibleFrom_;
    std::int64_t visibleTo_;
    std::int32_t imageRow_ = 0;
    std::int32_t pass_ = 0;
};

} // namespace

// Reads codes least significant bit first from the data sub-blocks as they come.
class GifLzwDecoder::CodeReader {
public:
    explicit CodeReader(GifInput &input) : input_(input) {}

    // The next code of size bits, or -1 when the data have ended (error() tells whether
    // they ended well).
    std::int32_t next(std::int32_t size) {
        while (bits_ < size) {
            if (p_ == end_ && !nextBlock())
                return -1;
            if (end_ - p_ >= 4 && bits_ <= 32) {
                std::uint32_t word;
                std::memcpy(&word, p_, 4);
                buffer_ |= std::uint64_t{word} << bits_;
                p_ += 4;
                bits_ += 32;
            } else {
                buffer_ |= std::uint64_t{*p_++} << bits_;
                bits_ += 8;
            }
        }
        const auto code = static_cast<std::int32_t>(buffer_ & ((1u << size) - 1));
        buffer_ >>= size;
        bits_ -= size;
        return code;
    }

    // Reads what is left of the sub-blocks up to the empty one; the error code of the data.
    std::int32_t finish() {
        while (nextBlock()) {
        }
        return error_;
    }

private:
    bool nextBlock() {
        if (ended_)
            return false;
        const int n = input_.readByte();
        if (n <= 0) {
            ended_ = true;
            if (n < 0)
                error_ = kNoBlockLength;
            return false;
        }
        if (!input_.read(block_, static_cast<std::size_t>(n))) {
            ended_ = true;
            error_ = kBadCode;
            return false;
        }
        p_ = block_;
        end_ = block_ + n;
        return true;
    }

    GifInput &input_;
    std::uint8_t block_[256];
    const std::uint8_t *p_ = block_;
    const std::uint8_t *end_ = block_;
    bool ended_ = false;
    std::int32_t error_ = kOk;
    std::uint64_t buffer_ = 0;
    std::int32_t bits_ = 0;
};

// The string table: for each code its prefix code, last byte, first byte, length, and where
// the flat output holds a copy of it.
struct GifLzwDecoder::Table {
    std::uint16_t prefix[kTableSize];
    std::uint8_t suffix[kTableSize];
    std::uint8_t first[kTableSize];
    std::uint16_t length[kTableSize];
    std::size_t position[kTableSize];
    std::uint8_t stack[kTableSize];
};

// Output of an image covering the canvas: all its pixels in file order as one run, each string
// copied from where it was written before.
class GifLzwDecoder::FlatOutput {
public:
    FlatOutput(const Table &table, std::int32_t clearCode, std::uint8_t *buffer,
               std::size_t capacity)
        : table_(table), clearCode_(clearCode), buffer_(buffer), capacity_(capacity) {}

    bool done() const { return size_ == capacity_; }
    std::size_t position() const { return size_; }
    std::size_t size() const { return size_; }

    void emit(std::int32_t code) {
        if (code < clearCode_) {
            buffer_[size_++] = static_cast<std::uint8_t>(code);
            return;
        }
        const std::size_t length = table_.length[code];
        const std::size_t from = table_.position[code];
        const std::size_t n = std::min(length, capacity_ - size_);
        std::uint8_t *out = buffer_ + size_;
        if (from + length <= size_) {
            std::memcpy(out, buffer_ + from, n);
        } else {
            // The string being defined: the previous string, which ends right here, followed
            // by its own first byte.
            const std::size_t previous = length - 1;
            std::memcpy(out, buffer_ + from, std::min(previous, n));
            if (n > previous)
                out[previous] = buffer_[from];
        }
        size_ += n;
    }

private:
    const Table &table_;
    std::int32_t clearCode_;
    std::uint8_t *buffer_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

// Output of any other image: one row at a time, strings spelt out backwards through the
// prefix codes.
class GifLzwDecoder::RowOutput {
public:
    RowOutput(Table &table, const GifImageTarget &target)
        : table_(table), placer_(target), row_(static_cast<std::size_t>(target.width)),
          width_(target.width), rowsLeft_(target.height) {}

    bool done() const { return rowsLeft_ == 0; }
    std::size_t position() const { return count_; }

    void emit(std::int32_t code) {
        std::int32_t n = table_.length[code];
        count_ += static_cast<std::size_t>(n);
        const bool direct = n <= width_ - fill_;
        std::uint8_t *s = direct ? row_.data() + fill_ : table_.stack;
        for (std::int32_t i = n - 1; i > 0; --i) {
            s[i] = table_.suffix[code];
            code = table_.prefix[code];
        }
        s[0] = static_cast<std::uint8_t>(code);
        if (direct) {
            advance(n);
            return;
        }
        while (n > 0 && !done()) {
            const std::int32_t take = std::min(n, width_ - fill_);
            std::memcpy(row_.data() + fill_, s, static_cast<std::size_t>(take));
            advance(take);
            s += take;
            n -= take;
        }
    }

    // Puts the known part of an unfinished last row.
    void finish() {
        if (fill_ > 0 && !done())
            placer_.put(row_.data(), fill_);
    }

private:
    void advance(std::int32_t count) {
        fill_ += count;
        if (fill_ < width_)
            return;
        placer_.put(row_.data(), width_);
        fill_ = 0;
        --rowsLeft_;
    }

    Table &table_;
    RowPlacer placer_;
    std::vector<std::uint8_t> row_;
    std::int32_t width_;
    std::int32_t fill_ = 0;
    std::int64_t rowsLeft_;
    std::size_t count_ = 0;
};

GifLzwDecoder::GifLzwDecoder() : table_(new Table) {}

GifLzwDecoder::~GifLzwDecoder() = default;

template <typename Output>
std::int32_t GifLzwDecoder::run(CodeReader &reader, std::int32_t root, Output &out) {
    Table &t = *table_;
    const std::int32_t clearCode = 1 << root;
    const std::int32_t endCode = clearCode + 1;
    for (std::int32_t i = 0; i < clearCode + 2; ++i) {
        t.prefix[i] = 0;
        t.suffix[i] = t.first[i] = static_cast<std::uint8_t>(i);
        t.length[i] = 1;
        t.position[i] = 0;
    }
    std::int32_t codeSize = root + 1;
    std::int32_t nextFree = clearCode + 2;
    std::int32_t previous = -1;
    while (!out.done()) {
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
            out.emit(code);
            previous = code;
            continue;
        }
        // A code not yet in the table (the string being defined, or beyond it) stands for
        // the previous string followed by its own first byte: the entry made now.
        const bool known = code < nextFree;
        std::int32_t emitted = code;
        if (nextFree < kTableSize) {
            t.prefix[nextFree] = static_cast<std::uint16_t>(previous);
            t.suffix[nextFree] = known ? t.first[code] : t.first[previous];
            t.first[nextFree] = t.first[previous];
            t.length[nextFree] = static_cast<std::uint16_t>(t.length[previous] + 1);
            t.position[nextFree] = out.position() - t.length[previous];
            if (!known)
                emitted = nextFree;
            ++nextFree;
        }
        out.emit(emitted);
        previous = emitted;
        if (nextFree == 1 << codeSize && codeSize < 12)
            ++codeSize;
    }
    return kOk;
}

std::int32_t GifLzwDecoder::decodeWhole(CodeReader &reader, std::int32_t root,
                                        const GifImageTarget &t) {
    // The run is decoded into the canvas's own memory, from its lowest address, and then
    // laid out as rows: spread to the row distance, then (rows stored bottom-up) reversed.
    const std::size_t w = static_cast<std::size_t>(t.width);
    const std::size_t h = static_cast<std::size_t>(t.height);
    const std::size_t rowDistance = static_cast<std::size_t>(t.stride < 0 ? -t.stride : t.stride);
    std::uint8_t *base = t.stride < 0 ? t.canvas + t.stride * std::ptrdiff_t(h - 1) : t.canvas;
    FlatOutput out(*table_, 1 << root, base, w * h);
    const std::int32_t result = run(reader, root, out);
    std::fill(base + out.size(), base + w * h, t.background);
    if (rowDistance != w)
        for (std::size_t k = h; k-- > 0;)
            std::memmove(base + k * rowDistance, base + k * w, w);
    if (t.stride < 0) {
        std::vector<std::uint8_t> swap(w);
        for (std::size_t k = 0; k < h / 2; ++k) {
            std::uint8_t *a = base + k * rowDistance;
            std::uint8_t *b = base + (h - 1 - k) * rowDistance;
            std::memcpy(swap.data(), a, w);
            std::memcpy(a, b, w);
            std::memcpy(b, swap.data(), w);
        }
    }
    return result;
}

std::int32_t GifLzwDecoder::decode(GifInput &input, std::int32_t minCodeSize,
                                   const GifImageTarget &target) {
    CodeReader reader(input);
    // Pixels are bytes, so roots above 8 bits cannot be; 1 has always been read as 2.
    if (minCodeSize < 1 || minCodeSize > 8)
        return kBadCode;
    const std::int32_t root = std::max(minCodeSize, 2);
    std::int32_t result = kOk;
    if (target.width <= 0 || target.height <= 0) {
        result = kOk;
    } else if (target.left == 0 && target.top == 0 && target.width == target.canvasWidth &&
               target.height == target.canvasHeight && !target.interlaced) {
        result = decodeWhole(reader, root, target);
    } else {
        RowOutput out(*table_, target);
        result = run(reader, root, out);
        out.finish();
    }
    const std::int32_t data = reader.finish();
    return result != kOk ? result : data;
}

} // namespace morvane
