/*
 * Turns typed calls into the paper interface's numbered queries, which take a code and two
 * pointers and answer true or false. A refusal becomes an empty optional, a null pointer, false
 * or, for the colour and texture values, 0. The pointers change roles from code to code: an
 * argument may carry input, receive the answer or do both, so a code and the types behind its
 * pointers have to stay matched with the side that answers.
 */
#include "core/cmd/paperQueries.h"

namespace morvane {

namespace {

// The query codes, as the paper interface numbers them.
enum QueryCode : std::int32_t {
    kPaperColour = 0,
    kMaskedArea = 3,
    kPenTextureValue = 4,
    kSpanValue = 5,
    kLayerContentRect = 10,
    kMaskImageRect = 11,
    kMaskImage = 12,
    kVisibleLayers = 16,
    kSaveVisibility = 18,
    kClipState = 19,
    kHiddenFolder = 20,
    kFolderAtDepth = 21,
    kVisibleBounds = 22,
    kVisibleInFolder = 24,
    kLayerTexture = 29,
    kLayersOutside = 30,
    kPrepareEditTarget = 40,
};

// A query answering one i32 through its first argument.
std::optional<std::int32_t> answer(PaperIF &paper, QueryCode code) {
    std::int32_t value = 0;
    if (!paper.query(code, &value, nullptr))
        return std::nullopt;
    return value;
}

// A query of an i32 index answering through its second argument.
template <class Out>
std::optional<Out> indexed(PaperIF &paper, QueryCode code, std::int32_t index) {
    // Value-initialised, so a pointer answer starts out null rather than indeterminate.
    Out out{};
    if (!paper.query(code, &index, &out))
        return std::nullopt;
    return out;
}

} // namespace

std::uint32_t paperColourOf(PaperIF &paper) {
    // A refused query reads as 0, which a caller can't tell from a black paper.
    return static_cast<std::uint32_t>(answer(paper, kPaperColour).value_or(0));
}

std::uint32_t spanValueOf(PaperIF &paper) {
    return static_cast<std::uint32_t>(answer(paper, kSpanValue).value_or(0));
}

std::uint32_t penTextureValueOf(PaperIF &paper) {
    return static_cast<std::uint32_t>(answer(paper, kPenTextureValue).value_or(0));
}

bool copyMaskedArea(PaperIF &paper, const MaskedAreaQuery &query) {
    // The query takes a pointer to non-const, so it gets a copy and the caller's struct stays as
    // it was.
    MaskedAreaQuery copy = query;
    return paper.query(kMaskedArea, &copy, nullptr);
}

std::optional<Box> layerContentRect(PaperIF &paper, std::int32_t layer) {
    return indexed<Box>(paper, kLayerContentRect, layer);
}

std::optional<Box> maskImageRect(PaperIF &paper, std::int32_t mask) {
    return indexed<Box>(paper, kMaskImageRect, mask);
}

BlkPlaneA8 *maskImageOf(PaperIF &paper, std::int32_t mask) {
    // Null has two sources here: the query was refused, or it succeeded and answered with a null
    // image.
    return indexed<BlkPlaneA8 *>(paper, kMaskImage, mask).value_or(nullptr);
}

std::optional<VisibleCount> visibleLayers(PaperIF &paper, bool plainBottomOnly) {
    VisibleCount visible;
    std::int32_t check = 1;
    // The option travels as the second pointer itself: the address of a 1 when wanted, null when
    // not.
    if (!paper.query(kVisibleLayers, &visible, plainBottomOnly ? &check : nullptr))
        return std::nullopt;
    return visible;
}

std::optional<VisibleCount> visibleLayersInFolder(PaperIF &paper, std::int32_t folder) {
    return indexed<VisibleCount>(paper, kVisibleInFolder, folder);
}

std::optional<std::int32_t> saveVisibility(PaperIF &paper, std::vector<std::uint8_t> &out) {
    std::int32_t count = 0;
    if (!paper.query(kSaveVisibility, &count, &out))
        return std::nullopt;
    return count;
}

std::optional<ClipState> clipStateOf(PaperIF &paper, std::int32_t layer) {
    return indexed<ClipState>(paper, kClipState, layer);
}

std::optional<HiddenFolder> hiddenFolderOf(PaperIF &paper, std::int32_t layer) {
    return indexed<HiddenFolder>(paper, kHiddenFolder, layer);
}

std::optional<std::int32_t> folderAtDepth(PaperIF &paper, std::int32_t layer, std::int32_t depth) {
    // The second argument works both ways: the wanted depth goes in and the folder's index comes
    // back in the same variable.
    if (!paper.query(kFolderAtDepth, &layer, &depth))
        return std::nullopt;
    return depth;
}

std::optional<VisibleBounds> visibleBoundsFrom(PaperIF &paper, std::int32_t layer) {
    VisibleBounds out;
    if (!paper.query(kVisibleBounds, &layer, &out.rect))
        return std::nullopt;
    // By now the query has replaced the starting row in `layer` with the count, so this must
    // follow the call.
    out.count = layer;
    return out;
}

PatternParams *layerTextureOf(PaperIF &paper, std::int32_t layer) {
    // One struct carries the layer in and the texture out; the `value` it also brings back is
    // dropped.
    LayerTextureQuery query{layer, nullptr, 0};
    return paper.query(kLayerTexture, &query, nullptr) ? query.texture : nullptr;
}

std::optional<std::int32_t> layersOutsidePaper(PaperIF &paper) {
    return answer(paper, kLayersOutside);
}

bool prepareEditTarget(PaperIF &paper, EditTarget &target) {
    return paper.query(kPrepareEditTarget, &target, nullptr);
}

} // namespace morvane
