/*
 * Stores images by id in one of two forms: image object bytes, for the packet and player roles, or
 * a decoded image, for the object role. The first three ways to append end in insertBytes, while
 * the one that takes another map's entry decodes its bytes into a new image. All of them leave an
 * id that is already held as it is, so replacing an image means removing it first.
 */
#include "core/cmd/cmdMap.h"

#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "core/base/messageSink.h"
#include "core/cmd/imageObject.h"
#include "core/cmd/packetLength.h"
#include "core/materials/materialItem.h"

#include <cstdio>
#include <new>

namespace morvane {

namespace {

// Keeps the low 32 bits of a 64-bit pointer to fit the %08x of the log lines; it cannot be turned
// back into a pointer.
unsigned lowAddress(const void *p) {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p));
}

} // namespace

std::string_view CmdMap::appendName() const {
    switch (kind_) {
    case Kind::Texture:
        return "CmdMapTexture::append";
    case Kind::PenShape:
        return "CmdMapPenShape::append";
    case Kind::Pattern:
        return "CmdMapPattern::append";
    }
    return {};
}

// The image class must suit the map's kind, because ImageObject::read fills the object made here.
std::unique_ptr<DibCore> CmdMap::newImage() const {
    if (kind_ == Kind::Pattern)
        return std::make_unique<Dib32>();
    return std::make_unique<Channel>();
}

// Callers check contains first: emplace would drop the new entry for a held id, yet 1 would still
// be returned. A role such as "PLAYER" is put in front of the map name in the log line; an empty
// one is left out.
std::int32_t CmdMap::insertBytes(std::uint32_t id, std::vector<std::uint8_t> bytes,
                                 std::string_view role) {
    auto entry = std::make_unique<CmdMapEntry>();
    entry->data = std::move(bytes);
    entry->state = CmdMapEntry::kBytes;
    char line[160];
    const std::string name(appendName());
    if (role.empty())
        std::snprintf(line, sizeof line, "%s: %s id = %d, obj = 0x%08x\n", name.c_str(), "PACKET",
                      static_cast<int>(id), lowAddress(entry.get()));
    else
        std::snprintf(line, sizeof line, "%s: %s: %s id = %d, obj = 0x%08x\n",
                      std::string(role).c_str(), name.c_str(), "PACKET", static_cast<int>(id),
                      lowAddress(entry.get()));
    // Must follow the formatting above, since the move leaves entry null and the logged address
    // would be 0.
    entries_.emplace(id, std::move(entry));
    logInfo(line);
    return 1;
}

// A texture map takes both kinds, a pattern map patterns alone, and a pen tip map neither, as its
// images come through appendImage. The kind also decides which class the item is cast to below, so
// it must match the item's real type.
std::int32_t CmdMap::append(const PatternParams &item) {
    const std::int32_t kind = item.kind();
    const bool qualifies = kind_ == Kind::Pattern ? kind == PatternParams::kPattern
                                                  : (kind == PatternParams::kTexture ||
                                                     kind == PatternParams::kPattern);
    if (!qualifies || kind_ == Kind::PenShape)
        return -1;
    const auto id = static_cast<std::uint32_t>(item.serial);
    if (contains(id))
        return 0;
    std::vector<std::uint8_t> bytes;
    std::int32_t code;
    if (kind == PatternParams::kPattern)
        code = ImageObject::writeRaw(
            const_cast<PatternItem &>(static_cast<const PatternItem &>(item)).planes, bytes);
    else
        code = ImageObject::writeRaw(static_cast<const TextureItem &>(item).source, bytes);
    if (code != ImageObject::kOk)
        return -1;
    return insertBytes(id, std::move(bytes), {});
}

std::int32_t CmdMap::appendImage(std::uint32_t id, const DibCore &image) {
    if (contains(id))
        return 0;
    std::vector<std::uint8_t> bytes;
    if (ImageObject::writeRaw(image, bytes) != ImageObject::kOk)
        return -1;
    return insertBytes(id, std::move(bytes), {});
}

// Header and data are joined into one block: a storedSize of 100 gives kSize + 100 bytes. With a
// storedSize of 0, data is not read.
std::int32_t CmdMap::append(std::uint32_t id, const std::uint8_t *header,
                            const std::uint8_t *data) {
    if (contains(id))
        return 0;
    const ImageObjectHeader h = ImageObjectHeader::parse(header);
    std::vector<std::uint8_t> bytes(ImageObjectHeader::kSize + std::size_t{h.storedSize});
    std::copy(header, header + ImageObjectHeader::kSize, bytes.begin());
    if (h.storedSize)
        std::copy(data, data + h.storedSize, bytes.begin() + ImageObjectHeader::kSize);
    return insertBytes(id, std::move(bytes), "PLAYER");
}

// The source is tested before the id, so an unusable source gives -1 even when the id is held. A
// decoded entry keeps no bytes and so cannot serve as a source itself.
std::int32_t CmdMap::append(std::uint32_t id, const CmdMapEntry &source) {
    if (source.state != CmdMapEntry::kBytes || source.data.empty())
        return -1;
    if (contains(id))
        return 0;
    auto entry = std::make_unique<CmdMapEntry>();
    entry->image = newImage();
    // Decoding goes into an entry not yet in the map, so a failure leaves the map unchanged.
    if (ImageObject::read(source.data.data(), source.data.size(), *entry->image) !=
        ImageObject::kOk)
        return -1;
    entry->state = CmdMapEntry::kDecoded;
    char line[160];
    std::snprintf(line, sizeof line, "%s: %s: %s id = %d, obj = 0x%08x\n", "DOC",
                  std::string(appendName()).c_str(), "OBJECT", static_cast<int>(id),
                  lowAddress(entry.get()));
    entries_.emplace(id, std::move(entry));
    logInfo(line);
    return 1;
}

// The pointer stays good while other ids are added, because entries are held through unique_ptr;
// removing this id or clearing the map ends it.
CmdMapEntry *CmdMap::find(std::uint32_t id) {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.get();
}

const CmdMapEntry *CmdMap::find(std::uint32_t id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.get();
}

bool CmdMap::remove(std::uint32_t id) {
    return entries_.erase(id) != 0;
}

} // namespace morvane
