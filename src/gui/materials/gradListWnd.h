#pragma once

#include "core/app/commandIds.h"
#include "core/materials/gradList.h"
#include "gui/base/recentFileList.h"
#include "gui/materials/materialListWnd.h"
#include "gui/uiframe/uiCanvasPart.h"
#include "gui/uiframe/uiCheckPart.h"
#include "gui/uiframe/uiChoicePart.h"
#include "gui/uiframe/uiListPart.h"
#include "gui/uiframe/uiNumEditPart.h"

#include <memory>
#include <string>
#include <vector>

namespace morvane {

class AppProfile;
class Dib32;

// What the gradient window needs of the frame: the gradient set, the settings, the drawing
// colours, the status bar, the file dialogs and the gradient editor.
class GradListHost {
public:
    virtual ~GradListHost() = default;
    virtual GradList &gradients() = 0;
    virtual AppProfile &profile() = 0;
    // The drawing colours, 0x00RRGGBB.
    virtual std::uint32_t foreground() = 0;
    virtual std::uint32_t background() = 0;
    virtual void showStatus(const std::string &text) = 0;
    // The current gradient or its settings changed (the tool box's gradient button).
    virtual void gradientChanged() {}
    // The file dialogs, starting in folder and storing the chosen folder back; empty when
    // cancelled.
    virtual std::string chooseFile(QWidget *owner, bool open, const char *title,
                                   std::string &folder, const std::string &initialName);
    // Edits entry in the gradient editor; true when the user confirmed.
    virtual bool editGradient(QWidget *owner, GradEntry &entry);
};

// Draws a gradient into rect of image with settings (the shared ones when null): the
// repetitions a small picture can show, over a checkerboard when a stop is translucent.
bool drawGradient(Dib32 &image, const Box &rect, const GradEntry &entry,
                  const GradSettings &settings);

// The gradient window "グラデーション": the frame's gradient set as icons, the fixed
// two-colour gradient first. A click chooses the gradient the gradient tool draws with; the
// keys with it set own settings, insert, duplicate and delete; a drag reorders; the choices
// below set the type, mapping and repetition; sets are read from and written to ".gds" files.
class GradListWnd : public MaterialListWnd {
public:
    static constexpr std::int32_t kWindowIndex = 20;
    enum Command : int {
        kPopup = cmd::kGradientPopup,
        kIconSmall = cmd::kGradientIconsSmall,
        kIconStandard = cmd::kGradientIconsStandard,
        kIconLarge = cmd::kGradientIconsLarge,
        kNew = cmd::kNewGradient,
        kChange = cmd::kGradientSettings,
        kDuplicate = cmd::kDuplicateGradient,
        kDelete = cmd::kDeleteGradient,
        kNewAtEnd = cmd::kNewGradientAtEnd,
        kOpen = cmd::kOpenGradientSet,
        kAdd = cmd::kAddGradientSet,
        kSaveAs = cmd::kSaveGradientSet,
        kOverwrite = cmd::kOverwriteGradientSet,
        kStartupSet = cmd::kStartupGradientSet,
        kRecentFirst = cmd::kRecentGradientSet,
        kChooserFirst = 1500,
        kTypeFirst = cmd::kGradientType,
        kMapFirst = cmd::kGradientMap,
        kRepFirst = cmd::kGradientRepeat,
    };
    explicit GradListWnd(GradListHost &host);
    ~GradListWnd() override;

    bool createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &record);
    std::int32_t windowIndex() const override { return kWindowIndex; }
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;
    bool restorePlacement() override;
    int savePlacement() override;
    std::int32_t iconKind() const override { return partIconKind(listPart()); }
    void setIconKind(std::int32_t kind) override { setPartIconKind(listPart(), kind); }
    // Whether a plain click on the empty cell adds a gradient.
    void setAutoAppend(bool on) { listParams_.shiftBeyondItems = on; }

    GradList &set() { return host_.gradients(); }
    // The colours changed: the list shows its entries anew, the preview too when the current
    // gradient follows the colours.
    void refreshColorLinked();
    UIListPart *listPart() const;
    // The icon of item (0 the fixed gradient) into rect of image, framed as the list shows it.
    bool drawItem(std::int32_t item, DibDC32 &image, const Box &rect);
    // Item 0 is the fixed gradient, item n entry n - 1.
    std::int32_t currentItem() const;
    std::int32_t itemCount() const { return host_.gradients().count() + 1; }
    const GradEntry *entryOfItem(std::int32_t item) const;
    bool modified() const { return modified_; }
    const std::string &setPath() const { return setPath_; }

    // --- the list commands (modes of the list's clicks) --------------------------------------
    bool selectItem(std::int32_t item, bool force);
    void selectChanged(std::int32_t item);
    bool ownSettingsOn(std::int32_t item);
    bool insertCopy(std::int32_t item);
    bool duplicateItem(std::int32_t item);
    bool deleteItem(std::int32_t item);
    bool moveItem(std::int32_t from, std::int32_t to);
    // New (change false) or change an entry in the editor; the item made or changed, -1.
    std::int32_t editItem(std::int32_t item, bool change, std::int32_t insertAt);
    // The effective settings of the current item and their change by one value.
    GradSettings effectiveSettings() const;
    bool applySettings(const GradSettings &settings);
    bool setOwnSettings(bool on);

    // --- files --------------------------------------------------------------------------------
    std::int32_t loadStartupSet();
    bool loadSet(const std::string &path, bool add) override;
    bool saveSetAs();
    bool writeSet(const std::string &path);
    void overwriteSet();
    void setStartupSet();
    // The save question: false when the user cancels (or a chosen save did not happen).
    bool offerSave() override;

protected:
    std::span<const MenuTable *const> menuBarTables() const override;
    const MenuTable &tabMenuTable() const override;
    bool ownCommand(int id) override;
    bool ownState(int id, CommandState &state) override;
    std::vector<QString> recentTexts() const override;

private:
    class ListHandler;
    class ChooserHandler;
    class SettingChoice;
    class RepeatCount;
    class OwnCheck;
    class Preview;

    // Which item the list frames in red after the own-settings command and a restore.
    void matchCurrent();

    void buildParts();
    void redrawAll();
    void showItemMenu(std::int32_t item);

    GradListHost &host_;
    std::unique_ptr<ListHandler> list_;
    std::unique_ptr<ChooserHandler> chooser_;
    std::unique_ptr<SettingChoice> typeChoice_, mapChoice_, repChoice_;
    std::unique_ptr<RepeatCount> repeat_;
    std::unique_ptr<OwnCheck> own_;
    std::unique_ptr<Preview> preview_;
    UIListParams listParams_;
    UIChoiceParams chooserParams_, typeParams_, mapParams_, repParams_;
    UINumEditParams repeatParams_;
    UICheckParams ownParams_;
    UICanvasParams previewParams_;
    std::vector<UIPartDesc> descs_;
    bool modified_ = false;
    std::string setPath_;
    RecentFileList recent_{"gradFileMRU", "gradFile%d", kRecentCount, 30};
    std::int32_t matchedItem_ = -1;
    std::int32_t nameCounter_ = 0;
    std::int32_t iconSide_ = 32;
};

} // namespace morvane
