// Stand-in for the running program in the hand-over test: the same guard and
// hand-over handler as `fieldleaf`, printing what the window would do.
//
//   fieldleaf_temoin_instance DOSSIER_DONNEES

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "host/app/instance_unique.hpp"
#include "host/app/recus.hpp"
#include "host/app/transmission.hpp"

// Exits with 2 when the data folder is not the single argument and with 1 when listening fails;
// otherwise it runs until the event loop ends.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    fieldleaf::InstanceUnique instance(QString::fromLocal8Bit(argv[1]));
    QString erreur;
    if (!instance.ecouter(&erreur)) {
        std::printf("erreur %s\n", qPrintable(erreur));
        return 1;
    }
    fieldleaf::Recus recus;
    QObject::connect(&instance, &fieldleaf::InstanceUnique::transmission,
                     [&](const QStringList& arguments, const QString& dossier) {
                         // The first callback prints the event line. The second empties recus
                         // before printing "ramener", so the paths of a hand-over come ahead of
                         // that line.
                         fieldleaf::recevoirTransmission(
                             recus, arguments, dossier,
                             [] { std::printf("evenement fichiers-recus\n"); },
                             [&] {
                                 while (auto chemin = recus.prendre())
                                     std::printf("recu %s\n", chemin->c_str());
                                 std::printf("ramener\n");
                                 // Output to a pipe is held in a buffer, so without this flush a
                                 // reading process would not see the lines while the program runs.
                                 std::fflush(stdout);
                             });
                     });
    std::printf("pret\n");
    std::fflush(stdout);
    return app.exec();
}
