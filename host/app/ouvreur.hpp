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
// detached, standard input, output and error on the null device: a viewer
// started by the host never holds the host's output (a pipe its caller reads
// to the end), and the host never waits for it.
//
// Called from any thread. Failure: `ouvrir` answers false when the program
// could not be started (not installed, not executable); what the program
// does afterwards is its own.

#include <QString>
#include <QStringList>
#include <memory>

namespace fieldleaf {

class Ouvreur {
  public:
    virtual ~Ouvreur() = default;
    // `cible` is an absolute local path or an http, https or mailto address.
    virtual bool ouvrir(const QString& cible) const = 0;
};

class OuvreurSysteme : public Ouvreur {
  public:
    bool ouvrir(const QString& cible) const override;
};

class OuvreurProgramme : public Ouvreur {
  public:
    explicit OuvreurProgramme(QString programme) : programme_(std::move(programme)) {}
    bool ouvrir(const QString& cible) const override;

  private:
    QString programme_;
};

// FIELDLEAF_OUVREUR's program when the variable is set and not empty, else
// the system's opener; read once per process.
const Ouvreur& ouvreurDeLEnvironnement();

// Starts the program detached, with its standard streams on the null device;
// whether it started.
bool demarrerDetache(const QString& programme, const QStringList& arguments);

}  // namespace fieldleaf
