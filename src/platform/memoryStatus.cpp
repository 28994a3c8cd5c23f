/*
 * Fills a MemoryStatus from the kernel's text files, with system calls as fallback.
 * queryMemoryStatus clears the result, reads the physical and swap figures through parseMemInfo or
 * else sysinfo, and then works out the address space separately. Both parsers take plain text and
 * share findKilobytes, which turns one named line into bytes. Available figures are held at or
 * below their totals before any subtraction, since unsigned values would wrap.
 */
#include "platform/memoryStatus.h"

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/sysinfo.h>

namespace morvane {
namespace {

// The user address space of an x86-64 process with four-level page tables.
constexpr std::uint64_t kUserAddressSpace = std::uint64_t{1} << 47;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// The value of the "key:   <number> kB" line, in bytes; false when there is no such line or
// its number is malformed.
bool findKilobytes(std::string_view text, std::string_view key, std::uint64_t &bytes) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // The colon must follow the key at once, so a longer name that merely starts with the key
        // is passed over. The length test comes first and keeps line[key.size()] in range.
        if (line.size() <= key.size() || line.substr(0, key.size()) != key ||
            line[key.size()] != ':')
            continue;
        std::size_t i = key.size() + 1;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size() || line[i] < '0' || line[i] > '9')
            return false;
        std::uint64_t value = 0;
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
            const auto digit = static_cast<std::uint64_t>(line[i] - '0');
            // Tests before multiplying, so value * 10 + digit cannot wrap. With kMax
            // 18446744073709551615 and value 1844674407370955161, a digit 5 still fits and a digit
            // 6 is refused.
            if (value > (kMax - digit) / 10)
                return false;
            value = value * 10 + digit;
        }
        if (value > kMax / 1024)
            return false;
        bytes = value * 1024;
        return true;
    }
    return false;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > kMax - b ? kMax : a + b;
}

std::uint32_t loadPercent(std::uint64_t total, std::uint64_t avail) {
    if (total == 0)
        return 0;
    const std::uint64_t used = total - avail; // avail <= total
    // With total 16000 and avail 4000, used is 12000 and the result 75. When used * 100 would
    // overflow, total is divided first; it is at least as large as used, so total / 100 is not
    // zero. The rounded-down divisor can push the quotient past 100, hence the cap below.
    const std::uint64_t percent = used <= kMax / 100 ? used * 100 / total : used / (total / 100);
    return static_cast<std::uint32_t>(percent > 100 ? 100 : percent);
}

std::string readText(const char *path) {
    std::ifstream in(path);
    if (!in)
        return {};
    // Files under /proc report a size of zero, so the text is streamed to its end instead of being
    // sized first.
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

bool parseMemInfo(std::string_view text, MemoryStatus &status) {
    std::uint64_t total = 0, avail = 0, swapTotal = 0, swapFree = 0;
    if (!findKilobytes(text, "MemTotal", total) || total == 0)
        return false;
    if (!findKilobytes(text, "MemAvailable", avail)) {
        // Kernels before 3.14 have no estimate: free memory is the nearest figure.
        if (!findKilobytes(text, "MemFree", avail))
            avail = 0;
    }
    // loadPercent relies on avail not exceeding total.
    if (avail > total)
        avail = total;
    if (!findKilobytes(text, "SwapTotal", swapTotal))
        swapTotal = 0;
    if (!findKilobytes(text, "SwapFree", swapFree))
        swapFree = 0;
    if (swapFree > swapTotal)
        swapFree = swapTotal;
    // Status is written only from here on, so a failed parse leaves it untouched.
    status.totalPhys = total;
    status.availPhys = avail;
    status.memoryLoad = loadPercent(total, avail);
    status.totalPageFile = saturatingAdd(total, swapTotal);
    status.availPageFile = saturatingAdd(avail, swapFree);
    return true;
}

bool parseProcessVirtual(std::string_view text, std::uint64_t addressSpace, MemoryStatus &status) {
    std::uint64_t size = 0;
    if (!findKilobytes(text, "VmSize", size))
        return false;
    status.totalVirtual = addressSpace;
    status.availVirtual = size < addressSpace ? addressSpace - size : 0;
    return true;
}

bool queryMemoryStatus(MemoryStatus &status) {
    status = MemoryStatus{};
    bool answered = parseMemInfo(readText("/proc/meminfo"), status);
    if (!answered) {
        struct sysinfo info {};
        if (::sysinfo(&info) == 0 && info.totalram != 0) {
            // sysinfo counts in blocks of mem_unit bytes; a unit of zero is taken as single bytes.
            const std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
            status.totalPhys = info.totalram * unit;
            status.availPhys = (info.freeram + info.bufferram) * unit;
            if (status.availPhys > status.totalPhys)
                status.availPhys = status.totalPhys;
            status.memoryLoad = loadPercent(status.totalPhys, status.availPhys);
            status.totalPageFile = status.totalPhys + info.totalswap * unit;
            status.availPageFile = status.availPhys + info.freeswap * unit;
            answered = true;
        }
    }
    std::uint64_t space = kUserAddressSpace;
    rlimit limit{};
    // A finite soft limit on address space lowers the total the process can reach.
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < space)
        space = limit.rlim_cur;
    // Without a VmSize the whole space is reported as available, and the return value does not
    // change.
    if (!parseProcessVirtual(readText("/proc/self/status"), space, status)) {
        status.totalVirtual = space;
        status.availVirtual = space;
    }
    return answered;
}

} // namespace morvane
