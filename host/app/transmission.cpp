/*
 * Turns a later launch's arguments into queued note paths, then notifies the running instance
 * through two callbacks.
 */
#include "host/app/transmission.hpp"

#include "host/app/recus.hpp"

namespace fieldleaf {

void recevoirTransmission(Recus& recus, const QStringList& arguments, const QString& dossierTravail,
                          const std::function<void()>& signaler,
                          const std::function<void()>& ramener) {
    std::vector<std::string> textes;
    textes.reserve(arguments.size());
    for (const QString& argument : arguments) textes.push_back(argument.toStdString());
    auto chemins = fichiersRecus(textes, std::filesystem::path(dossierTravail.toStdString()));
    if (!chemins.empty()) {
        // Queued before signalling, so a `signaler` that takes from the queue at once finds the
        // paths.
        recus.ajouter(chemins);
        signaler();
    }
    ramener();
}

}  // namespace fieldleaf
