// The addresses the host hands to the system's programs: the text the page
// sends to `ouvrir_url` (read strictly) and the links the web view follows.
// What a page could slip past a loose rule: local files, attachments, other
// programs, credentials that hide the real host.

#include <gtest/gtest.h>

#include "host/app/adresses_externes.hpp"

using namespace fieldleaf;

namespace {

struct Cas {
    const char* adresse;
    bool acceptee;
};

constexpr Cas kCas[] = {
    // What the page's links and the help really use.
    {"https://fieldleaf.fr/aide", true},
    {"http://fieldleaf.fr", true},
    {"https://fieldleaf.fr:8443/aide?page=2#haut", true},
    {"HTTPS://Fieldleaf.fr/aide", true},
    {"mailto:a@b.fr", true},
    {"MAILTO:a@b.fr", true},
    {"mailto:a@b.fr,c@d.fr", true},
    // No host: a local path dressed as a web address.
    {"http:/etc/passwd", false},
    {"https:///etc/passwd", false},
    {"http:etc/passwd", false},
    {"https://", false},
    // Headers in a mail: attachments, a hidden copy, a body.
    {"mailto:?attach=/etc/passwd", false},
    {"mailto:a@b.fr?attach=/etc/passwd", false},
    {"MAILTO:a@b.fr?ATTACH=/etc/passwd", false},
    {"mailto:a@b.fr?bcc=c@d.fr", false},
    {"mailto:a@b.fr%3Fattach=/etc/passwd", false},
    {"mailto:", false},
    {"mailto://b.fr/a", false},
    // A user name or password before the host.
    {"https://fieldleaf.fr@ailleurs.example/", false},
    {"https://moi:secret@fieldleaf.fr/", false},
    {"https://moi@fieldleaf.fr/", false},
    // An empty one hides nothing: it is dropped.
    {"http://@fieldleaf.fr/", true},
    // Other schemes.
    {"file:///etc/passwd", false},
    {"FILE:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"JavaScript:alert(document.cookie)", false},
    {"data:text/html,<script>alert(1)</script>", false},
    {"ftp://fieldleaf.fr/", false},
    {"fieldleaf://app/index.html", false},
    {"/etc/passwd", false},
    {"", false},
    // Not an address at all under strict reading.
    {"https://fieldleaf.fr/a b", false},
    {"https://fieldleaf.fr\\@ailleurs.example/", false},
};

}  // namespace

TEST(AdressesExternes, TheCommandAcceptsWebAddressesAndBareMailOnly) {
    for (const Cas& c : kCas) {
        SCOPED_TRACE(c.adresse);
        EXPECT_EQ(adresseAOuvrir(c.adresse).has_value(), c.acceptee);
    }
}
