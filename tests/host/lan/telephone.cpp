/*
 * Plays the phone's side of a synchronisation against a real listener. The phone's state is its
 * maps of notes, folders and files plus one record of group names; passe compares it with the PC's
 * summary, exchanges records in both directions, then exchanges the files the notes refer to. Each
 * message goes through poster, which adds the code and the protocol version. Which record is newer
 * is decided by comparing hlc stamps as text, so stamps must keep the fixed layout that tampon
 * gives them.
 */
#include "telephone.hpp"

#include <stdexcept>

#include "client_http.hpp"
#include "core/base/octets.hpp"
#include "core/model/identifiants.hpp"

namespace fieldleaf::test {

// Zero padding makes text order follow time, then counter, then device: 1000 ms, counter 2 and
// device "pc" give "000000000001000:00002:pc". This holds for non-negative values of at most 15
// and 5 digits; a counter of 100000 would widen its field and break the order.
std::string tampon(std::int64_t ms, int n, const std::string& appareil) {
    // The longest numbers need 20 and 11 characters, which with two colons and the final zero
    // makes 34, so 40 is enough.
    char t[40];
    std::snprintf(t, sizeof t, "%015lld:%05d:", static_cast<long long>(ms), n);
    return t + appareil;
}

// The dates are constant, so two versions of a note are ordered by hlc alone. Photo blocks get a
// fresh id on each call, so calls with equal arguments still give different blocks.
Json noteTel(const std::string& id, const std::string& hlc, const std::string& titre, bool supprime,
             const std::vector<std::string>& photos) {
    // An explicit array, so that a note without photos carries an empty list and not null.
    Json blocs = Json::array();
    for (const auto& cle : photos) {
        blocs.push_back({{"id", nouvelId()}, {"type", "photo"}, {"texte", ""}, {"cle", cle}});
    }
    return Json{{"id", id},
                {"titre", titre},
                {"blocs", blocs},
                {"contenu", titre},
                {"statut", "a_traiter"},
                {"dossier_id", nullptr},
                {"cree_le", "2025-03-01T08:15:30.123Z"},
                {"modifie_le", "2025-03-01T08:15:30.123Z"},
                {"supprime", supprime},
                {"hlc", hlc},
                {"appareil", "telephone"}};
}

Json dossierTel(const std::string& id, const std::string& hlc, const std::string& nom) {
    return Json{{"id", id}, {"nom", nom}, {"ordre", 0}, {"supprime", false}, {"hlc", hlc}};
}

// Collects the "cle" and "origine" hashes of each block and of the parts in its "suite", one level
// deep. The set merges repeated hashes, and null or non-text values are passed over.
std::set<std::string> fichiersReferences(const Json& note) {
    std::set<std::string> hashes;
    const auto partie = [&](const Json& p) {
        if (p.contains("cle") && p["cle"].is_string()) hashes.insert(p["cle"].get<std::string>());
        if (p.contains("origine") && p["origine"].is_string()) {
            hashes.insert(p["origine"].get<std::string>());
        }
    };
    for (const Json& bloc : listeDe(note, "blocs")) {
        partie(bloc);
        for (const Json& p : listeDe(bloc, "suite")) partie(p);
    }
    return hashes;
}

Telephone::Telephone(std::uint16_t port, std::string code) : port_(port), code_(std::move(code)) {}

// Files are keyed by the hash of their content, so adding the same bytes again replaces the entry
// and returns the same key.
std::string Telephone::ajouterFichier(const std::string& octets, const std::string& type) {
    const std::string hash = sha256Hex(octets);
    fichiers[hash] = {Json{{"hash", hash},
                           {"type", type},
                           {"taille", octets.size()},
                           {"nom", type == "pdf" ? Json("plan.pdf") : Json(nullptr)}},
                      octets};
    return hash;
}

// Takes the message by value, so the two added fields do not touch the caller's object. A status
// other than 200 throws, but an "erreur" field in a 200 answer is returned as it is; passe checks
// for it through verifier.
Json Telephone::poster(Json message) {
    message["code"] = code_;
    message["version"] = 2;
    const auto r = posterSynchro(port_, message.dump());
    if (r.statut != 200) throw std::runtime_error("HTTP " + std::to_string(r.statut));
    return Json::parse(r.corps);
}

// Runs one full pass and returns a journal of what moved. If a step throws, no journal is
// returned, but records and files already merged stay in the phone.
JournalPasse Telephone::passe() {
    JournalPasse j;
    const auto verifier = [](const Json& reponse) {
        if (reponse.contains("erreur")) throw std::runtime_error(reponse["erreur"].dump());
        return reponse;
    };
    const Json resume = verifier(poster({{"type", "resume"}}));
    const Json& pcNotes = resume["notes"];
    const Json& pcDossiers = resume["dossiers"];

    // Records the PC lacks or holds with a smaller stamp.
    Json notesAEnvoyer = Json::array(), dossiersAEnvoyer = Json::array();
    for (const auto& [id, n] : notes) {
        // The presence test comes first, so the PC's stamp is read just when it exists. The
        // comparison is strict: equal stamps send nothing, and the request loops further down ask
        // for nothing either.
        if (!pcNotes.contains(id) || n["hlc"].get<std::string>() > pcNotes[id].get<std::string>()) {
            notesAEnvoyer.push_back(n);
            j.notesEnvoyees.push_back(id);
        }
    }
    for (const auto& [id, d] : dossiers) {
        if (!pcDossiers.contains(id) ||
            d["hlc"].get<std::string>() > pcDossiers[id].get<std::string>()) {
            dossiersAEnvoyer.push_back(d);
            j.dossiersEnvoyes.push_back(id);
        }
    }
    const Json& pcNoms = resume["nomsGroupes"];
    // Group names travel as one record, and the side with the greater stamp replaces the other's
    // whole record. With equal stamps, or none on either side, nothing moves.
    const bool nomsPlusRecents =
        !nomsGroupes.is_null() && (pcNoms.is_null() || nomsGroupes["hlc"].get<std::string>() >
                                                           pcNoms["hlc"].get<std::string>());
    if (!pcNoms.is_null() && (nomsGroupes.is_null() || pcNoms["hlc"].get<std::string>() >
                                                           nomsGroupes["hlc"].get<std::string>())) {
        nomsGroupes = pcNoms;
    }
    if (!notesAEnvoyer.empty() || !dossiersAEnvoyer.empty() || nomsPlusRecents) {
        Json envoi = {
            {"type", "envoyer"}, {"notes", notesAEnvoyer}, {"dossiers", dossiersAEnvoyer}};
        if (nomsPlusRecents) {
            envoi["nomsGroupes"] = nomsGroupes;
            j.nomsEnvoyes = true;
        }
        verifier(poster(envoi));
    }

    // Records the PC holds with a greater stamp, or that this phone lacks.
    Json idsNotes = Json::array(), idsDossiers = Json::array();
    // Still uses the summary from the start of the pass. Records just sent are not asked for
    // again, because the phone's stamp is the greater one or the PC's summary did not list them.
    for (const auto& [id, hlc] : pcNotes.items()) {
        if (!notes.count(id) || hlc.get<std::string>() > notes[id]["hlc"].get<std::string>()) {
            idsNotes.push_back(id);
            j.notesDemandees.push_back(id);
        }
    }
    for (const auto& [id, hlc] : pcDossiers.items()) {
        if (!dossiers.count(id) ||
            hlc.get<std::string>() > dossiers[id]["hlc"].get<std::string>()) {
            idsDossiers.push_back(id);
            j.dossiersDemandes.push_back(id);
        }
    }
    if (!idsNotes.empty() || !idsDossiers.empty()) {
        const Json r = verifier(
            poster({{"type", "demander"}, {"notes", idsNotes}, {"dossiers", idsDossiers}}));
        for (const Json& n : r["notes"]) {
            const std::string id = n["id"];
            // The stamp is checked again on the answer itself, so a record that is not newer
            // cannot replace the phone's own.
            if (!notes.count(id) ||
                n["hlc"].get<std::string>() > notes[id]["hlc"].get<std::string>()) {
                notes[id] = n;
            }
        }
        for (const Json& d : r["dossiers"]) {
            const std::string id = d["id"];
            if (!dossiers.count(id) ||
                d["hlc"].get<std::string>() > dossiers[id]["hlc"].get<std::string>()) {
                dossiers[id] = d;
            }
        }
    }

    // Files: every note counts, deleted ones included.
    std::set<std::string> references;
    // Must come after the records are merged, so that files of notes received in this pass are
    // counted.
    for (const auto& [id, n] : notes) references.merge(fichiersReferences(n));
    std::set<std::string> pcFichiers;
    for (const Json& h : resume["fichiers"]) pcFichiers.insert(h.get<std::string>());
    for (const auto& hash : references) {
        const auto f = fichiers.find(hash);
        // Uploads what the phone has and the summary does not list. A hash that neither side holds
        // is skipped here and in the loop below, without an error.
        if (f != fichiers.end() && !pcFichiers.count(hash)) {
            verifier(poster({{"type", "deposer"},
                             {"fichier", f->second.descripteur},
                             {"donnees", versBase64(f->second.octets)}}));
            j.deposes.push_back(hash);
        }
    }
    for (const auto& hash : references) {
        // The list dates from the start of the pass, so a file that reached the PC since then
        // waits for the next one.
        if (fichiers.count(hash) || !pcFichiers.count(hash)) continue;
        const Json r = verifier(poster({{"type", "fichier"}, {"hash", hash}}));
        auto octets = depuisBase64(r["donnees"].get<std::string>());
        // Thrown before the file is stored, so unreadable data leaves no entry and a later pass
        // asks for it again.
        if (!octets) throw std::runtime_error("donnees illisibles");
        fichiers[hash] = {r["fichier"], *octets};
        j.recus.push_back(hash);
    }
    return j;
}

}  // namespace fieldleaf::test
