// bench_inconnus: strangers against the hub. Each hub runs as its own process
// on a fresh data folder; six connections post 100 MiB bodies with a wrong
// pairing code at once, while an honest phone asks for the summary. Prints,
// per hub and per kind of body, the hub's resident memory growth at its peak
// (the kernel's high-water mark, reset before each kind), the answers and the
// phone's wait. Three kinds of body: a deposit (one long Base64 text), a
// list of many small records, and a list of empty lists (the most structure).
//
// The hubs, in one run: this program started again as a bare hub (--hub) with
// 15 workers, then pinned to two cores with the one worker a 2-core PC gets,
// each with the allocator as glibc leaves it and with the program's own
// settings (host/instance/memoire_processus.hpp); then `fieldleaf --headless`
// itself.
//   bench_inconnus            all of them
//   bench_inconnus --hub DOSSIER FILS COEURS REGLER   (one hub; used by the above)

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "client_http.hpp"
#include "core/repository/moteur.hpp"
#include "core/sync/code_synchro.hpp"
#include "host/instance/dossier_donnees.hpp"
#include "host/instance/instance.hpp"
#include "host/instance/masque_fichiers.hpp"
#include "host/instance/memoire_processus.hpp"
#include "host/lan/hub_lan.hpp"

using namespace std::chrono;
using namespace fieldleaf::test;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kTaille = 100 * 1024 * 1024;
constexpr int kInconnus = 6;
const std::string kFaux = "IIIIIIII";  // I is not in the codes' alphabet

// The key is given without its colon, which is added here so that only the whole name matches.
// Memory fields come back in kB; -1 means that the process or the field is gone.
long statut(pid_t pid, const std::string& cle) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string ligne;
    while (std::getline(f, ligne)) {
        if (ligne.rfind(cle + ":", 0) == 0) return std::stol(ligne.substr(cle.size() + 1));
    }
    return -1;
}

// The high-water mark starts again from the resident size.
void remettrePic(pid_t pid) {
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

std::string depot() {
    const std::string debut =
        R"({"type":"deposer","fichier":{"hash":"0000000000000000000000000000000000000000000000000000000000000000","type":"ifc","taille":1,"nom":"m.gz"},"donnees":")";
    const std::string fin = R"(","code":")" + kFaux + R"(","version":2})";
    std::string corps = debut;
    corps.reserve(kTaille);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    while (corps.size() + fin.size() + 4 <= kTaille) corps += alphabet.substr(corps.size() % 60, 4);
    return corps + fin;
}

std::string envoi() {
    const std::string fin = R"(],"dossiers":[],"code":")" + kFaux + R"(","version":2})";
    std::string corps = R"({"type":"envoyer","notes":[)";
    corps.reserve(kTaille);
    const std::string record =
        R"({"id":"x","hlc":"001740816930123:00000:t","blocs":[{"id":"b","type":"texte","t":[1,2,3]}],"supprime":false},)";
    while (corps.size() + record.size() + fin.size() + 40 <= kTaille) corps += record;
    corps += R"({"id":"y","hlc":"1:0:t"})";
    return corps + fin;
}

// The most structure a body can have: empty lists, one structural character
// in every byte, so the envelope reader's index is 4 bytes a byte.
std::string listesVides() {
    const std::string fin = R"(],"code":")" + kFaux + R"(","version":2})";
    std::string corps = R"({"type":"envoyer","notes":[[])";
    corps.reserve(kTaille);
    while (corps.size() + fin.size() + 3 <= kTaille) corps += ",[]";
    return corps + fin;
}

struct Resultat {
    long picKo = 0;
    // Answer text to the number of connections that got it, so six equal answers print as one
    // line.
    std::map<std::string, int> reponses;
    double msDernier = 0, msTelephone = 0;
};

Resultat assaut(std::uint16_t port, pid_t hub, const std::string& code, const std::string& corps) {
    const std::string entetes =
        "POST /synchro HTTP/1.1\r\nHost: pc\r\nContent-Type: application/json\r\n"
        "Content-Length: " +
        std::to_string(corps.size()) + "\r\n\r\n";
    Resultat r;
    const long base = statut(hub, "VmRSS");
    remettrePic(hub);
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
        std::cout << "    résumé du téléphone : " << tel.statut << " " << tel.corps << "\n";
    for (auto& t : inconnus) t.join();
    r.msDernier = duration<double, std::milli>(steady_clock::now() - debut).count();
    std::this_thread::sleep_for(100ms);
    r.picKo = statut(hub, "VmHWM") - base;
    for (const auto& rep : reponses) ++r.reponses[rep];
    return r;
}

// A bare hub: the instance --headless makes, with the worker count and the
// cores given. Prints "port N" and "code C", then waits for SIGTERM.
int hub(const fs::path& dossier, std::size_t fils, int coeurs, bool regler) {
    if (regler && !fieldleaf::reglerMemoireProcessus()) std::cerr << "réglages refusés\n";
    if (coeurs > 0) {
        cpu_set_t ensemble;
        CPU_ZERO(&ensemble);
        for (int c = 0; c < coeurs; ++c) CPU_SET(c, &ensemble);
        sched_setaffinity(0, sizeof ensemble, &ensemble);
    }
    fieldleaf::masquerFichiersNouveaux();
    sigset_t signaux;
    sigemptyset(&signaux);
    sigaddset(&signaux, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signaux, nullptr);
    fieldleaf::OptionsInstance options;
    options.donnees = fieldleaf::preparerDossierDonnees(dossier);
    options.proprietaire = fieldleaf::Proprietaire::relais;
    options.port = 0;
    options.filsTravail = fils;
    auto instance = std::make_unique<fieldleaf::Instance>(std::move(options));
    const auto [appareil, code] =
        instance->moteur()
            .executer([](fieldleaf::Depot& depot) {
                return std::make_pair(depot.appareil(), fieldleaf::codeSynchro(depot));
            })
            .get();
    instance->hub().ecouter(appareil);
    std::cout << "port " << instance->hub().port() << "\ncode " << code << std::endl;
    int recu = 0;
    sigwait(&signaux, &recu);
    instance.reset();
    return 0;
}

