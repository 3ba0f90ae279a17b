/*
 * Takes an update from the release document to the platform's installer, each step throwing Erreur
 * to stop those after it. installerMaj goes through preparerInstallation, which fetches the
 * document again with verifierMaj and then has preparerPaquet download and verify the package.
 * Nothing is kept between calls: the settings travel in ReglagesMaj, and both the document's and
 * the package's addresses pass adresseValide before a request.
 */
#include "host/app/maj_service.hpp"

#include <QUrl>

#include "core/base/erreur.hpp"
#include "core/base/version.hpp"
#include "core/maj/minisign.hpp"
#include "core/maj/version_semantique.hpp"
#include "host/app/maj_reglages.hpp"

namespace fieldleaf {

namespace {

using namespace std::chrono_literals;

// A release document is a few hundred bytes; anything past this is not one.
constexpr std::size_t kTailleMaxDocument = 1024 * 1024;
// The first factor makes the whole product 64-bit: 2 GiB is 2147483648, one more than a 32-bit int
// holds.
constexpr std::int64_t kTailleMaxPaquet = std::int64_t{2} * 1024 * 1024 * 1024;
constexpr auto kDelaiDocument = 20s;
constexpr auto kDelaiPaquet = 60s;

QUrl adresseValide(const QString& texte, const char* quoi) {
    const QUrl url(texte, QUrl::StrictMode);
    if (!adresseMajSure(url))
        throw Erreur(std::string(kCodeMaj), std::string(quoi) +
                                                " refusée : " + texte.toStdString() +
                                                " (https, ou http vers cette machine seulement)");
    return url;
}

}  // namespace

ReglagesMaj reglagesMaj() {
    ReglagesMaj r;
    r.adresse = QString::fromUtf8(kAdresseMaj.data(), static_cast<qsizetype>(kAdresseMaj.size()));
    if (const QString autre = qEnvironmentVariable("FIELDLEAF_ADRESSE_MAJ"); !autre.isEmpty())
        r.adresse = autre;
    r.cle = std::string(kCleMaj);
    r.versionCourante = std::string(kVersion);
    // A span owns nothing, so the keys behind it must outlive every copy of these settings.
    r.cles = clesPlateforme();
    return r;
}

std::optional<Publication> verifierMaj(const ReglagesMaj& reglages) {
    std::string document = lireAdresse(adresseValide(reglages.adresse, "adresse de mise à jour"),
                                       kTailleMaxDocument, kDelaiDocument);
    return publicationAOffrir(std::move(document), reglages.versionCourante, reglages.cles);
}

std::filesystem::path preparerPaquet(const ReglagesMaj& reglages, const Publication& publication,
                                     const std::filesystem::path& dossier,
                                     const std::string& extension,
                                     const ProgressionMaj& progression) {
    // Key and signature are read before anything is downloaded: a release
    // whose signature cannot even be read is refused at once.
    const ClePubliqueMinisign cle = lireClePublique(reglages.cle);
    const SignatureMinisign signature = lireSignature(publication.signature);
    // Our own file name: nothing from the document reaches a path.
    const std::filesystem::path paquet = dossier / ("fieldleaf-maj" + extension);
    const QUrl base = adresseValide(reglages.adresse, "adresse de mise à jour");
    // The document may give a path relative to its own address: "x.pkg" is then fetched from the
    // document's folder. A full address replaces the base, so the result is checked again below,
    // after resolution.
    const QUrl url = base.resolved(QUrl(QString::fromStdString(publication.url)));
    telechargerVers(adresseValide(url.toString(), "adresse du paquet"), paquet, kTailleMaxPaquet,
                    kDelaiPaquet, progression);
    try {
        verifierSignature(paquet, cle, signature);
    } catch (...) {
        // The error_code overload keeps a failed removal from throwing in place of the signature
        // error rethrown below.
        std::error_code ignore;
        std::filesystem::remove(paquet, ignore);
        throw;
    }
    return paquet;
}

std::filesystem::path preparerInstallation(const ReglagesMaj& reglages, const std::string& version,
                                           InstallateurPlateforme& installateur,
                                           const std::filesystem::path& dossier,
                                           const ProgressionMaj& progression) {
    const auto publication = verifierMaj(reglages);
    // The release may have changed since the user was offered `version`; installing another one
    // than was agreed to is refused before any download.
    if (!publication || publication->version != version)
        throw Erreur(std::string(kCodeMaj), "la version " + version + " n'est plus proposée");
    const auto paquet =
        preparerPaquet(reglages, *publication, dossier, installateur.extension(), progression);
    // The signature covers the package, not the number the document announces: a correctly signed
    // 1.2 listed as 1.3 passes preparerPaquet and is stopped here. Read only after verification,
    // so the installer never parses an unverified file.
    const std::string versionPaquet = installateur.versionDuPaquet(paquet);
    if (!estVersionDuPaquet(versionPaquet, publication->version))
        throw Erreur(std::string(kCodeMaj), "le paquet est en version " + versionPaquet +
                                                ", le document annonce " + publication->version);
    return paquet;
}

void installerMaj(const ReglagesMaj& reglages, const std::string& version,
                  InstallateurPlateforme& installateur, const std::filesystem::path& dossier,
                  const ProgressionMaj& progression) {
    // The argument is evaluated first, so a throw during preparation means the installer is never
    // started.
    installerEtAttendre(
        installateur, preparerInstallation(reglages, version, installateur, dossier, progression));
}

}  // namespace fieldleaf
