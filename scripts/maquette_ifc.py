#!/usr/bin/env python3
"""Writes small IFC4 building models (STEP physical files) for tests, the
tutorial note and the viewer benchmark. Standard library only; the output of
a given command never changes (GUIDs come from a hash, the time stamp is
fixed).

    maquette_ifc.py [maison] [--un-etage] [--sortie F] [--plan F]
        a house of three storeys (written in the order 3.0, 0.0, 6.0) whose
        ground-floor room measures 4.00 m x 3.00 m between its inner faces;
        --plan writes the room's inner corners (IFC coordinates, Z up) as JSON
    maquette_ifc.py exemple [--sortie F]
        the tutorial house "Maison exemple"
    maquette_ifc.py grand --mo N [--sortie F]
        a model of about N megabytes, every element its own solid

Without --sortie the model goes to standard output.
"""

import argparse
import hashlib
import json
import sys

ALPHABET_GUID = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$"


def guid(graine, n):
    """22-character IFC GUID (128 bits, six bits per character, the first
    character carrying the top two bits) derived from a seed and a counter."""
    valeur = int.from_bytes(hashlib.sha256(f"{graine}:{n}".encode()).digest()[:16], "big")
    caracteres = []
    for _ in range(22):
        caracteres.append(ALPHABET_GUID[valeur & 63])
        valeur >>= 6
    return "".join(reversed(caracteres))


def texte(valeur):
    """A STEP string: quotes doubled, backslashes doubled, anything outside
    printable ASCII written as \\X2\\...\\X0\\ (UTF-16 units)."""
    if valeur is None:
        return "$"
    sortie = []
    large = []

    def vider():
        if large:
            sortie.append("\\X2\\" + "".join(large) + "\\X0\\")
            large.clear()

    for c in valeur:
        code = ord(c)
        if 32 <= code < 127:
            vider()
            if c == "'":
                sortie.append("''")
            elif c == "\\":
                sortie.append("\\\\")
            else:
                sortie.append(c)
        else:
            octets = c.encode("utf-16-be")
            for i in range(0, len(octets), 2):
                large.append(octets[i:i + 2].hex().upper())
    vider()
    return "'" + "".join(sortie) + "'"


def reel(x):
    """STEP real: always with a decimal point, no exponent for ordinary sizes."""
    s = repr(float(round(x, 6)))
    if "e" in s or "E" in s:
        s = f"{x:.6f}".rstrip("0")
    if s.endswith(".0"):
        s = s[:-1]
    return s


def liste(refs):
    return "(" + ",".join(f"#{r}" for r in refs) + ")"


class Ecrivain:
    """Numbers entities and writes them as they come, so that a large model
    never sits in memory."""

    def __init__(self, flux, graine):
        self.flux = flux
        self.graine = graine
        self.suivant = 1
        self.guids = 0
        self.octets = 0

    def ecrire(self, ligne):
        self.flux.write(ligne)
        self.octets += len(ligne.encode("ascii"))

    def entite(self, corps):
        n = self.suivant
        self.suivant += 1
        self.ecrire(f"#{n}={corps};\n")
        return n

    def guid(self):
        self.guids += 1
        return texte(guid(self.graine, self.guids))


ENTETE = """ISO-10303-21;
HEADER;
FILE_DESCRIPTION(('ViewDefinition [DesignTransferView]'),'2;1');
FILE_NAME({nom},'2026-01-01T00:00:00',(''),(''),'Fieldleaf maquette_ifc.py','Fieldleaf','');
FILE_SCHEMA(('IFC4'));
ENDSEC;
DATA;
"""

PIED = "ENDSEC;\nEND-ISO-10303-21;\n"

# Name → (red, green, blue, transparency)
COULEURS = {
    "Enduit": (0.92, 0.89, 0.82, 0.0),
    "Béton": (0.62, 0.62, 0.60, 0.0),
    "Verre": (0.45, 0.68, 0.92, 0.6),
    "Bois": (0.55, 0.36, 0.20, 0.0),
    "Brique": (0.72, 0.38, 0.28, 0.0),
}


