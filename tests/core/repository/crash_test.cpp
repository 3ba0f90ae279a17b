// A process killed in the middle of a burst of writes leaves a sound database
// holding every write it had reported as done.

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/repository/depot.hpp"
#include "tests/support/dossier_temporaire.hpp"

// POSIX leaves it to the program to declare this variable. It hands the child the parent's
// environment.
extern char** environ;

namespace fieldleaf::test {
namespace {

// Asks SQLite itself, over a separate connection, whether the file is sound. The result is "ok"
// for a sound database, SQLite's first complaint otherwise, and "échec" when the check could not
// run.
std::string integrite(const std::filesystem::path& fichier) {
    sqlite3* db = nullptr;
    sqlite3_open(fichier.string().c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    std::string resultat = "échec";
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        // The text belongs to the statement, so it is copied before sqlite3_finalize.
        resultat = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return resultat;
}

TEST(Crash, EveryReportedWriteSurvivesAKill) {
    DossierTemporaire dossier;
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe; its two original ends are then closed.
    posix_spawn_file_actions_adddup2(&actions, tube[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, tube[0]);
    posix_spawn_file_actions_addclose(&actions, tube[1]);
    std::string programme = FIELDLEAF_DEPOT_RAFALE;
    std::string chemin = dossier.chemin().string();
    char* argv[] = {programme.data(), chemin.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, programme.c_str(), &actions, nullptr, argv, environ), 0);
    // The parent must also close its own write end, or read would never meet the end of the pipe
    // once the child is dead.
    posix_spawn_file_actions_destroy(&actions);
    ::close(tube[1]);

    // Read reports until enough writes are done, kill, then drain what was
    // already reported before the kill.
    std::string lu;
    std::vector<std::pair<std::string, std::string>> faits;
    bool tue = false;
    char tampon[4096];
    for (;;) {
        ssize_t n = ::read(tube[0], tampon, sizeof tampon);
        if (n <= 0) break;
        lu.append(tampon, static_cast<std::size_t>(n));
        std::size_t fin;
        // A read may stop in the middle of a line. Only complete lines count as reports; the rest
        // waits in lu.
        while ((fin = lu.find('\n')) != std::string::npos) {
            std::string ligne = lu.substr(0, fin);
            lu.erase(0, fin + 1);
            // Cut at the first space: the id comes before it, and the title may hold spaces of its
            // own.
            auto espace = ligne.find(' ');
            faits.emplace_back(ligne.substr(0, espace), ligne.substr(espace + 1));
        }
        // One read can bring several lines, so there may be more than 25 by now. The flag keeps
        // the kill from being sent twice.
        if (!tue && faits.size() >= 25) {
            ::kill(pid, SIGKILL);
            tue = true;
        }
    }
    ::close(tube[0]);
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    ASSERT_TRUE(tue) << "the helper ended by itself after " << faits.size() << " writes";
    ASSERT_TRUE(WIFSIGNALED(statut) && WTERMSIG(statut) == SIGKILL);

    Stockage stockage(dossier.chemin());
    EXPECT_EQ(integrite(stockage.fichier()), "ok");
    HorlogeSysteme horloge;
    Depot depot(stockage, horloge);
    depot.ouvrir();
    for (const auto& [id, titre] : faits) {
        auto note = depot.lire(id);
        ASSERT_TRUE(note) << id;
        EXPECT_EQ((*note)["titre"], titre) << id;
    }
    // There may be more notes than reports: a write can be finished when the kill arrives before
    // its line is sent.
    EXPECT_GE(depot.toutesNotes().size(), faits.size());
    EXPECT_EQ(integrite(stockage.fichier()), "ok");
}

}  // namespace
}  // namespace fieldleaf::test
