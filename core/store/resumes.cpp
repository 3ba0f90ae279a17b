// Note summaries beside the records, the list's word index and file
// references that go with them, and the journal of note changes.

#include <algorithm>
#include <map>

#include "core/base/json_externe.hpp"
#include "core/store/cle_titre.hpp"
#include "core/store/connexion.hpp"
#include "core/store/lignes_resumes.hpp"
#include "core/store/mots_notes.hpp"
#include "core/store/stockage.hpp"

namespace fieldleaf {
namespace {

// Enough for any burst of editing; a bigger merge makes views read everything.
constexpr std::size_t kTailleJournal = 2048;

// Notes whose words wait in memory before they go to the index.
constexpr std::size_t kMotsParLot = 1000;

// How many records between two reports of progress while rebuilding.
constexpr std::int64_t kPasProgres = 500;

// lireResumeDeLigne() reads these by position, so a column added or moved here must be moved there
// too. `num`, `lisible` and `cle_titre` are left out: a ResumeNote read back does not carry them.
constexpr const char* kColonnes =
    "id, hlc, supprime, statut, dossier_id, cree_le, modifie_le, titre, a_des_cartes, photo, "
    "fichiers";

// File hashes are hexadecimal: one per line needs no escaping.
std::string joindre(const std::vector<std::string>& hashes) {
    std::string texte;
    for (const std::string& h : hashes) {
        if (!texte.empty()) texte += '\n';
        texte += h;
    }
    return texte;
}

// Undoes joindre(). For "ab\ncd" it takes 0 to 2, restarts at 3, finds no further line break and
// takes the rest. An empty text gives an empty list, not one empty hash.
std::vector<std::string> separer(const std::string& texte) {
    std::vector<std::string> hashes;
    std::size_t debut = 0;
    while (debut < texte.size()) {
        std::size_t fin = texte.find('\n', debut);
        if (fin == std::string::npos) fin = texte.size();
        hashes.emplace_back(texte, debut, fin - debut);
        debut = fin + 1;
    }
    return hashes;
}

}  // namespace

ResumeNote lireResumeDeLigne(const sqlite::Requete& r, int premiere) {
    ResumeNote resume;
    resume.id = r.texte(premiere + 0);
    resume.hlc = r.texte(premiere + 1);
    resume.supprime = r.entier(premiere + 2) != 0;
    resume.statut = r.texte(premiere + 3);
    resume.dossier = r.texteOpt(premiere + 4);
    resume.creeLe = r.texte(premiere + 5);
    resume.modifieLe = r.texte(premiere + 6);
    resume.titre = r.texteOpt(premiere + 7);
    resume.aDesCartes = r.entier(premiere + 8) != 0;
    resume.photo = r.texteOpt(premiere + 9);
    resume.fichiers = separer(r.texte(premiere + 10));
    return resume;
}

const char* colonnesResume() {
    return kColonnes;
}

// Writes the summary row first, because everything after it is filed under the `num` that row
// returns: the words in memory, the words waiting for the index, and the file references. Calling
// it again for the same id replaces all of these.
void Stockage::enregistrerResume(const ResumeNote& resume, bool lisible) {
    // The row keeps its `num` when it exists. A deleted note is never listed:
    // it needs no title key and no words in the index.
    auto r = connexion().requete(
        "INSERT INTO resumes_notes (id, hlc, supprime, statut, dossier_id, cree_le, "
        "modifie_le, titre, a_des_cartes, photo, lisible, cle_titre, fichiers) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?13, ?12) "
        "ON CONFLICT (id) DO UPDATE SET hlc = excluded.hlc, supprime = excluded.supprime, "
        "statut = excluded.statut, dossier_id = excluded.dossier_id, "
        "cree_le = excluded.cree_le, modifie_le = excluded.modifie_le, "
        "cle_titre = excluded.cle_titre, titre = excluded.titre, "
        "a_des_cartes = excluded.a_des_cartes, "
        "photo = excluded.photo, lisible = excluded.lisible, fichiers = excluded.fichiers "
        "RETURNING num");
    r.lier(1, resume.id)
        .lier(2, resume.hlc)
        .lierEntier(3, resume.supprime ? 1 : 0)
        .lier(4, resume.statut)
        .lierOpt(5, resume.dossier)
        .lier(6, resume.creeLe)
        .lier(7, resume.modifieLe)
        .lierOpt(8, resume.titre)
        .lierEntier(9, resume.aDesCartes ? 1 : 0)
        .lierOpt(10, resume.photo)
        .lierEntier(11, lisible ? 1 : 0)
        .lier(12, joindre(resume.fichiers));
    // Declared outside the branch because lierBlob() does not copy: the bytes must still exist
    // when pas() runs the insert.
    std::string cle;
    if (resume.supprime) {
        r.lierNul(13);
    } else {
        cle = cleTitreResume(resume, langueCles_);
        r.lierBlob(13, cle);
    }
    if (!r.pas()) throw ErreurStockage("résumé non enregistré : " + resume.id);
    const std::int64_t num = r.entier(0);

    std::string mots = resume.supprime ? std::string() : mots::motsDuTexte(resume.contenu);
    // A loaded vocabulary learns the words at once. While one is being read elsewhere, they go to
    // a side set that installerVocabulaire() merges in, since that reading may have started before
    // this write.
    if (vocabulaire_) {
        vocabulaire_->ajouterTexte(mots);
    } else if (ecritsPendantLecture_) {
        ecritsPendantLecture_->ajouterTexte(mots);
    }
    if (notesSuivies()) {
        retenirNote(num, NoteEnMemoire{!resume.supprime, mots, resume.statut, resume.dossier});
    }
    attendreMots(num, std::move(mots));
    // The references are replaced as a whole, so a file the note no longer uses loses its row. OR
    // IGNORE lets a hash repeated in the list pass without an error.
    connexion().requete("DELETE FROM fichiers_notes WHERE num = ?1").lierEntier(1, num).executer();
    for (const std::string& hash : resume.fichiers) {
        connexion()
            .requete("INSERT OR IGNORE INTO fichiers_notes (hash, num) VALUES (?1, ?2)")
            .lier(1, hash)
            .lierEntier(2, num)
            .executer();
    }
}

// An unknown id changes nothing. Otherwise the note is set to unlisted in memory, and an empty
// text is queued so that the next batch removes its words from the index.
void Stockage::effacerResume(std::string_view id) {
    auto r = connexion().requete("DELETE FROM resumes_notes WHERE id = ?1 RETURNING num");
    r.lier(1, id);
    if (!r.pas()) return;
    const std::int64_t num = r.entier(0);
    if (notesSuivies()) retenirNote(num, NoteEnMemoire{});
    attendreMots(num, {});
    connexion().requete("DELETE FROM fichiers_notes WHERE num = ?1").lierEntier(1, num).executer();
}

// Inside a transaction the note only waits, so that memory never shows a write that may still be
// rolled back. At depth 0 it is applied immediately.
void Stockage::retenirNote(std::int64_t num, NoteEnMemoire note) {
    notesEnAttente_.emplace_back(num, std::move(note));
    if (profondeur_ == 0) appliquerNotesEnAttente();
}

// Entries are applied in the order written, so the last state of a note wins. With neither notes
// in memory nor a reading under way they are simply dropped: a later reading finds them in the
// tables.
void Stockage::appliquerNotesEnAttente() {
    for (auto& [num, note] : notesEnAttente_) {
        if (notes_)
            notes_->poser(num, std::move(note));
        else if (notesEcritesPendantLecture_)
            notesEcritesPendantLecture_->emplace_back(num, std::move(note));
    }
    notesEnAttente_.clear();
}

void Stockage::attendreMots(std::int64_t num, std::string mots) {
    motsEnAttente_.emplace_back(num, std::move(mots));
    if (motsEnAttente_.size() >= kMotsParLot) ecrireMotsEnAttente();
}

// FTS5 writes its pending words out at every statement and savepoint: words
// go in by batches, in two statements, so a merge of thousands of notes does
// not write thousands of tiny index segments.
void Stockage::ecrireMotsEnAttente() {
    if (motsEnAttente_.empty()) return;
    // Only the last text of each note counts. From (7, "a b"), (9, "c"), (7, "") the rows 7 and 9
    // are deleted and only 9 is inserted again. The pointers aim into motsEnAttente_, which must
    // not change before the final clear.
    std::map<std::int64_t, const std::string*> derniers;  // the last words of each note
    for (const auto& [num, mots] : motsEnAttente_) derniers[num] = &mots;
    Json nums = Json::array();
    Json ajouts = Json::object();
    for (const auto& [num, mots] : derniers) {
        nums.push_back(num);
        if (!mots->empty()) ajouts[std::to_string(num)] = *mots;
    }
    const std::string texteNums = nums.dump();
    connexion()
        .requete("DELETE FROM mots_notes WHERE rowid IN (SELECT value FROM json_each(?1))")
        .lier(1, texteNums)
        .executer();
    if (!ajouts.empty()) {
        const std::string texteAjouts = ajouts.dump();
        connexion()
            .requete(
                "INSERT INTO mots_notes (rowid, mots) "
                "SELECT CAST(key AS INTEGER), value FROM json_each(?1)")
            .lier(1, texteAjouts)
            .executer();
    }
    // Cleared only after both statements have succeeded; if one throws, the batch is still
    // waiting.
    motsEnAttente_.clear();
}

// Rebuilds every derived table from the records in `notes`, passing each one through
// enregistrerResume(), then flushes the last partial batch of words before optimizing the index.
// What was held in memory is dropped at the end, since the rows were inserted anew and their `num`
// may differ.
void Stockage::refaireResumes(const Progres& progres) {
    connexion().executer(
        "DELETE FROM resumes_notes; DELETE FROM mots_notes; DELETE FROM fichiers_notes; "
        "DELETE FROM comptes_notes;");
    const std::int64_t total = connexion().entier("SELECT count(*) FROM notes");
    std::int64_t faits = 0;
    auto r = connexion().requete("SELECT id, valeur FROM notes");
    while (r.pas()) {
        ResumeNote resume;
        bool lisible = true;
        try {
            resume = resumerNote(lireJsonExterne(r.texte(1)));
        } catch (const Erreur&) {
            // An unreadable record still has its place: reading it reports the fault.
            lisible = false;
        } catch (const Json::exception&) {
            lisible = false;
        }
        // The id comes from the row, not from the record's content, so a record that could not be
        // parsed is still saved under its own id, with an otherwise default summary.
        resume.id = r.texte(0);
        enregistrerResume(resume, lisible);
        // With 1200 records this reports 500/1200 and 1000/1200, and the call after the loop
        // reports 1.0. An empty table never reaches the division.
        if (progres && ++faits % kPasProgres == 0) progres(double(faits) / double(total));
    }
    ecrireMotsEnAttente();
    // One segment per word: searches read one list per word instead of many.
    connexion().executer("INSERT INTO mots_notes (mots_notes) VALUES ('optimize')");
    if (progres) progres(1.0);
    journal_.clear();
    vocabulaire_.reset();
    ecritsPendantLecture_.reset();
    notes_.reset();
    notesEcritesPendantLecture_.reset();
    notesEnAttente_.clear();
    // From version 10 this goes to 2059. The gap of 2049 is more than the journal can ever hold,
    // so notesChangeesDepuis(10) answers nullopt however many changes follow.
    versionNotes_ += kTailleJournal + 1;  // every view reads everything again
}

std::vector<ResumeNote> Stockage::listerResumes() {
    static const std::string sql =
        std::string("SELECT ") + kColonnes + " FROM resumes_notes ORDER BY id";
    auto r = connexion().requete(sql.c_str());
    std::vector<ResumeNote> resumes;
    while (r.pas()) resumes.push_back(lireResumeDeLigne(r, 0));
    return resumes;
}

// A deleted note is returned too, with `supprime` set; nullopt means there is no row for the id.
std::optional<ResumeNote> Stockage::lireResume(std::string_view id) {
    static const std::string sql =
        std::string("SELECT ") + kColonnes + " FROM resumes_notes WHERE id = ?1";
    auto r = connexion().requete(sql.c_str());
    r.lier(1, id);
    if (!r.pas()) return std::nullopt;
    return lireResumeDeLigne(r, 0);
}

// A deleted note with neither title nor card holds nothing to bring back.
constexpr const char* kDansCorbeille =
    " FROM resumes_notes WHERE supprime = 1 AND (titre IS NOT NULL OR a_des_cartes = 1)";

std::vector<ResumeNote> Stockage::listerResumesCorbeille() {
    static const std::string sql = std::string("SELECT ") + kColonnes + kDansCorbeille;
    auto r = connexion().requete(sql.c_str());
    std::vector<ResumeNote> resumes;
    while (r.pas()) resumes.push_back(lireResumeDeLigne(r, 0));
    return resumes;
}

int Stockage::compterCorbeille() {
    static const std::string sql = std::string("SELECT count(*)") + kDansCorbeille;
    auto r = connexion().requete(sql.c_str());
    return r.pas() ? static_cast<int>(r.entier(0)) : 0;
}

std::set<std::string> Stockage::fichiersReferences() {
    auto r = connexion().requete("SELECT DISTINCT hash FROM fichiers_notes");
    std::set<std::string> hashes;
    while (r.pas()) hashes.insert(r.texte(0));
    return hashes;
}

// References are written for deleted notes as well, so a file listed in the summary of a note in
// the trash is not an orphan. It becomes one when no summary and no kept version names it.
std::vector<std::string> Stockage::fichiersOrphelins() {
    auto r = connexion().requete(
        "SELECT hash FROM fichiers f WHERE NOT EXISTS "
        "(SELECT 1 FROM fichiers_notes n WHERE n.hash = f.hash) AND NOT EXISTS "
        "(SELECT 1 FROM fichiers_versions v WHERE v.hash = f.hash) ORDER BY hash");
    std::vector<std::string> hashes;
    while (r.pas()) hashes.push_back(r.texte(0));
    return hashes;
}

Stockage::Tampons Stockage::listerTamponsSupprimees() {
    return listerTampons("SELECT id, hlc FROM resumes_notes WHERE supprime = 1 ORDER BY id");
}

// Searches the raw stored text of every record, deleted or not, and stops early once each text has
// been found. A match inside a longer string counts.
std::set<std::string> Stockage::textesMentionnes(const std::vector<std::string>& textes) {
    std::set<std::string> trouves;
    if (textes.empty()) return trouves;
    auto r = connexion().requete("SELECT valeur FROM notes");
    while (r.pas() && trouves.size() < textes.size()) {
        const std::string valeur = r.texte(0);
        for (const std::string& texte : textes) {
            if (!trouves.contains(texte) && valeur.find(texte) != std::string::npos) {
                trouves.insert(texte);
            }
        }
    }
    return trouves;
}

namespace {

// The vocabulary table is temporary: it belongs to this connection and leaves the database file
// unchanged, so it has to name `main` as the place of the index. Its `row` form gives one row per
// distinct word.
std::shared_ptr<mots::Vocabulaire> lireVocabulaireDe(sqlite::Connexion& connexion) {
    auto vocabulaire = std::make_shared<mots::Vocabulaire>();
    connexion.executer(
        "CREATE VIRTUAL TABLE IF NOT EXISTS temp.vocabulaire_mots "
        "USING fts5vocab(main, mots_notes, row)");
    auto r = connexion.requete("SELECT term FROM temp.vocabulaire_mots");
    while (r.pas()) vocabulaire->ajouter(r.texte(0));
    return vocabulaire;
}

// Two scans in the tables' order rather than a lookup per note.
std::shared_ptr<NotesEnMemoire> lireNotesDe(sqlite::Connexion& connexion) {
    // The order of the scans matters: the first sets the listed notes, and poserMots() then
    // ignores words whose `num` was not set.
    auto notes = std::make_shared<NotesEnMemoire>();
    {
        auto r = connexion.requete(
            "SELECT num, statut, dossier_id FROM resumes_notes WHERE supprime = 0");
        while (r.pas())
            notes->poser(r.entier(0), NoteEnMemoire{true, {}, r.texte(1), r.texteOpt(2)});
    }
    auto r = connexion.requete("SELECT rowid, mots FROM mots_notes");
    while (r.pas()) notes->poserMots(r.entier(0), r.texte(1));
    return notes;
}

}  // namespace

// Read here on first use, the vocabulary comes without the notes, so notes_ stays as it was.
mots::Vocabulaire& Stockage::vocabulaire() {
    if (!vocabulaire_) installerVocabulaire({lireVocabulaireDe(connexion()), nullptr});
    return *vocabulaire_;
}

// Call it before lireVocabulaire() starts: from here on, writes are also recorded aside, so none
// is lost between the snapshot and the installation. A second call keeps what is already recorded.
// False means that both parts are loaded and no reading is needed.
bool Stockage::debuterVocabulaire() {
    if (vocabulaire_ && notes_) return false;
    if (!vocabulaire_ && !ecritsPendantLecture_)
        ecritsPendantLecture_ = std::make_unique<mots::Vocabulaire>();
    if (!notes_ && !notesEcritesPendantLecture_)
        notesEcritesPendantLecture_ =
            std::make_unique<std::vector<std::pair<std::int64_t, NoteEnMemoire>>>();
    return true;
}

// Works on its own connection and touches no member of the store. The tokenizer is registered per
// connection, so this one needs it before it can read the word index.
Stockage::MotsLus Stockage::lireVocabulaire(const std::filesystem::path& fichier) {
    sqlite::Connexion lecture(fichier);
    mots::enregistrerTokeniseur(lecture.brut());
    // One snapshot for both.
    lecture.executer("BEGIN");
    MotsLus lu{lireVocabulaireDe(lecture), lireNotesDe(lecture)};
    lecture.executer("COMMIT");
    return lu;
}

// Notes are accepted only if the record of concurrent writes still exists. refaireResumes()
// discards that record, so notes read before a rebuild are not installed after it, unless a new
// recording has begun.
void Stockage::installerVocabulaire(MotsLus lu) {
    // Words written while it was read elsewhere, or a vocabulary already read
    // here: a superset does no harm.
    if (!vocabulaire_ && lu.vocabulaire) {
        if (ecritsPendantLecture_) lu.vocabulaire->ajouterVocabulaire(*ecritsPendantLecture_);
        ecritsPendantLecture_.reset();
        vocabulaire_ = std::move(lu.vocabulaire);
    }
    // The notes must be exact: what was committed since the reading began is
    // applied over what was read, in order.
    if (!notes_ && lu.notes && notesEcritesPendantLecture_) {
        // Replaying a write the snapshot already held is harmless, because poser() sets the whole
        // note.
        for (auto& [num, note] : *notesEcritesPendantLecture_)
            lu.notes->poser(num, std::move(note));
        notesEcritesPendantLecture_.reset();
        notes_ = std::move(lu.notes);
    }
}

// The version and the journal advance together, one entry per change, so the last n entries are
// the last n versions. A note changed twice appears twice.
void Stockage::noterChangement(std::string_view id) {
    ++versionNotes_;
    journal_.emplace_back(id);
    if (journal_.size() > kTailleJournal) journal_.pop_front();
}

// At version 10, asking from 7 gives the last three ids, and asking from 10 gives an empty list.
// nullopt means the journal no longer reaches back that far, or the version is ahead of the
// store's; testing that first keeps the unsigned subtraction from wrapping.
std::optional<std::vector<std::string>> Stockage::notesChangeesDepuis(std::uint64_t version) const {
    if (version > versionNotes_ || versionNotes_ - version > journal_.size()) return std::nullopt;
    const auto nombre = static_cast<std::ptrdiff_t>(versionNotes_ - version);
    return std::vector<std::string>(journal_.end() - nombre, journal_.end());
}

}  // namespace fieldleaf
