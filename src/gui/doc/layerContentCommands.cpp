/*
 * Carries out the menu commands that change a layer's pixels, opacity, protection or position. The
 * table pairs groups of ids with a rule and a handler: the rule fills in the enabled and checked
 * state from a fresh read of the document, and the handler gathers colours, densities or dialog
 * answers and passes them to the layer or selection sender. No layer data is kept between calls;
 * the active layer is looked up again when a command needs it. Flips and offsets share
 * transformActiveLayer, which is public and so makes its own checks.
 */
#include "gui/doc/layerContentCommands_p.h"

#include "core/blend/blendModeTable.h"
#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerInfo.h"
#include "gui/doc/docSender.h"
#include "gui/doc/layerDialogs.h"
#include "gui/doc/transformSource.h"

#include <cmath>

namespace morvane {

namespace {

// Plain fills and erases send this full density, while the effect ones send the density the
// document holds. The three constants below it go into the last argument of cmdFill and cmdErase.
constexpr std::uint32_t kFull = 1000;
constexpr std::uint16_t kPlain = 1;
constexpr std::uint16_t kWithEffects = 0;
constexpr std::uint16_t kTransparentPart = 25;
constexpr std::int32_t kUnit = 65536;

} // namespace

const CommandTable<LayerContentCommands> &LayerContentCommands::table() {
    using C = LayerContentCommands;
    // A row covers the ids from its first to its last, which is how kProtectColor, kAllOpaque and
    // kRotate180 are reached without being named. The numeric order of the ids therefore matters:
    // a new id placed inside a range would go to that row's handler.
    static const CommandTable<C> t = {
        {kProtectAlpha, kInvertProtection, &C::onProtection, &C::protectionRule},
        {kProperties, kProperties, &C::onProtection, &C::protectionRule},
        {kFill, kErase, &C::onFill, &C::fillRule},
        {kEffectFill, kEffectErase, &C::onFill, &C::fillRule},
        {kFillTransparent, kResetTransparent, &C::onFill, &C::fillRule},
        {kInitialise, kInitialise, &C::onOpacity, &C::opacityRule},
        {kInitialiseButton, kInitialiseButton, &C::onOpacity, &C::opacityRule},
        {kAllTransparent, kInvertAlpha, &C::onOpacity, &C::opacityRule},
        {kSelectionToOpacity, kSelectionToOpacity, &C::onOpacity, &C::opacityRule},
        {kFixBorder, kFixBorder, &C::onOpacity, &C::opacityRule},
        {kDeleteBorder, kDeleteBorder, &C::onOpacity, &C::opacityRule},
        {kMove, kMove, &C::onTransform, &C::transformRule},
        {kFlipVertical, kFlipHorizontal, &C::onTransform, &C::transformRule},
        {kScale, kRotate, &C::onTransform, &C::transformRule},
        {kRotate90, kRotate270, &C::onTransform, &C::transformRule},
    };
    return t;
}

bool LayerContentCommands::runCommand(int id) {
    return table().run(*this, id);
}

bool LayerContentCommands::commandState(int id, CommandState &state) {
    return table().state(*this, id, state);
}

std::int32_t LayerContentCommands::active() {
    return doc_.manager().activeLayer();
}

bool LayerContentCommands::readable(LayerInfo &out) {
    // The flags ask for the extra-plane and folder facts that the rules read from the result.
    // baseTest comes first, so the manager is not asked for a layer when it fails.
    resetLayerInfo(out, LayerInfo::kExtraPlanes | LayerInfo::kFolder);
    return doc_.baseTest() && doc_.manager().layerInfo(active(), out);
}

bool LayerContentCommands::paintable(const LayerInfo &info) {
    // One protection alone still leaves something to change, so only both together rule a visible
    // layer out.
    return info.attrs.visible && !(info.attrs.alphaProtect && info.attrs.colorProtect);
}

std::uint32_t LayerContentCommands::neutralColor() {
    LayerInfo info;
    resetLayerInfo(info, 0);
    // A layer that cannot be read takes the table's default entry.
    const std::int32_t mode = doc_.manager().layerInfo(active(), info) ? info.attrs.blendMode : -1;
    // The mask keeps the low 24 bits, so nothing in the entry's top byte reaches the fill or clear
    // command.
    return BlendModeTable::entry(mode).neutralColor & 0xFFFFFF;
}

void LayerContentCommands::protectionRule(int id, CommandState &state) {
    LayerInfo i;
    const bool ok = readable(i);
    if (id == kProperties) {
        state.checked = doc_.propertiesOpen();
        // The command is off while the properties are open, so it cannot be started a second time;
        // checked and enabled are never both true.
        state.enabled = !state.checked && ok && paintable(i);
        return;
    }
    state.enabled = ok && !i.isFolder;
    if (id == kProtectAlpha)
        state.checked = ok && i.attrs.alphaProtect;
    else if (id == kProtectColor)
        state.checked = ok && i.attrs.colorProtect;
}

void LayerContentCommands::onProtection(int id) {
    const std::int32_t a = active();
    if (id == kProperties) {
        doc_.editLayerProperties(a);
        return;
    }
    // The record is read, changed in one or two fields and sent back whole, so the other
    // attributes go along as they were. Nothing is sent for a layer that cannot be read.
    LayerInfo i;
    resetLayerInfo(i, 0);
    if (!doc_.manager().layerInfo(a, i))
        return;
    // kInvertProtection passes both tests and flips each flag on its own: alpha on and colour off
    // becomes alpha off and colour on. The set values differ, 1 for alpha and 0xFF for colour.
    if (id == kProtectAlpha || id == kInvertProtection)
        i.attrs.alphaProtect = i.attrs.alphaProtect ? 0 : 1;
    if (id == kProtectColor || id == kInvertProtection)
        i.attrs.colorProtect = i.attrs.colorProtect ? 0 : 0xFF;
    layers_.cmdSetLayerAttr(a, i);
}

void LayerContentCommands::fillRule(int id, CommandState &state) {
    // These two look at the layer itself, because a folder or a single-colour layer must disable
    // them. The other fills and erases ask checkEditable, where 0 means no refusal.
    if (id == kFillTransparent || id == kResetTransparent) {
        LayerInfo i;
        state.enabled =
            readable(i) && !i.isFolder && i.type != kLayerTypeSingleColor && paintable(i);
        return;
    }
    state.enabled = doc_.checkEditable(EditFlag::kDraws) == 0;
}

bool LayerContentCommands::fillTransparent(bool neutral) {
    // The type is tested here as well because the initialise button with shift arrives through
    // opacityRule, which lets single-colour layers pass.
    if (neutral) {
        LayerInfo i;
        resetLayerInfo(i, 0);
        if (!doc_.manager().layerInfo(active(), i) || i.type == kLayerTypeSingleColor)
            return false;
    }
    const std::uint32_t color = neutral ? neutralColor() : doc_.currentColor();
    return selection_.cmdFill(active(), doc_.manager().currentMask(), color, kFull,
                              kTransparentPart);
}

void LayerContentCommands::onFill(int id) {
    // The refusal is shown here, before any colour or density is gathered.
    const std::int32_t refusal = doc_.checkEditable(EditFlag::kDraws);
    if (refusal != 0) {
        doc_.showErrorCode(refusal);
        return;
    }
    const std::int32_t a = active();
    const std::int32_t mask = doc_.manager().currentMask();
    switch (id) {
    case kFill:
        selection_.cmdFill(a, mask, doc_.currentColor(), kFull, kPlain);
        break;
    case kEffectFill:
        selection_.cmdFill(a, mask, doc_.currentColor(), doc_.effectDensity(), kWithEffects);
        break;
    case kErase:
        selection_.cmdErase(a, mask, kFull, kPlain);
        break;
    case kEffectErase:
        selection_.cmdErase(a, mask, doc_.effectDensity(), kWithEffects);
        break;
    case kFillTransparent:
    case kResetTransparent:
        fillTransparent(id == kResetTransparent);
        break;
    default:
        break;
    }
}

void LayerContentCommands::opacityRule(int id, CommandState &state) {
    LayerInfo i;
    state.enabled = false;
    if (!readable(i) || i.isFolder)
        return;
    // The selection and border commands do not ask whether the layer is paintable, so this rule
    // leaves them enabled on a hidden or fully protected layer.
    if (id == kSelectionToOpacity) {
        state.enabled = doc_.manager().hasSelection(nullptr);
    } else if (id == kFixBorder || id == kDeleteBorder) {
        state.enabled = i.hasExtraPlanes != 0;
    } else {
        state.enabled = paintable(i);
    }
}

void LayerContentCommands::onOpacity(int id) {
    const std::int32_t a = active();
    switch (id) {
    case kInitialiseButton:
        // With shift held, the button fills only the transparent part with the neutral colour.
        // Without it, control runs on into kInitialise, which clears the layer to that same
        // colour.
        if (doc_.shiftDown()) {
            fillTransparent(true);
            break;
        }
        [[fallthrough]];
    case kInitialise:
        layers_.cmdClearLayer(a, neutralColor());
        break;
    case kAllTransparent:
        layers_.cmdSetLayerAlphaAll(a, 0);
        break;
    case kAllOpaque:
        layers_.cmdSetLayerAlphaAll(a, 255);
        break;
    case kInvertAlpha:
        layers_.cmdInvertLayerAlpha(a);
        break;
    case kSelectionToOpacity: {
        std::int32_t method = 0;
        if (!dialogs_.selectionToOpacity(method))
            break;
        // The dialog's answers 0 to 3 become modes 2 to 5, so subtract, answer 2, is sent as 4. An
        // answer outside that range is sent as 2, the same as replace.
        const std::uint32_t mode = method >= 0 && method <= 3 ? 2 + method : 2;
        layers_.cmdSelectionToLayerAlpha(a, mode);
        break;
    }
    case kFixBorder:
        layers_.cmdFixWatercolorBorder(a);
        break;
    case kDeleteBorder:
        layers_.cmdDeleteWatercolorBorder(a);
        break;
    default:
        break;
    }
}

void LayerContentCommands::transformRule(int id, CommandState &state) {
    LayerInfo i;
    // Moves and flips have folder commands behind transformActiveLayer. Scaling and rotating go
    // straight to layer commands, so a folder disables them.
    const bool foldersToo = id == kMove || id == kFlipVertical || id == kFlipHorizontal;
    state.enabled = readable(i) && (foldersToo || !i.isFolder) && paintable(i);
}

void LayerContentCommands::onTransform(int id) {
    const std::int32_t a = active();
    PaperIF &m = doc_.manager();
    const Size paper = m.paperSize();
    switch (id) {
    case kMove: {
        Point offset{};
        // A zero offset counts as no change and sends no command; an unchanged size and a zero
        // angle are dropped in the same way below.
        if (dialogs_.layerOffset(paper, offset) && (offset.x != 0 || offset.y != 0))
            transformActiveLayer(kOffset, offset.x, offset.y);
        break;
    }
    case kFlipVertical:
        transformActiveLayer(kVerticalFlip);
        break;
    case kFlipHorizontal:
        transformActiveLayer(kHorizontalFlip);
        break;
    case kScale: {
        Size size = paper;
        if (dialogs_.layerScale(paper, m.resolution(), size) &&
            (size.w != paper.w || size.h != paper.h))
            layers_.cmdScaleLayer(a, size);
        break;
    }
    case kRotate: {
        std::int32_t tenths = 0;
        if (dialogs_.layerRotation(tenths) && tenths != 0)
            layers_.cmdRotateLayer(a, tenths);
        break;
    }
    case kRotate90:
        // The quarter turns are sent as their complement to four: 90 degrees goes as 4 - 1 = 3,
        // 270 as 4 - 3 = 1, and 180 stays 2.
        layers_.cmdRotateLayer90(a, 3);
        break;
    case kRotate180:
        layers_.cmdRotateLayer90(a, 2);
        break;
    case kRotate270:
        layers_.cmdRotateLayer90(a, 1);
        break;
    default:
        break;
    }
}

bool LayerContentCommands::transformActiveLayer(std::int32_t kind, double dx, double dy) {
    if (kind < kVerticalFlip || kind > kOffset)
        return false;
    PaperIF &m = doc_.manager();
    const TransformSource source = transformSourceRect(m, doc_.selectionEnabled());
    // The beep does not stop the command, which goes on with the rectangle the source gave.
    if (source.selectionMissed)
        doc_.beep();
    const Box &s = source.rect;
    // Corners are held in 1/65536 of a pixel, so x = 10 becomes 655360. The swaps below put the
    // ends in order when a width or height is negative.
    std::int32_t x0 = s.x * kUnit, y0 = s.y * kUnit;
    std::int32_t x1 = (s.x + s.w) * kUnit, y1 = (s.y + s.h) * kUnit;
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    // Each entry says where one source corner lands, in the order top left, top right, bottom
    // right, bottom left. The flips below keep that order and exchange only the targets.
    std::array<Point, 4> q{Point{x0, y0}, Point{x1, y0}, Point{x1, y1}, Point{x0, y1}};
    // The layer transforms sample at pixel indices, so a mirror lands exactly on its source
    // when its corners sit one pixel back along the flipped axis; the whole layer and its
    // selected part take the same shift.
    std::int32_t shiftX = 0, shiftY = 0;
    if (kind == kVerticalFlip) {
        // On a layer 100 pixels high starting at 0, the top corners land at 100 - 1 = 99 and the
        // bottom ones at 0 - 1 = -1, so row 0 goes to 99 and row 99 to 0.
        q = {Point{x0, y1}, Point{x1, y1}, Point{x1, y0}, Point{x0, y0}};
        shiftY = kUnit;
    } else if (kind == kHorizontalFlip) {
        q = {Point{x1, y0}, Point{x0, y0}, Point{x0, y1}, Point{x1, y1}};
        shiftX = kUnit;
    } else {
        const Size paper = m.paperSize();
        // The limit is tested in 64 bits before the offset is scaled into 32, where a far larger
        // one would not fit. A move by exactly the paper's size still passes.
        const auto ix = static_cast<std::int64_t>(std::trunc(dx));
        const auto iy = static_cast<std::int64_t>(std::trunc(dy));
        if (ix < -paper.w || ix > paper.w || iy < -paper.h || iy > paper.h) {
            doc_.beep();
            return false;
        }
        // The sign is negative because the loop below subtracts: dx = 2.5 gives -163840, which
        // moves the corners 163840 units, or 2.5 pixels, to the right. Fractions of a pixel are
        // kept.
        shiftX = static_cast<std::int32_t>(dx * -65536.0);
        shiftY = static_cast<std::int32_t>(dy * -65536.0);
    }
    for (Point &p : q) {
        p.x -= shiftX;
        p.y -= shiftY;
    }

    LayerInfo info;
    resetLayerInfo(info, LayerInfo::kFolder);
    const bool known = m.layerInfo(active(), info);
    if (known && info.isFolder && info.folderChildCount == 0) {
        doc_.beep();
        return false;
    }
    LayerTransformArgs args;
    args.layer = active();
    args.mask = m.currentMask();
    args.margin = 2;
    args.interpolation = 1;
    args.flag = 0;
    args.rect = s;
    args.params = q;
    args.matrix = quadMatrix(s, q);
    // A layer whose record could not be read takes the plain layer commands. In both branches
    // selectedPart decides between the selection's version and the whole one.
    if (known && info.isFolder)
        return source.selectedPart ? layers_.cmdTransformFolderSel(args)
                                   : layers_.cmdTransformFolder(args);
    return source.selectedPart ? layers_.cmdTransformLayerSel(args)
                               : layers_.cmdTransformLayer(args);
}

} // namespace morvane
