// The command line's words, the operations they call, what they print, and
// the lines exchanged with a running instance.

#include "core/pont/ligne_commande.hpp"

#include <gtest/gtest.h>

#include "core/base/erreur.hpp"

namespace fieldleaf {
namespace {

const std::filesystem::path kIci = "/home/u/chantier";

CommandeLigne commande(std::vector<std::string> mots) {
    auto c = lireCommandeLigne(mots);
    if (!c) throw std::logic_error("pas une commande");
    return *c;
}

TEST(LigneCommande, ChaqueVerbeAppelleSonOperationAvecDesCheminsAbsolus) {
    struct Cas {
        std::vector<std::string> mots;
        std::string operation;
        Json arguments;
    };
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
    };
    for (const Cas& c : cas) {
        AppelLigne appel = appelDeCommande(commande(c.mots), kIci, "de");
        EXPECT_EQ(appel.operation, c.operation) << c.mots[0];
        EXPECT_EQ(appel.arguments, c.arguments) << c.mots[0];
    }
}

TEST(LigneCommande, MotsEnTropOuEnMoinsOuVides) {
    EXPECT_FALSE(lireCommandeLigne({}));
    EXPECT_FALSE(lireCommandeLigne({"visite.brivane"}));
    EXPECT_FALSE(lireCommandeLigne({"IMPORT", "a"}));
    for (const std::vector<std::string>& mots :
         std::vector<std::vector<std::string>>{{"import"},
                                               {"import", "a", "b"},
                                               {"export-note", "n"},
                                               {"backup", ""},
                                               {"restore"},
                                               {"export-word", "n"},
                                               {"export-pdf", "n", "a.pdf", "b.pdf"},
                                               {"code", "en-trop"}})
        EXPECT_THROW(lireCommandeLigne(mots), ErreurCommandeLigne) << mots[0];
    try {
        lireCommandeLigne({"code", "x"});
    } catch (const ErreurCommandeLigne& e) {
        EXPECT_STREQ(e.what(), "usage : fieldleaf [--data DOSSIER] code");
    }
    EXPECT_NE(aideCommandesLigne().find("  fieldleaf [--data DOSSIER] code\n"), std::string::npos);
}

TEST(LigneCommande, CeQueChaqueCommandeAffiche) {
    EXPECT_EQ(reponseDeCommande(commande({"import", "a.brivane"}), true,
                                Json{{"id", "n-42"}, {"titre", "Visite"}})
                  .texte,
              "n-42");
    EXPECT_EQ(
        reponseDeCommande(commande({"restore", "s.fieldleaf"}), true, Json{{"nombre", 7}}).texte,
        "7");
    EXPECT_EQ(
        reponseDeCommande(commande({"restore", "s.fieldleaf"}), true, Json{{"nombre", 0}}).texte,
        "0");
    EXPECT_EQ(reponseDeCommande(commande({"code"}), true, "K7P2QW9D").texte, "K7P2QW9D");
    ReponseLigne faite =
        reponseDeCommande(commande({"backup", "s.fieldleaf"}), true, Json{{"notes", 3}});
    EXPECT_TRUE(faite.ok);
    EXPECT_EQ(faite.texte, "");
}

TEST(LigneCommande, UnEchecDitEnUneLigneCeQuiNeVaPas) {
    struct Cas {
        std::vector<std::string> mots;
        std::string code;
        std::string attendu;  // a part of the message
    };
    const std::vector<Cas> cas = {
        {{"import", "a.brivane"}, "illisible", "a.brivane n'est pas une note .brivane lisible"},
        {{"restore", "s.fieldleaf"}, "illisible", "n'est pas une sauvegarde Fieldleaf lisible"},
        {{"import", "a.brivane"}, "version", "version plus récente"},
        {{"import", "s.fieldleaf"}, "sauvegarde", "fieldleaf restore"},
        {{"export-note", "n-9", "o.brivane"}, "introuvable", "note introuvable : n-9"},
        {{"export-word", "n-9", "o.docx"}, "introuvable", "note introuvable : n-9"},
        {{"export-pdf", "n-9", "o.pdf"}, "introuvable", "note introuvable : n-9"},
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
        EXPECT_EQ(r.texte.find('\n'), std::string::npos) << c.code;
    }
}

TEST(LigneCommande, UneExceptionDeLOperationDevientUnEchecAvecSonCode) {
    ReponseLigne r = executerCommandeLigne(
        commande({"import", "a.brivane"}), kIci, [](const std::string& operation, Json arguments) {
            EXPECT_EQ(operation, "importerFichierNote");
            EXPECT_EQ(arguments["chemin"], "/home/u/chantier/a.brivane");
            throw Erreur("version", "version 4");
            return Json();
        });
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.texte.find("version plus récente"), std::string::npos);
}

