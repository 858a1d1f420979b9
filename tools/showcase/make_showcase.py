#!/usr/bin/env python3
"""Draws the small pictures of the engine showcase scene (content/sprites/showcase/).

Run from the repository root: python3 tools/showcase/make_showcase.py
"""
import json
import os

from PIL import Image, ImageDraw

OUT = os.path.join("content", "sprites", "showcase")
os.makedirs(OUT, exist_ok=True)

INK = (27, 31, 51, 255)
GRASS = (94, 186, 84, 255)
SOIL = (128, 86, 58, 255)
SOIL_DARK = (92, 60, 42, 255)
STONE = (120, 128, 150, 255)
GOLD = (246, 196, 72, 255)
TEAL = (58, 184, 180, 255)
WHITE = (240, 236, 220, 255)


def tileset():
    """Four 16x16 tiles: grass top, soil, stone, brick."""
    img = Image.new("RGBA", (64, 16), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 15, 15], fill=SOIL)
    d.rectangle([0, 0, 15, 4], fill=GRASS)
    for x in range(0, 16, 3):
        d.point((x, 5), fill=GRASS)
    d.rectangle([16, 0, 31, 15], fill=SOIL)
    for (x, y) in [(19, 4), (26, 9), (22, 12), (28, 3)]:
        d.rectangle([x, y, x + 1, y + 1], fill=SOIL_DARK)
    d.rectangle([32, 0, 47, 15], fill=STONE)
    d.line([32, 7, 47, 7], fill=INK)
    d.line([39, 0, 39, 7], fill=INK)
    d.line([43, 8, 43, 15], fill=INK)
    d.rectangle([48, 0, 63, 15], fill=(168, 76, 64, 255))
    for y in (5, 11):
        d.line([48, y, 63, y], fill=SOIL_DARK)
    img.save(os.path.join(OUT, "tiles.png"))


def crate():
    img = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 15, 15], fill=(190, 130, 70, 255), outline=INK)
    d.line([1, 1, 14, 14], fill=SOIL_DARK)
    d.line([14, 1, 1, 14], fill=SOIL_DARK)
    img.save(os.path.join(OUT, "crate.png"))


def gem_sheet():
    """A four-frame spinning gem."""
    img = Image.new("RGBA", (64, 16), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    widths = [6, 4, 1, 4]
    for i, w in enumerate(widths):
        cx = i * 16 + 8
        d.polygon([(cx, 1), (cx + w, 8), (cx, 15), (cx - w, 8)], fill=TEAL, outline=WHITE)
    img.save(os.path.join(OUT, "gem.png"))
    sheet = {"format": 1, "texture": "gem.png", "pixelsPerUnit": 16, "pivot": [0.5, 0.5],
             "sprites": {f"gem{i}": {"rect": [i * 16, 0, 16, 16]} for i in range(4)}}
    with open(os.path.join(OUT, "gem.json"), "w") as f:
        json.dump(sheet, f, indent=2)
        f.write("\n")


def panel():
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 31, 31], fill=(40, 46, 74, 235), outline=GOLD)
    img.save(os.path.join(OUT, "panel.png"))


if __name__ == "__main__":
    tileset()
    crate()
    gem_sheet()
    panel()
