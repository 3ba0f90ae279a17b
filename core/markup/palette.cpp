/*
 * Translates between the size and colour enums and their notations in markup: class names, font
 * size digits and colour values. Two constant tables serve both directions for classes, so a class
 * that is written out is also recognised on reading. Colour values are trimmed, lower-cased,
 * parsed into one 0xRRGGBB number and looked up in the palette.
 */
#include "core/markup/palette.hpp"

#include <array>
#include <charconv>
#include <optional>

#include "core/markup/texte_ascii.hpp"

namespace fieldleaf::balisage::detail {

namespace {

struct EntreePalette {
    Couleur couleur;
    std::string_view classe;
    std::uint32_t reference;  // 0xRRGGBB
};

constexpr std::array<EntreePalette, 5> kPalette = {{
    {Couleur::Rouge, "tc-r", 0xd32f2f},
    {Couleur::Orange, "tc-o", 0xef6c00},
    {Couleur::Vert, "tc-v", 0x2e7d32},
    {Couleur::Bleu, "tc-b", 0x1565c0},
    {Couleur::Violet, "tc-m", 0x7b1fa2},
}};

// Order decides which class wins when a list holds several: "ts-g ts-p" gives Petit, since ts-p is
// tried first.
constexpr std::array<std::pair<Taille, std::string_view>, 3> kTailles = {{
    {Taille::Petit, "ts-p"},
    {Taille::Grand, "ts-g"},
    {Taille::Titre, "ts-t"},
}};

// Knows lower case only: 'A' gives -1, so the text must be lower-cased beforehand, as
// couleurPalette does.
int chiffreHexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::uint32_t> lireHexa(std::string_view v) {
    // Exactly a hash and six digits, at four bits each, so valeur stays within 24 bits.
    if (v.size() != 7 || v[0] != '#') return std::nullopt;
    std::uint32_t valeur = 0;
    for (char c : v.substr(1)) {
        const int chiffre = chiffreHexa(c);
        if (chiffre < 0) return std::nullopt;
        valeur = (valeur << 4) | static_cast<std::uint32_t>(chiffre);
    }
    return valeur;
}

// rgb(r, g, b) or rgba(r, g, b[, a]) with decimal components 0-255; an alpha
// is accepted only when the colour is opaque, as the engine would then write
// the plain rgb form anyway.
std::optional<std::uint32_t> lireRgb(std::string_view v) {
    std::string_view corps;
    if (v.starts_with("rgb(")) {
        corps = v.substr(4);
    } else if (v.starts_with("rgba(")) {
        corps = v.substr(5);
    } else {
        return std::nullopt;
    }
    if (!corps.ends_with(')')) return std::nullopt;
    corps.remove_suffix(1);
    std::uint32_t valeur = 0;
    // The first three turns each shift in one component: 21, 101, 192 give 0x15, 0x1565, then
    // 0x1565c0. A fourth turn, for the alpha, happens only when a comma follows the third.
    for (int n = 0; n < 4; ++n) {
        const std::size_t virgule = corps.find(',');
        const std::string_view composante = rogner(corps.substr(0, virgule));
        if (n == 3) {
            double alpha = 0;
            const auto [fin, err] =
                std::from_chars(composante.data(), composante.data() + composante.size(), alpha);
            // The component must parse to its last character, so "1" and "1.0" pass while "0.5"
            // and "100%" do not.
            const bool opaque =
                err == std::errc() && fin == composante.data() + composante.size() && alpha == 1.0;
            return opaque && virgule == std::string_view::npos ? std::optional(valeur)
                                                               : std::nullopt;
        }
        // Three digits at most keep the number below 1000, so the conversion cannot overflow;
        // signs, decimals and percentages are refused here.
        if (composante.empty() || composante.size() > 3 || !toutChiffres(composante)) {
            return std::nullopt;
        }
        unsigned c = 0;
        std::from_chars(composante.data(), composante.data() + composante.size(), c);
        if (c > 255) return std::nullopt;
        valeur = (valeur << 8) | c;
        // Without a further comma this must be the third component: "rgb(1, 2)" stops at n == 1
        // and gives nothing.
        if (virgule == std::string_view::npos) {
            return n == 2 ? std::optional(valeur) : std::nullopt;
        }
        corps.remove_prefix(virgule + 1);
    }
    return std::nullopt;
}

}  // namespace

std::string_view classeTaille(Taille taille) {
    for (const auto& [t, classe] : kTailles) {
        if (t == taille) return classe;
    }
    return {};
}

std::string_view classeCouleur(Couleur couleur) {
    for (const auto& e : kPalette) {
        if (e.couleur == couleur) return e.classe;
    }
    return {};
}

Taille tailleFont(std::string_view valeur) {
    if (valeur.size() != 1) return Taille::Aucune;
    switch (valeur[0]) {
        case '1':
        case '2':
            return Taille::Petit;
        case '4':
        case '5':
            return Taille::Grand;
        case '6':
        case '7':
            return Taille::Titre;
        default:
            return Taille::Aucune;
    }
}

// Whole words are compared, case included: "ts-px" and "TS-P" both give Aucune.
Taille tailleDeClasses(std::string_view classes) {
    for (const auto& [taille, classe] : kTailles) {
        if (contientMot(classes, classe)) return taille;
    }
    return Taille::Aucune;
}

Couleur couleurDeClasses(std::string_view classes) {
    for (const auto& e : kPalette) {
        if (contientMot(classes, e.classe)) return e.couleur;
    }
    return Couleur::Aucune;
}

Couleur couleurPalette(std::string_view valeur) {
    valeur = rogner(valeur);
    char tampon[48];
    // This check must come before enMinuscules, which writes valeur.size() chars into tampon with
    // no bound of its own. Trimming first keeps outer spaces from counting towards the limit.
    if (valeur.size() > sizeof(tampon)) return Couleur::Aucune;
    const std::string_view bas = enMinuscules(valeur, tampon);
    std::optional<std::uint32_t> rgb = lireHexa(bas);
    if (!rgb) rgb = lireRgb(bas);
    if (!rgb) return Couleur::Aucune;
    // Equality is exact, with no nearest colour: 0xd32f30 is not Rouge.
    for (const auto& e : kPalette) {
        if (e.reference == *rgb) return e.couleur;
    }
    return Couleur::Aucune;
}

}  // namespace fieldleaf::balisage::detail
