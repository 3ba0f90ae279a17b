// The lanes, measured: what waits behind heavy work before (everything on the
// engine thread, as a single-lane program does) and after (preparation on the
// worker pool, only store writes on the engine), in the same run.
//
//   bench_voies [--photos N] [--mio M]
//
// 1. Keystroke → save stored, while N 12-megapixel photos are taken in for
//    the same note: a save every 25 ms, median and worst latency.
// 2. Another phone's `resume` while one phone deposits M MiB: median, p99
//    and worst latency, and the deposit's own duration.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <iostream>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <vips/vips8>

#include "client_http.hpp"
#include "core/base/octets.hpp"
#include "core/media/vips.hpp"
#include "core/model/horloge.hpp"
#include "core/model/identifiants.hpp"
#include "core/pont/aiguilleur.hpp"
#include "core/pont/operations.hpp"
#include "core/repository/moteur.hpp"
#include "core/sync/code_synchro.hpp"
#include "core/sync/gestionnaire_synchro.hpp"
#include "core/sync/veille.hpp"
#include "host/lan/hub_lan.hpp"
#include "host/lan/serveur_http.hpp"

using namespace fieldleaf;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// Runs the same work through two arrangements, first all on the engine thread, then with a worker
// pool for preparation, and prints their latencies side by side. For the keystrokes, one measuring
// function receives the arrangement as a callable; for the deposit, one of two hubs is started and
// the same HTTP requests are sent to it. Inputs are made once, before the two turns, and each turn
// has its own store folder, so the second does not find what the first wrote. Callbacks arrive on
// other threads, so each measurement waits for them before it reads its samples.
double ms(steady_clock::duration d) {
    return duration<double, std::milli>(d).count();
}

struct Serie {
    std::vector<double> valeurs;
    // Picks index q × size after sorting: of 200 samples, 0.5 gives index 100 and 0.99 gives 198.
    // A q of 1 would fall one past the end, so it is brought back to the last. An empty series
    // gives 0. It sorts in place, so no other thread may still be adding values.
    double rang(double q) {
        std::sort(valeurs.begin(), valeurs.end());
        if (valeurs.empty()) return 0;
        return valeurs[std::min(valeurs.size() - 1, static_cast<std::size_t>(q * valeurs.size()))];
    }
};

// Calls made the way a program with one lane makes them: preparation and
// execution together on the engine thread, in the order they were made.
void appelerSurMoteur(Moteur& moteur, std::string operation, Json args, Aiguilleur::Fin fin) {
    // Posting returns at once, and the caller learns the outcome through fin. The lambda is
    // mutable because the arguments are moved out of its own copy.
    moteur.poster([operation, args = std::move(args), fin](Depot& depot) mutable {
        try {
            fin(true, appeler(depot, operation, std::move(args)));
        } catch (...) {
            // An error becomes a failed reply, so that the caller still gets its completion and
            // nothing is thrown into the engine's loop.
            fin(false, reponseErreur(std::current_exception()));
        }
    });
}

using Appeleur = std::function<void(std::string, Json, Aiguilleur::Fin)>;

