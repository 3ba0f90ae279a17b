// A test phone that keeps the phones' contract synchronises with the real hub
// over loopback: both directions, stamps, deletions, files, long-polls.

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "client_http.hpp"
#include "hub_fixture.hpp"
#include "telephone.hpp"

namespace fieldleaf::test {
namespace {

// Checks that two sets of records agree after they are exchanged: the PC's store, reached through
// surPc, and the maps a Telephone keeps in memory. Most tests start the hub with lancer, give one
// or both sides stamped records, run passe, then compare the two sides and often the journal that
// the pass returns. The helpers turn the store's lists into maps and sets, so the order in which
// it lists them does not matter. The tests on waiting and refusals post single requests instead
// and look at the time taken or the exact body.
class PairTest : public HubTest {
  protected:
    // Every stored note and folder of the PC as id → record.
    std::map<std::string, Json> notesPc() {
        std::map<std::string, Json> m;
        for (auto& n : surPc([](Depot& d) { return d.toutesNotes(); })) m[n["id"]] = n;
        return m;
    }
    std::map<std::string, Json> dossiersPc() {
        std::map<std::string, Json> m;
        for (auto& n : surPc([](Depot& d) { return d.tousDossiers(); })) m[n["id"]] = n;
        return m;
    }
    std::set<std::string> fichiersPc() {
        std::set<std::string> s;
        for (auto& f : surPc([](Depot& d) { return d.listerFichiers(); })) {
            s.insert(f["hash"].get<std::string>());
        }
        return s;
    }
};

// Each note is one case of the merge. The PC holds A at 100, B at 300, C at 200 and D at 100; the
// phone holds B at 250, C at 200, D at 400 and E at 500. So the phone sends D and E, asks for A
// and B, and C moves neither way.
TEST_F(PairTest, AFullPassInBothDirections) {
    lancer();
    // The PC: A only here, B newer here, C equal on both, D older here.
    const std::string photoPc = "photo taken on the PC";
    // Computed from the very bytes deposited below. Note A carries the hash too, so a record that
    // the phone must fetch refers to this file.
    const std::string hashPc = sha256Hex(photoPc);
    surPc([&](Depot& d) {
        d.deposerFichier(
            {{"hash", hashPc}, {"type", "jpeg"}, {"taille", photoPc.size()}, {"nom", nullptr}},
            hacher(Octets(photoPc)));
        d.recevoir(Json::array({noteTel("A", tampon(100, 0, "pc"), "pc seul", false, {hashPc}),
                                noteTel("B", tampon(300, 0, "pc"), "pc récent"),
                                noteTel("C", tampon(200, 0, "pc"), "pareil"),
                                noteTel("D", tampon(100, 0, "pc"), "pc ancien")}),
                   Json::array({dossierTel("F1", tampon(100, 0, "pc"), "Sur le PC")}));
        d.recevoirNomsGroupes({{"valeur", Json::array({"Cuisine"})}, {"hlc", tampon(50, 0, "pc")}});
    });

    Telephone tel(port(), code);
    const std::string hashTel = tel.ajouterFichier("a PDF from the phone", "pdf");
    tel.notes["B"] = noteTel("B", tampon(250), "tel ancien");
    // Built with the same tampon arguments as the PC's C, so the two stamps are identical and
    // neither side is ahead.
    tel.notes["C"] = noteTel("C", tampon(200, 0, "pc"), "pareil");
    tel.notes["D"] = noteTel("D", tampon(400), "tel récent", false, {hashTel});
    tel.notes["E"] = noteTel("E", tampon(500), "tel seul");
    tel.dossiers["F2"] = dossierTel("F2", tampon(100), "Sur le téléphone");
    // The names travel as one value under one stamp: 60 beats the PC's 50, so Salon and Garage
    // replace Cuisine instead of joining it.
    tel.nomsGroupes = {{"valeur", Json::array({"Salon", "Garage"})}, {"hlc", tampon(60)}};

    const auto j = tel.passe();
    EXPECT_EQ(j.notesEnvoyees, (std::vector<std::string>{"D", "E"}));
    EXPECT_EQ(j.dossiersEnvoyes, (std::vector<std::string>{"F2"}));
    EXPECT_EQ(j.notesDemandees, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(j.dossiersDemandes, (std::vector<std::string>{"F1"}));
    EXPECT_TRUE(j.nomsEnvoyes);
    EXPECT_EQ(j.deposes, (std::vector<std::string>{hashTel}));
    EXPECT_EQ(j.recus, (std::vector<std::string>{hashPc}));

    // Both sides now hold the same records, the greatest stamps everywhere.
    EXPECT_EQ(notesPc(), tel.notes);
    EXPECT_EQ(dossiersPc(), tel.dossiers);
    EXPECT_EQ(tel.notes["B"]["titre"], "pc récent");
    EXPECT_EQ(tel.notes["D"]["titre"], "tel récent");
    EXPECT_EQ(fichiersPc(), (std::set<std::string>{hashPc, hashTel}));
    // The bytes are compared as well as the hashes, for one file in each direction.
    EXPECT_EQ(surPc([&](Depot& d) { return d.lireFichier(hashTel); }), "a PDF from the phone");
    EXPECT_EQ(tel.fichiers[hashPc].octets, photoPc);
    EXPECT_EQ(surPc([](Depot& d) { return d.nomsGroupes(); }), Json::array({"Salon", "Garage"}));

    // A second pass has nothing left to move.
    const auto j2 = tel.passe();
    // This also shows that merging keeps the stamps: a receiver that stamped records afresh would
    // make them look newer and set them moving again.
    EXPECT_TRUE(j2.notesEnvoyees.empty() && j2.notesDemandees.empty() && j2.deposes.empty() &&
                j2.recus.empty() && j2.dossiersEnvoyes.empty() && !j2.nomsEnvoyes);
}

// A deletion is a record with supprime set, and it competes by stamp like an edit. X, deleted at
// 200, beats the edit at 100; Y, deleted at 200, loses to the edit at 300 and comes back on the
// phone.
TEST_F(PairTest, DeletionsWinOrLoseByTheirStamp) {
    lancer();
    surPc([](Depot& d) {
        d.recevoir(Json::array({noteTel("X", tampon(100, 0, "pc"), "édité sur le PC"),
                                noteTel("Y", tampon(300, 0, "pc"), "édité plus tard sur le PC")}),
                   Json::array());
    });
    Telephone tel(port(), code);
    tel.notes["X"] = noteTel("X", tampon(200), "", true);  // deleted after the PC's edit
    tel.notes["Y"] = noteTel("Y", tampon(200), "", true);  // deleted before the PC's edit
    tel.passe();
    auto pc = notesPc();
    EXPECT_TRUE(pc["X"]["supprime"].get<bool>());
    EXPECT_TRUE(tel.notes["X"]["supprime"].get<bool>());
    EXPECT_FALSE(pc["Y"]["supprime"].get<bool>());
    EXPECT_FALSE(tel.notes["Y"]["supprime"].get<bool>());
    EXPECT_EQ(pc, tel.notes);
}

// The deleted note still lists the hash, and that must be enough: a pass that looked only at live
// notes would leave the PC without the file.
TEST_F(PairTest, AFileReferencedOnlyByADeletedNoteIsStillUploaded) {
    lancer();
    Telephone tel(port(), code);
    const std::string hash = tel.ajouterFichier("photo of a deleted note", "jpeg");
    tel.notes["Z"] = noteTel("Z", tampon(100), "", true, {hash});
    const auto j = tel.passe();
    EXPECT_EQ(j.deposes, (std::vector<std::string>{hash}));
    EXPECT_EQ(fichiersPc(), (std::set<std::string>{hash}));
}

TEST_F(PairTest, TwoPhonesAtOnceConvergeOnTheGreatestStamps) {
    lancer();
    Telephone un(port(), code), deux(port(), code);
    for (int i = 0; i < 20; ++i) {
        const std::string id = "note-" + std::to_string(i);
        // Each phone is ahead on half of the notes.
        un.notes[id] = noteTel(id, tampon(1000 + (i % 2 ? 10 : 0), 0, "un"), "un " + id);
        // For note-3, un has 1010 against 1000 and its title wins; for note-4 the numbers are
        // swapped and deux wins.
        deux.notes[id] = noteTel(id, tampon(1000 + (i % 2 ? 0 : 10), 0, "deux"), "deux " + id);
    }
    // A stamp as low as 5 loses only to a newer record with the same id, so these two notes must
    // still reach everyone.
    un.notes["seul-un"] = noteTel("seul-un", tampon(5, 0, "un"));
    deux.notes["seul-deux"] = noteTel("seul-deux", tampon(5, 0, "deux"));
    // The async policy gives each pass its own thread; a deferred one would run only at get, and
    // the passes would not overlap.
    auto a = std::async(std::launch::async, [&] { return un.passe(); });
    auto b = std::async(std::launch::async, [&] { return deux.passe(); });
    // Both passes must end before the phones are used again, as each pass changes its phone's
    // maps. An exception thrown in a pass comes out here.
    a.get();
    b.get();
    // One more pass each brings what the other one merged meanwhile.
    un.passe();
    deux.passe();
    const auto pc = notesPc();
    // Twenty shared notes plus one from each phone.
    EXPECT_EQ(pc.size(), 22u);
    EXPECT_EQ(un.notes, pc);
    EXPECT_EQ(deux.notes, pc);
    for (int i = 0; i < 20; ++i) {
        const std::string id = "note-" + std::to_string(i);
        EXPECT_EQ(pc.at(id)["titre"], (i % 2 ? "un " : "deux ") + id);
    }
}

TEST_F(PairTest, LongPollAnswersAtOnceForNullAfterTheCalmDelayOrAtTheLongestWait) {
    lancer();  // calm 200 ms, longest wait 600 ms
    Telephone tel(port(), code);
    // With a null depuis the answer comes at once and gives the current generation, the starting
    // point for the waits below.
    const auto g = tel.poster({{"type", "attendre"}, {"depuis", nullptr}})["generation"];
    ASSERT_TRUE(g.is_number_integer());

    auto debut = std::chrono::steady_clock::now();
    EXPECT_EQ(tel.poster({{"type", "attendre"}, {"depuis", g}})["generation"], g);
    // Nothing changes, so the same generation returns only at the longest wait; 550 ms leaves a
    // margin under the 600.
    EXPECT_GE(std::chrono::steady_clock::now() - debut, 550ms);

    // Another phone merges a note during the wait: the next generation comes
    // once the calm delay has passed after that change.
    Telephone autre(port(), code);
    auto attente = std::async(std::launch::async, [&] {
        return tel.poster({{"type", "attendre"}, {"depuis", g}});
    });
    // Lets the poll reach the hub first, so that the merge falls within its wait.
    std::this_thread::sleep_for(100ms);
    autre.notes["N"] = noteTel("N", tampon(1));
    // Restarted before the pass, so the time measured covers the whole calm delay after the merge.
    debut = std::chrono::steady_clock::now();
    autre.passe();
    EXPECT_EQ(attente.get()["generation"], g.get<std::int64_t>() + 1);
    EXPECT_GE(std::chrono::steady_clock::now() - debut, 150ms);
}

TEST_F(PairTest, RefusalsTravelInsideTheBody) {
    lancer();
    // The third case has both a wrong code and a wrong version and expects the code error, so the
    // code is checked first. Text that is not JSON and an unknown type share one answer, while a
    // missing file has its own.
    const std::pair<std::string, std::string> cas[] = {
        {R"({"type":"resume","code":"AAAAAAAA","version":2})", R"({"erreur":"code"})"},
        {R"({"type":"resume","code":")" + code + R"(","version":1})", R"({"erreur":"version"})"},
        {R"({"type":"resume","code":"AAAAAAAA","version":1})", R"({"erreur":"code"})"},
        {"pas du JSON", R"({"erreur":"inconnu"})"},
        {R"({"type":"supprimerTout","code":")" + code + R"(","version":2})",
         R"({"erreur":"inconnu"})"},
        {R"({"type":"fichier","hash":"00","code":")" + code + R"(","version":2})",
         R"({"erreur":"introuvable"})"},
    };
    for (const auto& [corps, attendu] : cas) {
        SCOPED_TRACE(corps);
        const auto r = posterSynchro(port(), corps);
        EXPECT_EQ(r.statut, 200u);
        EXPECT_EQ(r.corps, attendu);
    }
}

TEST_F(PairTest, AHandlerThatDoesNotAnswerInTimeGivesInconnu) {
    auto o = optionsRapides();
    // Shorter than the longest wait of 3 s, so a poll with nothing to report overruns the reply
    // limit first.
    o.attenteReponse = 300ms;
    o.attenteMax = 3s;
    lancer(o);
    Telephone tel(port(), code);
    const auto g = tel.poster({{"type", "attendre"}, {"depuis", nullptr}})["generation"];
    const auto r = posterSynchro(
        port(), Json({{"type", "attendre"}, {"depuis", g}, {"code", code}, {"version", 2}}).dump());
    EXPECT_EQ(r.statut, 200u);
    EXPECT_EQ(r.corps, R"({"erreur":"inconnu"})");
}

// The real delays: 2 s of calm after a change, 25 s without one.
TEST_F(PairTest, RealDelays) {
    // Default options in place of the shortened ones, so this test needs about 27 s: 2 for the
    // change, then 25 without one.
    lancer(OptionsHub{});
    Telephone tel(port(), code), autre(port(), code);
    const auto g = tel.poster({{"type", "attendre"}, {"depuis", nullptr}})["generation"];
    auto attente = std::async(std::launch::async, [&] {
        return tel.poster({{"type", "attendre"}, {"depuis", g}});
    });
    autre.notes["N"] = noteTel("N", tampon(1));
    auto debut = std::chrono::steady_clock::now();
    autre.passe();
    const auto g2 = attente.get()["generation"];
    EXPECT_EQ(g2, g.get<std::int64_t>() + 1);
    EXPECT_GE(std::chrono::steady_clock::now() - debut, 1900ms);
    // Well under 25 s, so a poll that missed the change and ran to its longest wait would fail
    // here.
    EXPECT_LT(std::chrono::steady_clock::now() - debut, 10s);

    debut = std::chrono::steady_clock::now();
    // Waits from g2, the generation just received; from g, the earlier merge would still count as
    // news.
    EXPECT_EQ(tel.poster({{"type", "attendre"}, {"depuis", g2}})["generation"], g2);
    EXPECT_GE(std::chrono::steady_clock::now() - debut, 24500ms);
    EXPECT_LT(std::chrono::steady_clock::now() - debut, 60s);
}

}  // namespace
}  // namespace fieldleaf::test
