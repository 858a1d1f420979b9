#!/usr/bin/python3
"""Placeholder pictures the levels stand on, until the art pass lands.

Writes, under the content root:
  levels/tilesets/terrain_<r>.png/.tsj  the terrain tileset of each ratio r (16, 8, 4, 2, 1):
                                        one layout, drawn at 16 texels per tile and averaged to
                                        r x r texels per tile, then scaled back to 16 pixels,
                                        so a tile has the same size in the world at every ratio
                                        and 1x is one flat colour per tile;
  levels/tilesets/elements.tsj          an image collection of the elements' 16x pictures, for
                                        the tile objects a designer places in Tiled;
  sprites/levels/                       the exit, the ratio pickups, the ratio selector's parts,
                                        the sky and one background per theme.

Run: /usr/bin/python3 tools/levels/placeholders.py [content-root]
"""
import json
import os
import sys

import numpy as np
from PIL import Image, ImageDraw

TILE = 16
RATIOS = [16, 8, 4, 2, 1]
COLUMNS = 8

# The game's palette: ink and paper, a light and a dark value per hue.
PAL = {
    "ink": (27, 28, 46), "paper": (243, 239, 220),
    "stone_light": (163, 172, 192), "stone_dark": (90, 98, 124),
    "grass_light": (146, 207, 92), "grass_dark": (61, 132, 70),
    "earth_light": (201, 143, 92), "earth_dark": (111, 67, 49),
    "gold_light": (255, 216, 102), "gold_dark": (201, 138, 44),
    "red_light": (255, 95, 76), "red_dark": (168, 42, 62),
    "sky_light": (134, 205, 242), "sky_dark": (59, 100, 174),
    "teal_light": (95, 224, 198), "teal_dark": (34, 137, 138),
    "violet_light": (185, 140, 240), "violet_dark": (84, 56, 143),
}


def C(name, a=255):
    r, g, b = PAL[name]
    return (r, g, b, a)


CLEAR = (0, 0, 0, 0)

# Terrain tile ids (local, 0-based), the same in every ratio's tileset. tools/levels/tiles.py
# names them for the level builder.
TERRAIN = [
    # row 0: the meadow
    "grass_top", "dirt", "dirt_dark", "wood_top", "wood",
    "lava_top", "lava", "leaves",
    # row 1: stone and the castle
    "stone_top", "stone", "brick", "brick_dark", "metal_top", "metal", "ice_top", "ice",
    # row 2: the source (void) and the picture's frame
    "void_top", "void", "frame_top", "frame", "crystal_top", "crystal", "pipe", "glass",
    # row 3: decoration (never solid)
    "tuft", "flower", "bush", "rock", "window", "vine", "star", "arrow",
]


# ---- drawing at 16 texels per tile -------------------------------------------------------

def tile():
    img = Image.new("RGBA", (TILE, TILE), CLEAR)
    return img, ImageDraw.Draw(img)


def speckle(d, colour, seed, count, y0=0, y1=15):
    rng = np.random.default_rng(seed)
    for _ in range(count):
        d.point((int(rng.integers(0, 16)), int(rng.integers(y0, y1 + 1))), colour)


def block_tile(light, dark, seed, top=None, top_dark=None, pattern=None):
    img, d = tile()
    d.rectangle([0, 0, 15, 15], fill=C(light))
    speckle(d, C(dark), seed, 14)
    if pattern == "brick":
        d.rectangle([0, 0, 15, 15], fill=C(light))
        for y in (0, 8):
            d.line([(0, y + 7), (15, y + 7)], fill=C(dark))
            off = 0 if y == 0 else 4
            d.line([(off + 3, y), (off + 3, y + 6)], fill=C(dark))
            d.line([(off + 11, y), (off + 11, y + 6)], fill=C(dark))
    elif pattern == "plank":
        d.rectangle([0, 0, 15, 15], fill=C(light))
        for y in (4, 9, 14):
            d.line([(0, y), (15, y)], fill=C(dark))
        d.point((3, 2), C(dark))
        d.point((12, 7), C(dark))
    elif pattern == "metal":
        d.rectangle([0, 0, 15, 15], fill=C(light))
        d.rectangle([0, 0, 15, 15], outline=C(dark))
        for p in ((2, 2), (13, 2), (2, 13), (13, 13)):
            d.point(p, C("paper"))
    elif pattern == "crystal":
        d.rectangle([0, 0, 15, 15], fill=C(dark))
        d.polygon([(2, 15), (6, 3), (9, 15)], fill=C(light))
        d.polygon([(9, 15), (12, 6), (15, 15)], fill=C(light))
    if top:
        d.rectangle([0, 0, 15, 3], fill=C(top))
        d.line([(0, 4), (15, 4)], fill=C(top_dark or dark))
        for x in range(0, 16, 3):
            d.point((x, 5), C(top_dark or dark))
    return img


