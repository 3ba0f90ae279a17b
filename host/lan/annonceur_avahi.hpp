#pragma once

// The announcement through the Avahi daemon (avahi-client over D-Bus).
//
// Host name: Avahi answers for its own host name (the system's). When the
// announced label differs from it (POSTE_02 → poste-02), the label gets its
// own A records, one per interface and address, published without reverse
// records (those belong to the daemon and would collide). If the label's
// records collide anyway, the service falls back to the daemon's host name:
// phones find the hub by its "id" property, not by the host name.
//
// The daemon may be missing at start or restart later (upgrade, crash): the
// client waits for it and the records are registered again when it runs.
//
// Threads: Avahi calls back on its poll thread with the poll's lock held;
// mettreAJour() comes from the hub's thread and takes that lock.

#include <memory>
#include <string>

#include "host/lan/annonceur.hpp"

struct AvahiClient;
struct AvahiEntryGroup;
struct AvahiThreadedPoll;

namespace fieldleaf {

class AnnonceurAvahi final : public Annonceur {
  public:
    AnnonceurAvahi() = default;
    ~AnnonceurAvahi() override;
    AnnonceurAvahi(const AnnonceurAvahi&) = delete;
    AnnonceurAvahi& operator=(const AnnonceurAvahi&) = delete;

    void annoncer(const ServiceAnnonce& service) override;
    void mettreAJour(const ServiceAnnonce& service) override;

    // Called from Avahi's callbacks.
    void surEtatClient(AvahiClient* client, int etat);
    void surEtatGroupe(AvahiEntryGroup* groupe, int etat);

  private:
    // Creates or refills the entry group; returns an Avahi error code (0: done).
    int enregistrer(AvahiClient* client);
    void abandonnerGroupe();
    void reconnecter(AvahiClient* perdu);
    void liberer();
    void signaler(const std::string& raison);

    ServiceAnnonce service_;
    std::string instance_;    // may change after a name collision
    bool hotePropre_ = true;  // publish the label's own A records
    AvahiThreadedPoll* boucle_ = nullptr;
    bool lancee_ = false;  // the poll thread runs: failures are written, not thrown
    AvahiClient* client_ = nullptr;
    AvahiEntryGroup* groupe_ = nullptr;
    std::string erreur_;  // a failure inside avahi_client_new's first callback
};

}  // namespace fieldleaf
