#pragma once

#include "core/brush/penMethodParams.h"
#include "core/brush/penShapeObj.h"
#include "core/materials/materialItem.h"
#include "platform/file.h"

#include <cstdint>
#include <memory>
#include <string>

namespace morvane {

// A brush: a named preset of how strokes are painted. It bundles the parameter block, a pen
// tip and an optional brush texture (a texture or tone item laid over the tip).
class PenMethodObj {
public:
    static constexpr std::uint32_t kRecordSize = 88; // "PMTD" header with its 80-byte body

    enum TextureMode : std::int32_t { TextureOff = 0, TextureOutline = 1, TextureWhole = 2 };
    // The modes that combine a texture with the tip (the pen-tone window's two choices).
    static constexpr bool isCombineMode(std::int32_t mode) {
        return mode == TextureOutline || mode == TextureWhole;
    }

    // A reset brush (not valid) with a fresh id.
    PenMethodObj();
    // A complete copy (parameters, texture and pen tip) with a fresh id.
    PenMethodObj(const PenMethodObj &other);
    ~PenMethodObj();
    PenMethodObj &operator=(const PenMethodObj &) = delete;

    void reset();
    // Copies name, parameters and texture from a valid brush; the pen tip is copied apart.
    bool assign(const PenMethodObj &other);
    // assign followed by the pen tip's assign.
    bool assignWhole(const PenMethodObj &other);
    // Same parameters, pen tip, texture mode and texture; name and texture switch aside.
    bool equals(const PenMethodObj &other) const;
    bool copyTexture(const PenMethodObj &other);
    // Stores the switch, the mode when it is 0..2 and, when on, a copy of a grey item; true
    // when the switch or the mode changed.
    bool setTexture(bool on, const PatternParams *item, std::int32_t mode);
    bool hasTextureImage() const { return texture && texture->hasImage; }
    bool hasValidMode() const { return modeIndex() >= 0; }
    std::int32_t modeIndex() const;
    void setName(const char *text) { name = text ? text : ""; }
    bool makeSavedCopy();
    bool updateSavedCopy();
    // Becomes the built-in brush of a mode index 0..15; false (unchanged) otherwise.
    bool loadBuiltin(std::int32_t index);
    // Takes the tip's minimum radius (per mille) as the brush's percentage unless it has its own.
    void adoptTipMinRadius();

    // The "PMTD" record (see penMethodFile.cpp). Results are the brush-file codes.
    bool toRecord(std::uint8_t header[kRecordSize]) const;
    std::int32_t save(File &file) const;
    std::int32_t saveChecked(File &file) const;
    std::int32_t load(File &file);
    std::int32_t loadChecked(File &file);

    std::uint8_t valid = 0;
    std::uint32_t id = 0;
    std::string name; // UTF-8
    PenMethodParams params;
    PenShapeObj tip;
    std::uint8_t textureOn = 0;
    std::int32_t textureMode = TextureOff;
    std::unique_ptr<PatternParams> texture;  // a grey item (texture or tone) or null
    std::unique_ptr<PenMethodObj> savedCopy; // the state the edits can be undone to

    // The next value of the process-wide brush id counter.
    static std::uint32_t nextId();
};

} // namespace morvane
