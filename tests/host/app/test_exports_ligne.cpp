// export-word and export-pdf on the real program: a note of groups, photos and
// text imported into a data folder, then printed to PDF by the off-screen web
// page (its text, pages and pictures read back with poppler's tools) and
// written as a Word document.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/host/app/lancement_programme.hpp"

namespace {

constexpr int kAttenteMs = 120000;

using fieldleaf::test::Sortie;

Sortie executer(const QString& programme, const QStringList& arguments,
                const QString& dossierTravail, const QString& langue = "fr_FR.UTF-8") {
    return fieldleaf::test::lancerProgramme(
        arguments, {.programme = programme,
                    .dossierTravail = dossierTravail,
                    .langue = {{"LANG", langue}},
                    .environnement = {{"QTWEBENGINE_DISABLE_SANDBOX", "1"},
                                      {"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu"}},
                    .attenteMs = kAttenteMs});
}

Sortie fieldleaf(const QStringList& arguments, const QString& travail,
                 const QString& langue = "fr_FR.UTF-8") {
    return executer(FIELDLEAF_PROGRAMME, arguments, travail, langue);
}

// A group "Façade nord" holding a photo card (its comment, then two more
// photos: a portrait and a wide panorama) and a text card; then, outside any
// group, two more photo cards and a closing text card. Five photo rows of at
// least 60 mm cannot share one A4 page with the heading: two pages.
void ecrireNote(const QString& chemin) {
    const QString script = QStringLiteral(R"(
import io, json, sys, zipfile
from PIL import Image
def jpeg(l, h, couleur):
    b = io.BytesIO()
    Image.new('RGB', (l, h), couleur).save(b, 'JPEG')
    return b.getvalue()
photos = {'photos/1.jpg': jpeg(640, 480, (200, 40, 40)), 'photos/2.jpg': jpeg(300, 900, (40, 160, 40)),
          'photos/3.jpg': jpeg(1800, 200, (40, 40, 200)), 'photos/4.jpg': jpeg(500, 500, (200, 200, 40)),
          'photos/5.jpg': jpeg(480, 640, (40, 200, 200))}
blocs = [
  {'id': 'g1', 'type': 'groupe', 'texte': 'Façade nord'},
  {'id': 'p1', 'type': 'photo', 'groupe': 'g1', 'texte': 'fissure en pied de mur', 'fichier': 'photos/1.jpg',
   'suite': [{'type': 'photo', 'fichier': 'photos/2.jpg'}, {'type': 'photo', 'fichier': 'photos/3.jpg'}]},
  {'id': 't1', 'type': 'texte', 'groupe': 'g1', 'texte': 'enduit à reprendre'},
  {'id': 'p4', 'type': 'photo', 'texte': 'regard EP', 'fichier': 'photos/4.jpg'},
  {'id': 'p5', 'type': 'photo', 'texte': 'compteur', 'fichier': 'photos/5.jpg'},
  {'id': 't2', 'type': 'texte', 'texte': 'conclusion de la visite'},
]
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('note.json', json.dumps({'format': 'brivane', 'version': 2,
        'titre': '  Visite du lot 2  ', 'blocs': blocs}))
    for nom, octets in photos.items():
        z.writestr(nom, octets)
)");
    QProcess python;
    // The system's Python, which has Debian's python3-pil.
    python.start("/usr/bin/python3", {"-c", script, chemin});
    ASSERT_TRUE(python.waitForFinished(kAttenteMs));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

QString outil(const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(programme, arguments);
    EXPECT_TRUE(p.waitForFinished(kAttenteMs)) << programme.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << programme.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pages(const QString& pdf) {
    QRegularExpression re("^Pages:\\s+(\\d+)$", QRegularExpression::MultilineOption);
    auto m = re.match(outil("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// pdfimages -list: two header lines, then one line per picture (a soft mask
// would be a line of its own, of type "smask").
int images(const QString& pdf) {
    int n = 0;
    for (const QString& ligne : outil("pdfimages", {"-list", pdf}).split('\n').mid(2)) {
        const QStringList champs = ligne.simplified().split(' ');
        if (champs.size() > 2 && champs[2] == "image") ++n;
    }
    return n;
}

// The lines of text of each page, blank lines left out.
std::vector<QStringList> textePages(const QString& pdf) {
    std::vector<QStringList> pages;
    for (const QString& page : outil("pdftotext", {pdf, "-"}).split('\f')) {
        QStringList lignes;
        for (const QString& l : page.split('\n'))
            if (!l.trimmed().isEmpty()) lignes << l.trimmed();
        if (!lignes.isEmpty()) pages.push_back(lignes);
    }
    return pages;
}

class ExportsLigne : public ::testing::Test {
  protected:
    void SetUp() override {
        d = donnees.path();
        t = travail.path();
        ecrireNote(t + "/visite.brivane");
        Sortie import = fieldleaf({"--data", d, "import", "visite.brivane"}, t);
        ASSERT_EQ(import.code, 0) << import.erreurs.toStdString();
        id = import.sortie;
    }

    QTemporaryDir donnees, travail;
    QString d, t, id;
};

TEST_F(ExportsLigne, LePdfTientLaNoteEnOrdreSurSesPagesAvecSesPhotos) {
    Sortie s = fieldleaf({"--data", d, "export-pdf", id, "sortie/../visite.pdf"}, t);
    ASSERT_EQ(s.code, 0) << s.erreurs.toStdString();
    EXPECT_TRUE(s.sortie.isEmpty()) << s.sortie.toStdString();
    const QString pdf = t + "/visite.pdf";
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(t + "/.visite.pdf.partiel"));
    struct stat etat {};
    ASSERT_EQ(::stat(pdf.toLocal8Bit().constData(), &etat), 0);
    EXPECT_EQ(etat.st_mode & 0777, 0600u) << "the note's text, this user's only";

    EXPECT_EQ(pages(pdf), 2);
    EXPECT_EQ(images(pdf), 5);

    const auto parPage = textePages(pdf);
    ASSERT_EQ(parPage.size(), 2u);
    QStringList tout;
    for (const QStringList& p : parPage) tout << p;
    // Title trimmed, the date in French (LANG=C, no setting), then the cards in order.
    ASSERT_GE(tout.size(), 8);
    EXPECT_EQ(tout[0], "Visite du lot 2");
    EXPECT_TRUE(
        QRegularExpression("^(lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche) \\d{1,2} \\S+ "
                           "\\d{4} \\d{2}:\\d{2}$")
            .match(tout[1])
            .hasMatch())
        << tout[1].toStdString();
    const QStringList ordre = {"Façade nord",        "fissure en pied de mur",
                               "enduit à reprendre", "regard EP",
                               "compteur",           "conclusion de la visite"};
    qsizetype apres = 1;
    for (const QString& attendu : ordre) {
        const qsizetype i = tout.indexOf(attendu);
        EXPECT_GT(i, apres) << attendu.toStdString() << " in " << tout.join(" | ").toStdString();
        apres = std::max(apres, i);
    }
    // The last card is on the second page; the heading stays with its first row on the first.
    EXPECT_TRUE(parPage[1].contains("conclusion de la visite"));
    EXPECT_TRUE(parPage[0].contains("Façade nord"));
    EXPECT_TRUE(parPage[0].contains("fissure en pied de mur"));
}

TEST_F(ExportsLigne, LaLangueDuSystemeDonneLaDateQuandRienNEstChoisi) {
    ASSERT_EQ(fieldleaf({"--data", d, "export-pdf", id, "v.pdf"}, t, "de_DE.UTF-8").code, 0);
    const auto parPage = textePages(t + "/v.pdf");
    ASSERT_FALSE(parPage.empty());
    ASSERT_GE(parPage[0].size(), 2);
    EXPECT_TRUE(QRegularExpression("(Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag|Sonntag)")
                    .match(parPage[0][1])
                    .hasMatch())
        << parPage[0][1].toStdString();
}

TEST_F(ExportsLigne, LeDocumentWordEstUneArchiveSaine) {
    Sortie s = fieldleaf({"--data", d, "export-word", id, "visite.docx"}, t);
    ASSERT_EQ(s.code, 0) << s.erreurs.toStdString();
    outil("unzip", {"-tq", t + "/visite.docx"});
    struct stat etat {};
    ASSERT_EQ(::stat((t + "/visite.docx").toLocal8Bit().constData(), &etat), 0);
    EXPECT_EQ(etat.st_mode & 0777, 0600u) << "the note's text, this user's only";
    EXPECT_TRUE(outil("unzip", {"-l", t + "/visite.docx"}).contains("word/document.xml"));
}

TEST_F(ExportsLigne, UnEchecDitPourquoiEtNEcritRien) {
    struct Cas {
        QStringList arguments;
        int code;
        QString attendu;
        QString fichier;
    };
    const std::vector<Cas> cas = {
        {{"export-pdf", "inconnue", "n.pdf"}, 1, "note introuvable : inconnue", "n.pdf"},
        {{"export-word", "inconnue", "n.docx"}, 1, "note introuvable : inconnue", "n.docx"},
        {{"export-pdf", id, "absent/n.pdf"}, 1, "", "absent/n.pdf"},
        {{"export-pdf", id}, 2, "usage", ""},
    };
    for (const Cas& c : cas) {
        Sortie s = fieldleaf(QStringList{"--data", d} + c.arguments, t);
        EXPECT_EQ(s.code, c.code) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(s.erreurs.contains(c.attendu)) << s.erreurs.toStdString();
        if (!c.fichier.isEmpty()) {
            EXPECT_FALSE(QFile::exists(t + "/" + c.fichier)) << c.fichier.toStdString();
        }
    }
    Sortie aide = fieldleaf({"--help"}, t);
    for (const char* verbe : {"export-word", "export-pdf"})
        EXPECT_TRUE(aide.sortie.contains(verbe)) << verbe;
}

}  // namespace
