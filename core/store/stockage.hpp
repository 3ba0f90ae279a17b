#pragma once

// The local store: notes, folders, stored files and settings in one SQLite
// database inside the data folder. Records are kept whole as JSON text, so
// key order and fields this program does not know survive a round trip.
//
// Not thread-safe: one instance lives on the engine thread, which is the only
// code that touches the database.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/base/octets.hpp"
#include "core/model/record.hpp"
#include "core/model/resume_note.hpp"
#include "core/store/erreur_stockage.hpp"
#include "core/store/notes_en_memoire.hpp"
#include "core/store/requete_liste.hpp"

namespace fieldleaf {

namespace sqlite {
class Connexion;
}
namespace mots {
class Vocabulaire;
}

// File name of the database inside the data folder.
inline constexpr std::string_view kFichierBase = "notes-store.sqlite3";
inline constexpr int kVersionSchema = 4;

// MIME type of a stored content by descriptor `type`; nullopt for other kinds.
std::optional<std::string> mimeDeType(std::string_view type);

// Address through which the page reads a stored content (kAdresseFichiers
// followed by the hash).
std::string adresseFichier(std::string_view hash);

struct Contenu {
    std::string octets;
    std::optional<std::string> mime;
};

// A record a merge, a restore, an import or a later local edit replaced, kept
// in the store's local `versions_notes` table (never synchronised, never in a
// backup or a note file). `valeur` is the record's JSON text; `taille` its
// length; `avis` marks a local edit a merge replaced that the note screen has
// not told of yet.
struct VersionStockee {
    std::int64_t id = 0;
    std::string noteId;
    std::int64_t instant = 0;  // ms, when it was kept
    std::string appareil;      // the device of the replaced record
    std::string raison;        // fusion, restauration, import, edition
    std::string apercu;        // its first words
    std::int64_t taille = 0;
    bool avis = false;
    std::string valeur;  // empty when listed without it
};

class Stockage {
  public:
    // The folder is created at ouvrir() when it does not exist.
    explicit Stockage(std::filesystem::path dossierDonnees);
    ~Stockage();
    Stockage(const Stockage&) = delete;
    Stockage& operator=(const Stockage&) = delete;

    // Share of a long piece of work done, from 0 to 1.
    using Progres = std::function<void(double)>;

    // Opens, creates or upgrades the database; must come before anything else.
    // Upgrading an older file rebuilds the summaries and the list's indexes
    // from every record once; `progres` hears how far that is.
    void ouvrir(const Progres& progres = {});
    bool estOuvert() const { return connexion_ != nullptr; }
    std::filesystem::path fichier() const;

    // The stored value, or `defaut` when nothing is stored; a stored null is null.
    Json lireMeta(std::string_view cle, const Json& defaut = nullptr);
    void ecrireMeta(std::string_view cle, const Json& valeur);

    // Every stored note, deleted ones included, in ascending order of id.
    std::vector<Json> listerNotes();
    std::optional<Json> lireNote(std::string_view id);
    // The note's `hlc` without reading the whole record: nullopt when there is
    // no such note, "" when its stamp is missing or not text. Merges compare
    // thousands of stamps; parsing every stored note for that would dominate.
    std::optional<std::string> tamponNote(std::string_view id);
    // Insert or replace under the record's `id` (text), with its summary.
    void enregistrerNote(const Json& note);
    void effacerNote(std::string_view id);

    // Summaries of the stored notes, deleted ones included, kept in step with
    // the records: the list reads these instead of parsing every record. The
    // search text is not kept (`contenu` reads ""): the word index holds it.
    std::vector<ResumeNote> listerResumes();
    std::optional<ResumeNote> lireResume(std::string_view id);
    // Summaries of the deleted notes that still hold a title or a card (the
    // trash: tombstones emptied for good are left out), in no set order.
    std::vector<ResumeNote> listerResumesCorbeille();
    // How many those are, counted in the store.
    int compterCorbeille();

