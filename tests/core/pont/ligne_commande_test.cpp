// The command line's words, the operations they call, what they print, and
// the lines exchanged with a running instance.

#include "core/pont/ligne_commande.hpp"

#include <gtest/gtest.h>

#include "core/base/erreur.hpp"

namespace fieldleaf {
namespace {

// These tests follow a command through its stages: words become a command, the command becomes an
// operation name with JSON arguments, and the operation's answer or failure becomes the text to
// print. Tests that run the whole path pass a lambda to executerCommandeLigne in place of the real
// operations, so they can see which calls are made and in what order. The language comes from the
// stored setting, read through lireMeta, then from a list of system languages. The last test
// covers the request and reply lines exchanged with a running instance. kIci plays the working
// directory that relative paths are resolved against.
const std::filesystem::path kIci = "/home/u/chantier";

// Turns the empty result for an unknown first word into an exception, so a mistyped case stops the
// test at once. A known verb with wrong words already throws ErreurCommandeLigne from
// lireCommandeLigne, and that passes through unchanged.
CommandeLigne commande(std::vector<std::string> mots) {
    auto c = lireCommandeLigne(mots);
    if (!c) throw std::logic_error("pas une commande");
    return *c;
}

// The arguments are compared as whole JSON objects, so a key too many fails as surely as a missing
// one.
TEST(LigneCommande, ChaqueVerbeAppelleSonOperationAvecDesCheminsAbsolus) {
    struct Cas {
        std::vector<std::string> mots;
        std::string operation;
        Json arguments;
    };
    // Relative paths are joined to kIci and normalised: "../sortie/n.brivane" climbs from
    // /home/u/chantier to /home/u/sortie/n.brivane, "./s.fieldleaf" loses its dot, and
    // /mnt/cle/s.fieldleaf stays as typed. The export-pdf arguments carry no path, because that
    // operation only lays out the pages; the output path is obtained separately through
    // sortieDeCommande. Both forms of list make the same call, since --json matters only when the
    // answer is printed.
    const std::vector<Cas> cas = {
        {{"import", "visite.brivane"},
         "importerFichierNote",
         {{"chemin", "/home/u/chantier/visite.brivane"}}},
        {{"export-note", "n-1", "../sortie/n.brivane"},
         "exporterNote",
         {{"noteId", "n-1"}, {"chemin", "/home/u/sortie/n.brivane"}}},
        {{"backup", "/mnt/cle/s.fieldleaf"}, "sauvegarder", {{"chemin", "/mnt/cle/s.fieldleaf"}}},
        {{"restore", "./s.fieldleaf"},
         "restaurerSauvegarde",
         {{"chemin", "/home/u/chantier/s.fieldleaf"}}},
        // The whole note, pictures as drawn, in the language given.
        {{"export-word", "n-1", "visite.docx"},
         "exporterWord",
         {{"noteId", "n-1"},
          {"chemin", "/home/u/chantier/visite.docx"},
          {"cartes", nullptr},
          {"photos", nullptr},
          {"langue", "de"}}},
        {{"export-pdf", "n-1", "visite.pdf"},
         "miseEnPageImpression",
         {{"noteId", "n-1"}, {"cartes", nullptr}, {"photos", nullptr}, {"langue", "de"}}},
        {{"code"}, "codeSynchro", Json::object()},
        // Every note not deleted, in the list's default order, titles in the language.
        {{"list"},
         "liste",
         {{"onglet", "tous"},
          {"recherche", ""},
          {"dossier", "all"},
          {"tri", "modif-recent"},
          {"langue", "de"}}},
        {{"list", "--json"},
         "liste",
         {{"onglet", "tous"},
          {"recherche", ""},
          {"dossier", "all"},
          {"tri", "modif-recent"},
          {"langue", "de"}}},
    };
    for (const Cas& c : cas) {
        // "de" is given for every row, but it must appear only in the arguments of the operations
        // that take a language: export-word, export-pdf and list.
        AppelLigne appel = appelDeCommande(commande(c.mots), kIci, "de");
        EXPECT_EQ(appel.operation, c.operation) << c.mots[0];
        EXPECT_EQ(appel.arguments, c.arguments) << c.mots[0];
    }
}

// Two kinds of refusal are kept apart. A first word that is no verb, matched with its case, gives
// an empty result, so the caller can treat the words as something other than a command. A known
// verb with wrong words throws.
TEST(LigneCommande, MotsEnTropOuEnMoinsOuVides) {
    EXPECT_FALSE(lireCommandeLigne({}));
    EXPECT_FALSE(lireCommandeLigne({"visite.brivane"}));
    EXPECT_FALSE(lireCommandeLigne({"IMPORT", "a"}));
    // An empty word counts as a missing one, as in backup with "", and an option given twice is
    // refused just like an unknown option.
    for (const std::vector<std::string>& mots :
         std::vector<std::vector<std::string>>{{"import"},
                                               {"import", "a", "b"},
                                               {"export-note", "n"},
                                               {"backup", ""},
                                               {"restore"},
                                               {"export-word", "n"},
                                               {"export-pdf", "n", "a.pdf", "b.pdf"},
                                               {"code", "en-trop"},
                                               {"list", "--csv"},
                                               {"list", "--json", "--json"}})
        EXPECT_THROW(lireCommandeLigne(mots), ErreurCommandeLigne) << mots[0];
    // The loop above already requires code with a surplus word to throw, so this block looks only
    // at the message: the usage of the verb concerned, without the rest of the help.
    try {
        lireCommandeLigne({"code", "x"});
    } catch (const ErreurCommandeLigne& e) {
        EXPECT_STREQ(e.what(), "usage : fieldleaf [--data DOSSIER] code");
    }
    // In the full help each of these usages stands on its own line, indented by two spaces; the
    // error message above has the same wording without the indent.
    EXPECT_NE(aideCommandesLigne().find("  fieldleaf [--data DOSSIER] code\n"), std::string::npos);
    EXPECT_NE(aideCommandesLigne().find("  fieldleaf [--data DOSSIER] list [--json]\n"),
              std::string::npos);
}

// The second argument of reponseDeCommande says whether the operation succeeded and the third is
// what it answered. From that answer each verb prints only the part a script would need, here the
// new note's id without its title.
TEST(LigneCommande, CeQueChaqueCommandeAffiche) {
    EXPECT_EQ(reponseDeCommande(commande({"import", "a.brivane"}), true,
                                Json{{"id", "n-42"}, {"titre", "Visite"}})
                  .texte,
              "n-42");
    EXPECT_EQ(
        reponseDeCommande(commande({"restore", "s.fieldleaf"}), true, Json{{"nombre", 7}}).texte,
        "7");
    // A count of zero is still a result and prints as "0", not as an empty text.
    EXPECT_EQ(
        reponseDeCommande(commande({"restore", "s.fieldleaf"}), true, Json{{"nombre", 0}}).texte,
        "0");
    // The operation answers a bare JSON string, which must be printed without its quotes.
    EXPECT_EQ(reponseDeCommande(commande({"code"}), true, "K7P2QW9D").texte, "K7P2QW9D");
    // A backup succeeds silently: the count in the answer is dropped, and ok alone tells success.
    ReponseLigne faite =
        reponseDeCommande(commande({"backup", "s.fieldleaf"}), true, Json{{"notes", 3}});
    EXPECT_TRUE(faite.ok);
    EXPECT_EQ(faite.texte, "");
}

// What `liste` answers for three notes: one in a folder whose name holds a
// tab, one with a title of two lines and a backslash, one with no status nor
// dates.
Json vueTroisNotes() {
    return Json{{"notes",
                 {{{"id", "n-1"},
                   {"titre", "Visite"},
                   {"statut", "traite"},
                   {"dossier", "d-1"},
                   {"cree_le", "2026-03-01T08:00:00Z"},
                   {"modifie_le", "2026-03-02T09:30:00Z"}},
                  {{"id", "n-2"},
                   {"titre", "Lot 2\nrez\\étage\r"},
                   {"statut", "a_traiter"},
                   {"dossier", nullptr},
                   {"cree_le", "2026-02-01T08:00:00Z"},
                   {"modifie_le", "2026-02-01T08:00:00Z"}},
                  {{"id", "n-3"},
                   {"titre", "Sans titre"},
                   {"statut", nullptr},
                   {"dossier", "d-perdu"},
                   {"cree_le", nullptr},
                   {"modifie_le", nullptr}}}},
                {"dossiers", {{{"id", "d-1"}, {"nom", "Chantier\tnord"}, {"nombre", 1}}}}};
}

// The same view is rendered in both forms, so the defaults for missing values can be compared: the
// text form leaves a field empty where the JSON form writes null.
TEST(LigneCommande, ListUneNoteParLigneEnTexteOuEnJson) {
    const ReponseLigne texte = reponseDeCommande(commande({"list"}), true, vueTroisNotes());
    EXPECT_TRUE(texte.ok);
    // Five fields separated by tabs: id, status, folder name, modification date, title. Tabs, line
    // breaks, carriage returns and backslashes inside a value become two-character escapes;
    // otherwise the folder "Chantier\tnord" would add a column and the title of n-2 a row. n-3 has
    // no status, so it shows a_traiter, and its missing folder and date leave three tabs in a row
    // before the title.
    EXPECT_EQ(texte.texte,
              "n-1\ttraite\tChantier\\tnord\t2026-03-02T09:30:00Z\tVisite\n"
              "n-2\ta_traiter\t\t2026-02-01T08:00:00Z\tLot 2\\nrez\\\\étage\\r\n"
              "n-3\ta_traiter\t\t\tSans titre");

    const ReponseLigne json =
        reponseDeCommande(commande({"list", "--json"}), true, vueTroisNotes());
    std::vector<Json> lues;
    std::size_t debut = 0;
    // The comparison is <= on purpose: if the output ended with a line break, debut would equal
    // the size, the last piece would be empty and Json::parse would throw. So the loop also checks
    // that line breaks only separate the notes.
    while (debut <= json.texte.size()) {
        std::size_t fin = json.texte.find('\n', debut);
        if (fin == std::string::npos) fin = json.texte.size();
        lues.push_back(Json::parse(json.texte.substr(debut, fin - debut)));
        debut = fin + 1;
    }
    ASSERT_EQ(lues.size(), 3u) << json.texte;
    // The JSON form gives more than the text form: the folder's id beside its name, and the
    // creation date. Once parsed, the folder name holds a real tab again, because JSON does its
    // own escaping.
    EXPECT_EQ(lues[0], (Json{{"id", "n-1"},
                             {"statut", "traite"},
                             {"dossier", "Chantier\tnord"},
                             {"dossier_id", "d-1"},
                             {"cree_le", "2026-03-01T08:00:00Z"},
                             {"modifie_le", "2026-03-02T09:30:00Z"},
                             {"titre", "Visite"}}));
    EXPECT_EQ(lues[1]["titre"], "Lot 2\nrez\\étage\r");
    EXPECT_EQ(lues[1]["dossier"], nullptr);
    // The missing status is replaced by a_traiter here too, while the missing date stays null.
    EXPECT_EQ(lues[2]["statut"], "a_traiter");
    EXPECT_EQ(lues[2]["modifie_le"], nullptr);
    // A folder the view does not list names nothing.
    EXPECT_EQ(lues[2]["dossier"], nullptr);

    // An empty store prints nothing, in both forms.
    const Json vide{{"notes", Json::array()}, {"dossiers", Json::array()}};
    EXPECT_EQ(reponseDeCommande(commande({"list"}), true, vide).texte, "");
    EXPECT_EQ(reponseDeCommande(commande({"list", "--json"}), true, vide).texte, "");
}

// An answer with ok false carries a code and a message. The code, together with the verb, picks
// the wording, and no language is passed here, which gives French.
TEST(LigneCommande, UnEchecDitEnUneLigneCeQuiNeVaPas) {
    struct Cas {
        std::vector<std::string> mots;
        std::string code;
        std::string attendu;  // a part of the message
    };
    // The same code reads differently from verb to verb: introuvable is about the note for the
    // three exports, but about the file for import and restore. The codes fichier and stockage
    // show the operation's own message with the code in parentheses, and fichier puts the path in
    // front.
    const std::vector<Cas> cas = {
        {{"import", "a.brivane"}, "illisible", "a.brivane n'est pas une note .brivane lisible"},
        {{"restore", "s.fieldleaf"}, "illisible", "n'est pas une sauvegarde Fieldleaf lisible"},
        {{"import", "a.brivane"}, "version", "version plus récente"},
        {{"import", "s.fieldleaf"}, "sauvegarde", "fieldleaf restore"},
        {{"export-note", "n-9", "o.brivane"}, "introuvable", "note introuvable : n-9"},
        {{"export-word", "n-9", "o.docx"}, "introuvable", "note introuvable : n-9"},
        {{"export-pdf", "n-9", "o.pdf"}, "introuvable", "note introuvable : n-9"},
        {{"import", "a.brivane"}, "introuvable", "a.brivane : fichier introuvable"},
        {{"restore", "s.fieldleaf"}, "introuvable", "s.fieldleaf : fichier introuvable"},
        {{"backup", "s.fieldleaf"}, "incomplete", "un fichier d'une note manque"},
        {{"backup", "s.fieldleaf"}, "fichier", "s.fieldleaf : disque plein (fichier)"},
        {{"export-note", "n-9", "o.brivane"}, "fichier", "o.brivane : disque plein (fichier)"},
        {{"code"}, "stockage", "disque plein (stockage)"},  // no file to name
    };
    for (const Cas& c : cas) {
        ReponseLigne r = reponseDeCommande(commande(c.mots), false,
                                           Json{{"code", c.code}, {"message", "disque plein"}});
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.texte.find(c.attendu), std::string::npos) << c.code << ": " << r.texte;
        // The text has to fit on one line, since it is shown as a single error message.
        EXPECT_EQ(r.texte.find('\n'), std::string::npos) << c.code;
    }
}

TEST(LigneCommande, UneExceptionDeLOperationDevientUnEchecAvecSonCode) {
    // The lambda has no declared return type, so its returns must all have the type Json; that is
    // why "fr" is wrapped. The setting wins over the system languages, so the French text expected
    // below does not depend on the machine running the test.
    ReponseLigne r = executerCommandeLigne(
        commande({"import", "a.brivane"}), kIci, [](const std::string& operation, Json arguments) {
            if (operation == "lireMeta") return Json("fr");  // the failure's language
            EXPECT_EQ(operation, "importerFichierNote");
            EXPECT_EQ(arguments["chemin"], "/home/u/chantier/a.brivane");
            // The exception must not leave executerCommandeLigne. Its code, "version", selects the
            // same message as an answer that failed with that code.
            throw Erreur("version", "version 4");
            return Json();
        });
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.texte.find("version plus récente"), std::string::npos);
}

