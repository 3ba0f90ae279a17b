#pragma once

// The updater: asks the vendor's site for the release document, offers a
// newer release, downloads its package for this system, checks its minisign
// signature and only then hands it to the platform's installer. Blocking
// calls, for the worker lane.

#include <QString>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/maj/publication.hpp"
#include "host/app/maj_installateur.hpp"
#include "host/app/maj_reseau.hpp"

namespace fieldleaf {

struct ReglagesMaj {
    QString adresse;  // the release document's address
    std::string cle;  // minisign public key (Base64 of the key file)
    std::string versionCourante;
    std::span<const std::string_view> cles;  // `platforms` keys for this system
};

// The build's settings; FIELDLEAF_ADRESSE_MAJ, when set, replaces the address
// (a test server, a deployment's mirror). The key is the build's only: a
// mirror serves the same signed packages.
ReglagesMaj reglagesMaj();

// The newer release, or nullopt when the document offers nothing newer.
// Throws Erreur "reseau"/"trop" (fetching), "illisible"/"maj" (the document).
std::optional<Publication> verifierMaj(const ReglagesMaj& reglages);

// Downloads the package of `publication` into `dossier` and verifies its
// signature; returns its path. A package whose signature does not hold is
// deleted and Erreur "signature" thrown.
std::filesystem::path preparerPaquet(const ReglagesMaj& reglages, const Publication& publication,
                                     const std::filesystem::path& dossier,
                                     const std::string& extension,
                                     const ProgressionMaj& progression);

// Asks again for the document, checks it still offers `version`, prepares
// the package and checks the version it declares: returns the package, ready
// for the installer. Throws Erreur "maj" when `version` is no longer the
// offered release or the package is another version.
std::filesystem::path preparerInstallation(const ReglagesMaj& reglages, const std::string& version,
                                           InstallateurPlateforme& installateur,
                                           const std::filesystem::path& dossier,
                                           const ProgressionMaj& progression);

// preparerInstallation, then the installer, waited for here.
void installerMaj(const ReglagesMaj& reglages, const std::string& version,
                  InstallateurPlateforme& installateur, const std::filesystem::path& dossier,
                  const ProgressionMaj& progression);

}  // namespace fieldleaf
