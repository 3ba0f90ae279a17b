#include "host/instance/verrou_donnees.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <system_error>

namespace fieldleaf {

namespace {

constexpr const char* kNomVerrou = "fieldleaf.lock";

const char* nomProprietaire(Proprietaire p) {
    switch (p) {
        case Proprietaire::fenetre:
            return "fenetre";
        case Proprietaire::relais:
            return "relais";
        case Proprietaire::commande:
            return "commande";
    }
    return "";
}

std::string lireTout(int descripteur) {
    std::string texte;
    char morceau[256];
    ssize_t lu = 0;
    while ((lu = ::pread(descripteur, morceau, sizeof morceau, off_t(texte.size()))) > 0 &&
           texte.size() < 4096)
        texte.append(morceau, std::size_t(lu));
    return texte;
}

// "pid\nfieldleaf\nkind\n", as QLockFile's files began with the pid.
ErreurDemarrage occupant(const std::filesystem::path& donnees, int descripteur) {
    std::istringstream lignes(lireTout(descripteur));
    std::string pid, application, proprietaire;
    std::getline(lignes, pid);
    std::getline(lignes, application);
    std::getline(lignes, proprietaire);
    if (proprietaire == nomProprietaire(Proprietaire::fenetre))
        return ErreurDemarrage("commande.dossierFenetre", {{"dossier", donnees.string()}});
    return ErreurDemarrage("commande.dossierProcessus",
                           {{"dossier", donnees.string()}, {"n", pid.empty() ? "0" : pid}});
}

}  // namespace

VerrouDonnees::VerrouDonnees(const std::filesystem::path& donnees, Proprietaire proprietaire) {
    const std::filesystem::path chemin = donnees / kNomVerrou;
    // Close-on-exec: a program started from here (the updater's restart)
    // must not keep the folder locked.
    descripteur_ = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descripteur_ < 0) throw std::system_error(errno, std::generic_category(), chemin.string());
    if (::flock(descripteur_, LOCK_EX | LOCK_NB) != 0) {
        const int erreur = errno;
        ErreurDemarrage refus =
            erreur == EWOULDBLOCK
                ? occupant(donnees, descripteur_)
                : ErreurDemarrage(i18n::TexteTel{chemin.string() + " : " +
                                                 std::generic_category().message(erreur)});
        ::close(descripteur_);
        descripteur_ = -1;
        throw refus;
    }
    const std::string contenu =
        std::to_string(::getpid()) + "\nfieldleaf\n" + nomProprietaire(proprietaire) + "\n";
    ::fchmod(descripteur_, 0600);  // a file an older version made may be 0644
    if (::ftruncate(descripteur_, 0) == 0) {
        [[maybe_unused]] ssize_t ecrit = ::pwrite(descripteur_, contenu.data(), contenu.size(), 0);
    }
}

VerrouDonnees::~VerrouDonnees() {
    // The file stays: removing it would let a third process lock a new file
    // while a second one still waits on the old.
    if (descripteur_ >= 0) ::close(descripteur_);
}

}  // namespace fieldleaf
