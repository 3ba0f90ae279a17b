/*
 * Moves the reaction to SIGINT and SIGTERM out of the signal handler and into the Qt event loop.
 * The handler writes a byte to one end of a socket pair; a notifier on the other end reads it and
 * starts the shutdown there.
 */
#include "host/app/signaux.hpp"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace fieldleaf {

namespace {

int tube[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the pipe.
void surSignal(int) {
    char octet = 1;
    [[maybe_unused]] auto ecrit = ::write(tube[0], &octet, 1);
}

}  // namespace

void quitterSurSignal(std::function<void()> fermer) {
    // On failure no handler is installed and the signals keep their previous dispositions.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, tube) != 0) return;
    auto* notificateur =
        new QSocketNotifier(tube[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notificateur, &QSocketNotifier::activated,
                     [fermer = std::move(fermer), recus = 0]() mutable {
                         // One byte is read per activation, so two quick signals still count as
                         // two.
                         char octet;
                         [[maybe_unused]] auto lu = ::read(tube[1], &octet, 1);
                         if (fermer && recus++ == 0)
                             fermer();
                         else
                             QCoreApplication::quit();
                     });
    struct sigaction action {};
    action.sa_handler = surSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace fieldleaf