    // The note list's windows, counts and search, answered from the indexes
    // (see requete_liste.hpp).
    ReponseListe listerFenetre(const DemandeListe& demande);
    // Non-deleted notes per `dossier_id` as stored (nullopt: none) and status.
    std::vector<CompteNotes> compterNotes();
    // Title sort keys are kept for one language (French at first): makes them
    // all again for `langue` when it is another.
    void preparerClesTitres(std::string_view langue);
    // The words of the index, and each listed note's words, status and
    // folder (NotesEnMemoire), are read ahead of the first search in three
    // steps, so that the reading runs on another thread through a connection
    // of its own: from debuterVocabulaire() on, what is written is kept aside;
    // lireVocabulaire() reads the file; what was read is then handed to
    // installerVocabulaire() with what was written meanwhile applied.
    // debuterVocabulaire() answers false when both are already here.
    struct MotsLus {
        std::shared_ptr<mots::Vocabulaire> vocabulaire;
        std::shared_ptr<NotesEnMemoire> notes;
    };
    bool debuterVocabulaire();
    bool vocabulaireEnMemoire() const { return vocabulaire_ != nullptr; }
    bool notesEnMemoire() const { return notes_ != nullptr; }
    static MotsLus lireVocabulaire(const std::filesystem::path& fichier);
    void installerVocabulaire(MotsLus lu);
    // Found notes beyond which a search walks the sort index in order rather
    // than looking each found note up and sorting them (also at least a
    // twelfth of the notes); 0 walks always (tests).
    void reglerParcours(std::size_t trouves) { trouvesPourParcours_ = trouves; }
    // Every file hash that some stored note refers to, deleted notes included.
    std::set<std::string> fichiersReferences();
    // Stored files that no note's summary and no kept version refers to, ascending.
    std::vector<std::string> fichiersOrphelins();
    // Those of `textes` that some stored record holds anywhere, in one pass
    // over the records.
    std::set<std::string> textesMentionnes(const std::vector<std::string>& textes);

    // Every write or removal of a note through this object counts one, and
    // every write of a folder; a view kept in memory compares the counts and
    // reads again only the notes that changed.
    std::uint64_t versionNotes() const { return versionNotes_; }
    std::uint64_t versionDossiers() const { return versionDossiers_; }
    // Ids of the notes written or removed after `version` (an id may repeat,
    // and work rolled back counts too); nullopt when that is too far back.
    std::optional<std::vector<std::string>> notesChangeesDepuis(std::uint64_t version) const;

    std::vector<Json> listerDossiers();
    std::optional<Json> lireDossier(std::string_view id);
    void enregistrerDossier(const Json& dossier);

    // (id, `hlc`) of every stored note or folder, deleted ones included, in
    // ascending order of id, read without parsing the records ("" when the
    // stamp is missing or not text). The phones' summary needs only these.
    using Tampons = std::vector<std::pair<std::string, std::string>>;
    Tampons listerTamponsNotes();
    // The same for the notes marked deleted only.
    Tampons listerTamponsSupprimees();
    Tampons listerTamponsDossiers();
    // The same pairs without a copy, for an answer written as they are read;
    // the views hold only during the call.
    using VisiteTampon = std::function<void(std::string_view id, std::string_view hlc)>;
    void parcourirTamponsNotes(const VisiteTampon& visiter);
    void parcourirTamponsDossiers(const VisiteTampon& visiter);
    // The hash of every stored file descriptor, in ascending order.
    std::vector<std::string> listerHashes();
    void parcourirHashes(const std::function<void(std::string_view hash)>& visiter);

    // Descriptor and bytes together, in one transaction. The descriptor's
    // `hash` must be the SHA-256 of the bytes: a wrong key would spread
    // corrupted content to every device that trusts it.
    void ecrireFichier(const Json& descripteur, std::string_view octets);
    // The same with bytes hashed already (on the worker lane): only the
    // descriptor's key is compared, the bytes are not hashed again.
    void ecrireFichier(const Json& descripteur, const ContenuHache& contenu);
    std::optional<std::string> lireFichier(std::string_view hash);
    // Bytes with their MIME type, for serving stored contents to the page.
    std::optional<Contenu> lireContenu(std::string_view hash);
    std::optional<Json> lireDescripteur(std::string_view hash);
    // adresseFichier(hash) when content is stored under the hash.
    std::optional<std::string> urlFichier(std::string_view hash);
    // Every stored descriptor, in ascending order of hash.
    std::vector<Json> listerFichiers();
    // Descriptor and bytes together, in one transaction.
    void effacerFichier(std::string_view hash);

