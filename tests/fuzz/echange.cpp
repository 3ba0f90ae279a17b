// Note files and backup archives as they come from outside (a file manager,
// a mail, a USB key): the bytes are written to a file and read as both.
// Every refusal must be a coded one ("illisible", "version"); anything else
// (another exception, a crash, a sanitizer finding) is a bug. An accepted
// note file gives a note whose cards all have their own new ids.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "core/base/erreur.hpp"
#include "core/exchange/fichier_note.hpp"
#include "core/exchange/sauvegarde.hpp"

namespace {

using namespace fieldleaf;

const std::string& chemin() {
    static const std::string c = "/tmp/fuzz-echange-" + std::to_string(getpid()) + ".zip";
    return c;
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
    {
        std::ofstream sortie(chemin(), std::ios::binary | std::ios::trunc);
        sortie.write(reinterpret_cast<const char*>(donnees), std::streamsize(taille));
    }
    essayer([] {
        echange::NoteLue lue = echange::lireFichierNote(
            chemin(), "appareil", "000001700000000000000-appareil", 1'700'000'000'000);
        std::set<std::string> ids;
        for (const Json& bloc : lue.note["blocs"])
            if (!ids.insert(bloc["id"].get<std::string>()).second) std::abort();
    });
    essayer([] { (void)echange::titreFichierNote(chemin()); });
    (void)echange::estSauvegarde(chemin());
    essayer([] {
        echange::SauvegardeLue lue = echange::lireSauvegarde(chemin());
        (void)lue.notesVivantes();
    });
    return 0;
}
