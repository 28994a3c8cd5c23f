#pragma once

// The allocation faults of the block and image allocators reach the heap too while a
// HeapFaultScope lives: every allocation through operator new on the thread that opened it
// counts, and fails when its turn comes (as std::bad_alloc, the only way new fails). Strings,
// vectors and the other containers of an operation then fail one by one like its images.
//
// This test program replaces the global operator new and delete with ones on malloc and free
// for it; outside a scope they only allocate.

namespace morvane::test {

class HeapFaultScope {
public:
    HeapFaultScope();
    ~HeapFaultScope();
    HeapFaultScope(const HeapFaultScope &) = delete;
    HeapFaultScope &operator=(const HeapFaultScope &) = delete;

private:
    bool outer_;
};

} // namespace morvane::test
