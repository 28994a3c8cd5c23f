#pragma once

#include "core/fileio/jpeg6bFileSaver.h"

#include <string>

namespace morvane {

class BMP;
class BMPIF;
class File;
class PaperIF;

// What the loaders and savers by file type need of the document that opens or saves a file.
// The document implements it; the engine never sees the document itself.
class FileTypeDocument {
public:
    virtual ~FileTypeDocument() = default;

    // Opens a new command session (the empty command of group 4, code 254).
    virtual bool cmdGlobalBegin() = 0;
    // Makes the document's paper from the bitmap through the new-paper command.
    virtual bool cmdNewPaperFromBmp(BMP &bitmap) = 0;
    // The paper's composite image that the image savers write; null without a paper, or when
    // it cannot be composited whole now (the save then fails).
    virtual BMPIF *compositeImage() = 0;
    // The options of the JPEG options dialog.
    virtual JpegOptions jpegOptions() const = 0;
    // The file page's setting "BMPを常に32bitで保存する(&3)".
    virtual bool saveBmp32() const = 0;
    // Starts playing a script file into the document (startPlaying over its command manager
    // and player); false when the script cannot be played. A document without a player plays
    // nothing.
    virtual bool startPlaying(File &) { return false; }
    // The paper interface that saves the document's paper and recording; none without one.
    virtual PaperIF *paperInterface() { return nullptr; }
    // Makes the document's paper from the PSD file at path through the load-PSD command.
    virtual bool cmdLoadPsd(const std::string &) { return false; }
    // Saves the document's paper as PSD at path (a paper colour other than white becomes a
    // layer first) through the command manager's PSD save.
    virtual bool savePsd(const std::string &) { return false; }
};

} // namespace morvane
