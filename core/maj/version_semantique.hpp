#pragma once

// Semantic versions (semver.org 2.0.0) as release documents write them:
// "1.8.0", "1.10.0-beta.2", "v1.8.0+build.7". A release is offered only when
// its version orders after the running one; build metadata never counts.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fieldleaf {

struct VersionSemantique {
    std::uint64_t majeure = 0;
    std::uint64_t mineure = 0;
    std::uint64_t corrective = 0;
    // Dot-separated pre-release identifiers; empty for a release.
    std::vector<std::string> avantPublication;

    std::strong_ordering operator<=>(const VersionSemantique& autre) const;
    bool operator==(const VersionSemantique& autre) const {
        return (*this <=> autre) == std::strong_ordering::equal;
    }
};

// nullopt for anything that is not a semantic version (a leading "v" is
// accepted, leading zeros and empty identifiers are not).
std::optional<VersionSemantique> lireVersion(std::string_view texte);

// Whether `offerte` is a version strictly after `courante`; false when either
// does not read.
bool estPlusRecente(std::string_view offerte, std::string_view courante);

// Whether a package declaring `versionPaquet` is the release `annoncee`:
// equal as semantic versions, the package's possibly with a Debian epoch
// ("1:") and revision ("-2").
bool estVersionDuPaquet(std::string_view versionPaquet, std::string_view annoncee);

}  // namespace fieldleaf
