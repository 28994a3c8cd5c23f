/*
 * Holds the packet measuring rules against packets written the way senders write them. A packet is
 * a group byte, a code byte, a body and perhaps extra data, and nothing in it states its whole
 * length: a reader must work it out from the code and from fields in the body. Two tables, one of
 * fixed lengths and one of lengths that depend on fields, feed both the walk over a long recording
 * and the test that codes outside them are refused. The remaining tests compare the rules with the
 * body structs and try headers and lengths that must be rejected.
 */
#include "core/base/byteFields.h"
#include "core/cmd/cmdGradient.h"
#include "core/cmd/cmdParam.h"
#include "core/cmd/definitionBodies.h"
#include "core/cmd/environmentBodies_p.h"
#include "core/cmd/filterBodies.h"
#include "core/cmd/layerBodies.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/layerTransformBody.h"
#include "core/cmd/packetLength.h"
#include "core/cmd/packetPageBuffer.h"
#include "core/cmd/paperBodies.h"
#include "core/cmd/penBodies_p.h"
#include "core/cmd/strokeBodies.h"
#include "core/cmd/textBodies.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace morvane {
namespace {

// One packet as a sender writes it: header, body, extra data.
struct Packet {
    std::uint8_t group;
    std::uint8_t code;
    std::vector<std::uint8_t> body;
    // Number of bytes after the body; writeAll fills them in, so only their count matters here.
    std::uint32_t extra;
};

std::vector<std::uint8_t> zeros(std::size_t n) {
    return std::vector<std::uint8_t>(n, 0);
}

// An image object header of a raw image whose stored data is `stored` bytes.
void putObjectHeader(std::uint8_t *h, std::int32_t w, std::int32_t height, std::uint32_t rowBytes,
                     std::uint32_t stored, std::uint32_t raw, std::uint32_t at36 = 0,
                     std::uint8_t kind = 0) {
    // Clears all 40 bytes first, so h must have room for them and fields not set below read as
    // zero.
    std::fill(h, h + 40, 0);
    h[0] = kind;
    h[1] = 8;
    putI32(h + 8, w);
    putI32(h + 12, height);
    putU32(h + 24, rowBytes);
    putU32(h + 28, stored);
    putU32(h + 32, raw);
    putU32(h + 36, at36);
}

// Fixed-length rows of the reading rules: every code listed measures as its body alone.
struct FixedRow {
    std::uint8_t group;
    std::vector<int> codes;
    std::uint32_t body;
    // Zero except for codes 0 and 1 of group 32 and code 16 of group 35, where 12 bytes always
    // follow the body.
    std::uint32_t extra;
};

// Built once and shared: one test writes a packet for each code, another takes the codes as the
// ones that have a rule. A code added here is therefore covered by both.
const std::vector<FixedRow> &fixedRows() {
    static const std::vector<FixedRow> rows = {
        {0, {0}, 0, 0},
        {0, {1}, 16, 0},
        {0, {2}, 22, 0},
        {0, {7}, 18, 0},
        {0, {8}, 2, 0},
        {0, {12}, 74, 0},
        {0, {16, 20, 25, 32, 34}, 14, 0},
        {0, {24, 33, 40}, 18, 0},
        {1, {0}, 16, 0},
        {1, {1}, 12, 0},
        {1, {6}, 8, 0},
        {4, {0, 2}, 44, 0},
        {4, {6, 7, 11, 15, 20, 21, 22, 23}, 14, 0},
        {4, {8, 9, 10}, 26, 0},
        {4, {254, 255}, 0, 0},
        {8, {1, 2, 3, 6, 7, 9, 10, 17, 18, 19, 24, 25, 29, 44, 45, 48, 49, 65, 66}, 4, 0},
        {8, {4, 5, 11, 12, 13, 20, 23, 26, 27, 28, 32, 33, 34, 35, 39, 40, 41, 42, 46, 47}, 20, 0},
        {8, {14, 21, 52, 54}, 122, 0},
        {8, {15, 22, 53, 55}, 138, 0},
        {10, {0, 1, 2, 3, 9, 10, 12, 13}, 6, 0},
        {10, {4, 5, 6, 7, 11}, 18, 0},
        {10, {16, 17}, 22, 0},
        {10, {20, 21}, 26, 0},
        {16, {0, 1, 7}, 38, 0},
        {16, {4, 8}, 42, 0},
        {16, {5, 6}, 22, 0},
        {32, {0}, 10, 12},
        {32, {1}, 18, 12},
        {32, {2, 200}, 0, 0},
        {35, {16}, 10, 12},
    };
    return rows;
}

// Packets whose lengths come from body fields or from the objects behind them.
std::vector<Packet> fieldPackets() {
    std::vector<Packet> out;
    auto add = [&](std::uint8_t g, std::uint8_t c, std::vector<std::uint8_t> body,
                   std::uint32_t extra) {
        out.push_back({g, c, std::move(body), extra});
    };
    // Texture definitions: tone parameters, a cached reference, an image object.
    for (std::uint8_t code : {9, 10}) {
        // Byte 0 set to 2 brings 28 bytes of tone parameters after the body. The cached form has 1
        // there and 0x31 in byte 1, and nothing follows; objectPacket uses 0x11 in byte 1, and
        // then an image object does follow.
        auto tone = zeros(26);
        tone[0] = 2;
        tone[1] = 1;
        add(0, code, tone, 28);
        auto cached = zeros(26);
        cached[0] = 1;
        cached[1] = 0x31;
        add(0, code, cached, 0);
    }
    // Pattern definitions, short and long form.
    for (std::uint8_t code : {11, 14}) {
        auto none = zeros(code == 11 ? 26 : 74);
        // The same 2 in byte 0 that brings tone data for codes 9 and 10 brings none for a pattern,
        // so the rule depends on the code as well as on the field.
        none[0] = 2;
        add(0, code, none, 0);
    }
    auto text = zeros(6);
    putU16(text.data(), 8);
    add(0, 13, text, 8);
    auto gradient = zeros(26);
    // The field counts stops and not bytes: 3 stops of 32 bytes make 96.
    putU16(gradient.data() + 24, 3);
    add(0, 17, gradient, 96);
    add(0, 26, zeros(14), 0); // a generated tip carries no image
    auto visibility = zeros(18);
    putU16(visibility.data() + 8, 5);
    add(4, 16, visibility, 5);
    auto newLayer = zeros(54);
    putU32(newLayer.data() + 46, 12);
    add(8, 0, newLayer, 12);
    auto attrs = zeros(42);
    putU32(attrs.data() + 18, 4);
    add(8, 8, attrs, 4);
    // Two lengths act here: the 6 at offset 20 makes the body itself longer than its 32 fixed
    // bytes, and the 28 at offset 28 counts the data after it. Reading one without the other puts
    // the next packet in the wrong place.
    auto texture = zeros(32 + 6);
    putU16(texture.data() + 20, 6);
    putU32(texture.data() + 28, 28);
    add(8, 64, texture, 28);
    auto rename = zeros(22);
    putU32(rename.data() + 6, 8);
    add(10, 8, rename, 8);
    for (std::uint8_t code : {18, 19}) {
        auto polygon = zeros(10);
        // A point takes 8 bytes, so 4 points give 32 bytes, and the 3 points of the group 16
        // polygons give 24.
        putU32(polygon.data() + 6, 4);
        add(10, code, polygon, 32);
    }
    auto maskImage = zeros(74);
    putU32(maskImage.data() + 70, 64);
    add(10, 24, maskImage, 64);
    for (std::uint8_t code : {2, 3}) {
        auto polygon = zeros(26);
        putU32(polygon.data() + 22, 3);
        add(16, code, polygon, 24);
    }
    auto fillImage = zeros(74);
    putU32(fillImage.data() + 70, 16);
    add(16, 16, fillImage, 16);
    for (int code = 0; code <= 17; ++code) {
        // Code 11 has no measuring rule; by leaving it out of this list, the test of unknown codes
        // expects -1 for it.
        if (code == 11)
            continue;
        auto filter = zeros(46);
        // Each code gets a different length, from 0 for code 0 to 68 for code 17, so a rule that
        // ignored the field could not pass by luck.
        putU32(filter.data() + 42, static_cast<std::uint32_t>(code * 4));
        add(28, static_cast<std::uint8_t>(code), filter, static_cast<std::uint32_t>(code * 4));
    }
    // Filter parameters of more than a page put later packets across page boundaries.
    auto big = zeros(46);
    putU32(big.data() + 42, 70000);
    add(28, 0, big, 70000);
    add(33, 5, zeros(60), 0);
    add(33, 0, {}, 0);
    add(34, 3, zeros(36), 0);
    // Image heads of the three layouts.
    auto layout1 = zeros(44 + 40 + 8);
    // Layout 1: 44 fixed bytes, 40 from the field at 20, and 2 entries of 4 bytes from the count
    // at 24 make a body of 92. The 64 at offset 28 is the extra data.
    layout1[18] = 1;
    putU32(layout1.data() + 20, 40);
    putU32(layout1.data() + 24, 2);
    putU32(layout1.data() + 28, 64);
    add(4, 1, layout1, 64);
    auto layout2 = zeros(44 + 40 + 3 + 5);
    // Layout 2: the body is 44 + 40 + 3 + 5 = 92, with the parts stated at offsets 20, 34 and 36.
    // The extra length is again at 28.
    layout2[18] = 2;
    putU32(layout2.data() + 20, 40);
    putU16(layout2.data() + 34, 3);
    putU32(layout2.data() + 36, 5);
    putU32(layout2.data() + 28, 10);
    add(4, 3, layout2, 10);
    auto layout3 = zeros(44 + 40 + 4 + 2 + 3 + 4);
    // Layout 3: the first two fields shrink to 16 bits, and the extra length moves to offset 24.
    // The body is 44 + 40 + 1 * 4 + 2 + 3 + 4 = 97, so reading this head by the rules of another
    // layout gives a wrong length.
    layout3[18] = 3;
    putU16(layout3.data() + 20, 40);
    putU16(layout3.data() + 22, 1);
    putU16(layout3.data() + 32, 2);
    putU16(layout3.data() + 34, 3);
    putU32(layout3.data() + 36, 4);
    putU32(layout3.data() + 24, 7);
    add(8, 16, layout3, 7);
    return out;
}

// A definition followed by an image object of `stored` bytes.
Packet objectPacket(std::uint8_t code, std::uint32_t stored) {
    // The definition in front of the object has a length of its own for each code: 14 bytes for a
    // tip, 74 for the long pattern, 26 for the rest.
    Packet p{0, code, zeros(code == 26 ? 14 : code == 14 ? 74 : 26), 0};
    p.body[0] = code == 26 ? 1 : code == 14 || code == 11 ? 3 : 1;
    p.body[1] = code == 26 ? 0x01 : 0x11;
    std::vector<std::uint8_t> head(40);
    // A 4 by 2 image with rows of 4 bytes has 8 raw bytes. With kind 0 the stored size may not be
    // below that, so callers must pass at least 8; the test uses 12.
    putObjectHeader(head.data(), 4, 2, 4, stored, 8);
    p.body.insert(p.body.end(), head.begin(), head.end());
    // The 40-byte header counts as body, and only the stored image data counts as extra.
    p.extra = stored;
    return p;
}

void writeAll(PacketPageBuffer &buf, const std::vector<Packet> &packets,
              std::vector<std::uint32_t> &starts) {
    for (const Packet &p : packets) {
        // Noted before the header is written, so starts[i] is where packet i begins, not where its
        // body does.
        starts.push_back(buf.writePosition());
        const std::uint8_t header[2] = {p.group, p.code};
        buf.append(buf.writePosition(), header, 2);
        if (!p.body.empty())
            buf.append(buf.writePosition(), p.body.data(), p.body.size());
        // The filler is not zero, because two zero bytes would read as group 0, code 0, a valid
        // packet of length 0, and a walk that ended up inside the data could carry on as if
        // nothing were wrong.
        const auto extra = std::vector<std::uint8_t>(p.extra, 0x5A);
        if (!extra.empty())
            buf.append(buf.writePosition(), extra.data(), extra.size());
    }
}

TEST(PacketLength, EveryWrittenPacketMeasuresAsWritten) {
    std::vector<Packet> packets;
    for (const FixedRow &row : fixedRows())
        for (int code : row.codes)
            packets.push_back(
                {row.group, static_cast<std::uint8_t>(code), zeros(row.body), row.extra});
    for (Packet &p : fieldPackets())
        packets.push_back(std::move(p));
    for (std::uint8_t code : {9, 10, 14, 26})
        packets.push_back(objectPacket(code, 12));

    PacketPageBuffer buf;
    ASSERT_TRUE(buf.reservePages(1));
    std::vector<std::uint32_t> starts;
    writeAll(buf, packets, starts);
    // Makes sure the recording really spans pages; on a single page the walk would not show that
    // fields and packets are read correctly across a boundary.
    ASSERT_GT(buf.pageCount(), 1u);

    // Walk by the reading rules alone: each packet ends where the next one was written.
    std::uint32_t p = 0;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        ASSERT_EQ(p, starts[i]) << "packet " << i << " after group " << int(packets[i - 1].group)
                                << " code " << int(packets[i - 1].code);
        std::uint8_t h[2];
        ASSERT_EQ(buf.read(p, h, 2), 2u);
        // Measuring starts behind the two header bytes, and the result is body and extra data
        // together, without the header.
        const std::int64_t n = packetLength(buf, h[0], h[1], p + 2);
        const std::uint64_t written = packets[i].body.size() + packets[i].extra;
        // Compared as signed values, so that a refusal of -1 can't turn into a huge length.
        ASSERT_EQ(n, static_cast<std::int64_t>(written))
            << "group " << int(h[0]) << " code " << int(h[1]);
        p += 2 + static_cast<std::uint32_t>(n);
    }
    // The last packet has no successor to check its end against, so the end of the recording takes
    // that role.
    EXPECT_EQ(p, buf.writePosition());
}

