/*
 * Checks a ColorPalette at three levels: editing its entries in memory, reading and writing the
 * byte formats, and loading or saving files with reports to a message sink. A colour is one word
 * with a tag in the top byte and red, green and blue below it. The read functions append to the
 * entries already there, return 0 or an error code, and fill in how many colours were loaded and
 * how many were announced. loadFile builds on them and decides whether the old entries are
 * replaced, and falls back to the default set when a replacing load gives nothing usable.
 */
#include "core/app/colorPalette.h"

#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include <string>
#include <unistd.h>
#include <vector>

namespace morvane {
namespace {

using Kind = RecordingMessageSink::Kind;

// Returns a view, not a copy, so the string must outlive its use. Passing a temporary works within
// one call expression, because the temporary lives until the end of that expression.
std::span<const std::uint8_t> bytesOf(const std::string &s) {
    return {reinterpret_cast<const std::uint8_t *>(s.data()), s.size()};
}

// A palette with named, unnamed and tagged entries and display values that differ from the
// defaults.
ColorPalette sample() {
    // The arguments are cell width, cell height, columns and rows. The palettes that read this one
    // back start with 16, 24, 1, 1, so a field the reader skips shows up as a difference.
    ColorPalette p(20, 12, 9, 3);
    p.entries = {{0x00FF0000, "赤"}, {0x0200FF00, ""}, {0x0512AB34, "a b  c"}, {0xFF0000FF, "ab"}};
    return p;
}

// A native file by hand: header fields, then entries as given.
std::string pltHeader(std::uint32_t size, std::uint16_t count, std::uint16_t flags,
                      std::uint16_t version = 1, std::uint16_t perColour = 4) {
    // Builds the 32 header bytes: 4 for the magic, 4 for size, eight 16-bit fields and 8 zero
    // bytes. size counts what follows the size field itself, so a file without entries has 24 and
    // the cases below write 24 plus the bytes of their entries. In those cases, flags 0 gives
    // entries of a bare colour and flags 1 gives colours followed by a name length.
    std::string h = "PPAL";
    // Appends the n lowest bytes of v, least significant first.
    const auto le = [&h](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            h += char(v >> (8 * i) & 0xFF);
    };
    le(size, 4);
    le(20, 2);
    le(12, 2);
    le(9, 2);
    le(3, 2);
    le(version, 2);
    le(count, 2);
    le(flags, 2);
    le(perColour, 2);
    h.append(8, '\0');
    return h;
}

// The casts to char make the braces a list of characters, so zero bytes are kept as part of the
// string.
std::string le32(std::uint32_t v) {
    return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24)};
}

TEST(ColorPaletteEntries, MoveInsertRemoveFollowTheirIndexRules) {
    ColorPalette p(16, 24, 16, 8);
    // The colour is the entry's original index, so after a move or removal it tells where the
    // entry came from.
    for (std::uint32_t i = 0; i < 8; ++i)
        ASSERT_TRUE(p.insertEntry(p.count(), i, {}));
    // An insert position may run from 0 to count, where count appends. With 8 entries, 9 and -1
    // are both refused.
    EXPECT_FALSE(p.insertEntry(9, 0, {}));
    EXPECT_FALSE(p.insertEntry(-1, 0, {}));
    // to names the gap in front of an entry, counted before the moved one is taken out. Moving 2
    // to gap 5 therefore ends at index 4, and 0 to gap 8 ends at 7, the last place. Gaps 2 and 3
    // both touch entry 2, so nothing would move and the result is -1, as for an index out of
    // range.
    struct Case {
        std::int32_t from, to, result;
    } cases[] = {{2, 5, 4}, {2, 3, -1}, {2, 2, -1}, {0, 8, 7}, {5, 1, 1}, {8, 0, -1}, {-1, 3, -1}};
    for (const Case &c : cases) {
        // Working on a copy gives each case the original order, and clearing modified shows that a
        // refused move leaves the flag alone.
        ColorPalette q = p;
        q.modified = false;
        EXPECT_EQ(q.moveEntry(c.from, c.to), c.result) << c.from << " -> " << c.to;
        EXPECT_EQ(q.modified, c.result >= 0);
        if (c.result >= 0) {
            EXPECT_EQ(q.entries[static_cast<std::size_t>(c.result)].color,
                      static_cast<std::uint32_t>(c.from));
        }
    }
    // The tag is put into the top byte without touching the colour below. Removing entries 3 and 6
    // then slides the old entry 4 down to index 3.
    p.entries[3].color |= 5u << 24;
    p.entries[6].color |= 5u << 24;
    EXPECT_EQ(p.removeTagged(5), 2);
    EXPECT_EQ(p.count(), 6);
    EXPECT_EQ(p.entries[3].color, 4u);
}

