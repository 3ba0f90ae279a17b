/*
 * Cuts a note's blocks into the sections an export shows, keeping the order of the view: each
 * group is a section, and loose cards between groups are gathered into their own. The sections
 * hold pointers into the note, which must outlive them unchanged.
 */
#include "core/exchange/sections_export.hpp"

#include "core/model/vue_groupes.hpp"

namespace fieldleaf::echange {

namespace {

bool passe(const Json& carte, const FiltreCartes& filtre) {
    if (!filtre) return true;
    // With a filter set, a card without an id cannot be selected and is left out.
    auto id = texteOpt(carte, "id");
    return id && filtre->contains(*id);
}

}  // namespace

std::vector<SectionExport> sectionsExport(const Json& note, const FiltreCartes& filtre) {
    const Json& blocs = listeDe(note, "blocs");
    const auto vue = cartes::vueGroupes(blocs);
    std::vector<SectionExport> sections;
    SectionExport libres;
    auto fermerLibres = [&] {
        if (libres.cartes.empty()) return;
        sections.push_back(std::move(libres));
        libres = SectionExport{};
    };
    for (const auto& element : vue.elements) {
        if (!element.estGroupe) {
            const Json& carte = blocs[element.index];
            if (passe(carte, filtre)) libres.cartes.push_back(&carte);
            continue;
        }
        const auto& groupe = vue.groupes[element.index];
        SectionExport section{&blocs[groupe.entete], {}};
        for (std::size_t m : groupe.membres)
            if (passe(blocs[m], filtre)) section.cartes.push_back(&blocs[m]);
        // Skipped before the loose cards are closed off, so an emptied group does not split them:
        // card a, a filtered-out group, then card b give one section with a and b.
        if (section.cartes.empty()) continue;
        fermerLibres();
        sections.push_back(std::move(section));
    }
    fermerLibres();
    return sections;
}

std::string titreGroupe(const Json& entete, std::string_view repli) {
    const std::string texte = texteDe(entete, "texte");
    std::string_view titre = rogner(texte);
    return std::string(titre.empty() ? repli : titre);
}

std::string clePhoto(const Json& partie, const ChoixPhotos& choix) {
    // A chosen photo uses its original when it has a non-empty one; otherwise `cle` serves, or ""
    // when that is absent too.
    if (auto id = texteOpt(partie, "id"); id && choix.contains(*id)) {
        if (auto origine = texteOpt(partie, "origine"); origine && !origine->empty())
            return *origine;
    }
    return texteOpt(partie, "cle").value_or("");
}

}  // namespace fieldleaf::echange
