#pragma once

#include "platform/file.h"

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <vector>

namespace morvane {

class BlkImgChannel;
class BlkPlanes;
class Mask;

// "BIMG" blocks: one 8-bit block plane as a 60-byte plane header (channel, rectangle, block
// size and grid) followed by runs of blocks in grid order, row by row: uniform runs (one
// 32-bit value per block) and data runs (the blocks' pixels compressed as one stream, at most
// 128 KiB of pixels per run).

inline constexpr std::uint32_t kPlaneHeaderSize = 60;
// Channels: 0..3 the colour planes (and 0 the plane of a mask), 16 + n extra plane n.
inline constexpr std::int32_t kExtraChannelBase = 16;

// The data runs of many planes compressed side by side before they are written, so that the
// planes of several layers, small ones and the tails of large ones, share the worker threads.
class PackedPlanes {
public:
    struct Plane;
    PackedPlanes();
    ~PackedPlanes();
    PackedPlanes(const PackedPlanes &) = delete;
    PackedPlanes &operator=(const PackedPlanes &) = delete;

    // Compresses the data runs of these planes on the worker pool, replacing what was held.
    // Holds nothing when that fails (the planes are then compressed as they are written).
    void pack(const std::vector<const BlkImgChannel *> &planes) noexcept;
    void clear() noexcept;
    // A plane's runs, or null when they are not held.
    const Plane *find(const BlkImgChannel &plane) const;

private:
    std::vector<std::unique_ptr<Plane>> planes_;
};

// The planes a save writes, compressed ahead of their writing a window at a time: a window
// takes planes in writing order while their allocated blocks stay under a bound (and at least
// one plane), so that what is held stays bounded however large a layer is. The bound is an
// eighth of the save's allocated blocks (at least kLeastWindowBytes, at most the bound given),
// so that a small save is written in several windows too and its writing overlaps most of
// its compression. While the caller
// writes the planes of one window, the next is compressed on a thread of its own, which
// spreads it over the worker pool, so that writing the file overlaps the compression. Both
// threads only read the planes. With the pool set to one thread, with the allocation-failure
// hook armed (its count must fall on the same allocation on every run), or when no thread can
// be started, a window is compressed when its first plane is asked for. writePlane compresses
// a plane that is not here itself; the bytes written are the same either way.
class PlanePacker {
public:
    // What a window holds at most, in bytes of allocated blocks.
    static constexpr std::int64_t kWindowBytes = std::int64_t{64} << 20;
    // The windows a save is cut into at least, and the least bound of a window.
    static constexpr std::int64_t kWindowsAtLeast = 8;
    static constexpr std::int64_t kLeastWindowBytes = std::int64_t{4} << 20;

    // The planes in the order they are written.
    explicit PlanePacker(std::vector<const BlkImgChannel *> planes,
                         std::int64_t windowBytes = kWindowBytes);
    // Waits for a window still being compressed.
    ~PlanePacker();
    PlanePacker(const PlanePacker &) = delete;
    PlanePacker &operator=(const PlanePacker &) = delete;

    // A plane's runs, waiting for its window; planes are asked for in writing order (a plane
    // skipped is passed by). Null for a plane not in the list or one that could not be packed.
    const PackedPlanes::Plane *runsOf(const BlkImgChannel &plane);

private:
    // Where the window after the one ending at `from` ends.
    std::size_t windowEnd(std::size_t from) const;
    // Begins compressing the window after the ready one.
    void startNext();
    // Makes the next window the ready one, compressing it here when it was not begun.
    void advance();

    std::vector<const BlkImgChannel *> planes_;
    // The bytes of each plane's allocated blocks.
    std::vector<std::int64_t> planeBytes_;
    std::int64_t windowBytes_ = 0;
    // The ready window is planes_[readyBegin_, readyEnd_), the next [readyEnd_, nextEnd_).
    std::size_t readyBegin_ = 0;
    std::size_t readyEnd_ = 0;
    std::size_t nextEnd_ = 0;
    std::unique_ptr<PackedPlanes> ready_;
    std::unique_ptr<PackedPlanes> next_;
    std::future<void> pending_;
};

namespace BlockFileWriter {

// One "BIMG" block: 41 for a plane that is not valid or a block not in the expected state,
// 40 for an allocated block of the wrong size, 2 without memory, 42 when compression fails.
// The runs come from `packer` when it holds the plane.
std::int32_t writePlane(File &file, BlkImgChannel &plane, std::int32_t channel,
                        PlanePacker *packer = nullptr);
// The four colour planes of a layer (channels 0..3); 20 for a set that is not of a colour kind.
std::int32_t writeBlkImgBGRA8(File &file, BlkPlanes &planes, PlanePacker *packer = nullptr);
// Every plane of an extra set (channels 16 + n); 20 for a set that is not 8-bit.
std::int32_t writeBlkImgExt8(File &file, BlkPlanes &planes, PlanePacker *packer = nullptr);
// A mask's plane (channel 0): 3 without image, 20 for another kind of mask or plane set.
std::int32_t writeBlkImgA8(File &file, Mask &mask);

} // namespace BlockFileWriter

namespace BlockFileReader {

// One "BIMG" block into the plane of the set its channel names (16 + n counts as n). A plane
// stored with the set's block size must have the set's grid; one stored with another block
// size is painted into the set's own grid. 13, 32, 33 for the head; 41 for a plane that does
// not fit or a run that is not sound; 2, 43, 58, 60 as the runs go.
std::int32_t readBlkImg(File &file, BlkPlanes &planes);
// count "BIMG" blocks into the set. A plane that fails stays as it was and is stepped over,
// so the others are still read, and its code is the result; 13, 32, 33, 14 when a block
// cannot be stepped over (its head cannot be read, is not "BIMG" or runs past the file).
std::int32_t readPlanes(File &file, BlkPlanes &planes, std::int32_t count);
// The two extra planes of a layer: 61 unless the set is the grey-and-alpha kind.
std::int32_t readExtraPlanes(File &file, BlkPlanes &planes);
// Steps over one "BIMG" block: 13, 32, 33 when its head cannot be read or is not one, 14
// when it runs past the end of the file.
std::int32_t skipImageBlock(File &file);

} // namespace BlockFileReader

} // namespace morvane
