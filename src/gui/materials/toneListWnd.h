#pragma once

#include "gui/materials/patObjListWnd.h"

namespace morvane {

class MatiereTone;

// The paper-tone list window (window 13, "用紙トーン集") and, with brushTone, the brush-tone
// list window (window 18, "マチエールトーン集"): screen tones made in the tone editor and 8-bit
// textures from images, kept in tone sets (".tns"). The brush-tone window shows the brush-tone
// selector: the library's tones, then the extended tones the brushes carry (framed in blue,
// taken into the library when picked). By default the library is the paper tones'; with
// eachToneFile the brush tones have their own library, set files and recent list.
class ToneListWnd : public PatObjListWnd {
    Q_OBJECT
public:
    static constexpr std::int32_t kPaperIndex = 13;
    static constexpr std::int32_t kBrushIndex = 18;

    // eachToneFile: the brush tones keep a library of their own (kind words differ).
    ToneListWnd(AppProfile &profile, bool eachToneFile, MaterialObject *holder, bool brushTone);
    ~ToneListWnd() override;

    // What the brush-tone window asks of the rest of the program; each may be unset.
    struct ToneLinks {
        // The current brush carries a tone of its own.
        std::function<bool()> brushOwnsTone;
        // The selected brush tone changed: the pen windows and the tool box follow.
        std::function<void()> brushToneChanged;
        // The other tone window's set file and kind word (a library of its own each).
        std::function<std::string()> otherSetPath;
        std::function<std::string()> otherKindWord;
        // The brush-tone selector's current index, and restoring a kept one (ignored when it
        // names no item; the pen windows and the brush-tone window follow).
        std::function<std::int32_t()> brushToneIndex;
        std::function<void(std::int32_t)> restoreBrushTone;
        // The paper-tone window: it makes a shared library the start-up set.
        std::function<ToneListWnd *()> paperWindow;
    };

    bool isBrushTone() const { return brushTone_; }
    // The brush-tone selector when this window shows it; null else.
    MatiereTone *brushTones() const;
    // The library's own items (the extended tones follow them).
    std::int32_t libraryCount() const;
    bool isExtendedTone(std::int32_t index) const;
    bool setMaterial(MaterialObject *holder) override;
    // The paper-tone window keeps the brush tone's index too while the library is shared.
    bool restorePlacement() override;
    int savePlacement() override;
    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;
    bool selectItem(std::int32_t index) override;
    void selectAndApply(std::int32_t index) override;
    void applyCurrent(bool waitCursor) override;
    bool deleteItem(std::int32_t index) override;
    void drawItemCell(std::int32_t index, DibDC32 &target, const Box &cell) override;
    // The brush-tone window shares the paper tones' library unless each has its own: then
    // only the paper-tone window asks to save it.
    bool queryClose() override { return (brushTone_ && !eachToneFile_) || offerSave(); }
    void contextMenu(std::int32_t index, QPoint at) override;
    QString listHint(std::int32_t index) const override;
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;
    bool editOrRename(std::int32_t index) override;
    bool importImageFile(const std::string &path) override;
    bool importSelection(bool activeLayer) override;
    const char *importTitle() const override { return "トーン画像の取り込み"; }
    void resetToStartup() override;

    // Runs the tone editor on a clamped copy of params; on OK params take the result.
    bool runToneEditor(ToneParams &params);
    // A new tone from the template item's parameters (the new-tone defaults for other items)
    // through the editor, inserted at insertIndex.
    bool createTone(std::int32_t templateIndex, std::int32_t insertIndex);
    bool editToneItem(std::int32_t index);
    // The parameters a new tone starts from when the template is no tone.
    static ToneParams newToneParams();
    // Runs the editor dialog; tests replace it.
    std::function<bool(ToneParams &)> editor;
    ToneLinks toneLinks;
    // The paper-tone holder, which the brush-tone window refuses to show.
    MaterialObject *paperHolder = nullptr;

protected:
    std::span<const MenuTable *const> menuBarTables() const override;
    const MenuTable &tabMenuTable() const override;
    std::vector<UIPartDesc> partTable() override;
    bool extraCommand(int id) override;
    bool extraState(int id, CommandState &state) override;
    // With a library each, neither window takes the set file the other uses.
    bool checkSetFile(const std::string &path, bool saving) override;

private:
    // The extended-tone rule: the library index to select instead of extended tone index
    // (the index itself while the brush carries its own tone), -1 to select nothing.
    std::int32_t extendedToneTarget(std::int32_t index);
    void afterBrushToneChange();
    // The window whose set "Set as start-up" takes: the paper-tone window for a shared library
    // (null when it does not exist), else this one.
    ToneListWnd *startupOwner();

    bool brushTone_;
    bool eachToneFile_;
    int create_, createAtEnd_, addCurrent_;
};

} // namespace morvane