struct Lance {
    pid_t pid = -1;
    std::uint16_t port = 0;
    std::string code;
};

// Starts `programme` with `arguments`, its output in `sortie`, and reads its
// port; the code from its output, else from `fieldleaf code`.
Lance lancer(const std::vector<std::string>& arguments, const fs::path& sortie) {
    Lance l;
    std::cout.flush();  // else the child writes it again
    l.pid = fork();
    if (l.pid == 0) {
        if (!freopen(sortie.c_str(), "w", stdout)) _exit(126);
        std::vector<char*> argv;
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    for (int i = 0; i < 400 && l.port == 0; ++i) {
        std::this_thread::sleep_for(50ms);
        std::ifstream f(sortie);
        std::string ligne;
        while (std::getline(f, ligne)) {
            if (ligne.rfind("port ", 0) == 0) l.port = std::stoi(ligne.substr(5));
            if (ligne.rfind("code ", 0) == 0) l.code = ligne.substr(5);
        }
    }
    return l;
}

void arreter(pid_t pid) {
    kill(pid, SIGTERM);
    int etat = 0;
    waitpid(pid, &etat, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--hub")
        return hub(argv[2], std::stoul(argv[3]), std::stoi(argv[4]), std::string(argv[5]) == "1");

    const auto dossier =
        fs::temp_directory_path() / ("fieldleaf-bench-inconnus-" + std::to_string(getpid()));
    fs::create_directories(dossier);
    fs::permissions(dossier, fs::perms::owner_all, fs::perm_options::replace);
    const std::string moi = fs::read_symlink("/proc/self/exe");

    struct Hub {
        std::string nom;
        std::vector<std::string> arguments;  // the data folder is added
    };
    std::vector<Hub> hubs = {
        {"15 fils, allocateur par défaut", {moi, "--hub", "", "15", "0", "0"}},
        {"15 fils, réglages du programme", {moi, "--hub", "", "15", "0", "1"}},
        {"2 cœurs, 1 fil, allocateur par défaut", {moi, "--hub", "", "1", "2", "0"}},
        {"2 cœurs, 1 fil, réglages du programme", {moi, "--hub", "", "1", "2", "1"}},
    };
#ifdef FIELDLEAF_PROGRAMME
    hubs.push_back({"fieldleaf --headless (" +
                        std::to_string(std::max(1u, std::thread::hardware_concurrency() - 1)) +
                        " fils)",
                    {FIELDLEAF_PROGRAMME, "--headless", "--port", "0", "--data", ""}});
#endif
    const std::pair<const char*, std::string> corps[] = {{"dépôt (Base64)", depot()},
                                                         {"envoi (petits records)", envoi()},
                                                         {"envoi (listes vides)", listesVides()}};

    std::cout << kInconnus << " connexions, " << kTaille / (1024 * 1024)
              << " MiB chacune, mauvais code\n";
    int numero = 0;
    for (auto& h : hubs) {
        const auto donnees = dossier / ("donnees-" + std::to_string(++numero));
        for (auto& a : h.arguments)
            if (a.empty()) a = donnees.string();
        const Lance l = lancer(h.arguments, dossier / ("sortie-" + std::to_string(numero)));
        std::cout << h.nom << " :\n";
        if (l.port == 0) {
            std::cout << "  le hub n'a pas démarré\n";
            if (l.pid > 0) arreter(l.pid);
            continue;
        }
        std::string code = l.code;
#ifdef FIELDLEAF_PROGRAMME
        if (code.empty()) {
            // Not a terminal: the program does not print it; its command does.
            const std::string commande =
                std::string(FIELDLEAF_PROGRAMME) + " --data '" + donnees.string() + "' code";
            if (FILE* p = popen(commande.c_str(), "r")) {
                char tampon[64] = {};
                if (fgets(tampon, sizeof tampon, p)) code = tampon;
                pclose(p);
                while (!code.empty() && (code.back() == '\n' || code.back() == ' '))
                    code.pop_back();
            }
        }
#endif
        std::cout << "  mémoire au départ : " << statut(l.pid, "VmRSS") / 1024 << " MiB\n";
        for (const auto& [nom, texte] : corps) {
            const auto r = assaut(l.port, l.pid, code, texte);
            std::cout << "  " << nom << " : croissance au pic (VmHWM) " << r.picKo / 1024
                      << " MiB, réponses en " << r.msDernier << " ms, téléphone honnête "
                      << r.msTelephone << " ms\n";
            for (const auto& [rep, n] : r.reponses)
                std::cout << "    " << n << " × " << rep << "\n";
        }
        arreter(l.pid);
    }
    fs::remove_all(dossier);
    return 0;
}
