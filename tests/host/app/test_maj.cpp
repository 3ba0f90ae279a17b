// The updater against a local HTTP server (python3 -m http.server on a free
// loopback port) with a minisign key pair made here: a newer signed release
// is offered and "installed" into a temporary prefix by dpkg-deb, a wrong
// signature installs nothing, an older or equal version offers nothing, and a
// server that is down or answers nonsense is a failure.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/base/erreur.hpp"
#include "core/base/fichiers.hpp"
#include "core/base/octets.hpp"
#include "core/maj/minisign.hpp"
#include "host/app/maj_installateur.hpp"
#include "host/app/maj_reglages.hpp"
#include "host/app/maj_service.hpp"

namespace fieldleaf::test {
namespace {

namespace fs = std::filesystem;

// Runs a shell command with its output thrown away, so the failure message carries the command
// itself. A failed ASSERT leaves this function but not its caller, which goes on with its next
// line. Paths are put between single quotes by the callers.
void executer(const std::string& commande) {
    ASSERT_EQ(std::system((commande + " >/dev/null 2>&1").c_str()), 0) << commande;
}

// Port 0 lets the system pick a free port. The server closes on return, so nothing listens there
// afterwards: that serves both to give the Python server its port and to get an address where a
// connection is refused.
quint16 portLibre() {
    QTcpServer serveur;
    serveur.listen(QHostAddress::LocalHost, 0);
    return serveur.serverPort();
}

// Turns a thrown Erreur into its code so that tests can compare it; "" means nothing was thrown.
// An exception of another type passes through and fails the test.
std::string codeDe(const std::function<void()>& f) {
    try {
        f();
        return "";
    } catch (const Erreur& e) {
        return e.code();
    }
}

// Shared ground for the updater tests: one folder, two key pairs, one signed 1.8.0 package and one
// HTTP server, made once for the whole suite. The tests all rewrite the same latest.json, so each
// must write the document it needs before it checks or installs, and cannot count on what an
// earlier test left.
class Maj : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(std::system("command -v minisign >/dev/null && command -v dpkg-deb >/dev/null"),
                  0)
            << "minisign and dpkg-deb are needed: scripts/install-deps.sh installs them";
        racine_ = new QTemporaryDir;
        site_ = fs::path(racine_->path().toStdString()) / "site";
        fs::create_directories(site_ / "telechargements");
        cles_ = fs::path(racine_->path().toStdString()) / "cles";
        fs::create_directories(cles_);
        // "bonne" is the pair whose public half reglages() gives to the updater; "autre" signs
        // what must be refused. -W makes keys without a password, as nobody is there to answer a
        // prompt.
        for (const char* nom : {"bonne", "autre"})
            executer("minisign -G -W -p '" + (cles_ / nom).string() + ".pub' -s '" +
                     (cles_ / nom).string() + ".key'");

        // A small real package: one file under usr/share.
        const fs::path arbre = fs::path(racine_->path().toStdString()) / "arbre";
        fs::create_directories(arbre / "DEBIAN");
        fs::create_directories(arbre / "usr/share/fieldleaf");
        // The version written here counts: a document that announces 1.9.0 for this package must
        // be refused.
        ecrireFichier(arbre / "DEBIAN/control",
                      "Package: fieldleaf-essai\nVersion: 1.8.0\nArchitecture: all\n"
                      "Maintainer: essai <essai@example.org>\nDescription: essai\n");
        ecrireFichier(arbre / "usr/share/fieldleaf/version", "1.8.0\n");
        // --root-owner-group records the files as owned by root although the test runs as an
        // ordinary user.
        executer("dpkg-deb --root-owner-group --build '" + arbre.string() + "' '" +
                 (site_ / "telechargements/fieldleaf_1.8.0_amd64.deb").string() + "'");
        // Signing comes after the build, since the signature covers the package's final bytes.
        // minisign writes it beside the package, with ".minisig" added to the name, where
        // signatureDe() reads it.
        executer("minisign -S -s '" + (cles_ / "bonne.key").string() + "' -m '" +
                 (site_ / "telechargements/fieldleaf_1.8.0_amd64.deb").string() + "'");

