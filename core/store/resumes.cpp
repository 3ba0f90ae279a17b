// Note summaries beside the records, and the journal of note changes.

#include <algorithm>

#include "core/store/connexion.hpp"
#include "core/store/stockage.hpp"

namespace fieldleaf {
namespace {

// Enough for any burst of editing; a bigger merge makes views read everything.
constexpr std::size_t kTailleJournal = 2048;

constexpr const char* kColonnes =
    "id, hlc, supprime, statut, dossier_id, cree_le, modifie_le, titre, a_des_cartes, photo, "
    "contenu, fichiers";

// File hashes are hexadecimal: one per line needs no escaping.
std::string joindre(const std::vector<std::string>& hashes) {
    std::string texte;
    for (const std::string& h : hashes) {
        if (!texte.empty()) texte += '\n';
        texte += h;
    }
    return texte;
}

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

ResumeNote lireLigne(const sqlite::Requete& r) {
    ResumeNote resume;
    resume.id = r.texte(0);
    resume.hlc = r.texte(1);
    resume.supprime = r.entier(2) != 0;
    resume.statut = r.texte(3);
    resume.dossier = r.texteOpt(4);
    resume.creeLe = r.texte(5);
    resume.modifieLe = r.texte(6);
    resume.titre = r.texteOpt(7);
    resume.aDesCartes = r.entier(8) != 0;
    resume.photo = r.texteOpt(9);
    resume.contenu = r.texte(10);
    resume.fichiers = separer(r.texte(11));
    return resume;
}

}  // namespace

void Stockage::enregistrerResume(const ResumeNote& resume) {
    auto r = connexion().requete(
        "INSERT OR REPLACE INTO resumes_notes (id, hlc, supprime, statut, dossier_id, cree_le, "
        "modifie_le, titre, a_des_cartes, photo, contenu, fichiers) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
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
        .lier(11, resume.contenu)
        .lier(12, joindre(resume.fichiers))
        .executer();
}

void Stockage::refaireResumes() {
    connexion().executer("DELETE FROM resumes_notes");
    auto r = connexion().requete("SELECT id, valeur FROM notes");
    while (r.pas()) {
        ResumeNote resume;
        try {
            resume = resumerNote(Json::parse(r.texte(1)));
        } catch (const Json::exception&) {
            // An unreadable record still has its place: reading it reports the fault.
        }
        resume.id = r.texte(0);
        enregistrerResume(resume);
    }
    journal_.clear();
    versionNotes_ += kTailleJournal + 1;  // every view reads everything again
}

std::vector<ResumeNote> Stockage::listerResumes() {
    static const std::string sql =
        std::string("SELECT ") + kColonnes + " FROM resumes_notes ORDER BY id";
    auto r = connexion().requete(sql.c_str());
    std::vector<ResumeNote> resumes;
    while (r.pas()) resumes.push_back(lireLigne(r));
    return resumes;
}

std::optional<ResumeNote> Stockage::lireResume(std::string_view id) {
    static const std::string sql =
        std::string("SELECT ") + kColonnes + " FROM resumes_notes WHERE id = ?1";
    auto r = connexion().requete(sql.c_str());
    r.lier(1, id);
    if (!r.pas()) return std::nullopt;
    return lireLigne(r);
}

std::set<std::string> Stockage::fichiersReferences() {
    auto r = connexion().requete("SELECT fichiers FROM resumes_notes WHERE fichiers <> ''");
    std::set<std::string> hashes;
    while (r.pas()) {
        for (std::string& h : separer(r.texte(0))) hashes.insert(std::move(h));
    }
    return hashes;
}

Stockage::Tampons Stockage::listerTamponsSupprimees() {
    return listerTampons("SELECT id, hlc FROM resumes_notes WHERE supprime = 1 ORDER BY id");
}

bool Stockage::texteNotesContient(std::string_view texte) {
    auto r = connexion().requete("SELECT 1 FROM notes WHERE instr(valeur, ?1) > 0 LIMIT 1");
    r.lier(1, texte);
    return r.pas();
}

void Stockage::noterChangement(std::string_view id) {
    ++versionNotes_;
    journal_.emplace_back(id);
    if (journal_.size() > kTailleJournal) journal_.pop_front();
}

std::optional<std::vector<std::string>> Stockage::notesChangeesDepuis(std::uint64_t version) const {
    if (version > versionNotes_ || versionNotes_ - version > journal_.size()) return std::nullopt;
    const auto nombre = static_cast<std::ptrdiff_t>(versionNotes_ - version);
    return std::vector<std::string>(journal_.end() - nombre, journal_.end());
}

}  // namespace fieldleaf
