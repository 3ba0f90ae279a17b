// The file dialogs' filter names in each interface language, from the
// catalogues; the patterns stay the same whatever the language.

#include <gtest/gtest.h>

#include "core/base/erreur.hpp"
#include "host/app/filtres_dialogue.hpp"

using namespace fieldleaf;

namespace {

TEST(FiltresDialogue, LesNomsSuiventLaLangue) {
    struct Cas {
        std::string langue, pdf, tous, word;
    };
    // One row per language, giving the expected names for the "pdf" and "tous" kinds and for a
    // .docx save.
    const Cas cas[] = {
        {"fr", "Documents PDF (*.pdf)", "Tous les fichiers (*)", "Document Word (*.docx)"},
        {"en", "PDF documents (*.pdf)", "All files (*)", "Word document (*.docx)"},
        {"es", "Documentos PDF (*.pdf)", "Todos los archivos (*)", "Documento de Word (*.docx)"},
        {"de", "PDF-Dokumente (*.pdf)", "Alle Dateien (*)", "Word-Dokument (*.docx)"},
        // A language without a catalogue falls back to French.
        {"it", "Documents PDF (*.pdf)", "Tous les fichiers (*)", "Document Word (*.docx)"},
    };
    for (const Cas& c : cas) {
        // The order counts: the specific filter comes first and the catch-all last. For "tous" the
        // catch-all stands alone instead of appearing twice.
        EXPECT_EQ(filtresOuverture("pdf", c.langue), (std::vector<std::string>{c.pdf, c.tous}))
            << c.langue;
        EXPECT_EQ(filtresOuverture("tous", c.langue), (std::vector<std::string>{c.tous}))
            << c.langue;
        // The extension is matched whatever its case, and the suffix comes back in lower case:
        // "Visite.DOCX" gives "docx".
        auto word = filtreEnregistrement("Visite.DOCX", c.langue);
        ASSERT_TRUE(word) << c.langue;
        EXPECT_EQ(word->filtre, c.word) << c.langue;
        EXPECT_EQ(word->suffixe, "docx");
    }
}

TEST(FiltresDialogue, ChaqueGenreGardeSesMotifs) {
    // The whole string is compared, so adding a pattern or changing their order means updating
    // this text too.
    EXPECT_EQ(filtresOuverture("photos", "de").front(),
              "Bilder (*.jpg *.jpeg *.png *.gif *.webp *.bmp *.heic *.heif *.tif *.tiff)");
    EXPECT_EQ(filtresOuverture("ifc", "es").front(), "Modelos IFC (*.ifc)");
    auto maquette = filtreEnregistrement("maison.ifc", "en");
    ASSERT_TRUE(maquette);
    EXPECT_EQ(maquette->filtre, "IFC model (*.ifc)");
    EXPECT_EQ(maquette->suffixe, "ifc");
    // No filter for an extension without one of its own, nor for an empty name. "docx" without a
    // dot is a bare name, not an extension.
    for (const char* nom : {"Visite.brivane", "docx", "photo.jpg", ""})
        EXPECT_FALSE(filtreEnregistrement(nom, "fr")) << nom;
}

// The titles are how the user, and the end-to-end tests, tell the dialogs apart.
TEST(FiltresDialogue, LesTitresSontDansLaLangueDeLInterface) {
    EXPECT_EQ(titreDialogue("enregistrer", "fr"), "Enregistrer sous");
    EXPECT_EQ(titreDialogue("dossier", "en"), "Choose a folder");
    EXPECT_EQ(titreDialogue("ouvrir", "de"), "Öffnen");
    // Titles fall back to French for a language without a catalogue, as the filter names do.
    EXPECT_EQ(titreDialogue("enregistrer", "it"), "Enregistrer sous");
}

TEST(FiltresDialogue, UnFiltreInconnuEstRefuse) {
    try {
        filtresOuverture("videos", "en");
        // Reached only when the call returns normally, so an unknown kind that is silently
        // accepted fails the test.
        FAIL() << "accepted";
    } catch (const Erreur& e) {
        // The code identifies the error, while the message carries the rejected kind and stays in
        // French even though "en" was asked for.
        EXPECT_EQ(e.code(), "filtre");
        EXPECT_STREQ(e.what(), "filtre inconnu : videos");
    }
}

}  // namespace
