"""Level elements at every ratio, each drawn so its behaviour at that ratio reads from the
picture: a hurting spike is sharp and bright, the same spike as a harmless block is dull and
square, a passable one is faint; a live laser glows, a dead one is a dark line; a connected
circuit is lit.

Each element is one sheet (content/sprites/art/elements/NAME.png + .json) with one row per
look (and animation frame) and one column per ratio, 16x on the left. Sprites are named
LOOK_R (e.g. "sharp_16", "block_2", "closed0_8"); elements whose look follows the ratio by
itself also have the names "16", "8", "4", "2", "1" for the look that matches what the
element does at that ratio, so a per-ratio sprite table can be filled in without thinking.
Pivots are the sprite's centre (Tiled places an object at its rectangle's centre).

Wires and lava are tiles (tilemaps), written as tilesets next to the level tilesets.
"""
import os

import numpy as np

import font
import pixel as px
import tiles as tl
from pixel import C

T = px.TILE
R = px.RATIOS
F = px.FAINT


class Look:
    """One look of an element: its 16x frames and how to derive the coarser ratios."""

    def __init__(self, name, frames, allowed=None, cut=0.5, faint_cut=None, touch=None,
                 per_ratio=None):
        self.name = name
        self.frames = frames if isinstance(frames, list) else [frames]
        self.allowed, self.cut, self.faint_cut, self.touch = allowed, cut, faint_cut, touch
        # optional: {ratio: 16x picture} drawn for that ratio instead of the common one
        self.per_ratio = per_ratio or {}

    def at(self, ratio):
        """[picture per frame] at a ratio."""
        out = []
        for i, f in enumerate(self.frames):
            src = self.per_ratio.get(ratio, f)
            if isinstance(src, list):
                src = src[i]
            out.append(px.derive(src, ratio, self.allowed, self.cut, self.faint_cut, self.touch))
        return out


class Element:
    """A sheet of looks; `by_ratio` names the look that matches the element's behaviour."""

    def __init__(self, name, looks, by_ratio=None, ratios=R, note=""):
        self.name, self.looks, self.by_ratio, self.ratios, self.note = name, looks, by_ratio, ratios, note

    def build(self):
        """(sheet, preview rows)."""
        sheet = px.Sheet(16, (0.5, 0.5))
        preview = []
        derived = {look.name: {r: look.at(r) for r in self.ratios} for look in self.looks}
        for look in self.looks:
            n = len(look.frames)
            for i in range(n):
                label = look.name if n == 1 else "%s%d" % (look.name, i)
                sheet.row([("%s_%d" % (label, r), derived[look.name][r][i]) for r in self.ratios])
                preview.append((label, {r: derived[look.name][r][i] for r in self.ratios}))
        return sheet, preview, derived

    def write(self, out_dir):
        sheet, preview, derived = self.build()
        png = os.path.join(out_dir, self.name + ".png")
        js = os.path.join(out_dir, self.name + ".json")
        sheet.write(png, js)
        if self.by_ratio:
            # the behaviour names point at the same rectangles
            import json
            with open(js, encoding="utf-8") as f:
                data = json.load(f)
            frames = {look.name: len(look.frames) for look in self.looks}
            for r in self.ratios:
                look = self.by_ratio[r]
                label = look if frames[look] == 1 else look + "0"
                data["sprites"][str(r)] = dict(data["sprites"]["%s_%d" % (label, r)])
            px.write_json(js, data)
            preview.append(("BY RATIO", {r: derived[self.by_ratio[r]][r][0] for r in self.ratios}))
        return png, preview


# --- spikes ---------------------------------------------------------------------------------------

SPIKE_ALLOWED = ["ink", "paper", "red_light", "red_dark", "stone_light", "stone_dark"]
DULL_ALLOWED = ["ink", "stone_light", "stone_dark", "paper"]


def _spike(img, x0, x1, top, bottom):
    """A sharp spike from (x0..x1) at `bottom` up to a point at `top`: lit left face, dark right."""
    cx = (x0 + x1) / 2.0
    px.poly(img, [(x0, bottom), (cx, top), (x1, bottom)], "red_light")
    px.poly(img, [(cx, top + 1), (x1, bottom), (cx + 0.5, bottom)], "red_dark")
    px.line(img, int(cx) - 1, top + 3, x0 + 2, bottom - 1, "paper")
    px.px(img, int(round(cx)), top, "paper")


def big_spike_sharp():
    img = px.canvas(T, T)
    _spike(img, 1, 14, 0, 13)
    px.outline(img)
    px.rect(img, 0, 13, 15, 15, "ink")
    px.rect(img, 1, 14, 14, 14, "stone_dark")
    return img


def dull_block(top=0):
    """A harmless block: flat stone, square, a soft bevel, no red at all."""
    img = px.canvas(T, T)
    px.rect(img, 0, top, 15, 15, "ink")
    px.rect(img, 1, top + 1, 14, 14, "stone_dark")
    px.rect(img, 1, top + 1, 14, top + 1, "stone_light")
    px.rect(img, 1, top + 1, 1, 14, "stone_light")
    # two rivets: it is a made thing, a step to stand on
    px.pixels(img, [(4, top + 4), (11, top + 4)], "stone_light")
    return img


def faint_of(img, colour="stone_light"):
    """A see-through ghost of a shape: its outline only, faint."""
    m = px.opaque(img)
    ring = px.edge(m)
    out = px.canvas(*img.shape[1::-1])
    out[ring] = C(colour, F)
    return out


def _grid(small, rows, key):
    """Hand-drawn coarse picture: rows of characters, one per texel, looked up in key."""
    small[:, :] = px.CLEAR
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch != ".":
                small[y, x] = C(key[ch])
    return small


