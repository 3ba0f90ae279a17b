/*
 * Builds the cards and pictures that go into a note, then turns the exported document into short
 * strings a test can compare. Docx copies the archive's members into memory when it is
 * constructed, and parses an XML part the first time it is asked for. The free functions walk
 * those parsed parts: paragraphesCorps goes through the body and hands paragraphs and tables to
 * texteParagraphe and texteTableau. The pugixml nodes they use are handles into documents owned by
 * Docx, so the Docx must outlive them.
 */
#pragma once

// Reading back a Word document for the tests: its members, each XML part
// parsed, the body as one line per block; and small pictures to put in it.

#include <vips/vips8>

#include <glib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include "core/exchange/zip.hpp"
#include "core/media/vips.hpp"
#include "core/model/record.hpp"

namespace fieldleaf::test {

// The "groupe" key is written only when a group id is given, so a free card has no such key at
// all.
inline Json texte(std::string id, std::string t, std::string groupe = "") {
    Json c{{"id", id}, {"type", "texte"}, {"texte", t}};
    if (!groupe.empty()) c["groupe"] = groupe;
    return c;
}

inline Json entete(std::string id, std::string t) {
    return Json{{"id", id}, {"type", "groupe"}, {"texte", t}};
}

// Encodes a black three-band picture; the suffix picks the format. libvips allocates the buffer,
// so the bytes are copied into the string before g_free releases it.
inline std::string image(int largeur, int hauteur, const char* suffixe) {
    media::initialiserVips();
    void* tampon = nullptr;
    std::size_t taille = 0;
    vips::VImage::black(largeur, hauteur, vips::VImage::option()->set("bands", 3))
        .write_to_buffer(suffixe, &tampon, &taille);
    std::string octets(static_cast<const char*>(tampon), taille);
    g_free(tampon);
    return octets;
}
inline std::string imagePng(int l, int h) {
    return image(l, h, ".png");
}
inline std::string imageJpeg(int l, int h) {
    return image(l, h, ".jpg");
}

struct Docx {
    struct Membre {
        std::string nom;
        int methode;
        std::string octets;
    };
    std::vector<Membre> membres;

    explicit Docx(const std::filesystem::path& chemin) {
        zip::Lecteur lecteur(chemin);
        for (const zip::Membre& m : lecteur.membres()) {
            Octets o = lecteur.lire(m, 1u << 30);
            membres.push_back({m.nom, m.methode, std::string(o.begin(), o.end())});
        }
    }

    // A missing name fails the test without stopping it. The static empty string keeps the
    // returned reference valid after the call.
    const std::string& texte(const std::string& nom) const {
        for (const Membre& m : membres)
            if (m.nom == nom) return m.octets;
        ADD_FAILURE() << "no member " << nom;
        static const std::string vide;
        return vide;
    }

    const pugi::xml_document& xml(const std::string& nom) const {
        auto& doc = analyses_[nom];
        if (!doc) {
            doc = std::make_unique<pugi::xml_document>();
            // For a missing member this text is empty, so the parse is reported as a second
            // failure. The empty document stays cached and later calls return it without parsing
            // again.
            const std::string& t = texte(nom);
            // Runs of spaces are text here.
            auto r =
                doc->load_buffer(t.data(), t.size(), pugi::parse_default | pugi::parse_ws_pcdata);
            EXPECT_TRUE(r) << nom << ": " << r.description();
        }
        return *doc;
    }

  private:
    // Mutable so that the const reader xml() can fill it.
    mutable std::map<std::string, std::unique_ptr<pugi::xml_document>> analyses_;
};

// "Id Type Target" of each relationship.
inline std::vector<std::string> relations(const pugi::xml_document& doc) {
    std::vector<std::string> sortie;
    for (auto r : doc.child("Relationships").children("Relationship"))
        sortie.push_back(std::string(r.attribute("Id").value()) + " " +
                         r.attribute("Type").value() + " " + r.attribute("Target").value());
    return sortie;
}

// A paragraph as text: "[Style] " when styled, its runs' texts, "⏎" for a
// line break, "<img N>" for a picture; a spacer is "~".
inline std::string texteParagraphe(pugi::xml_node p) {
    // pugixml returns null nodes and empty values for absent elements, so the chain needs no
    // checks. A paragraph with a run is read as text even if its spacing matches.
    auto espacement = p.child("w:pPr").child("w:spacing");
    if (std::string(espacement.attribute("w:line").value()) == "160" &&
        std::string(espacement.attribute("w:lineRule").value()) == "exact" && !p.child("w:r"))
        return "~";
    std::string t;
    if (auto style = p.child("w:pPr").child("w:pStyle"))
        t = "[" + std::string(style.attribute("w:val").value()) + "] ";
    for (auto r : p.children("w:r")) {
        if (r.child("w:br")) t += "⏎";
        if (auto d = r.child("w:drawing"))
            t += "<img " +
                 std::string(d.child("wp:inline").child("wp:docPr").attribute("id").value()) + ">";
        t += r.child("w:t").text().get();
    }
    return t;
}

// A row table as "width:paragraph/paragraph|width:…".
inline std::string texteTableau(pugi::xml_node tbl) {
    std::string t;
    for (auto tc : tbl.child("w:tr").children("w:tc")) {
        if (!t.empty()) t += "|";
        t += std::string(tc.child("w:tcPr").child("w:tcW").attribute("w:w").value()) + ":";
        // An empty first paragraph adds no text, so a flag rather than the string decides on the
        // slash: "Gras rouge", "" and "fin" in a 9638 cell give "9638:Gras rouge//fin".
        bool premier = true;
        for (auto p : tc.children("w:p")) {
            if (!premier) t += "/";
            t += texteParagraphe(p);
            premier = false;
        }
    }
    return t;
}

// The body's blocks in order, section properties left out.
inline std::vector<std::string> paragraphesCorps(const Docx& docx) {
    std::vector<std::string> sortie;
    for (auto n : docx.xml("word/document.xml").child("w:document").child("w:body").children()) {
        const std::string nom = n.name();
        if (nom == "w:p") sortie.push_back(texteParagraphe(n));
        if (nom == "w:tbl") sortie.push_back(texteTableau(n));
    }
    return sortie;
}

}  // namespace fieldleaf::test
