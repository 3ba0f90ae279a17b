/*
 * Sends phone messages to the sync handler and checks both the answer and what the store holds
 * afterwards. Requests enter by three ways: brut takes a body as raw text, so it can be broken or
 * repeat a key; appel takes a Json message whose code and version the tests may leave out; traiter
 * is called directly when an answer must stay pending. Refusals are compared as whole objects,
 * then stockage and depot are read to see that a refused message left nothing behind. The tests
 * share depot, stockage, veille and contexte from the fixture, and within a test the cases of a
 * table share one store, so their order can matter.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "core/base/octets.hpp"
#include "synchro_fixture.hpp"

namespace fieldleaf::test {
namespace {

const Json kErreurCode = {{"erreur", "code"}};
const Json kErreurVersion = {{"erreur", "version"}};
const Json kErreurInconnu = {{"erreur", "inconnu"}};
// The order of the checks shows in the refusals. A wrong code with version 1 answers "code", so
// the version is not looked at first. Text that cannot be parsed answers "inconnu" before either
// check, while [1,2], which is valid JSON but holds no code, answers "code". An unknown or absent
// type is reported only once code and version are right.
TEST_F(SynchroTest, EnvelopeChecksCodeThenVersion) {
    const std::pair<std::string, Json> cas[] = {
        {R"({"type":"resume","code":"ABCD2345","version":1})", kErreurVersion},
        {R"({"type":"resume","code":"ABCD2345","version":"2"})", kErreurVersion},
        {R"({"type":"resume","code":"ABCD2345"})", kErreurVersion},
        {R"({"type":"resume","code":"abcd2345","version":2})", kErreurCode},
        {R"({"type":"resume","code":"WRONG234","version":1})", kErreurCode},
        {R"({"type":"resume","version":2})", kErreurCode},
        {R"({"type":"resume","code":12345678,"version":2})", kErreurCode},
        {R"([1,2])", kErreurCode},
        {R"({"type":"resume","code":"ABCD2345","version":2.0})", Json()},  // the number 2
        {R"(not json)", kErreurInconnu},
        {R"({"type":"resume","code":"ABCD2345","version":2)", kErreurInconnu},
        {"", kErreurInconnu},
        {R"({"type":"effacer","code":"ABCD2345","version":2})", kErreurInconnu},
        {R"({"code":"ABCD2345","version":2})", kErreurInconnu},
        // The envelope's fields come last and win over the message's own.
        {R"({"type":"resume","code":"XXXX","version":1,"code":"ABCD2345","version":2})", Json()},
    };
    for (const auto& [corps, attendu] : cas) {
        SCOPED_TRACE(corps);
        const Json r = Json::parse(brut(corps));
        // A null expectation marks a body that must be accepted. Its answer is a summary whose
        // other fields depend on the store, so only the version is compared.
        if (attendu.is_null()) {
            EXPECT_EQ(r["version"], 2);
        } else {
            EXPECT_EQ(r, attendu);
        }
    }
}

TEST_F(SynchroTest, WithoutAPairingCodeEverythingIsRefused) {
    gestionnaire = std::make_unique<GestionnaireSynchro>(depot, *veille, "", 300ms);
    EXPECT_EQ(appel({{"type", "resume"}, {"code", ""}}), kErreurCode);
}

TEST_F(SynchroTest, ResumeListsEveryStampDeletedRecordsAndFilesIncluded) {
    depot.recevoir(Json::array({note("n1", tampon(10)), note("n2", tampon(20), "", true)}),
                   Json::array({dossier("d1", tampon(5))}));
    const std::string hash = sha256Hex("contenu");
    // The size must agree with the bytes: "contenu" is 7 characters long, and the hash above is
    // taken from the same text.
    stockage.ecrireFichier({{"hash", hash}, {"type", "pdf"}, {"taille", 7}, {"nom", "a.pdf"}},
                           "contenu");
    // The raw answer is kept because its exact text matters: parsing and dumping it again gives
    // the same bytes only if it held no spare whitespace and its members were already in the order
    // the dump writes.
    const std::string texte =
        brut(Json({{"type", "resume"}, {"code", kCode}, {"version", 2}}).dump());
    const Json r = Json::parse(texte);
    EXPECT_EQ(texte, r.dump()) << "compact JSON";
    EXPECT_EQ(r["version"], 2);
    EXPECT_EQ(r["appareil"], depot.appareil());
    EXPECT_EQ(r["notes"], Json({{"n1", tampon(10)}, {"n2", tampon(20)}}));
    EXPECT_EQ(r["dossiers"], Json({{"d1", tampon(5)}}));
    EXPECT_EQ(r["fichiers"], Json::array({hash}));
    // Until names have been kept, the field is present but null; afterwards it is an object whose
    // list sits under "valeur".
    EXPECT_TRUE(r["nomsGroupes"].is_null());
    depot.retenirNomsGroupes(Json::array({"Cuisine"}));
    EXPECT_EQ(appel({{"type", "resume"}})["nomsGroupes"]["valeur"], Json::array({"Cuisine"}));
}

// Each of the three notes takes another branch of the merge: n1 goes from stamp 10 to 20 and is
// replaced, n2 arrives with the stored stamp 30 and keeps the title "pc", and n3 is not in the
// store, so it is added even though it arrives already deleted.
TEST_F(SynchroTest, EnvoyerMergesByStampAndTakesGroupNames) {
    depot.recevoir(Json::array({note("n1", tampon(10), "ancien"), note("n2", tampon(30), "pc")}),
                   Json::array());
    const Json r =
        appel({{"type", "envoyer"},
               {"notes", Json::array({note("n1", tampon(20), "nouveau"),
                                      note("n2", tampon(30), "même tampon"),
                                      note("n3", tampon(5), "inconnue", true)})},
               {"dossiers", Json::array({dossier("d1", tampon(1))})},
               {"nomsGroupes", {{"valeur", Json::array({"Salon"})}, {"hlc", tampon(40)}}}});
    EXPECT_EQ(r, kOk);
    EXPECT_EQ(stockage.lireNote("n1")->at("titre"), "nouveau");
    EXPECT_EQ(stockage.lireNote("n2")->at("titre"), "pc");  // equal stamp: not stored
    EXPECT_TRUE(stockage.lireNote("n3")->at("supprime").get<bool>());
    EXPECT_EQ(depot.tousDossiers().size(), 1u);
    EXPECT_EQ(depot.nomsGroupes(), Json::array({"Salon"}));
    // Fields this program does not know stay on the record.
    Json etrange = note("n4", tampon(50));
    // The nested value makes the comparison below cover more than the known fields: the stored
    // record has to equal the sent one as a whole.
    etrange["champ_futur"] = {{"x", 1}};
    EXPECT_EQ(appel({{"type", "envoyer"}, {"notes", {etrange}}, {"dossiers", Json::array()}}), kOk);
    EXPECT_EQ(*stockage.lireNote("n4"), etrange);
}

TEST_F(SynchroTest, BadEnvoyerChangesNothing) {
    const Json bonne = note("n1", tampon(10));
    // The faults are, in order: no notes, no folders, notes given as an object, group names
    // without their stamp, and group names that are plain text. The last two carry a valid note,
    // so they would store it if the notes were merged before the group names had been checked.
    const Json cas[] = {
        {{"type", "envoyer"}, {"dossiers", Json::array()}},
        {{"type", "envoyer"}, {"notes", Json::array({bonne})}},
        {{"type", "envoyer"}, {"notes", {{"id", "x"}}}, {"dossiers", Json::array()}},
        {{"type", "envoyer"},
         {"notes", Json::array({bonne})},
         {"dossiers", Json::array()},
         {"nomsGroupes", {{"valeur", Json::array()}}}},
        {{"type", "envoyer"},
         {"notes", Json::array({bonne})},
         {"dossiers", Json::array()},
         {"nomsGroupes", "Salon"}},
    };
    for (const auto& requete : cas) {
        SCOPED_TRACE(requete.dump());
        EXPECT_EQ(appel(requete), kErreurInconnu);
        // The store is read after every case, not once at the end, so that a leftover is reported
        // under the request that caused it.
        EXPECT_TRUE(depot.toutesNotes().empty());
        EXPECT_TRUE(depot.reglageNomsGroupes().is_null());
    }
}

// A phone sends the same records at every pass: one it cannot have meant must
// not keep the others from the PC.
TEST_F(SynchroTest, EnvoyerSkipsBrokenRecordsAndStoresTheOthers) {
    const std::pair<const char*, Json> casses[] = {
        {"not an object", 3},
        {"no stamp", {{"id", "x1"}}},
        {"no id", {{"hlc", tampon(1)}}},
        {"empty id", {{"id", ""}, {"hlc", tampon(1)}}},
        {"id not text", {{"id", 4}, {"hlc", tampon(1)}}},
        {"stamp not text", {{"id", "x2"}, {"hlc", 5}}},
    };
    int i = 0;
    for (const auto& [nom, casse] : casses) {
        SCOPED_TRACE(nom);
        const std::string n = "n" + std::to_string(i), d = "d" + std::to_string(i);
        // Raised before the checks so that i is also the expected count. In the second round the
        // names are n1 and d1, i becomes 2, and two notes and two folders must be stored.
        ++i;
        // The broken record stands on both sides of the good note and after the good folder:
        // reading must go on past a bad record, and one at the end must not undo what came before
        // it.
        EXPECT_EQ(appel({{"type", "envoyer"},
                         {"notes", Json::array({casse, note(n, tampon(10)), casse})},
                         {"dossiers", Json::array({dossier(d, tampon(10)), casse})}}),
                  kOk);
        EXPECT_TRUE(stockage.lireNote(n));
        EXPECT_EQ(depot.tousDossiers().size(), static_cast<std::size_t>(i));
        EXPECT_EQ(depot.toutesNotes().size(), static_cast<std::size_t>(i));
    }
}

TEST_F(SynchroTest, DemanderAnswersStoredRecordsInStoreOrderAndSkipsUnknownIds) {
    depot.recevoir(
        Json::array({note("b", tampon(1)), note("a", tampon(2), "", true), note("c", tampon(3))}),
        Json::array({dossier("d2", tampon(1)), dossier("d1", tampon(1))}));
    // The notes were received as b, a, c and are asked for as c, zz, a, yet the answer is a, c: it
    // follows neither of those orders but that of the ids. Note a is marked deleted and is still
    // sent, since the phone has to learn of the deletion.
    Json r = appel({{"type", "demander"},
                    {"notes", Json::array({"c", "zz", "a"})},
                    {"dossiers", Json::array({"d1", "d9"})}});
    ASSERT_EQ(r["notes"].size(), 2u);
    EXPECT_EQ(r["notes"][0]["id"], "a");
    EXPECT_EQ(r["notes"][1]["id"], "c");
    EXPECT_EQ(r["notes"][0], *stockage.lireNote("a"));
    ASSERT_EQ(r["dossiers"].size(), 1u);
    EXPECT_EQ(r["dossiers"][0]["id"], "d1");

    // Many ids at once take the other path; same answer shape and order.
    Json beaucoup = Json::array();
    // With "b" added this makes 101 ids, of which only one exists.
    for (int i = 0; i < 100; ++i) beaucoup.push_back("absent" + std::to_string(i));
    beaucoup.push_back("b");
    r = appel({{"type", "demander"}, {"notes", beaucoup}, {"dossiers", Json::array()}});
    ASSERT_EQ(r["notes"].size(), 1u);
    EXPECT_EQ(r["notes"][0]["id"], "b");

    // An id that is not text refuses the whole request, unlike an unknown id, which is merely left
    // out. A missing list is refused too and does not count as an empty one.
    EXPECT_EQ(
        appel({{"type", "demander"}, {"notes", Json::array({1})}, {"dossiers", Json::array()}}),
        kErreurInconnu);
    EXPECT_EQ(appel({{"type", "demander"}, {"notes", Json::array()}}), kErreurInconnu);
}

// A row spoilt on disk, or stored before nesting was bounded, is left out of
// the answer; the others still go.
TEST_F(SynchroTest, DemanderSkipsStoredRecordsItCannotRead) {
    depot.recevoir(Json::array({note("a", tampon(1)), note("b", tampon(2)), note("c", tampon(3))}),
                   Json::array({dossier("d1", tampon(1)), dossier("d2", tampon(1))}));
    std::string profond(600, '[');
    profond.append(600, ']');
    {
        // The rows are spoilt through a second connection, straight in the database, because a
        // merge would not let such values in. Only the valeur column changes: the id columns still
        // match, so the lookup finds the rows and it is their content that cannot be read. Note a
        // is cut JSON, note c is well formed but 601 levels deep, and folder d1 is not JSON at
        // all.
        sqlite3* base = nullptr;
        ASSERT_EQ(sqlite3_open(stockage.fichier().c_str(), &base), SQLITE_OK);
        const std::string sql =
            "UPDATE notes SET valeur = '{\"id\":\"a\",' WHERE id = 'a';"
            "UPDATE notes SET valeur = '{\"id\":\"c\",\"x\":" +
            profond +
            "}' WHERE id = 'c';"
            "UPDATE dossiers SET valeur = 'pas du JSON' WHERE id = 'd1';";
        EXPECT_EQ(sqlite3_exec(base, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(base);
    }
    const Json r = appel({{"type", "demander"},
                          {"notes", Json::array({"a", "b", "c"})},
                          {"dossiers", Json::array({"d1", "d2"})}});
    ASSERT_EQ(r["notes"].size(), 1u);
    EXPECT_EQ(r["notes"][0]["id"], "b");
    ASSERT_EQ(r["dossiers"].size(), 1u);
    EXPECT_EQ(r["dossiers"][0]["id"], "d2");
}

// Bodies come from anywhere: nesting is bounded, never a crash, and a string
// JavaScript cut inside a surrogate pair still arrives.
TEST_F(SynchroTest, NestingIsBoundedAndLoneSurrogatesAreReplaced) {
    const auto imbrique = [](std::size_t profondeur) {
        std::string t(profondeur, '[');
        t.append(profondeur, ']');
        return t;
    };
    const auto envoi = [&](const std::string& id, const std::string& champ) {
        // Envelope, list and note make 3 levels around the field.
        return R"({"type":"envoyer","notes":[{"id":")" + id + R"(","hlc":")" + tampon(10) +
               R"(","x":)" + champ + R"(}],"dossiers":[],"code":")" + kCode + R"(","version":2})";
    };
    struct Cas {
        const char* nom;
        std::string corps;
        Json attendu;
    };
    // The limit lies between the first two cases: 509 + 3 = 512 levels pass and 510 + 3 = 513 do
    // not. The deep body with a wrong code still answers "code", so its envelope is read in spite
    // of the nesting, whereas the same depth at the top level leaves no envelope to read and
    // answers "inconnu".
    const Cas cas[] = {
        {"512 levels", envoi("n512", imbrique(509)), kOk},
        {"513 levels", envoi("n513", imbrique(510)), kErreurInconnu},
        {"a million levels", envoi("nm", imbrique(1'000'000)), kErreurInconnu},
        {"a million open", envoi("no", std::string(1'000'000, '[')), kErreurInconnu},
        {"a million levels, wrong code",
         R"({"x":)" + imbrique(1'000'000) + R"(,"code":"AAAAAAAA","version":2})", kErreurCode},
        {"a million levels at the top", imbrique(1'000'000), kErreurInconnu},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(Json::parse(brut(c.corps)), c.attendu);
    }
    EXPECT_TRUE(stockage.lireNote("n512"));
    EXPECT_FALSE(stockage.lireNote("n513"));
    EXPECT_FALSE(stockage.lireNote("nm"));

    // Written by hand so that the escapes reach the handler as they are. It holds a high half
    // alone at the end of a string, a low half alone at the start of another, and one complete
    // pair. The lone halves each become U+FFFD, the bytes EF BF BD, while the pair must come
    // through as one four-byte character.
    const std::string coupe =
        R"({"type":"envoyer","notes":[{"id":"s","hlc":")" + tampon(10) +
        R"(","titre":"Tableau \ud83d","blocs":[{"texte":"\udc00 fin \ud83d\ude00"}]}],)"
        R"("dossiers":[],"code":")" +
        kCode + R"(","version":2})";
    EXPECT_EQ(Json::parse(brut(coupe)), kOk);
    const Json stockee = *stockage.lireNote("s");
    EXPECT_EQ(stockee["titre"], "Tableau \xEF\xBF\xBD");
    EXPECT_EQ(stockee["blocs"][0]["texte"], "\xEF\xBF\xBD fin \xF0\x9F\x98\x80");
}

// A phone whose clock runs ahead (by less than the day the PC takes) sends
// its stamp again and again: the PC's clock keeps 15 + 5 digits and its own
// stamps stay newest. (Further ahead, see tampons_recus_test.cpp.)
TEST_F(SynchroTest, ManyReceivesOfAFutureStampKeepTheClockInShape) {
    const std::int64_t avance = kDebut + 3'600'000;
    const std::string futur = tampon(avance);
    std::string corps = R"({"type":"envoyer","notes":[)";
    const std::string record = note("n", futur).dump();
    // One more than 100,000 copies, because five digits stop at 99999. Counting one step per copy
    // from 0, the 99,999th copy fills the counter, the next carries into the time and sets the
    // counter back to 0, and the last makes it 1. That is the avance + 1 and 1 expected below.
    for (int i = 0; i < 100'001; ++i) {
        if (i) corps += ',';
        corps += record;
    }
    corps += R"(],"dossiers":[],"code":")" + kCode + R"(","version":2})";
    EXPECT_EQ(Json::parse(brut(corps)), kOk);
    EXPECT_EQ(depot.horloge(), ecrireTampon({avance + 1, 1, depot.appareil()}));
    const std::string local = depot.tic();
    EXPECT_EQ(local, ecrireTampon({avance + 1, 2, depot.appareil()}));
    // This compares text, which follows the order of the stamps only while their number fields
    // keep a fixed width.
    EXPECT_GT(local, futur);
}

TEST_F(SynchroTest, DeposerStoresCheckedBytesAndFichierGivesThemBack) {
    int notifications = 0;
    depot.surChangement([&] { ++notifications; });
    // The length is given because the bytes contain a zero: built from the literal alone, the
    // string would end there, after 8 bytes instead of 11.
    const std::string octets("\x89PNG\r\n\x1a\n\0\x01\x02", 11);
    const Json descripteur = {
        {"hash", sha256Hex(octets)}, {"type", "png"}, {"taille", 11}, {"nom", nullptr}};
    EXPECT_EQ(
        appel({{"type", "deposer"}, {"fichier", descripteur}, {"donnees", versBase64(octets)}}),
        kOk);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(stockage.lireFichier(sha256Hex(octets)), octets);
    EXPECT_EQ(*stockage.lireDescripteur(sha256Hex(octets)), descripteur);

    const Json r = appel({{"type", "fichier"}, {"hash", sha256Hex(octets)}});
    EXPECT_EQ(r["fichier"], descripteur);
    EXPECT_EQ(depuisBase64(r["donnees"].get<std::string>()), octets);

    // An unknown hash, a number and a text that is no hash all get the same "introuvable", not the
    // "inconnu" of a malformed request.
    for (const Json& hash : {Json(sha256Hex("autre")), Json(12), Json("../x")}) {
        EXPECT_EQ(appel({{"type", "fichier"}, {"hash", hash}}), Json({{"erreur", "introuvable"}}));
    }
}

TEST_F(SynchroTest, BadDeposerStoresNothing) {
    const std::string octets = "bytes of a photo";
    // This descriptor is right in every field, 16 being the length of the text above, so each case
    // below fails through its own fault alone. For the extra "=": 16 bytes encode to 24
    // characters, and one more makes 25, which is not a multiple of four.
    const Json bon = {
        {"hash", sha256Hex(octets)}, {"type", "jpeg"}, {"taille", 16}, {"nom", nullptr}};
    Json fauxHash = bon;
    fauxHash["hash"] = sha256Hex("something else");
    Json sansHash = bon;
    sansHash.erase("hash");
    const Json cas[] = {
        {{"type", "deposer"}, {"fichier", fauxHash}, {"donnees", versBase64(octets)}},
        {{"type", "deposer"}, {"fichier", sansHash}, {"donnees", versBase64(octets)}},
        {{"type", "deposer"}, {"fichier", bon}, {"donnees", versBase64(octets) + "="}},
        {{"type", "deposer"}, {"fichier", bon}, {"donnees", "!!!!"}},
        {{"type", "deposer"}, {"fichier", bon}},
        {{"type", "deposer"}, {"donnees", versBase64(octets)}},
        {{"type", "deposer"}, {"fichier", "x"}, {"donnees", versBase64(octets)}},
    };
    for (const auto& requete : cas) {
        SCOPED_TRACE(requete.dump());
        EXPECT_EQ(appel(requete), kErreurInconnu);
        EXPECT_TRUE(stockage.listerFichiers().empty());
    }
}

// Bodies of a megabyte and more are read by another reader (simdjson, in
// place): it must accept and refuse exactly what the ordinary one does.
TEST_F(SynchroTest, LargeBodiesAreCheckedAsStrictlyAsSmallOnes) {
    std::string octets(3 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < octets.size(); ++i) octets[i] = static_cast<char>(i * 31 + i / 7);
    const std::string base64 = versBase64(octets);
    const Json bon = {
        {"hash", sha256Hex(octets)}, {"type", "ifc"}, {"taille", octets.size()}, {"nom", "m.gz"}};
    const std::string enveloppe = R"("code":")" + std::string(kCode) + R"(","version":2)";
    // Within this test the name depot means this function and hides the fixture's store. Its parts
    // are raw text, not Json, so that a case can pass a broken descriptor or leave out a closing
    // quote.
    const auto depot = [&](const std::string& fichier, const std::string& donnees,
                           const std::string& envel) {
        return R"({"type":"deposer",)" + envel + R"(,"fichier":)" + fichier + R"(,"donnees":)" +
               donnees + "}";
    };
    const std::string quote = "\"";
    struct Cas {
        const char* nom;
        std::string corps;
        Json attendu;
    };
    Json fauxHash = bon;
    fauxHash["hash"] = sha256Hex("autre");
    std::string echappe = base64;  // "\/" is a JSON escape of "/"
    // The search resumes two characters on, past the backslash and the slash just written. From p
    // + 1 it would find that same slash again and never end.
    for (std::size_t p = echappe.find('/'); p != std::string::npos; p = echappe.find('/', p + 2))
        echappe.replace(p, 1, "\\/");
    // The accepted deposit must stay last: every refused case checks that no file is stored, and
    // would fail once one had been.
    const Cas cas[] = {
        {"wrong code",
         depot(bon.dump(), quote + base64 + quote, R"("code":"AAAAAAAA","version":2)"),
         Json{{"erreur", "code"}}},
        // Behind a wrong code, a large body's top level is only surveyed: a
        // text broken inside a nested value is a wrong code, one broken at
        // the top level is still unreadable.
        {"wrong code, broken inside",
         depot(R"({"hash":tru})", quote + base64 + quote, R"("code":"AAAAAAAA","version":2)"),
         Json{{"erreur", "code"}}},
        {"wrong code, cut short",
         depot(bon.dump(), quote + base64, R"("code":"AAAAAAAA","version":2)"), kErreurInconnu},
        {"wrong code given as a number",
         depot(bon.dump(), quote + base64 + quote, R"("code":12345678,"version":2)"),
         Json{{"erreur", "code"}}},
        {"no version",
         depot(bon.dump(), quote + base64 + quote, R"("code":")" + std::string(kCode) + quote),
         Json{{"erreur", "version"}}},
        {"hash of other bytes", depot(fauxHash.dump(), quote + base64 + quote, enveloppe),
         kErreurInconnu},
        {"bad Base64", depot(bon.dump(), quote + base64.substr(1) + "=" + quote, enveloppe),
         kErreurInconnu},
        {"data not text", depot(bon.dump(), "[" + quote + base64 + quote + "]", enveloppe),
         kErreurInconnu},
        {"descriptor not an object", depot(R"("x")", quote + base64 + quote, enveloppe),
         kErreurInconnu},
        {"not JSON after all", depot(bon.dump(), quote + base64 + quote, enveloppe) + ",",
         kErreurInconnu},
        {"text cut short", depot(bon.dump(), quote + base64, enveloppe), kErreurInconnu},
        {"escaped slashes", depot(bon.dump(), quote + echappe + quote, enveloppe),
         Json{{"ok", true}}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // Guards the test itself: a body under 1,048,576 bytes would not reach the reader meant
        // here, and the case would pass without testing it.
        ASSERT_GE(c.corps.size(), 1u << 20);
        EXPECT_EQ(Json::parse(brut(c.corps)), c.attendu);
        if (c.attendu != Json{{"ok", true}}) {
            EXPECT_TRUE(stockage.listerFichiers().empty());
        }
    }
    EXPECT_EQ(stockage.lireFichier(sha256Hex(octets)), octets);
    EXPECT_EQ(*stockage.lireDescripteur(sha256Hex(octets)), bon);

    // A large body that is not a deposit goes the ordinary way.
    Json notes = Json::array();
    // The titles alone make 3000 × 400 = 1,200,000 characters, enough to pass the megabyte.
    for (int i = 0; i < 3000; ++i)
        notes.push_back({{"id", "n" + std::to_string(i)},
                         {"hlc", "000001740816930:00000:tel"},
                         {"titre", std::string(400, 'x')}});
    const Json envoi = {{"type", "envoyer"}, {"notes", notes}, {"dossiers", Json::array()}};
    ASSERT_GE(envoi.dump().size(), 1u << 20);
    EXPECT_EQ(appel(envoi), kOk);
}

TEST_F(SynchroTest, AttendreAnswersAtOnceForNullOrAnotherGeneration) {
    const auto g = veille->generation();
    EXPECT_EQ(g, kDebut);
    EXPECT_EQ(appel({{"type", "attendre"}, {"depuis", nullptr}}), Json({{"generation", g}}));
    EXPECT_EQ(appel({{"type", "attendre"}}), Json({{"generation", g}}));
    EXPECT_EQ(appel({{"type", "attendre"}, {"depuis", g - 1}}), Json({{"generation", g}}));
    // The current generation sent as text does not count as the same value as the number, so it
    // does not start a wait.
    EXPECT_EQ(appel({{"type", "attendre"}, {"depuis", std::to_string(g)}}),
              Json({{"generation", g}}));
}

TEST_F(SynchroTest, AttendreOnTheCurrentGenerationWaitsForAChangeOrTheLongestWait) {
    const auto g = veille->generation();
    auto debut = std::chrono::steady_clock::now();
    EXPECT_EQ(appel({{"type", "attendre"}, {"depuis", g}}), Json({{"generation", g}}));
    // When the wait runs out the answer carries the unchanged generation, the same text as an
    // immediate one; only the elapsed time tells the two apart.
    EXPECT_GE(std::chrono::steady_clock::now() - debut, 280ms);

    // A phone's merge during the wait: the next generation after the calm delay.
    std::optional<std::string> reponse;
    // Called directly because the answer has to stay open while the test sends another request.
    // The callback writes into a local variable, so reponse must outlive the wait.
    gestionnaire->traiter(
        Json({{"type", "attendre"}, {"depuis", g}, {"code", kCode}, {"version", 2}}).dump(),
        [&](std::string r) { reponse = std::move(r); });
    EXPECT_FALSE(reponse);
    EXPECT_EQ(veille->nombreAttentes(), 1u);
    EXPECT_EQ(
        appel(
            {{"type", "envoyer"}, {"notes", {note("n1", tampon(1))}}, {"dossiers", Json::array()}}),
        kOk);
    // An io_context that has stopped returns from run_for at once until it is restarted, and the
    // loop below would then spin without handling the pending answer.
    contexte.restart();
    const auto limite = std::chrono::steady_clock::now() + 5s;
    while (!reponse && std::chrono::steady_clock::now() < limite) contexte.run_for(10ms);
    // If the limit passes without an answer, "null" is parsed instead, so the test fails on the
    // comparison and does not read an empty optional.
    EXPECT_EQ(Json::parse(reponse.value_or("null")), Json({{"generation", g + 1}}));
    EXPECT_EQ(veille->nombreAttentes(), 0u);
}

}  // namespace
}  // namespace fieldleaf::test
