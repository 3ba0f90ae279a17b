#include "host/lan/annonceur_avahi.hpp"

#include <arpa/inet.h>
#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include <iostream>
#include <map>
#include <stdexcept>
#include <vector>

namespace fieldleaf {

namespace {

void rappelClient(AvahiClient* c, AvahiClientState etat, void* soi) {
    static_cast<AnnonceurAvahi*>(soi)->surEtatClient(c, etat);
}

void rappelGroupe(AvahiEntryGroup* g, AvahiEntryGroupState etat, void* soi) {
    static_cast<AnnonceurAvahi*>(soi)->surEtatGroupe(g, etat);
}

std::string sansPointFinal(std::string nom) {
    if (!nom.empty() && nom.back() == '.') nom.pop_back();
    return nom;
}

}  // namespace

std::unique_ptr<Annonceur> creerAnnonceurSysteme() {
    return std::make_unique<AnnonceurAvahi>();
}

AnnonceurAvahi::~AnnonceurAvahi() {
    liberer();
}

void AnnonceurAvahi::liberer() {
    if (boucle_ && lancee_) avahi_threaded_poll_stop(boucle_);
    if (client_) avahi_client_free(client_);  // frees the group too
    client_ = nullptr;
    groupe_ = nullptr;
    if (boucle_) avahi_threaded_poll_free(boucle_);
    boucle_ = nullptr;
    lancee_ = false;
}

void AnnonceurAvahi::annoncer(const ServiceAnnonce& service) {
    if (boucle_) throw std::runtime_error("annonce déjà faite");
    if (service.interfaces.empty()) throw std::runtime_error("aucune interface réseau utilisable");
    service_ = service;
    instance_ = service.instance;
    hotePropre_ = true;
    erreur_.clear();
    boucle_ = avahi_threaded_poll_new();
    if (!boucle_) throw std::runtime_error("boucle Avahi impossible");
    try {
        int erreur = 0;
        // The first state change is reported from inside avahi_client_new,
        // before the poll thread runs: registration may already happen there.
        // NO_FAIL: with no daemon yet the client waits for one instead of failing.
        client_ = avahi_client_new(avahi_threaded_poll_get(boucle_), AVAHI_CLIENT_NO_FAIL,
                                   rappelClient, this, &erreur);
        if (!client_) throw std::runtime_error(avahi_strerror(erreur));
        if (!erreur_.empty()) throw std::runtime_error(erreur_);
        if (avahi_threaded_poll_start(boucle_) < 0) {
            throw std::runtime_error("boucle Avahi impossible");
        }
        lancee_ = true;
    } catch (...) {
        // Left clean, so that mettreAJour() may try again later.
        liberer();
        throw;
    }
}

void AnnonceurAvahi::mettreAJour(const ServiceAnnonce& service) {
    if (!boucle_) {
        // Nothing announced yet (no usable interface at start): try now.
        if (!service.interfaces.empty()) annoncer(service);
        return;
    }
    avahi_threaded_poll_lock(boucle_);
    if (service.instance != service_.instance) instance_ = service.instance;
    service_ = service;
    int e = 0;
    // Not running (no daemon, host renaming): the new list is registered
    // when the client reaches S_RUNNING.
    if (client_ && avahi_client_get_state(client_) == AVAHI_CLIENT_S_RUNNING) {
        if (groupe_) avahi_entry_group_reset(groupe_);
        e = enregistrer(client_);
    }
    avahi_threaded_poll_unlock(boucle_);
    if (e) throw std::runtime_error(avahi_strerror(e));
}

void AnnonceurAvahi::surEtatClient(AvahiClient* client, int etat) {
    switch (etat) {
        case AVAHI_CLIENT_S_RUNNING:
            if (int e = enregistrer(client)) signaler(avahi_strerror(e));
            break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The daemon is (re)naming its host: records come back once it runs.
            if (groupe_) avahi_entry_group_reset(groupe_);
            break;
        case AVAHI_CLIENT_CONNECTING:
            // No daemon: the client waits for one. Said once, at start; the hub
            // keeps serving and phones can still type the address.
            abandonnerGroupe();
            if (!lancee_) {
                std::cerr << kPrefixeErreurAnnonce << avahi_strerror(AVAHI_ERR_NO_DAEMON)
                          << std::endl;
            }
            break;
        case AVAHI_CLIENT_FAILURE: {
            const int e = avahi_client_errno(client);
            signaler(avahi_strerror(e));
            if (e == AVAHI_ERR_DISCONNECTED && lancee_) reconnecter(client);
            break;
        }
        default:
            break;
    }
}

void AnnonceurAvahi::abandonnerGroupe() {
    // The group lived in the daemon that went away: nothing to withdraw.
    if (groupe_) avahi_entry_group_free(groupe_);
    groupe_ = nullptr;
}

void AnnonceurAvahi::reconnecter(AvahiClient* perdu) {
    // A disconnected client stays dead: a new one waits for the daemon to
    // come back and registers again on S_RUNNING. Freeing the old client
    // from its own callback is what Avahi's tools do too.
    abandonnerGroupe();
    avahi_client_free(perdu);
    client_ = nullptr;
    int erreur = 0;
    AvahiClient* nouveau = avahi_client_new(avahi_threaded_poll_get(boucle_), AVAHI_CLIENT_NO_FAIL,
                                            rappelClient, this, &erreur);
    if (!nouveau) {
        signaler(avahi_strerror(erreur));
        return;
    }
    client_ = nouveau;
}

void AnnonceurAvahi::surEtatGroupe(AvahiEntryGroup* groupe, int etat) {
    if (etat == AVAHI_ENTRY_GROUP_COLLISION) {
        if (hotePropre_) {
            // Someone else answers for the label: use the daemon's host name.
            hotePropre_ = false;
        } else {
            char* autre = avahi_alternative_service_name(instance_.c_str());
            instance_ = autre;
            avahi_free(autre);
        }
        avahi_entry_group_reset(groupe);
        if (int e = enregistrer(avahi_entry_group_get_client(groupe))) signaler(avahi_strerror(e));
    } else if (etat == AVAHI_ENTRY_GROUP_FAILURE) {
        signaler(avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(groupe))));
    }
}

