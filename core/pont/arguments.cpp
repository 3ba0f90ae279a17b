/*
 * Type-checks the fields of a bridge call's JSON arguments and turns them into C++ values. Apart
 * from valeur, which hands back any kind as given, the single-field readers go through trouver, so
 * an explicit null counts as absent, and they end in refuser on a wrong kind. octets builds on
 * texteOuNul to load content from a file path or from base64 text.
 */
#include "core/pont/arguments.hpp"

#include <cmath>

#include "core/base/erreur.hpp"
#include "core/base/fichiers.hpp"

namespace fieldleaf::arguments {
void refuser(std::string_view nom, std::string_view attendu) {
    throw Erreur(std::string(codes::kArgument),
                 "argument « " + std::string(nom) + " » : " + std::string(attendu) + " attendu");
}

namespace {

const Json* trouver(const Json& args, std::string_view nom) {
    const Json* v = champ(args, nom);
    return (v && !v->is_null()) ? v : nullptr;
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
        // Doubles hold every whole number exactly up to 2^53, about 9.007e15, so below 9.0e15 the
        // cast is exact and cannot overflow. 3.0 gives 3; 3.5, infinity and 1e16 fall through to
        // refuser.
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

Octets octets(const Json& args, std::size_t limite) {
    auto chemin = texteOuNul(args, "chemin");
    auto base64 = texteOuNul(args, "base64");
    // Equal flags mean both were given or neither was. Past this test exactly one holds a value,
    // which is why *base64 is read below without a check.
    if (chemin.has_value() == base64.has_value()) {
        throw Erreur(std::string(codes::kArgument),
                     "arguments « chemin » ou « base64 » : un seul des deux attendu");
    }
    if (chemin) return lireFichier(cheminUtf8(*chemin), limite);
    Octets donnees = depuisBase64Page(*base64);
    // The limit applies to the decoded bytes, about three quarters of the base64 length; a content
    // of exactly limite bytes passes.
    if (donnees.size() > limite) throw Erreur(std::string(codes::kTrop), "contenu trop volumineux");
    return donnees;
}

}  // namespace fieldleaf::arguments
