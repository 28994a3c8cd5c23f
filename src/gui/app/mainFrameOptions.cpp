// The frame's options, shortcut, grid defaults, tablet, help and About commands.
#include "core/base/appServices.h"
#include "gui/app/frameMaterialWindows.h"
#include "gui/app/frameObjects.h"
#include "gui/app/mainFrame.h"
#include "gui/app/optionEffects.h"
#include "gui/app/zarelApp.h"
#include "gui/base/appCursors.h"
#include "gui/dialogs/aboutDlg.h"
#include "gui/dialogs/gridDlg.h"
#include "gui/dialogs/options/optionPage.h"
#include "gui/dialogs/options/optionSheet.h"
#include "gui/dialogs/options/shortcutDlg.h"
#include "gui/doc/zarelDoc.h"
#include "platform/qt/wintabTablet.h"
#include "gui/modes/toolModeTable.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/view/viewGridGuides.h"
#include "gui/view/zarelView.h"
#include "platform/keyboardLayout.h"
#include "platform/qt/desktopOpen.h"
#include "platform/qt/shellFileTypes.h"

#include <QInputDevice>

#include <set>

namespace morvane {

const WintabTablet *CMainFrame::wintabTablet() const {
    return tablet_ ? &tablet_->tablet() : nullptr;
}

void CMainFrame::onOptions(int) {
    const OptionSnapshot before = OptionSnapshot::of(profile_, ext_);
    std::array<bool, OptionSheet::kPageCount> applied{};
    {
        OptionSheet sheet(profile_, ext_, wintabTablet(), this);
        // Whatever Apply stored counts also when the sheet is then cancelled.
        sheet.exec();
        for (int i = 0; i < OptionSheet::kPageCount; ++i)
            applied[static_cast<std::size_t>(i)] = sheet.page(i).applied();
    }
    // The hint line is drawn again at the next hint.
    hintTextId_ = -1;
    applyOptionChanges(before, applied);
}

void CMainFrame::applyOptionChanges(const OptionSnapshot &before,
                                    const std::array<bool, 6> &applied) {
    const auto was = [&](int page) { return applied[static_cast<std::size_t>(page)]; };
    // The views, documents and brush input read their copies of the settings.
    publishViewSettings(profile_, ext_);
    publishDocSettings(profile_);
    applyBrushInputSettings();
    if (was(OptionSheet::kStd)) {
        std::set<CZarelDoc *> docs;
        for (CZarelView *view : canvasViews())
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
    if (was(OptionSheet::kPen)) {
        if (CZarelApp *app = CZarelApp::instance()) {
            app->cursors.load(profile_.cursorFile);
            modeMngr_.setToolCursor({Mode::kBrush, 0}, app->cursors.at(2));
        }
        if (profile_.brushGhostType != before.brushGhostType ||
            profile_.brushGhostCrossMax != before.brushGhostCrossMax ||
            profile_.brushGhostCenter != before.brushGhostCenter)
            applyGhostType();
        if (profile_.penImgPrevClip != before.penImgPrevClip)
            materialWindows_->dropImageIcons();
    }
    if (was(OptionSheet::kFile)) {
        if (!samePathText(profile_.prfPath, before.prfPath))
            ext_.locateFile();
        if (ext_.regShellFileType != before.regShellFileType && ext_.regShellFileType == 1 &&
            !registerShellFileTypes(ShellRegistry::forCurrentUser()))
            writeLog(" failed to register shell file type...(1)\n");
    }
}

bool CMainFrame::takeShortcuts(std::vector<ShortcutEntry> entries) {
    return objects_->shortcuts().replaceEntries(std::move(entries), activeKeyboardLayout());
}

void CMainFrame::onShortcutEditor(int) {
    ShortcutDlg dialog(this, objects_->shortcuts().entries(), activeKeyboardLayout(),
                       &profile_.userPath);
    if (dialog.exec() == QDialog::Accepted)
        takeShortcuts(dialog.collect());
}

void CMainFrame::onHelp(int) {
    openHelpFile(this, profile_.programFolder);
}

void CMainFrame::onSupportPage(int) {
    openSupportPage();
}

void CMainFrame::onGridDefaults(int) {
    CZarelView *view = activeView();
    GridOptDlg dialog(this, profile_.grid, profile_.guidelineOpaque, profile_.guidelineColor,
                      &profile_.customColors);
    dialog.setShowApply(view != nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    profile_.grid = dialog.gridSettings;
    profile_.guidelineOpaque = dialog.guideDensity;
    profile_.guidelineColor = dialog.guideColor;
    // Views made from now on start from the new defaults.
    publishViewSettings(profile_, ext_);
    if (view == nullptr || !dialog.applyToPaper)
        return;
    ViewGridGuides &grid = view->gridGuides();
    grid.applyGridSettings(dialog.gridSettings);
    grid.setGuideStyle(dialog.guideDensity, dialog.guideColor);
    view->invalidateView();
}

namespace {

// Whether the desktop knows a pen: a stylus, an airbrush or a puck among the input devices.
bool tabletDeviceKnown() {
    const QList<const QInputDevice *> devices = QInputDevice::devices();
    return std::any_of(devices.begin(), devices.end(), [](const QInputDevice *device) {
        const QInputDevice::DeviceType type = device->type();
        return type == QInputDevice::DeviceType::Stylus ||
               type == QInputDevice::DeviceType::Airbrush || type == QInputDevice::DeviceType::Puck;
    });
}

} // namespace

void CMainFrame::onTabletReinit(int) {
    // The pen's state starts afresh: no packet, out of proximity until the pen comes again.
    if (tablet_) {
        WintabTablet &tablet = tablet_->tablet();
        tablet.close();
        tablet_->install();
        tablet.open();
    }
    if (!tablet_ || !tablet_->tablet().contextOpen || !tabletDeviceKnown())
        messageBox(
            "タブレットが見つかりません。\nタブレットを接続してから再初期化してください。\n");
}

void CMainFrame::tabletReinitRule(int, CommandState &state) {
    state.enabled = tablet_ && tablet_->tablet().loaded;
    state.checked = state.enabled && tablet_->tablet().contextOpen;
}

void CMainFrame::onAppAbout(int) {
    const WintabTablet *tablet = wintabTablet();
    const AboutTabletInfo info = {
        tablet != nullptr && tablet->loaded, tablet != nullptr && tablet->contextOpen,
        tablet != nullptr ? tablet->pressureMax() : 0, profile_.tabletType, profile_.tabletFactor};
    AboutDlg dialog(this, QString::fromStdString(versionedTitle()), info);
    dialog.exec();
}

} // namespace morvane
