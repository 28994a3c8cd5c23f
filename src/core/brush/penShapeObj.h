#pragma once

#include "core/base/channel.h"
#include "core/brush/penShapeDesc.h"
#include "core/brush/penSizeLimits.h"
#include "platform/file.h"

#include <cstdint>
#include <string>
#include <utility>

namespace morvane {

class Dib32;

// A pen tip: the shape of one dab. A generated tip is a disc or an ellipse of a radius,
// flattening and angle; an image tip is an 8-bit grey picture (dark = ink) drawn at a zoom.
// Both carry a density curve, the tip options and a binarisation level.
class PenShapeObj {
public:
    enum Type : std::int32_t { Generated = 0, Image = 1 };

    // A default generated tip, not yet valid.
    PenShapeObj();
    // A valid generated tip with the descriptor's parameters (the defaults when null).
    explicit PenShapeObj(const PenShapeDesc *desc);
    virtual ~PenShapeObj();
    PenShapeObj(const PenShapeObj &) = delete;
    PenShapeObj &operator=(const PenShapeObj &) = delete;

    // (1, largest zoom) and (2, largest drawn side in pixels) of the limits source, or of the
    // application when the tip has none.
    virtual std::pair<std::int32_t, std::int32_t> zoomRange() const;
    virtual std::pair<std::int32_t, std::int32_t> sizeRange() const;
    // False unless an image tip with an image, a new zoom and within the tip's zoom range.
    virtual bool setZoom(std::int32_t zoom);

    bool setParams(const PenShapeDesc &desc);
    // Becomes a copy of other (its image and, for image tips, its serial); false when other is
    // not valid.
    bool assign(const PenShapeObj &other);
    // Same type, parameters and, for image tips, zoom and image; names and serials aside.
    bool equals(const PenShapeObj &other) const;
    bool hasImage() const { return type == Image && image.isValid(); }
    // The grey of img laid over white becomes the tip's image; on failure the tip is a
    // generated tip again.
    bool setImageFromDib32(const Dib32 &img);
    // Turns a freshly filled image into an image tip: zoom range, zoom, checksum, serial.
    bool makeImageTip();
    bool setZoomClamped(std::int32_t zoom);
    // The drawn image size at zoom (percent), rounded up.
    bool imageSizeAt(std::int32_t zoom, std::int32_t &w, std::int32_t &h) const;
    // Half the drawn larger side at zoom, in pixels.
    float radiusAt(std::int32_t zoom) const;
    float radiusPixels() const { return static_cast<float>(params.shape.radius) * 0.01f; }
    // The CRC-32 of the image rows (0 and false without an image).
    bool updateChecksum();
    // "画像 n" or "円形 n" with the next number of an application-wide counter.
    std::string &defaultName(std::string &out) const;
    // The size shown beside the name: the zoom of an image tip, else the radius in pixels.
    void sizeLabel(std::string &out) const;
    void setName(const char *text) { name = text ? text : ""; }
    void clearIconCache();

    // A "PSHP" record (see penShapeFile.cpp). Results are the codes of the pen-tip files.
    std::int32_t save(File &file) const;
    std::int32_t saveChecked(File &file) const;
    std::int32_t load(File &file);
    std::int32_t loadChecked(File &file);

    std::uint8_t valid = 0;
    std::int32_t serial = 0;
    std::string name;
    const PenSizeLimits *limits = nullptr; // not owned; null: the application's limits
    std::int32_t type = Generated;
    PenShapeDesc params;
    std::int32_t zoomMin = 100;
    std::int32_t zoomMax = 100;
    std::int32_t zoom = 100;
    Channel image;
    std::int32_t largerSide = 0;
    std::uint32_t checksum = 0;
    // The brush-set window's icon of the brush holding this tip: bits 0-14 width, 15-29
    // height, bit 30 drawn at the icon's largest radius.
    std::int32_t iconFlag = 0;
    Channel iconImage;

    // The next value of the application-wide serial counter.
    static std::int32_t nextSerial();

private:
    const PenSizeLimits &activeLimits() const;
    void becomeGenerated();
};

} // namespace morvane
