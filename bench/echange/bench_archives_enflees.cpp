// Peak memory of reading archives whose description inflates: a backup whose
// sauvegarde.json is mostly empty lists, restored into an empty store, and a
// note file whose note.json is; beside each, a plain archive of the same text
// size (the reference) and the tree of the whole description (how both were
// read before they were walked record by record or weighed first). Each case
// runs in a child of its own; its peak is VmHWM above its resident size at
// the start (reset through /proc/self/clear_refs).
//
//   bench_archives_enflees [--mio 64] [--mio-note 15] [--dossier /tmp/x]

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench/statut_processus.hpp"
#include "core/base/erreur.hpp"
#include "core/base/json_externe.hpp"
#include "core/exchange/fichier_note.hpp"
#include "core/exchange/sauvegarde.hpp"
#include "core/exchange/zip.hpp"
#include "core/model/horloge.hpp"
#include "core/repository/depot.hpp"
#include "core/store/stockage.hpp"

namespace fs = std::filesystem;
using namespace fieldleaf;

namespace {

long kio(const char* champ) {
    return bench::champStatutKio(champ);
}

// Runs `f` in a child and prints its peak above its start, its time and its outcome.
void mesurer(const char* nom, const std::function<std::string()>& f) {
    // VmHWM is a high-water mark for a whole process, so a case measured after a larger one in the
    // same process could hide behind its peak. The pipe brings the child's line back to the
    // parent, which alone writes to stdout.
    int tube[2];
    if (::pipe(tube) != 0) std::exit(1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(tube[0]);
        // The temporary stream is destroyed at the end of this statement, which flushes the write:
        // the peak is reset before the starting size is read on the next line.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long depart = kio("VmRSS:");
        const auto debut = std::chrono::steady_clock::now();
        std::string issue;
        // A refusal by the core is a result like another: its code and message become the outcome,
        // and the peak reached until then is still printed.
        try {
            issue = f();
        } catch (const Erreur& e) {
            issue = "refusé (" + e.code() + ") : " + e.what();
        }
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
        char ligne[512];
        const int n = std::snprintf(ligne, sizeof ligne, "%-44s pic +%7.1f MiB  %6.2f s  %s\n", nom,
                                    (kio("VmHWM:") - depart) / 1024.0, s, issue.c_str());
        if (::write(tube[1], ligne, static_cast<std::size_t>(n)) < 0) std::_Exit(1);
        // _Exit skips the stdio flush and the exit handlers. The fork copied whatever the parent
        // had not yet flushed to stdout, and a normal exit would print it a second time.
        std::_Exit(0);
    }
    ::close(tube[1]);
    char tampon[512];
    ssize_t n;
    // read() returns 0 only once every write end is closed, which is why the parent closes its own
    // copy first; otherwise this loop would wait forever after the child is gone.
    while ((n = ::read(tube[0], tampon, sizeof tampon)) > 0)
        std::fwrite(tampon, 1, static_cast<std::size_t>(n), stdout);
    ::close(tube[0]);
    ::waitpid(pid, nullptr, 0);
    // Shows the line at once and leaves the buffer empty for the next fork to copy.
    std::fflush(stdout);
}

void ecrireArchive(const fs::path& chemin, const char* membre, const std::string& texte) {
    zip::Ecrivain ecrivain(chemin, 0);
    ecrivain.ajouter(membre, texte, zip::Compression::deflate);
    ecrivain.fermer();
}

// `motif` repeated, comma-separated, until the text reaches `taille`.
std::string liste(const std::function<std::string(std::size_t)>& motif, std::size_t taille) {
    // The last element may go past `taille`, hence the spare room in the reserve. With "[]" and a
    // size of 8 the text grows from 2 to 5 to 8 bytes and stops at three elements. At 64 MiB that
    // makes about 22 million empty lists.
    std::string t;
    t.reserve(taille + 1024);
    for (std::size_t i = 0; t.size() < taille; ++i) {
        if (i) t += ',';
        t += motif(i);
    }
    return t;
}

std::string noteOrdinaire(std::size_t i) {
    // Pads the number with zeros to the 36 characters of a UUID's text: note 42 gets 34 zeros,
    // then 42. The ids stay distinct, and each stamp ends with its note's id.
    const std::string n = std::to_string(i);
    const std::string id = std::string(36 - n.size(), '0') + n;
    return R"({"id":")" + id + R"(","titre":"Relevé )" + n + R"(","blocs":[{"id":"b)" + n +
           R"(","type":"texte","texte":"Tableau )" + n +
           R"(, disjoncteur 20 A"}],"contenu":"relevé tableau disjoncteur","statut":"a_traiter",)"
           R"("dossier_id":null,"cree_le":"2026-03-01T08:00:00.000Z","modifie_le":)"
           R"("2026-03-01T08:00:00.000Z","supprime":false,"hlc":"001772352000000:00000:)" +
           id + R"(","appareil":"pc"})";
}

