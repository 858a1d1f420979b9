#!/usr/bin/env python3
"""Copies a level's 16x tile layers into its 8x, 4x, 2x and 1x maps, each with that ratio's
tileset: the tilesets of tools/art share one layout, so a tile keeps its id and only the image
changes.

    python3 tools/art/ratio_maps.py content/levels/level1.tmj            fill in missing ratio maps
    python3 tools/art/ratio_maps.py MAP.tmj --replace                     overwrite them all
    python3 tools/art/ratio_maps.py MAP.tmj --ratios 8,4 --out OTHER.tmj

The map is a Tiled JSON map (.tmj). In its group "SceneMaps" (--group to name another), the
group "Tilemaps_16x" is the source; for every other ratio the group "Tilemaps_<r>x" is created
when it is missing or holds no layers (with --replace always), with a copy of each tile layer:
same name, properties (collider, sortingOrder, physicsLayer), opacity and offsets, the gids
moved to the tileset NAME_<r>x.tsj that sits next to the 16x one (NAME_16x.tsj; NAME_16.tsj
and NAME_<r>.tsj work too), flips kept.
A tileset the map does not name yet is added. Ratio maps that a designer changed by hand (a gap
that closes at 8x) are left alone unless --replace is given.

Errors name the file and what is wrong; the map is only written when everything worked.
Needs nothing but Python 3.
"""
import json
import os
import re
import sys

FLIP_MASK = 0xF0000000
RATIOS = [8, 4, 2, 1]


class MapError(Exception):
    pass


def _load_json(path, what):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except OSError as e:
        raise MapError("%s: cannot read the %s (%s)" % (path, what, e.strerror))
    except json.JSONDecodeError as e:
        raise MapError("%s: not JSON (line %d, column %d: %s)" % (path, e.lineno, e.colno, e.msg))


def _find_group(layers, name, where):
    for layer in layers:
        if layer.get("type") == "group" and layer.get("name") == name:
            return layer
    raise MapError("%s: no group layer \"%s\"" % (where, name))


def _tileset_of(tilesets, gid):
    best = None
    for ts in tilesets:
        if ts["firstgid"] <= gid and (best is None or ts["firstgid"] > best["firstgid"]):
            best = ts
    return best


class Tilesets:
    """The map's tilesets with their tile counts, and the ratio counterparts it can add."""

    def __init__(self, map_data, map_path):
        self.map = map_data
        self.path = map_path
        self.dir = os.path.dirname(os.path.abspath(map_path))
        self.list = map_data.setdefault("tilesets", [])
        for i, ts in enumerate(self.list):
            if "firstgid" not in ts:
                raise MapError("%s: tilesets[%d] has no firstgid" % (map_path, i))
            ts["_count"] = self._count(ts, i)

    def _count(self, ts, i):
        if "source" in ts:
            data = _load_json(os.path.join(self.dir, ts["source"]), "tileset")
            n = data.get("tilecount")
        else:
            n = ts.get("tilecount")
        if not isinstance(n, int) or n <= 0:
            raise MapError("%s: tilesets[%d] has no tile count" % (self.path, i))
        return n

    def counterpart(self, gid, ratio, layer_name):
        """(first gid of the ratio's tileset, first gid of the 16x one) for a 16x gid."""
        ts = _tileset_of(self.list, gid)
        if ts is None or gid >= ts["firstgid"] + ts["_count"]:
            raise MapError("%s: layer \"%s\": gid %d belongs to no tileset" % (self.path, layer_name, gid))
        src = ts.get("source")
        if not src:
            raise MapError("%s: layer \"%s\": its tileset \"%s\" is embedded; ratio maps need the external "
                           "NAME_16x.tsj tilesets of tools/art" % (self.path, layer_name, ts.get("name", "?")))
        m = re.match(r"^(.*)_16(x?)\.tsj$", src)
        if not m:
            raise MapError("%s: layer \"%s\": tileset %s is not a 16x tileset (NAME_16x.tsj)"
                           % (self.path, layer_name, src))
        want = "%s_%d%s.tsj" % (m.group(1), ratio, m.group(2))
        for other in self.list:
            if other.get("source") == want:
                return other["firstgid"], ts["firstgid"]
        full = os.path.join(self.dir, want)
        if not os.path.exists(full):
            raise MapError("%s: layer \"%s\": %s has no %dx counterpart (%s is missing)"
                           % (self.path, layer_name, src, ratio, want))
        first = max(t["firstgid"] + t["_count"] for t in self.list)
        entry = {"firstgid": first, "source": want}
        entry["_count"] = self._count(entry, len(self.list))
        if entry["_count"] != ts["_count"]:
            raise MapError("%s: %s has %d tiles but %s has %d; their layouts differ"
                           % (self.path, want, entry["_count"], src, ts["_count"]))
        self.list.append(entry)
        return first, ts["firstgid"]

    def clean(self):
        for ts in self.list:
            ts.pop("_count", None)


