/*
 * Builds the tutorial note in memory and writes nothing to the store. Cards are appended to
 * `blocs` in their final order, while the files they name are gathered beside them, once per hash.
 * The small lambdas of `construire` share that list and the current group, so the order of their
 * calls decides both the order of the note and the heading each card belongs to.
 */
#include "core/tutorial/tutoriel.hpp"

#include <cstdint>
#include <optional>

#include "core/base/octets.hpp"
#include "core/markup/balisage.hpp"
#include "core/media/gzip.hpp"
#include "core/model/derives.hpp"
#include "core/model/horloge.hpp"
#include "core/model/identifiants.hpp"
#include "core/model/note.hpp"
#include "core/tutorial/contenus_embarques.hpp"

namespace fieldleaf::tutoriel {

namespace {

// Drops everything from a '<' to the next '>', whatever stands between. A '<' with no '>' after it
// is ordinary text: "2 < 3" comes out unchanged.
std::string sansBalises(std::string_view m) {
    std::string texte;
    texte.reserve(m.size());
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i] == '<') {
            const std::size_t fin = m.find('>', i);
            if (fin != std::string_view::npos) {
                // Left on the '>' itself; the loop's ++i steps past it.
                i = fin;
                continue;
            }
        }
        texte += m[i];
    }
    return texte;
}

std::string enBlocs(std::string_view m) {
    std::string html;
    std::size_t debut = 0;
    while (true) {
        const std::size_t fin = m.find('\n', debut);
        // On the last line `fin` is npos, and npos - debut is at least what remains, so substr
        // takes the rest. "a\n\nb" gives three blocks, the middle one empty; a trailing newline
        // adds an empty block, and an empty message gives one.
        const std::string_view ligne = m.substr(debut, fin - debut);
        html += "<div>";
        html += ligne.empty() ? std::string_view("<br>") : ligne;
        html += "</div>";
        if (fin == std::string_view::npos) break;
        debut = fin + 1;
    }
    return html;
}

// The files of one note in order of first use, moved as they are into the resulting Exemple.
struct Fichiers {
    std::vector<FichierExemple> liste;

    // Stores the embedded file once and returns its hash.
    std::string ajouter(std::string_view nomEmbarque, std::string_view type, const Json& nom) {
        std::string octets(contenu(nomEmbarque));
        const std::string hash = sha256Hex(octets);
        // The same bytes asked for again keep the first descriptor: a different `type` or `nom` in
        // the later call is ignored.
        for (const auto& f : liste)
            if (texteDe(f.fichier, "hash") == hash) return hash;
        Json fichier = Json::object();
        fichier["hash"] = hash;
        fichier["type"] = type;
        // Read before `octets` is moved into the list below.
        fichier["taille"] = octets.size();
        fichier["nom"] = nom;
        liste.push_back({std::move(fichier), std::move(octets)});
        return hash;
    }
};

// The uncompressed size of the embedded model, read once.
std::int64_t tailleMaquette() {
    // Only the size is kept; the decompressed bytes are released at once. Initialisation of a
    // local static is thread-safe in C++.
    static const std::int64_t taille =
        static_cast<std::int64_t>(media::decompresserGzip(contenu("maison.ifc.gz")).size());
    return taille;
}

}  // namespace

Json champsMessage(std::string_view message) {
    Json champs = Json::object();
    champs["texte"] = sansBalises(message);
    // Works on the original message, not on the stripped text, since the blocks keep their tags.
    if (balisage::contientMiseEnForme(message)) champs["html"] = enBlocs(message);
    return champs;
}

