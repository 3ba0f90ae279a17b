// bench_lan: the hub over loopback with a real store.
//  - "resume" of 10,000 notes: latency alone, then requests per second with
//    16 clients on keep-alive connections;
//  - one "deposer" of 75 MiB;
//  - resident memory and threads with 1,000 long-polls held.
// Every loop is bounded in count and time.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include <boost/asio/thread_pool.hpp>
#include "client_http.hpp"
#include "core/model/horloge.hpp"
#include "core/model/identifiants.hpp"
#include "core/repository/moteur.hpp"

#include "core/base/octets.hpp"
#include "core/sync/code_synchro.hpp"
#include "host/lan/hub_lan.hpp"

using namespace fieldleaf;
using namespace std::chrono;

namespace {

// Runs a hub inside this process, over a store of 10,000 generated notes, and drives it through
// loopback connections. The first engine call opens the store, takes in the notes and returns the
// device and the pairing code that the requests carry. Four measurements then run in turn against
// the same hub, so the long-polls are held by a store that has already been through the deposit.
// Clients and hub share the process, so the memory and thread counts read from /proc/self/status
// cover both sides.
long statut(const std::string& cle) {
    std::ifstream f("/proc/self/status");
    std::string ligne;
    while (std::getline(f, ligne)) {
        if (ligne.rfind(cle + ":", 0) == 0) return std::stol(ligne.substr(cle.size() + 1));
    }
    return -1;
}

double ms(steady_clock::duration d) {
    return duration<double, std::milli>(d).count();
}

// Each note has a fresh id and its own time stamp, one millisecond after the previous note's. The
// stamp is padded with zeros, so text order follows time: i = 7 gives
// 001740816930130:00000:telephone, 31 characters in a buffer of 64.
Json note(int i) {
    char hlc[64];
    std::snprintf(hlc, sizeof hlc, "%015lld:%05d:telephone", 1740816930123LL + i, 0);
    const std::string id = nouvelId();
    Json blocs = Json::array();
    for (int b = 0; b < 3; ++b) {
        blocs.push_back(
            {{"id", nouvelId()},
             {"type", "texte"},
             {"texte", "Relevé " + std::to_string(b) + " de la note " + std::to_string(i) +
                           " : prises, circuits, tableau, mesures à reprendre."}});
    }
    return {{"id", id},
            {"titre", "Visite " + std::to_string(i)},
            {"blocs", blocs},
            {"contenu", "Visite"},
            {"statut", "a_traiter"},
            {"dossier_id", nullptr},
            {"cree_le", "2025-03-01T08:15:30.123Z"},
            {"modifie_le", "2025-03-01T08:15:30.123Z"},
            {"supprime", false},
            {"hlc", hlc},
            {"appareil", "telephone"}};
}

}  // namespace

