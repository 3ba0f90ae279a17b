#pragma once

// What `fieldleaf list` prints from the `liste` view: one note a line, for
// scripts that need a note's id (export-note, export-word, export-pdf).
//   text: id, statut, folder name, modifie_le, title, separated by tabs; a
//         tab, line break or backslash inside a field is written \t, \n, \r
//         or \\ so that each note stays one line.
//   --json: one JSON object a line (JSON Lines) {id, statut, dossier (the
//         folder's name or null), dossier_id, cree_le, modifie_le, titre}.
// Pure; any thread.

#include <string>

#include "core/model/record.hpp"

namespace fieldleaf {

// `vue` is the `liste` operation's answer; no line for no note. Fields the
// view leaves null print empty (text) or null (JSON); a note with no status
// prints "a_traiter", the status a new note gets.
std::string lignesListe(const Json& vue, bool enJson);

// The text form's escaping of one field.
std::string champListe(std::string_view texte);

}  // namespace fieldleaf
