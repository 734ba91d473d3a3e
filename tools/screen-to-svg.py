#!/usr/bin/env python3
"""Draws a terminal screen captured with colours (tools/capture-screen.sh -e) as an SVG image, or
a recording of screens (tools/capture-screen.sh -r) as an animated one.

Reads the capture on standard input and writes the SVG to standard output. Full blocks become
solid cells; every other character is text in its cell. The colours are those of the Windows
console, which the game's colours were chosen for. An animation draws every element that some
screen of the recording has once, shown (by SMIL) while the screens that have it are, and plays
in a loop; where SMIL does not run, the first screen shows.
"""
import re
import sys
from xml.sax.saxutils import escape

COLUMNS, ROWS = 80, 25
CELL_WIDTH, CELL_HEIGHT, FONT_SIZE = 10, 20, 16
# The 16 colours by ANSI number: black, red, green, yellow, blue, magenta, cyan, white, then bright.
PALETTE = ["#0c0c0c", "#c50f1f", "#13a10e", "#c19c00", "#0037da", "#881798", "#3a96dd", "#cccccc",
           "#767676", "#e74856", "#16c60c", "#f9f1a5", "#3b78ff", "#b4009e", "#61d6d6", "#f2f2f2"]
DEFAULT_FOREGROUND, DEFAULT_BACKGROUND = 7, 0
FULL_BLOCK = "\u2588"
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def ApplySgr(parameters, foreground, background):
    for code in [int(part or 0) for part in parameters.split(";")]:
        if code == 0:
            foreground, background = DEFAULT_FOREGROUND, DEFAULT_BACKGROUND
        elif code == 39:
            foreground = DEFAULT_FOREGROUND
        elif code == 49:
            background = DEFAULT_BACKGROUND
        elif 30 <= code <= 37 or 90 <= code <= 97:
            foreground = code - 30 if code < 90 else code - 90 + 8
        elif 40 <= code <= 47 or 100 <= code <= 107:
            background = code - 40 if code < 100 else code - 100 + 8
        else:
            raise ValueError(f"colour code {code} is not one of the 16 colours")
    return foreground, background


def ReadCells(lines):
    """The screen as rows of (character, foreground, background); the colours carry over lines."""
    foreground, background = DEFAULT_FOREGROUND, DEFAULT_BACKGROUND
    screen = []
    for line in lines[:ROWS]:
        row = []
        position = 0
        for match in SGR.finditer(line):
            row += [(c, foreground, background) for c in line[position:match.start()]]
            foreground, background = ApplySgr(match.group(1), foreground, background)
            position = match.end()
        row += [(c, foreground, background) for c in line[position:]]
        row += [(" ", foreground, DEFAULT_BACKGROUND)] * (COLUMNS - len(row))
        screen.append(row[:COLUMNS])
    return screen + [[(" ", DEFAULT_FOREGROUND, DEFAULT_BACKGROUND)] * COLUMNS] * (ROWS - len(screen))


def SplitRuns(row, key):
    """The row cut into runs of cells that have the same key: (start column, cells)."""
    start = 0
    for x in range(1, len(row) + 1):
        if x == len(row) or key(row[x]) != key(row[start]):
            yield start, row[start:x]
            start = x


def DrawCells(x, y, width, colour):
    return (f'<rect x="{x * CELL_WIDTH}" y="{y * CELL_HEIGHT}" width="{width * CELL_WIDTH}" '
            f'height="{CELL_HEIGHT}" fill="{PALETTE[colour]}"/>')


def Elements(screen):
    """The SVG elements that draw the screen over its black background, in drawing order: each
    row's runs of a background colour, then its runs of text; each with its row and 0 for a run
    of colour, 1 for text."""
    elements = []
    for y, row in enumerate(screen):
        # A full block shows its foreground over the whole cell: it is drawn as that colour.
        shades = [(c, f, f if c == FULL_BLOCK else b) for c, f, b in row]
        for x, cells in SplitRuns(shades, lambda cell: cell[2]):
            if cells[0][2] != DEFAULT_BACKGROUND:
                elements.append((y, 0, DrawCells(x, y, len(cells), cells[0][2])))
        for x, cells in SplitRuns(shades, lambda cell: (cell[0] in (" ", FULL_BLOCK), cell[1])):
            text = "".join(c for c, _, _ in cells)
            if text.strip(" " + FULL_BLOCK):
                elements.append((y, 1, f'<text x="{x * CELL_WIDTH}" y="{y * CELL_HEIGHT + FONT_SIZE - 1}" '
                                       f'textLength="{len(cells) * CELL_WIDTH}" fill="{PALETTE[cells[0][1]]}" '
                                       f'xml:space="preserve">{escape(text)}</text>'))
    return elements


def DrawImage(elements):
    return "\n".join([f'<svg xmlns="http://www.w3.org/2000/svg" width="{COLUMNS * CELL_WIDTH}" '
                      f'height="{ROWS * CELL_HEIGHT}" font-family="DejaVu Sans Mono, Consolas, monospace" '
                      f'font-size="{FONT_SIZE}">',
                      f'<rect width="100%" height="100%" fill="{PALETTE[DEFAULT_BACKGROUND]}"/>']
                     + elements + ["</svg>"]) + "\n"


def DrawScreen(screen):
    return DrawImage([markup for _, _, markup in Elements(screen)])


def Animate(element, shown, starts, duration):
    """The element shown while the screens of `shown` (a set of indices) are, from `starts`
    (milliseconds) in an animation of `duration`; always there when every screen has it."""
    if len(shown) == len(starts):
        return element
    values, times = [], []
    for index, start in enumerate(starts):
        value = "visible" if index in shown else "hidden"
        if not values or value != values[-1]:
            values.append(value)
            times.append(f"{start / duration:.6g}")
    # The opening tag takes the visibility of the first screen and the animation after it.
    tag, rest = element.split(">", 1)
    if tag.endswith("/"):
        tag, rest = tag[:-1], "</rect>"
    return (f'{tag} visibility="{values[0]}"><animate attributeName="visibility" calcMode="discrete" '
            f'dur="{duration / 1000:g}s" repeatCount="indefinite" values="{";".join(values)}" '
            f'keyTimes="{";".join(times)}"/>{rest}')


def DrawAnimation(recording):
    """The recording's screens, each shown from its time on, as one looping image."""
    parts = recording.split("\f")[1:]
    starts = [int(part.split("\n", 1)[0]) for part in parts]
    duration = starts.pop() - starts[0]
    starts = [start - starts[0] for start in starts]
    # Each element once. Within a screen no two runs of colour overlap, nor two runs of text:
    # drawn row by row, colour before text, every screen shows as it would alone.
    shown = {}
    for index, part in enumerate(parts[:-1]):
        for element in Elements(ReadCells(part.split("\n", 1)[1].split("\n"))):
            shown.setdefault(element, set()).add(index)
    return DrawImage([Animate(markup, shown[(y, kind, markup)], starts, duration)
                      for y, kind, markup in sorted(shown, key=lambda element: element[:2])])


if __name__ == "__main__":
    capture = sys.stdin.read()
    if capture.startswith("\f"):
        sys.stdout.write(DrawAnimation(capture))
    else:
        sys.stdout.write(DrawScreen(ReadCells(capture.split("\n"))))