Exemple construire(const i18n::Localisation& textes, std::string_view appareil,
                   std::string_view hlc, std::string_view instant) {
    const auto t = [&textes](std::string_view cle) {
        return textes.traduire("exemple." + std::string(cle));
    };
    Fichiers fichiers;
    Json blocs = Json::array();
    // Id of the heading opened last. While it is empty, cards are written without a `groupe`
    // field.
    std::optional<std::string> groupe;

    // Card fields in the order the card operations write them; the comment
    // (texte, html) then the group come last.
    const auto finir = [&](Json carte, std::string_view cle) {
        Json champs = champsMessage(t(cle));
        carte["texte"] = std::move(champs["texte"]);
        if (champs.contains("html")) carte["html"] = std::move(champs["html"]);
        if (groupe) carte["groupe"] = *groupe;
        blocs.push_back(std::move(carte));
    };
    const auto nouvelle = [](std::string_view type) {
        Json carte = Json::object();
        carte["id"] = nouvelId();
        carte["type"] = type;
        return carte;
    };
    // Opens a group. The heading is itself a card, but it does not go through `finir`, so it
    // carries no `groupe` and groups do not nest.
    const auto entete = [&](std::string_view cle) {
        Json carte = nouvelle("groupe");
        carte["texte"] = t(cle);
        // Taken before the card is moved into `blocs`, which leaves `carte` without its fields.
        groupe = carte["id"].get<std::string>();
        blocs.push_back(std::move(carte));
    };
    const auto texte = [&](std::string_view cle) { finir(nouvelle("texte"), cle); };
    const auto photo = [&](std::string_view nomEmbarque, std::string_view type) {
        Json carte = nouvelle("photo");
        // The nullptr becomes a JSON null: pictures have no name, unlike the PDF and the model
        // below.
        carte["cle"] = fichiers.ajouter(nomEmbarque, type, nullptr);
        return carte;
    };

    texte("intro");
    entete("formeTitre");
    texte("forme");
    entete("casesTitre");
    texte("cases");

    entete("photoTitre");
    {
        Json carte = photo("photo-dessinee.jpg", "jpeg");
        carte["origine"] = fichiers.ajouter("photo.jpg", "jpeg", nullptr);
        // Json::parse throws on malformed text, in which case no note is built at all.
        carte["traits"] = Json::parse(contenu("traits.json"));
        finir(std::move(carte), "photo");
    }

    entete("fusionTitre");
    {
        // One card for three pictures: the first is the card's own `cle`, the other two are
        // entries of `suite`, each with its own id.
        Json carte = photo("maison.jpg", "jpeg");
        Json suite = Json::array();
        for (const char* nom : {"arbres.jpg", "mer.jpg"}) {
            Json partie = Json::object();
            partie["id"] = nouvelId();
            partie["cle"] = fichiers.ajouter(nom, "jpeg", nullptr);
            suite.push_back(std::move(partie));
        }
        carte["suite"] = std::move(suite);
        finir(std::move(carte), "fusion");
    }

    entete("affichageTitre");
    finir(photo("affichage.png", "png"), "affichage");

    entete("pdfTitre");
    {
        Json carte = nouvelle("pdf");
        // Translated once, so that the file descriptor and the card carry the same name.
        const std::string nom = t("pdfNom");
        carte["cle"] = fichiers.ajouter("exemple.pdf", "pdf", nom);
        carte["nom"] = nom;
        finir(std::move(carte), "pdf");
    }

    entete("ifcTitre");
    {
        Json carte = nouvelle("maquette");
        const std::string nom = t("ifcNom");
        carte["cle"] = fichiers.ajouter("maison.ifc.gz", "ifc", nom);
        carte["nom"] = nom;
        // The uncompressed size, whereas `taille` in the file's descriptor counts the gzip bytes.
        carte["taille"] = tailleMaquette();
        finir(std::move(carte), "ifc");
    }

    entete("groupesTitre");
    texte("groupes1");
    finir(photo("dossier.png", "png"), "groupes2");
    texte("groupes3");

    entete("sauvegardeTitre");
    texte("sauvegarde");
    entete("synchroTitre");
    texte("synchro");

    // Closes the last group: the final text stands outside every heading, as the introduction
    // does.
    groupe.reset();
    texte("fin");

    Json note = nouvelleNote(std::string(kIdExemple), std::string(appareil), std::string(hlc),
                             std::string(instant), nullptr);
    note["titre"] = t("titre");
    note["blocs"] = std::move(blocs);
    // Last, from the finished note.
    note["contenu"] = texteRecherche(note);
    return {std::move(note), std::move(fichiers.liste)};
}

}  // namespace fieldleaf::tutoriel
