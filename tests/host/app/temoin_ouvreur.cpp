// A host in miniature for the opener's test: opens argv[1] with the
// environment's opener (FIELDLEAF_OUVREUR), says the outcome on its standard
// output and ends. Exit 0 when the target is being opened, 3 when it is not.

#include <QCoreApplication>
#include <cstdio>

#include "host/app/ouvreur.hpp"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    QCoreApplication application(argc, argv);
    fieldleaf::ouvreurDeLEnvironnement().ouvrir(QString::fromLocal8Bit(argv[1]), [](bool ouvert) {
        std::printf("%s\n", ouvert ? "ouvert" : "non ouvert");
        std::fflush(stdout);
        QCoreApplication::exit(ouvert ? 0 : 3);
    });
    return application.exec();
}
