// The updater's host commands: `maj_verifier` and `maj_installer`, both on
// the worker lane (network, hashing a package). The package manager then runs
// as a process watched from the Qt thread: while it waits for the user's
// consent, no worker is held.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <atomic>
#include <memory>

#include "core/base/erreur.hpp"
#include "core/pont/aiguilleur.hpp"
#include "host/app/commandes_hote.hpp"
#include "host/app/fichiers_hote.hpp"
#include "host/app/maj_installateur.hpp"
#include "host/app/maj_service.hpp"

namespace fieldleaf {

namespace {

// One installation at a time, whatever the page sends.
std::atomic<bool> installationEnCours{false};

struct Liberation {
    ~Liberation() { installationEnCours = false; }
};

}  // namespace

void CommandesHote::majVerifier(const Json&, Hote::Fin fin) {
    const auto publication = verifierMaj(reglagesMaj());
    fin(true, publication ? Json{{"version", publication->version}} : Json(nullptr));
}

void CommandesHote::majInstaller(const Json& arguments, Hote::Fin fin) {
    auto version = arguments.find("version");
    if (version == arguments.end() || !version->is_string())
        throw ErreurCommande(std::string(codes::kArgument), "argument manquant : version");
    if (installationEnCours.exchange(true))
        throw ErreurCommande(std::string(kCodeMaj), "une installation est déjà en cours");
    // Held until the installer has ended, wherever that happens.
    auto liberer = std::make_shared<Liberation>();

    // The package stays until the installer has read it.
    auto dossier = std::make_shared<QTemporaryDir>();
    if (!dossier->isValid())
        throw ErreurCommande(std::string(codes::kFichier), dossier->errorString().toStdString());
    std::shared_ptr<InstallateurPlateforme> installateur = creerInstallateurPlateforme();

    // Progress events at most once per percent (or per MiB when the size is
    // unknown), sent from the Qt thread.
    std::int64_t dernier = -1;
    const auto progression = [this, &dernier](std::int64_t recu, std::int64_t total) {
        const std::int64_t pas = total > 0 ? recu * 100 / total : recu >> 20;
        if (pas == dernier && recu != total) return;
        dernier = pas;
        QMetaObject::invokeMethod(
            this,
            [this, recu, total] {
                if (services_.emettre)
                    services_.emettre(QStringLiteral("maj-progression"),
                                      Json{{"recu", recu}, {"total", total}});
            },
            Qt::QueuedConnection);
    };
    const std::filesystem::path paquet =
        preparerInstallation(reglagesMaj(), version->get<std::string>(), *installateur,
                             dossier->path().toStdString(), progression);

    // Installed: the program starts again once this one has gone. The window
    // closes its usual way, so what is being typed is stored first.
    QMetaObject::invokeMethod(
        this,
        [this, installateur, dossier, liberer, paquet, fin] {
            installateur->installer(
                paquet, [this, installateur, dossier, liberer, fin](std::exception_ptr erreur) {
                    try {
                        if (erreur) std::rethrow_exception(erreur);
                        installateur->relancer();
                    } catch (...) {
                        fin(false, reponseErreur(std::current_exception()));
                        return;
                    }
                    fin(true, nullptr);
                    if (services_.fenetre)
                        services_.fenetre->close();
                    else
                        QCoreApplication::quit();
                });
        },
        Qt::QueuedConnection);
}

}  // namespace fieldleaf
