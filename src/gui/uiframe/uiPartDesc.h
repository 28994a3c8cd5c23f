#pragma once

#include "core/base/box.h"

#include <cstdint>

class QFont;

namespace morvane {

class DibDC32;
class UIPart;

// A Windows colour value, 0x00BBGGRR.
using ColorRef = std::uint32_t;

// The part kinds a description names, with the number its tables store.
enum UIPartKind : std::int32_t {
    kUILabel = 0,
    kUIButton = 1,
    kUIToolBar = 2,
    kUIImage = 3,
    kUICanvas = 4,
    kUITextEdit = 5,
    kUINumEdit = 6,
    kUIChoice = 7,
    kUICheck = 8,
    kUISlider = 9,
    kUIRowList = 10,
    kUIList = 11,
};

// Bits of UIPartDesc::flags. The low 16 bits lay the part out when the window's client size
// changes; the bits above are state.
namespace uiflag {
inline constexpr std::uint32_t kGrowWidth = 0x0001;       // width follows the width change
inline constexpr std::uint32_t kGrowHeight = 0x0002;      // height follows the height change
inline constexpr std::uint32_t kMoveX = 0x0010;           // left edge follows the width change
inline constexpr std::uint32_t kMoveY = 0x0020;           // top edge follows the height change
inline constexpr std::uint32_t kScaleX = 0x0040;          // horizontal centre scales with the width
inline constexpr std::uint32_t kScaleY = 0x0080;          // vertical centre scales with the height
inline constexpr std::uint32_t kKeepX = 0x0100;           // moved left edge never left of desc.x
inline constexpr std::uint32_t kKeepY = 0x0200;           // moved top edge never above desc.y
inline constexpr std::uint32_t kKeepWidth = 0x0400;       // grown width never below desc.width
inline constexpr std::uint32_t kKeepHeight = 0x0800;      // grown height never below desc.height
inline constexpr std::uint32_t kMinWidth = 0x1000;        // grown width never below minWidth
inline constexpr std::uint32_t kMinHeight = 0x2000;       // grown height never below minHeight
inline constexpr std::uint32_t kMinX = 0x4000;            // moved left edge never left of minX
inline constexpr std::uint32_t kMinY = 0x8000;            // moved top edge never above minY
inline constexpr std::uint32_t kHidden = 0x10000;         // the part starts hidden
inline constexpr std::uint32_t kClippedDraw = 0x400000;   // image and choice parts: handler draws
inline constexpr std::uint32_t kInClippedDraw = 0x800000; // internal, while the handler draws
} // namespace uiflag

// Text formats of the text parts (desc.style): single line, vertically centred, aligned left,
// centred or right; 0x20 and 0x22 put a single line at the top, left or right.
namespace uitext {
inline constexpr std::uint32_t kCenter = 0x01;
inline constexpr std::uint32_t kRight = 0x02;
inline constexpr std::uint32_t kVCenter = 0x04;
inline constexpr std::uint32_t kBottom = 0x08;
inline constexpr std::uint32_t kSingleLine = 0x20;
inline constexpr std::uint32_t kLeftLine = 0x24;
inline constexpr std::uint32_t kCentredLine = 0x25;
inline constexpr std::uint32_t kRightLine = 0x26;
} // namespace uitext

// The font a part asks for: a ready font, or the program's part face at the given pixel height
// (negative: character height, as the tables store it), weight and slant.
struct UIFontSpec {
    const QFont *font = nullptr;
    std::int32_t height = 0;
    std::int32_t weight = 0;
    bool italic = false;
    const char *face = nullptr;
};

// The parameter block of a part: the font, then the kind's own fields (UISliderParams and the
// others derive from it). A part refuses a block of another kind.
struct UIPartParams {
    UIFontSpec font;
    virtual ~UIPartParams() = default;
};

// The interface every part handler starts with. Before each call the part stores itself in
// sender and the value it speaks of in index, so one handler serves several parts.
class UIPartHandler {
public:
    virtual ~UIPartHandler() = default;
    // The point lies in the sender's rectangle (right and bottom edges excluded).
    virtual bool containsPoint(const Point &point);
    // The handler draws the part itself into box of the buffer; false lets the part draw.
    virtual bool drawPart(DibDC32 &buffer, const Box &box);

    UIPart *sender = nullptr;
    std::int32_t index = 0;
};

// One record of a window's part table. id is the record's position in the table; x, y,
// width and height are client pixels at the window's base client size. text is UTF-8.
struct UIPartDesc {
    std::int32_t id = 0;
    std::int32_t kind = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t minWidth = 0;
    std::int32_t minHeight = 0;
    std::int32_t minX = 0;
    std::int32_t minY = 0;
    std::uint32_t style = 0;
    std::uint32_t flags = 0;
    const char *text = nullptr;
    UIPartParams *params = nullptr;
};

} // namespace morvane
