// Script playback, one command per idle pass with the progress in the title, and the two
// recording commands: stop the recording, save it as a script.
#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"
#include "core/fileio/scriptFile.h"
#include "core/paper/paper.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/zarelDoc.h"

#include <QString>

#include <cstdio>

namespace morvane {

namespace {

constexpr std::uint32_t kTitleRefreshMs = 250;

} // namespace

bool CZarelDoc::startPlaying(File &file) {
    if (player_.playing)
        return false;
    if (!morvane::startPlaying(cmdMngr_.manager(), player_, file))
        return false;
    titleTime_ = now();
    return true;
}

void CZarelDoc::refreshTitle() {
    SetTitle(QString::fromStdString(getFileTitle(filePath_)));
}

bool CZarelDoc::playScript() {
    if (!player_.playing)
        return false;
    std::uint8_t header[2] = {};
    const std::int32_t result = player_.playCmd(header);
    if (result > 0 && result != CmdPlayer::kBusy && result != CmdPlayer::kPaused)
        takeChange();
    if (result > 0) {
        if (now() - titleTime_ >= kTitleRefreshMs) {
            titleTime_ = now();
            refreshTitle();
        }
        return true;
    }
    afterPlayback(result < 0, header[0], header[1]);
    return true;
}

void CZarelDoc::afterPlayback(bool failed, std::uint8_t group, std::uint8_t code) {
    if (failed) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "CmdPlayer::playCmd: コマンドの再生に失敗しました！ (%02x:%02x)\n", group,
                      code);
        threadSink().warning(text);
        // A player run that was asked to play the script did not.
        if (settings().playerSwitch)
            frame().setFailedExit();
    } else {
        logTrace("playScript: script end.\n");
    }
    player_.playing = false;
    // The next command records its objects' definitions again.
    cmdMngr_.context().clearMaps();
    titleTime_ = now();
    refreshTitle();
    if (failed)
        cmdMngr_.stopRecording();
    else
        cmdGlobalBegin();
    setUndoLimit(settings().undoCount);
    cmdMngr_.clearUndo();
    if (settings().playerSwitch && settings().quitSwitch) {
        const bool was = IsModified();
        modifiedBits_ = 0;
        modifiedMayHaveChanged(was);
        frame().closeMainWindow();
    } else if (paper() != nullptr && paper()->masks().count() > 1) {
        addModifiedBits(kModifiedMasks);
    }
}

bool CZarelDoc::saveScriptCommand() {
    const std::uint32_t before = getModifiedBits();
    const bool saved = files_.saveRoutine({}, false, true);
    const bool was = IsModified();
    modifiedBits_ = before != 0 ? modifiedBits_ | before : 0;
    modifiedMayHaveChanged(was);
    return saved;
}

void CZarelDoc::stopRecordingCommand() {
    if (!cmdMngr_.isRecording())
        return;
    MessageSink &sink = threadSink();
    if (sink.confirmWindow("スクリプト記録を中止してよろしいですか？") != BoxResult::Ok)
        return;
    switch (sink.confirmExecute("現在あるスクリプトを保存しますか？")) {
    case BoxResult::Yes:
        // The recording stops only once it was saved: a cancelled or failed save keeps it.
        if (saveScriptCommand())
            cmdMngr_.stopRecording();
        break;
    case BoxResult::No:
        cmdMngr_.stopRecording();
        break;
    default:
        break;
    }
}

} // namespace morvane
