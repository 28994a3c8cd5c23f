#pragma once

#include <atomic>
#include <cstdint>

namespace morvane {

// A test hook that makes one chosen allocation of block data or image memory fail, so that the
// failure path of an operation can be walked one allocation at a time. The allocators ask
// failNow() before they allocate; while the hook is not armed that is one relaxed atomic load.
class AllocationFaults {
public:
    // How the chosen allocation fails: the allocator gives null, or std::bad_alloc is thrown
    // out of it (as an allocation through new would).
    enum class Form { ReturnNull, Throw };

    // Starts counting allocations from zero; the k-th one from now (k >= 1) fails in the form,
    // and with lasting set every one after it too (memory that stays short).
    static void failAt(std::uint64_t k, Form form, bool lasting = false);
    // Stops counting and failing.
    static void disarm();
    // Allocations counted since failAt.
    static std::uint64_t counted();
    // Whether the chosen allocation has failed since failAt.
    static bool fired();
    // Whether allocations are being counted (work that would spread over threads runs in one,
    // so that the k-th allocation is the same one on every run).
    static bool armed() { return armed_.load(std::memory_order_relaxed); }

    // Asked by the allocators: true when this allocation must give null. Throws std::bad_alloc
    // when it must fail in the throwing form.
    static bool failNow() {
        if (!armed_.load(std::memory_order_relaxed))
            return false;
        return countAndCheck();
    }

private:
    static bool countAndCheck();

    static std::atomic<bool> armed_;
};

// Arms the hook for one scope; disarms it when the scope ends, however it ends.
class ScopedAllocationFault {
public:
    ScopedAllocationFault(std::uint64_t k, AllocationFaults::Form form, bool lasting = false) {
        AllocationFaults::failAt(k, form, lasting);
    }
    ~ScopedAllocationFault() { AllocationFaults::disarm(); }
    ScopedAllocationFault(const ScopedAllocationFault &) = delete;
    ScopedAllocationFault &operator=(const ScopedAllocationFault &) = delete;
};

} // namespace morvane
