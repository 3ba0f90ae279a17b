/*
 * Extracts from a release document the version and the package for one system, and decides whether
 * to offer it. lirePublication checks the version first, then tries the platform keys in order and
 * the top level last; publicationAOffrir compares the outcome with the current version. The
 * signature is only carried along as text here, not verified.
 */
#include "core/maj/publication.hpp"

#include "core/base/erreur.hpp"
#include "core/base/json_externe.hpp"
#include "core/maj/version_semantique.hpp"

namespace fieldleaf {

namespace {

using JsonExterne = nlohmann::ordered_json;

// A value of another type counts as missing, so a numeric "version" falls back to "name".
std::string texteOuVide(const JsonExterne& objet, const char* nom) {
    auto it = objet.find(nom);
    return it != objet.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The package {url, signature} of `objet`, when both are non-empty texts.
bool lirePaquet(const JsonExterne& objet, Publication& publication) {
    if (!objet.is_object()) return false;
    std::string url = texteOuVide(objet, "url");
    std::string signature = texteOuVide(objet, "signature");
    if (url.empty() || signature.empty()) return false;
    // Written only once both texts are known, so an incomplete entry leaves publication untouched
    // for the next attempt.
    publication.url = std::move(url);
    publication.signature = std::move(signature);
    return true;
}

}  // namespace

// The arrays are static, so the returned span stays valid after the call.
std::span<const std::string_view> clesPlateforme() {
#if defined(_WIN32)
    static constexpr std::string_view kCles[] = {"windows-x86_64-msi", "windows-x86_64"};
#elif defined(__linux__) && defined(__x86_64__)
    static constexpr std::string_view kCles[] = {"linux-x86_64-deb", "linux-x86_64"};
#elif defined(__linux__) && defined(__aarch64__)
    static constexpr std::string_view kCles[] = {"linux-aarch64-deb", "linux-aarch64"};
#else
    static constexpr std::string_view kCles[] = {"inconnue"};
#endif
    return kCles;
}

Publication lirePublication(std::string texte, std::span<const std::string_view> cles) {
    const JsonExterne document = lireJsonExterne(std::move(texte));
    if (!document.is_object())
        throw Erreur(std::string(kCodeIllisible), "document de publication : objet attendu");

    Publication publication;
    publication.version = texteOuVide(document, "version");
    if (publication.version.empty()) publication.version = texteOuVide(document, "name");
    // The text is kept as written: "v1.8.0" passes and keeps its "v".
    if (!lireVersion(publication.version))
        throw Erreur(std::string(kCodeMaj),
                     "version absente ou illisible : \"" + publication.version + "\"");
    publication.notes = texteOuVide(document, "notes");
    publication.date = texteOuVide(document, "pub_date");

    bool trouve = false;
    if (auto plateformes = document.find("platforms");
        plateformes != document.end() && plateformes->is_object()) {
        for (std::string_view cle : cles) {
            auto entree = plateformes->find(std::string(cle));
            // An entry without a url or signature does not end the search: if "linux-x86_64-deb"
            // is incomplete, "linux-x86_64" is still tried.
            if (entree != plateformes->end() && lirePaquet(*entree, publication)) {
                trouve = true;
                break;
            }
        }
    }
    // Also reached when "platforms" exists but holds nothing usable for these keys.
    if (!trouve) trouve = lirePaquet(document, publication);
    // The message uses cles.front(), so cles must not be empty.
    if (!trouve)
        throw Erreur(std::string(kCodeMaj),
                     "aucun paquet signé pour ce système (" + std::string(cles.front()) + ")");
    return publication;
}

std::optional<Publication> publicationAOffrir(std::string texte, std::string_view versionCourante,
                                              std::span<const std::string_view> cles) {
    // The whole document is checked before versions are compared, so a missing package throws even
    // when the release is not newer.
    Publication publication = lirePublication(std::move(texte), cles);
    if (!estPlusRecente(publication.version, versionCourante)) return std::nullopt;
    return publication;
}

}  // namespace fieldleaf
