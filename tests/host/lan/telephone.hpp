#pragma once

// A test phone: keeps its own notes, folders, files and group-name setting in
// memory and synchronises with the hub exactly as the phones' contract says,
// over real HTTP on loopback. It records what it transferred so that tests
// can check that equal stamps never travel.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/model/record.hpp"

namespace fieldleaf::test {

struct FichierTel {
    Json descripteur;
    std::string octets;
};

struct JournalPasse {
    std::vector<std::string> notesEnvoyees, dossiersEnvoyes, notesDemandees, dossiersDemandes;
    std::vector<std::string> deposes, recus;  // file hashes
    bool nomsEnvoyes = false;
};

class Telephone {
  public:
    Telephone(std::uint16_t port, std::string code);

    std::map<std::string, Json> notes;
    std::map<std::string, Json> dossiers;
    std::map<std::string, FichierTel> fichiers;
    Json nomsGroupes;  // {valeur, hlc} or null

    // One request; the envelope goes last as phones write it. Throws when the
    // HTTP status is not 200 or the answer is not JSON.
    Json poster(Json message);

    // One full pass; throws std::runtime_error at the first failure.
    JournalPasse passe();

    // Adds a file and returns its hash.
    std::string ajouterFichier(const std::string& octets, const std::string& type);

  private:
    std::uint16_t port_;
    std::string code_;
};

// "ms:n:device" with the fixed widths.
std::string tampon(std::int64_t ms, int n = 0, const std::string& appareil = "telephone");

Json noteTel(const std::string& id, const std::string& hlc, const std::string& titre = "",
             bool supprime = false, const std::vector<std::string>& photos = {});
Json dossierTel(const std::string& id, const std::string& hlc, const std::string& nom = "Lot A");

// Files a note refers to: every part's cle, and origine of photo parts.
std::set<std::string> fichiersReferences(const Json& note);

}  // namespace fieldleaf::test
