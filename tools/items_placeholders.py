#!/usr/bin/python3
"""Placeholder sprites of the level elements, one picture per element look and ratio.

Writes content/sprites/items/*.png (16 pixels per unit, pivot at the centre, the engine's
defaults for a plain PNG) and the circuit's tilesets circuit_<r>.png / .tsj. Each look is drawn
here at 16 texels per tile and box-averaged to r x r texels per tile for ratio r, then written
back at 16 pixels per unit with nearest scaling, so every ratio reads differently and 1x is
one flat colour per tile. What a look does must be readable from it:

  hurting       sharp and bright (red, white tips)
  harmless block dull and square (grey)
  passable      a faint outline
  live laser    a glowing beam; dead laser: a dark line
  circuit       dark broken wire; mended but not conducting: dark whole wire; connected:
                lit wire

The art pass replaces these files; the prefabs name them by path.

Run: /usr/bin/python3 tools/items_placeholders.py [content-root]
"""
import json
import os
import sys

from PIL import Image, ImageDraw

RATIOS = [16, 8, 4, 2, 1]
TILE = 16

# Our palette (RGBA): a light and a dark value per hue.
CLEAR = (0, 0, 0, 0)
INK = (22, 24, 38, 255)
STEEL_D = (70, 78, 100, 255)
STEEL = (150, 160, 180, 255)
STEEL_L = (222, 228, 238, 255)
RED_D = (150, 28, 52, 255)
RED = (240, 64, 76, 255)
WHITE = (255, 246, 240, 255)
DULL_D = (62, 58, 70, 255)
DULL = (104, 98, 110, 255)
GOLD_D = (166, 112, 32, 255)
GOLD = (252, 204, 64, 255)
GOLD_L = (255, 240, 168, 255)
SILVER_D = (104, 116, 138, 255)
SILVER = (196, 206, 222, 255)
SILVER_L = (248, 250, 255, 255)
WOOD_D = (92, 54, 40, 255)
WOOD = (150, 92, 60, 255)
TEAL_D = (28, 96, 104, 255)
TEAL = (72, 200, 190, 255)
CYAN_L = (170, 250, 255, 255)
VIOLET_D = (70, 40, 110, 255)
VIOLET = (150, 90, 220, 255)
FAINT = (200, 210, 230, 70)
WIRE_OFF = (60, 56, 72, 255)
WIRE_ON = (255, 230, 90, 255)
WIRE_GLOW = (255, 250, 200, 255)


def canvas(w, h):
    img = Image.new("RGBA", (w * TILE, h * TILE), CLEAR)
    return img, ImageDraw.Draw(img)


def pixelate(img, ratio, solid=False):
    """Box-averages to ratio x ratio texels per tile (alpha-weighted) and scales back up. A
    solid picture (a wire) keeps the strongest alpha of each texel, so it stays a line."""
    if ratio == TILE:
        return img.copy()
    step = TILE // ratio
    w, h = img.size
    out = Image.new("RGBA", (w, h), CLEAR)
    px = img.load()
    dst = out.load()
    for ty in range(0, h, min(step, h)):
        for tx in range(0, w, step):
            cells = [(x, y) for y in range(ty, min(ty + step, h)) for x in range(tx, min(tx + step, w))]
            a = sum(px[c][3] for c in cells)
            if a == 0:
                continue
            rgb = [sum(px[c][i] * px[c][3] for c in cells) // a for i in range(3)]
            alpha = max(px[c][3] for c in cells) if solid else a // len(cells)
            colour = (rgb[0], rgb[1], rgb[2], alpha)
            for c in cells:
                dst[c] = colour
    return out


def outline(d, w, h, colour):
    """A dotted outline around the whole picture: the look of something passable."""
    for x in range(0, w * TILE, 2):
        d.point((x, 0), colour)
        d.point((x, h * TILE - 1), colour)
    for y in range(0, h * TILE, 2):
        d.point((0, y), colour)
        d.point((w * TILE - 1, y), colour)


# ---- the looks, drawn at 16 texels per tile ------------------------------------------------

def big_spike_hurting():
    img, d = canvas(1, 1)
    d.polygon([(0, 15), (8, 0), (15, 15)], fill=RED_D)
    d.polygon([(2, 15), (8, 2), (13, 15)], fill=RED)
    d.polygon([(6, 6), (8, 1), (10, 6)], fill=WHITE)
    d.line([(8, 3), (8, 12)], fill=WHITE)
    return img


def block(w, h_px):
    """A dull square block, w tiles wide and h_px texels high: the look of a harmless spike."""
    img = Image.new("RGBA", (w * TILE, h_px), CLEAR)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w * TILE - 1, h_px - 1], fill=DULL_D)
    d.rectangle([1, 1, w * TILE - 2, h_px - 2], fill=DULL)
    return img


def faint(w, h_px):
    """A faint outline: the look of something the player passes through."""
    img = Image.new("RGBA", (w * TILE, h_px), CLEAR)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w * TILE - 1, h_px - 1], outline=FAINT)
    return img