// Submits the photos, then saves a keystroke every 25 ms until they are in;
// returns the saves' latencies.
Serie frappesPendantPhotos(const Appeleur& appeler, const std::string& note,
                           const std::string& carte, const std::vector<std::string>& photos,
                           double& dureePhotos) {
    // Atomic because the completions may run on a thread other than this one. The one that brings
    // it to zero ends the loop below.
    std::atomic<int> restantes{static_cast<int>(photos.size())};
    std::promise<void> toutes;
    const auto debut = steady_clock::now();
    for (const auto& chemin : photos) {
        appeler("ajouterPhoto", {{"noteId", note}, {"chemin", chemin}}, [&](bool ok, Json v) {
            // A failed photo is reported but still counted; otherwise the promise would never be
            // set and the saves would go on forever.
            if (!ok) std::cerr << "photo: " << v << "\n";
            if (--restantes == 0) toutes.set_value();
        });
    }
    Serie serie;
    // Guards the samples, which the completions add from another thread.
    std::mutex verrou;
    auto fini = toutes.get_future();
    int n = 0;
    std::vector<std::shared_ptr<std::promise<void>>> attentes;
    // The wait is both the 25 ms pace and the test for the end. A save does not wait for the one
    // before, so a blocked lane piles them up: behind a 100 ms job, saves sent at 0, 25, 50 and 75
    // ms wait 100, 75, 50 and 25 ms.
    while (fini.wait_for(25ms) == std::future_status::timeout) {
        // Shared by the list and the completion, so the promise lives until both have finished
        // with it.
        auto attente = std::make_shared<std::promise<void>>();
        attentes.push_back(attente);
        const auto t = steady_clock::now();
        appeler("texte",
                {{"noteId", note}, {"carteId", carte}, {"texte", "relevé " + std::to_string(++n)}},
                [&, t, attente](bool, Json) {
                    // The sample is stored before the promise is set, so once the wait ends the
                    // value is in the series.
                    std::lock_guard g(verrou);
                    serie.valeurs.push_back(ms(steady_clock::now() - t));
                    attente->set_value();
                });
    }
    // Taken before the remaining saves are awaited: it is the time for the photos, not for the
    // backlog of saves.
    dureePhotos = ms(steady_clock::now() - debut);
    // The completions refer to local variables of this function, so they must all have run before
    // it returns.
    for (auto& a : attentes) a->get_future().wait();
    return serie;
}

void mesurerFrappes(int nombrePhotos) {
    const auto dossier = std::filesystem::temp_directory_path() / ("fieldleaf-voies-" + nouvelId());
    std::filesystem::create_directories(dossier);
    // Must come before the first image is made.
    media::initialiserVips();
    std::vector<std::string> photos;
    // Each image is 4000 × 3000, or 12 million pixels, with three bands of noise cast to 8 bits.
    // The first band's mean rises by one per photo, so that no two files are meant to be alike.
    // Encoding them here keeps that cost out of both turns.
    for (int i = 0; i < nombrePhotos; ++i) {
        // Noise, so that the encoder works as on a real photo.
        auto image =
            vips::VImage::gaussnoise(4000, 3000, vips::VImage::option()->set("mean", 128 + i))
                .bandjoin(
                    {vips::VImage::gaussnoise(4000, 3000), vips::VImage::gaussnoise(4000, 3000)})
                .cast(VIPS_FORMAT_UCHAR);
        photos.push_back((dossier / ("photo-" + std::to_string(i) + ".jpg")).string());
        image.jpegsave(photos.back().c_str(), vips::VImage::option()->set("Q", 90));
    }
    HorlogeSysteme horloge;
    for (const bool avecVoies : {false, true}) {
        const auto donnees = dossier / (avecVoies ? "apres" : "avant");
        Moteur moteur(donnees, horloge);
        moteur.executer([](Depot& d) { d.ouvrir(); }).get();
        // One note with one text card: the photos go to the note, and the saves rewrite the card.
        const auto [note, carte] =
            moteur
                .executer([](Depot& d) {
                    const std::string id = texteDe(d.creer(), "id");
                    return std::make_pair(id, d.ajouterTexte(id, std::nullopt));
                })
                .get();
        double duree = 0;
        Serie serie;
        if (avecVoies) {
            // Built after the engine it refers to, and gone before it. The call below returns only
            // when the photos and the saves have completed, so none is pending when it is
            // destroyed.
            Aiguilleur aiguilleur(moteur, Aiguilleur::filsParDefaut());
            serie = frappesPendantPhotos(
                [&](std::string o, Json a, Aiguilleur::Fin f) {
                    aiguilleur.appeler(o, std::move(a), std::move(f));
                },
                note, carte, photos, duree);
        } else {
            serie = frappesPendantPhotos(
                [&](std::string o, Json a, Aiguilleur::Fin f) {
                    appelerSurMoteur(moteur, std::move(o), std::move(a), std::move(f));
                },
                note, carte, photos, duree);
        }
        std::cout << (avecVoies ? "after  (worker lane)" : "before (engine only)") << ": "
                  << nombrePhotos << " photos in " << duree << " ms; keystroke -> stored over "
                  << serie.valeurs.size() << " saves: median " << serie.rang(0.5) << " ms, worst "
                  << serie.rang(1.0) << " ms\n";
    }
    std::error_code ignore;
    std::filesystem::remove_all(dossier, ignore);
}

