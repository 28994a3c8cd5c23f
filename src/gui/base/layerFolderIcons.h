#pragma once

#include <QIcon>

namespace morvane {

// The two icons a layer folder is shown with, in the layer window's rows and in the layer
// properties dialog's preview: closed while the folder is collapsed, open otherwise.
class LayerFolderIcons {
public:
    // The size, in pixels, both windows draw the icon at.
    static constexpr int kSize = 32;

    // The desktop's folder icons, where its theme has both; else the style's pair, so a
    // collapsed folder never looks like an open one. Needs the application object.
    LayerFolderIcons();

    const QIcon &icon(bool collapsed) const { return collapsed ? closed_ : open_; }

private:
    QIcon closed_;
    QIcon open_;
};

} // namespace morvane
