/*
 * Splits the planes into consecutive windows and keeps two at once: the ready one, which runsOf
 * reads, and the next one, which a background task may be filling. Reaching a plane past the ready
 * window makes advance collect that task, swap the two holders and start on the following window.
 */
#include "core/base/blkPlanes.h"
#include "core/fileio/planeBlocks_p.h"
#include "platform/allocationFaults.h"
#include "platform/parallelFor.h"
#include "platform/workerPool.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <utility>

namespace morvane {

PlanePacker::PlanePacker(std::vector<const BlkImgChannel *> planes, std::int64_t windowBytes)
    : planes_(std::move(planes)), planeBytes_(planes_.size()),
      ready_(std::make_unique<PackedPlanes>()), next_(std::make_unique<PackedPlanes>()) {
    parallelFor(planes_.size(), 1, [&](std::size_t i) {
        const BlkImgChannel &plane = *planes_[i];
        std::int64_t bytes = 0;
        for (const ImgBlock &block : plane.blocks)
            bytes += block.hasData ? plane.blockBytes : 0;
        planeBytes_[i] = bytes;
    });
    const std::int64_t total =
        std::accumulate(planeBytes_.begin(), planeBytes_.end(), std::int64_t{0});
    // A total of 80 MiB gives 10 MiB windows, while 16 MiB gives 2, raised to 4.
    windowBytes_ = std::min(windowBytes, std::max(total / kWindowsAtLeast, kLeastWindowBytes));
    startNext();
}

// The task reaches next_ through this, so it must end before the members go.
PlanePacker::~PlanePacker() {
    if (pending_.valid())
        pending_.wait();
}

std::size_t PlanePacker::windowEnd(std::size_t from) const {
    std::int64_t bytes = 0;
    std::size_t end = from;
    // The sum is tested before a plane is added: with a 4 MiB bound, planes of 3 MiB go two to a
    // window.
    while (end < planes_.size() && (end == from || bytes < windowBytes_))
        bytes += planeBytes_[end++];
    return end;
}

void PlanePacker::startNext() {
    nextEnd_ = windowEnd(readyEnd_);
    if (nextEnd_ == readyEnd_ || WorkerPool::instance().threadCount() < 2 ||
        AllocationFaults::armed())
        return;
    std::vector<const BlkImgChannel *> window(planes_.begin() + readyEnd_,
                                              planes_.begin() + nextEnd_);
    try {
        pending_ = std::async(std::launch::async,
                              [this, window = std::move(window)] { next_->pack(window); });
    } catch (const std::exception &) {
        // No thread to be had: the window is compressed when it is reached.
    }
}

void PlanePacker::advance() {
    if (pending_.valid())
        pending_.get();
    else
        next_->pack(std::vector<const BlkImgChannel *>(planes_.begin() + readyEnd_,
                                                       planes_.begin() + nextEnd_));
    // The swap waits until packing is done; the old runs then sit in next_, whose next pack frees
    // them, so pointers from runsOf don't outlive a later advance.
    std::swap(ready_, next_);
    readyBegin_ = readyEnd_;
    readyEnd_ = nextEnd_;
    startNext();
}

const PackedPlanes::Plane *PlanePacker::runsOf(const BlkImgChannel &plane) {
    // Planes before the ready window aren't searched, so asking for one again gives null.
    const auto at = std::find(planes_.begin() + readyBegin_, planes_.end(), &plane);
    if (at == planes_.end())
        return nullptr;
    const auto index = static_cast<std::size_t>(at - planes_.begin());
    while (index >= readyEnd_)
        advance();
    return ready_->find(plane);
}

} // namespace morvane
