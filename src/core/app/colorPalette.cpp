/*
 * Keeps the list of palette colours, edits it and moves it to and from files. A load reads the
 * whole file into memory, and readType hands the bytes to the reader for the extension; saveAs has
 * a writer build all the bytes before the file is replaced. loadFile wraps load to catch
 * exceptions and to make sure that the palette is not left empty. The methods share errorCode,
 * modified and path: the single-entry edits set modified, and a successful save clears it and
 * records the path.
 */
#include "core/app/colorPalette.h"

#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"
#include "core/fileio/blockFileCodes.h"
#include "platform/file.h"
#include "platform/replaceFile.h"

#include <algorithm>
#include <cstdio>

namespace morvane {

namespace {

constexpr std::int32_t kUnknownExtension = 16;
constexpr std::int32_t kUnknownFormat = 17;

// ".unknown.pal" holds two dots and so never equals an extension.
constexpr const char *kExtensions[] = {".unknown.pal", ".plt", ".pcs", ".txt", ".aco", ".act"};

// Only the letters A to Z are folded; other bytes, including those of UTF-8 text, must match
// exactly.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

template <typename... Args> std::string format(const char *pattern, Args... args) {
    // The first pass only measures. The second is given one byte more than the text's size, for
    // the terminating zero, which lands on the string's own terminator. The arguments go through C
    // varargs, so strings must be passed as char pointers. A formatting error gives an empty text.
    const int n = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}

// The whole file, read while others may not write it; 10 when it cannot be opened, 13 when it
// gives fewer bytes than its length.
std::int32_t readWholeFile(const std::string &path, std::vector<std::uint8_t> &bytes) {
    File file;
    FileException error(FileCause::Generic, 0, path);
    if (!file.open(path, File::ModeRead | File::ShareDenyWrite, &error))
        return BlockCode::kCannotOpen;
    bytes.resize(static_cast<std::size_t>(file.length()));
    // The buffer was sized from the file's length, so a smaller count means that the file could
    // not be read completely.
    if (file.read(bytes.data(), bytes.size()) != bytes.size())
        return BlockCode::kShortRead;
    return BlockCode::kOk;
}

} // namespace

PaletteFileType paletteTypeFromExt(std::string_view path) {
    const std::string ext = getFileExt(path);
    // The index is the PaletteFileType value, so the table must keep the order of the enum; slot 0
    // stands for unknown and is skipped.
    for (std::int32_t i = 1; i < std::int32_t(std::size(kExtensions)); ++i)
        if (sameIgnoringCase(ext, kExtensions[i]))
            return static_cast<PaletteFileType>(i);
    return kPaletteUnknown;
}

std::string buildPaletteFilter() {
    // The order of the parts fixes the filter numbers, counted from 1, that paletteDefaultExt and
    // paletteFilterOfExt use; a new part in the middle would shift them. The arguments are the
    // palette name and then the native extension four times.
    return format("%s palette (*%s)|*%s|Adobe Palette (*.aco/*.act)|*.ACO;*.ACT|Painter color set "
                  "(*.pcs/*.txt)|*.PCS;*.TXT|all palettes (*%s/*.aco/*.act/*.pcs/*.txt)|*%s;*.ACO;"
                  "*.ACT;*.PCS;*.TXT||",
                  "モルバン", ".plt", ".plt", ".plt", ".plt");
}

const char *paletteDefaultExt(std::int32_t filterIndex) {
    return filterIndex == 2 ? ".aco" : filterIndex == 3 ? ".txt" : ".plt";
}

// Not the inverse of paletteDefaultExt: an .act path gives filter 2, whose default extension is
// .aco.
std::int32_t paletteFilterOfExt(std::string_view path) {
    switch (paletteTypeFromExt(path)) {
    case kPalettePlt:
        return 1;
    case kPalettePcs:
    case kPaletteTxt:
        return 3;
    case kPaletteAco:
    case kPaletteAct:
        return 2;
    default:
        return 0;
    }
}

std::string paletteErrorText(std::int32_t code) {
    // Both ends are tested, so negative codes get the invalid text as well.
    return code >= 0 && code <= 65 ? std::string(blockFileErrorText(code))
                                   : std::string("(invalid error code)");
}

std::int32_t ColorPalette::fillDefault() {
    entries.clear();
    entries.reserve(256);
    // A nonzero step gives the top value of its band: with size 32, step 1 gives 32 + 31 = 63 and
    // step 7 gives 224 + 31 = 255. Step 0 is made 0 so that true black is in the set.
    const auto level = [](std::uint32_t step, std::uint32_t size) {
        return step != 0 ? size * step + size - 1 : 0u;
    };
    for (std::uint32_t i = 0; i < 4; ++i)
        for (std::uint32_t j = 0; j < 8; ++j)
            for (std::uint32_t k = 0; k < 8; ++k)
                entries.push_back({level(k, 32) << 16 | level(j, 32) << 8 | level(i, 64), {}});
    modified = false;
    return 256;
}

void ColorPalette::clear() {
    entries.clear();
    modified = false;
    path.clear();
}

std::int32_t ColorPalette::find(std::uint32_t color) const {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].color == color)
            return static_cast<std::int32_t>(i);
    return -1;
}

bool ColorPalette::insertEntry(std::int32_t index, std::uint32_t color, std::string name) {
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > count())
        return false;
    entries.insert(entries.begin() + index, PaletteEntry{color, std::move(name)});
    modified = true;
    return true;
}

