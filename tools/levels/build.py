#!/usr/bin/python3
"""Builds the levels from their compact sources.

For each tools/levels/src/levelN.txt (see levelsrc.py for the format) this writes
  content/levels/levelN.tmj     the Tiled 1.8 map: the five ratio maps in the group "SceneMaps",
                                the circuits' wires, the elements as tile objects with their
                                properties and references, and the camera's "Bounds" polygon;
  content/scenes/LevelN.json    the scene: the shared furniture with this level's settings,
                                its background, and the map;
and puts the levels into content/build.json, in order, after "ChooseLevelScene".
The map is the level from then on as much as the source is: a designer may open it in Tiled,
edit and save it. Building again from the source overwrites both files.

Run: /usr/bin/python3 tools/levels/build.py [--content DIR] [levelN.txt ...]
     (no files: every source in tools/levels/src)
"""
import argparse
import glob
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import levelsrc  # noqa: E402
from levelsrc import RATIOS, SourceError  # noqa: E402

sys.path.insert(0, os.path.join(HERE, "..", "art"))
from tiles import autotile  # noqa: E402  (the art's own fitting of edges and corners)

TILE = 16
ART_TILES = "../sprites/art/tiles"  # from content/levels
THEME_COUNT, LAVA_COUNT, CIRCUIT_COUNT = 48, 8, 24
FLIP_H, FLIP_V = 0x80000000, 0x40000000

# Theme tiles (ids of sprites/art/tiles/THEME_Rx.tsj).
GROUND_TOP, GROUND_FILL = 1, 9
TOP_FEATURES = (27, 28)  # a stone in the top, a long fringe
FILL_FEATURES = (14, 15, 22)  # a stone, a root, a relic
PLANKS = {"left": 4, "middle": 5, "right": 6, "single": 7}
DECOR_TILES = {"hanging": 29, "wall": 30, "wall2": 31}
DECOR_TILES.update({str(i): 31 + i for i in range(1, 9)})
# Lava tiles (lava_Rx.tsj): the surface in three moods, then the body.
LAVA_SURFACE, LAVA_BODY = (0, 1, 2), 3
# Circuit tiles (circuit_unlit_Rx.tsj and circuit_lit_Rx.tsj share the ids), by the sides a
# piece joins: n(orth), s(outh), w(est), e(ast).
WIRE = {
    "we": 0, "ns": 1, "es": 2, "ws": 3, "ne": 4, "nw": 5, "wes": 6, "nwe": 7, "nse": 8, "nsw": 9,
    "nswe": 10, "w": 11, "e": 12, "n": 13, "s": 14,
}
WIRE_BY_SIDES = {frozenset(k): v for k, v in WIRE.items()}
WIRE_BROKEN = {"we": 16, "ns": 17}
WIRE_SOURCE = {"e": 15, "w": 20, "n": 21, "s": 22}
# The thin gate's looks (sprites LOOK_R): solid or open.
THIN_GATE_SHEET = "sprites/art/elements/thin_gate_3.json"

# The background: the theme's three layers, riding with the camera and drifting against the
# player's way within a box, the nearer the faster (units a second).
BACKGROUND = "backgrounds/{}_{}.json"
BACKGROUND_DRIFT = (-0.6, -1.2, -2.0)
# A layer is 40 x 22.5 tiles, the view at 1080p 30 x 16.9: this much room each way.
BACKGROUND_BOX = (5, 2.75)
SKY = {"meadow": [0.525, 0.804, 0.949, 1], "workshop": [0.353, 0.384, 0.486, 1],
       "source": [0.329, 0.22, 0.561, 1]}


