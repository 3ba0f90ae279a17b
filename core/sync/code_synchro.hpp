#pragma once

#include <string>
#include <string_view>

namespace fieldleaf {

class Depot;

// 32 characters: no I, O, 0 or 1, so that a code read off the screen is
// typed right on a phone.
inline constexpr std::string_view kAlphabetCode = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr std::size_t kLongueurCode = 8;
inline constexpr std::string_view kCleCodeSynchro = "code_synchro";

// A new pairing code from libsodium's random source.
std::string nouveauCodeSynchro();

// The pairing code kept in setting `code_synchro`; created and saved on the
// first call. Engine thread.
std::string codeSynchro(Depot& depot);

// Compares a received code with ours in constant time for equal lengths, so
// that answer timing does not reveal how many leading characters matched.
bool codeEgal(std::string_view recu, std::string_view attendu);

}  // namespace fieldleaf
