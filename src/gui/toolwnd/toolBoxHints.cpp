/*
 * Composes the one-line status hint that tells which keys and mouse buttons modify a tool.
 * composeToolHint starts with the tool's name, modeFragments picks by mode and sub-mode the
 * helpers that append their pieces to the same string, and the middle-button tool comes last. The
 * altSpuit setting shapes much of the wording: while Alt picks colours, Shift is named for
 * constrained drags, otherwise Ctrl constrains and Shift picks. The text is UTF-8, but its length
 * is limited in CP932 bytes.
 */
#include "gui/toolwnd/toolBoxHints.h"

#include "gui/base/toolModes.h"
#include "platform/cp932.h"

namespace morvane {

namespace {

// Every fragment opens with the separator "、", so fragments can be joined in whatever order a tool
// needs. composeToolHint later turns the first separator into "：".
constexpr const char *kAltSpuit = "、 [Alt+クリック]スポイトツール";
constexpr const char *kShiftSpuit = "、 [Shift+クリック]スポイト";
constexpr const char *kAltRotate = "、 [Alt+ドラッグ]表示回転";
constexpr const char *kRightSpuit = "、 [右クリック]スポイト";

// The fragments of the shape tools (mode 7) by sub-mode.
void shapeFragment(std::string &s, std::int32_t sub, bool alt) {
    // Shift is free for constraining only while Alt picks colours. Otherwise Shift+click is the
    // colour picker named by shapeEnding, and Ctrl has to be named here instead.
    switch (sub) {
    case ShapeSub::kBox:
        s += alt ? "、 [Shift+ドラッグ]正方形" : "、 [Ctrl+ドラッグ]正方形";
        break;
    case ShapeSub::kPolygon:
    case ShapeSub::kPolyline:
        s += "、 [右クリック][BS]線分取り消し";
        s += alt ? "、 [Shift+クリック]角度15度単位" : "、 [Ctrl+クリック]角度15度単位";
        s += "、 [ダブルクリック][Enter]描画実行";
        break;
    case ShapeSub::kEllipse:
        s += alt ? "、 [Shift+ドラッグ]正円" : "、 [Ctrl+ドラッグ]正円";
        break;
    case ShapeSub::kLine:
        s += alt ? "、 [Shift+ドラッグ]角度15度単位" : "、 [Ctrl+ドラッグ]角度15度単位";
        break;
    default:
        break;
    }
}

// The ending of the shape and area tools.
void shapeEnding(std::string &s, bool alt) {
    s += "、 [ESC]指定キャンセル";
    if (alt) {
        s += kAltSpuit;
    } else {
        s += kShiftSpuit;
        s += kAltRotate;
    }
}

// The parameter other names the opposite zoom, reached with a modifier or the right button: the
// zoom-in tool passes "縮小". The tail is held back so that the drag text lands between the click
// fragments and the rest.
void zoomFragments(std::string &s, const char *other, const ToolHintSettings &set) {
    const bool alt = set.altSpuit;
    std::string tail;
    if (alt) {
        s += std::string("、 [Alt+クリック][右クリック]") + other;
        tail = std::string("、 [Ctrl+クリック]") + other;
    } else {
        s += std::string("、 [Ctrl+クリック][右クリック]") + other;
        tail = std::string(kAltRotate) + kShiftSpuit;
    }
    // The two drags are exchanged as a pair: whichever of free zoom and rectangle zoom the left
    // drag has, the right drag gets the other.
    if (set.dragZoom)
        s += "、 [ドラッグ]自由ズーム、 [右ドラッグ]範囲選択ズーム";
    else
        s += "、 [ドラッグ]範囲選択ズーム、 [右ドラッグ]自由ズーム";
    s += tail;
}

void viewToolFragments(std::string &s, std::int32_t sub, const ToolHintSettings &set) {
    const bool alt = set.altSpuit;
    switch (sub) {
    case ViewSub::kScroll:
        // The std::string wrappers are needed because two character pointers cannot be joined with
        // +.
        if (set.moveRotates)
            s += alt ? std::string("、 [右ドラッグ]表示回転") + kAltSpuit
                     : std::string("、 [右ドラッグ][Alt+ドラッグ]表示回転") + kShiftSpuit;
        else
            s += alt ? std::string(kAltSpuit) : std::string(kAltRotate) + kShiftSpuit;
        break;
    case ViewSub::kRotate:
        if (set.moveRotates)
            s += "、 [右ドラッグ]表示移動";
        s += alt ? kAltSpuit : kShiftSpuit;
        break;
    case ViewSub::kGuide:
        s += "、 [右クリック] ガイド線追加メニュー、 [グリッド交点をドラッグ] グリッド平行移動"
             "、 [ガイド線をドラッグ] ガイド線平行移動、 [Ctrl+ガイド線をドラッグ] ガイド線回転";
        s += alt ? kAltSpuit : kShiftSpuit;
        break;
    default:
        break;
    }
}

void layerToolFragments(std::string &s, std::int32_t sub, const ModeMngr &modes,
                        const ToolHintSettings &set, const ToolHintState &state) {
    const bool alt = set.altSpuit;
    switch (sub) {
    case LayerSub::kGradient:
        s += "、 [ESC]ドラッグキャンセル";
        if (alt)
            s += std::string("、 [Shift+ドラッグ]角度15度単位") + kAltSpuit;
        else
            s += std::string("、 [Ctrl+ドラッグ]角度15度単位") + kShiftSpuit + kAltRotate;
        if (set.rightButtonSpuit)
            s += kRightSpuit;
        break;
    case LayerSub::kTrim: {
        s += alt ? "、 [Shift+ドラッグ]正方形:縦横比維持" : "、 [Ctrl+ドラッグ]正方形:縦横比維持";
        // The arrow keys act on a tentative rectangle, so their text depends on kRectTracker being
        // the remembered sub-mode of the layer tools. The double click that brings back the
        // previous rectangle is offered only when that is not the case.
        if (modes.rememberedSub(Mode::kLayerTools) == LayerSub::kRectTracker)
            s += "、 [←↑↓→]移動、 [Alt+←↑↓→]サイズ変更、 [Shift+切り取り]用紙外領域有効"
                 "、 [ESC]仮選択中止";
        else if (state.previousTentative)
            s += "、[ダブルクリック]直前の仮選択復帰";
        s += alt ? kAltSpuit : kAltRotate;
        break;
    }
    case LayerSub::kMoveSelectedLayer:
        s += "、 [Alt+ドラッグ]複製移動、 [Ctrl+ドラッグ][←↑↓→]仮移動モード移行";
        if (state.hasSelection)
            s += "、 [Shift+ドラッグ]選択外移動";
        break;
    case LayerSub::kTransform:
        s += "、 [Shift+中■外ドラッグ]辺平行移動、 [Ctrl+中■外ドラッグ]辺長さ変更";
        // Shift and Ctrl trade places on the corner handles: with altSpuit Shift keeps the
        // proportions and Ctrl moves the corner freely, without it the reverse holds. The edge
        // handles above keep their keys.
        s += alt ? "、 [Shift+角■ドラッグ]縦横比維持、 [Ctrl+角■ドラッグ]頂点自由移動"
                 : "、 [Ctrl+角■ドラッグ]縦横比維持、 [Shift+角■ドラッグ]頂点自由移動";
        s += "、 [←↑↓→]移動、 [Alt+←↑↓→]サイズ変更、 [ESC]初期化";
        break;
    default:
        break;
    }
}

void selectionFragments(std::string &s, const ToolHintSettings &set, const ToolHintState &state) {
    if (state.hasSelection)
        s += "、 [+Shift]選択追加、 [+Alt]選択除去、 [+Shift+Alt]共通部分選択";
    if (set.moveAutoSel)
        s += "、 [Ctrl+クリック]レイヤ選択";
    // Without a selection there is no inside or outside to speak of, so the hint ends here, with
    // the layer move mentioned only if moveAutoSel is on.
    if (!state.hasSelection) {
        if (set.moveAutoSel)
            s += "、 [Ctrl+ドラッグ]レイヤ移動";
        return;
    }
    s += "、 [選択内+Ctrl+ドラッグ]選択部分移動、 [選択外+Ctrl+ドラッグ]レイヤ移動";
    if (set.clickDeletes)
        s += "、 [選択外+クリック]選択削除";
}

void modeFragments(std::string &s, const ToolEntry &tool, const ModeMngr &modes,
                   const ToolHintSettings &set, const ToolHintState &state) {
    const bool alt = set.altSpuit;
    const std::int32_t sub = tool.toolSub;
    switch (tool.toolMode) {
    case Mode::kNone:
        s += " (このツールは何もしません)";
        break;
    case Mode::kBrush: {
        if (alt)
            s += kAltSpuit;
        if (set.rightButtonSpuit)
            s += kRightSpuit;
        const ToolEntry *shift = modes.toolEntryById(set.shiftPaintTool);
        s += "、 [Shift+ドラッグ]" + (shift ? shift->toolName : std::string("???"));
        if (set.paintCtrlMove) {
            s += "、 [Ctrl+ドラッグ]レイヤ移動";
            if (set.moveAutoSel)
                s += "、 [Ctrl+クリック]レイヤ選択";
        }
        break;
    }
    case Mode::kZoom:
        if (sub == ZoomSub::kZoomIn || sub == ZoomSub::kZoomOut)
            zoomFragments(s, sub == ZoomSub::kZoomIn ? "縮小" : "拡大", set);
        break;
    case Mode::kEyedropper:
        s += "、 [Ctrl+クリック]レイヤからスポイト、 [右クリック]背景色に設定"
             "、 [Ctrl+右クリック]レイヤから背景色に";
        if (!alt)
            s += kAltRotate;
        break;
    case Mode::kViewTools:
        viewToolFragments(s, sub, set);
        break;
    case Mode::kBucket:
        s += alt ? std::string(kAltSpuit) : std::string(kAltRotate) + kShiftSpuit;
        if (sub == BucketSub::kFill && set.rightButtonSpuit)
            s += kRightSpuit;
        break;
    case Mode::kLayerTools:
        layerToolFragments(s, sub, modes, set, state);
        break;
    case Mode::kShapes:
        shapeFragment(s, sub, alt);
        shapeEnding(s, alt);
        break;
    // The fill and erase tools borrow the wording of the matching shape, so a change in
    // shapeFragment reaches them too. A sub-mode not listed still gets the common ending.
    case Mode::kFillErase:
        switch (sub) {
        case FillEraseSub::kFillBox:
        case FillEraseSub::kEraseBox:
            shapeFragment(s, ShapeSub::kBox, alt);
            break;
        case FillEraseSub::kFillPolygon:
        case FillEraseSub::kErasePolygon:
            shapeFragment(s, ShapeSub::kPolygon, alt);
            break;
        case FillEraseSub::kFillEllipse:
        case FillEraseSub::kEraseEllipse:
            shapeFragment(s, ShapeSub::kEllipse, alt);
            break;
        default:
            break;
        }
        shapeEnding(s, alt);
        break;
    case Mode::kSelection:
        selectionFragments(s, set, state);
        break;
    case Mode::kText:
        s += alt ? std::string(kAltSpuit) : std::string(kShiftSpuit) + kAltRotate;
        break;
    default:
        break;
    }
}

} // namespace

std::string cutToCp932Bytes(const std::string &text, std::size_t maxBytes) {
    // The limit counts CP932 bytes, where a full-width kana or kanji takes two and an ASCII
    // character one. Five such kana are 10 bytes, so a limit of 9 leaves four of them, or 8 bytes.
    // Text that fits is returned as it came, without a round trip through CP932.
    const std::string bytes = utf8ToCp932(text);
    if (bytes.size() <= maxBytes)
        return text;
    return cp932ToUtf8(bytes.substr(0, cp932FitLength(bytes, maxBytes)));
}

std::string composeToolHint(const ToolEntry &tool, const ModeMngr &modes,
                            const ToolHintSettings &settings, const ToolHintState &state) {
    std::string s = tool.toolName + "ツール ";
    modeFragments(s, tool, modes, settings, state);
    // One separator is changed, to set the name apart from the list. This runs before the
    // middle-button fragment is added, so for a tool without fragments of its own that one keeps
    // its "、".
    if (const std::size_t comma = s.find("、"); comma != std::string::npos)
        s.replace(comma, std::string("、").size(), "：");
    // A hint that is already too long is cut without the middle-button fragment. One of 150 bytes
    // still gets the fragment, and the last cut brings the sum down to 160.
    if (utf8ToCp932(s).size() > kToolHintBytes)
        return cutToCp932Bytes(s, kToolHintBytes);
    ToolPair middle;
    // Zoom tools get no such fragment, nor does a setting that yields no tool pair or a pair
    // without an entry.
    if (tool.toolMode != Mode::kZoom && middleButtonTool(settings.middleButtonTool, middle))
        if (const ToolEntry *entry = modes.toolEntry(middle))
            s += "、 [中ボタン]" + entry->toolName + "ツール";
    return cutToCp932Bytes(s, kToolHintBytes);
}

} // namespace morvane
