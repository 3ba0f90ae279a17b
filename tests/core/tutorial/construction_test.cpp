// The tutorial note as built: cards, groups, texts, strokes and files.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "core/base/octets.hpp"
#include "core/markup/balisage.hpp"
#include "core/media/gzip.hpp"
#include "core/model/derives.hpp"
#include "core/model/identifiants.hpp"
#include "core/model/record.hpp"
#include "core/tutorial/tutoriel.hpp"

namespace fieldleaf::test {
namespace {

using tutoriel::Exemple;

// The three values agree: the stamp ends with the device id, and its number is the instant below
// in milliseconds.
constexpr std::string_view kAppareil = "0f4b1c2e-3a5d-4e6f-8a9b-0c1d2e3f4a5b";
constexpr std::string_view kHlc = "001740816930123:00000:0f4b1c2e-3a5d-4e6f-8a9b-0c1d2e3f4a5b";
constexpr std::string_view kInstant = "2025-03-01T08:15:30.123Z";

// Everything but the language is fixed, so two builds in one language differ only in what the
// builder draws anew, such as card ids.
Exemple construireEn(const std::string& langue) {
    return tutoriel::construire(i18n::Localisation(langue), kAppareil, kHlc, kInstant);
}

// Width and height from a JPEG's start-of-frame or a PNG's header.
std::pair<int, int> dimensions(std::string_view o) {
    // The cast matters where char is signed: the byte 0xFF would read as -1, never match a marker
    // and spoil the shifts.
    const auto octet = [&](std::size_t i) { return static_cast<unsigned char>(o[i]); };
    // A PNG holds its width at byte 16 and its height at byte 20, four bytes each with the highest
    // first.
    if (o.starts_with("\x89PNG"))
        return {octet(16) << 24 | octet(17) << 16 | octet(18) << 8 | octet(19),
                octet(20) << 24 | octet(21) << 16 | octet(22) << 8 | octet(23)};
    // Starts after the two-byte start marker and walks from segment to segment. The bound keeps
    // the furthest read, at i + 8, inside the data.
    for (std::size_t i = 2; i + 9 < o.size();) {
        if (octet(i) != 0xFF) return {0, 0};
        const int marque = octet(i + 1);
        const std::size_t longueur = octet(i + 2) << 8 | octet(i + 3);
        // Markers C0 to C3 open a frame header, where the height comes before the width; the pair
        // is returned with the width first. A width stored as 01 E0 gives 256 + 224 = 480.
        if (marque >= 0xC0 && marque <= 0xC3)
            return {octet(i + 7) << 8 | octet(i + 8), octet(i + 5) << 8 | octet(i + 6)};
        // A segment's length includes its own two bytes but not the two of the marker, hence the
        // extra 2.
        i += 2 + longueur;
    }
    return {0, 0};
}

// The pointer leads into e.fichiers, so it is valid only while that example lives. Null means that
// no file has this hash.
const tutoriel::FichierExemple* fichierDe(const Exemple& e, std::string_view hash) {
    for (const auto& f : e.fichiers)
        if (texteDe(f.fichier, "hash") == hash) return &f;
    return nullptr;
}

TEST(TutorielMessage, TagsAreRemovedFromTheTextAndOnlyFormattingGivesMarkup) {
    struct Cas {
        std::string_view message, texte;
        std::optional<std::string_view> html;
    };
    // A missing html means that the field must be absent, not empty. Where there is markup, each
    // line gets its own div, and the empty line in the fourth case becomes a div holding a br, so
    // that the blank line is not lost when the card is shown.
    const Cas cas[] = {
        {"Plain line", "Plain line", std::nullopt},
        {"⬜ one\n✅ two", "⬜ one\n✅ two", std::nullopt},
        {"a <b>bold</b> word", "a bold word", "<div>a <b>bold</b> word</div>"},
        {"one\n\n<i>three</i>", "one\n\nthree",
         "<div>one</div><div><br></div><div><i>three</i></div>"},
        {"<span class=\"tc-r\">red</span>", "red", "<div><span class=\"tc-r\">red</span></div>"},
        {"<u>u</u> <s>s</s>", "u s", "<div><u>u</u> <s>s</s></div>"},
        // Not a formatting tag: no markup, and a lone "<" is kept as text.
        {"2 < 3", "2 < 3", std::nullopt},
    };
    for (const Cas& c : cas) {
        const Json champs = tutoriel::champsMessage(c.message);
        EXPECT_EQ(texteDe(champs, "texte"), c.texte) << c.message;
        if (c.html) {
            EXPECT_EQ(texteDe(champs, "html"), *c.html) << c.message;
        } else {
            EXPECT_FALSE(champs.contains("html")) << c.message;
        }
    }
}

TEST(TutorielConstruction, TheNoteRecordHasTheFixedIdAndTheGivenStampDeviceAndInstant) {
    const Exemple e = construireEn("fr");
    const Json& n = e.note;
    // The id is the same constant for every build, unlike the card ids checked at the end of this
    // test.
    EXPECT_EQ(texteDe(n, "id"), kIdExemple);
    EXPECT_EQ(texteDe(n, "titre"), "👋 Bienvenue");
    EXPECT_EQ(texteDe(n, "statut"), "a_traiter");
    EXPECT_TRUE(n["dossier_id"].is_null());
    EXPECT_EQ(texteDe(n, "cree_le"), kInstant);
    EXPECT_EQ(texteDe(n, "modifie_le"), kInstant);
    EXPECT_FALSE(boolDe(n, "supprime"));
    EXPECT_EQ(texteDe(n, "hlc"), kHlc);
    EXPECT_EQ(texteDe(n, "appareil"), kAppareil);
    // The search text comes from the finished note.
    EXPECT_EQ(texteDe(n, "contenu"), texteRecherche(n));
    // The PDF and model file names are among these pieces, so the example can also be found by the
    // name of an attached file.
    for (std::string_view morceau : {"Vous connaissez maintenant l'essentiel",
                                     "exemple-fieldleaf.pdf", "maison-exemple.ifc", "💻 Synchro PC"})
        EXPECT_NE(texteDe(n, "contenu").find(morceau), std::string::npos) << morceau;
    // Fresh card ids at every build.
    const Exemple autre = construireEn("fr");
    EXPECT_NE(texteDe(autre.note["blocs"][0], "id"), texteDe(n["blocs"][0], "id"));
}

TEST(TutorielConstruction, CardsComeInOrderWithTheirGroupsAndTexts) {
    const i18n::Localisation fr("fr");
    const auto t = [&fr](std::string_view cle) {
        return fr.traduire("exemple." + std::string(cle));
    };
    struct Attendu {
        std::string_view type;
        std::string_view cle;    // message of the text or comment
        std::string_view titre;  // message of the group header; "" outside groups
    };
    // The positions count beyond this test: those below take cards by index, such as 6 for the
    // drawn photo, 8 for the merged one, 12 for the PDF, 14 for the model and 17 for the picture
    // inside the groups lesson. A card added or moved here shifts them.
    const Attendu attendus[] = {
        {"texte", "intro", ""},
        {"groupe", "formeTitre", ""},
        {"texte", "forme", "formeTitre"},
        {"groupe", "casesTitre", ""},
        {"texte", "cases", "casesTitre"},
        {"groupe", "photoTitre", ""},
        {"photo", "photo", "photoTitre"},
        {"groupe", "fusionTitre", ""},
        {"photo", "fusion", "fusionTitre"},
        {"groupe", "affichageTitre", ""},
        {"photo", "affichage", "affichageTitre"},
        {"groupe", "pdfTitre", ""},
        {"pdf", "pdf", "pdfTitre"},
        {"groupe", "ifcTitre", ""},
        {"maquette", "ifc", "ifcTitre"},
        {"groupe", "groupesTitre", ""},
        {"texte", "groupes1", "groupesTitre"},
        {"photo", "groupes2", "groupesTitre"},
        {"texte", "groupes3", "groupesTitre"},
        {"groupe", "sauvegardeTitre", ""},
        {"texte", "sauvegarde", "sauvegardeTitre"},
        {"groupe", "synchroTitre", ""},
        {"texte", "synchro", "synchroTitre"},
        {"texte", "fin", ""},
    };
    const Exemple e = construireEn("fr");
    const Json& blocs = e.note["blocs"];
    // Must stop the test on a mismatch, since the loop uses the same index for both lists.
    ASSERT_EQ(blocs.size(), std::size(attendus));
    std::map<std::string, std::string> titres;  // header id -> its text
    std::set<std::string> ids;
    for (std::size_t i = 0; i < blocs.size(); ++i) {
        const Json& carte = blocs[i];
        const Attendu& a = attendus[i];
        SCOPED_TRACE(std::string(a.cle));
        EXPECT_TRUE(estUuid(texteDe(carte, "id")));
        // insert reports false for an id already in the set, so this line finds duplicates.
        EXPECT_TRUE(ids.insert(texteDe(carte, "id")).second);
        EXPECT_EQ(texteDe(carte, "type"), a.type);
        if (a.type == "groupe") {
            EXPECT_EQ(texteDe(carte, "texte"), t(a.cle));
            EXPECT_FALSE(carte.contains("groupe"));
            EXPECT_FALSE(carte.contains("html"));
            // Noted when the header is met, which is before its cards; a card placed ahead of its
            // own header would find nothing at the lookup below.
            titres[texteDe(carte, "id")] = t(a.cle);
            continue;
        }
        // The expected fields come from the translated message through the same conversion that
        // the first test pins down with literal cases, so this part checks that the right message
        // reached the right card.
        const Json attendu = tutoriel::champsMessage(t(a.cle));
        EXPECT_EQ(carte["texte"], attendu["texte"]);
        EXPECT_EQ(carte.contains("html"), attendu.contains("html"));
        if (carte.contains("html")) {
            // The markup reads back as the text, so every reader shows it formatted.
            EXPECT_EQ(carte["html"], attendu["html"]);
            EXPECT_EQ(balisage::lectureTexte(texteDe(carte, "html")), texteDe(carte, "texte"));
        }
        if (a.titre.empty()) {
            EXPECT_FALSE(carte.contains("groupe"));
        } else {
            // An unknown group id yields an empty text here, which does not match the header's
            // title, so a card that points to no header fails.
            EXPECT_EQ(titres[texteDe(carte, "groupe")], t(a.titre));
        }
    }
    // A few cards whose form the lessons rely on.
    EXPECT_FALSE(blocs[4].contains("html")) << "the checklist card is plain lines";
    EXPECT_TRUE(blocs[2].contains("html")) << "the formatting card";
    EXPECT_NE(texteDe(blocs[2], "html").find("<span class=\"tc-m\">violet</span>"),
              std::string::npos);
}

TEST(TutorielConstruction, MediaCardsNameTheirFilesAndEveryFileIsTrue) {
    const Exemple e = construireEn("fr");
    const Json& blocs = e.note["blocs"];
    const Json& dessin = blocs[6];
    const Json& fusion = blocs[8];
    const Json& affichage = blocs[10];
    const Json& pdf = blocs[12];
    const Json& maquette = blocs[14];
    const Json& dossier = blocs[17];

    struct CasFichier {
        std::string nom;
        std::string hash;
        std::string_view type;
        int largeur, hauteur;  // 0 for non-pictures
    };
    // The drawn photo names two files: "cle" is the picture with the strokes and "origine" the one
    // without. The merged card keeps its first picture on the card itself and the other two under
    // "suite".
    const CasFichier cas[] = {
        {"drawn photo", texteDe(dessin, "cle"), "jpeg", 480, 360},
        {"undrawn photo", texteDe(dessin, "origine"), "jpeg", 480, 360},
        {"merged 1", texteDe(fusion, "cle"), "jpeg", 320, 240},
        {"merged 2", texteDe(fusion["suite"][0], "cle"), "jpeg", 320, 240},
        {"merged 3", texteDe(fusion["suite"][1], "cle"), "jpeg", 320, 240},
        {"display modes", texteDe(affichage, "cle"), "png", 600, 380},
        {"folder", texteDe(dossier, "cle"), "png", 480, 340},
        {"pdf", texteDe(pdf, "cle"), "pdf", 0, 0},
        {"model", texteDe(maquette, "cle"), "ifc", 0, 0},
    };
    std::set<std::string> hashes;
    for (const CasFichier& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto* f = fichierDe(e, c.hash);
        // Stops the test on a missing file; this is also why the PDF and model lookups further
        // down can use their pointers without a check of their own.
        ASSERT_NE(f, nullptr);
        // The hash is computed again from the bytes, so the name on the card, the descriptor and
        // the content must all agree.
        EXPECT_EQ(sha256Hex(f->donnees), c.hash);
        EXPECT_EQ(f->fichier["taille"], f->donnees.size());
        EXPECT_EQ(texteDe(f->fichier, "type"), c.type);
        // Small enough to ship in the program.
        EXPECT_LT(f->donnees.size(), 12'000u);
        // A width of zero skips the picture checks. Pictures have a null name, while the PDF and
        // the model carry real file names, checked further down.
        if (c.largeur) {
            EXPECT_TRUE(f->fichier["nom"].is_null());
            EXPECT_EQ(dimensions(f->donnees), std::make_pair(c.largeur, c.hauteur));
        }
        hashes.insert(c.hash);
    }
    EXPECT_EQ(hashes.size(), std::size(cas)) << "nine distinct contents";
    EXPECT_EQ(e.fichiers.size(), std::size(cas));
    // The set equality works both ways: the note refers to no file that is missing, and no file is
    // delivered that the note does not use.
    EXPECT_EQ(fichiersReferences(e.note), hashes);

    // Photo parts carry no type; the merged card's further parts are new ids.
    ASSERT_EQ(fusion["suite"].size(), 2u);
    for (const Json& partie : fusion["suite"]) {
        EXPECT_TRUE(estUuid(texteDe(partie, "id")));
        EXPECT_FALSE(partie.contains("type"));
    }

    const auto* fpdf = fichierDe(e, texteDe(pdf, "cle"));
    EXPECT_TRUE(fpdf->donnees.starts_with("%PDF-"));
    // 595 by 842 points is an A4 page.
    EXPECT_NE(fpdf->donnees.find("/MediaBox [0 0 595 842]"), std::string::npos);
    EXPECT_NE(fpdf->donnees.find("(Fieldleaf) Tj"), std::string::npos);
    EXPECT_EQ(texteDe(pdf, "nom"), "exemple-fieldleaf.pdf");
    EXPECT_EQ(fpdf->fichier["nom"], "exemple-fieldleaf.pdf");

    const auto* fifc = fichierDe(e, texteDe(maquette, "cle"));
    const std::string ifc = media::decompresserGzip(fifc->donnees);
    // Two sizes exist for the model: the card gives the unpacked length, while the file
    // descriptor, checked in the loop above, gives the length of the gzip data actually stored.
    EXPECT_EQ(maquette["taille"], ifc.size());
    EXPECT_TRUE(ifc.starts_with("ISO-10303-21;"));
    EXPECT_NE(ifc.find("FILE_SCHEMA(('IFC4'))"), std::string::npos);
    EXPECT_NE(ifc.find("'Maison exemple'"), std::string::npos);
    EXPECT_EQ(texteDe(maquette, "nom"), "maison-exemple.ifc");
    EXPECT_EQ(fifc->fichier["nom"], "maison-exemple.ifc");
}

TEST(TutorielConstruction, TheDrawnPhotoKeepsItsThreeRedStrokes) {
    const Json traits = construireEn("fr").note["blocs"][6]["traits"];
    ASSERT_EQ(traits.size(), 3u);
    for (const Json& trait : traits) {
        EXPECT_EQ(trait["c"], "#e5383b");
        EXPECT_EQ(trait["w"], 7.7);
        // Points are a flat list of x, y, x, y, and the coordinates must be whole numbers.
        for (const Json& v : trait["p"]) EXPECT_TRUE(v.is_number_integer());
    }
    const std::vector<int> boucle = traits[0]["p"].get<std::vector<int>>();
    ASSERT_EQ(boucle.size(), 82u) << "41 points";
    EXPECT_EQ((std::vector<int>(boucle.begin(), boucle.begin() + 2)), (std::vector<int>{140, 123}));
    EXPECT_EQ((std::vector<int>(boucle.end() - 2, boucle.end())), (std::vector<int>{152, 124}));
    // The starting values lie outside the 480 by 360 picture, so the first point replaces all
    // four.
    int xmin = 1000, xmax = 0, ymin = 1000, ymax = 0;
    double aire = 0;  // shoelace: positive is clockwise with y pointing down
    for (std::size_t i = 0; i + 1 < boucle.size(); i += 2) {
        xmin = std::min(xmin, boucle[i]);
        xmax = std::max(xmax, boucle[i]);
        ymin = std::min(ymin, boucle[i + 1]);
        ymax = std::max(ymax, boucle[i + 1]);
        // Wraps round to close the loop: for the last point i is 80, and (80 + 2) % 82 = 0 leads
        // back to the first. Without the wrap the sum would leave out the closing edge.
        const std::size_t j = (i + 2) % boucle.size();
        aire += double(boucle[i]) * boucle[j + 1] - double(boucle[j]) * boucle[i + 1];
        // The first point has none before it to compare with.
        if (i >= 2) {
            EXPECT_FALSE(boucle[i] == boucle[i - 2] && boucle[i + 1] == boucle[i - 1])
                << "no repeated point";
        }
    }
    // The loop spans x from 78 to 202 and y from 123 to 227. Together with the end points above,
    // this pins its place on the photo without listing all 41 points.
    EXPECT_EQ((std::vector<int>{xmin, xmax, ymin, ymax}), (std::vector<int>{78, 202, 123, 227}));
    EXPECT_GT(aire, 0);
    // The second stroke ends at (190, 222), which is the middle point of the third, so the two
    // together draw an arrow with its tip there.
    EXPECT_EQ(traits[1]["p"], Json::parse("[300,300,190,222]"));
    EXPECT_EQ(traits[2]["p"], Json::parse("[214,224,190,222,198,246]"));
}

TEST(TutorielConstruction, EachLanguageGivesItsOwnTextsAndNames) {
    struct Cas {
        std::string langue;
        std::string_view titre, pdf, ifc, mot;
    };
    const Cas cas[] = {
        {"de", "👋 Willkommen", "beispiel-fieldleaf.pdf", "beispielhaus.ifc", "Jetzt kennen Sie"},
        {"en", "👋 Welcome", "fieldleaf-sample.pdf", "sample-house.ifc", "You now know"},
        {"es", "👋 Bienvenido", "ejemplo-fieldleaf.pdf", "casa-ejemplo.ifc", "Ya conoces"},
    };
    // French is the reference: the other languages are compared with it card by card, so this
    // build has to outlive the loop.
    const Exemple fr = construireEn("fr");
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.langue);
        const Exemple e = construireEn(c.langue);
        const Json& blocs = e.note["blocs"];
        EXPECT_EQ(texteDe(e.note, "titre"), c.titre);
        EXPECT_EQ(texteDe(blocs[12], "nom"), c.pdf);
        EXPECT_EQ(texteDe(blocs[14], "nom"), c.ifc);
        // The last card is checked by its opening words, a sign that the translation reaches the
        // end of the note.
        EXPECT_TRUE(texteDe(blocs.back(), "texte").starts_with(c.mot));
        // Checked before the loop below, which uses one index for both notes. It does not stop the
        // test, so a differing count is reported and the comparison still goes on.
        EXPECT_EQ(blocs.size(), fr.note["blocs"].size());
        // The same contents in every language; only the file names differ.
        EXPECT_EQ(blocs[6]["cle"], fr.note["blocs"][6]["cle"]);
        EXPECT_EQ(blocs[14]["cle"], fr.note["blocs"][14]["cle"]);
        // Headers such as "📄 PDF" may read the same; every lesson is translated.
        for (std::size_t i = 0; i < blocs.size(); ++i) {
            if (texteDe(blocs[i], "type") == "groupe") continue;
            EXPECT_NE(texteDe(blocs[i], "texte"), texteDe(fr.note["blocs"][i], "texte"))
                << "card " << i << " is still French";
        }
    }
}

}  // namespace
}  // namespace fieldleaf::test
