/*
 * Runs the dispatcher over a real engine in a temporary folder, first with a small table whose
 * slow operation waits for the test, then with the dispatcher's default table. Each call carries a
 * label; its callback files the answer under that label and records the order of arrival. A test
 * waits for a number of answers, then checks them and reads the notes back through the engine. The
 * point is which calls must keep their order, which may overtake, and that failures are answered
 * too.
 */
#include "core/pont/aiguilleur.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <vips/vips8>

#include "core/base/erreur.hpp"
#include "core/media/vips.hpp"
#include "core/model/horloge.hpp"
#include "core/repository/moteur.hpp"
#include "tests/support/dossier_temporaire.hpp"

namespace fieldleaf::test {
namespace {

using namespace std::chrono_literals;

// On failure, ok is false and valeur is an object with "code" and "message".
struct Reponse {
    bool ok;
    Json valeur;
};

// Answers of a dispatcher, in the order they arrive, with a wait for them.
class Reponses {
  public:
    // The callback runs on the dispatcher's threads and keeps a pointer to this object, so this
    // object must outlive the dispatcher. Labels should differ within a test: a second answer
    // under the same label replaces the first in the map, though both stay in the order.
    Aiguilleur::Fin fin(std::string etiquette) {
        return [this, etiquette](bool ok, Json valeur) {
            std::lock_guard garde(verrou_);
            ordre_.push_back(etiquette);
            reponses_[etiquette] = Reponse{ok, std::move(valeur)};
            // Equality is enough: answers are added one at a time under the lock, so the count
            // passes through the awaited number. If it was reached earlier, the wait's own
            // condition sees it at once.
            if (ordre_.size() == attendues_) pret_.notify_all();
        };
    }
    // The number is a total since the start of the test, not a number of further answers: waiting
    // for 2 and then for 4 means two more.
    void attendre(std::size_t nombre) {
        std::unique_lock garde(verrou_);
        attendues_ = nombre;
        ASSERT_TRUE(pret_.wait_for(garde, 30s, [&] { return ordre_.size() >= nombre; }));
    }
    // Gives a copy, usable after the lock is released; a label not yet answered throws, so wait
    // first.
    Reponse operator[](const std::string& etiquette) {
        std::lock_guard garde(verrou_);
        return reponses_.at(etiquette);
    }
    std::vector<std::string> ordre() {
        std::lock_guard garde(verrou_);
        return ordre_;
    }

  private:
    std::mutex verrou_;
    std::condition_variable pret_;
    std::size_t attendues_ = 0;
    std::vector<std::string> ordre_;
    std::map<std::string, Reponse> reponses_;
};

// A table whose "lent" preparation waits for the test to release it: the
// slowest possible picture.
std::promise<void> liberer;
std::shared_future<void> libere = liberer.get_future().share();

// "lent" and "carte" are ordered by note and both add a card, but only "lent" has a preparation on
// the worker lane. "libre" stands outside the order.
const Operation kTable[] = {
    {"lent", Voie::travail, Ordre::note,
     [](Appel& c) {
         libere.wait();
         // Thrown in the preparation, so the engine step does not run and no card is added.
         if (c.arguments.value("echec", false)) throw Erreur("image", "illisible");
     },
     [](Session& s, Appel& c) -> Json {
         return s.depot.ajouterTexteApres(c.arguments["noteId"].get<std::string>(), "", "lent");
     }},
    {"carte", Voie::moteur, Ordre::note, nullptr,
     [](Session& s, Appel& c) -> Json {
         return s.depot.ajouterTexte(c.arguments["noteId"].get<std::string>(), std::nullopt);
     }},
    {"libre", Voie::moteur, Ordre::libre, nullptr,
     [](Session&, Appel&) -> Json { return "libre"; }},
};

class AiguilleurTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A promise can be fulfilled only once, so each test gets a new one, with its future,
        // before it builds a dispatcher.
        liberer = std::promise<void>();
        libere = liberer.get_future().share();
        moteur.executer([](Depot& d) { d.ouvrir(); }).get();
    }
    std::string creer() {
        return moteur.executer([](Depot& d) { return texteDe(d.creer(), "id"); }).get();
    }
    // Reads the card texts in note order, directly on the engine and not through the dispatcher.
    // Capturing by reference is fine because get() waits for the end.
    std::vector<std::string> textes(const std::string& id) {
        return moteur
            .executer([&](Depot& d) {
                std::vector<std::string> t;
                const Json note = *d.lire(id);
                for (const Json& b : note["blocs"]) t.push_back(texteDe(b, "texte"));
                return t;
            })
            .get();
    }

