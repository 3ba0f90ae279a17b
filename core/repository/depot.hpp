#pragma once

// The repository: the one path through which notes, folders and the few
// synchronised settings are read and changed. It stamps every change with the
// device clock, writes whole records to the store and tells its subscribers.
// It keeps no cache of notes or folders: every operation reads what it needs.
//
// It is the only way into the store from outside core/store: settings,
// stored files, the stamps the phones and a restore compare, the database
// file the worker lane reads and the list's words all go through it; the
// store itself (Stockage) is reached only by the repository (VueListe, as a
// friend, for the list's windows and counts).
//
// Runs on the engine thread only (see Moteur). Operations on a missing note or
// folder do nothing and return null, false or "" as documented; store errors
// are not caught and reach the caller.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/octets.hpp"
#include "core/model/horloge.hpp"
#include "core/model/record.hpp"
#include "core/model/resume_note.hpp"
#include "core/store/stockage.hpp"

namespace fieldleaf {

// Deleted notes older than this (by their stamp) are purged at opening.
inline constexpr std::int64_t kDelaiPurgeMs = 2'592'000'000;  // 30 days

// Versions of a note (depot_versions.cpp): at most this many a note, none
// older than 30 days, and the newest that fit in a per-note budget of record
// text (4 MiB: a note of 80 KiB keeps all 50, one of 1 MiB four; the newest
// is kept whatever its size). A local edit after this pause keeps the record
// it changes; a merge over a local edit younger than it marks the notice.
inline constexpr std::size_t kVersionsParNote = 50;
inline constexpr std::int64_t kDureeVersionsMs = 2'592'000'000;  // 30 days
inline constexpr std::int64_t kOctetsVersionsParNote = 4 * 1024 * 1024;
inline constexpr std::int64_t kPauseEditionMs = 600'000;  // 10 minutes

class Depot {
  public:
    using Abonne = std::function<void()>;
    // Edits the note in place; returns false when it changed nothing.
    using Changement = std::function<bool(Json&)>;

    Depot(Stockage& stockage, const HorlogeMurale& horloge);
    Depot(const Depot&) = delete;
    Depot& operator=(const Depot&) = delete;

    // Lifecycle and clock -----------------------------------------------------

    // Opens the store, loads or creates the device id, loads the clock,
    // repairs the stamps taken before they were guarded (see reparerTampons),
    // purges old deletions and removes unreferenced files. `progres` hears how far
    // the rebuild of an older store is (see Stockage::ouvrir).
    void ouvrir(const Stockage::Progres& progres = {});
    const std::string& appareil() const { return appareil_; }
    // True only when this opening created the device id on a store without notes.
    bool neuf() const { return neuf_; }
    const std::optional<std::string>& horloge() const { return horloge_; }
    std::int64_t maintenantMs() const { return mur_.maintenantMs(); }

    // Subscribers are called in subscription order after a change is stored.
    // The returned function unsubscribes; it is harmless after the Depot is gone.
    std::function<void()> surChangement(Abonne abonne);
    // The operations below tell them themselves when they should; this is
    // for work spread over several engine tasks (a restore stores its files
    // one task at a time) that tells once at its end.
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
    std::optional<Json> lireDossier(std::string_view id);
    // Whether some note is not deleted, from the counts the list keeps.
    bool aDesNotes();

    // (id, `hlc`) of every stored note or folder, deleted ones included, in
    // ascending order of id, read without parsing the records ("" when the
    // stamp is missing or not text): the phones' summary needs only these.
    using Tampons = Stockage::Tampons;
    Tampons tamponsNotes();
    Tampons tamponsDossiers();
    // The same, each pair given as it is read (views valid during the call
    // only): the summary of 100,000 notes is written without holding them.
    using VisiteTampon = Stockage::VisiteTampon;
    void parcourirTamponsNotes(const VisiteTampon& visiter);
    void parcourirTamponsDossiers(const VisiteTampon& visiter);

    // Settings ------------------------------------------------------------------

    // The stored value of a setting, or `defaut` when it was never written (a
    // stored null is null). Settings are this device's own and unstamped
    // (except the group names, below): writing one stores it and tells no
    // subscriber, as no note or folder changed.
    Json lireReglage(std::string_view cle, const Json& defaut = nullptr);
    void ecrireReglage(std::string_view cle, const Json& valeur);

