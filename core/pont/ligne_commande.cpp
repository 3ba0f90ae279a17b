/*
 * Turns the words of a command line into one call of a core operation, and the answer to that call
 * into text to print. The words are checked against a table of verbs, mapped to an operation name
 * with JSON arguments, and run through a function the caller supplies; the result or the failure
 * then comes back as a success flag and a text. The same command and answer can also travel as one
 * line of JSON each, and a command read that way goes through the same word checks as a typed one.
 * Nothing is kept between calls.
 */
#include "core/pont/ligne_commande.hpp"

#include <array>

#include "core/base/erreur.hpp"
#include "core/base/json_externe.hpp"
#include "core/i18n/localisation.hpp"
#include "core/pont/lignes_liste.hpp"

namespace fieldleaf {
namespace {

struct Verbe {
    std::string_view nom;
    std::string_view usage;  // the words after the verb
    std::size_t mots;
    // Defaults to `mots`, so an entry that leaves it out takes exactly that many words. `list`
    // gives 1 and 0: it accepts no word or one. It must stay declared after `mots`, which it
    // reads.
    std::size_t motsMin = mots;  // fewer when the last ones are options
};

constexpr std::string_view kOptionJson = "--json";

// Both the parser and the help text read this table, and the help keeps its order. The array size
// must match the entries: one too few would leave a verb with an empty name, which an empty first
// word would match.
constexpr std::array<Verbe, 8> kVerbes{{
    {"import", "FICHIER.brivane", 1},
    {"export-note", "ID_NOTE SORTIE.brivane", 2},
    {"export-word", "ID_NOTE SORTIE.docx", 2},
    {"export-pdf", "ID_NOTE SORTIE.pdf", 2},
    {"backup", "SORTIE.fieldleaf", 1},
    {"restore", "FICHIER.fieldleaf", 1},
    {"code", "", 0},
    {"list", "[--json]", 1, 0},
}};

// These verbs take the note id as their first word, which is what lets a "not found" failure name
// the note instead of the file.
bool exporteUneNote(const CommandeLigne& c) {
    return c.verbe == "export-note" || c.verbe == "export-word" || c.verbe == "export-pdf";
}

const Verbe* trouverVerbe(std::string_view nom) {
    for (const Verbe& v : kVerbes)
        if (v.nom == nom) return &v;
    return nullptr;
}

// Relative paths are joined to the folder given by the caller, not to this process's own. The
// clean-up works on the text alone: "../a.docx" from "/home/u/docs" gives "/home/u/a.docx" without
// touching the disk or following links.
std::string absolu(const std::string& chemin, const std::filesystem::path& dossierTravail) {
    std::filesystem::path p(chemin);
    if (p.is_relative()) p = dossierTravail / p;
    return p.lexically_normal().string();
}

// The file the command reads or writes, for messages; "" for `code` and `list`.
std::string fichierDe(const CommandeLigne& c) {
    // The file is the last word whether the verb takes one or two: "backup s.fieldleaf" and
    // "export-word n1 a.docx" both end with it. The only word `list` takes is an option, hence its
    // exclusion.
    return c.arguments.empty() || c.verbe == "list" ? std::string() : c.arguments.back();
}

// "code" alone, "backup SORTIE.fieldleaf": the verb and its words.
std::string formeDe(const Verbe& v) {
    return v.usage.empty() ? std::string(v.nom) : std::string(v.nom) + " " + std::string(v.usage);
}

// The order of the tests matters: codes with a wording of their own come first, and the general
// forms at the end take what is left. The same "not found" code means the note for an export and
// the file for import or restore.
std::string messageEchec(const CommandeLigne& c, const std::string& code, const std::string& detail,
                         const i18n::Localisation& textes) {
    const std::string fichier = fichierDe(c);
    const auto dire = [&textes](std::string_view cle, Json valeurs) {
        return textes.traduire(cle, valeurs);
    };
    if (code == "illisible")
        return dire(
            c.verbe == "restore" ? "commande.sauvegardeIllisible" : "commande.noteIllisible",
            {{"nom", fichier}});
    if (code == "version") return dire("commande.version", {{"nom", fichier}});
    if (code == "sauvegarde") return dire("commande.sauvegardeComplete", {{"nom", fichier}});
    if (code == "incomplete") return dire("commande.incomplete", {{"detail", detail}});
    if (code == codes::kIntrouvable && exporteUneNote(c))
        return dire("commande.noteIntrouvable", {{"nom", c.arguments.front()}});
    // import and restore read the file they are given: its absence is the
    // failure, told in the command's language rather than as the reader's words.
    if (code == codes::kIntrouvable && (c.verbe == "import" || c.verbe == "restore"))
        return dire("commande.fichierIntrouvable", {{"nom", fichier}});
    // The file name is added only when the detail does not already contain it as typed. "a.docx"
    // is found inside "/home/u/a.docx", so it is not repeated; "../a.docx" is not found there, so
    // it is added.
    const std::string raison = detail.empty() ? dire("commande.echec", Json::object()) : detail;
    // The system's own text ("No such file or directory") names no file.
    if (code == codes::kFichier && !fichier.empty() && detail.find(fichier) == std::string::npos)
        return dire("commande.echecFichier",
                    {{"nom", fichier}, {"detail", raison}, {"code", code}});
    return dire("commande.echecCode", {{"detail", raison}, {"code", code}});
}

// Text is returned bare because dump() would put it in quotes, and an id is printed to be reused
// as it is.
std::string texteJson(const Json& valeur) {
    if (valeur.is_string()) return valeur.get<std::string>();
    if (valeur.is_number_integer()) return std::to_string(valeur.get<long long>());
    return valeur.dump();
}

}  // namespace

// Two kinds of refusal: nullopt when there is no word or the first one is not a verb, so the
// caller may read the words otherwise; an exception when the verb is known but its words are
// wrong.
std::optional<CommandeLigne> lireCommandeLigne(const std::vector<std::string>& mots) {
    if (mots.empty()) return std::nullopt;
    const Verbe* verbe = trouverVerbe(mots.front());
    if (!verbe) return std::nullopt;
    CommandeLigne commande{std::string(verbe->nom), {mots.begin() + 1, mots.end()}};
    if (commande.arguments.size() > verbe->mots || commande.arguments.size() < verbe->motsMin)
        throw ErreurCommandeLigne("commande.usage", {{"nom", formeDe(*verbe)}});
    // The count alone would let "list abc" through, so the one optional word is compared too.
    if (commande.verbe == "list" && !commande.arguments.empty() &&
        commande.arguments.front() != kOptionJson)
        throw ErreurCommandeLigne("commande.usage", {{"nom", formeDe(*verbe)}});
    // An empty path would otherwise resolve to the working folder itself.
    for (const std::string& mot : commande.arguments)
        if (mot.empty()) throw ErreurCommandeLigne("commande.argumentVide", {{"nom", verbe->nom}});
    return commande;
}

std::string aideCommandesLigne() {
    std::string aide;
    for (const Verbe& v : kVerbes) aide += "  fieldleaf [--data DOSSIER] " + formeDe(v) + "\n";
    return aide;
}

bool commandeLocalisee(const CommandeLigne& c) {
    // list: "Sans titre" and "Photos" stand for a missing title, as in the list.
    return c.verbe == "export-word" || c.verbe == "export-pdf" || c.verbe == "list";
}

// Such a command cannot be completed by executerCommandeLigne, which answers it with a failure.
// Its call only asks for the page layout and carries no output path; sortieDeCommande gives that
// path separately.
bool commandeImprimee(const CommandeLigne& c) {
    return c.verbe == "export-pdf";
}

// Meaningful only for a verb that names a file: for `code` and `list` the result is the working
// folder.
std::filesystem::path sortieDeCommande(const CommandeLigne& c,
                                       const std::filesystem::path& dossierTravail) {
    return absolu(fichierDe(c), dossierTravail);
}

// Falls back to "auto" when the setting cannot be read, leaving `langues` to settle the choice.
std::string langueDeCommande(const std::function<Json(const std::string&, Json)>& appeler,
                             const std::vector<std::string>& langues) {
    Json reglage = "auto";
    try {
        reglage = appeler("lireMeta", Json{{"cle", "langue"}, {"defaut", "auto"}});
    } catch (const std::exception&) {
        // An unreadable store still gets its failure told in a language.
    }
    return i18n::langueInterface(reglage, langues);
}

// Words are indexed without a check, so the command must come from lireCommandeLigne, which
// guarantees their number. `langue` is used only by the verbs commandeLocalisee accepts; the two
// must change together.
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
    // Every note not deleted, to do and done, in the list's default order.
    if (c.verbe == "list")
        return {"liste", Json{{"onglet", "tous"},
                              {"recherche", ""},
                              {"dossier", "all"},
                              {"tri", "modif-recent"},
                              {"langue", langue}}};
    // Reached only by a command built by hand, since each verb of the table is handled above.
    throw ErreurCommandeLigne("commande.inconnue", {{"nom", c.verbe}});
}