def lower_half(half):
    """A tile whose lower half is the given picture: small spikes fill half a tile."""
    img = Image.new("RGBA", (TILE, TILE), CLEAR)
    img.paste(half, (0, TILE // 2))
    return img


def small_spike_hurting():
    img = Image.new("RGBA", (TILE, TILE // 2), CLEAR)
    d = ImageDraw.Draw(img)
    for i in range(4):
        x = i * 4
        d.polygon([(x, 7), (x + 2, 0), (x + 3, 7)], fill=RED)
        d.point((x + 2, 0), WHITE)
        d.point((x + 2, 1), WHITE)
    d.line([(0, 7), (15, 7)], fill=RED_D)
    return lower_half(img)


def laser(live):
    img, d = canvas(1, 3)
    if live:
        d.rectangle([3, 4, 12, 43], fill=(240, 64, 76, 90))
        d.rectangle([5, 4, 10, 43], fill=(255, 120, 130, 200))
        d.rectangle([7, 4, 8, 43], fill=WHITE)
    else:
        d.rectangle([7, 4, 8, 43], fill=(60, 30, 40, 255))
    for y0 in (0, 44):
        d.rectangle([2, y0, 13, y0 + 3], fill=STEEL_D)
        d.rectangle([4, y0 + 1, 11, y0 + 2], fill=RED if live else DULL)
    return img


def thin_gate(solid):
    img, d = canvas(1, 3)
    if not solid:
        d.line([(8, 0), (8, 47)], fill=FAINT)
        return img
    d.rectangle([6, 0, 9, 47], fill=TEAL_D)
    d.rectangle([7, 0, 8, 47], fill=TEAL)
    for y in range(4, 48, 8):
        d.rectangle([5, y, 10, y + 1], fill=CYAN_L)
    return img


def key(body, dark, light):
    img, d = canvas(1, 1)
    d.ellipse([1, 1, 8, 8], fill=dark)
    d.ellipse([2, 2, 7, 7], fill=body)
    d.ellipse([4, 4, 5, 5], fill=CLEAR)
    d.rectangle([7, 4, 14, 6], fill=body)
    d.rectangle([11, 7, 12, 10], fill=body)
    d.rectangle([13, 7, 14, 9], fill=dark)
    d.point((3, 3), light)
    d.line([(8, 4), (13, 4)], fill=light)
    return img


def key_place():
    img, d = canvas(1, 1)
    d.ellipse([1, 1, 8, 8], outline=FAINT)
    d.line([(8, 5), (14, 5)], fill=FAINT)
    return img


def indicator():
    img, d = canvas(1, 1)
    d.polygon([(4, 5), (12, 5), (8, 12)], fill=GOLD_L)
    d.polygon([(6, 6), (10, 6), (8, 10)], fill=WHITE)
    return img


def door(locked):
    img, d = canvas(1, 2)
    d.rectangle([0, 0, 15, 31], outline=STEEL_D)
    if not locked:
        d.rectangle([1, 1, 14, 30], fill=(22, 24, 38, 120))
        d.line([(1, 1), (1, 30)], fill=WOOD_D)
        return img
    d.rectangle([1, 1, 14, 30], fill=WOOD)
    for x in (4, 8, 12):
        d.line([(x, 2), (x, 29)], fill=WOOD_D)
    d.rectangle([9, 13, 13, 19], fill=GOLD)
    d.rectangle([10, 15, 12, 16], fill=INK)
    d.point((11, 17), INK)
    return img


def silver_lock(locked):
    img, d = canvas(1, 1)
    shackle = SILVER if locked else SILVER_D
    if locked:
        d.arc([4, 1, 11, 11], 180, 360, fill=shackle, width=2)
    else:
        d.arc([7, -2, 14, 8], 180, 360, fill=shackle, width=2)
    d.rectangle([3, 6, 12, 14], fill=SILVER_D if locked else DULL_D)
    d.rectangle([4, 7, 11, 13], fill=SILVER if locked else DULL)
    d.rectangle([7, 9, 8, 11], fill=INK)
    if locked:
        d.line([(4, 7), (11, 7)], fill=SILVER_L)
    return img


def mechanical_gate(locked):
    img, d = canvas(1, 3)
    d.rectangle([0, 0, 15, 3], fill=STEEL_D)
    d.rectangle([1, 1, 14, 2], fill=STEEL)
    if not locked:
        for x in (0, 15):
            d.line([(x, 4), (x, 47)], fill=FAINT)
        return img
    for x in (2, 6, 10, 13):
        d.rectangle([x, 4, x + 1, 47], fill=STEEL)
        d.line([(x, 4), (x, 47)], fill=STEEL_L)
    for y in (14, 30):
        d.rectangle([1, y, 14, y + 2], fill=STEEL_D)
    return img


def warp_gate():
    img, d = canvas(1, 2)
    d.ellipse([1, 1, 14, 30], fill=VIOLET_D)
    d.ellipse([3, 4, 12, 27], fill=VIOLET)
    d.ellipse([5, 8, 10, 23], fill=(90, 230, 240, 255))
    d.ellipse([7, 12, 8, 19], fill=CYAN_L)
    return img


def gem(frame):
    img, d = canvas(1, 1)
    d.polygon([(8, 1), (14, 7), (8, 14), (2, 7)], fill=(40, 140, 200, 255))
    d.polygon([(8, 3), (12, 7), (8, 12), (4, 7)], fill=(110, 210, 250, 255))
    sx = [5, 7, 9, 11][frame]
    d.point((sx, 5), WHITE)
    d.point((sx, 6), WHITE)
    if frame == 2:
        d.point((8, 0), WHITE)
    return img


def wire_tiles(look):
    """Four tiles: horizontal, vertical, a middle piece and a corner, in one of three looks:
    "broken" (dark, with a gap: the disconnected wire), "whole" (dark but mended: the
    connected table at ratios where the wire cannot conduct) and "lit" (conducting)."""
    img = Image.new("RGBA", (4 * TILE, TILE), CLEAR)
    d = ImageDraw.Draw(img)
    lit = look == "lit"
    c = WIRE_ON if lit else WIRE_OFF
    hi = WIRE_GLOW if lit else DULL
    d.rectangle([0, 7, 15, 8], fill=c)
    d.rectangle([16 + 7, 0, 16 + 8, 15], fill=c)
    if look == "broken":
        d.rectangle([32, 7, 32 + 5, 8], fill=c)
        d.rectangle([32 + 10, 7, 47, 8], fill=c)
        d.point((32 + 7, 5), hi)
    else:
        d.rectangle([32, 7, 47, 8], fill=c)
        d.ellipse([32 + 4, 4, 32 + 11, 11], fill=c)
        d.ellipse([32 + 6, 6, 32 + 9, 9], fill=hi)
    d.rectangle([48, 7, 48 + 8, 8], fill=c)
    d.rectangle([48 + 7, 7, 48 + 8, 15], fill=c)
    if lit:
        d.line([(0, 7), (15, 7)], fill=hi)
        d.line([(16 + 7, 0), (16 + 7, 15)], fill=hi)
    return img


WIRE_LOOKS = ["broken", "whole", "lit"]


# ---- what is written ---------------------------------------------------------------------

def looks():
    """Picture name -> the look per ratio."""
    out = {}

    def per_ratio(name, pick):
        for r in RATIOS:
            out[f"{name}_{r}"] = pixelate(pick(r), r)

    per_ratio("big_spike", lambda r: big_spike_hurting() if r >= 4
              else block(1, TILE) if r == 2 else faint(1, TILE))
    per_ratio("small_spike", lambda r: small_spike_hurting() if r == 16
              else lower_half(faint(1, TILE // 2)) if r == 2 else lower_half(block(1, TILE // 2)))
    per_ratio("laser", lambda r: laser(r >= 8))
    per_ratio("thin_gate_solid", lambda r: thin_gate(True))
    per_ratio("thin_gate_gone", lambda r: thin_gate(False))
    per_ratio("key_gold", lambda r: key(GOLD, GOLD_D, GOLD_L))
    per_ratio("key_silver", lambda r: key(SILVER, SILVER_D, SILVER_L))
    per_ratio("key_place", lambda r: key_place())
    per_ratio("door_locked", lambda r: door(True))
    per_ratio("door_open", lambda r: door(False))
    per_ratio("silver_lock_locked", lambda r: silver_lock(True))
    per_ratio("silver_lock_open", lambda r: silver_lock(False))
    per_ratio("gate_locked", lambda r: mechanical_gate(True))
    per_ratio("gate_open", lambda r: mechanical_gate(False))
    out["indicator"] = indicator()
    out["warp_gate"] = warp_gate()
    for f in range(4):
        out[f"gem_{f}"] = gem(f)
    return out


def tileset_json(name, image):
    return {"type": "tileset", "version": "1.8", "tiledversion": "1.8.2", "name": name,
            "image": image, "imagewidth": 4 * TILE, "imageheight": TILE, "tilewidth": TILE,
            "tileheight": TILE, "tilecount": 4, "columns": 4, "margin": 0, "spacing": 0}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    folder = os.path.join(root, "sprites", "items")
    os.makedirs(folder, exist_ok=True)
    for name, img in looks().items():
        img.save(os.path.join(folder, name + ".png"))
    for r in RATIOS:
        # One row per look (ids 1-4 broken, 5-8 whole, 9-12 lit), four tiles a row.
        sheet = Image.new("RGBA", (4 * TILE, len(WIRE_LOOKS) * TILE), CLEAR)
        for row, look in enumerate(WIRE_LOOKS):
            sheet.paste(pixelate(wire_tiles(look), r, solid=True), (0, row * TILE))
        sheet.save(os.path.join(folder, f"circuit_{r}.png"))
        ts = tileset_json(f"circuit_{r}", f"circuit_{r}.png")
        ts.update({"imageheight": len(WIRE_LOOKS) * TILE, "tilecount": 4 * len(WIRE_LOOKS)})
        with open(os.path.join(folder, f"circuit_{r}.tsj"), "w") as f:
            json.dump(ts, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
