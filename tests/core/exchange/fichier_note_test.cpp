/*
 * Checks the note file, a ZIP holding note.json and numbered members, in both directions. A note
 * whose files are stored in `ici` is exported, its archive inspected, then read with
 * lireFichierNote and imported into `ailleurs`, a second store that starts without those files.
 * Archives with other versions, broken JSON, missing members or swollen content are made by short
 * Python scripts, so the reader also meets input that the exporter did not produce. Refusals are
 * compared by the code of the Erreur thrown. The last test needs no store and covers how a title
 * becomes a file name.
 */
#include "core/exchange/fichier_note.hpp"

#include <map>

#include <gtest/gtest.h>

#include "core/base/erreur.hpp"
#include "core/exchange/import_note.hpp"
#include "core/exchange/zip.hpp"
#include "core/model/parties.hpp"
#include "tests/core/exchange/fixture.hpp"

namespace fieldleaf::test {
namespace {

namespace fs = std::filesystem;
using namespace echange;

// Each constant starts with the signature of its format and goes on with plain words, so these are
// not decodable files. The two JPEG contents differ and therefore count as two files.
const std::string kJpeg = "\xff\xd8\xff\xe0 photo";
// The space after \xe0 matters: without it the d of "dessin" would be read as part of the hex
// escape.
const std::string kJpeg2 = "\xff\xd8\xff\xe0 dessin";
const std::string kPng = "\x89PNG\r\n\x1a\n image";
const std::string kPdf = "%PDF-1.4 document";
const std::string kIfc = "\x1f\x8b maquette";

class FichierNoteTest : public ::testing::Test {
  protected:
    // Must be declared before the two stores: members are built in this order, and both take their
    // path from it. Destruction runs in reverse, so the folder outlives them.
    DossierTemporaire dossier;
    Magasin ici{dossier.chemin() / "ici"};
    Magasin ailleurs{dossier.chemin() / "ailleurs"};

    // Exports from `ici`, so every key in the note must have been stored there first. The fixed
    // instant makes `exporte_le` predictable.
    fs::path ecrire(const Json& note, const std::string& nom = "note.brivane") {
        const fs::path p = dossier.chemin() / nom;
        ContenusStockes contenus(ici.stockage.fichier());
        fabriquerFichierNote(note, contenus, p, "", kInstant);
        return p;
    }

    // Parses note.json as it stands in the archive, without the reader's checks or repairs. The
    // result of `trouver` is dereferenced directly, so the member has to exist.
    Json description(const fs::path& p) {
        zip::Lecteur l(p);
        return Json::parse(l.lire(*l.trouver("note.json"), 1 << 20));
    }

    // Keeps the archive's order, which the tests compare: note.json first, then the numbered
    // members.
    std::vector<std::string> membres(const fs::path& p) {
        std::vector<std::string> noms;
        zip::Lecteur l(p);
        for (const auto& m : l.membres()) noms.push_back(m.nom);
        return noms;
    }

    // Only reads; nothing is imported into a store, and "ok" means that no Erreur was thrown.
    std::string codeLecture(const fs::path& p) {
        try {
            lireFichierNote(p, "app", "hlc", kInstant);
            return "ok";
        } catch (const Erreur& e) {
            return e.code();
        }
    }

    // A note file written by Python with this note.json and members.
    fs::path fabrique(const Json& description,
                      const std::map<std::string, std::string>& autres = {}) {
        // The name is the same on every call and mode 'w' overwrites, so a path returned earlier
        // then holds the newest archive.
        const fs::path p = dossier.chemin() / "python.brivane";
        std::string script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n";
        // Dumped twice: the inner dump gives the JSON text, the outer one quotes it as a string
        // literal that Python can read. {"a":1} becomes "{\"a\":1}" in the script.
        script += "z.writestr('note.json', " + Json(description.dump()).dump() + ")\n";
        // Contents travel as hex digits, so bytes that are not valid text survive inside the
        // script. The map writes the members in name order.
        for (const auto& [nom, octets] : autres)
            script +=
                "z.writestr(" + Json(nom).dump() + ", bytes.fromhex('" + hex(octets) + "'))\n";
        script += "z.close()\n";
        auto s = python(dossier.chemin(), script, p);
        EXPECT_EQ(s.code, 0) << s.texte;
        return p;
    }