// The hub as a single-lane program has it: the body parsed, decoded, hashed
// and stored on the engine thread.
struct HubUneVoie {
    // Declared first because the server is built on it and must be destroyed before it.
    boost::asio::io_context ioc;
    std::unique_ptr<Veille> veille;
    // Holds a reference to the watcher above, hence the order of creation here and of destruction
    // below.
    std::unique_ptr<GestionnaireSynchro> gestionnaire;
    std::unique_ptr<ServeurHttp> serveur;
    std::thread fil;
    // Not owned: the engine must outlive this object, whose destructor still runs work on it.
    Moteur& moteur;

    HubUneVoie(Moteur& m, const std::string& code) : moteur(m) {
        // Both objects work on the store, so they are made on the engine thread. Waiting for them
        // also ensures that they exist before the server can pass on a request.
        moteur
            .executer([&](Depot& depot) {
                veille = std::make_unique<Veille>(moteur.contexte(), depot);
                gestionnaire = std::make_unique<GestionnaireSynchro>(depot, *veille, code);
            })
            .get();
        OptionsServeur o;
        o.adresse = "127.0.0.1";
        o.port = 0;
        serveur =
            std::make_unique<ServeurHttp>(ioc, o, [this](std::uint64_t numero, std::string corps) {
                // The I/O thread only hands the body over; parsing and everything after it take
                // place on the engine, which is what this arrangement is meant to show. The
                // request number travels along so that the answer goes back to the right
                // connection.
                boost::asio::post(moteur.contexte(), [this, numero, corps = std::move(corps)] {
                    gestionnaire->traiter(corps, [this, numero](std::string r) {
                        serveur->repondre(numero, std::move(r));
                    });
                });
            });
        serveur->ouvrir();
        serveur->demarrer();
        fil = std::thread([this] {
            // Without this guard, run() could return whenever no operation is pending, and the
            // thread would end.
            auto garde = boost::asio::make_work_guard(ioc);
            ioc.run();
        });
    }
    ~HubUneVoie() {
        boost::asio::post(ioc, [this] { serveur->fermer(); });
        ioc.stop();
        // Joined first, so that the I/O thread can post no further body to the engine while the
        // objects that handle it are taken down.
        fil.join();
        moteur
            .executer([this](Depot&) {
                // Destroyed on the thread that created them, the handler before the watcher it
                // refers to.
                gestionnaire.reset();
                veille.reset();
            })
            .get();
    }
    std::uint16_t port() const { return serveur->port(); }
};

