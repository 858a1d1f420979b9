#!/usr/bin/python3
"""The elements' pictures for Tiled: an image collection a designer places tile objects from.

Writes content/levels/tilesets/elements.tsj and, beside it, elements/NAME.png: the 16x look of
each element, cut from the art's sheets (sprites/art/elements/*.json). Each tile's type names
the prefab its objects stand for (the object's own type must say so too). The game never draws
these pictures: a map object becomes its prefab, which has its own sprites.

Run: /usr/bin/python3 tools/levels/tiled_elements.py [content-root]
"""
import json
import os
import sys

from PIL import Image

# Tile type (the prefab, or a variant the level builder knows) -> (sheet, sprite).
ELEMENTS = [
    ("Exit", "exit_door", "16"),
    ("ResolutionRatio8", "ratio_pickup_8x", "16"),
    ("ResolutionRatio4", "ratio_pickup_4x", "16"),
    ("ResolutionRatio2", "ratio_pickup_2x", "16"),
    ("ResolutionRatio1", "ratio_pickup_1x", "16"),
    ("LevelCollection", "collectible", "shard0_16"),
    ("SmallSpike", "small_spike", "16"),
    ("BigSpike", "big_spike", "16"),
    ("LaserGate", "laser_gate_3", "16"),
    ("ThinGate", "thin_gate_3", "solid_16"),
    ("Key", "key_gold", "key_16"),
    ("LockedDoor", "locked_door", "closed_16"),
    ("SilverKey", "key_silver", "key_16"),
    ("SilverLock", "silver_lock", "locked_16"),
    ("MechanicalGate", "mechanical_gate", "closed_16"),
    ("WarpGate", "warp_gate_a", "16"),
]
# The circuit has no picture of its own in the game; in Tiled it shows as a wire source.
CIRCUIT = ("Circuit", "sprites/art/tiles/circuit_unlit_16x.png", 15)


def cut(content, sheet, sprite):
    path = os.path.join(content, "sprites", "art", "elements", sheet + ".json")
    with open(path) as f:
        doc = json.load(f)
    x, y, w, h = doc["sprites"][sprite]["rect"]
    with Image.open(os.path.join(os.path.dirname(path), doc["texture"])) as im:
        return im.convert("RGBA").crop((x, y, x + w, y + h))


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    folder = os.path.join(content, "levels", "tilesets")
    os.makedirs(os.path.join(folder, "elements"), exist_ok=True)
    tiles = []
    pictures = [(kind, cut(content, sheet, sprite)) for kind, sheet, sprite in ELEMENTS]
    kind, sheet_path, tile_id = CIRCUIT
    with Image.open(os.path.join(content, sheet_path)) as im:
        col, row = tile_id % 8, tile_id // 8
        pictures.append((kind, im.convert("RGBA").crop((col * 16, row * 16, col * 16 + 16, row * 16 + 16))))
    for i, (kind, img) in enumerate(pictures):
        img.save(os.path.join(folder, "elements", kind + ".png"))
        tiles.append({"id": i, "type": kind, "image": "elements/" + kind + ".png",
                      "imagewidth": img.width, "imageheight": img.height})
    doc = {"type": "tileset", "version": "1.8", "tiledversion": "1.8.2", "name": "elements",
           "tilewidth": max(t["imagewidth"] for t in tiles), "tileheight": max(t["imageheight"] for t in tiles),
           "tilecount": len(tiles), "columns": 0, "margin": 0, "spacing": 0,
           "grid": {"orientation": "orthogonal", "width": 16, "height": 16}, "tiles": tiles}
    with open(os.path.join(folder, "elements.tsj"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
