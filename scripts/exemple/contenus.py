#!/usr/bin/env python3
"""Makes the tutorial note's pictures and PDF into core/tutorial/contenus/.

Run from the repository root: python3 scripts/exemple/contenus.py
The outputs are committed; the build embeds them as they are. The strokes
painted on the drawn photo are also written to traits.json, which the note's
builder stores as the photo's drawing, so picture and strokes always agree.
"""

import io
import json
import gzip
import math
import os
import subprocess
import sys

from PIL import Image, ImageDraw

SORTIE = os.path.join(os.path.dirname(__file__), "..", "..", "core", "tutorial", "contenus")

ROUGE = "#e5383b"
LARGEUR_TRAIT = 7.7
PRINCIPALE = "#0b2a55"  # the interface's main colour (ui/src/styles/00-theme.css)


def jpeg(image, qualite=80):
    tampon = io.BytesIO()
    image.save(tampon, "JPEG", quality=qualite, optimize=True)
    return tampon.getvalue()


def png(image):
    tampon = io.BytesIO()
    image.save(tampon, "PNG", optimize=True)
    return tampon.getvalue()


# Undrawn photo: sky, sun, three green mountains, the middle one snow-capped
# around (140, 175), the spot the loop circles.
def montagnes():
    im = Image.new("RGB", (480, 360), "#8fd0f5")
    d = ImageDraw.Draw(im)
    d.ellipse((360, 40, 430, 110), fill="#ffd23f")
    d.polygon([(250, 360), (340, 150), (480, 300), (480, 360)], fill="#4f9d4a")
    d.polygon([(0, 360), (0, 260), (140, 128), (300, 360)], fill="#3f8a3c")
    # Snow cap: a white peak with a ragged lower edge.
    d.polygon([(140, 128), (104, 162), (118, 156), (128, 170), (140, 158), (152, 172),
               (162, 158), (176, 162)], fill="#ffffff")
    d.polygon([(180, 360), (330, 220), (480, 360)], fill="#6cbf5a")
    d.rectangle((0, 330, 480, 360), fill="#5aa84d")
    return im


def boucle():
    # 41 points clockwise around the summit, centre (140, 175), half-axes 62
    # and 52; the key angles land exactly on the extremes, and the loop ends a
    # little past its start as a hand-drawn circle does.
    cx, cy, rx, ry = 140, 175, 62, 52
    angles = []
    for debut, fin, pas in ((-90, 0, 10), (0, 90, 10), (90, 180, 10), (180, 270, 9)):
        angles += [debut + (fin - debut) * i / pas for i in range(pas)]
    angles += [270, 281.2]
    points = []
    for a in angles:
        t = math.radians(a)
        points += [round(cx + rx * math.cos(t)), round(cy + ry * math.sin(t))]
    return points


def traits():
    return [
        {"c": ROUGE, "w": LARGEUR_TRAIT, "p": boucle()},
        {"c": ROUGE, "w": LARGEUR_TRAIT, "p": [300, 300, 190, 222]},
        {"c": ROUGE, "w": LARGEUR_TRAIT, "p": [214, 224, 190, 222, 198, 246]},
    ]


def peindre(image, liste):
    d = ImageDraw.Draw(image)
    for trait in liste:
        p = trait["p"]
        pts = list(zip(p[0::2], p[1::2]))
        w = round(trait["w"])
        d.line(pts, fill=trait["c"], width=w, joint="curve")
        for x, y in pts:  # round caps and joins
            d.ellipse((x - w / 2, y - w / 2, x + w / 2, y + w / 2), fill=trait["c"])
    return image


def maison():
    im = Image.new("RGB", (320, 240), "#bfe6ff")
    d = ImageDraw.Draw(im)
    d.rectangle((0, 190, 320, 240), fill="#7cc26b")
    d.rectangle((95, 110, 225, 200), fill="#f4e1c1")
    d.polygon([(80, 115), (160, 50), (240, 115)], fill="#c8553d")
    d.rectangle((145, 150, 175, 200), fill="#8a5a3b")
    d.rectangle((110, 130, 135, 155), fill="#ffffff")
    d.rectangle((185, 130, 210, 155), fill="#ffffff")
    d.rectangle((195, 62, 210, 95), fill="#7a3b2e")
    return im