// Copies whatever container encode gives into a vector, so that fixed-size and variable bodies fit
// in the same table.
template <class Body> std::vector<std::uint8_t> encoded(const Body &body) {
    const auto bytes = body.encode();
    return {bytes.begin(), bytes.end()};
}

// The reading rules and the body structs agree: a packet of each body measures as the body's
// encoded length and the extra data the body states or implies.
TEST(PacketLength, EveryBodyMeasuresAsItsEncodedLength) {
    GradientBody gradient;
    gradient.stopCount = 2;
    PatternBody pattern;
    // Without a material no image object follows, so the pattern body stands alone.
    pattern.pattern.material = MaterialBody::none().material;
    VisibilityBody visibility;
    visibility.extraLength = 6;
    FilterBody filter;
    filter.extraLength = 8;
    LayerTransformBody matrix;
    LayerTransformBody corners;
    // Having corners is what makes this the longer form, 138 bytes against 122, and the table
    // measures it under a code of its own.
    corners.corners = std::array<double, 8>{};
    LayerTextureBody texture;
    // The name is part of the body, so the expected body length comes from encode and is not a
    // constant.
    texture.name = "tone";
    texture.extraLength = 28;
    const struct {
        const char *name;
        std::uint8_t group;
        std::uint8_t code;
        std::vector<std::uint8_t> body;
        std::uint32_t extra;
    } rows[] = {
        {"version", kGroupDefinition, kDefinitionVersion, encoded(VersionBody{}), 0},
        {"paper limits", kGroupDefinition, kDefinitionPaperLimits, encoded(PaperLimitsBody{}), 0},
        {"layer state", kGroupDefinition, kDefinitionLayerState, encoded(LayerStateBody{}), 0},
        {"tool word", kGroupDefinition, kDefinitionToolWord, encoded(ToolWordBody{}), 0},
        {"paper tone with its tone", kGroupDefinition, kDefinitionPaperTone,
         encoded(MaterialBody::none()), ToneRec::kSize},
        {"matiere tone with its tone", kGroupDefinition, kDefinitionMatiereTone,
         encoded(MaterialBody::none()), ToneRec::kSize},
        {"short pattern", kGroupDefinition, kDefinitionPatternShort, encoded(MaterialBody::none()),
         0},
        {"font", kGroupDefinition, kDefinitionFont, encoded(FontRecord{}), 0},
        {"text", kGroupDefinition, kDefinitionText, encoded(TextBody{8}), 8},
        {"pattern", kGroupDefinition, kDefinitionPattern, encoded(pattern), 0},
        {"colour", kGroupDefinition, kDefinitionColour, encoded(ColourBody{}), 0},
        {"gradient with two stops", kGroupDefinition, kDefinitionGradient, encoded(gradient),
         2 * CmdGradient::kStopSize},
        {"density curve", kGroupDefinition, kDefinitionDensityCurve, encoded(DensityCurveBody{}),
         0},
        {"tip size", kGroupDefinition, kDefinitionTipSize, encoded(TipSizeBody{}), 0},
        {"tip options", kGroupDefinition, kDefinitionTipOption, encoded(TipOptionBody{}), 0},
        {"generated tip", kGroupDefinition, kDefinitionPenShape, encoded(PenShapeBody{}), 0},
        {"pen kind", kGroupDefinition, kDefinitionPenKind, encoded(PenKindBody{}), 0},
        {"pen strength", kGroupDefinition, kDefinitionPenStrength, encoded(PenStrengthBody{}), 0},
        {"pen options", kGroupDefinition, kDefinitionPenOption, encoded(PenOptionBody{}), 0},
        {"stroke parameters", kGroupDefinition, kDefinitionStrokeParam, encoded(StrokeParamBody{}),
         0},
        {"time", kGroupEnvironment, kEnvironmentTime, encoded(TimeStampBody{}), 0},
        {"locale", kGroupEnvironment, kEnvironmentLocale, encoded(LocaleBody{}), 0},
        {"file time", kGroupEnvironment, kEnvironmentFileTime, encoded(FileTimeBody{}), 0},
        {"new paper", kGroupPaper, kPaperNew, encoded(NewPaperBody{{4, 4}, 72, false}), 0},
        {"paper colour", kGroupPaper, kPaperColour, encoded(PaperColourBody{}), 0},
        {"trim", kGroupPaper, kPaperTrim, encoded(PaperGeometryBody{}), 0},
        {"visibility", kGroupPaper, kPaperVisibility, encoded(visibility), 6},
        {"layer pair", kGroupLayer, kLayerDelete, encoded(LayerPairBody{}), 0},
        {"matrix transform", kGroupLayer, kLayerMatrix, matrix.encode(), 0},
        {"corner transform", kGroupLayer, kLayerCorners, corners.encode(), 0},
        {"layer texture", kGroupLayer, kLayerTexture, texture.encode(), 28},
        {"filter", kGroupFilter, 0, encoded(filter), 8},
        {"stroke begin", kGroupStrokeBegin, 0, StrokeBeginBody::point(1).encode(),
         StrokePointExtra::kSize},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // An empty body would leave the loop over cut packets with nothing to try, and the row
        // would pass without testing anything.
        ASSERT_FALSE(row.body.empty());
        PacketPageBuffer buf;
        ASSERT_TRUE(buf.reservePages(1));
        buf.append(0, row.body.data(), row.body.size());
        // The extra data has to be really there, because a length that reaches past the end of the
        // recording is refused.
        const std::vector<std::uint8_t> extra(row.extra, 0);
        if (!extra.empty())
            buf.append(buf.writePosition(), extra.data(), extra.size());
        PacketExtent extent;
        // Unlike packetLength, this gives body and extra length apart, so a byte counted on the
        // wrong side shows even if the sum is right. The body starts at 0 because group and code
        // are passed in and no header is written.
        ASSERT_TRUE(measurePacket(buf, row.group, row.code, 0, extent));
        EXPECT_EQ(extent.bodyLength, row.body.size());
        EXPECT_EQ(extent.extraLength, row.extra);
        // The same packet cut short anywhere in its body, at the recording's end, is refused.
        for (std::size_t kept = 0; kept < row.body.size(); ++kept) {
            // A new buffer for each cut, so no bytes of a longer packet remain behind the end.
            // With 0 bytes kept, the recording is empty.
            PacketPageBuffer cut;
            ASSERT_TRUE(cut.reservePages(1));
            if (kept > 0)
                cut.append(0, row.body.data(), kept);
            EXPECT_FALSE(measurePacket(cut, row.group, row.code, 0, extent)) << kept << " bytes";
        }
    }
}

