// The frame's dialogs: the options sheet and what its pages change, the shortcut editor, the
// grid defaults, help, the support page and About.
#include "gui/app/frameDialogCommands_p.h"

#include "core/app/shortcutActionNames.h"
#include "core/base/appServices.h"
#include "gui/app/frameBrushGhost_p.h"
#include "gui/app/frameBrushWindows_p.h"
#include "gui/app/frameMaterialWindows_p.h"
#include "gui/app/frameObjects_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/optionEffects_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/appCursors.h"
#include "gui/dialogs/aboutDlg.h"
#include "gui/dialogs/gridDlg.h"
#include "gui/dialogs/options/optionPage.h"
#include "gui/dialogs/options/optionSheet.h"
#include "gui/dialogs/options/shortcutDlg.h"
#include "gui/doc/zarelDoc.h"
#include "gui/modes/toolModeTable.h"
#include "gui/platform/desktopOpen.h"
#include "gui/platform/shellFileTypes.h"
#include "gui/platform/wintabTablet.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/view/viewGridGuides.h"
#include "gui/view/zarelView.h"
#include "platform/keyboardLayout.h"

#include <set>

namespace morvane {

namespace {

// The tool box's rows as the shortcut editor names their keys: by the tool each row holds now.
class ToolBoxRowNames : public ToolRowNames {
public:
    // Keeps references only, so the tool groups and the mode manager must outlive this object.
    ToolBoxRowNames(const ToolGroupList &rows, const ModeMngr &modes)
        : rows_(rows), modes_(modes) {}
    std::int32_t rowCount() const override { return ToolGroupList::kGroupCount; }
    std::string rowToolName(std::int32_t row) const override {
        // The name is looked up at each call, so a row's name follows the tool it currently holds.
        // A row with no current tool is given a fixed fallback name.
        const ToolEntry *tool = rows_.currentTool(modes_, row);
        return tool ? tool->toolName : "unknown";
    }

private:
    const ToolGroupList &rows_;
    const ModeMngr &modes_;
};

} // namespace

FrameDialogCommands::FrameDialogCommands(CMainFrame &frame, AppProfile &profile, ExtProfile &ext)
    : frame_(frame), profile_(profile), ext_(ext) {}

const CommandTable<FrameDialogCommands> &FrameDialogCommands::commandTable() {
    // The table is built once, on the first call, and shared by all instances. runCommand and
    // commandState both look ids up in it, so a new command needs its row here to be both run and
    // reported.
    static const CommandTable<FrameDialogCommands> table = {
        {CMainFrame::kOptions, CMainFrame::kOptions, &FrameDialogCommands::onOptions},
        {CMainFrame::kShortcutEditor, CMainFrame::kShortcutEditor,
         &FrameDialogCommands::onShortcutEditor},
        {CMainFrame::kHelp, CMainFrame::kHelp, &FrameDialogCommands::onHelp},
        {CMainFrame::kSupportPage, CMainFrame::kSupportPage, &FrameDialogCommands::onSupportPage},
        {CMainFrame::kAppAbout, CMainFrame::kAppAbout, &FrameDialogCommands::onAppAbout},
        {CMainFrame::kGridDefaults, CMainFrame::kGridDefaults,
         &FrameDialogCommands::onGridDefaults},
    };
    return table;
}

bool FrameDialogCommands::runCommand(int id) {
    return commandTable().run(*this, id);
}

bool FrameDialogCommands::commandState(int id, CommandState &state) {
    return commandTable().state(*this, id, state);
}

void FrameDialogCommands::onOptions(int) {
    // The snapshot has to be taken before the sheet runs, because the sheet stores into the same
    // profile objects, and the old values would then be gone.
    const OptionSnapshot before = OptionSnapshot::of(profile_, ext_);
    std::array<bool, OptionSheet::kPageCount> applied{};
    {
        OptionSheet sheet(profile_, ext_, frame_.wintabTablet(), &frame_);
        // Whatever Apply stored counts also when the sheet is then cancelled.
        sheet.exec();
        // The applied flags live in the sheet's pages, so they are copied out before the inner
        // block ends and destroys the sheet. The changes then take effect with the dialog already
        // gone.
        for (int i = 0; i < OptionSheet::kPageCount; ++i)
            applied[static_cast<std::size_t>(i)] = sheet.page(i).applied();
    }
    // The hint line is drawn again at the next hint.
    frame_.hintTextId_ = -1;
    applyOptionChanges(before, applied);
}

// Publishing the settings happens each time, whatever was applied. The costlier effects run only
// for pages that were applied, and mostly only when the value differs from the snapshot: an undo
// count that went from 20 to 20 touches no document, one from 20 to 30 reaches each open document.
void FrameDialogCommands::applyOptionChanges(const OptionSnapshot &before,
                                             const std::array<bool, 6> &applied) {
    const auto was = [&](int page) { return applied[static_cast<std::size_t>(page)]; };
    // The views, documents and brush input read their copies of the settings.
    publishViewSettings(profile_, ext_);
    publishDocSettings(profile_);
    frame_.applyBrushInputSettings();
    if (was(OptionSheet::kStd)) {
        // Several views can show the same document, so the set gathers each document once. Two
        // views of one document and one view of another give two entries, and no document has its
        // settings applied twice.
        std::set<CZarelDoc *> docs;
        for (CZarelView *view : frame_.canvasViews())
            if (view->document() != nullptr)
                docs.insert(view->document());
        for (CZarelDoc *doc : docs) {
            if (profile_.undoCount != before.undoCount)
                doc->applySetting(0, profile_.undoCount);
            if (profile_.docBgCol != before.docBgCol)
                doc->applySetting(1, 0x10400);
            if (profile_.antSpeed != before.antSpeed)
                doc->applySetting(2, 0);
        }
    }
    if (was(OptionSheet::kTool) && profile_.toolListAutoAppend != before.toolListAutoAppend)
        frame_.materialWindows().setAutoAppend(profile_.toolListAutoAppend);
    if (was(OptionSheet::kPen)) {
        if (CZarelApp *app = CZarelApp::instance()) {
            // The cursors are loaded again whenever this page was applied, with no comparison of
            // the file name. The brush tool's cursor is set after the load, because it is fetched
            // from the newly loaded set.
            app->cursors.load(profile_.cursorFile);
            frame_.modeMngr().setToolCursor({Mode::kBrush, 0}, app->cursors.at(2));
        }
        if (profile_.brushGhostType != before.brushGhostType ||
            profile_.brushGhostCrossMax != before.brushGhostCrossMax ||
            profile_.brushGhostCenter != before.brushGhostCenter)
            frame_.brushGhost().applyType();
        if (profile_.penImgPrevClip != before.penImgPrevClip)
            frame_.materialWindows().dropImageIcons();
    }
    if (was(OptionSheet::kFile)) {
        // Paths are compared with samePathText instead of plain string equality, and the extended
        // profile looks for its file again only when they count as different.
        if (!samePathText(profile_.prfPath, before.prfPath))
            ext_.locateFile();
        // Registration is tried only on a change to 1: going from 0 to 1 registers, while 1 to 1
        // or 1 to 0 does not. The tests before it short-circuit, so their order matters. A failure
        // is written to the log and the setting keeps its value.
        if (ext_.regShellFileType != before.regShellFileType && ext_.regShellFileType == 1 &&
            !registerShellFileTypes(ShellRegistry::forCurrentUser()))
            writeLog(" failed to register shell file type...(1)\n");
    }
}

bool FrameDialogCommands::takeShortcuts(std::vector<ShortcutEntry> entries) {
    // The whole list is replaced, not merged, so entries must hold the complete set of shortcuts.
    // The current keyboard layout is passed because what a key yields depends on it.
    return frame_.objects().shortcuts().replaceEntries(std::move(entries), activeKeyboardLayout());
}

void FrameDialogCommands::onShortcutEditor(int) {
    // Without the tool box its keys keep the catalogue's names.
    const ToolBoxRowNames rows(frame_.toolGroups(), frame_.modeMngr());
    // rows is built in either case but passed only when the tool box exists. It is declared before
    // the dialog, so it outlives the dialog that holds its address.
    const bool haveToolBox = frame_.brushWindows().toolBox() != nullptr;
    ShortcutDlg dialog(&frame_, frame_.objects().shortcuts().entries(), activeKeyboardLayout(),
                       &profile_.userPath, haveToolBox ? &rows : nullptr);
    if (dialog.exec() == QDialog::Accepted)
        takeShortcuts(dialog.collect());
}

void FrameDialogCommands::onHelp(int) {
    openHelpFile(&frame_, profile_.programFolder);
}

void FrameDialogCommands::onSupportPage(int) {
    openSupportPage();
}

void FrameDialogCommands::onGridDefaults(int) {
    CZarelView *view = frame_.activeView();
    GridOptDlg dialog(&frame_, profile_.grid, profile_.guidelineOpaque, profile_.guidelineColor,
                      &profile_.customColors);
    // Applying to the open paper is offered only when there is a view to apply to.
    dialog.setShowApply(view != nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The three values become the defaults as soon as the dialog is accepted, whether or not the
    // open paper is to change as well.
    profile_.grid = dialog.gridSettings;
    profile_.guidelineOpaque = dialog.guideDensity;
    profile_.guidelineColor = dialog.guideColor;
    // Views made from now on start from the new defaults.
    publishViewSettings(profile_, ext_);
    if (view == nullptr || !dialog.applyToPaper)
        return;
    // An open view keeps its own grid and guide style and does not follow the defaults, so it is
    // given the dialog's values directly and then redrawn.
    ViewGridGuides &grid = view->gridGuides();
    grid.applyGridSettings(dialog.gridSettings);
    grid.setGuideStyle(dialog.guideDensity, dialog.guideColor);
    view->invalidateView();
}

void FrameDialogCommands::onAppAbout(int) {
    const WintabTablet *tablet = frame_.wintabTablet();
    // Without a tablet object the first two fields are false and the pressure maximum is 0. The
    // type and factor come from the profile and are filled in either way.
    const AboutTabletInfo info = {
        tablet != nullptr && tablet->loaded, tablet != nullptr && tablet->contextOpen,
        tablet != nullptr ? tablet->pressureMax() : 0, profile_.tabletType, profile_.tabletFactor};
    AboutDlg dialog(&frame_, QString::fromStdString(versionedTitle()), info);
    dialog.exec();
}

} // namespace morvane
