#include "core/base/messageSink.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/definitionBodies.h"
#include "core/cmd/paperBodies.h"
#include "core/cmd/penBodies_p.h"
#include "core/materials/materialItem.h"

#include <array>
#include <new>
#include <optional>
#include <type_traits>

namespace morvane {

namespace {

// A packet's header: its group and code bytes.
constexpr std::uint32_t kPacketHeader = 2;

} // namespace

bool CmdMngr::setLastPos(const CmdParam &command) {
    const PositionEntry entry{isRecording() ? static_cast<std::int32_t>(lastPacketStart()) : -1,
                              undoSerial_, command.header()};
    try {
        if (commandCount() == 0)
            positions_.replaceFront(entry);
        else
            positions_.push(entry);
    } catch (const std::bad_alloc &) {
        threadSink().warning("CmdMngr::setLastPos: メモリ例外のため記録に失敗しました!");
        return false;
    }
    setCommandCount(commandCount() + 1);
    setLastPacketStart(writePosition());
    return true;
}

bool CmdMngr::recordPacket(const CmdParam &command) {
    if (isRecording()) {
        const std::uint32_t start = writePosition();
        const auto body = static_cast<std::uint32_t>(std::max(command.bodyLength, 0));
        if (!writePacket(command, command.body, body, nullptr, 0))
            return false;
        if (command.extra) {
            const auto extra = static_cast<std::uint32_t>(std::max(command.extraLength, 0));
            if (append(writePosition(), command.extra, extra) != extra) {
                // No packet is left without its extra data.
                setWritePosition(start);
                return false;
            }
        }
    }
    return setLastPos(command);
}

bool CmdMngr::checkUndoSync() {
    const auto &history = positions_.entries();
    if (history.size() < 2)
        return false;
    const PositionEntry &previous = history[1];
    if (!undoStack_.isEnabled())
        return true;
    const UndoRecord *second = undoStack_.peek(-1);
    if (!second)
        return true;
    return second->isValid() && second->position == previous;
}

std::int32_t CmdMngr::bindUndo(const CmdParam &command, std::int32_t result) {
    if (!undoStack_.isEnabled())
        return result;
    if (commandCount() > syncThreshold() && !checkUndoSync())
        return kUndoOutOfStep;
    if (positions_.entries().empty())
        return kUndoOutOfStep;
    const PositionEntry entry = positions_.entries().front();
    const bool sameGroup = headerGroup(entry.header) == command.group;
    if (!sameGroup ||
        (command.group != kGroupStrokeEnd && headerCode(entry.header) != command.code))
        return kUndoOutOfStep;
    if (command.group == kGroupPaper &&
        (command.code <= kPaperLoadPsd || command.code >= kPaperSessionBegin))
        return result;
    if (entry.undoSerial == 0)
        return kUndoIncomplete;
    UndoRecord *record = undoStack_.peekUndo();
    if (!record || record->serial() != entry.undoSerial)
        return kUndoOutOfStep;
    record->bound = true;
    record->position = entry;
    return result;
}

std::int32_t CmdMngr::clearUndo() {
    positions_.clearRedo();
    return undoStack_.clearRedo() + undoStack_.clearUndo();
}

bool CmdMngr::cutsCleanly(const PositionEntry &entry) {
    if (entry.packetStart < 0)
        return false;
    try {
        return dropDefinitions(static_cast<std::uint32_t>(entry.packetStart),
                               std::int64_t{lastPacketStart()} - entry.packetStart);
    } catch (...) {
        // Bits already invalidated only make their records go out again.
        return false;
    }
}

bool CmdMngr::undo(UndoResult &result) {
    change_ = {};
    if (positions_.entries().empty())
        return false;
    const PositionEntry entry = positions_.entries().front();
    // The entry's place on the redo side, and the end marker's on the first undo (straight
    // there: passing it through the history would push the oldest entry out when the history
    // is full, and the last undo would fail), are made before the paper changes.
    const bool marked = positions_.redoEntries().empty();
    std::size_t staged = 0;
    const auto unstage = [&] {
        for (; staged > 0; --staged)
            positions_.dropRedoFront();
    };
    try {
        if (marked) {
            positions_.pushRedo(
                {isRecording() ? static_cast<std::int32_t>(lastPacketStart()) : -1, -1, 0});
            ++staged;
        }
        positions_.pushRedo(entry);
        ++staged;
    } catch (...) {
        // No memory for the place: the caller reports the failed undo.
        unstage();
        return false;
    }
    if (!undoStack_.undo(result)) {
        unstage();
        return false;
    }
    std::uint32_t end = 0;
    if (isRecording()) {
        if (!cutsCleanly(entry)) {
            // The recording cannot leave the command out: the record is redone, so the paper,
            // the history and the recording still agree. Only when that fails too is the
            // history, which no longer describes the paper, let go.
            unstage();
            UndoResult again;
            if (!undoStack_.redo(again))
                clearUndo();
            return false;
        }
        end = static_cast<std::uint32_t>(entry.packetStart);
    }
    positions_.dropFront();
    setCommandCount(commandCount() - 1);
    setWritePosition(end);
    setLastPacketStart(end);
    change_ = result.change;
    return true;
}

bool CmdMngr::redo(UndoResult &result) {
    change_ = {};
    // The undone entries and the end marker; redo after undoing every command is allowed.
    if (positions_.redoEntries().size() < 2)
        return false;
    // The entry's place in the history is made before the paper changes.
    try {
        positions_.pushHistory(positions_.redoEntries().front());
    } catch (...) {
        return false;
    }
    if (!undoStack_.redo(result)) {
        positions_.dropFront();
        return false;
    }
    positions_.dropRedoFront();
    change_ = result.change;
    if (positions_.redoEntries().empty())
        return true;
    const PositionEntry &next = positions_.redoEntries().front();
    setCommandCount(commandCount() + 1);
    const std::uint32_t end =
        isRecording() && next.packetStart >= 0 ? static_cast<std::uint32_t>(next.packetStart) : 0;
    setWritePosition(end);
    setLastPacketStart(end);
    return true;
}

bool CmdMngr::restorePositions(const PositionEntry &entry) {
    if (entry.packetStart < 0)
        return false;
    const auto start = static_cast<std::uint32_t>(entry.packetStart);
    if (start > lastPacketStart())
        return false;
    // No position was added: only the packets after the last command are cut, which needs
    // no history (the very first command of a recording has none).
    if (start == lastPacketStart()) {
        if (!dropDefinitions(start, std::int64_t{writePosition()} - start))
            return false;
        setWritePosition(start);
        return true;
    }
    if (positions_.entries().empty())
        return false;
    const auto &history = positions_.entries();
    std::size_t index = 0;
    while (index < history.size() && !(history[index] == entry))
        ++index;
    if (index == history.size())
        return false;
    std::int32_t lastStart = -1;
    for (std::size_t i = 0; i <= index; ++i) {
        if (positions_.entries().empty())
            return false;
        const PositionEntry front = positions_.entries().front();
        if (front.packetStart < 0 ||
            !dropDefinitions(static_cast<std::uint32_t>(front.packetStart),
                             std::int64_t{lastPacketStart()} - front.packetStart))
            return false;
        setCommandCount(commandCount() - 1);
        setLastPacketStart(static_cast<std::uint32_t>(front.packetStart));
        positions_.popFront();
        lastStart = front.packetStart;
        if (front.packetStart <= entry.packetStart)
            break;
    }
    setWritePosition(static_cast<std::uint32_t>(lastStart));
    return lastStart == entry.packetStart;
}

bool CmdMngr::dropDefinitions(std::uint32_t position, std::int64_t length) {
    if (std::int64_t{position} + length > writePosition())
        return false;
    CmdContext &ctx = context();
    std::uint64_t p = position;
    while (length >= 1) {
        std::uint8_t header[kPacketHeader];
        if (p + kPacketHeader > writePosition() ||
            read(static_cast<std::uint32_t>(p), header, kPacketHeader) != kPacketHeader)
            return false;
        const std::uint8_t group = header[0];
        const std::uint8_t code = header[1];
        const auto body = static_cast<std::uint32_t>(p + kPacketHeader);
        // The body of the packet at hand as Body; none when the recording does not hold it.
        auto peek = [&]<class Body>(std::type_identity<Body>) -> std::optional<Body> {
            std::array<std::uint8_t, Body::kSize> bytes;
            if (read(body, bytes.data(), Body::kSize) != Body::kSize)
                return std::nullopt;
            return Body::decode(bytes);
        };
        if (group == kGroupEnvironment) {
            CtxRec rec;
            if (!recordOfPacket(group, code, rec))
                return false;
            ctx.invalidate(recordInfo(rec).bit);
        } else if (group == kGroupDefinition && code != kDefinitionEmpty) {
            CtxRec rec;
            if (!recordOfPacket(group, code, rec))
                return false;
            std::uint32_t bits = recordInfo(rec).bit;
            // The paper limits go out with the version.
            if (code == kDefinitionVersion)
                bits |= recordInfo(CtxRec::PaperLimits).bit;
            // An object defined by a dropped packet leaves its map, and the records that may
            // name it are written again.
            switch (code) {
            case kDefinitionPaperTone:
            case kDefinitionMatiereTone:
            case kDefinitionPatternShort:
            case kDefinitionPattern: {
                const std::optional<MaterialBody> m = peek(std::type_identity<MaterialBody>{});
                if (!m)
                    return false;
                const bool texture = code == kDefinitionPaperTone || code == kDefinitionMatiereTone;
                if (texture && m->isMapped(PatternParams::kTexture) && m->sendsImage()) {
                    ctx.removeTexture(m->material.serial, "DOC");
                    bits |= recordInfo(CtxRec::PaperTone).bit | recordInfo(CtxRec::MatiereTone).bit;
                } else if (!texture && m->isMapped(PatternParams::kPattern) && m->sendsImage()) {
                    ctx.removePattern(m->material.serial, "DOC");
                }
                break;
            }
            case kDefinitionGradient: {
                const std::optional<GradientBody> g = peek(std::type_identity<GradientBody>{});
                if (!g)
                    return false;
                if (g->stopCount != 0)
                    ctx.gradient().clearStops();
                break;
            }
            case kDefinitionPenShape: {
                const std::optional<PenShapeBody> s = peek(std::type_identity<PenShapeBody>{});
                if (!s)
                    return false;
                if (s->sendsImage())
                    ctx.removePenShapeSilently(s->serial);
                break;
            }
            default:
                break;
            }
            ctx.invalidate(bits);
        }
        const std::int64_t size = packetLength(group, code, body);
        if (size < 0)
            return false;
        p += kPacketHeader + static_cast<std::uint64_t>(size);
        length -= kPacketHeader + size;
    }
    return true;
}

} // namespace morvane
