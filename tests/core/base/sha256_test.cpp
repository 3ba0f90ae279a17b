// SHA-256 from libcrypto: the published vectors, and streamed pieces of any
// size giving the same digits as one pass (a restore hashes as it inflates).

#include "core/base/sha256.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/octets.hpp"

namespace fieldleaf::test {
namespace {

struct Vecteur {
    std::string entree;
    std::string attendu;
};

const std::vector<Vecteur>& vecteurs() {
    static const std::vector<Vecteur> v = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1'000'000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    return v;
}

TEST(Sha256, GivesThePublishedVectorsInOnePass) {
    for (const Vecteur& v : vecteurs())
        EXPECT_EQ(sha256Hex(v.entree), v.attendu) << v.entree.size();
}

TEST(Sha256, StreamedPiecesOfAnySizeGiveTheOnePassDigits) {
    // Sizes around the 64-byte block and odd ones, so pieces end mid-block.
    for (const std::size_t morceau : {1u, 3u, 63u, 64u, 65u, 1000u, 65537u}) {
        EmpreinteSha256 empreinte;
        for (const Vecteur& v : vecteurs()) {
            for (std::size_t i = 0; i < v.entree.size(); i += morceau)
                empreinte.ajouter(std::string_view(v.entree).substr(i, morceau));
            // finirHex ends one hashing; the next vector starts afresh on the same object.
            EXPECT_EQ(empreinte.finirHex(), v.attendu) << v.entree.size() << " par " << morceau;
        }
    }
}

TEST(Sha256, ContentHashedInPiecesEqualsContentHashedWhole) {
    const std::string octets(200'003, '\x9c');
    ContenuHacheEnCours enCours;
    for (std::size_t i = 0; i < octets.size(); i += 4099)
        enCours.ajouter(std::string_view(octets).substr(i, 4099));
    const ContenuHache contenu = std::move(enCours).finir();
    const ContenuHache entier = hacher(octets);
    EXPECT_EQ(contenu.octets(), octets);
    EXPECT_EQ(contenu.hash(), entier.hash());
    EXPECT_EQ(contenu.hash(), sha256Hex(octets));
}

}  // namespace
}  // namespace fieldleaf::test
