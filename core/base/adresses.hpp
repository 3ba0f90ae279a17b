#pragma once

// The addresses under which the page reads what the program serves it. The
// store names its files by them, the host's scheme handler answers them, and
// the page builds the same ones: they are frozen.

#include <string_view>

namespace fieldleaf {

// The page's origin.
inline constexpr std::string_view kOrigineApp = "fieldleaf://app/";
// A stored file is read at this address followed by its hash.
inline constexpr std::string_view kAdresseFichiers = "fieldleaf://app/f/";
static_assert(kAdresseFichiers.starts_with(kOrigineApp));
// The path a request for a stored file carries: "/f/".
inline constexpr std::string_view kCheminFichiers = kAdresseFichiers.substr(kOrigineApp.size() - 1);

}  // namespace fieldleaf
