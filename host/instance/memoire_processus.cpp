/*
 * Tunes glibc's malloc and trims it on request; without glibc both functions do nothing.
 */
#include "host/instance/memoire_processus.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fieldleaf {

bool reglerMemoireProcessus() {
#if defined(__GLIBC__)
    // mallopt answers 1 when it took the setting.
    const bool arenes = mallopt(M_ARENA_MAX, kArenesMalloc) == 1;
    // A threshold set by hand also stops glibc from raising it as mapped blocks are freed.
    const bool isoles = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kSeuilBlocsIsoles)) == 1;
    const bool rendu = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kSeuilRendu)) == 1;
    return arenes && isoles && rendu;
#else
    return false;
#endif
}

void rendreMemoireLibre() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace fieldleaf
