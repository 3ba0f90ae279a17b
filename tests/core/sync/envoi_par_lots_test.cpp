// A phone's "envoyer" body read by batches: every batch merged, the body
// still checked whole before anything is written, and shapes whose tree would
// dwarf their text skipped unbuilt.

#include <gtest/gtest.h>

#include "core/base/json_externe.hpp"
#include "core/sync/lots_envoyes.hpp"
#include "synchro_fixture.hpp"

namespace fieldleaf::test {
namespace {

const Json kRefusInconnu = {{"erreur", "inconnu"}};

// An "envoyer" body around the raw text of its two lists.
std::string corpsEnvoiParLots(std::string_view notes, std::string_view dossiers = "[]") {
    std::string corps = R"({"type":"envoyer","notes":)";
    corps += notes;
    corps += R"(,"dossiers":)";
    corps += dossiers;
    corps += R"(,"code":")" + kCode + R"(","version":2})";
    return corps;
}

std::string listeBrute(const std::vector<std::string>& elements) {
    std::string t = "[";
    for (const std::string& e : elements) {
        if (t.size() > 1) t += ',';
        t += e;
    }
    return t + ']';
}

TEST_F(SynchroTest, EnvoyerMergesRecordsThatSpanSeveralBatches) {
    // More records than one batch holds, a few notes larger than a batch's
    // text, and one id again in a later batch with a later stamp.
    std::vector<std::string> notes;
    notes.push_back(note("n0", tampon(10), "premier").dump());
    const int nombre = static_cast<int>(kRecordsParLotEnvoye) * 2 + 500;
    for (int i = 1; i < nombre; ++i)
        notes.push_back(note("n" + std::to_string(i), tampon(10)).dump());
    const std::string grand(kTexteParLotEnvoye, 'g');
    for (int i = 0; i < 3; ++i)
        notes.push_back(note("grand" + std::to_string(i), tampon(10), grand).dump());
    notes.push_back(note("n0", tampon(20), "dernier").dump());
    notes.push_back(note("n1", tampon(5), "plus ancien").dump());
    std::vector<std::string> dossiers;
    for (int i = 0; i < static_cast<int>(kRecordsParLotEnvoye) + 10; ++i)
        dossiers.push_back(dossier("d" + std::to_string(i), tampon(10)).dump());

    EXPECT_EQ(Json::parse(brut(corpsEnvoiParLots(listeBrute(notes), listeBrute(dossiers)))), kOk);
    EXPECT_EQ(depot.toutesNotes().size(), static_cast<std::size_t>(nombre + 3));
    EXPECT_EQ(depot.tousDossiers().size(), dossiers.size());
    EXPECT_EQ(stockage.lireNote("n0")->at("titre"), "dernier");
    EXPECT_EQ(stockage.lireNote("n1")->at("titre"), "");
    EXPECT_EQ(stockage.lireNote("grand2")->at("titre"), grand);
}

// The whole body is checked before the first batch is merged: a fault in its
// last record, or in a field after the lists, leaves the store as it was.
TEST_F(SynchroTest, EnvoyerBrokenAnywhereStoresNoBatch) {
    std::vector<std::string> notes;
    for (int i = 0; i < static_cast<int>(kRecordsParLotEnvoye) + 5; ++i)
        notes.push_back(note("n" + std::to_string(i), tampon(10)).dump());
    const std::string bonnes = listeBrute(notes);
    std::string profond(kProfondeurMaxJson + 1, '[');
    profond += std::string(kProfondeurMaxJson + 1, ']');
    const std::pair<const char*, std::string> cas[] = {
        {"last record cut", bonnes.substr(0, bonnes.size() - 1) + R"(,{"id":"x",])"},
        {"nesting too deep", bonnes.substr(0, bonnes.size() - 1) + "," + profond + "]"},
        {"notes not a list", R"("[]")"},
    };
    for (const auto& [nom, listeNotes] : cas) {
        SCOPED_TRACE(nom);
        EXPECT_EQ(Json::parse(brut(corpsEnvoiParLots(listeNotes))), kRefusInconnu);
        EXPECT_TRUE(depot.toutesNotes().empty());
    }
    std::string apres = corpsEnvoiParLots(bonnes);
    apres.insert(apres.size() - 1, R"(,"autre":[1,])");
    EXPECT_EQ(Json::parse(brut(apres)), kRefusInconnu);
    EXPECT_TRUE(depot.toutesNotes().empty());
}

// Shapes that cost many times their text once built: the honest records
// beside them are stored, the rest skipped without building them.
TEST_F(SynchroTest, EnvoyerSkipsShapesFarCostlierThanTheirText) {
    std::string videsEnNote = note("lourde", tampon(10)).dump();
    videsEnNote.pop_back();
    videsEnNote += R"(,"x":[)";
    for (int i = 0; i < 1'000'000; ++i) videsEnNote += i ? ",[]" : "[]";
    videsEnNote += "]}";
    std::vector<std::string> petits(300'000, "[]");
    for (std::size_t i = 0; i < petits.size(); i += 3) petits[i] = i % 2 ? "1" : R"("a")";
    const std::pair<const char*, std::vector<std::string>> cas[] = {
        {"one note of a million empty lists", {videsEnNote}},
        {"300,000 tiny records that are no objects", petits},
    };
    int i = 0;
    for (const auto& [nom, lourds] : cas) {
        SCOPED_TRACE(nom);
        std::vector<std::string> notes = lourds;
        const std::string honnete = "honnete" + std::to_string(i++);
        notes.push_back(note(honnete, tampon(10)).dump());
        EXPECT_EQ(Json::parse(brut(corpsEnvoiParLots(listeBrute(notes)))), kOk);
        EXPECT_TRUE(stockage.lireNote(honnete));
        EXPECT_FALSE(stockage.lireNote("lourde"));
        EXPECT_EQ(depot.toutesNotes().size(), static_cast<std::size_t>(i));
    }
}

// A lone surrogate anywhere in a record becomes U+FFFD, as in any other body.
TEST_F(SynchroTest, EnvoyerReplacesLoneSurrogatesInItsRecords) {
    std::string texte = note("n1", tampon(10), "@").dump();
    texte.replace(texte.find('@'), 1, R"(avant\ud800)");
    EXPECT_EQ(Json::parse(brut(corpsEnvoiParLots(listeBrute({texte})))), kOk);
    EXPECT_EQ(stockage.lireNote("n1")->at("titre"), "avant\xEF\xBF\xBD");
}

}  // namespace
}  // namespace fieldleaf::test
