#pragma once

// A field of this process's /proc/self/status in KiB ("VmHWM:", "VmRSS:"),
// 0 when absent: how the benches read a peak of memory.

#include <cstdlib>
#include <fstream>
#include <string>

namespace fieldleaf::bench {

inline long champStatutKio(const char* champ) {
    std::ifstream f("/proc/self/status");
    std::string ligne;
    while (std::getline(f, ligne))
        if (ligne.rfind(champ, 0) == 0) return std::atol(ligne.c_str() + std::string(champ).size());
    return 0;
}

}  // namespace fieldleaf::bench
