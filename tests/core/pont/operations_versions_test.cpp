// A note's versions as the page reads and restores them through the bridge.

#include <gtest/gtest.h>

#include "core/base/erreur.hpp"
#include "core/pont/operations.hpp"
#include "core/repository/depot_fixture.hpp"

namespace fieldleaf::test {
namespace {

class VersionsPontTest : public DepotTest {
  protected:
    Json appel(std::string_view operation, Json args = Json::object()) {
        return appeler(depot, operation, std::move(args));
    }
};

// A newer copy from a phone replaces the local note, and the replaced state becomes a version. The
// test then reads that version through the bridge and restores it.
TEST_F(VersionsPontTest, ThePageListsReadsAndRestoresWhatAPhoneReplaced) {
    const std::string id = texteDe(appel("creer"), "id");
    const std::string photo = fichier("photo", "jpeg");
    // Two photo blocks: the first key has a stored file, the second has none. That gives
    // lireVersion one address to fill and one to leave null.
    depot.modifier(id, [&](Json& note) {
        note["titre"] = "Relevé du PC";
        note["blocs"] =
            Json::array({{{"id", "p"}, {"type", "photo"}, {"cle", photo}},
                         {{"id", "m"}, {"type", "photo"}, {"cle", std::string(64, 'a')}}});
        return true;
    });
    Json recue = stockee(id);
    recue["titre"] = "Relevé du téléphone";
    // One millisecond ahead of the clock is enough for the phone's stamp to win over the local
    // one.
    recue["hlc"] = ecrireTampon({horloge.maintenantMs() + 1, 0, "telephone"});
    recue["appareil"] = "telephone";
    depot.recevoir(Json::array({recue}), Json::array());

    const Json liste = appel("versions", {{"noteId", id}});
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0]["local"], true);
    EXPECT_EQ(liste[0]["raison"], "fusion");
    EXPECT_EQ(liste[0]["apercu"], "Relevé du PC");
    // The clock has not moved since the merge, so the version's instant equals the present time.
    EXPECT_EQ(liste[0]["instant"], horloge.maintenantMs());
    EXPECT_EQ(appel("avisVersions", {{"noteId", id}}), true);
    // The notice is given once: the first call answers true and uses it up.
    EXPECT_EQ(appel("avisVersions", {{"noteId", id}}), false);

    const Json version = appel("lireVersion", {{"noteId", id}, {"version", liste[0]["id"]}});
    EXPECT_EQ(version["note"]["titre"], "Relevé du PC");
    EXPECT_EQ(version["adresses"][photo], "fieldleaf://app/f/" + photo);
    EXPECT_TRUE(version["adresses"][std::string(64, 'a')].is_null()) << "not on this device";

    const Json restauree = appel("restaurerVersion", {{"noteId", id}, {"version", liste[0]["id"]}});
    EXPECT_EQ(restauree["titre"], "Relevé du PC");
    EXPECT_EQ(texteDe(stockee(id), "titre"), "Relevé du PC");
    // Restoring loses nothing: the phone's state it replaces becomes a version in turn, placed
    // first in the list. It is not local, since it came from the phone.
    EXPECT_EQ(appel("versions", {{"noteId", id}})[0]["apercu"], "Relevé du téléphone");
    EXPECT_EQ(appel("versions", {{"noteId", id}})[0]["local"], false);

    EXPECT_TRUE(appel("versions", {{"noteId", "autre"}}).empty());
    // The version exists but belongs to another note, so the pair is not found and the answer is
    // null.
    EXPECT_TRUE(appel("lireVersion", {{"noteId", "autre"}, {"version", liste[0]["id"]}}).is_null());
    EXPECT_TRUE(appel("restaurerVersion", {{"noteId", id}, {"version", 999}}).is_null());
    try {
        appel("lireVersion", {{"noteId", id}, {"version", "1"}});
        ADD_FAILURE() << "a version id as text is refused";
    } catch (const Erreur& e) {
        EXPECT_EQ(e.code(), "argument");
    }
}

}  // namespace
}  // namespace fieldleaf::test
