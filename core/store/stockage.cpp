#include "core/store/stockage.hpp"

#include <algorithm>
#include <system_error>

#include "core/base/adresses.hpp"
#include "core/base/fichiers.hpp"
#include "core/base/json_externe.hpp"
#include "core/model/genres_fichiers.hpp"
#include "core/model/identifiants.hpp"
#include "core/store/connexion.hpp"
#include "core/store/mots_notes.hpp"

namespace fieldleaf {
namespace {

// Each collection is created only when missing, so that an older or partial
// database keeps what it holds. A descriptor refers to its bytes; deleting the
// bytes takes the descriptor with them.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS notes (id TEXT PRIMARY KEY NOT NULL, valeur TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS contenus (
    hash TEXT PRIMARY KEY NOT NULL, mime TEXT, octets BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS fichiers (
    hash TEXT PRIMARY KEY NOT NULL REFERENCES contenus(hash) ON DELETE CASCADE,
    valeur TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS meta (cle TEXT PRIMARY KEY NOT NULL, valeur TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS dossiers (id TEXT PRIMARY KEY NOT NULL, valeur TEXT NOT NULL);
-- Replaced records of notes, this device's alone (see VersionStockee); the
-- files each one needs, so the cleaning keeps them while it lives.
CREATE TABLE IF NOT EXISTS versions_notes (
    id INTEGER PRIMARY KEY AUTOINCREMENT, note_id TEXT NOT NULL, instant INTEGER NOT NULL,
    appareil TEXT NOT NULL, raison TEXT NOT NULL, apercu TEXT NOT NULL, taille INTEGER NOT NULL,
    avis INTEGER NOT NULL, valeur TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS versions_notes_note ON versions_notes (note_id, instant);
CREATE INDEX IF NOT EXISTS versions_notes_instant ON versions_notes (instant);
CREATE TABLE IF NOT EXISTS fichiers_versions (
    hash TEXT NOT NULL, version INTEGER NOT NULL REFERENCES versions_notes(id) ON DELETE CASCADE,
    PRIMARY KEY (hash, version)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS fichiers_versions_version ON fichiers_versions (version);
)sql";

// What the list, the phones' summary and the upkeep read instead of the
// records: derived from them, so a new layout drops and rebuilds it all.
// `num` is a stable small key for the word index; `cle_titre` is the sort key
// of the display title in the language meta `langue_cles_titres` names
// (French when absent; NULL for deleted notes); `lisible` is 0 for a record
// that cannot be read.
constexpr const char* kSchemaDerive = R"sql(
CREATE TABLE IF NOT EXISTS resumes_notes (
    num INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, hlc TEXT NOT NULL,
    supprime INTEGER NOT NULL, statut TEXT NOT NULL, dossier_id TEXT, cree_le TEXT NOT NULL,
    modifie_le TEXT NOT NULL, titre TEXT, a_des_cartes INTEGER NOT NULL, photo TEXT,
    lisible INTEGER NOT NULL, cle_titre BLOB, fichiers TEXT NOT NULL);
CREATE VIRTUAL TABLE IF NOT EXISTS mots_notes USING fts5 (
    mots, tokenize = 'fieldleaf_mots', detail = none);
CREATE TABLE IF NOT EXISTS fichiers_notes (
    hash TEXT NOT NULL, num INTEGER NOT NULL, PRIMARY KEY (hash, num)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS fichiers_notes_num ON fichiers_notes (num);
-- Non-deleted notes per folder (sans = 1 for none) and status, kept by triggers.
CREATE TABLE IF NOT EXISTS comptes_notes (
    sans INTEGER NOT NULL, dossier TEXT NOT NULL, statut TEXT NOT NULL, nombre INTEGER NOT NULL,
    PRIMARY KEY (sans, dossier, statut)) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS comptes_ajout AFTER INSERT ON resumes_notes
WHEN new.supprime = 0 BEGIN
    INSERT INTO comptes_notes VALUES (new.dossier_id IS NULL, ifnull(new.dossier_id, ''),
                                      new.statut, 1)
    ON CONFLICT DO UPDATE SET nombre = nombre + 1;
END;
CREATE TRIGGER IF NOT EXISTS comptes_retrait AFTER DELETE ON resumes_notes
WHEN old.supprime = 0 BEGIN
    UPDATE comptes_notes SET nombre = nombre - 1
    WHERE sans = (old.dossier_id IS NULL) AND dossier = ifnull(old.dossier_id, '')
      AND statut = old.statut;
END;
CREATE TRIGGER IF NOT EXISTS comptes_changement
AFTER UPDATE OF supprime, dossier_id, statut ON resumes_notes BEGIN
    UPDATE comptes_notes SET nombre = nombre - 1
    WHERE old.supprime = 0 AND sans = (old.dossier_id IS NULL)
      AND dossier = ifnull(old.dossier_id, '') AND statut = old.statut;
    INSERT INTO comptes_notes SELECT new.dossier_id IS NULL, ifnull(new.dossier_id, ''),
                                     new.statut, 1 WHERE new.supprime = 0
    ON CONFLICT DO UPDATE SET nombre = nombre + 1;
END;
)sql";

// The list's indexes cover non-deleted notes only, one per sort column, with
// the tie-breaks of the list's order, then the tab and folder columns so that
// a window of one tab or folder is filtered inside the index. Made after a rebuild
// has filled the tables: sorting once is far quicker than row by row.
constexpr const char* kIndexDerives = R"sql(
CREATE INDEX IF NOT EXISTS resumes_modif
    ON resumes_notes (modifie_le DESC, id, statut, dossier_id) WHERE supprime = 0;
CREATE INDEX IF NOT EXISTS resumes_cree
    ON resumes_notes (cree_le DESC, modifie_le DESC, id, statut, dossier_id) WHERE supprime = 0;
CREATE INDEX IF NOT EXISTS resumes_titre
    ON resumes_notes (cle_titre, modifie_le DESC, id, statut, dossier_id) WHERE supprime = 0;
-- The phones' summary reads every stamp in id order from this one.
CREATE INDEX IF NOT EXISTS resumes_tampons ON resumes_notes (id, hlc);
CREATE INDEX IF NOT EXISTS resumes_supprimees ON resumes_notes (id, hlc) WHERE supprime = 1;
)sql";

// The rule of `i18n::cleRecherche` the indexed words were made with: 2 folds
// œ, æ and ß into two letters.
constexpr int kVersionClesRecherche = 2;
constexpr const char* kMetaClesRecherche = "version_cles_recherche";

constexpr const char* kSupprimerDerive = R"sql(
DROP TABLE IF EXISTS resumes_notes;
DROP TABLE IF EXISTS mots_notes;
DROP TABLE IF EXISTS fichiers_notes;
DROP TABLE IF EXISTS comptes_notes;
DELETE FROM meta WHERE cle = 'langue_cles_titres';
)sql";

std::string enTexte(const Json& valeur) {
    try {
        return valeur.dump();
    } catch (const Json::exception& e) {
        // Text that is not valid UTF-8 cannot be stored faithfully.
        throw ErreurStockage(std::string("enregistrement illisible : ") + e.what());
    }
}

// Records came from phones, files and backups: read as outside JSON, so that
// one stored before nesting was bounded is refused rather than overflowing
// the stack of whatever walks it next.
Json lireTexte(const std::string& texte) {
    try {
        return lireJsonExterne(texte);
    } catch (const Erreur& e) {
        throw ErreurStockage(std::string("enregistrement corrompu : ") + e.what());
    }
}

std::string cleDe(const Json& record, std::string_view champCle) {
    const Json* cle = champ(record, champCle);
    if (!cle || !cle->is_string()) {
        throw ErreurStockage("enregistrement sans clé « " + std::string(champCle) + " » texte");
    }
    return cle->get<std::string>();
}

}  // namespace

std::optional<std::string> mimeDeType(std::string_view type) {
    // Unlike files written out, a content of unknown kind is stored untyped.
    if (type == "jpeg" || type == "png" || type == "pdf" || type == "ifc") {
        return std::string(mimeDuType(type));
    }
    return std::nullopt;
}

std::string adresseFichier(std::string_view hash) {
    std::string adresse(kAdresseFichiers);
    adresse += hash;
    return adresse;
}

Stockage::Stockage(std::filesystem::path dossierDonnees) : dossier_(std::move(dossierDonnees)) {}

Stockage::~Stockage() = default;

std::filesystem::path Stockage::fichier() const {
    return dossier_ / kFichierBase;
}

sqlite::Connexion& Stockage::connexion() {
    if (!connexion_) throw ErreurStockage("le stockage n'est pas ouvert");
    return *connexion_;
}

void Stockage::ouvrir(const Progres& progres) {
    if (connexion_) return;
    std::error_code erreur;
    std::filesystem::create_directories(dossier_, erreur);
    if (erreur) throw ErreurStockage(erreur.message(), 0);
    // SQLite would make the database 0644 and give its -wal and -shm files
    // the database's mode: made first here, 0600, all three are this user's.
    // A file that cannot be made is SQLite's to report, in its words, below.
    try {
        garderFichierPrive(fichier());
    } catch (const Erreur&) {
    }

    auto connexion = std::make_unique<sqlite::Connexion>(fichier());
    // The first statement reads the file: this is where a file that is not a
    // database fails, with SQLite's own message.
    connexion->texte("PRAGMA journal_mode=WAL");
    // FULL: each commit is flushed to disk, so a completed write survives a
    // killed process and a power cut too. Writes are few and human-paced, and
    // bulk work is batched in one transaction, so one flush per commit is cheap.
    connexion->executer("PRAGMA synchronous=FULL");
    connexion->executer("PRAGMA foreign_keys=ON");
    connexion->executer("PRAGMA busy_timeout=5000");

    // The list reads its windows through indexes: a larger cache keeps the
    // pages it walks in memory (negative: KiB).
    connexion->executer("PRAGMA cache_size=-65536");
    mots::enregistrerTokeniseur(connexion->brut());

    std::int64_t version = connexion->entier("PRAGMA user_version");
    if (version > kVersionSchema) {
        throw ErreurStockage("base de données de version " + std::to_string(version) +
                             ", plus récente que " + std::to_string(kVersionSchema));
    }
    connexion->executer("BEGIN IMMEDIATE");
    try {
        connexion->executer(kSchema);
        // Summaries are derived data: made again when this version first
        // opens the file, or when they do not match the records.
        if (version < kVersionSchema) connexion->executer(kSupprimerDerive);
        connexion->executer(kSchemaDerive);
        connexion_ = std::move(connexion);
        const Json langueCles = lireMeta("langue_cles_titres", "fr");
        langueCles_ = langueCles.is_string() ? langueCles.get<std::string>() : "fr";
        // Words indexed under an earlier search-key rule (ligatures kept
        // whole) would no longer match what a search asks for.
        const bool clesAnciennes = lireMeta(kMetaClesRecherche, 1) != Json(kVersionClesRecherche);
        const bool horsPas =
            clesAnciennes || connexion_->entier("SELECT count(*) FROM notes") !=
                                 connexion_->entier("SELECT count(*) FROM resumes_notes");
        if (horsPas && version == kVersionSchema) {
            connexion_->executer(kSupprimerDerive);
            connexion_->executer(kSchemaDerive);
        }
        if (version < kVersionSchema || horsPas) refaireResumes(progres);
        if (clesAnciennes) ecrireMeta(kMetaClesRecherche, kVersionClesRecherche);
        ecrireMotsEnAttente();
        creerIndexDerives();
        connexion_->executer(("PRAGMA user_version=" + std::to_string(kVersionSchema)).c_str());
        connexion_->executer("COMMIT");
    } catch (...) {
        if (!connexion) connexion = std::move(connexion_);
        motsEnAttente_.clear();
        notesEnAttente_.clear();
        try {
            connexion->executer("ROLLBACK");
        } catch (const ErreurStockage&) {
        }
        throw;
    }
}

void Stockage::creerIndexDerives() {
    connexion().executer(kIndexDerives);
}

Json Stockage::lireMeta(std::string_view cle, const Json& defaut) {
    auto r = connexion().requete("SELECT valeur FROM meta WHERE cle = ?1");
    r.lier(1, cle);
    if (!r.pas()) return defaut;
    return lireTexte(r.texte(0));
}

void Stockage::ecrireMeta(std::string_view cle, const Json& valeur) {
    std::string texte = enTexte(valeur);
    auto r = connexion().requete(
        "INSERT INTO meta (cle, valeur) VALUES (?1, ?2) "
        "ON CONFLICT(cle) DO UPDATE SET valeur = excluded.valeur");
    r.lier(1, cle).lier(2, texte).executer();
}

std::vector<Json> Stockage::listerTable(const char* sql) {
    auto r = connexion().requete(sql);
    std::vector<Json> records;
    while (r.pas()) records.push_back(lireTexte(r.texte(0)));
    return records;
}

void Stockage::enregistrerCle(const char* sql, const Json& record, std::string_view champCle) {
    std::string cle = cleDe(record, champCle);
    std::string texte = enTexte(record);
    connexion().requete(sql).lier(1, cle).lier(2, texte).executer();
}

std::vector<Json> Stockage::listerNotes() {
    return listerTable("SELECT valeur FROM notes ORDER BY id");
}

std::optional<Json> Stockage::lireNote(std::string_view id) {
    auto r = connexion().requete("SELECT valeur FROM notes WHERE id = ?1");
    r.lier(1, id);
    if (!r.pas()) return std::nullopt;
    return lireTexte(r.texte(0));
}

std::optional<std::string> Stockage::tamponNote(std::string_view id) {
    auto r = connexion().requete("SELECT hlc FROM resumes_notes WHERE id = ?1");
    r.lier(1, id);
    if (!r.pas()) return std::nullopt;
    return r.texte(0);
}

void Stockage::enregistrerNote(const Json& note) {
    ResumeNote resume = resumerNote(note);
    Transaction transaction(*this);
    enregistrerCle(
        "INSERT INTO notes (id, valeur) VALUES (?1, ?2) "
        "ON CONFLICT(id) DO UPDATE SET valeur = excluded.valeur",
        note, "id");
    enregistrerResume(resume);
    transaction.valider();
    noterChangement(resume.id);
}

void Stockage::effacerNote(std::string_view id) {
    Transaction transaction(*this);
    connexion().requete("DELETE FROM notes WHERE id = ?1").lier(1, id).executer();
    effacerResume(id);
    transaction.valider();
    noterChangement(id);
}

std::optional<Json> Stockage::lireDossier(std::string_view id) {
    auto r = connexion().requete("SELECT valeur FROM dossiers WHERE id = ?1");
    r.lier(1, id);
    if (!r.pas()) return std::nullopt;
    return lireTexte(r.texte(0));
}

std::vector<Json> Stockage::listerDossiers() {
    return listerTable("SELECT valeur FROM dossiers ORDER BY id");
}

void Stockage::enregistrerDossier(const Json& dossier) {
    enregistrerCle(
        "INSERT INTO dossiers (id, valeur) VALUES (?1, ?2) "
        "ON CONFLICT(id) DO UPDATE SET valeur = excluded.valeur",
        dossier, "id");
    ++versionDossiers_;
}

void Stockage::ecrireFichier(const Json& descripteur, std::string_view octets) {
    std::string hash = cleDe(descripteur, "hash");
    if (!estHash(hash)) throw ErreurStockage("clé de fichier invalide : " + hash);
    if (sha256Hex(octets) != hash) {
        throw ErreurStockage("le contenu ne correspond pas à la clé " + hash);
    }
    ecrireFichierVerifie(descripteur, hash, octets);
}

void Stockage::ecrireFichier(const Json& descripteur, const ContenuHache& contenu) {
    std::string hash = cleDe(descripteur, "hash");
    if (!estHash(hash)) throw ErreurStockage("clé de fichier invalide : " + hash);
    if (contenu.hash() != hash) {
        throw ErreurStockage("le contenu ne correspond pas à la clé " + hash);
    }
    ecrireFichierVerifie(descripteur, hash, contenu.octets());
}

void Stockage::ecrireFichierVerifie(const Json& descripteur, const std::string& hash,
                                    std::string_view octets) {
    std::string texte = enTexte(descripteur);
    auto mime = mimeDeType(texteDe(descripteur, "type"));

    Transaction transaction(*this);
    {
        auto r = connexion().requete(
            "INSERT INTO contenus (hash, mime, octets) VALUES (?1, ?2, ?3) "
            "ON CONFLICT(hash) DO UPDATE SET mime = excluded.mime, octets = excluded.octets");
        r.lier(1, hash);
        if (mime) {
            r.lier(2, *mime);
        } else {
            r.lierNul(2);
        }
        r.lierBlob(3, octets).executer();
    }
    connexion()
        .requete(
            "INSERT INTO fichiers (hash, valeur) VALUES (?1, ?2) "
            "ON CONFLICT(hash) DO UPDATE SET valeur = excluded.valeur")
        .lier(1, hash)
        .lier(2, texte)
        .executer();
    transaction.valider();
}

std::optional<std::string> Stockage::lireFichier(std::string_view hash) {
    auto r = connexion().requete("SELECT octets FROM contenus WHERE hash = ?1");
    r.lier(1, hash);
    if (!r.pas()) return std::nullopt;
    return r.blob(0);
}

std::optional<Contenu> Stockage::lireContenu(std::string_view hash) {
    auto r = connexion().requete("SELECT octets, mime FROM contenus WHERE hash = ?1");
    r.lier(1, hash);
    if (!r.pas()) return std::nullopt;
    return Contenu{r.blob(0), r.texteOpt(1)};
}

std::optional<Json> Stockage::lireDescripteur(std::string_view hash) {
    auto r = connexion().requete("SELECT valeur FROM fichiers WHERE hash = ?1");
    r.lier(1, hash);
    if (!r.pas()) return std::nullopt;
    return lireTexte(r.texte(0));
}

std::optional<std::string> Stockage::urlFichier(std::string_view hash) {
    std::string cle(hash);
    if (!urls_.contains(cle)) {
        auto r = connexion().requete("SELECT 1 FROM contenus WHERE hash = ?1");
        r.lier(1, hash);
        if (!r.pas()) return std::nullopt;
        urls_.insert(cle);
    }
    return adresseFichier(hash);
}

namespace {

constexpr const char* kTamponsNotes = "SELECT id, hlc FROM resumes_notes ORDER BY id";
constexpr const char* kTamponsDossiers =
    "SELECT id, CASE json_type(valeur, '$.hlc') WHEN 'text' THEN json_extract(valeur, "
    "'$.hlc') ELSE '' END FROM dossiers ORDER BY id";

}  // namespace

void Stockage::parcourirTampons(const char* sql, const VisiteTampon& visiter) {
    auto r = connexion().requete(sql);
    while (r.pas()) visiter(r.vue(0), r.vue(1));
}

Stockage::Tampons Stockage::listerTampons(const char* sql) {
    Tampons tampons;
    parcourirTampons(sql, [&tampons](std::string_view id, std::string_view hlc) {
        tampons.emplace_back(id, hlc);
    });
    return tampons;
}

Stockage::Tampons Stockage::listerTamponsNotes() {
    return listerTampons(kTamponsNotes);
}

Stockage::Tampons Stockage::listerTamponsDossiers() {
    return listerTampons(kTamponsDossiers);
}

void Stockage::parcourirTamponsNotes(const VisiteTampon& visiter) {
    parcourirTampons(kTamponsNotes, visiter);
}

void Stockage::parcourirTamponsDossiers(const VisiteTampon& visiter) {
    parcourirTampons(kTamponsDossiers, visiter);
}

void Stockage::parcourirHashes(const std::function<void(std::string_view hash)>& visiter) {
    auto r = connexion().requete("SELECT hash FROM fichiers ORDER BY hash");
    while (r.pas()) visiter(r.vue(0));
}

std::vector<std::string> Stockage::listerHashes() {
    auto r = connexion().requete("SELECT hash FROM fichiers ORDER BY hash");
    std::vector<std::string> hashes;
    while (r.pas()) hashes.push_back(r.texte(0));
    return hashes;
}

std::vector<Json> Stockage::listerFichiers() {
    return listerTable("SELECT valeur FROM fichiers ORDER BY hash");
}

void Stockage::effacerFichier(std::string_view hash) {
    Transaction transaction(*this);
    connexion().requete("DELETE FROM fichiers WHERE hash = ?1").lier(1, hash).executer();
    connexion().requete("DELETE FROM contenus WHERE hash = ?1").lier(1, hash).executer();
    transaction.valider();
    urls_.erase(std::string(hash));
}

Transaction::Transaction(Stockage& stockage)
    : stockage_(stockage),
      niveau_(stockage.profondeur_),
      motsEnAttente_(stockage.motsEnAttente_.size()),
      notesEnAttente_(stockage.notesEnAttente_.size()) {
    auto& connexion = stockage_.connexion();
    if (niveau_ == 0) {
        connexion.executer("BEGIN IMMEDIATE");
    } else {
        connexion.executer(("SAVEPOINT t" + std::to_string(niveau_)).c_str());
    }
    ++stockage_.profondeur_;
}

Transaction::~Transaction() {
    if (fini_) return;
    try {
        auto& connexion = stockage_.connexion();
        if (niveau_ == 0) {
            connexion.executer("ROLLBACK");
        } else {
            std::string nom = "t" + std::to_string(niveau_);
            connexion.executer(("ROLLBACK TO " + nom).c_str());
            connexion.executer(("RELEASE " + nom).c_str());
        }
    } catch (const ErreurStockage&) {
        // SQLite may already have rolled back on its own (e.g. disk full).
    }
    --stockage_.profondeur_;
    // Addresses learnt inside the rolled-back work may name content that is gone.
    stockage_.urls_.clear();
    // Words written out since went with the rollback; those still waiting go too.
    auto& attente = stockage_.motsEnAttente_;
    attente.resize(std::min(attente.size(), motsEnAttente_));
    // And the notes the memory was to learn with them.
    auto& notes = stockage_.notesEnAttente_;
    notes.resize(std::min(notes.size(), notesEnAttente_));
}

void Transaction::valider() {
    if (fini_) throw ErreurStockage("transaction déjà terminée");
    auto& connexion = stockage_.connexion();
    if (niveau_ == 0) {
        stockage_.ecrireMotsEnAttente();
        connexion.executer("COMMIT");
    } else {
        connexion.executer(("RELEASE t" + std::to_string(niveau_)).c_str());
    }
    fini_ = true;
    --stockage_.profondeur_;
    // Committed: the notes in memory learn what it wrote.
    if (niveau_ == 0) stockage_.appliquerNotesEnAttente();
}

}  // namespace fieldleaf