// `langue` serves failures only; a success prints ids, counts, the code or the list's lines.
ReponseLigne reponseDeCommande(const CommandeLigne& c, bool ok, const Json& resultat,
                               const std::string& langue) {
    if (!ok) {
        // value() with a null default lets a missing or non-text code become the unknown code
        // instead of throwing.
        std::string code = resultat.is_object() && resultat.value("code", Json()).is_string()
                               ? resultat["code"].get<std::string>()
                               : std::string(codes::kInconnu);
        std::string detail = resultat.is_object() && resultat.value("message", Json()).is_string()
                                 ? resultat["message"].get<std::string>()
                                 : std::string();
        return {false, messageEchec(c, code, detail, i18n::Localisation(langue))};
    }
    if (c.verbe == "import" && resultat.is_object() && resultat.contains("id"))
        return {true, texteJson(resultat["id"])};
    if (c.verbe == "code" && resultat.is_string()) return {true, resultat.get<std::string>()};
    if (c.verbe == "restore" && resultat.is_object() && resultat.contains("nombre"))
        return {true, texteJson(resultat["nombre"])};
    if (c.verbe == "list")
        return {true, lignesListe(resultat, !c.arguments.empty() && c.arguments[0] == kOptionJson)};
    // The exports and the backup print nothing on success. A result without the expected field
    // also ends here, as a success with empty text.
    return {true, ""};
}

