// A failure told to the user in their language: a catalogue key and its
// values, translated where it is shown (the command line's messages, whose
// language is known only once the data folder's setting is read). what() is
// the French text, for logs and callers that know no language.
#pragma once

#include <stdexcept>
#include <string>

#include "core/i18n/localisation.hpp"

namespace fieldleaf::i18n {

// A text in no language of ours (the system's own reason), shown as it is.
struct TexteTel {
    std::string texte;
};

class ErreurTraduite : public std::runtime_error {
  public:
    explicit ErreurTraduite(TexteTel tel) : std::runtime_error(tel.texte) {}
    explicit ErreurTraduite(std::string cle,
                            nlohmann::ordered_json valeurs = nlohmann::ordered_json::object())
        : std::runtime_error(Localisation("fr").traduire(cle, valeurs)),
          cle_(std::move(cle)),
          valeurs_(std::move(valeurs)) {}

    const std::string& cle() const { return cle_; }
    const nlohmann::ordered_json& valeurs() const { return valeurs_; }
    std::string texte(const Localisation& textes) const {
        return cle_.empty() ? std::string(what()) : textes.traduire(cle_, valeurs_);
    }

  private:
    std::string cle_;
    nlohmann::ordered_json valeurs_;
};

// The text of any exception for the user: a translated failure in `textes`'
// language, another one as it words itself.
inline std::string texteErreur(const std::exception& e, const Localisation& textes) {
    if (const auto* traduite = dynamic_cast<const ErreurTraduite*>(&e))
        return traduite->texte(textes);
    return e.what();
}

}  // namespace fieldleaf::i18n
