#pragma once

// The engine thread: one io_context on its own thread owns the store and the
// repository. Everything that touches notes, folders, files or settings runs
// there, one task at a time, in the order it was handed over.

#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "core/model/horloge.hpp"
#include "core/repository/depot.hpp"
#include "core/store/stockage.hpp"

namespace fieldleaf {

class Moteur {
  public:
    // Starts the thread; the repository is not opened yet: run
    // executer([](Depot& d) { d.ouvrir(); }) and wait for it, so that an open
    // failure reaches the caller.
    Moteur(std::filesystem::path dossierDonnees, const HorlogeMurale& horloge);
    // Finishes the work already handed over, then joins the thread. Owners of
    // timers on contexte() cancel them first, or the wait lasts until they fire.
    ~Moteur();
    Moteur(const Moteur&) = delete;
    Moteur& operator=(const Moteur&) = delete;

    // Runs f(depot) on the engine thread; its result or exception arrives in
    // the future. Never wait on the future from the engine thread itself.
    template <class F>
    auto executer(F&& f) -> std::future<std::invoke_result_t<F, Depot&>> {
        using Resultat = std::invoke_result_t<F, Depot&>;
        auto promesse = std::make_shared<std::promise<Resultat>>();
        auto future = promesse->get_future();
        boost::asio::post(contexte_, [this, promesse, f = std::forward<F>(f)]() mutable {
            try {
                if constexpr (std::is_void_v<Resultat>) {
                    f(depot_);
                    promesse->set_value();
                } else {
                    promesse->set_value(f(depot_));
                }
            } catch (...) {
                promesse->set_exception(std::current_exception());
            }
        });
        return future;
    }

    // Runs f(depot) on the engine thread with no answer; an exception it throws
    // is written to the error output and does not stop the engine.
    void poster(std::function<void(Depot&)> tache);

    boost::asio::io_context& contexte() { return contexte_; }
    bool surLeMoteur() const { return std::this_thread::get_id() == fil_.get_id(); }

  private:
    Stockage stockage_;
    Depot depot_;
    boost::asio::io_context contexte_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> garde_;
    std::thread fil_;
};

}  // namespace fieldleaf
