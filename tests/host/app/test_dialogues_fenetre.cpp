// The window as the program builds it (offscreen, a real store and web
// view): the bridge's file dialogs open as children of the main window,
// modal to it, as doc/bridge.md says.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTemporaryDir>

#include "host/app/programme.hpp"

namespace fieldleaf {
namespace {

// Runs the event loop in slices of up to 50 ms until the condition holds or 10 s have gone by. The
// condition is evaluated once more on the way out, so the result is its state at that moment, and
// a condition with side effects must bear being called again.
template <typename F>
bool attendre(F condition) {
    QElapsedTimer minuteur;
    minuteur.start();
    while (!condition() && minuteur.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return condition();
}

TEST(FenetreDialogues, LesDialoguesDeFichiersSontModauxALaFenetre) {
    QTemporaryDir donnees;
    Programme programme;
    Options options;
    options.port = 0;
    programme.construire(donnees.path(), options);

    const std::vector<std::pair<QString, QString>> dialogues = {
        {"dialogue_enregistrer", R"({"nom": "note.docx"})"},
        {"dialogue_dossier", "{}"},
        {"dialogue_fichiers", R"({"filtre": "photos"})"},
    };
    qint64 numero = 0;
    for (const auto& [nom, arguments] : dialogues) {
        bool repondu = false;
        // Connected before the call, so that a reply sent at once is still seen.
        auto lien = QObject::connect(programme.hote.get(), &Hote::reponse,
                                     [&](qint64, bool, const QString&) { repondu = true; });
        programme.hote->appeler(++numero, nom, arguments);
        QFileDialog* dialogue = nullptr;
        // The lambda stores what findChild returns and then tests it: after a timeout the pointer
        // is null and the next assertion stops the test.
        attendre([&] { return (dialogue = programme.fenetre->findChild<QFileDialog*>()); });
        ASSERT_NE(dialogue, nullptr) << nom.toStdString() << " : pas un enfant de la fenêtre";
        EXPECT_EQ(dialogue->parentWidget(), programme.fenetre.get());
        EXPECT_EQ(dialogue->windowModality(), Qt::WindowModal);
        dialogue->reject();
        EXPECT_TRUE(attendre([&] { return repondu; })) << nom.toStdString();
        // The lambda refers to this turn's own flag, so the connection must end before the flag
        // goes out of scope.
        QObject::disconnect(lien);
        // processEvents alone may leave deleteLater deletions pending; flushing them keeps the
        // next turn's findChild from returning the previous dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace fieldleaf

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("FIELDLEAF_SANS_EXEMPLE", "1");
    fieldleaf::enregistrerSchema();  // before QApplication, as the web engine requires
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
