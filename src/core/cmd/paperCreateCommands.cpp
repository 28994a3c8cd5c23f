// The commands that give a document a new paper: empty (paper code 0) and from a bitmap
// (code 1). Neither makes an undo record; the new paper is built whole before it replaces
// the old one, so a failure leaves the document's paper and recording as they were.
#include "core/base/bmp.h"
#include "core/cmd/commandBody_p.h"
#include "core/cmd/imageBody.h"
#include "core/cmd/paperBodies.h"
#include "core/cmd/paperCommands.h"

namespace morvane {

namespace {

constexpr std::int32_t kMinBody = DibPacketBuf::kHeadSize + DibPacketBuf::kInfoHeaderSize;

std::int32_t makeNewPaper(CmdMngr &manager, const NewPaperBody &body) {
    std::unique_ptr<Paper> paper = manager.newPaperObject();
    if (!paper->setup(body.size, body.dpi))
        return CmdMngr::kFailed;
    // Without the keep flag a new paper starts a new document: the recording so far ends.
    if (!body.keepRecording && manager.isRecording() &&
        !manager.setup(0, PacketPageBuffer::kPageSize, manager.positions().limit(),
                       manager.positions().redoLimit()))
        return CmdMngr::kFailed;
    manager.replacePaper(std::move(paper));
    return CmdMngr::kDone;
}

// The bitmap info is all of the body after the head: its header first.
std::int32_t makePaperFromBitmap(CmdMngr &manager, const CmdParam &command,
                                 const DibPacketHead &head) {
    if (head.layout != 1 || command.bodyLength < kMinBody || !command.extra ||
        command.extraLength <= 0)
        return CmdMngr::kBadParameter;
    // The bitmap takes its rows only when all of them are in the extra data.
    BMP bitmap;
    if (!bitmap.createFromDib(command.body + DibPacketHead::kSize,
                              static_cast<std::size_t>(command.bodyLength) - DibPacketHead::kSize,
                              command.extra, static_cast<std::size_t>(command.extraLength)))
        return CmdMngr::kBadParameter;
    std::unique_ptr<Paper> paper = manager.newPaperObject();
    if (!paper->setupFromImage(bitmap))
        return CmdMngr::kFailed;
    manager.replacePaper(std::move(paper));
    return CmdMngr::kDone;
}

} // namespace

std::int32_t newPaper(CmdMngr &manager, const CmdParam &command) {
    return withBody<NewPaperBody>(manager, command, makeNewPaper);
}

std::int32_t newPaperFromBitmap(CmdMngr &manager, const CmdParam &command) {
    return withBody<DibPacketHead>(manager, command, makePaperFromBitmap);
}

} // namespace morvane
