// The frame every sender shares (the live context stamped with the locale and the frame's
// state, one command packet to the command manager, the refresh of what it reports changed)
// and the senders of the paper commands.
#include "core/base/bmp.h"
#include "core/base/messageSink.h"
#include "core/cmd/imageBody.h"
#include "core/cmd/paperBodies.h"
#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/masks/mask.h"
#include "core/paper/paper.h"
#include "gui/base/waitCursor.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/docViewState_p.h"
#include "gui/doc/guideTransform_p.h"
#include "gui/doc/zarelDoc.h"

namespace morvane {

// The enabled state of the selection belongs to the document, so it is put into the snapshot
// before the context takes the frame's state over.
void CZarelDoc::stampLocale() {
    context_.stampLocale();
    FrameSnapshot snapshot = frame().frameSnapshot();
    snapshot.selectionEnabled = selectionEnabled;
    context_.syncFromFrame(snapshot);
}

// Wraps the bytes into a packet without copying them: body and extra must stay alive until the
// call returns. An empty span travels as a null pointer with length 0.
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
    return send(param);
}

// Only a command that succeeded is followed by the refresh; after a failure the unsaved bits and
// the views stay untouched here.
bool CZarelDoc::send(const CmdParam &command) {
    if (!cmdMngr_.command(command, context_))
        return false;
    takeChange();
    return true;
}

bool CZarelDoc::cmdGlobalBegin() {
    // The wait cursor lasts as long as this object, so it covers the command and the refresh after
    // it.
    const WaitCursor wait;
    stampLocale();
    return sendCommand(kGroupPaper, kPaperSessionBegin, {});
}

// The resolution travels in 16 bits, so dpi must lie between 0 and 65535. The context is not
// stamped here and goes out as last stamped.
bool CZarelDoc::cmdNewPaper(Size size, std::int32_t dpi, bool keepRecording) {
    const NewPaperBody body{size, static_cast<std::uint16_t>(dpi), keepRecording};
    return sendCommand(kGroupPaper, kPaperNew, body.encode());
}

bool CZarelDoc::cmdNewPaperFromBmp(BMP &bitmap) {
    DibPacketBuf packet;
    if (!packet.setBitmap(bitmap, 1, 0, {}))
        return false;
    // The packet's bytes describe the bitmap, while the pixels go as the extra part straight from
    // its own memory, so the bitmap must not change or go away during the call.
    return sendCommand(kGroupPaper, kPaperFromBitmap, packet.bytes(),
                       {bitmap.getBits(), packet.pixelByteCount()});
}

bool CZarelDoc::cmdNewPaperFromClip(const BMP &bitmap, std::span<const std::uint8_t> paperAttr,
                                    std::span<const std::uint8_t> layerAttr,
                                    std::span<const std::uint8_t> channel0,
                                    std::span<const std::uint8_t> channel1) {
    // Both extra channels make the long form; with one or none the channels stay behind.
    const std::int32_t layout = !channel0.empty() && !channel1.empty() ? 3 : 2;
    DibPacketBuf packet;
    // A bitmap that cannot be put into a packet ends here, before any command is sent.
    if (!packet.setBitmap(bitmap, layout, 0, {paperAttr, layerAttr, channel0, channel1}))
        return false;
    return sendCommand(kGroupPaper, kPaperFromClip, packet.bytes(),
                       {bitmap.getBits(), packet.pixelByteCount()});
}

bool CZarelDoc::cmdLoadPaper(File &file) {
    // File and view state are handed over by address and must live until the command returns. The
    // state is read back only after a successful load.
    DocViewState state(frame(), getActiveView());
    const DocCmdMngr::LoadBody body = DocCmdMngr::paperFileBody(&file, &state);
    if (!sendCommand(kGroupPaper, kPaperLoad, body))
        return false;
    // sendCommand has already refreshed the views and moved the old guides if the report said so;
    // the file's guides are taken afterwards and so are not moved by that.
    applyLoadedView(state);
    return true;
}

bool CZarelDoc::cmdLoadPsd(const std::string &path) {
    DocViewState state(frame(), getActiveView());
    // The body is built from the path's own characters, so the string must stay unchanged until
    // the command returns.
    const DocCmdMngr::LoadBody body = DocCmdMngr::psdFileBody(path.c_str(), &state);
    if (!sendCommand(kGroupPaper, kPaperLoadPsd, body))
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
    return sendCommand(kGroupPaper, kPaperColour, PaperColourBody{color}.encode());
}

bool CZarelDoc::cmdPaperDpi(std::int32_t dpi) {
    stampLocale();
    const PaperResolutionBody body{static_cast<std::uint16_t>(dpi)};
    return sendCommand(kGroupPaper, kPaperResolution, body.encode());
}

bool CZarelDoc::cmdPaperSize(std::int32_t anchor, Size size) {
    const WaitCursor wait;
    stampLocale();
    // The anchor takes the first field and the offset stays zero; the size alone gives the new
    // canvas.
    const PaperGeometryBody body{static_cast<std::uint16_t>(anchor), {}, size};
    return sendCommand(kGroupPaper, kPaperCanvasSize, body.encode());
}

