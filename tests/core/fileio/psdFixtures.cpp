/*
 * Builds PSD files in memory as byte strings, so that tests can control each field. Big-endian
 * append helpers underlie the writers; since a section's length comes before its bytes, each
 * section is assembled in its own string first and then appended behind its size. PsdBytes::build
 * lays out a whole file from plain structs, while the tagged block, thumbnail and zip helpers make
 * pieces to put into those structs. zipCompressedCopy instead starts from a file on disk, using
 * PsdFile to locate and read its channels, and splices recompressed ones back in.
 */
#include "psdFixtures.h"

#include "core/fileio/psdFile.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace morvane::test {
namespace {

// Only the low 16 bits are kept, which be32 relies on for its second half; a channel id of -1 goes
// out as FF FF.
void be16(std::string &out, std::uint32_t v) {
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

void be32(std::string &out, std::uint32_t v) {
    be16(out, v >> 16);
    be16(out, v);
}

// Overwrites four bytes in place, so the string keeps its length and offsets into it stay valid.
void patchBE32(std::string &out, std::size_t at, std::uint32_t v) {
    std::string field;
    be32(field, v);
    out.replace(at, 4, field);
}

std::string deflated(const std::string &plain) {
    // compressBound gives the worst case for the buffer; compress2 then sets size to the bytes
    // really written, and the resize cuts off the rest.
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                        reinterpret_cast<const Bytef *>(plain.data()),
                        static_cast<uLong>(plain.size()), Z_BEST_COMPRESSION),
              Z_OK);
    out.resize(size);
    return out;
}

} // namespace

std::string psdJpegThumbnail(const std::string &jpeg, std::uint32_t width, std::uint32_t height) {
    std::string out = "8BIM";
    be16(out, 1036);
    be16(out, 0); // empty name, padded to even
    std::string data;
    be32(data, 1); // JPEG
    be32(data, width);
    be32(data, height);
    // Bytes per row at 24 bits a pixel, rounded up to a multiple of 4: width 5 gives (120 + 31) /
    // 32 * 4 = 16.
    be32(data, (width * 24 + 31) / 32 * 4);
    be32(data, (width * 24 + 31) / 32 * 4 * height);
    be32(data, static_cast<std::uint32_t>(jpeg.size()));
    be16(data, 24);
    be16(data, 1);
    data += jpeg;
    // The size is taken before the padding, so the pad byte is not counted in it.
    be32(out, static_cast<std::uint32_t>(data.size()));
    out += data;
    if (data.size() % 2 != 0)
        out += '\0'; // the data is padded to an even length
    return out;
}

std::string PsdBytes::build() const {
    std::string out = "8BPS";
    be16(out, 1);
    out.append(6, '\0');
    be16(out, channelCount);
    be32(out, height);
    be32(out, width);
    be16(out, depth);
    be16(out, colorMode);
    be32(out, 0); // colour mode data
    be32(out, static_cast<std::uint32_t>(resources.size()));
    out += resources;
    if (layers.empty()) {
        be32(out, 0);
    } else {
        std::string info;
        be16(info, static_cast<std::uint32_t>(layers.size()));
        for (const PsdLayerBytes &layer : layers) {
            be32(info, static_cast<std::uint32_t>(layer.top));
            be32(info, static_cast<std::uint32_t>(layer.left));
            be32(info, static_cast<std::uint32_t>(layer.bottom));
            be32(info, static_cast<std::uint32_t>(layer.right));
            be16(info, static_cast<std::uint32_t>(layer.channels.size()));
            for (const PsdChannelBytes &c : layer.channels) {
                be16(info, static_cast<std::uint16_t>(c.id));
                // The length counts the two bytes of the compression word as well as the data.
                be32(info, static_cast<std::uint32_t>(2 + c.data.size()));
            }
            info += "8BIM" + layer.blendKey;
            info += static_cast<char>(layer.opacity);
            info += '\0'; // clipping
            info += static_cast<char>(layer.flags);
            info += '\0';
            // The name: length byte and text padded to a multiple of 4.
            std::string name(1, static_cast<char>(layer.name.size()));
            name += layer.name;
            // The length byte counts towards the padding: "Inner" takes 1 + 5 = 6 bytes and is
            // padded to 8.
            name.resize((name.size() + 3) / 4 * 4, '\0');
            // The 8 stands for the two length words below, of the mask and of the blending ranges.
            be32(info, static_cast<std::uint32_t>(8 + layer.mask.size() + name.size() +
                                                  layer.extra.size()));
            be32(info, static_cast<std::uint32_t>(layer.mask.size()));
            info += layer.mask;
            be32(info, 0); // no blending ranges
            info += name;
            info += layer.extra;
        }
        // Channel data follows after all the records, in the same layer and channel order, since
        // only the lengths in the records tell where each channel begins.
        for (const PsdLayerBytes &layer : layers)
            for (const PsdChannelBytes &c : layer.channels) {
                be16(info, static_cast<std::uint16_t>(c.compression));
                info += c.data;
            }
        if (info.size() % 2)
            info += '\0';
        // The outer length also covers the inner length word, hence the 4; both include the pad
        // byte.
        be32(out, static_cast<std::uint32_t>(4 + info.size()));
        be32(out, static_cast<std::uint32_t>(info.size()));
        out += info;
    }
    be16(out, static_cast<std::uint16_t>(compositeCompression));
    out += composite;
    return out;
}

