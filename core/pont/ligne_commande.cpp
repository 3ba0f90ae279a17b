#include "core/pont/ligne_commande.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/base/ascii.hpp"
#include "core/base/erreur.hpp"
#include "core/base/json_externe.hpp"
#include "core/i18n/localisation.hpp"

namespace fieldleaf {
namespace {

struct Verbe {
    std::string_view nom;
    std::string_view usage;  // the words after the verb
    std::size_t mots;
};

constexpr std::array<Verbe, 7> kVerbes{{
    {"import", "FICHIER.brivane", 1},
    {"export-note", "ID_NOTE SORTIE.brivane", 2},
    {"export-word", "ID_NOTE SORTIE.docx", 2},
    {"export-pdf", "ID_NOTE SORTIE.pdf", 2},
    {"backup", "SORTIE.fieldleaf", 1},
    {"restore", "FICHIER.fieldleaf", 1},
    {"code", "", 0},
}};

bool exporteUneNote(const CommandeLigne& c) {
    return c.verbe == "export-note" || c.verbe == "export-word" || c.verbe == "export-pdf";
}

const Verbe* trouverVerbe(std::string_view nom) {
    for (const Verbe& v : kVerbes)
        if (v.nom == nom) return &v;
    return nullptr;
}

std::string absolu(const std::string& chemin, const std::filesystem::path& dossierTravail) {
    std::filesystem::path p(chemin);
    if (p.is_relative()) p = dossierTravail / p;
    return p.lexically_normal().string();
}

// The file the command reads or writes, for messages; "" for `code`.
std::string fichierDe(const CommandeLigne& c) {
    return c.arguments.empty() ? std::string() : c.arguments.back();
}

// "code" alone, "backup SORTIE.fieldleaf": the verb and its words.
std::string formeDe(const Verbe& v) {
    return v.usage.empty() ? std::string(v.nom) : std::string(v.nom) + " " + std::string(v.usage);
}

std::string messageEchec(const CommandeLigne& c, const std::string& code,
                         const std::string& detail) {
    const std::string fichier = fichierDe(c);
    const bool sauvegarde = c.verbe == "restore";
    if (code == "illisible")
        return fichier + (sauvegarde ? " n'est pas une sauvegarde Fieldleaf lisible"
                                     : " n'est pas une note .brivane lisible");
    if (code == "version")
        return fichier + " vient d'une version plus récente de Fieldleaf : mettez-la à jour";
    if (code == "sauvegarde")
        return fichier + " est une sauvegarde complète : utilisez « fieldleaf restore »";
    if (code == "incomplete")
        return "la sauvegarde n'a pas pu être faite : un fichier d'une note manque (" + detail +
               ")";
    if (code == codes::kIntrouvable && exporteUneNote(c))
        return "note introuvable : " + c.arguments.front();
    // The system's own text ("No such file or directory") names no file.
    if (code == codes::kFichier && !fichier.empty() && detail.find(fichier) == std::string::npos)
        return fichier + " : " + (detail.empty() ? "échec" : detail) + " (" + code + ")";
    return detail.empty() ? "échec (" + code + ")" : detail + " (" + code + ")";
}

std::string texteJson(const Json& valeur) {
    if (valeur.is_string()) return valeur.get<std::string>();
    if (valeur.is_number_integer()) return std::to_string(valeur.get<long long>());
    return valeur.dump();
}

}  // namespace

std::optional<CommandeLigne> lireCommandeLigne(const std::vector<std::string>& mots) {
    if (mots.empty()) return std::nullopt;
    const Verbe* verbe = trouverVerbe(mots.front());
    if (!verbe) return std::nullopt;
    CommandeLigne commande{std::string(verbe->nom), {mots.begin() + 1, mots.end()}};
    if (commande.arguments.size() != verbe->mots)
        throw ErreurCommandeLigne("usage : fieldleaf [--data DOSSIER] " + formeDe(*verbe));
    for (const std::string& mot : commande.arguments)
        if (mot.empty()) throw ErreurCommandeLigne(std::string(verbe->nom) + " : argument vide");
    return commande;
}

std::string aideCommandesLigne() {
    std::string aide;
    for (const Verbe& v : kVerbes) aide += "  fieldleaf [--data DOSSIER] " + formeDe(v) + "\n";
    return aide;
}

bool commandeLocalisee(const CommandeLigne& c) {
    return c.verbe == "export-word" || c.verbe == "export-pdf";
}

bool commandeImprimee(const CommandeLigne& c) {
    return c.verbe == "export-pdf";
}

std::filesystem::path sortieDeCommande(const CommandeLigne& c,
                                       const std::filesystem::path& dossierTravail) {
    return absolu(fichierDe(c), dossierTravail);
}

std::string langueCommande(const Json& reglage, std::string_view systeme) {
    const auto& langues = i18n::languesDisponibles();
    auto connue = [&](const std::string& l) {
        return std::find(langues.begin(), langues.end(), l) != langues.end();
    };
    if (reglage.is_string() && connue(reglage.get<std::string>()))
        return reglage.get<std::string>();
    const std::string deux = ascii::enMinuscules(systeme.substr(0, 2));
    return connue(deux) ? deux : "fr";
}

std::string langueEnvironnement() {
    for (const char* nom : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(nom); v && *v) return v;
    return "";
}

AppelLigne appelDeCommande(const CommandeLigne& c, const std::filesystem::path& dossierTravail,
                           const std::string& langue) {
    if (c.verbe == "import")
        return {"importerFichierNote", Json{{"chemin", absolu(c.arguments[0], dossierTravail)}}};
    if (c.verbe == "export-note")
        return {"exporterNote", Json{{"noteId", c.arguments[0]},
                                     {"chemin", absolu(c.arguments[1], dossierTravail)}}};
    // Every card, every picture as drawn: what the list's export menu gives.
    if (c.verbe == "export-word")
        return {"exporterWord", Json{{"noteId", c.arguments[0]},
                                     {"chemin", absolu(c.arguments[1], dossierTravail)},
                                     {"cartes", nullptr},
                                     {"photos", nullptr},
                                     {"langue", langue}}};
    if (c.verbe == "export-pdf")
        return {"miseEnPageImpression", Json{{"noteId", c.arguments[0]},
                                             {"cartes", nullptr},
                                             {"photos", nullptr},
                                             {"langue", langue}}};
    if (c.verbe == "backup")
        return {"sauvegarder", Json{{"chemin", absolu(c.arguments[0], dossierTravail)}}};
    if (c.verbe == "restore")
        return {"restaurerSauvegarde", Json{{"chemin", absolu(c.arguments[0], dossierTravail)}}};
    // Made on the first ask, as the hub would.
    if (c.verbe == "code") return {"codeSynchro", Json::object()};
    throw ErreurCommandeLigne("commande inconnue : " + c.verbe);
}

ReponseLigne reponseDeCommande(const CommandeLigne& c, bool ok, const Json& resultat) {
    if (!ok) {
        std::string code = resultat.is_object() && resultat.value("code", Json()).is_string()
                               ? resultat["code"].get<std::string>()
                               : std::string(codes::kInconnu);
        std::string detail = resultat.is_object() && resultat.value("message", Json()).is_string()
                                 ? resultat["message"].get<std::string>()
                                 : std::string();
        return {false, messageEchec(c, code, detail)};
    }
    if (c.verbe == "import" && resultat.is_object() && resultat.contains("id"))
        return {true, texteJson(resultat["id"])};
    if (c.verbe == "code" && resultat.is_string()) return {true, resultat.get<std::string>()};
    if (c.verbe == "restore" && resultat.is_object() && resultat.contains("nombre"))
        return {true, texteJson(resultat["nombre"])};
    return {true, ""};
}

ReponseLigne executerCommandeLigne(const CommandeLigne& c,
                                   const std::filesystem::path& dossierTravail,
                                   const std::function<Json(const std::string&, Json)>& appeler) {
    if (commandeImprimee(c))
        return {false, c.verbe +
                           " a besoin du moteur web de la fenêtre : arrêtez le relais "
                           "--headless de ce dossier de données, ou ouvrez la fenêtre"};
    try {
        std::string langue = "fr";
        if (commandeLocalisee(c))
            langue =
                langueCommande(appeler("lireMeta", Json{{"cle", "langue"}, {"defaut", "auto"}}),
                               langueEnvironnement());
        AppelLigne appel = appelDeCommande(c, dossierTravail, langue);
        return reponseDeCommande(c, true, appeler(appel.operation, std::move(appel.arguments)));
    } catch (...) {
        DescriptionErreur e = decrireErreur(std::current_exception());
        return reponseDeCommande(c, false, Json{{"code", e.code}, {"message", e.message}});
    }
}

std::string requeteLigne(const CommandeLigne& c, const std::filesystem::path& dossierTravail) {
    return Json{{"commande", c.verbe},
                {"arguments", c.arguments},
                {"dossier", dossierTravail.string()}}
               .dump() +
           "\n";
}

std::optional<RequeteLigne> lireRequeteLigne(std::string_view ligne) {
    try {
        Json j = lireJsonExterne(std::string(ligne));
        if (!j.is_object() || !j.value("commande", Json()).is_string() ||
            !j.value("arguments", Json()).is_array() || !j.value("dossier", Json()).is_string())
            return std::nullopt;
        std::vector<std::string> mots{j["commande"].get<std::string>()};
        for (const Json& mot : j["arguments"]) {
            if (!mot.is_string()) return std::nullopt;
            mots.push_back(mot.get<std::string>());
        }
        std::filesystem::path dossier(j["dossier"].get<std::string>());
        if (!dossier.is_absolute()) return std::nullopt;
        auto commande = lireCommandeLigne(mots);
        if (!commande) return std::nullopt;
        return RequeteLigne{std::move(*commande), std::move(dossier)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string reponseEnLigne(const ReponseLigne& r) {
    return Json{{"ok", r.ok}, {"texte", r.texte}}.dump() + "\n";
}

ReponseLigne lireReponseLigne(std::string_view ligne) {
    try {
        Json j = lireJsonExterne(std::string(ligne));
        if (j.is_object() && j.value("ok", Json()).is_boolean() &&
            j.value("texte", Json()).is_string())
            return {j["ok"].get<bool>(), j["texte"].get<std::string>()};
    } catch (const std::exception&) {
    }
    return {false, "l'instance de Fieldleaf en cours n'a pas répondu"};
}

}  // namespace fieldleaf