def lava_tile(top):
    img, d = tile()
    d.rectangle([0, 0, 15, 15], fill=C("red_dark"))
    speckle(d, C("gold_light"), 7, 6, 6)
    if top:
        d.rectangle([0, 0, 15, 5], fill=C("red_light"))
        for x in range(0, 16, 4):
            d.rectangle([x, 0, x + 1, 1], fill=C("gold_light"))
    else:
        speckle(d, C("red_light"), 9, 12)
    return img


def decor(name):
    img, d = tile()
    if name == "tuft":
        for x in (3, 6, 9, 12):
            d.line([(x, 15), (x + 1, 10)], fill=C("grass_dark"))
        d.line([(7, 15), (8, 9)], fill=C("grass_light"))
    elif name == "flower":
        d.line([(8, 15), (8, 8)], fill=C("grass_dark"))
        d.ellipse([5, 4, 11, 9], fill=C("gold_light"))
        d.point((8, 6), C("red_light"))
    elif name == "bush":
        d.ellipse([1, 6, 14, 15], fill=C("grass_dark"))
        d.ellipse([3, 7, 10, 13], fill=C("grass_light"))
    elif name == "rock":
        d.ellipse([3, 9, 13, 15], fill=C("stone_dark"))
        d.ellipse([4, 10, 9, 13], fill=C("stone_light"))
    elif name == "window":
        d.rectangle([3, 2, 12, 13], fill=C("ink"))
        d.rectangle([4, 3, 11, 12], fill=C("sky_dark"))
        d.line([(8, 3), (8, 12)], fill=C("ink"))
    elif name == "vine":
        for y in range(0, 16, 4):
            d.line([(7, y), (9, y + 3)], fill=C("grass_dark"))
            d.point((10, y + 1), C("grass_light"))
    elif name == "star":
        d.line([(8, 4), (8, 12)], fill=C("paper"))
        d.line([(4, 8), (12, 8)], fill=C("paper"))
        d.point((8, 8), C("gold_light"))
    elif name == "arrow":
        d.rectangle([7, 8, 8, 15], fill=C("earth_dark"))
        d.rectangle([2, 3, 12, 8], fill=C("earth_light"))
        d.polygon([(12, 2), (15, 5), (12, 9)], fill=C("earth_light"))
        d.line([(4, 5), (10, 5)], fill=C("earth_dark"))
    return img


