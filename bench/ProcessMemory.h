#pragma once

#include <QtGlobal>

#include <cstring>
#include <fstream>
#include <string>

// This process's memory as the kernel counts it, for the benchmarks' memory figures.
namespace ProcessMemory {

// A "/proc/self/status" figure such as "VmRSS:" or "VmHWM:", in bytes; -1 when it is absent.
inline qint64 StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::strlen(field))) * 1024;
    }
    return -1;
}

// Restarts the peak ("VmHWM:") at the current size.
inline void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace ProcessMemory
