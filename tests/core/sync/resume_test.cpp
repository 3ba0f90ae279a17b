// The phones' summary written as the stamps are read gives, byte for byte,
// the answer of the builder it replaced (kept below as the reference: lists
// of stamps read whole, each text dumped by the JSON library), on stores
// with notes, deleted notes, folders, files and the group-name setting, with
// ids and stamps that need escaping.

#include <gtest/gtest.h>

#include "core/base/octets.hpp"
#include "synchro_fixture.hpp"

namespace fieldleaf::test {
namespace {

std::string texteReference(std::string_view texte) {
    return Json(texte).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string resumeReference(Depot& depot) {
    std::string r = R"({"version":2,"appareil":)" + texteReference(depot.appareil());
    const auto paires = [&r](const Depot::Tampons& tampons) {
        r += '{';
        bool premier = true;
        for (const auto& [id, hlc] : tampons) {
            if (!premier) r += ',';
            premier = false;
            r += texteReference(id) + ':' + texteReference(hlc);
        }
        r += '}';
    };
    r += R"(,"notes":)";
    paires(depot.tamponsNotes());
    r += R"(,"dossiers":)";
    paires(depot.tamponsDossiers());
    r += R"(,"fichiers":[)";
    bool premier = true;
    for (const std::string& hash : depot.hashesFichiers()) {
        if (!premier) r += ',';
        premier = false;
        r += texteReference(hash);
    }
    r += R"(],"nomsGroupes":)" +
         depot.reglageNomsGroupes().dump(-1, ' ', false, Json::error_handler_t::replace) + '}';
    return r;
}

class ResumeTest : public SynchroTest {
  protected:
    std::string resume() {
        return brut(Json({{"type", "resume"}, {"code", kCode}, {"version", 2}}).dump());
    }
};

TEST_F(ResumeTest, EmptyStoreAnswersEmptyListsAndNullGroupNames) {
    const std::string texte = resume();
    EXPECT_EQ(texte, resumeReference(depot));
    EXPECT_EQ(texte, R"({"version":2,"appareil":)" + texteReference(depot.appareil()) +
                         R"(,"notes":{},"dossiers":{},"fichiers":[],"nomsGroupes":null})");
}

TEST_F(ResumeTest, SameAnswerAsTheTreeBuilderOnAFilledStore) {
    // Ids out of order and ids that JSON must escape or that are not ASCII.
    depot.recevoir(
        Json::array({note("n2", tampon(20)), note("n1", tampon(10), "", true),
                     note("relevé-é", tampon(30, "poche-2")),
                     note("guillemet\"et\\barre", tampon(40)),
                     note("tab\tctl\x01", tampon(50), "", true), note("suppr\x7f", tampon(60))}),
        Json::array({dossier("d2", tampon(5)), dossier("d1", tampon(6), "Cuisine"),
                     dossier("d\"3", tampon(7))}));
    // A folder written with a stamp that is not text shows "".
    Json sansTampon = dossier("d-nombre", "");
    sansTampon["hlc"] = 12;
    stockage.enregistrerDossier(sansTampon);
    for (const std::string contenu : {"contenu", "autre"}) {
        stockage.ecrireFichier({{"hash", sha256Hex(contenu)},
                                {"type", "pdf"},
                                {"taille", contenu.size()},
                                {"nom", "a.pdf"}},
                               contenu);
    }
    ASSERT_EQ(depot.tamponsNotes().size(), 6u) << "every note stored";
    const std::string sansNoms = resume();
    EXPECT_EQ(sansNoms, resumeReference(depot));
    EXPECT_EQ(Json::parse(sansNoms)["notes"].size(), 6u);
    EXPECT_EQ(Json::parse(sansNoms)["dossiers"]["d-nombre"], "");

    depot.retenirNomsGroupes(Json::array({"Cuisine", "Salle \"A\""}));
    const std::string avecNoms = resume();
    EXPECT_EQ(avecNoms, resumeReference(depot));
    EXPECT_EQ(Json::parse(avecNoms)["nomsGroupes"]["valeur"],
              Json::array({"Cuisine", "Salle \"A\""}));
    // A second answer, with room reserved from the first, is the same text.
    EXPECT_EQ(resume(), avecNoms);
}

}  // namespace
}  // namespace fieldleaf::test
