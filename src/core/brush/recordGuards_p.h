#pragma once

#include "core/base/byteFields.h"
#include "core/brush/penShapeFileCodes_p.h"
#include "platform/file.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace morvane {

// Runs a record writer; when it fails (or throws) the file is cut back to where the record
// began, so no partial record is left behind.
template <typename Fn> std::int32_t writeOrCutBack(File &f, Fn write) {
    std::uint64_t start = 0;
    std::int32_t code = penFileGuard([&] {
        start = f.position();
        return write();
    });
    if (code != kPenFileOk) {
        const std::int32_t cut = penFileGuard([&] {
            f.setLength(start);
            f.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
            return kPenFileOk;
        });
        if (cut != kPenFileOk)
            code = kPenFileCutFailed;
    }
    return code;
}

// Runs a record reader; when it fails (or throws) the position goes past the record's own
// chunk (by the chunk size of its 8-byte header) so that the next record can be read.
template <typename Fn> std::int32_t readOrSkipChunk(File &f, Fn read) {
    std::uint64_t start = 0;
    const std::int32_t code = penFileGuard([&] {
        start = f.position();
        return read();
    });
    if (code == kPenFileOk)
        return code;
    const std::int32_t skipped = penFileGuard([&] {
        f.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
        std::uint8_t head[8];
        if (f.read(head, sizeof head) != sizeof head)
            return kPenFileSkipFailed;
        f.seek(static_cast<std::int64_t>(getU32(head + 4)), File::SeekFrom::Current);
        return kPenFileOk;
    });
    return skipped == kPenFileOk ? code : kPenFileSkipFailed;
}

// Steps over the records at the position whose tag is one of tags: the parts of a record that
// failed (its pen tip, its texture, its brushes), which skipping its own chunk left behind.
// Without this each of them would use up one of the records the header announces.
inline void skipOrphanRecords(File &f, std::initializer_list<const char *> tags) {
    penFileGuard([&] {
        for (;;) {
            const std::uint64_t start = f.position();
            std::uint8_t head[8];
            bool orphan = f.read(head, sizeof head) == sizeof head;
            if (orphan) {
                orphan = false;
                for (const char *tag : tags)
                    orphan |= std::memcmp(head, tag, 4) == 0;
            }
            if (!orphan) {
                f.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
                return kPenFileOk;
            }
            f.seek(static_cast<std::int64_t>(getU32(head + 4)), File::SeekFrom::Current);
        }
    });
}

} // namespace morvane
