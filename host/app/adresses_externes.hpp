#pragma once

// The addresses the host hands to the system's programs (a browser, a mail
// program): the `ouvrir_url` command and the window's links follow this one
// rule, so that a page never gets a local file read, a file attached to a
// mail or another program started.
//
// Accepted: http and https with a host and no user name or password (the
// classic disguise of a link: "https://fieldleaf.fr@ailleurs.example/"), and
// mailto with its addresses only: no query, so no header such as
// "?attach=/etc/passwd", "?body=" or "?bcc=" (refused, never stripped: the
// page gets "adresse refusée" rather than a mail other than the one it
// asked). Every other scheme (file, javascript, data, ftp…) is refused.
//
// Any thread; no failure beyond the answer.

#include <QString>
#include <QUrl>
#include <optional>
#include <string_view>

namespace fieldleaf {

// For an address the web view already parsed (a link the window follows).
bool estAdresseExterne(const QUrl& url);

// For an address the page sent as text (`ouvrir_url`): read strictly, then the
// rule above; the text handed to the opener (fully encoded), or none.
std::optional<QString> adresseAOuvrir(std::string_view texte);

}  // namespace fieldleaf