std::string carteOrdinaire(std::size_t i) {
    const std::string n = std::to_string(i);
    return R"({"id":"carte-)" + n + R"(","type":"texte","texte":"Relevé du tableau )" + n +
           R"(","html":"<p>Relevé du <b>tableau</b> )" + n + R"(</p>"})";
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t mio = 64;
    std::size_t mioNote = 15;
    fs::path dossier = fs::temp_directory_path() / ("bench-enflees-" + std::to_string(::getpid()));
    // Options are read in pairs of name and value. An unknown name is skipped with its value, and
    // a last argument without a partner is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--mio") mio = std::stoul(argv[i + 1]);
        if (a == "--mio-note") mioNote = std::stoul(argv[i + 1]);
        if (a == "--dossier") dossier = argv[i + 1];
    }
    // The directory is wiped here and again at the end, so a path given with --dossier loses
    // whatever it held.
    fs::remove_all(dossier);
    fs::create_directories(dossier);
    fs::permissions(dossier, fs::perms::owner_all);
    const std::size_t taille = mio << 20;
    const std::size_t tailleNote = mioNote << 20;

    auto sauvegarde = [](const std::string& notes) {
        return R"({"format":"fieldleaf-sauvegarde","version":1,"notes":[)" + notes +
               R"(],"dossiers":[],"fichiers":[]})";
    };
    const fs::path vides = dossier / "vides.fieldleaf";
    const fs::path uneNote = dossier / "une-note.fieldleaf";
    const fs::path ordinaires = dossier / "ordinaires.fieldleaf";
    const fs::path noteVide = dossier / "vides.brivane";
    const fs::path noteOrd = dossier / "ordinaire.brivane";
    // Here each record of "notes" is itself an empty list, so the inflation is spread over
    // millions of tiny records.
    ecrireArchive(vides, "sauvegarde.json",
                  sauvegarde(liste([](std::size_t) { return "[]"; }, taille)));
    // The same lists, this time all inside the "blocs" of a single note: walking record by record
    // does not split them up.
    ecrireArchive(uneNote, "sauvegarde.json",
                  sauvegarde(R"({"id":"n","hlc":"1","blocs":[)" +
                             liste([](std::size_t) { return "[]"; }, taille) + "]}"));
    ecrireArchive(ordinaires, "sauvegarde.json", sauvegarde(liste(noteOrdinaire, taille)));
    ecrireArchive(noteVide, "note.json",
                  R"({"format":"brivane","blocs":[)" +
                      liste([](std::size_t) { return "[]"; }, tailleNote) + "]}");
    ecrireArchive(noteOrd, "note.json",
                  R"({"format":"brivane","blocs":[)" + liste(carteOrdinaire, tailleNote) + "]}");
    for (const fs::path& p : {vides, uneNote, ordinaires, noteVide, noteOrd})
        std::printf("%-22s %8.1f KiB\n", p.filename().c_str(), fs::file_size(p) / 1024.0);
    std::printf("sauvegarde.json : %zu MiB ; note.json : %zu MiB\n\n", mio, mioNote);

    // Returns the work without running it, so that it runs in the child mesurer() forks. `archive`
    // and `nom` are captured by copy because these parameters are gone by then, while `dossier` is
    // held by reference and lives in main. Each case names its own store directory, because what a
    // child writes stays on disk for the next one.
    auto restaurer = [&](const fs::path& archive, const char* nom) {
        return [&, archive, nom] {
            HorlogeSysteme horloge;
            Stockage stockage(dossier / nom);
            Depot depot(stockage, horloge);
            depot.ouvrir();
            // The restore reaches the depot through this function; here it simply runs the work at
            // once, on the same thread.
            const int n = echange::restaurerSauvegarde(
                archive, [&](const std::function<void(Depot&)>& f) { f(depot); });
            return std::to_string(n) + " restaurés";
        };
    };
    auto arbreEntier = [](const fs::path& archive, const char* membre) {
        return [archive, membre] {
            // trouver() is dereferenced unchecked, so `membre` must be the name ecrireArchive()
            // gave the member of that archive.
            zip::Lecteur l(archive);
            const Json d = lireJsonExterne(l.lire(*l.trouver(membre), 1ull << 30));
            return std::string("arbre construit");
        };
    };
    auto importer = [](const fs::path& archive) {
        return [archive] {
            const auto lue = echange::lireFichierNote(archive, "pc", "1", 0);
            return std::to_string(lue.note["blocs"].size()) + " cartes lues";
        };
    };
    // The cases run one after another, since mesurer() waits for its child before returning. The
    // directory can therefore be deleted after the last one with no child still using it.
    mesurer("restaurer : listes vides", restaurer(vides, "s1"));
    mesurer("restaurer : une note de listes vides", restaurer(uneNote, "s2"));
    mesurer("restaurer : notes ordinaires (référence)", restaurer(ordinaires, "s3"));
    mesurer("arbre entier : listes vides (avant)", arbreEntier(vides, "sauvegarde.json"));
    mesurer("arbre entier : notes ordinaires (avant)", arbreEntier(ordinaires, "sauvegarde.json"));
    mesurer("importer : note.json de listes vides", importer(noteVide));
    mesurer("importer : cartes ordinaires (référence)", importer(noteOrd));
    mesurer("arbre entier : note.json de listes vides (avant)", arbreEntier(noteVide, "note.json"));
    fs::remove_all(dossier);
}