SPIKE_KEY = {"P": "paper", "R": "red_light", "D": "red_dark", "I": "ink", "S": "stone_dark"}


def _sharp_touch(small, r):
    # the coarse spike must stay a point, bright: drawn by hand at 8x and 4x
    if r == 8:
        return _grid(small, ["...II...", "..IPRI..", "..IPDI..", ".IPRDDI.", ".IPRRDI.",
                             "IPRRRDDI", "IIIIIIII", "ISSSSSSI"], SPIKE_KEY)
    if r == 4:
        return _grid(small, [".RD.", ".PD.", "RRDD", "SSSS"], SPIKE_KEY)
    return small


def big_spike():
    sharp = big_spike_sharp()
    block = dull_block()
    return Element("big_spike", [
        Look("sharp", sharp, SPIKE_ALLOWED, touch=_sharp_touch),
        Look("block", block, DULL_ALLOWED),
        Look("faint", faint_of(sharp), DULL_ALLOWED, faint_cut=0.1),
    ], by_ratio={16: "sharp", 8: "sharp", 4: "sharp", 2: "block", 1: "faint"},
        note="hurts at 16, 8, 4; a block to stand on at 2; passable (faint) at 1")


def small_spike_sharp():
    img = px.canvas(T, T)
    for x0 in (0, 5, 10):
        _spike(img, x0 + 1, x0 + 5, 8, 14)
    px.outline(img)
    px.rect(img, 0, 14, 15, 15, "ink")
    return img


def small_spike():
    sharp = small_spike_sharp()
    slab = dull_block(top=8)

    def slab_touch(small, r):
        if r == 1:
            small[:, :] = C("stone_dark")
        return small

    def small_sharp_touch(small, r):
        if r == 8:
            return _grid(small, ["........", "........", "........", "........",
                                 "I..I..I.", "PI.PI.PI", "RDIRDIRD", "IIIIIIII"], SPIKE_KEY)
        if r == 4:
            return _grid(small, ["....", "....", "P.P.", "RDRD"], SPIKE_KEY)
        return small

    return Element("small_spike", [
        Look("sharp", sharp, SPIKE_ALLOWED, touch=small_sharp_touch),
        Look("block", slab, DULL_ALLOWED, touch=slab_touch),
        Look("faint", faint_of(sharp), DULL_ALLOWED, faint_cut=0.1),
    ], by_ratio={16: "sharp", 8: "block", 4: "block", 2: "faint", 1: "block"},
        note="hurts at 16 only; a harmless block at 8, 4 and 1; passable (faint) at 2")


# --- lasers ------------------------------------------------------------------------------------------

LASER_ALLOWED = ["ink", "paper", "red_light", "red_dark", "stone_light", "stone_dark"]


def _emitter(img, y, facing_down, live):
    """The emitter housing at the top (facing down) or bottom (facing up) of a laser."""
    y0 = y
    px.rect(img, 1, y0, 14, y0 + 4, "ink")
    px.rect(img, 2, y0 + 1, 13, y0 + 3, "stone_dark")
    px.rect(img, 2, y0 + 1, 13, y0 + 1, "stone_light")
    lens_y = y0 + 4 if facing_down else y0
    px.rect(img, 5, lens_y - (0 if facing_down else 1), 10, lens_y + (1 if facing_down else 0), "ink")
    px.rect(img, 6, lens_y - (0 if facing_down else 1), 9, lens_y + (1 if facing_down else 0),
            "red_light" if live else "red_dark")
    if live:
        px.px(img, 6, lens_y, "paper")


def laser(height, live):
    H = height * T
    img = px.canvas(T, H)
    if live:
        # a glowing beam: paper core, red around it, a faint red halo
        px.rect(img, 4, 5, 11, H - 6, C("red_light", F))
        px.rect(img, 5, 5, 10, H - 6, "red_light")
        px.rect(img, 7, 5, 8, H - 6, "paper")
        for y in range(8, H - 8, 7):
            px.px(img, 6, y, "paper")
            px.px(img, 9, y + 3, "paper")
    else:
        # dead: a dark line, nothing glows
        px.rect(img, 6, 5, 9, H - 6, "stone_dark")
        px.rect(img, 7, 5, 8, H - 6, "ink")
    _emitter(img, 0, True, live)
    _emitter(img, H - 5, False, live)
    return img


def laser_gate(height):
    def live_touch(small, r):
        if r == 4:
            # the beam as one bright column pair: red with a white core
            for y in range(1, small.shape[0] - 1):
                small[y, :] = px.CLEAR
                small[y, 1] = C("red_light")
                small[y, 2] = C("paper")
        return small

    def dead_touch(small, r):
        if r <= 2:
            # the housings stay as dull blocks; between them the dead line, dim and dark
            h, w = small.shape[:2]
            small[:, :] = C("ink", F)
            small[0, :] = C("stone_dark")
            small[h - 1, :] = C("stone_dark")
        return small

    return Element("laser_gate_%d" % height, [
        Look("live", laser(height, True), LASER_ALLOWED, cut=0.5, faint_cut=0.3, touch=live_touch),
        Look("dead", laser(height, False), LASER_ALLOWED, touch=dead_touch),
    ], by_ratio={16: "live", 8: "live", 4: "dead", 2: "dead", 1: "dead"},
        note="live (hurts) at 16 and 8; dead at 4, 2, 1; %d tiles tall" % height)


# --- thin gate -------------------------------------------------------------------------------------------

