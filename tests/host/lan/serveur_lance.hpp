/*
 * Runs a ServeurHttp on a private io_context driven by one background thread. The constructor
 * opens and starts the server before that thread exists, so no handler runs during the set-up, and
 * the destructor joins the thread before it destroys the server.
 */
#pragma once

// A listener on 127.0.0.1 with its own LAN thread, for tests.

#include <memory>
#include <optional>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "host/lan/serveur_http.hpp"

namespace fieldleaf::test {

class ServeurLance {
  public:
    ServeurLance(OptionsServeur options, ServeurHttp::Relais relais) {
        // Overwrites the caller's address, so the listener stays on loopback.
        options.adresse = "127.0.0.1";
        serveur_ = std::make_unique<ServeurHttp>(ioc_, std::move(options), std::move(relais));
        serveur_->ouvrir();
        serveur_->demarrer();
        fil_ = std::thread([this] { ioc_.run(); });
    }
    ~ServeurLance() {
        boost::asio::post(ioc_, [this] { serveur_->fermer(); });
        garde_.reset();
        ioc_.stop();
        fil_.join();
        serveur_.reset();
    }
    ServeurHttp& serveur() { return *serveur_; }
    std::uint16_t port() const { return serveur_->port(); }

  private:
    boost::asio::io_context ioc_;
    // Keeps run() from returning while the server has nothing pending.
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> garde_{
        ioc_.get_executor()};
    std::unique_ptr<ServeurHttp> serveur_;
    std::thread fil_;
};

}  // namespace fieldleaf::test