TEST(LigneCommande, LaLangueSuitLeReglagePuisLesLanguesDuSysteme) {
    struct Cas {
        Json reglage;  // what lireMeta answers; null: it fails
        std::vector<std::string> langues;
        std::string attendu;
    };
    // A system name such as de_DE.UTF-8 is reduced to its language, de. When the setting does not
    // decide, the list is read in order, so {"es", "fr"} gives es, and en is the fallback when
    // nothing fits.
    const std::vector<Cas> cas = {
        {"es", {"de_DE.UTF-8"}, "es"},     // the user's choice wins
        {"auto", {"de_DE.UTF-8"}, "de"},   // "auto": the system's
        {"auto", {"it_IT.UTF-8"}, "en"},   // a language the interface lacks
        {"auto", {}, "en"},                // no language at all (LANG=C.UTF-8)
        {"xx", {"es", "fr"}, "es"},        // a setting out of shape counts as "auto"
        {nullptr, {"fr_FR.UTF-8"}, "fr"},  // an unreadable store too
    };
    for (const Cas& c : cas) {
        const auto appeler = [&](const std::string& operation, Json arguments) -> Json {
            EXPECT_EQ(operation, "lireMeta");
            EXPECT_EQ(arguments["cle"], "langue");
            // A null setting in the table makes the read fail. The failure must be absorbed and
            // the system languages used, so that a closed store can still be reported in a
            // readable language.
            if (c.reglage.is_null()) throw Erreur("stockage", "base fermée");
            return c.reglage;
        };
        EXPECT_EQ(langueDeCommande(appeler, c.langues), c.attendu) << c.reglage;
    }
}

