#include "core/base/cout_json.hpp"

#include <gtest/gtest.h>

#include "core/base/erreur.hpp"

namespace fieldleaf::test {
namespace {

using Json = nlohmann::ordered_json;

std::string repete(const std::string& motif, std::size_t fois, const std::string& avant = "[",
                   const std::string& apres = "]") {
    std::string texte = avant;
    texte.reserve(motif.size() * fois + avant.size() + apres.size());
    for (std::size_t i = 0; i < fois; ++i) {
        if (i) texte += ',';
        texte += motif;
    }
    return texte + apres;
}

// A note as the store keeps it: ids, stamps, dates, a search text, cards.
std::string noteReelle(int cartes) {
    Json blocs = Json::array();
    for (int i = 0; i < cartes; ++i)
        blocs.push_back({{"id", "0b6f1c9e-3c1d-4e8a-9f7b-2a5d8c4e1f" + std::to_string(100 + i)},
                         {"type", i % 3 ? "texte" : "photo"},
                         {"texte", "Relevé du tableau " + std::to_string(i)},
                         {"html", "<p>Relevé du <b>tableau</b> n° " + std::to_string(i) + "</p>"}});
    return Json{{"id", "6a0f2c4e-1b3d-4f5a-8c7e-9d1b2a3c4e5f"},
                {"titre", "Chantier rue des Lilas"},
                {"blocs", blocs},
                {"contenu", std::string(40 * cartes, 'x')},
                {"statut", "a_traiter"},
                {"dossier_id", nullptr},
                {"cree_le", "2026-03-01T08:00:00.000Z"},
                {"modifie_le", "2026-03-01T09:00:00.000Z"},
                {"supprime", false},
                {"hlc", "001772352000000:00000:6a0f2c4e"},
                {"appareil", "6a0f2c4e-1b3d-4f5a-8c7e-9d1b2a3c4e5f"}}
        .dump();
}

// The cost of small trees, counted by hand from glibc's chunks (8 bytes of
// header, 16-byte steps, 32 at least) and libstdc++'s layouts.
TEST(CoutJson, SmallTreesCostWhatTheirParts) {
    struct Cas {
        const char* texte;
        std::uint64_t cout;
    };
    const Cas cas[] = {
        {"1", 0},
        {"[]", 32},                          // the vector
        {"[1,2,3]", 32 + 80},                // + 4 values of 16 bytes (72 → 80)
        {R"("court")", 48},                  // the string, its characters inside it
        {R"("0123456789abcdef")", 48 + 32},  // + 17 characters on the heap
        {R"({"a":1})", 32 + 64},             // the vector + one member of 48 bytes
        {R"([[],[]])", 32 + 48 + 32 + 32},   // 2 values, 2 vectors
        {"[1,", 32},                         // cut short: what was read
    };
    for (const Cas& c : cas) EXPECT_EQ(coutArbreJson(c.texte), c.cout) << c.texte;
}

// Real notes cost a small multiple of their text; empty containers many
// times it, and are refused before their tree is built.
TEST(CoutJson, ShapesThatExplodeAreRefusedRealNotesRead) {
    struct Cas {
        const char* nom;
        std::string texte;
        bool lu;
    };
    const std::size_t n = 1'000'000;
    const Cas cas[] = {
        {"notes réelles", repete(noteReelle(200), 100), true},
        {"une grande note", noteReelle(40'000), true},
        {"listes vides", repete("[]", n), false},
        {"objets vides", repete("{}", n), false},
        {"listes vides dans un objet", repete(R"("a":[])", n, "{", "}"), false},
        {"petit et vide", repete("[]", 1000), true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const double rapport = double(coutArbreJson(c.texte)) / double(c.texte.size());
        if (c.lu) {
            EXPECT_NO_THROW(lireJsonExterneBorne(c.texte));
            if (c.texte.size() > (1 << 20)) {
                EXPECT_LT(rapport, double(kFacteurCoutJson));
            }
        } else {
            EXPECT_GT(rapport, 10.0);
            try {
                lireJsonExterneBorne(c.texte);
                ADD_FAILURE() << "read";
            } catch (const Erreur& e) {
                EXPECT_EQ(e.code(), "illisible");
            }
        }
    }
}

// What the reader refuses is refused as before; a lone surrogate does not
// stop the count short.
TEST(CoutJson, TheReaderStillSaysWhatIsWrong) {
    for (const std::string& texte : {std::string(R"({"a":)"), std::string(600, '[')}) {
        try {
            lireJsonExterneBorne(texte);
            ADD_FAILURE() << texte.substr(0, 10);
        } catch (const Erreur& e) {
            EXPECT_EQ(e.code(), "illisible");
        }
    }
    const std::string bombe = repete("[]", 1'000'000, R"(["\ud800",)");
    EXPECT_THROW(lireJsonExterneBorne(bombe), Erreur);
    EXPECT_EQ(lireJsonExterneBorne(R"(["\ud800"])")[0], "\xef\xbf\xbd");
}

}  // namespace
}  // namespace fieldleaf::test