int main() {
    const auto dossier = std::filesystem::temp_directory_path() / ("fieldleaf-bench-" + nouvelId());
    HorlogeSysteme horloge;
    {
        Moteur moteur(dossier, horloge);
        // The store is opened before the notes are received, and get() holds main until both are
        // done, because the hub and the requests need the returned values.
        auto [appareil, code] = moteur
                                    .executer([](Depot& d) {
                                        d.ouvrir();
                                        Json notes = Json::array();
                                        for (int i = 0; i < 10000; ++i) notes.push_back(note(i));
                                        d.recevoir(notes, Json::array());
                                        return std::make_pair(d.appareil(), codeSynchro(d));
                                    })
                                    .get();
        OptionsHub o;
        o.adresse = "127.0.0.1";
        // Port 0 lets the system pick a free one, so port() is read only after ecouter.
        o.port = 0;
        o.fabriqueAnnonceur = [] { return nullptr; };
        // Declared before the hub, which uses it, so that it is destroyed after the hub.
        boost::asio::thread_pool travail(2);
        HubLan hub(moteur, travail, o);
        hub.ecouter(appareil);
        const auto port = hub.port();
        const std::string resume =
            Json({{"type", "resume"}, {"code", code}, {"version", 2}}).dump();

        // Latency of one resume, the store holding 10,000 notes.
        {
            // One connection serves all 20 requests, which keeps the cost of connecting out of the
            // samples.
            test::ConnexionHttp c(port);
            std::vector<double> durees;
            std::size_t taille = 0;
            for (int i = 0; i < 20; ++i) {
                const auto t = steady_clock::now();
                taille = c.envoyer("POST", "/synchro", resume).corps.size();
                durees.push_back(ms(steady_clock::now() - t));
            }
            std::sort(durees.begin(), durees.end());
            // With 20 sorted samples, index 10 is the eleventh, the upper of the two middle ones.
            std::cout << "resume, 10000 notes: median " << durees[10] << " ms, min " << durees[0]
                      << " ms, max " << durees.back() << " ms (" << taille << " bytes)\n";
        }

        // Throughput with 16 clients: at most 100 requests each or 10 s.
        {
            std::atomic<int> faites{0};
            const auto debut = steady_clock::now();
            const auto limite = debut + 10s;
            std::vector<std::thread> clients;
            for (int k = 0; k < 16; ++k) {
                clients.emplace_back([&] {
                    test::ConnexionHttp c(port);
                    // The deadline is checked before each request, so one already under way still
                    // finishes and counts. The 16 clients make at most 1,600 requests.
                    for (int i = 0; i < 100 && steady_clock::now() < limite; ++i) {
                        // Other statuses are left out, so the rate is that of successful answers.
                        if (c.envoyer("POST", "/synchro", resume).statut == 200) ++faites;
                    }
                });
            }
            for (auto& t : clients) t.join();
            // Runs until the last client has ended, and includes opening the 16 connections.
            const double s = ms(steady_clock::now() - debut) / 1000;
            std::cout << "resume, 16 clients: " << faites << " requests in " << s
                      << " s = " << faites / s << " requests/s\n";
        }

        // One file of nearly 75 MiB deposited.
        {
            // 75 MiB exactly makes a Base64 text of exactly the body limit, with no
            // room for the JSON around it: 1 KiB less is the largest that passes.
            std::string octets(75u * 1024 * 1024 - 1024, '\0');
            // The fixed seed gives the same bytes, and so the same hash, on each run.
            std::mt19937_64 alea(42);
            for (std::size_t i = 0; i + 8 <= octets.size(); i += 8) {
                const auto v = alea();
                std::memcpy(&octets[i], &v, 8);
            }
            // The hash and the size describe the decoded bytes, not the Base64 text sent.
            const Json descripteur = {{"hash", sha256Hex(octets)},
                                      {"type", "ifc"},
                                      {"taille", octets.size()},
                                      {"nom", "maquette.ifc.gz"}};
            // 78,642,176 bytes make 104,856,236 characters of Base64, which leaves 1,364 bytes
            // below 100 MiB for the rest of the JSON.
            std::string corps = Json({{"type", "deposer"},
                                      {"fichier", descripteur},
                                      {"donnees", versBase64(octets)},
                                      {"code", code},
                                      {"version", 2}})
                                    .dump();
            // Read before the body is moved into the call below.
            const auto taille = corps.size();
            // Hashing, encoding and building the body are already done, so the time covers the
            // request alone.
            const auto t = steady_clock::now();
            const auto r = test::posterSynchro(port, std::move(corps));
            std::cout << "deposer 75 MiB (" << taille
                      << " bytes of body): " << ms(steady_clock::now() - t) << " ms, answer "
                      << r.statut << " " << r.corps << "\n";
        }

        // 1,000 long-polls held on the current generation.
        {
            // A first poll with a null depuis returns the current generation. Sending that value
            // back leaves the next polls with nothing new to report, so they stay held.
            const auto g = Json::parse(test::posterSynchro(port, Json({{"type", "attendre"},
                                                                       {"depuis", nullptr},
                                                                       {"code", code},
                                                                       {"version", 2}})
                                                                     .dump())
                                           .corps)["generation"];
            const std::string corps =
                Json({{"type", "attendre"}, {"depuis", g}, {"code", code}, {"version", 2}}).dump();
            // Lets the earlier work settle before the baseline is read.
            std::this_thread::sleep_for(200ms);
            const long rss0 = statut("VmRSS"), fils0 = statut("Threads");
            // The connections must stay open for as long as the polls are measured, so they are
            // kept here until the block ends. Both ends are in this process: 1,000 polls take
            // 2,000 descriptors, and the open-file limit must allow them.
            std::vector<std::unique_ptr<test::ConnexionHttp>> tenues;
            for (int i = 0; i < 1000; ++i) {
                tenues.push_back(std::make_unique<test::ConnexionHttp>(port));
                // The request is written but its answer is not read, as waiting for it would block
                // the loop on the first poll.
                tenues.back()->ecrireBrut("POST /synchro HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                          std::to_string(corps.size()) + "\r\n\r\n" + corps);
            }
            // Gives the hub time to accept and park the requests before the second reading.
            std::this_thread::sleep_for(1s);
            const long rss1 = statut("VmRSS"), fils1 = statut("Threads");
            std::cout << "1000 long-polls held: VmRSS " << rss0 / 1024 << " -> " << rss1 / 1024
                      << " MiB (+" << (rss1 - rss0) / 1024.0
                      << " MiB, both ends of the sockets), threads " << fils0 << " -> " << fils1
                      << "\n";
            const auto t = steady_clock::now();
            // The wait is timed from after the pause and the readings, so the full hold is longer
            // than the figure printed.
            const auto r = tenues.front()->lireReponse();
            std::cout << "first held long-poll answered after a further "
                      << ms(steady_clock::now() - t) / 1000 << " s: " << r.corps << "\n";
        }
        // The hub is stopped while the engine and the pool it uses are still alive.
        hub.arreter();
    }
    std::error_code ignore;
    // With an error code, a folder that cannot be removed does not end the bench with an
    // exception.
    std::filesystem::remove_all(dossier, ignore);
}
