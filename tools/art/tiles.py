"""Tilesets: one per level theme and ratio, 16 px tiles laid out identically at every ratio.

Every ground tile is drawn from its 3x3 neighbourhood of solid and empty cells: each texel
looks for the nearest empty texel around it and takes the top band (grass, floorboards,
crystal), the ink edge or the fill texture by how far away and in which direction that is.
So edges, outer corners (rounded) and inner corners all meet their neighbours without seams.

Layout (8 columns x 6 rows, tile id = row * 8 + column; Tiled gid = id + 1):

    row 0   0 top-left    1 top        2 top-right     3 pillar top
            4 platform L  5 platform   6 platform R    7 platform single
    row 1   8 left        9 fill      10 right        11 pillar
           12 inner TL   13 inner TR  14 fill (stone) 15 fill (root)
    row 2  16 bottom-left 17 bottom   18 bottom-right 19 pillar bottom
           20 inner BL   21 inner BR  22 fill (relic) 23 single block
    row 3  24 ledge L    25 ledge     26 ledge R      27 top (stone)
           28 top (long fringe)       29 hanging decor  30 back wall  31 back wall (feature)
    row 4  32..39 decorations (non-solid, stand on the ground below)
    row 5  40..47 the picture's frame: TL, top, TR, left, right, BL, bottom, BR

Tiles 0-28 are solid ground or platforms (a layer with the "collider" property); 29-47 are
decoration and belong on a layer without a collider.
"""
import os

import numpy as np

import pixel as px
from pixel import C

COLUMNS, ROWS = 8, 6
T = px.TILE

# Exposure of the solid ground tiles: the 3x3 neighbourhood as rows of '#' (solid) and
# '.' (empty), top row first; the centre is always solid.
GROUND = {
    0: ["...", ".##", ".##"], 1: ["...", "###", "###"], 2: ["...", "##.", "##."],
    3: ["...", ".#.", ".#."],
    8: [".##", ".##", ".##"], 9: ["###", "###", "###"], 10: ["##.", "##.", "##."],
    11: [".#.", ".#.", ".#."], 12: [".##", "###", "###"], 13: ["##.", "###", "###"],
    14: ["###", "###", "###"], 15: ["###", "###", "###"],
    16: [".##", ".##", "..."], 17: ["###", "###", "..."], 18: ["##.", "##.", "..."],
    19: [".#.", ".#.", "..."], 20: ["###", "###", ".##"], 21: ["###", "###", "##."],
    22: ["###", "###", "###"], 23: ["...", ".#.", "..."],
    24: ["...", ".##", "..."], 25: ["...", "###", "..."], 26: ["...", "##.", "..."],
    27: ["...", "###", "###"], 28: ["...", "###", "###"],
}
PLATFORM = {4: "left", 5: "middle", 6: "right", 7: "single"}
NAMES = {
    0: "ground_top_left", 1: "ground_top", 2: "ground_top_right", 3: "pillar_top",
    4: "platform_left", 5: "platform", 6: "platform_right", 7: "platform_single",
    8: "ground_left", 9: "ground_fill", 10: "ground_right", 11: "pillar",
    12: "inner_top_left", 13: "inner_top_right", 14: "ground_fill_stone", 15: "ground_fill_root",
    16: "ground_bottom_left", 17: "ground_bottom", 18: "ground_bottom_right",
    19: "pillar_bottom", 20: "inner_bottom_left", 21: "inner_bottom_right",
    22: "ground_fill_relic", 23: "block",
    24: "ledge_left", 25: "ledge", 26: "ledge_right", 27: "ground_top_stone",
    28: "ground_top_fringe", 29: "hanging", 30: "back_wall", 31: "back_wall_feature",
    40: "frame_top_left", 41: "frame_top", 42: "frame_top_right", 43: "frame_left",
    44: "frame_right", 45: "frame_bottom_left", 46: "frame_bottom", 47: "frame_bottom_right",
}
SOLID_IDS = sorted(list(GROUND) + list(PLATFORM))