TEST(PaletteFiles, TypesFiltersAndTexts) {
    // The comparison ignores case and looks at the last extension, so x.unknown.pal is judged by
    // .pal.
    EXPECT_EQ(paletteTypeFromExt("/a/b.PLT"), kPalettePlt);
    EXPECT_EQ(paletteTypeFromExt("x.Txt"), kPaletteTxt);
    EXPECT_EQ(paletteTypeFromExt("x.unknown.pal"), kPaletteUnknown);
    EXPECT_EQ(paletteTypeFromExt("x"), kPaletteUnknown);
    EXPECT_EQ(paletteFilterOfExt("a.act"), 2);
    // Not the inverse of paletteDefaultExt: .pcs gives 3 here, while 3 gives .txt there.
    EXPECT_EQ(paletteFilterOfExt("a.pcs"), 3);
    EXPECT_EQ(paletteFilterOfExt("a.bmp"), 0);
    EXPECT_STREQ(paletteDefaultExt(3), ".txt");
    EXPECT_STREQ(paletteDefaultExt(4), ".plt");
    EXPECT_TRUE(buildPaletteFilter().starts_with("モルバン palette (*.plt)|*.plt|Adobe"));
    EXPECT_EQ(paletteErrorText(16), "未知の拡張子です(16)");
    // A code without a text of its own gets this fallback, without the number.
    EXPECT_EQ(paletteErrorText(66), "(invalid error code)");
}

// Every written format reads back with what it carries.
TEST(PaletteFiles, RoundTripsKeepWhatEachFormatCarries) {
    const ColorPalette src = sample();
    {
        ColorPalette p(16, 24, 1, 1);
        std::int32_t loaded = 0, total = 0;
        ASSERT_EQ(p.readPlt(bytesOf(src.writePlt()), loaded, total), 0);
        EXPECT_EQ(loaded, 4);
        EXPECT_EQ(p.entries, src.entries);
        EXPECT_EQ(std::tuple(p.cellWidth, p.cellHeight, p.columns, p.rows),
                  std::tuple(20, 12, 9, 3));
    }
    for (bool crlf : {false, true}) {
        ColorPalette p(16, 24, 1, 1);
        std::int32_t loaded = 0, total = 0;
        const std::string text = src.writeText(crlf);
        // With crlf off the text must hold no line feed at all, as its lines then end in a lone
        // carriage return. readText has to accept both endings.
        EXPECT_EQ(text.find(crlf ? "\r\n" : "\n") != std::string::npos, crlf);
        ASSERT_EQ(p.readText(bytesOf(text), loaded, total), 0);
        ASSERT_EQ(loaded, 4);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(p.entries[i].color, src.entries[i].color & 0xFFFFFF); // tag read as 0
            EXPECT_EQ(p.entries[i].name, src.entries[i].name);
        }
        EXPECT_EQ(std::tuple(p.cellWidth, p.cellHeight, p.columns, p.rows),
                  std::tuple(20, 12, 9, 3));
    }
    {
        ColorPalette p(16, 24, 1, 1);
        std::int32_t loaded = 0, total = 0;
        // Byte 6 is the first colour component: 2 bytes of version, 2 of count and 2 of colour
        // space come before it.
        const std::string aco = src.writeAco();
        EXPECT_EQ(static_cast<unsigned char>(aco[6]), 0xFF); // red 255 as 255 x 257
        EXPECT_EQ(static_cast<unsigned char>(aco[7]), 0xFF);
        ASSERT_EQ(p.readAco(bytesOf(aco), loaded, total), 0);
        ASSERT_EQ(loaded, 4);
        // The tags of the source are 0, 2, 5 and 0xFF, yet the entries come back with tag 2, since
        // they are written as RGB records.
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(p.entries[i].color, (src.entries[i].color & 0xFFFFFF) | 2u << 24);
    }
    {
        ColorPalette big(16, 24, 1, 1);
        // The mask keeps the tag byte at 0: from i = 255 on, the product passes 0xFFFFFF and would
        // spill into it. The 300 entries are more than the 256 that the table format holds, so the
        // last 44 are not written.
        for (std::uint32_t i = 0; i < 300; ++i)
            big.entries.push_back({i * 0x010203u & 0xFFFFFF, {}});
        ColorPalette p(16, 24, 1, 1);
        std::int32_t loaded = 0, total = 0;
        ASSERT_EQ(p.readAct(bytesOf(big.writeAct()), loaded, total), 0);
        ASSERT_EQ(loaded, 256);
        for (std::size_t i = 0; i < 256; ++i)
            ASSERT_EQ(p.entries[i], big.entries[i]);
    }
}

