#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// One colour of the palette: bytes blue, green, red, tag (the value reads 0xTTRRGGBB). The tag
// says where the colour came from: 0 default set, text sets and colour tables; 2, 3, 4, 5 the
// RGB, HSB, grey and CMYK records of a swatch file; a native file keeps its own.
struct PaletteEntry {
    std::uint32_t color = 0;
    std::string name; // UTF-8, empty when unnamed
    friend bool operator==(const PaletteEntry &, const PaletteEntry &) = default;
};

// The palette file kinds, by extension.
enum PaletteFileType : std::int32_t {
    kPaletteUnknown = 0,
    kPalettePlt = 1, // native palette
    kPalettePcs = 2, // text colour set, CR line ends
    kPaletteTxt = 3, // text colour set, CR LF line ends
    kPaletteAco = 4, // swatches, version 1
    kPaletteAct = 5, // 256-colour table
};

// The type of a path's extension, compared without regard to case; unknown when none matches.
PaletteFileType paletteTypeFromExt(std::string_view path);
// The filter text of both palette dialogs: 1 native, 2 swatch and table files, 3 text sets,
// 4 all palettes.
std::string buildPaletteFilter();
// The extension a name without one gets for a dialog filter: ".aco" for 2, ".txt" for 3,
// ".plt" otherwise.
const char *paletteDefaultExt(std::int32_t filterIndex);
// The filter that shows files of a path's extension, 0 when the extension is not a palette's.
std::int32_t paletteFilterOfExt(std::string_view path);
// The text of an error code, "(invalid error code)" above 65.
std::string paletteErrorText(std::int32_t code);

// The palette of named colours shown by the palette window, with its display values, the
// file it came from and the folder and filter indexes of its dialogs. Readers and writers
// return codes of the object and file error table (0 = no error) and leave them in errorCode.
class ColorPalette {
public:
    // Cell sizes taken from files or settings stay within these.
    static constexpr std::int32_t kMinCell = 8;
    static constexpr std::int32_t kMaxCell = 100;
    // The 16-bit counts of the native and swatch files hold no more.
    static constexpr std::size_t kMaxFileEntries = 65535;

    ColorPalette(std::int32_t cellWidth, std::int32_t cellHeight, std::int32_t columns,
                 std::int32_t rows)
        : cellWidth(cellWidth), cellHeight(cellHeight), columns(columns), rows(rows) {}

    // Gives the palette the 256 default colours: red changes fastest through the levels 0, 63,
    // 95 .. 255, then green likewise, then blue through 0, 127, 191, 255. Returns 256.
    std::int32_t fillDefault();
    // No entries, not modified, no path; folder and display values stay.
    void clear();
    // The first entry whose four bytes equal the colour, or -1.
    std::int32_t find(std::uint32_t color) const;
    std::int32_t count() const { return static_cast<std::int32_t>(entries.size()); }
    // Inserts at index (0..count); false outside.
    bool insertEntry(std::int32_t index, std::uint32_t color, std::string name);
    // Moves the entry at from in front of the one at to (to the end when to >= count): its new
    // index, or -1 when nothing moves.
    std::int32_t moveEntry(std::int32_t from, std::int32_t to);
    // Removes the entry at index; false outside.
    bool removeEntry(std::int32_t index);
    // Removes every entry with this tag byte; how many.
    std::int32_t removeTagged(std::uint8_t tag);

    // Reads a palette file by its extension, replacing the entries or appending to them;
    // loaded receives the colours taken. Reports lost colours through the thread's sink.
    std::int32_t load(const std::string &path, bool append, std::int32_t &loaded);
    // load with exceptions turned into codes, the path and folder remembered on success (a
    // failed replacing load forgets the path), and the default set when nothing is left.
    std::int32_t loadFile(const std::string &path, bool append, std::int32_t &loaded);
    // Writes the palette in the format of the type, beside the file and renamed over it when
    // complete. An empty palette gives code 3 and writes nothing.
    std::int32_t saveAs(const std::string &path, PaletteFileType type);

    // The formats, from and to bytes. Readers append entries and give the colours taken and
    // the colours the bytes declare; a reader that stops on an error keeps what it took.
    std::int32_t readPlt(std::span<const std::uint8_t> bytes, std::int32_t &loaded,
                         std::int32_t &total);
    std::int32_t readText(std::span<const std::uint8_t> bytes, std::int32_t &loaded,
                          std::int32_t &total);
    std::int32_t readAco(std::span<const std::uint8_t> bytes, std::int32_t &loaded,
                         std::int32_t &total);
    std::int32_t readAct(std::span<const std::uint8_t> bytes, std::int32_t &loaded,
                         std::int32_t &total);
    std::string writePlt() const;
    std::string writeText(bool crlf) const;
    std::string writeAco() const;
    std::string writeAct() const;
    // The reader of a type (not unknown) over bytes.
    std::int32_t readType(PaletteFileType type, std::span<const std::uint8_t> bytes,
                          std::int32_t &loaded, std::int32_t &total);

    std::vector<PaletteEntry> entries;
    std::int32_t cellWidth;
    std::int32_t cellHeight;
    std::int32_t columns;
    std::int32_t rows;
    std::string statusName = "Palette IO";
    std::int32_t errorCode = 0;
    std::int32_t errorDetail = 0;
    PaletteFileType lastType = kPaletteUnknown;
    std::string path;
    std::string folder;
    std::int32_t openFilter = 1;
    std::int32_t saveFilter = 1;
    bool modified = false;
};

// Kinds of the tokens of a text colour set line.
enum ColorSetToken : std::int32_t {
    kTokenOther = 0,
    kTokenRows = 1,
    kTokenColumns = 2,
    kTokenWidth = 3,
    kTokenHeight = 4,
    kTokenTextHeight = 5,
    kTokenSpacing = 6,
    kTokenRed = 7,
    kTokenGreen = 8,
    kTokenBlue = 9,
    kTokenName = 10,
};

// Reads the token at the start of text (one line, no line end): its kind, the number after
// a keyword in value, the characters used in consumed (at least 1 unless text is empty).
ColorSetToken nextColorSetToken(std::string_view text, std::uint32_t &value, std::size_t &consumed);

} // namespace morvane
