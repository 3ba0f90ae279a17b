/*
 * Calls the bridge's operations by name with JSON arguments and checks their answers, the
 * refusals, and what the store holds afterwards. Calls go through appeler on the fixture's depot,
 * whose stockage, dossier and horloge the tests also use directly to set a scene or look behind an
 * answer. Two tests take a file operation apart instead: they find it with trouverOperation, run
 * preparer on an Appel to fill its contenu, and one then hands that same Appel to executer with a
 * Session. That order matters, since executer refuses an Appel without content. Within a test the
 * steps build on each other, so moving a call can change the counts and ids expected further down.
 */
#include "core/pont/operations.hpp"
#include "core/repository/vue_note.hpp"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>
#include <vips/vips8>

#include "core/base/adresses.hpp"
#include "core/base/erreur.hpp"
#include "core/base/octets.hpp"
#include "core/media/photo.hpp"
#include "core/media/vips.hpp"
#include "core/model/genres_fichiers.hpp"
#include "core/repository/depot_fixture.hpp"
#include "core/repository/vue_liste.hpp"

namespace fieldleaf::test {
namespace {

// Builds a real 4 by 3 PNG in memory, so the photo tests need no picture on disk. Adding 200 to
// black gives an even light grey, but libvips does that sum in floating point; the cast brings the
// pixels back to 8 bits before the PNG is written.
std::string imagePng() {
    // libvips has to be started before its first operation, and any test calling this helper may
    // be run alone, so the helper starts it itself.
    media::initialiserVips();
    void* tampon = nullptr;
    std::size_t taille = 0;
    (vips::VImage::black(4, 3) + 200)
        .cast(VIPS_FORMAT_UCHAR)
        .write_to_buffer(".png", &tampon, &taille);
    // The length is passed explicitly because PNG data contains zero bytes, which would cut a
    // plain C string short. The copy must be made before the buffer is released.
    std::string octets(static_cast<const char*>(tampon), taille);
    // libvips allocates this buffer with GLib and leaves it to the caller, hence g_free and not
    // free or delete.
    g_free(tampon);
    return octets;
}

class AppelsTest : public DepotTest {
  protected:
    // Without args the operation receives an empty object, not null. The bridge wants an object:
    // an array is refused further down with "objet attendu".
    Json appel(std::string_view operation, const Json& args = Json::object()) {
        return appeler(depot, operation, args);
    }
};

// Pins the exact set of operation names. Both lists are sorted before they are compared, so the
// order of declaration is free, but a missing, extra or doubled name fails. Adding, renaming or
// removing an operation in operationsCore therefore needs the same change here.
TEST_F(AppelsTest, EveryBridgeOperationIsKnown) {
    const std::vector<std::string_view> attendues = {"appareil",
                                                     "ajouterExemple",
                                                     "notes",
                                                     "lire",
                                                     "dossiers",
                                                     "plis",
                                                     "retenirPlis",
                                                     "textePhoto",
                                                     "creer",
                                                     "statut",
                                                     "ranger",
                                                     "supprimer",
                                                     "jeterSiVide",
                                                     "corbeille",
                                                     "restaurerNote",
                                                     "supprimerDefinitivement",
                                                     "viderCorbeille",
                                                     "titre",
                                                     "texte",
                                                     "texteEditeur",
                                                     "placer",
                                                     "grouper",
                                                     "sortirDuGroupe",
                                                     "fusionner",
                                                     "defusionner",
                                                     "deplacerPartie",
                                                     "supprimerBloc",
                                                     "ajouterTexte",
                                                     "ajouterTexteApres",
                                                     "ajouterPhoto",
                                                     "ajouterPdf",
                                                     "ajouterMaquette",
                                                     "ajouterVueMaquette",
                                                     "enTeteMaquette",
                                                     "ajouterMaquetteFichier",
                                                     "ecrireMaquette",
                                                     "enregistrerDessin",
                                                     "enregistrerFils",
                                                     "recapFils",
                                                     "creerDossier",
                                                     "renommerDossier",
                                                     "supprimerDossier",
                                                     "nomsGroupes",
                                                     "retenirNomsGroupes",
                                                     "lireMeta",
                                                     "ecrireMeta",
                                                     "urlFichier",
                                                     "listerFichiers",
                                                     "descripteursFichiers",
                                                     "liste",
                                                     "vueNote",
                                                     "versions",
                                                     "lireVersion",
                                                     "restaurerVersion",
                                                     "avisVersions",
                                                     "codeSynchro",
                                                     "nomFichierNote",
                                                     "exporterNote",
                                                     "examinerFichier",
                                                     "importerFichierNote",
                                                     "nomSauvegarde",
                                                     "sauvegarder",
                                                     "lireSauvegarde",
                                                     "restaurerSauvegarde",
                                                     "tenterSauvegardeAuto",
                                                     "rappelSauvegarde",
                                                     "nomFichierWord",
                                                     "exporterWord",
                                                     "miseEnPageImpression"};
    std::vector<std::string_view> connues;
    for (const Operation& o : operationsCore()) connues.push_back(o.nom);
    std::sort(connues.begin(), connues.end());
    // attendues is const, so the sort works on a copy.
    auto triees = attendues;
    std::sort(triees.begin(), triees.end());
    EXPECT_EQ(connues, triees);
}

// Runs every bad call against one and the same note, then checks once at the end that nothing
// moved. A row that changed something would show up in the last three checks, not in its own turn.
TEST_F(AppelsTest, BadCallsAreRefusedWithTheirReasonAndChangeNothing) {
    const std::string id = texteDe(appel("creer"), "id");
    const Json avant = stockee(id);
    // One refused call: raison is a piece of text the message must contain, code the error code.
    // The default code is the one for a missing or badly typed argument, so a row names a code
    // only when the call fails for another reason.
    struct Cas {
        const char* operation;
        Json args;
        const char* raison;
        const char* code = "argument";
    };
    // Some rows mark the edges of a rule. An index must be a whole number, so both the text "2"
    // and 1.5 are refused. A PDF needs exactly one source: with neither, the message names «
    // chemin », with both it says "un seul". A directory given as path has its own code, distinct
    // from that of a path that does not exist.
    const Cas cas[] = {
        {"inexistante", Json::object(), "inexistante", "operation"},
        {"lire", Json::object(), "« id »"},
        {"lire", {{"id", 3}}, "« id »"},
        {"titre", Json::array({id, "x"}), "objet attendu"},
        {"statut", {{"id", id}, {"valeur", "fini"}}, "« valeur »"},
        {"placer", {{"noteId", id}, {"carteId", "c"}, {"index", "2"}}, "« index »"},
        {"placer", {{"noteId", id}, {"carteId", "c"}, {"index", 1.5}}, "« index »"},
        {"grouper", {{"noteId", id}, {"ids", "c"}}, "« ids »"},
        {"grouper", {{"noteId", id}, {"ids", {"c"}}, {"options", {{"titre", 1}}}}, "« titre »"},
        {"retenirNomsGroupes", {{"liste", Json::array({"a", 1})}}, "« liste »"},
        {"ajouterPdf", {{"noteId", id}, {"nom", "a.pdf"}}, "« chemin »"},
        {"ajouterPdf",
         {{"noteId", id}, {"nom", "a"}, {"chemin", "/x"}, {"base64", "Zg=="}},
         "un seul"},
        {"ajouterPdf", {{"noteId", id}, {"nom", "a"}, {"base64", "%%%"}}, "base64", "base64"},
        {"ajouterPdf",
         {{"noteId", id}, {"nom", "a"}, {"chemin", dossier.chemin().string()}},
         "pas un fichier",
         "pasUnFichier"},
        {"ajouterPdf",
         {{"noteId", id}, {"nom", "a"}, {"chemin", "/absent/a.pdf"}},
         "No such file",
         "introuvable"},
        {"ajouterPhoto",
         {{"noteId", id}, {"base64", versBase64("pas une image")}},
         "image",
         "image"},
        {"ajouterMaquette",
         {{"noteId", id}, {"nom", "m"}, {"taille", 3}, {"base64", versBase64("ISO")}},
         "gzip",
         "gzip"},
        {"ecrireMeta", {{"cle", "horloge"}, {"valeur", "x"}}, "réservé", "reserve"},
        {"ecrireMeta", {{"cle", "code_synchro"}, {"valeur", "AAAAAA"}}, "réservé", "reserve"},
        {"vueNote", {{"id", id}, {"langue", "xx"}}, "xx"},
        {"corbeille", {{"recherche", 3}}, "« recherche »"},
        {"corbeille", {{"langue", "xx"}}, "xx"},
        {"restaurerNote", Json::object(), "« id »"},
        {"supprimerDefinitivement", {{"id", 1}}, "« id »"},
    };
    for (const auto& c : cas) {
        // Names the operation and its arguments in any failure of this turn, since all rows share
        // the same lines.
        SCOPED_TRACE(std::string(c.operation) + " " + c.args.dump());
        try {
            appel(c.operation, c.args);
            // Reached only if the call returned. It records the failure and lets the loop go on to
            // the next row.
            ADD_FAILURE() << "accepted";
        } catch (...) {
            // decrireErreur turns whatever was thrown into the code and message compared here, so
            // the test does not depend on the exception's type.
            const auto d = decrireErreur(std::current_exception());
            EXPECT_EQ(d.code, c.code) << d.message;
            EXPECT_NE(d.message.find(c.raison), std::string::npos) << d.message;
        }
    }
    // The whole stored note is compared, its hlc stamp included, so a refused call may not even
    // restamp it.
    EXPECT_EQ(stockee(id), avant);
    EXPECT_EQ(depot.toutesNotes().size(), 1u);
    // Several rows carry content, such as a text sent as a photo. None of them may leave a file
    // behind.
    EXPECT_TRUE(stockage.listerFichiers().empty());
}

// Follows one note from creation to deletion. The ids returned by ajouterTexte and grouper feed
// the calls after them, so the steps cannot be reordered.
TEST_F(AppelsTest, ANoteIsEditedAndViewedThroughTheBridge) {
    const std::string id = texteDe(appel("creer", {{"dossierId", nullptr}}), "id");
    // The display title the note file and Word names start from.
    EXPECT_EQ(titreAfficheNote(depot, id, "en"), "New note");
    // A missing note gives no title at all, which a caller can tell apart from the default title
    // of an empty note.
    EXPECT_EQ(titreAfficheNote(depot, "absente", "en"), std::nullopt);

    const Json carte = appel("ajouterTexte", {{"noteId", id}, {"groupe", nullptr}});
    const Json lu =
        appel("texteEditeur",
              {{"noteId", id}, {"carteId", carte}, {"balisage", "<div><b>Gros</b> œuvre</div>"}});
    // The editor's markup is kept in two forms: the plain text without tags, and the html as it
    // was sent.
    EXPECT_EQ(lu["texte"], "Gros œuvre");
    EXPECT_EQ(lu["html"], "<div><b>Gros</b> œuvre</div>");
    const Json groupe = appel(
        "grouper", {{"noteId", id}, {"ids", Json::array({carte})}, {"options", {{"titre", "G"}}}});
    appel("retenirPlis", {{"noteId", id}, {"ids", Json::array({groupe})}});

    const Json vue = appel("vueNote", {{"id", id}});
    EXPECT_EQ(vue["note"], stockee(id));
    EXPECT_EQ(vue["titre"], "Gros œuvre") << "group headers give no title";
    // Grouping moves the card inside the group's item: one item at the top, with the card as its
    // first member.
    ASSERT_EQ(vue["items"].size(), 1u);
    EXPECT_EQ(vue["items"][0]["groupe"]["id"], groupe);
    EXPECT_EQ(vue["items"][0]["membres"][0]["id"], carte);
    // formes is keyed by card id, so the page can find a card's markup without walking through the
    // items.
    EXPECT_EQ(vue["formes"][carte.get<std::string>()], "<div><b>Gros</b> œuvre</div>");
    EXPECT_EQ(vue["plis"], Json::array({groupe}));
    // An unknown id is an answer, null, and not an error, unlike an id of the wrong type.
    EXPECT_EQ(appel("vueNote", {{"id", "absente"}}), nullptr);

    appel("statut", {{"id", id}, {"valeur", "traite"}});
    EXPECT_EQ(appel("lire", {{"id", id}})["statut"], "traite");
    EXPECT_EQ(appel("liste", {{"onglet", "traite"}})["notes"][0]["id"], id);
    // The note has a card, so it is not empty and stays in place. The deletion on the next line
    // relies on that.
    EXPECT_EQ(appel("jeterSiVide", {{"id", id}}), false);
    EXPECT_EQ(appel("supprimer", {{"id", id}}), nullptr);
    // A deleted note leaves the bridge's list, while toutesNotes on the depot still counts it.
    EXPECT_EQ(appel("notes"), Json::array());
    EXPECT_EQ(depot.toutesNotes().size(), 1u) << "deleted softly";
}

// The trash's rows as the page shows them, and the way back and out.
TEST_F(AppelsTest, TheTrashIsViewedRestoredAndEmptiedThroughTheBridge) {
    const std::string photo = fichier("photo", "jpeg");
    const std::string avecPhoto = texteDe(appel("creer"), "id");
    // The photo block is written straight into the note, which spares the test a real picture:
    // only the key has to match a stored file.
    depot.modifier(avecPhoto, [&](Json& note) {
        note["blocs"] =
            Json::array({{{"id", "p"}, {"type", "photo"}, {"texte", ""}, {"cle", photo}}});
        return true;
    });
    const std::string titree = texteDe(appel("creer"), "id");
    appel("titre", {{"noteId", titree}, {"texte", "Relevé"}});
    appel("supprimer", {{"id", avecPhoto}});
    // The clock moves only when told to. One second between the two deletions fixes their order,
    // the latest first, and gives the row below its instant: 08:15:31.123 is one second after the
    // first deletion.
    horloge.avancerDe(1000);
    appel("supprimer", {{"id", titree}});

    const Json vue = appel("corbeille", {{"langue", "en"}});
    EXPECT_EQ(vue["nombre"], 2);
    ASSERT_EQ(vue["notes"].size(), 2u);
    // The whole row is compared, so a field added to or dropped from it fails here. A note without
    // a picture still carries vignette, as null, and photo, as false.
    EXPECT_EQ(vue["notes"][0], (Json{{"id", titree},
                                     {"titre", "Relevé"},
                                     {"supprimee_le", "2025-03-01T08:15:31.123Z"},
                                     {"vignette", nullptr},
                                     {"photo", false}}));
    // This note has neither title nor text, so its title comes from its only content, a photo.
    EXPECT_EQ(vue["notes"][1]["titre"], "Photos") << "the display title in the language asked";
    EXPECT_EQ(vue["notes"][1]["vignette"], adresseFichier(photo));
    EXPECT_EQ(appel("liste")["nbCorbeille"], 2);
    // The search ignores case and accents: "RELEVE" finds "Relevé".
    const Json trouvee = appel("corbeille", {{"recherche", "RELEVE"}});
    EXPECT_EQ(trouvee["notes"].size(), 1u);
    EXPECT_EQ(trouvee["nombre"], 2) << "the count ignores the search";

    // The first call takes the note out of the trash, so the second finds nothing to restore and
    // answers false instead of throwing.
    EXPECT_EQ(appel("restaurerNote", {{"id", titree}}), true);
    EXPECT_EQ(appel("restaurerNote", {{"id", titree}}), false);
    EXPECT_EQ(appel("supprimerDefinitivement", {{"id", titree}}), false) << "not in the trash";
    // The titled note was restored above, so only the one with the photo is left to empty.
    EXPECT_EQ(appel("viderCorbeille"), 1);
    EXPECT_EQ(appel("corbeille")["nombre"], 0);
    EXPECT_EQ(appel("liste")["nbCorbeille"], 0);
}

// Sends the same picture once as a path and once as base64, then a PDF, to show that both ways in
// end at the same stored file.
TEST_F(AppelsTest, FilesArriveByPathOrBase64) {
    const std::string id = texteDe(appel("creer"), "id");
    const std::string png = imagePng();
    const auto chemin = dossier.chemin() / "photo.png";
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the bridge reads it. Binary mode keeps the bytes as they are.
    std::ofstream(chemin, std::ios::binary) << png;

    appel("ajouterPhoto", {{"noteId", id}, {"chemin", chemin.string()}});
    appel("ajouterPhoto", {{"noteId", id}, {"base64", versBase64(png)}, {"groupe", nullptr}});
    appel("ajouterPdf", {{"noteId", id}, {"base64", versBase64("%PDF")}, {"nom", "plan.pdf"}});

    const Json fichiers = appel("listerFichiers");
    // Three blocks but two files: one for both photos, one for the PDF.
    ASSERT_EQ(fichiers.size(), 2u) << "the same picture twice is stored once";
    const Json blocs = stockee(id)["blocs"];
    ASSERT_EQ(blocs.size(), 3u);
    // Files are keyed by the hash of their content, so equal keys also show that taking in the
    // same picture twice gives the same bytes.
    EXPECT_EQ(blocs[0]["cle"], blocs[1]["cle"]);
    const std::string hash = blocs[0]["cle"];
    // A note's own files, an unknown hash left out.
    const Json vus =
        appel("descripteursFichiers", {{"hashes", {blocs[2]["cle"], std::string(64, 'f')}}});
    // Two hashes were asked for and one is stored, so one descriptor comes back. Its size, 4, is
    // the length of "%PDF" once decoded, not that of its base64 text.
    ASSERT_EQ(vus.size(), 1u);
    EXPECT_EQ(vus[0]["hash"], blocs[2]["cle"]);
    EXPECT_EQ(vus[0]["taille"], 4);
    // The address is the fixed prefix followed by the hash. A hash with no stored file gives null,
    // not an address that leads nowhere.
    EXPECT_EQ(appel("urlFichier", {{"hash", hash}}), std::string(kAdresseFichiers) + hash);
    EXPECT_EQ(appel("urlFichier", {{"hash", std::string(64, '0')}}), nullptr);
    EXPECT_EQ(appel("textePhoto", {{"noteId", id}, {"partId", blocs[0]["id"]}}), nullptr);
}

// Checks both sides of the limit: kTaillePdfMax itself is accepted, one byte more is refused. Only
// preparer is run, so the size is judged before the store is involved.
TEST_F(AppelsTest, APdfOfThirtyMebibytesIsTakenAndOneByteMoreIsNot) {
    const Operation* pdf = trouverOperation("ajouterPdf");
    ASSERT_NE(pdf, nullptr);
    const auto chemin = dossier.chemin() / "plan.pdf";
    std::ofstream(chemin, std::ios::binary) << "%PDF-1.4\n";
    for (const std::uintmax_t taille :
         {std::uintmax_t{kTaillePdfMax}, std::uintmax_t{kTaillePdfMax} + 1}) {
        SCOPED_TRACE(taille);
        // Growing the short file fills it with zero bytes, which avoids writing the large content
        // by hand. The second turn only adds one byte to the first.
        std::filesystem::resize_file(chemin, taille);
        // No note "n" exists. That does not matter here, because preparation looks at the file and
        // not at the note.
        Appel a = nouvelAppel("ajouterPdf",
                              {{"noteId", "n"}, {"nom", "plan.pdf"}, {"chemin", chemin.string()}});
        if (taille == kTaillePdfMax) {
            pdf->preparer(a);
            ASSERT_TRUE(a.contenu.has_value());
            EXPECT_EQ(a.contenu->octets().size(), kTaillePdfMax);
        } else {
            try {
                pdf->preparer(a);
                ADD_FAILURE() << "accepted";
            } catch (...) {
                EXPECT_EQ(decrireErreur(std::current_exception()).code, "trop");
            }
        }
    }
}

// Splits ajouterPhoto into its two steps: preparer fills contenu from the arguments alone, and
// executer then stores it through a Session.
TEST_F(AppelsTest, FileWorkIsPreparedOffTheEngineAndOnlyStoredThere) {
    const std::string id = texteDe(appel("creer"), "id");
    const Operation* photo = trouverOperation("ajouterPhoto");
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->voie, Voie::travail);
    // An operation with no file work has a null preparer, so it must be tested before it is
    // called.
    EXPECT_EQ(trouverOperation("titre")->preparer, nullptr);