int AnnonceurAvahi::enregistrer(AvahiClient* client) {
    if (!groupe_) {
        groupe_ = avahi_entry_group_new(client, rappelGroupe, this);
        if (!groupe_) return avahi_client_errno(client);
    }
    if (!avahi_entry_group_is_empty(groupe_)) return 0;

    const std::string hote = sansPointFinal(service_.hote);
    const char* fqdn = avahi_client_get_host_name_fqdn(client);
    const bool hoteDaemon = fqdn && hote == sansPointFinal(fqdn);
    const bool propre = hotePropre_ && !hoteDaemon;

    std::map<unsigned, std::vector<std::uint32_t>> parInterface;
    for (const auto& i : service_.interfaces) parInterface[i.index].push_back(i.ipv4);
    if (parInterface.empty()) return 0;  // every network left: the group stays empty

    const std::string id = "id=" + service_.id;
    const std::string nom = "nom=" + service_.nom;
    // Checked on the wire: the daemon writes Avahi's prepend-built list in
    // insertion order, so "id" goes in first, then "nom".
    AvahiStringList* txt = avahi_string_list_new(id.c_str(), nullptr);
    txt = avahi_string_list_add(txt, nom.c_str());

    int e = 0;
    for (const auto& [index, adresses] : parInterface) {
        const auto interface = static_cast<AvahiIfIndex>(index);
        if (propre) {
            for (auto ipv4 : adresses) {
                AvahiAddress a{};
                a.proto = AVAHI_PROTO_INET;
                a.data.ipv4.address = htonl(ipv4);
                e = avahi_entry_group_add_address(groupe_, interface, AVAHI_PROTO_INET,
                                                  AVAHI_PUBLISH_NO_REVERSE, hote.c_str(), &a);
                if (e == AVAHI_ERR_COLLISION) break;
                if (e) break;
            }
            if (e == AVAHI_ERR_COLLISION) {
                // The daemon already holds that name locally: fall back.
                hotePropre_ = false;
                avahi_string_list_free(txt);
                avahi_entry_group_reset(groupe_);
                return enregistrer(client);
            }
            if (e) break;
        }
        e = avahi_entry_group_add_service_strlst(
            groupe_, interface, AVAHI_PROTO_INET, AvahiPublishFlags(0), instance_.c_str(),
            std::string(kTypeService).c_str(), nullptr, propre ? hote.c_str() : nullptr,
            service_.port, txt);
        if (e == AVAHI_ERR_COLLISION) {
            char* autre = avahi_alternative_service_name(instance_.c_str());
            instance_ = autre;
            avahi_free(autre);
            avahi_string_list_free(txt);
            avahi_entry_group_reset(groupe_);
            return enregistrer(client);
        }
        if (e) break;
    }
    avahi_string_list_free(txt);
    if (e) return e;
    return avahi_entry_group_commit(groupe_);
}

void AnnonceurAvahi::signaler(const std::string& raison) {
    if (!lancee_) {
        // Still inside annoncer(): it throws with this reason.
        if (erreur_.empty()) erreur_ = raison;
        return;
    }
    std::cerr << kPrefixeErreurAnnonce << raison << std::endl;
}

}  // namespace fieldleaf