class Maquette:
    """The shared skeleton: project, units, contexts, site and building, and
    helpers for storeys and extruded rectangular elements."""

    def __init__(self, ecrivain, nom_projet):
        e = self.e = ecrivain
        self.origine = e.entite("IFCCARTESIANPOINT((0.,0.,0.))")
        self.axe_z = e.entite("IFCDIRECTION((0.,0.,1.))")
        self.axe_x = e.entite("IFCDIRECTION((1.,0.,0.))")
        self.repere = e.entite(f"IFCAXIS2PLACEMENT3D(#{self.origine},#{self.axe_z},#{self.axe_x})")
        self.origine_2d = e.entite("IFCCARTESIANPOINT((0.,0.))")
        self.repere_2d = e.entite(f"IFCAXIS2PLACEMENT2D(#{self.origine_2d},$)")
        contexte = e.entite(f"IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,1.E-05,#{self.repere},$)")
        self.corps = e.entite(
            f"IFCGEOMETRICREPRESENTATIONSUBCONTEXT('Body','Model',*,*,*,*,#{contexte},$,.MODEL_VIEW.,$)")
        metre = e.entite("IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.)")
        surface = e.entite("IFCSIUNIT(*,.AREAUNIT.,$,.SQUARE_METRE.)")
        volume = e.entite("IFCSIUNIT(*,.VOLUMEUNIT.,$,.CUBIC_METRE.)")
        radian = e.entite("IFCSIUNIT(*,.PLANEANGLEUNIT.,$,.RADIAN.)")
        unites = e.entite(f"IFCUNITASSIGNMENT({liste([metre, surface, volume, radian])})")
        self.projet = e.entite(
            f"IFCPROJECT({e.guid()},$,{texte(nom_projet)},$,$,$,$,({'#' + str(contexte)}),#{unites})")
        self.place_site = e.entite(f"IFCLOCALPLACEMENT($,#{self.repere})")
        self.site = e.entite(
            f"IFCSITE({e.guid()},$,{texte('Terrain')},$,$,#{self.place_site},$,$,.ELEMENT.,$,$,$,$,$)")
        self.place_batiment = e.entite(f"IFCLOCALPLACEMENT(#{self.place_site},#{self.repere})")
        self.batiment = e.entite(
            f"IFCBUILDING({e.guid()},$,{texte('Bâtiment')},$,$,#{self.place_batiment},$,$,.ELEMENT.,$,$,$)")
        e.entite(f"IFCRELAGGREGATES({e.guid()},$,$,$,#{self.projet},(#{self.site}))")
        e.entite(f"IFCRELAGGREGATES({e.guid()},$,$,$,#{self.site},(#{self.batiment}))")
        self.styles = {}
        self.etages = []
        self.contenus = {}

    def style(self, nom):
        if nom not in self.styles:
            r, v, b, transparence = COULEURS[nom]
            e = self.e
            couleur = e.entite(f"IFCCOLOURRGB({texte(nom)},{reel(r)},{reel(v)},{reel(b)})")
            rendu = e.entite(
                f"IFCSURFACESTYLERENDERING(#{couleur},{reel(transparence)},$,$,$,$,$,$,.NOTDEFINED.)")
            self.styles[nom] = e.entite(f"IFCSURFACESTYLE({texte(nom)},.BOTH.,(#{rendu}))")
        return self.styles[nom]

    def etage(self, nom, elevation, nom_long=None):
        e = self.e
        point = e.entite(f"IFCCARTESIANPOINT((0.,0.,{reel(elevation)}))")
        repere = e.entite(f"IFCAXIS2PLACEMENT3D(#{point},#{self.axe_z},#{self.axe_x})")
        placement = e.entite(f"IFCLOCALPLACEMENT(#{self.place_batiment},#{repere})")
        n = e.entite(f"IFCBUILDINGSTOREY({e.guid()},$,{texte(nom)},$,$,#{placement},$,"
                     f"{texte(nom_long)},.ELEMENT.,{reel(elevation)})")
        self.etages.append(n)
        self.contenus[n] = []
        return n, placement

    def element(self, classe, etage, placement_etage, nom, boite, couleur, reste="$,$",
                description=None, type_objet=None):
        """An element whose body is a rectangle extruded upwards; boite is
        (x0, y0, z0, x1, y1, z1) in the storey's coordinates."""
        e = self.e
        x0, y0, z0, x1, y1, z1 = boite
        point = e.entite(f"IFCCARTESIANPOINT(({reel(x0)},{reel(y0)},{reel(z0)}))")
        repere = e.entite(f"IFCAXIS2PLACEMENT3D(#{point},#{self.axe_z},#{self.axe_x})")
        placement = e.entite(f"IFCLOCALPLACEMENT(#{placement_etage},#{repere})")
        centre = e.entite(f"IFCCARTESIANPOINT(({reel((x1 - x0) / 2)},{reel((y1 - y0) / 2)}))")
        position = e.entite(f"IFCAXIS2PLACEMENT2D(#{centre},$)")
        profil = e.entite(f"IFCRECTANGLEPROFILEDEF(.AREA.,$,#{position},{reel(x1 - x0)},{reel(y1 - y0)})")
        solide = e.entite(
            f"IFCEXTRUDEDAREASOLID(#{profil},#{self.repere},#{self.axe_z},{reel(z1 - z0)})")
        e.entite(f"IFCSTYLEDITEM(#{solide},(#{self.style(couleur)}),$)")
        forme = e.entite(f"IFCSHAPEREPRESENTATION(#{self.corps},'Body','SweptSolid',(#{solide}))")
        definition = e.entite(f"IFCPRODUCTDEFINITIONSHAPE($,$,(#{forme}))")
        n = e.entite(f"{classe}({e.guid()},$,{texte(nom)},{texte(description)},{texte(type_objet)},"
                     f"#{placement},#{definition},{reste})")
        self.contenus[etage].append(n)
        return n

    def proprietes(self, nom, elements, valeurs):
        """A property set; valeurs is a list of (name, IFC type, value)."""
        e = self.e
        refs = self.valeurs(valeurs)
        ensemble = e.entite(f"IFCPROPERTYSET({e.guid()},$,{texte(nom)},$,{liste(refs)})")
        e.entite(f"IFCRELDEFINESBYPROPERTIES({e.guid()},$,$,$,{liste(elements)},#{ensemble})")

    def valeurs(self, valeurs):
        refs = []
        for nom_prop, type_ifc, valeur in valeurs:
            if type_ifc == "IFCBOOLEAN":
                v = ".T." if valeur else ".F."
            elif type_ifc in ("IFCLENGTHMEASURE", "IFCREAL", "IFCAREAMEASURE"):
                v = reel(valeur)
            else:
                v = texte(valeur)
            refs.append(self.e.entite(f"IFCPROPERTYSINGLEVALUE({texte(nom_prop)},$,{type_ifc}({v}),$)"))
        return refs

    def type_murs(self, nom, murs, valeurs, par_relation=False):
        """A wall type carrying its own property set, so that readers have
        type properties to find: in the type's HasPropertySets, or (as
        exporters of IFC4 do) by a relation aimed at the type, its
        HasPropertySets left unset."""
        e = self.e
        ensemble = e.entite(f"IFCPROPERTYSET({e.guid()},$,'Pset_Fabricant',$,{liste(self.valeurs(valeurs))})")
        dans_type = "$" if par_relation else f"(#{ensemble})"
        type_mur = e.entite(f"IFCWALLTYPE({e.guid()},$,{texte(nom)},$,$,{dans_type},$,$,$,.STANDARD.)")
        if par_relation:
            e.entite(f"IFCRELDEFINESBYPROPERTIES({e.guid()},$,$,$,(#{type_mur}),#{ensemble})")
        e.entite(f"IFCRELDEFINESBYTYPE({e.guid()},$,$,$,{liste(murs)},#{type_mur})")

    def quantites(self, elements, longueurs):
        """The BaseQuantities of elements; longueurs is a list of (name, metres)."""
        e = self.e
        refs = [e.entite(f"IFCQUANTITYLENGTH({texte(nom)},$,$,{reel(v)},$)") for nom, v in longueurs]
        ensemble = e.entite(f"IFCELEMENTQUANTITY({e.guid()},$,'BaseQuantities',$,$,{liste(refs)})")
        e.entite(f"IFCRELDEFINESBYPROPERTIES({e.guid()},$,$,$,{liste(elements)},#{ensemble})")

    def terminer(self):
        e = self.e
        e.entite(f"IFCRELAGGREGATES({e.guid()},$,$,$,#{self.batiment},{liste(self.etages)})")
        for etage in self.etages:
            if self.contenus[etage]:
                e.entite(f"IFCRELCONTAINEDINSPATIALSTRUCTURE({e.guid()},$,$,$,"
                         f"{liste(self.contenus[etage])},#{etage})")


