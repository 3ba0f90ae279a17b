/*
 * Holds the interface's translation catalogues to a chain of comparisons: the French file against
 * the key list kCles, each available language against French, and the answers of Localisation
 * against the files themselves. The JSON is read from disk, flattened into maps from dotted key to
 * text, and cached per language, so the tests share one reading and can run in any order. The
 * remaining tests look at the wording: a sample of exact French texts, forbidden forms, permitted
 * markup, and texts that are really lists. A new message therefore needs its key in kCles and a
 * text in every language's file.
 */
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/i18n/localisation.hpp"

namespace fieldleaf::i18n {
namespace {

using Textes = std::map<std::string, std::string>;

// Every message of the program, by group; plural pairs appear as their two entries.
const std::vector<std::pair<std::string, std::vector<std::string>>> kCles = {
    {"app", {"nom"}},
    {"clavier", {"ctrl", "maj", "infobulle", "echap"}},
    {"demarrage", {"miseAJour"}},
    {"liste",
     {"aTraiter",
      "traite",
      "rechercher",
      "trier",
      "filtre",
      "enleverFiltre",
      "vide",
      "videRecherche",
      "nouvelle",
      "modifieeLe",
      "passeeTraite",
      "passeeATraiter",
      "annuler",
      "reglages",
      "creeeLe",
      "tous",
      "trierLabel",
      "trierNotes",
      "videRechercheTraite",
      "videRechercheTous",
      "videTraite",
      "rienATraiter",
      "videDossier",
      "traitee",
      "astuceATraiter",
      "astuceTraite",
      "astuceTous",
      "ok",
      "ranger",
      "supprimer",
      "marquerTraitee",
      "remettreATraiter",
      "supprimerNote",
      "importer",
      "fermer",
      "menu",
      "exporter",
      "nomsGroupes"}},
    {"dossiers",
     {"titre", "toutes", "sans", "nouveau", "renommer", "supprimer", "aide", "aidePc", "nomNouveau",
      "nouveauNom", "ok", "supprimerQuestion", "oui", "rangerDans", "sortir", "rangee", "sortie",
      "fermer"}},
    {"corbeille",
     {"titre", "supprimeeLe", "noteSupprimee", "noteRestauree", "restaurer",
      "supprimerDefinitivement", "supprimerQuestion", "vider", "viderQuestion_one",
      "viderQuestion_other", "vide", "videRecherche", "aide", "rechercher", "fermer"}},
    {"tri", {"modif-recent", "modif-ancien", "cree-recent", "cree-ancien", "titre-az", "titre-za"}},
    {"note",
     {"retour",
      "titre",
      "sansTitre",
      "photos",
      "commentaire",
      "texte",
      "groupe",
      "photo",
      "galerie",
      "ajouterTexte",
      "marquerTraite",
      "marquerATraiter",
      "supprimer",
      "supprimerNote",
      "supprimerBloc",
      "supprimerCarte_one",
      "supprimerCarte_other",
      "pdf",
      "fermer",
      "photoIllisible",
      "glisser",
      "cocher",
      "cocherCarte",
      "poubelleCarte",
      "photoAbsente",
      "ouvrir",
      "nbPhotos_one",
      "nbPhotos_other",
      "nbElements_one",
      "nbElements_other",
      "replier",
      "deplier",
      "ajouter",
      "degrouper",
      "groupeVide",
      "pageVide",
      "pdfBouton",
      "pasUnPdf",
      "pdfTropGros",
      "ajouterDans",
      "ceGroupe",
      "prendrePhoto",
      "photosGalerie",
      "coches_one",
      "coches_other",
      "grouper",
      "sortir",
      "fusionner",
      "defusionner",
      "confirmerFusion_one",
      "confirmerFusion_other",
      "confirmerDefusion",
      "toutDecocher",
      "nomGroupe",
      "suggestionsGroupes",
      "grouperTitre_one",
      "grouperTitre_other",
      "creerGroupe",
      "ouGroupeExistant",
      "annuler",
      "photoSuivante",
      "termine",
      "photosPrises_one",
      "photosPrises_other",
      "rangerPhotos",
      "toutDansUneCarte",
      "uneCarteParPhoto",
      "maquette",
      "maquetteIfc",
      "ifcBouton",
      "ouvrir3d",
      "pasUneMaquette",
      "preparationMaquette",
      "maquetteTropGrosse",
      "maquetteIllisible",
      "maquetteAbsente",
      "vueMaquette",
      "sauvegardeEchouee",
      "supprimeeAilleurs",
      "reessayer"}},
    {"edition", {"couper", "copier", "coller", "toutSelectionner"}},
    {"dialogues",
     {"images", "pdf", "ifc", "tous", "word", "maquette", "enregistrer", "dossier", "ouvrir"}},
    {"riche",
     {"commentaire",
      "commentairePhoto",
      "commentaireDocument",
      "texte",
      "texteNom",
      "case",
      "taille",
      "couleur",
      "gras",
      "italique",
      "souligne",
      "barre",
      "lettreGras",
      "lettreItalique",
      "lettreSouligne",
      "lettreBarre",
      "petit",
      "normal",
      "grand",
      "titre",
      "couleurNormale",
      "rouge",
      "orange",
      "vert",
      "bleu",
      "violet"}},
    {"reglages",
     {"titre",         "langue",          "langueAuto",    "theme",       "themeAuto",
      "themeClair",    "themeSombre",     "importer",      "importee",    "ajouterQuestion",
      "ajouter",       "importIllisible", "importVersion", "synchro",     "confidentialite",
      "version",       "synchroPcTexte",  "adressesPc",    "codeSynchro", "synchroPcAide",
      "aucuneAdresse", "noteExemple"}},
    {"dessin",
     {"photo",
      "fermer",
      "photoOrigine",
      "supprimerDessin",
      "dessiner",
      "partager",
      "confirmerSuppression",
      "origineAbsente",
      "photoIllisible",
      "annuler",
      "effacerDernier",
      "enregistrer",
      "couleur",
      "fin",
      "epais",
      "surligneur",
      "regle",
      "tournerRegle",
      "abandonner",
      "abandonnerOui",
      "erreur"}},
    {"visionneuse", {"precedente", "suivante", "position", "agrandir", "reduire", "ajuster"}},
    {"ocr",
     {"bouton", "titre", "copier", "copie", "ajouter", "vide", "lecture", "impossible",
      "toutCopier", "toucherLigne"}},
    {"menuNote",
     {"menu",
      "toutOuvrir",
      "toutRefermer",
      "exportPdf",
      "imprimer",
      "exportWord",
      "fermer",
      "photoAbsente",
      "documentJoint",
      "groupe",
      "sansTitre",
      "noteVide",
      "nomFichier",
      "impressionImpossible",
      "wordImpossible",
      "envoyerBrivane",
      "brivaneImpossible",
      "aucuneAppPdf",
      "pdfIntrouvable",
      "affichage",
      "compact",
      "elargi",
      "maquetteJointe",
      "pdfImpossible"}},
    {"nomsGroupes",
     {"titre", "aide", "ajouter", "enregistrer", "origine", "origineQuestion", "origineOui", "vide",
      "nom", "monter", "descendre", "supprimer"}},
    {"miseAJour", {"texte", "installer", "enCours", "progression", "echec"}},
    {"sauvegarde",
     {"titre",
      "texte",
      "sauvegarder",
      "enCours",
      "restaurer",
      "derniere",
      "jamais",
      "aide",
      "erreur",
      "illisible",
      "version",
      "question_one",
      "question_other",
      "restaurerOui",
      "restauree_one",
      "restauree_other",
      "erreurRestauration",
      "rappelTitre",
      "rappelTexte",
      "rappelJamais",
      "plusTard",
      "parReglages",
      "dejaAJour",
      "autoTitre",
      "autoTexte",
      "autoChoisir",
      "autoChanger",
      "autoArreter",
      "autoDossier",
      "autoAucun",
      "autoFaite",
      "autoErreur"}},
    {"exemple",
     {"titre",        "intro",    "formeTitre",  "forme",    "casesTitre",      "cases",
      "photoTitre",   "photo",    "fusionTitre", "fusion",   "affichageTitre",  "affichage",
      "pdfTitre",     "pdfNom",   "pdf",         "ifcTitre", "ifcNom",          "ifc",
      "groupesTitre", "groupes1", "groupes2",    "groupes3", "sauvegardeTitre", "sauvegarde",
      "synchroTitre", "synchro",  "fin"}},
    {"maquette",
     {"partager",
      "elements",
      "fermer",
      "ouverture",
      "lecture",
      "grosse",
      "tropGrosse",
      "impossible",
      "illisible",
      "aucuneForme",
      "etage",
      "etageN",
      "tousEtages",
      "recentrer",
      "photo",
      "vueAjoutee",
      "photoImpossible",
      "nom",
      "type",
      "description",
      "repere",
      "proprietes",
      "oui",
      "non",
      "types.mur",
      "types.murRideau",
      "types.dalle",
      "types.toiture",
      "types.poutre",
      "types.poteau",
      "types.montant",
      "types.plaque",
      "types.porte",
      "types.fenetre",
      "types.escalier",
      "types.voleeEscalier",
      "types.rampe",
      "types.voleeRampe",
      "types.gardeCorps",
      "types.revetement",
      "types.fondation",
      "types.pieu",
      "types.piece",
      "types.ouverture",
      "types.mobilier",
      "types.element",
      "types.conduit",
      "types.tuyau",
      "types.gaine",
      "types.cable",
      "types.cheminCables",
      "types.raccord",
      "types.raccordTuyau",
      "types.raccordGaine",
      "types.terminal",
      "types.sanitaire",
      "types.luminaire",
      "types.prise",
      "types.interrupteur",
      "types.appareilElectrique",
      "types.tableauElectrique",
      "types.boucheAir",
      "types.vanne",
      "types.pompe",
      "types.chaudiere",
      "types.radiateur",
      "types.regulateur",
      "types.equipement",
      "types.etage",
      "types.batiment",
      "types.terrain"}},
    {"fils", {"titre",        "filN",        "nom",          "type",       "couleur",
              "reserve",      "afficher",    "tracer",       "supprimer",  "supprimerQuestion",
              "nouveau",      "vide",        "sansNom",      "sansType",   "nbFils_one",
              "nbFils_other", "detail",      "deReserve",    "recap",      "recapAjoute",
              "recapTitre",   "recapTotal",  "annulerPoint", "terminer",   "aideDebut",
              "aideSuite",    "masquerAide", "aide",         "suggestions"}},
    {"versions",
     {"menu", "titre", "aide", "aucune", "cetOrdinateur", "autreAppareil", "sansTexte", "fusion",
      "restauration", "import", "edition", "lecture", "restaurer", "restauree", "toutes", "avis",
      "voir"}},
    // Sizes in each language's units (ui/src/common/taille-fichier.ts).
    {"taille", {"ko", "mo"}},
    // The command line's messages (host/app, core/pont/ligne_commande).
    {"commande",
     {"usage",
      "voirAide",
      "aideDebut",
      "aideFin",
      "argumentVide",
      "inconnue",
      "optionValeur",
      "optionDossier",
      "optionPort",
      "optionHeadless",
      "noteIllisible",
      "sauvegardeIllisible",
      "version",
      "sauvegardeComplete",
      "incomplete",
      "noteIntrouvable",
      "echec",
      "echecFichier",
      "echecCode",
      "moteurWeb",
      "pasDeReponse",
      "demandeIllisible",
      "dossierFenetre",
      "dossierProcessus",
      "demarrageImpossible",
      "dossierImpossible",
      "dossierIllisible",
      "dossierLien",
      "dossierPasUnDossier",
      "dossierAutreCompte",
      "socketAutreUtilisateur",
      "socketInconnu",
      "nonEnvoyee",
      "rienTransmis",
      "miseAJour",
      "codeTerminal",
      "ancienRelais",
      "fichierIntrouvable"}},
    {"erreurs",
     {"inconnu",   "argument", "operation",  "image",       "jpeg",       "gzip",
      "illisible", "version",  "incomplete", "introuvable", "fichier",    "pasUnFichier",
      "stockage",  "base64",   "dossier",    "nom",         "adresse",    "application",
      "reseau",    "reserve",  "filtre",     "trop",        "sauvegarde", "pasUneMaquette",
      "pasUnPdf",  "refuse"}},
    // The viewer's quantity sets and the wire list as a spreadsheet file.
    {"maquette", {"quantites"}},
    {"fils",
     {"exporterCsv", "csvEnregistre", "csvImpossible", "csvFichier", "csvNom", "csvType",
      "csvLongueur", "csvReserve", "csvTotal", "csvTotalType", "csvTotalGeneral"}},
};

// Walks the JSON tree depth first and writes each text into sortie under its full path. Bad
// entries are gathered in erreurs instead of stopping the walk, so one reading of a file reveals
// all of them.
void aplatir(const nlohmann::json& noeud, const std::string& prefixe, Textes& sortie,
             std::vector<std::string>& erreurs) {
    for (const auto& [nom, valeur] : noeud.items()) {
        // The top level is called with an empty prefix and must not get a leading dot: "app"
        // holding "nom" gives "app.nom", and a third level gives "maquette.types.mur", the same
        // spelling kCles uses.
        const std::string cle = prefixe.empty() ? nom : prefixe + "." + nom;
        if (valeur.is_object()) {
            aplatir(valeur, cle, sortie, erreurs);
        } else if (valeur.is_string() && !valeur.get<std::string>().empty()) {
            // Writing through the index operator means that a later entry with the same dotted
            // path replaces the earlier one, without an entry in erreurs.
            sortie[cle] = valeur.get<std::string>();
        } else {
            // Reached by empty strings, numbers, booleans, null and arrays alike. The key is then
            // left out of sortie too, so it also counts as missing in the key comparisons.
            erreurs.push_back(cle);
        }
    }
}

// A catalogue file as the UI reads it: nested groups of non-empty texts.
Textes lireFichier(const std::string& langue) {
    // The folder comes from a macro that must be defined when this test is compiled; the language
    // code alone forms the file name, so "fr" is looked for as fr.json.
    std::ifstream fichier(std::string(FIELDLEAF_DOSSIER_CATALOGUES) + "/" + langue + ".json");
    if (!fichier) {
        // ADD_FAILURE marks the running test as failed but lets it go on. The fatal ASSERT macros
        // can't be used here, because they return without a value and this function must return
        // one.
        ADD_FAILURE() << "no catalogue file for " << langue;
        return {};
    }
    std::stringstream contenu;
    contenu << fichier.rdbuf();
    Textes textes;
    std::vector<std::string> erreurs;
    // Malformed JSON makes parse throw. The exception leaves through catalogue() before anything
    // is cached and ends the calling test, so the next test that asks for this language reads the
    // file again.
    aplatir(nlohmann::json::parse(contenu.str()), "", textes, erreurs);
    for (const auto& cle : erreurs) ADD_FAILURE() << langue << ": " << cle << " is no text";
    return textes;
}

// Gives the texts of one language, reading the file at the first request only. Callers keep the
// returned reference while they load other languages; that works because inserting into a std::map
// never moves its existing elements. A container that relocates its elements would leave those
// references dangling.
const Textes& catalogue(const std::string& langue) {
    static std::map<std::string, Textes> lus;
    auto it = lus.find(langue);
    // lireFichier reports its failures while this line runs, so they're charged to whichever test
    // asks for the language first. A result left empty by an unopened file is cached like any
    // other, and later tests get it without a second report.
    if (it == lus.end()) it = lus.emplace(langue, lireFichier(langue)).first;
    return it->second;
}

// Collects the placeholder names of a text. As a set, it ignores order and repetition, so a
// translation may move a placeholder within the sentence or use it twice and still equal the
// French one.
std::set<std::string> marqueurs(const std::string& texte) {
    // The lazy group leaves trailing blanks to the second \s*, so "{{ titre }}" and "{{titre}}"
    // both yield "titre". Static, because compiling a std::regex is slow and this runs for every
    // text of every language.
    static const std::regex marqueur(R"(\{\{\s*([^}]*?)\s*\}\})");
    std::set<std::string> noms;
    for (std::sregex_iterator it(texte.begin(), texte.end(), marqueur), fin; it != fin; ++it) {
        noms.insert((*it)[1]);
    }
    return noms;
}

// Cuts a text at each separator, without trimming blanks. Pieces between two separators are kept
// even when empty, but getline gives none after a final separator: with ',' the text "a,,b" makes
// three pieces, "a,b," makes two, and an empty text makes none.
std::vector<std::string> morceaux(const std::string& texte, char separateur) {
    std::vector<std::string> sortie;
    std::stringstream flux(texte);
    for (std::string morceau; std::getline(flux, morceau, separateur);) sortie.push_back(morceau);
    return sortie;
}

// Only French is compared with kCles. The next test compares the other languages with French, so
// together they tie every catalogue to the program's list.
TEST(Catalogues, LeFrancaisTientExactementLesClesDuProgramme) {
    std::set<std::string> attendues;
    for (const auto& [groupe, noms] : kCles) {
        // The set merges groups that kCles lists more than once: "maquette" and "fils" each appear
        // twice there and their names simply add up. A name may itself contain a dot, as
        // "types.mur" does, to match a deeper level of the JSON.
        for (const auto& nom : noms) attendues.insert(groupe + "." + nom);
    }
    std::set<std::string> presentes;
    for (const auto& [cle, texte] : catalogue("fr")) presentes.insert(cle);
    // Both directions are needed: this loop finds keys without a French text, the next one finds
    // texts whose key isn't listed. EXPECT rather than ASSERT lets one run name every difference.
    for (const auto& cle : attendues) EXPECT_TRUE(presentes.count(cle)) << "missing " << cle;
    for (const auto& cle : presentes) EXPECT_TRUE(attendues.count(cle)) << "unknown " << cle;
}

TEST(Catalogues, MemesClesEtMemesMarqueursPartout) {
    // The closed list of placeholder names. Comparing languages with each other can't catch a name
    // misspelt the same way everywhere; this list does. A message with a new placeholder needs its
    // name added here.
    const std::set<std::string> permis{"titre",    "nom",     "date",   "count",  "n",
                                       "version",  "dossier", "nombre", "taille", "touches",
                                       "longueur", "detail",  "code"};
    const Textes& francais = catalogue("fr");
    for (const auto& langue : languesDisponibles()) {
        const Textes& textes = catalogue(langue);
        for (const auto& [cle, texte] : francais) {
            auto it = textes.find(cle);
            if (it == textes.end()) {
                ADD_FAILURE() << langue << " lacks " << cle;
                // The failure is already recorded; going on to the next key avoids dereferencing
                // the end iterator below.
                continue;
            }
            // Sets are compared, not texts: a translation that drops {{count}}, or renames it,
            // differs from French here even though its key is present.
            EXPECT_EQ(marqueurs(it->second), marqueurs(texte)) << langue << " " << cle;
            for (const auto& nom : marqueurs(it->second)) {
                EXPECT_TRUE(permis.count(nom)) << langue << " " << cle << ": {{" << nom << "}}";
            }
        }
        // The loop above walks the French keys and so can't see a surplus one. This one walks the
        // translation, where a key left over after a rename in French would show up.
        for (const auto& [cle, texte] : textes) {
            EXPECT_TRUE(francais.count(cle)) << langue << " has unknown " << cle;
        }
    }
}

// Asks Localisation for every key found in the file and expects the identical text, so a catalogue
// edited on disk without the program's own texts following is noticed.
TEST(Catalogues, LesCopiesEmbarqueesSontLesFichiers) {
    for (const auto& langue : languesDisponibles()) {
        const Textes& textes = catalogue(langue);
        Localisation loc(langue);
        for (const auto& [cle, texte] : textes) {
            // No values are passed for the placeholders, so the comparison holds only if they come
            // back untouched: "liste.supprimerNote" must still contain {{titre}}. Plural entries
            // are asked for under their full key, ending in _one or _other.
            EXPECT_EQ(loc.traduire(cle), texte) << langue << " " << cle;
        }
    }
}

TEST(Catalogues, TextesFrancaisDuProgramme) {
    // The no-break space, which looks like an ordinary one in an editor. Texts are compared byte
    // by byte, so a plain space in its place would make the test fail: "liste.trierLabel" is
    // "Trier", this character, then a colon.
    const std::string e = "\u00a0";
    // Pins the exact wording of selected messages. Rewording one of them in the French file
    // requires the same change here; messages that aren't listed can be reworded without touching
    // this test.
    const std::pair<std::string, std::string> cas[] = {
        {"app.nom", "Fieldleaf"},
        {"note.sansTitre", "Nouvelle note"},
        {"riche.gras", "Gras"},
        {"liste.aTraiter", "À traiter"},
        {"liste.trierLabel", "Trier" + e + ":"},
        {"liste.supprimerNote", "Supprimer «" + e + "{{titre}}" + e + "»" + e + "?"},
        {"dossiers.supprimerQuestion", "Supprimer le dossier «" + e + "{{nom}}" + e + "»" + e +
                                           "? Les notes ne sont pas effacées" + e +
                                           ": elles reviennent dans «" + e + "Sans dossier" + e +
                                           "»."},
        {"note.supprimerNote", "Supprimer cette note ?"},
        {"note.pdfTropGros", "« {{nom}} » est trop gros ({{taille}}). Maximum : 30 Mo."},
        // On this PC the series adds picked pictures: none is "taken".
        {"note.photosPrises_other", "✓ {{count}} photos ajoutées"},
        {"reglages.synchroPcAide",
         "Le PC et le téléphone doivent être sur le même réseau Wi-Fi, et Fieldleaf ouvert sur "
         "le PC. Si un pare-feu est actif sur ce PC (ufw, firewalld…), autorisez-y le port TCP "
         "47150 pour le réseau local."},
        {"note.confirmerFusion_one", "Fusionner cette carte ?"},
        {"reglages.langueAuto", "Langue de l'appareil"},
        {"reglages.noteExemple", "Afficher la note d'exemple"},
        {"tri.titre-za", "Titre de Z à A"},
        {"maquette.types.voleeEscalier", "Volée d'escalier"},
        {"sauvegarde.autoDossier", "Sauvegarde automatique dans : {{dossier}}"},
        {"fils.recapTitre", "Longueurs de fils – {{nom}}"},
        {"fils.exporterCsv", "Exporter la liste (CSV)"},
        {"maquette.quantites", "Quantités"},
        {"miseAJour.texte", "Une nouvelle version de Fieldleaf ({{version}}) est disponible."},
        {"erreurs.incomplete",
         "Un fichier auquel une note renvoie manque" + e + "; rien n'a été écrit."},
        {"exemple.titre", "👋 Bienvenue"},
        {"exemple.pdfNom", "exemple-fieldleaf.pdf"},
        {"exemple.ifcNom", "maison-exemple.ifc"},
        {"exemple.cases",
         "Le bouton ✅ de la barre de mise en forme ajoute une case.\n"
         "⬜ Cochez cette case : elle descend en bas de la liste\n"
         "⬜ Une case cochée se range sous les autres\n"
         "✅ Celle-ci est faite : décochez-la, elle remonte"},
    };
    const Textes& francais = catalogue("fr");
    for (const auto& [cle, attendu] : cas) {
        // ASSERT stops the test at a missing key and names it, before at() below would throw a
        // less telling exception. Pairs after that one aren't checked in that run.
        ASSERT_TRUE(francais.count(cle)) << cle;
        EXPECT_EQ(francais.at(cle), attendu) << cle;
    }
    // rfind with position 0 can only match at the start, so this tests a prefix: the opening
    // sentence is fixed, and whatever follows it in the message is free.
    EXPECT_EQ(francais.at("miseAJour.echec").rfind("La mise à jour n'a pas pu être installée.", 0),
              0u);
}

// Counts go through plural pairs, never "note(s)"; this program runs on
// Linux, so no text sends the user to another system's dialogs.
TEST(Catalogues, NiPlurielEntreParenthesesNiAutreSysteme) {
    // Matches only when the bracket touches a word character and holds nothing but one of the
    // listed endings: "note(s)" is caught, while "note (s)" and "photo(30)" are not.
    static const std::regex parentheses(R"(\w\((s|e|es|n|en|a|as|x)\))");
    for (const auto& langue : languesDisponibles()) {
        for (const auto& [cle, texte] : catalogue(langue)) {
            // regex_search looks anywhere in the text, where regex_match would accept only a text
            // made up entirely of the pattern and so miss it inside a sentence.
            EXPECT_FALSE(std::regex_search(texte, parentheses))
                << langue << " " << cle << ": " << texte;
            EXPECT_EQ(texte.find("Windows"), std::string::npos) << langue << " " << cle;
        }
    }
}

TEST(Catalogues, ListesEtBalisesUtilisablesDansChaqueLangue) {
    // Markup the tutorial may carry: the formatting elements of the editor.
    static const std::regex balise(R"(<[^>]*>)");
    // The custom delimiter re is required: the pattern contains a closing bracket followed by a
    // quote, which would end a plain raw string early. A span must carry exactly one of the listed
    // classes, so a new formatting class has to be added here before a text can use it.
    static const std::regex permise(
        R"re(</?(b|i|u|s)>|<span class="(ts-p|ts-g|ts-t|tc-r|tc-o|tc-v|tc-b|tc-m)">|</span>)re");
    const Textes& francais = catalogue("fr");
    for (const auto& langue : languesDisponibles()) {
        const Textes& textes = catalogue(langue);
        for (const auto& [cle, texte] : textes) {
            // Runs over every key, not just the tutorial's, so a stray tag in a button label is
            // found as well.
            for (std::sregex_iterator it(texte.begin(), texte.end(), balise), fin; it != fin;
                 ++it) {
                // The whole tag must match: "<b>" passes, but "<br>" and a "<b>" with an attribute
                // fail, although both begin like a permitted one.
                EXPECT_TRUE(std::regex_match(it->str(), permise)) << langue << " " << cle;
            }
            if (cle.rfind("exemple.", 0) == 0) {
                const auto lignes = morceaux(texte, '\n');
                // at() throws if French lacks this key, which ends the test; the key comparison
                // above reports such a key by name.
                const auto lignesFr = morceaux(francais.at(cle), '\n');
                // Must stay fatal and come before the loop, which uses one index for both lists
                // and would read past the end of a shorter French one. It also ends the test for
                // the languages still to come.
                ASSERT_EQ(lignes.size(), lignesFr.size()) << langue << " " << cle;
                // Checklist lines stay checklist lines, ticked or not.
                for (std::size_t i = 0; i < lignes.size(); ++i) {
                    for (const char* marque : {"⬜", "✅"}) {
                        // Compares two yes-or-no answers, so a line without a mark must have none
                        // in French either. The kind of mark counts too: in "exemple.cases" the
                        // first line is plain, the next two open with the empty box and the last
                        // with the ticked one, and every language must follow that sequence.
                        EXPECT_EQ(lignes[i].rfind(marque, 0) == 0,
                                  lignesFr[i].rfind(marque, 0) == 0)
                            << langue << " " << cle << " line " << i;
                    }
                }
            }
        }
        // These two messages are lists packed into one text, each with its own separator. Both
        // tuples must deduce to the same type for the braced list to compile, hence 5u in each;
        // being unsigned, it also compares cleanly with size().
        for (const auto& [cle, separateur, minimum] :
             {std::tuple{"note.suggestionsGroupes", ',', 5u},
              std::tuple{"fils.suggestions", '|', 5u}}) {
            const auto liste = morceaux(textes.at(cle), separateur);
            EXPECT_GE(liste.size(), minimum) << langue << " " << cle;
            // Catches a doubled or leading separator, which leaves an empty entry. A single
            // trailing separator goes unnoticed, since morceaux returns nothing after it.
            for (const auto& element : liste) EXPECT_FALSE(element.empty()) << langue << " " << cle;
        }
        // The program's name is the one text that must be identical in every language, so a
        // translated or altered form fails here.
        EXPECT_EQ(textes.at("app.nom"), "Fieldleaf") << langue;
    }
}

}  // namespace
}  // namespace fieldleaf::i18n
