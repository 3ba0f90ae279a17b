/*
 * Measures traced wires, adds their lengths up by cable type and rebuilds wire lists that come
 * from outside. Lengths build on each other: the traced distance, then the reserve, then the
 * totals per type. Measuring and rebuilding share one test of what a point is, so the points kept
 * in a rebuilt list are exactly those that count in its length.
 */
#include "core/model/fils.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/model/identifiants.hpp"

namespace fieldleaf {
namespace {

struct Point {
    double x, y, z;
};

std::optional<Point> lirePoint(const Json& entree) {
    if (!entree.is_array() || entree.size() != 3) return std::nullopt;
    for (const Json& coordonnee : entree) {
        // One infinite or NaN coordinate would spoil the whole sum, so the point is refused.
        if (!coordonnee.is_number() || !std::isfinite(coordonnee.get<double>())) {
            return std::nullopt;
        }
    }
    return Point{entree[0].get<double>(), entree[1].get<double>(), entree[2].get<double>()};
}

// Lower case for ASCII and the accented Latin-1 capitals (É, À...), which is
// what cable names written by hand use.
std::string enMinusculesLatines(std::string_view texte) {
    std::string resultat;
    resultat.reserve(texte.size());
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const auto c = static_cast<unsigned char>(texte[i]);
        if (c >= 'A' && c <= 'Z') {
            resultat.push_back(static_cast<char>(c - 'A' + 'a'));
        } else if (c == 0xC3 && i + 1 < texte.size()) {
            // In UTF-8 these capitals and their small letters share the lead byte C3 and differ by
            // 0x20 in the second: É is C3 89, and 0x89 + 0x20 = 0xA9 gives é.
            auto suivant = static_cast<unsigned char>(texte[i + 1]);
            // U+00C0..U+00DE except U+00D7 (multiplication sign).
            if (suivant >= 0x80 && suivant <= 0x9E && suivant != 0x97) suivant += 0x20;
            resultat.push_back(texte[i]);
            resultat.push_back(static_cast<char>(suivant));
            ++i;
        } else {
            resultat.push_back(texte[i]);
        }
    }
    return resultat;
}

bool estHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

double longueurTracee(const Json& fil) {
    double longueur = 0;
    std::optional<Point> precedent;
    for (const Json& entree : listeDe(fil, "points")) {
        const auto point = lirePoint(entree);
        // `precedent` is kept, so the wire runs straight across a bad entry: (0,0,0), an
        // unreadable one, then (3,4,0) measure 5.
        if (!point) continue;
        if (precedent) {
            longueur += std::sqrt(std::pow(point->x - precedent->x, 2) +
                                  std::pow(point->y - precedent->y, 2) +
                                  std::pow(point->z - precedent->z, 2));
        }
        precedent = point;
    }
    return longueur;
}

double longueurTotale(const Json& fil) {
    const double tracee = longueurTracee(fil);
    // A reserve alone makes no wire: a single point with reserve 2 totals 0. Traced 5 with reserve
    // 2 gives 7, and with reserve -1 gives 5.
    if (!(tracee > 0)) return 0;
    return tracee + std::max(0.0, nombreDe(fil, "reserve"));
}

std::vector<TotalCable> totauxParType(const Json& fils) {
    std::vector<TotalCable> totaux;
    // Runs parallel to `totaux`: the key at a position belongs to the total at the same position,
    // so both must grow together.
    std::vector<std::string> cles;
    if (!fils.is_array()) return totaux;
    for (const Json& fil : fils) {
        const double total = longueurTotale(fil);
        // The exact comparison works because longueurTotale returns a plain 0 when nothing is
        // traced.
        if (total == 0) continue;
        const std::string type(rogner(texteDe(fil, "type")));
        const std::string cle = enMinusculesLatines(type);
        const auto trouve = std::find(cles.begin(), cles.end(), cle);
        if (trouve == cles.end()) {
            cles.push_back(cle);
            totaux.push_back({type, total, 1});
        } else {
            // "Cat6" with 5 m, then " cat6 " with 7 m, give one entry: "Cat6", 12 m, 2 wires.
            TotalCable& groupe = totaux[static_cast<std::size_t>(trouve - cles.begin())];
            groupe.metres += total;
            ++groupe.nombre;
        }
    }
    return totaux;
}

bool estCouleurFil(std::string_view texte) {
    return texte.size() == 7 && texte[0] == '#' &&
           std::all_of(texte.begin() + 1, texte.end(), estHex);
}

Json normaliserFils(const Json& venu) {
    Json fils = Json::array();
    if (!venu.is_array()) return fils;
    for (const Json& entree : venu) {
        if (!entree.is_object()) continue;
        // Built afresh, so fields other than the six set here are dropped.
        Json fil = Json::object();
        const std::string id = texteDe(entree, "id");
        fil["id"] = id.empty() ? nouvelId() : id;
        fil["nom"] = texteDe(entree, "nom");
        fil["type"] = texteDe(entree, "type");
        const std::string couleur = texteDe(entree, "couleur");
        fil["couleur"] = estCouleurFil(couleur) ? couleur : std::string(kCouleurFilParDefaut);
        const Json* reserve = champ(entree, "reserve");
        if (reserve && reserve->is_number() && std::isfinite(reserve->get<double>())) {
            // A valid reserve is copied as the JSON value it was, not through a double, so an
            // integer stays an integer.
            fil["reserve"] = reserve->get<double>() < 0 ? Json(0) : *reserve;
        } else {
            fil["reserve"] = 0;
        }
        Json points = Json::array();
        for (const Json& point : listeDe(entree, "points")) {
            if (lirePoint(point)) points.push_back(point);
        }
        fil["points"] = std::move(points);
        fils.push_back(std::move(fil));
    }
    return fils;
}

}  // namespace fieldleaf
