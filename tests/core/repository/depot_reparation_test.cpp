// A store that took stamps before they were judged (out of shape, or far
// ahead of the clock) is repaired when it opens: those records are stamped
// again from this clock, and the next honest edit of them wins.

#include <gtest/gtest.h>

#include <optional>

#include "depot_fixture.hpp"
#include "tests/support/tampons_douteux.hpp"

namespace fieldleaf::test {
namespace {

Json noteStockee(const std::string& id, const std::string& hlc) {
    return {
        {"id", id},   {"titre", "titre de " + id}, {"blocs", Json::array()}, {"supprime", false},
        {"hlc", hlc}, {"appareil", "tel-douteux"}, {"champInconnu", 7}};
}

Json dossierStocke(const std::string& id, const std::string& hlc) {
    return {{"id", id}, {"nom", "dossier " + id}, {"supprime", false}, {"hlc", hlc}};
}

// The store as the unguarded program left it, written straight into SQLite.
class ReparationTest : public ::testing::Test {
  protected:
    DossierTemporaire dossier;
    HorlogeReglable horloge{kDebut};
    std::string appareil;

    void ecrire(const std::function<void(Stockage&)>& f) {
        Stockage stockage(dossier.chemin());
        Depot depot(stockage, horloge);
        depot.ouvrir();
        appareil = depot.appareil();
        f(stockage);
    }

    struct Rouvert {
        Stockage stockage;
        Depot depot;
        std::string journal;
        Rouvert(const std::filesystem::path& chemin, const HorlogeMurale& horloge)
            : stockage(chemin), depot(stockage, horloge) {
            testing::internal::CaptureStderr();
            depot.ouvrir();
            journal = testing::internal::GetCapturedStderr();
        }
    };
};

TEST_F(ReparationTest, BadStampsAreStampedAgainAndSoundOnesAreLeftAlone) {
    const auto cas = tamponsDouteux(kDebut);
    ecrire([&](Stockage& s) {
        for (std::size_t i = 0; i < cas.size(); ++i) {
            s.enregistrerNote(noteStockee("n" + std::to_string(i), cas[i].hlc));
            s.enregistrerDossier(dossierStocke("d" + std::to_string(i), cas[i].hlc));
        }
        Json sansTampon = noteStockee("sans", "");
        sansTampon.erase("hlc");
        s.enregistrerNote(sansTampon);
        s.ecrireMeta("horloge", "1000000000000000:00000:" + appareil);  // 16 digits
        s.ecrireMeta("nomsGroupes", Json::array({"Salon"}));
        s.ecrireMeta("nomsGroupes_hlc", "999999999999999:99999:tel-douteux");
    });
    Rouvert r(dossier.chemin(), horloge);
    EXPECT_NE(r.journal.find("réparés"), std::string::npos) << r.journal;

    // The clock is back beside the greatest sound stamp stored (a day ahead).
    const auto clock = lireTampon(*r.depot.horloge());
    ASSERT_TRUE(clock);
    EXPECT_EQ(jugerTampon(*r.depot.horloge(), kDebut), JugementTampon::admis);
    EXPECT_EQ(clock->ms, kDebut + kJourTampons);
    EXPECT_EQ(r.stockage.lireMeta("horloge"), *r.depot.horloge());

    std::string plusGrandSain;
    for (const auto& c : cas)
        if (c.admis) plusGrandSain = std::max(plusGrandSain, c.hlc);
    for (std::size_t i = 0; i < cas.size(); ++i) {
        SCOPED_TRACE(cas[i].nom);
        const std::string n = "n" + std::to_string(i), d = "d" + std::to_string(i);
        Json note = *r.stockage.lireNote(n);
        Json dossierLu = *r.stockage.lireDossier(d);
        if (cas[i].admis) {
            EXPECT_EQ(note, noteStockee(n, cas[i].hlc));
            EXPECT_EQ(dossierLu, dossierStocke(d, cas[i].hlc));
            continue;
        }
        for (const std::string& hlc : {texteDe(note, "hlc"), texteDe(dossierLu, "hlc")}) {
            EXPECT_EQ(jugerTampon(hlc, kDebut), JugementTampon::admis) << hlc;
            EXPECT_EQ(lireTampon(hlc)->appareil, r.depot.appareil());
            EXPECT_GT(hlc, plusGrandSain);
            EXPECT_LE(hlc, *r.depot.horloge());
        }
        // Only the stamp (and, on a note, its device) changed.
        Json attendue = noteStockee(n, texteDe(note, "hlc"));
        attendue["appareil"] = r.depot.appareil();
        EXPECT_EQ(note, attendue);
        EXPECT_EQ(dossierLu, dossierStocke(d, texteDe(dossierLu, "hlc")));
    }
    EXPECT_EQ(jugerTampon(texteDe(*r.stockage.lireNote("sans"), "hlc"), kDebut),
              JugementTampon::admis);
    const Json noms = r.depot.reglageNomsGroupes();
    EXPECT_EQ(noms["valeur"], Json::array({"Salon"}));
    EXPECT_EQ(jugerTampon(noms["hlc"].get<std::string>(), kDebut), JugementTampon::admis);

    // Repaired once: the next opening finds nothing to do and says nothing.
    const auto horlogeReparee = r.depot.horloge();
    Rouvert encore(dossier.chemin(), horloge);
    EXPECT_EQ(encore.journal, "");
    EXPECT_EQ(encore.depot.horloge(), horlogeReparee);
}

// The issue as it came: a note locked by a far-future and a broken stamp,
// and a clock the old receive rule had pushed to 16 digits.
TEST_F(ReparationTest, AfterTheRepairTheNextHonestEditWins) {
    ecrire([&](Stockage& s) {
        s.enregistrerNote(noteStockee("futur", "999999999999999:99999:tel-douteux"));
        s.enregistrerNote(noteStockee("tilde", "~"));
        s.enregistrerDossier(dossierStocke("d", "999999999999999:99999:tel-douteux"));
        s.ecrireMeta("horloge", "1000000000000000:00001:" + appareil);
    });
    Rouvert r(dossier.chemin(), horloge);
    EXPECT_EQ(r.depot.appareil(), appareil);
    // Nothing sound ahead of the wall clock: the clock restarts from it.
    EXPECT_EQ(lireTampon(*r.depot.horloge())->ms, kDebut);

    horloge.avancerDe(5);
    Json recue = noteStockee("tilde", ecrireTampon({kDebut + 1, 0, "telephone"}));
    recue["titre"] = "du téléphone";
    EXPECT_EQ(r.depot.recevoir(Json::array({recue}), Json::array()), 1) << "a phone's edit";
    EXPECT_EQ((*r.depot.lire("tilde"))["titre"], "du téléphone");
    const auto editee = r.depot.titre("futur", "sur le PC");
    ASSERT_TRUE(editee);
    EXPECT_EQ(lireTampon(texteDe(*editee, "hlc"))->ms, kDebut + 5);
    EXPECT_TRUE(r.depot.renommerDossier("d", "renommé"));
    EXPECT_EQ(r.depot.lireDossier("d").value()["nom"], "renommé");
}

}  // namespace
}  // namespace fieldleaf::test