# Wall thickness and height of the house presets.
EP = 0.2
HAUT = 2.5


def murs_rectangle(m, etage, placement, x0, y0, x1, y1, hauteur, couleur, prefixe):
    """Four walls around the rectangle (x0, y0)–(x1, y1), which is the room's
    inner outline: the walls stand outside it, so its inner faces measure
    exactly x1 - x0 by y1 - y0."""
    murs = [
        ("sud", (x0 - EP, y0 - EP, 0, x1 + EP, y0, hauteur)),
        ("nord", (x0 - EP, y1, 0, x1 + EP, y1 + EP, hauteur)),
        ("ouest", (x0 - EP, y0, 0, x0, y1, hauteur)),
        ("est", (x1, y0, 0, x1 + EP, y1, hauteur)),
    ]
    return [m.element("IFCWALL", etage, placement, f"{prefixe} {cote}", boite, couleur, "$,.STANDARD.")
            for cote, boite in murs]


def fenetre(m, etage, placement, nom, boite):
    largeur = max(boite[3] - boite[0], boite[4] - boite[1])
    reste = f"$,{reel(boite[5] - boite[2])},{reel(largeur)},.WINDOW.,.SINGLE_PANEL.,$"
    return m.element("IFCWINDOW", etage, placement, nom, boite, "Verre", reste)


