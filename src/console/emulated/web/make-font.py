"""Makes the page's font from DejaVu Sans Mono: make-font.py FONT CP437_SOURCE OUTPUT.

The font is cut down to the glyphs the game can show: printable ASCII and the code page 437
glyphs, whose one list is the tables of CP437_SOURCE (its only four-digit hexadecimal numbers).
Its hinting instructions are left out: they are most of its weight, and Chromium and Firefox drew
the introduction box with the same pixels without them.

The block and line glyphs that reach the edges of their cell are made to reach past them, so
that neighbouring cells overlap by more than a pixel: where two glyphs only meet, each lights
the pixel on the edge in part and a seam of half-lit pixels shows between them. The terminal
clips every row, so above and below the reach is cut at the row's edge. Beside the glyph, the
next cell's background covers it, and the reach is only the blocks': a thin line's edges, lit in
part, would add up where two glyphs overlap, in dots along the line.
"""
import re
import sys

from fontTools import subset
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

# The blocks, which reach past their cells on every side they touch, and the box drawing
# glyphs, which reach past them above and below. The shades are left as they are: their dots
# would be stretched at the edges.
blocks = [c for c in range(0x2580, 0x25A0) if c not in (0x2591, 0x2592, 0x2593)]
lines = list(range(0x2500, 0x2580))
# How far past its cell's side a block reaches, as a share of the em: half a pixel at an 8-pixel
# font, about the size a phone held upright shows the terminal in.
sideReach = 0.0625
# Above and below, the row clips it: any reach does, a third of the em.
rowReach = 0.33


class CReachPen:
    """Draws into `pen` with every point on or past one of the cell's edges moved out by the
    reach, and every other point where it was."""

    def __init__(self, pen, left, right, bottom, top, side, row):
        self.pen = pen
        self.edges = (left, right, bottom, top)
        self.side = side
        self.row = row

    def Moved(self, point):
        x, y = point
        left, right, bottom, top = self.edges
        x = x - self.side if x <= left else x + self.side if x >= right else x
        y = y - self.row if y <= bottom else y + self.row if y >= top else y
        return (x, y)

    def moveTo(self, point):
        self.pen.moveTo(self.Moved(point))

    def lineTo(self, point):
        self.pen.lineTo(self.Moved(point))

    def qCurveTo(self, *points):
        self.pen.qCurveTo(*(None if point is None else self.Moved(point) for point in points))

    def curveTo(self, *points):
        self.pen.curveTo(*(self.Moved(point) for point in points))

    def closePath(self):
        self.pen.closePath()

    def endPath(self):
        self.pen.endPath()


def CodePage437(source):
    with open(source, encoding="utf-8") as file:
        return [int(code, 16) for code in re.findall(r"\b0x([0-9A-Fa-f]{4})\b", file.read())]


def Subset(font, codes):
    options = subset.Options()
    options.hinting = False
    options.drop_tables += ["FFTM"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codes)
    subsetter.subset(font)


def Reach(font, codes, side, row):
    """Moves the edge points of the glyphs of `codes` out, by `side` and `row` font units. A
    glyph's cell runs from 0 to its advance across and from the font's descent to its ascent up;
    DejaVu draws these glyphs a few units past that already, so a point counts as on the edge
    within a few units of it."""
    slack = font["head"].unitsPerEm / 100
    ascent = font["hhea"].ascent
    descent = font["hhea"].descent
    glyphSet = font.getGlyphSet()
    glyphs = font["glyf"]
    cmap = font.getBestCmap()
    for code in codes:
        name = cmap.get(code)
        if name is None:
            continue
        advance = font["hmtx"][name][0]
        recording = DecomposingRecordingPen(glyphSet)
        glyphSet[name].draw(recording)
        pen = TTGlyphPen(glyphSet)
        recording.replay(CReachPen(pen, slack, advance - slack, descent + slack, ascent - slack, side, row))
        glyphs[name] = pen.glyph()
        glyphs[name].recalcBounds(glyphs)
        font["hmtx"][name] = (advance, glyphs[name].xMin)


def main(fontPath, cp437Source, output):
    font = TTFont(fontPath)
    Subset(font, list(range(0x20, 0x7F)) + CodePage437(cp437Source))
    units = font["head"].unitsPerEm
    Reach(font, blocks, round(sideReach * units), round(rowReach * units))
    Reach(font, lines, 0, round(rowReach * units))
    font.flavor = "woff2"
    font.save(output)


if __name__ == "__main__":
    main(*sys.argv[1:])
