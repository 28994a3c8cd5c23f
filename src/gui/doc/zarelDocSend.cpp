// The frame every sender shares (the live context stamped with the locale and the frame's
// state, one command packet to the command manager, the refresh of what it changed) and the
// senders of the paper commands.
#include "core/base/bmp.h"
#include "core/base/byteFields.h"
#include "core/base/messageSink.h"
#include "core/cmd/imageBody.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/masks/mask.h"
#include "core/paper/paper.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/docViewState.h"
#include "gui/doc/guideTransform.h"
#include "gui/doc/waitCursor.h"
#include "gui/doc/zarelDoc.h"

#include <array>
#include <cstring>

namespace morvane {

namespace {

constexpr std::uint8_t kPaperGroup = kGroupPaper;
constexpr std::size_t kValueBodySize = 14;
constexpr std::size_t kResizeBodySize = 26;
constexpr std::size_t kVisibilityBodySize = 18;
constexpr std::size_t kNewPaperBodySize = 44;

} // namespace

void CZarelDoc::stampLocale() {
    context_.stampLocale();
    FrameSnapshot snapshot = frame().frameSnapshot();
    snapshot.selectionEnabled = selectionEnabled;
    context_.syncFromFrame(snapshot);
}

bool CZarelDoc::sendCommand(std::uint8_t group, std::uint8_t code,
                            std::span<const std::uint8_t> body,
                            std::span<const std::uint8_t> extra) {
    CmdParam param;
    param.group = group;
    param.code = code;
    param.source = 0;
    param.bodyLength = static_cast<std::int32_t>(body.size());
    param.body = body.empty() ? nullptr : body.data();
    param.extraLength = static_cast<std::int32_t>(extra.size());
    param.extra = extra.empty() ? nullptr : extra.data();
    return cmdMngr_.command(param, context_);
}

bool CZarelDoc::cmdGlobalBegin() {
    const WaitCursor wait;
    stampLocale();
    return sendCommand(kPaperGroup, 254, {});
}

bool CZarelDoc::cmdNewPaper(Size size, std::int32_t dpi, bool keepRecording) {
    std::array<std::uint8_t, kNewPaperBodySize> body{};
    putI32(&body[0], size.w);
    putI32(&body[4], size.h);
    putI32(&body[8], size.w);
    putI32(&body[12], size.h);
    putU16(&body[16], static_cast<std::uint16_t>(dpi));
    body[19] = keepRecording ? 1 : 0;
    return sendCommand(kPaperGroup, 0, body);
}

bool CZarelDoc::cmdNewPaperFromBmp(BMP &bitmap) {
    DibPacketBuf packet;
    if (!packet.setBitmap(bitmap, 1, 0, {}))
        return false;
    return sendCommand(kPaperGroup, 1, packet.bytes(), {bitmap.getBits(), packet.pixelByteCount()});
}

bool CZarelDoc::cmdNewPaperFromClip(const BMP &bitmap, std::span<const std::uint8_t> paperAttr,
                                    std::span<const std::uint8_t> layerAttr,
                                    std::span<const std::uint8_t> channel0,
                                    std::span<const std::uint8_t> channel1) {
    // Both extra channels make the long form; with one or none the channels stay behind.
    const std::int32_t layout = !channel0.empty() && !channel1.empty() ? 3 : 2;
    DibPacketBuf packet;
    if (!packet.setBitmap(bitmap, layout, 0, {paperAttr, layerAttr, channel0, channel1}))
        return false;
    return sendCommand(kPaperGroup, 3, packet.bytes(), {bitmap.getBits(), packet.pixelByteCount()});
}

bool CZarelDoc::cmdLoadPaper(File &file) {
    DocViewState state(frame(), getActiveView());
    const std::vector<std::uint8_t> body = CmdMngr::paperFileBody(&file, &state);
    if (!sendCommand(kPaperGroup, 2, body))
        return false;
    applyLoadedView(state);
    return true;
}

bool CZarelDoc::cmdLoadPsd(const std::string &path) {
    DocViewState state(frame(), getActiveView());
    const std::vector<std::uint8_t> body = CmdMngr::psdFileBody(path.c_str(), &state);
    if (!sendCommand(kPaperGroup, 4, body))
        return false;
    applyLoadedView(state);
    return true;
}

void CZarelDoc::applyLoadedView(const DocViewState &state) {
    // The document keeps the file's guides so that paper transforms and saves carry them.
    if (state.guidesValid())
        guides = state.guides();
}

bool CZarelDoc::cmdPaperColor(std::uint32_t color) {
    stampLocale();
    std::array<std::uint8_t, kValueBodySize> body{};
    putU32(&body[2], color);
    return sendCommand(kPaperGroup, 6, body) && updateAfterPaperCmd(6);
}

bool CZarelDoc::cmdPaperDpi(std::int32_t dpi) {
    stampLocale();
    std::array<std::uint8_t, kValueBodySize> body{};
    putU16(&body[0], static_cast<std::uint16_t>(dpi));
    return sendCommand(kPaperGroup, 7, body) && updateAfterPaperCmd(7);
}

bool CZarelDoc::cmdPaperSize(std::int32_t anchor, Size size) {
    const WaitCursor wait;
    stampLocale();
    const Size old = cmdMngr_.paperSize();
    std::array<std::uint8_t, kResizeBodySize> body{};
    putU16(&body[0], static_cast<std::uint16_t>(anchor));
    putI32(&body[10], size.w);
    putI32(&body[14], size.h);
    if (!sendCommand(kPaperGroup, 8, body))
        return false;
    updateAfterPaperCmd(8);
    if (!guides.empty()) {
        const std::int32_t dx = size.w - old.w;
        const std::int32_t dy = size.h - old.h;
        float tx = 0;
        float ty = 0;
        if (anchor >= 0 && anchor <= 8) {
            // Reading order: top-left, top, top-right, left, centre, ... bottom-right.
            const std::int32_t column = anchor % 3;
            const std::int32_t row = anchor / 3;
            tx = static_cast<float>(column == 0 ? 0 : column == 1 ? dx / 2 : dx);
            ty = static_cast<float>(row == 0 ? 0 : row == 1 ? dy / 2 : dy);
        }
        const float m[6] = {1, 0, tx, 0, 1, ty};
        moveGuides(m);
    }
    return true;
}

bool CZarelDoc::cmdPaperResample(Size size) {
    const WaitCursor wait;
    stampLocale();
    const Size old = cmdMngr_.paperSize();
    std::array<std::uint8_t, kResizeBodySize> body{};
    putI32(&body[10], size.w);
    putI32(&body[14], size.h);
    if (!sendCommand(kPaperGroup, 9, body))
        return false;
    updateAfterPaperCmd(9);
    if (!guides.empty() && old.w > 0 && old.h > 0) {
        const float m[6] = {static_cast<float>(size.w) / static_cast<float>(old.w), 0, 0, 0,
                            static_cast<float>(size.h) / static_cast<float>(old.h), 0};
        moveGuides(m);
    }
    return true;
}

bool CZarelDoc::cmdPaperTrim(const Box &rect, bool fromMarginDialog) {
    const WaitCursor wait;
    stampLocale();
    std::array<std::uint8_t, kResizeBodySize> body{};
    putU16(&body[0], fromMarginDialog ? 1 : 0);
    putI32(&body[2], -rect.x);
    putI32(&body[6], -rect.y);
    putI32(&body[10], rect.w);
    putI32(&body[14], rect.h);
    if (!sendCommand(kPaperGroup, 10, body))
        return false;
    updateAfterPaperCmd(10);
    if (!guides.empty()) {
        const float m[6] = {1, 0, static_cast<float>(-rect.x), 0, 1, static_cast<float>(-rect.y)};
        moveGuides(m);
    }
    return true;
}

void CZarelDoc::moveGuides(const float matrix[6]) {
    transformGuideLines(guides, matrix);
    resetViewOverlays(nullptr);
}

bool CZarelDoc::cmdClearOutsidePaper() {
    stampLocale();
    std::array<std::uint8_t, kValueBodySize> body{};
    putU16(&body[2], static_cast<std::uint16_t>(cmdMngr_.activeLayer()));
    return sendCommand(kPaperGroup, 11, body) && updateAfterPaperCmd(11);
}

bool CZarelDoc::cmdPaperColorToLayer() {
    stampLocale();
    std::array<std::uint8_t, kValueBodySize> body{};
    return sendCommand(kPaperGroup, 15, body) && updateAfterPaperCmd(15);
}

bool CZarelDoc::cmdSetLayerVisibility(std::uint16_t row, std::uint16_t value,
                                      std::span<const std::uint8_t> visible) {
    stampLocale();
    const std::size_t padded = (visible.size() + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> flags(padded, 0);
    std::copy(visible.begin(), visible.end(), flags.begin());
    std::array<std::uint8_t, kVisibilityBodySize> body{};
    putU16(&body[0], row);
    putU16(&body[2], value);
    putU16(&body[6], static_cast<std::uint16_t>(visible.size()));
    putU16(&body[8], static_cast<std::uint16_t>(padded));
    return sendCommand(kPaperGroup, 16, body, flags) && updateAfterPaperCmd(16);
}

bool CZarelDoc::cmdSingleColorToSelection(std::uint16_t combineMode) {
    const std::int32_t layer = cmdMngr_.activeLayer();
    LayerInfo info;
    if (!cmdMngr_.layerInfo(layer, info) || info.type != 2) {
        threadSink().warning("単色レイヤ以外は選択範囲に変換できません!\n");
        return false;
    }
    std::int32_t index = layer;
    Box content;
    if (!cmdMngr_.query(10, &index, &content) || content.isEmpty()) {
        threadSink().warning("空のレイヤは選択範囲に変換できません!\n");
        return false;
    }
    stampLocale();
    std::array<std::uint8_t, kValueBodySize> body{};
    putU16(&body[0], combineMode);
    putU16(&body[2], static_cast<std::uint16_t>(layer));
    putU16(&body[4], 0);
    return sendCommand(kPaperGroup, 22, body) && updateAfterPaperCmd(22);
}

bool CZarelDoc::cmdSelectionToSingleColor(std::uint8_t blendMode, std::uint8_t opacity,
                                          std::uint32_t color) {
    const Mask *selection = paper() != nullptr ? paper()->masks().at(0) : nullptr;
    if (selection == nullptr || !selection->hasImage()) {
        threadSink().warning("空の選択範囲は単色レイヤに変換できません!\n");
        return false;
    }
    stampLocale();
    std::array<std::uint8_t, kValueBodySize> body{};
    putU16(&body[2], static_cast<std::uint16_t>(cmdMngr_.activeLayer()));
    putU16(&body[4], 0);
    body[6] = blendMode;
    body[7] = opacity;
    putU32(&body[10], color);
    return sendCommand(kPaperGroup, 23, body) && updateAfterPaperCmd(23);
}

void CZarelDoc::OnUpdateFileRevert(int, CommandState &state) {
    state.enabled = modifiedBits_ != 0 && !pathName_.empty() && !player_.playing;
}

} // namespace morvane