def terrain_tiles():
    t = {
        "grass_top": block_tile("earth_light", "earth_dark", 1, "grass_light", "grass_dark"),
        "dirt": block_tile("earth_light", "earth_dark", 2),
        "dirt_dark": block_tile("earth_dark", "ink", 3),
        "wood_top": block_tile("earth_light", "earth_dark", 4, "earth_light", "earth_dark", "plank"),
        "wood": block_tile("earth_light", "earth_dark", 5, pattern="plank"),
        "lava_top": lava_tile(True),
        "lava": lava_tile(False),
        "leaves": block_tile("grass_dark", "grass_light", 6),
        "stone_top": block_tile("stone_light", "stone_dark", 11, "paper", "stone_light"),
        "stone": block_tile("stone_light", "stone_dark", 12),
        "brick": block_tile("stone_light", "stone_dark", 13, pattern="brick"),
        "brick_dark": block_tile("stone_dark", "ink", 14, pattern="brick"),
        "metal_top": block_tile("stone_dark", "ink", 15, "stone_light", "ink", "metal"),
        "metal": block_tile("stone_dark", "ink", 16, pattern="metal"),
        "ice_top": block_tile("sky_light", "sky_dark", 17, "paper", "sky_light"),
        "ice": block_tile("sky_light", "sky_dark", 18),
        "void_top": block_tile("violet_dark", "ink", 21, "violet_light", "violet_dark"),
        "void": block_tile("violet_dark", "ink", 22),
        "frame_top": block_tile("gold_dark", "earth_dark", 23, "gold_light", "gold_dark"),
        "frame": block_tile("gold_dark", "earth_dark", 24),
        "crystal_top": block_tile("teal_light", "teal_dark", 25, "paper", "teal_light", "crystal"),
        "crystal": block_tile("teal_light", "teal_dark", 26, pattern="crystal"),
        "pipe": block_tile("stone_dark", "stone_light", 27, pattern="metal"),
        "glass": block_tile("sky_light", "paper", 28),
    }
    for name in TERRAIN[24:]:
        t[name] = decor(name)
    return [t[name] for name in TERRAIN]


# ---- the ratio pipeline ------------------------------------------------------------------

def _to_linear(c):
    c = c / 255.0
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def _to_srgb(c):
    c = np.where(c <= 0.0031308, c * 12.92, 1.055 * np.power(np.maximum(c, 0), 1 / 2.4) - 0.055)
    return np.clip(np.round(c * 255), 0, 255)


def pixelate(img, ratio):
    """Averages each tile to ratio x ratio texels (in linear light, weighted by alpha), keeps a
    texel only where most of its block was drawn, and scales back up with nearest sampling."""
    if ratio == TILE:
        return img.copy()
    a = np.asarray(img, dtype=np.float64)
    h, w = a.shape[:2]
    step = TILE // ratio
    out = np.zeros_like(a)
    for y in range(0, h, step):
        for x in range(0, w, step):
            blk = a[y:y + step, x:x + step]
            alpha = blk[..., 3] / 255.0
            cover = alpha.mean()
            if cover < 0.5:
                continue
            lin = _to_linear(blk[..., :3])
            rgb = (lin * alpha[..., None]).sum(axis=(0, 1)) / alpha.sum()
            out[y:y + step, x:x + step, :3] = _to_srgb(rgb)
            out[y:y + step, x:x + step, 3] = 255
    return Image.fromarray(out.astype(np.uint8), "RGBA")