        port_ = portLibre();
        serveur_ = new QProcess;
        serveur_->setProgram("python3");
        // The site folder is the server's root, so /telechargements/x is the file
        // site_/telechargements/x. Files are read at each request: a test changes what is served
        // by rewriting the file, without a restart.
        serveur_->setArguments({"-m", "http.server", "--bind", "127.0.0.1", QString::number(port_),
                                "--directory", QString::fromStdString(site_.string())});
        serveur_->start();
        ASSERT_TRUE(serveur_->waitForStarted());
        // Ready once it accepts a connection.
        for (int essai = 0; essai < 100; ++essai) {
            // A new socket for each try. A refused connection fails at once, hence the pause
            // between tries; the first success leaves the whole set-up, so FAIL below is reached
            // after 100 tries without an answer.
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port_);
            if (s.waitForConnected(100)) return;
            QThread::msleep(50);
        }
        FAIL() << "the test server did not start";
    }

    static void TearDownTestSuite() {
        // The server is stopped and waited for before the folder it serves is removed, which
        // deleting racine_ does.
        serveur_->kill();
        serveur_->waitForFinished();
        delete serveur_;
        delete racine_;
    }

    // The signature file's text as minisign wrote it; publier() puts it in base64 for the
    // document.
    static std::string signatureDe(const std::string& nomPaquet) {
        return lireFichier((site_ / "telechargements" / (nomPaquet + ".minisig")).string());
    }

    // Publishes a release document naming the package with `signature`.
    static void publier(const std::string& version, const std::string& signature,
                        const std::string& paquet = "fieldleaf_1.8.0_amd64.deb") {
        // The version, the package name and the signature are independent, so a test can make them
        // disagree. The package's address has no host, so it has to be resolved against the
        // document's own. The Windows entry names a missing file and a signature that is none: it
        // must not disturb the reading of the Linux one.
        const nlohmann::json document = {
            {"version", version},
            {"notes", "Corrections"},
            {"pub_date", "2026-12-01T10:00:00Z"},
            {"platforms",
             {{"linux-x86_64-deb",
               {{"url", "/telechargements/" + paquet}, {"signature", versBase64(signature)}}},
              {"windows-x86_64", {{"url", "/telechargements/absent.msi"}, {"signature", "xx"}}}}}};
        ecrireFichier(site_ / "telechargements/latest.json", document.dump());
    }

    // Settings of an installed 1.7.0 that accepts the "bonne" key. The default port is read at
    // each call, so it is the one chosen in the set-up and not the initial 0. kCles is static and
    // so outlives the call. Of its two keys, the documents made by publier() hold the first.
    static ReglagesMaj reglages(quint16 port = port_) {
        static constexpr std::string_view kCles[] = {"linux-x86_64-deb", "linux-x86_64"};
        ReglagesMaj r;
        r.adresse = QStringLiteral("http://127.0.0.1:%1/telechargements/latest.json").arg(port);
        r.cle = versBase64(lireFichier((cles_ / "bonne.pub").string()));
        r.versionCourante = "1.7.0";
        r.cles = kCles;
        return r;
    }

    static inline QTemporaryDir* racine_ = nullptr;
    static inline QProcess* serveur_ = nullptr;
    static inline fs::path site_;
    static inline fs::path cles_;
    static inline quint16 port_ = 0;
};