// A failure is told in the command's language; a success reads no setting.
TEST(LigneCommande, UnEchecEstDitDansLaLangueDeLaCommande) {
    struct Cas {
        std::vector<std::string> langues;
        std::string attendu;
    };
    // Whole texts are compared, including the French space before the colon. The first row, with
    // no language at all, falls back to English.
    const std::vector<Cas> cas = {
        {{}, "note not found: n-9"},
        {{"de_DE.UTF-8"}, "Notiz nicht gefunden: n-9"},
        {{"es", "fr"}, "nota no encontrada: n-9"},
        {{"fr_FR.UTF-8"}, "note introuvable : n-9"},
    };
    for (const Cas& c : cas) {
        ReponseLigne r = executerCommandeLigne(
            commande({"export-note", "n-9", "o.brivane"}), kIci,
            [](const std::string& operation, Json) -> Json {
                // "auto" leaves the choice to the languages passed as the last argument, which is
                // what each row varies.
                if (operation == "lireMeta") return "auto";
                throw Erreur("introuvable", "note n-9");
            },
            c.langues);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.texte, c.attendu);
    }
    // The recorded calls prove the second half of the rule: code succeeds and needs no language,
    // so codeSynchro is the only call and lireMeta does not appear.
    std::vector<std::string> appels;
    ReponseLigne faite = executerCommandeLigne(commande({"code"}), kIci,
                                               [&](const std::string& operation, Json) -> Json {
                                                   appels.push_back(operation);
                                                   return "K7P2QW9D";
                                               },
                                               {"de"});
    EXPECT_EQ(faite.texte, "K7P2QW9D");
    EXPECT_EQ(appels, (std::vector<std::string>{"codeSynchro"}));
    // Words that make no command, in each language.
    try {
        // Without ADD_FAILURE the test would pass silently if the words were accepted. The same
        // exception gives French through what() and another language through texte(), and the word
        // DOSSIER stays as it is in both.
        lireCommandeLigne({"code", "x"});
        ADD_FAILURE() << "code x accepted";
    } catch (const ErreurCommandeLigne& e) {
        EXPECT_EQ(e.texte(i18n::Localisation("en")), "usage: fieldleaf [--data DOSSIER] code");
        EXPECT_EQ(e.texte(i18n::Localisation("de")), "Aufruf: fieldleaf [--data DOSSIER] code");
    }
    // An empty reply has no text of its own, so the message is made on the command's side, in the
    // language passed.
    EXPECT_EQ(lireReponseLigne("", "es").texte,
              "la instancia de Fieldleaf en ejecución no respondió");
}

