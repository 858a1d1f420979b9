#!/usr/bin/env python3
"""Builds the game's pixel font, content/fonts/pixel_font.json, from code: the printable ASCII
from our own 5x7 glyphs (tools/art/font.py, each font pixel drawn as 2x2 texels so capitals
stand 14 texels high) and every other character the game's texts use from GNU Unifont's
16-pixel glyphs (Debian package `unifont`, /usr/share/unifont/unifont.hex).

    python3 tools/font/build_font.py            rebuild the font (and its licence file)
    python3 tools/font/build_font.py --check    exit 1 when the committed font lacks a glyph

The characters: printable ASCII, the replacement mark U+FFFD, every character of the strings
table (content/text/strings.json) and of every Text label written in scenes and prefabs. Run it
after adding text in a language the font does not cover yet; the output is deterministic.

The file (format 1): every glyph is `height` rows high, from the top of a line to below the
descenders; the baseline lies `baseline` rows down. `em` is the number of texels a label's font
size stands for (a label of font size 32 on a 1080-pixel screen draws each texel as 2x2 pixels).
A glyph is [code point, width, advance, bits]: bits are hex digits row by row, top row first,
each row padded to whole hex digits, the leftmost pixel in the highest bit.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "art"))

UNIFONT_HEX = "/usr/share/unifont/unifont.hex"
UNIFONT_COPYRIGHT = "/usr/share/doc/unifont/copyright"
OUT = os.path.join(ROOT, "content", "fonts", "pixel_font.json")
LICENSE_OUT = os.path.join(ROOT, "content", "fonts", "Unifont-LICENSE.txt")
STRINGS = os.path.join(ROOT, "content", "text", "strings.json")

LATIN_SCALE = 2      # texels per font pixel of our own glyphs
HEIGHT = 18          # 9 font pixel rows: 7 down to the baseline, 2 of descenders
BASELINE = 14        # rows from the top to the baseline (Unifont's is the same)
LINE_SPACING = 20    # rows from one line's top to the next
EM = 16              # Unifont's glyph height: what a font size of one em means
REPLACEMENT = 0xFFFD


def _import_font():
    try:
        import font  # noqa: F401  (tools/art/font.py needs numpy)
        return font
    except ImportError:
        system = "/usr/bin/python3"
        if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system) \
                and not os.environ.get("RESOLUTE_FONT_REEXEC"):
            os.environ["RESOLUTE_FONT_REEXEC"] = "1"
            os.execv(system, [system, os.path.abspath(__file__)] + sys.argv[1:])
        sys.stderr.write("tools/font/build_font.py: needs numpy (apt-get install python3-numpy)\n")
        sys.exit(2)


def _texts_of(node, out):
    """Collects the text of every Text component in a scene or prefab tree."""
    if isinstance(node, dict):
        if node.get("type") == "Text" and isinstance(node.get("text"), str):
            out.add(node["text"])
        for v in node.values():
            _texts_of(v, out)
    elif isinstance(node, list):
        for v in node:
            _texts_of(v, out)


def used_characters():
    """Every character the font must hold."""
    texts = set()
    if os.path.exists(STRINGS):
        with open(STRINGS, encoding="utf-8") as f:
            table = json.load(f)
        for entry in table.get("strings", {}).values():
            texts.update(v for v in entry.values() if isinstance(v, str))
        for name in table.get("languages", {}).values():
            texts.add(name)
    for folder in ("scenes", "prefabs"):
        base = os.path.join(ROOT, "content", folder)
        for name in sorted(os.listdir(base)):
            if name.endswith(".json"):
                with open(os.path.join(base, name), encoding="utf-8") as f:
                    _texts_of(json.load(f), texts)
    chars = {chr(c) for c in range(0x20, 0x7F)} | {chr(REPLACEMENT)}
    for t in texts:
        chars.update(c for c in t if c not in "\n\r\t")
    return sorted(chars)


def _hex_rows(rows, width):
    digits = (width + 3) // 4
    out = []
    for r in rows:
        v = 0
        for i, c in enumerate(r):
            if c:
                v |= 1 << (digits * 4 - 1 - i)
        out.append(("%0" + str(digits) + "x") % v if digits else "")
    return "".join(out)


def latin_glyph(font, ch):
    rows = font.label_glyph(ch)
    w = len(rows[0])
    bits = [[c == "#" for c in r] for r in rows]
    bits += [[False] * w] * (HEIGHT // LATIN_SCALE - len(bits))
    scaled = []
    for r in bits:
        wide = [b for b in r for _ in range(LATIN_SCALE)]
        scaled += [wide] * LATIN_SCALE
    width = w * LATIN_SCALE
    return [ord(ch), width, width + LATIN_SCALE, _hex_rows(scaled, width)]


def load_unifont():
    if not os.path.exists(UNIFONT_HEX):
        sys.stderr.write("tools/font/build_font.py: %s is missing (apt-get install unifont)\n"
                         % UNIFONT_HEX)
        sys.exit(2)
    glyphs = {}
    with open(UNIFONT_HEX, encoding="ascii") as f:
        for line in f:
            code, _, bits = line.strip().partition(":")
            glyphs[int(code, 16)] = bits
    return glyphs


def unifont_glyph(unifont, code):
    bits = unifont.get(code)
    if bits is None:
        raise SystemExit("tools/font/build_font.py: Unifont has no glyph for U+%04X (%r)"
                         % (code, chr(code)))
    width = len(bits) // 4  # 16 rows: 32 hex digits for 8 wide, 64 for 16 wide
    row_digits = width // 4
    rows = [bits[i * row_digits:(i + 1) * row_digits] for i in range(16)]
    rows += ["0" * row_digits] * (HEIGHT - 16)
    return [code, width, width, "".join(rows).lower()]


def build():
    font = _import_font()
    unifont = None
    glyphs = []
    for ch in used_characters():
        if 0x20 <= ord(ch) < 0x7F:
            glyphs.append(latin_glyph(font, ch))
        else:
            unifont = unifont or load_unifont()
            glyphs.append(unifont_glyph(unifont, ord(ch)))
    return {
        "format": 1,
        "about": "Resolute's pixel font, written by tools/font/build_font.py (do not edit): "
                 "printable ASCII from the game's own glyphs, other characters from GNU Unifont "
                 "(see Unifont-LICENSE.txt)",
        "height": HEIGHT,
        "baseline": BASELINE,
        "lineSpacing": LINE_SPACING,
        "em": EM,
        "fallback": REPLACEMENT,
        "glyphs": glyphs,
    }


def write_json(data):
    lines = ["{"]
    head = [k for k in data if k != "glyphs"]
    for k in head:
        lines.append("  %s: %s," % (json.dumps(k), json.dumps(data[k], ensure_ascii=False)))
    lines.append('  "glyphs": [')
    rows = [json.dumps(g) for g in data["glyphs"]]
    lines += ["    " + r + ("," if i + 1 < len(rows) else "") for i, r in enumerate(rows)]
    lines += ["  ]", "}"]
    return "\n".join(lines) + "\n"


LICENSE_HEAD = """The characters of content/fonts/pixel_font.json outside printable ASCII are glyphs of
GNU Unifont 15.0.01 (https://unifoundry.com/unifont/), taken from Debian's `unifont` package
(/usr/share/unifont/unifont.hex) by tools/font/build_font.py and stored unaltered as bitmaps.
Upstream offers Unifont under the GNU General Public License version 2 or later with the GNU
font embedding exception, or under the SIL Open Font License 1.1. The font embedding exception
reads:

  As a special exception, if you create a document which uses this font, and embed this font
  or unaltered portions of this font into the document, this font does not by itself cause the
  resulting document to be covered by the GNU General Public License. This exception does not
  however invalidate any other reasons why the document might be covered by the GNU General
  Public License. If you modify this font, you may extend this exception to your version of
  the font, but you are not obligated to do so. If you do not wish to do so, delete this
  exception statement from your version.

The printable ASCII glyphs are the game's own (tools/art/font.py).

Debian's copyright file of the package follows.

"""


def main():
    check = "--check" in sys.argv[1:]
    if check:
        with open(OUT, encoding="utf-8") as f:
            have = {g[0] for g in json.load(f)["glyphs"]}
        missing = [c for c in used_characters() if ord(c) not in have]
        if missing:
            print("content/fonts/pixel_font.json lacks: " + "".join(missing)
                  + " (run tools/font/build_font.py)")
            sys.exit(1)
        return
    data = build()
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(write_json(data))
    if os.path.exists(UNIFONT_COPYRIGHT):
        with open(UNIFONT_COPYRIGHT, encoding="utf-8") as f:
            copyright_text = f.read()
        with open(LICENSE_OUT, "w", encoding="utf-8") as f:
            f.write(LICENSE_HEAD + copyright_text)
    print("%s: %d glyphs" % (os.path.relpath(OUT, ROOT), len(data["glyphs"])))


if __name__ == "__main__":
    main()