class Builder:
    def __init__(self, level, content):
        self.level = level
        self.content = content
        self.elements_ts = self._load_elements_tileset()
        self.next_object = 1
        self.next_layer = 1
        self.uses_circuits = any(l.kind == "wire" for l in level.legend.values())
        self.uses_lava = any(l.kind == "lava" for l in level.legend.values())

    def fail(self, what):
        raise SourceError(f"{self.level.path}: {what}")

    # -- where things are ------------------------------------------------------------------

    def cells(self, pred):
        for r, row in enumerate(self.level.rows):
            for c, ch in enumerate(row):
                if pred(self.level.legend[ch]):
                    yield r, c, ch

    def legend_at(self, r, c):
        lv = self.level
        if 0 <= r < lv.height and 0 <= c < lv.width:
            return lv.legend[lv.rows[r][c]]
        return None

    def _load_elements_tileset(self):
        path = os.path.join(self.content, "levels", "tilesets", "elements.tsj")
        with open(path) as f:
            return json.load(f)["tiles"]

    def tilesets(self):
        """(firstgid by name, the map's tileset list)."""
        gids, listed, g = {}, [], 1
        sets = [("theme", self.level.theme, THEME_COUNT)]
        if self.uses_lava:
            sets.append(("lava", "lava", LAVA_COUNT))
        if self.uses_circuits:
            sets += [("unlit", "circuit_unlit", CIRCUIT_COUNT), ("lit", "circuit_lit", CIRCUIT_COUNT)]
        for key, name, count in sets:
            for r in RATIOS:
                gids[f"{key}_{r}"] = g
                listed.append({"firstgid": g, "source": f"{ART_TILES}/{name}_{r}x.tsj"})
                g += count
        gids["elements"] = g
        listed.append({"firstgid": g, "source": "tilesets/elements.tsj"})
        return gids, listed

    # -- the ratio maps --------------------------------------------------------------------

    def kind_at(self, r, c, ratio):
        leg = self.legend_at(r, c)
        if leg and leg.kind == "terrain" and ratio in leg.ratios:
            return leg.arg
        if leg and leg.kind == "wire" and "ground" in leg.flags:
            return "ground"
        return None

    def ratio_layers(self, ratio, gids):
        lv = self.level
        W, H = lv.width, lv.height
        theme, lava_first = gids[f"theme_{ratio}"], gids.get(f"lava_{ratio}", 0)
        back, ground, lava = [0] * (W * H), [0] * (W * H), [0] * (W * H)
        solid = [[self.kind_at(r, c, ratio) == "ground" for c in range(W)] for r in range(H)]
        fitted = autotile(solid)
        for r in range(H):
            for c in range(W):
                i = r * W + c
                leg = lv.legend[lv.rows[r][c]]
                kind = self.kind_at(r, c, ratio)
                if kind == "ground":
                    t = fitted[r][c]
                    # A little variety where the plain top or fill would repeat.
                    if t == GROUND_TOP and (c * 7 + r * 3) % 9 == 4:
                        t = TOP_FEATURES[(c // 9) % 2]
                    elif t == GROUND_FILL and (c * 5 + r * 11) % 23 == 7:
                        t = FILL_FEATURES[(c + r) % 3]
                    ground[i] = theme + t
                elif kind == "planks":
                    left = self.kind_at(r, c - 1, ratio) == "planks"
                    right = self.kind_at(r, c + 1, ratio) == "planks"
                    side = "middle" if left and right else "right" if left else "left" if right else "single"
                    ground[i] = theme + PLANKS[side]
                elif leg.kind == "decor":
                    back[i] = theme + DECOR_TILES[leg.arg]
                elif leg.kind == "lava":
                    above = self.legend_at(r - 1, c)
                    body = above is not None and above.kind == "lava"
                    lava[i] = lava_first + (LAVA_BODY if body else LAVA_SURFACE[c % 3])
        return back, ground, lava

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
            back, ground, lava = self.ratio_layers(ratio, gids)
            layers = [
                self.tile_layer(f"Back_{ratio}x", back, [{"name": "sortingOrder", "type": "int", "value": -2}]),
                self.tile_layer(f"Ground_{ratio}x", ground, [
                    {"name": "collider", "type": "bool", "value": True},
                    {"name": "physicsLayer", "type": "int", "value": 1}]),
            ]
            if self.uses_lava:
                layers.append(self.tile_layer(f"Lava_{ratio}x", lava,
                                              [{"name": "sortingOrder", "type": "int", "value": 2}]))
            groups.append(self.group(f"Tilemaps_{ratio}x", layers))
        return self.group("SceneMaps", groups)

    # -- circuits --------------------------------------------------------------------------

    def wire_tile(self, r, c, wires, ends, kind):
        def linked(rr, cc):
            return (rr, cc) in wires or (rr, cc) in ends
        sides = "".join(d for d, (dr, dc) in (("n", (-1, 0)), ("s", (1, 0)), ("w", (0, -1)), ("e", (0, 1)))
                        if linked(r + dr, c + dc))
        if kind == "break":
            # Broken at every ratio: the coarse tilesets draw the gap closed from 4x on.
            return WIRE_BROKEN["ns" if set(sides) <= set("ns") and sides else "we"]
        if kind == "source":
            out = [d for d in sides if (r + {"n": -1, "s": 1}.get(d, 0), c + {"w": -1, "e": 1}.get(d, 0)) in wires]
            return WIRE_SOURCE[out[0] if out else "e"]
        return WIRE_BY_SIDES.get(frozenset(sides), WIRE["we"])

    def circuits(self, gids):
        lv = self.level
        out = []
        paths = {}
        circuit_chars = sorted({l.arg for l in lv.legend.values() if l.kind == "wire"})
        for cc in circuit_chars:
            if cc not in lv.legend or lv.legend[cc].kind != "element" or lv.legend[cc].arg != "Circuit":
                self.fail(f"wires name the circuit \"{cc}\", which is not a Circuit in the legend")
            wires, kinds = set(), {}
            for r, c, ch in self.cells(lambda l: l.kind == "wire" and l.arg == cc):
                wires.add((r, c))
                flags = lv.legend[ch].flags
                kinds[(r, c)] = "break" if "break" in flags else "source" if "source" in flags else "wire"
            # A wire runs into the elements it touches (the lock, the gate).
            ends = set()
            for (r, c) in wires:
                for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    leg = self.legend_at(r + dr, c + dc)
                    if leg is not None and leg.kind == "element" and leg.arg != "Circuit":
                        ends.add((r + dr, c + dc))
            name = f"Circuit_{cc}" if len(circuit_chars) > 1 else "Circuit"
            layers = []
            tables = {"disconnectedTilemaps": {}, "connectedTilemaps": {}}
            for table, key, prefix in (("disconnectedTilemaps", "unlit", "Off"), ("connectedTilemaps", "lit", "On")):
                for ratio in RATIOS:
                    data = [0] * (lv.width * lv.height)
                    first = gids[f"{key}_{ratio}"]
                    for (r, c) in wires:
                        data[r * lv.width + c] = first + self.wire_tile(r, c, wires, ends, kinds[(r, c)])
                    lname = f"{prefix}_{ratio}x"
                    layers.append(self.tile_layer(lname, data, [{"name": "sortingOrder", "type": "int", "value": 1}]))
                    tables[table][str(ratio)] = f"/Circuits/{name}/{lname}"
            out.append(self.group(name, layers))
            paths[cc] = tables
        return (self.group("Circuits", out) if out else None), paths

    # -- elements --------------------------------------------------------------------------

    def footprint(self, leg):
        """The elements tile an element is shown (and set up) with, and the tiles it covers: of
        the tiles of its prefab, the one whose properties agree best with the element's fields
        (a tile object inherits its tile's properties, so none may contradict them)."""
        if leg.arg == "ResolutionRatio":
            self.pickup_ratio(leg)

        def agreement(tile):
            score = 0
            for p in tile.get("properties", []):
                mine = leg.fields.get(p["name"])
                same = mine is not None and (str(mine[1]) == str(p["value"]) or
                                             (p["type"] == "file" and str(p["value"]).endswith(str(mine[1]))))
                score += 1 if same else -1
            return score

        tiles = [t for t in self.elements_ts if t["type"] == leg.arg]
        if not tiles:
            return None, (1, 1)
        t = max(tiles, key=agreement)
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
            fields = dict(leg.fields)
            title = fields.pop("name", ("string", leg.arg))[1]
            for name, (ptype, value) in fields.items():
                # Tiled keeps file properties relative to the map (content/levels).
                props.append({"name": name, "type": ptype, "value": "../" + value if ptype == "file" else value})
            if leg.arg == "Exit" and "sceneName" not in leg.fields:
                props.append({"name": "sceneName", "type": "string", "value": str(lv.next)})
            if leg.arg == "LevelCollection" and "LevelCollectionNumber" not in leg.fields:
                props.append({"name": "LevelCollectionNumber", "type": "string", "value": lv.collectible})
            if leg.arg == "ThinGate" and "disappearThreshold" in leg.fields and "sprites" not in leg.fields:
                # The look follows the threshold: solid above it, open at and below it.
                t = leg.fields["disappearThreshold"][1]
                table = {str(r): f"{THIN_GATE_SHEET}#{'solid' if r > t else 'open'}_{r}" for r in RATIOS}
                props.append({"name": "sprites", "type": "string", "value": json.dumps(table)})
            if leg.arg == "ResolutionRatio":
                props.append({"name": "SpriteRenderer.sprite", "type": "file",
                              "value": f"../sprites/art/elements/ratio_pickup_{self.pickup_ratio(leg)}x.json#16"})
            o = self.new_object(name=title, type=leg.arg, x=c * TILE, y=(r + h) * TILE,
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
        gids, tilesets = self.tilesets()
        layers = [self.scene_maps(gids)]
        objects, by_char = self.elements(gids)
        circuits, circuit_paths = self.circuits(gids) if self.uses_circuits else (None, {})
        if circuits:
            layers.append(circuits)
        self.resolve_references(objects, by_char, circuit_paths)
        layers.append(self.object_layer("Elements", objects))
        layers.append(self.object_layer("Camera", [self.bounds_object()]))
        return {
            "type": "map", "version": "1.8", "tiledversion": "1.8.2", "orientation": "orthogonal",
            "renderorder": "right-down", "infinite": False, "compressionlevel": -1,
            "width": lv.width, "height": lv.height, "tilewidth": TILE, "tileheight": TILE,
            "backgroundcolor": "#%02x%02x%02x" % tuple(int(v * 255) for v in SKY[lv.theme][:3]),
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
            {"name": "Interface", "children": [{"name": "LevelName", "components": [
                # The name shown is the strings table's "level.N" in the player's language;
                # the text here is what shows when the table lacks it.
                {"type": "Text", "text": f"{lv.number}  {lv.name}".strip(),
                 "key": f"level.{lv.number}"}]}]},
        ]
        if lv.music == "quiet":
            overrides.append({"name": "Music", "active": False})
        bx, by = BACKGROUND_BOX
        layers = []
        for i, (name, drift) in enumerate(zip(("Far", "Middle", "Near"), BACKGROUND_DRIFT)):
            layers.append({"name": name, "components": [
                {"type": "SpriteRenderer", "sprite": BACKGROUND.format(lv.theme, i), "sortingOrder": -100 + 10 * i},
                {"type": "BackGroundMove", "UpRightTransform": "../UpRight", "DownLeftTransform": "../DownLeft",
                 "Player": "/PlayerAndFloater/Player", "MoveRatio": drift}]})
        background = {"name": "Background", "transform": {"position": [0, 0, 10]},
                      "children": layers + [{"name": "UpRight", "transform": {"position": [bx, by, 0]}},
                                            {"name": "DownLeft", "transform": {"position": [-bx, -by, 0]}}]}
        # The background rides with the follow camera; the main camera clears to the sky.
        overrides.append({"name": "Player Camera", "children": [background]})
        overrides.append({"name": "Main Camera", "components": [{"type": "Camera", "backgroundColor": SKY[lv.theme]}]})
        return {"format": 1, "name": f"Level{lv.number}",
                "comment": f"Built by tools/levels/build.py from tools/levels/src/level{lv.number}.txt",
                "objects": [{"prefab": "prefabs/level_furniture.json", "objects": overrides}],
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


def update_build_list(content):
    """Puts every built level, in order, right after "ChooseLevelScene"; other scenes stay."""
    path = os.path.join(content, "build.json")
    with open(path) as f:
        doc = json.load(f)
    levels = sorted((int(m.group(1)) for n in os.listdir(os.path.join(content, "scenes"))
                     for m in [re.fullmatch(r"Level(\d+)\.json", n)] if m
                     if os.path.exists(os.path.join(HERE, "src", f"level{m.group(1)}.txt"))))
    names = [f"Level{n}" for n in levels]
    scenes = [s for s in doc["scenes"] if s not in names]
    at = scenes.index("ChooseLevelScene") + 1 if "ChooseLevelScene" in scenes else len(scenes)
    scenes[at:at] = names
    if scenes != doc["scenes"]:
        with open(path, "w") as f:
            f.write('{ "format": 1, "scenes": ' + json.dumps(scenes) + " }\n")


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
    update_build_list(os.path.abspath(a.content))
    return status


if __name__ == "__main__":
    sys.exit(main())
