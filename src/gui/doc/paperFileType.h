#pragma once

#include <cstdint>
#include <string>

namespace morvane {

class CZarelDoc;

// Puts the paper file's probe, loader and saver into the file type tables: the paper is read
// by the document's load command and written with its layers, masks and recording.
bool installPaperFileType();
// Writes the document's paper as a layered PSD file at path (folders kept), a paper colour
// other than white turned into a layer first; false after a message. Every PSD save of a
// document goes through here.
bool savePsdDocument(CZarelDoc &doc, const std::string &path);
inline constexpr std::int32_t kPsdWriterLevel = 7;

} // namespace morvane
