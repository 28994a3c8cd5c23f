/*
 * Ties each context record to its bit, its packet group and code, and its body size through one
 * constant table. The table is indexed by the CtxRec value for lookups by record and searched row
 * by row for lookups by packet, so its rows must stay in the order of the enum.
 */
#include "core/cmd/cmdContextRecords.h"

#include "core/cmd/cmdParam.h"
#include "core/cmd/definitionBodies.h"
#include "core/cmd/environmentBodies_p.h"
#include "core/cmd/penBodies_p.h"
#include "core/cmd/textBodies.h"

namespace morvane {

namespace {

// In the order of CtxRec; the sizes are those of the bodies the records travel as.
constexpr CtxRecInfo kRecords[] = {
    {0x1, kGroupDefinition, kDefinitionVersion, VersionBody::kSize},
    {0x2, kGroupDefinition, kDefinitionPaperLimits, PaperLimitsBody::kSize},
    {0x4, kGroupEnvironment, kEnvironmentTime, TimeStampBody::kSize},
    {0x8, kGroupEnvironment, kEnvironmentLocale, LocaleBody::kSize},
    {0x10, kGroupEnvironment, kEnvironmentFileTime, FileTimeBody::kSize},
    {0x80, kGroupDefinition, kDefinitionToolWord, ToolWordBody::kSize},
    {0x100, kGroupDefinition, kDefinitionLayerState, LayerStateBody::kSize},
    {0x200, kGroupDefinition, kDefinitionPaperTone, MaterialBody::kSize},
    {0x400, kGroupDefinition, kDefinitionMatiereTone, MaterialBody::kSize},
    {0x800, kGroupDefinition, kDefinitionPattern, PatternBody::kSize},
    {0x1000, kGroupDefinition, kDefinitionFont, FontRecord::kSize},
    {0x2000, kGroupDefinition, kDefinitionText, TextBody::kSize},
    {0x4000, kGroupDefinition, kDefinitionColour, ColourBody::kSize},
    {0x8000, kGroupDefinition, kDefinitionGradient, GradientBody::kSize},
    {0x10000, kGroupDefinition, kDefinitionDensityCurve, DensityCurveBody::kSize},
    {0x20000, kGroupDefinition, kDefinitionTipSize, TipSizeBody::kSize},
    {0x40000, kGroupDefinition, kDefinitionPenShape, PenShapeBody::kSize},
    {0x80000, kGroupDefinition, kDefinitionTipOption, TipOptionBody::kSize},
    {0x100000, kGroupDefinition, kDefinitionPenKind, PenKindBody::kSize},
    {0x200000, kGroupDefinition, kDefinitionPenStrength, PenStrengthBody::kSize},
    {0x400000, kGroupDefinition, kDefinitionPenOption, PenOptionBody::kSize},
    {0x800000, kGroupDefinition, kDefinitionStrokeParam, StrokeParamBody::kSize},
};
// Catches a missing or extra row, but not two rows that have changed places.
static_assert(sizeof kRecords / sizeof kRecords[0] == static_cast<int>(CtxRec::Count));

// Run by the compiler: a body larger than kMaxRecordSize stops the build, so a buffer of that size
// can hold each record.
constexpr bool largestFits() {
    for (const CtxRecInfo &info : kRecords)
        if (info.size > kMaxRecordSize)
            return false;
    return true;
}
static_assert(largestFits());

} // namespace

// rec must be a real record, as Count would index past the table. Take the bit from the row and
// not from the index: ToolWord is index 5, yet its bit is 0x80 and not 1 << 5, because 0x20 and
// 0x40 belong to no row.
const CtxRecInfo &recordInfo(CtxRec rec) {
    return kRecords[static_cast<int>(rec)];
}

// out is written only on success, so a caller must test the result before using it.
bool recordOfPacket(std::uint8_t group, std::uint8_t code, CtxRec &out) {
    // The short pattern form fills the pattern record too.
    if (group == kGroupDefinition && code == kDefinitionPatternShort) {
        // The short form has no row of its own, so the search below would miss it.
        out = CtxRec::Pattern;
        return true;
    }
    for (int i = 0; i < static_cast<int>(CtxRec::Count); ++i)
        if (kRecords[i].group == group && kRecords[i].code == code) {
            out = static_cast<CtxRec>(i);
            return true;
        }
    return false;
}

} // namespace morvane
