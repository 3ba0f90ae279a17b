#include "host/instance/execution_commande.hpp"

#include <stdexcept>
#include <utility>

#include "core/pont/aiguilleur.hpp"

namespace fieldleaf {

namespace {

void imprimerMiseEnPage(const RequeteLigne& requete, const ImprimerPdf& imprimer,
                        const std::string& langue, const Json& mise, RepondreLigne repondre) {
    const CommandeLigne& c = requete.commande;
    if (!mise.is_object() || !mise.value("html", Json()).is_string())
        return repondre({false, "pas de moteur web pour imprimer"});
    imprimer(mise["html"].get<std::string>(), langue, sortieDeCommande(c, requete.dossierTravail),
             [c, repondre = std::move(repondre)](std::string erreur) {
                 repondre(erreur.empty()
                              ? reponseDeCommande(c, true, Json::object())
                              : reponseDeCommande(c, false,
                                                  Json{{"code", "fichier"}, {"message", erreur}}));
             });
}

}  // namespace

void executerCommande(Aiguilleur& aiguilleur, const RequeteLigne& requete,
                      const ImprimerPdf& imprimer, RepondreLigne repondre) {
    if (commandeImprimee(requete.commande) && !imprimer) {
        // The refusal's text, as the core words it; no operation is called.
        return repondre(executerCommandeLigne(
            requete.commande, requete.dossierTravail,
            [](const std::string&, Json) -> Json { throw std::logic_error("non appelée"); }));
    }
    auto lancer = [&aiguilleur, requete, imprimer, repondre](const std::string& langue) {
        AppelLigne appel;
        try {
            appel = appelDeCommande(requete.commande, requete.dossierTravail, langue);
        } catch (const std::exception& e) {
            return repondre({false, e.what()});
        }
        aiguilleur.appeler(appel.operation, std::move(appel.arguments),
                           [requete, imprimer, repondre, langue](bool ok, Json valeur) {
                               const CommandeLigne& c = requete.commande;
                               if (!ok || !commandeImprimee(c))
                                   return repondre(reponseDeCommande(c, ok, valeur));
                               imprimerMiseEnPage(requete, imprimer, langue, valeur, repondre);
                           });
    };
    if (!commandeLocalisee(requete.commande)) return lancer("fr");
    aiguilleur.appeler("lireMeta", Json{{"cle", "langue"}, {"defaut", "auto"}},
                       [lancer](bool ok, Json valeur) {
                           lancer(langueCommande(ok ? valeur : Json(), langueEnvironnement()));
                       });
}

}  // namespace fieldleaf
