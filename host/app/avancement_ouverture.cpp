/*
 * Shows a progress dialog while the store opens, only once the work has lasted a second, then
 * moves its bar at each later call.
 */
#include "host/app/avancement_ouverture.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

#include "core/i18n/localisation.hpp"

namespace fieldleaf {
namespace {

// The settings are in the store being opened: the system gives the language.
std::string langueDuSysteme() {
    return i18n::langueInterface("auto");
}

}  // namespace

// Held by shared_ptr, so copies of the callable share one timer and one dialog.
struct AvancementOuverture::Etat {
    QElapsedTimer depuis;
    std::unique_ptr<QProgressDialog> fenetre;
};

AvancementOuverture::AvancementOuverture() : etat_(std::make_shared<Etat>()) {}

void AvancementOuverture::operator()(double part) const {
    if (!etat_->depuis.isValid()) etat_->depuis.start();
    // The second counts from the first call, which therefore shows nothing.
    if (part <= 0 || etat_->depuis.elapsed() < 1000) return;
    if (!etat_->fenetre) {
        const i18n::Localisation textes(langueDuSysteme());
        etat_->fenetre = std::make_unique<QProgressDialog>(
            QString::fromStdString(textes.traduire("demarrage.miseAJour")), QString(), 0, 100);
        etat_->fenetre->setWindowTitle(QStringLiteral("Fieldleaf"));
        etat_->fenetre->setMinimumDuration(0);
        etat_->fenetre->show();
    }
    // Truncated to a whole percent: 0.429 gives 42.
    etat_->fenetre->setValue(int(part * 100));
    QCoreApplication::processEvents();
}

}  // namespace fieldleaf
