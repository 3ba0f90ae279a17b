// The store's versions of notes: records replaced by a merge, a restore, an
// import or a later local edit, in the local `versions_notes` table with the
// files each one needs in `fichiers_versions` (removed with it by the foreign
// key). Which to keep and for how long is the repository's rule
// (depot_versions.cpp); here only the SQL. Engine thread only.

#include "core/store/connexion.hpp"
#include "core/store/stockage.hpp"

namespace fieldleaf {
namespace {

constexpr const char* kColonnes = "id, note_id, instant, appareil, raison, apercu, taille, avis";

VersionStockee lireLigne(const sqlite::Requete& r) {
    VersionStockee v;
    v.id = r.entier(0);
    v.noteId = r.texte(1);
    v.instant = r.entier(2);
    v.appareil = r.texte(3);
    v.raison = r.texte(4);
    v.apercu = r.texte(5);
    v.taille = r.entier(6);
    v.avis = r.entier(7) != 0;
    return v;
}

}  // namespace

std::int64_t Stockage::ajouterVersion(const VersionStockee& version,
                                      const std::set<std::string>& fichiers) {
    Transaction transaction(*this);
    connexion()
        .requete(
            "INSERT INTO versions_notes (note_id, instant, appareil, raison, apercu, taille, "
            "avis, valeur) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
        .lier(1, version.noteId)
        .lierEntier(2, version.instant)
        .lier(3, version.appareil)
        .lier(4, version.raison)
        .lier(5, version.apercu)
        .lierEntier(6, static_cast<std::int64_t>(version.valeur.size()))
        .lierEntier(7, version.avis ? 1 : 0)
        .lier(8, version.valeur)
        .executer();
    const std::int64_t id = connexion().entier("SELECT last_insert_rowid()");
    for (const std::string& hash : fichiers) {
        connexion()
            .requete("INSERT OR IGNORE INTO fichiers_versions (hash, version) VALUES (?1, ?2)")
            .lier(1, hash)
            .lierEntier(2, id)
            .executer();
    }
    transaction.valider();
    return id;
}

std::vector<VersionStockee> Stockage::listerVersions(std::string_view noteId) {
    static const std::string sql = std::string("SELECT ") + kColonnes +
                                   " FROM versions_notes WHERE note_id = ?1 "
                                   "ORDER BY instant DESC, id DESC";
    auto r = connexion().requete(sql.c_str());
    r.lier(1, noteId);
    std::vector<VersionStockee> versions;
    while (r.pas()) versions.push_back(lireLigne(r));
    return versions;
}

std::optional<VersionStockee> Stockage::lireVersion(std::int64_t id) {
    static const std::string sql =
        std::string("SELECT ") + kColonnes + ", valeur FROM versions_notes WHERE id = ?1";
    auto r = connexion().requete(sql.c_str());
    r.lierEntier(1, id);
    if (!r.pas()) return std::nullopt;
    VersionStockee v = lireLigne(r);
    v.valeur = r.texte(8);
    return v;
}

void Stockage::effacerVersion(std::int64_t id) {
    connexion().requete("DELETE FROM versions_notes WHERE id = ?1").lierEntier(1, id).executer();
}

std::int64_t Stockage::effacerVersionsAvant(std::int64_t instant) {
    connexion()
        .requete("DELETE FROM versions_notes WHERE instant < ?1")
        .lierEntier(1, instant)
        .executer();
    return connexion().modifications();
}

std::int64_t Stockage::effacerVersionsOrphelines() {
    // A record deleted for good is a stamped tombstone with no card and no
    // title: its summary says so without the record being read.
    // One lookup in the summaries' unique index per version, however many notes.
    connexion().executer(
        "DELETE FROM versions_notes WHERE NOT EXISTS (SELECT 1 FROM resumes_notes r WHERE "
        "r.id = versions_notes.note_id AND NOT (r.supprime = 1 AND r.a_des_cartes = 0 AND "
        "r.titre IS NULL))");
    return connexion().modifications();
}

bool Stockage::leverAvisVersions(std::string_view noteId) {
    connexion()
        .requete("UPDATE versions_notes SET avis = 0 WHERE note_id = ?1 AND avis = 1")
        .lier(1, noteId)
        .executer();
    return connexion().modifications() > 0;
}

}  // namespace fieldleaf