def porte(m, etage, placement, nom, boite):
    reste = f"$,{reel(boite[5] - boite[2])},{reel(boite[3] - boite[0])},.DOOR.,.SINGLE_SWING_LEFT.,$"
    return m.element("IFCDOOR", etage, placement, nom, boite, "Bois", reste)


def dalle(m, etage, placement, nom, z0, z1, couleur="Béton"):
    return m.element("IFCSLAB", etage, placement, nom, (-EP, -EP, z0, 4 + EP, 3 + EP, z1), couleur,
                     "$,.FLOOR.")


def maison(e, un_etage):
    """The test house. The ground-floor room's inner corners are (0,0), (4,0),
    (4,3) and (0,3) at z = 0; windows and the door are panels on the outer
    faces so that the inner faces stay whole."""
    m = Maquette(e, "Maison de test")
    murs_pset = []
    murs_etage = []
    # Written in the order 3.0, 0.0, 6.0 on purpose: readers must sort them.
    if not un_etage:
        etage, pl = m.etage("Étage", 3.0)
        dalle(m, etage, pl, "Plancher étage", -0.5, 0.0)
        murs_etage = murs_rectangle(m, etage, pl, 0, 0, 4, 3, HAUT, "Enduit", "Mur étage")
        murs_pset += murs_etage
        fenetre(m, etage, pl, "Fenêtre est", (4 + EP, 1.0, 1.0, 4 + EP + 0.05, 2.0, 2.2))
        fenetre(m, etage, pl, "Fenêtre ouest", (-EP - 0.05, 1.0, 1.0, -EP, 2.0, 2.2))
    rdc, pl = m.etage("Rez-de-chaussée", 0.0, "RDC")
    dalle(m, rdc, pl, "Dallage", -0.2, 0.0)
    murs_rdc = murs_rectangle(m, rdc, pl, 0, 0, 4, 3, HAUT, "Enduit", "Mur séjour")
    murs_pset += murs_rdc
    vitrage = fenetre(m, rdc, pl, "Fenêtre séjour", (1.5, 3 + EP, 0.9, 2.5, 3 + EP + 0.05, 2.1))
    entree = porte(m, rdc, pl, "Porte d'entrée", (1.0, -EP - 0.05, 0.0, 1.9, -EP, 2.1))
    if not un_etage:
        combles, pl = m.etage("Combles", 6.0)
        dalle(m, combles, pl, "Plancher combles", -0.5, 0.0, "Bois")
        m.element("IFCWALL", combles, pl, "Pignon", (-EP, -EP, 0, 4 + EP, 0, 1.2), "Brique",
                  "$,.STANDARD.")
    m.proprietes("Pset_WallCommon", murs_pset, [
        ("IsExternal", "IFCBOOLEAN", True),
        ("Reference", "IFCLABEL", "Mur extérieur 20 cm"),
        ("Épaisseur", "IFCLENGTHMEASURE", EP),
    ])
    m.type_murs("Mur parpaing 20", murs_rdc, [("Fabricant", "IFCLABEL", "Parpaings du Sud")])
    if murs_etage:
        m.type_murs("Mur brique 20", murs_etage, [("Fabricant", "IFCLABEL", "Briqueterie du Nord")],
                    par_relation=True)
    m.quantites(murs_pset, [("Height", HAUT), ("Width", EP)])
    m.proprietes("Pset_WindowCommon", [vitrage], [
        ("IsExternal", "IFCBOOLEAN", True),
        ("Reference", "IFCLABEL", "Fenêtre 100×120"),
    ])
    m.proprietes("Pset_DoorCommon", [entree], [
        ("IsExternal", "IFCBOOLEAN", True),
        ("FireExit", "IFCBOOLEAN", False),
    ])
    m.terminer()
    coins = [[0.0, 0.0, 0.0], [4.0, 0.0, 0.0], [4.0, 3.0, 0.0], [0.0, 3.0, 0.0]]
    # The IFC reader turns Z up into Y up (x, z, -y) and, told to move the
    # model to the origin, shifts it so that the first slab's upper corner
    # (-0.2, -0.2, top) becomes 0: the corners as the viewer's scene has them.
    haut_dalle = 0.0 if un_etage else 3.0
    scene = [[x + EP, z - haut_dalle, -(y + EP)] for x, y, z in coins]
    return {
        "piece": {
            "nom": "Séjour",
            "etage": "Rez-de-chaussée",
            "elevation": 0.0,
            "coinsInterieurs": coins,
            "coinsScene": [[round(c, 6) + 0.0 for c in p] for p in scene],
            "largeur": 4.0,
            "profondeur": 3.0,
            "hauteurMurs": HAUT,
            "epaisseurMurs": EP,
            "murs": ["Mur séjour sud", "Mur séjour nord", "Mur séjour ouest", "Mur séjour est"],
        },
        "axes": "IFC, Z vers le haut, en mètres",
        "etages": ([] if un_etage else [{"nom": "Étage", "elevation": 3.0}])
        + [{"nom": "Rez-de-chaussée", "elevation": 0.0}]
        + ([] if un_etage else [{"nom": "Combles", "elevation": 6.0}]),
    }


