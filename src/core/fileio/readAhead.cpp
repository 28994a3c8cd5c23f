/*
 * Reads the next stretch of a file into one buffer on a separate thread and hands those bytes out
 * later. start launches the read and take settles it first, so the calling thread touches bytes_
 * only while no read is running. Instances nest per thread through current and outer_, so they
 * must be destroyed in the reverse order of their creation, on the thread that made them.
 */
#include "core/fileio/readAhead_p.h"

#include "platform/allocationFaults.h"
#include "platform/workerPool.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <utility>

namespace morvane {

namespace {

thread_local ReadAhead *current = nullptr;

} // namespace

ReadAhead::ReadAhead(File &file)
    : file_(file), outer_(current),
      enabled_(WorkerPool::instance().threadCount() > 1 && !AllocationFaults::armed()) {
    current = this;
}

ReadAhead::~ReadAhead() {
    // The task writes through this into bytes_, so it has to end before the members go.
    if (pending_.valid())
        pending_.wait();
    current = outer_;
}

ReadAhead *ReadAhead::of(const File &file) {
    return current != nullptr && &current->file_ == &file ? current : nullptr;
}

void ReadAhead::start(std::uint64_t offset) {
    if (!enabled_ || pending_.valid())
        return;
    // With 4 MiB held from offset 0, an offset of 2 MiB starts nothing, while one byte further
    // goes on to a new read.
    if (offset >= from_ && offset - from_ + kBytes / 2 <= held_)
        return;
    const std::uint64_t length = file_.length();
    if (offset >= length)
        return;
    const std::uint64_t n = std::min(kBytes, length - offset);
    if (bytes_ == nullptr) {
        bytes_.reset(new (std::nothrow) std::uint8_t[kBytes]);
        if (bytes_ == nullptr)
            return;
    }
    // The new read overwrites bytes_, so what was held must stop counting before the thread
    // starts.
    held_ = 0;
    pendingFrom_ = offset;
    try {
        pending_ = std::async(std::launch::async, [this, offset, n] {
            return std::uint64_t{file_.readAt(offset, bytes_.get(), n)};
        });
    } catch (const std::exception &) {
        // No thread to be had: the caller reads the bytes itself.
    }
}

void ReadAhead::settle() {
    if (!pending_.valid())
        return;
    try {
        held_ = pending_.get();
        from_ = pendingFrom_;
    } catch (const std::exception &) {
        // A read that failed holds nothing: the caller's own read meets the failure.
        held_ = 0;
    }
}

std::uint64_t ReadAhead::take(std::uint8_t *out, std::uint64_t n) {
    settle();
    const std::uint64_t at = file_.position();
    if (at < from_ || at - from_ >= held_)
        return 0;
    const std::uint64_t count = std::min(n, held_ - (at - from_));
    std::memcpy(out, bytes_.get() + (at - from_), count);
    file_.seek(static_cast<std::int64_t>(at + count), File::SeekFrom::Begin);
    return count;
}

std::unique_ptr<std::uint8_t[]> ReadAhead::lendWindow(std::uint64_t &capacity) {
    capacity = windowCapacity_;
    // Zeroed along with the move, so a second call before the buffer comes back yields null and 0.
    windowCapacity_ = 0;
    return std::move(window_);
}

void ReadAhead::giveBackWindow(std::unique_ptr<std::uint8_t[]> window, std::uint64_t capacity) {
    // A window grown past the usual for one long run is not kept for the whole walk.
    if (capacity > 2 * kBytes)
        return;
    window_ = std::move(window);
    windowCapacity_ = window_ != nullptr ? capacity : 0;
}

} // namespace morvane
