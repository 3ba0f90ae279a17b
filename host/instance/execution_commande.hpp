#pragma once

// A command-line request (import, export-note, export-word, export-pdf,
// backup, restore) carried out through the dispatcher's lanes, so that an
// archive is streamed on the worker lane while the engine goes on serving
// the window and the phones. The same code answers the command socket and a
// launch that finds no running instance.

#include <filesystem>
#include <functional>
#include <string>

#include "core/pont/ligne_commande.hpp"

namespace fieldleaf {

class Aiguilleur;

// Prints a print layout to a PDF file (export-pdf) with a web engine; calls
// `fin` once with an empty text, or the reason of its failure. Called on the
// engine thread: a handler that needs its own thread posts itself there.
using ImprimerPdf =
    std::function<void(std::string html, std::string langue, std::filesystem::path sortie,
                       std::function<void(std::string erreur)> fin)>;

// Called once, from the engine or the worker thread.
using RepondreLigne = std::function<void(const ReponseLigne&)>;

// Runs `requete`; its documents and its failure's text take the language of
// the `langue` setting, else the request's system languages
// (i18n::langueInterface). Without `imprimer`, export-pdf is refused with the
// text that says which program can print.
void executerCommande(Aiguilleur& aiguilleur, const RequeteLigne& requete,
                      const ImprimerPdf& imprimer, RepondreLigne repondre);

}  // namespace fieldleaf
