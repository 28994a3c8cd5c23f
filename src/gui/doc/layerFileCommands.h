#pragma once

#include "core/app/commandIds.h"
#include "gui/base/commandTarget.h"
#include "gui/doc/layerSenders.h"

#include <cstdint>
#include <string>

namespace morvane {

class DocSender;

// The folder and filter indices of the layer file dialogs, for the whole run and every
// document; the shell seeds them from its profile and stores them back at exit.
struct LayerFileSettings {
    std::int32_t saveFilterIndex = 1;
    std::string loadPath;
    std::int32_t loadFilterIndex = 1;

    static LayerFileSettings &instance() {
        static LayerFileSettings settings;
        return settings;
    }
};

// The dialogs of the layer file commands, each false when the user cancelled. The desktop
// installs the real ones; tests answer them directly.
class LayerFileDialogs {
public:
    virtual ~LayerFileDialogs() = default;
    // The save dialog with recent folders: path in (the proposal) and out, the 1-based filter
    // index in and out.
    virtual bool saveFile(std::string &path, const std::string &filter, std::int32_t &filterIndex,
                          const std::string &caption) = 0;
    // The open dialog with a preview, starting in folder with the filter index; both follow
    // the user's choice on OK.
    virtual bool openFile(std::string &path, const std::string &caption, const std::string &filter,
                          std::string &folder, std::int32_t &filterIndex) = 0;
    // Whether a grey image without alpha becomes a single-colour layer (singleColor set) or an
    // ordinary one.
    virtual bool askGreyLayerKind(bool &singleColor) = 0;
};

// Where the document's file is and what it is called, for the name a layer save proposes.
class LayerFileDocument {
public:
    virtual ~LayerFileDocument() = default;
    // Empty for a document never saved or loaded.
    virtual std::string filePath() = 0;
    virtual std::string title() = 0;
};

// The Layer menu's layer files: the active layer saved as a 32-bit image with transparency,
// a single-colour layer's ink saved as a grey image (ink dark on white), and an image file
// loaded as a new layer. Saving records no command and keeps former versions of an
// overwritten file as backup generations; loading sends one undoable layer command.
class LayerFileCommands : public CommandTarget {
public:
    enum Id {
        kSaveLayer = cmd::kSaveLayer,
        kLoadLayer = cmd::kLoadLayer,
        kSaveGreyLayer = cmd::kSaveGreyLayer,
    };

    LayerFileCommands(DocSender &doc, LayerFileDialogs &dialogs, LayerFileDocument &document)
        : doc_(doc), dialogs_(dialogs), document_(document), senders_(doc) {}

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

    // Asks for a file name and saves the active layer there; false when cancelled or failed.
    bool saveLayer(bool grey);
    // Writes the layer over the paper rectangle to path, as the type of its extension (BMP
    // or PNG): 32 bits with alpha, or in grey mode the inverted ink as 8-bit grey.
    bool saveLayerImage(const std::string &path, std::int32_t layer, bool grey);
    // Asks for an image file and loads it; the layer command's result, or false.
    bool loadLayer();
    // Reads an image file and sends it as a new layer above the active one.
    bool loadLayerFile(const std::string &path);

private:
    static const CommandTable<LayerFileCommands> &table();
    void onCommand(int id);
    void rule(int id, CommandState &state);

    DocSender &doc_;
    LayerFileDialogs &dialogs_;
    LayerFileDocument &document_;
    LayerSenders senders_;
};

// The layer file dialogs the document menus use; null restores the default, which cancels.
void setLayerFileDialogs(LayerFileDialogs *dialogs);

} // namespace morvane
