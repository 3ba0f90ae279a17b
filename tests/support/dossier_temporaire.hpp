/*
 * Builds the folder name from the process id, a counter shared by the whole process and a random
 * number, so that tests running side by side get separate paths.
 */
#pragma once

// A fresh folder under the system's temporary folder, removed with the object.

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include <unistd.h>

namespace fieldleaf::test {

class DossierTemporaire {
  public:
    DossierTemporaire() {
        static std::atomic<int> compteur{0};
        std::random_device alea;
        chemin_ = std::filesystem::temp_directory_path() /
                  ("fieldleaf-test-" + std::to_string(::getpid()) + "-" +
                   std::to_string(compteur++) + "-" + std::to_string(alea()));
        std::filesystem::create_directories(chemin_);
    }
    ~DossierTemporaire() {
        // The overload taking an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignore;
        std::filesystem::remove_all(chemin_, ignore);
    }
    // A copy would remove the same folder a second time, under its other owner.
    DossierTemporaire(const DossierTemporaire&) = delete;
    DossierTemporaire& operator=(const DossierTemporaire&) = delete;

    const std::filesystem::path& chemin() const { return chemin_; }

  private:
    std::filesystem::path chemin_;
};

}  // namespace fieldleaf::test
