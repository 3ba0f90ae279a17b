#pragma once

// Wires traced on a model part (`fils`): lengths, totals by cable type, and
// the shape of wire lists arriving from outside.

#include <string>
#include <vector>

#include "core/model/record.hpp"

namespace fieldleaf {

inline constexpr std::string_view kCouleurFilParDefaut = "#e53935";

// Sum of the straight distances between consecutive points, in metres.
// Entries of `points` that are not three numbers are passed over.
double longueurTracee(const Json& fil);

// Traced length plus the (non-negative) reserve; 0 when nothing is traced.
double longueurTotale(const Json& fil);

struct TotalCable {
    std::string type;  // first trimmed spelling met
    double metres = 0;
    int nombre = 0;
};

// Wires with a non-zero total, grouped by trimmed `type` compared without case,
// in order of first appearance.
std::vector<TotalCable> totauxParType(const Json& fils);

// A wire list from a file: always a list of well-formed wires
// {id, nom, type, couleur, reserve, points}.
Json normaliserFils(const Json& venu);

// True for "#" followed by exactly six hexadecimal digits, either case.
bool estCouleurFil(std::string_view texte);

}  // namespace fieldleaf