    // The order of declaration matters: the engine is built from the folder and the clock, and is
    // destroyed before them.
    DossierTemporaire dossier;
    HorlogeReglable horloge{1'740'816'930'123};
    Moteur moteur{dossier.chemin(), horloge};
    Reponses reponses;
};

TEST_F(AiguilleurTest, ANotesCallsLandInTheOrderTheyWereMadeWhateverThePreparationTakes) {
    const std::string note = creer(), autre = creer();
    {
        Aiguilleur a(moteur, 2, kTable);
        a.appeler("lent", {{"noteId", note}}, reponses.fin("lent"));
        a.appeler("carte", {{"noteId", note}}, reponses.fin("carte après"));
        // Nothing holds another note, nor a call outside the order.
        a.appeler("carte", {{"noteId", autre}}, reponses.fin("autre note"));
        a.appeler("libre", Json::object(), reponses.fin("libre"));
        // "lent" is still held here, so only two answers can come; "carte après" is stuck behind
        // it although it has nothing to prepare.
        reponses.attendre(2);
        EXPECT_EQ(reponses.ordre(), (std::vector<std::string>{"autre note", "libre"}));

        liberer.set_value();
        reponses.attendre(4);
    }
    EXPECT_EQ(reponses.ordre(),
              (std::vector<std::string>{"autre note", "libre", "lent", "carte après"}));
    const auto cartes = textes(note);
    ASSERT_EQ(cartes.size(), 2u);
    EXPECT_EQ(cartes[0], "lent") << "the slow card keeps its place before the later one";
}

// The failed call must still give up its turn in the note's order, otherwise "carte" would stay
// unanswered and the wait would time out.
TEST_F(AiguilleurTest, AFailedPreparationAnswersWithItsCodeAndReleasesTheCallsBehindIt) {
    const std::string note = creer();
    {
        Aiguilleur a(moteur, 1, kTable);
        a.appeler("lent", {{"noteId", note}, {"echec", true}}, reponses.fin("échec"));
        a.appeler("carte", {{"noteId", note}}, reponses.fin("carte"));
        liberer.set_value();
        reponses.attendre(2);
    }
    EXPECT_FALSE(reponses["échec"].ok);
    EXPECT_EQ(reponses["échec"].valeur, (Json{{"code", "image"}, {"message", "illisible"}}));
    EXPECT_TRUE(reponses["carte"].ok);
    // The one card is that of "carte".
    EXPECT_EQ(textes(note).size(), 1u);
}

// Four different causes: an unknown name, arguments that are an array instead of an object, an id
// of the wrong type, and a file that does not exist. The answers are checked by label because
// their order does not matter here.
TEST_F(AiguilleurTest, BadCallsAreAnsweredWithCodes) {
    liberer.set_value();
    Aiguilleur a(moteur, 1);
    a.appeler("inexistante", Json::object(), reponses.fin("inconnue"));
    a.appeler("lire", Json::array({1}), reponses.fin("tableau"));
    a.appeler("lire", {{"id", 3}}, reponses.fin("argument"));
    a.appeler("ajouterPdf", {{"noteId", "n"}, {"nom", "a"}, {"chemin", "/absent"}},
              reponses.fin("fichier"));
    reponses.attendre(4);
    EXPECT_EQ(reponses["inconnue"].valeur["code"], "operation");
    EXPECT_EQ(reponses["tableau"].valeur["code"], "argument");
    EXPECT_EQ(reponses["argument"].valeur["code"], "argument");
    EXPECT_EQ(reponses["fichier"].valeur["code"], "introuvable");
    for (const char* e : {"inconnue", "tableau", "argument", "fichier"}) {
        EXPECT_FALSE(reponses[e].ok) << e;
        EXPECT_TRUE(reponses[e].valeur["message"].is_string()) << e;
    }
}