def arbres():
    im = Image.new("RGB", (320, 240), "#d9f1ff")
    d = ImageDraw.Draw(im)
    d.rectangle((0, 195, 320, 240), fill="#8bc96f")
    for x, h in ((100, 95), (215, 120)):
        d.rectangle((x - 9, 200 - 60, x + 9, 205), fill="#7b5134")
        d.ellipse((x - 45, 200 - 60 - h, x + 45, 200 - 40), fill="#2f8f46")
        d.ellipse((x - 30, 200 - 50 - h, x + 15, 200 - 60 - h // 2), fill="#43a85a")
    return im


def mer():
    im = Image.new("RGB", (320, 240), "#9ad7f7")
    d = ImageDraw.Draw(im)
    d.ellipse((235, 25, 285, 75), fill="#ffcf3a")
    d.rectangle((0, 120, 320, 175), fill="#2d7fc1")
    for y in (135, 155):
        for x in range(10, 320, 60):
            d.arc((x, y - 6, x + 30, y + 6), 200, 340, fill="#bfe3ff", width=3)
    d.polygon([(0, 175), (320, 160), (320, 240), (0, 240)], fill="#f1d9a0")
    return im


def affichage():
    im = Image.new("RGB", (600, 380), "#ffffff")
    d = ImageDraw.Draw(im)
    gris, photo, ligne = "#c9ced6", "#9ec5e8", "#d5d9df"
    # Compact page: small pictures, lines beside them.
    d.rounded_rectangle((30, 30, 280, 350), 14, outline=gris, width=4)
    for y in (60, 150, 240):
        d.rounded_rectangle((50, y, 120, y + 60), 6, fill=photo)
        for k in range(3):
            d.rounded_rectangle((135, y + 6 + k * 18, 260 - k * 25, y + 16 + k * 18), 4, fill=ligne)
    # Enlarged page, outlined in the main colour: one large picture, lines below.
    d.rounded_rectangle((320, 30, 570, 350), 14, outline=PRINCIPALE, width=6)
    d.rounded_rectangle((345, 55, 545, 205), 8, fill=photo)
    for k in range(4):
        d.rounded_rectangle((345, 225 + k * 28, 545 - (k % 2) * 50, 238 + k * 28), 5, fill=ligne)
    return im


def dossier():
    im = Image.new("RGB", (480, 340), "#ffffff")
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((70, 60, 220, 110), 16, fill="#6d4bc4")
    d.rounded_rectangle((70, 90, 410, 290), 20, fill="#7e5bd6")
    for k, fin in enumerate((360, 330, 290)):
        d.rounded_rectangle((120, 150 + k * 40, fin, 164 + k * 40), 7, fill="#e4dbfa")
    return im


def pdf():
    # One A4 page drawn with path operators; Helvetica is one of the standard
    # fonts, so nothing is embedded.
    contenu = (
        "0.04 0.16 0.33 rg 0 742 595 100 re f\n"
        "BT /F1 34 Tf 1 1 1 rg 50 780 Td (Fieldleaf) Tj ET\n"
        "BT /F1 20 Tf 0.04 0.16 0.33 rg 50 690 Td (PDF) Tj ET\n"
        "0.82 0.84 0.87 rg\n"
        + "".join(f"50 {y} {w} 12 re f\n" for y, w in
                  ((640, 495), (615, 470), (590, 495), (565, 430), (520, 495), (495, 460),
                   (470, 380)))
        + "0.9 0.22 0.23 rg 445 80 100 60 re f\n"
        "BT /F1 28 Tf 1 1 1 rg 465 100 Td (PDF) Tj ET\n"
    ).encode("ascii")
    objets = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
        b" /Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n" % len(contenu) + contenu + b"endstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    sortie = bytearray(b"%PDF-1.4\n")
    positions = []
    for i, corps in enumerate(objets, 1):
        positions.append(len(sortie))
        sortie += b"%d 0 obj\n" % i + corps + b"\nendobj\n"
    xref = len(sortie)
    sortie += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objets) + 1)
    for p in positions:
        sortie += b"%010d 00000 n \n" % p
    sortie += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objets) + 1, xref)
    return bytes(sortie)


def maquette():
    # The house comes from the project's IFC writer; stored gzip-compressed
    # as every model is, with no time stamp so that the bytes never change.
    script = os.path.join(os.path.dirname(__file__), "..", "maquette_ifc.py")
    ifc = subprocess.run([sys.executable, script, "exemple"], check=True,
                         capture_output=True).stdout
    return gzip.compress(ifc, compresslevel=9, mtime=0)


def main():
    os.makedirs(SORTIE, exist_ok=True)
    dessin = traits()
    fichiers = {
        "photo.jpg": jpeg(montagnes()),
        "photo-dessinee.jpg": jpeg(peindre(montagnes(), dessin)),
        "maison.jpg": jpeg(maison()),
        "arbres.jpg": jpeg(arbres()),
        "mer.jpg": jpeg(mer()),
        "affichage.png": png(affichage()),
        "dossier.png": png(dossier()),
        "exemple.pdf": pdf(),
        "maison.ifc.gz": maquette(),
        "traits.json": (json.dumps(dessin, separators=(",", ":")) + "\n").encode(),
    }
    for nom, octets in fichiers.items():
        with open(os.path.join(SORTIE, nom), "wb") as f:
            f.write(octets)
        print(f"{nom}: {len(octets)} bytes", file=sys.stderr)


if __name__ == "__main__":
    main()
