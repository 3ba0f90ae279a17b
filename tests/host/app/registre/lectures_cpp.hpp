#pragma once

// Which argument keys each bridge entry reads, found in the C++ sources: the
// core's operation table (core/pont/operations.cpp) and the host's command
// table (host/app/commandes_hote.cpp). An entry's handlers are followed
// wherever its arguments go: a reader given a key (`a::texte(c.arguments,
// "noteId")`, `champ(args, "force")`, `arguments.value("nom", …)`,
// `c.arguments["chemin"]`), or a helper handed the arguments or the call
// (`chemin(c.arguments)`, `avecOctets(arguments, …)`) whose body is read in
// turn. A helper that cannot be found is reported, never skipped.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fieldleaf::registre {

struct LecturesEntree {
    std::set<std::string> cles;
    // Helpers the arguments were handed to that no scanned file defines.
    std::set<std::string> nonSuivis;
};

// `racine` is the project's folder. Keys by entry name, for both tables.
std::map<std::string, LecturesEntree> lecturesDesTables(const std::filesystem::path& racine);

}  // namespace fieldleaf::registre