std::string psdTaggedBlock(const std::string &key, const std::string &data) {
    std::string out = "8BIM" + key;
    be32(out, static_cast<std::uint32_t>(data.size()));
    return out + data;
}

std::string zipChannel(const std::string &samples, std::size_t rowBytes, std::int32_t depth,
                       bool predicted) {
    std::string plain = samples;
    if (predicted && rowBytes > 0) {
        const std::size_t step = depth == 16 ? 2 : 1;
        for (std::size_t row = 0; row + rowBytes <= plain.size(); row += rowBytes)
            for (std::size_t x = rowBytes - step; x >= step; x -= step) {
                auto *p = reinterpret_cast<std::uint8_t *>(plain.data() + row + x);
                if (step == 1) {
                    p[0] = static_cast<std::uint8_t>(p[0] - p[-1]);
                } else {
                    const auto v =
                        static_cast<std::uint16_t>((p[0] << 8 | p[1]) - (p[-2] << 8 | p[-1]));
                    p[0] = static_cast<std::uint8_t>(v >> 8);
                    p[1] = static_cast<std::uint8_t>(v);
                }
            }
    }
    return deflated(plain);
}

std::string zipCompressedCopy(const std::string &path) {
    const std::string in = readFileBytes(path);
    PsdFile psd;
    EXPECT_EQ(psd.open(path), 0);
    const std::uint64_t layerInfo = psd.sections[4].offset;
    // The layer count and the records, their channel lengths rewritten below.
    std::string records = in.substr(layerInfo, psd.channelDataStart - layerInfo);
    std::string data;
    bool predicted = false;
    for (std::int32_t i = 0; i < psd.layerCount; ++i) {
        const PsdLayerRec &record = psd.layers[static_cast<std::size_t>(i)];
        for (std::int32_t c = 0; c < record.channelCount; ++c) {
            PsdChannelData request;
            request.layerIndex = i;
            request.channelIndex = c;
            EXPECT_EQ(psd.readLayerChannel(request), 0);
            const std::string samples(reinterpret_cast<const char *>(request.data),
                                      static_cast<std::size_t>(request.delivered));
            // The depth is fixed at 8, so the source file must have 8-bit channels. A negative
            // width becomes 0, for which zipChannel skips the prediction.
            const std::string zipped = zipChannel(
                samples, static_cast<std::size_t>(std::max(request.width, 0)), 8, predicted);
            // recordPos is an offset in the file, so layerInfo is taken off. In the record, 16
            // bytes of bounds and the 2-byte channel count come first, then 6 bytes per channel,
            // whose length follows a 2-byte id: channel 1 has its length at 18 + 6 + 2 = 26.
            patchBE32(records, record.recordPos - layerInfo + 18 + 6 * c + 2,
                      static_cast<std::uint32_t>(2 + zipped.size()));
            be16(data, predicted ? 3 : 2);
            data += zipped;
            // The turn carries over from one layer to the next.
            predicted = !predicted;
        }
    }
    std::string info = records + data;
    if (info.size() % 2)
        info += '\0';
    const std::uint64_t sectionEnd = psd.sections[3].offset + psd.sections[3].length;
    // What follows the layer info within the enclosing section is kept byte for byte.
    const std::string rest = in.substr(layerInfo + psd.sections[4].length,
                                       sectionEnd - (layerInfo + psd.sections[4].length));
    // Stops before the section's own length word, which is written anew because the compressed
    // channels change the size.
    std::string out = in.substr(0, psd.sections[3].offset - 4);
    be32(out, static_cast<std::uint32_t>(4 + info.size() + rest.size()));
    be32(out, static_cast<std::uint32_t>(info.size()));
    out += info + rest + in.substr(sectionEnd);
    return out;
}

} // namespace morvane::test
