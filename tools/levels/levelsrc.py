"""Reads a level's compact source (tools/levels/src/levelN.txt).

A source has a header of settings, a legend that says what each character of the layout is,
and the layout itself, one character per tile, top row first:

    ; a comment (anywhere but in the map)
    level 3                   the level's number (scene "Level3")
    name Thin gates           shown at the top left of the screen
    next 4                    the number of the scene the exit leads to ("Level4")
    ratios 16 8               the ratios this level offers (narrowed to the unlocked ones)
    start 16                  the ratio shown when the level starts
    theme meadow              tiles and background: meadow, workshop, source
    music layered             layered (the four stems) or quiet (no music of its own)
    collectible 3             the collectible's number (default: the level's number)
    bounds 0 0 60 20          the camera's boundary in tiles (default: the whole map)

    legend
    #  ground                 solid ground of the theme at every ratio
    =  planks                 a bridge of planks (solid)
    ~  ground @8 @4 @2 @1     solid only at these ratios (a gap that closes at 8x)
    ,  decor 1                a decoration, never solid: 1 to 8 stand on the ground,
                              "hanging" hangs under a ceiling, "wall" and "wall2" are back wall
    L  lava                   lava: drawn at every ratio, hurts at every ratio
    P  start                  where Pix starts
    E  Exit                   any other word names a prefab (content/prefabs/NAME.json)
    K  Key lockedDoor=@D      fields: @X refers to the element drawn with X; "8" is text,
                              8 an int, 1.5 a float, true/false a bool, [..] / {..} JSON,
                              file:PATH a content file (SpriteRenderer.sprite=file:sprites/a.png)
    w  wire c                 a wire of the circuit drawn with c
    x  wire c break           the wire's gap: broken at 16x and 8x, joined at 4x and below
    s  wire c source          where the wire starts (at the silver lock)
    W  wire c ground          a wire through solid ground (a wall, a ceiling); also with break

    map
    ....................
    P..........K....D..E
    ####################

An element's picture decides how many tiles it covers (a 1 x 3 gate is drawn as three T
stacked); each one is read from its top-left tile.
"""
import json
import re

RATIOS = [16, 8, 4, 2, 1]
# Solid terrain: the theme's ground (edges and corners fitted to the neighbours) and planks.
TERRAIN_KINDS = {"ground", "planks"}
# Decorations of the theme's tileset (never solid): the eight standing ones, the one hanging
# under a ceiling, and the back wall (plain and with a feature).
DECOR = {"1", "2", "3", "4", "5", "6", "7", "8", "hanging", "wall", "wall2"}
THEMES = {"meadow", "workshop", "source"}


class SourceError(Exception):
    pass


class Legend:
    """What one character stands for."""

    def __init__(self, char, kind, ratios=None, fields=None, arg=None, flags=()):
        self.char = char
        self.kind = kind  # "terrain", "decor", "lava", "start", "wire", "element", "empty"
        self.ratios = ratios or list(RATIOS)
        self.fields = fields or {}  # element fields: name -> (tiled type, value)
        self.arg = arg  # terrain kind, decor name, element prefab, wire's circuit char
        self.flags = set(flags)


class Level:
    def __init__(self, path):
        self.path = path
        self.number = None
        self.name = ""
        self.next = None
        self.ratios = list(RATIOS)
        self.start = 16
        self.theme = "meadow"
        self.music = "layered"
        self.collectible = None
        self.bounds = None
        self.legend = {".": Legend(".", "empty"), " ": Legend(" ", "empty")}
        self.rows = []  # the layout, top row first, padded to one width

    @property
    def width(self):
        return len(self.rows[0]) if self.rows else 0

    @property
    def height(self):
        return len(self.rows)


def _value(text, where):
    """A field value as (Tiled property type, value)."""
    if text.startswith("@"):
        if len(text) != 2:
            raise SourceError(f"{where}: a reference is @ and one character, got \"{text}\"")
        return ("object", text[1])
    if text.startswith("file:"):
        return ("file", text[5:])
    if text.startswith('"') and text.endswith('"') and len(text) >= 2:
        return ("string", text[1:-1])
    if text in ("true", "false"):
        return ("bool", text == "true")
    if re.fullmatch(r"-?\d+", text):
        return ("int", int(text))
    if re.fullmatch(r"-?\d+\.\d*", text):
        return ("float", float(text))
    if text[:1] in "[{":
        try:
            json.loads(text)
        except ValueError as e:
            raise SourceError(f"{where}: \"{text}\" is not valid JSON ({e})")
        return ("string", text)
    return ("string", text)