    // Stored files -----------------------------------------------------------------

    std::optional<std::string> lireFichier(std::string_view hash);
    // Bytes with their MIME type, for serving stored contents to the page.
    std::optional<Contenu> lireContenu(std::string_view hash);
    std::optional<Json> lireDescripteur(std::string_view hash);
    // Every stored descriptor, in ascending order of hash.
    std::vector<Json> listerFichiers();
    // The hash of every stored descriptor, in ascending order.
    std::vector<std::string> hashesFichiers();
    void parcourirHashesFichiers(const std::function<void(std::string_view hash)>& visiter);
    // Every file hash that some stored note refers to, deleted notes included.
    std::set<std::string> fichiersReferences();
    // The page's address of the file (adresseFichier) when its content is here.
    std::optional<std::string> urlFichier(std::string_view hash);
    // A file a phone sends: stored, then subscribers are told (a note that
    // showed it missing can show it now). Its descriptor's `hash` must be the
    // content's, or ErreurStockage is thrown and nothing is stored.
    void deposerFichier(const Json& descripteur, const ContenuHache& contenu);
    // A file of a backup being restored: stored, nobody told yet (see prevenir).
    void restaurerFichier(const Json& descripteur, const ContenuHache& contenu);
    // The database file, for the worker lane's read-only connections of its
    // own (ContenusStockes, lireVocabulaire); WAL lets them read while the
    // engine writes.
    std::filesystem::path fichierBase() const;

    // The list's words, read off the engine in three steps (see
    // Stockage::debuterVocabulaire): debuterVocabulaire() here, false when
    // they are in memory already; lireVocabulaire(fichierBase()) on the worker
    // lane; installerVocabulaire() here again with what was read.
    using MotsLus = Stockage::MotsLus;
    bool debuterVocabulaire();
    static MotsLus lireVocabulaire(const std::filesystem::path& fichierBase);
    void installerVocabulaire(MotsLus lu);
    bool vocabulaireEnMemoire() const;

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
    // not stored. Entries that are not objects with a text `id`, or whose
    // stamp is out of shape or more than a day ahead (GardeTampons), are
    // skipped and do not move the clock. Returns how many records were stored.
    int recevoir(const Json& notes, const Json& dossiers);

    // Trash (depot_corbeille.cpp) ---------------------------------------------------

    // A deleted note that still holds something, with the instant (ms) of the
    // stamp its deletion took.
    struct NoteCorbeille {
        ResumeNote resume;
        std::int64_t supprimeeMs = 0;
    };
    // The deleted notes still stored and not emptied for good, newest
    // deletion first, those whose `contenu` holds every word of `recherche`
    // (the list's search rule).
    std::vector<NoteCorbeille> corbeille(std::string_view recherche = {});
    int nombreCorbeille();
    // Undeletes a note of the trash with a fresh stamp and this device, so
    // phones get it back; its folder is kept while that folder lives. False
    // when the note is not in the trash.
    bool restaurerNote(std::string_view id);
    // Replaces a note of the trash by a stamped tombstone (no cards, no
    // title), so no older copy of another device brings it back, then its
    // files go. False when the note is not in the trash.
    bool supprimerDefinitivement(std::string_view id);
    // The same for every note of the trash, in one transaction; returns how many.
    int viderCorbeille();

    // Notes made elsewhere, with their files ------------------------------------------

    // A file that comes with a note: its descriptor (whose `hash` must be the
    // content's) and its bytes, hashed on the worker lane.
    struct FichierRecu {
        Json descripteur;
        ContenuHache contenu;
    };
    // Stores the note as it is (its stamp too: the caller takes one with
    // tic() or keeps the note's own) with its files, in one transaction, then
    // tells the subscribers once. A note file imported goes this way.
    void ajouterNote(const Json& note, const std::vector<FichierRecu>& fichiers);
    // The same over a stored note of that id, deleted or not; then the files
    // no note refers to any more go, before the subscribers are told. The
    // tutorial note goes this way.
    void remplacerNote(const Json& note, const std::vector<FichierRecu>& fichiers);
    // Merges a backup's records: those whose stamps recevoir would refuse are
    // skipped first; a note or folder deleted here comes back, not deleted,
    // with a fresh local stamp (all in one transaction); the others merge as
    // recevoir does. Returns how many records were stored.
    int restaurer(const Json& notes, const Json& dossiers);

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
    // Returns whether the received pair was stored; one whose stamp is out of
    // shape or more than a day ahead is not, and does not move the clock.
    bool recevoirNomsGroupes(const Json& reglage);

