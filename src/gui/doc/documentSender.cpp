/*
 * Carries out the senders' interface on a real document, mostly by handing calls straight to the
 * document or the main frame. Some members add logic: sendCommand stamps the document before
 * sending, checkEditable folds a yes or no and a code into one number, and the two property
 * editors run an installed dialog and send the result through a sender built on this same object.
 * The installed dialogs are shared by all documents, while the flag that a dialog is open lives in
 * the document, so the layer and mask dialogs exclude each other there.
 */
#include "gui/doc/documentSender.h"

#include "core/base/appException.h"
#include "core/base/messageSink.h"
#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerInfo.h"
#include "gui/base/waitCursor.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/layerSenders.h"
#include "gui/doc/selectionSenders.h"
#include "gui/doc/zarelDoc.h"

#include <QApplication>
#include <QGuiApplication>

#include <algorithm>

namespace morvane {

PaperIF &DocumentSender::manager() {
    return doc_.paperIF();
}

CmdContext &DocumentSender::liveContext() {
    return doc_.context();
}

bool DocumentSender::sendCommand(const CmdParam &command, Stamp stamp) {
    if (stamp == Stamp::Full) {
        // A local object that lives until the return, so it spans both the stamping and the send.
        const WaitCursor wait;
        doc_.stampLocale();
        return doc_.send(command);
    }
    // Stamping has to come before the send for the command to go out with it; a stamp that is
    // neither Full nor Locale sends the command as it is.
    if (stamp == Stamp::Locale)
        doc_.stampLocale();
    return doc_.send(command);
}

// Zero means the edit may go ahead, so callers compare with 0. The refusal of a single-colour
// layer, for one, has no code and comes back as -1.
std::int32_t DocumentSender::checkEditable(std::uint32_t flags) {
    std::int32_t code = 0;
    if (doc_.checkEditable(flags, &code))
        return 0;
    // Some refusals carry no code of their own; they refuse all the same.
    return code != 0 ? code : -1;
}

bool DocumentSender::baseTest() {
    std::int32_t code = 0;
    // A paper refused merely for want of a layer still passes; a refusal with another code does
    // not.
    return doc_.checkEditable(EditFlag::kFolderOk, &code) || code == CZarelDoc::kRefusedNoLayer;
}

bool DocumentSender::selectionEnabled() {
    return doc_.selectionEnabled;
}

void DocumentSender::setSelectionEnabled(bool enabled) {
    doc_.selectionEnabled = enabled;
}

void DocumentSender::refreshToolWindow(std::int32_t which) {
    CZarelDoc::frame().refreshToolWindow(which, 0);
}

bool DocumentSender::retargetFilter(std::int32_t) {
    // No filter dialog stays open beside the document yet.
    return true;
}

bool DocumentSender::cmdSingleColorToSelection(std::uint16_t combineMode) {
    return doc_.cmdSingleColorToSelection(combineMode);
}

bool DocumentSender::cmdSelectionToSingleColor(std::uint8_t blendMode, std::uint8_t opacity,
                                               std::uint32_t color) {
    return doc_.cmdSelectionToSingleColor(blendMode, opacity, color);
}

bool DocumentSender::cmdPaperSize(std::int32_t anchor, Size size) {
    return doc_.cmdPaperSize(anchor, size);
}

bool DocumentSender::cmdPaperTrim(const Box &rect) {
    return doc_.cmdPaperTrim(rect, true);
}

bool DocumentSender::cmdPaperResample(Size size) {
    return doc_.cmdPaperResample(size);
}

bool DocumentSender::cmdPaperDpi(std::int32_t dpi) {
    return doc_.cmdPaperDpi(dpi);
}

bool DocumentSender::cmdPaperColor(std::uint32_t color) {
    return doc_.cmdPaperColor(color);
}

bool DocumentSender::cmdPaperColorToLayer() {
    return doc_.cmdPaperColorToLayer();
}

bool DocumentSender::cmdClearOutsidePaper() {
    return doc_.cmdClearOutsidePaper();
}

bool DocumentSender::playing() {
    return doc_.isPlaying();
}

QWidget *DocumentSender::dialogParent() {
    return doc_.activeViewWidget();
}

std::uint32_t DocumentSender::effectDensity() {
    // Percent to thousandths; a negative setting is no density.
    return static_cast<std::uint32_t>(std::max(CZarelDoc::frame().toolOpacity(), 0)) * 10;
}

namespace {

DocumentSender::LayerPropertiesDialog &layerPropertiesDialog() {
    // Created on the first call, so a dialog can be installed at any point of start-up. Until then
    // the function is empty, which editLayerProperties tests before calling it.
    static DocumentSender::LayerPropertiesDialog dialog;
    return dialog;
}

DocumentSender::MaskPropertiesDialog &maskPropertiesDialog() {
    static DocumentSender::MaskPropertiesDialog dialog;
    return dialog;
}

} // namespace

void DocumentSender::setMaskPropertiesDialog(MaskPropertiesDialog dialog) {
    maskPropertiesDialog() = std::move(dialog);
}

void DocumentSender::setLayerPropertiesDialog(LayerPropertiesDialog dialog) {
    layerPropertiesDialog() = std::move(dialog);
}

void DocumentSender::editLayerProperties(std::int32_t layer) {
    // One properties dialog per document at a time.
    if (doc_.propertyDialogOpen || !layerPropertiesDialog() || doc_.paper() == nullptr)
        return;
    LayerInfo edited;
    // Set for as long as the dialog is up, so that a second request for this document, for a layer
    // or a mask, returns at once.
    doc_.propertyDialogOpen = true;
    const bool ok = layerPropertiesDialog()(dialogParent(), doc_.paperIF(), layer, edited);
    doc_.propertyDialogOpen = false;
    // Read after the dialog has closed, because the layer may have changed or gone while it was
    // open.
    LayerInfo current;
    resetLayerInfo(current, 0);
    // Only a change is sent, against the layer as it is now.
    if (!ok || !doc_.paperIF().isValid() || !doc_.paperIF().layerInfo(layer, current) ||
        edited.equals(current))
        return;
    // Asked after the unchanged case has returned, so pressing OK without an edit does not beep.
    if (checkEditable(EditFlag::kFolderOk) != 0) {
        beep();
        return;
    }
    LayerSenders(*this).cmdSetLayerAttr(layer, edited);
}

void DocumentSender::editMaskProperties(std::int32_t mask) {
    if (doc_.propertyDialogOpen || !maskPropertiesDialog() || doc_.paper() == nullptr)
        return;
    std::string name;
    doc_.propertyDialogOpen = true;
    const bool renamed = maskPropertiesDialog()(dialogParent(), doc_.paperIF(), mask, name);
    doc_.propertyDialogOpen = false;
    // The dialog may be opened for mask 0, but nothing is sent for it even when the answer is
    // true.
    if (!renamed || mask <= 0)
        return;
    if (checkEditable(EditFlag::kFolderOk) != 0) {
        beep();
        return;
    }
    // No comparison with the old name is made here, unlike for layers; the dialog's answer alone
    // decides that the name changed.
    SelectionSenders(*this).cmdRenameMask(mask, name);
}

bool DocumentSender::propertiesOpen() {
    return doc_.propertyDialogOpen;
}

bool DocumentSender::shiftDown() {
    // Asks the window system for the keys held at this moment; keyboardModifiers would give the
    // state as of the last event received.
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
}

bool DocumentSender::altDown() {
    return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0;
}

std::uint32_t DocumentSender::currentColor() {
    return CZarelDoc::frame().foregroundColor();
}

std::uint32_t DocumentSender::secondColor() {
    return CZarelDoc::frame().backgroundColor();
}

void DocumentSender::showErrorCode(std::int32_t code) {
    // The namespace has to be written out: the bare name would find this member first and call
    // itself without end.
    morvane::showErrorCode(code);
}

void DocumentSender::warn(const std::string &text) {
    threadSink().warning(text);
}

void DocumentSender::beep() {
    QApplication::beep();
}

} // namespace morvane
