#include "core/cmd/cmdContextRecords.h"

namespace morvane {

namespace {

constexpr CtxRecInfo kRecords[] = {
    {0x1, 0, 1, 16},       {0x2, 0, 2, 22},       {0x4, 1, 0, 16},       {0x8, 1, 1, 12},
    {0x10, 1, 6, 8},       {0x80, 0, 8, 2},       {0x100, 0, 7, 18},     {0x200, 0, 9, 26},
    {0x400, 0, 10, 26},    {0x800, 0, 14, 74},    {0x1000, 0, 12, 74},   {0x2000, 0, 13, 6},
    {0x4000, 0, 16, 14},   {0x8000, 0, 17, 26},   {0x10000, 0, 20, 14},  {0x20000, 0, 24, 18},
    {0x40000, 0, 26, 14},  {0x80000, 0, 25, 14},  {0x100000, 0, 32, 14}, {0x200000, 0, 33, 18},
    {0x400000, 0, 34, 14}, {0x800000, 0, 40, 18},
};
static_assert(sizeof kRecords / sizeof kRecords[0] == static_cast<int>(CtxRec::Count));

} // namespace

const CtxRecInfo &recordInfo(CtxRec rec) {
    return kRecords[static_cast<int>(rec)];
}

bool recordOfPacket(std::uint8_t group, std::uint8_t code, CtxRec &out) {
    if (group == 0 && code == 11) {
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
