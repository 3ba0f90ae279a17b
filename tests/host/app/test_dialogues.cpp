// The host's file dialogs name their filters in the interface's language:
// the `langue` setting, else the system's (Spanish here). The real commands,
// offscreen; each dialog is found among the top-level widgets and cancelled.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QThread>
#include <optional>
#include <thread>

#include "core/base/erreur.hpp"
#include "host/app/commandes_hote.hpp"

using namespace fieldleaf;

namespace {

// The setting as the engine would give it, from another thread; none: no service.
ServicesCommandes services(std::optional<std::string> reglage) {
    ServicesCommandes s;
    if (reglage)
        s.reglageLangue = [reglage](std::function<void(std::string)> rappel) {
            std::thread([&] { rappel(*reglage); }).join();
        };
    return s;
}

QFileDialog* dialogueOuvert() {
    for (int i = 0; i < 500; ++i) {
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
        QThread::msleep(5);
    }
    return nullptr;
}

struct Reponse {
    bool recue = false, ok = false;
    Json valeur;
};

Hote::Fin noter(Reponse& r) {
    return [&r](bool ok, Json valeur) { r = {true, ok, std::move(valeur)}; };
}

// Opens the dialog, reads its filters, cancels it; the answer is checked too.
QStringList filtresDe(CommandesHote& commandes,
                      void (CommandesHote::*commande)(const Json&, Hote::Fin), const Json& args,
                      const Json& annule) {
    Reponse reponse;
    (commandes.*commande)(args, noter(reponse));
    QFileDialog* dialogue = dialogueOuvert();
    if (!dialogue) {
        ADD_FAILURE() << "no dialog opened for " << args.dump();
        return {};
    }
    const QStringList filtres = dialogue->nameFilters();
    dialogue->reject();
    for (int i = 0; i < 100 && !reponse.recue; ++i) QApplication::processEvents();
    EXPECT_TRUE(reponse.recue && reponse.ok) << args.dump();
    EXPECT_EQ(reponse.valeur, annule) << args.dump();
    return filtres;
}

TEST(Dialogues, LesFiltresSuiventLeReglageLangueSinonLeSysteme) {
    struct Cas {
        std::optional<std::string> reglage;
        QStringList attendus;
    };
    const Cas cas[] = {
        {"de", {"PDF-Dokumente (*.pdf)", "Alle Dateien (*)"}},
        {"en", {"PDF documents (*.pdf)", "All files (*)"}},
        {"auto", {"Documentos PDF (*.pdf)", "Todos los archivos (*)"}},
        {std::nullopt, {"Documentos PDF (*.pdf)", "Todos los archivos (*)"}},
    };
    for (const Cas& c : cas) {
        CommandesHote commandes(services(c.reglage));
        EXPECT_EQ(filtresDe(commandes, &CommandesHote::dialogueFichiers,
                            {{"filtre", "pdf"}, {"plusieurs", true}}, Json::array()),
                  c.attendus)
            << c.reglage.value_or("(no setting)");
    }
}

TEST(Dialogues, LEnregistrementNommeSonGenreDansLaLangue) {
    CommandesHote commandes(services("en"));
    Reponse reponse;
    commandes.dialogueEnregistrer({{"nom", "Visite.docx"}}, noter(reponse));
    QFileDialog* dialogue = dialogueOuvert();
    ASSERT_TRUE(dialogue);
    EXPECT_EQ(dialogue->nameFilters(), QStringList{"Word document (*.docx)"});
    EXPECT_EQ(dialogue->defaultSuffix(), "docx");
    dialogue->reject();
    for (int i = 0; i < 100 && !reponse.recue; ++i) QApplication::processEvents();
    EXPECT_TRUE(reponse.recue && reponse.ok);
    EXPECT_TRUE(reponse.valeur.is_null());
}

TEST(Dialogues, UnFiltreInconnuEchoueAvantToutDialogue) {
    CommandesHote commandes(services("de"));
    Reponse reponse;
    try {
        commandes.dialogueFichiers({{"filtre", "videos"}}, noter(reponse));
        FAIL() << "accepted";
    } catch (const Erreur& e) {
        EXPECT_EQ(e.code(), "filtre");
    }
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QFileDialog*>(w) && w->isVisible());
    EXPECT_FALSE(reponse.recue);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The system's language, as the desktop session would give it.
    qputenv("LANGUAGE", "es_ES");
    qputenv("LANG", "es_ES.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
