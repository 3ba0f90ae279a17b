#!/usr/bin/env python3
"""Cuts the colour emoji font down to the characters the page uses.

emojis.py SOURCE OUTPUT.woff2 HEX[,HEX...] [ALIAS=TARGET ...]

Keeps the listed code points that the font has (and what its substitutions
need for them), drops the SVG copy Chromium never reads, and maps each ALIAS
code point to TARGET's glyph for characters the font lacks.
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def main() -> None:
    source, sortie, liste, *alias = sys.argv[1:]
    police = TTFont(source)
    if 'SVG ' in police:
        del police['SVG ']
    cmap = police.getBestCmap()
    paires = [tuple(int(x, 16) for x in a.split('=')) for a in alias]
    voulus = {int(x, 16) for x in liste.split(',') if x}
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
