#include "host/app/fichiers_hote.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "host/app/recus.hpp"

namespace fs = std::filesystem;

namespace fieldleaf {

namespace {

constexpr std::string_view kPrefixeSauvegarde = "Fieldleaf-sauvegarde-";
constexpr std::string_view kSuffixeSauvegarde = ".fieldleaf";

[[noreturn]] void echecSysteme(int code) {
    throw ErreurCommande(std::generic_category().message(code));
}

[[noreturn]] void echecSysteme(const std::error_code& code) {
    throw ErreurCommande(code.message());
}

// Closes the descriptor on every path out, keeping the first error.
class Descripteur {
  public:
    explicit Descripteur(int fd) : fd_(fd) {}
    Descripteur(const Descripteur&) = delete;
    Descripteur& operator=(const Descripteur&) = delete;
    ~Descripteur() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int fermer() {
        int resultat = ::close(fd_);
        fd_ = -1;
        return resultat;
    }

  private:
    int fd_;
};

void ecrireTout(int fd, const Octets& donnees) {
    std::size_t ecrit = 0;
    while (ecrit < donnees.size()) {
        ssize_t n = ::write(fd, donnees.data() + ecrit, donnees.size() - ecrit);
        if (n < 0) {
            if (errno == EINTR) continue;
            echecSysteme(errno);
        }
        ecrit += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::optional<std::string> partieNomFichier(std::string_view nom) {
    std::string_view reste = nom;
    while (!reste.empty()) {
        std::size_t separateur = reste.find_last_of("\\/");
        std::string_view composant =
            separateur == std::string_view::npos ? reste : reste.substr(separateur + 1);
        if (!composant.empty() && composant != ".") {
            if (composant == "..") return std::nullopt;
            return std::string(composant);
        }
        if (separateur == std::string_view::npos) break;
        reste = reste.substr(0, separateur);
    }
    return std::nullopt;
}

bool estNomSauvegarde(std::string_view nom) {
    return nom.size() > 20 && nom.starts_with(kPrefixeSauvegarde) &&
           nom.ends_with(kSuffixeSauvegarde);
}

void ecrireFichier(const fs::path& chemin, const Octets& donnees) {
    Descripteur fd(::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) echecSysteme(errno);
    ecrireTout(fd.get(), donnees);
    if (::fsync(fd.get()) != 0) echecSysteme(errno);
    if (fd.fermer() != 0) echecSysteme(errno);
}

std::optional<Octets> lireFichier(const fs::path& chemin) {
    std::error_code erreur;
    if (!fs::is_regular_file(chemin, erreur)) return std::nullopt;
    std::ifstream flux(chemin, std::ios::binary);
    if (!flux) return std::nullopt;
    Octets octets((std::istreambuf_iterator<char>(flux)), std::istreambuf_iterator<char>());
    if (flux.bad()) return std::nullopt;
    return octets;
}

fs::path dossierPdf() {
    return fs::temp_directory_path() / "fieldleaf";
}

fs::path ecrirePdf(const fs::path& dossier, std::string_view nom, const Octets& donnees) {
    std::error_code erreur;
    fs::create_directories(dossier, erreur);
    if (erreur) echecSysteme(erreur);
    fs::path chemin = dossier / partieNomFichier(nom).value_or("document.pdf");
    ecrireFichier(chemin, donnees);
    return chemin;
}

std::optional<std::pair<fs::path, Octets>> prochainFichierRecu(Recus& recus) {
    while (auto chemin = recus.prendre()) {
        if (auto octets = lireFichier(*chemin)) return std::pair{*chemin, std::move(*octets)};
    }
    return std::nullopt;
}

void sauvegardeAutoEcrire(const fs::path& dossier, std::string_view nom, const Octets& donnees) {
    std::error_code erreur;
    if (dossier.empty() || !fs::is_directory(dossier, erreur))
        throw ErreurCommande(std::string(kDossierIntrouvable));
    std::optional<std::string> fichier = partieNomFichier(nom);
    if (!fichier) throw ErreurCommande(std::string(kNomInvalide));

    fs::path partiel = dossier / ("." + *fichier + ".partiel");
    try {
        ecrireFichier(partiel, donnees);
    } catch (const ErreurCommande&) {
        fs::remove(partiel, erreur);
        throw;
    }
    if (::rename(partiel.c_str(), (dossier / *fichier).c_str()) != 0) {
        int code = errno;
        fs::remove(partiel, erreur);
        echecSysteme(code);
    }

    std::vector<std::string> sauvegardes;
    fs::directory_iterator entree(dossier, erreur);
    if (erreur) echecSysteme(erreur);
    for (; entree != fs::directory_iterator(); entree.increment(erreur)) {
        std::string nomEntree = entree->path().filename().string();
        if (estNomSauvegarde(nomEntree)) sauvegardes.push_back(std::move(nomEntree));
    }
    if (erreur) echecSysteme(erreur);
    // All entries share the folder, so ordering by name is ordering by path;
    // std::string compares bytes as unsigned char.
    std::sort(sauvegardes.begin(), sauvegardes.end());
    if (sauvegardes.size() <= kSauvegardesGardees) return;
    for (std::size_t i = 0; i + kSauvegardesGardees < sauvegardes.size(); ++i) {
        fs::remove(dossier / sauvegardes[i], erreur);  // a file that stays is not an error
    }
}

}  // namespace fieldleaf
