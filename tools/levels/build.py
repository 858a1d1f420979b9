#!/usr/bin/python3
"""Builds the levels from their compact sources.

For each tools/levels/src/levelN.txt (see levelsrc.py for the format) this writes
  content/levels/levelN.tmj     the Tiled 1.8 map: the five ratio maps in the group "SceneMaps",
                                the circuits' wires, the elements as tile objects with their
                                properties and references, and the camera's "Bounds" polygon;
  content/scenes/LevelN.json    the scene: the shared furniture with this level's settings,
                                its background, and the map.
The map is the level from then on as much as the source is: a designer may open it in Tiled,
edit and save it. Building again from the source overwrites both files.

Run: /usr/bin/python3 tools/levels/build.py [--content DIR] [levelN.txt ...]
     (no files: every source in tools/levels/src)
"""
import argparse
import glob
import json
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import levelsrc  # noqa: E402
from levelsrc import RATIOS, SourceError  # noqa: E402
from placeholders import TERRAIN  # noqa: E402

TILE = 16
TERRAIN_COUNT = len(TERRAIN)
CIRCUIT_COUNT = 8
FLIP_H, FLIP_V = 0x80000000, 0x40000000

# Terrain kind -> (top tile, fill tile); "ground" follows the theme.
TERRAIN_TILES = {
    "stone": ("stone_top", "stone"), "brick": ("brick", "brick"), "wood": ("wood_top", "wood"),
    "metal": ("metal_top", "metal"), "ice": ("ice_top", "ice"), "void": ("void_top", "void"),
    "frame": ("frame_top", "frame"), "crystal": ("crystal_top", "crystal"), "leaves": ("leaves", "leaves"),
}
THEME_GROUND = {
    "meadow": ("grass_top", "dirt"), "stone": ("stone_top", "stone"),
    "cave": ("stone_top", "dirt_dark"), "source": ("void_top", "void"),
}
# The background picture per theme, and the sky colour behind it.
BACKGROUND = "sprites/levels/background_{}.png"
BACKGROUND_TILES = (64, 16)  # the picture's size in tiles at scale 1
# The camera's view at 1080p: 30 x 17 tiles; the background drifts this fast (units a second).
VIEW = (30, 16.875)
BACKGROUND_DRIFT = 2.0

# Circuit tiles (local ids of sprites/items/circuit_<r>.tsj): row 1 unlit, row 2 lit.
WIRE_H, WIRE_V, WIRE_GAP, WIRE_CORNER = 0, 1, 2, 3  # the corner joins left and down
WIRE_LIT = 4


def tid(name):
    return TERRAIN.index(name)


