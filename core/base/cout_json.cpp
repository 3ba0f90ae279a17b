#include "core/base/cout_json.hpp"

#include <bit>
#include <vector>

#include "core/base/erreur.hpp"
#include "core/base/json_externe.hpp"

namespace fieldleaf {

namespace {

using Json = nlohmann::ordered_json;

// A glibc malloc chunk for `n` bytes: 8 bytes of header, 16-byte steps, 32 at least.
std::uint64_t bloc(std::uint64_t n) {
    return std::max<std::uint64_t>(32, (n + 8 + 15) & ~std::uint64_t(15));
}

// libstdc++ keeps up to 15 characters inside the string itself.
std::uint64_t chaine(std::size_t longueur) {
    return longueur > 15 ? bloc(longueur + 1) : 0;
}

// A vector grown one push_back at a time holds the next power of two.
std::uint64_t elements(std::size_t nombre, std::uint64_t taille) {
    return nombre == 0 ? 0 : bloc(std::bit_ceil(nombre) * taille);
}

constexpr std::uint64_t kValeur = sizeof(Json);                                // 16
constexpr std::uint64_t kMembre = sizeof(std::pair<const std::string, Json>);  // 48
constexpr std::uint64_t kConteneur = 24;  // the vector behind an object or a list

class Compteur {
  public:
    std::uint64_t cout() const { return cout_; }

    bool null() { return valeur(); }
    bool boolean(bool) { return valeur(); }
    bool number_integer(Json::number_integer_t) { return valeur(); }
    bool number_unsigned(Json::number_unsigned_t) { return valeur(); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return valeur(); }
    bool string(Json::string_t& s) {
        cout_ += bloc(sizeof(std::string)) + chaine(s.size());
        return valeur();
    }
    bool binary(Json::binary_t&) { return valeur(); }
    bool key(Json::string_t& s) {
        cout_ += chaine(s.size());
        return true;
    }
    bool start_object(std::size_t) { return ouvrir(); }
    bool end_object() { return fermer(kMembre); }
    bool start_array(std::size_t) { return ouvrir(); }
    bool end_array() { return fermer(kValeur); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

  private:
    // Counted in its container; the container's buffer is counted when it closes.
    bool valeur() {
        if (!nombres_.empty()) ++nombres_.back();
        return true;
    }
    bool ouvrir() {
        valeur();
        // Deeper than lireJsonExterne reads: it refuses the text anyway.
        if (nombres_.size() >= kProfondeurMaxJson) return false;
        cout_ += bloc(kConteneur);
        nombres_.push_back(0);
        return true;
    }
    bool fermer(std::uint64_t taille) {
        cout_ += elements(nombres_.back(), taille);
        nombres_.pop_back();
        return true;
    }

    std::uint64_t cout_ = 0;
    std::vector<std::size_t> nombres_;  // values so far in each open container
};

}  // namespace

std::uint64_t coutArbreJson(std::string_view texte) {
    Compteur compteur;
    try {
        Json::sax_parse(texte.begin(), texte.end(), &compteur);
    } catch (const Json::exception&) {
        // The reader that follows says what is wrong with the text.
    }
    return compteur.cout();
}

Json lireJsonExterneBorne(std::string texte) {
    // The surrogates first, as the reader does: a lone one would stop the
    // count before the rest of the text.
    remplacerSurrogatsIsoles(texte);
    const std::uint64_t cout = coutArbreJson(texte);
    if (cout > kFacteurCoutJson * texte.size() + kCoutFixeJson) {
        throw Erreur(std::string(kCodeIllisible), "JSON de " + std::to_string(texte.size()) +
                                                      " octets dont l'arbre coûterait " +
                                                      std::to_string(cout >> 20) + " Mio");
    }
    return lireJsonExterne(std::move(texte));
}

}  // namespace fieldleaf