def thin_gate_solid(height):
    H = height * T
    img = px.canvas(T, H)
    px.rect(img, 6, 2, 9, H - 3, "stone_light")
    px.rect(img, 8, 2, 9, H - 3, "stone_dark")
    px.rect(img, 6, 2, 6, H - 3, "paper")
    for y in range(8, H - 3, 8):
        px.rect(img, 6, y, 9, y, "stone_dark")
    px.outline(img)
    # brackets that hold the bar top and bottom
    for y0 in (0, H - 3):
        px.rect(img, 3, y0, 12, y0 + 2, "ink")
        px.rect(img, 4, y0 + 1, 11, y0 + 1, "gold_dark")
    return img


def thin_gate(height):
    solid = thin_gate_solid(height)

    def solid_touch(small, r):
        if r == 2:
            # at 2x the bar fills its column: a plain light pillar, capped
            small[:, :] = C("stone_light")
            small[0, :] = C("gold_dark")
            small[-1, :] = C("gold_dark")
        return small

    return Element("thin_gate_%d" % height, [
        Look("solid", solid, ["ink", "paper", "stone_light", "stone_dark", "gold_dark"], cut=0.3,
             touch=solid_touch),
        Look("open", faint_of(solid, "stone_light"), DULL_ALLOWED, faint_cut=0.15),
    ], note="solid above its disappearThreshold, open (faint) at and below it; 1 x %d tiles" % height)


# --- keys, floaters, locks, doors --------------------------------------------------------------------------

def key_picture(metal):
    light, dark = ("gold_light", "gold_dark") if metal == "gold" else ("stone_light", "stone_dark")
    img = px.canvas(T, T)
    if metal == "gold":
        # a round bow
        px.fill(img, px.disc_mask(img.shape, 4.5, 7.5, 3.6), light)
        px.fill(img, px.disc_mask(img.shape, 4.5, 7.5, 1.4), px.CLEAR)
    else:
        # a diamond bow, so silver reads apart from gold by shape too
        px.poly(img, [(4.5, 2), (9, 7.5), (4.5, 13), (0, 7.5)], light)
        px.rect(img, 4, 7, 5, 8, px.CLEAR)
    px.rect(img, 8, 7, 14, 8, light)
    px.rect(img, 11, 9, 11, 10, light)
    px.rect(img, 13, 9, 13, 11, light)
    px.rect(img, 8, 8, 14, 8, dark)
    px.px(img, 3, 5 if metal == "gold" else 4, "paper")
    px.outline(img)
    return img


def key_element(metal):
    key = key_picture(metal)
    allowed = ["ink", "paper", metal + "_light", metal + "_dark"] if metal == "gold" else \
        ["ink", "paper", "stone_light", "stone_dark"]

    light = metal + "_light" if metal == "gold" else "stone_light"

    def key_touch(small, r):
        if r == 1:
            small[:, :] = C(light)
        elif r == 2:
            # the bow and the shaft, in the key's own light colour
            small[:, :] = px.CLEAR
            small[0, :] = C(light)
            small[1, 1] = C(light)
        elif r == 4:
            small[:, :] = px.CLEAR
            small[1, 0:4] = C(light)
            small[2, 0] = C(light)
            small[2, 3] = C(light)
            small[1, 0] = C("paper")
        return small

    return Element("key_%s" % metal, [
        Look("key", key, allowed, cut=0.35, touch=key_touch),
        Look("taken", faint_of(key, "paper"), ["paper"], faint_cut=0.1),
    ], by_ratio={r: "key" for r in R},
        note="'key' while it lies there (taken only at 16x); 'taken' marks its place afterwards")


def floater_picture(metal, frame):
    """The small key that floats over Pix while carried, with a glint that travels."""
    big = key_picture(metal)
    img = px.canvas(T, T)
    # the key at 3/4 size, turned to hang diagonally
    small = np.zeros_like(big)
    for y in range(T):
        for x in range(T):
            sx, sy = int(x / 0.75) - 1, int(y / 0.75) - 2
            if 0 <= sx < T and 0 <= sy < T:
                small[y, x] = big[sy, sx]
    px.paste(img, small, 1, 2 - (1 if frame in (1, 2) else 0))
    sparkle = [(2, 1), (13, 3), (12, 13), (1, 12)][frame]
    px.px(img, *sparkle, "paper")
    return img


def floater_element(metal):
    frames = [floater_picture(metal, i) for i in range(4)]
    allowed = ["ink", "paper", "gold_light", "gold_dark"] if metal == "gold" else \
        ["ink", "paper", "stone_light", "stone_dark"]
    light = "gold_light" if metal == "gold" else "stone_light"

    def float_touch(small, r):
        if r <= 2:
            # small things still show at the coarse ratios: the floater is one light block
            small[:, :] = px.CLEAR
            small[0, 0] = C(light)
        return small

    return Element("key_floater_%s" % metal, [Look("float", frames, allowed, cut=0.35, touch=float_touch)],
                   by_ratio={r: "float" for r in R}, note="4 frames of a bob and a glint")


def door_closed():
    img = px.canvas(T, 2 * T)
    # stone arch frame
    px.rect(img, 0, 2, 15, 31, "ink")
    px.rect(img, 1, 3, 14, 31, "stone_dark")
    px.rect(img, 1, 0, 14, 3, "ink")
    px.rect(img, 2, 1, 13, 3, "stone_dark")
    px.rect(img, 2, 1, 13, 1, "stone_light")
    # planked door
    px.rect(img, 2, 4, 13, 31, "earth_light")
    for x in (5, 9):
        px.rect(img, x, 4, x, 31, "earth_dark")
    px.rect(img, 2, 4, 13, 4, "ink")
    for y in (8, 26):
        px.rect(img, 2, y, 13, y + 1, "gold_dark")
    # the gold lock plate with its keyhole
    px.rect(img, 5, 14, 10, 21, "ink")
    px.rect(img, 6, 15, 9, 20, "gold_light")
    px.rect(img, 7, 16, 8, 17, "ink")
    px.px(img, 7, 18, "ink")
    px.px(img, 8, 18, "ink")
    px.px(img, 7, 19, "ink")
    px.px(img, 6, 15, "paper")
    return img


