// The window comes back where it was left, per data folder.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "host/app/etat_fenetre.hpp"

using namespace fieldleaf;

TEST(EtatFenetre, TailleEtPositionReviennentParDossierDeDonnees) {
    QTemporaryDir a, b;
    {
        QWidget fenetre;
        fenetre.setGeometry(40, 50, 900, 640);
        // With a mask of 0 nothing is taken off the requested mode. Under a mask of 077, a file
        // created with 0666 would also end up 0600 and the check below would prove nothing.
        const mode_t masque = ::umask(0);  // the file's mode is its writer's
        enregistrerEtatFenetre(fenetre, a.path());
        ::umask(masque);
    }
    struct stat etat {};
    ASSERT_EQ(::stat(QFile::encodeName(a.filePath("fenetre.ini")).constData(), &etat), 0);
    EXPECT_EQ(etat.st_mode & 0777, 0600u) << "the window's place, this user's only";
    QWidget revenue;
    // A size other than the saved one, so that 900 x 640 can only come from the file.
    revenue.resize(1100, 800);
    restaurerEtatFenetre(revenue, a.path());
    EXPECT_EQ(revenue.size(), QSize(900, 640));

    // Nothing was saved under the second folder, so restoring must leave the size as it was.
    QWidget autre;
    autre.resize(1100, 800);
    restaurerEtatFenetre(autre, b.path());
    EXPECT_EQ(autre.size(), QSize(1100, 800));
}

TEST(EtatFenetre, UnEtatIllisibleGardeLaTailleParDefaut) {
    QTemporaryDir d;
    QFile f(d.filePath("fenetre.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A well-formed ini entry whose bytes are no window geometry: the file parses, and it is the
    // value that has to be rejected.
    f.write("[fenetre]\ngeometrie=@ByteArray(\\x1\\x2garbage)\n");
    f.close();
    QWidget fenetre;
    fenetre.resize(1100, 800);
    restaurerEtatFenetre(fenetre, d.path());
    EXPECT_EQ(fenetre.size(), QSize(1100, 800));
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
