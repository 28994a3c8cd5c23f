// Walks an arbitrary recording packet by packet by the reading rules alone, as the undo and
// rewind of the command manager and the script player do: every measured packet must lie
// inside the recording, and every image object a definition carries is decoded.
#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/imageObject.h"
#include "quietSink.h"

#include <cstdlib>
#include <vector>

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static QuietSink sink;
    ThreadSinkScope scope(sink);
    PacketPageBuffer buffer;
    if (!buffer.reservePages(1))
        return 0;
    if (buffer.append(0, data, size) != size)
        return 0;

    std::uint32_t p = 0;
    while (p + 2 <= buffer.writePosition()) {
        std::uint8_t h[2];
        if (buffer.read(p, h, 2) != 2)
            std::abort();
        PacketExtent e;
        if (!measurePacket(buffer, h[0], h[1], p + 2, e))
            break;
        if (p + e.total() > buffer.writePosition())
            std::abort();
        if (h[0] == 0 && e.extraLength >= ImageObjectHeader::kSize &&
            e.extraSlot == PacketSlot::None) {
            std::vector<std::uint8_t> object(e.extraLength);
            if (buffer.readAcross(p + 2 + e.bodyLength, object.data(), object.size()) !=
                object.size())
                std::abort();
            Channel grey;
            ImageObject::read(object.data(), object.size(), grey);
            Dib32 colour;
            ImageObject::read(object.data(), object.size(), colour);
        }
        p += static_cast<std::uint32_t>(e.total());
    }

    // The same bytes as the recording of a command manager, cut back as a rewind does.
    static CmdMngr *manager = [] {
        auto *m = new CmdMngr;
        m->setup(1, 65536, 100, 100);
        return m;
    }();
    manager->setWritePosition(0);
    if (manager->append(0, data, size) == size)
        manager->dropDefinitions(0, static_cast<std::int64_t>(size));
    manager->setWritePosition(0);
    return 0;
}
