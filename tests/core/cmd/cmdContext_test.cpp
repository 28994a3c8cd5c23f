/*
 * Checks how a command context turns settings into packed byte records and tracks which of them it
 * holds. The tests set a value through the context, then read the record back at fixed byte
 * offsets, so they pin the stored layout as well as the values. Two bit masks run through them:
 * one for records held, one for records changed. The gradient test also plays a live context
 * against a recorded one, where the result depends on what earlier calls already handed over, so
 * its steps must stay in order.
 */
#include "core/cmd/cmdContext.h"

#include "core/base/byteFields.h"
#include "core/cmd/programLimits_p.h"
#include "core/cmd/textBodies.h"
#include "core/materials/materialFixtures.h"
#include "core/materials/materialItem.h"
#include "core/materials/materialParamRecord.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <cstring>

namespace morvane {
namespace {

using Kind = RecordingMessageSink::Kind;

// Held bits and record contents are separate: a record can be filled with defaults while its bit
// is still clear.
TEST(CmdContext, NewContextHoldsNothingButHasValues) {
    CmdContext c;
    EXPECT_EQ(c.heldBits, 0u);
    EXPECT_EQ(c.changedBits, 0u);
    EXPECT_EQ(getU16(c.record(CtxRec::PaperLimits)), programLimits().maxWidth);
    EXPECT_EQ(getU16(c.record(CtxRec::PaperLimits) + 4), programLimits().maxBrushSize);
    // Only a lower bound is checked, because the year comes out different from run to run.
    EXPECT_GE(getU16(c.record(CtxRec::TimeStamp)), 2024);
    EXPECT_EQ(getU32(c.record(CtxRec::Locale)), CmdContext::kJapanese);
    EXPECT_EQ(getU16(c.record(CtxRec::Locale) + 10), CmdContext::kJapanese);
}

// The bit does not follow from the code by a shift: code 24 gives 0x20000, and codes 11 and 14
// share 0x800. Code 0 is known yet sets no bit, while 3 and 41 are refused and leave both masks at
// zero.
TEST(CmdContext, MarkChangedByDefinitionCode) {
    const struct {
        std::uint8_t code;
        bool known;
        std::uint32_t bit;
    } cases[] = {{0, true, 0},         {1, true, 0x1},    {24, true, 0x20000},
                 {11, true, 0x800},    {14, true, 0x800}, {26, true, 0x40000},
                 {40, true, 0x800000}, {3, false, 0},     {41, false, 0}};
    for (const auto &c : cases) {
        // A fresh context per case keeps bits of earlier codes from adding up.
        CmdContext ctx;
        EXPECT_EQ(ctx.markChanged(c.code), c.known) << int(c.code);
        EXPECT_EQ(ctx.heldBits, c.bit) << int(c.code);
        EXPECT_EQ(ctx.changedBits, c.bit) << int(c.code);
    }
}

// The changed bits are taken out of the held ones, 0xF without 0x5 leaving 0xA, and the changed
// mask itself stays as it was.
TEST(CmdContext, ForgetChangedDropsOnlyChangedRecords) {
    CmdContext c;
    c.heldBits = 0x0000F;
    c.changedBits = 0x00005;
    c.forgetChanged();
    EXPECT_EQ(c.heldBits, 0x0000Au);
    EXPECT_EQ(c.changedBits, 0x00005u);
}

// The size counts the terminator before rounding up to four: "abcd" needs 5 bytes and so takes 8,
// and an empty text still takes 4.
TEST(CmdContext, TextIsZeroTerminatedAndPaddedToFourBytes) {
    const struct {
        const char *text;
        std::uint16_t bytes;
    } cases[] = {{"abc", 4}, {"abcd", 8}, {"", 4}, {"あ", 4}};
    for (const auto &c : cases) {
        CmdContext ctx;
        ctx.setText(c.text);
        EXPECT_EQ(getU16(ctx.record(CtxRec::Text)), c.bytes) << c.text;
        ASSERT_EQ(ctx.textBuffer().size(), c.bytes) << c.text;
        EXPECT_EQ(ctx.textBuffer().back(), 0);
        EXPECT_TRUE(ctx.holds(CtxRec::Text));
    }
    // Recorded bytes without a terminating zero are cut at their end, never read beyond.
    CmdContext ctx;
    // Four bytes with no zero among them: the added terminator makes 5, padded to 8, with the zero
    // at index 4.
    const std::uint8_t raw[4] = {'w', 'x', 'y', 'z'};
    ASSERT_TRUE(ctx.setTextRaw(raw, 4));
    EXPECT_EQ(ctx.textBuffer().size(), 8u);
    EXPECT_EQ(ctx.textBuffer()[4], 0);
}

TEST(CmdContext, TonesAndTexturesInTheMaterialRecords) {
    RecordingMessageSink sink;
    ThreadSinkScope scope(sink);
    CmdContext c;
    // No item on a fresh context: the "no object" record and the tone defaults.
    ASSERT_TRUE(c.setPaperTone(nullptr));
    // This pointer is kept across later calls, so the checks below also rely on the record being
    // rewritten in place.
    const std::uint8_t *m = c.record(CtxRec::PaperTone);
    EXPECT_EQ(m[0], 2);
    EXPECT_EQ(m[1], 1);
    EXPECT_EQ(getU16(m + 10), 100);
    EXPECT_EQ(c.toneRecord(0)[0], 255);
    EXPECT_EQ(c.toneRecord(0)[1], 3);

    TextureItem texture;
    Channel grey;
    ASSERT_TRUE(texture.assignImage(
        greyImage(grey, 5, 3, [](int x, int y) { return static_cast<std::uint8_t>(x * 40 + y); }),
        true));
    // A texture changes the kind byte from 2 to 1 and puts its serial at offset 14. Its image
    // enters the context's texture map, which logs one line. The cached flag stays clear because
    // this is the image's first use.
    ASSERT_TRUE(c.setPaperTone(&texture));
    EXPECT_EQ(m[0], 1);
    EXPECT_EQ(m[1] & (MaterialRec::kImageInMap | MaterialRec::kCached), MaterialRec::kImageInMap);
    EXPECT_EQ(getU32(m + 14), static_cast<std::uint32_t>(texture.serial));
    EXPECT_EQ(c.toneRecord(0)[0], 0) << "a texture clears the tone record";
    EXPECT_EQ(c.textures().size(), 1u);
    EXPECT_EQ(sink.texts(Kind::Info).size(), 1u);
    // The same texture again: already in the map, marked cached, no second log line.
    ASSERT_TRUE(c.setMatiereTone(&texture));
    EXPECT_TRUE(c.record(CtxRec::MatiereTone)[1] & MaterialRec::kCached);
    EXPECT_EQ(sink.texts(Kind::Info).size(), 1u);
    // No item once a record is held keeps it.
    ASSERT_TRUE(c.setPaperTone(nullptr));
    EXPECT_EQ(m[0], 1);

    ToneItem tone;
    tone.tone.shape = 3;
    tone.tone.lines = 60;
    ASSERT_TRUE(c.setMatiereTone(&tone));
    const std::uint8_t *t = c.record(CtxRec::MatiereTone);
    // A tone has the same kind byte as the "no object" record, 2, and no image in the map. Its
    // values go to tone record 1, which belongs to the matiere tone as record 0 does to the paper
    // tone.
    EXPECT_EQ(t[0], 2);
    EXPECT_EQ(t[1] & MaterialRec::kImageInMap, 0);
    EXPECT_EQ(c.toneRecord(1)[0], 3);
    EXPECT_EQ(getI32(c.toneRecord(1) + 6), 60);
}

TEST(CmdContext, PenRecordsPackTheBrushAndTip) {
    CmdContext c;
    PenRecordSource pen;
    // With neither tip nor brush marked valid the call fails and must not mark a record as held.
    EXPECT_FALSE(c.setPenParams(pen));
    EXPECT_EQ(c.heldBits, 0u);
    pen.tip.valid = pen.brush.valid = true;
    // Too large for 16 bits on purpose: 70000 is 65536 + 4464, so the low word 4464 lands at
    // offset 0 of the size record and the high word 1 at offset 8.
    pen.tip.size = 70000;
    // A 16.16 value, of which the record keeps the whole part, 5, in one byte.
    pen.tip.edgeThreshold = 5 << 16;
    pen.brush.options[0] = 7;
    pen.brush.options[5] = 1;
    pen.brush.options[6] = 0x66;
    pen.brush.options[14] = 0x14;
    ASSERT_TRUE(c.setPenParams(pen));
    EXPECT_EQ(getU16(c.record(CtxRec::TipSize)), 4464);
    EXPECT_EQ(getU16(c.record(CtxRec::TipSize) + 8), 1);
    EXPECT_EQ(c.record(CtxRec::TipOption)[2], 5);
    const std::uint8_t *o = c.record(CtxRec::PenOption);
    EXPECT_EQ(getU16(o), 0x1001);
    EXPECT_EQ(o[2], 0x66);
    EXPECT_EQ(o[10], 0x14);
    // One successful call marks eight records at once, bits 16 to 23.
    EXPECT_EQ(c.heldBits, 0xFF0000u);
}

// Several stored bytes lie beyond what their fields accept, so the unpacked block holds limits in
// their place: the largest byte stored is 40, the largest value that comes out is 22.
TEST(CmdContext, UnpackedKindBlockIsClamped) {
    const std::uint8_t stored[8] = {3, 0, 14, 2, 9, 40, 7, 5};
    const PenKindBlock k = unpackPenMethodParams(stored);
    EXPECT_EQ(k.kind, 11);
    EXPECT_EQ(k.variant, 2);
    EXPECT_EQ(k.firstFlag, 1);
    EXPECT_EQ(k.secondFlag, 1);
    EXPECT_EQ(k.firstMode, 3);
    EXPECT_EQ(k.blendMode, 22);
    EXPECT_EQ(k.secondMode, 2);
    EXPECT_EQ(k.extra, 7);
}

// A gradient of n key stops, or with the last stop lacking its key bit.
CmdGradient gradient(int n, bool lastIsKey = true) {
    std::vector<std::uint8_t> stops(std::size_t(n) * 32, 0);
    for (int i = 0; i < n; ++i) {
        std::uint8_t *s = stops.data() + i * 32;
        // The values 3 and 1 differ in bit 1, which is the key bit; the last stop can be built
        // without it to get a gradient that is refused.
        putU16(s, (i == n - 1 && !lastIsKey) ? 1 : 3);
        putU16(s + 4, static_cast<std::uint16_t>(i));
        putI32(s + 16, 0x10000);
    }
    CmdGradient g;
    g.setStops(stops.data(), n);
    return g;
}

TEST(CmdContext, GradientsTakeTheirSettingsAndTravelOnceWhenChanged) {
    CmdContext live;
    CmdGradient common = gradient(2);
    common.type = 2;
    common.repeatCount = 4;
    // The last stop lacks its key bit, so the gradient is refused and its record stays unheld.
    EXPECT_FALSE(live.setGradient(gradient(3, false), common, {}, {}));
    EXPECT_FALSE(live.holds(CtxRec::Gradient));

    CmdGradient entry = gradient(3);
    // Without settings of its own the entry takes the common type and repeat count in the record,
    // although its own values are still kept in the context's gradient.
    entry.ownSettings = false;
    entry.type = 7;
    entry.repeatCount = 0;
    ASSERT_TRUE(live.setGradient(entry, common, {1, 2}, {3, 4}));
    const std::uint8_t *r = live.record(CtxRec::Gradient);
    EXPECT_EQ(r[0], 2) << "the set's common settings go into the record";
    EXPECT_EQ(getU16(r + 4), 4);
    // Offset 16 holds the first coordinate of the second point, {3, 4}.
    EXPECT_EQ(getI32(r + 16), 3);
    EXPECT_EQ(live.gradient().type, 2) << "the entry's own settings, clamped";
    // The repeat count tells the two sources apart: the entry's 0 is raised to 1, whereas the
    // common value would have been 4.
    EXPECT_EQ(live.gradient().repeatCount, 1);

    CmdContext recorded;
    const std::uint8_t *extra = nullptr;
    std::uint32_t length = 0;
    // A result of 1 means the record has to go out, with length giving the stop bytes that go with
    // it. Here that is three stops of 32 bytes, 96 in all, and the count at offset 24 says 3.
    // Repeating the call with nothing altered gives 0.
    EXPECT_EQ(recorded.updateExStatGradient(live, extra, length), 1);
    EXPECT_EQ(length, 3u * 32);
    EXPECT_EQ(getU16(recorded.record(CtxRec::Gradient) + 24), 3);
    EXPECT_EQ(recorded.updateExStatGradient(live, extra, length), 0);
    // Only the line moved: the record goes again, the stops do not.
    ASSERT_TRUE(live.setGradient(entry, common, {9, 9}, {3, 4}));
    EXPECT_EQ(recorded.updateExStatGradient(live, extra, length), 1);
    EXPECT_EQ(length, 0u);
    // A stop count of 0 goes with the empty extra data: the stops handed over earlier still apply.
    EXPECT_EQ(getU16(recorded.record(CtxRec::Gradient) + 24), 0);
    CmdContext none;
    // A source context that holds no gradient gives an error code rather than 0, which would mean
    // nothing had changed.
    EXPECT_EQ(recorded.updateExStatGradient(none, extra, length), -4);
    // A played recording's record goes on as it was read, bytes the layout leaves unnamed too;
    // only its stop count is the recorded context's own.
    ASSERT_TRUE(live.setGradient(entry, common, {5, 5}, {3, 4}));
    std::uint8_t *played = live.record(CtxRec::Gradient);
    played[3] = 0x5A;
    played[7] = 0xA5;
    EXPECT_EQ(recorded.updateExStatGradient(live, extra, length), 1);
    // The comparison ends at byte 24 because the stop count begins there, and that field is
    // allowed to differ.
    EXPECT_EQ(std::memcmp(recorded.record(CtxRec::Gradient), played, 24), 0);
    EXPECT_EQ(getU16(recorded.record(CtxRec::Gradient) + 24), 0);
}

TEST(CmdContext, FontRecordIsALogFontWithTheConfiguredFace) {
    CmdContext c;
    // The name has 24 double-byte characters, 48 bytes in Shift-JIS, so it cannot fit the 32-byte
    // face field and has to be cut. The longest cut that splits no character is 30 bytes.
    c.resetFont("ゴシック体フォントの名前がとても長い場合のテスト");
    const std::uint8_t *f = c.record(CtxRec::Font);
    EXPECT_EQ(f[23], LogFont::kShiftJisCharset);
    EXPECT_EQ(getI32(f + 16), LogFont::kBold);
    // The face is cut to at most 31 bytes on a character boundary and ends with a zero.
    const std::size_t n = strnlen(reinterpret_cast<const char *>(f + 28), 32);
    // The bounded length search gives 32 if the field has no terminator, so this check also proves
    // the zero is there.
    EXPECT_LE(n, 31u);
    EXPECT_EQ(n % 2, 0u) << "only double-byte characters, none split";
    EXPECT_TRUE(c.holds(CtxRec::Font));
}

} // namespace
} // namespace morvane