TEST(PaletteFiles, NativeNameFieldsAndDeclaredArea) {
    ColorPalette p(16, 24, 1, 1);
    p.entries = {{1, "ab"}, {2, "abcd"}, {3, ""}};
    const std::string plt = p.writePlt();
    // 32 header bytes; entry "ab": colour, length 4, "ab\0\0"; "abcd": length 8; none: 0.
    EXPECT_EQ(plt.substr(36, 8), le32(4) + std::string("ab\0\0", 4));
    // A name is stored with at least one zero byte and padded to a multiple of 4: "ab" takes 4 and
    // "abcd" takes 8. The entries thus start at 32, 44 and 60, with the length 4 bytes after the
    // start and the name 4 bytes after that.
    EXPECT_EQ(plt.substr(48, 4), le32(8));
    EXPECT_EQ(plt.substr(52, 8), std::string("abcd\0\0\0\0", 8));
    EXPECT_EQ(plt.substr(64, 4), le32(0));
    EXPECT_EQ(plt.size(), 68u);
    EXPECT_EQ(plt.substr(4, 4), le32(68 - 8));

    // The declared area limits the read even when more bytes follow: 7 x 4 bytes cover 7 of 10
    // colours, and that still returns 0. Code 13 means that the bytes end before the declared
    // content does; whole entries read up to there are kept, so 18 bytes leave 4. A wrong magic
    // gives 32, and a version or colour size that is not handled gives 21.
    struct Case {
        const char *what;
        std::string bytes;
        std::int32_t code, loaded, total;
    } cases[] = {
        {"no names", pltHeader(24 + 8, 2, 0) + le32(0x11) + le32(0x22), 0, 2, 2},
        {"area covers 7 of 10", pltHeader(24 + 7 * 4, 10, 0) + std::string(10 * 4, '\1'), 0, 7, 10},
        {"extra bytes skipped", pltHeader(24 + 12, 1, 0) + le32(0x33) + std::string(8, 'x'), 0, 1,
         1},
        {"cut inside the fifth", pltHeader(24 + 40, 10, 0) + std::string(4 * 4 + 2, '\1'), 13, 4,
         10},
        {"name past the end", pltHeader(100, 2, 1) + le32(1) + le32(0x7FFFFFF0) + "ab", 13, 0, 2},
        {"no magic", "XPAL" + pltHeader(24, 0, 0).substr(4), 32, 0, 0},
        {"version 2", pltHeader(24, 0, 0, 2), 21, 0, 0},
        {"3 bytes per colour", pltHeader(24, 0, 0, 1, 3), 21, 0, 0},
        {"short header", std::string("PPAL", 4), 13, 0, 0},
    };
    for (const Case &c : cases) {
        ColorPalette q(16, 24, 1, 1);
        // Starting from -1 shows that the reader sets loaded on failing reads too.
        std::int32_t loaded = -1, total = -1;
        EXPECT_EQ(q.readPlt(bytesOf(c.bytes), loaded, total), c.code) << c.what;
        EXPECT_EQ(loaded, c.loaded) << c.what;
        EXPECT_EQ(q.count(), c.loaded) << c.what;
        // Total is compared only for reads that return 0.
        if (c.code != 32 && c.code != 21 && c.code != 13) {
            EXPECT_EQ(total, c.total) << c.what;
        }
    }
}