TEST(PacketLength, CodesWithoutARuleCannotBeMeasured) {
    PacketPageBuffer buf;
    ASSERT_TRUE(buf.reservePages(1));
    // Large enough for any fixed body in the table, so a -1 below comes from the missing rule and
    // not from a recording that is too short.
    const auto body = zeros(1024);
    buf.append(0, body.data(), body.size());
    std::set<std::pair<int, int>> known;
    for (const FixedRow &row : fixedRows())
        for (int code : row.codes)
            known.insert({row.group, code});
    // Only group and code matter here; the bodies made for the other test are thrown away.
    for (const Packet &p : fieldPackets())
        known.insert({p.group, p.code});
    // Definitions that measure from zero bodies (generated tip) or need a set flag.
    for (int group : {0, 1, 4, 8, 10, 16, 28, 12, 36, 255})
        for (int code = 0; code < 256; ++code) {
            if (known.count({group, code}))
                continue;
            // Layout 0 heads are only ever read as the fixed 44-byte paper bodies.
            EXPECT_EQ(packetLength(buf, static_cast<std::uint8_t>(group),
                                   static_cast<std::uint8_t>(code), 0),
                      -1)
                << "group " << group << " code " << code;
        }
}

struct HeaderCase {
    // Printed when the case fails; the numbers that follow go into the 40-byte header in the order
    // putObjectHeader takes them, apart from kind, which comes last.
    const char *what;
    std::int32_t w, h;
    std::uint32_t rowBytes, stored, raw, at36;
    std::uint8_t kind;
    bool measurable;
};

