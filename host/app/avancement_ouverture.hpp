#pragma once

// What the user sees while the store opens: nothing when it is quick; when a
// store of an older version is being rebuilt and that takes more than a
// second, a progress window in the system's language.

#include <memory>

namespace fieldleaf {

class AvancementOuverture {
  public:
    AvancementOuverture();
    // Called on the Qt thread while the store opens, with the share done.
    void operator()(double part) const;

  private:
    struct Etat;
    std::shared_ptr<Etat> etat_;
};

}  // namespace fieldleaf
