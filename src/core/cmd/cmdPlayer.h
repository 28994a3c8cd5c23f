#pragma once

#include "core/cmd/cmdParam.h"
#include "core/cmd/cmdStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

class CmdMngr;

// What the player tells the document while a stroke is replayed point by point.
class PlayerDocument {
public:
    virtual ~PlayerDocument() = default;
    // After each replayed stroke point: the stroke's layer value; force asks for a redraw now.
    virtual void showStrokeProgress(std::uint16_t layer, bool force) = 0;
};

// Replays a recording (the pages of a script) into a document's command manager, one command
// per call of playCmd, a whole stroke counting as one. The definition and environment packets
// before a command build the player's own context, which goes to the manager with the command,
// so the manager records and runs it exactly as a live one.
class CmdPlayer : public CmdStream {
public:
    // Results of playCmd.
    static constexpr std::int32_t kEnd = 0;
    static constexpr std::int32_t kBusy = 2;
    static constexpr std::int32_t kPaused = 3;
    static constexpr std::int32_t kPlayed = 4;
    static constexpr std::int32_t kStrokePlayed = 7;
    static constexpr std::int32_t kShortRead = -1;
    static constexpr std::int32_t kBadGroup = -2;
    static constexpr std::int32_t kUnmeasurable = -3;
    static constexpr std::int32_t kNoMemory = -4;
    static constexpr std::int32_t kRefusedDefinition = -5;
    static constexpr std::int32_t kRefusedCommand = -6;
    static constexpr std::int32_t kLoadInRecording = -7;
    static constexpr std::int32_t kMissingExtra = -8;
    static constexpr std::int32_t kMalformed = -9;
    static constexpr std::int32_t kStrokeOpen = -10;
    static constexpr std::int32_t kException = -11;

    // The context starts with the defaults a document's first command would bring.
    CmdPlayer();

    bool isValid() const override { return pageCount() > 0 && capacity() != 0; }

    // Empties the player for a new script: pages, counters, flags and read position.
    void clear();
    // Takes the pages of a recording whose complete commands end at used, with its command
    // count and the version the file stated. False, changing nothing, when they do not fit.
    bool load(std::vector<std::unique_ptr<PacketPage>> pages, std::uint32_t used,
              std::uint32_t commandCount, std::uint32_t version);

    // Replays the next command; header receives the group and code of the last packet read
    // (group 4, code 255 at the end). See the k* results.
    std::int32_t playCmd(std::uint8_t header[2]);

    void setManager(CmdMngr *manager) { manager_ = manager; }
    void setDocument(PlayerDocument *document) { document_ = document; }

    bool playing = false;
    bool paused = false;
    std::uint32_t readPos = 0;
    std::uint32_t playedCount = 0;
    // The version the script stated (above 46 it could not be read).
    std::uint32_t scriptVersion = kVersion;

    // The command last handed to the manager; its body stays valid until the next call.
    const CmdParam &lastParams() const { return lastParams_; }
    // The layer of the last stroke begun.
    std::uint16_t strokeLayer() const { return strokeLayer_; }

private:
    // Step results that keep the loop going: a stroke was opened, a block of points was sent.
    static constexpr std::int32_t kStrokeOpened = 5;
    static constexpr std::int32_t kPointBlock = 6;

    std::int32_t playLoop(std::uint8_t header[2]);
    std::int32_t playDefinition(std::uint8_t code);
    std::int32_t playEnvironment(std::uint8_t code);
    std::int32_t replayCommand(std::uint8_t group, std::uint8_t code);
    std::int32_t replayStroke(CmdParam &command);
    // The paper tone (0) or the matiere tone (1).
    std::int32_t playCmdStat_TEXTURE(int which);
    std::int32_t playCmdStat_PATTERN(bool shortForm);
    std::int32_t playCmdStat_PenShape();
    std::int32_t playStatText();
    std::int32_t playStatGradient();
    // Reads an image object (header and stored bytes) into the map under id, replacing an
    // object of the same id.
    std::int32_t readObject(CmdMap &map, std::uint32_t id, const char *name);
    // Reads n bytes at the read position (across pages) and moves past them.
    bool take(std::uint8_t *target, std::uint64_t n);
    // Reads n bytes into a new buffer: 1, kShortRead or kNoMemory.
    std::int32_t takeNew(std::vector<std::uint8_t> &out, std::uint64_t n);
    // Sizes the body buffer for a packet of total bytes.
    bool sizeBody(std::uint64_t total);
    // Turns the recorded name (the extra data, CP932) back into the command's name.
    std::int32_t restoreName(CmdParam &command, std::uint32_t slot);

    bool busy_ = false;
    CmdMngr *manager_ = nullptr;
    PlayerDocument *document_ = nullptr;
    std::vector<std::uint8_t> body_;
    std::string name_;
    CmdParam lastParams_;
    std::uint16_t strokeLayer_ = 0xFFFF;
};

} // namespace morvane