// The whole path: the document offers 1.8.0 to a 1.7.0, then the package is downloaded, checked
// and handed to the installer's command.
TEST_F(Maj, ANewerSignedReleaseIsOfferedAndInstalled) {
    publier("1.8.0", signatureDe("fieldleaf_1.8.0_amd64.deb"));
    const auto offre = verifierMaj(reglages());
    ASSERT_TRUE(offre);
    EXPECT_EQ(offre->version, "1.8.0");

    QTemporaryDir prefixe, travail;
    // "{paquet}" is replaced by the path of the downloaded package. dpkg-deb -x merely unpacks it
    // into the prefix, which needs no root rights and leaves the system's package database alone.
    InstallateurLinux installateur({"dpkg-deb", "-x", "{paquet}", prefixe.path()});
    std::vector<std::pair<std::int64_t, std::int64_t>> etapes;
    installerMaj(reglages(), "1.8.0", installateur, travail.path().toStdString(),
                 [&](std::int64_t recu, std::int64_t total) { etapes.emplace_back(recu, total); });

    EXPECT_EQ(lireFichier(fs::path(prefixe.path().toStdString()) / "usr/share/fieldleaf/version"),
              "1.8.0\n");
    const auto taille = static_cast<std::int64_t>(
        fs::file_size(site_ / "telechargements/fieldleaf_1.8.0_amd64.deb"));
    // The list must not be empty before back() is read. The last progress report has to be the
    // full size twice: received and total.
    ASSERT_FALSE(etapes.empty());
    EXPECT_EQ(etapes.back(), std::make_pair(taille, taille));
}

TEST_F(Maj, AWrongSignatureInstallsNothing) {
    // Signed by another key, then the right key over other bytes.
    const fs::path copie = site_ / "telechargements/autre.deb";
    fs::copy_file(site_ / "telechargements/fieldleaf_1.8.0_amd64.deb", copie,
                  fs::copy_options::overwrite_existing);
    // Removes the signature a former run of this test may have left; remove() accepts a missing
    // file.
    fs::remove(copie.string() + ".minisig");
    executer("minisign -S -s '" + (cles_ / "autre.key").string() + "' -m '" + copie.string() + "'");
    const std::string autreCle = signatureDe("autre.deb");
    std::string bonneSurAutreChose = signatureDe("fieldleaf_1.8.0_amd64.deb");
    // One byte more than the signed package: the signature is genuine and made by the right key,
    // but no longer matches the content.
    ecrireFichier(site_ / "telechargements/modifie.deb",
                  lireFichier(site_ / "telechargements/fieldleaf_1.8.0_amd64.deb") + "x");

    // Three ways to be wrong: a signature by another key, the right key's signature over other
    // bytes, and a text that is not a signature at all. All three must end with the same code.
    const std::pair<std::string, std::string> cas[] = {
        {"autre.deb", autreCle},
        {"modifie.deb", bonneSurAutreChose},
        {"fieldleaf_1.8.0_amd64.deb", "pas une signature"},
    };
    for (const auto& [paquet, signature] : cas) {
        publier("1.8.0", signature, paquet);
        // The release is still offered: a bad signature is found at installation, not at this
        // check, so the refusal below has to come from installerMaj().
        ASSERT_TRUE(verifierMaj(reglages())) << paquet;
        QTemporaryDir prefixe, travail;
        // The installer would leave a mark if it ran at all.
        InstallateurLinux installateur({"touch", prefixe.path() + "/installe"});
        EXPECT_EQ(codeDe([&] {
                      installerMaj(reglages(), "1.8.0", installateur, travail.path().toStdString(),
                                   nullptr);
                  }),
                  "signature")
            << paquet;
        EXPECT_TRUE(QDir(prefixe.path()).isEmpty()) << paquet;
        EXPECT_TRUE(QDir(travail.path()).isEmpty()) << "the refused package stays: " << paquet;
    }
}

// 1.9.0 is above the current 1.7.0, so the release is offered, and the signature does match the
// package. The refusal comes from the package being a 1.8.0, hence the code "maj" and not
// "signature".
TEST_F(Maj, AnOlderSignedPackageUnderANewerNumberIsRefused) {
    // The document is not signed: it may name a genuine older package.
    publier("1.9.0", signatureDe("fieldleaf_1.8.0_amd64.deb"));
    ASSERT_TRUE(verifierMaj(reglages()));
    QTemporaryDir prefixe, travail;
    InstallateurLinux installateur({"touch", prefixe.path() + "/installe"});
    EXPECT_EQ(codeDe([&] {
                  installerMaj(reglages(), "1.9.0", installateur, travail.path().toStdString(),
                               nullptr);
              }),
              "maj");
    EXPECT_TRUE(QDir(prefixe.path()).isEmpty());
}

