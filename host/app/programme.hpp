#pragma once

// Everything the window needs over the instance (host/instance): the bridge,
// the host's commands, the page's scheme and profile, the window itself.
// Destroyed in an order where nothing calls into an object already gone: the
// window first, then the instance (its threads end, so no answer is posted
// any more), then the bridge. Qt thread only.

#include <QObject>
#include <QString>
#include <QWebEngineProfile>
#include <atomic>
#include <memory>

#include "host/app/apercus_pdf.hpp"
#include "host/app/commandes_hote.hpp"
#include "host/app/fenetre_principale.hpp"
#include "host/app/hote.hpp"
#include "host/app/options.hpp"
#include "host/app/recus.hpp"
#include "host/app/schema_app.hpp"
#include "host/instance/instance.hpp"

namespace fieldleaf {

struct Programme {
    Recus recus;
    // Where the page may have files written: what its dialogs granted, and
    // the folder PDFs are opened from. Shared with the calls in flight.
    std::shared_ptr<AccordsChemins> accords = std::make_shared<AccordsChemins>();
    std::unique_ptr<Hote> hote;
    std::unique_ptr<CommandesHote> commandes;
    std::unique_ptr<ApercusPdf> apercus;
    std::unique_ptr<SchemaApp> schema;
    std::unique_ptr<QWebEngineProfile> profil;
    std::unique_ptr<Instance> instance;
    std::unique_ptr<FenetrePrincipale> fenetre;
    // Where the command socket's prints are posted to the Qt thread; it
    // outlives the instance, whose threads post there.
    std::unique_ptr<QObject> contexteQt;
    std::atomic<bool> changementEnAttente{false};

    ~Programme();

    // Takes the data folder (already prepared), opens the store with the
    // progress window, makes the window (not shown) and starts answering
    // command-line launches. Throws what the instance throws (the folder
    // held by another process, a store that cannot open).
    void construire(const QString& donnees, const Options& options);

  private:
    void enregistrerOperations();
};

}  // namespace fieldleaf