class Builder:
    def __init__(self, level, content):
        self.level = level
        self.content = content
        self.elements_ts = self._load_elements_tileset()
        self.next_object = 1
        self.next_layer = 1
        self.uses_circuits = any(l.kind == "wire" for l in level.legend.values())

    def fail(self, what):
        raise SourceError(f"{self.level.path}: {what}")

    # -- where things are ------------------------------------------------------------------

    def cells(self, pred):
        for r, row in enumerate(self.level.rows):
            for c, ch in enumerate(row):
                if pred(self.level.legend[ch]):
                    yield r, c, ch

    def _load_elements_tileset(self):
        path = os.path.join(self.content, "levels", "tilesets", "elements.tsj")
        with open(path) as f:
            doc = json.load(f)
        return {t["type"]: t for t in doc["tiles"]}

    def gids(self):
        """firstgid of each tileset, in the order they are listed."""
        out = {}
        g = 1
        for r in RATIOS:
            out[f"terrain_{r}"] = g
            g += TERRAIN_COUNT
        if self.uses_circuits:
            for r in RATIOS:
                out[f"circuit_{r}"] = g
                g += CIRCUIT_COUNT
        out["elements"] = g
        return out

    # -- the ratio maps --------------------------------------------------------------------

    def solid_at(self, r, c, ratio):
        lv = self.level
        if r < 0 or r >= lv.height or c < 0 or c >= lv.width:
            return None
        leg = lv.legend[lv.rows[r][c]]
        if leg.kind == "terrain" and ratio in leg.ratios:
            return leg.arg
        return None

    def terrain_tile(self, kind, top):
        pair = THEME_GROUND[self.level.theme] if kind == "ground" else TERRAIN_TILES[kind]
        return tid(pair[0] if top else pair[1])

    def ratio_layers(self, ratio, firstgid):
        lv = self.level
        ground = [0] * (lv.width * lv.height)
        decor = [0] * (lv.width * lv.height)
        for r in range(lv.height):
            for c in range(lv.width):
                leg = lv.legend[lv.rows[r][c]]
                i = r * lv.width + c
                kind = self.solid_at(r, c, ratio)
                if kind:
                    above = self.solid_at(r - 1, c, ratio)
                    ground[i] = firstgid + self.terrain_tile(kind, above is None)
                elif leg.kind == "decor":
                    decor[i] = firstgid + tid(leg.arg)
                elif leg.kind == "lava":
                    above = lv.legend[lv.rows[r - 1][c]].kind if r > 0 else None
                    decor[i] = firstgid + tid("lava" if above == "lava" else "lava_top")
        return ground, decor

    def tile_layer(self, name, data, props, visible=True):
        lid = self.next_layer
        self.next_layer += 1
        return {"id": lid, "name": name, "type": "tilelayer", "x": 0, "y": 0,
                "width": self.level.width, "height": self.level.height, "opacity": 1,
                "visible": visible, "data": data, "properties": props}

    def group(self, name, layers):
        lid = self.next_layer
        self.next_layer += 1
        return {"id": lid, "name": name, "type": "group", "x": 0, "y": 0, "opacity": 1,
                "visible": True, "layers": layers}

    def scene_maps(self, gids):
        groups = []
        for ratio in RATIOS:
            ground, decor = self.ratio_layers(ratio, gids[f"terrain_{ratio}"])
            groups.append(self.group(f"Tilemaps_{ratio}x", [
                self.tile_layer(f"Decor_{ratio}x", decor, [
                    {"name": "sortingOrder", "type": "int", "value": -1}]),
                self.tile_layer(f"Ground_{ratio}x", ground, [
                    {"name": "collider", "type": "bool", "value": True},
                    {"name": "physicsLayer", "type": "int", "value": 1}]),
            ]))
        return self.group("SceneMaps", groups)

    # -- circuits --------------------------------------------------------------------------

    def wire_tile(self, r, c, wires, ends, gap, lit, ratio):
        def linked(rr, cc):
            return (rr, cc) in wires or (rr, cc) in ends
        n, s = linked(r - 1, c), linked(r + 1, c)
        w, e = linked(r, c - 1), linked(r, c + 1)
        base = WIRE_LIT if lit else 0
        if gap:
            # The gap shows broken at the fine ratios; below 8x the coarse pixels join it.
            if ratio >= 8:
                return WIRE_GAP  # the unlit break, also on a powered wire: no current passes
            return base + (WIRE_GAP if lit else (WIRE_V if (n or s) and not (w or e) else WIRE_H))
        if (n or s) and not (w or e):
            return base + WIRE_V
        if (w or e) and not (n or s):
            return base + WIRE_H
        if (n or s) and (w or e):
            flips = 0
            if e and not w:
                flips |= FLIP_H
            if n and not s:
                flips |= FLIP_V
            return (base + WIRE_CORNER) | flips
        return base + WIRE_H

    def circuits(self, gids, objects_by_char):
        lv = self.level
        out = []
        paths = {}
        circuit_chars = sorted({l.arg for l in lv.legend.values() if l.kind == "wire"})
        for cc in circuit_chars:
            if cc not in lv.legend or lv.legend[cc].kind != "element" or lv.legend[cc].arg != "Circuit":
                self.fail(f"wires name the circuit \"{cc}\", which is not a Circuit in the legend")
            wires, gaps = set(), set()
            for r, c, ch in self.cells(lambda l: l.kind == "wire" and l.arg == cc):
                wires.add((r, c))
                if "break" in lv.legend[ch].flags:
                    gaps.add((r, c))
            # The wire ends at the elements it touches (the lock, the gate).
            ends = set()
            for (r, c) in wires:
                for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    rr, c2 = r + dr, c + dc
                    if 0 <= rr < lv.height and 0 <= c2 < lv.width and lv.legend[lv.rows[rr][c2]].kind == "element":
                        ends.add((rr, c2))
            name = f"Circuit_{cc}" if len(circuit_chars) > 1 else "Circuit"
            layers = []
            tables = {"disconnectedTilemaps": {}, "connectedTilemaps": {}}
            for table, lit, prefix in (("disconnectedTilemaps", False, "Off"), ("connectedTilemaps", True, "On")):
                for ratio in RATIOS:
                    data = [0] * (lv.width * lv.height)
                    first = gids[f"circuit_{ratio}"]
                    for (r, c) in wires:
                        t = self.wire_tile(r, c, wires, ends, (r, c) in gaps, lit, ratio)
                        data[r * lv.width + c] = (first + (t & 0xFFFF)) | (t & (FLIP_H | FLIP_V))
                    lname = f"{prefix}_{ratio}x"
                    layers.append(self.tile_layer(lname, data, [{"name": "sortingOrder", "type": "int", "value": 1}]))
                    tables[table][str(ratio)] = f"/Circuits/{name}/{lname}"
            out.append(self.group(name, layers))
            paths[cc] = tables
        return (self.group("Circuits", out) if out else None), paths

    # -- elements --------------------------------------------------------------------------

    def footprint(self, leg):
        key = leg.arg
        if key == "ResolutionRatio":
            key = "ResolutionRatio" + str(self.pickup_ratio(leg))
        t = self.elements_ts.get(key)
        if not t:
            return None, (1, 1)
        return t, (max(1, t["imagewidth"] // TILE), max(1, t["imageheight"] // TILE))

    def pickup_ratio(self, leg):
        f = leg.fields.get("resolutionRationumber")
        if not f or f[0] != "string" or f[1] not in ("8", "4", "2", "1"):
            self.fail(f"the pickup \"{leg.char}\" needs resolutionRationumber=\"8\" (or \"4\", \"2\", \"1\"), as text")
        return int(f[1])

    def new_object(self, **kw):
        o = {"id": self.next_object, "name": "", "type": "", "rotation": 0, "visible": True}
        self.next_object += 1
        o.update(kw)
        return o

    def elements(self, gids):
        lv = self.level
        taken = set()
        objects = []
        by_char = {}
        # Lava: one trigger rectangle per run of lava in a row.
        for r in range(lv.height):
            c = 0
            while c < lv.width:
                if lv.legend[lv.rows[r][c]].kind == "lava":
                    c0 = c
                    while c < lv.width and lv.legend[lv.rows[r][c]].kind == "lava":
                        c += 1
                    objects.append(self.new_object(name="Lava", type="LavaTilemap", x=c0 * TILE, y=r * TILE,
                                                   width=(c - c0) * TILE, height=TILE))
                else:
                    c += 1
        for r, c, ch in self.cells(lambda l: l.kind == "element"):
            if (r, c) in taken:
                continue
            leg = lv.legend[ch]
            tile, (w, h) = self.footprint(leg)
            for rr in range(r, r + h):
                for c2 in range(c, c + w):
                    if rr >= lv.height or c2 >= lv.width or lv.rows[rr][c2] != ch or (rr, c2) in taken:
                        self.fail(f"the {leg.arg} \"{ch}\" at row {r + 1}, column {c + 1} covers {w} x {h} tiles: "
                                  f"draw it as a full block of \"{ch}\"")
                    taken.add((rr, c2))
            props = []
            for name, (ptype, value) in leg.fields.items():
                props.append({"name": name, "type": ptype, "value": value})
            if leg.arg == "Exit" and "sceneName" not in leg.fields:
                props.append({"name": "sceneName", "type": "string", "value": str(lv.next)})
            if leg.arg == "LevelCollection" and "LevelCollectionNumber" not in leg.fields:
                props.append({"name": "LevelCollectionNumber", "type": "string", "value": lv.collectible})
            if leg.arg == "ResolutionRatio":
                props.append({"name": "SpriteRenderer.sprite", "type": "file",
                              "value": f"../sprites/levels/pickup_{self.pickup_ratio(leg)}.png"})
            o = self.new_object(name=f"{leg.arg}", type=leg.arg, x=c * TILE, y=(r + h) * TILE,
                                width=w * TILE, height=h * TILE, properties=props)
            if tile is not None:
                o["gid"] = gids["elements"] + tile["id"]
            objects.append(o)
            by_char.setdefault(ch, []).append(o)
        # Give repeated elements distinct names (the checker and the messages name objects).
        counts = {}
        for o in objects:
            counts[o["name"]] = counts.get(o["name"], 0) + 1
        seen = {}
        for o in objects:
            if counts[o["name"]] > 1:
                seen[o["name"]] = seen.get(o["name"], 0) + 1
                o["name"] = f"{o['name']}{seen[o['name']]}"
        return objects, by_char

    def resolve_references(self, objects, by_char, circuit_paths):
        for o in objects:
            for p in o.get("properties", []):
                if p["type"] == "object" and isinstance(p["value"], str):
                    targets = by_char.get(p["value"], [])
                    if len(targets) != 1:
                        self.fail(f"{o['name']}: {p['name']}=@{p['value']} must name exactly one element, "
                                  f"found {len(targets)}")
                    p["value"] = targets[0]["id"]
        for cc, tables in circuit_paths.items():
            for o in by_char.get(cc, []):
                props = o.setdefault("properties", [])
                for table, entries in tables.items():
                    props.append({"name": table, "type": "string", "value": json.dumps(entries)})

    # -- the whole map ---------------------------------------------------------------------

    def bounds_object(self):
        lv = self.level
        x0, y0, x1, y1 = lv.bounds or (0, 0, lv.width, lv.height)
        # Tiled's y runs down from the top of the map.
        top, bottom = (lv.height - y1) * TILE, (lv.height - y0) * TILE
        left, right = x0 * TILE, x1 * TILE
        return self.new_object(name="Bounds", type="Bounds", x=left, y=top, width=0, height=0,
                               polygon=[{"x": 0, "y": 0}, {"x": right - left, "y": 0},
                                        {"x": right - left, "y": bottom - top}, {"x": 0, "y": bottom - top}])

    def object_layer(self, name, objects):
        lid = self.next_layer
        self.next_layer += 1
        return {"id": lid, "name": name, "type": "objectgroup", "x": 0, "y": 0, "opacity": 1,
                "visible": True, "draworder": "topdown", "objects": objects}

    def tmj(self):
        lv = self.level
        gids = self.gids()
        tilesets = [{"firstgid": gids[f"terrain_{r}"], "source": f"tilesets/terrain_{r}.tsj"} for r in RATIOS]
        if self.uses_circuits:
            tilesets += [{"firstgid": gids[f"circuit_{r}"], "source": f"../sprites/items/circuit_{r}.tsj"}
                         for r in RATIOS]
        tilesets.append({"firstgid": gids["elements"], "source": "tilesets/elements.tsj"})
        layers = [self.scene_maps(gids)]
        objects, by_char = self.elements(gids)
        circuits, circuit_paths = self.circuits(gids, by_char) if self.uses_circuits else (None, {})
        if circuits:
            layers.append(circuits)
        self.resolve_references(objects, by_char, circuit_paths)
        layers.append(self.object_layer("Elements", objects))
        layers.append(self.object_layer("Camera", [self.bounds_object()]))
        return {
            "type": "map", "version": "1.8", "tiledversion": "1.8.2", "orientation": "orthogonal",
            "renderorder": "right-down", "infinite": False, "compressionlevel": -1,
            "width": lv.width, "height": lv.height, "tilewidth": TILE, "tileheight": TILE,
            "backgroundcolor": "#3b64ae",
            "nextlayerid": self.next_layer, "nextobjectid": self.next_object,
            "properties": [{"name": "source", "type": "string",
                            "value": f"tools/levels/src/level{lv.number}.txt"}],
            "tilesets": tilesets, "layers": layers,
        }

    # -- the scene -------------------------------------------------------------------------

    def start_position(self):
        lv = self.level
        (r, c, _), = list(self.cells(lambda l: l.kind == "start"))
        return [c + 0.5, lv.height - 1 - r, 0]

    def scene(self):
        lv = self.level
        overrides = [
            {"name": "GameController", "components": [
                {"type": "GameController", "avaliableResolutionRatios": lv.ratios,
                 "startResolutionRatio": lv.start}]},
            {"name": "PlayerAndFloater", "transform": {"position": self.start_position()}},
            {"name": "Interface", "children": [{"name": "MidAdaption", "children": [
                {"name": "LevelName", "components": [
                    {"type": "Text", "text": f"{lv.number}  {lv.name}".strip()}]}]}]},
        ]
        if lv.music == "quiet":
            overrides.append({"name": "Music", "active": False})
        x0, y0, x1, y1 = lv.bounds or (0, 0, lv.width, lv.height)
        w, h = x1 - x0, y1 - y0
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        # The picture drifts within a box a quarter of the level each way; at this scale it
        # still covers the view wherever the camera and the picture are.
        dx, dy = w / 4, h / 4
        scale = max(1, math.ceil(max((w + 2 * dx + VIEW[0]) / BACKGROUND_TILES[0],
                                     (h + 2 * dy + VIEW[1]) / BACKGROUND_TILES[1])))
        background = {
            "name": "Background",
            "children": [
                {"name": "Picture", "transform": {"position": [cx, cy, 0], "scale": [scale, scale, 1]},
                 "components": [
                     {"type": "SpriteRenderer", "sprite": BACKGROUND.format(lv.theme), "sortingOrder": -50},
                     {"type": "BackGroundMove", "UpRightTransform": "../UpRight", "DownLeftTransform": "../DownLeft",
                      "Player": "/PlayerAndFloater/Player", "MoveRatio": BACKGROUND_DRIFT}]},
                {"name": "UpRight", "transform": {"position": [cx + dx, cy + dy, 0]}},
                {"name": "DownLeft", "transform": {"position": [cx - dx, cy - dy, 0]}},
            ],
        }
        return {"format": 1, "name": f"Level{lv.number}",
                "comment": f"Built by tools/levels/build.py from tools/levels/src/level{lv.number}.txt",
                "objects": [{"prefab": "prefabs/level_furniture.json", "objects": overrides}, background],
                "map": f"levels/level{lv.number}.tmj"}


def build(path, content):
    level = levelsrc.parse(path)
    b = Builder(level, content)
    tmj = b.tmj()
    scene = b.scene()
    levels = os.path.join(content, "levels")
    os.makedirs(levels, exist_ok=True)
    with open(os.path.join(levels, f"level{level.number}.tmj"), "w") as f:
        f.write(dump_map(tmj, level.width))
    with open(os.path.join(content, "scenes", f"Level{level.number}.json"), "w") as f:
        f.write(json.dumps(scene, indent=2) + "\n")
    return level


def dump_map(tmj, width):
    text = json.dumps(tmj, indent=1)
    # Put each layer's data on rows of the map's width.
    def rows(m):
        nums = [int(x) for x in re.findall(r"\d+", m.group(1))]
        lines = [", ".join(str(n) for n in nums[i:i + width]) for i in range(0, len(nums), width)]
        return '"data": [\n' + ",\n".join(lines) + "]"
    return re.sub(r'"data": \[([\d,\s]*)\]', rows, text) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--content", default=os.path.join(HERE, "..", "..", "content"))
    ap.add_argument("sources", nargs="*")
    a = ap.parse_args()
    sources = a.sources or sorted(glob.glob(os.path.join(HERE, "src", "level*.txt")),
                                  key=lambda p: int(re.findall(r"\d+", os.path.basename(p))[0]))
    status = 0
    for src in sources:
        try:
            level = build(src, os.path.abspath(a.content))
            print(f"level {level.number}: {level.width} x {level.height} tiles -> levels/level{level.number}.tmj, "
                  f"scenes/Level{level.number}.json")
        except SourceError as e:
            print(f"error: {e}", file=sys.stderr)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