def sheet(tiles, ratio):
    rows = (len(tiles) + COLUMNS - 1) // COLUMNS
    img = Image.new("RGBA", (COLUMNS * TILE, rows * TILE), CLEAR)
    for i, t in enumerate(tiles):
        img.paste(pixelate(t, ratio), ((i % COLUMNS) * TILE, (i // COLUMNS) * TILE))
    return img


def tileset_doc(name, image, img):
    return {"type": "tileset", "version": "1.8", "tiledversion": "1.8.2", "name": name,
            "image": image, "imagewidth": img.width, "imageheight": img.height,
            "tilewidth": TILE, "tileheight": TILE, "tilecount": (img.width // TILE) * (img.height // TILE),
            "columns": img.width // TILE, "margin": 0, "spacing": 0}


def write_json(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


# ---- sprites of the level furniture ------------------------------------------------------

def exit_door():
    img = Image.new("RGBA", (16, 32), CLEAR)
    d = ImageDraw.Draw(img)
    d.rectangle([1, 2, 14, 31], fill=C("gold_dark"))
    d.rectangle([3, 4, 12, 31], fill=C("ink"))
    d.rectangle([4, 5, 11, 31], fill=C("teal_dark"))
    for y in range(8, 30, 5):
        d.line([(5, y), (10, y - 2)], fill=C("teal_light"))
    d.ellipse([6, 0, 9, 3], fill=C("gold_light"))
    return img


def pickup(ratio):
    """A ratio pickup: a framed crystal showing how coarse its ratio is."""
    img = Image.new("RGBA", (16, 16), CLEAR)
    d = ImageDraw.Draw(img)
    d.ellipse([0, 0, 15, 15], fill=C("gold_dark"))
    d.ellipse([1, 1, 14, 14], fill=C("gold_light"))
    # A little checker whose cells are as big as the ratio's texels would be.
    cell = {8: 2, 4: 3, 2: 4, 1: 8}[ratio]
    for y in range(3, 13):
        for x in range(3, 13):
            if ((x - 3) // cell + (y - 3) // cell) % 2 == 0:
                d.point((x, y), C("violet_dark"))
            else:
                d.point((x, y), C("teal_light"))
    return img


def ui_sprites():
    out = {}
    # The selector's track: five slots, each with its label drawn by the interface.
    img = Image.new("RGBA", (160, 32), CLEAR)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 4, 159, 27], radius=8, fill=C("ink", 200))
    d.line([(16, 16), (144, 16)], fill=C("stone_dark"), width=2)
    for i in range(5):
        cx = 16 + i * 32
        d.ellipse([cx - 9, 7, cx + 9, 25], fill=C("stone_dark"))
        d.ellipse([cx - 7, 9, cx + 7, 23], fill=C("sky_dark"))
    # The mark of ratio 1 is shown once 1x is open, so the track draws that slot locked.
    cx = 16 + 4 * 32
    d.ellipse([cx - 8, 8, cx + 8, 24], fill=C("ink"))
    d.rectangle([cx - 3, 15, cx + 3, 20], fill=C("stone_dark"))
    d.arc([cx - 2, 11, cx + 2, 17], 180, 360, fill=C("stone_dark"), width=1)
    out["ui_track"] = img
    # A locked slot.
    img = Image.new("RGBA", (20, 20), CLEAR)
    d = ImageDraw.Draw(img)
    d.ellipse([0, 0, 19, 19], fill=C("ink"))
    d.rectangle([6, 9, 13, 15], fill=C("stone_dark"))
    d.arc([7, 4, 12, 12], 180, 360, fill=C("stone_dark"), width=2)
    out["ui_lock"] = img
    # The open slot of ratio 1, shown once 1x is unlocked.
    img = Image.new("RGBA", (20, 20), CLEAR)
    d = ImageDraw.Draw(img)
    d.ellipse([1, 1, 18, 18], fill=C("sky_dark"))
    d.ellipse([4, 4, 15, 15], fill=C("teal_light"))
    out["ui_open"] = img
    # The handle: a bright ring around the current slot.
    img = Image.new("RGBA", (24, 24), CLEAR)
    d = ImageDraw.Draw(img)
    d.ellipse([0, 0, 23, 23], outline=C("gold_light"), width=3)
    d.ellipse([3, 3, 20, 20], outline=C("gold_dark"), width=1)
    out["ui_handle"] = img
    # A strip behind the top of the screen.
    img = Image.new("RGBA", (4, 4), C("ink", 96))
    out["ui_strip"] = img
    return out


def sky(top, bottom):
    h = 32
    img = Image.new("RGBA", (8, h), CLEAR)
    t, b = np.array(C(top), float), np.array(C(bottom), float)
    for y in range(h):
        k = round(y / (h - 1) * 6) / 6  # banded, as pixel art skies are
        img.paste(tuple(int(v) for v in t * (1 - k) + b * k), (0, y, 8, y + 1))
    return img


def background(theme):
    """A strip of far scenery, 64 tiles wide and 16 high, drawn behind the level."""
    w, h = 64 * TILE, 16 * TILE
    img = Image.new("RGBA", (w, h), CLEAR)
    d = ImageDraw.Draw(img)
    rng = np.random.default_rng(hash(theme) % 1000)
    far, near, accent = {
        "meadow": ("sky_dark", "grass_dark", "paper"),
        "stone": ("stone_dark", "violet_dark", "stone_light"),
        "cave": ("violet_dark", "ink", "teal_dark"),
        "source": ("violet_dark", "ink", "gold_light"),
    }[theme]
    # Far hills, then near ones, as smooth silhouettes.
    for colour, base, amp, period in ((far, 0.55, 14, 96), (near, 0.75, 12, 150)):
        phase = rng.uniform(0, 6.28)
        ys = [int(h * base + amp * np.sin(x / period * 6.28 + phase) + amp * 0.4 * np.sin(x / 37 + phase))
              for x in range(w)]
        for x, y in enumerate(ys):
            d.line([(x, y), (x, h - 1)], fill=C(colour, 160 if colour == far else 200))
    for _ in range(40):
        x, y = int(rng.integers(0, w)), int(rng.integers(0, h // 3))
        d.point((x, y), C(accent, 180))
    return img


def elements_tileset(content):
    """The elements' pictures as one image collection; tile objects of the map use it."""
    names = [
        ("Exit", "sprites/levels/exit.png"),
        ("ResolutionRatio8", "sprites/levels/pickup_8.png"),
        ("ResolutionRatio4", "sprites/levels/pickup_4.png"),
        ("ResolutionRatio2", "sprites/levels/pickup_2.png"),
        ("ResolutionRatio1", "sprites/levels/pickup_1.png"),
        ("LevelCollection", "sprites/items/gem_0.png"),
        ("SmallSpike", "sprites/items/small_spike_16.png"),
        ("BigSpike", "sprites/items/big_spike_16.png"),
        ("LaserGate", "sprites/items/laser_16.png"),
        ("ThinGate", "sprites/items/thin_gate_solid_16.png"),
        ("Key", "sprites/items/key_gold_16.png"),
        ("LockedDoor", "sprites/items/door_locked_16.png"),
        ("SilverKey", "sprites/items/key_silver_16.png"),
        ("SilverLock", "sprites/items/silver_lock_locked_16.png"),
        ("MechanicalGate", "sprites/items/gate_locked_16.png"),
        ("WarpGate", "sprites/items/warp_gate.png"),
        ("Circuit", "sprites/items/indicator.png"),
    ]
    tiles = []
    maxw = maxh = 0
    for i, (kind, path) in enumerate(names):
        full = os.path.join(content, path)
        if os.path.exists(full):
            with Image.open(full) as im:
                iw, ih = im.size
        else:
            iw, ih = 16, 16
        maxw, maxh = max(maxw, iw), max(maxh, ih)
        tiles.append({"id": i, "type": kind, "image": "../../" + path, "imagewidth": iw, "imageheight": ih})
    return {"type": "tileset", "version": "1.8", "tiledversion": "1.8.2", "name": "elements",
            "tilewidth": maxw, "tileheight": maxh, "tilecount": len(tiles), "columns": 0,
            "margin": 0, "spacing": 0, "grid": {"orientation": "orthogonal", "width": 16, "height": 16},
            "tiles": tiles}, [n for n, _ in names]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    tilesets = os.path.join(root, "levels", "tilesets")
    sprites = os.path.join(root, "sprites", "levels")
    os.makedirs(tilesets, exist_ok=True)
    os.makedirs(sprites, exist_ok=True)
    tiles = terrain_tiles()
    for r in RATIOS:
        img = sheet(tiles, r)
        img.save(os.path.join(tilesets, f"terrain_{r}.png"))
        write_json(os.path.join(tilesets, f"terrain_{r}.tsj"), tileset_doc(f"terrain_{r}", f"terrain_{r}.png", img))
    exit_door().save(os.path.join(sprites, "exit.png"))
    for r in (8, 4, 2, 1):
        pickup(r).save(os.path.join(sprites, f"pickup_{r}.png"))
    for name, img in ui_sprites().items():
        img.save(os.path.join(sprites, name + ".png"))
    sky("sky_dark", "sky_light").save(os.path.join(sprites, "sky.png"))
    for theme in ("meadow", "stone", "cave", "source"):
        background(theme).save(os.path.join(sprites, f"background_{theme}.png"))
    doc, _ = elements_tileset(root)
    write_json(os.path.join(tilesets, "elements.tsj"), doc)


if __name__ == "__main__":
    main()
