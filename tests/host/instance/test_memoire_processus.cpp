// The allocator's settings of every start-up: with them, however many
// threads allocate at once, the process keeps at most kArenesMalloc arenas
// (glibc otherwise gives each new thread one of its own, up to 8 per core,
// each keeping what is freed in it). Each test case runs in a process of its
// own, so the settings come before any thread, as in main().

#include "host/instance/memoire_processus.hpp"

#include <gtest/gtest.h>

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fieldleaf::test {
namespace {

// Under the address sanitizer, its own allocator answers instead of glibc's.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// The arenas malloc_info reports, after `fils` threads each allocated while
// all the others held their blocks.
int arenesApres(int fils) {
    std::barrier ensemble(fils);
    std::vector<std::thread> threads;
    for (int i = 0; i < fils; ++i) {
        threads.emplace_back([&] {
            void* bloc = std::malloc(4096);
            ensemble.arrive_and_wait();
            std::free(bloc);
        });
    }
    for (auto& t : threads) t.join();
    char* texte = nullptr;
    std::size_t taille = 0;
    FILE* flux = open_memstream(&texte, &taille);
    malloc_info(0, flux);
    std::fclose(flux);
    const std::string xml(texte, taille);
    std::free(texte);
    int arenes = 0;
    for (auto p = xml.find("<heap nr="); p != std::string::npos; p = xml.find("<heap nr=", p + 1))
        ++arenes;
    return arenes;
}

TEST(MemoireProcessus, ThreadsShareAFewArenas) {
    ASSERT_TRUE(reglerMemoireProcessus());
    EXPECT_LE(arenesApres(16), kArenesMalloc);
    // Settings made again (a second start-up path) are still taken.
    EXPECT_TRUE(reglerMemoireProcessus());
    rendreMemoireLibre();
}

TEST(MemoireProcessus, WithoutThemEachThreadHasItsOwn) {
    // What the settings prevent, so the count above means something. Some
    // machines' allocators make no more arenas anyway (seen on a 2-core CI
    // run): there the comparison shows nothing, and the case says so.
    const int arenes = arenesApres(16);
    if (arenes <= kArenesMalloc)
        GTEST_SKIP() << "this allocator made " << arenes << " arenas for 16 threads unaided";
    EXPECT_GT(arenes, kArenesMalloc);
}
#endif

}  // namespace
}  // namespace fieldleaf::test
