#include "core/cmd/cmdMngr.h"

#include "core/base/appException.h"
#include "core/base/blockPool.h"
#include "core/base/byteFields.h"
#include "core/base/messageSink.h"
#include "core/cmd/environmentSteps_p.h"
#include "core/cmd/fillBodies.h"
#include "core/cmd/filterBodies.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/paperBodies.h"
#include "core/cmd/paperCommands.h"
#include "core/cmd/programLimits_p.h"
#include "core/cmd/selectionBodies.h"
#include "core/cmd/strokeCommands.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

namespace morvane {

namespace {

// A warning that cannot be shown for want of memory is dropped: the command's result still
// tells, and nothing is thrown out of the command path.
void warn(const char *text) {
    try {
        threadSink().warning(text);
    } catch (...) {
    }
}

// An upper bound of the bytes a command's packet takes in the recording: its header, body and
// extra data, and for a named command the name the handler converts into extra data (CP932
// never takes more bytes than UTF-8) with its terminator and padding.
std::uint64_t packetRoom(const CmdParam &command) {
    std::uint64_t bytes = 2 + static_cast<std::uint64_t>(std::max(command.bodyLength, 0)) +
                          static_cast<std::uint64_t>(std::max(command.extraLength, 0));
    if (command.name)
        bytes += std::strlen(command.name) + 4;
    return bytes;
}

// The application error of an edit a folder does not take.
constexpr std::int32_t kFolderRefusal = 55;

// Codes each handled group knows; every other code of the group gives -8.
bool knownCode(std::uint8_t group, std::uint8_t code) {
    switch (group) {
    case kGroupPaper:
        return true; // its dispatcher refuses unknown codes itself
    case kGroupLayer:
        return code <= kLayerLastCode;
    case kGroupSelection:
        return isSelectionCode(code);
    case kGroupFill:
        return isFillCode(code);
    case kGroupFilter:
        return isFilterCode(code);
    default:
        return false;
    }
}

} // namespace

std::int32_t &CmdMngr::commandCounter() {
    static std::int32_t counter = 0;
    return counter;
}

CmdMngr::CmdMngr() {
    const ProgramLimits &program = programLimits();
    limits_.maxWidth = program.maxWidth;
    limits_.maxHeight = program.maxHeight;
    limits_.maxBrushSize = program.maxBrushSize;
    undoStack_.attach(paper_.get(), &layerCache_);
    undoStack_.clearRedo();
    undoStack_.clearUndo();
    undoStack_.setEnabled(true);
    initMaterials();
    installLayerCommands(*this);
    installPaperCommands(*this);
    strokes_ = std::make_unique<StrokeCommands>(*this);
    installStrokeCommands(*this);
}

CmdMngr::~CmdMngr() = default;

bool CmdMngr::isValid() const {
    return valid_ && paper_->lazyComposite().isValid();
}

bool CmdMngr::setup(std::int32_t mode, std::uint32_t bytes, std::uint32_t limit,
                    std::uint32_t redoLimit) {
    valid_ = false;
    clearPages();
    positions_.clear();
    undoStack_.clearRedo();
    undoStack_.clearUndo();
    positions_.setLimits(limit, redoLimit);
    recordingMode_ = mode;
    const std::uint32_t pages =
        static_cast<std::uint32_t>((std::uint64_t{bytes} + kPageSize - 1) / kPageSize);
    valid_ = reservePages(pages);
    return valid_;
}

bool CmdMngr::startRecording() {
    if (isRecording())
        return false;
    positions_.clear();
    undoStack_.clearRedo();
    undoStack_.clearUndo();
    context().clearMaps();
    recordingMode_ = 1;
    setSyncThreshold(commandCount() + 1);
    context().heldBits = 0;
    context().changedBits = 0;
    return true;
}

bool CmdMngr::stopRecording() {
    if (!isRecording())
        return true;
    valid_ = false;
    const std::uint32_t count = commandCount();
    clearPages();
    positions_.markUnrecorded();
    undoStack_.markUnrecorded();
    setCommandCount(count);
    recordingMode_ = 0;
    valid_ = reservePages(1);
    return valid_;
}

void CmdMngr::setHandler(std::uint8_t group, std::uint8_t code, CmdHandler handler) {
    const auto key = static_cast<std::uint16_t>(group | (code << 8));
    if (handler)
        handlers_[key] = handler;
    else
        handlers_.erase(key);
}

void CmdMngr::setGroupHandler(std::uint8_t group, CmdHandler handler) {
    if (handler)
        groupHandlers_[group] = handler;
    else
        groupHandlers_.erase(group);
}

std::int32_t CmdMngr::writeEnvironment(const CmdContext &live) {
    return EnvironmentSteps(*this).write(live);
}

CmdHandler CmdMngr::handlerFor(std::uint16_t header) const {
    if (const auto it = handlers_.find(header); it != handlers_.end())
        return it->second;
    if (const auto it = groupHandlers_.find(headerGroup(header)); it != groupHandlers_.end())
        return it->second;
    return nullptr;
}

CmdParam CmdMngr::privateCopy(const CmdParam &command) {
    CmdParam copy = command;
    const auto length = static_cast<std::size_t>(std::max(command.bodyLength, 0));
    if (command.body)
        body_.assign(command.body, command.body + length);
    else
        body_.assign(length, 0);
    copy.body = body_.data();
    return copy;
}

bool CmdMngr::recordName(CmdParam &copy, std::uint32_t slotOffset) {
    if (copy.body != body_.data() || std::uint64_t{slotOffset} + 8 > body_.size())
        return false;
    std::uint8_t *slot = body_.data() + slotOffset;
    std::fill(slot, slot + 8, 0);
    if (!copy.name)
        return true;
    try {
        const std::string bytes = utf8ToCp932(copy.name);
        const std::size_t padded = (bytes.size() + 1 + 3) & ~std::size_t{3};
        if (padded > 0xFFFF)
            return false;
        nameBuffer_.assign(padded, 0);
        std::copy(bytes.begin(), bytes.end(), nameBuffer_.begin());
        copy.extra = nameBuffer_.data();
        copy.extraLength = static_cast<std::int32_t>(padded);
        putU32(slot, static_cast<std::uint32_t>(padded));
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool CmdMngr::writePacket(const CmdParam &command, const std::uint8_t *body,
                          std::uint32_t bodyLength, const std::uint8_t *extra,
                          std::uint32_t extraLength) {
    if (!isRecording())
        return true;
    const std::uint32_t start = writePosition();
    try {
        const std::uint8_t header[2] = {command.group, command.code};
        bool ok = writeAt(start, header, 2) == 2;
        if (ok) {
            setWritePosition(start + 2);
            if (bodyLength > 0) {
                ok = body && writeAt(writePosition(), body, bodyLength) == bodyLength;
                if (ok)
                    setWritePosition(writePosition() + bodyLength);
            }
        }
        if (ok && extra && extraLength)
            ok = append(writePosition(), extra, extraLength) == extraLength;
        if (ok)
            return true;
    } catch (const std::exception &) {
        warn("CmdMngr::writePacket: 例外のため記録に失敗しました!");
    } catch (...) {
        warn("CmdMngr::writePacket: FATAL: 予期しない例外のため記録に失敗しました!");
    }
    setWritePosition(start);
    return false;
}

std::int32_t CmdMngr::checkCode(std::uint8_t group, std::uint8_t code) {
    switch (group) {
    case kGroupPaper:
    case kGroupLayer:
    case kGroupSelection:
    case kGroupFill:
    case kGroupFilter:
        return knownCode(group, code) ? 0 : kBadCode;
    default:
        return kBadGroup;
    }
}

std::int32_t CmdMngr::dispatch(const CmdParam &command, const CmdContext &live) {
    // A code the group does not have is refused before anything is recorded.
    const std::int32_t known = checkCode(command.group, command.code);
    if (known < 0)
        return known;
    // The body is copied before anything is written or applied, so a copy that cannot be
    // made costs nothing.
    CmdParam copy = privateCopy(command);
    const CmdHandler handler = handlerFor(copy.header());
    if (!handler)
        return kBadCode;
    const std::int32_t env = writeEnvironment(live);
    if (env < 0)
        return env;
    // The recording's room for the packet is made before the handler changes the paper: once
    // it has, writing the packet must not fail for want of a page.
    if (isRecording() && !reserveFor(packetRoom(copy)))
        return kWriteFailed;
    const std::int32_t result = handler(*this, copy, live);
    if (result < 0)
        return result;
    if (isRecording() && copy.group == kGroupPaper && copy.code == kPaperLoad)
        return result;
    if (!recordPacket(copy))
        return kWriteFailed;
    return bindUndo(command, result);
}

void CmdMngr::reportFailure(const CmdParam &command, std::int32_t result) {
    char text[512];
    if (result == kIgnored) {
        std::snprintf(text, sizeof text, "CmdMngr: ignore command (0x%02X:0x%02X)\n", command.group,
                      command.code);
        logTrace(text);
        return;
    }
    // The loaders report their own errors.
    if (command.group == kGroupPaper &&
        (command.code == kPaperLoad || command.code == kPaperLoadPsd))
        return;
    const char *what = nullptr;
    char other[96];
    switch (result) {
    case kFailed:
        std::snprintf(text, sizeof text, "コマンドの実行に失敗しました...  (0x%02X:0x%02X)\n",
                      command.group, command.code);
        warn(text);
        return;
    case kNoEnvironment:
        what = "CmdMngr::command: failed to update environment！";
        break;
    case kWriteFailed:
        what = "CmdMngr::command: コマンドの書き込みに失敗しました！";
        break;
    case kNoUndoRecord:
        std::snprintf(text, sizeof text,
                      "アンドゥの作成に失敗しました！\nコマンドは実行されませんでした... "
                      "(0x%02X:0x%02X)\n",
                      command.group, command.code);
        warn(text);
        return;
    case StrokeCommands::kFolderTarget:
        warn(AppException::messageOf(kFolderRefusal).c_str());
        return;
    case kApplyFailed:
        what = "CmdMngr::command: failed to dispatch environment!";
        break;
    case kBadParameter:
        what = "CmdMngr::command: internal error: invalid parameter!";
        break;
    case kBadCode:
        what = "CmdMngr::command: internal error: invalid code!";
        break;
    case kBadGroup:
        what = "CmdMngr::command: internal error: invalid group!";
        break;
    default:
        std::snprintf(other, sizeof other, "CmdMngr::command: failed. (error code=%d)\n", result);
        what = other;
    }
    std::snprintf(text, sizeof text, "%s\nコマンドの実行は失敗しました！ (0x%02X:0x%02X)\n", what,
                  command.group, command.code);
    warn(text);
}

bool CmdMngr::runCommand(const CmdParam &command, const CmdContext &live, std::int32_t &result) {
    result = kFailed;
    try {
        change_ = {};
        undoSerial_ = 0;
        changed_ = Box{};
        context().changedBits = 0;
        paperChanging_ = false;
        if (command.group >= kGroupStrokeBegin && command.group <= kGroupBleed) {
            CmdParam copy = privateCopy(command);
            const CmdHandler handler = handlerFor(copy.header());
            // A stroke draws as its packets come and puts back what it can itself.
            markPaperChanging();
            result = handler ? handler(*this, copy, live) : kBadCode;
        } else {
            result = dispatch(command, live);
        }
        // An undo record out of step with the recording costs the history, not the command.
        if (result < 0 && result != kUndoOutOfStep) {
            reportFailure(command, result);
            return false;
        }
        // What was undone before cannot be redone after a command that took effect; a
        // refused one leaves it.
        positions_.clearRedo();
        undoStack_.clearRedo();
        if (result == kUndoIncomplete) {
            warn("アンドゥの作成に失敗しました！\nアンドゥは出来ません...\n");
            clearUndo();
        } else if (result == kUndoOutOfStep) {
            warn("アンドゥの同期処理に失敗しました！\nアンドゥは出来ません...\n");
            clearUndo();
        }
        std::int32_t &counter = commandCounter();
        if (counter >= 50) {
            counter = 0;
            // The block pool keeps emptied slabs so that the next images reuse mapped pages;
            // every so often they go back to the system with the heap's free pages.
            BlockPool::instance().releaseToSystem();
        } else {
            ++counter;
        }
        lastLayer_ = paper_->currentLayer();
        lastHeader_ = command.header();
        return true;
    } catch (const std::bad_alloc &) {
        warn("CmdMngr::command: メモリ例外のためコマンド実行に失敗しました!\n");
    } catch (...) {
        warn("CmdMngr::command: 例外のためコマンド実行に失敗しました!\n");
    }
    result = kFailed;
    // Handlers change the paper only once everything that can fail is done: an exception
    // before they said they were changing it left the paper, and so the history, as it was.
    interrupted_ = paperChanging_;
    return false;
}

bool CmdMngr::copyRedoBytes(std::vector<std::uint8_t> &bytes) {
    bytes.clear();
    if (!isRecording() || positions_.redoEntries().empty())
        return true;
    // The end marker, the last entry of the redo side, holds where the recording ended.
    const std::int32_t end = positions_.redoEntries().back().packetStart;
    const std::uint32_t write = writePosition();
    if (end < 0 || static_cast<std::uint32_t>(end) <= write)
        return true;
    const std::uint32_t length = static_cast<std::uint32_t>(end) - write;
    try {
        bytes.resize(length);
    } catch (const std::bad_alloc &) {
        return false;
    }
    setWritePosition(static_cast<std::uint32_t>(end));
    const bool copied = readAcross(write, bytes.data(), length) == length;
    setWritePosition(write);
    return copied;
}

bool CmdMngr::putBackRedoBytes(const std::vector<std::uint8_t> &bytes, std::uint32_t position) {
    if (bytes.empty())
        return true;
    const bool written = append(position, bytes.data(), bytes.size()) == bytes.size();
    setWritePosition(position);
    return written;
}

bool CmdMngr::command(const CmdParam &command, const CmdContext &live) {
    const std::uint32_t count = commandCount();
    const std::uint32_t write = writePosition();
    const std::uint32_t last = lastPacketStart();
    std::vector<std::uint8_t> redoBytes;
    const bool redoCopied = copyRedoBytes(redoBytes);
    std::int32_t result = kFailed;
    interrupted_ = false;
    if (runCommand(command, live, result))
        return true;
    // A command that failed reports no change, whatever it told before it failed.
    change_ = {};
    // A command cut off part-way may have drawn into the layer cache without writing the
    // layer back; the layer is what holds, so the next command loads it afresh.
    layerCache_.invalidate();
    bool restored = true;
    if (!isRecording()) {
        context().forgetChanged();
    } else if (commandCount() > count || writePosition() > write || lastPacketStart() > last) {
        const bool stroke = command.group >= kGroupStrokeBegin && command.group <= kGroupBleed;
        const PositionEntry entry{static_cast<std::int32_t>(last), undoSerial_,
                                  stroke ? strokeEndHeader_ : command.header()};
        restored = restorePositions(entry);
        if (!restored) {
            // Whatever the command wrote is still cut off; only the environment must go
            // out whole again.
            setCommandCount(count);
            setWritePosition(write);
            setLastPacketStart(last);
            warn("CmdMngr::command: FATAL: 状態の復帰に失敗しました！\n"
                 "以降動作に問題が起きるかもしれません...\n");
            context().heldBits = 0;
        }
    }
    // Handlers refuse before they change the paper, and the recording is back where it was,
    // so the undo history still matches both. Only a command cut off by an exception after it
    // began changing the paper, or a recording that could not be put back, leave a state the
    // history no longer describes.
    if (interrupted_ || !restored) {
        clearUndo();
    } else if (!redoCopied || !putBackRedoBytes(redoBytes, write)) {
        // The undone commands' bytes are gone: nothing is left to redo.
        positions_.clearRedo();
        undoStack_.clearRedo();
    }
    return false;
}

} // namespace morvane
