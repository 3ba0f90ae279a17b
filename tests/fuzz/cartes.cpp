// A note as it may come from a phone, a file or an old store: read with the
// reader of outside JSON, its derived values computed, then card operations
// picked by the remaining bytes applied to it, as the repository runs them.
// Input: the note's JSON text, a NUL byte, then the operations' bytes.
//
// Checked after each operation: an answer of "no change" left a laid out
// note as it was; the layout normalisation is stable; on a note whose cards are objects
// with unique text ids, every header is followed by its members. The note
// read back from its own text is the same note.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/erreur.hpp"
#include "core/base/json_externe.hpp"
#include "core/model/cartes.hpp"
#include "core/model/derives.hpp"
#include "core/model/fils.hpp"
#include "core/model/horloge.hpp"
#include "core/model/parties.hpp"
#include "core/model/resume_note.hpp"

namespace {

using namespace fieldleaf;

void exiger(bool condition, const char* quoi, const Json& note) {
    if (condition) return;
    std::fprintf(stderr, "property broken: %s\nnote: %s\n", quoi,
                 note.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
    std::abort();
}

// Ids of the cards and of their parts, in order (duplicates kept).
std::vector<std::string> idsDe(const Json& note) {
    std::vector<std::string> ids;
    for (const Json& carte : listeDe(note, "blocs")) {
        if (const auto id = texteOpt(carte, "id")) ids.push_back(*id);
        for (const Json& entree : listeDe(carte, "suite")) {
            if (const auto id = texteOpt(entree, "id")) ids.push_back(*id);
        }
    }
    return ids;
}

// Cards all objects with a text id, ids unique across cards and parts, and
// every `groupe` text: the notes this program writes.
bool bienFormee(const Json& note) {
    const Json* blocs = champ(note, "blocs");
    if (blocs == nullptr || !blocs->is_array()) return false;
    std::set<std::string> vus;
    for (const Json& carte : *blocs) {
        if (!carte.is_object() || !texteOpt(carte, "id")) return false;
        if (const Json* g = champ(carte, "groupe"); g && !g->is_string()) return false;
        for (const Json* partie : partiesBrutes(carte)) {
            const auto id = texteOpt(*partie, "id");
            if (!id || !vus.insert(*id).second) return false;
        }
        if (!estCarteMedia(carte) && !vus.insert(texteDe(carte, "id")).second) return false;
    }
    return true;
}

bool dispositionValide(const Json& note) {
    std::set<std::string> entetes;
    for (const Json& carte : listeDe(note, "blocs")) {
        if (cartes::estEntete(carte)) entetes.insert(texteDe(carte, "id"));
    }
    std::string courant;
    std::set<std::string> clos;
    for (const Json& carte : listeDe(note, "blocs")) {
        if (cartes::estEntete(carte)) {
            if (!courant.empty()) clos.insert(courant);
            courant = texteDe(carte, "id");
            continue;
        }
        const auto groupe = texteOpt(carte, "groupe");
        if (!groupe) {
            if (!courant.empty()) clos.insert(courant);
            courant.clear();
            continue;
        }
        if (!entetes.contains(*groupe) || *groupe != courant || clos.contains(*groupe)) {
            return false;
        }
    }
    return true;
}

void deriver(const Json& note) {
    (void)texteRecherche(note);
    (void)titreAffiche(note, "Photos", "Nouvelle note");
    (void)estVide(note);
    (void)fichiersReferences(note);
    (void)premierePhoto(note);
    (void)tutorielIntact(note);
    const ResumeNote resume = resumerNote(note);
    exiger(titreAffiche(resume, "Photos", "Nouvelle note") ==
               titreAffiche(note, "Photos", "Nouvelle note"),
           "the summary's title differs from the note's", note);
    (void)lireTampon(texteDe(note, "hlc"));
    for (const Json& carte : listeDe(note, "blocs")) {
        (void)descripteurPartie(carte);
        for (const Json* partie : partiesBrutes(carte)) {
            const Json& fils = listeDe(*partie, "fils");
            (void)totauxParType(fils);
            const Json normaux = normaliserFils(fils);
            exiger(normaux.is_array(), "normalised wires are not a list", note);
            for (const Json& fil : normaux) {
                exiger(estCouleurFil(texteDe(fil, "couleur")), "normalised wire colour", note);
                exiger(longueurTotale(fil) >= 0, "negative wire length", note);
            }
        }
    }
}

// Text as the page and the readers of outside JSON give it: valid UTF-8
// (other bytes become "?"), which the records' JSON text needs.
std::string texteAuHasard(FuzzedDataProvider& fdp, std::size_t longueurMax) {
    std::string t = fdp.ConsumeRandomLengthString(longueurMax);
    for (char& c : t) {
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    return t;
}

std::string choisirId(FuzzedDataProvider& fdp, const std::vector<std::string>& ids) {
    if (ids.empty() || fdp.ConsumeIntegralInRange<int>(0, 7) == 0) {
        return texteAuHasard(fdp, 40);
    }
    return ids[fdp.ConsumeIntegralInRange<std::size_t>(0, ids.size() - 1)];
}

std::vector<std::string> choisirIds(FuzzedDataProvider& fdp, const std::vector<std::string>& ids) {
    std::vector<std::string> choisis(fdp.ConsumeIntegralInRange<std::size_t>(0, 4));
    for (auto& id : choisis) id = choisirId(fdp, ids);
    return choisis;
}

std::optional<std::string> texteOuRien(FuzzedDataProvider& fdp) {
    if (fdp.ConsumeBool()) return std::nullopt;
    return texteAuHasard(fdp, 40);
}

// One operation; whether it reported a change.
bool operer(Json& note, FuzzedDataProvider& fdp) {
    const std::vector<std::string> ids = idsDe(note);
    const auto balisage = [](const Json& carte) {
        return "<div>" + texteDe(carte, "texte") + "</div>";
    };
    switch (fdp.ConsumeIntegralInRange<int>(0, 17)) {
        case 0:
            cartes::ajouterTexte(note, texteOuRien(fdp));
            return true;
        case 1:
            cartes::ajouterPhoto(note, texteAuHasard(fdp, 64), texteOuRien(fdp));
            return true;
        case 2: {
            const auto cle = texteAuHasard(fdp, 64);
            cartes::ajouterPdf(note, cle, texteAuHasard(fdp, 20), texteOuRien(fdp));
            return true;
        }
        case 3: {
            const auto cle = texteAuHasard(fdp, 64);
            const auto nom = texteAuHasard(fdp, 20);
            cartes::ajouterMaquette(note, cle, nom, fdp.ConsumeIntegral<std::int64_t>(),
                                    texteOuRien(fdp));
            return true;
        }
        case 4: {
            const auto id = choisirId(fdp, ids);
            cartes::ajouterTexteApres(note, id, texteAuHasard(fdp, 40));
            return true;
        }
        case 5: {
            const auto id = choisirId(fdp, ids);
            cartes::ajouterImageApres(note, "cle", id, texteAuHasard(fdp, 40));
            return true;
        }
        case 6: {
            const auto id = choisirId(fdp, ids);
            return cartes::texte(note, id, texteAuHasard(fdp, 40));
        }
        case 7: {
            const auto id = choisirId(fdp, ids);
            const auto texte = texteAuHasard(fdp, 40);
            return cartes::texteRiche(note, id, texte, texteOuRien(fdp));
        }
        case 8:
            return cartes::supprimerBloc(note, choisirId(fdp, ids)).has_value();
        case 9: {
            const auto id = choisirId(fdp, ids);
            return cartes::placer(note, id, fdp.ConsumeIntegral<long>());
        }
        case 10: {
            const auto choisis = choisirIds(fdp, ids);
            cartes::OptionsGroupe options;
            if (fdp.ConsumeBool()) options.groupe = choisirId(fdp, ids);
            options.titre = texteOuRien(fdp);
            cartes::grouper(note, choisis, options);
            return true;
        }
        case 11:
            return cartes::sortirDuGroupe(note, choisirIds(fdp, ids));
        case 12:
            return cartes::fusionner(note, choisirIds(fdp, ids), balisage).has_value();
        case 13:
            return cartes::defusionner(note, choisirIds(fdp, ids));
        case 14: {
            const auto id = choisirId(fdp, ids);
            const long de = fdp.ConsumeIntegralInRange<long>(-1, 4);
            return cartes::deplacerPartie(note, id, de, fdp.ConsumeIntegralInRange<long>(-1, 4));
        }
        case 15: {
            const auto id = choisirId(fdp, ids);
            std::optional<cartes::Dessin> dessin;
            if (fdp.ConsumeBool()) {
                dessin = cartes::Dessin{texteAuHasard(fdp, 64), Json::array()};
                if (fdp.ConsumeBool()) {
                    dessin->traits.push_back(Json{{"c", "#ff0000"}, {"w", 2.5}, {"p", {1, 2}}});
                }
            }
            return cartes::enregistrerDessin(note, id, dessin);
        }
        case 16: {
            const auto id = choisirId(fdp, ids);
            Json fils = Json::array();
            const int n = fdp.ConsumeIntegralInRange<int>(0, 2);
            for (int i = 0; i < n; ++i) {
                fils.push_back(Json{{"id", "f"},
                                    {"nom", ""},
                                    {"type", texteAuHasard(fdp, 8)},
                                    {"couleur", "#e53935"},
                                    {"reserve", fdp.ConsumeFloatingPoint<double>()},
                                    {"points", {{0, 0, 0}, {1, 2, fdp.ConsumeIntegral<int>()}}}});
            }
            return cartes::definirFils(note, id, fils);
        }
        default: {
            const auto id = choisirId(fdp, ids);
            return cartes::definirRecap(note, id, texteAuHasard(fdp, 40)).has_value();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string_view entree(reinterpret_cast<const char*>(donnees), taille);
    const std::size_t nul = entree.find('\0');
    const std::string_view texte = entree.substr(0, nul);
    const std::string_view ops =
        nul == std::string_view::npos ? std::string_view{} : entree.substr(nul + 1);

    Json note;
    try {
        note = lireJsonExterne(std::string(texte));
    } catch (const Erreur&) {
        return 0;
    }
    exiger(lireJsonExterne(note.dump()) == note, "a record does not read back as itself", note);
    deriver(note);

    FuzzedDataProvider fdp(reinterpret_cast<const std::uint8_t*>(ops.data()), ops.size());
    // What the previous turn established about the note as it left it, so
    // that a turn does not compute it again: laid out (normalising it
    // changes nothing) and well formed.
    bool dispose = false;
    bool formee = bienFormee(note);
    for (int tour = 0; tour < 16 && fdp.remaining_bytes() > 0; ++tour) {
        const Json avant = note;
        // Some operations lay the cards out first; on a note as stored
        // (laid out at every write) that changes nothing.
        bool stable = dispose;
        if (!stable) {
            Json copie = note;
            cartes::normaliserDisposition(copie);
            stable = copie == note;
        }
        bool change = false;
        try {
            change = operer(note, fdp);
        } catch (const std::invalid_argument&) {
            // Adding to a note whose cards are not a list: refused, but
            // maybe after a change; nothing is known of the note any more.
            dispose = false;
            formee = bienFormee(note);
            continue;
        }
        if (!change && stable) {
            exiger(note == avant, "an operation answered no change but changed", note);
        }
        cartes::normaliserDisposition(note);
        Json encore = note;
        cartes::normaliserDisposition(encore);
        exiger(encore == note, "normalising twice differs from once", note);
        dispose = true;
        const bool formeeApres = bienFormee(note);
        if (formee && formeeApres) {
            exiger(dispositionValide(note), "a header is not followed by its members", note);
        }
        formee = formeeApres;
    }
    deriver(note);
    return 0;
}
