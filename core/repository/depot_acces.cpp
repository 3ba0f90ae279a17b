// What the rest of the program reads and writes of the store besides notes
// and folders: settings, stored files, the stamps the phones compare, the
// database file the worker lane opens and the list's words. Each is one call
// to the store; only a file a phone sends also tells the subscribers.

#include "core/repository/depot.hpp"

#include <utility>

namespace fieldleaf {

std::optional<Json> Depot::lireDossier(std::string_view id) {
    return stockage_.lireDossier(id);
}

bool Depot::aDesNotes() {
    for (const CompteNotes& c : stockage_.compterNotes())
        if (c.nombre > 0) return true;
    return false;
}

Depot::Tampons Depot::tamponsNotes() {
    return stockage_.listerTamponsNotes();
}

Depot::Tampons Depot::tamponsDossiers() {
    return stockage_.listerTamponsDossiers();
}

void Depot::parcourirTamponsNotes(const VisiteTampon& visiter) {
    stockage_.parcourirTamponsNotes(visiter);
}

void Depot::parcourirTamponsDossiers(const VisiteTampon& visiter) {
    stockage_.parcourirTamponsDossiers(visiter);
}

// Settings ------------------------------------------------------------------------

Json Depot::lireReglage(std::string_view cle, const Json& defaut) {
    return stockage_.lireMeta(cle, defaut);
}

void Depot::ecrireReglage(std::string_view cle, const Json& valeur) {
    stockage_.ecrireMeta(cle, valeur);
}

// Stored files ----------------------------------------------------------------------

std::optional<std::string> Depot::lireFichier(std::string_view hash) {
    return stockage_.lireFichier(hash);
}

std::optional<Contenu> Depot::lireContenu(std::string_view hash) {
    return stockage_.lireContenu(hash);
}

std::optional<Json> Depot::lireDescripteur(std::string_view hash) {
    return stockage_.lireDescripteur(hash);
}

std::vector<Json> Depot::listerFichiers() {
    return stockage_.listerFichiers();
}

std::vector<std::string> Depot::hashesFichiers() {
    return stockage_.listerHashes();
}

void Depot::parcourirHashesFichiers(const std::function<void(std::string_view hash)>& visiter) {
    stockage_.parcourirHashes(visiter);
}

std::set<std::string> Depot::fichiersReferences() {
    return stockage_.fichiersReferences();
}

std::optional<std::string> Depot::urlFichier(std::string_view hash) {
    return stockage_.urlFichier(hash);
}

void Depot::deposerFichier(const Json& descripteur, const ContenuHache& contenu) {
    stockage_.ecrireFichier(descripteur, contenu);
    prevenir();
}

void Depot::restaurerFichier(const Json& descripteur, const ContenuHache& contenu) {
    stockage_.ecrireFichier(descripteur, contenu);
}

std::filesystem::path Depot::fichierBase() const {
    return stockage_.fichier();
}

// The list's words -------------------------------------------------------------------

bool Depot::debuterVocabulaire() {
    return stockage_.debuterVocabulaire();
}

Depot::MotsLus Depot::lireVocabulaire(const std::filesystem::path& fichierBase) {
    return Stockage::lireVocabulaire(fichierBase);
}

void Depot::installerVocabulaire(MotsLus lu) {
    stockage_.installerVocabulaire(std::move(lu));
}

bool Depot::vocabulaireEnMemoire() const {
    return stockage_.vocabulaireEnMemoire();
}

}  // namespace fieldleaf
