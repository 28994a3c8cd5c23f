#include "heapFaults.h"

#include "platform/allocationFaults.h"
#include "platform/memoryShortage.h"

#include <cstdlib>
#include <new>

namespace morvane::test {
namespace {
thread_local bool counting = false;
} // namespace

HeapFaultScope::HeapFaultScope() : outer_(counting) {
    counting = true;
}

HeapFaultScope::~HeapFaultScope() {
    counting = outer_;
}

} // namespace morvane::test

// Only the plain forms are replaced; the aligned ones keep the library's pair.
void *operator new(std::size_t size) {
    // A fault in the form that gives null fails here as new fails, noted as the throwing
    // form notes it.
    if (morvane::test::counting && morvane::AllocationFaults::failNow()) {
        morvane::noteMemoryShortage();
        throw std::bad_alloc();
    }
    if (void *p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size) {
    return ::operator new(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
    return ::operator new(size, std::nothrow);
}

void operator delete(void *p) noexcept {
    std::free(p);
}

void operator delete[](void *p) noexcept {
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}

void operator delete[](void *p, std::size_t) noexcept {
    std::free(p);
}

void operator delete(void *p, const std::nothrow_t &) noexcept {
    std::free(p);
}

void operator delete[](void *p, const std::nothrow_t &) noexcept {
    std::free(p);
}
