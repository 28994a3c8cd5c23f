#pragma once

#include "core/materials/materialList.h"
#include "core/materials/patternWork.h"
#include "core/materials/textureMaterial.h"
#include "core/materials/toneView.h"

#include <cstdint>
#include <functional>

namespace morvane {

class PenMethodObj;
class PenMethodSet;

// The materials the frame holds for the whole program: the pattern, the paper tone, the
// matiere library (the paper tones' own list unless the brush tones keep a library of their
// own), the pen tones the brushes of the current set carry, and the matiere selector that
// counts the library's tones first and the pen tones after them. The list windows, the brush
// and the pen windows change them; the holders keep their selections in step.
class FrameMaterialHolders {
public:
    // The windows that show the holders; each may be unset.
    struct Views {
        std::function<void()> patternButton; // the tool box's pattern button
        std::function<void()> toneButton;    // the tool box's paper-tone button
        std::function<void()> penPreview;    // the pen-tip window re-reads the pen tone
        std::function<void()> penToneWindow; // the pen-tone window refreshes
        // The brush-tone list window redraws its list when it shows (or docks).
        std::function<void()> matiereList;
        // The brush window's current brush with the pen-tip window's tip copied in.
        std::function<PenMethodObj *()> editedBrush;
        // The combine mode the pen-tone window shows, and setting it.
        std::function<std::int32_t()> combineMode;
        std::function<void(std::int32_t)> setCombineMode;
        // Whether the matiere tone is on.
        std::function<bool()> toneOn;
    };

    // eachToneFile: the brush tones keep a library and set files of their own.
    FrameMaterialHolders(ToneMaterial &paperTones, bool eachToneFile);

    PatternMaterial &patterns() { return patterns_; }
    ToneMaterial &paperTones() { return paperTones_; }
    ToneMaterial &matiere() { return matiere_; }
    ToneMaterial &penTones() { return penTones_; }
    MatiereTone &selector() { return selector_; }
    bool eachToneFile() const { return eachToneFile_; }
    std::int32_t savedMatiereIndex() const { return savedMatiereIndex_; }

    // A list window changed the list of holder (null: every list). Answers true.
    bool onMaterialListChanged(MaterialObject *holder, std::int32_t kind, std::int32_t index);
    // At start-up: the selector takes the paper tone's index when it has none.
    void initMaterialSelection();
    // The pen preview follows holder (null, the selector or the library); for the selector
    // the brush-tone list redraws too.
    void refreshMatiereViews(MaterialObject *holder);
    // The selector takes the library's current tone.
    void syncMatiereFromTone();
    // The brush-tone list selected a tone of the selector.
    bool onPenToneActivated(MaterialObject *holder);
    // Rebuilds the pen tones from the brushes of set and selects the tone of the current
    // brush of the pen end (penEnd) or the eraser end. False without that brush.
    bool syncPenTone(const PenMethodSet *set, bool penEnd);
    // The brush window applied brush: the selector follows its own tone, or the library.
    bool applyBrushMatiere(const PenMethodObj *brush, const PenMethodSet *set, bool penEnd);
    // A new brush set: its pen tones are gone until it is synced again.
    void onPenToneSetChanged();
    // Fills the pen tones with copies of the tones the brushes of set carry (equal tones
    // once); ownIndex receives the index of brush's tone among them (-1 none). Answers how
    // many were gathered.
    std::int32_t gatherBrushTones(const PenMethodSet &set, const PenMethodObj *brush,
                                  std::int32_t &ownIndex);
    // A brush with a tone item of its own.
    static bool hasOwnTone(const PenMethodObj *brush);
    // What the pen tone is drawn from: a copy of the selector's current tone, enabled while the
    // selector is and holds a grey tone. Taken again at each call.
    ToneMaterial &penToneSource();
    // The selected matiere tone while it is on and grey, else null: what a stroke is combined
    // with.
    const PatternParams *activeMatiereTone() const;

    Views views;

private:
    // The selector selects the library's current index.
    void selectLibraryInSelector();
    // The selector and its two holders re-validate after a list change; whether the selection
    // changed.
    bool revalidateSelector(std::int32_t kind, std::int32_t index);
    static void call(const std::function<void()> &f) {
        if (f)
            f();
    }

    ToneMaterial &paperTones_;
    bool eachToneFile_;
    MaterialItemList patternItems_;
    PatternMaterial patterns_{&patternItems_, "パターン"};
    MaterialItemList matiereItems_;
    ToneMaterial matiere_;
    MaterialItemList penToneItems_;
    ToneMaterial penTones_{&penToneItems_, "pen tone"};
    MatiereTone selector_{&matiere_, &penTones_};
    ActiveTexture penToneSource_;
    bool sourceReady_ = false;
    std::int32_t savedMatiereIndex_ = -1;
};

} // namespace morvane
