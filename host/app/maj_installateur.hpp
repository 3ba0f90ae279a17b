#pragma once

// Installing a downloaded, verified package, per system, behind one
// interface. The updater calls `installer` only once the package's signature
// held; `relancer` then arranges for the program to start again once this
// process has ended (the window closes through its usual path).
//
// Linux (InstallateurLinux): the .deb goes to the system's package installer,
// by default `pkexec apt-get install -y FILE` (polkit asks for the
// administrator's consent). The command is a setting: FIELDLEAF_INSTALLATEUR_MAJ
// replaces it, e.g. `dpkg-deb -x {paquet} /tmp/prefixe` in tests. It runs
// without a shell; "{paquet}" becomes one argument, the package's path.
//
// Windows (designed, not built here): InstallateurWindows would take the
// signed installer (extension ".msi"), start `msiexec /i FILE /passive
// /norestart` (an NSIS .exe: `FILE /P /R`) detached, and have the program end
// at once so that the installer can replace its files; the installer starts
// the new version when it is done, so `relancer` has nothing to start; the
// package's version is the MSI's ProductVersion property. It
// needs no other change to the updater: the package key is
// "windows-x86_64-msi" (core/maj/publication.cpp).

#include <QStringList>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace fieldleaf {

inline constexpr std::string_view kCodeInstallation = "installation";

// Called once when an installation has ended: no exception when it succeeded,
// else the Erreur "installation".
using FinInstallation = std::function<void(std::exception_ptr)>;

class InstallateurPlateforme {
  public:
    virtual ~InstallateurPlateforme() = default;
    // The package's file extension, dot included (".deb").
    virtual std::string extension() const = 0;
    // The version the package itself declares (its signature already held):
    // it must be the offered one, or an older signed package could be passed
    // off under a newer number. Throws Erreur "installation" when unreadable.
    virtual std::string versionDuPaquet(const std::filesystem::path& paquet) = 0;
    // Starts installing the package and returns at once: the system's
    // installer may wait minutes for the user's consent, and no thread should
    // be held meanwhile. `fin` is called on this thread, whose Qt event loop
    // must run (a program that cannot start may report it at once).
    virtual void installer(const std::filesystem::path& paquet, FinInstallation fin) = 0;
    // Starts the program again once this process has ended.
    virtual void relancer() = 0;
};

class InstallateurLinux : public InstallateurPlateforme {
  public:
    // `commande`: the program and its arguments, "{paquet}" standing for the path.
    explicit InstallateurLinux(QStringList commande);

    static QStringList commandeParDefaut();

    std::string extension() const override { return ".deb"; }
    // dpkg-deb's Version field.
    std::string versionDuPaquet(const std::filesystem::path& paquet) override;
    void installer(const std::filesystem::path& paquet, FinInstallation fin) override;
    void relancer() override;

    // Starts `programme` with `arguments` once the process `pid` has ended.
    static void lancerApres(qint64 pid, const QString& programme, const QStringList& arguments);

  private:
    QStringList commande_;
    QString programme_;  // read before the package replaces it
};

// Runs `installateur` and waits for it in a local event loop; throws its
// Erreur. For callers without an event loop of their own (tests, tools).
void installerEtAttendre(InstallateurPlateforme& installateur, const std::filesystem::path& paquet);

// This system's installer, with FIELDLEAF_INSTALLATEUR_MAJ applied when set.
std::unique_ptr<InstallateurPlateforme> creerInstallateurPlateforme();

}  // namespace fieldleaf
