/*
 * Replays a recording by reading its packets in order from readPos up to the end of the last
 * complete command. Definition and environment packets fill records of the context, while the
 * other groups are rebuilt as commands with source 1 and handed to the manager, which reads that
 * same context; packet order therefore matters. A recording has to be loaded and a manager set
 * before commands can play. Each playCmd() call runs the loop until a command or a whole stroke is
 * done or a packet fails. Point blocks are split into single points again, as live drawing sends
 * them.
 */
#include "core/cmd/cmdPlayer.h"

#include "core/base/appException.h"
#include "core/base/byteFields.h"
#include "core/base/messageSink.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/definitionBodies.h"
#include "core/cmd/environmentBodies_p.h"
#include "core/cmd/layerBodies.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/paperBodies.h"
#include "core/cmd/penBodies_p.h"
#include "core/cmd/programLimits_p.h"
#include "core/cmd/selectionBodies.h"
#include "core/cmd/strokeBodies.h"
#include "core/materials/materialItem.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <new>

namespace morvane {

namespace {

// The body buffer is not made smaller than this, so small packets share one allocation.
constexpr std::uint32_t kMinBody = 256;
constexpr std::uint32_t kPointSize = StrokePointExtra::kSize;

// FILETIME ticks (100 ns since 1601) of the local calendar time at time value 0, read as if it
// were UTC; 0 when the conversion fails.
std::uint64_t localEpochFileTime() {
    const std::time_t zero = 0;
    std::tm local{};
    if (::localtime_r(&zero, &local) == nullptr)
        return 0;
    // The local calendar fields are read back as UTC, so the result is the zone's offset at time
    // 0. For a zone nine hours ahead this is 32400, and the next line gives (32400 + 11644473600)
    // * 10000000 = 116445060000000000.
    const std::time_t seconds = ::timegm(&local);
    return static_cast<std::uint64_t>(seconds + 11644473600LL) * 10000000ULL;
}

// The format must hold exactly one %d, because the id is passed as an int. Longer lines are cut to
// fit the buffer.
void infoLine(const char *format, std::uint32_t id) {
    char text[128];
    std::snprintf(text, sizeof text, format, static_cast<int>(id));
    logInfo(text);
}

// Clears the busy flag on every way out of a call.
struct BusyScope {
    bool &flag;
    explicit BusyScope(bool &f) : flag(f) { flag = true; }
    ~BusyScope() { flag = false; }
};

} // namespace

// Gives the context its starting values before any packet is read, since a packet replaces only
// the records it names.
CmdPlayer::CmdPlayer() {
    CmdContext &ctx = context();
    ctx.setFileTime(localEpochFileTime());
    const ProgramLimits &limits = programLimits();
    ctx.setPaperLimits(limits.maxWidth, limits.maxHeight, limits.maxBrushSize);
    ctx.set(LayerStateBody{});
    ctx.setPaperTone(nullptr);
    ctx.setMatiereTone(nullptr);
    ctx.setPattern(nullptr);
    ctx.resetFont({});
    ctx.setText({});
}

void CmdPlayer::clear() {
    clearPages();
    playing = false;
    paused = false;
    readPos = 0;
    playedCount = 0;
    scriptVersion = kVersion;
}

// Takes over the pages. When they are not accepted, the counters, the version and the read
// position are not set.
bool CmdPlayer::load(std::vector<std::unique_ptr<PacketPage>> pages, std::uint32_t used,
                     std::uint32_t commandCount, std::uint32_t version) {
    if (!adoptPages(std::move(pages), used))
        return false;
    // This is the limit that take() and playCmd() read up to, so bytes past the used length are
    // not played.
    setLastPacketStart(used);
    setCommandCount(commandCount);
    scriptVersion = version;
    readPos = 0;
    return true;
}

// Takes all n bytes or reports failure; readPos moves only after the whole copy succeeded.
bool CmdPlayer::take(std::uint8_t *target, std::uint64_t n) {
    if (n == 0)
        return true;
    // The sum is made in 64 bits because a 32-bit one could wrap: readPos 100 plus 4294967290
    // would become 94 and pass the test.
    if (std::uint64_t{readPos} + n > lastPacketStart() || readAcross(readPos, target, n) != n)
        return false;
    readPos += static_cast<std::uint32_t>(n);
    return true;
}

// Returns 1 on success, otherwise the code to hand on, so callers compare with 1 and return
// anything else unchanged.
std::int32_t CmdPlayer::takeNew(std::vector<std::uint8_t> &out, std::uint64_t n) {
    // Nothing is allocated for bytes the recording does not hold.
    if (std::uint64_t{readPos} + n > lastPacketStart())
        return kShortRead;
    try {
        out.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    return take(out.data(), n) ? 1 : kShortRead;
}

std::int32_t CmdPlayer::playCmd(std::uint8_t header[2]) {
    if (paused)
        return kPaused;
    // A call made while another is still running is refused, as both would move readPos and share
    // the body buffer.
    if (busy_)
        return kBusy;
    BusyScope scope(busy_);
    if (readPos >= lastPacketStart()) {
        // No packet was read, so the header gets a fixed pair instead of keeping what the caller
        // had in it.
        header[0] = kGroupPaper;
        header[1] = 255;
        return kEnd;
    }
    // Cleared for each call, so bits left by the previous command do not carry over.
    context().changedBits = 0;
    try {
        return playLoop(header);
    } catch (const std::bad_alloc &) {
        // bad_alloc is itself a std::exception, so it has to be caught first to be reported as
        // lack of memory.
        return kNoMemory;
    } catch (const std::exception &) {
        // The program's own exceptions (file, application) end the replay with a message.
        saveCaughtException();
        threadSink().error(AppException::messageOf(4));
    } catch (...) {
        reportUnexpectedException("CmdPlayer::playCmd", saveCaughtException());
    }
    return kException;
}

std::int32_t CmdPlayer::playLoop(std::uint8_t header[2]) {
    bool strokeOpen = false;
    for (;;) {
        // Only the complete commands of the recording are read.
        if (!take(header, 2))
            return kShortRead;
        const std::uint8_t group = header[0];
        const std::uint8_t code = header[1];
        // An open stroke accepts only its points and its end. Even a definition in between stops
        // the replay, so the context cannot change in the middle of a stroke.
        if (strokeOpen && group != kGroupStrokePoints && group != kGroupStrokeEnd)
            return kStrokeOpen;
        std::int32_t result;
        switch (group) {
        case kGroupDefinition:
            result = playDefinition(code);
            break;
        case kGroupEnvironment:
            result = playEnvironment(code);
            break;
        case kGroupPaper:
        case kGroupLayer:
        case kGroupSelection:
        case kGroupFill:
        case kGroupFilter:
        case kGroupStrokeBegin:
        case kGroupStrokePoints:
        case kGroupStrokeEnd:
        case kGroupBleed:
            result = replayCommand(group, code);
            break;
        default:
            return kBadGroup;
        }
        // readPos is not set back on failure. The next call would go on behind the bytes already
        // taken, not at the start of this packet.
        if (result < 0)
            return result;
        if (result == kStrokeOpened) {
            strokeOpen = true;
        } else if (result == kPlayed || result == kStrokePlayed) {
            // A stroke is counted at its end only, as its begin packet takes the branch above.
            // Other results that are not negative just let the loop read the next packet.
            ++playedCount;
            return result;
        }
    }
}

std::int32_t CmdPlayer::playDefinition(std::uint8_t code) {
    PacketExtent extent;
    if (!measure(kGroupDefinition, code, readPos, extent))
        return kUnmeasurable;
    CmdContext &ctx = context();
    CtxRec rec = CtxRec::Count;
    if (extent.bodyLength != 0) {
        // The body is read straight into the context's record, so a length above the record's size
        // would write past it. A shorter body is allowed and leaves the rest of the record as it
        // was.
        if (!recordOfPacket(kGroupDefinition, code, rec) ||
            extent.bodyLength > recordInfo(rec).size)
            return kUnmeasurable;
        if (!take(ctx.record(rec), extent.bodyLength))
            return kShortRead;
    }
    std::int32_t result = 1;
    // Only the body has been taken so far. The helpers read what follows it, such as an image,
    // text or gradient stops, and learn from the record just filled how much to expect.
    switch (code) {
    case kDefinitionPaperTone:
        result = playCmdStat_TEXTURE(0);
        break;
    case kDefinitionMatiereTone:
        result = playCmdStat_TEXTURE(1);
        break;
    case kDefinitionPatternShort:
        result = playCmdStat_PATTERN(true);
        break;
    case kDefinitionPattern:
        result = playCmdStat_PATTERN(false);
        break;
    case kDefinitionText:
        result = playStatText();
        break;
    case kDefinitionGradient:
        result = playStatGradient();
        break;
    case kDefinitionPenShape:
        result = playCmdStat_PenShape();
        break;
    default:
        break;
    }
    // This runs even when a helper failed, and a refusal here replaces the helper's own code.
    if (!ctx.markChanged(code))
        return kRefusedDefinition;
    return result;
}

std::int32_t CmdPlayer::readObject(CmdMap &map, std::uint32_t id, const char *name) {
    const bool present = map.contains(id);
    char line[128];
    if (present) {
        // The doubled percent sign survives this first formatting as %d, which infoLine() then
        // fills with the id.
        std::snprintf(line, sizeof line, "CmdPlayer::%s: already cached OBJECT id = %%d.\n", name);
        infoLine(line, id);
    }
    std::uint8_t head[ImageObjectHeader::kSize];
    if (!take(head, sizeof head))
        return kShortRead;
    const ImageObjectHeader h = ImageObjectHeader::parse(head);
    // Checked before storedSize is used, as that field decides how much is allocated and read.
    if (!h.plausible())
        return kMalformed;
    std::vector<std::uint8_t> data;
    if (const std::int32_t got = takeNew(data, h.storedSize); got != 1)
        return got;
    if (present) {
        std::snprintf(line, sizeof line, "CmdPlayer::%s: remove former cached OBJECT id = %%d.\n",
                      name);
        infoLine(line, id);
        // The old object goes only after the new one was read completely, so a short read or lack
        // of memory leaves it in the map.
        map.remove(id);
    }
    return map.append(id, head, data.data()) == 1 ? 1 : kMalformed;
}

// Index 0 is the paper tone and 1 the matiere tone. A tone is followed by its own record, a mapped
// texture by an image object unless it is marked as cached.
std::int32_t CmdPlayer::playCmdStat_TEXTURE(int which) {
    const MaterialBody m =
        context().read<MaterialBody>(which == 0 ? CtxRec::PaperTone : CtxRec::MatiereTone);
    if (m.isTone())
        return take(context().toneRecord(which), ToneRec::kSize) ? 1 : kShortRead;
    if (!m.isMapped(PatternParams::kTexture))
        return kMalformed;
    const std::uint32_t id = m.material.serial;
    // A cached material brings no image with it, so its id must already be in the map from an
    // earlier packet.
    if (m.cached())
        return context().textures().contains(id) ? 1 : kMalformed;
    return readObject(context().textures(), id, "playCmdStat_TEXTURE");
}

std::int32_t CmdPlayer::playCmdStat_PATTERN(bool shortForm) {
    // The short form names the material alone: the pattern block becomes zero.
    if (shortForm)
        std::fill_n(context().record(CtxRec::Pattern) + MaterialBody::kSize,
                    PatternBody::kSize - MaterialBody::kSize, 0);
    const MaterialBody m = context().read<MaterialBody>(CtxRec::Pattern);
    if (m.isTone())
        return 1;
    if (!m.isMapped(PatternParams::kPattern))
        return kMalformed;
    const std::uint32_t id = m.material.serial;
    if (m.cached())
        return context().patterns().contains(id) ? 1 : kMalformed;
    return readObject(context().patterns(), id, "playCmdStat_PATTERN");
}

std::int32_t CmdPlayer::playCmdStat_PenShape() {
    const PenShapeBody shape = context().read<PenShapeBody>();
    // Only image tips have data behind the body; other shapes are complete with the record.
    if (!shape.isImageTip())
        return 1;
    if (shape.cached())
        return context().penShapes().contains(shape.serial) ? 1 : kMalformed;
    return readObject(context().penShapes(), shape.serial, "playCmdStat_PenShape");
}

std::int32_t CmdPlayer::playStatText() {
    const std::uint16_t length = context().read<TextBody>().byteLength;
    if (length == 0)
        return 1;
    std::vector<std::uint8_t> text;
    if (const std::int32_t got = takeNew(text, length); got != 1)
        return got;
    // The recorded bytes need not hold a zero: the context takes them up to their length.
    return context().setTextRaw(text.data(), text.size()) ? 1 : kRefusedDefinition;
}

std::int32_t CmdPlayer::playStatGradient() {
    const GradientBody r = context().read<GradientBody>();
    CmdGradient &g = context().gradient();
    g.type = r.type;
    g.backAndForth = r.backAndForth;
    g.repeatMethod = r.repeatMethod;
    g.repeatCount = r.repeatCount;
    // The settings above are stored before the stops are read, so they stay changed even if the
    // stops fail. A count of 0 leaves the stops already there untouched.
    g.ownSettings = true;
    const std::uint16_t count = r.stopCount;
    if (count == 0)
        return 1;
    const std::uint32_t bytes = std::uint32_t{count} * CmdGradient::kStopSize;
    // Stops that would need more than one page are refused before anything is allocated.
    if (bytes > kPageSize)
        return kShortRead;
    std::vector<std::uint8_t> stops;
    if (const std::int32_t got = takeNew(stops, bytes); got != 1)
        return got;
    return g.setStops(stops.data(), count) ? 1 : kRefusedDefinition;
}

std::int32_t CmdPlayer::playEnvironment(std::uint8_t code) {
    CtxRec rec;
    if (!recordOfPacket(kGroupEnvironment, code, rec))
        return kUnmeasurable;
    // Environment packets are not measured: the body is exactly as long as its record.
    if (!take(context().record(rec), recordInfo(rec).size))
        return kShortRead;
    context().mark(rec);
    return 1;
}

// Makes body_ hold at least total bytes; its old contents may be lost. With 5000 bytes held, a
// total of 1000 changes nothing and a total of 100 shrinks it to 256. With 256 held, a total of
// 300 grows it to 300.
bool CmdPlayer::sizeBody(std::uint64_t total) {
    try {
        if (body_.size() >= total) {
            // A buffer grown by a large packet is given back once small ones follow.
            if (total <= kMinBody && body_.size() != kMinBody) {
                body_.assign(kMinBody, 0);
                // assign() alone lowers the size but keeps the capacity, so the memory is given
                // back separately.
                body_.shrink_to_fit();
            }
        } else {
            body_.assign(std::max<std::uint64_t>(total, kMinBody), 0);
        }
    } catch (const std::bad_alloc &) {
        // With size 0 the next call allocates afresh instead of relying on a buffer that could not
        // be made.
        body_.clear();
        return false;
    }
    return true;
}

// Turns a recorded name back into the form of a live command. Returns 0 both when a name was
// restored and when there is none, and kMissingExtra when the slot announces a name but no extra
// data came with it.
std::int32_t CmdPlayer::restoreName(CmdParam &command, std::uint32_t slot) {
    if (std::uint64_t{slot} + 8 > static_cast<std::uint32_t>(command.bodyLength))
        return 0;
    std::uint8_t *at = body_.data() + slot;
    if (getU32(at) == 0)
        return 0;
    if (command.extraLength == 0 || command.extra == nullptr)
        return kMissingExtra;
    // The name ends at its first zero, and never beyond the extra data it came in.
    const auto *bytes = reinterpret_cast<const char *>(command.extra);
    const std::size_t length = std::find(bytes, bytes + command.extraLength, '\0') - bytes;
    // Kept in a member because command.name points into it and has to outlive this call. The next
    // restored name replaces it.
    name_ = cp932ToUtf8(std::string_view(bytes, length));
    // The handler fills the slot itself from the name, so the recorded value is cleared and the
    // extra data is dropped below.
    std::memset(at, 0, 8);
    command.name = name_.c_str();
    command.extra = nullptr;
    command.extraLength = 0;
    return 0;
}

std::int32_t CmdPlayer::replayCommand(std::uint8_t group, std::uint8_t code) {
    PacketExtent extent;
    if (!measure(group, code, readPos, extent))
        return kUnmeasurable;
    const bool pointBlock = group == kGroupStrokePoints || group == kGroupStrokeEnd;
    // An empty block of stroke points is malformed, not a marker to pass over.
    if (extent.bodyLength == 0 && extent.extraLength == 0 && !pointBlock)
        return kPlayed;
    if (group == kGroupPaper && code == kPaperLoad)
        return kLoadInRecording;
    // The last parameters point into body_, which sizeBody() may reallocate, so they are reset
    // before that happens.
    lastParams_ = CmdParam{};
    const std::uint64_t total = std::uint64_t{extent.bodyLength} + extent.extraLength;
    if (!sizeBody(total))
        return kNoMemory;
    if (!take(body_.data(), total))
        return kShortRead;

    CmdParam command;
    command.group = group;
    command.code = code;
    command.source = 1;
    command.bodyLength = static_cast<std::int32_t>(extent.bodyLength);
    command.body = body_.data();
    if (extent.extraLength != 0) {
        command.extraLength = static_cast<std::int32_t>(extent.extraLength);
        // Body and extra data were read in one piece, so the extra data starts right where the
        // body ends.
        command.extra = body_.data() + extent.bodyLength;
    }
    std::int32_t named = 0;
    // Only these three commands have a name slot, each at its own offset in the body.
    if (group == kGroupLayer && code == kLayerNew)
        named = restoreName(command, kNewLayerNameSlotAt);
    else if (group == kGroupLayer && code == kLayerAttributes)
        named = restoreName(command, LayerAttributesBody::kNameSlotAt);
    else if (group == kGroupSelection && code == kMaskRename)
        named = restoreName(command, MaskRenameBody::kNameSlotAt);
    if (named < 0)
        return named;

    if (group >= kGroupStrokeBegin && group <= kGroupBleed) {
        const std::int32_t result = replayStroke(command);
        if (result < 0)
            return result;
        // Stored only after success. The copy still points into body_ and stays usable until the
        // next packet is replayed.
        lastParams_ = command;
        return result;
    }
    if (manager_ == nullptr || !manager_->command(command, context()))
        return kRefusedCommand;
    lastParams_ = command;
    return kPlayed;
}

std::int32_t CmdPlayer::replayStroke(CmdParam &command) {
    if (manager_ == nullptr)
        return kRefusedCommand;
    switch (command.group) {
    case kGroupBleed:
        return manager_->command(command, context()) ? kPlayed : kRefusedCommand;
    case kGroupStrokeBegin: {
        // The begin packet brings the first point as its extra data, so exactly one point is
        // required there.
        if (command.bodyLength < static_cast<std::int32_t>(StrokeBeginBody::kSize) ||
            command.extraLength != static_cast<std::int32_t>(kPointSize))
            return kMalformed;
        if (!manager_->command(command, context()))
            return kRefusedCommand;
        const std::optional<StrokeBeginBody> begin = StrokeBeginBody::decode(command.bodyBytes());
        if (!begin)
            return kRefusedCommand;
        // Point blocks do not name a layer, so it is remembered here, and only once the manager
        // has accepted the begin command.
        strokeLayer_ = begin->layer;
        return kStrokeOpened;
    }
    default:
        break;
    }
    // For point blocks the code byte is the number of points, so a block holds 1 to 255 and its
    // body must be exactly that many points long.
    const std::uint32_t n = command.code;
    if (n < 1 || static_cast<std::uint64_t>(command.bodyLength) != std::uint64_t{n} * kPointSize)
        return kMalformed;
    // Live point commands carry the stroke's layer and one point each.
    const std::vector<std::uint8_t> pointBody = StrokeBeginBody::point(strokeLayer()).encode();
    CmdParam point;
    point.group = kGroupStrokePoints;
    point.code = 0;
    point.source = 1;
    point.bodyLength = static_cast<std::int32_t>(pointBody.size());
    point.body = pointBody.data();
    point.extraLength = kPointSize;
    const bool end = command.group == kGroupStrokeEnd;
    // The last point of an end block is held back for the end command. An end block of 5 sends 4
    // points and then the end; one of 1 sends just the end.
    const std::uint32_t streamed = end ? n - 1 : n;
    for (std::uint32_t i = 0; i < streamed; ++i) {
        point.extra = command.body + i * kPointSize;
        // A refusal stops the block here, but points already handed over are not taken back.
        if (!manager_->command(point, context()))
            return kRefusedCommand;
        if (document_ != nullptr)
            document_->showStrokeProgress(strokeLayer(), false);
    }
    if (!end)
        return kPointBlock;
    // The end command reuses the layer body of the points; only the group and the point differ.
    point.group = kGroupStrokeEnd;
    point.extra = command.body + (n - 1) * kPointSize;
    return manager_->command(point, context()) ? kStrokePlayed : kRefusedCommand;
}

} // namespace morvane
