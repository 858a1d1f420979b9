#!/usr/bin/env python3
"""Loads the generated art in the game itself and in Tiled's renderer, and takes pictures.

    python3 tools/art/engine_check.py [--engine build/resolute] [--out /tmp/resolute-art-check]

It makes a scratch content root (links to the project's content plus two scenes of its own),
then:
  1. writes a Tiled map whose 16x group holds one tile layer per theme, fills the other four
     ratio groups with tools/art/ratio_maps.py and renders it with tmxrasterizer (if installed);
  2. runs the game headless on a scene that shows that map, and on one that shows every
     element sheet, Pix's sheets and animator controller, a background, a comic page and the
     interface pieces, each with a screenshot.
A sprite path, sheet, tileset or controller the engine cannot read makes the game exit with 2
and a message naming the file: this script then fails with that message.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import ratio_maps  # noqa: E402

THEMES = ["meadow", "workshop", "source"]
RATIOS = [16, 8, 4, 2, 1]
BAND = 14  # rows per ratio band in the check map

# a small piece of level per theme: '#' ground, '=' platform, letters decorations
PIECE = [
    "............................",
    "............................",
    "..............h.............",
    "......===....######.........",
    "..................#.........",
    ".......t..........#.........",
    "..f......................b..",
    ".####..=..####.....#...####.",
    ".####....######...##...#..#.",
    ".#####...######..###...#..#.",
    "#############m##.#######..##",
    "############################",
    "............................",
    "............................",
]
DECOR = {"t": 32, "g": 33, "f": 34, "o": 36, "b": 37, "m": 38, "h": 29}


def piece_gids():
    import tiles
    solid = [[c == "#" for c in row] for row in PIECE]
    ids = tiles.autotile(solid)
    out = []
    for y, row in enumerate(PIECE):
        for x, c in enumerate(row):
            tid = ids[y][x]
            if tid is None and c == "=":
                left = x > 0 and row[x - 1] == "="
                right = x + 1 < len(row) and row[x + 1] == "="
                tid = 5 if left and right else 4 if right else 6 if left else 7
            elif tid is None and c in DECOR:
                tid = DECOR[c]
            out.append(0 if tid is None else tid + 1)
    return out


def make_map(levels_dir):
    w = len(PIECE[0]) * len(THEMES)
    h = BAND * len(RATIOS)
    gids = piece_gids()
    tilesets, layers = [], []
    for i, theme in enumerate(THEMES):
        first = 1 + i * 48
        tilesets.append({"firstgid": first, "source": "../sprites/art/tiles/%s_16x.tsj" % theme})
        data = [0] * (w * h)
        pw = len(PIECE[0])
        for y in range(BAND):
            for x in range(pw):
                g = gids[y * pw + x]
                if g:
                    data[y * w + i * pw + x] = g - 1 + first
        layers.append({"type": "tilelayer", "name": "Ground_" + theme, "id": 10 + i, "width": w, "height": h,
                       "x": 0, "y": 0, "opacity": 1, "visible": True, "data": data,
                       "properties": [{"name": "collider", "type": "bool", "value": True}]})
    m = {"type": "map", "version": "1.8", "tiledversion": "1.8.2", "orientation": "orthogonal",
         "renderorder": "right-down", "infinite": False, "width": w, "height": h, "tilewidth": 16,
         "tileheight": 16, "nextlayerid": 20, "nextobjectid": 1, "tilesets": tilesets,
         "layers": [{"type": "group", "name": "SceneMaps", "id": 1, "opacity": 1, "visible": True, "x": 0, "y": 0,
                     "layers": [{"type": "group", "name": "Tilemaps_16x", "id": 2, "opacity": 1,
                                 "visible": True, "x": 0, "y": 0, "layers": layers}]}]}
    path = os.path.join(levels_dir, "artcheck.tmj")
    with open(path, "w") as f:
        json.dump(m, f)
    data, written = ratio_maps.convert(path)
    # move each ratio map one band lower than the one before, so one picture shows all five
    for g in data["layers"][0]["layers"]:
        r = int(g["name"].split("_")[1][:-1])
        k = RATIOS.index(r)
        for layer in g["layers"]:
            layer["data"] = [0] * (k * BAND * w) + layer["data"][:len(layer["data"]) - k * BAND * w]
    with open(path, "w") as f:
        json.dump(data, f)
    return path, w, h


def obj(name, x, y, sprite, order=0, z=0):
    return {"name": name, "transform": {"position": [x, y, z]},
            "components": [{"type": "SpriteRenderer", "sprite": sprite, "sortingOrder": order}]}


def camera(x, y, size, colour=(0.2, 0.2, 0.3, 1)):
    return {"name": "Main Camera", "transform": {"position": [x, y, -10]},
            "components": [{"type": "Camera", "orthographicSize": size, "backgroundColor": list(colour)}]}


def sprites_scene():
    import elements
    objects = [camera(20, -13, 14.0)]
    objects.append(obj("Background", 34, -13, "backgrounds/meadow_0.json", -20))
    objects.append(obj("BackgroundMid", 34, -13, "backgrounds/meadow_1.json", -19))
    # every element sheet, one row per look, one column per ratio
    y, x0 = 0.0, 0.0
    col = 0
    for el in elements.elements():
        sheet, rows, derived = el.build()
        for look in el.looks:
            n = len(look.frames)
            label = look.name if n == 1 else look.name + "0"
            h = look.frames[0].shape[0] / 16.0
            for j, r in enumerate(el.ratios):
                objects.append(obj("%s_%s_%d" % (el.name, label, r), x0 + j * 1.1, y - h / 2,
                                   "sprites/art/elements/%s.json#%s_%d" % (el.name, label, r)))
            y -= h + 0.2
            if y < -24:
                y, x0 = 0.0, x0 + 6.5
                col += 1
    # Pix: every frame of every ratio, and one animated by the controller
    import player
    for j, r in enumerate(RATIOS):
        for k, name in enumerate(player.frame_names()):
            objects.append(obj("pix_%d_%s" % (r, name), x0 + 7 + k * 1.0, -1 - j * 1.2,
                               "sprites/art/player/pix_%dx.json#%s" % (r, name), 5))
    objects.append({"name": "Animated", "transform": {"position": [x0 + 7, -8, 0]},
                    "components": [{"type": "SpriteRenderer", "sortingOrder": 5},
                                   {"type": "Animator", "controller": "animation/art/pix.controller.json"}]})
    objects.append(obj("Comic", x0 + 16, -14, "comics/move_page2.json#f7", 5))
    objects.append(obj("Logo", x0 + 16, -21, "ui/logo_anim.json#f7", 5))
    ui = []
    for k, (name, w, hh) in enumerate([("selector_bar", 160, 20), ("key_jump", 40, 40), ("button_hover", 96, 24),
                                        ("pause_panel", 200, 150), ("level_button_locked", 32, 32)]):
        ui.append({"name": name, "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "anchoredPosition": [20 + k * 180, 20], "sizeDelta": [w * 0.8, hh * 0.8]},
            {"type": "Image", "sprite": "ui/%s.png" % name}]})
    objects.append({"name": "Interface", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
                    "children": ui})
    return {"format": 1, "name": "ArtCheckSprites", "objects": objects}


def map_scene(w, h):
    return {"format": 1, "name": "ArtCheckMap", "objects": [camera(w / 2.0, h / 2.0, h / 2.0 + 0.5)],
            "map": "levels/artcheck.tmj"}


def scratch_content(out):
    content = os.path.join(ROOT, "content")
    root = os.path.join(out, "content")
    if os.path.exists(root):
        shutil.rmtree(root)
    os.makedirs(root)
    for entry in os.listdir(content):
        if entry in ("scenes", "levels", "build.json"):
            continue
        src = os.path.join(content, entry)
        if entry == "sprites":
            # copied, not linked: a map's tilesets must resolve inside the content folder
            shutil.copytree(src, os.path.join(root, entry))
        else:
            os.symlink(src, os.path.join(root, entry))
    os.makedirs(os.path.join(root, "scenes"))
    os.makedirs(os.path.join(root, "levels"))
    for s in os.listdir(os.path.join(content, "scenes")):
        os.symlink(os.path.join(content, "scenes", s), os.path.join(root, "scenes", s))
    with open(os.path.join(content, "build.json")) as f:
        build = json.load(f)
    build["scenes"] = ["ArtCheckMap", "ArtCheckSprites"] + build["scenes"]
    with open(os.path.join(root, "build.json"), "w") as f:
        json.dump(build, f)
    return root


def run(cmd, env=None):
    p = subprocess.run(cmd, capture_output=True, text=True, env=env)
    return p.returncode, p.stdout + p.stderr


def main(argv):
    engine = os.path.join(ROOT, "build", "resolute")
    out = os.path.join(tempfile.gettempdir(), "resolute-art-check")
    if "--engine" in argv:
        engine = argv[argv.index("--engine") + 1]
    if "--out" in argv:
        out = argv[argv.index("--out") + 1]
    os.makedirs(out, exist_ok=True)
    root = scratch_content(out)
    map_path, w, h = make_map(os.path.join(root, "levels"))
    with open(os.path.join(root, "scenes", "ArtCheckMap.json"), "w") as f:
        json.dump(map_scene(w, h), f)
    with open(os.path.join(root, "scenes", "ArtCheckSprites.json"), "w") as f:
        json.dump(sprites_scene(), f)
    failures = 0
    if shutil.which("tmxrasterizer"):
        rt = tempfile.mkdtemp()
        os.chmod(rt, 0o700)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=rt)
        code, text = run(["tmxrasterizer", "--no-smoothing", "-s", "1", map_path,
                          os.path.join(out, "map_tiled.png")], env)
        print("tmxrasterizer: %s" % ("ok" if code == 0 else "FAILED\n" + text))
        failures += code != 0
    else:
        print("tmxrasterizer: not installed, skipped")
    if not os.path.exists(engine):
        print("engine: %s not built, skipped" % engine)
        return 1 if failures else 0
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    for scene, size in (("ArtCheckMap", (w * 16, h * 16)), ("ArtCheckSprites", (2400, 1600))):
        shot = os.path.join(out, scene + ".png")
        code, text = run([engine, "--content", root, "--scene", scene, "--headless", "--frames", "20",
                          "--width", str(size[0]), "--height", str(size[1]), "--screenshot", shot,
                          "--save-dir", os.path.join(out, "save")], env)
        ok = code == 0 and os.path.exists(shot) and "error" not in text.lower()
        print("engine %s: %s" % (scene, "ok, " + shot if ok else "FAILED (exit %d)\n%s" % (code, text)))
        failures += not ok
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
