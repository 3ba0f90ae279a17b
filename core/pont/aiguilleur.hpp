#pragma once

// The dispatcher of the bridge's core operations over their lanes: each call
// is prepared on the worker pool when its entry says so (files, pictures,
// Base64, hashing), then executed on the engine thread, which alone touches
// the store, then finished on the worker pool when its entry streams an
// archive (see Operation::finir). Calls for the same note that keep their order (Ordre::note)
// reach the engine in the order they were made, however long each one's
// preparation takes.
//
// appeler() may be called from any thread; every call is answered exactly
// once, from the worker or the engine thread.

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>

#include <boost/asio/thread_pool.hpp>

#include "core/model/record.hpp"
#include "core/pont/operations.hpp"

namespace fieldleaf {

class Moteur;

// A failure as the bridge answers it: {"code", "message"}.
Json reponseErreur(std::exception_ptr erreur);

class Aiguilleur {
  public:
    // ok: the result; not ok: {"code", "message"}.
    using Fin = std::function<void(bool ok, Json valeur)>;

    // `filsTravail` worker threads (at least one). The repository must be
    // open: the list view is made on the engine here.
    // `table`: the operations it knows (the core's; tests give their own).
    Aiguilleur(Moteur& moteur, std::size_t filsTravail,
               std::span<const Operation> table = operationsCore());
    // Waits for the preparations under way, then releases the list view on
    // the engine. Calls still queued behind a preparation are answered.
    ~Aiguilleur();
    Aiguilleur(const Aiguilleur&) = delete;
    Aiguilleur& operator=(const Aiguilleur&) = delete;

    // `accords`: where the call may have files written (Appel::accords);
    // none: anywhere, for the command line's requests.
    void appeler(const std::string& operation, Json arguments, Fin fin,
                 std::shared_ptr<const AccordsChemins> accords = nullptr);

    // Runs `tache` on the worker lane (the host's own heavy commands).
    void travailler(std::function<void()> tache);
    boost::asio::thread_pool& travail() { return travail_; }

    // Queues on the engine the reading that makes the first list quick. The
    // words searches look through are read once the first list is answered,
    // so that their reading does not compete with the start-up.
    void preparerVues();

    static std::size_t filsParDefaut();

  private:
    struct Tache;
    using File = std::deque<std::shared_ptr<Tache>>;

    void livrer(std::shared_ptr<Tache> tache);   // with verrou_ held
    void vider(const std::string& cle);          // with verrou_ held
    void lireVocabulaireAilleurs(Depot& depot);  // engine thread
    // The entry's last step on the worker lane, after the engine (engine
    // thread; run there when the pool is closing).
    void finirAilleurs(std::shared_ptr<Tache> tache, Json resultat, Depot& depot);
    void posterFin(std::shared_ptr<Tache> tache, Json resultat);  // with verrou_ held

    Moteur& moteur_;
    std::span<const Operation> table_;
    std::unique_ptr<VueListe> vueListe_;  // engine thread
    bool vocabulaireApresListe_ = false;  // engine thread
    std::mutex verrou_;
    bool fermeture_ = false;  // under verrou_: the pool takes no more work
    // Per note, the ordered calls not yet handed to the engine, oldest first.
    std::unordered_map<std::string, File> files_;
    boost::asio::thread_pool travail_;
};

}  // namespace fieldleaf
