// bench_etrangers: strangers on other loopback addresses against the hub, with
// its default windows and back-off, while a paired phone on 127.0.0.1 keeps
// asking. Prints:
//  - slow strangers: three connections from 127.0.0.2…4 declaring about
//    85 MiB each (the whole body budget) and sending a byte every 2 s,
//    reconnecting whenever cut; the phone posts a summary every 200 ms and a
//    1 MiB body every second: its worst and median answer times;
//  - wrong codes from one address on a kept-alive connection: codes compared
//    per second (answers that keep the connection) and answers given unread
//    (those that close it), first with the back-off off, then on.
// Usage: bench_etrangers [seconds per part, 20 by default].

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>

#include "client_http.hpp"
#include "core/model/horloge.hpp"
#include "core/repository/moteur.hpp"
#include "core/sync/code_synchro.hpp"
#include "host/lan/hub_lan.hpp"
#include "tests/support/dossier_temporaire.hpp"

using namespace fieldleaf;
using namespace std::chrono;

namespace {

constexpr std::size_t kMo = 1024 * 1024;

double ms(steady_clock::duration d) {
    return duration<double, std::milli>(d).count();
}

std::string resume(const std::string& code, std::size_t taille = 0) {
    const std::string debut = R"({"type":"resume","bourrage":")";
    const std::string fin = R"(","code":")" + code + R"(","version":2})";
    const auto n = taille > debut.size() + fin.size() ? taille - debut.size() - fin.size() : 0;
    return debut + std::string(n, 'x') + fin;
}

struct Pc {
    test::DossierTemporaire dossier;
    HorlogeSysteme horloge;
    Moteur moteur{dossier.chemin(), horloge};
    boost::asio::thread_pool travail{2};
    std::unique_ptr<HubLan> hub;
    std::string code;

    explicit Pc(OptionsHub o) {
        auto [appareil, c] = moteur
                                 .executer([](Depot& d) {
                                     d.ouvrir();
                                     return std::make_pair(d.appareil(), codeSynchro(d));
                                 })
                                 .get();
        code = c;
        o.adresse = "127.0.0.1";
        o.port = 0;
        o.fabriqueAnnonceur = [] { return nullptr; };
        hub = std::make_unique<HubLan>(moteur, travail, o);
        hub->ecouter(appareil);
    }
    ~Pc() {
        hub.reset();
        travail.join();
    }
    std::uint16_t port() const { return hub->port(); }
};

void etrangersLents(seconds duree) {
    Pc pc{OptionsHub{}};
    std::atomic<bool> fin{false};
    std::atomic<int> coupes{0};
    std::vector<std::thread> etrangers;
    for (const char* source : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        etrangers.emplace_back([&, source] {
            while (!fin) {
                try {
                    test::ConnexionHttp c(pc.port(), source);
                    c.ecrireBrut("POST /synchro HTTP/1.1\r\nHost: pc\r\nContent-Length: " +
                                 std::to_string(85 * kMo) + "\r\n\r\n");
                    while (!fin) {
                        for (int i = 0; i < 20 && !fin; ++i) std::this_thread::sleep_for(100ms);
                        boost::system::error_code ec;
                        boost::asio::write(c.socket(), boost::asio::buffer(" ", 1), ec);
                        if (ec) break;
                    }
                    ++coupes;
                } catch (const std::exception&) {
                    std::this_thread::sleep_for(50ms);
                }
            }
        });
    }
    std::this_thread::sleep_for(500ms);
    std::vector<double> petits, grands;
    int echecs = 0;
    const auto limite = steady_clock::now() + duree;
    const std::string grand = resume(pc.code, kMo);
    for (int i = 0; steady_clock::now() < limite; ++i) {
        const bool estGrand = i % 5 == 4;
        const auto debut = steady_clock::now();
        const auto r = test::posterSynchro(pc.port(), estGrand ? grand : resume(pc.code));
        (estGrand ? grands : petits).push_back(ms(steady_clock::now() - debut));
        if (r.statut != 200 || r.corps.find("\"version\":2") == std::string::npos) ++echecs;
        std::this_thread::sleep_for(200ms);
    }
    fin = true;
    for (auto& t : etrangers) t.join();
    const auto afficher = [](const char* quoi, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::cout << "  " << quoi << ": " << v.size() << " answers, median " << v[v.size() / 2]
                  << " ms, worst " << v.back() << " ms\n";
    };
    std::cout << "slow strangers (3 x 85 MiB declared, a byte every 2 s), " << duree.count()
              << " s:\n";
    afficher("phone's summaries", petits);
    afficher("phone's 1 MiB bodies", grands);
    std::cout << "  phone's failed answers: " << echecs << "; strangers cut: " << coupes << "\n";
}

void codesFaux(seconds duree, bool ralentir) {
    OptionsHub o;
    if (!ralentir) o.admission.codesFauxTolere = 1'000'000;
    Pc pc{o};
    const std::string faux = resume("AAAAAAAA");
    int compares = 0, nonLus = 0;
    const auto debut = steady_clock::now();
    std::vector<double> instants;  // of each code compared, from the start
    auto connexion = std::make_unique<test::ConnexionHttp>(pc.port(), "127.0.0.2");
    while (steady_clock::now() - debut < duree) {
        try {
            const auto r = connexion->envoyer("POST", "/synchro", faux);
            if (r.fermee) {
                ++nonLus;
                connexion = std::make_unique<test::ConnexionHttp>(pc.port(), "127.0.0.2");
            } else {
                ++compares;
                instants.push_back(ms(steady_clock::now() - debut) / 1000);
            }
        } catch (const std::exception&) {
            connexion = std::make_unique<test::ConnexionHttp>(pc.port(), "127.0.0.2");
        }
    }
    const double s = duration<double>(steady_clock::now() - debut).count();
    std::cout << "wrong codes from one address, back-off " << (ralentir ? "on" : "off") << ", "
              << duree.count() << " s: " << compares / s << " compared/s (" << compares
              << " in all), " << nonLus / s << " answered unread/s\n";
    if (ralentir) {
        std::cout << "  compared at (s):";
        for (double t : instants) std::cout << ' ' << static_cast<int>(t * 100) / 100.0;
        std::cout << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    const seconds duree(argc > 1 ? std::stoi(argv[1]) : 20);
    etrangersLents(duree);
    codesFaux(std::min(duree, seconds(5)), false);
    codesFaux(duree * 3, true);
}
