// A host in miniature for the opener's test: opens argv[1] with the
// environment's opener (FIELDLEAF_OUVREUR), says so on its standard output
// and ends. Exit 0 when the program started, 3 when it did not.

#include <QCoreApplication>
#include <cstdio>

#include "host/app/ouvreur.hpp"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    QCoreApplication application(argc, argv);
    const bool parti = fieldleaf::ouvreurDeLEnvironnement().ouvrir(QString::fromLocal8Bit(argv[1]));
    std::printf("%s\n", parti ? "ouvert" : "non ouvert");
    return parti ? 0 : 3;
}
