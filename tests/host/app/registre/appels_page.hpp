#pragma once

// The bridge calls the page's proxies make (ui/src/common/depot.ts,
// plateforme.ts): `this.a('nom', { … })`, `pont.appeler('nom', { … })`, with
// the keys of the arguments object. Shorthand (`{ noteId }`), named
// (`nom: …`) and quoted keys are read as they are; a spread
// (`...source`, `...choix`, `...instant(maintenant)`, `...(x ? { force: true } : {})`)
// is followed to the parameter's type (inline or an interface or type alias of
// the scanned files), to the local constant, or to the arrow function it
// names. What cannot be followed is reported in `inconnus`.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fieldleaf::registre {

struct AppelPage {
    std::string fichier;  // as given
    int ligne = 0;
    std::string nom;
    std::set<std::string> cles;
    std::vector<std::string> inconnus;  // expressions whose keys could not be told
};

// `types` are the files where interfaces and type aliases are looked up.
// Calls whose name is no literal (the proxies' own helpers) are left out.
std::vector<AppelPage> appelsPage(const std::filesystem::path& fichier,
                                  const std::vector<std::filesystem::path>& types);

}  // namespace fieldleaf::registre