def _legend_line(line, where):
    char, rest = line[0], line[1:].strip()
    if not rest:
        raise SourceError(f"{where}: \"{char}\" needs a kind (ground, decor NAME, lava, start, wire C, or a prefab name)")
    words = rest.split()
    kind, words = words[0], words[1:]
    ratios = [int(w[1:]) for w in words if re.fullmatch(r"@\d+", w)]
    words = [w for w in words if not re.fullmatch(r"@\d+", w)]
    for r in ratios:
        if r not in RATIOS:
            raise SourceError(f"{where}: @{r} is not a ratio (16, 8, 4, 2, 1)")
    if kind in TERRAIN_KINDS:
        if words:
            raise SourceError(f"{where}: terrain takes only @ratios, got \"{' '.join(words)}\"")
        return Legend(char, "terrain", ratios or None, arg=kind)
    if ratios:
        raise SourceError(f"{where}: only terrain can differ per ratio (@...); \"{kind}\" is at every ratio")
    if kind == "decor":
        if len(words) != 1 or words[0] not in DECOR:
            raise SourceError(f"{where}: decor names one of {', '.join(sorted(DECOR))}")
        return Legend(char, "decor", arg=words[0])
    if kind in ("lava", "start"):
        if words:
            raise SourceError(f"{where}: {kind} takes nothing more")
        return Legend(char, kind)
    if kind == "wire":
        flags = words[1:]
        if not words or len(words[0]) != 1 or any(f not in ("break", "source", "ground") for f in flags) \
                or ("break" in flags and "source" in flags):
            raise SourceError(f"{where}: a wire names its circuit's character, then optionally \"break\" or "
                              f"\"source\", and \"ground\" when it runs through solid ground")
        return Legend(char, "wire", arg=words[0], flags=flags)
    if not re.fullmatch(r"[A-Za-z][A-Za-z0-9_]*", kind):
        raise SourceError(f"{where}: \"{kind}\" is not a kind or a prefab name")
    fields = {}
    for w in words:
        if "=" not in w:
            raise SourceError(f"{where}: \"{w}\" is not field=value")
        name, value = w.split("=", 1)
        fields[name] = _value(value, f"{where}: field \"{name}\"")
    return Legend(char, "element", fields=fields, arg=kind)


def parse(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    level = Level(path)
    section = "header"
    raw_rows = []
    for i, raw in enumerate(lines, 1):
        where = f"{path}:{i}"
        if section == "map":
            if raw.strip() == "" and not raw_rows:
                continue
            raw_rows.append((i, raw.rstrip("\n")))
            continue
        # ";" starts a comment everywhere but in the map (so every other character can be drawn).
        line = raw.split(";", 1)[0].rstrip()
        if not line.strip():
            continue
        if line.strip() == "legend":
            section = "legend"
            continue
        if line.strip() == "map":
            section = "map"
            continue
        if section == "legend":
            entry = line.strip()
            leg = _legend_line(entry, where)
            if leg.char in level.legend and leg.char not in ".":
                raise SourceError(f"{where}: \"{leg.char}\" is defined twice")
            level.legend[leg.char] = leg
            continue
        key, _, rest = line.strip().partition(" ")
        rest = rest.strip()
        try:
            if key == "level":
                level.number = int(rest)
            elif key == "name":
                level.name = rest
            elif key == "next":
                level.next = int(rest)
            elif key == "ratios":
                level.ratios = [int(x) for x in rest.split()]
                bad = [r for r in level.ratios if r not in RATIOS]
                if bad or not level.ratios:
                    raise SourceError(f"{where}: ratios lists some of 16 8 4 2 1")
            elif key == "start":
                level.start = int(rest)
            elif key == "theme":
                if rest not in THEMES:
                    raise SourceError(f"{where}: theme is one of {', '.join(sorted(THEMES))}")
                level.theme = rest
            elif key == "music":
                if rest not in ("layered", "quiet"):
                    raise SourceError(f"{where}: music is layered or quiet")
                level.music = rest
            elif key == "collectible":
                level.collectible = rest
            elif key == "bounds":
                level.bounds = [float(x) for x in rest.split()]
                if len(level.bounds) != 4:
                    raise SourceError(f"{where}: bounds takes x0 y0 x1 y1 in tiles")
            else:
                raise SourceError(f"{where}: unknown setting \"{key}\"")
        except ValueError:
            raise SourceError(f"{where}: \"{rest}\" is not a number")
    if level.number is None:
        raise SourceError(f"{path}: the header names no level number (\"level N\")")
    if level.next is None:
        raise SourceError(f"{path}: the header names no next level (\"next N\")")
    if level.start not in level.ratios:
        raise SourceError(f"{path}: the start ratio {level.start} is not among the level's ratios")
    while raw_rows and not raw_rows[-1][1].strip():
        raw_rows.pop()
    if not raw_rows:
        raise SourceError(f"{path}: there is no map")
    width = max(len(r) for _, r in raw_rows)
    for i, r in raw_rows:
        for c, ch in enumerate(r):
            if ch not in level.legend:
                raise SourceError(f"{path}:{i}: column {c + 1}: \"{ch}\" is not in the legend")
        level.rows.append(r.ljust(width, "."))
    if level.collectible is None:
        level.collectible = str(level.number)
    starts = [(r, c) for r, row in enumerate(level.rows) for c, ch in enumerate(row)
              if level.legend[ch].kind == "start"]
    if len(starts) != 1:
        raise SourceError(f"{path}: the map needs exactly one start, found {len(starts)}")
    return level
