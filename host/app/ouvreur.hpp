#pragma once

// Handing a file or an address to another program, behind one interface:
// `ouvrir_pdf` (a PDF written to the temporary folder), `ouvrir_url` and the
// page's external links use it.
//
// The system's (OuvreurSysteme): on Linux and the other X11/Wayland systems
// `xdg-open TARGET`; elsewhere Qt's QDesktopServices. The stand-in
// (OuvreurProgramme): the program named by the environment variable
// FIELDLEAF_OUVREUR, run with the target as its single argument, so that the
// end-to-end tests never start a desktop application. Both start the program
// in a session of its own, standard input, output and error on the null
// device: a viewer started by the host never holds the host's output (a pipe
// its caller reads to the end), a signal to the host's terminal does not
// reach it, and it outlives the host.
//
// The program is watched from the Qt thread, never waited for: xdg-open
// finds no viewer within a second and says so only by its exit status (3),
// while with some desktops it stays as long as the viewer it runs. So the
// outcome is known when the program ends, or `kDelaiOuvreur` after its start
// if it still runs (then it is left alone: the file is being shown).
//
// Qt thread (an event loop is needed for the outcome). Failure: the outcome
// is false when the program could not be started (not installed, not
// executable), crashed, or ended with a status other than 0.

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace fieldleaf {

inline constexpr std::chrono::milliseconds kDelaiOuvreur{3000};

// Called once, on the Qt thread: whether the target is being opened.
using IssueOuverture = std::function<void(bool ouvert)>;

class Ouvreur {
  public:
    virtual ~Ouvreur() = default;
    // `cible` is an absolute local path or an http, https or mailto address.
    // `issue` may be empty when nobody waits for the outcome.
    virtual void ouvrir(const QString& cible, IssueOuverture issue) const = 0;
};

class OuvreurSysteme : public Ouvreur {
  public:
    void ouvrir(const QString& cible, IssueOuverture issue) const override;
};

class OuvreurProgramme : public Ouvreur {
  public:
    explicit OuvreurProgramme(QString programme) : programme_(std::move(programme)) {}
    void ouvrir(const QString& cible, IssueOuverture issue) const override;

  private:
    QString programme_;
};

// FIELDLEAF_OUVREUR's program when the variable is set and not empty, else
// the system's opener; read once per process.
const Ouvreur& ouvreurDeLEnvironnement();

}  // namespace fieldleaf
