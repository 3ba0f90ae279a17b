#include <cstdlib>
#include <string>

#include "core/model/horloge.hpp"
#include "core/model/identifiants.hpp"
#include "core/model/record.hpp"
#include "core/repository/depot.hpp"
#include "core/tutorial/tutoriel.hpp"

namespace fieldleaf::tutoriel {

namespace {

// The builder holds `depot` and `textes` by reference, so it must not outlive them; the callers
// below use it up within their own call. The clock is read when it runs, not when it is made.
Constructeur constructeurDe(Depot& depot, const i18n::Localisation& textes) {
    return [&depot, &textes](std::string_view appareil, std::string_view hlc) {
        return construire(textes, appareil, hlc, instantIso(depot.maintenantMs()));
    };
}

}  // namespace

bool ajouterExemple(Depot& depot, const Constructeur& constructeur, bool premierDemarrage) {
    if (auto note = depot.lire(kIdExemple); note && !boolDe(*note, "supprime")) return false;
    // The fixed stamp is older than any real one: the untouched tutorial made
    // on several devices compares equal and never overwrites an edit.
    const std::string hlc = premierDemarrage ? std::string(kTamponExemple) : depot.tic();
    Exemple exemple = constructeur(depot.appareil(), hlc);
    // Hashed again here: the descriptors' keys are checked against the bytes.
    std::vector<Depot::FichierRecu> fichiers;
    fichiers.reserve(exemple.fichiers.size());
    for (FichierExemple& f : exemple.fichiers)
        fichiers.push_back({std::move(f.fichier), hacher(std::move(f.donnees))});
    // Written as it is, over a tombstone whose stamp may be greater.
    depot.remplacerNote(exemple.note, fichiers);
    return true;
}

std::string afficherExemple(Depot& depot, bool premierDemarrage, std::string_view langue) {
    const i18n::Localisation textes{std::string(langue)};
    ajouterExemple(depot, constructeurDe(depot, textes), premierDemarrage);
    return std::string(kIdExemple);
}

std::string langueExemple(Depot& depot, const std::vector<std::string>& languesSysteme) {
    return i18n::langueInterface(depot.lireReglage("langue", "auto"), languesSysteme);
}

bool exempleAuDemarrage(Depot& depot, const std::vector<std::string>& languesSysteme) {
    if (!depot.neuf()) return false;
    if (const char* sans = std::getenv("FIELDLEAF_SANS_EXEMPLE"); sans && *sans) return false;
    const i18n::Localisation textes{langueExemple(depot, languesSysteme)};
    return ajouterExemple(depot, constructeurDe(depot, textes), true);
}

}  // namespace fieldleaf::tutoriel
