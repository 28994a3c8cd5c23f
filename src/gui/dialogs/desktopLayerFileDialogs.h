#pragma once

#include "gui/doc/layerFileCommands.h"

class QWidget;

namespace morvane {

// The layer file commands' dialogs over the frame: the save dialog with a preview and the
// favourite folders, the open dialog with a preview, and the question whether a grey image
// becomes an ordinary or a single-colour layer.
class DesktopLayerFileDialogs : public LayerFileDialogs {
public:
    explicit DesktopLayerFileDialogs(QWidget *parent) : parent_(parent) {}
    bool saveFile(std::string &path, const std::string &filter, std::int32_t &filterIndex,
                  const std::string &caption) override;
    bool openFile(std::string &path, const std::string &caption, const std::string &filter,
                  std::string &folder, std::int32_t &filterIndex) override;
    bool askGreyLayerKind(bool &singleColor) override;

private:
    QWidget *parent_;
};

} // namespace morvane