TEST_F(Maj, AnOlderOrEqualVersionOffersNothing) {
    // A pre-release ranks below its release, so 1.7.0-rc.1 is older than 1.7.0, and a leading "v"
    // does not make 1.7.0 newer than itself.
    for (const char* version : {"1.7.0", "1.6.9", "1.7.0-rc.1", "v1.7.0"}) {
        publier(version, signatureDe("fieldleaf_1.8.0_amd64.deb"));
        EXPECT_FALSE(verifierMaj(reglages())) << version;
    }
    // And a release no longer offered is not installed.
    publier("1.7.0", signatureDe("fieldleaf_1.8.0_amd64.deb"));
    QTemporaryDir prefixe, travail;
    InstallateurLinux installateur({"touch", prefixe.path() + "/installe"});
    // The user accepted 1.8.0 but the document now says 1.7.0. installerMaj() has to go by the
    // document as it is at installation, even though the package it names is a well-signed 1.8.0.
    EXPECT_EQ(codeDe([&] {
                  installerMaj(reglages(), "1.8.0", installateur, travail.path().toStdString(),
                               nullptr);
              }),
              "maj");
    EXPECT_TRUE(QDir(prefixe.path()).isEmpty());
}

// Each kind of failure has its own code: "reseau" when no good answer came, "illisible" for what
// is not JSON, "maj" for JSON without the needed fields or a refused address, "trop" for an answer
// over the size limit.
TEST_F(Maj, FailuresOfTheServerOrTheDocument) {
    EXPECT_EQ(codeDe([] { verifierMaj(reglages(portLibre())); }), "reseau") << "server down";

    ReglagesMaj absent = reglages();
    // The server is up but has no such file, so it answers 404, which counts as a network failure
    // too.
    absent.adresse.replace("latest.json", "absent.json");
    EXPECT_EQ(codeDe([&] { verifierMaj(absent); }), "reseau") << "404";

    ecrireFichier(site_ / "telechargements/latest.json", "<html>maintenance</html>");
    EXPECT_EQ(codeDe([] { verifierMaj(reglages()); }), "illisible");

    ecrireFichier(site_ / "telechargements/latest.json", R"({"notes":"sans version"})");
    EXPECT_EQ(codeDe([] { verifierMaj(reglages()); }), "maj");

    // 2 MiB of spaces is not valid JSON either: getting "trop" and not "illisible" shows that the
    // size limit applies before the parsing.
    ecrireFichier(site_ / "telechargements/latest.json", std::string(2 * 1024 * 1024, ' '));
    EXPECT_EQ(codeDe([] { verifierMaj(reglages()); }), "trop");

    ReglagesMaj pasHttp = reglages();
    pasHttp.adresse = "file:///etc/passwd";
    EXPECT_EQ(codeDe([&] { verifierMaj(pasHttp); }), "maj");
}