def exemple(e):
    """The tutorial house: two storeys, ten walls, eight windows, a door, a
    stair of five steps and three slabs."""
    m = Maquette(e, "Maison exemple")
    L, P = 8.0, 6.0
    rdc, pl0 = m.etage("Rez-de-chaussée", 0.0, "RDC")
    etage, pl1 = m.etage("Étage", 2.8)
    dallage = m.element("IFCSLAB", rdc, pl0, "Dallage", (-EP, -EP, -0.2, L + EP, P + EP, 0), "Béton",
                        "$,.BASESLAB.")
    plancher = m.element("IFCSLAB", etage, pl1, "Plancher", (-EP, -EP, -0.25, L + EP, P + EP, 0),
                         "Béton", "$,.FLOOR.")
    toit = m.element("IFCSLAB", etage, pl1, "Toiture terrasse", (-EP, -EP, 2.5, L + EP, P + EP, 2.75),
                     "Béton", "$,.ROOF.")
    murs = []
    for etg, pl, nom in ((rdc, pl0, "Mur RDC"), (etage, pl1, "Mur étage")):
        murs += murs_rectangle(m, etg, pl, 0, 0, L, P, HAUT, "Enduit", nom)
    cloisons = [
        m.element("IFCWALL", rdc, pl0, "Cloison séjour", (4.0, 0, 0, 4.1, 3.5, HAUT), "Brique",
                  "$,.PARTITIONING.", description="Cloison brique 10 cm"),
        m.element("IFCWALL", etage, pl1, "Cloison chambres", (4.0, 0, 0, 4.1, P, HAUT), "Brique",
                  "$,.PARTITIONING.", description="Cloison brique 10 cm"),
    ]
    fenetres = []
    for etg, pl, niveau in ((rdc, pl0, "RDC"), (etage, pl1, "étage")):
        for i, x in enumerate((1.0, 5.5)):
            fenetres.append(fenetre(m, etg, pl, f"Fenêtre sud {i + 1} {niveau}",
                                    (x, -EP - 0.05, 0.9, x + 1.2, -EP, 2.1)))
            fenetres.append(fenetre(m, etg, pl, f"Fenêtre nord {i + 1} {niveau}",
                                    (x, P + EP, 0.9, x + 1.2, P + EP + 0.05, 2.1)))
    entree = porte(m, rdc, pl0, "Porte d'entrée", (-EP - 0.05, 2.5, 0.0, -EP, 3.4, 2.15))
    # Steps of 0.56 m: five risers reach the upper floor; the stair is one
    # element whose body is five blocks.
    e_ = m.e
    solides = []
    for i in range(5):
        x0 = 6.0 + i * 0.3
        point = e_.entite(f"IFCCARTESIANPOINT(({reel(x0)},4.6,0.))")
        repere = e_.entite(f"IFCAXIS2PLACEMENT3D(#{point},#{m.axe_z},#{m.axe_x})")
        centre = e_.entite("IFCCARTESIANPOINT((0.15,0.5))")
        position = e_.entite(f"IFCAXIS2PLACEMENT2D(#{centre},$)")
        profil = e_.entite(f"IFCRECTANGLEPROFILEDEF(.AREA.,$,#{position},0.3,1.)")
        solide = e_.entite(f"IFCEXTRUDEDAREASOLID(#{profil},#{repere},#{m.axe_z},{reel(0.56 * (i + 1))})")
        e_.entite(f"IFCSTYLEDITEM(#{solide},(#{m.style('Bois')}),$)")
        solides.append(solide)
    forme = e_.entite(f"IFCSHAPEREPRESENTATION(#{m.corps},'Body','SweptSolid',{liste(solides)})")
    definition = e_.entite(f"IFCPRODUCTDEFINITIONSHAPE($,$,(#{forme}))")
    placement = e_.entite(f"IFCLOCALPLACEMENT(#{pl0},#{m.repere})")
    escalier = e_.entite(f"IFCSTAIR({e_.guid()},$,{texte('Escalier')},{texte('Escalier droit en bois')},"
                         f"$,#{placement},#{definition},$,.STRAIGHT_RUN_STAIR.)")
    m.contenus[rdc].append(escalier)
    m.proprietes("Pset_WallCommon", murs, [
        ("IsExternal", "IFCBOOLEAN", True),
        ("Reference", "IFCLABEL", "Mur parpaing 20 cm enduit"),
        ("Épaisseur", "IFCLENGTHMEASURE", EP),
    ])
    m.proprietes("Pset_WallCommon", cloisons, [
        ("IsExternal", "IFCBOOLEAN", False),
        ("Reference", "IFCLABEL", "Cloison brique"),
    ])
    m.proprietes("Pset_WindowCommon", fenetres, [
        ("IsExternal", "IFCBOOLEAN", True),
        ("Reference", "IFCLABEL", "Fenêtre PVC double vitrage"),
    ])
    m.proprietes("Pset_DoorCommon", [entree], [
        ("IsExternal", "IFCBOOLEAN", True),
        ("Reference", "IFCLABEL", "Porte d'entrée bois"),
    ])
    m.proprietes("Pset_SlabCommon", [dallage, plancher, toit], [
        ("IsExternal", "IFCBOOLEAN", False),
        ("Reference", "IFCLABEL", "Dalle béton armé"),
    ])
    m.proprietes("Pset_StairCommon", [escalier], [
        ("NumberOfRiser", "IFCLABEL", "5"),
        ("RiserHeight", "IFCLENGTHMEASURE", 0.56),
    ])
    m.terminer()


