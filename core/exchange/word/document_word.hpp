#pragma once

// A note as a word-processing document (.docx): title, date line, then its
// cards in rows, group titles as headings, each photo beside its comment.
// Pictures are read from the store twice, once for their size and once into
// the archive, so that memory stays near one picture.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/exchange/sections_export.hpp"
#include "core/i18n/localisation.hpp"
#include "core/model/record.hpp"
#include "core/store/contenus_stockes.hpp"

namespace fieldleaf::echange::word {

struct ImageWord {
    std::string hash;
    std::string extension;  // "png" or "jpeg"
};

struct CorpsWord {
    std::string document;  // word/document.xml
    std::vector<ImageWord> images;
};

// `fuseau`: the IANA zone of the date line, empty for the system's.
CorpsWord corpsWord(const Json& note, const FiltreCartes& filtre, const ChoixPhotos& choix,
                    SourceContenus& contenus, const i18n::Localisation& loc,
                    std::string_view fuseau = "");

// Writes the whole package to `chemin` (the caller makes it atomic). Members
// are stamped with `maintenantMs`, which is also the export instant of the
// core properties. Failures of the store or the file pass through.
void fabriquerWord(const Json& note, const FiltreCartes& filtre, const ChoixPhotos& choix,
                   SourceContenus& contenus, const i18n::Localisation& loc,
                   std::int64_t maintenantMs, const std::filesystem::path& chemin,
                   std::string_view fuseau = "");

}  // namespace fieldleaf::echange::word
