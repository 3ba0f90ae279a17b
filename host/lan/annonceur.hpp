#pragma once

// Multicast DNS announcement of the hub, behind an interface so that each
// system brings its own responder (Avahi here; DnsServiceRegister on Windows).

#include <memory>
#include <string>

#include "host/lan/noms_annonce.hpp"

namespace fieldleaf {

class Annonceur {
  public:
    virtual ~Annonceur() = default;
    // Registers the service and keeps it up while the object lives. Throws
    // std::runtime_error with the reason when the responder refuses; later
    // failures are written to stderr with the same prefix.
    virtual void annoncer(const ServiceAnnonce& service) = 0;

    // The interfaces changed (a network joined, a new DHCP address): the
    // records follow `service`. Throws like annoncer(). Responders that
    // cannot edit their records announce again.
    virtual void mettreAJour(const ServiceAnnonce& service) { annoncer(service); }
};

// The system's responder.
std::unique_ptr<Annonceur> creerAnnonceurSysteme();

inline constexpr std::string_view kPrefixeErreurAnnonce = "annonce mDNS impossible : ";

}  // namespace fieldleaf
