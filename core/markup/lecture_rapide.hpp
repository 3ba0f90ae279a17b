#pragma once

// Fast path for markup already in the stored form, which is what cards
// carry: displaying a note then needs no HTML parser. Internal to
// core/markup.

#include <optional>
#include <string_view>

namespace fieldleaf::balisage::detail {

// When `html` is exactly in the stored form (so that sanitising it would
// give it back unchanged), whether its plain reading equals `texte`.
// Nothing when it is not, or holds anything unusual: the caller then takes
// the full parser's path.
std::optional<bool> lectureStockeeEgale(std::string_view html, std::string_view texte);

}  // namespace fieldleaf::balisage::detail
