/*
 * Holds an ordered set of pen tips and saves, loads, edits, names and lists them. Adding a tip,
 * whether new, copied or loaded, ends in insertAt, which checks the position. savePack and
 * loadPack share one header layout and leave the records themselves to the tips' saveChecked and
 * loadChecked. Loading adds to the tips already present and then numbers the new unnamed ones
 * through nameUnnamed.
 */
#include "core/brush/penShapeList.h"

#include "core/base/byteFields.h"
#include "core/base/messageSink.h"
#include "core/brush/penShapeFileCodes_p.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace morvane {

namespace {

// The tag, a 4-byte size and the body: 4 + 4 + 32 = 40.
constexpr std::uint32_t kHeaderSize = 40;
// Stored twice, as 32 bits at offset 4 and as 16 bits at offset 8; loadPack demands this exact
// value in both places.
constexpr std::uint32_t kBodySize = 32;
// Set in a header: empty names are kept as they are instead of being numbered.
constexpr std::uint32_t kKeepEmptyNames = 0x10000;
constexpr const char *kMemoryWarning = "メモリ例外が発生しました！ (5)\n";

} // namespace

// Without ownership the pointers are released first, so that destroying the vector deletes no tip.
PenShapeList::~PenShapeList() {
    if (!ownsElements)
        for (auto &tip : tips_)
            (void)tip.release();
}

std::int32_t PenShapeList::savePack(File &f) const {
    std::uint64_t start = 0;
    std::int32_t code = penFileGuard([&] {
        start = f.position();
        // Bytes not set below stay 0, among them the version at 10 and the flags at 12, so
        // loadPack numbers the empty names of a set written here.
        std::uint8_t head[kHeaderSize] = {};
        std::memcpy(head, "PSPK", 4);
        putU32(head + 4, kBodySize);
        putU16(head + 8, kBodySize);
        putU16(head + 16, static_cast<std::uint16_t>(count()));
        putU16(head + 18, static_cast<std::uint16_t>(currentIndex));
        if (count() == 0)
            return std::int32_t{kPenFileNothing};
        f.write(head, sizeof head);
        std::int32_t written = 0;
        // A tip that is null, invalid or gives a code other than 0 is left out of the count
        // without ending the save; an exception does end it.
        for (const auto &tip : tips_)
            if (tip && tip->valid && tip->saveChecked(f) == kPenFileOk)
                ++written;
        // The header is already in the file at this point; the non-zero code makes the cut below
        // remove it.
        if (written == 0)
            return std::int32_t{kPenFileNothing};
        // The header counts the records that are really there, so that a reader never takes
        // the records that follow the set for missing tips.
        if (written != count()) {
            // With five positions of which one is null, the stored count goes from 5 to 4. The end
            // is remembered because the patch moves the file position, and whatever is written
            // next must follow the last record.
            const std::uint64_t end = f.position();
            putU16(head + 16, static_cast<std::uint16_t>(written));
            f.seek(static_cast<std::int64_t>(start) + 16, File::SeekFrom::Begin);
            f.write(head + 16, 2);
            f.seek(static_cast<std::int64_t>(end), File::SeekFrom::Begin);
        }
        return std::int32_t{kPenFileOk};
    });
    // kPenFileNothing leads here too. The cut runs under its own guard because it can throw as
    // well, and its failure replaces the first code.
    if (code != kPenFileOk) {
        const std::int32_t cut = penFileGuard([&] {
            f.setLength(start);
            f.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
            return std::int32_t{kPenFileOk};
        });
        if (cut != kPenFileOk)
            code = kPenFileCutFailed;
    }
    return code;
}

// Header errors return before the list is touched. Tips are appended one by one, so an exception
// halfway leaves those already taken in the list, and tipsRead tells how many there are.
std::int32_t PenShapeList::loadPack(File &f, std::int32_t &tipsRead) {
    tipsRead = 0;
    return penFileGuard([&] {
        // The index of the first tip this call adds; naming starts there, so older tips keep their
        // empty names.
        const std::int32_t before = count();
        std::uint8_t head[kHeaderSize];
        if (f.read(head, sizeof head) != sizeof head)
            return std::int32_t{kPenFileShortHeader};
        if (std::memcmp(head, "PSPK", 4) != 0)
            return std::int32_t{kPenFileBadTag};
        if (getU32(head + 4) != kBodySize)
            return std::int32_t{kPenFileBadChunkSize};
        if (getU16(head + 8) != kBodySize)
            return std::int32_t{kPenFileBadBodySize};
        if (getU16(head + 10) > 0)
            return std::int32_t{kPenFileBadVersion};
        const std::uint32_t flags = getU32(head + 12);
        const std::int32_t tips = getU16(head + 16);
        // A set that declares no tips is a success, while one that declares some and yields none
        // gives kPenFileNothing.
        if (tips == 0)
            return std::int32_t{kPenFileOk};
        for (std::int32_t i = 0; i < tips; ++i) {
            auto tip = std::make_unique<PenShapeObj>();
            // Codes other than kPenFileSkipFailed drop this record alone, and the loop goes on
            // with the next.
            const std::int32_t code = tip->loadChecked(f);
            if (code == kPenFileOk && tip->valid) {
                append(std::move(tip));
                ++tipsRead;
            } else if (code == kPenFileSkipFailed) {
                break; // the records that follow cannot be found
            }
        }
        if (tipsRead == 0)
            return std::int32_t{kPenFileNothing};
        // A list that was empty numbers from 1 again; otherwise the numbers run on from the tips
        // named before.
        if (!(flags & kKeepEmptyNames)) {
            if (before == 0)
                nameCounters[0] = nameCounters[1] = 0;
            nameUnnamed(before, nameCounters);
        }
        // An index past the end leaves currentIndex as it was: with 3 tips, 0 to 2 are taken.
        const std::int32_t current = getU16(head + 18);
        if (current <= count() - 1)
            currentIndex = current;
        return std::int32_t{kPenFileOk};
    });
}