std::int32_t ColorPalette::moveEntry(std::int32_t from, std::int32_t to) {
    const std::int32_t n = count();
    // In front of itself or in front of its successor is where the entry already stands, so both
    // count as no move.
    if (from < 0 || from >= n || to < 0 || to == from || to == from + 1)
        return -1;
    PaletteEntry moving = std::move(entries[static_cast<std::size_t>(from)]);
    entries.erase(entries.begin() + from);
    // The target is corrected for the gap left by the erase. With five entries, moving 1 in front
    // of 4 inserts at 3, while moving 3 in front of 1 inserts at 1. A target past the end becomes
    // n - 1, which is the size after the erase.
    const std::int32_t at = to >= n ? n - 1 : to < from ? to : to - 1;
    entries.insert(entries.begin() + at, std::move(moving));
    modified = true;
    return at;
}

bool ColorPalette::removeEntry(std::int32_t index) {
    if (index < 0 || index >= count())
        return false;
    entries.erase(entries.begin() + index);
    modified = true;
    return true;
}

std::int32_t ColorPalette::removeTagged(std::uint8_t tag) {
    const std::size_t before = entries.size();
    std::erase_if(entries, [tag](const PaletteEntry &e) { return (e.color >> 24) == tag; });
    return static_cast<std::int32_t>(before - entries.size());
}

// Both text kinds share one reader; they differ only when written.
std::int32_t ColorPalette::readType(PaletteFileType type, std::span<const std::uint8_t> bytes,
                                    std::int32_t &loaded, std::int32_t &total) {
    switch (type) {
    case kPalettePlt:
        return readPlt(bytes, loaded, total);
    case kPalettePcs:
    case kPaletteTxt:
        return readText(bytes, loaded, total);
    case kPaletteAco:
        return readAco(bytes, loaded, total);
    case kPaletteAct:
        return readAct(bytes, loaded, total);
    default:
        return kUnknownExtension;
    }
}

std::int32_t ColorPalette::load(const std::string &file, bool append, std::int32_t &loaded) {
    errorCode = errorDetail = 0;
    // Replacing empties the list before the extension or the file is checked, so a failed load
    // does not bring the old entries back.
    if (!append) {
        entries.clear();
        modified = false;
    }
    loaded = 0;
    lastType = paletteTypeFromExt(file);
    if (lastType == kPaletteUnknown)
        return errorCode = kUnknownExtension;
    std::vector<std::uint8_t> bytes;
    errorCode = readWholeFile(file, bytes);
    std::int32_t total = 0;
    if (errorCode == 0)
        errorCode = readType(lastType, bytes, loaded, total);
    // A reader's error returns before the reports below, but entries it has already appended stay.
    if (errorCode != 0)
        return errorCode;
    MessageSink &sink = threadSink();
    if (total < 1) {
        sink.warning("有効なパレットがありませんでした！\n");
    } else if (loaded < total) {
        sink.warning(
            format("%d個中%d個のパレットが読み込めませんでした！\n", total, total - loaded));
        // The list no longer matches the file when colours were lost: with 10 declared and 7
        // taken, the warning names 3 and the palette counts as changed.
        modified = true;
    } else {
        modified = append;
    }
    if (lastType == kPaletteAco) {
        // Tag 5 marks CMYK records; they are counted first because the warning needs their number
        // before they are removed.
        const auto cmyk = std::ranges::count_if(
            entries, [](const PaletteEntry &e) { return (e.color >> 24) == 5; });
        if (cmyk > 0) {
            sink.warning(
                format("ACO file: %d個のCMYKカラーは無視されます!\n", static_cast<int>(cmyk)));
            removeTagged(5);
        }
    }
    sink.info(format("%s: %d個中%d個のパレットを%sました。\n\tfile=%s\n", statusName.c_str(), total,
                     loaded, append ? "追加し" : "読み込み", file.c_str()));
    return errorCode;
}

std::int32_t ColorPalette::loadFile(const std::string &file, bool append, std::int32_t &loaded) {
    loaded = 0;
    const std::int32_t code = runGuarded([&] { return load(file, append, loaded); });
    // load stores every code it returns in errorCode, so a difference shows that it was left by an
    // exception.
    if (code != errorCode) {
        // An exception: the entries read so far stay, the code is reported.
        errorCode = code;
        errorDetail = 0;
    }
    if (code == 0) {
        folder = getFolder(file);
        path = file;
    } else if (!append) {
        // The entries no longer come from the old file: an overwrite must not replace it.
        path.clear();
    }
    if (entries.empty()) {
        fillDefault();
        // Must follow fillDefault, which clears the flag; the default set did not come from the
        // file. The returned code is unchanged, so a readable file without colours still gives 0.
        modified = true;
    }
    return code;
}

std::int32_t ColorPalette::saveAs(const std::string &file, PaletteFileType type) {
    errorCode = errorDetail = 0;
    // This check lets the default branch of the switch below stand for the colour table alone.
    if (type < kPalettePlt || type > kPaletteAct)
        return errorCode = kUnknownFormat;
    if (entries.empty())
        return errorCode = BlockCode::kNoData;
    const std::int32_t code = runGuarded([&] {
        std::string bytes;
        switch (type) {
        case kPalettePlt:
            bytes = writePlt();
            break;
        case kPalettePcs:
        case kPaletteTxt:
            bytes = writeText(type == kPaletteTxt);
            break;
        case kPaletteAco:
            bytes = writeAco();
            break;
        default:
            bytes = writeAct();
            break;
        }
        // The bytes are complete by now, so an exception in a writer leaves the existing file
        // untouched.
        const bool written = replaceFile(file, [&](File &out) {
            out.write(bytes);
            return true;
        });
        return written ? BlockCode::kOk : BlockCode::kCannotOpen;
    });
    errorCode = code;
    // On failure path, folder and modified keep their values, so the palette still counts as
    // unsaved if it was.
    if (code == 0) {
        folder = getFolder(file);
        path = file;
        modified = false;
    }
    return code;
}

} // namespace morvane
