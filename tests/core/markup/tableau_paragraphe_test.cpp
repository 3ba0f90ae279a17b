// A table inside a paragraph is parsed as the page parses it (no-quirks: the
// table closes the paragraph) whatever the memory under the parser held
// before. The parser reads the document's quirks mode without ever setting it
// when it parses a fragment; these cases run on a thread stack filled with the
// value that means "quirks", where the fragment's first nodes are made.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/markup/balisage.hpp"

namespace fieldleaf::balisage {
namespace {

struct Appel {
    std::string html;
    std::string resultat;
};

void* assainirSurLeFil(void* p) {
    auto* appel = static_cast<Appel*>(p);
    appel->resultat = assainir(appel->html);
    return nullptr;
}

std::string assainirSurPileSalie(const std::string& html) {
    constexpr std::uint32_t kQuirks = 1;  // GUMBO_DOCTYPE_QUIRKS
    std::vector<std::uint32_t> pile(256 * 1024, kQuirks);
    pthread_attr_t attributs;
    pthread_attr_init(&attributs);
    pthread_attr_setstack(&attributs, pile.data(), pile.size() * sizeof(std::uint32_t));
    Appel appel{html, {}};
    pthread_t fil;
    EXPECT_EQ(pthread_create(&fil, &attributs, assainirSurLeFil, &appel), 0);
    pthread_join(fil, nullptr);
    pthread_attr_destroy(&attributs);
    return appel.resultat;
}

TEST(TableauDansParagraphe, LaTableFermeLeParagrapheQuelleQueSoitLaMemoire) {
    struct Cas {
        std::string html;
        std::string attendu;
    };
    const Cas cas[] = {
        {"<p>x<table></table>y</p>", "<div>x</div><div>y</div><div><br></div>"},
        {"<p>a<table><tr><td>b</td></tr></table>c</p>", "<div>a</div><div>bc</div><div><br></div>"},
        {"<div>un</div><p><b>deux<table></table>trois</b></p>",
         "<div>un</div><div><b>deux</b></div><div><b>trois</b></div><div><br></div>"},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(assainir(c.html), c.attendu) << c.html;
        EXPECT_EQ(assainirSurPileSalie(c.html), c.attendu) << c.html;
    }
}

}  // namespace
}  // namespace fieldleaf::balisage
