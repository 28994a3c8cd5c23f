#pragma once

#include "core/base/box.h"
#include "core/brush/strokePoint.h"
#include "core/cmd/undoInfo.h"

#include <array>
#include <cstdint>
#include <memory>

namespace morvane {

class CmdContext;
class CmdMngr;
class PixelUndoRecord;
class StrokeContext;
struct CmdParam;
struct StrokeBeginBody;

// The stroke commands of one command manager: stroke begin (group 32), one point per live
// command (33), stroke end (34) and the watercolour bleed after a stroke (35). They drive the
// manager's stroke engine and write their own packets: the begin packet with the first point,
// a chunk of 32 buffered points whenever the buffer is full, and the points still buffered
// with the end, so a long stroke costs a few dozen packets. A stroke and its bleed are each
// undone as one command.
class StrokeCommands {
public:
    static constexpr std::uint32_t kChunkPoints = 32;
    // The largest coordinate or pressure a point may carry (16.16, a little over 16000
    // pixels); a point beyond it is refused (-7).
    static constexpr std::int64_t kPointLimit = (std::int64_t{1} << 30) - 1;
    static constexpr std::uint8_t kBleedCode = 16;
    // A stroke begun on a folder, which holds no pixels of its own to draw on: refused before
    // anything is drawn, and told as an edit a folder does not take.
    static constexpr std::int32_t kFolderTarget = -16;

    explicit StrokeCommands(CmdMngr &manager);
    ~StrokeCommands();
    StrokeCommands(const StrokeCommands &) = delete;
    StrokeCommands &operator=(const StrokeCommands &) = delete;

    std::int32_t begin(CmdParam &command, const CmdContext &live);
    // A further point (group 33) or the last one (group 34).
    std::int32_t point(CmdParam &command, bool final);
    std::int32_t bleed(CmdParam &command);

    // Gives up the stroke or bleed under way after an allocation threw: the layer as it was,
    // the layer cache dropped, no stroke open. The failure code.
    std::int32_t giveUp();

    // The stroke engine, over the manager's current paper.
    StrokeContext &engine();
    bool isOpen() const { return open_; }
    // Whether a bleed can follow the last command, and on which layer.
    bool bleedPossible(std::int32_t &layer);
    const Box &stepRect() const { return stepRect_; }
    const Box &strokeRect() const { return strokeRect_; }
    std::int32_t lastDabCount() const { return dabCount_; }
    std::uint32_t chunksWritten() const { return chunks_; }
    std::uint32_t strokePoints() const { return total_; }

private:
    // A begin, point or end command's body and point, read once. 0, or -8 for a code other
    // than 0 and 1, -7 for a body or extra of the wrong size or a point beyond the limit.
    static std::int32_t readPacket(const CmdParam &command, StrokeBeginBody &body,
                                   StrokePoint &point);
    // Writes the buffered points as the packets carry them: x, y and pressure, i32 each.
    void packBuffered(std::uint8_t *bytes) const;
    // Writes the full buffer as one chunk and empties it; false when the write failed.
    bool flushChunk();
    void resetBuffer();
    // Files the stroke's undo record with the layer's pixels under the stroke rectangle as
    // they are before the stroke lands on the layer; null, with nothing filed, when it cannot
    // be made.
    PixelUndoRecord *fileStrokeUndo(std::int32_t layer);
    // Gives up a stroke at its end: the border planes it wrote put back, the drawing in the
    // layer cache dropped. Gives code back.
    std::int32_t refuse(std::int32_t layer, std::int32_t code);
    // Takes the filed record of a stroke that could not land whole off the history, putting
    // the layer back as it was.
    void unfile(PixelUndoRecord &record);
    // Undo, commit and binding shared by the end and the bleed; recorded is the header the
    // position record got.
    std::int32_t finish(std::int32_t layer, const CmdParam &recorded);
    // Forgets the open stroke after a failure half-way: the border planes it wrote put back,
    // the layer cache dropped, its packets cut from the recording.
    void abandon();

    CmdMngr &manager_;
    std::unique_ptr<StrokeContext> engine_;
    std::array<StrokePoint, kChunkPoints> buffer_{};
    std::uint32_t buffered_ = 0;
    std::uint32_t total_ = 0;
    std::uint32_t chunks_ = 0;
    bool open_ = false;
    std::uint16_t layer_ = 0;
    // The description of the stroke's undo record, filed when the stroke ends.
    std::unique_ptr<UndoInfo> pendingUndo_;
    // memoryShortages() when the stroke or the bleed began.
    std::uint64_t shortages_ = 0;
    Box stepRect_{};
    Box strokeRect_{};
    std::int32_t dabCount_ = 0;
};

// Plugs the stroke handlers of groups 32 to 35 into the manager.
void installStrokeCommands(CmdMngr &manager);

} // namespace morvane
