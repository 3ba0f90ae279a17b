#!/usr/bin/env python3
"""Cuts an emoji font down to the characters the page uses.

emojis.py SOURCE OUTPUT.woff2 HEX[,HEX|FIRST-LAST...] [ALIAS=TARGET ...]

Keeps the listed code points (and those of each FIRST-LAST range) that the font has (and what its substitutions
need for them), drops the SVG copy Chromium never reads, and maps each ALIAS
code point to TARGET's glyph for characters the font lacks.

The font comes with COLR version 1 paints, which the web view's Chromium 102
leaves blank; they are flattened to version 0 layers (one solid colour per
outline, a gradient giving the mean of its stops), which it draws. An outline
font (no COLR table: the one paper uses) is cut as it is.
"""
import sys

from fontTools import subset
from fontTools.colorLib.builder import buildCOLR, buildCPAL
from fontTools.misc.transform import Identity, Transform
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

PREMIER_PLAN = 0xFFFF  # the text colour


def couleur_moyenne(paint, palette):
    """A paint's colour as (r, g, b, a) from 0 to 1, or None for the text colour."""
    if getattr(paint, 'Format', 2) in (2, 3):  # a gradient's stops have no format
        if paint.PaletteIndex == PREMIER_PLAN:
            return None
        c = palette[paint.PaletteIndex]
        return (c.red / 255, c.green / 255, c.blue / 255, c.alpha / 255 * paint.Alpha)
    if paint.Format in range(4, 10):
        arrets = paint.ColorLine.ColorStop
        couleurs = [couleur_moyenne(a, palette) or (0, 0, 0, 1) for a in arrets]
        return tuple(sum(c[i] for c in couleurs) / len(couleurs) for i in range(4))
    if paint.Format in range(12, 32):  # a transformed fill: same colours
        return couleur_moyenne(paint.Paint, palette)
    raise ValueError(f'paint format {paint.Format} is not a fill')


def aplatir(paint, t, couches, colr, palette):
    """Appends (glyph, transform, colour) for each outline a paint draws, bottom first."""
    f = paint.Format
    if f == 1:
        for i in range(paint.FirstLayerIndex, paint.FirstLayerIndex + paint.NumLayers):
            aplatir(colr.LayerList.Paint[i], t, couches, colr, palette)
    elif f == 10:
        couches.append((paint.Glyph, t, couleur_moyenne(paint.Paint, palette)))
    elif f == 11:
        base = next(r for r in colr.BaseGlyphList.BaseGlyphPaintRecord if r.BaseGlyph == paint.Glyph)
        aplatir(base.Paint, t, couches, colr, palette)
    elif f in (12, 13):
        m = paint.Transform
        aplatir(paint.Paint, t.transform(Transform(m.xx, m.yx, m.xy, m.yy, m.dx, m.dy)), couches, colr, palette)
    elif f in (14, 15):
        aplatir(paint.Paint, t.translate(paint.dx, paint.dy), couches, colr, palette)
    elif f in range(16, 24):
        sx = getattr(paint, 'scaleX', getattr(paint, 'scale', 1))
        sy = getattr(paint, 'scaleY', getattr(paint, 'scale', 1))
        cx, cy = getattr(paint, 'centerX', 0), getattr(paint, 'centerY', 0)
        aplatir(paint.Paint, t.translate(cx, cy).scale(sx, sy).translate(-cx, -cy), couches, colr, palette)
    elif f in range(2, 10):
        pass  # a fill outside any outline only serves a composite below
    elif f == 32:
        # Compositing modes have no layer equivalent: draw one over the other.
        aplatir(paint.BackdropPaint, t, couches, colr, palette)
        aplatir(paint.SourcePaint, t, couches, colr, palette)
    else:
        raise ValueError(f'paint format {f} not handled')


def colr_v0(police) -> None:
    if 'COLR' not in police:
        return
    colr = police['COLR'].table
    if colr.Version == 0:
        return
    palette = police['CPAL'].palettes[0]
    ordre = list(police.getGlyphOrder())
    glyf, hmtx = police['glyf'], police['hmtx']
    vmtx = police['vmtx'] if 'vmtx' in police else None
    jeu = police.getGlyphSet()
    places, couleurs, calques = {}, [], {}

    def indice(c):
        if c is None:
            return PREMIER_PLAN
        c = tuple(round(x, 4) for x in c)
        if c not in couleurs:
            couleurs.append(c)
        return couleurs.index(c)

    def glyphe(nom, t):
        if t == Identity:
            return nom
        cle = (nom, tuple(t))
        if cle not in places:
            nouveau = f'{nom}.t{len(places)}'
            stylo = TTGlyphPen(None)
            jeu[nom].draw(TransformPen(stylo, t))
            glyf[nouveau] = stylo.glyph()
            hmtx[nouveau] = (0, 0)
            if vmtx:
                vmtx[nouveau] = (0, 0)
            ordre.append(nouveau)
            places[cle] = nouveau
        return places[cle]

    for record in colr.BaseGlyphList.BaseGlyphPaintRecord:
        couches = []
        aplatir(record.Paint, Identity, couches, colr, palette)
        calques[record.BaseGlyph] = [(glyphe(g, t), indice(c)) for g, t, c in couches]
    police.setGlyphOrder(ordre)
    glyf.glyphOrder = ordre
    police['COLR'] = buildCOLR(calques, version=0)
    police['CPAL'] = buildCPAL([couleurs])


def main() -> None:
    source, sortie, liste, *alias = sys.argv[1:]
    police = TTFont(source)
    if 'SVG ' in police:
        del police['SVG ']
    cmap = police.getBestCmap()
    paires = [tuple(int(x, 16) for x in a.split('=')) for a in alias]
    voulus = set()
    for x in filter(None, liste.split(',')):
        premier, _, dernier = x.partition('-')
        if dernier:
            voulus |= {c for c in cmap if int(premier, 16) <= c <= int(dernier, 16)}
        else:
            voulus.add(int(x, 16))
    voulus |= {cible for _, cible in paires}
    gardes = sorted(c for c in voulus if c in cmap)

    options = subset.Options()
    options.flavor = 'woff2'
    options.layout_features = ['*']
    options.name_IDs = [1, 2]
    options.notdef_outline = False
    options.hinting = False
    decoupe = subset.Subsetter(options)
    decoupe.populate(unicodes=gardes)
    decoupe.subset(police)

    colr_v0(police)
    for source_cp, cible in paires:
        if cible not in cmap:
            continue
        for table in police['cmap'].tables:
            if table.isUnicode() and cible in table.cmap:
                table.cmap[source_cp] = table.cmap[cible]
    police.flavor = 'woff2'
    police.save(sortie)
    print(' '.join(f'{c:X}' for c in gardes))


if __name__ == '__main__':
    main()