TEST(PaletteFiles, TextSetTokensAndLines) {
    // Keys match in either case and spaces before a number are skipped. A value keeps its low
    // byte: 300 is 0x12C and gives 0x2C. A key without a number counts as 0 and unknown words are
    // passed over, so the last line gives green 5 alone. What follows the VV value is the name,
    // with its inner spaces kept. Lines with cell and grid settings add no entry.
    struct Case {
        const char *text;
        std::vector<PaletteEntry> want;
    } cases[] = {
        {"r:10,g:20,b:30", {{0x0A141E, ""}}},
        {"R:300, G:  1, B:2", {{0x2C0102, ""}}},
        {"R:  1, G:  2, B:  3 HV:0.00, SV:0.00, VV:0.00 my  name\r\nR:4,G:5,B:6\n",
         {{0x010203, "my  name"}, {0x040506, ""}}},
        {"ROWS 2\rCOLS 3\rWIDTH 20\rHEIGHT 30\rTEXTHEIGHT 0\rSPACING 1\r", {}},
        {"R: G:5 xyz B", {{0x000500, ""}}},
    };
    for (const Case &c : cases) {
        ColorPalette p(16, 24, 1, 1);
        std::int32_t loaded = 0, total = 0;
        const std::string text = c.text;
        EXPECT_EQ(p.readText(bytesOf(text), loaded, total), 0) << c.text;
        EXPECT_EQ(p.entries, c.want) << c.text;
        EXPECT_EQ(total, static_cast<std::int32_t>(c.want.size()));
    }
    {
        // A name before any value of its line belongs to no colour: the read fails there and
        // keeps the lines before it.
        ColorPalette p(16, 24, 1, 1);
        std::int32_t loaded = 0, total = 0;
        const std::string text = "R:1,G:2,B:3\rHV:0.00, SV:0.00, VV:0.00 lost\rR:7";
        EXPECT_EQ(p.readText(bytesOf(text), loaded, total), 4);
        EXPECT_EQ(p.entries, (std::vector<PaletteEntry>{{0x010203, ""}}));
        EXPECT_EQ(std::pair(loaded, total), std::pair(1, 1));
    }
    ColorPalette p(16, 24, 1, 1);
    std::int32_t loaded = 0, total = 0;
    // Cell sizes are clamped, the width from 2 up to 8 and the height from 500 down to 100, while
    // 7 rows are taken as they are.
    const std::string cells = "WIDTH 2\rHEIGHT 500\rROWS 7\r";
    p.readText(bytesOf(cells), loaded, total);
    EXPECT_EQ(std::tuple(p.cellWidth, p.cellHeight, p.rows), std::tuple(8, 100, 7));

    // Appending: a named first line names the entry that carries its colour.
    ColorPalette q(16, 24, 1, 1);
    // With five entries in place the new colour gets index 5. A name stored by its position in the
    // text would land on entry 0 instead.
    q.entries.assign(5, {});
    const std::string named = "R:1,G:2,B:3 HV:0.00, SV:0.00, VV:0.00 five";
    q.readText(bytesOf(named), loaded, total);
    ASSERT_EQ(q.count(), 6);
    EXPECT_EQ(q.entries[5].name, "five");
}

