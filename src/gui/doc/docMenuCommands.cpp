/*
 * Offers a menu command id to a document's nine command groups until one accepts it, and keeps the
 * dialogs and the paper-tone set those groups work with. The chosen implementations sit in
 * file-level pointers shared by all documents, each starting at a default that cancels or reports
 * nothing. The groups are given forwarding objects instead of those pointers, and a forwarder
 * reads its pointer anew at each call. A set function therefore also takes effect for documents
 * that already exist, and may run before or after they are built.
 */
#include "gui/doc/docMenuCommands.h"

#include "core/paper/layers/layerDesc.h"
#include "gui/doc/documentCommands_p.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/editMenuCommands_p.h"
#include "gui/doc/filterDialogs.h"
#include "gui/doc/filterMenuCommands_p.h"
#include "gui/doc/layerContentCommands_p.h"
#include "gui/doc/layerDialogs.h"
#include "gui/doc/layerFileCommands.h"
#include "gui/doc/layerMenuCommands_p.h"
#include "gui/doc/layerToneCommands.h"
#include "gui/doc/paperDialogs.h"
#include "gui/doc/saveForWeb.h"
#include "gui/doc/selectionDialogs.h"
#include "gui/doc/selectionMenuCommands_p.h"
#include "gui/doc/zarelDoc.h"
#include "gui/fileio/clipFormats.h"

#include <memory>

