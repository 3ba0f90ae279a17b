// Runs the real program as a script would: the command line's tests start
// `fieldleaf` with its arguments, in a working folder, under a locale of
// their choosing, and read its exit code and both outputs. The includer
// defines FIELDLEAF_PROGRAMME (its CMake target does).

#pragma once

#include <utility>
#include <vector>

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace fieldleaf::test {

struct Sortie {
    int code = -1;  // -1: killed after the wait, or crashed
    QString sortie, erreurs;
};

struct Lancement {
    QString programme = QStringLiteral(FIELDLEAF_PROGRAMME);
    QString dossierTravail = QDir::tempPath();
    // Replaces the locale variables the program reads (none given: French,
    // the language the tests' texts are in).
    std::vector<std::pair<QString, QString>> langue = {{"LANGUAGE", "fr"}};
    std::vector<std::pair<QString, QString>> environnement = {};  // added as they are
    int attenteMs = 60000;
    // Standard output as written: a trailing tab (an empty last field) is
    // part of a line.
    bool sortieBrute = false;
};

inline Sortie lancerProgramme(const QStringList& arguments, const Lancement& l = {}) {
    QProcess p;
    p.setProgram(l.programme);
    p.setArguments(arguments);
    p.setWorkingDirectory(l.dossierTravail);
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const char* nom : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) env.remove(nom);
    for (const auto& [nom, valeur] : l.langue) env.insert(nom, valeur);
    for (const auto& [nom, valeur] : l.environnement) env.insert(nom, valeur);
    p.setProcessEnvironment(env);
    p.start();
    Sortie s;
    if (!p.waitForFinished(l.attenteMs)) {
        p.kill();
        p.waitForFinished();
        return s;
    }
    const QString sortie = QString::fromUtf8(p.readAllStandardOutput());
    s.sortie = l.sortieBrute ? sortie : sortie.trimmed();
    s.erreurs = QString::fromUtf8(p.readAllStandardError()).trimmed();
    s.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return s;
}

}  // namespace fieldleaf::test
