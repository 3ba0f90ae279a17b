// A phone's "envoyer" body read by batches: every batch merged, the body
// still checked whole before anything is written, and shapes whose tree would
// dwarf their text skipped unbuilt.

#include <gtest/gtest.h>

#include <boost/asio/post.hpp>

#include "core/base/json_externe.hpp"
#include "core/base/octets.hpp"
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

// Each batch is its own engine task: a summary and another phone's small body
// handed over while a large body is merged are answered before it, and see
// the batches merged so far; the large body is answered once all are in.
TEST_F(SynchroTest, EnvoyerLetsOtherRequestsRunBetweenItsBatches) {
    gestionnaire->entreLesLots(
        [this](std::function<void()> suite) { boost::asio::post(contexte, std::move(suite)); });
    std::vector<std::string> notes;
    const int nombre = static_cast<int>(kRecordsParLotEnvoye) * 2 + 10;
    for (int i = 0; i < nombre; ++i)
        notes.push_back(note("n" + std::to_string(i), tampon(10)).dump());
    std::vector<std::string> ordre;
    std::size_t notesVuesParLeResume = 0;
    gestionnaire->traiter(corpsEnvoiParLots(listeBrute(notes)),
                          [&](std::string r) { ordre.push_back("grand : " + r); });
    gestionnaire->traiter(Json{{"type", "resume"}, {"code", kCode}, {"version", 2}}.dump(),
                          [&](std::string r) {
                              notesVuesParLeResume = Json::parse(r).at("notes").size();
                              ordre.push_back("resume");
                          });
    gestionnaire->traiter(corpsEnvoiParLots(listeBrute({note("petite", tampon(10)).dump()})),
                          [&](std::string r) { ordre.push_back("petit : " + r); });
    contexte.restart();
    contexte.run();
    const std::vector<std::string> attendu = {"resume", "petit : " + kOk.dump(),
                                              "grand : " + kOk.dump()};
    EXPECT_EQ(ordre, attendu);
    EXPECT_GT(notesVuesParLeResume, 0u);
    EXPECT_LT(notesVuesParLeResume, static_cast<std::size_t>(nombre));
    EXPECT_EQ(depot.toutesNotes().size(), static_cast<std::size_t>(nombre + 1));
}

// A large body's members are found by a scan that builds nothing; its answers
// are the reader's: UTF-8 checked first, then the code and the version, the
// whole text checked before anything is written, and a top level the scan
// cannot follow left to the reader.
TEST_F(SynchroTest, LargeBodiesAnswerAsTheReaderDoes) {
    std::string vides = "[";
    for (int i = 0; i < 2'200'000; ++i) vides += i ? ",[]" : "[]";
    // Empty lists, then one honest note of the given id.
    const auto notes = [&vides](const std::string& id) {
        return vides + "," + note(id, tampon(10)).dump() + "]";
    };
    const auto envoi = [](std::string_view listeNotes, std::string_view version,
                          std::string_view fin = "}") {
        return R"({"type":"envoyer","notes":)" + std::string(listeNotes) +
               R"(,"dossiers":[],"code":")" + kCode + R"(","version":)" + std::string(version) +
               std::string(fin);
    };
    const std::string casse = vides + R"(,{"id":"x",]])";
    const std::string utf8Faux = vides + ",\"\xff\"]";
    std::string cleEchappee = envoi(notes("n1"), "2");
    cleEchappee.replace(cleEchappee.find(R"("code")"), 6, R"("\u0063ode")");
    const std::string octets(3u << 20, 'o');
    const Json grandDepot = {
        {"type", "deposer"},
        {"fichier", {{"hash", sha256Hex(octets)}, {"type", "png"}, {"taille", octets.size()}}},
        {"donnees", versBase64(octets)},
        {"code", kCode},
        {"version", 2}};
    const struct {
        const char* nom;
        std::string corps;
        Json reponse;
        const char* noteStockee;
    } table[] = {
        {"honest", envoi(notes("n0"), "2"), kOk, "n0"},
        {"key with an escape, left to the reader", cleEchappee, kOk, "n1"},
        {"deposit", grandDepot.dump(), kOk, nullptr},
        {"wrong version", envoi(notes("n3"), "3"), {{"erreur", "version"}}, nullptr},
        {"broken inside, wrong version", envoi(casse, "3"), {{"erreur", "version"}}, nullptr},
        {"broken inside", envoi(casse, "2"), kRefusInconnu, nullptr},
        {"bad UTF-8, wrong version", envoi(utf8Faux, "3"), kRefusInconnu, nullptr},
        {"text after the object", envoi(notes("n7"), "2", "} x"), kRefusInconnu, nullptr},
        {"no object", vides + "]", {{"erreur", "code"}}, nullptr},
    };
    std::size_t stockees = 0;
    for (const auto& c : table) {
        SCOPED_TRACE(c.nom);
        ASSERT_GE(c.corps.size(), 4u << 20);
        EXPECT_EQ(Json::parse(brut(c.corps)), c.reponse);
        if (c.noteStockee) {
            EXPECT_TRUE(stockage.lireNote(c.noteStockee));
            ++stockees;
        }
        EXPECT_EQ(depot.toutesNotes().size(), stockees);
    }
    EXPECT_EQ(stockage.lireFichier(sha256Hex(octets)), octets);
}

}  // namespace
}  // namespace fieldleaf::test