namespace morvane {

namespace {

// Without a desktop every dialog is cancelled.
class CancelledDialogs : public LayerDialogs {
public:
    // False means cancelled, and the reference arguments stay as the caller set them, so a command
    // must not take them for the user's answer.
    bool newLayer(LayerDesc &) override { return false; }
    bool layerOffset(Size, Point &) override { return false; }
    bool layerScale(Size, std::int32_t, Size &) override { return false; }
    bool layerRotation(std::int32_t &) override { return false; }
    bool selectionToOpacity(std::int32_t &) override { return false; }
};

class CancelledSelectionDialogs : public SelectionDialogs {
public:
    bool growAmount(bool, std::int32_t &) override { return false; }
    bool selectionIO(bool, std::int32_t &, std::int32_t &, std::int32_t &) override {
        return false;
    }
};

class CancelledFilterDialogs : public FilterDialogs {
public:
    bool colour(FilterMemory &, std::optional<Box> &) override { return false; }
    bool contrast(FilterMemory &, std::optional<Box> &) override { return false; }
    bool gamma(FilterMemory &, bool, std::optional<Box> &) override { return false; }
    bool levels(FilterMemory &, bool, std::optional<Box> &) override { return false; }
    bool single(Single, std::int32_t, std::int32_t &, bool &, std::optional<Box> &) override {
        return false;
    }
};

class CancelledPaperDialogs : public PaperDialogs {
public:
    bool paperSize(Size, Size &, std::int32_t &) override { return false; }
    bool margin(Size, std::int32_t &, std::int32_t &, std::int32_t &, std::int32_t &) override {
        return false;
    }
    bool resolution(Size, std::int32_t, Size &) override { return false; }
    bool dpi(std::int32_t &) override { return false; }
};

CancelledPaperDialogs cancelledPaperDialogs;
// The pointer is never null: it starts at the cancelling default and setPaperDialogs puts that
// default back for null. The forwarders rely on this and call through it without a test. It does
// not own its target, so whoever installs dialogs must keep them alive until others, or null, are
// installed. The other installed pointers follow the same rule.
PaperDialogs *installedPaperDialogs = &cancelledPaperDialogs;
// Without a tone list there is no paper tone to set or to register into.
class NoPaperTones : public PaperToneSet {
public:
    // Null here and -1 from the index methods mean that there is no such tone, so a caller has to
    // test for both before it uses a result.
    const PatternParams *currentItem() override { return nullptr; }
    bool shown() override { return false; }
    std::int32_t findItem(const PatternParams &) override { return -1; }
    std::int32_t appendCopy(const PatternParams &) override { return -1; }
    std::int32_t currentIndex() override { return -1; }
    void selectNewItem(std::int32_t) override {}
    void selectItem(std::int32_t) override {}
};

NoPaperTones noPaperTones;
PaperToneSet *installedTones = &noPaperTones;
CancelledDialogs cancelledDialogs;
CancelledFilterDialogs cancelledFilterDialogs;
FilterDialogs *installedFilterDialogs = &cancelledFilterDialogs;
CancelledSelectionDialogs cancelledSelectionDialogs;
SelectionDialogs *installedSelectionDialogs = &cancelledSelectionDialogs;
LayerDialogs *installedDialogs = &cancelledDialogs;

// The commands ask whichever dialogs are installed when they open one.
class InstalledDialogs : public LayerDialogs {
public:
    // Reads installedDialogs at the moment of the call. Keeping a copy of the pointer here would
    // leave a document with the old dialogs after the next setLayerDialogs.
    bool newLayer(LayerDesc &desc) override { return installedDialogs->newLayer(desc); }
    bool layerOffset(Size paper, Point &offset) override {
        return installedDialogs->layerOffset(paper, offset);
    }
    bool layerScale(Size paper, std::int32_t dpi, Size &size) override {
        return installedDialogs->layerScale(paper, dpi, size);
    }
    bool layerRotation(std::int32_t &tenths) override {
        return installedDialogs->layerRotation(tenths);
    }
    bool selectionToOpacity(std::int32_t &method) override {
        return installedDialogs->selectionToOpacity(method);
    }
};

class InstalledSelectionDialogs : public SelectionDialogs {
public:
    bool growAmount(bool grow, std::int32_t &amount) override {
        return installedSelectionDialogs->growAmount(grow, amount);
    }
    bool selectionIO(bool save, std::int32_t &source, std::int32_t &target,
                     std::int32_t &method) override {
        return installedSelectionDialogs->selectionIO(save, source, target, method);
    }
};

class InstalledFilterDialogs : public FilterDialogs {
public:
    // Memory and target go through by reference, so whatever the installed dialog writes reaches
    // the command directly. Nothing is restored here when the dialog returns false.
    bool colour(FilterMemory &memory, std::optional<Box> &target) override {
        return installedFilterDialogs->colour(memory, target);
    }
    bool contrast(FilterMemory &memory, std::optional<Box> &target) override {
        return installedFilterDialogs->contrast(memory, target);
    }
    bool gamma(FilterMemory &memory, bool single, std::optional<Box> &target) override {
        return installedFilterDialogs->gamma(memory, single, target);
    }
    bool levels(FilterMemory &memory, bool single, std::optional<Box> &target) override {
        return installedFilterDialogs->levels(memory, single, target);
    }
    bool single(Single kind, std::int32_t margin, std::int32_t &value, bool &preview,
                std::optional<Box> &target) override {
        return installedFilterDialogs->single(kind, margin, value, preview, target);
    }
};

class InstalledPaperDialogs : public PaperDialogs {
public:
    bool paperSize(Size current, Size &size, std::int32_t &anchor) override {
        return installedPaperDialogs->paperSize(current, size, anchor);
    }
    bool margin(Size current, std::int32_t &left, std::int32_t &top, std::int32_t &right,
                std::int32_t &bottom) override {
        return installedPaperDialogs->margin(current, left, top, right, bottom);
    }
    bool resolution(Size current, std::int32_t dpi, Size &size) override {
        return installedPaperDialogs->resolution(current, dpi, size);
    }
    bool dpi(std::int32_t &value) override { return installedPaperDialogs->dpi(value); }
};

// Each method looks up the installed set separately. An index from findItem or appendCopy
// therefore belongs to the set installed at that time, and must not be handed to selectItem or
// selectNewItem after setPaperToneSet has changed the set.
class InstalledTones : public PaperToneSet {
public:
    const PatternParams *currentItem() override { return installedTones->currentItem(); }
    bool shown() override { return installedTones->shown(); }
    std::int32_t findItem(const PatternParams &item) override {
        return installedTones->findItem(item);
    }
    std::int32_t appendCopy(const PatternParams &item) override {
        return installedTones->appendCopy(item);
    }
    std::int32_t currentIndex() override { return installedTones->currentIndex(); }
    void selectNewItem(std::int32_t at) override { installedTones->selectNewItem(at); }
    void selectItem(std::int32_t at) override { installedTones->selectItem(at); }
};

// Without a desktop the layer file dialogs are cancelled.
class CancelledLayerFileDialogs : public LayerFileDialogs {
public:
    bool saveFile(std::string &, const std::string &, std::int32_t &,
                  const std::string &) override {
        return false;
    }
    bool openFile(std::string &, const std::string &, const std::string &, std::string &,
                  std::int32_t &) override {
        return false;
    }
    bool askGreyLayerKind(bool &) override { return false; }
};

CancelledLayerFileDialogs cancelledLayerFileDialogs;
LayerFileDialogs *installedLayerFileDialogs = &cancelledLayerFileDialogs;

class InstalledLayerFileDialogs : public LayerFileDialogs {
public:
    bool saveFile(std::string &path, const std::string &filter, std::int32_t &index,
                  const std::string &caption) override {
        return installedLayerFileDialogs->saveFile(path, filter, index, caption);
    }
    bool openFile(std::string &path, const std::string &caption, const std::string &filter,
                  std::string &folder, std::int32_t &index) override {
        return installedLayerFileDialogs->openFile(path, caption, filter, folder, index);
    }
    bool askGreyLayerKind(bool &singleColor) override {
        return installedLayerFileDialogs->askGreyLayerKind(singleColor);
    }
};

// The document's file and title as the layer save proposes a name from them.
class DocumentNames : public LayerFileDocument {
public:
    // Keeps a reference and asks the document on each call, so a path or title changed by a save
    // is seen the next time. The title is converted from the QString to UTF-8.
    explicit DocumentNames(CZarelDoc &doc) : doc_(doc) {}
    std::string filePath() override { return doc_.filePath(); }
    std::string title() override { return doc_.title().toStdString(); }

private:
    CZarelDoc &doc_;
};

// The program's clipboard formats, registered once.
const ClipFormats &clipFormats() {
    // The lambda fills a local object so that the shared one can be const. It runs at the first
    // call, when the first document's Groups is built, and later documents get the same registered
    // formats.
    static const ClipFormats formats = [] {
        ClipFormats f;
        f.registerAll();
        return f;
    }();
    return formats;
}

} // namespace

// One document's command groups, in the order they are asked.
struct DocumentMenuCommands::Groups {
    // Members are built in the order of their declaration, not of this list. The sender, the
    // forwarders and the names are declared ahead of the command groups that receive them, and
    // content ahead of selection, which takes it as an argument. Keep that order when adding a
    // group: it also makes the groups go first on destruction, while what they refer to still
    // exists.
    explicit Groups(CZarelDoc &doc)
        : own(doc), sender(doc), names(doc), structure(sender, dialogs), content(sender, dialogs),
          selection(sender, selectionDialogs, content), filters(sender, filterDialogs),
          edit(sender, paperDialogs, clipFormats()), tone(sender, tones),
          files(sender, fileDialogs, names), web(doc) {}

