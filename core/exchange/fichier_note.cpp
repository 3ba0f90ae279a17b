/*
 * Converts a note to and from a single zip archive: note.json describes the cards, and the media
 * contents are separate members that it names. Writing builds the whole description first, because
 * naming a content is what queues it, then writes note.json and streams the queued contents in the
 * same order. Reading checks the description, gives every card a new id, loads the media within
 * one shared byte budget, and finally moves the links between cards from the old ids to the new
 * ones. The files read are handed back with the note.
 */
#include "core/exchange/fichier_note.hpp"

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/base/cout_json.hpp"
#include "core/exchange/codes.hpp"
#include "core/exchange/nom_partie.hpp"
#include "core/exchange/zip.hpp"
#include "core/model/cartes.hpp"
#include "core/model/derives.hpp"
#include "core/model/fils.hpp"
#include "core/model/genres_fichiers.hpp"
#include "core/model/horloge.hpp"
#include "core/model/identifiants.hpp"
#include "core/model/note.hpp"
#include "core/model/parties.hpp"
#include "core/model/vue_groupes.hpp"

namespace fs = std::filesystem;

namespace fieldleaf::echange {

namespace {

constexpr std::string_view kMembreNote = "note.json";
// note.json is text; a media member is at most a model (100 MB as stored).
constexpr std::uint64_t kLimiteDescriptionNote = 16ull << 20;

// Control characters and those Windows refuses in file names. Bytes from 0x80 up pass, so
// multi-byte UTF-8 characters come through whole.
bool interdit(unsigned char c) {
    return c < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' ||
           c == '<' || c == '>' || c == '|';
}

// Length in bytes of the UTF-8 sequence starting with `c` (1 for a stray byte).
std::size_t longueurUtf8(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

// True only for a non-empty string: a missing field, null, a number or "" all count as absent.
bool renseigne(const Json& objet, std::string_view cle) {
    const Json* v = champ(objet, cle);
    return v && v->is_string() && !v->get_ref<const std::string&>().empty();
}

// Writing ---------------------------------------------------------------------------

class Membres {
  public:
    explicit Membres(SourceContenus& contenus) : contenus_(contenus) {}

    // The member name for this content in this directory, made at first meeting.
    std::string nom(const std::string& dossier, const Json& partie, std::string_view cle) {
        // The key is the directory with the hash: a content used twice as a photo is written once,
        // but one used both as a photo and as an original gets a member in each directory.
        const std::string hash = texteDe(partie, cle);
        auto cleMembre = std::make_pair(dossier, hash);
        if (auto it = noms_.find(cleMembre); it != noms_.end()) return it->second;
        // This stream serves only to prove the content exists and to look at its first bytes;
        // fabriquerFichierNote opens another to copy it.
        auto flux = hash.empty() ? std::nullopt : contenus_.ouvrir(hash);
        if (!flux) echouer(kIllisible, "fichier absent du stockage : " + hash);
        std::string extension;
        if (dossier == "documents") {
            extension = ".pdf";
        } else if (dossier == "maquettes") {
            extension = ".ifc.gz";
        } else {
            // The source may give fewer bytes than asked, hence the loop; 0 ends it early. A
            // content shorter than two bytes is named .jpg.
            char debut[2] = {0, 0};
            std::size_t lu = 0;
            while (lu < 2 && lu < flux->taille) {
                std::size_t n = flux->source(debut + lu, 2 - lu);
                if (n == 0) break;
                lu += n;
            }
            // 137 and 80 are the first two bytes of the PNG signature; everything else is taken as
            // JPEG.
            const bool png = lu == 2 && static_cast<unsigned char>(debut[0]) == 137 &&
                             static_cast<unsigned char>(debut[1]) == 80;
            extension = png ? ".png" : ".jpg";
        }
        // One counter runs across all directories, so numbers are not repeated: photos/001.jpg may
        // be followed by documents/002.pdf. Past 999 the number simply grows to four digits.
        std::string numero = std::to_string(++compteur_);
        if (numero.size() < 3) numero.insert(0, 3 - numero.size(), '0');
        std::string membre = dossier + "/" + numero + extension;
        noms_.emplace(std::move(cleMembre), membre);
        // Recorded once per member, at first meeting. Any name returned from here must end up in
        // the archive, and this list is what guarantees it.
        ordre_.emplace_back(membre, hash);
        return membre;
    }

    const std::vector<std::pair<std::string, std::string>>& ordre() const { return ordre_; }

  private:
    SourceContenus& contenus_;
    int compteur_ = 0;
    std::map<std::pair<std::string, std::string>, std::string> noms_;
    std::vector<std::pair<std::string, std::string>> ordre_;  // (member, hash)
};

// The media fields of a part, in the file's order: `type` only for a part of
// a `suite` (a card keeps its own).
void ecrireMedia(Json& entree, const Json& partie, Membres& membres, bool& maquette) {
    switch (genrePartie(partie)) {
        case GenrePartie::Pdf:
            entree["nom"] = nomPartieOu(partie, "document.pdf");
            entree["fichier"] = membres.nom("documents", partie, "cle");
            break;
        case GenrePartie::Maquette: {
            // Only ever set, never cleared: one model anywhere in the note, even inside a suite,
            // decides the version written in note.json.
            maquette = true;
            entree["nom"] = nomPartieOu(partie, "maquette.ifc");
            // The size, threads and recap are written only when they hold something; lireMedia
            // accepts their absence.
            if (nombreDe(partie, "taille") != 0) entree["taille"] = partie["taille"];
            entree["fichier"] = membres.nom("maquettes", partie, "cle");
            if (!listeDe(partie, "fils").empty()) entree["fils"] = partie["fils"];
            if (renseigne(partie, "recap")) entree["recap"] = partie["recap"];
            break;
        }
        case GenrePartie::Photo:
            entree["fichier"] = membres.nom("photos", partie, "cle");
            // A photo with an original takes two members, one for each image. The strokes go with
            // the original: without one they are not written, and with one they are always an
            // array, empty if need be.
            if (renseigne(partie, "origine")) {
                entree["origine"] = membres.nom("originales", partie, "origine");
                const Json* traits = champ(partie, "traits");
                entree["traits"] = traits && traits->is_array() ? *traits : Json::array();
            }
            break;
    }
}

Json entreeCarte(const Json& carte, Membres& membres, bool& maquette) {
    Json entree = Json::object();
    entree["id"] = texteDe(carte, "id");
    const Json* type = champ(carte, "type");
    // A card without a type is written as a text card.
    entree["type"] = type ? *type : Json("texte");
    entree["texte"] = texteDe(carte, "texte");
    // An empty html string is written too, whereas groupe needs some text; lireFichierNote drops
    // an empty html.
    if (const Json* html = champ(carte, "html"); html && html->is_string()) entree["html"] = *html;
    if (renseigne(carte, "groupe")) entree["groupe"] = carte["groupe"];
    // Text and group cards end here: what follows needs a media content.
    if (!estCarteMedia(carte)) return entree;
    ecrireMedia(entree, carte, membres, maquette);
    Json suite = Json::array();
    for (const Json& partie : listeDe(carte, "suite")) {
        if (!partie.is_object()) continue;
        Json p = Json::object();
        // The type comes from genrePartie rather than from the part's own field, so each part of a
        // suite carries an explicit type in the file.
        switch (genrePartie(partie)) {
            case GenrePartie::Pdf:
                p["type"] = "pdf";
                break;
            case GenrePartie::Maquette:
                p["type"] = "maquette";
                break;
            case GenrePartie::Photo:
                p["type"] = "photo";
                break;
        }
        ecrireMedia(p, partie, membres, maquette);
        suite.push_back(std::move(p));
    }
    if (!suite.empty()) entree["suite"] = std::move(suite);
    return entree;
}

// Reading ---------------------------------------------------------------------------

struct Archive {
    std::unique_ptr<zip::Lecteur> zip;
    Json description;
};

// Takes over the reader and returns it with the parsed description, so that media can still be
// read from it. After this check the callers can rely on blocs being an array.
Archive ouvrir(std::unique_ptr<zip::Lecteur> lecteur) {
    Archive a{std::move(lecteur), {}};
    const zip::Membre* membre = a.zip->trouver(kMembreNote);
    if (!membre) echouer(kIllisible, "pas de note.json");
    // The limit applies while the member is being read, before any JSON is parsed.
    a.description = lireJsonExterneBorne(a.zip->lire(*membre, kLimiteDescriptionNote));
    const Json& d = a.description;
    if (!texteEgal(d, "format", kFormatNote) || !champ(d, "blocs") || !d["blocs"].is_array())
        echouer(kIllisible, "pas une note .brivane");
    // A missing or non-numeric version is accepted. A greater one has its own code, tested after
    // the format, so that a foreign file is reported as unreadable and not as too recent.
    const Json* version = champ(d, "version");
    if (version && version->is_number() && version->get<double>() > kVersionNoteMax)
        echouer(kVersion, "version " + version->dump());
    return a;
}

class Fichiers {
  public:
    // The budget covers all the media of one note together, not each file.
    Fichiers(zip::Lecteur& zip, std::uint64_t limite) : zip_(zip), reste_(limite) {}

    // The hash of the member named by `cle`, stored once per content; nullopt
    // when the reference is absent, empty or names no member.
    std::optional<std::string> resoudre(const Json& entree, std::string_view cle,
                                        const Json& nom = nullptr) {
        const std::string reference = texteDe(entree, cle);
        if (reference.empty()) return std::nullopt;
        // A member already read is not read again and costs nothing more from the budget.
        if (auto it = parMembre_.find(reference); it != parMembre_.end()) return it->second;
        const zip::Membre* membre = zip_.trouver(reference);
        if (!membre) return std::nullopt;
        // The files are kept until the whole note is accepted: all of them
        // together stay within the budget, whatever each one claims.
        ContenuHache contenu = zip_.lireHache(*membre, reste_);
        // With a limit of 100, a member of 60 bytes leaves 40 for all the following ones. The
        // subtraction is unsigned and relies on lireHache returning no more than the reste_ it was
        // given.
        reste_ -= contenu.taille();
        std::string hash = contenu.hash();
        parMembre_.emplace(reference, hash);
        // Two members with the same bytes give one stored file, which keeps the name and type of
        // the first one met; both are still counted in the budget.
        if (!dejaVus_.contains(hash)) {
            dejaVus_.emplace(hash, fichiers_.size());
            Json d = Json::object();
            d["hash"] = hash;
            d["type"] = std::string(typeDuNomFichier(reference));
            d["taille"] = contenu.taille();
            d["nom"] = nom;
            // The description is completed before contenu is moved, since its size is read from
            // it.
            fichiers_.push_back(FichierLu{std::move(d), std::move(contenu)});
        }
        return hash;
    }

    // Empties the list, so it is called once, after the last resoudre().
    std::vector<FichierLu> prendre() { return std::move(fichiers_); }

  private:
    zip::Lecteur& zip_;
    std::uint64_t reste_;
    std::unordered_map<std::string, std::string> parMembre_;
    std::unordered_map<std::string, std::size_t> dejaVus_;
    std::vector<FichierLu> fichiers_;
};

// The media fields read into `vers`; false when its file gives nothing.
bool lireMedia(Json& vers, const Json& entree, Fichiers& fichiers, GenrePartie genre) {
    // The main file is resolved before anything is written into vers, so a false return leaves
    // vers as it was.
    switch (genre) {
        case GenrePartie::Pdf: {
            std::string nom = nomPartieOu(entree, "document.pdf");
            auto cle = fichiers.resoudre(entree, "fichier", nom);
            if (!cle) return false;
            vers["cle"] = *cle;
            vers["nom"] = nom;
            return true;
        }
        case GenrePartie::Maquette: {
            std::string nom = nomPartieOu(entree, "maquette.ifc");
            auto cle = fichiers.resoudre(entree, "fichier", nom);
            if (!cle) return false;
            vers["cle"] = *cle;
            vers["nom"] = nom;
            // A size that is not a finite number is left out and the model is kept.
            if (const Json* t = champ(entree, "taille");
                t && t->is_number() && std::isfinite(t->get<double>()))
                vers["taille"] = *t;
            // normaliserFils is given null when the file has no threads; an empty result is not
            // stored.
            Json fils = normaliserFils(champ(entree, "fils") ? entree["fils"] : Json(nullptr));
            if (!fils.empty()) vers["fils"] = std::move(fils);
            if (const Json* r = champ(entree, "recap"); r && r->is_string()) vers["recap"] = *r;
            return true;
        }
        case GenrePartie::Photo: {
            // No name is passed, so the file's description has a null nom.
            auto cle = fichiers.resoudre(entree, "fichier");
            if (!cle) return false;
            vers["cle"] = *cle;
            // A missing original does not lose the photo: it is kept without its original and
            // without strokes.
            if (auto origine = fichiers.resoudre(entree, "origine")) {
                vers["origine"] = *origine;
                const Json* traits = champ(entree, "traits");
                vers["traits"] = traits && traits->is_array() ? *traits : Json::array();
            }
            return true;
        }
    }
    return false;
}

// Anything else counts as a photo, including a suite part that has no type. For cards, the caller
// has already kept only the three media types.
GenrePartie genreCarte(std::string_view type) {
    if (type == "pdf") return GenrePartie::Pdf;
    if (type == "maquette") return GenrePartie::Maquette;
    return GenrePartie::Photo;
}

// Replaces a link to a card id of the file by its new id, or removes it.
void relier(Json& objet, std::string_view cle,
            const std::unordered_map<std::string, std::string>& ids) {
    const Json* lien = champ(objet, cle);
    if (!lien) return;
    // A link that is not a string is treated like one to an unknown id: the field is removed.
    auto it = lien->is_string() ? ids.find(lien->get<std::string>()) : ids.end();
    if (it == ids.end())
        retirerChamp(objet, cle);
    else
        objet[std::string(cle)] = it->second;
}

}  // namespace

std::string nomFichierNote(std::string_view titre, std::string_view repli) {
    // The fallback is used as given when the title is empty once trimmed, but goes through the
    // same replacement and length limit.
    std::string_view source = rogner(titre);
    if (source.empty()) source = repli;
    std::string nom;
    bool dansSerie = false;
    for (unsigned char c : source) {
        if (interdit(c)) {
            // A run of forbidden characters gives a single underscore: "A<>B" becomes "A_B".
            if (!dansSerie) nom.push_back('_');
            dansSerie = true;
        } else {
            nom.push_back(static_cast<char>(c));
            dansSerie = false;
        }
    }
    // 80 UTF-16 units; a character that would be cut in half is left out.
    std::size_t unites = 0;
    std::size_t fin = 0;
    while (fin < nom.size()) {
        const std::size_t n = longueurUtf8(static_cast<unsigned char>(nom[fin]));
        // Four-byte sequences are the characters that take a surrogate pair in UTF-16. After 79
        // units such a character would reach 81, so the name stops before it.
        const std::size_t u = n == 4 ? 2 : 1;
        if (unites + u > 80) break;
        unites += u;
        // Bounded because malformed text may end in the middle of a sequence.
        fin = std::min(nom.size(), fin + n);
    }
    nom.resize(fin);
    return nom + ".brivane";
}

void fabriquerFichierNote(const Json& note, SourceContenus& contenus, const fs::path& chemin,
                          std::string_view auteur, std::int64_t maintenantMs) {
    // Filled by entreeCarte as the cards are converted; its order then drives the copying of
    // contents below.
    Membres membres(contenus);
    bool maquette = false;
    Json blocs = Json::array();
    // Entries that are not objects are skipped.
    for (const Json& carte : listeDe(note, "blocs")) {
        if (carte.is_object()) blocs.push_back(entreeCarte(carte, membres, maquette));
    }
    Json description = Json::object();
    description["format"] = kFormatNote;
    // Known only once every card has been converted, which is why blocs is built before the rest.
    // A note without a model stays at 2, so readers that stop at 2 can still open it.
    description["version"] = maquette ? 3 : 2;
    description["titre"] = texteDe(note, "titre");
    description["auteur"] = auteur;
    description["modifie_le"] = champ(note, "modifie_le") ? note["modifie_le"] : Json("");
    description["exporte_le"] = instantIso(maintenantMs);
    description["blocs"] = std::move(blocs);

    zip::Ecrivain ecrivain(chemin, maintenantMs);
    // Written before the media; it already holds their member names.
    ecrivain.ajouter(kMembreNote, description.dump(1), zip::Compression::deflate);
    for (const auto& [membre, hash] : membres.ordre()) {
        // Opened afresh, since the first stream was partly consumed for the signature. The content
        // is looked up again here, and its absence stops the export.
        auto flux = contenus.ouvrir(hash);
        if (!flux) echouer(kIllisible, "fichier absent du stockage : " + hash);
        ecrivain.ajouterFlux(membre, flux->taille, flux->source);
    }
    // Comes after every member that note.json names has been added.
    ecrivain.fermer();
}

std::string titreFichierNote(const fs::path& chemin) {
    return titreFichierNote(std::make_unique<zip::Lecteur>(chemin));
}

std::string titreFichierNote(std::unique_ptr<zip::Lecteur> archive) {
    // Goes through the same format and version checks as a full read, but loads no media.
    Archive a = ouvrir(std::move(archive));
    return texteDe(a.description, "titre");
}

NoteLue lireFichierNote(const fs::path& chemin, std::string_view appareil, std::string_view hlc,
                        std::int64_t maintenantMs, std::uint64_t limite) {
    return lireFichierNote(std::make_unique<zip::Lecteur>(chemin), appareil, hlc, maintenantMs,
                           limite);
}

NoteLue lireFichierNote(std::unique_ptr<zip::Lecteur> archive, std::string_view appareil,
                        std::string_view hlc, std::int64_t maintenantMs, std::uint64_t limite) {
    Archive a = ouvrir(std::move(archive));
    // Refers to the reader owned by the archive, which must outlive it.
    Fichiers fichiers(*a.zip, limite);
    std::unordered_map<std::string, std::string> ids;
    const Json& entrees = a.description["blocs"];
    std::vector<std::string> nouveaux;
    // Every new id is drawn before any card is built, so a link may point to a card further down
    // the list. The ids are new so that importing the same file twice gives distinct cards.
    for (const Json& entree : entrees) {
        nouveaux.push_back(nouvelId());
        std::string ancien = texteDe(entree, "id");
        // When two cards share an id, each still gets its own new one, but emplace keeps the
        // first, so links lead to the first card.
        if (!ancien.empty()) ids.emplace(std::move(ancien), nouveaux.back());
    }

    Json blocs = Json::array();
    for (std::size_t i = 0; i < entrees.size(); ++i) {
        const Json& entree = entrees[i];
        Json carte = Json::object();
        // Indexed by the position in the file, not in blocs: a card dropped below does not shift
        // the ids of the next ones.
        carte["id"] = nouveaux[i];
        carte["type"] = "texte";
        carte["texte"] = texteDe(entree, "texte");
        if (renseigne(entree, "html")) carte["html"] = entree["html"];
        if (renseigne(entree, "groupe")) carte["groupe"] = entree["groupe"];
        const std::string type = texteDe(entree, "type");
        if (type == "photo" || type == "pdf" || type == "maquette") {
            carte["type"] = type;
            // A media card whose main file is not in the archive is dropped whole, with its text
            // and its suite.
            if (!lireMedia(carte, entree, fichiers, genreCarte(type))) continue;
            Json suite = Json::array();
            for (const Json& p : listeDe(entree, "suite")) {
                Json partie = Json::object();
                partie["id"] = nouvelId();
                const std::string typePartie = texteDe(p, "type");
                // Photo parts, and those of unknown type, are left without a type.
                if (typePartie == "pdf" || typePartie == "maquette") partie["type"] = typePartie;
                // Only the part whose file is missing is left out; the card and its other parts
                // stay.
                if (lireMedia(partie, p, fichiers, genreCarte(typePartie)))
                    suite.push_back(std::move(partie));
            }
            if (!suite.empty()) carte["suite"] = std::move(suite);
        } else {
            // An unknown type falls back to a text card, so its text is kept.
            carte["type"] = type == "groupe" ? "groupe" : "texte";
        }
        blocs.push_back(std::move(carte));
    }
    // Until here groupe and recap still hold the file's ids; none may remain, as they mean nothing
    // in the new note.
    for (Json& carte : blocs) {
        relier(carte, "groupe", ids);
        for (Json* partie : partiesBrutes(carte)) {
            if (genrePartie(*partie) == GenrePartie::Maquette) relier(*partie, "recap", ids);
        }
    }

    // The imported note is a new one, with its own id, this device and the given time; the author
    // and the dates in the file are not carried over.
    Json note = nouvelleNote(nouvelId(), std::string(appareil), std::string(hlc),
                             instantIso(maintenantMs), nullptr);
    note["titre"] = texteDe(a.description, "titre");
    note["blocs"] = std::move(blocs);
    // Needs the final cards and links. The search text comes after it, to be computed from the
    // note as it will be returned.
    cartes::normaliserDisposition(note);
    note["contenu"] = texteRecherche(note);
    return NoteLue{std::move(note), fichiers.prendre()};
}

}  // namespace fieldleaf::echange
