// Content changes: each card operation runs inside modifier(), which stamps,
// stores and notifies only when the operation changed something.

#include "core/markup/balisage.hpp"
#include "core/model/cartes.hpp"
#include "core/repository/depot.hpp"

namespace fieldleaf {
namespace {

std::string enTexte(std::string_view s) {
    return std::string(s);
}

// What a card looks like on screen, used when merged cards keep their formatting.
std::string formeCarte(const Json& carte) {
    return balisage::formeAffichage(texteDe(carte, "texte"), texteOpt(carte, "html"));
}

}  // namespace

std::optional<Json> Depot::titre(std::string_view noteId, std::string_view texte) {
    // The title is compared and stored exactly as given, with no trimming, unlike the folder names
    // in renommerDossier(). An identical title returns false, so modifier() neither stamps nor
    // stores the note.
    return modifier(noteId, [&](Json& note) {
        if (texteEgal(note, "titre", texte)) return false;
        note["titre"] = enTexte(texte);
        return true;
    });
}

std::optional<Json> Depot::texte(std::string_view noteId, std::string_view carteId,
                                 std::string_view texte) {
    return modifier(
        noteId, [&](Json& note) { return cartes::texte(note, enTexte(carteId), enTexte(texte)); });
}

std::optional<Json> Depot::texteRiche(std::string_view noteId, std::string_view carteId,
                                      std::string_view texte,
                                      const std::optional<std::string>& html) {
    return modifier(noteId, [&](Json& note) {
        return cartes::texteRiche(note, enTexte(carteId), enTexte(texte), html);
    });
}

std::optional<Json> Depot::placer(std::string_view noteId, std::string_view carteId,
                                  std::int64_t index) {
    return modifier(noteId, [&](Json& note) {
        // The index narrows to long, which is 32 bits on Windows, so callers must keep it within
        // that range there.
        return cartes::placer(note, enTexte(carteId), static_cast<long>(index));
    });
}

std::string Depot::grouper(std::string_view noteId, const std::vector<std::string>& ids,
                           const Json& options) {
    cartes::OptionsGroupe choix{texteOpt(options, "groupe"), texteOpt(options, "titre")};
    // The id leaves the lambda through this captured variable, because modifier() itself hands
    // back a note. It stays empty if modifier() never runs the operation, so an empty result means
    // that no group was made.
    std::string groupe;
    modifier(noteId, [&](Json& note) {
        groupe = cartes::grouper(note, ids, choix);
        return true;  // grouping always counts as a change
    });
    return groupe;
}

std::optional<Json> Depot::sortirDuGroupe(std::string_view noteId,
                                          const std::vector<std::string>& ids) {
    return modifier(noteId, [&](Json& note) { return cartes::sortirDuGroupe(note, ids); });
}

std::optional<std::string> Depot::fusionner(std::string_view noteId,
                                            const std::vector<std::string>& ids) {
    std::optional<std::string> fusionnee;
    modifier(noteId, [&](Json& note) {
        // formeCarte is passed as a function so that the merge can ask for the displayed form of a
        // card, its HTML included, instead of its plain text alone.
        fusionnee = cartes::fusionner(note, ids, formeCarte);
        // The optional serves both as the result and as the change flag: when cartes::fusionner()
        // merges nothing, the note is left unstamped and the caller receives nullopt.
        return fusionnee.has_value();
    });
    return fusionnee;
}

std::optional<Json> Depot::defusionner(std::string_view noteId,
                                       const std::vector<std::string>& ids) {
    return modifier(noteId, [&](Json& note) { return cartes::defusionner(note, ids); });
}

std::optional<Json> Depot::deplacerPartie(std::string_view noteId, std::string_view carteId,
                                          std::int64_t de, std::int64_t vers) {
    return modifier(noteId, [&](Json& note) {
        return cartes::deplacerPartie(note, enTexte(carteId), static_cast<long>(de),
                                      static_cast<long>(vers));
    });
}

std::optional<Json> Depot::supprimerBloc(std::string_view noteId, std::string_view carteId) {
    // The lambda reduces what cartes::supprimerBloc() returns to a yes or no, since modifier()
    // needs only to know whether a block was removed.
    auto note = modifier(
        noteId, [&](Json& n) { return cartes::supprimerBloc(n, enTexte(carteId)).has_value(); });
    // Removing a block can leave a stored file that no card uses any more. Cleaning therefore
    // waits until modifier() has finished with the note, and is skipped when no note comes back.
    if (note) nettoyer();
    return note;
}

std::string Depot::ajouterTexte(std::string_view noteId, const std::optional<std::string>& groupe) {
    std::string id;
    modifier(noteId, [&](Json& note) {
        // cartes::ajouterTexte() returns the new card, of which only the id is kept. Adding a card
        // is reported as a change every time, hence the constant true below.
        id = texteDe(cartes::ajouterTexte(note, groupe), "id");
        return true;
    });
    return id;
}

std::string Depot::ajouterTexteApres(std::string_view noteId, std::string_view id,
                                     std::string_view texte) {
    std::string nouvelle;
    modifier(noteId, [&](Json& note) {
        nouvelle = texteDe(cartes::ajouterTexteApres(note, enTexte(id), enTexte(texte)), "id");
        return true;
    });
    return nouvelle;
}

}  // namespace fieldleaf