// A position equal to count() appends. When the position is refused, the tip is destroyed with the
// parameter that holds it.
std::int32_t PenShapeList::insertAt(std::int32_t position, std::unique_ptr<PenShapeObj> tip) {
    if (position < 0 || position > count())
        return -1;
    tips_.insert(tips_.begin() + position, std::move(tip));
    return position;
}

std::int32_t PenShapeList::append(std::unique_ptr<PenShapeObj> tip) {
    return insertAt(count(), std::move(tip));
}

// The tip is made before insertAt checks the position, so a bad position costs a tip that is
// thrown away again. Exceptions other than bad_alloc pass through to the caller.
template <typename Make>
std::int32_t PenShapeList::insertMade(std::int32_t position, const char *name, Make make) {
    try {
        std::unique_ptr<PenShapeObj> tip = make();
        if (!tip)
            return -1;
        // A null name keeps what make produced, which for insertCopy is the source's name.
        if (name)
            tip->setName(name);
        return insertAt(position, std::move(tip));
    } catch (const std::bad_alloc &) {
        threadSink().warning(kMemoryWarning);
        return -1;
    }
}

std::int32_t PenShapeList::insertNew(std::int32_t position, const PenShapeDesc &desc,
                                     const char *name) {
    return insertMade(position, name, [&] { return std::make_unique<PenShapeObj>(&desc); });
}

std::int32_t PenShapeList::insertCopy(std::int32_t position, const PenShapeObj *source,
                                      const char *name) {
    if (!source || !source->valid)
        return -1;
    return insertMade(position, name, [&] {
        auto tip = std::make_unique<PenShapeObj>();
        return tip->assign(*source) ? std::move(tip) : nullptr;
    });
}

bool PenShapeList::removeAt(std::int32_t position) {
    if (position < 0 || position >= count())
        return false;
    tips_.erase(tips_.begin() + position);
    return true;
}

// The target is a gap in the list as it stands before the removal. In A B C D, moving 0 to 2 takes
// A out, lowers the target to 1 and gives B A C D; a target of 4 or more puts A last.
std::int32_t PenShapeList::move(std::int32_t from, std::int32_t to) {
    if (from < 0 || from >= count() || to < 0)
        return -1;
    to = std::min(to, count());
    auto tip = std::move(tips_[static_cast<std::size_t>(from)]);
    tips_.erase(tips_.begin() + from);
    // The tip has left its place: positions after it moved up by one.
    if (to >= from)
        to = std::max(to - 1, 0);
    tips_.insert(tips_.begin() + to, std::move(tip));
    return to;
}

// The counters hold the last number used, as they are raised before printing. The type check also
// keeps the index within the two counters.
std::int32_t PenShapeList::nameUnnamed(std::int32_t first, std::int32_t counters[2]) {
    std::int32_t named = 0;
    for (std::int32_t i = std::max(first, 0); i < count(); ++i) {
        PenShapeObj *tip = at(i);
        if (!tip || !tip->name.empty() ||
            (tip->type != PenShapeObj::Generated && tip->type != PenShapeObj::Image))
            continue;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%d",
                      tip->type == PenShapeObj::Generated ? "円形" : "画像", ++counters[tip->type]);
        tip->name = buf;
        ++named;
    }
    return named;
}

bool PenShapeList::buildMenu(MenuModel &menu, std::int32_t marked) const {
    if (!menu.createPopup())
        return false;
    for (std::int32_t p = 0; p < count(); ++p) {
        // Empty positions get a placeholder item, so that item positions and ids stay in step with
        // list indices.
        std::string text = "(---)";
        if (const PenShapeObj *tip = at(p)) {
            std::string size;
            tip->sizeLabel(size);
            text = tip->name + " (" + size + ")";
        }
        if (!menu.insertItem(p, kMenuFirstId + p, text))
            return false;
        if (p == marked)
            menu.setChecked(kMenuFirstId + p, true);
    }
    return true;
}

} // namespace morvane
