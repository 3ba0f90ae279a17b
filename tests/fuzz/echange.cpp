// Note files and backup archives as they come from outside (a file manager,
// a mail, a USB key): the bytes are read as both, through the ZIP reader's
// in-memory source (the same reader as from a path, without a file written
// per input). Every refusal must be a coded one ("illisible", "version");
// anything else (another exception, a crash, a sanitizer finding) is a bug.
// An accepted note file gives a note whose cards all have their own new ids.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "core/base/erreur.hpp"
#include "core/exchange/fichier_note.hpp"
#include "core/exchange/sauvegarde.hpp"

namespace {

using namespace fieldleaf;

// Each reading opens its own reader, as each does from a path.
std::string_view octets;

std::unique_ptr<zip::Lecteur> archive() {
    return zip::Lecteur::enMemoire(octets);
}

// What estSauvegarde answers for a path: any failure is false.
bool estSauvegardeEnMemoire() {
    try {
        return archive()->trouver(echange::kMembreSauvegarde) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

void refusCode(const Erreur& e) {
    if (e.code() == "illisible" || e.code() == "version") return;
    std::fprintf(stderr, "uncoded refusal: %s (%s)\n", e.code().c_str(), e.what());
    std::abort();
}

template <class F>
void essayer(F&& f) {
    try {
        f();
    } catch (const Erreur& e) {
        refusCode(e);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    octets = std::string_view(reinterpret_cast<const char*>(donnees), taille);
    essayer([] {
        echange::NoteLue lue = echange::lireFichierNote(
            archive(), "appareil", "000001700000000000000-appareil", 1'700'000'000'000);
        std::set<std::string> ids;
        for (const Json& bloc : lue.note["blocs"])
            if (!ids.insert(bloc["id"].get<std::string>()).second) std::abort();
    });
    essayer([] { (void)echange::titreFichierNote(archive()); });
    (void)estSauvegardeEnMemoire();
    essayer([] {
        echange::SauvegardeLue lue = echange::lireSauvegarde(archive());
        (void)lue.notesVivantes();
    });
    return 0;
}
