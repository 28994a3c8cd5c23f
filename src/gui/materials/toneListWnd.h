#pragma once

#include "gui/materials/patObjListWnd.h"

namespace morvane {

// The paper-tone list window (window 13, "用紙トーン集") and, with brushTone, the brush-tone
// list window (window 18, "マチエールトーン集"): screen tones made in the tone editor and 8-bit
// textures from images, kept in tone sets (".tns"). By default both show the paper-tone
// library.
class ToneListWnd : public PatObjListWnd {
    Q_OBJECT
public:
    static constexpr std::int32_t kPaperIndex = 13;
    static constexpr std::int32_t kBrushIndex = 18;

    // eachToneFile: the brush tones keep a library of their own (kind words differ).
    ToneListWnd(AppProfile &profile, bool eachToneFile, MaterialObject *holder, bool brushTone);
    ~ToneListWnd() override;

    bool isBrushTone() const { return brushTone_; }
    // The brush-tone window shares the paper tones' library unless each has its own: then
    // only the paper-tone window asks to save it.
    bool queryClose() override { return (brushTone_ && !eachToneFile_) || confirmDiscard(); }
    void contextMenu(std::int32_t index, QPoint at) override;
    QString listHint(std::int32_t index) const override;
    bool partHint(int partIndex, Point *point, std::uint32_t keys, QString *text,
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

protected:
    std::span<const MenuTable *const> menuBarTables() const override;
    const MenuTable &popupTable() const override;
    std::vector<UIPartDesc> partTable() override;
    bool ownCommand(int id) override;
    bool ownState(int id, CommandState &state) override;

private:
    bool brushTone_;
    bool eachToneFile_;
    int create_, createAtEnd_, addCurrent_;
};

} // namespace morvane
