#!/usr/bin/env python3
"""Checks the animation that tools/screen-to-svg.py draws of a recording: at every moment of it
the elements shown are those of the still image of the screen recorded for that moment, drawn
row by row with colour under text, and where SMIL does not run the first screen shows.

Usage: check-screen-to-svg.py PATH/TO/screen-to-svg.py
"""
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

SVG = "{http://www.w3.org/2000/svg}"
ESC = "\x1b"
BLOCK = "\u2588"

# Three screens as tmux captures them with colours: a red word and a number; then a box line on
# blue above them, another number, and a solid cell below; then the first screen again, so that
# elements come back after they were hidden, and screens bring elements in above earlier ones.
SCREENS = [
    f"\n{ESC}[31mScore{ESC}[39m 10\n",
    f"{ESC}[44m  \u2554\u2550\u2557  {ESC}[49m\n{ESC}[31mScore{ESC}[39m 20\n  {ESC}[97m{BLOCK}{ESC}[39m\n",
    f"\n{ESC}[31mScore{ESC}[39m 10\n",
]
STARTS = [0, 1500, 1550]
END = 2600


def Draw(tool, text):
    return ElementTree.fromstring(subprocess.run([sys.executable, tool], input=text, capture_output=True,
                                                 text=True, check=True).stdout)


def Describe(element):
    """What an element draws, without its animation: its kind, its attributes and its text."""
    attributes = " ".join(f"{name.split('}')[-1]}={value}" for name, value in sorted(element.attrib.items())
                          if name != "visibility")
    return f"{element.tag.split('}')[-1]} {attributes} {''.join(element.itertext())!r}"


def VisibleAt(element, ms, duration):
    """Whether the element shows `ms` into the animation, by its discrete visibility animation."""
    animation = element.find(SVG + "animate")
    if animation is None:
        return element.get("visibility", "visible") == "visible"
    values = animation.get("values").split(";")
    times = [float(time) * duration for time in animation.get("keyTimes").split(";")]
    return values[max(index for index, time in enumerate(times) if time <= ms)] == "visible"


def Layers(elements):
    """Each element's row and whether it is text, in the order drawn."""
    return [(int(element.get("y")) // 20, element.tag == SVG + "text") for element in elements]


def main(tool):
    recording = "".join(f"\f{start}\n{screen}" for start, screen in zip(STARTS, SCREENS)) + f"\f{END}\n"
    animation = list(Draw(tool, recording))[1:]
    faults = []
    if Layers(animation) != sorted(Layers(animation)):
        faults.append(f"not drawn row by row, colour under text: {Layers(animation)}")
    duration = END - STARTS[0]
    for index, (start, screen) in enumerate(zip(STARTS, SCREENS)):
        still = sorted(Describe(element) for element in list(Draw(tool, screen))[1:])
        end = STARTS[index + 1] if index + 1 < len(STARTS) else END
        # A screen's first and last millisecond: its times are written to a millionth of the whole.
        for ms in (start + 1, (start + end) // 2, end - 1):
            shown = sorted(Describe(element) for element in animation if VisibleAt(element, ms, duration))
            if shown != still:
                faults.append(f"at {ms} ms, screen {index}: shows {shown}, not {still}")
    first = sorted(Describe(element) for element in list(Draw(tool, SCREENS[0]))[1:])
    without_smil = sorted(Describe(element) for element in animation if element.get("visibility", "visible") == "visible")
    if without_smil != first:
        faults.append(f"without SMIL it shows {without_smil}, not the first screen {first}")
    for fault in faults:
        print("FAIL:", fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
