#pragma once

// The print layout of a note: a `div.print-sheet` the host prints to a PDF
// (the note menu's "Export PDF", export-pdf). The stylesheet's print rules
// key on the pr-* classes written here.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/exchange/sections_export.hpp"
#include "core/i18n/localisation.hpp"
#include "core/model/record.hpp"

namespace fieldleaf::echange {

// The address the page reads a stored content from, or nullopt when nothing
// is stored under the hash.
using UrlContenu = std::function<std::optional<std::string>(std::string_view hash)>;

struct MiseEnPage {
    std::string titre;  // the page title while printing; a PDF printer's file name
    std::string html;   // the whole `div.print-sheet`
    std::string nom;    // the PDF's file name: the note file's rule, with ".pdf"
};

// `fuseau`: the IANA zone of the date line, empty for the system's.
MiseEnPage miseEnPageImpression(const Json& note, const FiltreCartes& filtre,
                                const ChoixPhotos& choix, const UrlContenu& url,
                                const i18n::Localisation& loc, std::string_view fuseau = "");

// Text for an element's content or a quoted attribute value.
std::string echapperHtml(std::string_view texte);

}  // namespace fieldleaf::echange
