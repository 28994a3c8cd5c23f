#pragma once

#include <cstdint>

namespace morvane {

// What PlaneArray::kind answers for each plane image type: the flat plane arrays 1..3, the
// block plane sets 8..12.
enum PlaneKind : std::int32_t {
    kPlaneArrayKind = 0,
    kPlaneArrayNKind = 1,
    kPlaneArray1Kind = 2,
    kPlaneArray4Kind = 3,
    kBlkPlaneA8Kind = 8,
    kBlkPlaneBGRA8Kind = 9,
    kBlkPlaneXXXA8Kind = 10,
    kBlkPlaneDummyBGRA8Kind = 11,
    kBlkPlaneGA8Kind = 12,
};

// A flat plane array (PlaneArrayN and its forms).
constexpr bool isFlatPlaneKind(std::int32_t kind) {
    return kind >= kPlaneArrayNKind && kind <= kPlaneArray4Kind;
}
// A block plane set of one of the five leaf kinds.
constexpr bool isBlkPlaneKind(std::int32_t kind) {
    return kind >= kBlkPlaneA8Kind && kind <= kBlkPlaneGA8Kind;
}
// A four-plane B, G, R, A block set: BlkPlaneBGRA8 and its two forms.
constexpr bool isBlkPlaneBGRA8Kind(std::int32_t kind) {
    return kind >= kBlkPlaneBGRA8Kind && kind <= kBlkPlaneDummyBGRA8Kind;
}

// What BlockImgCore::getKind answers for each block image type.
enum BlockImgKind : std::int32_t {
    kBlockImgCoreKind = 0,
    kBlkImgChannelKind = 1,
    kBlkImgDummyChannelKind = 2, // a constant plane: no block owns pixels
    kScreenBlockImgKind = 3,
};

} // namespace morvane
