// Text measuring and setting with arbitrary bytes and spacings: a text typed into the text
// window (or replayed) may hold any CP932 bytes, and spacings reach -1000..1000 and beyond when
// a recording is damaged. Setting it must stay inside the plane and its reported rectangle.
#include "core/tools/textLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// A font whose glyph sizes, offsets and advances come from the character code, so every code
// gives another box (some empty, some larger than the plane, some with negative advances).
class CodeFont : public morvane::GlyphSource {
public:
    CodeFont(std::int32_t height, bool vertical) : height_(height), vertical_(vertical) {}
    std::int32_t height() const override { return height_; }
    std::int32_t externalLeading() const override { return 1; }
    bool vertical() const override { return vertical_; }
    bool glyph(std::uint32_t code, morvane::GlyphBitmap &out) override {
        if (code % 17 == 0)
            return false;
        out.blackBoxX = static_cast<std::int32_t>(code % 23);
        out.blackBoxY = static_cast<std::int32_t>((code >> 3) % 29);
        out.origin = {static_cast<std::int32_t>(code % 7) - 3,
                      static_cast<std::int32_t>(code % 31) - 5};
        out.cellIncX = static_cast<std::int32_t>(code % 13) - 2;
        out.cellIncY = static_cast<std::int32_t>(code % 5) - 3;
        out.levels.assign(static_cast<std::size_t>(out.pitch() * out.blackBoxY),
                          static_cast<std::uint8_t>(code % 70));
        // Now and then a bitmap that does not fit its box.
        if (code % 19 == 0 && !out.levels.empty())
            out.levels.pop_back();
        return true;
    }

private:
    std::int32_t height_;
    bool vertical_;
};

void check(bool ok) {
    if (!ok)
        std::abort();
}

std::int32_t field(const std::uint8_t *p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    constexpr std::size_t kHeader = 18;
    if (size < kHeader)
        return 0;
    morvane::TextSetting setting;
    setting.origin = {field(data), field(data + 4)};
    setting.charSpacing = field(data + 8);
    setting.lineSpacing = field(data + 12);
    setting.density = data[16];
    CodeFont font(data[17] & 0x7F, (data[17] & 0x80) != 0);
    const std::string_view text(reinterpret_cast<const char *>(data + kHeader), size - kHeader);

    constexpr std::int32_t kSide = 48;
    std::vector<std::uint8_t> pixels(kSide * kSide, 0);
    morvane::CoveragePlane plane{pixels.data(), kSide, kSide, kSide};
    const morvane::TextRenderResult drawn = morvane::renderText(font, text, setting, &plane);
    check(drawn.glyphs >= 0);
    if (drawn.glyphs == 0) {
        check(drawn.rect.isEmpty());
        for (std::uint8_t v : pixels)
            check(v == 0);
        return 0;
    }
    const morvane::Box &r = drawn.rect;
    check(r.x >= 0 && r.y >= 0 && r.x + r.w <= kSide && r.y + r.h <= kSide);
    // Nothing outside the reported rectangle was touched.
    for (std::int32_t y = 0; y < kSide; ++y)
        for (std::int32_t x = 0; x < kSide; ++x)
            if (x < r.x || y < r.y || x >= r.x + r.w || y >= r.y + r.h)
                check(pixels[static_cast<std::size_t>(y * kSide + x)] == 0);
    // Measuring alone (no plane) walks the same text without drawing.
    check(morvane::renderText(font, text, setting, nullptr).glyphs == 0);
    return 0;
}
