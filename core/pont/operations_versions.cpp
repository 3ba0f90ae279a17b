/*
 * Answers the page's questions about a note's versions from the Depot, wholly on the engine lane.
 * Listing and reading a version share one row format, to which reading adds the record and its
 * file addresses.
 */
#include "core/pont/operations_versions.hpp"

#include "core/model/derives.hpp"
#include "core/pont/arguments.hpp"
#include "core/repository/depot.hpp"

namespace fieldleaf::pont_versions {
namespace {

namespace a = arguments;

// `local` is worked out by comparing the version's device with this one, not stored.
Json ligne(const Depot& depot, const VersionStockee& v) {
    return Json{{"id", v.id},
                {"instant", v.instant},
                {"appareil", v.appareil},
                {"local", v.appareil == depot.appareil()},
                {"raison", v.raison},
                {"apercu", v.apercu}};
}

}  // namespace

Json versions(Session& s, Appel& c) {
    Json liste = Json::array();
    for (const VersionStockee& v : s.depot.versions(a::texte(c.arguments, "noteId")))
        liste.push_back(ligne(s.depot, v));
    return liste;
}

Json lireVersion(Session& s, Appel& c) {
    const std::string noteId = a::texte(c.arguments, "noteId");
    const std::int64_t id = a::entier(c.arguments, "version");
    auto note = s.depot.lireVersion(noteId, id);
    if (!note) return nullptr;
    Json resultat = nullptr;
    // The record comes without its row, so the row is looked up by id in the note's list; if
    // either is missing, the answer is null.
    for (const VersionStockee& v : s.depot.versions(noteId))
        if (v.id == id) resultat = ligne(s.depot, v);
    if (resultat.is_null()) return nullptr;
    Json adresses = Json::object();
    for (const std::string& hash : fichiersReferences(*note)) {
        auto url = s.depot.urlFichier(hash);
        // A file without an address keeps its key, with null.
        adresses[hash] = url ? Json(*url) : Json(nullptr);
    }
    // Moved only now, because the loop above still reads the record.
    resultat["note"] = std::move(*note);
    resultat["adresses"] = std::move(adresses);
    return resultat;
}

Json restaurerVersion(Session& s, Appel& c) {
    auto note = s.depot.restaurerVersion(a::texte(c.arguments, "noteId"),
                                         a::entier(c.arguments, "version"));
    return note ? Json(std::move(*note)) : Json(nullptr);
}

Json avisVersions(Session& s, Appel& c) {
    return s.depot.avisVersions(a::texte(c.arguments, "noteId"));
}

}  // namespace fieldleaf::pont_versions
