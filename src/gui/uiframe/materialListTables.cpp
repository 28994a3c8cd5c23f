/*
 * Holds the layouts of six list windows as constant records, built at compile time by part. The
 * accessors hand out spans over these arrays, which live as long as the program, so a caller gets
 * the record count with the data and copies nothing. The pattern window's table is derived from
 * the shared one, so a change to the first 14 shared records reaches both windows.
 */
#include "gui/uiframe/materialListTables.h"

#include <array>

namespace morvane {

namespace {

// A record: id, kind, x, y, width, height, style, flags and the label text.
constexpr UIPartDesc part(std::int32_t id, std::int32_t kind, std::int32_t x, std::int32_t y,
                          std::int32_t w, std::int32_t h, std::uint32_t style, std::uint32_t flags,
                          const char *text = nullptr) {
    // Any field not assigned here needs a default in UIPartDesc, since a constant table cannot
    // hold an uninitialised one. Records without a label leave text null.
    UIPartDesc d;
    d.id = id;
    d.kind = kind;
    d.x = x;
    d.y = y;
    d.width = w;
    d.height = h;
    d.style = style;
    d.flags = flags;
    d.text = text;
    return d;
}

// In each table here a record's id equals its index, so a record put in the middle means
// renumbering those after it.
constexpr UIPartDesc kGradListWnd[] = {
    part(0, kUIList, 5, 5, 182, 36, 0x6, 0x3003),
    part(1, kUIChoice, 6, 44, 174, 17, 0x25, 0x21),
    part(2, kUICanvas, 8, 107, 170, 60, 0x6, 0x21),
    part(3, kUILabel, 10, 66, 30, 14, 0x24, 0x20, "種類"),
    part(4, kUIChoice, 36, 64, 80, 17, 0x25, 0x21),
    part(5, kUIChoice, 120, 64, 40, 17, 0x25, 0x30),
    part(6, kUILabel, 10, 86, 30, 14, 0x24, 0x20, "繰返"),
    part(7, kUIChoice, 36, 84, 46, 17, 0x25, 0x21),
    part(8, kUINumEdit, 86, 85, 30, 16, 0x10000, 0x30),
    part(9, kUICheck, 120, 85, 60, 14, 0x24, 0x30, "個別保存"),
};

constexpr UIPartDesc kMtdListWnd[] = {
    part(0, kUIChoice, 12, 6, 137, 16, 0x25, 0x400001),
    part(1, kUIImage, 150, 6, 16, 16, 0x0, 0x110),
    part(2, kUIImage, 166, 6, 16, 16, 0x0, 0x110),
    part(3, kUIList, 5, 25, 182, 36, 0x6, 0x3003),
};

// Rows 66, 84 and 102 lie 18 apart, and each small image starts where its number field ends: 38 +
// 30 = 68 on the left, 138 + 30 = 168 on the right. Records 14 to 19 come after the canvas so that
// the ones before them form an unbroken run for patListTable to copy.
constexpr UIPartDesc kPatObjListWnd[] = {
    part(0, kUIList, 5, 5, 182, 36, 0x6, 0x3003),
    part(1, kUIChoice, 6, 44, 174, 17, 0x25, 0x21),
    part(2, kUILabel, 7, 66, 30, 14, 0x24, 0x20, "移動X"),
    part(3, kUINumEdit, 38, 66, 30, 16, 0x10000, 0x20),
    part(4, kUIImage, 68, 66, 12, 16, 0x0, 0x20),
    part(5, kUILabel, 7, 84, 30, 14, 0x24, 0x20, "移動Y"),
    part(6, kUINumEdit, 38, 84, 30, 16, 0x10000, 0x20),
    part(7, kUIImage, 68, 84, 12, 16, 0x0, 0x20),
    part(8, kUILabel, 7, 102, 30, 14, 0x24, 0x20, "ズーム"),
    part(9, kUINumEdit, 38, 102, 30, 16, 0x10000, 0x20),
    part(10, kUIImage, 68, 102, 12, 16, 0x0, 0x20),
    part(11, kUICheck, 90, 66, 40, 14, 0x24, 0x20, "反転"),
    part(12, kUICheck, 135, 66, 40, 14, 0x24, 0x20, "反復"),
    part(13, kUICanvas, 8, 124, 170, 60, 0x6, 0x21),
    part(14, kUILabel, 90, 84, 49, 14, 0x24, 0x20, "明度"),
    part(15, kUINumEdit, 138, 84, 30, 16, 0x10000, 0x20),
    part(16, kUIImage, 168, 84, 12, 16, 0x0, 0x20),
    part(17, kUILabel, 90, 102, 49, 14, 0x24, 0x20, "コントラスト"),
    part(18, kUINumEdit, 138, 102, 30, 16, 0x10000, 0x20),
    part(19, kUIImage, 168, 102, 12, 16, 0x0, 0x20),
};

// The first 14 records of the shared table, then the colour-replacement label and selector.
constexpr std::size_t kPatSharedCount = 14;
// The two own records take indexes 14 and 15, written out by hand: a change of kPatSharedCount
// must move them and their ids too. They fill the row at 102, where the shared table has its
// contrast field, and end at 119, above the canvas at 124.
constexpr std::array<UIPartDesc, kPatSharedCount + 2> patListTable() {
    std::array<UIPartDesc, kPatSharedCount + 2> t{};
    for (std::size_t i = 0; i < kPatSharedCount; ++i)
        t[i] = kPatObjListWnd[i];
    t[14] = part(14, kUILabel, 84, 103, 29, 14, 0x24, 0x20, "色置換");
    t[15] = part(15, kUIChoice, 116, 102, 64, 17, 0x25, 0x21);
    return t;
}
constexpr auto kPatListWnd = patListTable();

constexpr UIPartDesc kShpListWnd[] = {
    part(0, kUIChoice, 12, 6, 166, 16, 0x25, 0x1),
    part(1, kUIList, 5, 25, 182, 36, 0x6, 0x3003),
};

constexpr UIPartDesc kRadiusListWnd[] = {
    part(0, kUIList, 5, 5, 182, 129, 0x6, 0x3003),
};

// Names and tables are paired by hand; a new table needs an entry here besides its accessor.
constexpr NamedPartTable kTables[] = {
    {"GradListWnd", kGradListWnd}, {"MtdListWnd", kMtdListWnd}, {"PatObjListWnd", kPatObjListWnd},
    {"PatListWnd", kPatListWnd},   {"ShpListWnd", kShpListWnd}, {"RadiusListWnd", kRadiusListWnd},
};

} // namespace

std::span<const UIPartDesc> gradListWndParts() {
    return kGradListWnd;
}
std::span<const UIPartDesc> mtdListWndParts() {
    return kMtdListWnd;
}
std::span<const UIPartDesc> patObjListWndParts() {
    return kPatObjListWnd;
}
std::span<const UIPartDesc> patListWndParts() {
    return kPatListWnd;
}
std::span<const UIPartDesc> shpListWndParts() {
    return kShpListWnd;
}
std::span<const UIPartDesc> radiusListWndParts() {
    return kRadiusListWnd;
}
std::span<const NamedPartTable> materialListPartTables() {
    return kTables;
}

} // namespace morvane
