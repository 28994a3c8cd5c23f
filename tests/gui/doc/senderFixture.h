/*
 * Stands in for the document in sender tests, so that commands run on a real paper while windows,
 * messages and input state are simulated. A sender asks checkEditable, lays out its body and calls
 * sendCommand, which records the bytes, runs the command and logs the reported change. Calls for
 * windows and messages leave text in the same log, so a test can check their order against the
 * changes. Plain fields hold the answers given to senders, and a test sets them before it calls
 * one.
 */
#pragma once

#include "core/cmd/changeReport.h"
#include "core/cmd/paperCommandFixture.h"
#include "gui/doc/docSender.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::test {

// The document as its senders see it, over the command fixture's real command manager and
// paper: every command sent and every refresh and message is written down.
class SenderFixture : public PaperCommandTest, public DocSender {
protected:
    // One command as handed over, with its outcome. The bytes are copies, so they remain readable
    // after the sender's own buffers are gone.
    struct Sent {
        std::uint8_t group = 0;
        std::uint8_t code = 0;
        std::vector<std::uint8_t> body;
        std::vector<std::uint8_t> extra;
        std::string name;
        Stamp stamp = Stamp::None;
        bool result = false;
    };

    PaperIF &manager() override { return mgr; }
    CmdContext &liveContext() override { return live; }
    bool sendCommand(const CmdParam &command, Stamp stamp) override {
        // Filled by position, so this list must follow the order of the fields in Sent. A null
        // name becomes an empty string, as std::string cannot be built from a null pointer.
        Sent s{command.group, command.code, {}, {}, command.name ? command.name : "", stamp, false};
        if (command.body)
            s.body.assign(command.body, command.body + command.bodyLength);
        if (command.extra)
            s.extra.assign(command.extra, command.extra + command.extraLength);
        // Runs after the copying and before the push, so the stored entry already holds the
        // engine's answer.
        s.result = mgr.command(command, live);
        // Refused commands are recorded too, with result false; only the log entry below depends
        // on success.
        sent.push_back(s);
        // The report belongs to the manager's latest command, so it is turned into text at once,
        // before another command can replace it.
        if (s.result)
            log.push_back(describe(mgr.lastChange()));
        return s.result;
    }
    std::int32_t checkEditable(std::uint32_t flags) override {
        // Logged before answering, so the question appears in the log even when the answer is a
        // refusal.
        log.push_back("edit " + std::to_string(flags));
        return refusal;
    }
    bool baseTest() override { return base; }
    bool selectionEnabled() override { return selectionOn; }
    void setSelectionEnabled(bool enabled) override { selectionOn = enabled; }
    void editMaskProperties(std::int32_t mask) override {
        log.push_back("mask properties " + std::to_string(mask));
    }
    std::uint32_t effectDensity() override { return 600; }
    void editLayerProperties(std::int32_t layer) override {
        log.push_back("properties " + std::to_string(layer));
    }
    bool propertiesOpen() override { return propertiesShown; }
    // The document's paper senders between single-colour layers and the selection, with
    // their bodies as the document lays them out.
    bool cmdSingleColorToSelection(std::uint16_t mode) override {
        // The 14-byte body is written by offset: mode at 0, active layer at 2, current mask at 4.
        // It goes through sendCommand, so unlike the paper calls further down it is recorded and
        // really run.
        Packet p(kGroupPaper, 22, 14);
        p.u16(0, mode).u16(2, static_cast<std::uint16_t>(mgr.activeLayer()));
        p.u16(4, static_cast<std::uint16_t>(mgr.currentMask()));
        return sendCommand(p.param(), Stamp::Locale);
    }
    bool cmdSelectionToSingleColor(std::uint8_t blend, std::uint8_t opacity,
                                   std::uint32_t color) override {
        Packet p(kGroupPaper, 23, 14);
        p.u16(2, static_cast<std::uint16_t>(mgr.activeLayer()));
        // Blend and opacity are single bytes at 6 and 7. The colour starts at 10 and takes four
        // bytes, which ends exactly at the body's length of 14.
        p.u16(4, static_cast<std::uint16_t>(mgr.currentMask())).u8(6, blend).u8(7, opacity);
        p.u32(10, color);
        return sendCommand(p.param(), Stamp::Locale);
    }
    // The paper senders are the document's; here they are only written down.
    bool cmdPaperSize(std::int32_t anchor, Size size) override {
        return paperCall("size " + std::to_string(anchor) + " " + std::to_string(size.w) + "x" +
                         std::to_string(size.h));
    }
    bool cmdPaperTrim(const Box &r) override {
        return paperCall("trim " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                         std::to_string(r.w) + "x" + std::to_string(r.h));
    }
    bool cmdPaperResample(Size size) override {
        return paperCall("resample " + std::to_string(size.w) + "x" + std::to_string(size.h));
    }
    bool cmdPaperDpi(std::int32_t dpi) override { return paperCall("dpi " + std::to_string(dpi)); }
    bool cmdPaperColor(std::uint32_t color) override {
        // The colour is logged in decimal, so 0xFF appears as "paper command colour 255".
        return paperCall("colour " + std::to_string(color));
    }
    bool cmdPaperColorToLayer() override { return paperCall("colour to layer"); }
    bool cmdClearOutsidePaper() override { return paperCall("clear outside"); }
    // Reports success without touching the paper or adding to sent. For example, cmdPaperSize(4,
    // {30, 20}) leaves only "paper command size 4 30x20" in the log.
    bool paperCall(const std::string &what) {
        log.push_back("paper command " + what);
        return true;
    }
    // Derived from the same switch as baseTest, so the two always give opposite answers.
    bool playing() override { return !base; }
    QWidget *dialogParent() override { return nullptr; }
    void refreshToolWindow(std::int32_t which) override {
        log.push_back("window " + std::to_string(which));
    }
    bool retargetFilter(std::int32_t layer) override {
        log.push_back("retarget " + std::to_string(layer));
        return retargetOk;
    }
    bool shiftDown() override { return shift; }
    bool altDown() override { return alt; }
    // Differs from the second colour, so a body shows which of them a sender used. Written
    // little-endian, it reads "30 20 10 ff".
    std::uint32_t currentColor() override { return 0xFF102030; }
    std::uint32_t secondColor() override { return 0xFFFFFFFF; }
    void showErrorCode(std::int32_t code) override {
        log.push_back("error " + std::to_string(code));
    }
    void warn(const std::string &text) override { log.push_back("warn " + text); }
    void beep() override { log.push_back("beep"); }