// The cases come close to each limit from both sides. One long side is fine, 20000 by 100, but
// 10001 by 10001 is not. A packed size of 100 may equal the stored 100, while 101 is refused. Ten
// rows of 10 bytes need 100 raw bytes, so 99 is too few. An object of kind 0 can't store less than
// its raw size, whereas one of kind 1 may, 40 for 100.
TEST(PacketLength, ImageObjectHeadersAreTestedBeforeTheirSizeIsTrusted) {
    const HeaderCase cases[] = {
        {"wide but short", 20000, 100, 1, 100, 100, 0, 0, true},
        {"both sides too large", 10001, 10001, 1, 20000, 20000, 0, 0, false},
        {"packed size equal to stored", 10, 10, 10, 100, 100, 100, 0, true},
        {"packed size above stored", 10, 10, 10, 100, 100, 101, 0, false},
        {"raw below the rows", 10, 10, 10, 200, 99, 0, 0, false},
        {"raw object storing less than raw", 10, 10, 10, 99, 100, 0, 0, false},
        {"compressed object", 10, 10, 10, 40, 100, 40, 1, true},
        {"unknown kind", 10, 10, 10, 100, 100, 0, 2, false},
        {"negative height", 10, -10, 10, 100, 100, 0, 0, false},
        {"rows product beyond 32 bits", 10000, 10000, 0x10000, 100, 0x10000, 0, 0, false},
    };
    for (const HeaderCase &c : cases) {
        PacketPageBuffer buf;
        ASSERT_TRUE(buf.reservePages(1));
        // All the stored bytes the header claims are present, so a refusal must come from the
        // header fields and not from the end of the recording.
        std::vector<std::uint8_t> bytes(26 + 40 + c.stored, 0);
        bytes[0] = 1;
        bytes[1] = 0x11;
        putObjectHeader(bytes.data() + 26, c.w, c.h, c.rowBytes, c.stored, c.raw, c.at36, c.kind);
        buf.append(0, bytes.data(), bytes.size());
        const std::int64_t n = packetLength(buf, 0, 9, 0);
        if (c.measurable)
            EXPECT_EQ(n, 26 + 40 + std::int64_t{c.stored}) << c.what;
        else
            EXPECT_EQ(n, -1) << c.what;
    }
}