void mesurerDepot(std::size_t mio) {
    const auto dossier = std::filesystem::temp_directory_path() / ("fieldleaf-voies-" + nouvelId());
    // 75 MiB exactly makes a Base64 text of exactly the body limit: 1 KiB less passes.
    std::string octets(mio * 1024 * 1024 - 1024, '\0');
    std::mt19937_64 alea(42);
    for (std::size_t i = 0; i + 8 <= octets.size(); i += 8) {
        const auto v = alea();
        std::memcpy(&octets[i], &v, 8);
    }
    const std::string base64 = versBase64(octets);
    const std::string hash = sha256Hex(octets);
    HorlogeSysteme horloge;
    for (const bool avecVoies : {false, true}) {
        Moteur moteur(dossier / (avecVoies ? "apres" : "avant"), horloge);
        const auto [appareil, code] = moteur
                                          .executer([](Depot& d) {
                                              d.ouvrir();
                                              Json notes = Json::array();
                                              return std::make_pair(d.appareil(), codeSynchro(d));
                                          })
                                          .get();
        boost::asio::thread_pool travail(Aiguilleur::filsParDefaut());
        std::unique_ptr<HubUneVoie> uneVoie;
        std::unique_ptr<HubLan> hub;
        std::uint16_t port = 0;
        if (avecVoies) {
            OptionsHub o;
            o.adresse = "127.0.0.1";
            o.port = 0;
            o.fabriqueAnnonceur = [] { return nullptr; };
            hub = std::make_unique<HubLan>(moteur, travail, o);
            hub->ecouter(appareil);
            port = hub->port();
        } else {
            uneVoie = std::make_unique<HubUneVoie>(moteur, code);
            port = uneVoie->port();
        }
        const std::string resume =
            Json({{"type", "resume"}, {"code", code}, {"version", 2}}).dump();
        std::string corps = Json({{"type", "deposer"},
                                  {"fichier",
                                   {{"hash", hash},
                                    {"type", "ifc"},
                                    {"taille", octets.size()},
                                    {"nom", "m.ifc.gz"}}},
                                  {"donnees", base64},
                                  {"code", code},
                                  {"version", 2}})
                                .dump();
        if (avecVoies) {
            // The parts of a deposit, alone: reading the body, then storing.
            auto t0 = steady_clock::now();
            Json brut = Json::parse(corps);
            const double analyse = ms(steady_clock::now() - t0);
            brut = nullptr;
            std::string copie = corps;
            t0 = steady_clock::now();
            RequeteSynchro preparee = preparerRequete(std::move(copie), code);
            const double preparation = ms(steady_clock::now() - t0);
            t0 = steady_clock::now();
            moteur
                .executer([&](Depot& d) {
                    d.deposerFichier(preparee.requete["fichier"], *preparee.depot);
                })
                .get();
            std::cout << "  parts: JSON parse " << analyse << " ms, whole preparation "
                      << preparation << " ms, store write " << ms(steady_clock::now() - t0)
                      << " ms\n";
        }
        std::atomic<bool> enCours{true};
        Serie resumes;
        std::thread autreTelephone([&] {
            test::ConnexionHttp c(port);
            while (enCours) {
                const auto t = steady_clock::now();
                c.envoyer("POST", "/synchro", resume);
                resumes.valeurs.push_back(ms(steady_clock::now() - t));
                std::this_thread::sleep_for(5ms);
            }
        });
        std::this_thread::sleep_for(100ms);
        const auto t = steady_clock::now();
        const auto r = test::posterSynchro(port, std::move(corps));
        const double depot = ms(steady_clock::now() - t);
        enCours = false;
        autreTelephone.join();
        std::cout << (avecVoies ? "after  (worker lane)" : "before (engine only)")
                  << ": deposit of " << mio << " MiB " << depot << " ms (" << r.corps
                  << "); another phone's resume over " << resumes.valeurs.size()
                  << " requests: median " << resumes.rang(0.5) << " ms, p99 " << resumes.rang(0.99)
                  << " ms, worst " << resumes.rang(1.0) << " ms\n";
        hub.reset();
        uneVoie.reset();
        travail.join();
    }
    std::error_code ignore;
    std::filesystem::remove_all(dossier, ignore);
}

}  // namespace

int main(int argc, char** argv) {
    int photos = 10;
    std::size_t mio = 75;
    // Names and values go in pairs, so a last name without its value is ignored and the default
    // stays.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--photos") photos = std::stoi(argv[i + 1]);
        if (a == "--mio") mio = std::stoul(argv[i + 1]);
    }
    // The measurements run one after the other, so that neither slows the other down.
    mesurerFrappes(photos);
    mesurerDepot(mio);
}
