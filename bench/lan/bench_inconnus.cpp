// bench_inconnus: strangers against the hub. `fieldleaf --headless` runs as its own
// process on a fresh data folder; six connections post 100 MiB bodies with a
// wrong pairing code at once, while an honest phone asks for the summary.
// Prints the hub's resident memory growth at its peak (sampled every 5 ms,
// and the kernel's high-water mark), the answers, and the phone's wait.
// Two kinds of body: a deposit (one long Base64 text) and a list of many
// small records (structure everywhere).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "client_http.hpp"

using namespace std::chrono;
using namespace fieldleaf::test;

namespace {

constexpr std::size_t kTaille = 100 * 1024 * 1024;
constexpr int kInconnus = 6;

long statut(pid_t pid, const std::string& cle) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string ligne;
    while (std::getline(f, ligne)) {
        if (ligne.rfind(cle + ":", 0) == 0) return std::stol(ligne.substr(cle.size() + 1));
    }
    return -1;
}

std::string depot(const std::string& code) {
    const std::string debut =
        R"({"type":"deposer","fichier":{"hash":"0000000000000000000000000000000000000000000000000000000000000000","type":"ifc","taille":1,"nom":"m.gz"},"donnees":")";
    const std::string fin = R"(","code":")" + code + R"(","version":2})";
    std::string corps = debut;
    corps.reserve(kTaille);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    while (corps.size() + fin.size() + 4 <= kTaille) corps += alphabet.substr(corps.size() % 60, 4);
    return corps + fin;
}

std::string envoi(const std::string& code) {
    const std::string fin = R"(],"dossiers":[],"code":")" + code + R"(","version":2})";
    std::string corps = R"({"type":"envoyer","notes":[)";
    corps.reserve(kTaille);
    const std::string record =
        R"({"id":"x","hlc":"001740816930123:00000:t","blocs":[{"id":"b","type":"texte","t":[1,2,3]}],"supprime":false},)";
    while (corps.size() + record.size() + fin.size() + 40 <= kTaille) corps += record;
    corps += R"({"id":"y","hlc":"1:0:t"})";
    return corps + fin;
}

struct Resultat {
    long picEchantillonKo = 0;
    std::map<std::string, int> reponses;
    double msDernier = 0, msTelephone = 0;
};

Resultat assaut(std::uint16_t port, pid_t hub, const std::string& code, const std::string& corps,
                long baseKo) {
    const std::string entetes =
        "POST /synchro HTTP/1.1\r\nHost: pc\r\nContent-Type: application/json\r\n"
        "Content-Length: " +
        std::to_string(corps.size()) + "\r\n\r\n";
    Resultat r;
    std::atomic<bool> fini{false};
    std::thread echantillons([&] {
        while (!fini) {
            r.picEchantillonKo = std::max(r.picEchantillonKo, statut(hub, "VmRSS") - baseKo);
            std::this_thread::sleep_for(5ms);
        }
    });
    const auto debut = steady_clock::now();
    std::vector<std::thread> inconnus;
    std::vector<std::string> reponses(kInconnus);
    for (int i = 0; i < kInconnus; ++i) {
        inconnus.emplace_back([&, i] {
            try {
                ConnexionHttp c(port);
                c.ecrireBrut(entetes);
                c.ecrireBrut(corps);  // the same bytes for all: the client's memory stays flat
                const auto rep = c.lireReponse();
                reponses[i] = std::to_string(rep.statut) + " " + rep.corps;
            } catch (const std::exception& e) {
                reponses[i] = std::string("échec : ") + e.what();
            }
        });
    }
    std::this_thread::sleep_for(200ms);
    const auto avantTel = steady_clock::now();
    const auto tel =
        posterSynchro(port, R"({"type":"resume","code":")" + code + R"(","version":2})");
    r.msTelephone = duration<double, std::milli>(steady_clock::now() - avantTel).count();
    if (tel.corps.find("\"version\":2") == std::string::npos)
        std::cout << "  résumé du téléphone : " << tel.statut << " " << tel.corps << "\n";
    for (auto& t : inconnus) t.join();
    r.msDernier = duration<double, std::milli>(steady_clock::now() - debut).count();
    std::this_thread::sleep_for(100ms);
    fini = true;
    echantillons.join();
    for (const auto& rep : reponses) ++r.reponses[rep];
    return r;
}

}  // namespace

int main() {
    const auto dossier = std::filesystem::temp_directory_path() /
                         ("fieldleaf-bench-inconnus-" + std::to_string(getpid()));
    std::filesystem::create_directories(dossier);
    const auto sortie = dossier / "sortie.txt";
    const pid_t hub = fork();
    if (hub == 0) {
        if (!freopen(sortie.c_str(), "w", stdout)) _exit(126);
        execl(FIELDLEAF_PROGRAMME, FIELDLEAF_PROGRAMME, "--headless", "--data",
              (dossier / "donnees").c_str(), "--port", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string port, code;
    for (int i = 0; i < 400 && (port.empty() || code.empty()); ++i) {
        std::this_thread::sleep_for(50ms);
        std::ifstream f(sortie);
        std::string mot, valeur;
        while (f >> mot >> valeur) {
            if (mot == "port") port = valeur;
            if (mot == "code") code = valeur;
        }
    }
    if (port.empty()) {
        std::cerr << "le hub n'a pas démarré\n";
        return 1;
    }
    const auto numero = static_cast<std::uint16_t>(std::stoi(port));
    const std::string faux = code == "AAAAAAAA" ? "BBBBBBBB" : "AAAAAAAA";

    std::cout << kInconnus << " connexions, " << kTaille / (1024 * 1024)
              << " MiB chacune, mauvais code\n";
    for (const auto& [nom, corps] : {std::pair{"dépôt (Base64)", depot(faux)},
                                     std::pair{"envoi (petits records)", envoi(faux)}}) {
        const long base = statut(hub, "VmRSS");
        const auto r = assaut(numero, hub, code, corps, base);
        std::cout << nom << " :\n"
                  << "  mémoire du hub au départ : " << base / 1024 << " MiB\n"
                  << "  croissance au pic (échantillons) : " << r.picEchantillonKo / 1024
                  << " MiB\n"
                  << "  pic noyau (VmHWM) depuis le lancement : " << statut(hub, "VmHWM") / 1024
                  << " MiB\n"
                  << "  toutes les réponses en " << r.msDernier << " ms\n"
                  << "  résumé d'un téléphone honnête pendant l'assaut : " << r.msTelephone
                  << " ms\n";
        for (const auto& [texte, n] : r.reponses) std::cout << "  " << n << " × " << texte << "\n";
    }
    kill(hub, SIGTERM);
    int etat = 0;
    waitpid(hub, &etat, 0);
    std::filesystem::remove_all(dossier);
    return 0;
}
