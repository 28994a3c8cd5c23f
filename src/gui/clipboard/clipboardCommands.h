#pragma once

#include <cstdint>
#include <functional>

class QWidget;

namespace morvane {

class ClipPasteSender;
class PaperIF;
struct ClipFormats;

// The Edit menu's clipboard commands. A copy puts one set of formats on the desktop
// clipboard at once: the picture for every program (the desktop's image and the exact packed
// DIB) and this program's private blocks beside it; formats an earlier copy left are gone
// with it, so a paste never mixes a new image with older attributes. Diagnostics go to the
// thread's message sink.

// The desktop's type of this program's packed 32-bit DIB bytes.
inline constexpr const char *kPackedDibType = "application/x-MorvanePackedDib";

// Asks how to take a 32-bit picture from elsewhere: false when cancelled, transparent when
// its alpha is kept.
using AlphaQuestion = std::function<bool(bool &transparent)>;
// The dialog's question with parent as owner.
AlphaQuestion alphaDialog(QWidget *parent);

// The whole picture (the paper's composite) with the paper attributes.
bool copyClipboardDIB(PaperIF &paper, const ClipFormats &formats);
// One layer: its image, the paper attributes, its record named "<name> (コピー)" and its
// two extra planes, each multiplied by the selection when there is one. Only the image is
// required; a failure to build it is shown to the user.
bool copyClipboardLayer(PaperIF &paper, std::int32_t layer, const ClipFormats &formats);
// Copies the active layer and cuts the selected part out of it; false without selected
// pixels (nothing is copied then).
bool cutLayer(PaperIF &paper, ClipPasteSender &sender, const ClipFormats &formats);

// Pastes the clipboard's picture as a new layer above the active one, or (asLayer false) as
// a new paper, which needs both attribute blocks. A 32-bit picture without both attribute
// blocks is asked about. Damaged private blocks count as absent.
bool pasteClipboard(ClipPasteSender &sender, bool asLayer, const ClipFormats &formats,
                    const AlphaQuestion &ask);
// The next way to a new picture: the plain picture as a new paper. 1 made, 0 not made, -1
// cancelled by the user.
std::int32_t newPaperFromClipDib(ClipPasteSender &sender, const ClipFormats &formats,
                                 const AlphaQuestion &ask);
// Whether the clipboard holds a picture to paste (the paste commands' enable test), as it was
// learnt when the clipboard last changed: it never waits for another program.
bool clipboardHasImage();

} // namespace morvane