    // The preparation reads, takes in and hashes with no database at hand.
    Appel appelPhoto =
        nouvelAppel("ajouterPhoto", {{"noteId", id}, {"base64", versBase64(imagePng())}});
    photo->preparer(appelPhoto);
    ASSERT_TRUE(appelPhoto.contenu.has_value());
    // FF D8 opens a JPEG file. A PNG was sent, so the picture has already been converted at this
    // point.
    EXPECT_EQ(appelPhoto.contenu->octets().substr(0, 2), "\xff\xd8");
    // The hash is taken from the converted bytes, not from those sent. It becomes the block's key,
    // checked below.
    EXPECT_EQ(appelPhoto.contenu->hash(), sha256Hex(appelPhoto.contenu->octets()));

    VueListe vue(depot);
    // The database comes in only here: the Session carries the depot and the list view that
    // executer works with.
    Session session{depot, vue};
    const Json carte = photo->executer(session, appelPhoto);
    const Json blocs = stockee(id)["blocs"];
    ASSERT_EQ(blocs.size(), 1u);
    EXPECT_EQ(blocs[0]["id"], carte);
    EXPECT_EQ(blocs[0]["cle"], appelPhoto.contenu->hash());

    // An execution that skipped its preparation is refused, not half done.
    Appel sans = nouvelAppel("ajouterPhoto", {{"noteId", id}});
    EXPECT_THROW(photo->executer(session, sans), Erreur);
    EXPECT_EQ(stockee(id)["blocs"].size(), 1u);
}

// Covers the small settings, where a value never written and a value written as null have to stay
// distinct.
TEST_F(AppelsTest, SettingsFoldersAndGroupNames) {
    EXPECT_EQ(appel("lireMeta", {{"cle", "tri"}, {"defaut", "modif-recent"}}), "modif-recent");
    appel("ecrireMeta", {{"cle", "tri"}, {"valeur", nullptr}});
    // The key now holds a stored null, so the default no longer applies. It served above only
    // because nothing had been written.
    EXPECT_EQ(appel("lireMeta", {{"cle", "tri"}, {"defaut", "modif-recent"}}), nullptr);

    const Json dossierId = appel("creerDossier", {{"nom", " Lot 2 "}});
    appel("renommerDossier", {{"id", dossierId}, {"nom", "Lot 3"}});
    EXPECT_EQ(appel("dossiers")[0]["nom"], "Lot 3");
    appel("supprimerDossier", {{"id", dossierId}});
    EXPECT_EQ(appel("dossiers"), Json::array());
    EXPECT_EQ(depot.tousDossiers().size(), 1u) << "deleted softly";

    EXPECT_EQ(appel("nomsGroupes"), nullptr);
    EXPECT_EQ(depot.reglageNomsGroupes(), nullptr);
    appel("retenirNomsGroupes", {{"liste", Json::array({" Sol", "sol", "Murs"})}});
    // Names are trimmed, and a repeat that differs only by case is dropped, the first one winning:
    // " Sol", "sol", "Murs" becomes "Sol", "Murs".
    EXPECT_EQ(appel("nomsGroupes"), Json::array({"Sol", "Murs"}));
    appel("retenirNomsGroupes", {{"liste", nullptr}});
    // A list set to null leaves a setting whose valeur is null. Before any call, the setting
    // itself was null.
    EXPECT_EQ(depot.reglageNomsGroupes()["valeur"], nullptr);

    EXPECT_EQ(appel("appareil"), depot.appareil());
}

// The tutorial has one fixed id whatever the language, so at most one exists. Asking again while
// it is there returns the same id and leaves the note as it was, even in another language; once it
// is deleted, the next request writes it anew under that id.
TEST_F(AppelsTest, TheTutorialIsMadeInThePagesLanguageAndKeptWhileItExists) {
    const Json id = appel("ajouterExemple", {{"langue", "es"}});
    EXPECT_EQ(id, "e9e7e000-0000-4000-8000-000000000001");
    const Json note = appel("lire", {{"id", id}});
    EXPECT_EQ(note["titre"], "👋 Bienvenido");
    EXPECT_NE(note["hlc"], "000000000000000:00000:exemple") << "asked by the user: a fresh stamp";
    EXPECT_EQ(appel("ajouterExemple", {{"langue", "de"}}), id);
    // The full note is compared, stamp included, so the request in German has not touched the
    // Spanish note.
    EXPECT_EQ(appel("lire", {{"id", id}}), note);
    appel("supprimer", {{"id", id}});
    appel("ajouterExemple", {{"langue", "de"}});
    EXPECT_EQ(appel("lire", {{"id", id}})["titre"], "👋 Willkommen");
}

}  // namespace
}  // namespace fieldleaf::test
