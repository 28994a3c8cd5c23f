/*
 * Turns layer-stack command ids into calls on the senders, which build the document's commands.
 * table() pairs ranges of ids with a handler and the rule that decides whether it is enabled.
 * Handlers and rules read the active layer, the masks and the paper size afresh from the
 * document's manager; what outlasts a call is the shared SingleColorDefaults. Moving and selecting
 * work on the rows of the layer window: rowOf rebuilds the row table and row reads it, so rowOf
 * has to come first. Layer indices grow upwards, and a folder's members take the indices directly
 * after its own.
 */
#include "gui/doc/layerMenuCommands_p.h"

#include "core/blend/blendModeTable.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/layers/layerList.h"
#include "gui/doc/docSender.h"
#include "gui/doc/layerDialogs.h"
#include "gui/doc/singleColorDefaults.h"

namespace morvane {

namespace {

// Edges that touch the paper's border still count as inside: on a 100 by 80 paper the box {0, 0,
// 100, 80} passes, while {-1, 0, 50, 50} fails on its left edge.
bool insidePaper(const Box &r, Size paper) {
    return r.x >= 0 && r.x + r.w <= paper.w && r.y >= 0 && r.y + r.h <= paper.h;
}

} // namespace

// An entry covers the ids from its first to its last, so a handler or rule can be given an id it
// has no case for. This is why the rules leave such ids disabled and the switches end in an empty
// default.
const CommandTable<LayerMenuCommands> &LayerMenuCommands::table() {
    using L = LayerMenuCommands;
    // Built once on first use and shared by all instances; it holds only member pointers, and the
    // object to act on is passed in by runCommand and commandState.
    static const CommandTable<L> t = {
        {kAddStandardLayer, kAddStandardLayer, &L::onAdd, &L::addRule},
        {kNewLayerDialog, kNewLayerDialog, &L::onAdd, &L::addRule},
        {kAddFolder, kAddFolder, &L::onAdd, &L::addRule},
        {kDeleteLayer, kDuplicateLayer, &L::onStructure, &L::structureRule},
        {kUngroupFolder, kMergeFolder, &L::onStructure, &L::structureRule},
        // Between these lie other handlers' commands: registering the layer tone (33296) and
        // clearing outside the paper on all layers (33297).
        {kSingleColorToSelection, kSingleColorToSelectionButton, &L::onSingleColor,
         &L::singleColorRule},
        {kAddSingleColor, kSingleColorAsDefault, &L::onSingleColor, &L::singleColorRule},
        {kFromColorAlpha, kAddSingleColorButton, &L::onSingleColor, &L::singleColorRule},
        {kMoveUp, kSelectBelow, &L::onOrder, &L::orderRule},
        {kMergeWithLower, kMergeWithLower, &L::onMerge, &L::mergeRule},
        {kClip, kUnclip, &L::onMerge, &L::mergeRule},
        {kMergeClipGroup, kMergeAll, &L::onMerge, &L::mergeRule},
        {kMergeDownButton, kMoveIntoLower, &L::onMerge, &L::mergeRule},
        {kMergeAllKeepAlpha, kMergeAllKeepAlpha, &L::onMerge, &L::mergeRule},
        {kSplitSelection, kCopySelection, &L::onSelectedPart, &L::selectedPartRule},
        {kClearOutsidePaper, kClearOutsidePaper, &L::onSelectedPart, &L::selectedPartRule},
    };
    return t;
}

bool LayerMenuCommands::runCommand(int id) {
    return table().run(*this, id);
}

bool LayerMenuCommands::commandState(int id, CommandState &state) {
    return table().state(*this, id, state);
}

std::int32_t LayerMenuCommands::active() {
    return doc_.manager().activeLayer();
}

// The request flags travel inside out, so the reset must come before the query. Ask for kFolder
// before using folderChildCount and for kClipGroup before using clippedCount; type, depth and
// isFolder are read by callers here with a request of 0.
bool LayerMenuCommands::info(std::int32_t layer, std::int32_t request, LayerInfo &out) {
    resetLayerInfo(out, request);
    return doc_.manager().layerInfo(layer, out);
}

// Requests all three optional parts at once, so a rule can use the folder and clip counts in out
// without a second query. When the base test fails the layer is not queried and out stays as it
// was.
bool LayerMenuCommands::readable(LayerInfo &out) {
    return doc_.baseTest() &&
           info(active(), LayerInfo::kExtraPlanes | LayerInfo::kClipGroup | LayerInfo::kFolder,
                out);
}

// checkEditable answers 0 when nothing stands against the edit.
bool LayerMenuCommands::editable() {
    return doc_.checkEditable(EditFlag::kDraws) == 0;
}

bool LayerMenuCommands::maskHasPixels(std::int32_t mask) {
    return doc_.manager().maskHasPixels(mask, nullptr);
}

bool LayerMenuCommands::selectionHasPixels() {
    return maskHasPixels(doc_.manager().currentMask());
}

// Only the drawing colour loses its top byte, so 0xFF102030 becomes 0x102030; the default colour
// is handed on as stored.
std::uint32_t LayerMenuCommands::colorChoice() {
    return doc_.shiftDown() ? doc_.currentColor() & 0xFFFFFF
                            : SingleColorDefaults::instance().color;
}

// The index is that of the active layer, not of the slot above it. The depth is left alone,
// because fixNewLayerPlace in the senders derives it from the layer at this index unless
// kKeepDepth is set.
LayerDesc LayerMenuCommands::standardLayerDesc() {
    LayerDesc d;
    d.index = static_cast<std::uint16_t>(active());
    const Size paper = doc_.manager().paperSize();
    d.rect = {0, 0, paper.w, paper.h};
    d.blendMode = 0;
    d.opacity = 255;
    d.flags = LayerDesc::kVisible;
    // The neutral colour without its alpha byte: the layer starts transparent.
    d.color = BlendModeTable::entry(0).neutralColor & 0xFFFFFF;
    return d;
}

// Takes place and size from the standard description and overrides the rest. The stored opacity
// word holds four packed bytes, of which the cast keeps the lowest: 0x010000FF gives an opacity of
// 255.
LayerDesc LayerMenuCommands::singleColorLayerDesc(std::uint32_t color) {
    const SingleColorDefaults &defaults = SingleColorDefaults::instance();
    LayerDesc d = standardLayerDesc();
    d.colorBits = 8;
    d.alphaBits = 8;
    d.blendMode = static_cast<std::uint8_t>(defaults.blendMode);
    d.opacity = static_cast<std::uint8_t>(defaults.opacityWord);
    d.flags = LayerDesc::kVisible | LayerDesc::kSingleColor;
    d.color = color;
    return d;
}

// Finds a place that splits neither a folder nor a clip group. If the active layer cannot be read,
// the folder goes out with the active index and the default depth.
LayerDesc LayerMenuCommands::folderDesc() {
    LayerDesc d = standardLayerDesc();
    d.color = 0xFFFFFF;
    d.flags = LayerDesc::kVisible | LayerDesc::kFolder;
    LayerInfo i;
    if (!info(active(), LayerInfo::kClipGroup | LayerInfo::kFolder, i))
        return d;
    d.depth = static_cast<std::uint16_t>(i.attrs.depth);
    if (i.isFolder) {
        // An active folder at 4 with 3 members gives index 7, its last member. Without kKeepDepth
        // the sender would take the depth from that member and put the new folder inside the
        // active one instead of beside it.
        d.index = static_cast<std::uint16_t>(active() + i.folderChildCount);
        d.flags |= LayerSenders::kKeepDepth;
    } else {
        // Steps over the layers clipped to the active one: index 3 with 2 clipped layers gives 5.
        d.index = static_cast<std::uint16_t>(active() + i.clippedCount);
    }
    return d;
}

bool LayerMenuCommands::addSingleColorLayer(std::uint32_t color) {
    return senders_.cmdNewLayer(singleColorLayerDesc(color));
}

// A folder goes together with its members, and folderChildCount leaves out the folder itself. A
// folder with 3 members needs a stack of at least 5 layers, since 3 + 1 must be less than the
// count; a plain layer needs a stack of at least 2.
bool LayerMenuCommands::canDeleteLayer(std::int32_t layer) {
    LayerInfo i;
    if (!info(layer, LayerInfo::kFolder, i))
        return false;
    const std::int32_t count = doc_.manager().layerCount();
    return i.isFolder ? i.folderChildCount + 1 < count : count > 1;
}

// Gives null outside the table, so callers can ask for r + 1 or r - 1 without testing for the
// ends. The pointer leads into the manager's own table; do not keep it across another rowOf, which
// rebuilds that table.
const LayerRow *LayerMenuCommands::row(std::int32_t index) {
    // The table rowOf built.
    const std::vector<LayerRow> *rows = doc_.manager().rowTable(false);
    return rows && index >= 0 && index < static_cast<std::int32_t>(rows->size()) ? &(*rows)[index]
                                                                                 : nullptr;
}

std::int32_t LayerMenuCommands::rowOf(std::int32_t layer) {
    PaperIF &paper = doc_.manager();
    // Rebuilt every time: opening or closing a folder changes the rows, not the layers.
    const std::vector<LayerRow> *table = paper.rowTable(true);
    if (!table || table->empty())
        return -1;
    const std::vector<LayerRow> &rows = *table;
    const auto count = static_cast<std::int32_t>(rows.size());
    // An index past the last layer maps to the topmost row.
    if (layer >= paper.layerCount())
        return count - 1;
    for (std::int32_t r = 0; r < count; ++r) {
        const LayerRow &row = rows[r];
        if (row.index == layer)
            return r;
        // Members of a collapsed folder have no row of their own, so the folder's row stands for
        // them: with a collapsed folder at 2 holding 3 members, layers 3 to 5 all give that row.
        if (row.isFolder && row.collapsed && row.childCount >= 0 && layer > row.index &&
            layer <= row.index + row.childCount)
            return r;
    }
    return -1;
}

// Compares the layer's depth with that of the row above to choose between passing it, entering a
// folder and leaving one. Above the top row the depth counts as 0, so a topmost layer inside a
// folder can still step out.
bool LayerMenuCommands::moveLayerUp(std::int32_t a) {
    const std::int32_t r = rowOf(a);
    LayerInfo i;
    if (r < 0 || !info(a, 0, i))
        return false;
    const std::int32_t d = i.attrs.depth;
    const LayerRow *above = row(r + 1);
    const std::int32_t aboveDepth = above ? above->depth : 0;
    if (d == aboveDepth && above && above->isFolder) {
        // A collapsed folder is passed whole: from 3, over a folder at 4 with 2 members, the layer
        // goes to 6 and keeps its depth. An open folder is entered instead: the layer goes to 4,
        // one level deeper, and becomes the lowest member.
        if (above->collapsed)
            return senders_.cmdMoveLayer(a, above->index + above->childCount, d);
        return senders_.cmdMoveLayer(a, a + 1, d + 1);
    }
    // The count test is needed because a missing row above also has depth 0 and so looks like an
    // equal neighbour to a top layer at depth 0.
    if (d == aboveDepth)
        return a + 1 < doc_.manager().layerCount() &&
               senders_.cmdLayerIndexOp(kLayerMove, a, a + 1);
    // The layer is the highest member of its folder, so leaving it changes only the depth; the
    // index stays.
    if (d > aboveDepth)
        return senders_.shiftLayerLevel(a, -1);
    return false;
}

// The counterpart of moveLayerUp, with one difference: a folder's row lies below its members, so a
// folder is entered from its top and left past its own row.
bool LayerMenuCommands::moveLayerDown(std::int32_t a) {
    if (a <= 0)
        return false;
    const std::int32_t r = rowOf(a);
    LayerInfo i;
    if (r < 0 || !info(a, 0, i))
        return false;
    const std::int32_t d = i.attrs.depth;
    const LayerRow *below = row(r - 1);
    const std::int32_t belowDepth = below ? below->depth : 0;
    if (d == belowDepth) {
        if (!below)
            return false;
        // Equal depth and no folder: the two layers simply change places.
        if (!below->isFolder)
            return senders_.cmdLayerIndexOp(kLayerMove, a, below->index);
        // A collapsed folder is passed whole by taking its index: a layer at 5 above a folder at 2
        // with 2 members goes to 2.
        if (below->collapsed)
            return senders_.cmdMoveLayer(a, below->index, d);
        // An open folder directly below at the same depth has no members, or one of their rows
        // would lie between. Raising the depth is enough to put the layer into it.
        return senders_.shiftLayerLevel(a, 1);
    }
    // The row below lies deeper, inside a folder that ends here. The layer joins from the top, one
    // level per step, without changing its index.
    if (d < belowDepth)
        return senders_.shiftLayerLevel(a, 1);
    // The row below is the folder that holds this layer as its lowest member, so the layer goes
    // under that folder and loses one level.
    return below && below->isFolder && senders_.cmdMoveLayer(a, below->index, d - 1);
}

// Works on layer indices, not rows, because the row above an open folder is its own member. The
// first layer past the folder's block decides the step, with depth 0 assumed when there is none.
bool LayerMenuCommands::moveFolderUp(std::int32_t f) {
    LayerInfo folder;
    if (!info(f, LayerInfo::kFolder, folder))
        return false;
    const std::int32_t d = folder.attrs.depth;
    const std::int32_t n = folder.folderChildCount;
    // With a folder at 2 and 3 members the block is 2 to 5, and e is 6.
    const std::int32_t e = f + n + 1;
    LayerInfo next;
    const bool exists = e < doc_.manager().layerCount() && info(e, LayerInfo::kFolder, next);
    const std::int32_t nextDepth = exists ? next.attrs.depth : 0;
    // A folder deeper than what follows is the last in its parent and leaves it by depth alone,
    // taking its members along. A following layer that lies deeper permits no step.
    if (d != nextDepth)
        return d > nextDepth && senders_.cmdMoveLayerLevel(f, n, d - 1);
    // The same choice as in moveLayerUp: a collapsed folder is passed with all its members, an
    // open one is entered at its lowest place.
    if (exists && next.isFolder) {
        if (next.collapsed)
            return senders_.cmdMoveFolder(f, n, e + next.folderChildCount, d);
        return senders_.cmdMoveFolder(f, n, e, d + 1);
    }
    return exists && senders_.cmdMoveFolder(f, n, e, d);
}

// Here the row table can be used, since the row under a folder is never one of its own members.
// The cases match moveLayerDown, but the member count goes along so that the whole block moves.
bool LayerMenuCommands::moveFolderDown(std::int32_t f) {
    LayerInfo folder;
    const std::int32_t r = rowOf(f);
    if (r < 0 || !info(f, LayerInfo::kFolder, folder))
        return false;
    const std::int32_t d = folder.attrs.depth;
    const std::int32_t n = folder.folderChildCount;
    const LayerRow *below = f > 0 ? row(r - 1) : nullptr;
    const std::int32_t belowDepth = below ? below->depth : 0;
    if (d < belowDepth)
        return senders_.cmdMoveLayerLevel(f, n, d + 1);
    if (d > belowDepth)
        return below && below->isFolder && senders_.cmdMoveFolder(f, n, below->index, d - 1);
    // Has to precede the tests that follow: for the lowest folder at depth 0 the depths are equal
    // although there is no row below.
    if (!below)
        return false;
    if (below->isFolder && !below->collapsed)
        return senders_.cmdMoveLayerLevel(f, n, d + 1);
    return senders_.cmdMoveFolder(f, n, below->index, d);
}

void LayerMenuCommands::addRule(int, CommandState &state) {
    LayerInfo i;
    state.enabled = readable(i);
}

void LayerMenuCommands::onAdd(int id) {
    if (id == kAddStandardLayer) {
        senders_.cmdNewLayer(standardLayerDesc());
    } else if (id == kAddFolder) {
        senders_.cmdNewLayer(folderDesc());
    } else {
        LayerDesc desc = standardLayerDesc();
        if (!dialogs_.newLayer(desc))
            return;
        // The dialog edits desc in place, but index and rectangle are set again from the present
        // state, so nothing it did to them reaches the command.
        const Size paper = doc_.manager().paperSize();
        desc.index = static_cast<std::uint16_t>(active());
        desc.rect = {0, 0, paper.w, paper.h};
        senders_.cmdNewLayer(desc);
    }
}

// Ungrouping tests the folder flag alone, while merging a folder also needs a visible layer in it.
// An id with no branch of its own ends disabled.
void LayerMenuCommands::structureRule(int id, CommandState &state) {
    LayerInfo i;
    state.enabled = readable(i);
    if (!state.enabled)
        return;
    if (id == kDeleteLayer) {
        state.enabled = canDeleteLayer(active());
    } else if (id == kUngroupFolder) {
        state.enabled = i.isFolder != 0;
    } else if (id == kMergeFolder) {
        state.enabled = doc_.manager().visibleLayersInFolder(active()).count > 0;
    } else if (id != kDuplicateLayer) {
        state.enabled = false;
    }
}

// Plain layers go through the index-pair command, folders through senders of their own. For the
// pair, duplicating layer 3 sends (3, 4), while deleting has no use for the second value and sends
// 0.
void LayerMenuCommands::onStructure(int id) {
    const std::int32_t a = active();
    LayerInfo i;
    // A layer that cannot be read is treated as a folder.
    const bool plainLayer = info(a, 0, i) && !i.isFolder;
    switch (id) {
    case kDuplicateLayer:
        plainLayer ? senders_.cmdLayerIndexOp(kLayerDuplicate, a, a + 1)
                   : senders_.cmdDuplicateFolder(a);
        break;
    case kDeleteLayer:
        plainLayer ? senders_.cmdLayerIndexOp(kLayerDelete, a, 0) : senders_.cmdDeleteFolder(a);
        break;
    case kUngroupFolder:
        senders_.cmdUngroupFolder(a);
        break;
    case kMergeFolder:
        senders_.cmdMergeFolder(a);
        break;
    default:
        break;
    }
}

// Adding a layer and the exchanges with the selection skip editable(); the other cases ask for it.
// kSingleColorFromMask looks at the second mask, not at the current selection.
void LayerMenuCommands::singleColorRule(int id, CommandState &state) {
    LayerInfo i;
    state.enabled = false;
    if (!readable(i))
        return;
    const bool single = i.type == kLayerTypeSingleColor;
    switch (id) {
    case kAddSingleColor:
    case kAddSingleColorButton:
        state.enabled = true;
        break;
    case kSingleColorFromMask:
        state.enabled = editable() && maskHasPixels(doc_.manager().secondMask());
        break;
    case kFromColorAlpha:
    case kFromColorLuminance:
        state.enabled = editable() && i.type == kLayerTypeNormal;
        break;
    case kToColorLayer:
    case kSetSingleColor:
    case kSingleColorAsDefault:
        state.enabled = editable() && single;
        break;
    case kSingleColorToSelection:
    case kSingleColorToSelectionButton:
        state.enabled = !i.isFolder && doc_.manager().layerCount() > 1 && single;
        break;
    case kSelectionToSingleColor:
    case kSelectionToSingleColorButton:
        state.enabled = !i.isFolder;
        break;
    default:
        break;
    }
}

void LayerMenuCommands::onSingleColor(int id) {
    SingleColorDefaults &defaults = SingleColorDefaults::instance();
    const std::int32_t a = active();
    const auto blend = static_cast<std::uint8_t>(defaults.blendMode);
    const auto opacity = static_cast<std::uint8_t>(defaults.opacityWord);
    switch (id) {
    case kAddSingleColor:
        addSingleColorLayer(defaults.color);
        break;
    case kAddSingleColorButton:
        addSingleColorLayer(colorChoice());
        break;
    case kSingleColorFromMask:
        senders_.cmdSingleColorFromSelection(a, doc_.manager().secondMask(), blend, opacity,
                                             colorChoice());
        break;
    case kFromColorAlpha:
    case kFromColorLuminance:
        // The last argument picks the source of the new layer's coverage: 1 for luminance, 0 for
        // alpha.
        senders_.cmdConvertLayerKind(a, kLayerTypeSingleColor, colorChoice(),
                                     id == kFromColorLuminance ? 1 : 0);
        break;
    case kToColorLayer:
        senders_.cmdConvertLayerKind(a, kLayerTypeNormal, 0, 0);
        break;
    case kSingleColorToSelection:
        doc_.cmdSingleColorToSelection(2);
        break;
    case kSingleColorToSelectionButton: {
        std::uint16_t mode = 2;
        // Shift adds 1 and Alt adds 2 to the base mode 2, so both together give 5. With an empty
        // selection the keys are ignored and the mode stays 2.
        if (selectionHasPixels())
            mode = static_cast<std::uint16_t>(2 + (doc_.shiftDown() ? 1 : 0) +
                                              (doc_.altDown() ? 2 : 0));
        doc_.cmdSingleColorToSelection(mode);
        break;
    }
    case kSelectionToSingleColor:
    case kSelectionToSingleColorButton: {
        const std::uint32_t color =
            id == kSelectionToSingleColorButton ? colorChoice() : defaults.color;
        // With nothing selected the command still does something useful: it adds an empty
        // single-colour layer, which is why its rule does not ask for a selection.
        if (selectionHasPixels())
            doc_.cmdSelectionToSingleColor(blend, opacity, color);
        else
            addSingleColorLayer(color);
        break;
    }
    case kSetSingleColor:
        senders_.cmdSetSingleColor(a, doc_.currentColor());
        break;
    // Changes only the shared defaults for later single-colour layers; no command is sent to the
    // document.
    case kSingleColorAsDefault: {
        LayerInfo i;
        if (info(a, 0, i) && i.type == kLayerTypeSingleColor) {
            defaults.blendMode = i.attrs.blendMode;
            // Packs four attributes into one word, opacity lowest and clipping highest: opacity
            // 255 with clipping 1 and the others 0 gives 0x010000FF. The cast keeps the shift by
            // 24 in unsigned arithmetic.
            defaults.opacityWord = i.attrs.opacity | (i.attrs.borderValue << 8) |
                                   (i.attrs.reserved << 16) |
                                   (static_cast<std::uint32_t>(i.attrs.clipping) << 24);
            defaults.color = i.color;
        }
        break;
    }
    default:
        break;
    }
}

// Selecting needs a neighbouring index and a softer edit check that also accepts folders. For
// moving up, the top layer is refused only when it is at depth 0; at depth 1 it can still leave
// its folder. The move functions make the final decision and may still return false.
void LayerMenuCommands::orderRule(int id, CommandState &state) {
    const std::int32_t a = active();
    const std::int32_t count = doc_.manager().layerCount();
    if (id == kSelectAbove || id == kSelectBelow) {
        state.enabled = (id == kSelectAbove ? a < count - 1 : a > 0) &&
                        doc_.checkEditable(EditFlag::kAnyLayer | EditFlag::kFolderOk) == 0;
        return;
    }
    LayerInfo i;
    const std::int32_t r = rowOf(a);
    state.enabled = false;
    if (r < 0 || !info(a, LayerInfo::kFolder, i) || !readable(i))
        return;
    const LayerRow *above = row(r + 1);
    const bool sameAsAbove = i.attrs.depth == (above ? above->depth : 0);
    const bool atEnd = id == kMoveUp ? a == count - 1 : a == 0;
    state.enabled = !(sameAsAbove && atEnd);
}

void LayerMenuCommands::onOrder(int id) {
    const std::int32_t a = active();
    LayerInfo i;
    // A layer that cannot be read moves as a folder.
    const bool folder = !info(a, 0, i) || i.isFolder;
    switch (id) {
    case kMoveUp:
        folder ? moveFolderUp(a) : moveLayerUp(a);
        break;
    case kMoveDown:
        folder ? moveFolderDown(a) : moveLayerDown(a);
        break;
    case kSelectAbove:
    case kSelectBelow: {
        // Goes by rows, so hidden members are skipped: above a collapsed folder at 2 with 2
        // members, the next selection is layer 5.
        const std::int32_t r = rowOf(a);
        const LayerRow *next = r < 0 ? nullptr : row(id == kSelectAbove ? r + 1 : r - 1);
        if (next)
            senders_.setActiveLayer(next->index);
        break;
    }
    default:
        break;
    }
}

void LayerMenuCommands::mergeRule(int id, CommandState &state) {
    LayerInfo i;
    state.enabled = false;
    if (!readable(i))
        return;
    PaperIF &m = doc_.manager();
    const std::int32_t a = active();
    const std::int32_t count = m.layerCount();
    switch (id) {
    case kClip: {
        // clipState is asked only for a plain layer; a folder gets an empty optional and so stays
        // disabled.
        const std::optional<ClipState> clip = i.isFolder ? std::nullopt : m.clipState(a);
        state.enabled = clip && clip->canClip;
        break;
    }
    case kUnclip:
        state.enabled = !i.isFolder && i.attrs.clipping;
        break;
    case kMergeClipGroup:
        state.enabled = !i.isFolder && i.attrs.visible && i.clippedCount > 0;
        break;
    case kMergeWithLower:
    case kCopyIntoLower:
    case kMoveIntoLower:
    case kMergeDownButton: {
        LayerInfo below;
        // The target is the next lower index, not the next row. The lowest member of a folder has
        // the folder itself at a - 1 and therefore cannot merge down.
        state.enabled = !i.isFolder && count > 1 && a > 0 && info(a - 1, 0, below) &&
                        below.attrs.visible && !below.isFolder;
        break;
    }
    case kMergeAll:
        state.enabled = count > 1;
        break;
    case kMergeAllKeepAlpha: {
        state.enabled = m.visibleLayers(true).count > 1;
        break;
    }
    default:
        break;
    }
}

void LayerMenuCommands::onMerge(int id) {
    const std::int32_t a = active();
    switch (id) {
    case kClip:
    case kUnclip: {
        LayerInfo i;
        if (info(a, 0, i))
            senders_.setLayerClipping(a, id == kClip);
        break;
    }
    case kMergeClipGroup:
        senders_.cmdMergeClipGroup(a);
        break;
    case kMergeWithLower:
        senders_.cmdMergeWithLower(a);
        break;
    case kCopyIntoLower:
        senders_.cmdMergeDown(a, a - 1, 1);
        break;
    case kMoveIntoLower:
        senders_.cmdMergeDown(a, a - 1, 2);
        break;
    case kMergeDownButton:
        // Alt sends the same as kCopyIntoLower and Shift the same as kMoveIntoLower; Alt wins when
        // both are held.
        if (doc_.altDown())
            senders_.cmdMergeDown(a, a - 1, 1);
        else if (doc_.shiftDown())
            senders_.cmdMergeDown(a, a - 1, 2);
        else
            senders_.cmdMergeWithLower(a);
        break;
    case kMergeAll:
        senders_.cmdMergeAllLayers(a, 0);
        break;
    case kMergeAllKeepAlpha:
        senders_.cmdMergeAllLayers(a, 3);
        break;
    default:
        break;
    }
}

// Clearing outside the paper depends on the layer's rectangle and not on the selection; the other
// commands need selected pixels.
void LayerMenuCommands::selectedPartRule(int id, CommandState &state) {
    LayerInfo i;
    state.enabled = readable(i) && !i.isFolder &&
                    (id == kClearOutsidePaper ? !insidePaper(i.rect, doc_.manager().paperSize())
                                              : selectionHasPixels());
}

// Shift chooses another pair of senders for splitting and copying. The final branch serves
// kClearOutsidePaper, the one other id the table sends here.
void LayerMenuCommands::onSelectedPart(int id) {
    const std::int32_t a = active();
    const std::int32_t selection = doc_.manager().currentMask();
    const bool shift = doc_.shiftDown();
    if (id == kSplitSelection)
        shift ? senders_.cmdCutSelectionToLayer(a, selection)
              : senders_.cmdSelectionToLayer(a, selection, true);
    else if (id == kCopySelection)
        shift ? senders_.cmdCopySelectionToLayer(a, selection)
              : senders_.cmdSelectionToLayer(a, selection, false);
    else
        senders_.cmdClearLayerOutsidePaper(a);
}

} // namespace morvane
