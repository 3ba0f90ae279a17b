#pragma once

// What the running instance does with a later launch's hand-over.

#include <QString>
#include <QStringList>
#include <functional>

namespace fieldleaf {

class Recus;

// Queues the note files among `arguments` (program path first), relative ones
// joined to `dossierTravail`, and calls `signaler` once when at least one was
// queued; then calls `ramener` whatever the arguments held.
void recevoirTransmission(Recus& recus, const QStringList& arguments, const QString& dossierTravail,
                          const std::function<void()>& signaler,
                          const std::function<void()>& ramener);

}  // namespace fieldleaf