    static std::string hex(std::string_view o) {
        static const char* c = "0123456789abcdef";
        std::string h;
        // The unsigned type keeps both indexes within 0 to 15; a negative char would index before
        // the table. 0x1f gives c[1] and c[15], "1f".
        for (unsigned char b : o) {
            h.push_back(c[b >> 4]);
            h.push_back(c[b & 15]);
        }
        return h;
    }
};

TEST_F(FichierNoteTest, MembresNumerotesUneFoisParDossierEtRelusEgaux) {
    const std::string photo = ici.fichier(kJpeg);
    const std::string dessin = ici.fichier(kJpeg2);
    const std::string png = ici.fichier(kPng, "png");
    const std::string pdf = ici.fichier(kPdf, "pdf");
    Json note = ici.note(Json::array({
        {{"id", "g"}, {"type", "groupe"}, {"texte", "Lot 3"}},
        {{"id", "p1"}, {"type", "photo"}, {"texte", ""}, {"cle", photo}, {"groupe", "g"}},
        // The same picture again: one member. Drawn over `photo`: its undrawn
        // picture is the same bytes in another directory.
        {{"id", "p2"},
         {"type", "photo"},
         {"texte", ""},
         {"cle", dessin},
         {"origine", photo},
         {"traits", Json::array({{{"x", 1}}})},
         {"ocr", "texte lu"},
         {"groupe", "g"}},
        {{"id", "p3"},
         {"type", "photo"},
         {"texte", "pdf suit"},
         {"cle", png},
         {"suite", Json::array({{{"id", "s1"}, {"type", "pdf"}, {"cle", pdf}, {"nom", ""}},
                                {{"id", "s2"}, {"cle", photo}}})}},
        {{"id", "t"}, {"type", "texte"}, {"texte", "fin"}, {"html", "<b>fin</b>"}},
    }));
    const fs::path p = ecrire(note);
    // One counter runs across all the folders: p1 takes 001, p2 takes 002 and its undrawn picture
    // 003, the PNG 004, the PDF 005. The photo continued in s2 adds no member, since
    // photos/001.jpg already holds it.
    EXPECT_EQ(membres(p), (std::vector<std::string>{"note.json", "photos/001.jpg", "photos/002.jpg",
                                                    "originales/003.jpg", "photos/004.png",
                                                    "documents/005.pdf"}));
    // An independent tool reads every member and checks its CRC.
    EXPECT_EQ(lancer("unzip -tq '" + p.string() + "'").code, 0);
    const Json d = description(p);
    EXPECT_EQ(d["format"], "brivane");
    EXPECT_EQ(d["version"], 2);
    EXPECT_EQ(d["titre"], "Chantier");
    EXPECT_EQ(d["exporte_le"], "2025-03-01T08:15:30.123Z");
    // The store key `cle` is gone, and `fichier` comes last with the member's path in its place.
    EXPECT_EQ(d["blocs"][1].dump(),
              R"({"id":"p1","type":"photo","texte":"","groupe":"g","fichier":"photos/001.jpg"})");
    // `origine` becomes a path as well, `traits` is kept and `ocr` is left out.
    EXPECT_EQ(d["blocs"][2].dump(),
              R"({"id":"p2","type":"photo","texte":"","groupe":"g","fichier":"photos/002.jpg",)"
              R"("origine":"originales/003.jpg","traits":[{"x":1}]})");
    // Continuation entries lose their ids. s2 had no type and is written as a photo; the PDF's
    // empty name becomes "document.pdf".
    EXPECT_EQ(d["blocs"][3]["suite"].dump(),
              R"([{"type":"pdf","nom":"document.pdf","fichier":"documents/005.pdf"},)"
              R"({"type":"photo","fichier":"photos/001.jpg"}])");
    // One space per level.
    zip::Lecteur l(p);
    EXPECT_NE(l.lire(*l.trouver("note.json"), 1 << 20).find("\n \"format\": \"brivane\""),
              std::string::npos);

    NoteLue lue = lireFichierNote(p, ailleurs.depot.appareil(), "hlc", kInstant);
    Json importee = importerNote(ailleurs.depot, std::move(lue));
    const Json& blocs = importee["blocs"];
    ASSERT_EQ(blocs.size(), 5u);
    // An imported note starts over: status "a_traiter", no folder and a new id, whatever it had
    // where it was exported.
    EXPECT_EQ(importee["statut"], "a_traiter");
    EXPECT_TRUE(importee["dossier_id"].is_null());
    EXPECT_NE(importee["id"], note["id"]);
    EXPECT_EQ(blocs[1]["groupe"], blocs[0]["id"]);  // re-linked to the new header id
    EXPECT_EQ(blocs[2]["groupe"], blocs[0]["id"]);
    // The same bytes get the same key in the other store, so the keys from `ici` can be compared
    // directly.
    EXPECT_EQ(blocs[1]["cle"], photo);
    EXPECT_EQ(blocs[2]["origine"], photo);
    EXPECT_FALSE(blocs[2].contains("ocr"));
    EXPECT_EQ(blocs[3]["suite"][0]["nom"], "document.pdf");
    EXPECT_EQ(blocs[3]["suite"][1]["cle"], photo);
    EXPECT_EQ(blocs[4]["html"], "<b>fin</b>");
    // Files stored once each, with their kinds from the member names.
    EXPECT_EQ(ailleurs.stockage.listerHashes().size(), 4u);
    EXPECT_EQ(texteDe(*ailleurs.stockage.lireDescripteur(png), "type"), "png");
    EXPECT_EQ(texteDe(*ailleurs.stockage.lireDescripteur(pdf), "nom"), "document.pdf");
    EXPECT_EQ(*ailleurs.stockage.lireFichier(dessin), kJpeg2);

    // Twice: two notes, the files still once.
    Json seconde = importerNote(ailleurs.depot, lireFichierNote(p, "", "", kInstant));
    EXPECT_NE(seconde["id"], importee["id"]);
    EXPECT_NE(seconde["blocs"][0]["id"], blocs[0]["id"]);
    // Five members carry only four different contents, as originales/003.jpg has the bytes of
    // photos/001.jpg. The second import adds a note but no file.
    EXPECT_EQ(ailleurs.stockage.listerHashes().size(), 4u);
    EXPECT_EQ(ailleurs.depot.notes().size(), 2u);
}

TEST_F(FichierNoteTest, UneMaquetteMemeDansUneSuiteDonneLaVersion3EtSonRecapSuit) {
    const std::string ifc = ici.fichier(kIfc, "ifc");
    const std::string photo = ici.fichier(kJpeg);
    Json fil = {{"id", "f"},       {"nom", "A"},
                {"type", "3G1.5"}, {"couleur", "#e53935"},
                {"reserve", 1},    {"points", Json::array({Json::array({0, 0, 0})})}};
    // The model sits inside the photo's `suite` and its `recap` names the text card "r", so both
    // the version choice and the re-linking have to look below the top-level cards.
    Json note = ici.note(Json::array({
        {{"id", "r"}, {"type", "texte"}, {"texte", "total"}},
        {{"id", "p"},
         {"type", "photo"},
         {"texte", ""},
         {"cle", photo},
         {"suite", Json::array({{{"id", "m"},
                                 {"type", "maquette"},
                                 {"cle", ifc},
                                 {"nom", "bat.ifc"},
                                 {"taille", 1234},
                                 {"fils", Json::array({fil})},
                                 {"recap", "r"}}})}},
    }));
    const fs::path p = ecrire(note);
    // The same kind of note without a model is written as version 2, as the previous test shows.
    EXPECT_EQ(description(p)["version"], 3);
    // The photo took 001. The member's name is built from its number, not from the card's
    // "bat.ifc".
    EXPECT_EQ(membres(p).back(), "maquettes/002.ifc.gz");
    Json lue = lireFichierNote(p, "", "", kInstant).note;
    const Json& m = lue["blocs"][1]["suite"][0];
    // Cards get new ids on reading, so `recap` must follow the text card's new id or it would
    // point at nothing.
    EXPECT_EQ(m["recap"], lue["blocs"][0]["id"]);
    EXPECT_EQ(m["taille"], 1234);
    EXPECT_EQ(m["fils"].size(), 1u);
    EXPECT_EQ(m["nom"], "bat.ifc");
}

TEST_F(FichierNoteTest, UnFichierAbsentDuStockageEmpecheLExport) {
    // The key has the length of a SHA-256 in hex, but no file was stored under it, so the export
    // throws instead of writing a note with a missing picture.
    Json note =
        ici.note(Json::array({{{"id", "p"}, {"type", "photo"}, {"cle", std::string(64, 'a')}}}));
    try {
        ecrire(note);
        FAIL();
    } catch (const Erreur& e) {
        EXPECT_EQ(e.code(), "illisible");
    }
}

TEST_F(FichierNoteTest, LecturesRefuseesOuToleres) {
    struct Cas {
        const char* nom;
        Json description;
        const char* attendu;
    };
    const Json blocs = Json::array();
    // A version above 3 has its own code, "version", apart from "illisible" for content that is
    // not a note. A missing version is accepted, and so is an empty list of cards.
    const Cas cas[] = {
        {"version 4", {{"format", "brivane"}, {"version", 4}, {"blocs", blocs}}, "version"},
        {"sans version", {{"format", "brivane"}, {"blocs", blocs}}, "ok"},
        {"version 1", {{"format", "brivane"}, {"version", 1}, {"blocs", blocs}}, "ok"},
        {"format de sauvegarde",
         {{"format", "fieldleaf-sauvegarde"}, {"blocs", blocs}},
         "illisible"},
        {"blocs pas une liste", {{"format", "brivane"}, {"blocs", "x"}}, "illisible"},
        {"pas un objet", Json::array({1}), "illisible"},
    };
    for (const Cas& c : cas) EXPECT_EQ(codeLecture(fabrique(c.description)), c.attendu) << c.nom;

    // Bad JSON, and a ZIP without note.json.
    const fs::path sansNote = dossier.chemin() / "sans.brivane";
    // The script's exit code is asserted first, so that a Python failure is not mistaken for a
    // refusal by the reader.
    ASSERT_EQ(python(dossier.chemin(),
                     "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n"
                     "z.writestr('autre.json', '{}')\nz.close()\n",
                     sansNote)
                  .code,
              0);
    EXPECT_EQ(codeLecture(sansNote), "illisible");
    const fs::path mauvais = dossier.chemin() / "mauvais.brivane";
    // The text stops after the first key, so the member is found but its JSON cannot be parsed.
    ASSERT_EQ(python(dossier.chemin(),
                     "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n"
                     "z.writestr('note.json', '{\"format\": ')\nz.close()\n",
                     mauvais)
                  .code,
              0);
    EXPECT_EQ(codeLecture(mauvais), "illisible");
}

// A note.json of a few MiB that inflates into millions of empty lists is
// refused before its tree is built; plain cards of the same size are read.
TEST_F(FichierNoteTest, UnNoteJsonQuiEnfleEstRefuse) {
    struct Cas {
        const char* nom;
        const char* blocs;  // Python: the list `blocs`
        const char* attendu;
    };
    // json.dumps writes each empty list as "[], ", so a million take about 4 MB, while the 20,000
    // cards take about 2.5 MB: fifty times the elements for less than twice the text. The second
    // case hides them in the `suite` of a single card.
    const Cas cas[] = {
        {"listes vides", "[[]] * 1000000", "illisible"},
        {"objets vides dans les suites", "[{'type': 'photo', 'suite': [{}] * 1000000}]",
         "illisible"},
        {"cartes ordinaires",
         "[{'id': '%036d' % i, 'type': 'texte', 'texte': 'Relevé %d' % i, 'html': "
         "'<p>Relevé</p>'} for i in range(20000)]",
         "ok"},
    };
    for (const Cas& c : cas) {
        const fs::path p = dossier.chemin() / "enfle.brivane";
        // Python expands the list itself, so the script stays short, and deflate shrinks the
        // repeated text to a small archive.
        const auto s = python(
            dossier.chemin(),
            std::string("import sys, json, zipfile\nblocs = ") + c.blocs +
                "\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                "z.writestr('note.json', json.dumps({'format': 'brivane', 'blocs': blocs}))\n"
                "z.close()\n",
            p);
        ASSERT_EQ(s.code, 0) << s.texte;
        EXPECT_EQ(codeLecture(p), c.attendu) << c.nom;
    }
}

TEST_F(FichierNoteTest, CartesSansMembreAbandonneesEtLiensPerdusRetires) {
    Json d = {{"format", "brivane"},
              {"version", 2},
              {"titre", "Visite"},
              {"blocs",
               Json::array({
                   {{"id", "g"}, {"type", "groupe"}, {"texte", "G"}},
                   {{"id", "a"}, {"type", "photo"}, {"fichier", "photos/009.jpg"}, {"groupe", "g"}},
                   {{"id", "b"}, {"type", "audio"}, {"texte", "dit"}, {"groupe", "g"}},
                   {{"id", "c"}, {"type", "texte"}, {"texte", "x"}, {"groupe", "inconnu"}},
                   {{"id", "d"},
                    {"type", "photo"},
                    {"fichier", "photos/001.jpg"},
                    {"origine", "originales/404.jpg"},
                    {"suite", Json::array({{{"type", "pdf"}, {"fichier", "absent.pdf"}}})}},
               })}};
    // Only photos/001.jpg is supplied: the paths 009.jpg, 404.jpg and absent.pdf in the
    // description lead to no member.
    const fs::path p = fabrique(d, {{"photos/001.jpg", kJpeg}});
    NoteLue lue = lireFichierNote(p, "app", "h", kInstant);
    const Json& blocs = lue.note["blocs"];
    // Five cards go in and four come out. "a" is dropped because its picture is missing, so the
    // later cards move up one index.
    ASSERT_EQ(blocs.size(), 4u) << blocs.dump();
    EXPECT_EQ(lue.note["titre"], "Visite");
    EXPECT_EQ(blocs[0]["type"], "groupe");
    EXPECT_EQ(blocs[1]["type"], "texte");  // the "audio" card, as text
    EXPECT_EQ(blocs[1]["texte"], "dit");
    EXPECT_EQ(blocs[1]["groupe"], blocs[0]["id"]);
    // The group "inconnu" matches no card; the link is removed and the card stays.
    EXPECT_FALSE(blocs[2].contains("groupe"));
    EXPECT_FALSE(blocs[3].contains("origine"));
    // Its only entry had no member, so the whole `suite` key goes rather than staying as an empty
    // list. The card itself keeps its own picture.
    EXPECT_FALSE(blocs[3].contains("suite"));
    EXPECT_EQ(lue.fichiers.size(), 1u);
    // The description had no `contenu`; the reader fills it from the cards' texts.
    EXPECT_NE(texteDe(lue.note, "contenu").find("dit"), std::string::npos);
}

TEST_F(FichierNoteTest, LesFichiersEnsembleRestentDansLeBudget) {
    Json d = {
        {"format", "brivane"},
        {"blocs", Json::array({{{"id", "a"}, {"type", "photo"}, {"fichier", "photos/001.jpg"}},
                               {{"id", "b"}, {"type", "photo"}, {"fichier", "photos/002.jpg"}}})}};
    const fs::path p = fabrique(d, {{"photos/001.jpg", std::string(6000, 'a')},
                                    {"photos/002.jpg", std::string(6000, 'b')}});
    // The budget covers the files' total and is inclusive: 6000 + 6000 fits in 12000 but not in
    // 11999, although each file alone would fit. note.json is not counted, or 12000 would already
    // be too small.
    EXPECT_EQ(lireFichierNote(p, "", "", kInstant, 12000).fichiers.size(), 2u);
    try {
        lireFichierNote(p, "", "", kInstant, 11999);
        FAIL();
    } catch (const Erreur& e) {
        EXPECT_EQ(e.code(), "illisible");
    }
}

TEST(NomFichierNote, Regle) {
    struct Cas {
        std::string titre, repli, attendu;
    };
    // The title is trimmed, each run of forbidden or control characters becomes one underscore,
    // and a blank title gives way to `repli`. The limit is 80 UTF-16 units before the extension:
    // 79 x and "é" make 80 and fit, although they take 81 bytes, while an emoji would make 81 and
    // is dropped whole.
    const Cas cas[] = {
        {"", "Note", "Note.brivane"},
        {"   ", "Note", "Note.brivane"},
        {"  Chantier: lot 3/4 ", "note", "Chantier_ lot 3_4.brivane"},
        {"a\\/b**c", "note", "a_b_c.brivane"},
        {"tab\there\x01", "note", "tab_here_.brivane"},
        {std::string(100, 'x'), "note", std::string(80, 'x') + ".brivane"},
        {std::string(79, 'x') + "é", "note", std::string(79, 'x') + "é.brivane"},
        // An emoji is two UTF-16 units: it would be cut in half at 80.
        {std::string(79, 'x') + "😀", "note", std::string(79, 'x') + ".brivane"},
    };
    for (const Cas& c : cas) EXPECT_EQ(nomFichierNote(c.titre, c.repli), c.attendu) << c.titre;
}

}  // namespace
}  // namespace fieldleaf::test
