// Media cards: the file is stored first (under the SHA-256 of its bytes), then
// the card is added through modifier(). A file stored for a note that has
// disappeared meanwhile is removed by the next cleaning.
//
// The overloads taking ContenuHache are what the bridge calls: the picture
// was taken in and the bytes hashed on the worker lane, so the engine only
// stores them. The others hash here, for callers already off the window.

#include "core/base/erreur.hpp"
#include "core/media/photo.hpp"
#include "core/model/cartes.hpp"
#include "core/model/identifiants.hpp"
#include "core/repository/depot.hpp"

namespace fieldleaf {
namespace {

bool commencePar(std::string_view octets, std::string_view signature) {
    return octets.substr(0, signature.size()) == signature;
}

ContenuHache hacherCopie(std::string_view octets) {
    return hacher(Octets(octets));
}

}  // namespace

std::string Depot::stockerFichier(const ContenuHache& contenu, std::string_view type,
                                  const Json& nom) {
    stockage_.ecrireFichier(
        Json{{"hash", contenu.hash()}, {"type", type}, {"taille", contenu.taille()}, {"nom", nom}},
        contenu);
    return contenu.hash();
}

std::string Depot::ajouterPhoto(std::string_view noteId, std::string_view image,
                                const std::optional<std::string>& groupe) {
    return ajouterPhotoPrise(noteId, hacher(media::prendrePhoto(image).jpeg), groupe);
}

std::string Depot::ajouterPhotoPrise(std::string_view noteId, const ContenuHache& jpeg,
                                     const std::optional<std::string>& groupe) {
    const std::string cle = stockerFichier(jpeg, "jpeg", nullptr);
    std::string id;
    modifier(noteId, [&](Json& note) {
        id = texteDe(cartes::ajouterPhoto(note, cle, groupe), "id");
        return true;
    });
    return id;
}

std::string Depot::ajouterPdf(std::string_view noteId, std::string_view octets,
                              std::string_view nom, const std::optional<std::string>& groupe) {
    return ajouterPdf(noteId, hacherCopie(octets), nom, groupe);
}

std::string Depot::ajouterPdf(std::string_view noteId, const ContenuHache& pdf,
                              std::string_view nom, const std::optional<std::string>& groupe) {
    const std::string cle = stockerFichier(pdf, "pdf", std::string(nom));
    std::string id;
    modifier(noteId, [&](Json& note) {
        id = texteDe(cartes::ajouterPdf(note, cle, std::string(nom), groupe), "id");
        return true;
    });
    return id;
}

std::string Depot::ajouterMaquette(std::string_view noteId, std::string_view gzip,
                                   std::string_view nom, std::int64_t taille,
                                   const std::optional<std::string>& groupe) {
    return ajouterMaquette(noteId, hacherCopie(gzip), nom, taille, groupe);
}

std::string Depot::ajouterMaquette(std::string_view noteId, const ContenuHache& gzip,
                                   std::string_view nom, std::int64_t taille,
                                   const std::optional<std::string>& groupe) {
    // Stored models are read back as gzip by every device: refuse anything else
    // before it is stored.
    if (!commencePar(gzip.octets(), "\x1f\x8b")) {
        throw Erreur("gzip", "la maquette n'est pas compressée en gzip");
    }
    const std::string cle = stockerFichier(gzip, "ifc", std::string(nom));
    std::string id;
    modifier(noteId, [&](Json& note) {
        id = texteDe(cartes::ajouterMaquette(note, cle, std::string(nom), taille, groupe), "id");
        return true;
    });
    return id;
}

std::string Depot::ajouterVueMaquette(std::string_view noteId, std::string_view partId,
                                      std::string_view image, std::string_view commentaire) {
    return ajouterVueMaquettePrise(noteId, partId, hacher(media::prendrePhoto(image).jpeg),
                                   commentaire);
}

std::string Depot::ajouterVueMaquettePrise(std::string_view noteId, std::string_view partId,
                                           const ContenuHache& jpeg, std::string_view commentaire) {
    const std::string cle = stockerFichier(jpeg, "jpeg", nullptr);
    std::string id;
    modifier(noteId, [&](Json& note) {
        id = texteDe(
            cartes::ajouterImageApres(note, cle, std::string(partId), std::string(commentaire)),
            "id");
        return true;
    });
    return id;
}

std::optional<Json> Depot::enregistrerDessin(std::string_view noteId, std::string_view partId,
                                             const std::optional<std::string>& image,
                                             const Json& traits) {
    std::optional<ContenuHache> contenu;
    if (image) contenu = hacherCopie(*image);
    return enregistrerDessinHache(noteId, partId, contenu, traits);
}

std::optional<Json> Depot::enregistrerDessinHache(std::string_view noteId, std::string_view partId,
                                                  const std::optional<ContenuHache>& image,
                                                  const Json& traits) {
    std::optional<cartes::Dessin> dessin;
    if (image && traits.is_array() && !traits.empty()) {
        // The drawn picture is stored as it is, so it must at least be a JPEG.
        if (!commencePar(image->octets(), "\xff\xd8\xff")) {
            throw Erreur("image", "le dessin n'est pas une image JPEG");
        }
        dessin = cartes::Dessin{stockerFichier(*image, "jpeg", nullptr), traits};
    }
    auto note = modifier(
        noteId, [&](Json& n) { return cartes::enregistrerDessin(n, std::string(partId), dessin); });
    nettoyer();
    return note;
}

}  // namespace fieldleaf
