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

constexpr qint64 kLigneMax = 64 * 1024;

bool memeUtilisateur(QLocalSocket* socket) {
    ucred pair{};
    socklen_t taille = sizeof pair;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &pair, &taille) != 0)
        return false;
    return pair.uid == getuid();
}

}  // namespace

QString cheminSocketCommandes(const QString& donnees) {
    return QDir(QDir::tempPath()).filePath(InstanceUnique::nomServeur(donnees) + "-commandes");
}

ServeurCommandes::ServeurCommandes(QString chemin, Appeler appeler, QObject* parent)
    : QObject(parent), chemin_(std::move(chemin)), appeler_(std::move(appeler)) {
    connect(&serveur_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = serveur_.nextPendingConnection()) recevoir(socket);
    });
}

ServeurCommandes::~ServeurCommandes() {
    serveur_.close();
}

bool ServeurCommandes::ecouter(QString* erreur) {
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
    auto tampon = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, tampon] {
        *tampon += socket->readAll();
        if (tampon->size() > kLigneMax) {
            socket->abort();
            return;
        }
        if (!tampon->contains('\n')) return;
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        auto requete = lireRequeteLigne(tampon->toStdString());
        QPointer<QLocalSocket> garde(socket);
        auto repondre = [garde](const ReponseLigne& reponse) {
            if (!garde) return;
            garde->write(QByteArray::fromStdString(reponseEnLigne(reponse)));
            garde->disconnectFromServer();
        };
        if (!requete) {
            repondre({false, "demande illisible"});
            return;
        }
        AppelLigne appel = appelDeCommande(requete->commande, requete->dossierTravail);
        appeler_(appel.operation, std::move(appel.arguments),
                 [this, garde, commande = requete->commande, repondre](bool ok, Json valeur) {
                     // The answer comes on the engine thread; the socket lives on this one.
                     ReponseLigne reponse = reponseDeCommande(commande, ok, valeur);
                     QMetaObject::invokeMethod(
                         this, [repondre, reponse] { repondre(reponse); }, Qt::QueuedConnection);
                 });
    });
}

}  // namespace fieldleaf
