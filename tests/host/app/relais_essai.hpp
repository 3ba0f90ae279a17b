// The headless hub started by the command line's tests, the way a user
// starts it: the real program with --headless on a data folder, on a free
// port of this machine. The includer links Qt's network module and defines
// FIELDLEAF_PROGRAMME.

#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QTcpServer>

namespace fieldleaf::test {

inline quint16 portLibre() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Starts the hub on folder `d`; answers what it printed once it serves (its
// port, then the line about the pairing code), or what it printed before
// `attenteMs` ran out.
inline QByteArray demarrerRelais(QProcess& relais, const QString& d, int attenteMs = 60000) {
    relais.setProgram(QStringLiteral(FIELDLEAF_PROGRAMME));
    relais.setArguments({"--headless", "--data", d, "--port", QString::number(portLibre())});
    relais.start();
    QByteArray annonce;
    while (!annonce.contains("code") && relais.waitForReadyRead(attenteMs))
        annonce += relais.readAllStandardOutput();
    return annonce;
}

}  // namespace fieldleaf::test