TEST(PaletteFiles, SwatchSpacesAndTables) {
    // Writes the values as 16-bit words, high byte first, the order that swatch files use.
    const auto be = [](std::initializer_list<int> v) {
        std::string s;
        for (int x : v) {
            s += char(x >> 8 & 0xFF);
            s += char(x & 0xFF);
        }
        return s;
    };
    ColorPalette p(16, 24, 1, 1);
    std::int32_t loaded = 0, total = 0;
    // Version 1 and a count of 5, then five records of a colour space and four components. The
    // space decides the tag: 0 (RGB) gives 2, 1 (HSB) gives 3, 8 (grey) gives 4 and 2 (CMYK) gives
    // 5. A component of 32768 becomes 32768 / 257 = 127, or 0x7F; as a hue it is half the circle,
    // 180 degrees. A grey of 10000 is white.
    const std::string aco = be({1,     5,     0, 65535, 32768, 0, 0, 7, 1, 1, 1, 1, 1, 32768,
                                65535, 65535, 0, 8,     10000, 0, 0, 0, 2, 1, 2, 3, 4});
    ASSERT_EQ(p.readAco(bytesOf(aco), loaded, total), 0);
    EXPECT_EQ(total, 5);
    EXPECT_EQ(loaded, 4); // the record in space 7 takes no entry
    ASSERT_EQ(p.count(), 4);
    EXPECT_EQ(p.entries[0].color, 0x02FF7F00u);
    EXPECT_EQ(p.entries[1].color, 0x0300FFFFu); // hue 180: cyan
    EXPECT_EQ(p.entries[2].color, 0x04FFFFFFu);
    EXPECT_EQ(p.entries[3].color >> 24, 5u);
    ColorPalette q(16, 24, 1, 1);
    EXPECT_EQ(q.readAco(bytesOf(be({2, 0})), loaded, total), 18);
    // Three records are announced, but the data stops after one, which is kept despite the error.
    EXPECT_EQ(q.readAco(bytesOf(be({1, 3, 0, 1, 2, 3, 0})), loaded, total), 13);
    EXPECT_EQ(q.count(), 1);
    // A table of 256 colours with 3 bytes each takes 768 bytes. Neither four bytes more nor one
    // byte less is accepted.
    EXPECT_EQ(q.readAct(bytesOf(std::string(772, '\0')), loaded, total), 17);
    EXPECT_EQ(q.readAct(bytesOf(std::string(767, '\0')), loaded, total), 17);
}

// The sink is declared first, so it is in place before the palette exists and is removed after it.
class PaletteLoad : public ::testing::Test {
protected:
    RecordingMessageSink::Installed sink_;
    TempDir dir_;
    ColorPalette palette_{16, 24, 16, 8};
    std::int32_t loaded_ = 0;
};

TEST_F(PaletteLoad, FailedReplacingLoadsLeaveTheDefaultsAndForgetThePath) {
    const std::string good = dir_.file("good.plt");
    ColorPalette src = sample();
    ASSERT_EQ(src.saveAs(good, kPalettePlt), 0);
    ASSERT_EQ(palette_.loadFile(good, false, loaded_), 0);
    EXPECT_EQ(palette_.path, good);
    EXPECT_EQ(palette_.folder, dir_.path());
    EXPECT_FALSE(palette_.modified);
    EXPECT_EQ(loaded_, 4);

    // The second argument is true for appending. A failing load then leaves entries and path as
    // they were, in contrast to the replacing loads below.
    EXPECT_EQ(palette_.loadFile(dir_.file("x.bmp"), true, loaded_), 16);
    EXPECT_EQ(palette_.count(), 4); // appending: unchanged
    EXPECT_EQ(palette_.path, good);

    ASSERT_TRUE(writeFileBytes(dir_.file("bad.act"), "short"));
    // One name for each kind of failure: an extension without a reader, a file that does not exist
    // and a file of the wrong length.
    for (const char *name : {"x.bmp", "missing.plt", "bad.act"}) {
        // Loading the good file again restores its path and 4 entries; otherwise the first failure
        // would already have emptied the path for the later ones.
        palette_.loadFile(good, false, loaded_);
        const std::int32_t code = palette_.loadFile(dir_.file(name), false, loaded_);
        EXPECT_NE(code, 0) << name;
        EXPECT_EQ(palette_.count(), 256) << name;
        EXPECT_TRUE(palette_.modified) << name;
        EXPECT_TRUE(palette_.path.empty()) << name;
    }
    EXPECT_EQ(palette_.loadFile(dir_.file("missing.plt"), false, loaded_), 10);
}

