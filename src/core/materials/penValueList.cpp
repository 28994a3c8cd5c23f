/*
 * Keeps an ordered list of integer pen values and moves it between memory and a text file. Loading
 * checks that the file exists, opens it, cuts its bytes into lines and appends the parsed values
 * that lie within minimum..maximum; it does not clear the list first. Saving builds the whole text
 * and hands it to replaceFile. The edits leave selected alone, so keeping it on the same entry is
 * up to the caller; only sorting recomputes it.
 */
#include "core/materials/penValueList.h"

#include "core/base/messageSink.h"
#include "core/base/printfText.h"
#include "platform/file.h"
#include "platform/replaceFile.h"

#include <algorithm>
#include <filesystem>

namespace morvane {

namespace {

bool isSpaceChar(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool fileExists(const std::string &path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

PenValueList::PenValueList(Kind k)
    : kind(k), name(k == kRadius ? "半径" : "ズーム"), extension(k == kRadius ? ".prl" : ".pzl") {}

void PenValueList::setValue(std::int32_t i, std::int32_t value) {
    auto &e = entries[static_cast<std::size_t>(i)];
    e.value = value;
    // The cached cell still shows the old value and would be drawn stale.
    e.cell.reset();
    changed = true;
}

// i may equal count(), which appends. Entries from i on move up by one while selected keeps its
// number.
void PenValueList::insert(std::int32_t i, std::int32_t value) {
    PenValueEntry e;
    e.value = value;
    entries.insert(entries.begin() + i, std::move(e));
    changed = true;
}

void PenValueList::removeAt(std::int32_t i) {
    entries.erase(entries.begin() + i);
    changed = true;
}

void PenValueList::dropCells() {
    for (auto &e : entries)
        e.cell.reset();
}

const std::vector<std::int32_t> &PenValueList::defaultValues(Kind k) {
    static const std::vector<std::int32_t> radii = {
        7,   10,  12,  15,  18,  24,  32,  40,   50,   60,   70,   80,   90,   100,
        125, 150, 200, 300, 400, 500, 750, 1000, 1250, 1500, 2000, 3000, 4000, 5000};
    static const std::vector<std::int32_t> zooms = {
        5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 120, 140, 160, 200, 250, 300, 350, 400, 500};
    return k == kRadius ? radii : zooms;
}

void PenValueList::fillDefaults() {
    entries.clear();
    // Built-in values are not held to minimum..maximum: the radii go up to 5000 while maximum
    // starts at 100. Only reading a file applies that range.
    for (std::int32_t v : defaultValues(kind)) {
        PenValueEntry e;
        e.value = v;
        entries.push_back(std::move(e));
    }
    changed = true;
}

// Works as a small state machine: before, within and after the digits. Outer white space is
// trimmed; inside the line only plain spaces may surround the sign and the digits. So "- 12" gives
// -12, while "1 2", "12-" and "5 px" are refused. value is written only on success.
bool parsePenValueLine(std::string_view line, std::int32_t &value) {
    while (!line.empty() && isSpaceChar(line.back()))
        line.remove_suffix(1);
    while (!line.empty() && isSpaceChar(line.front()))
        line.remove_prefix(1);
    if (line.empty() || line.front() == '#')
        return false;
    enum { kNone, kDigits, kAfter } state = kNone;
    bool negative = false;
    std::uint32_t v = 0; // long numbers wrap; the writer never makes them
    for (char c : line) {
        if (c == ' ') {
            if (state == kDigits)
                state = kAfter;
        } else if (c == '-') {
            if (state != kNone)
                return false;
            // Each minus flips the sign, so "--5" reads as 5.
            negative = !negative;
        } else if (c >= '0' && c <= '9') {
            const auto digit = static_cast<std::uint32_t>(c - '0');
            if (state == kNone) {
                v = digit;
                state = kDigits;
            } else if (state == kDigits) {
                v = v * 10u + digit;
            } else {
                return false;
            }
        } else {
            return false;
        }
    }
    if (state == kNone)
        return false;
    // Negating in unsigned arithmetic avoids signed overflow: "-2147483648" gives v = 2147483648,
    // and 0u - v keeps that bit pattern, which converts to the smallest int32.
    value = static_cast<std::int32_t>(negative ? 0u - v : v);
    return true;
}

std::int32_t PenValueList::readFile(const std::string &filePath, std::uint32_t &appended) {
    appended = 0;
    File file;
    if (!file.open(filePath, File::ModeRead | File::ShareDenyWrite))
        return 10;
    appended = readLines(file);
    return 0;
}

std::uint32_t PenValueList::readLines(File &file) {
    std::uint32_t appended = 0;
    try {
        constexpr std::size_t kLongestLine = 4096; // longer lines hold no value; refused
        // Lives outside the read loop, so a value split across two blocks is put together again.
        std::string line;
        bool tooLong = false;
        char buffer[4096];
        auto takeLine = [&] {
            std::int32_t value = 0;
            if (!tooLong && parsePenValueLine(line, value)) {
                // As unsigned, a negative number becomes huge: -1 turns into 4294967295 and fails
                // the test against an ordinary maximum.
                const auto u = static_cast<std::uint32_t>(value);
                if (u >= minimum && u <= maximum) {
                    PenValueEntry e;
                    e.value = value;
                    entries.push_back(std::move(e));
                    ++appended;
                }
            }
            line.clear();
            tooLong = false;
        };
        for (;;) {
            const std::size_t n = file.read(buffer, sizeof buffer);
            if (n == 0)
                break;
            for (std::size_t i = 0; i < n; ++i) {
                const char c = buffer[i];
                // A carriage return alone ends a line too; an empty line between CR and LF
                // is skipped like any other.
                if (c == '\n' || c == '\r')
                    takeLine();
                else if (line.size() < kLongestLine)
                    line.push_back(c);
                else
                    tooLong = true;
            }
        }
        // The last line may lack a line end. When a read throws, this call is skipped, so a
        // half-read number is not added.
        takeLine();
    } catch (...) {
        // A read error ends the file; what was read so far stays.
    }
    return appended;
}

// Answers 0 alike for a missing file, one that cannot be opened and one without accepted values.
// Values are appended, so a caller that wants to replace the list clears it first.
std::int32_t PenValueList::load(const std::string &filePath, bool interactive) {
    auto report = [&](const std::string &text) {
        if (interactive)
            threadSink().warning(text);
        else
            logError(text);
    };
    if (!fileExists(filePath)) {
        report(printfText("ペン%sリストが見つかりませんでした！\n   path = %s\n", name.c_str(),
                          filePath.c_str()));
        return 0;
    }
    std::uint32_t n = 0;
    if (readFile(filePath, n) != 0) {
        report(printfText("ペン%sリストの読み込みに失敗しました！ (%d)\n   path = %s\n",
                          name.c_str(), static_cast<int>(n), filePath.c_str()));
        return static_cast<std::int32_t>(n);
    }
    logTrace(printfText("ペン%sリストを読み込みました。(%d)\n   path = %s\n", name.c_str(),
                        static_cast<int>(n), filePath.c_str()));
    path = filePath;
    return static_cast<std::int32_t>(n);
}

std::int32_t PenValueList::writeFile(const std::string &filePath, std::uint32_t &written) const {
    written = 0;
    // Tells the two failures apart: if replaceFile fails without having called the writer, ran
    // stays false and the code is 9, otherwise 5.
    bool ran = false;
    const bool ok = replaceFile(filePath, [&](File &file) {
        ran = true;
        std::string text;
        for (const auto &e : entries)
            text += std::to_string(e.value) + "\r\n";
        file.write(text);
        written = static_cast<std::uint32_t>(entries.size());
        return true;
    });
    if (ok)
        return 0;
    // The writer may have set the count before a later step of the replacement failed.
    written = 0;
    return ran ? 5 : 9;
}

std::int32_t PenValueList::save(const std::string &filePath) {
    std::uint32_t n = 0;
    if (writeFile(filePath, n) != 0) {
        logError(printfText("ペン%sリストの保存に失敗しました！ (%d)\n   path = %s\n", name.c_str(),
                            static_cast<int>(n), filePath.c_str()));
        return static_cast<std::int32_t>(n);
    }
    changed = false;
    if (n > 0) {
        logTrace(printfText("ペン%sリストを保存しました。(%d)\n   path = %s\n", name.c_str(),
                            static_cast<int>(n), filePath.c_str()));
        path = filePath;
    }
    return static_cast<std::int32_t>(n);
}

std::int32_t PenValueList::askSave() const {
    const std::string text =
        printfText("ペン%sリストは変更されています。\n", name.c_str()) + "保存しますか？\n";
    return static_cast<std::int32_t>(threadSink().confirmExecute(text));
}

std::int32_t PenValueList::nearestIndex(std::int32_t value) const {
    std::int32_t best = -1;
    std::int64_t bestDistance = 0;
    for (std::int32_t i = 0; i < count(); ++i) {
        // Widened to 64 bits because the difference of two int32 values can overflow.
        const std::int64_t d = std::abs(static_cast<std::int64_t>(value) - valueAt(i));
        // Strictly smaller, so the first entry wins a tie: 15 in the list 10, 20 gives index 0.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

bool PenValueList::sortByValue() {
    if (count() < 2)
        return false;
    // Sorting moves the entries, so the selection is carried over by value. With 50, 10, 30 and
    // index 0 selected, 50 is remembered and index 2 is selected afterwards. Without a valid
    // selection the entry nearest 0 is taken.
    const std::int32_t remembered = isValidIndex(selected) ? valueAt(selected) : 0;
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const PenValueEntry &a, const PenValueEntry &b) { return a.value < b.value; });
    selected = nearestIndex(remembered);
    return true;
}

} // namespace morvane
