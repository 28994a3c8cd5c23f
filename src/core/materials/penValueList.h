#pragma once

#include "core/base/dib32.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

class File;

// One entry of a pen size list: the value and the cached drawing of its icon cell, which the
// list destroys whenever the value is replaced or the entry removed (the window draws it).
struct PenValueEntry {
    std::int32_t value = 0;
    std::unique_ptr<Dib32> cell;
};

// An ordered list of favourite pen sizes with a selection, a changed flag and its file. A
// radius list keeps radii in tenths of a pixel (50 = 5.0 px), a zoom list an image tip's
// zoom in percent. The files (".prl", ".pzl") are text: one decimal value per line.
class PenValueList {
public:
    enum Kind : std::uint32_t { kRadius = 0, kZoom = 1 };

    explicit PenValueList(Kind kind);

    std::int32_t count() const { return static_cast<std::int32_t>(entries.size()); }
    bool isValidIndex(std::int32_t i) const { return i >= 0 && i < count(); }
    std::int32_t valueAt(std::int32_t i) const {
        return entries[static_cast<std::size_t>(i)].value;
    }
    // The selected index when it names an entry, else -1.
    std::int32_t validSelected() const { return isValidIndex(selected) ? selected : -1; }

    // Edits; each sets the changed flag. Indexes are checked by the caller.
    void setValue(std::int32_t i, std::int32_t value);
    void insert(std::int32_t i, std::int32_t value);
    void removeAt(std::int32_t i);
    // Removes every entry (the changed flag is left as it is).
    void clear() { entries.clear(); }
    // Drops every cached cell image.
    void dropCells();
    // Replaces the whole list by the built-in content of its kind; sets the changed flag.
    void fillDefaults();
    static const std::vector<std::int32_t> &defaultValues(Kind kind);

    // Appends the values of the file that lie within minimum..maximum. Codes: 0 read (also
    // when nothing was accepted), 10 the file cannot be opened.
    std::int32_t readFile(const std::string &path, std::uint32_t &appended);
    // The reading of readFile from an open file; answers the number of values appended.
    std::uint32_t readLines(File &file);
    // Loads with messages: a missing or unreadable file is reported as a warning box when
    // interactive, else as an error line. Answers the number of values read; on success the
    // path is remembered.
    std::int32_t load(const std::string &path, bool interactive);
    // Writes every value as a line beside path and renames the file over it. Codes: 0, 5 a
    // write failed, 9 the file cannot be created.
    std::int32_t writeFile(const std::string &path, std::uint32_t &written) const;
    // Saves with messages; answers the number of values written. Success clears the changed
    // flag and, when anything was written, remembers the path.
    std::int32_t save(const std::string &path);
    // "Save the changed list?" with Yes, No and Cancel; answers 6, 7 or 2.
    std::int32_t askSave() const;
    // Sorts ascending and selects the entry nearest to the formerly selected value; false
    // with fewer than two entries. The changed flag is not touched.
    bool sortByValue();
    // The first entry nearest to value; -1 for an empty list.
    std::int32_t nearestIndex(std::int32_t value) const;

    std::vector<PenValueEntry> entries;
    Kind kind;
    std::string name;
    std::string extension;
    std::int32_t selected = -1;
    std::int32_t current = 0;
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 100;
    bool changed = false;
    std::string path;
};

// Parses one line of a list file; false when the line holds no value (comments, blanks and
// lines that do not parse).
bool parsePenValueLine(std::string_view line, std::int32_t &value);

} // namespace morvane
