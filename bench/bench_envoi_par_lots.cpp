// Figures of a paired phone's 64 MiB "envoyer" body: the process's resident
// memory growth at its peak (the kernel's high-water mark, reset before each
// read) and the time, with the body built whole and merged at once (as the
// sync handler did) and then through the handler as the listener calls it
// (envelope, whole-body check, then records built and merged by batches, each
// batch its own engine task, the longest of which is shown); the
// body's own text counts in both. Each read on a fresh store. Three bodies: real notes with ink
// strokes, a list of empty lists, and records full of empty lists.
//
//   build/release/bench/bench_envoi_par_lots [MiB]

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <boost/asio/io_context.hpp>

#include "core/base/json_externe.hpp"
#include "core/model/horloge.hpp"
#include "core/repository/depot.hpp"
#include "core/store/stockage.hpp"
#include "core/sync/gestionnaire_synchro.hpp"
#include "core/sync/veille.hpp"

namespace fs = std::filesystem;
using namespace fieldleaf;

namespace {

const std::string kCode = "ABCD2345";

long statutKo(const std::string& cle) {
    std::ifstream f("/proc/self/status");
    std::string ligne;
    while (std::getline(f, ligne)) {
        if (ligne.rfind(cle + ":", 0) == 0) return std::stol(ligne.substr(cle.size() + 1));
    }
    return -1;
}

std::string tampon(long i) {
    char t[64];
    std::snprintf(t, sizeof t, "%015ld:%05d:telephone", 1'740'816'930'123L + i, 0);
    return t;
}

// Notes as a phone writes them: a title, a text block and a drawing of a
// dozen strokes of a hundred points each (about 8 KiB a note).
std::string noteAvecTraits(long i) {
    std::string traits;
    for (int t = 0; t < 12; ++t) {
        if (t) traits += ',';
        traits += R"({"c":"#1a1a1aff","w":2.5,"p":[)";
        for (int p = 0; p < 100; ++p) {
            if (p) traits += ',';
            traits += std::to_string(100 + (p * 7 + t) % 900) + "," +
                      std::to_string(200 + (p * 13 + t) % 700);
        }
        traits += "]}";
    }
    return R"({"id":"n)" + std::to_string(i) + R"(","titre":"Relevé )" + std::to_string(i) +
           R"(","blocs":[{"id":"t)" + std::to_string(i) +
           R"(","type":"texte","texte":"Mur nord, fissure à reprendre avant l'enduit."},{"id":"p)" +
           std::to_string(i) + R"(","type":"photo","cle":"dessin","origine":"brute","traits":[)" +
           traits +
           R"(]}],"statut":"a_traiter","dossier_id":null,"supprime":false,"cree_le":"2025-03-01T08:15:30.123Z","modifie_le":"2025-03-01T08:15:30.123Z","hlc":")" +
           tampon(i) + R"(","appareil":"telephone"})";
}

// A record of 1,000 empty lists (3 KiB): small enough to be built, twenty
// times its text once built.
std::string noteDeListesVides(long i) {
    std::string r = R"({"id":"v)" + std::to_string(i) + R"(","hlc":")" + tampon(i) + R"(","x":[[])";
    for (int k = 1; k < 1000; ++k) r += ",[]";
    return r + "]}";
}

std::string corps(std::size_t taille, const std::function<std::string(long)>& element) {
    const std::string fin = R"(],"dossiers":[],"code":")" + kCode + R"(","version":2})";
    std::string c = R"({"type":"envoyer","notes":[)";
    c.reserve(taille + 64);
    for (long i = 0;; ++i) {
        const std::string e = element(i);
        if (c.size() + e.size() + fin.size() + 1 > taille) break;
        if (i) c += ',';
        c += e;
    }
    return c + fin;
}

struct Mesure {
    long croissanceKo = 0;
    double ms = 0;
};

// `lire` on a fresh store: the high-water mark's rise over the resident size.
Mesure mesurer(const std::function<void(Depot&, GestionnaireSynchro&)>& lire) {
    const fs::path dossier =
        fs::temp_directory_path() /
        ("fieldleaf-bench-envoi-" + std::to_string(getpid()) + "-" + std::to_string(std::rand()));
    fs::create_directories(dossier);
    Mesure m;
    {
        HorlogeSysteme horloge;
        Stockage stockage(dossier);
        Depot depot(stockage, horloge);
        depot.ouvrir();
        boost::asio::io_context contexte;
        Veille veille(contexte, depot, std::chrono::milliseconds(100));
        GestionnaireSynchro gestionnaire(depot, veille, kCode);
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long avant = statutKo("VmRSS");
        const auto debut = std::chrono::steady_clock::now();
        lire(depot, gestionnaire);
        m.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut)
                   .count();
        m.croissanceKo = statutKo("VmHWM") - avant;
    }
    fs::remove_all(dossier);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t mio = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const std::size_t taille = mio << 20;
    const std::pair<const char*, std::function<std::string(long)>> sortes[] = {
        {"notes avec traits", noteAvecTraits},
        {"listes vides", [](long) { return std::string("[]"); }},
        {"notes de listes vides", noteDeListesVides},
    };
    std::printf("corps envoyer de %zu Mio, croissance du pic de mémoire résidente :\n", mio);
    for (const auto& [nom, element] : sortes) {
        const std::string texte = corps(taille, element);
        const Mesure entier = mesurer([&](Depot& depot, GestionnaireSynchro&) {
            const Json requete = lireJsonExterne(texte);
            depot.recevoir(requete.at("notes"), requete.at("dossiers"));
        });
        std::string reponse;
        double tacheMaxMs = 0;
        const Mesure parLots = mesurer([&](Depot&, GestionnaireSynchro& gestionnaire) {
            // As the hub runs it: each batch its own engine task, queued here;
            // the longest task is how long the engine is held at once.
            std::deque<std::function<void()>> taches;
            gestionnaire.entreLesLots(
                [&taches](std::function<void()> suite) { taches.push_back(std::move(suite)); });
            // As the listener hands it over: one buffer with the reader's room.
            std::string recu;
            recu.reserve(texte.size() + 64);
            recu = texte;
            auto requete = preparerRequete(std::move(recu), kCode);
            taches.push_back([&] {
                gestionnaire.traiter(std::move(requete),
                                     [&](std::string r) { reponse = std::move(r); });
            });
            while (!taches.empty()) {
                const auto debut = std::chrono::steady_clock::now();
                taches.front()();
                taches.pop_front();
                tacheMaxMs = std::max(tacheMaxMs, std::chrono::duration<double, std::milli>(
                                                      std::chrono::steady_clock::now() - debut)
                                                      .count());
            }
        });
        // The worker lane's step alone: envelope and whole-body check.
        const Mesure preparation = mesurer([&](Depot&, GestionnaireSynchro&) {
            std::string recu;
            recu.reserve(texte.size() + 64);
            recu = texte;
            const RequeteSynchro requete = preparerRequete(std::move(recu), kCode);
        });
        std::printf(
            "  %-22s arbre entier %5ld Mio %7.0f ms | par lots %5ld Mio %7.0f ms (%s), "
            "dont préparation %5ld Mio, plus longue tâche du moteur %5.0f ms\n",
            nom, entier.croissanceKo / 1024, entier.ms, parLots.croissanceKo / 1024, parLots.ms,
            reponse.c_str(), preparation.croissanceKo / 1024, tacheMaxMs);
    }
}
