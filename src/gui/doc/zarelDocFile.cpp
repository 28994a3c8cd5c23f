// The document's side of open and save: the question before it closes, the save commands and
// the PSD save the file types call back.
#include "core/base/messageSink.h"
#include "gui/doc/paperFileType.h"
#include "gui/doc/zarelDoc.h"

namespace morvane {

bool CZarelDoc::OnOpenDocument(const std::string &path) {
    return files_.OnOpenDocument(path);
}

bool CZarelDoc::DoSave(const std::string &path, bool replace) {
    return files_.DoSave(path, replace);
}

bool CZarelDoc::SaveModified() {
    // A program started as a player never asks: what it shows is a replay, kept in the script.
    if (player_.playing || settings().playerSwitch || !IsModified())
        return true;
    const std::string name = title_.toStdString();
    switch (threadSink().confirmExecute(name + " への変更を保存しますか？")) {
    case BoxResult::Yes:
        return files_.DoSave(pathName_, true);
    case BoxResult::No:
        return true;
    default:
        return false;
    }
}

bool CZarelDoc::savePsd(const std::string &path) {
    return savePsdDocument(*this, path);
}

} // namespace morvane
