/*
 * Sorts the command line in one left-to-right pass, then gives the leftover words to
 * lireCommandeLigne, whose refusals are rethrown as ErreurOptions. A repeated option keeps its
 * last value.
 */
#include "host/app/options.hpp"

#include <charconv>

namespace fieldleaf {

namespace {

std::uint16_t lirePort(const std::string& texte) {
    unsigned valeur = 0;
    auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
    // from_chars stops at the first non-digit, so "80a" fails the end check; "", "-1" and "+80"
    // fail to parse, and 70000 exceeds the range.
    if (erreur != std::errc() || fin != texte.data() + texte.size() || valeur > 65535)
        throw ErreurOptions("commande.optionPort", {{"nom", texte}});
    return static_cast<std::uint16_t>(valeur);
}

}  // namespace

Options lireOptions(const std::vector<std::string>& argv) {
    Options options;
    if (!argv.empty()) options.arguments.push_back(argv.front());
    for (std::size_t i = 1; i < argv.size(); ++i) {
        const std::string& argument = argv[i];
        // Consumes the next word by advancing the loop's own index, whatever that word is: "--data
        // --port" names a folder "--port".
        auto valeur = [&]() -> const std::string& {
            if (i + 1 >= argv.size())
                throw ErreurOptions("commande.optionValeur", {{"nom", argument}});
            return argv[++i];
        };
        if (argument == "--data") {
            const std::string& dossier = valeur();
            if (dossier.empty()) throw ErreurOptions("commande.optionDossier");
            options.donnees = std::filesystem::path(dossier);
        } else if (argument == "--port") {
            options.port = lirePort(valeur());
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--help" || argument == "-h") {
            options.aide = true;
        } else if (argument == "--headless") {
            options.sansFenetre = true;
        } else {
            options.arguments.push_back(argument);
        }
    }
    // A command word first: the rest are its files, not note files to open.
    try {
        // Skips the program path; with an empty argv there is none, and adding 1 to begin() would
        // pass the end.
        options.commande =
            lireCommandeLigne({options.arguments.begin() + (options.arguments.empty() ? 0 : 1),
                               options.arguments.end()});
    } catch (const ErreurCommandeLigne& e) {
        throw ErreurOptions(e.cle(), e.valeurs());
    }
    if (options.commande && options.sansFenetre) throw ErreurOptions("commande.optionHeadless");
    return options;
}

}  // namespace fieldleaf