def grand(e, mo):
    """Storeys of 6 x 6 rooms of 4 m x 3 m, every wall, slab and window its
    own element, added until the file reaches about mo megabytes."""
    m = Maquette(e, "Grande maquette")
    cible = int(mo * 1_000_000)
    n = 0
    while True:
        etage, pl = m.etage(f"Niveau {n}", n * 3.0)
        for i in range(6):
            for j in range(6):
                x, y = i * (4 + EP), j * (3 + EP)
                nom = f"N{n} P{i}{j}"
                m.element("IFCSLAB", etage, pl, f"Dalle {nom}", (x - EP, y - EP, -0.2, x + 4, y + 3, 0),
                          "Béton", "$,.FLOOR.")
                m.element("IFCWALL", etage, pl, f"Mur {nom} sud", (x - EP, y - EP, 0, x + 4, y, HAUT),
                          "Enduit", "$,.STANDARD.")
                m.element("IFCWALL", etage, pl, f"Mur {nom} ouest", (x - EP, y, 0, x, y + 3, HAUT),
                          "Brique", "$,.STANDARD.")
                fenetre(m, etage, pl, f"Fenêtre {nom}", (x + 1.5, y - EP - 0.05, 0.9, x + 2.5, y - EP, 2.1))
                if e.octets >= cible:
                    break
            if e.octets >= cible:
                break
        n += 1
        if e.octets >= cible:
            break
    m.terminer()