// The real thing: a 12-megapixel picture chosen, then a text card added at
// once. The picture's card comes first, and a save of another card's text
// does not wait for the picture.
TEST_F(AiguilleurTest, APhotosCardNeverLandsAfterACardAddedLater) {
    liberer.set_value();
    media::initialiserVips();
    const auto chemin = dossier.chemin() / "grande.jpg";
    (vips::VImage::black(4000, 3000, vips::VImage::option()->set("bands", 3)) + 90)
        .cast(VIPS_FORMAT_UCHAR)
        .jpegsave(chemin.c_str());
    const std::string note = creer();
    // Added before the dispatcher exists, so the text change below has a card to aim at and the
    // note has a first card ahead of the two new ones.
    const std::string existante =
        moteur.executer([&](Depot& d) { return d.ajouterTexte(note, std::nullopt); }).get();
    {
        Aiguilleur a(moteur, 2);
        a.appeler("ajouterPhoto", {{"noteId", note}, {"chemin", chemin.string()}},
                  reponses.fin("photo"));
        a.appeler("ajouterTexte", {{"noteId", note}}, reponses.fin("texte"));
        a.appeler("texte", {{"noteId", note}, {"carteId", existante}, {"texte", "frappe"}},
                  reponses.fin("frappe"));
        reponses.attendre(3);
    }
    EXPECT_TRUE(reponses["photo"].ok) << reponses["photo"].valeur;
    EXPECT_EQ(reponses.ordre().front(), "frappe") << "typing waits for no picture";
    // Expected order: the existing card, the picture, then the new text card. Both adding
    // operations answer with the id of their card, which is compared with its position.
    const Json blocs = moteur.executer([&](Depot& d) { return (*d.lire(note))["blocs"]; }).get();
    ASSERT_EQ(blocs.size(), 3u);
    EXPECT_EQ(blocs[0]["texte"], "frappe");
    EXPECT_EQ(blocs[1]["id"], reponses["photo"].valeur);
    EXPECT_EQ(blocs[2]["id"], reponses["texte"].valeur);
}

// At start the engine answers the first list before the words searches look
// through are read, and that reading then happens off the engine.
TEST_F(AiguilleurTest, TheSearchWordsAreReadOnceTheFirstListIsAnswered) {
    const std::string id = creer();
    moteur.executer([&](Depot& d) { d.titre(id, "Regard de visite"); }).get();
    // Asks on the engine thread, where the state can be read without racing the engine's own work.
    auto enMemoire = [&] {
        return moteur.executer([](Depot& d) { return d.vocabulaireEnMemoire(); }).get();
    };
    Aiguilleur aiguilleur(moteur, 1);
    aiguilleur.preparerVues();
    // Whatever the start queued on the engine and on the one worker has run.
    moteur.executer([](Depot&) {}).get();
    std::promise<void> travailFait;
    // The single worker makes this a barrier: work queued earlier is done before it. The engine is
    // emptied before and after, since either side may hand work to the other. Without this, the
    // check that nothing was read could pass merely by being early.
    aiguilleur.travailler([&] { travailFait.set_value(); });
    travailFait.get_future().wait();
    moteur.executer([](Depot&) {}).get();
    EXPECT_FALSE(enMemoire()) << "nothing read before the first list";

    aiguilleur.appeler("liste", {{"onglet", "tous"}, {"langue", "fr"}}, reponses.fin("liste"));
    reponses.attendre(1);
    EXPECT_TRUE(reponses["liste"].ok);
    const auto limite = std::chrono::steady_clock::now() + 30s;
    // Polls because the reading happens after the answer to "liste" and sends no signal of its
    // own; the limit turns a missing reading into a failure instead of a hang.
    while (!enMemoire() && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(enMemoire());
    aiguilleur.appeler("liste", {{"onglet", "tous"}, {"recherche", "visi"}, {"langue", "fr"}},
                       reponses.fin("recherche"));
    reponses.attendre(2);
    // "visi" is only the start of "visite" in the title, so this also shows that a partial word
    // finds the note.
    EXPECT_EQ(reponses["recherche"].valeur["nbTous"], 1);
}

}  // namespace
}  // namespace fieldleaf::test