TEST(PacketLength, LengthsBeyondTheRecordingAreRefused) {
    PacketPageBuffer buf;
    ASSERT_TRUE(buf.reservePages(1));
    // Filter parameters claiming 4 GiB, and a layout-1 head whose parts overflow 32 bits.
    auto filter = zeros(46);
    // In 32 bits, 46 + 0xFFFFFFFF wraps to 45, which would seem to fit in the 46 bytes written.
    // The sum has to be made in a wider type.
    putU32(filter.data() + 42, 0xFFFFFFFFu);
    buf.append(0, filter.data(), filter.size());
    EXPECT_EQ(packetLength(buf, 28, 0, 0), -1);
    auto head = zeros(44);
    head[18] = 1;
    putU32(head.data() + 20, 0xFFFFFFF0u);
    // At 4 bytes an entry, 0x40000000 entries wrap to 0, and 44 + 0xFFFFFFF0 wraps to 28, so a
    // 32-bit sum would come out smaller than the head itself and be accepted.
    putU32(head.data() + 24, 0x40000000u);
    // Going back to 0 also moves the end of the recording: after the next append it is 44 bytes
    // long, and the rest of the earlier filter body no longer counts.
    buf.setWritePosition(0);
    buf.append(0, head.data(), head.size());
    EXPECT_EQ(packetLength(buf, 4, 1, 0), -1);
    // A fixed body that the recording does not hold is refused, one that it holds is not.
    EXPECT_EQ(packetLength(buf, 10, 4, 30), -1);
    // From 26 the 18 bytes end exactly at 44, the last position allowed; from 30 they would end at
    // 48.
    EXPECT_EQ(packetLength(buf, 10, 4, 26), 18);
}

} // namespace
} // namespace morvane
