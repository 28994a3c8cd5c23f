// The palette file formats: native palettes (.plt), text colour sets (.pcs, .txt), swatch
// files (.aco) and colour tables (.act). Every reader checks each length against the bytes
// it has before it uses them; names are CP932 in the files and UTF-8 in memory.
#include "core/app/colorPalette.h"

#include "core/base/hsvColor.h"
#include "core/fileio/blockFileCodes.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cstdio>

namespace morvane {

namespace {

// Result codes returned beside those of BlockCode: readAct answers the first for a wrong file
// size, readAco the second for a version other than 1.
constexpr std::int32_t kUnknownFormat = 17;
constexpr std::int32_t kUnknownVersion = 18;
constexpr std::size_t kPltHeader = 32;
constexpr std::size_t kActBytes = 768;

// The tag occupies the top byte and records where a colour came from: the readers here pass 2 for
// RGB swatches, 3 for HSV, 4 for grey and 0 for colour tables.
std::uint32_t rgbOf(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t tag) {
    return tag << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

std::int32_t clampCell(std::int32_t v) {
    return std::clamp(v, ColorPalette::kMinCell, ColorPalette::kMaxCell);
}

// Little-endian and big-endian fields of a byte span whose length the caller checked.
std::uint16_t le16(const std::uint8_t *p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t le32(const std::uint8_t *p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
std::uint16_t be16(const std::uint8_t *p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

void putLe16(std::string &out, std::uint32_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8 & 0xFF);
}
void putLe32(std::string &out, std::uint32_t v) {
    putLe16(out, v & 0xFFFF);
    putLe16(out, v >> 16);
}
void putBe16(std::string &out, std::uint32_t v) {
    out += char(v >> 8 & 0xFF);
    out += char(v & 0xFF);
}

template <typename... Args> void appendFormat(std::string &out, const char *pattern, Args... args) {
    char line[512];
    // snprintf answers the length it wanted, which can exceed the buffer, or a negative number on
    // failure. The clamp limits the append to the characters really written, at most 511.
    const int n = std::snprintf(line, sizeof line, pattern, args...);
    out.append(line, static_cast<std::size_t>(std::clamp(n, 0, int(sizeof line) - 1)));
}

} // namespace

// --- native palette ---------------------------------------------------------------------------

std::string ColorPalette::writePlt() const {
    // The count is stored in 16 bits, and entries past kMaxFileEntries are left out of the file.
    const std::size_t n = std::min(entries.size(), kMaxFileEntries);
    std::string out = "PPAL";
    putLe32(out, 24); // patched below
    putLe16(out, static_cast<std::uint32_t>(cellWidth));
    putLe16(out, static_cast<std::uint32_t>(cellHeight));
    putLe16(out, static_cast<std::uint32_t>(columns));
    putLe16(out, static_cast<std::uint32_t>(rows));
    putLe16(out, 1);
    putLe16(out, static_cast<std::uint32_t>(n));
    putLe16(out, 1); // entries carry names
    putLe16(out, 4);
    // These zeros complete the 32 bytes of kPltHeader, the offset at which readPlt looks for the
    // first entry.
    out.append(8, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        putLe32(out, entries[i].color);
        const std::string name = utf8ToCp932(entries[i].name);
        // The field holds the name and 1 to 4 zero bytes, a multiple of 4 in all.
        const std::size_t field = name.empty() ? 0 : (name.size() + 4) & ~std::size_t{3};
        putLe32(out, static_cast<std::uint32_t>(field));
        out += name;
        out.append(field - name.size(), '\0');
    }
    // The size counts everything after the tag and the size field itself, so 24 header bytes plus
    // the entries. One entry with a 3-byte name adds 4 + 4 + 4 bytes and gives 36.
    const std::uint32_t size = static_cast<std::uint32_t>(24 + out.size() - kPltHeader);
    std::string sizeField;
    putLe32(sizeField, size);
    out.replace(4, 4, sizeField);
    return out;
}

// Appends to the entries already present. The cell size, columns and rows are replaced as soon as
// the header passes its checks, so a file cut short later still changes them and keeps the entries
// read up to that point.
std::int32_t ColorPalette::readPlt(std::span<const std::uint8_t> bytes, std::int32_t &loaded,
                                   std::int32_t &total) {
    loaded = total = 0;
    if (bytes.size() < kPltHeader)
        return BlockCode::kShortRead;
    const std::uint8_t *h = bytes.data();
    if (!std::equal(h, h + 4, "PPAL"))
        return BlockCode::kBadTag;
    if (le16(h + 16) != 1 || le16(h + 22) != 4)
        return BlockCode::kUnsupportedFormat;
    total = le16(h + 18);
    cellWidth = clampCell(static_cast<std::int16_t>(le16(h + 8)));
    cellHeight = clampCell(static_cast<std::int16_t>(le16(h + 10)));
    columns = static_cast<std::int16_t>(le16(h + 12));
    rows = static_cast<std::int16_t>(le16(h + 14));
    const bool named = (le16(h + 20) & 1) != 0;
    // The entry area as the header declares it; every read is checked against the bytes too.
    std::int64_t remaining = std::int64_t{static_cast<std::int32_t>(le32(h + 4))} - 24;
    std::size_t at = kPltHeader;
    // Comparing with the bytes left, instead of adding n to at, cannot overflow for a huge n. It
    // relies on at never passing the end, which holds because each advance follows a check.
    const auto have = [&](std::size_t n) { return bytes.size() - at >= n; };
    // An entry needs at least 4 bytes, so the declared area bounds the reservation: a count of
    // 1000 with 40 bytes remaining reserves room for 10.
    entries.reserve(entries.size() + static_cast<std::size_t>(std::min<std::int64_t>(
                                         total, std::max<std::int64_t>(remaining / 4, 0))));
    std::int32_t code = BlockCode::kOk;
    // Running out of the declared area ends the loop with kOk, so a caller learns of missing
    // entries by comparing loaded with total.
    for (std::int32_t i = 0; i < total && remaining > 0; ++i) {
        if (!have(4)) {
            code = BlockCode::kShortRead;
            break;
        }
        PaletteEntry entry{le32(bytes.data() + at), {}};
        at += 4;
        remaining -= 4;
        if (named) {
            if (!have(4)) {
                code = BlockCode::kShortRead;
                break;
            }
            const std::uint32_t field = le32(bytes.data() + at);
            at += 4;
            // A name longer than the rest of the file ends the read before anything is taken
            // for it.
            if (!have(field)) {
                code = BlockCode::kShortRead;
                break;
            }
            const char *name = reinterpret_cast<const char *>(bytes.data() + at);
            // The name stops at the first zero byte; a field without one is taken whole, never
            // reading past its end.
            const std::size_t length =
                static_cast<std::size_t>(std::find(name, name + field, '\0') - name);
            entry.name = cp932ToUtf8(std::string_view(name, length));
            at += field;
            // The extra 4 is the length field, which belongs to the declared area just as the name
            // does.
            remaining -= std::int64_t{field} + 4;
        }
        // Added only after its name has been read, so an entry cut off halfway is dropped and not
        // kept without a name.
        entries.push_back(std::move(entry));
        ++loaded;
    }
    return code;
}

// --- text colour set --------------------------------------------------------------------------

ColorSetToken nextColorSetToken(std::string_view text, std::uint32_t &value,
                                std::size_t &consumed) {
    value = 0;
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    const auto skipWord = [&](std::size_t from) {
        while (from < text.size() && text[from] != ' ')
            ++from;
        consumed = from;
        return kTokenOther;
    };
    if (at >= text.size()) {
        consumed = at;
        return kTokenOther;
    }
    const auto matches = [&](std::string_view word) {
        if (text.size() - at < word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            // Only the text is raised to upper case, so the words in the table must be written in
            // capitals.
            char c = text[at + i];
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            if (c != word[i])
                return false;
        }
        return true;
    };
    struct Keyword {
        std::string_view word;
        ColorSetToken kind;
    };
    // No word here begins another, so their order does not affect the result. HEIGHT is not found
    // inside TEXTHEIGHT because matching starts at the token's first character.
    static constexpr Keyword kKeywords[] = {
        {"ROWS ", kTokenRows},
        {"R:", kTokenRed},
        {"COLS ", kTokenColumns},
        {"WIDTH ", kTokenWidth},
        {"HEIGHT ", kTokenHeight},
        {"HV:0.00, SV:0.00, VV:0.00 ", kTokenName},
        {"TEXTHEIGHT ", kTokenTextHeight},
        {"SPACING ", kTokenSpacing},
        {"G:", kTokenGreen},
        {"B:", kTokenBlue},
    };
    if (text[at] == ',') {
        consumed = at + 1;
        return kTokenOther;
    }
    for (const Keyword &k : kKeywords) {
        if (!matches(k.word))
            continue;
        std::size_t p = at + k.word.size();
        // Stops right behind the marker's own space without skipping more, so spaces that begin
        // the name are preserved.
        if (k.kind == kTokenName) {
            consumed = p;
            return kTokenName;
        }
        // writeText pads components to three places, so "R:  7" has to read as 7.
        while (p < text.size() && text[p] == ' ')
            ++p;
        // A keyword with no number after it is passed over as an unknown word, and the line goes
        // on with the next one.
        if (p >= text.size() || text[p] < '0' || text[p] > '9')
            return skipWord(at + k.word.size());
        // Unsigned arithmetic makes an overlong number wrap around, where a signed one would be
        // undefined.
        std::uint32_t v = 0;
        while (p < text.size() && text[p] >= '0' && text[p] <= '9')
            v = v * 10u + std::uint32_t(text[p++] - '0');
        value = v;
        consumed = p;
        return k.kind;
    }
    return skipWord(at);
}

std::string ColorPalette::writeText(bool crlf) const {
    const char *end = crlf ? "\r\n" : "\r";
    std::string out;
    appendFormat(out, "ROWS %d%sCOLS %d%sWIDTH %d%sHEIGHT %d%sTEXTHEIGHT 0%sSPACING 1%s", rows, end,
                 columns, end, cellWidth, end, cellHeight, end, end, end);
    for (const PaletteEntry &e : entries) {
        const int r = e.color >> 16 & 0xFF, g = e.color >> 8 & 0xFF, b = e.color & 0xFF;
        if (e.name.empty()) {
            appendFormat(out, "R:%3d, G:%3d, B:%3d%s", r, g, b, end);
        } else {
            appendFormat(out, "R:%3d, G:%3d, B:%3d HV:0.00, SV:0.00, VV:0.00 ", r, g, b);
            // A line end inside a name would start a new line when read back.
            std::string name = utf8ToCp932(e.name);
            // Replacing single bytes cannot split a two-byte character, as CP932 trail bytes start
            // at 0x40, above both line ends.
            std::ranges::replace(name, '\r', ' ');
            std::ranges::replace(name, '\n', ' ');
            // The name is appended directly because appendFormat would cut it at its buffer size.
            out += name;
            out += end;
        }
    }
    return out;
}

std::int32_t ColorPalette::readText(std::span<const std::uint8_t> bytes, std::int32_t &loaded,
                                    std::int32_t &total) {
    const std::string_view all(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    // base is the count of entries from before the read and n the count of lines that gave one.
    // While hasValues is set, the current line's entry is the last one, at base + n.
    const std::size_t base = entries.size();
    std::int32_t n = 0;
    std::size_t lineStart = 0;
    // A \r\n pair yields an empty line between its two characters, which adds no entry, so both
    // line end styles read alike. The last line needs no terminator.
    while (lineStart <= all.size()) {
        std::size_t lineEnd = all.find_first_of("\r\n", lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = all.size();
        std::string_view line = all.substr(lineStart, lineEnd - lineStart);
        bool hasValues = false;
        while (!line.empty()) {
            std::uint32_t value = 0;
            std::size_t used = 0;
            const ColorSetToken kind = nextColorSetToken(line, value, used);
            const auto asInt = static_cast<std::int32_t>(value);
            switch (kind) {
            case kTokenRows:
                rows = asInt;
                break;
            case kTokenColumns:
                columns = asInt;
                break;
            case kTokenWidth:
                cellWidth = std::clamp(asInt, kMinCell, kMaxCell);
                break;
            case kTokenHeight:
                cellHeight = std::clamp(asInt, kMinCell, kMaxCell);
                break;
            case kTokenRed:
            case kTokenGreen:
            case kTokenBlue: {
                // The first component on a line creates its entry, in whichever order the
                // components come; those that are absent keep the entry's initial colour.
                if (!hasValues) {
                    entries.push_back({});
                    hasValues = true;
                }
                const int shift = kind == kTokenRed ? 16 : kind == kTokenGreen ? 8 : 0;
                std::uint32_t &c = entries[base + static_cast<std::size_t>(n)].color;
                // Replaces one byte of the colour and leaves the others. Only the low 8 bits of
                // the number count, so 300 is stored as 44.
                c = (c & ~(0xFFu << shift)) | (value & 0xFF) << shift;
                break;
            }
            case kTokenName:
                // A name before any value of its line has no colour to belong to: the file
                // is damaged there, and the lines before it are what it gives.
                if (!hasValues) {
                    loaded = total = n;
                    return BlockCode::kUnexpected;
                }
                entries[base + static_cast<std::size_t>(n)].name = cp932ToUtf8(line.substr(used));
                // The rest of the line belongs to the name, so commas or keywords inside it are
                // not parsed as tokens.
                used = line.size();
                break;
            default:
                break;
            }
            // Dropping at least one character guarantees that the loop ends.
            line.remove_prefix(std::max<std::size_t>(used, 1));
        }
        if (hasValues)
            ++n;
        lineStart = lineEnd + 1;
    }
    loaded = total = n;
    return BlockCode::kOk;
}

// --- swatches ---------------------------------------------------------------------------------

std::string ColorPalette::writeAco() const {
    const std::size_t n = std::min(entries.size(), kMaxFileEntries);
    std::string out;
    putBe16(out, 1);
    putBe16(out, static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t c = entries[i].color;
        putBe16(out, 0);
        // Multiplying by 257 stretches 0..255 over the full 16 bits: 255 becomes 65535 and 128
        // becomes 32896. readAco gets the same byte back, but the tag in the top byte is not
        // written.
        putBe16(out, (c >> 16 & 0xFF) * 257);
        putBe16(out, (c >> 8 & 0xFF) * 257);
        putBe16(out, (c & 0xFF) * 257);
        putBe16(out, 0);
    }
    return out;
}

std::int32_t ColorPalette::readAco(std::span<const std::uint8_t> bytes, std::int32_t &loaded,
                                   std::int32_t &total) {
    loaded = total = 0;
    if (bytes.size() < 4)
        return BlockCode::kShortRead;
    if (be16(bytes.data()) != 1)
        return kUnknownVersion;
    total = be16(bytes.data() + 2);
    std::size_t at = 4;
    // The step sits in the loop header so that the continue for an unknown colour space still
    // moves on by a whole record.
    for (std::int32_t i = 0; i < total; ++i, at += 10) {
        // A short file returns at once, and the swatches added before it stay in entries and in
        // loaded.
        if (bytes.size() - at < 10)
            return BlockCode::kShortRead;
        const std::uint8_t *r = bytes.data() + at;
        const std::uint32_t w = be16(r + 2), x = be16(r + 4), y = be16(r + 6);
        std::uint32_t color = 0;
        switch (be16(r)) {
        case 0:
            color = rgbOf(w * 255 / 65535, x * 255 / 65535, y * 255 / 65535, 2);
            break;
        case 1: {
            // The 16 bits cover a full turn, so multiplying by 360 gives 16.16 degrees directly:
            // 32768 becomes 180 degrees. The other two need 64 bits before the division, as 65535
            // * 255 * 65536 exceeds an int32.
            const HsvColor hsv{static_cast<std::int32_t>(w * 360),
                               static_cast<std::int32_t>(std::int64_t{x} * 255 * 65536 / 65535),
                               static_cast<std::int32_t>(std::int64_t{y} * 255 * 65536 / 65535)};
            Rgb8 rgb;
            hsvToRgb(hsv, rgb);
            color = rgbOf(rgb.red, rgb.green, rgb.blue, 3);
            break;
        }
        case 2:
            // The components are not converted; the entry takes its place in the list with RGB
            // zero and tag 5.
            color = 5u << 24;
            break;
        case 8: {
            // Grey runs from 0 to 10000 here, so 10000 gives 255 and 5000 gives 127.
            const std::uint32_t grey = w * 255 / 10000;
            color = rgbOf(grey, grey, grey, 4);
            break;
        }
        default:
            continue;
        }
        entries.push_back({color, {}});
        ++loaded;
    }
    return BlockCode::kOk;
}

// --- colour table -----------------------------------------------------------------------------

std::string ColorPalette::writeAct() const {
    // The table has a fixed size: with fewer than 256 entries the rest stays black, and entries
    // past 256 are left out.
    std::string out(kActBytes, '\0');
    const std::size_t n = std::min<std::size_t>(entries.size(), 256);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t c = entries[i].color;
        out[3 * i] = char(c >> 16 & 0xFF);
        out[3 * i + 1] = char(c >> 8 & 0xFF);
        out[3 * i + 2] = char(c & 0xFF);
    }
    return out;
}

std::int32_t ColorPalette::readAct(std::span<const std::uint8_t> bytes, std::int32_t &loaded,
                                   std::int32_t &total) {
    loaded = total = 0;
    // The table has no tag or header, so its exact size is the only thing that can identify it.
    if (bytes.size() != kActBytes)
        return kUnknownFormat;
    // Adds 256 entries every time, so a shorter palette saved by writeAct comes back with its
    // black filling as entries.
    for (std::size_t i = 0; i < 256; ++i)
        entries.push_back({rgbOf(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2], 0), {}});
    loaded = total = 256;
    return BlockCode::kOk;
}

} // namespace morvane
