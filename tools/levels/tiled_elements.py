#!/usr/bin/python3
"""The elements' pictures for Tiled: an image collection a designer places tile objects from.

Writes content/levels/tilesets/elements.tsj and, beside it, elements/NAME.png: the 16x look of
each element, cut from the art's sheets (sprites/art/elements/*.json). Each tile's type names
the prefab its objects stand for and its properties set the variant (a pickup's ratio, a warp
gate's colour, a thin gate's threshold): a tile object inherits both. The game never draws these
pictures: a map object becomes its prefab, which has its own sprites.

Run: /usr/bin/python3 tools/levels/tiled_elements.py [content-root]
"""
import json
import os
import sys

from PIL import Image

# (prefab, sheet, sprite, tile properties): a tile object placed from a tile becomes that prefab
# with the tile's properties (its own overriding them), so the variants of an element (a pickup
# of each ratio, a warp gate of each colour, a thin gate of each threshold) are tiles too.
ART = "../../sprites/art/elements/"  # from content/levels/tilesets


def _file(name, value):
    return {"name": name, "type": "file", "value": value}


def _thin_gate(threshold):
    table = {str(r): f"sprites/art/elements/thin_gate_3.json#{'solid' if r > threshold else 'open'}_{r}"
             for r in (16, 8, 4, 2, 1)}
    return [{"name": "disappearThreshold", "type": "int", "value": threshold},
            {"name": "sprites", "type": "string", "value": json.dumps(table)}]


ELEMENTS = [
    ("Exit", "exit_door", "16", []),
    *[("ResolutionRatio", f"ratio_pickup_{r}x", "16",
       [{"name": "resolutionRationumber", "type": "string", "value": str(r)},
        _file("SpriteRenderer.sprite", f"{ART}ratio_pickup_{r}x.json#16")]) for r in (8, 4, 2, 1)],
    ("LevelCollection", "collectible", "shard0_16", []),
    ("SmallSpike", "small_spike", "16", []),
    ("BigSpike", "big_spike", "16", []),
    ("LaserGate", "laser_gate_3", "16", []),
    *[("ThinGate", "thin_gate_3", "solid_16", _thin_gate(t)) for t in (4, 8)],
    ("Key", "key_gold", "key_16", []),
    ("LockedDoor", "locked_door", "closed_16", []),
    ("SilverKey", "key_silver", "key_16", []),
    ("SilverLock", "silver_lock", "locked_16", []),
    ("MechanicalGate", "mechanical_gate", "closed_16", []),
    *[("WarpGate", f"warp_gate_{c}", "16", [] if c == "a" else [_file("SpriteRenderer.sprite", f"{ART}warp_gate_{c}.json#16")])
      for c in "abcd"],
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
    pictures = [(kind, sheet, props, cut(content, sheet, sprite)) for kind, sheet, sprite, props in ELEMENTS]
    kind, sheet_path, tile_id = CIRCUIT
    with Image.open(os.path.join(content, sheet_path)) as im:
        col, row = tile_id % 8, tile_id // 8
        pictures.append((kind, "circuit", [], im.convert("RGBA").crop((col * 16, row * 16, col * 16 + 16, row * 16 + 16))))
    for stale in os.listdir(os.path.join(folder, "elements")):
        os.remove(os.path.join(folder, "elements", stale))
    for i, (kind, picture, props, img) in enumerate(pictures):
        img.save(os.path.join(folder, "elements", picture + ".png"))
        tile = {"id": i, "type": kind, "image": "elements/" + picture + ".png",
                "imagewidth": img.width, "imageheight": img.height}
        if props:
            tile["properties"] = props
        tiles.append(tile)
    doc = {"type": "tileset", "version": "1.8", "tiledversion": "1.8.2", "name": "elements",
           "tilewidth": max(t["imagewidth"] for t in tiles), "tileheight": max(t["imageheight"] for t in tiles),
           "tilecount": len(tiles), "columns": 0, "margin": 0, "spacing": 0,
           "grid": {"orientation": "orthogonal", "width": 16, "height": 16}, "tiles": tiles}
    with open(os.path.join(folder, "elements.tsj"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
