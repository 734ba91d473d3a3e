#!/usr/bin/env python3
"""Checks the sizes that the README's tables give against the builds.

Usage: check-sizes.py README CMAKE

A table of sizes has a column of files and columns of figures, each named by what it measures:
"Size" (the file as built), "gzip" (the file compressed by gzip at its best, as the page's
benchmark weighs it) or "installed with `--strip`" (the file as `cmake --install BUILD --strip`
installs it, BUILD being the file's folder). A row names its files in backquotes, and a cell
gives their figures in the same order ("`a.mjs`, `b.mjs`" and "4 KB, 2 KB"); the files are in
the source folder, or in the folder that the first column's heading names ("File in
`build-web/web`"), and a row that names none stands for all the files of that folder together.
A figure such as "120 KB" or "1.1 MB" (a KB is 1,000 bytes) is rounded to its last digit, not
counting the trailing zeros of a whole number: it holds while the file is less than a unit of
that digit from it (110 to 130 KB, 1.0 to 1.2 MB), so that ordinary changes do not move it.

Prints each figure and what was measured, and exits with 1 where a figure does not hold or a
row cannot be read. A build that is missing is left out: the others are checked, then the
script exits with 77 (ctest's skip), or in CI (CI=true) with 1.
"""
import gzip
import os
import re
import subprocess
import sys
import tempfile

MEASURES = {"Size": "size", "gzip": "gzip", "installed with `--strip`": "stripped"}
UNITS = {"KB": 1000, "MB": 1000 * 1000}
FIGURE = re.compile(r"(\d+(?:\.\d+)?) (KB|MB)")
NAME = re.compile(r"`([^`]+)`")


def Tables(lines):
    """Each table of the README: the cells of its heading, and of each of its rows."""
    table = []
    for line in lines + [""]:
        if line.startswith("|"):
            table.append([cell.strip() for cell in line.strip().strip("|").split("|")])
        elif table:
            yield table[0], table[2:]
            table = []


def Unit(number):
    """A unit of the figure's last digit: its last decimal's, or its last nonzero digit's."""
    if "." in number:
        return 10.0 ** -len(number.split(".")[1])
    return 10.0 ** (len(number) - len(number.rstrip("0")))


class CBuilds:
    """What the built files measure; each build is installed once, into a folder of its own."""

    def __init__(self, cmake, scratch):
        self.cmake = cmake
        self.scratch = scratch
        self.prefixes = {}

    def Measure(self, path, measure):
        if measure == "size":
            return os.path.getsize(path)
        if measure == "gzip":
            with open(path, "rb") as file:
                return len(gzip.compress(file.read(), 9, mtime=0))
        build, name = os.path.split(path)
        if build not in self.prefixes:
            self.prefixes[build] = os.path.join(self.scratch, str(len(self.prefixes)))
            subprocess.run([self.cmake, "--install", build, "--strip", "--prefix", self.prefixes[build]],
                           check=True, stdout=subprocess.DEVNULL)
        for folder, _, files in os.walk(self.prefixes[build]):
            if name in files:
                return os.path.getsize(os.path.join(folder, name))
        raise RuntimeError(f"cmake --install {build} installs no {name}")


def main():
    readme, cmake = sys.argv[1:3]
    source = os.path.dirname(os.path.abspath(readme))
    with open(readme, encoding="utf-8") as file:
        lines = file.read().splitlines()
    wrong = []
    missing = set()
    with tempfile.TemporaryDirectory(prefix="paddle-sizes-") as scratch:
        builds = CBuilds(cmake, scratch)
        for heading, rows in Tables(lines):
            measures = [MEASURES.get(cell) for cell in heading]
            if not any(measures[1:]):
                continue
            named = NAME.findall(heading[0])
            folder = os.path.join(source, named[0]) if named else source
            if not os.path.isdir(folder):
                missing.add(os.path.relpath(folder, source))
                continue
            for row in rows:
                # Each item is a file, or all the folder's files together, and its name.
                if NAME.findall(row[0]):
                    items = [([os.path.join(folder, name)], os.path.relpath(os.path.join(folder, name), source))
                             for name in NAME.findall(row[0])]
                else:
                    items = [([os.path.join(folder, name) for name in sorted(os.listdir(folder))],
                              f"all of {os.path.relpath(folder, source)}")]
                absent = {name for paths, name in items if not all(os.path.isfile(path) for path in paths)}
                if absent:
                    missing.update(absent)
                    continue
                for measure, title, cell in zip(measures[1:], heading[1:], row[1:]):
                    if measure is None:
                        continue
                    figures = FIGURE.findall(cell)
                    if len(figures) != len(items):
                        wrong.append(f"{row[0]}: {len(items)} files, but the figures {cell!r}")
                        continue
                    for (paths, name), (number, unit) in zip(items, figures):
                        built = sum(builds.Measure(path, measure) for path in paths)
                        said = float(number) * UNITS[unit]
                        room = Unit(number) * UNITS[unit]
                        holds = abs(built - said) < room
                        print(f"{name}, {title}: {number} {unit} in the README, {built:,} bytes built: "
                              + ("holds" if holds else f"more than {room:,.0f} bytes off"))
                        if not holds:
                            wrong.append(f"{name}, {title}: {number} {unit} in the README, {built:,} bytes built")
    for each in wrong:
        print(f"FAIL: {each}", file=sys.stderr)
    if missing:
        print("not built, so not checked: " + ", ".join(sorted(missing)) +
              " (the presets game, static, static-arm64 and web build them)", file=sys.stderr)
    if wrong or (missing and os.environ.get("CI") == "true"):
        return 1
    return 77 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
