#pragma once

// The release document published at the vendor's site
// (".../telechargements/latest.json"):
//
//   {"version": "1.8.0", "notes": "...", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64-deb": {"url": "...", "signature": "..."}, ...}}
//
// `name` stands for a missing `version`; instead of `platforms`, one `url`
// and one `signature` may sit at the top level and then serve every system.
// The document comes from the network: it is read with the bounded reader of
// outside JSON and nothing in it is trusted until the package's signature
// holds.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fieldleaf {

inline constexpr std::string_view kCodeMaj = "maj";  // no usable release in the document

struct Publication {
    std::string version;  // as the document writes it
    std::string notes;
    std::string date;
    std::string url;        // the package for this system
    std::string signature;  // its minisign signature (the .minisig text or its Base64)
};

// The `platforms` keys this build installs from, most specific first
// (doc/architecture.md, "Updates").
std::span<const std::string_view> clesPlateforme();

// Reads the document for the system named by `cles` (the first key present
// wins). Throws Erreur "illisible" for text that is not a JSON object, and
// Erreur "maj" when the version is missing or not a semantic version, or
// when no package with a signature is given for these keys.
Publication lirePublication(std::string texte, std::span<const std::string_view> cles);

// The release to offer: the document's, when its version is newer than
// `versionCourante`; nullopt otherwise. Throws as lirePublication.
std::optional<Publication> publicationAOffrir(std::string texte, std::string_view versionCourante,
                                              std::span<const std::string_view> cles);

}  // namespace fieldleaf
