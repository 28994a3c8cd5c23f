#include "platform/cp932.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace morvane {
namespace {

// One conversion direction over glibc iconv into an output buffer of its own; the descriptor
// is opened per conversion, which keeps the converter free of shared state.
//
// iconv writes straight into the buffer, which only grows (doubling): each iconv call has a
// noticeable fixed cost, and damaged input, one call per bad character, must not pay for
// clearing room in proportion to the rest of the input.
class Converter {
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts one whole input; returns false at the first unconvertible or invalid
    // sequence and reports how many input bytes were consumed before it.
    bool convert(const char *in, std::size_t inLen, std::size_t &consumed) {
        char *src = const_cast<char *>(in);
        std::size_t left = inLen;
        // Room for three output bytes per input byte covers both directions in one call (a
        // one-byte kana is three bytes in UTF-8).
        reserve(left * 3 + 16);
        while (left > 0) {
            char *dst = buf_.data() + used_;
            std::size_t room = buf_.size() - used_;
            const std::size_t r = iconv(cd_, &src, &left, &dst, &room);
            used_ = static_cast<std::size_t>(dst - buf_.data());
            if (r == static_cast<std::size_t>(-1)) {
                if (errno == E2BIG) {
                    reserve(buf_.size() - used_ + 1);
                    continue;
                }
                consumed = inLen - left;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
                return false;
            }
        }
        consumed = inLen;
        return true;
    }

    void append(std::string_view text) {
        reserve(text.size());
        std::copy(text.begin(), text.end(), buf_.begin() + static_cast<std::ptrdiff_t>(used_));
        used_ += text.size();
    }

    std::string take() {
        buf_.resize(used_);
        return std::move(buf_);
    }

private:
    // Makes room for at least n more bytes after the used part.
    void reserve(std::size_t n) {
        if (buf_.size() - used_ >= n)
            return;
        buf_.resize(std::max(used_ + n, buf_.size() * 2));
    }

    iconv_t cd_;
    std::string buf_;
    std::size_t used_ = 0;
};

// Bytes to skip past an unconvertible UTF-8 character: its first byte and any continuation
// bytes after it, so one bad character gives exactly one '?'.
std::size_t utf8CharacterLength(std::string_view text, std::size_t pos) {
    std::size_t end = pos + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return end - pos;
}

} // namespace

std::string utf8ToCp932(std::string_view utf8) {
    Converter conv("CP932", "UTF-8");
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t consumed = 0;
        if (conv.ok() && conv.convert(utf8.data() + pos, utf8.size() - pos, consumed))
            break;
        pos += consumed;
        if (!conv.ok() && static_cast<unsigned char>(utf8[pos]) < 0x80) {
            conv.append(utf8.substr(pos, 1)); // without a converter ASCII still passes
            ++pos;
            continue;
        }
        conv.append("?");
        pos += utf8CharacterLength(utf8, pos);
    }
    return conv.take();
}

std::string cp932ToUtf8(std::string_view cp932) {
    Converter conv("UTF-8", "CP932");
    std::size_t pos = 0;
    while (pos < cp932.size()) {
        std::size_t consumed = 0;
        if (conv.ok() && conv.convert(cp932.data() + pos, cp932.size() - pos, consumed))
            break;
        pos += consumed;
        conv.append("\xEF\xBF\xBD");
        // A lead byte takes its follower along only when that can be a trail byte, so a
        // damaged pair never swallows the character after it.
        const bool pair = isCp932LeadByte(static_cast<unsigned char>(cp932[pos])) &&
                          pos + 1 < cp932.size() &&
                          isCp932TrailByte(static_cast<unsigned char>(cp932[pos + 1]));
        pos += pair ? 2 : 1;
    }
    return conv.take();
}

std::size_t cp932FitLength(std::string_view cp932, std::size_t maxBytes) {
    std::size_t pos = 0;
    while (pos < cp932.size()) {
        std::size_t len = isCp932LeadByte(static_cast<unsigned char>(cp932[pos])) ? 2 : 1;
        if (pos + len > maxBytes || pos + len > cp932.size())
            break;
        pos += len;
    }
    return pos;
}

std::string utf8ToCp932Limited(std::string_view utf8, std::size_t maxBytes) {
    std::string bytes = utf8ToCp932(utf8);
    bytes.resize(cp932FitLength(bytes, maxBytes));
    return bytes;
}

} // namespace morvane
