// Versions of a note: the records a merge, a backup's restore, a note stored
// over, or a local edit after a pause replaced, kept in the store's local
// table so that nothing a sync or a key replaced is lost. Which to keep, the
// limits (depot.hpp) and restoring one are here; the SQL in the store
// (versions_stockees.cpp). Engine thread, inside the caller's transaction.
//
// Failures: a stored record that cannot be read is not kept (the merge goes
// on); store errors reach the caller and roll its change back with it.

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "core/base/json_externe.hpp"
#include "core/model/derives.hpp"
#include "core/model/instants.hpp"
#include "core/repository/depot.hpp"
#include "core/store/erreur_stockage.hpp"

namespace fieldleaf {
namespace {

// Fields that say where a record stands, not what it says: a version whose
// other fields equal the incoming record's would keep nothing.
constexpr std::array<std::string_view, 8> kHorsContenu = {
    "hlc", "appareil", "modifie_le", "contenu", "statut", "dossier_id", "supprime", "cree_le"};

bool horsContenu(std::string_view cle) {
    return std::find(kHorsContenu.begin(), kHorsContenu.end(), cle) != kHorsContenu.end();
}

// Equal values whatever the order of their keys: a phone writes them in its own.
bool egaux(const Json& a, const Json& b) {
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        for (const auto& [cle, valeur] : a.items()) {
            const auto autre = b.find(cle);
            if (autre == b.end() || !egaux(valeur, *autre)) return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!egaux(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

// What the user wrote is the same in both records (the fields above aside).
bool memeContenu(const Json& a, const Json& b) {
    if (!a.is_object() || !b.is_object()) return egaux(a, b);
    std::size_t nombreA = 0;
    for (const auto& [cle, valeur] : a.items()) {
        if (horsContenu(cle)) continue;
        ++nombreA;
        const auto autre = b.find(cle);
        if (autre == b.end() || !egaux(valeur, *autre)) return false;
    }
    std::size_t nombreB = 0;
    for (const auto& [cle, valeur] : b.items())
        if (!horsContenu(cle)) ++nombreB;
    return nombreA == nombreB;
}

// The version's first words for the list: its search text on one line, at
// most 80 bytes, cut between characters.
std::string apercuDe(const Json& note) {
    std::string apercu;
    bool blanc = false;
    for (char c : texteRecherche(note)) {
        const auto octet = static_cast<unsigned char>(c);
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            blanc = !apercu.empty();
            continue;
        }
        if ((octet & 0xC0) != 0x80) {
            // A character's first byte: it fits whole, with its space, or the text stops.
            const std::size_t longueur = octet >= 0xF0   ? 4
                                         : octet >= 0xE0 ? 3
                                         : octet >= 0xC0 ? 2
                                                         : 1;
            if (apercu.size() + (blanc ? 1 : 0) + longueur > 80) break;
            if (blanc) apercu += ' ';
            blanc = false;
        }
        apercu += c;
    }
    return apercu;
}

}  // namespace

bool Depot::apresUnePause(const Json& note) const {
    auto dernier = lireInstant(texteDe(note, "modifie_le"));
    if (!dernier) {
        if (auto tampon = lireTampon(texteDe(note, "hlc"))) dernier = tampon->ms;
    }
    return !dernier || mur_.maintenantMs() - *dernier >= kPauseEditionMs;
}

void Depot::garderVersion(const Json& remplacee, const Json* arrivee, std::string_view raison,
                          bool avis) {
    if (!remplacee.is_object() || estVide(remplacee)) return;
    if (arrivee && memeContenu(remplacee, *arrivee)) return;
    const std::string noteId = texteDe(remplacee, "id");
    std::string valeur;
    try {
        valeur = remplacee.dump();
    } catch (const Json::exception&) {
        return;  // text that is not UTF-8 could not be kept faithfully
    }
    // A record already kept as the last version is not kept twice; only one
    // of the same length is read back to be compared.
    if (const auto versions = stockage_.listerVersions(noteId);
        !versions.empty() && versions.front().taille == static_cast<std::int64_t>(valeur.size())) {
        if (auto derniere = stockage_.lireVersion(versions.front().id)) {
            try {
                if (memeContenu(lireJsonExterne(derniere->valeur), remplacee)) return;
            } catch (const Erreur&) {
            }
        }
    }
    VersionStockee version;
    version.noteId = noteId;
    version.instant = mur_.maintenantMs();
    version.appareil = texteDe(remplacee, "appareil");
    version.raison = std::string(raison);
    version.apercu = apercuDe(remplacee);
    version.avis = avis;
    version.valeur = std::move(valeur);
    stockage_.ajouterVersion(version, fieldleaf::fichiersReferences(remplacee));
    bornerVersions(noteId);
}

void Depot::garderVersionStockee(const std::string& id, const Json& arrivee,
                                 std::string_view raison) {
    std::optional<Json> stockee;
    try {
        stockee = stockage_.lireNote(id);
    } catch (const ErreurStockage&) {
        return;  // a record that cannot be read has nothing to give back
    }
    if (!stockee) return;
    // What the user typed here a moment ago: the note screen says it is kept.
    const bool avis = raison == "fusion" && texteEgal(*stockee, "appareil", appareil_) &&
                      !apresUnePause(*stockee);
    garderVersion(*stockee, &arrivee, raison, avis);
}

void Depot::bornerVersions(std::string_view noteId) {
    const std::int64_t limite = mur_.maintenantMs() - kDureeVersionsMs;
    std::int64_t octets = 0;
    std::size_t gardees = 0;
    for (const VersionStockee& v : stockage_.listerVersions(noteId)) {
        octets += v.taille;
        const bool garder = v.instant >= limite && gardees < kVersionsParNote &&
                            (gardees == 0 || octets <= kOctetsVersionsParNote);
        if (garder) {
            ++gardees;
        } else {
            stockage_.effacerVersion(v.id);
        }
    }
}

std::vector<VersionStockee> Depot::versions(std::string_view noteId) {
    return stockage_.listerVersions(noteId);
}

std::optional<Json> Depot::lireVersion(std::string_view noteId, std::int64_t versionId) {
    auto version = stockage_.lireVersion(versionId);
    if (!version || version->noteId != noteId) return std::nullopt;
    return lireJsonExterne(std::move(version->valeur));
}

std::optional<Json> Depot::restaurerVersion(std::string_view noteId, std::int64_t versionId) {
    auto ancienne = lireVersion(noteId, versionId);
    if (!ancienne || !ancienne->is_object()) return std::nullopt;
    return modifierEtGarder(
        noteId,
        [&](Json& note) {
            // The content comes back; where the note stands now stays.
            Json nouvelle = *ancienne;
            for (std::string_view cle : {"id", "statut", "dossier_id", "supprime", "cree_le"}) {
                const std::string k(cle);
                if (note.contains(k)) {
                    nouvelle[k] = note[k];
                } else {
                    nouvelle.erase(k);
                }
            }
            if (memeContenu(nouvelle, note)) return false;
            note = std::move(nouvelle);
            return true;
        },
        true);
}

bool Depot::avisVersions(std::string_view noteId) {
    return stockage_.leverAvisVersions(noteId);
}

}  // namespace fieldleaf