// Here the language is an argument of the operation itself, so it has to be read even when nothing
// fails, and before exporterWord is called.
TEST(LigneCommande, UnExportWordDemandeLaLangueAuReglageAvantDEcrire) {
    std::vector<std::string> appels;
    ReponseLigne r = executerCommandeLigne(commande({"export-word", "n-1", "v.docx"}), kIci,
                                           [&](const std::string& operation, Json arguments) {
                                               appels.push_back(operation);
                                               if (operation == "lireMeta") return Json("es");
                                               EXPECT_EQ(arguments["langue"], "es");
                                               // Answers the path it was given, as a success; the
                                               // test then needs only ok and the order of the
                                               // calls.
                                               return Json{{"chemin", arguments["chemin"]}};
                                           });
    EXPECT_TRUE(r.ok) << r.texte;
    EXPECT_EQ(appels, (std::vector<std::string>{"lireMeta", "exporterWord"}));
}

TEST(LigneCommande, UnExportPdfSansMoteurWebEchoueSansRienAppeler) {
    // "../v.pdf" is resolved against kIci as for the other verbs: /home/u/chantier/../v.pdf
    // becomes /home/u/v.pdf.
    const CommandeLigne pdf = commande({"export-pdf", "n-1", "../v.pdf"});
    EXPECT_TRUE(commandeImprimee(pdf));
    EXPECT_FALSE(commandeImprimee(commande({"export-word", "n-1", "v.docx"})));
    EXPECT_EQ(sortieDeCommande(pdf, kIci), std::filesystem::path("/home/u/v.pdf"));
    // Set by any operation other than lireMeta, so the refusal has to come before
    // miseEnPageImpression is asked for anything.
    bool appele = false;
    ReponseLigne r = executerCommandeLigne(pdf, kIci,
                                           [&](const std::string& operation, Json) -> Json {
                                               if (operation == "lireMeta")
                                                   return "en";  // only the setting, for the text
                                               appele = true;
                                               return Json();
                                           },
                                           {"fr"});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(appele);
    // The text is English because the setting answers "en", which wins over the "fr" passed as
    // system language.
    EXPECT_EQ(r.texte,
              "export-pdf needs the window's web engine: stop the --headless hub of this data "
              "folder, or open the window");
}

