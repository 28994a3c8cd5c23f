#pragma once

#include "core/fileio/docViewCallback.h"

#include <string>
#include <vector>

namespace morvane {

class CZarelDoc;

// Puts the paper file's probe, loader and saver into the file type tables: the paper is read
// by the document's load command and written with its layers, masks and recording.
bool installPaperFileType();
// Writes the document's paper as a layered PSD file at path (folders kept); false after the
// writer's own message.
bool savePsdDocument(CZarelDoc &doc, const std::string &path);
inline constexpr std::int32_t kPsdWriterLevel = 7;

// What the paper file writer asks of the view it saves for: the document's guide lines and
// whether the selection outline is shown.
class DocViewSource final : public DocViewCallback {
public:
    DocViewSource(const std::vector<GuideLine> &guides, bool selectionShown)
        : guides_(guides), selectionShown_(selectionShown) {}
    bool getGuideHeader(GuideHeader &out) const override;
    bool getGuide(std::int32_t index, GuideLine &out) const override;
    bool isSelectionShown() const override { return selectionShown_; }

private:
    const std::vector<GuideLine> &guides_;
    bool selectionShown_;
};

} // namespace morvane
