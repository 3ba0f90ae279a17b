/*
 * Turns the JSON arguments of a bridge call into C++ values, and a file or base64 argument into
 * raw bytes. The typed readers look a field up by name, check its JSON kind and either return a
 * copy or throw through one shared helper. Raw bytes are sought in a fixed order: a binary field
 * first, then a path to read from disk or base64 text to decode.
 */
#include "core/repository/arguments.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "core/repository/base64.hpp"

namespace fieldleaf::arguments {
namespace {

// Being [[noreturn]] lets callers dereference the pointer right after a failed check, and lets
// entier() end without a return.
[[noreturn]] void refuser(std::string_view nom, std::string_view attendu) {
    throw std::invalid_argument("argument « " + std::string(nom) + " » : " + std::string(attendu) +
                                " attendu");
}

// Folds an explicit null into an absent field, so callers handle both as one null pointer.
const Json* trouver(const Json& args, std::string_view nom) {
    const Json* v = champ(args, nom);
    return (v && !v->is_null()) ? v : nullptr;
}

std::string lireFichier(const std::string& texteChemin) {
    namespace fs = std::filesystem;
    // Paths arrive as UTF-8 from the page, whatever the system's code page.
    const fs::path chemin(std::u8string(texteChemin.begin(), texteChemin.end()));
    std::error_code erreur;
    auto statut = fs::status(chemin, erreur);
    // Checked before the file type, so that a status failure such as a missing path carries the
    // system's own reason instead of the not-a-file message.
    if (erreur) throw std::system_error(erreur, texteChemin);
    // A directory, a device or a pipe would block or never end.
    if (!fs::is_regular_file(statut)) {
        throw std::invalid_argument(texteChemin + " : ce n'est pas un fichier");
    }
    std::ifstream entree(chemin, std::ios::binary);
    if (!entree) throw std::system_error(errno, std::generic_category(), texteChemin);
    std::string octets((std::istreambuf_iterator<char>(entree)), std::istreambuf_iterator<char>());
    if (entree.bad()) throw std::system_error(errno, std::generic_category(), texteChemin);
    return octets;
}

}  // namespace

std::string texte(const Json& args, std::string_view nom) {
    const Json* v = trouver(args, nom);
    if (!v || !v->is_string()) refuser(nom, "texte");
    return v->get<std::string>();
}

std::optional<std::string> texteOuNul(const Json& args, std::string_view nom) {
    const Json* v = trouver(args, nom);
    if (!v) return std::nullopt;
    if (!v->is_string()) refuser(nom, "texte ou null");
    return v->get<std::string>();
}

std::int64_t entier(const Json& args, std::string_view nom) {
    const Json* v = trouver(args, nom);
    if (v && v->is_number_integer()) return v->get<std::int64_t>();
    // The page's numbers are doubles; a whole one is fine.
    if (v && v->is_number_float()) {
        double d = v->get<double>();
        // Below 9.0e15 a double holds whole numbers exactly (the limit is 2^53, about 9.007e15)
        // and the cast cannot overflow. So 3.0 gives 3, while 3.5, NaN and 1e16 are refused.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15) {
            return static_cast<std::int64_t>(d);
        }
    }
    refuser(nom, "nombre entier");
}

std::vector<std::string> textes(const Json& args, std::string_view nom) {
    const Json* v = trouver(args, nom);
    if (!v || !v->is_array()) refuser(nom, "liste de textes");
    std::vector<std::string> liste;
    for (const Json& e : *v) {
        // One element of another kind refuses the whole list; an empty list is accepted.
        if (!e.is_string()) refuser(nom, "liste de textes");
        liste.push_back(e.get<std::string>());
    }
    return liste;
}

Json valeur(const Json& args, std::string_view nom) {
    const Json* v = champ(args, nom);
    return v ? *v : Json(nullptr);
}

Json objet(const Json& args, std::string_view nom) {
    const Json* v = trouver(args, nom);
    if (!v) return Json::object();
    if (!v->is_object()) refuser(nom, "objet");
    return *v;
}

Json listeOuNul(const Json& args, std::string_view nom) {
    const Json* v = trouver(args, nom);
    if (!v) return nullptr;
    if (!v->is_array()) refuser(nom, "liste ou null");
    return *v;
}

// A field of another kind gives nullopt rather than an exception, which lets octets() go on to its
// other two sources.
std::optional<std::string> binaire(const Json& args, std::string_view nom) {
    const Json* v = champ(args, nom);
    if (!v || !v->is_binary()) return std::nullopt;
    const auto& octets = v->get_binary();
    return std::string(octets.begin(), octets.end());
}

Json enBinaire(std::string_view octets) {
    return Json::binary(Json::binary_t::container_type(octets.begin(), octets.end()));
}

std::string octets(const Json& args) {
    if (auto lus = binaire(args, "octets")) return *lus;
    auto chemin = texteOuNul(args, "chemin");
    auto base64 = texteOuNul(args, "base64");
    // Equal flags mean that both were given or neither was. An empty string counts as given, so
    // empty base64 text yields zero bytes.
    if (chemin.has_value() == base64.has_value()) {
        throw std::invalid_argument(
            "arguments « chemin » ou « base64 » : un seul des deux attendu");
    }
    return chemin ? lireFichier(*chemin) : decoderBase64(*base64);
}

}  // namespace fieldleaf::arguments
