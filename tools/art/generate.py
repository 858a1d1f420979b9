#!/usr/bin/env python3
"""Regenerates all of Resolute's pixel art: `python3 tools/art/generate.py` from the repository
root (or from anywhere: paths are taken from this file's place).

    python3 tools/art/generate.py            everything: content files, swatch, previews
    python3 tools/art/generate.py --no-preview   content files only
    python3 tools/art/generate.py --only tiles,player   some groups

Needs numpy and Pillow (Debian: python3-numpy, python3-pil). If the python3 on the PATH lacks
them, the script runs itself again with /usr/bin/python3, which has them on a Debian machine.
The output is deterministic: running it twice writes the same bytes.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def _ensure_libraries():
    try:
        import numpy  # noqa: F401
        import PIL  # noqa: F401
    except ImportError:
        system = "/usr/bin/python3"
        if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system) \
                and not os.environ.get("RESOLUTE_ART_REEXEC"):
            os.environ["RESOLUTE_ART_REEXEC"] = "1"
            os.execv(system, [system, os.path.abspath(__file__)] + sys.argv[1:])
        sys.stderr.write("tools/art/generate.py: needs numpy and Pillow "
                         "(apt-get install python3-numpy python3-pil)\n")
        sys.exit(2)


# The folders this tool owns: after a full run, files in them that it did not write are stale
# (an element renamed, a page dropped) and are removed.
OWNED = ["content/sprites/art", "content/ui", "content/backgrounds", "content/comics",
         "content/animation/art", "content/icons", "tools/art/preview"]

GROUPS = ["palette", "tiles", "player", "elements", "ui", "backgrounds", "comics", "icons"]


def main(argv):
    if "-h" in argv or "--help" in argv:
        print(__doc__.strip())
        return 0
    known = {"--no-preview", "--only"}
    for i, a in enumerate(argv):
        if a.startswith("-") and a not in known:
            sys.stderr.write("generate.py: unknown option %s (see --help)\n" % a)
            return 2
        if not a.startswith("-") and (i == 0 or argv[i - 1] != "--only"):
            sys.stderr.write("generate.py: unexpected argument %s (see --help)\n" % a)
            return 2
    _ensure_libraries()
    sys.path.insert(0, HERE)
    import palette
    import preview

    preview_on = "--no-preview" not in argv
    only = None
    if "--only" in argv:
        i = argv.index("--only")
        if i + 1 >= len(argv):
            sys.stderr.write("generate.py: --only needs a comma-separated list of groups\n")
            return 2
        only = argv[i + 1].split(",")
        unknown = [g for g in only if g not in GROUPS]
        if unknown:
            sys.stderr.write("generate.py: unknown group(s) %s; groups are %s\n"
                             % (", ".join(unknown), ", ".join(GROUPS)))
            return 2

    written = []

    described = {}

    def log(path, what=""):
        rel = os.path.relpath(path, ROOT)
        written.append(rel)
        described[rel] = what

    def want(g):
        return only is None or g in only

    results = {}
    if want("palette"):
        path = os.path.join(HERE, "palette.png")
        palette.swatch(path)
        log(path, "the palette swatch (not shipped)")
    if want("tiles"):
        import tiles
        results["tiles"] = tiles.write_all(ROOT, log)
    if want("player"):
        import player
        results["player"] = player.write_all(ROOT, log)
    if want("elements"):
        import elements
        results["elements"] = elements.write_all(ROOT, log)
    if want("ui"):
        import ui
        results["ui"] = ui.write_all(ROOT, log)
    if want("backgrounds"):
        import backgrounds
        results["backgrounds"] = backgrounds.write_all(ROOT, log)
    if want("comics"):
        import comics
        results["comics"] = comics.write_all(ROOT, log)
    if want("icons"):
        import icons
        results["icons"] = icons.write_all(ROOT, log)
    if preview_on:
        for path in preview.write_all(ROOT, results):
            log(path, "contact sheet (not shipped)")
    print("tools/art: wrote %d files" % len(written))
    for p in written:
        print("  " + p)
    if only is None and preview_on:
        stale = remove_stale(written)
        for p in stale:
            print("  removed stale " + p)
        write_file_list(written, described)
    return 0


README = os.path.join(HERE, "README.md")
START, END = "<!-- files:start -->", "<!-- files:end -->"


def _texture_facts(rel):
    """(size, pixels per unit, pivot) of a PNG from the picture and the JSON beside it."""
    from PIL import Image
    import json
    full = os.path.join(ROOT, rel)
    if rel.endswith(".json"):
        return "", "", ""
    with Image.open(full) as im:
        size = "%d x %d" % im.size
    side = os.path.splitext(full)[0] + ".json"
    if os.path.exists(side):
        with open(side, encoding="utf-8") as f:
            d = json.load(f)
        pivot = d.get("pivot", [0.5, 0.5])
        return size, str(d.get("pixelsPerUnit", 16)), "%g, %g" % tuple(pivot)
    if rel.startswith("content/ui/"):
        return size, "UI: 4 px/texel", "-"
    if rel.endswith(".png") and "/tiles/" in rel:
        return size, "16 (tiles)", "-"
    return size, "", ""


def write_file_list(written, described):
    """Rewrites the file table of README.md from what this run wrote (rows that differ only in
    the ratio are one row)."""
    import re
    rows = {}
    for rel in written:
        if not rel.startswith("content/"):
            continue
        key = re.sub(r"_(16|8|4|2|1)x(?=[._])", "_Rx", rel)
        what = described.get(rel, "")
        if key != rel:
            what = re.sub(r"_(16|8|4|2|1)x(?=[._])", "_Rx", what)
            what = re.sub(r"\b(16|8|4|2|1)x\b(?=[ ;:,)(]|$)", "Rx", what)
        key = re.sub(r"buttons/button_[a-z]+_", "buttons/button_LABEL_", key)
        key = re.sub(r"levels/level_\d+_", "levels/level_N_", key)
        key = re.sub(r"(buttons/button_LABEL_|levels/level_N_)[a-z]+", r"\1STATE", key)
        if "/buttons/" in key:
            what = "menu button with a pixel label (LABEL: start, continue, levels, options, quit, back, " \
                   "close, resume, restart, menu), in four states"
        if "/levels/level_N_" in key:
            what = "level chooser button with its number N (1-12), in three states"
        if key not in rows:
            rows[key] = (what,) + _texture_facts(rel)
    lines = [START, "", "| file | what | texels | px/unit | pivot |", "|---|---|---|---|---|"]
    for key in sorted(rows):
        what, size, ppu, pivot = rows[key]
        lines.append("| `%s` | %s | %s | %s | %s |" % (key[len("content/"):], what, size, ppu, pivot))
    lines += ["", "R is one of 16, 8, 4, 2, 1; STATE is normal, hover, pressed (buttons also disabled).", "", END]
    with open(README, encoding="utf-8") as f:
        text = f.read()
    if START in text and END in text:
        text = text[:text.index(START)] + "\n".join(lines) + text[text.index(END) + len(END):]
    else:
        text += "\n" + "\n".join(lines) + "\n"
    with open(README, "w", encoding="utf-8") as f:
        f.write(text)


def remove_stale(written):
    """Deletes files in the owned folders that this run did not write (the JSON and .tsj files
    written beside each PNG count as written)."""
    keep = set()
    for p in written:
        base = os.path.splitext(p)[0]
        keep.update([p, base + ".json", base + ".tsj"])
    removed = []
    for folder in OWNED:
        full = os.path.join(ROOT, folder)
        for dirpath, _, files in os.walk(full):
            for f in files:
                rel = os.path.relpath(os.path.join(dirpath, f), ROOT)
                if rel not in keep:
                    os.remove(os.path.join(ROOT, rel))
                    removed.append(rel)
    return removed


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
