// The note list answered from the summaries' indexes: windows of a tab
// without reading the others, counts kept by triggers, and searches through
// the word index.

#include <algorithm>
#include <functional>

#include "core/store/cle_titre.hpp"
#include "core/store/connexion.hpp"
#include "core/store/lignes_resumes.hpp"
#include "core/store/mots_notes.hpp"
#include "core/store/stockage.hpp"

namespace fieldleaf {
namespace {

// Known words containing a search word beyond which the index is not asked
// for it (the word is checked in each note's words instead).
constexpr std::size_t kMotsParRecherche = 64;
// The lower limit that applies once the notes are in memory. A search word contained in 9 or more
// known words then goes to the in-memory scan instead of adding a long OR group to the MATCH
// expression.
constexpr std::size_t kMotsParRechercheAvecMemoire = 8;

// ORDER BY of each sort, ending with the list's tie-breaks.
const char* ordre(TriListe tri) {
    switch (tri) {
        case TriListe::modifRecent:
            return "modifie_le DESC, id";
        case TriListe::modifAncien:
            return "modifie_le, id";
        case TriListe::creeRecent:
            return "cree_le DESC, modifie_le DESC, id";
        case TriListe::creeAncien:
            return "cree_le, modifie_le DESC, id";
        case TriListe::titreAz:
            return "cle_titre, modifie_le DESC, id";
        case TriListe::titreZa:
            return "cle_titre DESC, modifie_le DESC, id";
    }
    return "modifie_le DESC, id";
}

// Names the first column that ordre() sorts on. listerFenetre() reads it into Candidat::cle and
// compares it in C++, so a sort added to one function must be added to the other.
const char* colonneTri(TriListe tri) {
    switch (tri) {
        case TriListe::creeRecent:
        case TriListe::creeAncien:
            return "cree_le";
        case TriListe::titreAz:
        case TriListe::titreZa:
            return "cle_titre";
        default:
            return "modifie_le";
    }
}

// Mirrors the DESC on the first column in ordre(). If the two disagreed, a list would change order
// depending on whether SQL or partial_sort ordered it.
bool parDescendant(TriListe tri) {
    return tri == TriListe::modifRecent || tri == TriListe::creeRecent || tri == TriListe::titreZa;
}

// SQL text made of fixed pieces; only parameters carry what the user typed.
struct Sql {
    std::string texte;
    // Entry i binds parameter i + 1. Text and binders grow together, so a placeholder must be
    // added through parametre() or entier() and not written into `texte` by hand.
    std::vector<std::function<void(sqlite::Requete&, int)>> liens;

