/*
 * Keeps a fixed number of name slots, filled from the front, and carries them between a profile
 * store and a menu. The slot vector never changes its length: whatever takes an entry out puts one
 * in, and the first empty slot marks the end of the list for counting, writing and the menu.
 * readList fills the slots, add, store and remove change them in memory only, and writeList has to
 * follow for a change to reach the store.
 */
#include "gui/app/recentFileListEx_p.h"

#include "core/base/profileStore.h"
#include "gui/app/menuPreparation_p.h"
#include "gui/base/menuBuilder.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace morvane {

namespace {

// ASCII letters fold; the bytes of other characters compare as they are.
bool sameName(const std::string &a, const std::string &b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Ten extra characters are enough for a positive int in place of its conversion in the format. A
// failed conversion, reported as a negative length, gives an empty name.
std::string entryName(const std::string &format, int n) {
    std::string name(format.size() + 10, '\0');
    const int length = std::snprintf(name.data(), name.size(), format.c_str(), n);
    name.resize(static_cast<std::size_t>(std::max(length, 0)));
    return name;
}

constexpr char kCountKey[] = "countMRU";
constexpr char kOwnText[] = "morvaneOwnText";

} // namespace

// A size below 1 still makes one slot, because add and store compute entries_.size() - 1 and need
// a last entry to fall back on.
RecentFileListEx::RecentFileListEx(std::string section, std::string entryFormat, int size)
    : section_(std::move(section)), entryFormat_(std::move(entryFormat)),
      entries_(static_cast<std::size_t>(std::max(size, 1))) {}

const std::string &RecentFileListEx::entry(std::size_t index) const {
    static const std::string none;
    return index < entries_.size() ? entries_[index] : none;
}

std::size_t RecentFileListEx::count() const {
    return static_cast<std::size_t>(
        std::find_if(entries_.begin(), entries_.end(), [](const auto &e) { return e.empty(); }) -
        entries_.begin());
}

void RecentFileListEx::add(const std::string &name) {
    // The last slot is the one given up unless an earlier one matches, so it needs no comparison
    // itself. With A, B, C, adding b removes B and gives b, A, C; adding D drops C and gives D, A,
    // B.
    std::size_t at = entries_.size() - 1;
    for (std::size_t i = 0; i + 1 < entries_.size(); ++i)
        if (sameName(entries_[i], name)) {
            at = i;
            break;
        }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    entries_.insert(entries_.begin(), name);
}

std::size_t RecentFileListEx::store(const std::string &name) {
    // Empty slots come after the names, so a match is found before a free slot and no second copy
    // is made. In a full list without a match the last entry is overwritten.
    std::size_t at = entries_.size() - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].empty() || sameName(entries_[i], name)) {
            at = i;
            break;
        }
    entries_[at] = name;
    return at;
}

void RecentFileListEx::remove(std::size_t index) {
    if (index >= entries_.size())
        return;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    // The empty slot added at the end restores the fixed length.
    entries_.emplace_back();
}

void RecentFileListEx::readList(ProfileStore &from) {
    const std::string text = from.readString(section_, kCountKey, "0");
    // The count stays 0 when the stored text does not start with a number, and the clamp keeps a
    // count outside the range from reaching past the slots. Slots from the count on are cleared,
    // so nothing of the previous list survives.
    int count = 0;
    std::from_chars(text.data(), text.data() + text.size(), count);
    count = std::clamp(count, 0, size());
    for (int i = 0; i < size(); ++i)
        entries_[static_cast<std::size_t>(i)] =
            i < count ? from.readString(section_, entryName(entryFormat_, i + 1), "") : "";
    // An entry stored empty ends the list as a missing one does.
    std::stable_partition(entries_.begin(), entries_.end(),
                          [](const auto &e) { return !e.empty(); });
}

void RecentFileListEx::writeList(ProfileStore &to) const {
    // The section also holds the layouts' own subtrees: only the list's values go, and a value
    // beyond the count is emptied rather than removed.
    int written = 0;
    for (const std::string &e : entries_) {
        if (e.empty())
            break;
        to.writeString(section_, entryName(entryFormat_, ++written), e);
    }
    // The value is read first so that emptying touches only entries that hold text and adds no
    // empty values for slots never used.
    for (int n = written + 1; n <= size(); ++n) {
        const std::string name = entryName(entryFormat_, n);
        if (!to.readString(section_, name, "").empty())
            to.writeString(section_, name, "");
    }
    to.writeString(section_, kCountKey, std::to_string(written));
}

void RecentFileListEx::updateMenu(QMenu &menu, int firstId,
                                  const std::function<void(int)> &send) const {
    const int lastId = firstId + size() - 1;
    QAction *own = nullptr;
    // menu.actions() returns a copy of the list, so deleting an item, which also takes it out of
    // the menu, does not disturb the loop.
    for (QAction *item : menu.actions()) {
        const int id = commandIdOf(*item);
        if (id == firstId)
            own = item;
        else if (id > firstId && id <= lastId)
            delete item;
    }
    if (own == nullptr)
        return;
    // The item's first text is kept on the item itself, since the first entry's name overwrites it
    // below; later calls find the property and leave it alone.
    if (!own->property(kOwnText).isValid())
        own->setProperty(kOwnText, own->text());
    if (entry(0).empty()) {
        own->setText(own->property(kOwnText).toString());
        own->setEnabled(false);
        return;
    }
    // The list is fetched again after the deletions, so the insertion point cannot be a deleted
    // item. When own is last, before stays null and the new items are appended.
    const QList<QAction *> items = menu.actions();
    const qsizetype at = items.indexOf(own);
    QAction *before = at + 1 < items.size() ? items[at + 1] : nullptr;
    for (std::size_t i = 0; i < entries_.size() && !entries_[i].empty(); ++i) {
        QString name = QString::fromStdString(entries_[i]);
        name.replace(u'&', QStringLiteral("&&"));
        // The digit wraps at ten: the tenth entry gets 0 and the eleventh 1 again. The name is
        // filled in last, so a percent sign in it is not taken for a place marker.
        const QString text = QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(name);
        if (i == 0) {
            own->setText(text);
            own->setEnabled(true);
            continue;
        }
        const int id = firstId + static_cast<int>(i);
        QAction *item = makeCommandAction(text, id, &menu);
        // The callback is captured by value because the item outlives this call. The first item
        // gets no connection here.
        QObject::connect(item, &QAction::triggered, &menu, [send, id] { send(id); });
        menu.insertAction(before, item);
    }
}

} // namespace morvane
