/*
 * Parses semantic versions, orders them, and tells whether a package's version stands for an
 * announced one. lireVersion turns text into three numbers and a list of pre-release identifiers,
 * or gives nullopt; the comparison operator works on that result. estPlusRecente and
 * estVersionDuPaquet combine the two and answer false when a text cannot be read.
 */
#include "core/maj/version_semantique.hpp"

#include <charconv>

namespace fieldleaf {

namespace {

bool estChiffres(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool estIdentifiant(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        const bool permis =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
        if (!permis) return false;
    }
    return true;
}

std::optional<std::uint64_t> lireNombre(std::string_view s) {
    // "0" is accepted, "01" is not.
    if (!estChiffres(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    std::uint64_t valeur = 0;
    auto [fin, erreur] = std::from_chars(s.data(), s.data() + s.size(), valeur);
    // A number beyond 64 bits, such as 18446744073709551616, is reported as out of range and
    // refused rather than wrapped.
    if (erreur != std::errc() || fin != s.data() + s.size()) return std::nullopt;
    return valeur;
}

// Splits at `separateur`; an empty piece stays, so "1..2" is refused later.
std::vector<std::string_view> decouper(std::string_view texte, char separateur) {
    std::vector<std::string_view> morceaux;
    std::size_t debut = 0;
    for (;;) {
        const std::size_t pos = texte.find(separateur, debut);
        // For the last piece pos is npos, and the oversized length makes substr take the rest. An
        // empty text gives one empty piece.
        morceaux.push_back(texte.substr(debut, pos - debut));
        if (pos == std::string_view::npos) return morceaux;
        debut = pos + 1;
    }
}

// Numeric identifiers order numerically and before alphanumeric ones, which
// order as ASCII text.
std::strong_ordering comparerIdentifiants(const std::string& a, const std::string& b) {
    const bool na = estChiffres(a), nb = estChiffres(b);
    if (na && nb) {
        // Without leading zeros the longer number is the larger, so "9" comes before "10" and no
        // conversion can overflow. lireVersion refuses leading zeros, which this relies on.
        if (a.size() != b.size()) return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    if (na != nb) return na ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

}  // namespace

std::strong_ordering VersionSemantique::operator<=>(const VersionSemantique& autre) const {
    if (auto c = majeure <=> autre.majeure; c != 0) return c;
    if (auto c = mineure <=> autre.mineure; c != 0) return c;
    if (auto c = corrective <=> autre.corrective; c != 0) return c;
    // A pre-release comes before the release of the same numbers.
    const auto& a = avantPublication;
    const auto& b = autre.avantPublication;
    if (a.empty() && b.empty()) return std::strong_ordering::equal;
    if (a.empty()) return std::strong_ordering::greater;
    if (b.empty()) return std::strong_ordering::less;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (auto c = comparerIdentifiants(a[i], b[i]); c != 0) return c;
    // With the shared identifiers equal, the longer list is the later version: rc.1 comes before
    // rc.1.1.
    return a.size() <=> b.size();
}

std::optional<VersionSemantique> lireVersion(std::string_view texte) {
    if (!texte.empty() && (texte[0] == 'v' || texte[0] == 'V')) texte.remove_prefix(1);
    // The build part is cut first because it may hold hyphens: "1.8.0+a-b" is no pre-release. It
    // is checked but not stored, so it has no effect on the order.
    if (const auto plus = texte.find('+'); plus != std::string_view::npos) {
        for (std::string_view m : decouper(texte.substr(plus + 1), '.'))
            if (!estIdentifiant(m)) return std::nullopt;
        texte = texte.substr(0, plus);
    }
    std::string_view avant;
    // Only the first hyphen separates: "1.0.0-rc-1" has the single identifier "rc-1".
    if (const auto tiret = texte.find('-'); tiret != std::string_view::npos) {
        avant = texte.substr(tiret + 1);
        texte = texte.substr(0, tiret);
        // "1.0.0-" must be refused here, since an empty avant means "no pre-release" further down.
        if (avant.empty()) return std::nullopt;
    }
    const auto nombres = decouper(texte, '.');
    // Shortened forms such as "1.8" are refused.
    if (nombres.size() != 3) return std::nullopt;
    VersionSemantique v;
    std::uint64_t* champs[] = {&v.majeure, &v.mineure, &v.corrective};
    for (std::size_t i = 0; i < 3; ++i) {
        auto n = lireNombre(nombres[i]);
        if (!n) return std::nullopt;
        *champs[i] = *n;
    }
    if (!avant.empty()) {
        for (std::string_view id : decouper(avant, '.')) {
            if (!estIdentifiant(id)) return std::nullopt;
            if (estChiffres(id) && id.size() > 1 && id[0] == '0') return std::nullopt;
            v.avantPublication.emplace_back(id);
        }
    }
    return v;
}

bool estPlusRecente(std::string_view offerte, std::string_view courante) {
    const auto a = lireVersion(offerte);
    const auto b = lireVersion(courante);
    // Both must have been read: comparing the optionals themselves would rank nullopt below every
    // version.
    return a && b && *a > *b;
}

bool estVersionDuPaquet(std::string_view versionPaquet, std::string_view annoncee) {
    const auto attendue = lireVersion(annoncee);
    if (!attendue) return false;
    // A Debian epoch, digits before a colon, is dropped: "1:1.8.0-1" goes on as "1.8.0-1".
    if (const auto deuxPoints = versionPaquet.find(':'); deuxPoints != std::string_view::npos) {
        if (!estChiffres(versionPaquet.substr(0, deuxPoints))) return false;
        versionPaquet.remove_prefix(deuxPoints + 1);
    }
    // The whole text is tried before any revision is cut, so "1.8.0-rc.1" matches the same
    // announced pre-release.
    if (const auto v = lireVersion(versionPaquet); v && *v == *attendue) return true;
    // A Debian revision starts with a digit; "1.8.0-rc.1" is a pre-release,
    // not 1.8.0 with a revision.
    const auto tiret = versionPaquet.rfind('-');
    // The length is tested before the character after the hyphen is read, as the text may end with
    // the hyphen.
    if (tiret == std::string_view::npos || tiret + 1 >= versionPaquet.size() ||
        versionPaquet[tiret + 1] < '0' || versionPaquet[tiret + 1] > '9')
        return false;
    // Cutting at the last hyphen keeps a pre-release whole: "1.8.0-rc.1-2" gives 1.8.0-rc.1, and
    // "1.8.0-1" gives 1.8.0.
    const auto sansRevision = lireVersion(versionPaquet.substr(0, tiret));
    return sansRevision && *sansRevision == *attendue;
}

}  // namespace fieldleaf