def door_open():
    img = door_closed()
    # the doorway: dark inside, the door swung against the jamb
    px.rect(img, 2, 4, 13, 31, "ink")
    px.rect(img, 4, 5, 13, 31, "sky_dark")
    px.rect(img, 5, 6, 13, 31, C("sky_dark"))
    for y in range(8, 31, 4):
        px.px(img, 9 + (y // 4) % 3, y, "sky_light")
    px.rect(img, 2, 5, 3, 31, "earth_light")
    px.rect(img, 3, 5, 3, 31, "earth_dark")
    px.rect(img, 2, 8, 3, 9, "gold_dark")
    px.rect(img, 2, 26, 3, 27, "gold_dark")
    return img


def locked_door():
    allowed = ["ink", "paper", "stone_light", "stone_dark", "earth_light", "earth_dark",
               "gold_light", "gold_dark", "sky_light", "sky_dark"]

    def closed_touch(small, r):
        # the gold lock must survive every ratio: it is what says "needs the key"
        h, w = small.shape[:2]
        if r == 4:
            small[4, 1] = C("gold_light")
            small[4, 2] = C("gold_light")
        elif r == 2:
            small[2, 0] = C("gold_light")
            small[2, 1] = C("gold_light")
        elif r == 1:
            small[0, 0] = C("earth_light")
            small[1, 0] = C("gold_light")
        return small

    def open_touch(small, r):
        if r == 1:
            small[0, 0] = C("stone_dark")
            small[1, 0] = C("sky_dark")
        return small

    return Element("locked_door", [
        Look("closed", door_closed(), allowed, touch=closed_touch),
        Look("open", door_open(), allowed, touch=open_touch),
    ], note="1 x 2 tiles; 'closed' (lockedSprites) and 'open' (unlockedSprites)")


def padlock(open_):
    img = px.canvas(T, T)
    # shackle
    if open_:
        px.rect(img, 4, 0, 5, 6, "stone_dark")
        px.rect(img, 4, 0, 9, 1, "stone_dark")
        px.rect(img, 8, 0, 9, 3, "stone_dark")
    else:
        px.rect(img, 4, 2, 5, 7, "stone_dark")
        px.rect(img, 4, 2, 11, 3, "stone_dark")
        px.rect(img, 10, 2, 11, 7, "stone_dark")
    px.rect(img, 2, 7, 13, 14, "stone_light")
    px.rect(img, 2, 12, 13, 14, "stone_dark")
    px.px(img, 3, 8, "paper")
    px.px(img, 4, 8, "paper")
    if open_:
        px.rect(img, 7, 9, 8, 11, "teal_light")
    else:
        px.rect(img, 7, 9, 8, 10, "ink")
        px.px(img, 7, 11, "ink")
    px.outline(img)
    return img


def silver_lock():
    allowed = ["ink", "paper", "stone_light", "stone_dark", "teal_light"]

    def locked_touch(small, r):
        if r == 1:
            small[:, :] = C("stone_light")
        return small

    def open_touch(small, r):
        if r == 1:
            small[:, :] = C("stone_light", F)
        return small

    return Element("silver_lock", [
        Look("locked", padlock(False), allowed, cut=0.4, touch=locked_touch),
        Look("open", padlock(True), allowed, cut=0.4, touch=open_touch),
    ], note="'locked' (lockedSprites) and 'open' (unlockedSprites)")


def mech_gate(closed):
    H = 3 * T
    img = px.canvas(T, H)
    # housing at the top with a lamp: red while locked, gold (lit) once open
    px.rect(img, 0, 0, 15, 9, "ink")
    px.rect(img, 1, 1, 14, 8, "stone_dark")
    px.rect(img, 1, 1, 14, 1, "stone_light")
    px.rect(img, 6, 3, 9, 6, "ink")
    px.rect(img, 7, 4, 8, 5, "red_light" if closed else "gold_light")
    px.pixels(img, [(3, 4), (12, 4)], "stone_light")
    # side rails
    px.rect(img, 0, 9, 1, H - 1, "ink")
    px.rect(img, 14, 9, 15, H - 1, "ink")
    if closed:
        # the shutter: slats of steel down to the floor
        px.rect(img, 2, 9, 13, H - 1, "stone_light")
        for y in range(12, H, 4):
            px.rect(img, 2, y, 13, y, "ink")
            px.rect(img, 2, y - 1, 13, y - 1, "stone_dark")
        px.rect(img, 2, H - 2, 13, H - 1, "ink")
    else:
        # the shutter is up in the housing; only its lip shows
        px.rect(img, 2, 9, 13, 11, "stone_light")
        px.rect(img, 2, 11, 13, 11, "ink")
        for y in range(14, H, 6):
            px.px(img, 1, y, "stone_dark")
            px.px(img, 14, y, "stone_dark")
    return img


def mechanical_gate():
    allowed = ["ink", "paper", "stone_light", "stone_dark", "red_light", "gold_light"]

    key = {"S": "stone_dark", "L": "stone_light", "D": "stone_dark", "R": "red_light",
           "G": "gold_light", "I": "ink"}

    def touch(closed):
        def t(small, r):
            if r == 4:
                rows = ["SSSS", "SRRS" if closed else "SGGS"]
                rows += (["LLLL", "DDDD"] * 5) if closed else (["LLLL"] + ["I..I"] * 9)
                return _grid(small, rows, key)
            if r <= 2:
                # the lamp survives as the gate's top: red shut, gold open
                w = small.shape[1]
                small[0, :] = C("red_light" if closed else "gold_light")
                if r == 1 and not closed:
                    small[1:, :] = px.CLEAR
            return small
        return t

    return Element("mechanical_gate", [
        Look("closed", mech_gate(True), allowed, touch=touch(True)),
        Look("open", mech_gate(False), allowed, touch=touch(False)),
    ], note="1 x 3 tiles; 'closed' (lockedSprites) and 'open' (unlockedSprites)")


# --- warp gates, exit, pickups, collectible -------------------------------------------------------------

WARP_PAIRS = [("a", "sky"), ("b", "violet"), ("c", "teal"), ("d", "grass")]


def warp_frame(hue, frame):
    """A warp gate: a ring of its pair's colour round a dark well, a bright arc turning inside."""
    import math
    img = px.canvas(T, 2 * T)
    light, dark = hue + "_light", hue + "_dark"
    px.fill(img, px.ellipse_mask(img, 1, 1, 14, 30), dark)
    px.fill(img, px.ellipse_mask(img, 2, 2, 13, 29), light)
    px.fill(img, px.ellipse_mask(img, 4, 5, 11, 26), dark)
    px.fill(img, px.ellipse_mask(img, 5, 8, 10, 23), "ink")
    for k in range(10):
        a = frame * math.pi / 2 + k * math.pi / 24
        for (ox, oy, c) in ((0, 0, "paper"), (math.pi, 0, light)):
            x = 7.5 + math.cos(a + ox) * 3.6
            y = 15.5 + math.sin(a + ox) * 9.6
            px.px(img, int(x), int(y), c)
    px.pixels(img, [(4, 5), (3, 7)], "paper")
    px.outline(img)
    return img


def warp_gate(letter, hue):
    frames = [warp_frame(hue, i) for i in range(4)]
    allowed = ["ink", "paper", hue + "_light", hue + "_dark"]

    key = {"L": hue + "_light", "D": hue + "_dark", "I": "ink", "P": "paper"}

    def touch(small, r):
        if r == 4:
            return _grid(small, [".DD.", "DLLD", "DPID", "DIID", "DIID", "DILD", "DLLD", ".DD."], key)
        if r == 2:
            return _grid(small, ["DD", "DI", "ID", "DD"], key)
        if r == 1:
            return _grid(small, ["L", "D"], key)
        return small

    return Element("warp_gate_%s" % letter, [Look("warp", frames, allowed, touch=touch)],
                   by_ratio={r: "warp" for r in R},
                   note="pair %s (%s): both gates of a pair use this sheet; 1 x 2 tiles, 4 frames"
                        % (letter, hue))


def exit_frame(frame):
    img = px.canvas(T, 2 * T)
    arch = px.ellipse_mask(img, 1, 0, 14, 16) | (np.mgrid[0:2 * T, 0:T][0] >= 8) & \
        (np.mgrid[0:2 * T, 0:T][1] >= 1) & (np.mgrid[0:2 * T, 0:T][1] <= 14)
    px.fill(img, arch, "gold_dark")
    inner = px.ellipse_mask(img, 3, 2, 12, 14) | (np.mgrid[0:2 * T, 0:T][0] >= 8) & \
        (np.mgrid[0:2 * T, 0:T][1] >= 3) & (np.mgrid[0:2 * T, 0:T][1] <= 12)
    px.fill(img, inner, "gold_light")
    core = px.ellipse_mask(img, 5, 5, 10, 14) | (np.mgrid[0:2 * T, 0:T][0] >= 10) & \
        (np.mgrid[0:2 * T, 0:T][1] >= 5) & (np.mgrid[0:2 * T, 0:T][1] <= 10)
    px.fill(img, core, "paper")
    # motes rising through the light
    for k in range(3):
        y = 28 - ((frame * 3 + k * 8) % 22)
        px.px(img, 4 + k * 3, y, "gold_light" if y < 12 else "gold_dark")
    px.outline(img)
    return img


def exit_door():
    frames = [exit_frame(i) for i in range(4)]
    return Element("exit_door", [Look("exit", frames, ["ink", "paper", "gold_light", "gold_dark"])],
                   by_ratio={r: "exit" for r in R}, note="1 x 2 tiles; 4 frames of rising light")


PICKUP_HUES = {8: "sky", 4: "grass", 2: "violet", 1: "teal"}


def pickup_frame(ratio_kind, frame):
    """A gilded lens of the picture holding the new scale: its face is a mosaic of that grain
    over the label that names the ratio. Gold says "pickup" at every ratio; the mosaic's hue
    tells the four apart."""
    hue = PICKUP_HUES[ratio_kind]
    img = px.canvas(T, T)
    bob = [0, 1, 1, 0][frame]
    y0 = 1 + bob
    px.rect(img, 1, y0, 14, y0 + 12, "gold_dark")
    px.rect(img, 2, y0 + 1, 13, y0 + 11, "gold_light")
    for (cx, cy) in ((1, y0), (14, y0), (1, y0 + 12), (14, y0 + 12)):
        img[cy, cx] = px.CLEAR
    # the mosaic: cells of the size a texel has at that ratio, relative to the lens
    cell = {8: 1, 4: 2, 2: 3, 1: 5}[ratio_kind]
    for y in range(y0 + 2, y0 + 6):
        for x in range(3, 13):
            cx, cy = (x - 3) // cell, (y - y0 - 2) // cell
            px.px(img, x, y, hue + "_light" if (cx + cy) % 2 == 0 else hue + "_dark")
    px.rect(img, 3, y0 + 6, 12, y0 + 10, "paper")
    label = "%dx" % ratio_kind
    font.draw_text(img, label, 8 - (font.text_size(label, True)[0] + 1) // 2, y0 + 6, C("ink"), small=True)
    glint = [(3, y0 + 2), (12, y0 + 2), (12, y0 + 5), (3, y0 + 5)][frame]
    px.px(img, *glint, "paper")
    px.outline(img)
    return img


def pickup(ratio_kind):
    hue = PICKUP_HUES[ratio_kind]
    frames = [pickup_frame(ratio_kind, i) for i in range(4)]

    def touch(small, r):
        if r == 2:
            # gold lens over the hue of its mosaic
            small[:, :] = C("gold_light")
            small[1, :] = C(hue + "_dark")
        elif r == 1:
            small[:, :] = C("gold_light")
        return small

    return Element("ratio_pickup_%dx" % ratio_kind,
                   [Look("pickup", frames, ["ink", "paper", "gold_light", "gold_dark", hue + "_light",
                                            hue + "_dark"], cut=0.4, touch=touch)],
                   by_ratio={r: "pickup" for r in R}, note="unlocks %dx; 4 frames" % ratio_kind)


def shard_frame(frame):
    """The level collectible: a shard of the whole picture, with a shine running over it."""
    img = px.canvas(T, T)
    bob = [0, 0, 1, 1, 1, 0][frame]
    pts = [(3, 2 + bob), (13, 4 + bob), (11, 14 + bob), (2, 11 + bob)]
    m = px.poly_mask(img, pts)
    # the painting on it: sky, a sun, a hill
    yy, xx = np.mgrid[0:T, 0:T]
    px.fill(img, m & (yy < 8 + bob), "sky_light")
    px.fill(img, m & (yy >= 8 + bob), "grass_light")
    px.fill(img, m & (yy >= 11 + bob), "grass_dark")
    px.fill(img, m & px.disc_mask(img.shape, 9, 6 + bob, 1.6), "gold_light")
    # the gilded edge of the frame it broke from
    px.fill(img, m & px.edge(m) & (xx + yy < 12 + bob), "gold_light")
    # the shine: a diagonal band that sweeps across
    band = m & (np.abs((xx - yy) - (frame * 4 - 10)) <= 1)
    px.fill(img, band, "paper")
    px.outline(img)
    return img


def collectible():
    frames = [shard_frame(i) for i in range(6)]
    return Element("collectible", [Look("shard", frames, None)], ratios=[16],
                   note="only ever shown at 16x; 6 frames, play at about 8 fps")


def indicator_frame(frame, colour):
    img = px.canvas(T, T)
    y = [0, 1, 2, 1][frame]
    px.poly(img, [(4, 4 + y), (12, 4 + y), (8, 9 + y)], colour)
    px.px(img, 6, 5 + y, "paper")
    px.outline(img)
    return img


def indicator():
    return Element("indicator", [
        Look("gold", [indicator_frame(i, "gold_light") for i in range(4)], None),
        Look("shard", [indicator_frame(i, "paper") for i in range(4)], None),
    ], ratios=[16], note="the 'Indicator' hint over keys (gold) and collectibles (shard); 16x only")


# --- tiles: lava and circuits ---------------------------------------------------------------------------

LAVA_NAMES = {0: "lava_surface", 1: "lava_surface_bubble", 2: "lava_surface_pop", 3: "lava",
              4: "lava_glow", 5: "lavafall", 6: "lavafall_top", 7: "lava_crust"}


def lava_tiles():
    """Eight lava tiles. Lava hurts at every ratio, so it is bright at every ratio."""
    t = {}

    def body(img, y0=0):
        for y in range(y0, T):
            for x in range(T):
                v = (x * 3 + y * 5) % 11
                img[y, x] = C("red_light" if v < 3 or (x + 2 * y) % 9 == 0 else "red_dark")
        return img

    for i, bub in enumerate((None, (9, 5), (4, 3))):
        img = body(px.canvas(T, T), 3)
        for x in range(T):
            crest = 2 + (1 if (x // 4) % 2 else 0)
            for y in range(crest, min(T, crest + 2)):
                img[y, x] = C("gold_light")
            img[crest + 2, x] = C("red_light")
            img[crest - 1, x] = C("paper") if x % 7 == 3 else px.CLEAR
        if bub:
            bx, by = bub
            px.fill(img, px.disc_mask(img.shape, bx + 0.5, by + 0.5, 1.8 if i == 1 else 1.2),
                    "gold_light" if i == 1 else "paper")
        t[i] = img
    t[3] = body(px.canvas(T, T))
    img = body(px.canvas(T, T))
    px.fill(img, px.disc_mask(img.shape, 8, 8, 4) & px.checker(img.shape), "gold_light")
    t[4] = img
    img = px.canvas(T, T)
    for x in range(2, 14):
        for y in range(T):
            img[y, x] = C("gold_light" if (y + x * 2) % 6 < 2 else "red_light")
    img[:, 2] = C("red_dark")
    img[:, 13] = C("red_dark")
    t[5] = img
    img = t[5].copy()
    img[:3] = px.CLEAR
    px.rect(img, 1, 3, 14, 4, "gold_light")
    t[6] = img
    img = body(px.canvas(T, T), 6)
    px.rect(img, 0, 6, 15, 8, "ink")
    px.rect(img, 3, 5, 9, 6, "earth_dark")
    t[7] = img
    return t


def lava_touch(tid):
    def touch(small, r):
        if r == 1:
            small[:, :] = C("red_light" if tid in (0, 1, 2, 5, 6) else "red_dark")
        elif r == 2 and tid in (0, 1, 2):
            small[0, :] = C("gold_light")
            small[1, :] = C("red_light")
        return small
    return touch


# circuit tile ids: row 0 ─ │ ┌ ┐ └ ┘ ┬ ┴, row 1 ├ ┤ ┼ and the four ends and a source,
# row 2 the two broken wires, clipped wires and the other sources and the gate's socket
WIRE_SHAPES = {
    0: "LR", 1: "UD", 2: "RD", 3: "LD", 4: "UR", 5: "UL", 6: "LRD", 7: "LRU",
    8: "UDR", 9: "UDL", 10: "UDLR", 11: "L", 12: "R", 13: "U", 14: "D", 15: "R",
    16: "LR", 17: "UD", 18: "LR", 19: "UD", 20: "L", 21: "U", 22: "D", 23: "L",
}
WIRE_NAMES = {
    0: "wire_h", 1: "wire_v", 2: "wire_right_down", 3: "wire_left_down", 4: "wire_up_right",
    5: "wire_up_left", 6: "wire_t_down", 7: "wire_t_up", 8: "wire_t_right", 9: "wire_t_left",
    10: "wire_cross", 11: "wire_end_from_left", 12: "wire_end_from_right", 13: "wire_end_from_up",
    14: "wire_end_from_down", 15: "source_out_right", 16: "wire_h_broken", 17: "wire_v_broken",
    18: "wire_h_clip", 19: "wire_v_clip", 20: "source_out_left", 21: "source_out_up",
    22: "source_out_down", 23: "socket_from_left",
}
BROKEN = {16: "h", 17: "v"}
SOURCES = {15, 20, 21, 22}


def wire_tile(tid, state):
    """One circuit tile. state: 'unlit' (dark wire), 'amber' (powered, but the break at this
    grain stops it) or 'lit' (connected: bright)."""
    core = {"unlit": "stone_dark", "amber": "gold_dark", "lit": "gold_light"}[state]
    shine = {"unlit": "stone_light", "amber": "gold_light", "lit": "paper"}[state]
    img = px.canvas(T, T)
    shape = WIRE_SHAPES[tid]
    lo, hi = 6, 9  # the wire runs through texels 6..9, ink-edged, two texels of core
    m = np.zeros((T, T), dtype=bool)
    if "L" in shape:
        m[lo:hi + 1, 0:hi + 1] = True
    if "R" in shape:
        m[lo:hi + 1, lo:T] = True
    if "U" in shape:
        m[0:hi + 1, lo:hi + 1] = True
    if "D" in shape:
        m[lo:T, lo:hi + 1] = True
    if tid in BROKEN:
        # the break: four texels of gap, wide enough to stay open at 8x, narrow enough to
        # close when a texel is four wide (4x and coarser)
        if BROKEN[tid] == "h":
            m[:, 6:10] = False
        else:
            m[6:10, :] = False
    px.fill(img, m, core)
    # ink edges along the wire, not across its ends at the tile border
    inner = np.zeros_like(m)
    inner[lo + 1:hi, :] |= m[lo + 1:hi, :] & (("L" in shape) | ("R" in shape))
    edge_h = m.copy()
    for y in range(T):
        for x in range(T):
            if not m[y, x]:
                continue
            horiz = lo <= y <= hi and ("L" in shape or "R" in shape)
            vert = lo <= x <= hi and ("U" in shape or "D" in shape)
            on_h_edge = horiz and y in (lo, hi) and not (vert and lo < x < hi)
            on_v_edge = vert and x in (lo, hi) and not (horiz and lo < y < hi)
            if (on_h_edge and not vert) or (on_v_edge and not horiz) or (on_h_edge and on_v_edge):
                img[y, x] = C("ink")
    # the broken ends: ink caps
    if tid in BROKEN:
        if BROKEN[tid] == "h":
            img[lo:hi + 1, 5] = C("ink")
            img[lo:hi + 1, 10] = C("ink")
            if state == "amber":
                # sparks jump off the break, above and below it: power waits here
                px.pixels(img, [(6, 4), (9, 3), (7, 11), (9, 12)], "gold_light")
                px.pixels(img, [(8, 4), (6, 12)], "paper")
        else:
            img[5, lo:hi + 1] = C("ink")
            img[10, lo:hi + 1] = C("ink")
            if state == "amber":
                px.pixels(img, [(4, 6), (3, 9), (11, 7), (12, 9)], "gold_light")
                px.pixels(img, [(4, 8), (12, 6)], "paper")
    # the shine along the core
    for y in range(T):
        for x in range(T):
            if img[y, x, 3] and tuple(img[y, x]) == C(core) and (x + y) % 4 == 0:
                img[y, x] = C(shine)
    if tid in (18, 19):
        # a clip holding the wire to the wall
        if tid == 18:
            px.rect(img, 6, 4, 9, 11, "ink")
            px.rect(img, 7, 5, 8, 10, "stone_light")
        else:
            px.rect(img, 4, 6, 11, 9, "ink")
            px.rect(img, 5, 7, 10, 8, "stone_light")
    if tid in SOURCES:
        # the source: a battery block
        px.rect(img, 2, 3, 13, 12, "ink")
        px.rect(img, 3, 4, 12, 11, "stone_dark")
        px.rect(img, 3, 4, 12, 5, "stone_light")
        px.rect(img, 6, 6, 9, 9, "ink")
        px.rect(img, 7, 7, 8, 8, core if state != "unlit" else "red_dark")
    if tid == 23:
        # the socket in the gate's frame
        px.rect(img, 8, 3, 14, 12, "ink")
        px.rect(img, 9, 4, 13, 11, "stone_light")
        px.rect(img, 10, 6, 12, 9, "ink")
        px.rect(img, 11, 7, 11, 8, core)
    if state == "lit":
        # a soft glow around the connected wire
        glow = px.grow(px.opaque(img), True) & ~px.opaque(img)
        img[glow] = C("gold_light", F)
    return img


def wire_touch(tid, state):
    colour = {"unlit": "stone_dark", "amber": "gold_dark", "lit": "gold_light"}[state]

    def touch(small, r):
        if r <= 4:
            # from 4x down the wire is one plain run of blocks: lit gold or dark; the glow,
            # the shine and the ink edge are finer than a texel here
            for y in range(small.shape[0]):
                for x in range(small.shape[1]):
                    if small[y, x, 3] == px.FAINT:
                        small[y, x] = px.CLEAR
                    elif small[y, x, 3]:
                        keep = tid in SOURCES or tid == 23
                        if not keep or r <= 2:
                            small[y, x] = C(colour)
        return small
    return touch


def circuit_tileset(state, ratio):
    """circuit_unlit or circuit_lit at a ratio: 8 x 3 tiles. The lit set is 'amber' at 16x and
    8x, where the circuit cannot conduct, and bright at 4x and coarser, where it does."""
    img = px.canvas(8 * T, 3 * T)
    for tid in WIRE_SHAPES:
        s = state
        if state == "lit" and ratio >= 8:
            s = "amber"
        # the break is four texels wide: open at 16x and 8x; from 4x down a texel is as
        # wide as the gap and the wire runs through
        pic = wire_tile({16: 0, 17: 1}.get(tid, tid) if (tid in BROKEN and ratio <= 4) else tid, s)
        allowed = ["ink", "paper", "stone_light", "stone_dark", "gold_light", "gold_dark", "red_dark"]
        out = px.derive(pic, ratio, allowed, cut=0.25 if ratio <= 2 else 0.5, touch=wire_touch(tid, s))
        x, y = (tid % 8) * T, (tid // 8) * T
        img[y:y + T, x:x + T] = out
    return img


def lava_tileset(ratio):
    img = px.canvas(8 * T, T)
    for tid, pic in lava_tiles().items():
        out = px.derive(pic, ratio, ["ink", "paper", "red_light", "red_dark", "gold_light", "earth_dark"],
                        touch=lava_touch(tid))
        img[:, tid * T:(tid + 1) * T] = out
    return img


# --- writing ------------------------------------------------------------------------------------------------

def elements():
    out = [big_spike(), small_spike()]
    out += [laser_gate(h) for h in (2, 3, 4)]
    out += [thin_gate(h) for h in (2, 3, 4)]
    out += [key_element("gold"), key_element("silver"), floater_element("gold"),
            floater_element("silver"), locked_door(), silver_lock(), mechanical_gate()]
    out += [warp_gate(l, hue) for l, hue in WARP_PAIRS]
    out += [exit_door()] + [pickup(k) for k in (8, 4, 2, 1)] + [collectible(), indicator()]
    return out


def _tiles_preview(name, by_ratio, columns):
    """Preview rows of a tileset: each ratio's whole tileset on its own row."""
    return [(name, {r: by_ratio[r] for r in R})]


def write_all(root, log):
    """Writes every element sheet and the lava and circuit tilesets; returns preview groups."""
    out_dir = os.path.join(root, "content", "sprites", "art", "elements")
    tile_dir = os.path.join(root, "content", "sprites", "art", "tiles")
    groups = {"hazards": [], "keys": [], "gates": [], "warps": [], "pickups": []}
    which = {"big_spike": "hazards", "small_spike": "hazards", "laser": "hazards",
             "thin_gate": "gates", "key": "keys", "locked_door": "gates", "silver_lock": "keys",
             "mechanical_gate": "gates", "warp": "warps", "exit": "gates", "ratio": "pickups",
             "collectible": "pickups", "indicator": "pickups"}
    for el in elements():
        png, rows = el.write(out_dir)
        looks = ", ".join("%s%s" % (l.name, "0..%d" % (len(l.frames) - 1) if len(l.frames) > 1 else "")
                          for l in el.looks)
        log(png, "%s. Looks: %s; sprites LOOK_R%s" % (el.note[0].upper() + el.note[1:], looks,
                                                       " and R (the look for that ratio)" if el.by_ratio else ""))
        g = next(v for k, v in which.items() if el.name.startswith(k))
        groups[g] += [("%s %s" % (el.name.upper().replace("_", " "), label.upper()), pics)
                      for label, pics in rows]
    # lava and circuits: tilesets with Tiled files
    lava, circuit = {}, {"unlit": {}, "lit": {}}
    for r in R:
        img = lava_tileset(r)
        base = "lava_%dx" % r
        px.save_png(os.path.join(tile_dir, base + ".png"), img)
        px.write_json(os.path.join(tile_dir, base + ".tsj"),
                      tl.tiled_tileset(base, base + ".png", LAVA_NAMES, columns=8, rows=1))
        log(os.path.join(tile_dir, base + ".png"), "lava tiles at %dx (8 x 1; bright at every ratio, it always hurts)" % r)
        lava[r] = img
        for state in ("unlit", "lit"):
            img = circuit_tileset(state, r)
            base = "circuit_%s_%dx" % (state, r)
            px.save_png(os.path.join(tile_dir, base + ".png"), img)
            px.write_json(os.path.join(tile_dir, base + ".tsj"),
                          tl.tiled_tileset(base, base + ".png", WIRE_NAMES, columns=8, rows=3))
            log(os.path.join(tile_dir, base + ".png"),
                "circuit wire tiles, %s, at %dx (8 x 3)%s" % (
                    "dark (disconnectedTilemaps)" if state == "unlit" else "lit (connectedTilemaps)", r,
                    "; amber with sparks at the break: cannot conduct here" if state == "lit" and r >= 8 else
                    "; bright: conducts" if state == "lit" else ""))
            circuit[state][r] = img
    groups["tiles"] = [("LAVA", lava), ("CIRCUIT UNLIT", circuit["unlit"]), ("CIRCUIT LIT", circuit["lit"])]
    return [(k, v) for k, v in groups.items()]
