#include "host/app/instance_unique.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

#include "host/instance/dossier_sockets.hpp"
#include "host/instance/pair_local.hpp"

namespace fieldleaf {

namespace {

constexpr int kAttenteMs = 5000;
constexpr qint64 kTailleMax = 1 << 20;  // a launch's arguments, never more
const QByteArray kAccepte = "ok\n";

}  // namespace

InstanceUnique::InstanceUnique(const QString& dossierDonnees, QObject* parent)
    : QObject(parent), chemin_(cheminServeur(dossierDonnees)) {
    connect(&serveur_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = serveur_.nextPendingConnection()) recevoir(socket);
    });
}

QString InstanceUnique::cheminServeur(const QString& dossierDonnees) {
    return QString::fromStdString(cheminSocketFenetre(dossierDonnees.toStdString()).string());
}

InstanceUnique::Passation InstanceUnique::transmettre(const QStringList& arguments,
                                                      const QString& dossierTravail,
                                                      QString* erreur) {
    QLocalSocket socket;
    socket.connectToServer(chemin_);
    if (!socket.waitForConnected(kAttenteMs)) return Passation::aucuneInstance;
    // The arguments name files: they go to our own window only.
    const int fd = static_cast<int>(socket.socketDescriptor());
    if (!pairEstNous(fd)) {
        if (erreur) {
            const i18n::Localisation textes(i18n::langueInterface("auto"));
            *erreur = QString::fromStdString(textes.traduire(
                "commande.rienTransmis",
                {{"detail",
                  avisSocketEtrangere(chemin_.toStdString(), utilisateurPair(fd), textes)}}));
        }
        socket.abort();
        return Passation::refusee;
    }
    QJsonObject message{{"arguments", QJsonArray::fromStringList(arguments)},
                        {"dossier", dossierTravail}};
    socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    socket.flush();
    socket.waitForBytesWritten(kAttenteMs);
    // Wait for the answer so that the files are queued when this launch ends.
    QByteArray reponse;
    while (!reponse.endsWith('\n') && socket.waitForReadyRead(kAttenteMs))
        reponse += socket.readAll();
    // Connected means an instance listens (a crash's leftover socket refuses
    // the connection); one that is busy or died before answering still got
    // the message or will: starting a second window would be worse.
    return Passation::transmise;
}

bool InstanceUnique::ecouter(QString* erreur) {
    // Only this user may hand files over.
    serveur_.setSocketOptions(QLocalServer::UserAccessOption);
    if (serveur_.listen(chemin_)) return true;
    if (serveur_.serverError() == QAbstractSocket::AddressInUseError) {
        // Nobody answered transmettre(): the socket file is a crash's leftover.
        QLocalServer::removeServer(chemin_);
        if (serveur_.listen(chemin_)) return true;
    }
    if (erreur) *erreur = serveur_.errorString();
    return false;
}

void InstanceUnique::recevoir(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Another user's process may not hand files to this window.
    if (!pairEstNous(static_cast<int>(socket->socketDescriptor()))) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto tampon = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, tampon] {
        *tampon += socket->readAll();
        if (tampon->size() > kTailleMax) {
            socket->abort();
            return;
        }
        if (!tampon->endsWith('\n')) return;
        QJsonObject message = QJsonDocument::fromJson(*tampon).object();
        QStringList arguments;
        for (const QJsonValue& argument : message.value("arguments").toArray())
            arguments << argument.toString();
        emit transmission(arguments, message.value("dossier").toString());
        socket->write(kAccepte);
        socket->disconnectFromServer();
    });
}

}  // namespace fieldleaf