TEST(LigneCommande, LaLangueDesExportsSuitLeReglagePuisLeSysteme) {
    struct Cas {
        Json reglage;
        std::string systeme;
        std::string attendu;
    };
    const std::vector<Cas> cas = {
        {"es", "de_DE.UTF-8", "es"},     // the user's choice wins
        {"auto", "de_DE.UTF-8", "de"},   // "auto": the system's
        {nullptr, "en_GB.UTF-8", "en"},  // no setting stored
        {"auto", "it_IT.UTF-8", "fr"},   // a language the interface lacks
        {"auto", "C", "fr"},             // no language at all
        {"xx", "", "fr"},
        {42, "EN_us", "en"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(langueCommande(c.reglage, c.systeme), c.attendu) << c.reglage << " " << c.systeme;
}

TEST(LigneCommande, UnExportWordDemandeLaLangueAuReglageAvantDEcrire) {
    std::vector<std::string> appels;
    ReponseLigne r = executerCommandeLigne(commande({"export-word", "n-1", "v.docx"}), kIci,
                                           [&](const std::string& operation, Json arguments) {
                                               appels.push_back(operation);
                                               if (operation == "lireMeta") return Json("es");
                                               EXPECT_EQ(arguments["langue"], "es");
                                               return Json{{"chemin", arguments["chemin"]}};
                                           });
    EXPECT_TRUE(r.ok) << r.texte;
    EXPECT_EQ(appels, (std::vector<std::string>{"lireMeta", "exporterWord"}));
}

TEST(LigneCommande, UnExportPdfSansMoteurWebEchoueSansRienAppeler) {
    const CommandeLigne pdf = commande({"export-pdf", "n-1", "../v.pdf"});
    EXPECT_TRUE(commandeImprimee(pdf));
    EXPECT_FALSE(commandeImprimee(commande({"export-word", "n-1", "v.docx"})));
    EXPECT_EQ(sortieDeCommande(pdf, kIci), std::filesystem::path("/home/u/v.pdf"));
    bool appele = false;
    ReponseLigne r = executerCommandeLigne(pdf, kIci, [&](const std::string&, Json) {
        appele = true;
        return Json();
    });
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(appele);
    EXPECT_NE(r.texte.find("--headless"), std::string::npos) << r.texte;
}

TEST(LigneCommande, LesLignesEchangeesAvecLInstanceEnCours) {
    std::string ligne = requeteLigne(commande({"export-note", "n-1", "sortie.brivane"}), kIci);
    ASSERT_EQ(ligne.back(), '\n');
    auto lue = lireRequeteLigne(ligne);
    ASSERT_TRUE(lue);
    EXPECT_EQ(lue->commande.verbe, "export-note");
    EXPECT_EQ(lue->commande.arguments, (std::vector<std::string>{"n-1", "sortie.brivane"}));
    EXPECT_EQ(lue->dossierTravail, kIci);

    // Anything else is no request: the instance answers "demande illisible".
    for (std::string_view mauvaise :
         {"", "{", "[]", R"({"commande":"import","arguments":["a"],"dossier":"relatif"})",
          R"({"commande":"format","arguments":[],"dossier":"/"})",
          R"({"commande":"import","arguments":[1],"dossier":"/"})",
          R"({"commande":"import","arguments":["a","b"],"dossier":"/"})"})
        EXPECT_FALSE(lireRequeteLigne(mauvaise)) << mauvaise;

    ReponseLigne r = lireReponseLigne(reponseEnLigne({true, "n-42"}));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.texte, "n-42");
    // An instance that died before answering is a failure, never a silent success.
    EXPECT_FALSE(lireReponseLigne("").ok);
    EXPECT_FALSE(lireReponseLigne(R"({"ok":true})").ok);
}

}  // namespace
}  // namespace fieldleaf