ReponseLigne executerCommandeLigne(const CommandeLigne& c,
                                   const std::filesystem::path& dossierTravail,
                                   const std::function<Json(const std::string&, Json)>& appeler,
                                   const std::vector<std::string>& langues) {
    if (commandeImprimee(c))
        return {false, i18n::Localisation(langueDeCommande(appeler, langues))
                           .traduire("commande.moteurWeb", {{"nom", c.verbe}})};
    std::optional<std::string> langue;
    try {
        // The language is read beforehand only for verbs that need it, sparing the others a call.
        // The "fr" below is a filler that their calls do not carry.
        if (commandeLocalisee(c)) langue = langueDeCommande(appeler, langues);
        AppelLigne appel = appelDeCommande(c, dossierTravail, langue.value_or("fr"));
        return reponseDeCommande(c, true, appeler(appel.operation, std::move(appel.arguments)));
    } catch (...) {
        DescriptionErreur e = decrireErreur(std::current_exception());
        // A command that needed no language gets one now, for its failure message.
        if (!langue) langue = langueDeCommande(appeler, langues);
        return reponseDeCommande(c, false, Json{{"code", e.code}, {"message", e.message}}, *langue);
    }
}

// dump() escapes line breaks inside the strings, so the final "\n" is the only one and marks the
// end of the request.
std::string requeteLigne(const CommandeLigne& c, const std::filesystem::path& dossierTravail,
                         const std::vector<std::string>& langues) {
    return Json{{"commande", c.verbe},
                {"arguments", c.arguments},
                {"dossier", dossierTravail.string()},
                {"langues", langues}}
               .dump() +
           "\n";
}

std::optional<RequeteLigne> lireRequeteLigne(std::string_view ligne) {
    try {
        Json j = lireJsonExterne(std::string(ligne));
        if (!j.is_object() || !j.value("commande", Json()).is_string() ||
            !j.value("arguments", Json()).is_array() || !j.value("dossier", Json()).is_string())
            return std::nullopt;
        // The verb goes back in front of its words so that lireCommandeLigne can check the whole
        // as if it had been typed.
        std::vector<std::string> mots{j["commande"].get<std::string>()};
        for (const Json& mot : j["arguments"]) {
            if (!mot.is_string()) return std::nullopt;
            mots.push_back(mot.get<std::string>());
        }
        std::filesystem::path dossier(j["dossier"].get<std::string>());
        // A relative folder would be resolved against the receiving process's own folder, so the
        // request is refused.
        if (!dossier.is_absolute()) return std::nullopt;
        RequeteLigne requete;
        // Without this field the request keeps its default languages. When given, even as an empty
        // list, it replaces them entirely; without the clear() the defaults would stay ahead of
        // the sender's.
        if (j.contains("langues")) {
            if (!j["langues"].is_array()) return std::nullopt;
            requete.langues.clear();
            for (const Json& langue : j["langues"]) {
                if (!langue.is_string()) return std::nullopt;
                requete.langues.push_back(langue.get<std::string>());
            }
        }
        auto commande = lireCommandeLigne(mots);
        if (!commande) return std::nullopt;
        requete.commande = std::move(*commande);
        requete.dossierTravail = std::move(dossier);
        return requete;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string reponseEnLigne(const ReponseLigne& r) {
    return Json{{"ok", r.ok}, {"texte", r.texte}}.dump() + "\n";
}

// `langue` is used only for the fallback: an empty, cut or malformed line becomes an ordinary
// failure saying that no answer came.
ReponseLigne lireReponseLigne(std::string_view ligne, const std::string& langue) {
    try {
        Json j = lireJsonExterne(std::string(ligne));
        if (j.is_object() && j.value("ok", Json()).is_boolean() &&
            j.value("texte", Json()).is_string())
            return {j["ok"].get<bool>(), j["texte"].get<std::string>()};
    } catch (const std::exception&) {
    }
    return {false, i18n::Localisation(langue).traduire("commande.pasDeReponse")};
}

}  // namespace fieldleaf
