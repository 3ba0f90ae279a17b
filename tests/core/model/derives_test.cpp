/*
 * Checks the values computed from a note's JSON, such as its shown title, its search text and the
 * files it refers to, and the tolerant field readers. Most tests run a table of named cases: each
 * case holds its cards as JSON text, which is parsed and handed to the function, and the result is
 * compared with a literal. A card with files is itself its first part, and its "suite" list holds
 * the further parts. Notes and cards are plain Json values, so comparing dumps also checks the
 * order of the keys.
 */
#include "core/model/note.hpp"

#include <gtest/gtest.h>

#include "core/model/horloge.hpp"
#include "core/model/identifiants.hpp"

namespace fieldleaf {
namespace {

// Only the title and the cards vary between cases; id, device, stamp and date are fixed, so a
// differing result comes from these two arguments. The cards are taken by value and moved into the
// note.
Json noteAvec(const std::string& titre, Json blocs) {
    Json note = nouvelleNote("n1", "app", "h", "2025-03-01T08:15:30.123Z", nullptr);
    note["titre"] = titre;
    note["blocs"] = std::move(blocs);
    return note;
}

TEST(Note, NouvelleNoteAvecLesValeursParDefautDansLOrdre) {
    // The single instant passed in fills both "cree_le" and "modifie_le". The dump is compared as
    // text, so moving a key breaks the test even when the values stay equal.
    const Json note = nouvelleNote("id1", "app1", "hlc1", "2025-03-01T08:15:30.123Z", "d1");
    EXPECT_EQ(note.dump(),
              R"({"id":"id1","titre":"","blocs":[],"contenu":"","statut":"a_traiter",)"
              R"("dossier_id":"d1","cree_le":"2025-03-01T08:15:30.123Z",)"
              R"("modifie_le":"2025-03-01T08:15:30.123Z","supprime":false,"hlc":"hlc1",)"
              R"("appareil":"app1"})");
    EXPECT_TRUE(nouvelleNote("a", "b", "c", "d", nullptr)["dossier_id"].is_null());
    // A folder id that is not a string, here the number 12, is stored as null instead of being
    // kept or converted.
    EXPECT_TRUE(nouvelleNote("a", "b", "c", "d", 12)["dossier_id"].is_null());
}

TEST(Note, TitreAffiche) {
    struct Cas {
        const char* nom;
        const char* titre;
        const char* blocs;
        const char* attendu;
    };
    // The title is tried first, trimmed. If it is blank, the first non-blank line of the cards'
    // texts is used, with group headers passed over: "\n  \nLigne un\nLigne deux" gives "Ligne
    // un". With no such line, the result is "Photos" if the list holds a card, even a lone header,
    // and "Nouvelle note" if it is empty.
    const Cas cas[] = {
        {"titre rogne", "  Chantier  ", "[]", "Chantier"},
        {"titre blanc, une photo", "   ", R"([{"id":"p","type":"photo","cle":"k","texte":""}])",
         "Photos"},
        {"aucune carte", "", "[]", "Nouvelle note"},
        {"premiere ligne non vide", "",
         R"([{"id":"t","type":"texte","texte":"\n  \nLigne un\nLigne deux"}])", "Ligne un"},
        {"entete de groupe ignore", "",
         R"([{"id":"g","type":"groupe","texte":"Groupe"},)"
         R"({"id":"t","type":"texte","texte":"Dedans","groupe":"g"}])",
         "Dedans"},
        {"seulement un groupe", "", R"([{"id":"g","type":"groupe","texte":"Groupe"}])", "Photos"},
        {"commentaire de photo", "", R"([{"id":"p","type":"photo","cle":"k","texte":"Vue nord"}])",
         "Vue nord"},
        {"fin de ligne windows", "", R"([{"id":"t","type":"texte","texte":"Un\r\nDeux"}])", "Un"},
        {"espace insecable", "\u00a0", "[]", "Nouvelle note"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(titreAffiche(noteAvec(c.titre, Json::parse(c.blocs)), "Photos", "Nouvelle note"),
                  c.attendu);
    }
}

TEST(Note, TexteRechercheEtNoteVide) {
    struct Cas {
        const char* nom;
        const char* titre;
        const char* blocs;
        const char* attendu;
        bool vide;
    };
    // Non-empty pieces are joined by line breaks: the title, then for each card the name and "ocr"
    // of its parts in order, and last the card's own text. Hence "plan.pdf", "ocr2", "m.ifc.gz",
    // "c". A blank title is dropped, but " T " keeps its spaces. Emptiness is a separate question:
    // a card with an empty text gives no search text, yet the note is not empty.
    const Cas cas[] = {
        {"note vide", "", "[]", "", true},
        {"titre blanc", "  ", "[]", "", true},
        {"titre non rogne", " T ", "[]", " T ", false},
        {"ocr absent", "", R"([{"id":"p","type":"photo","cle":"k","texte":"com"}])", "com", false},
        {"ocr vide", "", R"([{"id":"p","type":"photo","cle":"k","ocr":"","texte":"com"}])", "com",
         false},
        {"ocr avant le commentaire", "T",
         R"([{"id":"p","type":"photo","cle":"k","ocr":"LU","texte":"com"}])", "T\nLU\ncom", false},
        {"parties puis texte", "",
         R"([{"id":"p","type":"pdf","cle":"k","nom":"plan.pdf","texte":"c",)"
         R"("suite":[{"id":"q","cle":"k2","ocr":"ocr2"},)"
         R"({"id":"m","type":"maquette","cle":"k3","nom":"m.ifc.gz"}]}])",
         "plan.pdf\nocr2\nm.ifc.gz\nc", false},
        {"groupe et texte", "",
         R"([{"id":"g","type":"groupe","texte":"G"},)"
         R"({"id":"t","type":"texte","texte":"x","groupe":"g"}])",
         "G\nx", false},
        {"carte sans texte: pas vide", "", R"([{"id":"t","type":"texte","texte":""}])", "", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const Json note = noteAvec(c.titre, Json::parse(c.blocs));
        EXPECT_EQ(texteRecherche(note), c.attendu);
        EXPECT_EQ(estVide(note), c.vide);
    }
}

TEST(Note, FichiersReferencesEtPremierePhoto) {
    // Card b carries two keys, the drawn picture and its "origine", and both must be reported or
    // the raw picture would look unreferenced. Parts inside "suite" count too. The "cle" on text
    // card e is ignored, because that card type has no file.
    const Json note = noteAvec("", Json::parse(R"([
        {"id":"a","type":"pdf","cle":"pdf1","nom":"x.pdf","texte":""},
        {"id":"b","type":"photo","cle":"dessin","origine":"brute","traits":[],"texte":"",
         "suite":[{"id":"c","type":"maquette","cle":"ifc1","nom":"m"},{"id":"d","cle":"photo2"}]},
        {"id":"e","type":"texte","texte":"","cle":"pas-un-fichier"}
    ])"));
    EXPECT_EQ(fichiersReferences(note),
              (std::set<std::string>{"pdf1", "dessin", "brute", "ifc1", "photo2"}));
    // The PDF that comes first is skipped, and the drawn version is chosen over its "origine".
    EXPECT_EQ(premierePhoto(note), "dessin");

    // A "suite" entry without a type counts as a photo, so "ph" is found although its card is a
    // PDF.
    const Json sansPhoto = noteAvec("", Json::parse(R"([
        {"id":"a","type":"pdf","cle":"pdf1","nom":"x.pdf","texte":"","suite":[{"id":"q","cle":"ph"}]}
    ])"));
    EXPECT_EQ(premierePhoto(sansPhoto), "ph");
    EXPECT_EQ(premierePhoto(noteAvec("", Json::array())), std::nullopt);

    Json supprimee =
        noteAvec("", Json::parse(R"([{"id":"z","type":"photo","cle":"k9","texte":""}])"));
    supprimee["supprime"] = true;
    // The second argument decides whether deleted notes count: "k9" belongs only to the deleted
    // note, so it appears with true and is missing with false.
    const std::vector<Json> notes{note, supprimee};
    EXPECT_FALSE(fichiersReferences(notes, false).contains("k9"));
    EXPECT_TRUE(fichiersReferences(notes, true).contains("k9"));
    EXPECT_TRUE(fichiersReferences(notes, false).contains("photo2"));
}

TEST(Note, TutorielIntact) {
    // The starting note has the example id and the example stamp. Each copy below changes a single
    // field, which shows that the id, the stamp and the deletion flag are each enough to make the
    // answer false.
    Json note =
        nouvelleNote(std::string(kIdExemple), "a", std::string(kTamponExemple), "i", nullptr);
    EXPECT_TRUE(tutorielIntact(note));
    Json modifiee = note;
    modifiee["hlc"] = "000001700000000:00000:a";
    EXPECT_FALSE(tutorielIntact(modifiee));
    Json supprimee = note;
    supprimee["supprime"] = true;
    EXPECT_FALSE(tutorielIntact(supprimee));
    Json autre = note;
    autre["id"] = "x";
    EXPECT_FALSE(tutorielIntact(autre));
}

TEST(Parties, Descripteurs) {
    struct Cas {
        const char* nom;
        const char* partie;
        const char* attendu;
    };
    // A descriptor keeps only the fields of the part itself, in a fixed order: "texte" and
    // "groupe" stay behind. For a model, a zero size, an empty "fils" and an empty "recap" are
    // left out. For a photo, "traits" goes with "origine": it becomes [] when only "origine" is
    // there, and is dropped when "origine" is absent. An empty "ocr" is kept, and a missing id or
    // key becomes "".
    const Cas cas[] = {
        {"pdf", R"({"nom":"a.pdf","texte":"c","cle":"k","type":"pdf","id":"i","groupe":"g"})",
         R"({"id":"i","type":"pdf","cle":"k","nom":"a.pdf"})"},
        {"maquette complete",
         R"({"id":"i","type":"maquette","cle":"k","nom":"m","taille":12,"fils":[{"id":"f"}],"recap":"r"})",
         R"({"id":"i","type":"maquette","cle":"k","nom":"m","taille":12,"fils":[{"id":"f"}],"recap":"r"})"},
        {"maquette sans options",
         R"({"id":"i","type":"maquette","cle":"k","nom":"m","taille":0,"fils":[],"recap":""})",
         R"({"id":"i","type":"maquette","cle":"k","nom":"m"})"},
        {"photo simple", R"({"id":"i","type":"photo","cle":"k","texte":"x"})",
         R"({"id":"i","cle":"k"})"},
        {"photo dessinee sans traits", R"({"id":"i","cle":"k","origine":"o"})",
         R"({"id":"i","cle":"k","origine":"o","traits":[]})"},
        {"photo avec ocr", R"({"ocr":"","id":"i","cle":"k","traits":[1]})",
         R"({"id":"i","cle":"k","ocr":""})"},
        {"champs manquants", R"({})", R"({"id":"","cle":""})"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(descripteurPartie(Json::parse(c.partie)).dump(), Json::parse(c.attendu).dump());
    }
}

TEST(Parties, RechercheDePartie) {
    // The 7 in "suite" is not an object and must be skipped, which is why the card yields two
    // parts further down, a and b.
    Json note = noteAvec("", Json::parse(R"([
        {"id":"t","type":"texte","texte":""},
        {"id":"a","type":"photo","cle":"k","texte":"","suite":[7,{"id":"b","cle":"k2"}]}
    ])"));
    // The result tells the card from the part: searching for b gives card a at index 1, with the
    // part pointing into its "suite".
    auto trouvee = trouverPartie(note, "b");
    ASSERT_TRUE(trouvee);
    EXPECT_EQ(trouvee.indexCarte, 1u);
    EXPECT_EQ((*trouvee.carte)["id"], "a");
    EXPECT_EQ((*trouvee.partie)["cle"], "k2");
    // Comparing addresses proves that the first part is the card inside the note and not a copy,
    // so a change made through the pointer reaches the note.
    EXPECT_EQ(trouverPartie(note, "a").partie, &note["blocs"][1]);
    // A text card has no parts, so its id is not found here even though the card exists.
    EXPECT_FALSE(trouverPartie(note, "t"));
    EXPECT_FALSE(trouverPartie(std::as_const(note), "zz"));
    EXPECT_EQ(partiesDe(note["blocs"][1]).size(), 2u);
    EXPECT_TRUE(partiesDe(note["blocs"][0]).empty());
}

TEST(GenresFichiers, TypesEtExtensions) {
    struct Cas {
        const char* nomFichier;
        const char* type;
    };
    // The kind comes from what follows the last dot, whatever the case, so "a.tar.GZ" is "ifc". A
    // name without a dot is read whole: "pdf" is a PDF, while "sans" and the empty name fall back
    // to "jpeg".
    const Cas cas[] = {{"plan.PDF", "pdf"}, {"m.ifc.gz", "ifc"}, {"a.png", "png"},
                       {"a.jpeg", "jpeg"},  {"pdf", "pdf"},      {"sans", "jpeg"},
                       {"a.tar.GZ", "ifc"}, {"", "jpeg"}};
    for (const Cas& c : cas) EXPECT_EQ(typeDuNomFichier(c.nomFichier), c.type) << c.nomFichier;
    EXPECT_EQ(mimeDuType("ifc"), "application/gzip");
    EXPECT_EQ(extensionDuType("ifc"), "gz");
    EXPECT_EQ(extensionDuType("jpeg"), "jpg");
    EXPECT_EQ(mimeDuType("pdf"), "application/pdf");
    EXPECT_EQ(mimeDuType("png"), "image/png");
    // An unknown type gets the JPEG answers, the same fallback as for file names.
    EXPECT_EQ(mimeDuType("inconnu"), "image/jpeg");
    EXPECT_EQ(extensionDuType("inconnu"), "jpg");
}

TEST(Record, AccesseursTolerants) {
    const Json objet = Json::parse(R"({"t":"x","n":3,"b":true,"l":[1],"f":false})");
    EXPECT_EQ(texteDe(objet, "t"), "x");
    // A field of the wrong type reads like a missing one and gives the default; the number 3 is
    // not turned into text.
    EXPECT_EQ(texteDe(objet, "n"), "");
    EXPECT_EQ(texteDe(Json::array(), "t"), "");
    EXPECT_EQ(texteOpt(objet, "absent"), std::nullopt);
    EXPECT_TRUE(boolDe(objet, "b"));
    EXPECT_FALSE(boolDe(objet, "f"));
    EXPECT_FALSE(boolDe(objet, "t"));
    EXPECT_EQ(nombreDe(objet, "n"), 3.0);
    EXPECT_EQ(nombreDe(objet, "t", -1), -1.0);
    EXPECT_EQ(listeDe(objet, "l").size(), 1u);
    EXPECT_TRUE(listeDe(objet, "t").empty());
    EXPECT_EQ(champ(Json(5), "t"), nullptr);
    // Trimming knows Unicode spaces such as U+00A0 and U+3000 as well as ASCII ones, and leaves
    // the inner space alone.
    EXPECT_EQ(rogner("\u00a0 a b\t\n\u3000"), "a b");
    EXPECT_TRUE(estBlanc(" \u2003\r\n"));
    // In UTF-8 this letter takes two bytes, as U+00A0 does, so a multi-byte character must not
    // pass for a blank merely by its length.
    EXPECT_FALSE(estBlanc("\u00e9"));
}

}  // namespace
}  // namespace fieldleaf
