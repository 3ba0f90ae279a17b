/*
 * Builds the HTML sheet a note is printed from, with the page title and the PDF's file name.
 * Filtered sections come from sectionsExport; the cards of each one become finished row strings,
 * which are then joined under the section's heading. Picture addresses are obtained through the
 * callback the caller passes, so nothing here opens a store. Plain text goes through echapperHtml
 * as it is added, while card text arrives as markup from balisage. Control characters are removed
 * once, at the end, over the whole string.
 */
#include "core/exchange/impression.hpp"

#include <string>
#include <vector>

#include "core/exchange/fichier_note.hpp"
#include "core/exchange/nom_partie.hpp"
#include "core/markup/balisage.hpp"
#include "core/model/parties.hpp"

namespace fieldleaf::echange {

namespace {

// The result is inserted as markup, without echapperHtml: escaping it again would print its tags
// as text.
std::string formeCarte(const Json& carte) {
    return balisage::formeAffichage(texteDe(carte, "texte"), texteOpt(carte, "html"));
}

// The rows one card gives: one per part of a media card, one full-width block
// for any other card with text, none for a blank one.
void lignesCarte(const Json& carte, const ChoixPhotos& choix, const UrlContenu& url,
                 const i18n::Localisation& loc, std::vector<std::string>& lignes) {
    const bool commentaire = !estBlanc(texteDe(carte, "texte"));
    if (!estCarteMedia(carte)) {
        if (commentaire) lignes.push_back("<div class=\"pr-full\">" + formeCarte(carte) + "</div>");
        return;
    }
    const auto parties = partiesBrutes(carte);
    for (std::size_t i = 0; i < parties.size(); ++i) {
        const Json& partie = *parties[i];
        const GenrePartie genre = genrePartie(partie);
        std::string classes = "pr-row";
        if (genre != GenrePartie::Photo) classes += " pr-small";
        // Marks a row that another row of the same card follows: with three parts, the first two
        // get pr-suite and the last does not.
        if (i + 1 < parties.size()) classes += " pr-suite";
        std::string ligne = "<div class=\"" + classes + "\">";
        if (genre == GenrePartie::Pdf) {
            // Escaping comes after the name is put into the translated sentence, so a "<" in a
            // file name prints as a character.
            ligne +=
                "<div class=\"pr-pdf\">" +
                echapperHtml("📄 " + loc.traduire("menuNote.documentJoint",
                                                 {{"nom", nomPartieOu(partie, "document.pdf")}})) +
                "</div>";
        } else if (genre == GenrePartie::Maquette) {
            ligne += "<div class=\"pr-pdf\">" +
                     echapperHtml("🏗 " +
                                  loc.traduire("menuNote.maquetteJointe",
                                               {{"nom", nomPartieOu(partie, "maquette.ifc")}})) +
                     "</div>";
        } else {
            // An empty key skips the lookup; it ends in the same placeholder text as a key for
            // which url returns nullopt.
            const std::string cle = clePhoto(partie, choix);
            std::optional<std::string> source;
            if (!cle.empty()) source = url(cle);
            ligne += "<div class=\"pr-photo\">";
            if (source)
                ligne += "<img src=\"" + echapperHtml(*source) + "\" alt=\"\">";
            else
                ligne += "<span>" + echapperHtml(loc.traduire("menuNote.photoAbsente")) + "</span>";
            ligne += "</div>";
        }
        ligne += "<div class=\"pr-text\">";
        // The card's text stands beside its first part only; later rows keep an empty pr-text
        // cell.
        if (i == 0 && commentaire) ligne += formeCarte(carte);
        ligne += "</div></div>";
        lignes.push_back(std::move(ligne));
    }
}

}  // namespace

// Works byte by byte in a single pass, so the "&" of an entity just written is not escaped again.
// UTF-8 sequences pass through unchanged. The reserve is only a lower bound: the 3 bytes of "R&D"
// become 7.
std::string echapperHtml(std::string_view texte) {
    std::string sortie;
    sortie.reserve(texte.size());
    for (char c : texte) {
        switch (c) {
            case '&':
                sortie += "&amp;";
                break;
            case '<':
                sortie += "&lt;";
                break;
            case '>':
                sortie += "&gt;";
                break;
            case '"':
                sortie += "&quot;";
                break;
            case '\'':
                sortie += "&#39;";
                break;
            default:
                sortie.push_back(c);
        }
    }
    return sortie;
}

MiseEnPage miseEnPageImpression(const Json& note, const FiltreCartes& filtre,
                                const ChoixPhotos& choix, const UrlContenu& url,
                                const i18n::Localisation& loc, std::string_view fuseau) {
    const std::string titreNote = std::string(rogner(texteDe(note, "titre")));
    MiseEnPage page;
    page.titre = titreNote.empty() ? loc.traduire("menuNote.nomFichier") : titreNote;
    page.nom = nomFichierNote(titreNote, loc.traduire("menuNote.nomFichier"));
    constexpr std::string_view kExtensionNote = ".brivane";
    // Relies on nomFichierNote ending every name with this extension: "Plan.brivane" has 12
    // characters, the last 8 are replaced from position 4, giving "Plan.pdf". A name shorter than
    // the extension would wrap the position and make replace throw.
    page.nom.replace(page.nom.size() - kExtensionNote.size(), kExtensionNote.size(), ".pdf");

    std::string& html = page.html;
    html = "<div class=\"print-sheet\"><header class=\"pr-head\"><h1>";
    html += echapperHtml(titreNote.empty() ? loc.traduire("menuNote.sansTitre") : titreNote);
    html += "</h1><p>" + echapperHtml(loc.dateLongue(texteDe(note, "modifie_le"), fuseau)) +
            "</p></header>";

    const auto sections = sectionsExport(note, filtre);
    if (sections.empty()) html += "<p>" + echapperHtml(loc.traduire("menuNote.noteVide")) + "</p>";
    for (const SectionExport& section : sections) {
        std::vector<std::string> lignes;
        for (const Json* carte : section.cartes) lignesCarte(*carte, choix, url, loc, lignes);
        html += "<section class=\"pr-group\">";
        // Index of the next row to write. With a heading and three rows, row 0 goes inside
        // pr-debut and the loop below resumes at 1; without a heading it starts at 0.
        std::size_t suivante = 0;
        if (section.entete) {
            // The heading travels with the group's first row.
            html += "<div class=\"pr-debut\"><h2>" +
                    echapperHtml(titreGroupe(*section.entete, loc.traduire("menuNote.groupe"))) +
                    "</h2>";
            if (!lignes.empty()) html += lignes[suivante++];
            html += "</div>";
        }
        for (; suivante < lignes.size(); ++suivante) html += lignes[suivante];
        html += "</section>";
    }
    html += "</div>";
    // Control characters a phone or a note file let into a title or a text
    // would land in the PDF's text (an escape or a bell when copied); the
    // Word export leaves them out too. The layout's own markup has none.
    std::erase_if(html, [](char c) {
        // Where char is signed, the bytes of an accented letter are negative and would pass the
        // test below 0x20, so they would be erased without this cast.
        const auto o = static_cast<unsigned char>(c);
        return (o < 0x20 && c != '\t' && c != '\n' && c != '\r') || o == 0x7F;
    });
    return page;
}

}  // namespace fieldleaf::echange
