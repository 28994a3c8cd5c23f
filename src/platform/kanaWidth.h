#pragma once

#include <string>
#include <string_view>

namespace morvane {

// The UTF-8 text with its half-width katakana and half-width Japanese punctuation
// (U+FF61..U+FF9F) written in full width; a half-width voiced or semi-voiced mark joins the
// kana before it where one full-width character holds both ("ﾌｧｲﾙ" -> "ファイル", "ﾃﾞｨ" ->
// "ディ", "ﾊﾟ" -> "パ"), and stands as its own full-width mark elsewhere. Everything else is
// copied unchanged.
std::string fullWidthKana(std::string_view text);

} // namespace morvane