    // Versions of a note (depot_versions.cpp) ------------------------------------

    // The records a merge (`fusion`), a backup's restore (`restauration`), a
    // note stored over (`import`) or a local edit after a pause (`edition`)
    // replaced, newest first, without their records. Local to this device.
    std::vector<VersionStockee> versions(std::string_view noteId);
    // The kept record; nullopt when the version is not one of that note's.
    std::optional<Json> lireVersion(std::string_view noteId, std::int64_t versionId);
    // Saves the version's content as a new edit (a fresh stamp, so the phones
    // get it), the current record kept as a version first whatever the pause.
    // nullopt when the note or the version is missing.
    std::optional<Json> restaurerVersion(std::string_view noteId, std::int64_t versionId);
    // Whether a merge replaced a recent local edit of the note since the last
    // call; the note screen tells once, so the mark goes.
    bool avisVersions(std::string_view noteId);

    // Owner, maintenance ------------------------------------------------------------

    std::string proprietaire();
    // Removes for good the deleted notes stamped more than 30 days ago.
    void purger();
    // Removes the versions of notes gone or deleted for good (no card, no
    // title), then every stored file that no stored note (deleted ones
    // included) and no kept version refers to.
    void nettoyer();
    // Removes the versions older than 30 days (at opening, with the purge).
    void expirerVersions();

    // Note import, backup, restore and the tutorial note are built outside this
    // class, in their own modules, from the public operations above: tic and
    // appareil for new records, ajouterNote / remplacerNote for a note with
    // its files, restaurerFichier / restaurer / recevoirNomsGroupes /
    // supprimer / nettoyer / prevenir for a restore, listerFichiers and
    // fichierBase for a backup. They never reach the store.

  private:
    // Versions (depot_versions.cpp): keeps `remplacee` before `arrivee`
    // (nullptr: unknown yet) replaces it, unless it is empty or its content is
    // the incoming one's or the last version's; then the note's limits.
    void garderVersion(const Json& remplacee, const Json* arrivee, std::string_view raison,
                       bool avis = false);
    // The same for the stored record of `id`, when one can be read; a merge
    // (`fusion`) over a local edit younger than the pause marks the notice.
    void garderVersionStockee(const std::string& id, const Json& arrivee, std::string_view raison);
    void bornerVersions(std::string_view noteId);
    // Whether the record was last edited (its `modifie_le`, else its stamp's
    // time) at least kPauseEditionMs ago.
    bool apresUnePause(const Json& note) const;
    std::optional<Json> modifierEtGarder(std::string_view id, const Changement& changement,
                                         bool toujoursGarder);
    int recevoirDe(const Json& notes, const Json& dossiers, std::string_view raison);

    struct Abonnes;
    // The note list reads the store's windows, counts and versions directly.
    friend class VueListe;

    void ecrireNoteEtFichiers(const Json& note, const std::vector<FichierRecu>& fichiers);

    // Advances the clock with a received stamp, without saving it.
    void avancerHorloge(std::string_view recu);
    void sauverHorloge();
    void enregistrerStampee(Json& note);
    // A store may hold stamps taken before received ones were judged: out of
    // shape, or more than a day ahead of the wall clock, which would win over
    // every honest edit. Their records are stamped again from this clock
    // (notes also take this device), the group names' stamp too, and a
    // clock that stands that far ahead is brought back to the greatest sound
    // stamp stored. One pass over the stamps, without parsing the records;
    // only the bad ones are read and written (depot_reparation.cpp).
    void reparerTampons();
    std::string stockerFichier(const ContenuHache& contenu, std::string_view type, const Json& nom);
    // The tombstone of a deleted note, stored without telling anyone.
    void viderSansPrevenir(const Json& note);

    Stockage& stockage_;
    const HorlogeMurale& mur_;
    std::string appareil_;
    bool neuf_ = false;
    std::optional<std::string> horloge_;
    std::shared_ptr<Abonnes> abonnes_;
};

}  // namespace fieldleaf
