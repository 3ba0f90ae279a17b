/*
 * Takes IFC files in as gzip bytes and writes stored ones back out decompressed. On the way in,
 * the worker lane compresses and hashes, then the engine stores what it finds in `contenu` and
 * `etat`. On the way out, the engine reads the bytes and the worker lane unpacks them into the
 * file. What `etat` holds differs between operations, so each pair of steps must agree on its
 * type.
 */
#include "core/pont/operations_maquette.hpp"

#include <fstream>
#include <memory>

#include "core/base/erreur.hpp"
#include "core/base/fichiers.hpp"
#include "core/exchange/ecriture_atomique.hpp"
#include "core/media/maquette.hpp"
#include "core/pont/accords_chemins.hpp"
#include "core/pont/arguments.hpp"
#include "core/repository/depot.hpp"

namespace fieldleaf::pont_maquette {

namespace a = arguments;
namespace fs = std::filesystem;

namespace {

fs::path chemin(const Json& args) {
    const std::string texte = a::texte(args, "chemin");
    if (texte.empty()) a::refuser("chemin", "chemin de fichier");
    return cheminUtf8(texte);
}

// The stored gzip bytes, from the engine to the worker lane.
using Stockee = std::shared_ptr<const std::string>;

}  // namespace

void enTeteMaquettePreparer(Appel& c) {
    c.etat = std::make_shared<Json>(media::fichierIfc(chemin(c.arguments)));
}

Json resultatPrepare(Session&, Appel& c) {
    const auto* r = std::any_cast<std::shared_ptr<Json>>(&c.etat);
    if (!r || !*r) throw Erreur(std::string(codes::kArgument), "appel non préparé");
    return **r;
}

void ajouterMaquetteFichierPreparer(Appel& c) {
    media::MaquetteCompressee m = media::compresserMaquette(chemin(c.arguments));
    // Stored as a plain number, not behind a pointer; ajouterMaquetteFichier casts to exactly
    // std::uint64_t, so `taille` must keep that type.
    c.etat = m.taille;
    c.contenu = hacher(std::move(m.gzip));
}

Json ajouterMaquetteFichier(Session& s, Appel& c) {
    const auto* taille = std::any_cast<std::uint64_t>(&c.etat);
    if (!c.contenu || !taille) throw Erreur(std::string(codes::kArgument), "maquette non préparée");
    std::string nom = a::texteOuNul(c.arguments, "nom").value_or("");
    // An absent, null or empty name all end up here.
    if (nom.empty()) nom = "maquette.ifc";
    return s.depot.ajouterMaquette(a::texte(c.arguments, "noteId"), *c.contenu, nom,
                                   static_cast<std::int64_t>(*taille),
                                   a::texteOuNul(c.arguments, "groupe"));
}

void ecrireMaquetteVerifier(Appel& c) {
    exigerEcriture(c.accords.get(), chemin(c.arguments));
    // Called for its refusal alone, before the engine is asked for the bytes.
    a::texte(c.arguments, "hash");
}

Json ecrireMaquette(Session& s, Appel& c) {
    const std::string hash = a::texte(c.arguments, "hash");
    auto octets = s.depot.lireFichier(hash);
    if (!octets) throw Erreur(std::string(codes::kIntrouvable), "maquette absente : " + hash);
    // The bytes are moved, and the const is part of the type: a shared_ptr<std::string> would fail
    // the cast in ecrireMaquetteFinir.
    c.etat = Stockee(std::make_shared<const std::string>(std::move(*octets)));
    return nullptr;
}

Json ecrireMaquetteFinir(Appel& c, Json resultat, const SurMoteur&) {
    const auto* stockee = std::any_cast<Stockee>(&c.etat);
    if (!stockee || !*stockee) throw Erreur(std::string(codes::kArgument), "maquette non lue");
    echange::EcritureAtomique ecriture(chemin(c.arguments));
    {
        // The block closes the stream before valider() puts the file in place.
        std::ofstream sortie(ecriture.partiel(), std::ios::binary | std::ios::trunc);
        if (!sortie) throw Erreur(std::string(codes::kFichier), "écriture impossible");
        // Pieces are written as they come, so the unpacked model is not gathered here; the throw
        // stops the unpacking at the first failed write.
        media::decompresserGzipVers(**stockee, [&](std::string_view morceau) {
            if (!sortie.write(morceau.data(), static_cast<std::streamsize>(morceau.size())))
                throw Erreur(std::string(codes::kFichier), "écriture impossible");
        });
        // Buffered bytes may fail only when flushed, so the stream is tested once more.
        sortie.flush();
        if (!sortie) throw Erreur(std::string(codes::kFichier), "écriture impossible");
    }
    ecriture.valider();
    return resultat;
}

}  // namespace fieldleaf::pont_maquette
