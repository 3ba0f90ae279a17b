#pragma once

// A program started by a test, its stdout in a file; stopped (SIGTERM, then
// SIGKILL after a wait) and reaped when the guard goes, whatever path the
// test leaves by: a failed ASSERT must not leave it running.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fieldleaf::test {

class ProcessusEnfant {
  public:
    // `preparer` runs in the child before exec (its environment).
    ProcessusEnfant(std::vector<std::string> argv, const std::filesystem::path& sortie,
                    const std::function<void()>& preparer = {}) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (preparer) preparer();
        if (!std::freopen(sortie.c_str(), "w", stdout)) _exit(126);
        std::vector<char*> c;
        for (auto& a : argv) c.push_back(a.data());
        c.push_back(nullptr);
        ::execv(c[0], c.data());
        _exit(127);
    }
    ~ProcessusEnfant() {
        if (pid_ > 0) arreter(std::chrono::seconds(5));
    }
    ProcessusEnfant(const ProcessusEnfant&) = delete;
    ProcessusEnfant& operator=(const ProcessusEnfant&) = delete;

    pid_t pid() const { return pid_; }
    // Reaped by the caller: the guard has nothing to stop.
    void oublier() { pid_ = -1; }
    bool lance() const { return pid_ > 0; }

    // SIGTERM, then SIGKILL once `attente` has passed; returns the wait
    // status (-1 when there was no child).
    int arreter(std::chrono::milliseconds attente = std::chrono::seconds(20)) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGTERM);
        int etat = 0;
        const auto limite = std::chrono::steady_clock::now() + attente;
        while (::waitpid(pid_, &etat, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limite) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &etat, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
        return etat;
    }

  private:
    pid_t pid_ = -1;
};

// What a headless run printed: "port N", then "code C" on a terminal or,
// elsewhere, the line saying how to get it (`avis`); waited for up to 20 s,
// empty when it did not come.
struct Annonce {
    std::string port, code, avis;
};
inline Annonce lireAnnonce(const std::filesystem::path& sortie) {
    Annonce a;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((a.port.empty() || (a.code.empty() && a.avis.empty())) &&
           std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream f(sortie);
        std::string ligne;
        while (std::getline(f, ligne)) {
            if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();  // a terminal's
            if (ligne.starts_with("port "))
                a.port = ligne.substr(5);
            else if (ligne.starts_with("code "))
                a.code = ligne.substr(5);
            else if (!a.port.empty() && !ligne.empty())
                a.avis = ligne;
        }
    }
    return a;
}

// Runs `argv` to its end; its standard output, and the exit status.
struct Resultat {
    std::string sortie;
    int etat = -1;
};
inline Resultat executer(std::vector<std::string> argv,
                         const std::filesystem::path& fichierSortie) {
    Resultat r;
    {
        ProcessusEnfant enfant(std::move(argv), fichierSortie);
        if (!enfant.lance()) return r;
        ::waitpid(enfant.pid(), &r.etat, 0);
        enfant.oublier();
    }
    std::ifstream f(fichierSortie);
    std::getline(f, r.sortie, '\0');
    return r;
}

}  // namespace fieldleaf::test
