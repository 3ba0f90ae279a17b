#pragma once

// The fixed parts of the package: content types, relationships, core
// properties and styles.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fieldleaf::echange::word {

inline constexpr std::string_view kDeclarationXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

std::string typesContenu();
std::string relationsPaquet();
// `titre` is escaped here. `instantMs` is written in UTC to the second.
std::string proprietesCoeur(std::string_view titre, std::int64_t instantMs);
std::string styles(std::string_view langueDocument);
// The extensions of pictures 1, 2, … in order.
std::string relationsDocument(const std::vector<std::string>& extensions);

// "2025-03-01T08:15:30Z".
std::string instantW3c(std::int64_t ms);

}  // namespace fieldleaf::echange::word
