// Long random sequences of card operations, each followed by the layout
// normalisation the repository applies: the note must keep its invariants
// (group layout, unique ids) and no operation but removal may lose a part.

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/model/cartes.hpp"
#include "tests/core/model/fabrique.hpp"

namespace fieldleaf {
namespace {

// Every header directly followed by all its members; no card names a missing header.
::testing::AssertionResult dispositionValide(const Json& note) {
    const Json& blocs = note["blocs"];
    // Header ids are collected in a first pass, so a member placed before its header is reported
    // as misplaced and not as naming a missing group.
    std::set<std::string> entetes;
    for (const Json& carte : blocs) {
        if (cartes::estEntete(carte)) entetes.insert(texteDe(carte, "id"));
    }
    // The second pass follows the group open at this point, with an empty string for none, and
    // remembers the groups already left.
    std::string groupeCourant;
    std::set<std::string> groupesClos;
    for (const Json& carte : blocs) {
        if (cartes::estEntete(carte)) {
            if (!groupeCourant.empty()) groupesClos.insert(groupeCourant);
            groupeCourant = texteDe(carte, "id");
            continue;
        }
        const auto groupe = texteOpt(carte, "groupe");
        if (!groupe) {
            // A card without a group ends the open one. In "#g a@g c b@g", c closes g, so b then
            // fails.
            if (!groupeCourant.empty()) groupesClos.insert(groupeCourant);
            groupeCourant.clear();
            continue;
        }
        if (!entetes.contains(*groupe)) {
            return ::testing::AssertionFailure() << "groupe absent " << *groupe;
        }
        // The closed set matters when a header id appears twice: the second header would make the
        // group current again, and its members would pass on the first test alone.
        if (*groupe != groupeCourant || groupesClos.contains(*groupe)) {
            return ::testing::AssertionFailure() << "membre hors de son groupe " << carte.dump();
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult idsUniques(const Json& note) {
    std::set<std::string> vus;
    for (const Json& carte : note["blocs"]) {
        std::vector<const Json*> objets = partiesBrutes(carte);
        // A card without parts, such as a text or a header, is checked by its own id. Ids must be
        // unique across the whole note, parts included.
        if (objets.empty()) objets.push_back(&carte);
        for (const Json* objet : objets) {
            if (!vus.insert(texteDe(*objet, "id")).second) {
                return ::testing::AssertionFailure() << "id en double " << texteDe(*objet, "id");
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Counts file parts over the whole note, not per card, so merging or splitting cards leaves the
// number unchanged.
std::size_t nombreParties(const Json& note) {
    std::size_t nombre = 0;
    for (const Json& carte : note["blocs"]) nombre += partiesBrutes(carte).size();
    return nombre;
}

TEST(Invariants, SequencesAleatoires) {
    // The fixed seed makes a failing run repeatable with the same standard library; the
    // distribution may draw differently in another one.
    std::mt19937 hasard(20250301);
    const auto tirage = [&](std::size_t n) {
        // Gives 0 to n - 1. The argument must be at least 1, since 0 - 1 would wrap to a huge
        // bound.
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(hasard);
    };
    const auto balisage = [](const Json& carte) { return texteDe(carte, "texte"); };

    // How often the reshaping operations really changed something, so that the
    // run is known to have exercised them.
    int fusions = 0, scissions = 0, deplacements = 0, placements = 0;
    for (int essai = 0; essai < 20; ++essai) {
        Json note = essai::noteDe("[]");
        for (int pas = 0; pas < 150; ++pas) {
            // Ids of cards and parts present, plus one unknown id.
            std::vector<std::string> ids{"inconnu"};
            // The list is rebuilt at each step because operations add and remove ids. The unknown
            // id keeps it from being empty, which the draw needs, and exercises the not-found
            // paths.
            for (const Json& carte : note["blocs"]) {
                ids.push_back(texteDe(carte, "id"));
                for (const Json* partie : partiesBrutes(carte))
                    ids.push_back(texteDe(*partie, "id"));
            }
            const auto unId = [&] { return ids[tirage(ids.size())]; };
            const auto desIds = [&] {
                std::vector<std::string> choix;
                // Draws one to three ids independently, so the same id may come twice and the
                // unknown one may be among them.
                for (std::size_t i = 0, n = 1 + tirage(3); i < n; ++i) choix.push_back(unId());
                return choix;
            };
            const auto unGroupe = [&]() -> std::optional<std::string> {
                if (tirage(2)) return std::nullopt;
                // Any id can be drawn here, so the operations also receive groups that are not
                // headers or do not exist.
                return unId();
            };

            const std::size_t avant = nombreParties(note);
            const std::size_t operation = tirage(14);
            // The message is built before the operation runs, so a failure shows the note as it
            // was and the operation number needed to replay the step.
            SCOPED_TRACE("operation " + std::to_string(operation) + " sur " + note.dump());
            switch (operation) {
                case 0:
                    cartes::ajouterTexte(note, unGroupe());
                    break;
                case 1:
                    cartes::ajouterPhoto(note, "k" + std::to_string(pas), unGroupe());
                    break;
                case 2:
                    // This key is the same each time: several parts may share a file key, and only
                    // ids have to be unique.
                    cartes::ajouterPdf(note, "p", "a.pdf", unGroupe());
                    break;
                case 3:
                    cartes::ajouterMaquette(note, "m", "m.ifc", 10, unGroupe());
                    break;
                case 4:
                    cartes::ajouterTexteApres(note, unId(), "apres");
                    break;
                case 5:
                    cartes::supprimerBloc(note, unId());
                    break;
                case 6:
                    // The target runs from -2 to 5, so it also falls before the start or past the
                    // end of the list. The cast comes before the subtraction because an unsigned
                    // value would wrap.
                    placements += cartes::placer(note, unId(), static_cast<long>(tirage(8)) - 2);
                    break;
                case 7:
                    cartes::grouper(note, desIds(), {unGroupe(), "T"});
                    break;
                case 8:
                    cartes::sortirDuGroupe(note, desIds());
                    break;
                case 9:
                    fusions += cartes::fusionner(note, desIds(), balisage).has_value();
                    break;
                case 10:
                    scissions += cartes::defusionner(note, desIds());
                    break;
                case 11:
                    deplacements += cartes::deplacerPartie(
                        note, unId(), static_cast<long>(tirage(4)), static_cast<long>(tirage(4)));
                    break;
                case 12:
                    cartes::definirRecap(note, unId(), "recap");
                    break;
                default:
                    cartes::ajouterImageApres(note, "vue", unId(), "");
                    break;
            }
            // The layout is checked only after this call, so an operation may leave groups out of
            // order for the moment.
            cartes::normaliserDisposition(note);
            ASSERT_TRUE(dispositionValide(note));
            ASSERT_TRUE(idsUniques(note));
            // Operations 6 to 11 place, group, merge, split or move what is already there, so the
            // number of parts must be exactly the same as before.
            if (operation >= 6 && operation <= 11) {
                ASSERT_EQ(nombreParties(note), avant);
            }
        }
    }
    // Random ids often make an operation do nothing. Without these checks, the invariants could
    // hold simply because no card was ever reshaped.
    EXPECT_GT(fusions, 0);
    EXPECT_GT(scissions, 0);
    EXPECT_GT(deplacements, 0);
    EXPECT_GT(placements, 0);
}

}  // namespace
}  // namespace fieldleaf
