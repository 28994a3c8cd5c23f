#include "core/cmd/strokeCommands.h"

#include "core/base/blkPlanes.h"
#include "core/brush/penKind.h"
#include "core/brush/strokeContext.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/paperCommands.h"
#include "core/cmd/pixelUndoRecord_p.h"
#include "core/cmd/strokeBodies.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/shapes/areaFill.h"
#include "platform/memoryShortage.h"

#include <algorithm>
#include <new>
#include <optional>

namespace morvane {

namespace {

bool isStrokeGroup(std::uint8_t group) {
    return group >= kGroupStrokeBegin && group <= kGroupBleed;
}

std::int32_t strokeCommand(CmdMngr &manager, CmdParam &command, const CmdContext &live) {
    StrokeCommands &strokes = manager.strokes();
    try {
        switch (command.group) {
        case kGroupStrokeBegin:
            return strokes.begin(command, live);
        case kGroupStrokePoints:
            return strokes.point(command, false);
        case kGroupStrokeEnd:
            return strokes.point(command, true);
        case kGroupBleed:
            return strokes.bleed(command);
        default:
            return CmdMngr::kBadGroup;
        }
    } catch (const std::bad_alloc &) {
        // A stroke draws into the layer cache until it lands, so one cut off for memory is
        // given up like a refused one: the layer and the history stay as they were.
        return strokes.giveUp();
    }
}

} // namespace

void installStrokeCommands(CmdMngr &manager) {
    for (std::uint8_t group = kGroupStrokeBegin; group <= kGroupBleed; ++group)
        manager.setGroupHandler(group, strokeCommand);
}

StrokeCommands::StrokeCommands(CmdMngr &manager)
    : manager_(manager),
      engine_(std::make_unique<StrokeContext>(&manager.paper(), &manager.layerCache())) {}

StrokeCommands::~StrokeCommands() = default;

StrokeContext &StrokeCommands::engine() {
    // A loaded or new paper replaces the manager's paper object; the engine follows it and
    // keeps the pen method in force.
    if (&engine_->paper() != &manager_.paper()) {
        auto fresh = std::make_unique<StrokeContext>(&manager_.paper(), &manager_.layerCache());
        if (!fresh->penMethod().assignWhole(engine_->penMethod()))
            fresh->penMethod().params = engine_->penMethod().params;
        engine_ = std::move(fresh);
        open_ = false;
        pendingUndo_.reset();
    }
    return *engine_;
}

std::int32_t StrokeCommands::readPacket(const CmdParam &command, StrokeBeginBody &body,
                                        StrokePoint &point) {
    std::size_t size = 0;
    switch (command.code) {
    case 0:
        size = StrokeBeginBody::kSize;
        break;
    case 1:
        size = StrokeBeginBody::kSeededSize;
        break;
    default:
        return CmdMngr::kBadCode;
    }
    if (command.bodyBytes().size() != size || !command.extra ||
        command.extraLength != static_cast<std::int32_t>(StrokePointExtra::kSize))
        return CmdMngr::kBadParameter;
    const std::optional<StrokeBeginBody> decodedBody = StrokeBeginBody::decode(command.bodyBytes());
    const std::optional<StrokePoint> decodedPoint =
        StrokePointExtra::decode({command.extra, StrokePointExtra::kSize});
    if (!decodedBody || !decodedPoint)
        return CmdMngr::kBadParameter;
    // A point far off any paper (a damaged recording) is refused before the engine works
    // with it: within this range every difference of two coordinates fits 32 bits.
    for (const std::int64_t v : {decodedPoint->x, decodedPoint->y, decodedPoint->pressure})
        if (v < -kPointLimit || v > kPointLimit)
            return CmdMngr::kBadParameter;
    body = *decodedBody;
    point = *decodedPoint;
    return 0;
}

void StrokeCommands::resetBuffer() {
    buffered_ = 0;
    total_ = 0;
    chunks_ = 0;
}

void StrokeCommands::packBuffered(std::uint8_t *bytes) const {
    for (std::uint32_t i = 0; i < buffered_; ++i)
        StrokePointExtra::write(bytes + i * StrokePointExtra::kSize, buffer_[i]);
}

bool StrokeCommands::flushChunk() {
    std::uint8_t bytes[kChunkPoints * StrokePointExtra::kSize];
    packBuffered(bytes);
    CmdParam chunk;
    chunk.group = kGroupStrokePoints;
    chunk.code = static_cast<std::uint8_t>(buffered_);
    if (!manager_.writePacket(chunk, bytes, buffered_ * StrokePointExtra::kSize, nullptr, 0))
        return false;
    ++chunks_;
    buffered_ = 0;
    return true;
}

void StrokeCommands::abandon() {
    // Only a stroke that was drawing or ending has touched the layer's border planes.
    if (open_ || pendingUndo_)
        refuse(layer_, CmdMngr::kFailed);
    open_ = false;
    pendingUndo_.reset();
    // What the stroke drew lives only in the layer cache; reading the layer again drops it,
    // and its packets leave the recording with it, so picture and recording agree.
    manager_.layerCache().invalidate();
    if (manager_.isRecording() && manager_.writePosition() > manager_.lastPacketStart())
        manager_.restorePositions(
            PositionEntry{static_cast<std::int32_t>(manager_.lastPacketStart()), 0, 0});
}

std::int32_t StrokeCommands::begin(CmdParam &command, const CmdContext &live) {
    // A begin while a stroke is open gives up the old stroke (its end never came).
    if (open_)
        abandon();
    const std::int32_t environment = manager_.writeEnvironment(live);
    if (environment < 0)
        return environment;
    manager_.setStrokeEndHeader(0);
    shortages_ = memoryShortages();
    stepRect_ = {};
    strokeRect_ = {};
    StrokeBeginBody body;
    StrokePoint first;
    const std::int32_t shape = readPacket(command, body, first);
    if (shape < 0)
        return shape;
    Paper &paper = manager_.paper();
    const std::uint16_t layer = body.layer;
    // A row past the end draws on the last row, so the folder test looks at that row.
    const std::int32_t count = paper.layers().count();
    const std::int32_t row = count > 0 ? std::min<std::int32_t>(layer, count - 1) : 0;
    if (const LayerBase *target = paper.layers().at(row); target && target->isFolder())
        return kFolderTarget;
    auto undo = std::make_unique<UndoInfo>(PixelUndoRecord::kStroke);
    undo->takeBeforeState(paper);
    undo->changes = {undoChange::StrokedPixels{layer}};
    const std::int32_t previous = paper.currentLayer();
    paper.setCurrentLayer(row, false);
    // The selection's rows were bound to the layer current before: they must cover the
    // stroke's layer, or the dabs past the old layer's edge would escape the selection.
    paper.maskRows().rebind(false);
    resetBuffer();
    total_ = 1;
    StrokeInterpSettings settings = body.setting;
    if (settings.type != StrokeBeginBody::kKeepSetting)
        settings.validate();
    StrokeContext &context = engine();
    context.setUndoEnabled(manager_.undoStack().isEnabled());
    if (!context.begin(layer, first, settings)) {
        paper.setCurrentLayer(previous, false);
        return CmdMngr::kNotReady;
    }
    if (body.seeds) {
        manager_.penTexture().setRandomSeed(body.seeds->texture);
        context.span().setRandomState(body.seeds->span);
    }
    // The packet goes first: a begin that cannot be recorded leaves no undo record behind.
    // The record itself is filed when the stroke ends, with the pixels it covered.
    if (!manager_.writePacket(command, command.body, static_cast<std::uint32_t>(command.bodyLength),
                              command.extra, StrokePointExtra::kSize)) {
        manager_.layerCache().invalidate();
        paper.setCurrentLayer(previous, false);
        return CmdMngr::kWriteFailed;
    }
    pendingUndo_ = std::move(undo);
    layer_ = layer;
    dabCount_ = 0;
    open_ = true;
    return CmdMngr::kDone;
}

std::int32_t StrokeCommands::point(CmdParam &command, bool final) {
    StrokeBeginBody body;
    StrokePoint p;
    const std::int32_t shape = readPacket(command, body, p);
    if (shape < 0)
        return shape;
    // Points belong to the open stroke of the command just before them, on its layer; any
    // other point would draw what the recording cannot replay.
    if (!open_ || !isStrokeGroup(headerGroup(manager_.lastCommandHeader())) || body.layer != layer_)
        return CmdMngr::kNotReady;
    if (buffered_ == kChunkPoints && !flushChunk()) {
        abandon();
        return CmdMngr::kWriteFailed;
    }
    buffer_[buffered_++] = p;
    ++total_;
    StrokeContext &context = engine();
    const std::int32_t dabs = context.drawPoints(layer_, p, final);
    if (dabs < 0) {
        abandon();
        return CmdMngr::kFailed;
    }
    dabCount_ = dabs;
    stepRect_ = dabs != 0 ? context.segmentUpdateRect() : Box{};
    if (!final) {
        manager_.setChangedRect(stepRect_);
        return CmdMngr::kDone;
    }
    open_ = false;
    strokeRect_ = context.strokeUpdateRect();
    manager_.setChangedRect(strokeRect_);
    CmdParam end;
    end.group = kGroupStrokeEnd;
    end.code = static_cast<std::uint8_t>(buffered_);
    manager_.setStrokeEndHeader(end.header());
    std::uint8_t bytes[kChunkPoints * StrokePointExtra::kSize];
    packBuffered(bytes);
    if (!manager_.writePacket(end, bytes, buffered_ * StrokePointExtra::kSize, nullptr, 0) ||
        !manager_.setLastPos(end)) {
        abandon();
        return CmdMngr::kWriteFailed;
    }
    return finish(layer_, end);
}

bool StrokeCommands::bleedPossible(std::int32_t &layer) {
    layer = manager_.lastCommandLayer();
    const PenMethodParams &method = engine().penMethod().params;
    return isStrokeGroup(headerGroup(manager_.lastCommandHeader())) && strokeRect_.w > 0 &&
           strokeRect_.h > 0 && method.kind == kPenKindBleed && method.penFlag != 0;
}

std::int32_t StrokeCommands::bleed(CmdParam &command) {
    if (command.group != kGroupBleed || command.code != kBleedCode)
        return CmdMngr::kBadParameter;
    std::int32_t remembered = -1;
    if (!bleedPossible(remembered) || remembered != manager_.paper().currentLayer())
        return CmdMngr::kNotReady;
    const std::optional<StrokeBeginBody> body = command.bodyBytes().size() == StrokeBeginBody::kSize
                                                    ? StrokeBeginBody::decode(command.bodyBytes())
                                                    : std::nullopt;
    if (!body || !command.extra ||
        command.extraLength != static_cast<std::int32_t>(StrokePointExtra::kSize))
        return CmdMngr::kBadParameter;
    // The bleed works on the stroke just made, on its layer.
    const std::uint16_t layer = body->layer;
    if (layer != layer_)
        return CmdMngr::kNotReady;
    resetBuffer();
    total_ = 1;
    shortages_ = memoryShortages();
    auto undo = std::make_unique<UndoInfo>(PixelUndoRecord::kBleed);
    undo->takeBeforeState(manager_.paper());
    undo->changes = {undoChange::StrokedPixels{layer}};
    Box changed;
    if (!engine().applyBleed(layer, strokeRect_, changed)) {
        manager_.layerCache().invalidate();
        return CmdMngr::kFailed;
    }
    stepRect_ = changed;
    strokeRect_ = changed;
    manager_.setChangedRect(changed);
    manager_.setStrokeEndHeader(command.header());
    if (!manager_.recordPacket(command)) {
        manager_.layerCache().invalidate();
        return CmdMngr::kWriteFailed;
    }
    pendingUndo_ = std::move(undo);
    return finish(layer, command);
}

PixelUndoRecord *StrokeCommands::fileStrokeUndo(std::int32_t layer) {
    LayerBase *target = manager_.paper().layers().at(layer);
    if (!target || !pendingUndo_)
        return nullptr;
    FillUndoData pixels;
    pixels.layerIndex = layer;
    pixels.rect = strokeRect_;
    if (intersectBox(pixels.rect, target->rect())) {
        Box area = pixels.rect;
        if (!target->image() || !target->image()->extractPlanes(area, pixels.planes))
            return nullptr;
        // Strokes that change the border planes write them as they go; the engine kept
        // their state from before the stroke, taken once the record is filed.
        if (pixels.planes && !engine().captured())
            return nullptr;
        // Outside the layer's blocks the stroke changes nothing.
        pixels.rect = pixels.planes ? pixels.planes->box() : Box{};
    } else {
        pixels.rect = Box{};
    }
    UndoStack &history = manager_.undoStack();
    // Held until the stroke has landed: one that cannot land takes its record back, and the
    // oldest entry a full history would have lost is still there.
    const std::int32_t serial = history.pushHeld(*pendingUndo_);
    auto *record = serial > 0 ? dynamic_cast<PixelUndoRecord *>(history.peekUndo()) : nullptr;
    if (!record || record->serial() != serial)
        return nullptr;
    if (pixels.planes)
        pixels.border = engine().takePendingUndo();
    record->capturePixels(std::move(pixels));
    return record;
}

std::int32_t StrokeCommands::refuse(std::int32_t layer, std::int32_t code) {
    pendingUndo_.reset();
    if (engine().captured()) {
        // The border planes are the only part of the layer the stroke wrote before landing.
        LayerBase *target = manager_.paper().layers().at(layer);
        const std::unique_ptr<PlaneArrayN> border = engine().takePendingUndo();
        if (target && target->extraPlanes() && border) {
            Point at = border->box().position();
            Box from = border->box();
            target->extraPlanes()->copyFromPlanes(*border, at, from);
        }
    }
    // What the stroke drew lives in the layer cache; reading the layer again drops it.
    manager_.layerCache().invalidate();
    return code;
}

void StrokeCommands::unfile(PixelUndoRecord &record) {
    // Undoing the record puts the layer back and takes it off the history; the redo list it
    // goes to was emptied when the stroke began.
    UndoStack &history = manager_.undoStack();
    record.bound = true;
    UndoResult result;
    if (history.undo(result)) {
        history.clearRedo();
    } else {
        // Short of memory for the exchange: the saved pixels are copied back, and the record,
        // which no longer matches the layer, goes with the history.
        record.putBack();
        manager_.clearUndo();
    }
    manager_.layerCache().invalidate();
}

std::int32_t StrokeCommands::giveUp() {
    abandon();
    return CmdMngr::kFailed;
}

std::int32_t StrokeCommands::finish(std::int32_t layer, const CmdParam &recorded) {
    // A dab or tile the engine had no memory for was left out: that is not the stroke the
    // recording holds.
    if (memoryShortages() != shortages_)
        return refuse(layer, CmdMngr::kFailed);
    // The stroke changed the area it drew over; it showed each step as it came.
    ChangeReport change;
    if (pendingUndo_) {
        pendingUndo_->rect = strokeRect_;
        pendingUndo_->takeAfterState(manager_.paper());
        change = changeReportOf(*pendingUndo_);
        change.painted = true;
    }
    // The record, with the layer's pixels from before the stroke, is filed before the stroke
    // lands: a stroke that cannot be undone is not kept, and one that cannot land whole is
    // undone and leaves the history as it was.
    PixelUndoRecord *record = nullptr;
    if (manager_.undoStack().isEnabled()) {
        record = fileStrokeUndo(layer);
        if (!record)
            return refuse(layer, kNoUndoRecord);
    }
    pendingUndo_.reset();
    bool landed = false;
    try {
        landed = engine().commitRect(layer);
    } catch (const std::bad_alloc &) {
        // The record holds what the layer held before the landing began.
    }
    if (!landed || memoryShortages() != shortages_) {
        if (record)
            unfile(*record);
        return refuse(layer, CmdMngr::kFailed);
    }
    manager_.reportChange(change);
    if (!record)
        return CmdMngr::kDone;
    manager_.undoStack().trim();
    PositionHistory &positions = manager_.positions();
    PositionEntry entry = positions.entries().front();
    entry.undoSerial = record->serial();
    positions.replaceFront(entry);
    manager_.setCommandUndoSerial(entry.undoSerial);
    return manager_.bindUndo(recorded, CmdMngr::kDone);
}

} // namespace morvane
