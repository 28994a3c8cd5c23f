#pragma once

#include <cstdint>
#include <string_view>

namespace morvane {

// The system's memory figures, in bytes. The "page file" is physical memory and swap
// together (what the system can commit); the virtual figures are this process's address
// space.
struct MemoryStatus {
    std::uint32_t memoryLoad = 0; // percent of physical memory in use, 0 to 100
    std::uint64_t totalPhys = 0;
    std::uint64_t availPhys = 0;
    std::uint64_t totalPageFile = 0;
    std::uint64_t availPageFile = 0;
    std::uint64_t totalVirtual = 0;
    std::uint64_t availVirtual = 0;
};

// The current figures: /proc/meminfo when it can be read, else sysinfo(2). False only when
// neither source answered (all figures zero then).
bool queryMemoryStatus(MemoryStatus &status);

// Fills the physical and page-file figures (and the load) from the text of /proc/meminfo.
// False, with status unchanged, when MemTotal is missing or zero.
bool parseMemInfo(std::string_view text, MemoryStatus &status);

// Fills the virtual figures from the text of /proc/self/status (VmSize) and the size of the
// user address space. False, with status unchanged, when VmSize is missing.
bool parseProcessVirtual(std::string_view text, std::uint64_t addressSpace, MemoryStatus &status);

} // namespace morvane
