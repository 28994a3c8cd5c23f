#include "platform/allocationFaults.h"

#include "platform/memoryShortage.h"

#include <new>

namespace morvane {

std::atomic<bool> AllocationFaults::armed_{false};

namespace {

std::atomic<std::uint64_t> target{0};
std::atomic<std::uint64_t> count{0};
std::atomic<bool> hasFired{false};
std::atomic<AllocationFaults::Form> form{AllocationFaults::Form::ReturnNull};
std::atomic<bool> lastingFault{false};

} // namespace

void AllocationFaults::failAt(std::uint64_t k, Form how, bool lasting) {
    armed_.store(false);
    target.store(k);
    count.store(0);
    hasFired.store(false);
    form.store(how);
    lastingFault.store(lasting);
    armed_.store(k != 0);
}

void AllocationFaults::disarm() {
    armed_.store(false);
}

std::uint64_t AllocationFaults::counted() {
    return count.load();
}

bool AllocationFaults::fired() {
    return hasFired.load();
}

bool AllocationFaults::countAndCheck() {
    // Allocations may come from worker threads: each takes its own number.
    const std::uint64_t n = count.fetch_add(1) + 1;
    if (n < target.load() || (n > target.load() && !lastingFault.load()))
        return false;
    hasFired.store(true);
    // The allocator notes the null it gives; a throw leaves before it can.
    if (form.load() == Form::Throw) {
        noteMemoryShortage();
        throw std::bad_alloc();
    }
    return true;
}

} // namespace morvane