bool CZarelDoc::cmdPaperResample(Size size) {
    const WaitCursor wait;
    stampLocale();
    // Shares the body of the canvas commands, but anchor and offset are zero because only the size
    // matters when scaling.
    const PaperGeometryBody body{0, {}, size};
    return sendCommand(kGroupPaper, kPaperResample, body.encode());
}

bool CZarelDoc::cmdPaperTrim(const Box &rect, bool fromMarginDialog) {
    const WaitCursor wait;
    stampLocale();
    // The offset brings the rectangle's corner to the origin: a box at (100, 50) of 800 by 600
    // sends offset (-100, -50) and size 800 by 600. The first field, the anchor in cmdPaperSize,
    // here tells whether the margin dialog asked.
    const PaperGeometryBody body{
        static_cast<std::uint16_t>(fromMarginDialog ? 1 : 0), {-rect.x, -rect.y}, {rect.w, rect.h}};
    return sendCommand(kGroupPaper, kPaperTrim, body.encode());
}

// The lines are changed once, in the document, and then projected anew in every view. showChange
// calls this for a reported move, so a sender must not move the guides itself.
void CZarelDoc::moveGuides(const float matrix[6]) {
    transformGuideLines(guides, matrix);
    resetViewOverlays(nullptr);
}

bool CZarelDoc::cmdClearOutsidePaper() {
    stampLocale();
    // The layer is the one active now, sent as a signed 16-bit number.
    const CropAllBody body{static_cast<std::int16_t>(cmdMngr_.paperIF().activeLayer())};
    return sendCommand(kGroupPaper, kPaperCropAll, body.encode());
}

bool CZarelDoc::cmdPaperColorToLayer() {
    stampLocale();
    return sendCommand(kGroupPaper, kPaperColourToLayer, ColourToLayerBody{}.encode());
}

bool CZarelDoc::cmdSetLayerVisibility(std::uint16_t row, std::uint16_t value,
                                      std::span<const std::uint8_t> visible) {
    stampLocale();
    // Rounds the count up to a multiple of four: 5 flags take 8 bytes, 8 stay 8, none stay none.
    // The added bytes are zero, and the body carries both counts so that the real flags can be
    // told from the padding.
    const std::size_t padded = (visible.size() + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> flags(padded, 0);
    std::copy(visible.begin(), visible.end(), flags.begin());
    const VisibilityBody body{row, value, static_cast<std::uint16_t>(visible.size()),
                              static_cast<std::uint16_t>(padded)};
    return sendCommand(kGroupPaper, kPaperVisibility, body.encode(), flags);
}

bool CZarelDoc::cmdSingleColorToSelection(std::uint16_t combineMode) {
    const std::int32_t layer = cmdMngr_.paperIF().activeLayer();
    LayerInfo info;
    // info is read only if layerInfo succeeded; a missing layer gets the same warning as one of
    // another type.
    if (!cmdMngr_.paperIF().layerInfo(layer, info) || info.type != kLayerTypeSingleColor) {
        threadSink().warning("単色レイヤ以外は選択範囲に変換できません!\n");
        return false;
    }
    // Both a layer without a content box and one with an empty box count as empty.
    const std::optional<Box> content = cmdMngr_.paperIF().layerContentRect(layer);
    if (!content || content->isEmpty()) {
        threadSink().warning("空のレイヤは選択範囲に変換できません!\n");
        return false;
    }
    // The context is stamped only once the layer has passed, so a refused call leaves it as it
    // was.
    stampLocale();
    const LayerToSelectionBody body{combineMode, static_cast<std::int16_t>(layer), 0};
    return sendCommand(kGroupPaper, kPaperLayerToSelection, body.encode());
}

bool CZarelDoc::cmdSelectionToSingleColor(std::uint8_t blendMode, std::uint8_t opacity,
                                          std::uint32_t color) {
    // Mask 0 is the selection. Without a paper the pointer is null and the call ends in the same
    // warning as an empty selection.
    const Mask *selection = paper() != nullptr ? paper()->masks().at(0) : nullptr;
    if (selection == nullptr || !selection->hasImage()) {
        threadSink().warning("空の選択範囲は単色レイヤに変換できません!\n");
        return false;
    }
    stampLocale();
    const SelectionToLayerBody body{static_cast<std::int16_t>(cmdMngr_.paperIF().activeLayer()), 0,
                                    blendMode, opacity, color};
    return sendCommand(kGroupPaper, kPaperSelectionToLayer, body.encode());
}

// Reverting needs unsaved changes to drop and a path to read from, and stays disabled during
// playback.
void CZarelDoc::OnUpdateFileRevert(int, CommandState &state) {
    state.enabled = modifiedBits_ != 0 && !pathName_.empty() && !player_.playing;
}

} // namespace morvane
