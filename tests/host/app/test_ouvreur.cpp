// The opener: the target reaches the program FIELDLEAF_OUVREUR names as its
// single argument, and that program never holds the output of the process
// that started it, runs in a session of its own and outlives it. The outcome
// is the program's exit status, or "opened" once it ran kDelaiOuvreur. The
// witness (temoin_ouvreur.cpp) plays the host, its standard output a pipe this
// test reads to the end while the stand-in still sleeps.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/app/ouvreur.hpp"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class DossierPrive {
  public:
    DossierPrive() {
        std::random_device alea;
        chemin_ = fs::temp_directory_path() / ("fieldleaf-ouvreur-" + std::to_string(alea()));
        fs::create_directory(chemin_);
        fs::permissions(chemin_, fs::perms::owner_all);
    }
    ~DossierPrive() {
        std::error_code erreur;
        fs::remove_all(chemin_, erreur);
    }
    const fs::path& chemin() const { return chemin_; }

  private:
    fs::path chemin_;
};

std::string lire(const fs::path& chemin) {
    std::ifstream flux(chemin, std::ios::binary);
    std::ostringstream texte;
    texte << flux.rdbuf();
    return texte.str();
}

// The stand-in: records its arguments and its pid, sleeps, then says it woke.
fs::path ecrireRemplacant(const fs::path& dossier) {
    const fs::path script = dossier / "remplacant.sh";
    std::ofstream(script) << "#!/bin/sh\n"
                             "echo $$ > \"$0.pid\"\n"
                             "printf '%s|' \"$@\" > \"$0.recu\"\n"
                             "echo bruit\n"
                             "echo bruit >&2\n"
                             "sleep 20\n"
                             "echo fin > \"$0.fin\"\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

struct Temoin {
    pid_t pid = -1;
    std::string sortie;  // everything read before end of file
    bool finDeFichier = false;
};

// Runs the witness with FIELDLEAF_OUVREUR set and its standard output and
// error on one pipe, and reads that pipe until end of file or `delai`.
Temoin lancerTemoin(const std::string& ouvreur, const std::string& cible,
                    std::chrono::milliseconds delai) {
    int tube[2];
    if (::pipe2(tube, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, tube[1], 1);
    posix_spawn_file_actions_adddup2(&actions, tube[1], 2);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!std::string(*e).starts_with("FIELDLEAF_OUVREUR=")) env.emplace_back(*e);
    env.push_back("FIELDLEAF_OUVREUR=" + ouvreur);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string programme = FIELDLEAF_TEMOIN_OUVREUR, argument = cible;
    char* argv[] = {programme.data(), argument.data(), nullptr};
    Temoin temoin;
    const int erreur =
        ::posix_spawn(&temoin.pid, programme.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(tube[1]);
    if (erreur != 0) throw std::runtime_error("posix_spawn");
    const auto limite = std::chrono::steady_clock::now() + delai;
    for (;;) {
        const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(
            limite - std::chrono::steady_clock::now());
        if (reste <= 0ms) break;
        pollfd attente{tube[0], POLLIN, 0};
        if (::poll(&attente, 1, static_cast<int>(reste.count())) <= 0) break;
        char morceau[256];
        const ssize_t lu = ::read(tube[0], morceau, sizeof morceau);
        if (lu <= 0) {
            temoin.finDeFichier = lu == 0;
            break;
        }
        temoin.sortie.append(morceau, static_cast<std::size_t>(lu));
    }
    ::close(tube[0]);
    return temoin;
}

int attendreFin(pid_t pid) {
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

bool attendreFichier(const fs::path& chemin, std::chrono::milliseconds delai) {
    const auto limite = std::chrono::steady_clock::now() + delai;
    while (std::chrono::steady_clock::now() < limite) {
        if (fs::exists(chemin) && !lire(chemin).empty()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

TEST(Ouvreur, LaCibleArriveAuRemplacantQuiNeGardePasLaSortieDeLHote) {
    DossierPrive dossier;
    const fs::path script = ecrireRemplacant(dossier.chemin());
    const std::string cible = (dossier.chemin() / "rapport d'été.pdf").string();

    const Temoin temoin = lancerTemoin(script.string(), cible, 10s);
    EXPECT_EQ(attendreFin(temoin.pid), 0);
    // End of file while the stand-in sleeps: it holds no copy of the pipe,
    // and its own output went elsewhere.
    EXPECT_TRUE(temoin.finDeFichier) << "the stand-in kept the witness's output open";
    EXPECT_EQ(temoin.sortie, "ouvert\n");

    ASSERT_TRUE(attendreFichier(fs::path(script.string() + ".recu"), 5s));
    EXPECT_EQ(lire(script.string() + ".recu"), cible + "|");
    EXPECT_FALSE(fs::exists(script.string() + ".fin")) << "the stand-in ended before the check";
    ASSERT_TRUE(attendreFichier(fs::path(script.string() + ".pid"), 5s));
    const auto pid = static_cast<pid_t>(std::stol(lire(script.string() + ".pid")));
    // The witness has ended; the viewer it started goes on, in its own session.
    EXPECT_EQ(::kill(pid, 0), 0) << "the stand-in ended with the witness";
    EXPECT_EQ(::getsid(pid), pid);
    ::kill(pid, SIGTERM);
}

TEST(Ouvreur, LIssueEstLeStatutDuProgramme) {
    DossierPrive dossier;
    const fs::path nonExecutable = dossier.chemin() / "simple-texte";
    std::ofstream(nonExecutable) << "#!/bin/sh\n";
    fs::permissions(nonExecutable, fs::perms::owner_read | fs::perms::owner_write);
    const auto script = [&](const char* nom, const char* corps) {
        const fs::path chemin = dossier.chemin() / nom;
        std::ofstream(chemin) << "#!/bin/sh\n" << corps << "\n";
        fs::permissions(chemin, fs::perms::owner_all);
        return chemin;
    };
    struct Cas {
        fs::path programme;
        int code;
        const char* sortie;
    };
    const std::vector<Cas> cas = {
        {dossier.chemin() / "absent", 3, "non ouvert\n"},
        {nonExecutable, 3, "non ouvert\n"},
        // xdg-open's answer when no program opens the file.
        {script("sans-visionneuse", "exit 3"), 3, "non ouvert\n"},
        {script("interrompu", "kill -KILL $$"), 3, "non ouvert\n"},
        // A viewer that hands the file on and ends: known at once.
        {script("visionneuse", "exit 0"), 0, "ouvert\n"},
    };
    for (const Cas& c : cas) {
        const auto debut = std::chrono::steady_clock::now();
        const Temoin temoin = lancerTemoin(c.programme.string(), "/tmp/x.pdf", 10s);
        EXPECT_EQ(attendreFin(temoin.pid), c.code) << c.programme;
        EXPECT_EQ(temoin.sortie, c.sortie) << c.programme;
        EXPECT_LT(std::chrono::steady_clock::now() - debut, fieldleaf::kDelaiOuvreur)
            << c.programme << ": the outcome waited for the bound";
    }
}

TEST(Ouvreur, UnProgrammeQuiDureNeFaitPasAttendre) {
    DossierPrive dossier;
    const fs::path script = ecrireRemplacant(dossier.chemin());
    const auto debut = std::chrono::steady_clock::now();
    const Temoin temoin = lancerTemoin(script.string(), "https://fieldleaf.app/", 10s);
    EXPECT_EQ(attendreFin(temoin.pid), 0);
    EXPECT_EQ(temoin.sortie, "ouvert\n");
    EXPECT_LT(std::chrono::steady_clock::now() - debut, fieldleaf::kDelaiOuvreur + 3s);
    ASSERT_TRUE(attendreFichier(fs::path(script.string() + ".recu"), 5s));
    EXPECT_EQ(lire(script.string() + ".recu"), "https://fieldleaf.app/|");
    ASSERT_TRUE(attendreFichier(fs::path(script.string() + ".pid"), 5s));
    ::kill(static_cast<pid_t>(std::stol(lire(script.string() + ".pid"))), SIGTERM);
}

}  // namespace
