// bench_json_externe: the reader of outside JSON (lireJsonExterne) against the
// library's own tree builder (ordered_json::parse, what the reader used
// before: each new key scanned every key of its object), on the same texts in
// one run. Prints times and their ratio; never fails on a figure.
//
//   bench_json_externe [--runs R]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/base/json_externe.hpp"

namespace {

using Json = nlohmann::ordered_json;
using Horloge = std::chrono::steady_clock;

// A record with `n` distinct keys of its own ("k0000001":1, ...), the shape a
// stranger's or a broken phone's record may take.
std::string cles(std::size_t n, bool doublees) {
    std::string texte = R"({"id":"x","hlc":"001740816930123:00000:t")";
    char cle[32];
    for (int passe = 0; passe < (doublees ? 2 : 1); ++passe)
        for (std::size_t i = 0; i < n; ++i) {
            std::snprintf(cle, sizeof cle, ",\"k%07zu\":1", i);
            texte += cle;
        }
    return texte + "}";
}

// Ordinary records: small objects, many of them.
std::string records(std::size_t n) {
    std::string texte = R"({"type":"envoyer","notes":[)";
    for (std::size_t i = 0; i < n; ++i)
        texte +=
            R"({"id":"n)" + std::to_string(i) +
            R"(","hlc":"001740816930123:00000:t","titre":"Relevé","blocs":[{"id":"b","type":"texte","t":[1,2,3]},{"id":"c","type":"case","fait":false}],"supprime":false},)";
    texte.back() = ']';
    return texte + R"(,"code":"ABCDEFGH","version":2})";
}

double mediane(int fois, const std::function<void()>& f) {
    std::vector<double> ms;
    for (int i = 0; i < fois; ++i) {
        const auto debut = Horloge::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(Horloge::now() - debut).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int fois = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) fois = std::max(1, std::atoi(argv[i + 1]));

    struct Cas {
        const char* nom;
        std::string texte;
        bool reference;  // the old builder is quadratic: only where it ends
    };
    const Cas cas[] = {
        {"80 000 clés distinctes", cles(80'000, false), true},
        {"80 000 clés, chacune deux fois", cles(80'000, true), true},
        {"10 000 records ordinaires", records(10'000), true},
        {"800 000 clés distinctes", cles(800'000, false), false},
    };
    std::printf("%-34s %10s %14s %14s %8s\n", "texte", "Mo", "avant (ms)", "après (ms)", "ratio");
    for (const auto& c : cas) {
        std::size_t taille = 0;
        const double apres =
            mediane(fois, [&] { taille += fieldleaf::lireJsonExterne(c.texte).size(); });
        double avant = 0;
        // The old builder once: 80,000 keys take seconds.
        if (c.reference) avant = mediane(1, [&] { taille += Json::parse(c.texte).size(); });
        if (c.reference)
            std::printf("%-34s %10.2f %14.1f %14.1f %8.0f\n", c.nom, c.texte.size() / 1e6, avant,
                        apres, avant / apres);
        else
            std::printf("%-34s %10.2f %14s %14.1f %8s\n", c.nom, c.texte.size() / 1e6, "-", apres,
                        "-");
        if (taille == 0) std::printf("(rien lu)\n");
    }
    return 0;
}
