#pragma once

// Serves the page under fieldleaf://app/: the embedded UI files, the stored
// contents at kAdresseFichiers<hash> (fieldleaf://app/f/<hash>) read from the
// store, and the previews of stored PDFs at fieldleaf://app/apercu/<hash>.

#include <QWebEngineUrlSchemeHandler>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/base/adresses.hpp"
#include "host/app/actifs.hpp"
#include "host/instance/contenu_servi.hpp"

namespace fieldleaf {

inline constexpr char kSchema[] = "fieldleaf";
inline constexpr char kOrigine[] = "fieldleaf://app/";
static_assert(kOrigineApp == kOrigine, "the page's origin is the core's");

// Declares the scheme to the web engine; must run before QApplication exists.
void enregistrerSchema();

// Whether `hash` is 64 lower-case hexadecimal digits.
bool estHashValide(std::string_view hash);

class SchemaApp : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
  public:
    // Reads a stored content off the Qt thread and calls back from any thread
    // with the content, or none when nothing is stored under the hash.
    using RappelContenu = std::function<void(std::optional<ContenuServi>)>;
    using LecteurContenus = std::function<void(std::string hash, RappelContenu rappel)>;

    SchemaApp(std::span<const ActifEmbarque> actifs, LecteurContenus lecteur,
              LecteurContenus apercus = nullptr, QObject* parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    void servir(QWebEngineUrlRequestJob* job, const LecteurContenus& lecteur,
                const std::string& hash);

    std::span<const ActifEmbarque> actifs_;
    LecteurContenus lecteur_;
    LecteurContenus apercus_;
};

}  // namespace fieldleaf
