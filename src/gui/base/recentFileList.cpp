/*
 * Keeps a newest-first list of names in memory and mirrors it in the numbered entries of one
 * settings section. readList chooses the store and fills the list; add and remove change the
 * vector first and then rewrite the entries through writeList. The two functions at the end each
 * hold one list for the whole process.
 */
#include "gui/base/recentFileList.h"

#include "core/base/pathUtil.h"
#include "core/base/profileStore.h"

#include <algorithm>
#include <cstdio>

namespace morvane {

RecentFileList::RecentFileList(std::string section, std::string entryFormat, int size,
                               int displayLength)
    : section_(std::move(section)), entryFormat_(std::move(entryFormat)), size_(size),
      displayLength_(displayLength) {}

namespace {

std::string entryName(const std::string &format, int number) {
    // Ten spare bytes are enough: "%d" gives way to at most 11 characters, 9 more than it takes
    // up, plus the terminator. A negative result from snprintf becomes an empty name.
    std::string out(format.size() + 10, '\0');
    const int n = std::snprintf(out.data(), out.size(), format.c_str(), number);
    out.resize(static_cast<std::size_t>(std::max(n, 0)));
    return out;
}

} // namespace

ProfileStore *RecentFileList::store() const {
    return store_ ? store_ : appProfileStore();
}

void RecentFileList::readList(ProfileStore *from) {
    store_ = from;
    // Cleared before the store is checked, so reading without a store leaves an empty list, not
    // the old one.
    entries_.clear();
    ProfileStore *source = store();
    if (source == nullptr)
        return;
    for (int i = 1; i <= size_; ++i) {
        std::string name = source->readString(section_, entryName(entryFormat_, i), "");
        // The first empty entry ends the list; names stored after a gap are not read.
        if (name.empty())
            break;
        entries_.push_back(std::move(name));
    }
}

void RecentFileList::writeList() const {
    ProfileStore *target = store();
    if (target == nullptr)
        return;
    // All size_ entries are written, the unused ones as empty text. After a removal takes three
    // names to two, entry 3 is blanked and cannot come back at the next read.
    for (int i = 0; i < size_; ++i)
        target->writeString(section_, entryName(entryFormat_, i + 1),
                            static_cast<std::size_t>(i) < entries_.size() ? entries_[i] : "");
}

void RecentFileList::add(const std::string &name) {
    if (name.empty())
        return;
    const auto found = std::find(entries_.begin(), entries_.end(), name);
    if (found != entries_.end())
        entries_.erase(found);
    entries_.insert(entries_.begin(), name);
    if (entries_.size() > static_cast<std::size_t>(size_))
        entries_.resize(static_cast<std::size_t>(size_));
    writeList();
}

void RecentFileList::remove(std::size_t index) {
    if (index >= entries_.size())
        return;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    writeList();
}

std::string RecentFileList::displayText(std::size_t index) const {
    if (index >= entries_.size())
        return {};
    const std::string &name = entries_[index];
    // Lengths count characters, not bytes, so a Japanese name is not cut inside a character.
    const auto chars = [](std::string_view s) {
        std::size_t n = 0;
        // UTF-8 continuation bytes have the form 10xxxxxx; counting the other bytes counts
        // characters.
        for (const char c : s)
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    };
    if (displayLength_ <= 0 || chars(name) <= static_cast<std::size_t>(displayLength_))
        return name;
    const std::string file = getFileName(name);
    const std::size_t fileChars = chars(file);
    // The 4 is the length of ".../". With a limit of 30 and a 10-character file name, 16
    // characters are left for the start: 16 + 4 + 10 = 30.
    if (fileChars + 4 >= static_cast<std::size_t>(displayLength_))
        return file;
    // The start of the folder that fits before ".../name".
    std::size_t room = static_cast<std::size_t>(displayLength_) - fileChars - 4;
    std::size_t end = 0;
    while (end < name.size() && room > 0) {
        ++end;
        // Takes the rest of a multi-byte character along, so the cut falls between characters.
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            ++end;
        --room;
    }
    return name.substr(0, end) + ".../" + file;
}

RecentFileList &recentFiles() {
    static RecentFileList list = [] {
        RecentFileList l("Recent File List", "File%d", 16, 0);
        // Null leaves the choice of store open for later writes. The read happens once, so the
        // application's store has to be installed before the first call, or the list starts empty.
        l.readList(nullptr);
        return l;
    }();
    return list;
}

RecentFileList &favouriteFolders() {
    static RecentFileList list = [] {
        RecentFileList l("favFolderMRU", "folder%d", 32, 30);
        l.readList(nullptr);
        return l;
    }();
    return list;
}

} // namespace morvane