def _copy_layer(layer, ratio, tilesets, next_id):
    if layer.get("type") != "tilelayer":
        return None
    name = layer.get("name", "?")
    data = layer.get("data")
    if not isinstance(data, list):
        raise MapError("%s: layer \"%s\": tile data must be a JSON array (save the map with "
                       "\"Tile Layer Format: CSV\")" % (tilesets.path, name))
    out = {k: v for k, v in layer.items() if k not in ("id", "data")}
    out["id"] = next_id
    new = []
    for stored in data:
        flips, gid = stored & FLIP_MASK, stored & ~FLIP_MASK
        if gid == 0:
            new.append(stored)
            continue
        to_first, from_first = tilesets.counterpart(gid, ratio, name)
        new.append(flips | (gid - from_first + to_first))
    out["data"] = new
    return out


def convert(map_path, group="SceneMaps", ratios=RATIOS, replace=False):
    """Returns (map data, [names of the groups written])."""
    data = _load_json(map_path, "map")
    if data.get("type") != "map":
        raise MapError("%s: not a Tiled map (its \"type\" is not \"map\")" % map_path)
    scene = _find_group(data.get("layers", []), group, map_path)
    source = _find_group(scene.get("layers", []), "Tilemaps_16x", "%s: group \"%s\"" % (map_path, group))
    tiles = [l for l in source.get("layers", []) if l.get("type") == "tilelayer"]
    if not tiles:
        raise MapError("%s: group \"%s/Tilemaps_16x\" holds no tile layers" % (map_path, group))
    tilesets = Tilesets(data, map_path)
    next_id = max([data.get("nextlayerid", 1)] + [_max_id(data.get("layers", [])) + 1])
    written = []
    for r in ratios:
        name = "Tilemaps_%dx" % r
        existing = next((l for l in scene["layers"] if l.get("type") == "group" and l.get("name") == name), None)
        if existing is not None and existing.get("layers") and not replace:
            continue
        layers = []
        for layer in tiles:
            copy = _copy_layer(layer, r, tilesets, next_id + 1)
            next_id += 1
            layers.append(copy)
        group_layer = existing if existing is not None else {
            "type": "group", "name": name, "id": next_id + 1, "opacity": 1, "visible": True, "x": 0, "y": 0}
        if existing is None:
            next_id += 1
            # keep the ratio groups in the order 16x, 8x, 4x, 2x, 1x
            order = ["Tilemaps_%dx" % q for q in [16] + RATIOS]
            pos = len(scene["layers"])
            for i, l in enumerate(scene["layers"]):
                if l.get("name") in order and order.index(l["name"]) > order.index(name):
                    pos = i
                    break
            scene["layers"].insert(pos, group_layer)
        group_layer["layers"] = layers
        written.append(name)
    data["nextlayerid"] = next_id + 1
    tilesets.clean()
    return data, written


def _max_id(layers):
    m = 0
    for l in layers:
        m = max(m, l.get("id", 0))
        if l.get("type") == "group":
            m = max(m, _max_id(l.get("layers", [])))
    return m


def main(argv):
    args = list(argv)
    if not args or args[0] in ("-h", "--help"):
        print(__doc__)
        return 0 if args else 2
    path, out, group, ratios, replace = None, None, "SceneMaps", RATIOS, False
    i = 0
    while i < len(args):
        a = args[i]
        if a in ("--out", "--group", "--ratios"):
            if i + 1 >= len(args):
                sys.stderr.write("ratio_maps.py: %s needs a value\n" % a)
                return 2
            v = args[i + 1]
            if a == "--out":
                out = v
            elif a == "--group":
                group = v
            else:
                try:
                    ratios = [int(x) for x in v.split(",")]
                except ValueError:
                    sys.stderr.write("ratio_maps.py: --ratios takes a list like 8,4,2,1\n")
                    return 2
                bad = [x for x in ratios if x not in RATIOS]
                if bad:
                    sys.stderr.write("ratio_maps.py: --ratios: %s is not one of 8, 4, 2, 1\n" % bad[0])
                    return 2
            i += 2
        elif a == "--replace":
            replace = True
            i += 1
        elif a.startswith("-"):
            sys.stderr.write("ratio_maps.py: unknown option %s\n" % a)
            return 2
        elif path is None:
            path = a
            i += 1
        else:
            sys.stderr.write("ratio_maps.py: one map at a time (%s)\n" % a)
            return 2
    if path is None:
        sys.stderr.write("ratio_maps.py: name a map\n")
        return 2
    try:
        data, written = convert(path, group, ratios, replace)
    except MapError as e:
        sys.stderr.write(str(e) + "\n")
        return 2
    target = out or path
    old_dir = os.path.dirname(os.path.abspath(path))
    new_dir = os.path.dirname(os.path.abspath(target))
    if old_dir != new_dir:
        # the tilesets are named relative to the map: keep them found from the new place
        for ts in data.get("tilesets", []):
            if "source" in ts:
                ts["source"] = os.path.relpath(os.path.join(old_dir, ts["source"]), new_dir).replace(os.sep, "/")
    tmp = target + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    os.replace(tmp, target)
    print("%s: %s" % (target, ", ".join(written) if written else "nothing to do (ratio maps present; --replace to overwrite)"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
