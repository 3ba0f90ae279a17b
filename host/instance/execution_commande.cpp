/*
 * Runs one request as a chain of callbacks on the dispatcher: read the language setting, build and
 * call the operation, then answer. A printed command has one more step, since its operation yields
 * a layout that `imprimer` turns into a file. Each path ends in a single call of `repondre`, with
 * success or a failure's text.
 */
#include "host/instance/execution_commande.hpp"

#include <stdexcept>
#include <utility>

#include "core/pont/aiguilleur.hpp"

namespace fieldleaf {

namespace {

void imprimerMiseEnPage(const RequeteLigne& requete, const ImprimerPdf& imprimer,
                        const std::string& langue, const Json& mise, RepondreLigne repondre) {
    const CommandeLigne& c = requete.commande;
    // A result without an "html" text cannot be printed, so it is answered as a failure before the
    // web engine is asked for anything.
    if (!mise.is_object() || !mise.value("html", Json()).is_string())
        return repondre(reponseDeCommande(c, false, Json{{"code", "inconnu"}}, langue));
    // The answer waits for the printer's callback: an empty `erreur` means success, any other text
    // becomes the message of a "fichier" failure.
    imprimer(
        mise["html"].get<std::string>(), langue, sortieDeCommande(c, requete.dossierTravail),
        [c, langue, repondre = std::move(repondre)](std::string erreur) {
            repondre(erreur.empty()
                         ? reponseDeCommande(c, true, Json::object())
                         : reponseDeCommande(
                               c, false, Json{{"code", "fichier"}, {"message", erreur}}, langue));
        });
}

}  // namespace

void executerCommande(Aiguilleur& aiguilleur, const RequeteLigne& requete,
                      const ImprimerPdf& imprimer, RepondreLigne repondre) {
    // The request and both functions are captured by value because the callbacks may run after
    // executerCommande has returned. The dispatcher is held by reference and must outlive them.
    auto lancer = [&aiguilleur, requete, imprimer, repondre](const std::string& langue) {
        const CommandeLigne& c = requete.commande;
        if (commandeImprimee(c) && !imprimer)
            return repondre({false, i18n::Localisation(langue).traduire("commande.moteurWeb",
                                                                        {{"nom", c.verbe}})});
        AppelLigne appel;
        // appelDeCommande may throw on a bad request; caught here, it becomes an answer and does
        // not escape into the dispatcher's callback.
        try {
            appel = appelDeCommande(c, requete.dossierTravail, langue);
        } catch (const std::exception& e) {
            return repondre({false, i18n::texteErreur(e, i18n::Localisation(langue))});
        }
        aiguilleur.appeler(appel.operation, std::move(appel.arguments),
                           [requete, imprimer, repondre, langue](bool ok, Json valeur) {
                               const CommandeLigne& c = requete.commande;
                               // For a printed command, success only means that the layout is
                               // ready, so the answer is left to imprimerMiseEnPage.
                               if (!ok || !commandeImprimee(c))
                                   return repondre(reponseDeCommande(c, ok, valeur, langue));
                               imprimerMiseEnPage(requete, imprimer, langue, valeur, repondre);
                           });
    };
    // Every answer and document in one language: the setting, else the
    // languages of the side that typed the command.
    aiguilleur.appeler("lireMeta", Json{{"cle", "langue"}, {"defaut", "auto"}},
                       [lancer, langues = requete.langues](bool ok, Json valeur) {
                           // A failed read of the setting does not stop the command: a null value
                           // is passed instead, with the request's languages.
                           lancer(i18n::langueInterface(ok ? valeur : Json(), langues));
                       });
}

}  // namespace fieldleaf
