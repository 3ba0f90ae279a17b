#pragma once

// The core's operations of the bridge: one table, one entry per operation,
// naming its lane and its functions. The host adds its own commands in the
// same shape (host/app/commandes_hote.cpp); the dispatcher (aiguilleur.hpp)
// runs each part on its lane.
//
// Adding an operation: its entry and handler here, its line in
// doc/bridge.md, its method in the page's proxy (ui/src/common/depot.ts).

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/base/octets.hpp"
#include "core/model/record.hpp"

namespace fieldleaf {

class AccordsChemins;
class Depot;
class VueListe;

// Where a part of a call runs.
enum class Voie {
    moteur,   // the engine thread: the store and the repository
    travail,  // the worker pool: files, pictures, Base64, hashing; then the engine
    qt,       // the Qt thread: dialogs, printing, windows (host commands only)
};

// Whether a call keeps its place among the calls for the same note (its
// `noteId`): a picture prepared on the worker lane never lands after a card
// the user added once it was chosen. Text edits go straight through: they
// change one existing card, wherever it stands.
enum class Ordre { libre, note };

// One call as it moves from lane to lane.
struct Appel {
    Json arguments;                       // always an object
    std::optional<ContenuHache> contenu;  // bytes read or made on the worker lane
    // What one step hands to the next beyond bytes: a note file read on the
    // worker lane, a backup's plan made on the engine.
    std::any etat;
    // Where the caller may have files written (the page: what its dialogs
    // granted, accords_chemins.hpp); none for the command line and tests,
    // which act on the user's own command.
    std::shared_ptr<const AccordsChemins> accords;
};

// Runs f on the engine and waits for it: how a worker step that streams an
// archive stores each file, then the records, without holding them all.
using SurMoteur = std::function<void(const std::function<void(Depot&)>&)>;

// What engine-lane handlers work on.
struct Session {
    Depot& depot;
    VueListe& vueListe;
};

struct Operation {
    std::string_view nom;
    Voie voie;
    Ordre ordre;
    // Worker lane, no database: reads the picked file, decodes Base64, takes
    // a picture in, hashes. Null when there is nothing to prepare.
    void (*preparer)(Appel&);
    // Engine lane.
    Json (*executer)(Session&, Appel&);
    // Worker lane again, after the engine: archives written to or read from a
    // path. It reads stored bytes through a connection of its own and goes
    // back to the engine through `moteur` only to store; its result is the
    // answer. Null for most operations.
    Json (*finir)(Appel&, Json resultat, const SurMoteur& moteur) = nullptr;
};

std::span<const Operation> operationsCore();
const Operation* trouverOperation(std::string_view nom);

// Runs the whole call on the calling thread (tests, benchmarks, the command
// line). Throws Erreur "operation" for an unknown name, "argument" for
// arguments that are not an object or a wrong argument; other failures pass
// through with their own code. `accords`: as Appel::accords.
Json appeler(Session& session, std::string_view operation, Json arguments,
             std::shared_ptr<const AccordsChemins> accords = nullptr);
// The same with a list view made for the call.
Json appeler(Depot& depot, std::string_view operation, Json arguments,
             std::shared_ptr<const AccordsChemins> accords = nullptr);

// The call made ready for its lanes: arguments checked to be an object (null
// counts as none).
Appel nouvelAppel(std::string_view operation, Json arguments);

}  // namespace fieldleaf