// Plain http could be changed on the way (an older package passed off as
// new is refused by the version check, but a document is not signed): only
// https, and http to this machine, where the tests' server and a local
// mirror answer.
TEST(MajAdresses, HttpsSeulementEtHttpVersCetteMachine) {
    const std::pair<const char*, bool> cas[] = {
        {"https://fieldleaf.app/telechargements/latest.json", true},
        {"HTTPS://fieldleaf.app/latest.json", true},
        {"https://192.168.1.20:8443/latest.json", true},
        {"http://127.0.0.1:8000/latest.json", true},
        {"http://127.45.6.7/latest.json", true},
        {"http://[::1]:8000/latest.json", true},
        {"http://localhost:8000/latest.json", true},
        {"http://LocalHost/latest.json", true},
        {"http://fieldleaf.app/telechargements/latest.json", false},
        {"http://192.168.1.20/latest.json", false},
        {"http://0.0.0.0/latest.json", false},
        {"http://128.0.0.1/latest.json", false},
        {"http://127.0.0.1.evil.example/latest.json", false},
        {"http://localhost.evil.example/latest.json", false},
        {"http://[::2]/latest.json", false},
        {"ftp://127.0.0.1/latest.json", false},
        {"file:///etc/passwd", false},
        {"https:///sans-hote", false},
        {"", false},
    };
    for (const auto& [adresse, acceptee] : cas)
        EXPECT_EQ(adresseMajSure(QUrl(QString::fromLatin1(adresse), QUrl::StrictMode)), acceptee)
            << adresse;

    // A redirect never goes down from https, even to this machine.
    const std::tuple<const char*, const char*, bool> redirections[] = {
        {"https://fieldleaf.app/a", "https://cdn.example/b", true},
        {"https://fieldleaf.app/a", "http://127.0.0.1/b", false},
        {"https://fieldleaf.app/a", "http://fieldleaf.app/b", false},
        {"http://127.0.0.1/a", "https://fieldleaf.app/b", true},
        {"http://127.0.0.1/a", "http://localhost/b", true},
        {"http://127.0.0.1/a", "http://fieldleaf.app/b", false},
    };
    for (const auto& [depart, cible, suivie] : redirections)
        EXPECT_EQ(redirectionMajPermise(QUrl(depart), QUrl(cible)), suivie)
            << depart << " -> " << cible;

    // Nothing but the address is set; the other fields keep their defaults, as the refusal must
    // not depend on them. The message is compared whole because it has to name the refused address
    // and the rule.
    ReglagesMaj r;
    r.adresse = "http://fieldleaf.app/telechargements/latest.json";
    try {
        verifierMaj(r);
        FAIL() << "plain http to another machine was read";
    } catch (const Erreur& e) {
        EXPECT_EQ(e.code(), "maj");
        EXPECT_STREQ(e.what(),
                     "adresse de mise à jour refusée : http://fieldleaf.app/telechargements/"
                     "latest.json (https, ou http vers cette machine seulement)");
    }
}

// A server of this machine that redirects: followed to this machine, never
// to plain http elsewhere (nothing is asked of that host).
TEST(MajAdresses, UneRedirectionNeMeneQuAUneAdresseSure) {
    // One redirection and the code expected from lireAdresse(); an empty code means that the
    // redirection is followed and the body read.
    struct Cas {
        QString vers;  // the Location of the first answer ("" : this server's /ailleurs.json)
        std::string code;
    };
    const Cas cas[] = {
        {"", ""},
        {"http://fieldleaf.invalid/latest.json", "reseau"},
        {"http://192.0.2.1/latest.json", "reseau"},
    };
    for (const Cas& c : cas) {
        // A server of its own per case: no connection of an earlier case is
        // answered in this one.
        QTcpServer serveur;
        ASSERT_TRUE(serveur.listen(QHostAddress::LocalHost, 0));
        const QString ici = QStringLiteral("http://127.0.0.1:%1").arg(serveur.serverPort());
        const QString vers = c.vers.isEmpty() ? ici + "/ailleurs.json" : c.vers;
        SCOPED_TRACE(vers.toStdString());
        // Set last by the reading thread, to end the serving loop. The code and the body are plain
        // strings, so they are read after the join and not before.
        std::atomic<bool> fini{false};
        std::string code = "pas fini", corps;
        // lireAdresse() blocks until its answer is there, so it runs in a second thread while this
        // one plays the server.
        std::thread fil([&] {
            try {
                // A long delay: a loaded machine must not turn a refusal into a timeout.
                corps = lireAdresse(QUrl(ici + "/latest.json"), 1024, std::chrono::seconds(30));
                code = "";
            } catch (const Erreur& e) {
                code = e.code();
                corps = e.what();
            }
            fini = true;
        });
        std::vector<QByteArray> demandes;
        while (!fini) {
            // The wait is short so that the loop looks at `fini` again at least every 100 ms when
            // nobody connects.
            if (!serveur.waitForNewConnection(100)) continue;
            std::unique_ptr<QTcpSocket> client(serveur.nextPendingConnection());
            QByteArray demande;
            // A request may arrive in several pieces; the empty line that ends its headers tells
            // that it is complete.
            while (!demande.contains("\r\n\r\n") && client->waitForReadyRead(5000))
                demande += client->readAll();
            if (demande.isEmpty()) continue;  // a connection that asked nothing
            demandes.push_back(demande);
            // Answered by what is asked, not by the order connections come in.
            client->write(demande.startsWith("GET /latest.json")
                              ? "HTTP/1.1 302 Found\r\nLocation: " + vers.toUtf8() +
                                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                              : QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n"
                                           "Connection: close\r\n\r\n{}"));
            client->flush();
            // The reader may close as soon as it has its answer, and waiting on a socket that is
            // no longer connected makes no sense; the state is looked at before each wait.
            if (client->state() == QAbstractSocket::ConnectedState)
                client->waitForBytesWritten(5000);
            client->disconnectFromHost();
            if (client->state() != QAbstractSocket::UnconnectedState)
                client->waitForDisconnected(5000);
        }
        fil.join();
        EXPECT_EQ(code, c.code) << corps;
        if (c.code.empty()) {
            EXPECT_EQ(corps, "{}");
            // Two requests: the redirected one, then its target. The count is asserted because the
            // second element is read just after.
            ASSERT_EQ(demandes.size(), 2u);
            EXPECT_TRUE(demandes[1].startsWith("GET /ailleurs.json"));
        } else {
            // The code alone proves little: a host that cannot be reached also gives "reseau". The
            // message shows that the redirection itself was refused, and the single request that
            // it was not tried again here.
            EXPECT_NE(corps.find("redirection refusée"), std::string::npos) << corps;
            EXPECT_EQ(demandes.size(), 1u);
        }
    }
}