    // The closure keeps its own copy of the value, so the caller's string may go before lier()
    // runs. The binder is pushed first so that the size gives the number: the first parameter is
    // ?1.
    void parametre(const std::string& valeur) {
        liens.push_back([valeur](sqlite::Requete& r, int i) { r.lier(i, valeur); });
        texte += "?" + std::to_string(liens.size());
    }
    void entier(std::int64_t valeur) {
        liens.push_back([valeur](sqlite::Requete& r, int i) { r.lierEntier(i, valeur); });
        texte += "?" + std::to_string(liens.size());
    }
    void lier(sqlite::Requete& r) const {
        for (std::size_t i = 0; i < liens.size(); ++i) liens[i](r, int(i) + 1);
    }
};

// Lets one parameter carry a list of any length, which json_each unpacks in SQL; the statement
// text, and so its cache entry, stays the same however many folders there are. An empty list gives
// [], and then every folder id counts as not live.
std::string listeJson(const std::vector<std::string>& ids) {
    Json tableau = Json::array();
    for (const std::string& id : ids) tableau.push_back(id);
    return tableau.dump();
}

// The folder filter on a summary row named `r`.
void filtrer(Sql& sql, const DemandeListe& demande) {
    // Appends conditions starting with AND, so `sql` must already have a WHERE clause.
    // FiltreListe::tous adds nothing.
    if (demande.filtre == FiltreListe::dossier) {
        sql.texte += " AND r.dossier_id = ";
        sql.parametre(demande.dossier);
    } else if (demande.filtre == FiltreListe::sans) {
        // The IS NULL test can't be dropped: in SQL, NULL NOT IN a non-empty list is NULL, not
        // true, and notes without a folder would vanish from this filter.
        sql.texte +=
            " AND (r.dossier_id IS NULL OR r.dossier_id NOT IN (SELECT value FROM json_each(";
        sql.parametre(listeJson(demande.dossiersVivants));
        sql.texte += ")))";
    }
}

// The tab's rows (status and folder filtered inside the sort index), in
// the list's order.
Sql lignesTriees(const DemandeListe& demande) {
    // `supprime = 0` keeps deleted notes out. Callers may append LIMIT and OFFSET after the ORDER
    // BY, numbering their parameters after those added here.
    Sql sql{"SELECT r.num FROM resumes_notes r WHERE r.supprime = 0", {}};
    if (demande.statut) {
        sql.texte += " AND r.statut = ";
        sql.parametre(*demande.statut);
    }
    filtrer(sql, demande);
    sql.texte += std::string(" ORDER BY ") + ordre(demande.tri);
    return sql;
}

// The same rule as filtrer(), applied in C++ to rows of the counts table and to notes in memory.
// Both must change together, or the counts would no longer agree with the rows listed.
bool passe(const DemandeListe& demande, const std::optional<std::string>& dossier) {
    switch (demande.filtre) {
        case FiltreListe::tous:
            return true;
        case FiltreListe::dossier:
            return dossier && *dossier == demande.dossier;
        case FiltreListe::sans: {
            if (!dossier) return true;
            const auto& vivants = demande.dossiersVivants;
            return std::find(vivants.begin(), vivants.end(), *dossier) == vivants.end();
        }
    }
    return true;
}

// What is needed to order one found row without reading its whole summary: `cle` holds the sort
// column, `modif` and `id` break ties, and `num` fetches the row once the window is known.
struct Candidat {
    std::int64_t num;
    std::string cle;
    std::string modif;
    std::string id;
};

}  // namespace

// Groups whose count has fallen to zero are skipped. The `sans` column, not an empty text, tells
// that a group has no folder; `dossier` then stays nullopt.
std::vector<CompteNotes> Stockage::compterNotes() {
    auto r = connexion().requete(
        "SELECT sans, dossier, statut, nombre FROM comptes_notes WHERE nombre > 0");
    std::vector<CompteNotes> comptes;
    while (r.pas()) {
        CompteNotes c;
        if (r.entier(0) == 0) c.dossier = r.texte(1);
        c.statut = r.texte(2);
        c.nombre = static_cast<int>(r.entier(3));
        comptes.push_back(std::move(c));
    }
    return comptes;
}

void Stockage::preparerClesTitres(std::string_view langue) {
    // langueCles_ is the language the stored keys were made for; when it already matches, there is
    // nothing to rewrite.
    if (langue == langueCles_) return;
    // Every key changes: the index is made again afterwards rather than kept
    // up row by row.
    Transaction transaction(*this);
    connexion().executer("DROP INDEX IF EXISTS resumes_titre");
    static const std::string sql =
        std::string("SELECT num, ") + colonnesResume() + " FROM resumes_notes WHERE supprime = 0";
    // The keys are gathered first and written afterwards, so the SELECT is over before the UPDATEs
    // change the table it reads.
    std::vector<std::pair<std::int64_t, std::string>> cles;
    {
        auto r = connexion().requete(sql.c_str());
        while (r.pas())
            cles.emplace_back(r.entier(0), cleTitreResume(lireResumeDeLigne(r, 1), langue));
    }
    // lierBlob() does not copy, so each key must stay alive through executer(); `cles` owns them
    // until the function ends.
    for (const auto& [num, cle] : cles) {
        connexion()
            .requete("UPDATE resumes_notes SET cle_titre = ?2 WHERE num = ?1")
            .lierEntier(1, num)
            .lierBlob(2, cle)
            .executer();
    }
    // The index, the keys and the recorded language are committed together, so the database does
    // not name a language its keys were not made for.
    creerIndexDerives();
    ecrireMeta("langue_cles_titres", std::string(langue));
    transaction.valider();
    // Set only after the commit: if a step above throws, the old value remains and the next call
    // does the work again.
    langueCles_ = std::string(langue);
}

// Takes one of several paths. Without search words, the counts table and the sort index answer.
// With words, a MATCH expression is built, then the notes in memory, a walk of the sort index or a
// join sorted here gives the window. On each path parStatut ignores the tab asked for, while
// nbLignes respects it.
ReponseListe Stockage::listerFenetre(const DemandeListe& demande) {
    ReponseListe reponse;
    std::vector<std::int64_t> nums;
    // The end of the window, held at SIZE_MAX when the sum would wrap. With debut 10 and the
    // default nombre, a plain addition would give 9; with debut 20 and nombre 50, `fin` is 70.
    const std::size_t fin =
        demande.nombre > SIZE_MAX - demande.debut ? SIZE_MAX : demande.debut + demande.nombre;

    if (demande.mots.empty()) {
        // Counts from the table the triggers keep, rows from one index.
        std::size_t tous = 0;
        for (const CompteNotes& c : compterNotes()) {
            if (!passe(demande, c.dossier)) continue;
            reponse.parStatut[c.statut] += c.nombre;
            tous += std::size_t(c.nombre);
        }
        // With 3 notes of status "a" and 5 of "b", a request for "a" gets nbLignes 3 and one
        // without a status gets 8; parStatut holds both counts either way.
        if (demande.statut) {
            const auto it = reponse.parStatut.find(*demande.statut);
            reponse.nbLignes = it != reponse.parStatut.end() ? std::size_t(it->second) : 0;
        } else {
            reponse.nbLignes = tous;
        }
        // The counts are complete at this point, so a request for counts alone, or a window past
        // the last row, needs no row query.
        if (demande.nombre == 0 || demande.debut >= reponse.nbLignes) return reponse;

        Sql sql = lignesTriees(demande);
        sql.texte += " LIMIT ";
        // SQLite takes a negative LIMIT as no limit. The default nombre, SIZE_MAX, does not fit a
        // signed 64-bit integer and is therefore sent as -1.
        sql.entier(demande.nombre >= std::size_t(INT64_MAX) ? -1 : std::int64_t(demande.nombre));
        sql.texte += " OFFSET ";
        sql.entier(std::int64_t(demande.debut));
        auto r = connexion().requete(sql.texte.c_str());
        sql.lier(r);
        while (r.pas()) nums.push_back(r.entier(0));
    } else {
        // Words common enough to match most of the vocabulary are checked in
        // each note's words; the others narrow the notes through the index.
        std::string correspondance;
        std::vector<std::string> aVerifier;
        mots::Vocabulaire& connus = vocabulaire();
        // With the notes in memory, looking there beats an index query that
        // joins the lists of more than a few words.
        const std::size_t limite = notes_ ? kMotsParRechercheAvecMemoire : kMotsParRecherche;
        for (const std::string& mot : demande.mots) {
            // The views point into the vocabulary's own strings; they are copied into the
            // expression before anything can be added to it.
            const auto trouves = connus.contenant(mot, limite);
            // The vocabulary is a superset of the indexed words, so finding nothing there is proof
            // enough: since a note must hold each search word, the answer is empty, counts
            // included.
            if (trouves.empty()) return reponse;  // no note holds it
            // contenant() stops at limite + 1 results, so a longer list is a cut one. It must not
            // go into the expression, which would miss the notes holding the words left out.
            if (trouves.size() > limite) {
                aVerifier.push_back(mot);
                continue;
            }
            // Search words are joined by AND, the known words containing each of them by OR. For
            // "cha" and "jar", with "chat", "achat" and "jardin" known, this builds ("chat" OR
            // "achat") AND ("jardin").
            if (!correspondance.empty()) correspondance += " AND ";
            correspondance += '(';
            for (std::size_t i = 0; i < trouves.size(); ++i) {
                if (i > 0) correspondance += " OR ";
                correspondance += mots::phrase(trouves[i]);
            }
            correspondance += ')';
        }

        if (notes_) return listerEnMemoire(correspondance, aVerifier, demande, fin);
        // With nothing left to check, the expression cannot be empty, as each search word went to
        // one side or the other. When parcourir() returns false it has not touched `reponse` or
        // `nums`, so the join below starts from empty ones.
        if (aVerifier.empty() && parcourir(correspondance, demande, fin, reponse, nums)) {
            return lireLignes(nums, std::move(reponse));
        }

        // The loop below reads these columns by position: 0 is the number, 1 the status, 3 the
        // sort column, 4 the modification date and 5 the id.
        Sql sql{std::string("SELECT r.num, r.statut, r.dossier_id, r.") + colonneTri(demande.tri) +
                    ", r.modifie_le, r.id ",
                {}};
        if (!correspondance.empty()) {
            sql.texte +=
                "FROM mots_notes m JOIN resumes_notes r ON r.num = m.rowid WHERE m.mots_notes "
                "MATCH ";
            sql.parametre(correspondance);
            sql.texte += " AND r.supprime = 0";
        } else {
            sql.texte +=
                "FROM resumes_notes r JOIN mots_notes m ON m.rowid = r.num WHERE r.supprime = 0";
        }
        filtrer(sql, demande);
        for (const std::string& mot : aVerifier) {
            // A plain substring test on the joined words. A search word holds no space, so it
            // cannot match across the border of two words.
            sql.texte += " AND instr(m.mots, ";
            sql.parametre(mot);
            sql.texte += ") > 0";
        }
        std::vector<Candidat> candidats;
        {
            auto r = connexion().requete(sql.texte.c_str());
            sql.lier(r);
            while (r.pas()) {
                const std::string statut = r.texte(1);
                // Counted before the tab's status is tested, so that the other tabs get their
                // counts from the same pass.
                ++reponse.parStatut[statut];
                if (demande.statut && statut != *demande.statut) continue;
                candidats.push_back({r.entier(0), r.blob(3), r.texte(4), r.texte(5)});
            }
        }
        reponse.nbLignes = candidats.size();
        if (demande.nombre == 0 || demande.debut >= candidats.size()) return reponse;

        const bool descendant = parDescendant(demande.tri);
        const bool parModif =
            demande.tri == TriListe::modifRecent || demande.tri == TriListe::modifAncien;
        // Reproduces ordre() in C++. On a title or creation sort, equal keys put the most recently
        // modified first, whichever way the key itself runs. The id, unique per note, settles the
        // rest, so successive windows neither repeat nor skip a row.
        const auto avant = [&](const Candidat& a, const Candidat& b) {
            if (!parModif) {
                const int c = a.cle.compare(b.cle);
                if (c != 0) return descendant ? c > 0 : c < 0;
                const int m = a.modif.compare(b.modif);
                if (m != 0) return m > 0;
            } else {
                const int m = a.modif.compare(b.modif);
                if (m != 0) return descendant ? m > 0 : m < 0;
            }
            return a.id < b.id;
        };
        // Rows before the window must be ordered too, but those after it need not be. With debut
        // 20, nombre 50 and 30 candidates, `fin` is 70 and `jusqua` 30, which gives 10 rows.
        const std::size_t jusqua = std::min(fin, candidats.size());
        std::partial_sort(candidats.begin(), candidats.begin() + std::ptrdiff_t(jusqua),
                          candidats.end(), avant);
        for (std::size_t i = demande.debut; i < jusqua; ++i) nums.push_back(candidats[i].num);
    }

    return lireLignes(nums, std::move(reponse));
}

// The notes the word index finds for `correspondance`, by number; `nombre`
// gets how many.
std::vector<bool> Stockage::notesDesMots(const std::string& correspondance, std::size_t* nombre) {
    std::vector<bool> trouve;
    auto r = connexion().requete("SELECT rowid FROM mots_notes WHERE mots_notes MATCH ?1");
    r.lier(1, correspondance);
    while (r.pas()) {
        const auto num = static_cast<std::size_t>(r.entier(0));
        // Doubling avoids a resize for each new highest number. The vector ends near the highest
        // number found, so callers must treat an index past its end as not found.
        if (num >= trouve.size()) trouve.resize(std::max(num + 1, trouve.size() * 2));
        trouve[num] = true;
        // Added to, not reset: the caller starts it at zero.
        if (nombre) ++*nombre;
    }
    return trouve;
}

ReponseListe Stockage::listerEnMemoire(const std::string& correspondance,
                                       const std::vector<std::string>& aVerifier,
                                       const DemandeListe& demande, std::size_t fin) {
    // The notes found: through the word index for the words it narrows, then
    // in memory for the words too common for it.
    std::vector<bool> trouve;
    if (!correspondance.empty()) {
        trouve = notesDesMots(correspondance);
        if (!aVerifier.empty()) {
            // The index result becomes the set to search within. `trouve` is cleared because a
            // moved-from vector has no guaranteed content, and chercher() only sets marks, never
            // removes one.
            std::vector<bool> parmi = std::move(trouve);
            trouve.clear();
            notes_->chercher(aVerifier, &parmi, trouve);
        }
    } else {
        notes_->chercher(aVerifier, nullptr, trouve);
    }

    // Counts from memory; the window from the sort index, walked only until
    // it is full.
    ReponseListe reponse;
    std::map<std::string, int, std::less<>> parStatut;
    for (std::size_t num = 0; num < trouve.size(); ++num) {
        if (!trouve[num]) continue;
        // A number the index gave may have no listed note in memory; it is then left out of the
        // counts.
        const NoteEnMemoire* note = notes_->note(std::int64_t(num));
        if (!note || !passe(demande, note->dossier)) continue;
        ++parStatut[note->statut];
        if (!demande.statut || note->statut == *demande.statut) ++reponse.nbLignes;
    }
    reponse.parStatut.insert(parStatut.begin(), parStatut.end());
    if (demande.nombre == 0 || demande.debut >= reponse.nbLignes) return reponse;

    const Sql sql = lignesTriees(demande);
    std::vector<std::int64_t> nums;
    {
        auto r = connexion().requete(sql.texte.c_str());
        sql.lier(r);
        std::size_t rang = 0;
        // `rang` counts found notes, not rows walked. With debut 2 and fin 4, the first two found
        // are passed over, the next two kept, and the walk stops without reading a further row.
        while (rang < fin && r.pas()) {
            const auto num = static_cast<std::size_t>(r.entier(0));
            if (num >= trouve.size() || !trouve[num]) continue;
            if (rang >= demande.debut) nums.push_back(std::int64_t(num));
            ++rang;
        }
    }
    return lireLignes(nums, std::move(reponse));
}

// Reads the rows one by one so that they come out in the order of `nums`, which a single IN query
// would not promise. A number without a row is skipped.
ReponseListe Stockage::lireLignes(const std::vector<std::int64_t>& nums, ReponseListe reponse) {
    static const std::string lecture =
        std::string("SELECT ") + colonnesResume() + " FROM resumes_notes WHERE num = ?1";
    reponse.lignes.reserve(nums.size());
    for (std::int64_t num : nums) {
        auto r = connexion().requete(lecture.c_str());
        r.lierEntier(1, num);
        if (r.pas()) reponse.lignes.push_back(lireResumeDeLigne(r, 0));
    }
    return reponse;
}

// Answers a search by walking the sort index and testing each row against the notes found. Returns
// false, leaving the outputs alone, when too few notes were found for the walk to pay.
bool Stockage::parcourir(const std::string& correspondance, const DemandeListe& demande,
                         std::size_t fin, ReponseListe& reponse, std::vector<std::int64_t>& nums) {
    std::size_t nombre = 0;
    std::vector<bool> trouve = notesDesMots(correspondance, &nombre);
    // A row walked costs about a tenth of a found note looked up (measured
    // at 100,000 notes): walking pays once a twelfth of the notes are found.
    if (trouvesPourParcours_ > 0) {
        std::size_t notes = 0;
        for (const CompteNotes& c : compterNotes()) notes += std::size_t(c.nombre);
        // With 100,000 notes the twelfth is 8,333: finding 8,333 declines the walk, and 8,334
        // accepts it if trouvesPourParcours_ is lower. A trouvesPourParcours_ of 0 skips this test
        // and always walks.
        if (nombre <= std::max(trouvesPourParcours_, notes / 12)) return false;
    }

    // The sort index holds the status and the folder: one walk in the list's
    // order gives the counts and the window.
    Sql sql{"SELECT r.num, r.statut FROM resumes_notes r WHERE r.supprime = 0", {}};
    // The status is left out of the conditions, unlike in lignesTriees(), because the other tabs
    // are counted too. For the same reason the walk goes on after the window is full.
    filtrer(sql, demande);
    sql.texte += std::string(" ORDER BY ") + ordre(demande.tri);
    auto r = connexion().requete(sql.texte.c_str());
    sql.lier(r);
    std::size_t rang = 0;
    std::map<std::string, int, std::less<>> parStatut;
    while (r.pas()) {
        const auto num = static_cast<std::size_t>(r.entier(0));
        if (num >= trouve.size() || !trouve[num]) continue;
        // This view dies at the next step, so it is copied only when a status is first met.
        // std::less<> lets the map be searched with the view itself.
        const std::string_view statut = r.vue(1);
        auto it = parStatut.find(statut);
        if (it == parStatut.end()) it = parStatut.emplace(std::string(statut), 0).first;
        ++it->second;
        if (demande.statut && statut != *demande.statut) continue;
        if (rang >= demande.debut && rang < fin) nums.push_back(std::int64_t(num));
        ++rang;
    }
    reponse.parStatut.insert(parStatut.begin(), parStatut.end());
    reponse.nbLignes = rang;
    return true;
}

}  // namespace fieldleaf