def main(arguments):
    analyse = argparse.ArgumentParser(description="Writes sample IFC4 models.")
    analyse.add_argument("modele", nargs="?", default="maison", choices=["maison", "exemple", "grand"])
    analyse.add_argument("--un-etage", action="store_true", help="the house with a single storey")
    analyse.add_argument("--mo", type=float, default=20.0, help="size of the large model, in megabytes")
    analyse.add_argument("--sortie", help="output file (standard output otherwise)")
    analyse.add_argument("--plan", help="JSON file receiving the test house's room corners")
    options = analyse.parse_args(arguments)

    nom = f"{options.modele}.ifc"
    flux = open(options.sortie, "w", encoding="ascii", newline="\n") if options.sortie else sys.stdout
    try:
        e = Ecrivain(flux, options.modele + ("-un-etage" if options.un_etage else ""))
        e.ecrire(ENTETE.format(nom=texte(nom)))
        plan = None
        if options.modele == "maison":
            plan = maison(e, options.un_etage)
        elif options.modele == "exemple":
            exemple(e)
        else:
            grand(e, options.mo)
        e.ecrire(PIED)
    finally:
        if options.sortie:
            flux.close()
    if plan is not None:
        if options.plan:
            with open(options.plan, "w", encoding="utf-8") as f:
                json.dump(plan, f, ensure_ascii=False, indent=2)
        else:
            print(json.dumps(plan["piece"]["coinsInterieurs"]), file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1:])
