"""Contact sheets for reviewers (tools/art/preview/*.png; not shipped content): every ratio of
every piece side by side, on the colour it will be seen against, scaled up."""
import os

import numpy as np
from PIL import Image

import font
import pixel as px
import preview_map

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "preview")
BACKDROP = {"meadow": "sky_light", "workshop": "sky_dark", "source": "sky_dark"}


def _label(text, width, colour="paper", bg="ink"):
    small = font.text_size(text)[0] + 4 > width
    img = px.canvas(width, 9, bg)
    font.draw_text(img, text, 2, 2 if small else 1, px.C(colour), small=small)
    return img


def _pad(img, w, h, bg):
    out = px.canvas(w, h, bg)
    px.paste(out, img, (w - img.shape[1]) // 2, (h - img.shape[0]) // 2)
    return out


def table(rows, col_labels, cell_bg="sky_light", gap=2, label_w=64, small=False):
    """rows: [(row label, [picture per column])] -> one picture with labels; each row is as
    tall as its tallest picture."""
    cw = max(p.shape[1] for _, ps in rows for p in ps if p is not None) + gap * 2
    ncol = len(col_labels)
    parts = [np.concatenate([_label("", label_w)] + [_label(c, cw) for c in col_labels], axis=1)]
    for name, pics in rows:
        ch = max(p.shape[0] for p in pics if p is not None) + gap * 2
        lab = px.canvas(label_w, ch, "ink")
        font.draw_text(lab, name, 2, max(1, ch // 2 - 3), px.C("paper"), small=small)
        row = [lab]
        for p in pics:
            row.append(_pad(p, cw, ch, cell_bg) if p is not None else px.canvas(cw, ch, "ink"))
        parts.append(np.concatenate(row, axis=1))
    return np.concatenate(parts, axis=0)


def save(name, img, scale):
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name + ".png")
    h, w = img.shape[:2]
    Image.fromarray(img, "RGBA").resize((w * scale, h * scale), Image.NEAREST).save(path, optimize=True)
    return path


def stack(pictures, gap=4, bg="ink"):
    """Pictures one under the other, centred."""
    w = max(p.shape[1] for p in pictures)
    parts = []
    for p in pictures:
        parts.append(_pad(p, w, p.shape[0] + gap, bg))
    return np.concatenate(parts, axis=0)


def side(pictures, gap=4, bg="ink"):
    """Pictures side by side, centred."""
    h = max(p.shape[0] for p in pictures)
    return np.concatenate([_pad(p, p.shape[1] + gap, h, bg) for p in pictures], axis=1)


def tiles_sheet(result):
    paths = []
    for theme, by_ratio in result.items():
        maps = []
        for r in px.RATIOS:
            m = preview_map.sample_map(preview_map.split_tileset(by_ratio[r]))
            bg = px.canvas(m.shape[1], m.shape[0], BACKDROP[theme])
            px.paste(bg, m, 0, 0)
            maps.append(stack([_label("%s %dx" % (theme.upper(), r), m.shape[1]), bg], gap=0))
        sets = side([stack([_label("%dx" % r, by_ratio[r].shape[1]),
                            _pad(by_ratio[r], by_ratio[r].shape[1], by_ratio[r].shape[0], "stone_dark")], gap=0)
                     for r in px.RATIOS])
        left = stack(maps[:3])
        right = stack(maps[3:] + [sets])
        paths.append(save("tiles_" + theme, side([left, right]), 2))
    return paths


def player_sheet(result):
    import player
    names = player.frame_names()
    rows = [("%dx" % r, [result[r][n] for n in names]) for r in px.RATIOS]
    return [save("player", table(rows, [n[:4] for n in names], label_w=24), 4)]


def elements_sheet(result):
    """result: [(group name, [(row label, {ratio: picture})])]"""
    paths = []
    for group, rows in result:
        t = table([(label, [pics.get(r) for r in px.RATIOS]) for label, pics in rows],
                  ["%dx" % r for r in px.RATIOS], label_w=96, small=True)
        paths.append(save("elements_" + group, t, 3))
    return paths


def pictures_sheet(name, pictures, scale=2, columns=3, bg="stone_dark"):
    """A grid of labelled pictures (interface pieces, backgrounds, comic pages)."""
    cells = [stack([_label(label, max(p.shape[1], 40)), _pad(p, max(p.shape[1], 40), p.shape[0], bg)], gap=0)
             for label, p in pictures]
    rows = [side(cells[i:i + columns]) for i in range(0, len(cells), columns)]
    return save(name, stack(rows), scale)


def write_all(root, results):
    paths = []
    if "tiles" in results:
        paths += tiles_sheet(results["tiles"])
        paths += scene_sheets(results["tiles"])
    if "player" in results:
        paths += player_sheet(results["player"])
    if "elements" in results:
        paths += elements_sheet(results["elements"])
    for group in ("ui", "backgrounds", "comics"):
        if group in results:
            for sheet_name, pictures, scale, columns in results[group]:
                paths.append(pictures_sheet(sheet_name, pictures, scale, columns))
    return paths


# where the scene sheets put things on the sample map: (sheet, look or None for the ratio's
# own look, column, top row)
SCENE_PIECES = [
    ("big_spike", None, 7, 9), ("small_spike", None, 8, 9), ("small_spike", None, 9, 9),
    ("laser_gate_3", None, 15, 7), ("key_gold", None, 5, 2), ("locked_door", "closed", 24, 8),
    ("ratio_pickup_4x", None, 14, 2), ("exit_door", None, 24, 5), ("thin_gate_2", "solid", 3, 5),
]


def scene_sheets(tile_results):
    """Each theme's sample map at the five ratios with Pix and elements standing in it, each
    showing the look it has at that ratio: the whole picture re-sampled, side by side."""
    import elements
    import player
    sheets = {el.name: el for el in elements.elements()}
    built = {}
    for name, _, _, _ in SCENE_PIECES:
        if name not in built:
            built[name] = sheets[name].build()[2]
    pix = player.frames16()
    paths = []
    for theme, by_ratio in tile_results.items():
        maps = []
        for r in px.RATIOS:
            m = preview_map.sample_map(preview_map.split_tileset(by_ratio[r]))
            bg = px.canvas(m.shape[1], m.shape[0], BACKDROP[theme])
            px.paste(bg, m, 0, 0)
            for name, look, col, row in SCENE_PIECES:
                el = sheets[name]
                look = look or el.by_ratio[r]
                px.paste(bg, built[name][look][r][0], (col + 1) * 16, (row + 1) * 16)
            px.paste(bg, player.derive_frame("idle0", pix["idle0"], r), 3 * 16, 7 * 16)
            maps.append(stack([_label("%s AT %dX" % (theme.upper(), r), m.shape[1]), bg], gap=0))
        paths.append(save("scene_" + theme, side([stack(maps[:3]), stack(maps[3:])]), 2))
    return paths
