// The "PTXR" material set: a 40-byte little-endian header followed by one material item
// block per item. Pattern sets (".pts") and tone sets (".tns") share it.
#include "core/base/appException.h"
#include "core/base/byteFields.h"
#include "core/materials/materialHolder.h"
#include "core/materials/materialList.h"
#include "core/materials/materialStream.h"
#include "platform/file.h"
#include "platform/replaceFile.h"

#include <array>
#include <cstring>

namespace morvane {

namespace {

// The header's length word leaves out the tag and itself: 40 - 8 = 32.
constexpr std::size_t kHeaderSize = 40;
constexpr std::uint32_t kBlockLength = 32;
constexpr std::uint16_t kHeaderFields = 32;
constexpr std::int32_t kMaxSetItems = 0xFFFF;

// These share their numbers, not always their names, with the codes in materialStream.cpp:
// kBadLength is 40 here but 33 there. Compare the two sets by value.
enum : std::int32_t {
    kOk = 0,
    kNoData = 3,
    kUnexpected = 4,
    kMemory = 5,
    kFileError = 6,
    kCannotOpen = 10,
    kShortRead = 13,
    kCutFailed = 28,
    kBadTag = 32,
    kBadBlockLength = 33,
    kBadHeaderSize = 36,
    kBadVersion = 37,
    kBadLength = 40,
};

// Turns exceptions into result codes. FileException is caught first so that a file failure keeps
// its own code 6 instead of falling into the memory or unexpected case.
template <typename Fn> std::int32_t guarded(Fn &&fn) {
    try {
        return fn();
    } catch (const FileException &) {
        return kFileError;
    } catch (const std::exception &e) {
        return isMemoryFailure(e) ? kMemory : kUnexpected;
    } catch (...) {
        return kUnexpected;
    }
}

} // namespace

std::int32_t MaterialItemList::writeSet(File &file, std::int32_t current) const {
    // Set inside the guarded call because position() may throw too; a value still at -1 then tells
    // the failure path that there is no place to cut back to.
    std::int64_t start = -1;
    std::int32_t code = guarded([&]() -> std::int32_t {
        start = static_cast<std::int64_t>(file.position());
        // A set stores its count in 16 bits: more entries cannot be written whole.
        if (count() > kMaxSetItems)
            return kBadLength;
        if (count() == 0)
            return kNoData;
        std::array<std::uint8_t, kHeaderSize> head{};
        std::memcpy(head.data(), "PTXR", 4);
        putU32(&head[4], kBlockLength);
        putU16(&head[8], kHeaderFields);
        // Counts entries without an image as well, although the loop below skips them. With 5
        // entries of which 2 have no image, the header says 5 and 3 blocks follow; readSet copes
        // by stopping at the end of the file.
        putU16(&head[16], static_cast<std::uint16_t>(count()));
        putU16(&head[18], static_cast<std::uint16_t>(current)); // none (-1) is 65535
        file.write(head.data(), head.size());
        std::int32_t written = 0;
        for (const auto &item : items_) {
            if (!item || !item->hasImage)
                continue;
            // A failed item does not end the set. writeItem cuts its partial block off again, so
            // the next item starts at the same position.
            if (MaterialStream::writeItem(file, *item, 0) == kOk)
                ++written;
        }
        return written > 0 ? kOk : kNoData;
    });
    if (code == kOk)
        return kOk;
    if (start < 0)
        return kCutFailed;
    try {
        // Drops everything from start onwards, including bytes the file held there before the
        // call. This also runs for an empty list and for one with too many entries.
        file.setLength(static_cast<std::uint64_t>(start));
        file.seek(start, File::SeekFrom::Begin);
    } catch (...) {
        code = kCutFailed;
    }
    return code;
}

std::int32_t MaterialItemList::readSet(File &file, std::int32_t &count, std::int32_t &current) {
    count = 0;
    // Items appended before an exception stay in the list, and count, raised once per append,
    // still tells how many there are.
    return guarded([&]() -> std::int32_t {
        std::array<std::uint8_t, kHeaderSize> head{};
        if (file.read(head.data(), head.size()) < head.size())
            return kShortRead;
        if (std::memcmp(head.data(), "PTXR", 4) != 0)
            return kBadTag;
        if (getU32(&head[4]) != kBlockLength)
            return kBadBlockLength;
        if (getU16(&head[8]) != kHeaderFields)
            return kBadHeaderSize;
        if (getU16(&head[10]) > 0)
            return kBadVersion;
        const std::uint32_t stored = getU16(&head[16]);
        // An empty set succeeds without touching current, so the caller's initial value stands. A
        // set that promises items but yields none ends with kNoData instead.
        if (stored == 0)
            return kOk;
        const std::uint64_t end = file.length();
        for (std::uint32_t i = 0; i < stored; ++i) {
            const std::uint64_t before = file.position();
            if (before >= end)
                break; // a count larger than the blocks present: read to the end
            std::int32_t itemCode = 0;
            auto item = MaterialStream::readItem(file, itemCode);
            if (itemCode == kOk && item) {
                // The list may refuse an item that was read correctly; such an item is deleted and
                // not counted.
                if (append(std::move(item)) >= 0)
                    ++count;
            } else if (file.position() <= before) {
                break; // the block's head could not be read: nothing further can be
            }
        }
        if (count == 0)
            return kNoData;
        // Reached only after at least one append. A stored -1 comes back as 65535, not as -1.
        current = static_cast<std::int32_t>(getU16(&head[18]));
        return kOk;
    });
}

std::int32_t MaterialObject::loadSetFile(const std::string &path, std::int32_t &count) {
    count = 0;
    MaterialItemList *list = setItems();
    if (!list)
        return kNoData;
    File file;
    if (!file.open(path, File::ModeRead | File::ShareDenyWrite))
        return kCannotOpen;
    // Stays -1 when the set is empty, since readSet then reports success without setting it.
    std::int32_t current = -1;
    const std::int32_t code = list->readSet(file, count, current);
    file.abort();
    // An index outside the list (none, or an item that failed to read) keeps the current one.
    if (code == kOk)
        select(current);
    return code;
}

std::int32_t MaterialObject::saveSetFile(const std::string &path) {
    MaterialItemList *list = setItems();
    // Tested before replaceFile is called, so an empty list never starts a replacement of the file
    // at path.
    if (!list || list->count() == 0)
        return kNoData;
    // The lambda reports only true or false to replaceFile; the exact reason leaves through this
    // captured variable.
    std::int32_t code = kOk;
    const bool done = replaceFile(path, [&](File &file) {
        code = list->writeSet(file, currentIndex());
        return code == kOk;
    });
    // The set was written or the lambda never ran, yet the replacement failed, so code alone would
    // wrongly say success.
    if (!done && code == kOk)
        return kCannotOpen;
    return code;
}

} // namespace morvane
