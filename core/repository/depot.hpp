#pragma once

// The repository: the one path through which notes, folders and the few
// synchronised settings are read and changed. It stamps every change with the
// device clock, writes whole records to the store and tells its subscribers.
// It keeps no cache of notes or folders: every operation reads what it needs.
//
// Runs on the engine thread only (see Moteur). Operations on a missing note or
// folder do nothing and return null, false or "" as documented; store errors
// are not caught and reach the caller.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/octets.hpp"
#include "core/model/horloge.hpp"
#include "core/model/record.hpp"
#include "core/store/stockage.hpp"

namespace fieldleaf {

// Deleted notes older than this (by their stamp) are purged at opening.
inline constexpr std::int64_t kDelaiPurgeMs = 2'592'000'000;  // 30 days

class Depot {
  public:
    using Abonne = std::function<void()>;
    // Edits the note in place; returns false when it changed nothing.
    using Changement = std::function<bool(Json&)>;

    Depot(Stockage& stockage, const HorlogeMurale& horloge);
    Depot(const Depot&) = delete;
    Depot& operator=(const Depot&) = delete;

    // Lifecycle and clock -----------------------------------------------------

    // Opens the store, loads or creates the device id, loads the clock, purges
    // old deletions and removes unreferenced files. `progres` hears how far
    // the rebuild of an older store is (see Stockage::ouvrir).
    void ouvrir(const Stockage::Progres& progres = {});
    Stockage& stockage() { return stockage_; }
    const std::string& appareil() const { return appareil_; }
    // True only when this opening created the device id on a store without notes.
    bool neuf() const { return neuf_; }
    const std::optional<std::string>& horloge() const { return horloge_; }
    std::int64_t maintenantMs() const { return mur_.maintenantMs(); }

    // Subscribers are called in subscription order after a change is stored.
    // The returned function unsubscribes; it is harmless after the Depot is gone.
    std::function<void()> surChangement(Abonne abonne);
    void prevenir();

    // A fresh local stamp, saved in setting `horloge` before it is returned.
    std::string tic();

    // Reading ----------------------------------------------------------------

    std::vector<Json> notes();        // not deleted
    std::vector<Json> toutesNotes();  // deleted ones included
    std::optional<Json> lire(std::string_view id);
    std::vector<Json> dossiers();
    std::vector<Json> tousDossiers();
    // Ids of the groups shown folded in a note (local to this device).
    Json plis(std::string_view noteId);
    void retenirPlis(std::string_view noteId, const Json& ids);
    // The stored `ocr` of a photo part; nullopt for a missing note or part, a
    // PDF or model part, or a photo without one.
    std::optional<std::string> textePhoto(std::string_view noteId, std::string_view partId);

    // Notes --------------------------------------------------------------------

    Json creer(const Json& dossierId = nullptr);
    // The one path of every content change; nullopt when the note is missing.
    std::optional<Json> modifier(std::string_view id, const Changement& changement);
    // Each returns whether something was stored.
    bool statut(std::string_view id, std::string_view valeur);
    bool ranger(std::string_view noteId, const Json& dossierId);
    bool supprimer(std::string_view id);
    bool jeterSiVide(std::string_view id);
    // Merges records of another device: the greater stamp wins, an equal one is
    // not stored. Entries that are not objects with a text `id` are skipped.
    // Returns how many records were stored.
    int recevoir(const Json& notes, const Json& dossiers);

    // Content changes (through modifier) ----------------------------------------

    std::optional<Json> titre(std::string_view noteId, std::string_view texte);
    std::optional<Json> texte(std::string_view noteId, std::string_view carteId,
                              std::string_view texte);
    std::optional<Json> texteRiche(std::string_view noteId, std::string_view carteId,
                                   std::string_view texte, const std::optional<std::string>& html);
    std::optional<Json> placer(std::string_view noteId, std::string_view carteId,
                               std::int64_t index);
    // The group id; "" when the note does not exist.
    std::string grouper(std::string_view noteId, const std::vector<std::string>& ids,
                        const Json& options);
    std::optional<Json> sortirDuGroupe(std::string_view noteId,
                                       const std::vector<std::string>& ids);
    // The merged card's id; nullopt when nothing was merged.
    std::optional<std::string> fusionner(std::string_view noteId,
                                         const std::vector<std::string>& ids);
    std::optional<Json> defusionner(std::string_view noteId, const std::vector<std::string>& ids);
    std::optional<Json> deplacerPartie(std::string_view noteId, std::string_view carteId,
                                       std::int64_t de, std::int64_t vers);
    std::optional<Json> supprimerBloc(std::string_view noteId, std::string_view carteId);
    // New card ids; "" when the note (or the anchor card) does not exist.
    std::string ajouterTexte(std::string_view noteId, const std::optional<std::string>& groupe);
    std::string ajouterTexteApres(std::string_view noteId, std::string_view id,
                                  std::string_view texte);

