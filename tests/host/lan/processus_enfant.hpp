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

// What a headless run printed ("port N", "code C"), waited for up to 20 s;
// empty when it did not come.
struct Annonce {
    std::string port, code;
};
inline Annonce lireAnnonce(const std::filesystem::path& sortie) {
    Annonce a;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((a.port.empty() || a.code.empty()) && std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream f(sortie);
        std::string mot, valeur;
        while (f >> mot >> valeur) {
            if (mot == "port") a.port = valeur;
            if (mot == "code") a.code = valeur;
        }
    }
    return a;
}

}  // namespace fieldleaf::test
