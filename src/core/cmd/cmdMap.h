#pragma once

#include "core/base/dibCore.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace morvane {

class PatternParams;

// One object of a map: the bytes of its image object (packet and player roles) or the
// decoded image (object role).
struct CmdMapEntry {
    static constexpr std::int32_t kBuilding = 0;
    static constexpr std::int32_t kBytes = 1;
    static constexpr std::int32_t kDecoded = 2;

    std::int32_t state = kBuilding;
    std::vector<std::uint8_t> data;
    // A grey Channel in the texture and pen-tip maps, a Dib32 in the pattern map.
    std::unique_ptr<DibCore> image;
};

// Images of textures, patterns and image pen tips by id, so that a recording carries each
// image once: the first definition packet that names an id carries the image object, later
// ones the id only.
class CmdMap {
public:
    enum class Kind : std::uint8_t { Texture, PenShape, Pattern };

    explicit CmdMap(Kind kind) : kind_(kind) {}
    CmdMap(const CmdMap &) = delete;
    CmdMap &operator=(const CmdMap &) = delete;

    Kind kind() const { return kind_; }
    // "CmdMapTexture::append" and its likes, for the log lines.
    std::string_view appendName() const;

    // Packet role: the item's image written as a raw image object under its serial. Textures
    // qualify in the texture map (patterns too), patterns in the pattern map. 1 added, 0 the
    // id is already there, -1 the item does not qualify or its image cannot be written.
    std::int32_t append(const PatternParams &item);
    // Packet role for an image pen tip: its grey image under its id.
    std::int32_t appendImage(std::uint32_t id, const DibCore &image);
    // Player role: the header and the stored bytes it counts, as read from a script (checked
    // by the reader before). 1 added, 0 already there.
    std::int32_t append(std::uint32_t id, const std::uint8_t *header, const std::uint8_t *data);
    // Object role: the source entry's bytes decoded into an image of this map's kind. 1 added,
    // 0 already there, -1 the source holds no bytes or they cannot be decoded.
    std::int32_t append(std::uint32_t id, const CmdMapEntry &source);

    CmdMapEntry *find(std::uint32_t id);
    const CmdMapEntry *find(std::uint32_t id) const;
    bool contains(std::uint32_t id) const { return entries_.count(id) != 0; }
    bool remove(std::uint32_t id);
    void removeAll() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

private:
    std::unique_ptr<DibCore> newImage() const;
    std::int32_t insertBytes(std::uint32_t id, std::vector<std::uint8_t> bytes,
                             std::string_view role);

    Kind kind_;
    std::unordered_map<std::uint32_t, std::unique_ptr<CmdMapEntry>> entries_;
};

} // namespace morvane
