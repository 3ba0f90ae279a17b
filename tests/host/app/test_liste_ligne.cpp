// `fieldleaf list` on the real program: a store with notes in folders (one
// folder name with a tab, a title of two lines, a title with a tab, a note done,
// a note deleted) made by an instance in this process, then listed by the
// program alone on the folder and through the headless hub that holds it. The
// lines are read back (fields unescaped, JSON parsed) and compared with what
// the store's own list shows, in its order.

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include "core/model/record.hpp"
#include "core/pont/aiguilleur.hpp"
#include "host/instance/dossier_donnees.hpp"
#include "host/instance/instance.hpp"
#include "tests/host/app/lancement_programme.hpp"
#include "tests/host/app/relais_essai.hpp"

namespace fieldleaf {
namespace {

constexpr int kAttenteMs = 60000;

using test::Sortie;

Sortie lancer(const QStringList& arguments) {
    return test::lancerProgramme(arguments, {.sortieBrute = true});
}

Json appeler(Instance& instance, const std::string& operation, Json arguments) {
    std::promise<Json> fait;
    instance.aiguilleur().appeler(operation, std::move(arguments), [&fait](bool ok, Json valeur) {
        if (!ok) {
            fait.set_exception(std::make_exception_ptr(std::runtime_error(valeur.dump())));
        } else {
            fait.set_value(std::move(valeur));
        }
    });
    return fait.get_future().get();
}

// One expected line: the fields as stored, before escaping.
struct Attendue {
    std::string id, statut, dossier, modifie, titre;
};

// Makes the store in `donnees` and answers its notes as the list shows them
// (tab "tous", default order), folder names resolved.
std::vector<Attendue> remplirDepot(const std::filesystem::path& donnees) {
    OptionsInstance options;
    options.donnees = preparerDossierDonnees(donnees);
    options.langues = {"fr"};
    options.filsTravail = 1;
    Instance instance(options);
    const auto nouvelle = [&](const Json& dossier, const std::string& titre) {
        const std::string id = appeler(instance, "creer", {{"dossierId", dossier}})["id"];
        appeler(instance, "titre", {{"noteId", id}, {"texte", titre}});
        return id;
    };
    const std::string a = appeler(instance, "creerDossier", {{"nom", "Chantier A"}});
    const std::string b = appeler(instance, "creerDossier", {{"nom", "Lot\tB"}});
    const std::string visite = nouvelle(a, "Visite du lot 2");
    appeler(instance, "statut", {{"id", visite}, {"valeur", "traite"}});
    nouvelle(b, "Ligne 1\nLigne 2");
    nouvelle(nullptr, "Onglet\tet \\ barre");
    const std::string jetee = nouvelle(a, "Jetée");
    appeler(instance, "supprimer", {{"id", jetee}});

    const Json vue = appeler(instance, "liste", {{"onglet", "tous"}, {"langue", "fr"}});
    std::map<std::string, std::string> noms;
    for (const Json& d : vue["dossiers"]) noms[d["id"]] = d["nom"];
    std::vector<Attendue> attendues;
    for (const Json& n : vue["notes"]) {
        const std::string dossier = n["dossier"].is_string() ? noms[n["dossier"]] : "";
        attendues.push_back({n["id"], n["statut"], dossier, n["modifie_le"], n["titre"]});
    }
    return attendues;
}

std::string desechapper(const QString& champ) {
    std::string s = champ.toStdString(), sortie;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            sortie += s[i];
            continue;
        }
        const char c = s[++i];
        sortie += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return sortie;
}

std::vector<QString> lignes(const QString& sortie) {
    std::vector<QString> l;
    for (const QString& ligne : sortie.split('\n'))
        if (!ligne.isEmpty()) l.push_back(ligne);
    return l;
}

// Both forms of `list` on `d` give `attendues`, line for line.
void verifierListe(const QString& d, const std::vector<Attendue>& attendues) {
    const Sortie texte = lancer({"--data", d, "list"});
    ASSERT_EQ(texte.code, 0) << texte.erreurs.toStdString();
    const auto enTexte = lignes(texte.sortie);
    ASSERT_EQ(enTexte.size(), attendues.size()) << texte.sortie.toStdString();
    for (std::size_t i = 0; i < attendues.size(); ++i) {
        const QStringList champs = enTexte[i].split('\t');
        ASSERT_EQ(champs.size(), 5) << enTexte[i].toStdString();
        const Attendue& a = attendues[i];
        EXPECT_EQ(desechapper(champs[0]), a.id);
        EXPECT_EQ(desechapper(champs[1]), a.statut) << a.id;
        EXPECT_EQ(desechapper(champs[2]), a.dossier) << a.id;
        EXPECT_EQ(desechapper(champs[3]), a.modifie) << a.id;
        EXPECT_EQ(desechapper(champs[4]), a.titre) << a.id;
    }

    const Sortie json = lancer({"--data", d, "list", "--json"});
    ASSERT_EQ(json.code, 0) << json.erreurs.toStdString();
    const auto enJson = lignes(json.sortie);
    ASSERT_EQ(enJson.size(), attendues.size()) << json.sortie.toStdString();
    for (std::size_t i = 0; i < attendues.size(); ++i) {
        const Json n = Json::parse(enJson[i].toStdString());
        const Attendue& a = attendues[i];
        EXPECT_EQ(n["id"], a.id);
        EXPECT_EQ(n["statut"], a.statut);
        EXPECT_EQ(n["dossier"], a.dossier.empty() ? Json(nullptr) : Json(a.dossier)) << a.id;
        EXPECT_EQ(n["modifie_le"], a.modifie);
        EXPECT_EQ(n["titre"], a.titre);
    }
}

TEST(ListeLigne, LesNotesNonSupprimeesUneParLigneSeulOuParLeRelais) {
    QTemporaryDir donnees;
    const QString d = donnees.path();
    const std::vector<Attendue> attendues = remplirDepot(d.toStdString());
    // The tutorial note, then ours but the deleted one.
    ASSERT_EQ(attendues.size(), 4u);
    const auto titre = [&](const std::string& t) {
        return std::any_of(attendues.begin(), attendues.end(),
                           [&](const Attendue& a) { return a.titre == t; });
    };
    ASSERT_TRUE(titre("Ligne 1\nLigne 2") && titre("Onglet\tet \\ barre") &&
                titre("Visite du lot 2") && !titre("Jetée"));

    verifierListe(d, attendues);

    QProcess relais;
    const QByteArray annonce = test::demarrerRelais(relais, d, kAttenteMs);
    ASSERT_TRUE(annonce.contains("code")) << relais.readAllStandardError().toStdString();
    // The hub holds the lock: these lines can only come from it.
    verifierListe(d, attendues);
    relais.terminate();
    ASSERT_TRUE(relais.waitForFinished(kAttenteMs));
}

TEST(ListeLigne, UneOptionInconnueDitLUsage) {
    QTemporaryDir donnees;
    const Sortie s = lancer({"--data", donnees.path(), "list", "--csv"});
    EXPECT_EQ(s.code, 2);
    EXPECT_TRUE(s.erreurs.contains("usage : fieldleaf [--data DOSSIER] list [--json]"))
        << s.erreurs.toStdString();
    EXPECT_TRUE(s.sortie.isEmpty());
}

}  // namespace
}  // namespace fieldleaf