    DocumentCommands own;
    DocumentSender sender;
    InstalledDialogs dialogs;
    InstalledSelectionDialogs selectionDialogs;
    InstalledFilterDialogs filterDialogs;
    InstalledPaperDialogs paperDialogs;
    InstalledTones tones;
    InstalledLayerFileDialogs fileDialogs;
    DocumentNames names;
    LayerMenuCommands structure;
    LayerContentCommands content;
    SelectionMenuCommands selection;
    FilterMenuCommands filters;
    EditMenuCommands edit;
    LayerToneCommands tone;
    LayerFileCommands files;
    SaveForWeb web;

    // These pointers lead into this same object, so a copied or moved Groups would still point at
    // the old one; it stays in place behind the unique_ptr. The size must match the entries,
    // because a larger number would fill the rest with null pointers that the loops below
    // dereference. An id that two groups answer goes to the earlier one.
    CommandTarget *targets[9] = {&own,  &structure, &content, &selection, &filters,
                                 &edit, &tone,      &files,   &web};
};

DocumentMenuCommands::DocumentMenuCommands(CZarelDoc &doc)
    : groups_(std::make_unique<Groups>(doc)) {}

// Defined here because the unique_ptr needs the complete Groups type to delete it, and the header
// only declares it.
DocumentMenuCommands::~DocumentMenuCommands() = default;

// A group's false passes the id on, and the first true ends the search. An id that only filters
// accepts is refused by own, structure, content and selection, then taken by the fifth group;
// edit, tone, files and web are not asked.
bool DocumentMenuCommands::runCommand(int id) {
    for (CommandTarget *target : groups_->targets)
        if (target->runCommand(id))
            return true;
    return false;
}

// Asks in the same order as runCommand, so that for an id known to two groups the state comes from
// the group that would also run it. The caller's state object is handed to each group in turn, and
// it is not reset between them.
bool DocumentMenuCommands::commandState(int id, CommandState &state) {
    for (CommandTarget *target : groups_->targets)
        if (target->commandState(id, state))
            return true;
    return false;
}

// Replaces the dialogs for all documents at once, from the next dialog a command opens. The
// previous object is only let go, not deleted.
void setLayerDialogs(LayerDialogs *dialogs) {
    installedDialogs = dialogs ? dialogs : &cancelledDialogs;
}

void setPaperToneSet(PaperToneSet *tones) {
    installedTones = tones ? tones : &noPaperTones;
}

void setPaperDialogs(PaperDialogs *dialogs) {
    installedPaperDialogs = dialogs ? dialogs : &cancelledPaperDialogs;
}

void setFilterDialogs(FilterDialogs *dialogs) {
    installedFilterDialogs = dialogs ? dialogs : &cancelledFilterDialogs;
}

void setLayerFileDialogs(LayerFileDialogs *dialogs) {
    installedLayerFileDialogs = dialogs ? dialogs : &cancelledLayerFileDialogs;
}

void setSelectionDialogs(SelectionDialogs *dialogs) {
    installedSelectionDialogs = dialogs ? dialogs : &cancelledSelectionDialogs;
}

} // namespace morvane