TEST_F(Maj, ChecksFromAThreadQtDidNotStart) {
    // The worker lane is a plain thread pool: no Qt event loop runs there.
    publier("1.8.0", signatureDe("fieldleaf_1.8.0_amd64.deb"));
    std::optional<Publication> offre;
    std::string erreurServeurArrete;
    // Both a success and a failure are tried in that thread. The results are kept in locals and
    // compared after the join.
    std::thread fil([&] {
        offre = verifierMaj(reglages());
        erreurServeurArrete = codeDe([] { verifierMaj(reglages(portLibre())); });
    });
    fil.join();
    ASSERT_TRUE(offre);
    EXPECT_EQ(offre->version, "1.8.0");
    EXPECT_EQ(erreurServeurArrete, "reseau");
}

// The limit is 300 ms, but a byte comes about every 100 ms, so a limit on silence alone would
// never be reached: the time must be counted over the whole reading. The announced 100000 bytes
// stay under the 1 MiB allowed, so size cannot be what ends it.
TEST(MajReseau, AServerThatNeverFinishesIsGivenUpOn) {
    // Sends its headers, then one byte at a time, never the end.
    QTcpServer serveur;
    ASSERT_TRUE(serveur.listen(QHostAddress::LocalHost, 0));
    std::atomic<bool> fini{false};
    std::thread fil([&] {
        std::string code;
        try {
            lireAdresse(
                QUrl(QStringLiteral("http://127.0.0.1:%1/latest.json").arg(serveur.serverPort())),
                1024 * 1024, std::chrono::milliseconds(300));
        } catch (const Erreur& e) {
            code = e.code();
        }
        EXPECT_EQ(code, "reseau");
        fini = true;
    });
    ASSERT_TRUE(serveur.waitForNewConnection(5000));
    QTcpSocket* client = serveur.nextPendingConnection();
    client->waitForReadyRead(5000);
    client->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
    // At most 100 bytes in about 10 s, far from the announced length; the loop stops early once
    // the reader has given up.
    for (int i = 0; i < 100 && !fini; ++i) {
        client->write("{");
        client->flush();
        client->waitForBytesWritten(100);
        QThread::msleep(100);
    }
    // Noted before the socket is deleted: closing the connection also ends the reading, and `fini`
    // would then prove nothing.
    const bool abandonne = fini;
    delete client;  // lets the reader end if it did not give up
    fil.join();
    EXPECT_TRUE(abandonne) << "still reading while the server trickled for 10 s";
}

