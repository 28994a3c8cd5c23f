#pragma once

#include "core/cmd/paperIF.h"
#include "platform/file.h"

#include <cstdint>
#include <string>

namespace morvane {

class CmdMngr;
class CmdPlayer;
class CmdStream;
class DocViewCallback;
class ProgressSink;

// The script file: the "PAPR" header (content flag 8), an optional "THUM" block with the
// paper's thumbnail, then the recording as one "CMDS" block and one "BCMD" block per page.
// Results are codes of the object and file error table.

// Writes a whole script at the file's position. A thumbnail that cannot be written only costs
// a warning.
std::int32_t saveScript(File &file, const SaveRequest &request,
                        const DocViewCallback *view = nullptr);
// saveScript with every exception turned into a code; on failure the file is cut back to
// where the script began (28 when that fails).
std::int32_t saveScriptSafe(File &file, const SaveRequest &request,
                            const DocViewCallback *view = nullptr) noexcept;
// Where a save keeps the former versions of the file it replaces.
struct BackupSettings {
    // 0 keeps none, at most 16.
    std::int32_t generations = 0;
    // The folder under which the generations mirror the file's folder; empty: beside it.
    std::string root;
};

// Writes the script into a new file beside path that replaces it only when complete, keeping
// the former file as a backup generation as the settings say.
std::int32_t saveScriptFile(const std::string &path, const SaveRequest &request,
                            const DocViewCallback *view = nullptr,
                            const BackupSettings &backups = {}) noexcept;

// Reads a script file from its start into an emptied player: 13, 32, 33 or 37 for a header
// that is short, not "PAPR", of another size or a newer version; else the block walk's
// code. The player takes the recording only when every block read cleanly.
std::int32_t readScriptFile(File &file, CmdPlayer &player, ProgressSink *progress) noexcept;

// The writer behind the paper interface's script save: the script goes to a path.
class ScriptFileWriter final : public PaperSaveWriter {
public:
    explicit ScriptFileWriter(std::string path, const DocViewCallback *view = nullptr,
                              BackupSettings backups = {})
        : path_(std::move(path)), view_(view), backups_(std::move(backups)) {}
    std::int32_t saveScript(const SaveRequest &request) override {
        return saveScriptFile(path_, request, view_, backups_);
    }
    // Papers and PSD files have writers of their own.
    std::int32_t savePaper(const SaveRequest &) override { return kNotSupported; }
    std::int32_t savePsd(const SaveRequest &, std::int32_t, std::int32_t) override {
        return kNotSupported;
    }

private:
    static constexpr std::int32_t kNotSupported = 20;
    std::string path_;
    const DocViewCallback *view_;
    BackupSettings backups_;
};

// Starts playing a script into a document: a recording manager restarts empty, undo is
// switched off, the player is emptied and loaded from the file, and commands are replayed up
// to and including the first one that makes a paper (group 4, codes 0, 1 and 3). False when
// the file cannot be read, a command fails or the script makes no paper (after the warning
// that says which).
bool startPlaying(CmdMngr &manager, CmdPlayer &player, File &file);

} // namespace morvane
