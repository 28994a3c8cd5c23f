#include "platform/kanaWidth.h"

#include <cstdint>

namespace morvane {

namespace {

// Full-width forms of U+FF61..U+FF9F in order.
constexpr char16_t kFullWidth[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ',
    u'ョ', u'ッ', u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ',
    u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ',
    u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ',
    u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜'};
constexpr char32_t kFirstHalf = 0xFF61;
constexpr char32_t kVoicedMark = 0xFF9E;
constexpr char32_t kSemiVoicedMark = 0xFF9F;

// The code point of the three-byte UTF-8 sequence at text[at], or 0 when there is none.
char32_t threeByteAt(std::string_view text, std::size_t at) {
    if (at + 2 >= text.size())
        return 0;
    const auto b0 = static_cast<std::uint8_t>(text[at]);
    const auto b1 = static_cast<std::uint8_t>(text[at + 1]);
    const auto b2 = static_cast<std::uint8_t>(text[at + 2]);
    if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80)
        return 0;
    return (char32_t{b0} & 0x0F) << 12 | (char32_t{b1} & 0x3F) << 6 | (char32_t{b2} & 0x3F);
}

void appendUtf8(std::string &out, char32_t c) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

bool isHalfWidth(char32_t c) { return c >= kFirstHalf && c <= kSemiVoicedMark; }

// The full-width kana with the mark, or 0 when no single character holds both. In the
// full-width block the voiced form follows its kana (カ ガ), and the semi-voiced one comes
// second (ハ バ パ); the small ッ among them takes no mark.
char32_t joined(char32_t kana, char32_t mark) {
    const bool kaToTo = kana >= u'カ' && kana <= u'ト' && kana != u'ッ';
    const bool haToHo = kana >= u'ハ' && kana <= u'ホ';
    if (mark == kVoicedMark) {
        if (kana == u'ウ')
            return u'ヴ';
        if (kaToTo || haToHo)
            return kana + 1;
    } else if (mark == kSemiVoicedMark && haToHo) {
        return kana + 2;
    }
    return 0;
}

} // namespace

std::string fullWidthKana(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const char32_t c = threeByteAt(text, at);
        if (!isHalfWidth(c)) {
            out += text[at++];
            continue;
        }
        at += 3;
        const char32_t full = kFullWidth[c - kFirstHalf];
        if (const char32_t mark = threeByteAt(text, at);
            mark == kVoicedMark || mark == kSemiVoicedMark) {
            if (const char32_t both = joined(full, mark)) {
                appendUtf8(out, both);
                at += 3;
                continue;
            }
        }
        appendUtf8(out, full);
    }
    return out;
}

} // namespace morvane
