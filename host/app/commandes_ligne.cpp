/*
 * Serves command-line requests on a local socket: a connection carries one line in and one answer
 * out, then closes. recevoir checks the peer, gathers the line and parses it; executer settles the
 * language, runs the operation through appeler_, and either answers with the result or first hands
 * its HTML to imprimer_. Results of appeler_ are queued back to this object's thread before a
 * socket or the web engine is touched.
 */
#include "host/app/commandes_ligne.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <memory>

#include "core/pont/ligne_commande.hpp"
#include "host/app/instance_unique.hpp"

namespace fieldleaf {

namespace {

// Applies to all the bytes buffered for a connection; beyond 65,536 it is dropped without an
// answer.
constexpr qint64 kLigneMax = 64 * 1024;

bool memeUtilisateur(QLocalSocket* socket) {
    ucred pair{};
    socklen_t taille = sizeof pair;
    // The kernel fills in the peer's identity, so it does not rest on what the client says. If it
    // cannot be read, the peer is refused.
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &pair, &taille) != 0)
        return false;
    return pair.uid == getuid();
}

}  // namespace

QString cheminSocketCommandes(const QString& donnees) {
    // Derived from the data folder alone, so a client given the same folder finds the same socket.
    return QDir(QDir::tempPath()).filePath(InstanceUnique::nomServeur(donnees) + "-commandes");
}

ServeurCommandes::ServeurCommandes(QString chemin, Appeler appeler, ImprimerPdf imprimer,
                                   QObject* parent)
    : QObject(parent),
      chemin_(std::move(chemin)),
      appeler_(std::move(appeler)),
      imprimer_(std::move(imprimer)) {
    connect(&serveur_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = serveur_.nextPendingConnection()) recevoir(socket);
    });
}

ServeurCommandes::~ServeurCommandes() {
    serveur_.close();
}

bool ServeurCommandes::ecouter(QString* erreur) {
    // Must come before listen(), which applies the access rights as it creates the socket.
    serveur_.setSocketOptions(QLocalServer::UserAccessOption);
    // The data folder's lock is held: a socket file left here is a crash's.
    QLocalServer::removeServer(chemin_);
    if (serveur_.listen(chemin_)) return true;
    if (erreur) *erreur = serveur_.errorString();
    return false;
}

void ServeurCommandes::recevoir(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!memeUtilisateur(socket)) {
        socket->abort();
        return;
    }
    // A line may arrive in several pieces; the buffer is shared by the successive readyRead calls
    // and lasts as long as their connection.
    auto tampon = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, tampon] {
        *tampon += socket->readAll();
        if (tampon->size() > kLigneMax) {
            socket->abort();
            return;
        }
        if (!tampon->contains('\n')) return;
        // One request per connection: whatever arrives after this is not read.
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        auto requete = lireRequeteLigne(tampon->toStdString());
        // The client may leave before the answer is ready, and its socket is then deleted; the
        // guard turns the late answer into a no-op.
        QPointer<QLocalSocket> garde(socket);
        auto repondre = [garde](const ReponseLigne& reponse) {
            if (!garde) return;
            garde->write(QByteArray::fromStdString(reponseEnLigne(reponse)));
            // Closes only after the pending bytes are written, so the answer is not cut short.
            garde->disconnectFromServer();
        };
        if (!requete) {
            repondre({false, "demande illisible"});
            return;
        }
        executer(*requete, repondre);
    });
}

// The operation's answer comes on the engine thread; the socket and the web
// engine live on this one.
void ServeurCommandes::executer(const RequeteLigne& requete,
                                std::function<void(const ReponseLigne&)> repondre) {
    QPointer<ServeurCommandes> moi(this);
    // Checked again when the queued call runs, since the server may be destroyed in between.
    auto surQt = [moi](std::function<void()> f) {
        QMetaObject::invokeMethod(
            moi.data(),
            [moi, f = std::move(f)] {
                if (moi) f();
            },
            Qt::QueuedConnection);
    };
    auto lancer = [this, requete, repondre, surQt](std::string langue) {
        const CommandeLigne& commande = requete.commande;
        AppelLigne appel = appelDeCommande(commande, requete.dossierTravail, langue);
        appeler_(appel.operation, std::move(appel.arguments),
                 [this, requete, repondre, surQt, langue](bool ok, Json valeur) {
                     surQt([this, requete, repondre, langue, ok, valeur] {
                         const CommandeLigne& c = requete.commande;
                         // Failures, and commands that print nothing, end here with the
                         // operation's own result.
                         if (!ok || !commandeImprimee(c))
                             return repondre(reponseDeCommande(c, ok, valeur));
                         if (!imprimer_ || !valeur.is_object() || !valeur.contains("html"))
                             return repondre({false, "pas de moteur web pour imprimer"});
                         // An empty error string means the PDF was written.
                         imprimer_(valeur["html"].get<std::string>(), langue,
                                   sortieDeCommande(c, requete.dossierTravail),
                                   [repondre, c](std::string erreur) {
                                       repondre(erreur.empty()
                                                    ? reponseDeCommande(c, true, Json::object())
                                                    : reponseDeCommande(c, false,
                                                                        Json{{"code", "fichier"},
                                                                             {"message", erreur}}));
                                   });
                     });
                 });
    };
    // Commands that do not depend on the language skip the settings read.
    if (!commandeLocalisee(requete.commande)) return lancer("fr");
    // If the setting cannot be read, langueCommande gets null and the environment's language.
    appeler_("lireMeta", Json{{"cle", "langue"}, {"defaut", "auto"}},
             [lancer, surQt](bool ok, Json valeur) {
                 surQt([lancer, ok, valeur] {
                     lancer(langueCommande(ok ? valeur : Json(), langueEnvironnement()));
                 });
             });
}

}  // namespace fieldleaf
