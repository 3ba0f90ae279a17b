#include "core/exchange/sauvegarde.hpp"

#include <optional>
#include <set>
#include <utility>

#include "core/base/cout_json.hpp"
#include "core/base/json_externe.hpp"
#include "core/exchange/codes.hpp"
#include "core/exchange/ecriture_atomique.hpp"
#include "core/model/derives.hpp"
#include "core/model/horloge.hpp"
#include "core/model/identifiants.hpp"
#include "core/repository/depot.hpp"

namespace fs = std::filesystem;

namespace fieldleaf::echange {

namespace {

constexpr std::string_view kPrefixe = "Fieldleaf-sauvegarde-";
constexpr std::string_view kSuffixe = ".fieldleaf";
constexpr std::string_view kDossierFichiers = "fichiers/";
// The description of 100,000 notes is about a hundred MB; parsed, several
// times that.
constexpr std::uint64_t kLimiteDescriptionSauvegarde = 512ull << 20;
// SQLite keeps no blob over 1 GB.
constexpr std::uint64_t kLimiteFichier = 1'000'000'000;
// Records handed to the engine at once: a few MiB of tree at most, and few
// enough trips for a hundred thousand notes.
constexpr std::size_t kTexteParLot = 2u << 20;
constexpr std::size_t kRecordsParLot = 10'000;

// Takes the list by value so that kept records are moved, not copied. Order is preserved, and an
// entry that is not an object is dropped along with the deleted ones.
std::vector<Json> vivants(std::vector<Json> records) {
    std::vector<Json> gardes;
    for (Json& r : records)
        if (r.is_object() && !boolDe(r, "supprime")) gardes.push_back(std::move(r));
    return gardes;
}

Json liste(std::vector<Json> records) {
    Json l = Json::array();
    for (Json& r : records) l.push_back(std::move(r));
    return l;
}

// The descriptor and bytes of an archive's file entry; nullopt when its
// member is missing or does not hold the bytes its hash names.
std::optional<std::pair<Json, ContenuHache>> lireFichierArchive(zip::Lecteur& zip,
                                                                const Json& entree) {
    const std::string hash = texteDe(entree, "hash");
    if (!estHash(hash)) return std::nullopt;
    const zip::Membre* membre = zip.trouver(std::string(kDossierFichiers) + hash);
    if (!membre) return std::nullopt;
    ContenuHache contenu = zip.lireHache(*membre, kLimiteFichier);
    if (contenu.hash() != hash) return std::nullopt;
    Json descripteur = Json::object();
    descripteur["hash"] = hash;
    descripteur["type"] = champ(entree, "type") ? entree["type"] : Json(nullptr);
    descripteur["taille"] = contenu.taille();
    const Json* nom = champ(entree, "nom");
    descripteur["nom"] = nom ? *nom : Json(nullptr);
    return std::make_pair(std::move(descripteur), std::move(contenu));
}

}  // namespace

std::string nomSauvegarde(std::int64_t instantMs) {
    // The first ten characters of the ISO text are the date, so two backups made on the same UTC
    // day get the same name.
    return std::string(kPrefixe) + instantIso(instantMs).substr(0, 10) + std::string(kSuffixe);
}

bool estNomSauvegarde(std::string_view nom) {
    return nom.size() >= kPrefixe.size() + kSuffixe.size() && nom.starts_with(kPrefixe) &&
           nom.ends_with(kSuffixe);
}

bool estSauvegarde(const fs::path& chemin) {
    return zip::contientMembre(chemin, kMembreSauvegarde);
}

PlanSauvegarde planifierSauvegarde(Depot& depot, std::int64_t maintenantMs) {
    PlanSauvegarde plan;
    const std::string proprietaire = depot.proprietaire();
    std::vector<Json> notes = vivants(depot.toutesNotes());
    std::vector<Json> dossiers = vivants(depot.tousDossiers());
    const std::set<std::string> references = fichiersReferences(notes, false);
    Json fichiers = Json::array();
    for (Json& d : depot.listerFichiers()) {
        const std::string hash = texteDe(d, "hash");
        if (!references.contains(hash)) continue;
        plan.hashes.push_back(hash);
        fichiers.push_back(std::move(d));
    }
    if (plan.hashes.size() < references.size()) {
        for (const std::string& h : references)
            if (!std::binary_search(plan.hashes.begin(), plan.hashes.end(), h))
                echouer(kIncomplete, "fichier non stocké : " + h);
    }
    plan.notes = static_cast<int>(notes.size());
    plan.dossiers = static_cast<int>(dossiers.size());
    Json description = Json::object();
    description["format"] = kFormatSauvegarde;
    description["version"] = kVersionSauvegarde;
    description["proprietaire"] = proprietaire;
    description["cree_le"] = instantIso(maintenantMs);
    description["notes"] = liste(std::move(notes));
    description["dossiers"] = liste(std::move(dossiers));
    description["nomsGroupes"] = depot.reglageNomsGroupes();
    description["fichiers"] = std::move(fichiers);
    plan.description = description.dump();
    plan.base = depot.fichierBase();
    return plan;
}

void ecrireSauvegarde(const PlanSauvegarde& plan, SourceContenus& contenus, const fs::path& chemin,
                      std::int64_t maintenantMs) {
    // The target path is replaced by valider() at the end. An exception on the way, such as a
    // missing content, leaves before that call.
    EcritureAtomique ecriture(chemin);
    {
        // The inner scope destroys the archive writer, after its explicit close, before the
        // partial file is put in place.
        zip::Ecrivain ecrivain(ecriture.partiel(), maintenantMs);
        ecrivain.ajouter(kMembreSauvegarde, plan.description, zip::Compression::deflate);
        for (const std::string& hash : plan.hashes) {
            auto flux = contenus.ouvrir(hash);
            if (!flux) echouer(kIncomplete, "contenu non stocké : " + hash);
            ecrivain.ajouterFlux(std::string(kDossierFichiers) + hash, flux->taille, flux->source);
        }
        ecrivain.fermer();
    }
    ecriture.valider();
}

PlanSauvegarde sauvegarder(Depot& depot, const fs::path& chemin, std::int64_t maintenantMs) {
    PlanSauvegarde plan = planifierSauvegarde(depot, maintenantMs);
    {
        ContenusStockes contenus(plan.base);
        ecrireSauvegarde(plan, contenus, chemin, maintenantMs);
    }
    depot.ecrireReglage("sauvegarde_derniere", instantIso(maintenantMs));
    return plan;
}

SauvegardeLue lireSauvegarde(const fs::path& chemin) {
    return lireSauvegarde(std::make_unique<zip::Lecteur>(chemin));
}

SauvegardeLue lireSauvegarde(std::unique_ptr<zip::Lecteur> archive) {
    SauvegardeLue lue;
    lue.zip = std::move(archive);
    const zip::Membre* membre = lue.zip->trouver(kMembreSauvegarde);
    if (!membre) echouer(kIllisible, "pas de sauvegarde.json");
    lue.description = lue.zip->lire(*membre, kLimiteDescriptionSauvegarde);
    std::string& texte = lue.description;
    remplacerSurrogatsIsoles(texte);
    if (!estJsonExterneLisible(texte)) lireJsonExterne(texte);  // says why
    // Everything but the three lists is small and read at once (the last
    // of a repeated key wins, as in a tree).
    Json d = Json::object();
    bool notes = false;
    bool dossiers = false;
    for (const auto& [cle, valeur] : membresObjet(texte)) {
        const std::string nom = lireJsonExterne(std::string(cle.dans(texte))).get<std::string>();
        const Tranche liste = texte[valeur.debut] == '[' ? valeur : Tranche{};
        if (nom == "notes") {
            lue.notes = liste;
            notes = liste.longueur > 0;
        } else if (nom == "dossiers") {
            lue.dossiers = liste;
            dossiers = liste.longueur > 0;
        } else if (nom == "fichiers") {
            lue.fichiers = liste;
        } else {
            d[nom] = lireJsonExterneBorne(std::string(valeur.dans(texte)));
        }
    }
    if (!texteEgal(d, "format", kFormatSauvegarde)) echouer(kIllisible, "format inconnu");
    if (!notes || !dossiers) echouer(kIllisible, "notes ou dossiers manquants");
    const Json* version = champ(d, "version");
    if (version && version->is_number() && version->get<double>() > kVersionSauvegarde)
        echouer(kVersion, "version " + version->dump());
    lue.proprietaire = texteDe(d, "proprietaire");
    lue.creeLe = texteDe(d, "cree_le");
    const Json* noms = champ(d, "nomsGroupes");
    lue.nomsGroupes = noms ? *noms : Json(nullptr);

    // Every record is weighed now, so that the restore never meets one it
    // must refuse after storing others.
    auto parcourir = [&](Tranche liste, const std::function<void(std::string_view)>& f) {
        ParcoursListe parcours(texte, liste);
        for (std::string_view r = parcours.suivant(); !r.empty(); r = parcours.suivant()) {
            // Not an object: never parsed (the restore skips it), only counted.
            if (r.front() != '{') {
                f(r);
                continue;
            }
            if (coutArbreJson(r) > kFacteurCoutJson * r.size() + kCoutFixeJson)
                echouer(kIllisible, "un enregistrement de " + std::to_string(r.size()) +
                                        " octets trop coûteux à lire");
            f(r);
        }
    };
    parcourir(lue.notes, [&](std::string_view r) {
        const Json note = r.front() == '{' ? lireJsonExterne(std::string(r)) : Json();
        if (!boolDe(note, "supprime")) ++lue.vivantes;
        if (texteDe(note, "id") == kIdExemple) lue.contientTutoriel = true;
    });
    parcourir(lue.dossiers, [&](std::string_view) { ++lue.nombreDossiers; });
    parcourir(lue.fichiers, [](std::string_view) {});
    return lue;
}

int restaurerSauvegarde(const fs::path& chemin, const SurMoteur& moteur) {
    SauvegardeLue lue = lireSauvegarde(chemin);
    return restaurerSauvegarde(lue, moteur);
}

int restaurerSauvegarde(SauvegardeLue& lue, const SurMoteur& moteur) {
    bool tutoriel = false;
    bool seulTutoriel = true;
    moteur([&](Depot& depot) {
        for (const Json& note : depot.notes()) {
            if (tutorielIntact(note))
                tutoriel = true;
            else
                seulTutoriel = false;
        }
    });

    // Files first, one in memory at a time. A member whose bytes do not match
    // its name would be refused by the store: it is left out like a missing one.
    std::vector<std::string_view> stockes;
    try {
        ParcoursListe parcours(lue.description, lue.fichiers);
        for (std::string_view e = parcours.suivant(); !e.empty(); e = parcours.suivant()) {
            if (e.front() != '{') continue;  // no hash to look for
            auto fichier = lireFichierArchive(*lue.zip, lireJsonExterne(std::string(e)));
            if (!fichier) continue;
            moteur([&](Depot& depot) { depot.restaurerFichier(fichier->first, fichier->second); });
            stockes.push_back(e);
        }
    } catch (...) {
        // A damaged member: the files stored so far are referenced by no note
        // of the archive yet, and go again.
        try {
            moteur([](Depot& depot) { depot.nettoyer(); });
        } catch (...) {
        }
        throw;
    }

    int nombre = 0;
    moteur([&](Depot& depot) {
        if (!lue.proprietaire.empty() && seulTutoriel)
            depot.ecrireReglage("proprietaire", lue.proprietaire);
    });
    // The records by batches, each parsed just before the engine stores it.
    auto parLots = [&](Tranche liste, bool notes) {
        ParcoursListe parcours(lue.description, liste);
        Json lot = Json::array();
        std::size_t taille = 0;
        auto envoyer = [&] {
            moteur([&](Depot& depot) {
                nombre += notes ? depot.restaurer(lot, Json::array())
                                : depot.restaurer(Json::array(), lot);
            });
            lot = Json::array();
            taille = 0;
        };
        for (std::string_view r = parcours.suivant(); !r.empty(); r = parcours.suivant()) {
            // Not an object: a broken record, which the store would skip.
            if (r.front() != '{') continue;
            lot.push_back(lireJsonExterne(std::string(r)));
            taille += r.size();
            if (taille >= kTexteParLot || lot.size() >= kRecordsParLot) envoyer();
        }
        if (!lot.empty()) envoyer();
    };
    parLots(lue.notes, true);
    parLots(lue.dossiers, false);

    std::vector<std::string_view> manquants;
    moteur([&](Depot& depot) {
        if (!lue.nomsGroupes.is_null()) depot.recevoirNomsGroupes(lue.nomsGroupes);
        if (tutoriel && !lue.contientTutoriel) depot.supprimer(kIdExemple);
        depot.nettoyer();
        std::set<std::string> presents;
        for (std::string& h : depot.hashesFichiers()) presents.insert(std::move(h));
        const std::set<std::string> references = depot.fichiersReferences();
        // A note deleted meanwhile cleans the store of unreferenced files,
        // which the restored ones were until the records landed: those the
        // records show are stored again below.
        for (std::string_view e : stockes) {
            const std::string hash = texteDe(lireJsonExterne(std::string(e)), "hash");
            if (!presents.contains(hash) && references.contains(hash)) manquants.push_back(e);
        }
    });
    for (std::string_view e : manquants) {
        auto fichier = lireFichierArchive(*lue.zip, lireJsonExterne(std::string(e)));
        if (!fichier) continue;
        moteur([&](Depot& depot) { depot.restaurerFichier(fichier->first, fichier->second); });
    }
    // One notice for all of it, the files stored after the records included.
    moteur([](Depot& depot) { depot.prevenir(); });
    return nombre;
}

}  // namespace fieldleaf::echange
