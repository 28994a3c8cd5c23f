#pragma once

#include "core/base/box.h"
#include "core/fileio/imageFileInfo.h"

#include <cstdint>
#include <string>

namespace morvane {

class BMP;
class File;
class FileTypeDocument;
enum class FileCause : std::int32_t;

// Opening and saving by file type (FileTypeNames): for each of the seven types a probe that
// reads the header, a loader that makes the document's paper from the file and a saver that
// writes the document.
//
// The image types (bmp, jpg, png, gif) are built in. The paper file, the script and PSD bring
// their own handlers and install them with installFileTypeHandlers; until then their entries
// refuse the file as an unsupported type.

// Reads the header at the file's position; the position afterwards is the probe's own.
using FileTypeProbe = bool (*)(File &file, ImageFileInfo &info);
// Makes the document's paper from the file; out is the image's rectangle.
using FileTypeLoader = bool (*)(FileTypeDocument &document, File &file, Box &out);
// Writes the document to path (a new file beside it, renamed over it when complete).
using FileTypeSaver = bool (*)(FileTypeDocument &document, const std::string &path, Box paperRect,
                               std::int32_t typeIndex);

struct FileTypeHandlers {
    FileTypeProbe probe = nullptr;
    FileTypeLoader loader = nullptr;
    FileTypeSaver saver = nullptr;
};

// Installs the handlers of the paper file (0), PSD (4) or the script (6); false (nothing
// changed) for the built-in types and indexes outside the table.
bool installFileTypeHandlers(std::int32_t typeIndex, const FileTypeHandlers &handlers);
// The handlers of a type; a missing entry is null.
FileTypeHandlers fileTypeHandlers(std::int32_t typeIndex);

// Opens the file as the type: probe, size check against the paper limits, loader. Shows the
// warning of what went wrong; a failure of the file itself (other than its end) passes on as
// its FileException, for the caller to report with its cause.
bool loadByType(FileTypeDocument &document, File &file, std::int32_t typeIndex, Box &out);
// Saves the document as the type through its saver. The built-in savers throw the
// FileException of a file that failed (the disk full, access denied), so its cause is kept.
bool saveByType(FileTypeDocument &document, const std::string &path, Box paperRect,
                std::int32_t typeIndex);

// Reads a BMP, JPEG, PNG or GIF file (type from the path's extension) into the bitmap. With
// an info record the type's probe fills it first; a PNG is then composited over its
// background colour only when the record carries no transparency key. When the file itself
// fails, cause (when given) receives why.
bool readImageFile(BMP &bitmap, File &file, ImageFileInfo *info, FileCause *cause = nullptr);
// The same for a file of the given type (a FileTypeNames index), for bytes without a name.
bool readImageOfType(BMP &bitmap, File &file, std::int32_t typeIndex, ImageFileInfo *info,
                     FileCause *cause = nullptr);

// The pixel type the image loaders hand a bitmap on in: 1- and 4-bit bitmaps become 8-bit
// palette bitmaps, 16-bit ones 32-bit by their masks (5-5-5, 5-6-5, and 1-5-5-5 or 4-4-4-4
// with their alpha); 8-, 24- and 32-bit bitmaps stay. The resolution is kept. False when the
// conversion fails (the bitmap unchanged). Every reader of 16-bit pixels widens them here.
bool normalisePixelType(BMP &bitmap);

// Makes pixels of the key's colour transparent. A 32-bit bitmap is changed in place (false);
// a 24-bit one is copied into out as 32 bits with alpha 0 on the key colour and 255 elsewhere
// (true). Anything else, or a key without a colour, gives false.
bool keyColorToAlpha(BMP &bitmap, BMP &out, const PngColorKey &key);
// Makes a palette bitmap (1 to 8 bits) with a transparent index 32 bits in out, with its
// resolution, each pixel taking its entry's alpha: a palette PNG's table carries every entry's
// own alpha and keeps it; otherwise the key's entry gets 0 and the others 255. False for
// another bitmap or key, or when the copy fails.
bool paletteKeyToAlpha(BMP &bitmap, BMP &out, const PngColorKey &key);
// Makes the document's paper from an image with an optional transparent key.
bool newPaperFromKeyedImage(FileTypeDocument &document, BMP &bitmap, Box &out,
                            const PngColorKey &key);

// The probes of the built-in types.
bool probeBmpFile(File &file, ImageFileInfo &info);
bool probeJpegFile(File &file, ImageFileInfo &info);
bool probePngFile(File &file, ImageFileInfo &info);
bool probeGifFile(File &file, ImageFileInfo &info);

} // namespace morvane
