#include "platform/cp932.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace morvane {
namespace {

// One conversion direction over glibc iconv; the descriptor is opened per call, which keeps
// the converter free of shared state.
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
    bool convert(const char *in, std::size_t inLen, std::string &out, std::size_t &consumed) {
        char *src = const_cast<char *>(in);
        std::size_t left = inLen;
        char buf[256];
        while (left > 0) {
            char *dst = buf;
            std::size_t room = sizeof buf;
            std::size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buf, static_cast<std::size_t>(dst - buf));
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
                consumed = inLen - left;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
                return false;
            }
        }
        consumed = inLen;
        return true;
    }

private:
    iconv_t cd_;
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
    std::string out;
    Converter conv("CP932", "UTF-8");
    if (!conv.ok()) {
        for (unsigned char c : utf8)
            out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        return out;
    }
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t consumed = 0;
        if (conv.convert(utf8.data() + pos, utf8.size() - pos, out, consumed))
            break;
        pos += consumed;
        out.push_back('?');
        pos += utf8CharacterLength(utf8, pos);
    }
    return out;
}

std::string cp932ToUtf8(std::string_view cp932) {
    std::string out;
    Converter conv("UTF-8", "CP932");
    std::size_t pos = 0;
    while (pos < cp932.size()) {
        std::size_t consumed = 0;
        if (conv.ok() && conv.convert(cp932.data() + pos, cp932.size() - pos, out, consumed))
            break;
        pos += consumed;
        out.append("\xEF\xBF\xBD");
        std::size_t skip = isCp932LeadByte(static_cast<unsigned char>(cp932[pos])) ? 2 : 1;
        pos += std::min(skip, cp932.size() - pos);
    }
    return out;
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