// A request is one JSON line. The malformed ones further down each break one rule, such as a
// relative folder, an unknown verb, an argument that is not a string, or languages that are not a
// list of strings. A known verb with too many words must also give an empty result there:
// lireCommandeLigne throws for it, but an exception leaving lireRequeteLigne would fail the test.
TEST(LigneCommande, LesLignesEchangeesAvecLInstanceEnCours) {
    std::string ligne = requeteLigne(commande({"export-note", "n-1", "sortie.brivane"}), kIci);
    // The line break marks the end of the request, so it belongs to the line itself.
    ASSERT_EQ(ligne.back(), '\n');
    auto lue = lireRequeteLigne(ligne);
    ASSERT_TRUE(lue);
    EXPECT_EQ(lue->commande.verbe, "export-note");
    // The path travels as typed, with the working directory beside it, so the instance can resolve
    // it against the command's folder instead of its own.
    EXPECT_EQ(lue->commande.arguments, (std::vector<std::string>{"n-1", "sortie.brivane"}));
    EXPECT_EQ(lue->dossierTravail, kIci);
    // When no languages are passed, requeteLigne sends those of the process that runs the command.
    EXPECT_EQ(lue->langues, i18n::languesSysteme());
    // The command side's languages travel with the request, even none.
    for (const std::vector<std::string>& langues :
         {std::vector<std::string>{"es", "de_DE.UTF-8"}, std::vector<std::string>{}}) {
        auto avec = lireRequeteLigne(requeteLigne(commande({"code"}), kIci, langues));
        ASSERT_TRUE(avec);
        // An empty list must come back empty and not be replaced by the receiver's own languages.
        EXPECT_EQ(avec->langues, langues);
    }

    // Anything else is no request: the instance answers "demande illisible".
    for (std::string_view mauvaise :
         {"", "{", "[]", R"({"commande":"import","arguments":["a"],"dossier":"relatif"})",
          R"({"commande":"format","arguments":[],"dossier":"/"})",
          R"({"commande":"import","arguments":[1],"dossier":"/"})",
          R"({"commande":"import","arguments":["a","b"],"dossier":"/"})",
          R"({"commande":"code","arguments":[],"dossier":"/","langues":"de"})",
          R"({"commande":"code","arguments":[],"dossier":"/","langues":[1]})"})
        EXPECT_FALSE(lireRequeteLigne(mauvaise)) << mauvaise;

    // The reply survives the round trip with both its flag and its text.
    ReponseLigne r = lireReponseLigne(reponseEnLigne({true, "n-42"}));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.texte, "n-42");
    // An instance that died before answering is a failure, never a silent success.
    EXPECT_FALSE(lireReponseLigne("").ok);
    // A reply that claims success but lacks its text is refused as well.
    EXPECT_FALSE(lireReponseLigne(R"({"ok":true})").ok);
}

}  // namespace
}  // namespace fieldleaf
