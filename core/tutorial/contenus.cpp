/*
 * Finds an embedded tutorial file by exact name in a linear scan and returns a view of its bytes,
 * not a copy; an unknown name throws.
 */
#include <stdexcept>
#include <string>

#include "core/tutorial/contenus_embarques.hpp"

namespace fieldleaf::tutoriel {

std::string_view contenu(std::string_view nom) {
    for (std::size_t i = 0; i < kNombreContenus; ++i) {
        const ContenuEmbarque& c = kContenusEmbarques[i];
        if (nom == c.nom) return {reinterpret_cast<const char*>(c.octets), c.taille};
    }
    throw std::logic_error("contenu du tutoriel absent : " + std::string(nom));
}

}  // namespace fieldleaf::tutoriel
