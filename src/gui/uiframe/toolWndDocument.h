#pragma once

namespace morvane {

class PaperIF;

// What the tool-window framework knows of a document: an identity that windows follow as
// documents become active and close, and the paper it shows. The desktop's document
// implements it; a window that needs the whole document asks its own folder for it.
class ToolWndDocument {
public:
    // The paper interface of the document; valid once a paper was made or read.
    virtual PaperIF &paperIF() = 0;

protected:
    ~ToolWndDocument() = default;
};

} // namespace morvane