    // Media: the file is stored first, then the card is added -------------------

    // Any readable picture; it is taken in as a bounded JPEG (throws media::ErreurMedia).
    std::string ajouterPhoto(std::string_view noteId, std::string_view image,
                             const std::optional<std::string>& groupe);
    std::string ajouterPdf(std::string_view noteId, std::string_view octets, std::string_view nom,
                           const std::optional<std::string>& groupe);
    // `gzip` is the compressed model as stored; `taille` the uncompressed size.
    std::string ajouterMaquette(std::string_view noteId, std::string_view gzip,
                                std::string_view nom, std::int64_t taille,
                                const std::optional<std::string>& groupe);
    std::string ajouterVueMaquette(std::string_view noteId, std::string_view partId,
                                   std::string_view image, std::string_view commentaire);
    // `image` is the drawn JPEG as it is, or nullopt to remove the drawing.
    std::optional<Json> enregistrerDessin(std::string_view noteId, std::string_view partId,
                                          const std::optional<std::string>& image,
                                          const Json& traits);

    // The same with bytes read, taken in (media::prendrePhoto) and hashed on
    // the worker lane, so that the engine only stores them.
    std::string ajouterPhotoPrise(std::string_view noteId, const ContenuHache& jpeg,
                                  const std::optional<std::string>& groupe);
    std::string ajouterVueMaquettePrise(std::string_view noteId, std::string_view partId,
                                        const ContenuHache& jpeg, std::string_view commentaire);
    std::string ajouterPdf(std::string_view noteId, const ContenuHache& pdf, std::string_view nom,
                           const std::optional<std::string>& groupe);
    std::string ajouterMaquette(std::string_view noteId, const ContenuHache& gzip,
                                std::string_view nom, std::int64_t taille,
                                const std::optional<std::string>& groupe);
    std::optional<Json> enregistrerDessinHache(std::string_view noteId, std::string_view partId,
                                               const std::optional<ContenuHache>& image,
                                               const Json& traits);

    // Folders --------------------------------------------------------------------

    std::string creerDossier(std::string_view nom);
    bool renommerDossier(std::string_view id, std::string_view nom);
    bool supprimerDossier(std::string_view id);

    // Group-name suggestions ------------------------------------------------------

    Json nomsGroupes();
    void retenirNomsGroupes(const Json& liste);
    // {valeur, hlc} once the setting was ever saved, else null.
    Json reglageNomsGroupes();
    // Returns whether the received pair was stored.
    bool recevoirNomsGroupes(const Json& reglage);

    // Owner, maintenance ------------------------------------------------------------

    std::string proprietaire();
    // Removes for good the deleted notes stamped more than 30 days ago.
    void purger();
    // Removes every stored file that no stored note (deleted ones included) refers to.
    void nettoyer();

    // Note import, backup, restore and the tutorial note are built outside this
    // class, in their own modules, from the public operations above: tic and
    // appareil for new records, stockage().ecrireFichier for their files,
    // recevoir / recevoirNomsGroupes / supprimer / nettoyer / prevenir for
    // merging. They need no access to its internals.

  private:
    struct Abonnes;

    // Advances the clock with a received stamp, without saving it.
    void avancerHorloge(std::string_view recu);
    void sauverHorloge();
    void enregistrerStampee(Json& note);
    std::string stockerFichier(const ContenuHache& contenu, std::string_view type, const Json& nom);

    Stockage& stockage_;
    const HorlogeMurale& mur_;
    std::string appareil_;
    bool neuf_ = false;
    std::optional<std::string> horloge_;
    std::shared_ptr<Abonnes> abonnes_;
};

}  // namespace fieldleaf
