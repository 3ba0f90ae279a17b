#pragma once

// A file descriptor closed on every path out (a failed check, an exception).
// `fermer` closes it early and says whether the close succeeded, which a
// writer must know (the data may only reach the disk then). Any thread.

#include <unistd.h>

#include <utility>

namespace fieldleaf {

class Descripteur {
  public:
    explicit Descripteur(int fd = -1) : fd_(fd) {}
    Descripteur(Descripteur&& autre) noexcept : fd_(autre.fd_) { autre.fd_ = -1; }
    Descripteur& operator=(Descripteur&& autre) noexcept {
        std::swap(fd_, autre.fd_);
        return *this;
    }
    Descripteur(const Descripteur&) = delete;
    Descripteur& operator=(const Descripteur&) = delete;
    ~Descripteur() {
        if (fd_ >= 0) ::close(fd_);
    }

    int get() const { return fd_; }

    // Closes now: 0, or -1 with errno set.
    int fermer() {
        const int resultat = ::close(fd_);
        fd_ = -1;
        return resultat;
    }

  private:
    int fd_;
};

}  // namespace fieldleaf