    // Versions of notes (versions_stockees.cpp) ----------------------------------
    // Kept with the hashes of the files its record refers to, which the
    // cleaning then counts as needed (fichiersOrphelins). Returns its id.
    std::int64_t ajouterVersion(const VersionStockee& version,
                                const std::set<std::string>& fichiers);
    // A note's versions, newest first, without their records.
    std::vector<VersionStockee> listerVersions(std::string_view noteId);
    std::optional<VersionStockee> lireVersion(std::int64_t id);
    void effacerVersion(std::int64_t id);
    // Removes the versions kept before `instant` (ms); returns how many.
    std::int64_t effacerVersionsAvant(std::int64_t instant);
    // Removes the versions of notes whose record is gone, or deleted and
    // emptied (no card, no title); returns how many.
    std::int64_t effacerVersionsOrphelines();
    // Whether some version of the note was marked for the notice; the marks go.
    bool leverAvisVersions(std::string_view noteId);

  private:
    void ecrireFichierVerifie(const Json& descripteur, const std::string& hash,
                              std::string_view octets);
    friend class Transaction;

    sqlite::Connexion& connexion();
    void creerSchema();
    std::vector<Json> listerTable(const char* sql);
    Tampons listerTampons(const char* sql);
    void parcourirTampons(const char* sql, const VisiteTampon& visiter);
    void enregistrerCle(const char* sql, const Json& record, std::string_view champCle);
    void enregistrerResume(const ResumeNote& resume, bool lisible = true);
    void effacerResume(std::string_view id);
    // The word index is written by batches (see resumes.cpp): a note's new
    // words ("" for none) wait until the outermost transaction commits.
    void attendreMots(std::int64_t num, std::string mots);
    void ecrireMotsEnAttente();
    // The notes in memory follow what is committed: a note written waits
    // with its transaction, then reaches them (or what is kept aside while
    // they are read elsewhere).
    bool notesSuivies() const { return notes_ || notesEcritesPendantLecture_; }
    void retenirNote(std::int64_t num, NoteEnMemoire note);
    void appliquerNotesEnAttente();
    std::vector<bool> notesDesMots(const std::string& correspondance,
                                   std::size_t* nombre = nullptr);
    ReponseListe listerEnMemoire(const std::string& correspondance,
                                 const std::vector<std::string>& aVerifier,
                                 const DemandeListe& demande, std::size_t fin);
    void creerIndexDerives();
    ReponseListe lireLignes(const std::vector<std::int64_t>& nums, ReponseListe reponse);
    bool parcourir(const std::string& correspondance, const DemandeListe& demande, std::size_t fin,
                   ReponseListe& reponse, std::vector<std::int64_t>& nums);
    void refaireResumes(const Progres& progres);
    mots::Vocabulaire& vocabulaire();
    void noterChangement(std::string_view id);

    std::filesystem::path dossier_;
    std::unique_ptr<sqlite::Connexion> connexion_;
    int profondeur_ = 0;                    // nesting of open transactions
    std::unordered_set<std::string> urls_;  // hashes known to have content
    std::uint64_t versionNotes_ = 0;
    std::uint64_t versionDossiers_ = 0;
    std::deque<std::string> journal_;  // ids of the last note changes, newest last
    // Read from the word index at the first search, then kept up by writes.
    std::shared_ptr<mots::Vocabulaire> vocabulaire_;
    std::unique_ptr<mots::Vocabulaire> ecritsPendantLecture_;
    std::vector<std::pair<std::int64_t, std::string>> motsEnAttente_;
    std::shared_ptr<NotesEnMemoire> notes_;
    std::unique_ptr<std::vector<std::pair<std::int64_t, NoteEnMemoire>>>
        notesEcritesPendantLecture_;
    std::vector<std::pair<std::int64_t, NoteEnMemoire>> notesEnAttente_;  // until commit
    std::string langueCles_ = "fr";  // language of the stored title keys
    std::size_t trouvesPourParcours_ = 3000;
};

// Groups writes into one atomic transaction (nested uses become savepoints).
// Rolled back when destroyed without valider(), e.g. by an exception.
class Transaction {
  public:
    explicit Transaction(Stockage& stockage);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void valider();

  private:
    Stockage& stockage_;
    int niveau_;
    std::size_t motsEnAttente_;   // words waiting when it began
    std::size_t notesEnAttente_;  // notes waiting when it began
    bool fini_ = false;
};

}  // namespace fieldleaf
