#pragma once

// The C library allocator's settings for the whole process, made once by each
// start-up before any thread. glibc gives a thread that finds the heap busy an
// arena of its own, up to eight per core, and an arena keeps what is freed in
// it for later: with one worker per core each reading a large body, what the
// process keeps would grow with the cores, not with the bodies in use. With a
// few arenas, and large blocks always mapped apart (handed back to the system
// when freed, whatever sizes came before), the memory follows what is in
// use, on any machine. No Qt.

#include <cstddef>

namespace fieldleaf {

inline constexpr int kArenesMalloc = 2;
// Blocks from this size on are mapped on their own: bodies, big lists, the
// readers' buffers.
inline constexpr std::size_t kSeuilBlocsIsoles = 1 << 20;
// Free memory kept at the top of an arena before it is given back.
inline constexpr std::size_t kSeuilRendu = 4 << 20;

// Applies the three settings; false when the allocator refused one (another
// C library: nothing to do, nothing lost). Later calls apply them again.
bool reglerMemoireProcessus();

// Gives back to the system what the arenas hold free, after a large piece of
// work; any thread.
void rendreMemoireLibre();

}  // namespace fieldleaf