def h(x, y, seed=0):
    """A deterministic hash of a texel position, 0..1."""
    v = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    v = ((v ^ (v >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((v ^ (v >> 16)) & 0xFFFF) / 65536.0


# --- the ground auto-tiler --------------------------------------------------------------------

def occupancy(pattern):
    """The 48x48 texel solidity of a 3x3 neighbourhood, convex corners rounded off."""
    cells = np.array([[c == "#" for c in row] for row in pattern], dtype=bool)
    occ = cells.repeat(T, 0).repeat(T, 1)
    for cy in range(3):
        for cx in range(3):
            if not cells[cy, cx]:
                continue
            def empty(dx, dy):
                x, y = cx + dx, cy + dy
                inside = 0 <= x < 3 and 0 <= y < 3
                return inside and not cells[y, x]
            for dx, dy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
                if empty(dx, 0) and empty(0, dy):
                    x0 = cx * T + (0 if dx < 0 else T - 1)
                    y0 = cy * T + (0 if dy < 0 else T - 1)
                    occ[y0, x0] = False
    return occ


_OFFSETS = sorted(((dx, dy) for dx in range(-8, 9) for dy in range(-8, 9) if (dx, dy) != (0, 0)),
                  key=lambda o: (o[0] ** 2 + o[1] ** 2, abs(o[0]), o[1]))


def nearest_empty(occ):
    """For each texel of the centre tile: (kind, depth) where kind is 'top', 'side', 'bottom'
    or None (no empty texel within 8) and depth counts texels from the surface (1 = on it)."""
    out = [[(None, 99)] * T for _ in range(T)]
    for y in range(T):
        for x in range(T):
            gx, gy = x + T, y + T
            if not occ[gy, gx]:
                out[y][x] = ("empty", 0)
                continue
            for dx, dy in _OFFSETS:
                ex, ey = gx + dx, gy + dy
                if 0 <= ex < 3 * T and 0 <= ey < 3 * T and not occ[ey, ex]:
                    d = max(abs(dx), abs(dy))
                    if dy < 0 and -dy >= abs(dx) - 1:
                        kind = "top"
                    elif dy > 0 and dy >= abs(dx):
                        kind = "bottom"
                    else:
                        kind = "side"
                    out[y][x] = (kind, d)
                    break
    return out


def ground_tile(theme, pattern, variant=None):
    """One solid ground tile of a theme for a 3x3 neighbourhood."""
    occ = occupancy(pattern)
    near = nearest_empty(occ)
    img = px.canvas(T, T)
    for y in range(T):
        for x in range(T):
            kind, d = near[y][x]
            if kind == "empty":
                continue
            img[y, x] = C(theme.texel(kind, d, x, y))
    if variant:
        theme.variant(img, variant, near)
    return img, near


# --- themes -------------------------------------------------------------------------------------

class Theme:
    """What a theme's ground is made of; subclasses draw their textures and decorations."""
    name = ""
    top = ""       # the surface colour that names the theme at 1x
    fill = ""      # the body colour at 1x
    platform = ""  # the platform colour at 1x
    wall = ""      # the back wall colour at 1x
    allowed = []   # palette names its tiles snap to

    def texel(self, kind, depth, x, y):
        raise NotImplementedError

    def variant(self, img, which, near):
        pass

    def coarse(self, kind, depth, r, plain=True):
        """The colour of a coarse texel by its place in the ground (kind and depth in texels
        of that ratio), or None to keep the box-filtered colour."""
        if r == 8:
            if depth == 1:
                return "ink"
            if kind == "top" and depth == 2:
                return self.top
            return None
        if r == 4:
            return self.top if (kind == "top" and depth == 1) else None
        return None

    def platform_tile(self, part):
        raise NotImplementedError

    def decorations(self):
        """{id: picture} for the decoration slots 29-47."""
        raise NotImplementedError


def _fringe(x, seed, lo, hi):
    return lo + int(h(x, 0, seed) * (hi - lo + 1))


class Meadow(Theme):
    """The picture's meadow: grass over soil, plank bridges, flowers, a gilded frame."""
    name = "meadow"
    top, fill, platform, wall = "grass_light", "earth_dark", "earth_light", "grass_dark"
    platform_allowed = ["ink", "earth_light", "earth_dark"]
    ground_allowed = ["ink", "paper", "grass_light", "grass_dark", "earth_light", "earth_dark"]
    allowed = ["ink", "paper", "grass_light", "grass_dark", "earth_light", "earth_dark",
               "stone_light", "stone_dark", "gold_light", "gold_dark", "red_light", "red_dark",
               "sky_light", "sky_dark"]

    def texel(self, kind, d, x, y):
        if d == 1:
            return "ink"
        if kind == "top":
            band = _fringe(x, 3, 4, 6)
            if d == 2:
                return "grass_light"
            if d == 3:
                return "grass_light" if h(x, 1, 5) < 0.7 else "grass_dark"
            if d <= band:
                return "grass_dark"
        return self.soil(x, y)

    def soil(self, x, y):
        x, y = x % T, y % T
        # pebbles: little earth_light pairs on a fixed, tile-periodic scatter
        for (sx, sy) in ((3, 9), (11, 5), (7, 13), (13, 12), (1, 3)):
            if (x, y) in ((sx, sy), (sx + 1, sy)):
                return "earth_light"
            if (x, y) == (sx, sy + 1):
                return "ink"
        return "earth_dark"

    def variant(self, img, which, near):
        if which in ("stone", "top_stone"):
            y0 = 8 if which == "stone" else 8
            px.ellipse(img, 4, y0, 11, y0 + 5, "stone_dark")
            px.ellipse(img, 4, y0, 10, y0 + 4, "stone_light")
            px.pixels(img, [(6, y0 + 1), (7, y0 + 1)], "paper")
            px.line(img, 5, y0 + 5, 11, y0 + 5, "ink")
        elif which == "root":
            for i, (x, y) in enumerate([(2, 2), (3, 3), (4, 4), (5, 4), (6, 5), (7, 6), (8, 6),
                                        (9, 7), (9, 8), (10, 9), (11, 10), (12, 10), (5, 5),
                                        (4, 6), (4, 7)]):
                px.px(img, x, y, "earth_light")
        elif which == "relic":
            # a buried bone, white on the dark soil
            px.rect(img, 4, 8, 11, 9, "paper")
            px.rect(img, 3, 7, 4, 10, "paper")
            px.rect(img, 11, 7, 12, 10, "paper")
            px.pixels(img, [(3, 8), (12, 9)], "stone_light")
        elif which == "fringe":
            for x in range(T):
                n = _fringe(x, 9, 5, 9)
                for y in range(4, n):
                    if near[y][x][0] == "top":
                        img[y, x] = C("grass_dark" if y < n - 1 else "grass_light")

    def platform_tile(self, part):
        img = px.canvas(T, T)
        # deck: a plank with a highlight, then a truss under it
        px.rect(img, 0, 0, 15, 5, "ink")
        px.rect(img, 0, 1, 15, 4, "earth_light")
        px.rect(img, 0, 4, 15, 4, "earth_dark")
        for x in (4, 12):
            px.px(img, x, 2, "earth_dark")
        px.line(img, 1, 6, 14, 14, "earth_dark")
        px.line(img, 14, 6, 1, 14, "earth_dark")
        px.rect(img, 0, 14, 15, 15, "earth_dark")
        px.rect(img, 0, 15, 15, 15, "ink")
        if part in ("left", "single"):
            px.rect(img, 0, 0, 3, 15, "ink")
            px.rect(img, 1, 1, 2, 14, "earth_light")
        if part in ("right", "single"):
            px.rect(img, 12, 0, 15, 15, "ink")
            px.rect(img, 13, 1, 14, 14, "earth_light")
        _outline_inside(img)
        return img

    def decorations(self):
        d = {}
        # 29 hanging roots under the ground
        img = px.canvas(T, T)
        for x0, n in ((3, 9), (7, 5), (11, 12), (13, 6)):
            px.line(img, x0, 0, x0 + (1 if n > 8 else 0), n, "grass_dark")
            px.px(img, x0, n + 1, "grass_light")
        d[29] = img
        # 30 back wall: a hedge, darker than anything solid, no outline
        d[30] = _hedge(False)
        d[31] = _hedge(True)
        d[32] = _tuft(["grass_light", "grass_dark"])
        d[33] = _tall_grass()
        d[34] = _flower("red_light", "red_dark")
        d[35] = _flower("gold_light", "gold_dark")
        d[36] = _rock()
        d[37] = _bush()
        d[38] = _mushroom()
        d[39] = _signpost()
        d.update(_frame("gold_light", "gold_dark", "earth_dark"))
        return d


class Workshop(Theme):
    """The painter's workshop: floorboards over brick, steel girders, gears and paint pots."""
    name = "workshop"
    top, fill, platform, wall = "earth_light", "stone_dark", "stone_light", "earth_dark"
    platform_allowed = ["ink", "stone_light", "stone_dark"]
    ground_allowed = ["ink", "paper", "earth_light", "earth_dark", "stone_light", "stone_dark"]
    allowed = ["ink", "paper", "earth_light", "earth_dark", "stone_light", "stone_dark",
               "gold_light", "gold_dark", "red_light", "red_dark", "sky_light", "sky_dark",
               "teal_light", "teal_dark", "grass_light", "grass_dark"]

    def texel(self, kind, d, x, y):
        if d == 1:
            return "ink"
        if kind == "top":
            if d == 2:
                return "paper" if (x % 8) in (1, 2) else "earth_light"
            if d <= 4:
                return "earth_light" if (x % 8) != 7 else "earth_dark"
            if d == 5:
                return "earth_dark"
        return self.brick(x, y)

    def coarse(self, kind, depth, r, plain=True):
        if r == 4 and plain and not (kind == "top" and depth == 1):
            return "stone_dark"  # the bricks' mortar only speckles at 4x
        return Theme.coarse(self, kind, depth, r, plain)

    def brick(self, x, y):
        # bricks of 8 x 8 texels, every other row shifted by half a brick
        x, y = x % T, y % T
        off = 4 if (y // 8) % 2 else 0
        bx = (x + off) % 8
        if y % 8 == 7 or bx == 7:
            return "ink"
        if y % 8 == 0 or bx == 0:
            return "stone_light" if not (y % 8 == 0 and bx == 6) else "stone_dark"
        return "stone_dark"

    def variant(self, img, which, near):
        if which == "stone":
            # a bolted steel plate set into the wall
            px.rect(img, 3, 4, 12, 11, "ink")
            px.rect(img, 4, 5, 11, 10, "stone_light")
            px.pixels(img, [(5, 6), (10, 6), (5, 9), (10, 9)], "stone_dark")
        elif which == "root":
            # a pipe running through
            px.rect(img, 0, 6, 15, 10, "ink")
            px.rect(img, 0, 7, 15, 9, "teal_dark")
            px.rect(img, 0, 7, 15, 7, "teal_light")
            px.rect(img, 6, 5, 8, 11, "ink")
            px.rect(img, 7, 6, 7, 10, "stone_light")
        elif which == "relic":
            # a vent
            px.rect(img, 3, 4, 12, 12, "ink")
            for y in (5, 7, 9, 11):
                px.rect(img, 4, y, 11, y, "stone_dark")
        elif which == "top_stone":
            px.rect(img, 5, 7, 10, 12, "ink")
            px.rect(img, 6, 8, 9, 11, "gold_dark")
            px.px(img, 6, 8, "gold_light")
        elif which == "fringe":
            # a rug's edge hanging over the boards
            for x in range(T):
                for y in range(2, 7):
                    if near[y][x][0] == "top" and near[y][x][1] > 1:
                        img[y, x] = C("red_light" if y < 5 else ("red_dark" if x % 2 else "red_light"))

    def platform_tile(self, part):
        img = px.canvas(T, T)
        px.rect(img, 0, 0, 15, 15, "ink")
        px.rect(img, 0, 1, 15, 3, "stone_light")
        px.rect(img, 0, 12, 15, 14, "stone_light")
        px.rect(img, 0, 3, 15, 3, "stone_dark")
        px.rect(img, 0, 14, 15, 14, "stone_dark")
        # the truss between the flanges: open triangles
        for x0 in (0, 8):
            px.line(img, x0, 11, x0 + 4, 4, "stone_light")
            px.line(img, x0 + 4, 4, x0 + 8, 11, "stone_light")
        for y in range(4, 12):
            for x in range(T):
                if img[y, x, :3].tolist() == list(C("ink")[:3]) and not _near_line(img, x, y):
                    img[y, x] = px.CLEAR
        px.pixels(img, [(2, 2), (6, 2), (10, 2), (14, 2), (2, 13), (6, 13), (10, 13), (14, 13)], "gold_dark")
        if part in ("left", "single"):
            px.rect(img, 0, 0, 2, 15, "ink")
            px.rect(img, 1, 1, 1, 14, "stone_light")
        if part in ("right", "single"):
            px.rect(img, 13, 0, 15, 15, "ink")
            px.rect(img, 14, 1, 14, 14, "stone_light")
        _outline_inside(img)
        return img

    def decorations(self):
        d = {}
        img = px.canvas(T, T)  # 29: a lamp hanging from the ceiling
        px.line(img, 7, 0, 7, 6, "ink")
        px.poly(img, [(3, 11), (7, 6), (12, 11)], "stone_dark")
        px.rect(img, 5, 11, 10, 12, "gold_light")
        px.pixels(img, [(6, 13), (9, 13), (7, 14), (8, 14)], "gold_light")
        d[29] = img
        d[30] = _planks(False)
        d[31] = _planks(True)
        d[32] = _gear(False)
        d[33] = _gear(True)
        d[34] = _crate()
        d[35] = _paint_pot("red_light", "red_dark")
        d[36] = _paint_pot("sky_light", "sky_dark")
        d[37] = _brushes()
        d[38] = _easel()
        d[39] = _bolts()
        d.update(_frame("earth_light", "earth_dark", "ink"))
        return d


class Source(Theme):
    """The source of the picture: violet crystal over the void, glass shards, loose pixels."""
    name = "source"
    top, fill, platform, wall = "violet_light", "violet_dark", "sky_light", "ink"
    platform_allowed = ["ink", "paper", "sky_light", "sky_dark"]
    ground_allowed = ["ink", "paper", "violet_light", "violet_dark", "sky_light", "sky_dark"]
    allowed = ["ink", "paper", "violet_light", "violet_dark", "sky_light", "sky_dark",
               "teal_light", "teal_dark", "gold_light", "gold_dark", "stone_light", "stone_dark"]

    def texel(self, kind, d, x, y):
        if d == 1:
            return "ink"
        if kind == "top":
            if d == 2:
                return "paper" if h(x, 2, 7) < 0.25 else "violet_light"
            if d <= _fringe(x, 4, 3, 5):
                return "violet_light"
        return self.void(x, y, kind, d)

    def void(self, x, y, kind, d):
        x, y = x % T, y % T
        # facets: diagonal bands of the two violets, with a few stars of sky
        if (x, y) in ((4, 10), (12, 4), (9, 13)):
            return "sky_light"
        if (x, y) in ((4, 9), (12, 3)):
            return "sky_dark"
        if (x + y) % 16 == 0 and kind != "top" and d > 3 and x % 2 == 0:
            return "ink"
        return "violet_dark"

    def variant(self, img, which, near):
        if which in ("stone", "top_stone"):
            # a crystal of sky set in the rock
            px.poly(img, [(5, 12), (8, 4), (11, 12)], "sky_dark")
            px.poly(img, [(6, 11), (8, 6), (8, 11)], "sky_light")
            px.px(img, 8, 5, "paper")
        elif which == "root":
            for (x, y, c) in ((3, 4, "teal_light"), (9, 7, "gold_light"), (12, 11, "teal_light"),
                              (6, 12, "paper")):
                px.rect(img, x, y, x + 1, y + 1, c)
        elif which == "relic":
            # a scrap of the lost meadow, frozen in the rock
            px.rect(img, 3, 5, 12, 11, "ink")
            px.rect(img, 4, 6, 11, 8, "sky_light")
            px.rect(img, 4, 9, 11, 10, "grass_light" if "grass_light" in self.allowed else "teal_light")
        elif which == "fringe":
            for x in range(T):
                n = _fringe(x, 11, 4, 8)
                for y in range(3, n):
                    if near[y][x][0] == "top":
                        img[y, x] = C("violet_light" if (x + y) % 3 else "paper")

    def platform_tile(self, part):
        img = px.canvas(T, T)
        px.rect(img, 0, 0, 15, 15, "ink")
        px.rect(img, 0, 1, 15, 13, "sky_light")
        px.rect(img, 0, 9, 15, 13, "sky_dark")
        for x in range(0, 16, 6):
            px.line(img, x, 1, x + 4, 13, "sky_dark")
        px.rect(img, 0, 1, 15, 1, "paper")
        px.rect(img, 0, 14, 15, 15, "ink")
        # the underside tapers to points between the slabs
        for x in range(T):
            if x % 8 in (0, 7):
                img[14:16, x] = px.CLEAR
        if part in ("left", "single"):
            img[:, 0] = px.CLEAR
            px.rect(img, 1, 0, 1, 14, "ink")
        if part in ("right", "single"):
            img[:, 15] = px.CLEAR
            px.rect(img, 14, 0, 14, 14, "ink")
        return img

    def decorations(self):
        d = {}
        img = px.canvas(T, T)  # 29: crystals hanging under the rock
        px.poly(img, [(2, 0), (4, 9), (6, 0)], "violet_light")
        px.poly(img, [(8, 0), (10, 5), (12, 0)], "sky_light")
        px.outline(img)
        d[29] = img
        d[30] = _void_wall(False)
        d[31] = _void_wall(True)
        d[32] = _crystal("violet_light", "violet_dark", 10)
        d[33] = _crystal("sky_light", "sky_dark", 13)
        d[34] = _motes()
        d[35] = _pixel_flower()
        d[36] = _shard_deco()
        d[37] = _rock(light="violet_light", dark="violet_dark")
        d[38] = _lamp_orb()
        d[39] = _broken_frame_bit()
        d.update(_frame("paper", "violet_light", "violet_dark", broken=True))
        return d


THEMES = [Meadow(), Workshop(), Source()]


def _near_line(img, x, y):
    """True when an ink texel of a truss touches a light bar (keeps the bars outlined)."""
    H, W = img.shape[:2]
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        xx, yy = x + dx, y + dy
        if 0 <= xx < W and 0 <= yy < H and img[yy, xx, 3] and img[yy, xx, :3].tolist() != list(C("ink")[:3]):
            return True
    return False


def _outline_inside(img):
    """Nothing to do: platforms carry their own ink outline in the drawing."""
    return img


# --- decoration pieces (shared by themes) ---------------------------------------------------------

def _hedge(feature):
    img = px.canvas(T, T, "grass_dark")
    # leaf clusters: small crescents of shadow on a tile-periodic scatter
    for (x, y) in ((2, 3), (9, 1), (12, 8), (5, 10), (0, 13), (10, 14)):
        px.pixels(img, [((x + i) % T, (y + 1) % T) for i in range(3)], "earth_dark")
        px.px(img, (x + 1) % T, y % T, "grass_light")
    if feature:
        # a cluster of little flowers in the hedge
        for (x, y, c) in ((4, 4, "paper"), (10, 6, "red_light"), (6, 10, "gold_light"), (12, 12, "paper"),
                          (3, 13, "red_light")):
            px.pixels(img, [(x, y - 1), (x - 1, y), (x + 1, y), (x, y + 1)], c)
            px.px(img, x, y, "gold_dark" if c != "gold_light" else "earth_light")
    return img


def _tuft(cols):
    img = px.canvas(T, T)
    for x, n in ((3, 4), (5, 6), (6, 3), (8, 5), (10, 7), (11, 4), (13, 3)):
        px.line(img, x, 15, x + (1 if x % 3 == 0 else 0), 15 - n, cols[0] if n > 4 else cols[1])
    return img


def _tall_grass():
    img = px.canvas(T, T)
    for x, n, c in ((2, 9, "grass_dark"), (4, 12, "grass_light"), (6, 7, "grass_dark"),
                    (9, 13, "grass_light"), (11, 8, "grass_dark"), (13, 11, "grass_light")):
        px.line(img, x, 15, x + (1 if n > 10 else 0), 15 - n, c)
    return img


def _flower(light, dark):
    img = px.canvas(T, T)
    px.line(img, 7, 15, 7, 8, "grass_dark")
    px.pixels(img, [(6, 12), (5, 11), (8, 13), (9, 12)], "grass_light")
    px.rect(img, 6, 4, 8, 6, light)
    px.pixels(img, [(7, 3), (5, 5), (9, 5), (7, 7)], light)
    px.px(img, 7, 5, "gold_light" if light != "gold_light" else "earth_light")
    px.pixels(img, [(6, 6), (8, 6)], dark)
    px.outline(img)
    return img


def _rock(light="stone_light", dark="stone_dark"):
    img = px.canvas(T, T)
    px.ellipse(img, 2, 8, 13, 17, dark)
    px.ellipse(img, 3, 8, 11, 14, light)
    px.pixels(img, [(5, 10), (6, 10)], "paper")
    img[15:, :] = np.where(img[15:, :, 3:4] > 0, np.array(C(dark), dtype=np.uint8), img[15:, :])
    px.outline(img)
    return img


def _bush():
    img = px.canvas(T, T)
    for (x0, y0, x1, y1) in ((1, 7, 8, 15), (6, 4, 14, 15), (4, 9, 11, 16)):
        px.ellipse(img, x0, y0, x1, y1, "grass_dark")
    for (x0, y0, x1, y1) in ((3, 8, 6, 11), (8, 5, 12, 9)):
        px.ellipse(img, x0, y0, x1, y1, "grass_light")
    px.pixels(img, [(5, 12), (10, 11)], "red_light")
    px.outline(img)
    return img


def _mushroom():
    img = px.canvas(T, T)
    px.rect(img, 6, 10, 9, 15, "paper")
    px.ellipse(img, 2, 5, 13, 12, "earth_light")
    img[10:12, :] = np.where((img[10:12, :, 3:4] > 0) & (np.arange(16)[None, :, None] % 15 > 0),
                             img[10:12, :], img[10:12, :])
    px.rect(img, 3, 10, 12, 10, "earth_dark")
    px.rect(img, 6, 11, 9, 15, "paper")
    px.pixels(img, [(5, 7), (9, 6), (10, 9)], "gold_light")
    px.outline(img)
    return img


def _signpost():
    img = px.canvas(T, T)
    px.rect(img, 7, 6, 8, 15, "earth_dark")
    px.poly(img, [(2, 2), (11, 2), (14, 5), (11, 8), (2, 8)], "earth_light")
    px.line(img, 4, 5, 10, 5, "earth_dark")
    px.outline(img)
    return img


def _planks(feature):
    img = px.canvas(T, T, "earth_dark")
    for x in range(T):
        if x % 8 == 0:
            img[:, x] = C("ink")
    for y in range(T):
        for x in range(T):
            if x % 8 != 0 and h(x // 8, y, 31) < 0.08:
                img[y, x] = C("ink")
    if feature:
        # a small framed painting on the wall
        px.rect(img, 2, 3, 13, 12, "gold_dark")
        px.rect(img, 3, 4, 12, 11, "sky_light")
        px.rect(img, 3, 9, 12, 11, "grass_light")
        px.px(img, 10, 5, "gold_light")
    return img


def _gear(big):
    img = px.canvas(T, T)
    cx, cy = 8, 9 if big else 11
    r = 6.5 if big else 4.5
    m = px.disc_mask(img.shape, cx, cy, r - 1.5)
    yy, xx = np.mgrid[0:T, 0:T]
    ang = np.arctan2(yy + 0.5 - cy, xx + 0.5 - cx)
    teeth = px.disc_mask(img.shape, cx, cy, r) & (np.cos(ang * 8) > 0.1)
    px.fill(img, m | teeth, "stone_light" if big else "gold_dark")
    px.fill(img, px.disc_mask(img.shape, cx, cy, 1.6), "ink")
    px.fill(img, px.disc_mask(img.shape, cx - 1.5, cy - 1.5, 1.0) & m, "paper" if big else "gold_light")
    px.outline(img)
    return img


def _crate():
    img = px.canvas(T, T)
    px.rect(img, 2, 4, 13, 15, "earth_light")
    px.frame_rect(img, 2, 4, 13, 15, "earth_dark")
    px.line(img, 3, 5, 12, 14, "earth_dark")
    px.outline(img)
    return img


def _paint_pot(light, dark):
    img = px.canvas(T, T)
    px.rect(img, 4, 8, 11, 15, "stone_light")
    px.rect(img, 4, 13, 11, 15, "stone_dark")
    px.rect(img, 4, 7, 11, 9, light)
    px.pixels(img, [(5, 10), (5, 11), (9, 10)], light)
    px.px(img, 10, 8, dark)
    px.line(img, 4, 6, 7, 3, "ink")
    px.line(img, 11, 6, 8, 3, "ink")
    px.outline(img)
    return img


def _brushes():
    img = px.canvas(T, T)
    px.rect(img, 5, 10, 10, 15, "teal_dark")
    px.rect(img, 6, 10, 6, 14, "teal_light")
    for x, top, c in ((6, 3, "red_light"), (8, 2, "gold_light"), (9, 4, "sky_light")):
        px.line(img, x, 10, x, top + 2, "earth_light")
        px.rect(img, x, top, x, top + 1, c)
    px.outline(img)
    return img


def _easel():
    img = px.canvas(T, T)
    px.line(img, 3, 15, 7, 1, "earth_light")
    px.line(img, 12, 15, 8, 1, "earth_light")
    px.rect(img, 3, 3, 12, 10, "paper")
    px.rect(img, 4, 7, 11, 9, "grass_light")
    px.px(img, 6, 5, "gold_light")
    px.outline(img)
    return img


def _bolts():
    img = px.canvas(T, T)
    for x, y in ((3, 12), (8, 13), (12, 11), (6, 10)):
        px.rect(img, x, y, x + 1, y + 1, "stone_light")
        px.px(img, x, y, "paper")
    px.outline(img)
    return img


def _void_wall(feature):
    img = px.canvas(T, T, "ink")
    for y in range(T):
        for x in range(T):
            v = h(x, y, 41)
            if v < 0.06:
                img[y, x] = C("violet_dark")
            elif v > 0.985:
                img[y, x] = C("sky_dark")
    if feature:
        # a faint grid: the picture's raster, showing through
        for i in range(0, T, 4):
            img[i, ::2] = C("violet_dark")
            img[::2, i] = C("violet_dark")
    return img


def _crystal(light, dark, height):
    """A crystal with a flat, cut top: pointed things in red are the only ones that hurt, and
    nothing harmless should look like a spike."""
    img = px.canvas(T, T)
    top = 15 - height
    px.poly(img, [(4, 15), (4, top + 3), (7, top), (10, top), (11, top + 3), (11, 15)], dark)
    px.poly(img, [(5, 15), (5, top + 3), (7, top + 1), (7, 15)], light)
    px.px(img, 6, top + 3, "paper")
    px.outline(img)
    return img


def _motes():
    img = px.canvas(T, T)
    for x, y, c in ((3, 4, "teal_light"), (10, 2, "gold_light"), (12, 9, "sky_light"),
                    (6, 11, "violet_light"), (1, 13, "paper")):
        px.rect(img, x, y, x + 1, y + 1, c)
    return img


def _pixel_flower():
    img = px.canvas(T, T)
    px.rect(img, 7, 8, 8, 15, "teal_dark")
    px.rect(img, 5, 2, 10, 7, "gold_dark")
    px.rect(img, 6, 3, 9, 6, "gold_light")
    px.rect(img, 9, 11, 11, 12, "teal_light")
    px.outline(img)
    return img


def _shard_deco():
    """A fragment of the lost picture lying about: a tilted square of meadow."""
    img = px.canvas(T, T)
    pts = [(3, 9), (10, 6), (13, 13), (5, 15)]
    m = px.poly_mask(img, pts)
    yy = np.mgrid[0:T, 0:T][0]
    px.fill(img, m & (yy < 11), "sky_light")
    px.fill(img, m & (yy >= 11), "teal_light")
    px.fill(img, px.edge(m), "gold_dark")
    px.outline(img)
    return img


def _lamp_orb():
    img = px.canvas(T, T)
    px.rect(img, 7, 9, 8, 15, "stone_dark")
    px.fill(img, px.disc_mask(img.shape, 8, 6, 3.6), "teal_light")
    px.fill(img, px.disc_mask(img.shape, 7, 5, 1.3), "paper")
    px.outline(img)
    return img


def _broken_frame_bit():
    img = px.canvas(T, T)
    px.poly(img, [(1, 15), (1, 10), (9, 13), (14, 15)], "gold_dark")
    px.poly(img, [(2, 14), (2, 11), (8, 13)], "gold_light")
    px.outline(img)
    return img


def _frame(light, dark, shadow, broken=False):
    """The picture's frame as eight tiles (ids 40-47): a 6-texel moulding along the edge."""
    out = {}

    def moulding(length_axis, inner_side):
        img = px.canvas(T, T)
        # profile across the moulding, from the outside in: ink, dark, light, light, dark, ink
        prof = ["ink", dark, light, light, dark, shadow, "ink"]
        for i, c in enumerate(prof):
            for j in range(T):
                if length_axis == "x":
                    y = i if inner_side == "down" else T - 1 - i
                    img[y, j] = C(c)
                else:
                    x = i if inner_side == "right" else T - 1 - i
                    img[j, x] = C(c)
        # ornament beads along the light band
        for j in range(2, T, 5):
            if length_axis == "x":
                y = 2 if inner_side == "down" else T - 3
                px.px(img, j, y, "paper" if light != "paper" else "gold_light")
            else:
                x = 2 if inner_side == "right" else T - 3
                px.px(img, x, j, "paper" if light != "paper" else "gold_light")
        return img

    top, bottom = moulding("x", "down"), moulding("x", "up")
    left, right = moulding("y", "right"), moulding("y", "left")

    def corner(a, b):
        img = px.canvas(T, T)
        for src in (a, b):
            m = src[:, :, 3] > 0
            img[m] = src[m]
        return img

    tl, tr = corner(top, left), corner(top, right)
    bl, br = corner(bottom, left), corner(bottom, right)
    for img in (tl, tr, bl, br):
        pass
    if broken:
        # the source's frame is cracked: gaps and a missing chip on every piece
        for img, (x, y) in ((top, (9, 0)), (bottom, (4, 10)), (left, (0, 6)), (right, (10, 11))):
            img[y:y + 6, x:x + 2] = px.CLEAR
    out.update({40: tl, 41: top, 42: tr, 43: left, 44: right, 45: bl, 46: bottom, 47: br})
    return out


# --- building the sets ------------------------------------------------------------------------------

# ground tiles drawn with a feature on them
VARIANTS = {14: "stone", 15: "root", 22: "relic", 27: "top_stone", 28: "fringe"}
# (theme name, tile id) -> the auto-tiler's nearest-empty map of that ground tile
NEAR = {}


def coarse_near(near, block):
    """The auto-tiler's map at a coarse ratio: per block, the kind and the depth (in blocks)
    of its texel nearest to the surface."""
    n = T // block
    out = [[(None, 99)] * n for _ in range(n)]
    for sy in range(n):
        for sx in range(n):
            best = (None, 99)
            for y in range(sy * block, (sy + 1) * block):
                for x in range(sx * block, (sx + 1) * block):
                    kind, d = near[y][x]
                    if kind in (None, "empty"):
                        continue
                    # of equally near texels the top wins, so corners keep their surface
                    if (d, kind != "top") < (best[1], best[0] != "top"):
                        best = (kind, d)
            if best[0] is not None:
                best = (best[0], (best[1] - 1) // block + 1)
            out[sy][sx] = best
    return out


def tiles16(theme):
    """{id: 16x16 picture} of every tile of a theme at 16x."""
    variants = VARIANTS
    tiles = {}
    for tid, pattern in GROUND.items():
        tiles[tid], NEAR[(theme.name, tid)] = ground_tile(theme, pattern, variants.get(tid))
    for tid, part in PLATFORM.items():
        tiles[tid] = theme.platform_tile(part)
    tiles.update(theme.decorations())
    return tiles


def kind_of(tid):
    """What a tile is: ground_top, ground, platform, wall, frame or decor."""
    if tid in PLATFORM:
        return "platform"
    if tid in GROUND:
        top_exposed = GROUND[tid][0][1] == "."
        return "ground_top" if top_exposed else "ground"
    if tid in (30, 31):
        return "wall"
    if 40 <= tid <= 47:
        return "frame"
    return "decor"


def touch_for(theme, tid):
    """The hand touch of one tile: what the box filter alone gets wrong at coarse ratios."""
    kind = kind_of(tid)

    def touch(small, r):
        n = small.shape[0]
        if kind in ("ground_top", "ground"):
            # the coarse picture keeps the ground's bands: outline, surface, body
            cn = coarse_near(NEAR[(theme.name, tid)], T // r)
            for y in range(n if r in (8, 4) else 0):
                for x in range(n):
                    if not small[y, x, 3]:
                        continue
                    c = theme.coarse(cn[y][x][0], cn[y][x][1], r, tid not in VARIANTS)
                    if c is not None:
                        small[y, x] = C(c)
            if r == 1:
                small[0, 0] = C(theme.top if kind == "ground_top" else theme.fill)
            elif r == 2:
                # two flat rows: the surface over the body
                for y in range(n):
                    for x in range(n):
                        if small[y, x, 3]:
                            small[y, x] = C(theme.top if (y == 0 and kind == "ground_top") else theme.fill)
        elif kind == "platform" and r <= 2:
            for y in range(n):
                for x in range(n):
                    small[y, x] = C(theme.platform)
        elif kind == "wall" and r <= 2:
            small[:, :] = C(theme.wall)
        elif kind in ("decor", "frame") and r == 1:
            small[:, :] = px.CLEAR
        return small

    return touch


def tileset(theme, ratio, tiles=None):
    """The tileset picture of a theme at a ratio (128 x 96 texels)."""
    tiles = tiles or tiles16(theme)
    img = px.canvas(COLUMNS * T, ROWS * T)
    for tid, pic in tiles.items():
        if tid in PLATFORM:
            allowed = theme.platform_allowed
        elif tid in GROUND and tid not in VARIANTS:
            allowed = theme.ground_allowed
        else:
            allowed = theme.allowed
        out = px.derive(pic, ratio, allowed=allowed, touch=touch_for(theme, tid))
        x, y = (tid % COLUMNS) * T, (tid // COLUMNS) * T
        img[y:y + T, x:x + T] = out
    return img


def tiled_tileset(name, image_file, tiles_named, columns=COLUMNS, rows=ROWS, solid=None):
    """A Tiled 1.8 external tileset (.tsj) naming the image and each tile's class."""
    solid = solid or set()
    return {
        "columns": columns, "image": image_file,
        "imagewidth": columns * T, "imageheight": rows * T,
        "margin": 0, "spacing": 0, "name": name,
        "tilecount": columns * rows, "tilewidth": T, "tileheight": T,
        "tiledversion": "1.8.2", "type": "tileset", "version": "1.8",
        "tiles": [{"id": tid, "type": tname,
                   "properties": [{"name": "solid", "type": "bool", "value": tid in solid}]}
                  for tid, tname in sorted(tiles_named.items())],
    }


def write_all(root, log):
    """Writes every theme's tileset at every ratio, with its .tsj; returns the 16x tiles."""
    out_dir = os.path.join(root, "content", "sprites", "art", "tiles")
    result = {}
    for theme in THEMES:
        tiles = tiles16(theme)
        names = dict(NAMES)
        for i in range(32, 40):
            names[i] = "decor_%d" % (i - 31)
        result[theme.name] = {}
        for r in px.RATIOS:
            img = tileset(theme, r, tiles)
            base = "%s_%dx" % (theme.name, r)
            px.save_png(os.path.join(out_dir, base + ".png"), img)
            px.write_json(os.path.join(out_dir, base + ".tsj"),
                          tiled_tileset(base, base + ".png", names, solid=set(SOLID_IDS)))
            result[theme.name][r] = img
            log(os.path.join(out_dir, base + ".png"), "%s tileset at %dx (8 x 6 tiles, layout in tiles.py); Tiled tileset %s.tsj"
                % (theme.name, r, base))
    return result


# --- auto-tiling (used by the previews and by whoever paints maps from a solid/empty grid) -------

def autotile(solid):
    """Tile ids for a grid of solid cells (list of rows, top row first, True = ground):
    the edge, corner, pillar and ledge pieces that fit each cell's neighbours; 0 = empty cell
    (ids here are tile ids, Tiled gids are one more)."""
    H, W = len(solid), len(solid[0])

    def s(x, y):
        if 0 <= x < W and 0 <= y < H:
            return solid[y][x]
        return True  # beyond the map the ground goes on

    out = [[None] * W for _ in range(H)]
    for y in range(H):
        for x in range(W):
            if not solid[y][x]:
                continue
            t, b, l, r = not s(x, y - 1), not s(x, y + 1), not s(x - 1, y), not s(x + 1, y)
            if t and b:
                tid = 23 if (l and r) else 24 if l else 26 if r else 25
            elif l and r:
                tid = 3 if t else 19 if b else 11
            elif t:
                tid = 0 if l else 2 if r else 1
            elif b:
                tid = 16 if l else 18 if r else 17
            elif l:
                tid = 8
            elif r:
                tid = 10
            elif not s(x - 1, y - 1):
                tid = 12
            elif not s(x + 1, y - 1):
                tid = 13
            elif not s(x - 1, y + 1):
                tid = 20
            elif not s(x + 1, y + 1):
                tid = 21
            else:
                tid = 9
            out[y][x] = tid
    return out
