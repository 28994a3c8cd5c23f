#include "gui/doc/docMenuCommands.h"

#include "core/cmd/cmdMngr.h"
#include "core/cmd/pastedLayerReader.h"
#include "core/fileio/blockPastedLayerReader.h"
#include "core/materials/materialItem.h"
#include "core/paper/layers/layerDesc.h"
#include "docTestSupport.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/editMenuCommands_p.h"
#include "gui/doc/layerContentCommands_p.h"
#include "gui/doc/layerDialogs.h"
#include "gui/doc/layerMenuCommands_p.h"
#include "gui/doc/layerSenders.h"
#include "gui/doc/layerToneCommands.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

class RotationDialog : public LayerDialogs {
public:
    bool newLayer(LayerDesc &) override { return false; }
    bool layerOffset(Size, Point &) override { return false; }
    bool layerScale(Size, std::int32_t, Size &) override { return false; }
    bool layerRotation(std::int32_t &tenths) override {
        tenths = 900;
        return true;
    }
    bool selectionToOpacity(std::int32_t &) override { return false; }
};

using DocMenuTest = DocFixture;

bool enabled(CZarelDoc &doc, int id) {
    CommandState state;
    EXPECT_TRUE(doc.commandState(id, state));
    return state.enabled;
}

// The menus reach the document through its own command routing: rules from its state, the
// commands recorded and undone like every other.
TEST_F(DocMenuTest, LayerMenuCommandsRunThroughTheDocument) {
    ASSERT_TRUE(doc->newPaper({32, 24}));
    CmdMngr &m = doc->cmdMngr();
    ASSERT_EQ(m.layerCount(), 1);
    EXPECT_FALSE(enabled(*doc, LayerMenuCommands::kDeleteLayer));
    EXPECT_TRUE(doc->runCommand(LayerMenuCommands::kDeleteLayer));
    EXPECT_EQ(m.layerCount(), 1) << "a disabled command does nothing";

    ASSERT_TRUE(doc->runCommand(LayerMenuCommands::kAddStandardLayer));
    EXPECT_EQ(m.layerCount(), 2);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(enabled(*doc, LayerMenuCommands::kDeleteLayer));
    ASSERT_TRUE(doc->doUndo(true));
    EXPECT_EQ(m.layerCount(), 1);

    frame.mode = 6;
    frame.subMode = 5;
    EXPECT_FALSE(enabled(*doc, LayerMenuCommands::kAddStandardLayer))
        << "the tool refuses commands";
    frame.mode = 0;

    RotationDialog dialogs;
    setLayerDialogs(&dialogs);
    ASSERT_TRUE(doc->runCommand(LayerContentCommands::kRotate));
    EXPECT_EQ(headerGroup(m.lastCommandHeader()), kGroupLayer);
    EXPECT_EQ(headerCode(m.lastCommandHeader()), 13);
    setLayerDialogs(nullptr);

    EXPECT_FALSE(doc->runCommand(1)) << "not a menu command";
}

// A layer copied to the clipboard comes back as a new layer above the active one; the cut
// needs a selection.
TEST_F(DocMenuTest, CopyAndPasteALayerThroughTheClipboard) {
    // The pasted blocks are read as the program reads them.
    setPastedLayerReader(&BlockPastedLayerReader::instance());
    ASSERT_TRUE(doc->newPaper({32, 24}));
    CmdMngr &m = doc->cmdMngr();
    ASSERT_TRUE(doc->runCommand(LayerMenuCommands::kAddStandardLayer));
    ASSERT_TRUE(m.paper().layers().at(1)->fillChannels({4, 4, 8, 8}, 0xFF2040A0, 15));
    EXPECT_FALSE(enabled(*doc, EditMenuCommands::kCut)) << "no selection";
    ASSERT_TRUE(doc->runCommand(EditMenuCommands::kCopyLayer));
    ASSERT_TRUE(enabled(*doc, EditMenuCommands::kPaste));
    ASSERT_TRUE(doc->runCommand(EditMenuCommands::kPaste));
    ASSERT_EQ(m.layerCount(), 3);
    std::uint32_t pixel = 0;
    ASSERT_TRUE(m.layerPixel(2, {6, 6}, pixel));
    EXPECT_EQ(pixel, 0xFF2040A0u);
    ASSERT_TRUE(doc->doUndo(true));
    EXPECT_EQ(m.layerCount(), 2);
    setPastedLayerReader(nullptr);
}

// A paper-tone window showing one screen tone, noting what is registered into it.
class OneToneSet : public PaperToneSet {
public:
    OneToneSet() {
        ToneParams p;
        p.shape = 1;
        p.dpi = 600;
        p.lines = 60;
        p.density = 10;
        p.angle = 45;
        EXPECT_TRUE(tone.setTone(p, nullptr, true));
    }
    const PatternParams *currentItem() override { return &tone; }
    bool shown() override { return true; }
    std::int32_t findItem(const PatternParams &) override { return -1; }
    std::int32_t appendCopy(const PatternParams &) override { return ++appended; }
    std::int32_t currentIndex() override { return 0; }
    void selectNewItem(std::int32_t at) override { selectedNew = at; }
    void selectItem(std::int32_t) override {}

    ToneItem tone;
    std::int32_t appended = 0;
    std::int32_t selectedNew = -1;
};

// Registering the layer's tone (33296) and clearing outside the paper on all layers (33297)
// lie among the single-colour layer commands' ids, and each reaches its own handler through
// the document: the tone goes into the paper-tone window and the layers are cut to the paper.
TEST_F(DocMenuTest, TheIdsAmongTheSingleColourCommandsReachTheirOwnHandlers) {
    ASSERT_TRUE(doc->newPaper({32, 24}));
    CmdMngr &m = doc->cmdMngr();
    OneToneSet tones;
    setPaperToneSet(&tones);
    ASSERT_TRUE(doc->runCommand(LayerMenuCommands::kAddStandardLayer));
    ASSERT_TRUE(doc->runCommand(LayerToneCommands::kSetTone));
    ASSERT_TRUE(enabled(*doc, LayerToneCommands::kRegisterTone));
    ASSERT_TRUE(doc->runCommand(LayerToneCommands::kRegisterTone));
    EXPECT_EQ(tones.appended, 1);
    EXPECT_EQ(tones.selectedNew, 1);
    setPaperToneSet(nullptr);

    ASSERT_TRUE(doc->runCommand(LayerMenuCommands::kAddStandardLayer));
    DocumentSender sender(*doc);
    for (std::int32_t layer = 1; layer <= 2; ++layer) {
        ASSERT_TRUE(m.paper().layers().at(layer)->fillChannels({0, 0, 8, 8}, 0xFF2040A0, 15));
        ASSERT_TRUE(LayerSenders(sender).cmdOffsetLayer(layer, {-4, 0}, 0));
    }
    ASSERT_EQ(m.layersOutsidePaper(), 2);
    ASSERT_TRUE(enabled(*doc, EditMenuCommands::kClearOutsidePaper));
    ASSERT_TRUE(doc->runCommand(EditMenuCommands::kClearOutsidePaper));
    EXPECT_EQ(m.layersOutsidePaper(), 0);
}

} // namespace
} // namespace morvane
