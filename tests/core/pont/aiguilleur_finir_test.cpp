// The last step of an archive's entry: on the worker lane after the engine,
// leaving the engine free for other calls, and going back to it to store.

#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "core/base/erreur.hpp"
#include "core/pont/aiguilleur.hpp"
#include "core/repository/moteur.hpp"
#include "tests/support/dossier_temporaire.hpp"

namespace fieldleaf::test {
namespace {

// At namespace scope because the table's lambdas capture nothing. SetUp renews the pair before
// each test, since a promise can be fulfilled only once.
std::promise<void> lacher;
std::shared_future<void> lache;
// Noted by the engine step of "archive", so the last step can prove which thread it runs on.
std::thread::id filMoteur;

// "archive" passes through an empty preparation, an engine step and a last step that receives the
// engine's result; "libre" has only an engine step, which counts the notes.
const Operation kTableFinir[] = {
    {"archive", Voie::travail, Ordre::libre, [](Appel&) {},
     [](Session& s, Appel& c) -> Json {
         filMoteur = std::this_thread::get_id();
         // The last step must name this exact type, a shared_ptr to a string, in its any_cast, or
         // the cast yields null.
         c.etat = std::make_shared<std::string>(s.depot.appareil());
         return "lu";
     },
     [](Appel& c, Json resultat, const SurMoteur& moteur) -> Json {
         EXPECT_NE(std::this_thread::get_id(), filMoteur);
         lache.wait();  // a long archive
         // Thrown before the store below, so a failed archive leaves no note behind.
         if (c.arguments.value("echec", false)) throw Erreur("illisible", "abîmée");
         std::thread::id ou;
         // The call has to return only once the lambda has run: ou is a local held by reference
         // and read just after.
         moteur([&](Depot& d) {
             ou = std::this_thread::get_id();
             d.creer();
         });
         EXPECT_EQ(ou, filMoteur);
         return Json{{"avant", resultat},
                     {"appareil", **std::any_cast<std::shared_ptr<std::string>>(&c.etat)}};
     }},
    {"libre", Voie::moteur, Ordre::libre, nullptr,
     [](Session& s, Appel&) -> Json { return s.depot.notes().size(); }},
};

class AiguilleurFinirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        lacher = std::promise<void>();
        lache = lacher.get_future().share();
        moteur.executer([](Depot& d) { d.ouvrir(); }).get();
    }
    DossierTemporaire dossier;
    HorlogeReglable horloge{1'740'816'930'123};
    Moteur moteur{dossier.chemin(), horloge};
};

std::future<std::pair<bool, Json>> appeler(Aiguilleur& a, const std::string& nom, Json args) {
    // Shared with the callback, so the promise outlives this function until the answer comes.
    auto p = std::make_shared<std::promise<std::pair<bool, Json>>>();
    auto f = p->get_future();
    a.appeler(nom, std::move(args), [p](bool ok, Json v) { p->set_value({ok, std::move(v)}); });
    return f;
}

TEST_F(AiguilleurFinirTest, TheEngineAnswersOthersWhileTheArchiveIsStreamed) {
    Aiguilleur a(moteur, 1, kTableFinir);
    auto archive = appeler(a, "archive", Json::object());
    auto libre = appeler(a, "libre", Json::object());
    ASSERT_EQ(libre.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // Zero notes: the archive creates its note only after the release.
    EXPECT_EQ(libre.get().second, 0);
    EXPECT_EQ(archive.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    lacher.set_value();
    auto [ok, valeur] = archive.get();
    EXPECT_TRUE(ok);
    EXPECT_EQ(valeur["avant"], "lu");
    EXPECT_EQ(valeur["appareil"].get<std::string>().size(), 36u);
    EXPECT_EQ(moteur.executer([](Depot& d) { return d.notes().size(); }).get(), 1u);
}

TEST_F(AiguilleurFinirTest, AFailureOfTheLastStepAnswersItsCode) {
    Aiguilleur a(moteur, 1, kTableFinir);
    // Released beforehand, so the last step goes straight to its failure.
    lacher.set_value();
    auto [ok, valeur] = appeler(a, "archive", {{"echec", true}}).get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(valeur["code"], "illisible");
    EXPECT_EQ(moteur.executer([](Depot& d) { return d.notes().size(); }).get(), 0u);
}

}  // namespace
}  // namespace fieldleaf::test
