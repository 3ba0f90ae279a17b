#pragma once

// A failure that the page, the phones and the command line can tell apart:
// a short stable `code` ("image", "illisible", "stockage"…) that callers map
// to their own messages, and a detail text for logs and developers.
//
// Codes are part of the bridge: the page shows the catalogue text
// `erreurs.<code>`. Never rename one.

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fieldleaf {

class Erreur : public std::runtime_error {
  public:
    Erreur(std::string code, const std::string& detail)
        : std::runtime_error(detail), code_(std::move(code)) {}

    const std::string& code() const noexcept { return code_; }

  private:
    std::string code_;
};

// Codes shared by several layers.
namespace codes {
inline constexpr std::string_view kInconnu = "inconnu";      // anything unforeseen
inline constexpr std::string_view kArgument = "argument";    // missing or wrong argument
inline constexpr std::string_view kOperation = "operation";  // unknown operation name
inline constexpr std::string_view kFichier = "fichier";      // the system refused a read or write
inline constexpr std::string_view kPasUnFichier = "pasUnFichier";  // a folder, device or pipe
inline constexpr std::string_view kBase64 = "base64";              // text that does not decode
inline constexpr std::string_view kIntrouvable = "introuvable";    // no such file, stored or picked
inline constexpr std::string_view kStockage = "stockage";          // the database failed
inline constexpr std::string_view kTrop = "trop";                  // over a size limit
inline constexpr std::string_view kPasUnPdf =
    "pasUnPdf";                                        // bytes to open as a PDF that are not one
inline constexpr std::string_view kRefuse = "refuse";  // a path the user did not choose to write
}  // namespace codes

// A failure as it crosses a boundary: its code and its text.
struct DescriptionErreur {
    std::string code;
    std::string message;
};

// The one mapping from exceptions to codes: an Erreur keeps its code, an
// invalid argument is "argument", a system error "fichier", anything else
// "inconnu".
DescriptionErreur decrireErreur(std::exception_ptr erreur);

}  // namespace fieldleaf