    // What the engine reports a command changed, as the document would take it: the parts
    // changed, the mask, and where the picture changed.
    static std::string describe(const ChangeReport &change) {
        // The position in this table is the bit number in the report, so the order must follow the
        // bits of ChangeReport. A new bit needs its name at the matching place.
        static const char *const names[] = {"pixels", "list",   "current", "attributes", "mask",
                                            "masks",  "colour", "size",    "dpi",        "paper"};
        std::string out = "change";
        for (std::uint32_t i = 0; i < std::size(names); ++i)
            if (change.has(1u << i))
                out += std::string(" ") + names[i];
        // The mask number is added only when mask pixels changed. Bits 4 and 5 with mask 1 give
        // "change mask masks 1", while a mere reordering gives "change masks" without a number.
        if (change.has(ChangeReport::kMaskPixels))
            out += " " + std::to_string(change.mask);
        if (change.picture == ChangeReport::Picture::Area)
            out += " area";
        else if (change.picture == ChangeReport::Picture::Whole)
            out += " whole";
        return out;
    }

    // The body of the last command sent, as hex bytes separated by blanks.
    std::string lastBody() const { return sent.empty() ? "" : hex(sent.back().body); }
    static std::string hex(const std::vector<std::uint8_t> &bytes) {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (std::uint8_t b : bytes) {
            if (!out.empty())
                out += ' ';
            // High half first, always two digits: 0x0a becomes "0a". The fixed width keeps the
            // text aligned with byte offsets, three characters to a byte.
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        return out;
    }
    // Undoes the last command; false when there was nothing to undo.
    bool undoLast() {
        UndoResult result;
        return mgr.undo(result);
    }
    // Needs an exact match of a whole entry but accepts it at any position, for tests where the
    // order does not matter.
    bool logHas(const std::string &entry) const {
        for (const std::string &e : log)
            if (e == entry)
                return true;
        return false;
    }

    // Grows through the whole test until the test clears it, as does the log.
    std::vector<Sent> sent;
    std::vector<std::string> log;
    // The code checkEditable returns: zero lets the edit go on, and another value is what a sender
    // then passes to showErrorCode.
    std::int32_t refusal = 0;
    bool retargetOk = true;
    bool shift = false;
    // True by default, meaning that no script is playing; clearing it makes baseTest fail and
    // playing answer true.
    bool base = true;
    // Senders can change this one themselves through setSelectionEnabled, so a test may read it
    // back afterwards.
    bool selectionOn = true;
    bool propertiesShown = false;
    bool alt = false;
};

} // namespace morvane::test