// Two failures with one code: a command that runs and exits with 1, and a command that does not
// exist. In both the package was well signed, so the error is the installer's and not the
// signature's.
TEST_F(Maj, AFailingInstallerIsReported) {
    publier("1.8.0", signatureDe("fieldleaf_1.8.0_amd64.deb"));
    QTemporaryDir travail;
    for (const QStringList& commande :
         {QStringList{"false", "{paquet}"}, QStringList{"/nonexistent/installer", "{paquet}"}}) {
        InstallateurLinux installateur(commande);
        EXPECT_EQ(codeDe([&] {
                      installerMaj(reglages(), "1.8.0", installateur, travail.path().toStdString(),
                                   nullptr);
                  }),
                  "installation")
            << commande.join(' ').toStdString();
    }
}

// The installer as a process watched from the event loop, with small shell
// scripts standing for the system's package installer.
class MajInstallateur : public ::testing::Test {
  protected:
    // An executable script in the test's folder.
    QString script(const char* nom, const std::string& corps, bool executable = true) {
        // With `executable` false the permissions stay as ecrireFichier() left them, which gives a
        // program that exists but cannot be started.
        const QString chemin = dossier_.path() + "/" + nom;
        ecrireFichier(chemin.toStdString(), "#!/bin/sh\n" + corps);
        if (executable)
            QFile::setPermissions(chemin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return chemin;
    }

    // Runs the event loop until `fin` came, at most 10 s; the error's code
    // and message ("" when it succeeded).
    static std::pair<std::string, std::string> attendre(bool& fini, std::exception_ptr& erreur) {
        // The installer's callback runs inside processEvents(), which is why `fini` and `erreur`
        // come by reference: they change during this loop. A null pointer afterwards means
        // success.
        for (int i = 0; i < 1000 && !fini; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        EXPECT_TRUE(fini) << "the installer never reported its end";
        if (!erreur) return {"", ""};
        try {
            std::rethrow_exception(erreur);
        } catch (const Erreur& e) {
            return {e.code(), e.what()};
        }
    }

    // Not static: each test has a new folder, removed with its content at the end.
    QTemporaryDir dossier_;
};

TEST_F(MajInstallateur, FailuresToStartOrNonZeroExitsAreInstallationErrors) {
    const std::string paquet = (dossier_.path() + "/paquet.deb").toStdString();
    // A failed command, and a piece of text its message must contain so that the cause can be
    // told: exit code and error output, or the program's name. The script that kills itself has no
    // exit code of its own. No command takes "{paquet}", so the package need not exist.
    struct Cas {
        const char* quoi;
        QStringList commande;
        std::string attendu;  // in the message
    };
    const Cas cas[] = {
        {"exits 3",
         {script("refuse", "echo 'dpkg: dependency problems' >&2; exit 3\n")},
         "(3) : dpkg: dependency problems"},
        {"not executable", {script("interdit", "exit 0\n", false)}, "interdit"},
        {"missing", {dossier_.path() + "/absent"}, "absent"},
        {"killed", {script("tue", "kill -9 $$\n")}, "a échoué"},
    };
    for (const auto& c : cas) {
        InstallateurLinux installateur(c.commande);
        bool fini = false;
        std::exception_ptr erreur;
        // The callback must come exactly once. It refers to locals of this round, so the events
        // are run to the end, and a little beyond, before the round is over.
        installateur.installer(paquet, [&](std::exception_ptr e) {
            EXPECT_FALSE(fini) << c.quoi << ": reported twice";
            fini = true;
            erreur = std::move(e);
        });
        const auto [code, message] = attendre(fini, erreur);
        EXPECT_EQ(code, "installation") << c.quoi;
        EXPECT_NE(message.find(c.attendu), std::string::npos) << c.quoi << ": " << message;
        // Nothing more arrives afterwards (a crash raises two signals).
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

TEST_F(MajInstallateur, ReturnsAtOnceAndReportsWhenThePackageIsInstalled) {
    // Waits for a go, as pkexec waits for the user's consent, then records
    // its argument.
    const QString installeur = script(
        "installe", "while [ ! -e \"$1.go\" ]; do sleep 0.05; done; echo \"$1\" > \"$1.fait\"\n");
    // The space in the name checks that the path reaches the script as a single argument.
    const std::string paquet = (dossier_.path() + "/avec espace.deb").toStdString();
    InstallateurLinux installateur({installeur, "{paquet}"});
    bool fini = false;
    std::exception_ptr erreur;
    installateur.installer(paquet, [&](std::exception_ptr e) {
        fini = true;
        erreur = std::move(e);
    });
    // At least 300 ms of event loop while the script waits for its go file. Getting here at all
    // shows that installer() did not block.
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    EXPECT_FALSE(fini) << "reported before the installer ended";
    ecrireFichier(paquet + ".go", "");
    EXPECT_EQ(attendre(fini, erreur).first, "");
    EXPECT_EQ(lireFichier(paquet + ".fait"), paquet + "\n");

    // The blocking form gives the same result for the callers without a loop.
    fs::remove(paquet + ".fait");
    // The go file is still there, so the script ends at once; without it this call would wait for
    // ever. The result file was removed first, so the one read next comes from this second run.
    installerEtAttendre(installateur, paquet);
    EXPECT_EQ(lireFichier(paquet + ".fait"), paquet + "\n");
}

// A `sleep` stands for the old program, and `touch` for the new one, which shows by its file that
// it was started.
TEST(MajRelance, TheProgramStartsOnceTheOldProcessHasGone) {
    QTemporaryDir dossier;
    const QString marque = dossier.path() + "/relance avec espace";
    QProcess ancien;
    ancien.start("sleep", {"30"});
    ASSERT_TRUE(ancien.waitForStarted());
    // The argument is handed over as it is: no shell reads it.
    InstallateurLinux::lancerApres(ancien.processId(), "touch", {marque});
    // Time enough for a start that does not wait to leave its file, which the next check would
    // see.
    QThread::msleep(600);
    EXPECT_FALSE(QFile::exists(marque)) << "started while the old process still ran";
    ancien.kill();
    // A killed child keeps its process id until its parent has waited for it; without this the old
    // process could still seem to be there.
    ancien.waitForFinished();
    for (int essai = 0; essai < 50 && !QFile::exists(marque); ++essai) QThread::msleep(100);
    EXPECT_TRUE(QFile::exists(marque));
}

// Pins the key and the address built into the program: changing either means changing this test as
// well. Reading the key also proves that it can be parsed, and its id is compared apart from its
// length.
TEST(MajReglages, TheBuildsKeyAndAddressAreTheVendors) {
    const auto cle = lireClePublique(kCleMaj);
    EXPECT_EQ(kCleMaj.size(), 152u);
    EXPECT_EQ(std::string(kAdresseMaj), "https://fieldleaf.app/telechargements/latest.json");
    EXPECT_EQ(idEnTexte(cle.id), "C2BA3B6887F5EFAF");
    // The failure toast sends users to the same site.
    const std::string fr = lireFichier(FIELDLEAF_CATALOGUE_FR);
    EXPECT_NE(fr.find("fieldleaf.app"), std::string::npos);
}

TEST(MajReglages, AnAddressFromTheEnvironmentReplacesTheBuilds) {
    // The environment replaces the address alone; the key stays the build's, so packages from
    // another address must still carry its signature.
    qputenv("FIELDLEAF_ADRESSE_MAJ", "http://127.0.0.1:1/latest.json");
    EXPECT_EQ(reglagesMaj().adresse, "http://127.0.0.1:1/latest.json");
    EXPECT_EQ(reglagesMaj().cle, std::string(kCleMaj));
    // Removed for the tests that follow in this process. The last check also shows that the
    // variable is read at each call and not remembered.
    qunsetenv("FIELDLEAF_ADRESSE_MAJ");
    EXPECT_EQ(reglagesMaj().adresse.toStdString(), std::string(kAdresseMaj));
}

}  // namespace
}  // namespace fieldleaf::test

// Its own main, because QProcess and processEvents() need an application object: it must exist
// before the first test and live until the last one has ended.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