TEST_F(PaletteLoad, ReportsAndModifiedFlag) {
    const std::string file = dir_.file("seven.plt");
    ASSERT_TRUE(writeFileBytes(file, pltHeader(24 + 7 * 4, 10, 0) + std::string(7 * 4, '\1')));
    ASSERT_EQ(palette_.loadFile(file, false, loaded_), 0);
    EXPECT_EQ(loaded_, 7);
    // The load succeeds, but the palette holds 7 of the 10 colours announced and no longer stands
    // for the whole file, so it counts as modified.
    EXPECT_TRUE(palette_.modified);
    EXPECT_EQ(sink_.texts(Kind::Warning).back(), "10個中3個のパレットが読み込めませんでした！\n");
    EXPECT_NE(sink_.joined(Kind::Info).find("Palette IO: 10個中7個のパレットを読み込みました。"),
              std::string::npos);

    const std::string empty = dir_.file("empty.txt");
    ASSERT_TRUE(writeFileBytes(empty, "ROWS 1\r\n"));
    // A text without colours is not an error: the result is 0, with a warning and the default set
    // in place of the entries.
    EXPECT_EQ(palette_.loadFile(empty, false, loaded_), 0);
    EXPECT_EQ(sink_.texts(Kind::Warning).back(), "有効なパレットがありませんでした！\n");
    EXPECT_EQ(palette_.count(), 256);

    const std::string full = dir_.file("full.pcs");
    ASSERT_EQ(sample().saveAs(full, kPalettePcs), 0);
    EXPECT_EQ(palette_.loadFile(full, false, loaded_), 0);
    EXPECT_FALSE(palette_.modified);
    // Appending always makes the palette differ from the file it was loaded from, even when the
    // file was read in full.
    EXPECT_EQ(palette_.loadFile(full, true, loaded_), 0);
    EXPECT_TRUE(palette_.modified);
    EXPECT_EQ(palette_.count(), 8);

    // Swatch files drop CMYK colours, also those that were there before an appending load.
    palette_.entries[0].color = 5u << 24;
    const std::string aco = dir_.file("c.aco");
    // The lengths are given because the literals contain zero bytes. The file holds two records in
    // space 2, so with the entry tagged above 3 colours are dropped and 8 + 2 - 3 = 7 remain.
    ASSERT_TRUE(writeFileBytes(aco, std::string("\0\1\0\2", 4) + std::string("\0\2", 2) +
                                        std::string(8, '\0') + std::string("\0\2", 2) +
                                        std::string(8, '\0')));
    ASSERT_EQ(palette_.loadFile(aco, true, loaded_), 0);
    EXPECT_EQ(sink_.texts(Kind::Warning).back(), "ACO file: 3個のCMYKカラーは無視されます!\n");
    EXPECT_EQ(palette_.count(), 7);
}

TEST_F(PaletteLoad, SavesRefuseEmptyAndUnknownAndKeepTheOldFileOnFailure) {
    const std::string file = dir_.file("p.plt");
    palette_.entries.clear();
    EXPECT_EQ(palette_.saveAs(file, kPalettePlt), 3);
    EXPECT_FALSE(std::filesystem::exists(file));
    palette_.fillDefault();
    EXPECT_EQ(palette_.saveAs(file, kPaletteUnknown), 17);
    // Set by hand so that the check after the save shows the flag being cleared.
    palette_.modified = true;
    ASSERT_EQ(palette_.saveAs(file, kPalettePlt), 0);
    EXPECT_FALSE(palette_.modified);
    EXPECT_EQ(palette_.path, file);
    const std::string before = readFileBytes(file);
    // Without write permission on the directory no file can be created in it, though the old file
    // itself could still be overwritten. The expected code 10 therefore means that the save needs
    // a new file beside the old one and leaves the old bytes alone when that fails.
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::owner_exec);
    palette_.entries.resize(3);
    const std::int32_t code = palette_.saveAs(file, kPalettePlt);
    // Restored before the checks, so the temporary directory can be removed whatever their
    // outcome.
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all);
    // Permission bits do not stop root, for whom the save would succeed.
    if (getuid() != 0) {
        EXPECT_EQ(code, 10);
        EXPECT_EQ(readFileBytes(file), before);
    }
}

} // namespace
} // namespace morvane
