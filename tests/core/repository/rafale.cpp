// Writes notes through the repository as fast as it can and reports each write
// once it has returned, one line per write on standard output:
// "<note id> <title>". The crash test kills it in the middle.

#include <cstdio>
#include <iostream>
#include <string>

#include "core/model/horloge.hpp"
#include "core/repository/depot.hpp"
#include "core/store/stockage.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: depot_rafale DOSSIER\n";
        return 2;
    }
    fieldleaf::HorlogeSysteme horloge;
    fieldleaf::Stockage stockage(argv[1]);
    fieldleaf::Depot depot(stockage, horloge);
    depot.ouvrir();
    for (long i = 0;; ++i) {
        auto note = depot.creer();
        const std::string id = note["id"].get<std::string>();
        const std::string titre = "titre " + std::to_string(i);
        depot.titre(id, titre);
        std::printf("%s %s\n", id.c_str(), titre.c_str());
        std::fflush(stdout);
    }
}
