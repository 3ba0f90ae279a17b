#pragma once

// Another local user of the PC, for the tests of what such a user can read,
// plant or squat. When the tests run as root (CI) the account
// "fieldleaf-essai" is made with `useradd` if missing; otherwise there is
// none and the caller skips, saying so (GTEST_SKIP() << kSansAutreCompte).
//
// `commeAutre` runs a function in a child process that has dropped to that
// account for good; `EnfantCommeAutre` keeps such a child running (a squatter
// holding a socket) until the guard goes. Any thread of a test.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace fieldleaf::test {

inline constexpr const char* kSansAutreCompte =
    "needs a second local user: run the tests as root to have one made";

struct AutreCompte {
    std::string nom;
    uid_t uid;
    gid_t gid;
};

// The other account, made on first use when running as root.
std::optional<AutreCompte> autreCompte();

// Runs `f` as `compte` in a child process and returns its result (0..255),
// or -1 when the child could not drop its rights or died of a signal.
int commeAutre(const AutreCompte& compte, const std::function<int()>& f);

class EnfantCommeAutre {
  public:
    // `f` runs as `compte` until it returns or the guard goes (SIGKILL); the
    // constructor returns once `f` called `signalerPret(fdPret)` (a socket
    // bound, a link planted), or after 20 s without it (`pret()` false).
    EnfantCommeAutre(const AutreCompte& compte, const std::function<void(int fdPret)>& f);
    ~EnfantCommeAutre();
    EnfantCommeAutre(const EnfantCommeAutre&) = delete;
    EnfantCommeAutre& operator=(const EnfantCommeAutre&) = delete;

    bool pret() const { return pret_; }

    // In the child: says the work is in place.
    static void signalerPret(int fdPret);

  private:
    pid_t pid_ = -1;
    bool pret_ = false;
};

}  // namespace fieldleaf::test
