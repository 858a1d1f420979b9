"""Parallax backgrounds: three layers per theme, 640 x 360 texels each (content/backgrounds/).

Layer 0 is the farthest and opaque; layers 1 and 2 are transparent above their shapes and are
meant to be drawn in front of it, moving more with the player the nearer they are. The
backgrounds never use an ink outline (only things you can touch have one), and they keep to the
darker or softer values of the palette so the level reads in front of them. At 16 pixels per
unit a layer is 40 x 22.5 tiles, a little more than the view, and its texels are the size of
the 16x world's.

Also the menu's backdrop: a 480 x 270 view of the meadow in its gilded frame.
"""
import math
import os

import numpy as np

import pixel as px
from pixel import C

W, H = 640, 360


def value_noise(n, seed, octaves=3, period=None):
    """1-D smooth noise, n samples in 0..1, tileable over n."""
    rng = np.random.default_rng(seed)
    out = np.zeros(n)
    amp, total = 1.0, 0.0
    for o in range(octaves):
        k = 4 * (2 ** o)
        pts = rng.random(k)
        x = np.arange(n) / n * k
        i = np.floor(x).astype(int)
        f = x - i
        f = f * f * (3 - 2 * f)
        out += amp * (pts[i % k] * (1 - f) + pts[(i + 1) % k] * f)
        total += amp
        amp *= 0.5
    return out / total


def bayer(shape):
    """A 4x4 ordered-dither threshold map, 0..1."""
    b = np.array([[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]) / 16.0 + 1 / 32.0
    h, w = shape[:2]
    return np.tile(b, (h // 4 + 1, w // 4 + 1))[:h, :w]


def gradient(img, y0, y1, c0, c1):
    """A vertical two-colour gradient between rows y0 and y1, ordered-dithered."""
    h, w = img.shape[:2]
    t = np.clip((np.arange(h)[:, None] - y0) / max(1, (y1 - y0)), 0, 1) * np.ones((1, w))
    d = bayer(img.shape)
    m = t > d
    band = (np.arange(h) >= y0)[:, None] & (np.arange(h) <= y1)[:, None] & np.ones((1, w), bool)
    img[band & ~m] = C(c0)
    img[band & m] = C(c1)


def ridge(img, base, amp, seed, colour, top_colour=None, octaves=3, w=None):
    """A band of hills: filled below a noisy skyline; an optional lighter crest."""
    h, w_ = img.shape[:2]
    n = value_noise(w_, seed, octaves)
    sky = (base - amp * n).astype(int)
    yy = np.arange(h)[:, None]
    m = yy >= sky[None, :]
    img[m] = C(colour)
    if top_colour:
        crest = m & (yy < sky[None, :] + 2)
        img[crest] = C(top_colour)
    return sky


def cloud(img, cx, cy, size, colour="paper", shade="sky_light"):
    for (dx, dy, r) in ((0, 0, 1.0), (-1.1, 0.35, 0.7), (1.1, 0.3, 0.75), (0.5, -0.4, 0.7)):
        px.fill(img, px.disc_mask(img.shape, cx + dx * size, cy + dy * size, r * size), colour)
    yy = np.mgrid[0:img.shape[0], 0:img.shape[1]][0]
    base = px.disc_mask(img.shape, cx, cy + size * 0.2, size * 1.9) & (yy > cy + size * 0.45)
    img[base & (img[:, :, 3] > 0)] = C(shade)
    img[(yy > cy + size * 0.75)] = img[(yy > cy + size * 0.75)]


def tree(img, x, ground, height, seed, leaf="grass_dark", light="grass_light", trunk="earth_dark"):
    rng = np.random.default_rng(seed)
    px.rect(img, x - 1, ground - height // 2, x + 1, ground, trunk)
    for k in range(5):
        ox, oy = rng.integers(-5, 6), rng.integers(-4, 3)
        r = height * 0.28 + rng.random() * 2
        px.fill(img, px.disc_mask(img.shape, x + ox, ground - height * 0.62 + oy, r), leaf)
    px.fill(img, px.disc_mask(img.shape, x - 2, ground - height * 0.75, height * 0.15), light)


# --- meadow -----------------------------------------------------------------------------------------------

def meadow_far(w=W, h=H):
    img = px.canvas(w, h, "sky_light")
    gradient(img, int(h * 0.45), int(h * 0.8), "sky_light", "paper")
    # the sun, a soft disc with a ring of dither
    sx, sy = int(w * 0.78), int(h * 0.2)
    ring = px.disc_mask(img.shape, sx, sy, 26) & px.checker(img.shape)
    img[ring] = C("paper")
    px.fill(img, px.disc_mask(img.shape, sx, sy, 18), "gold_light")
    px.fill(img, px.disc_mask(img.shape, sx - 4, sy - 4, 9), "paper")
    for (cx, cy, s) in ((0.12, 0.16, 9), (0.4, 0.1, 7), (0.58, 0.27, 11), (0.93, 0.4, 6)):
        cloud(img, int(cx * w), int(cy * h), s)
    # far hills in the colour of the sky's depth
    ridge(img, int(h * 0.74), h * 0.18, 3, "sky_dark", None, 3)
    return img


def meadow_mid(w=W, h=H):
    img = px.canvas(w, h)
    sky = ridge(img, int(h * 0.8), h * 0.22, 11, "grass_dark", "grass_light", 3)
    for i, x in enumerate(range(30, w, 97)):
        g = sky[x % w]
        tree(img, x, g + 2, 34 + (i * 7) % 18, 40 + i)
    # a path of earth winding up a hill
    for y in range(int(h * 0.8), h):
        t = (y - h * 0.8) / (h * 0.2)
        cx = int(w * 0.35 + math.sin(t * 3) * 20)
        half = int(2 + t * 10)
        row = img[y, max(0, cx - half):cx + half]
        row[row[:, 3] > 0] = C("earth_light")
    return img


def meadow_near(w=W, h=H):
    """Clumps of bushes along the bottom, with a lit crown and a few flowers."""
    img = px.canvas(w, h)
    rng = np.random.default_rng(5)
    x = -10
    clumps = []
    while x < w + 20:
        r = float(rng.integers(12, 28))
        clumps.append((x, h - 18 - rng.random() * 16, r))
        x += int(r * 1.3)
    for cx, cy, r in clumps:
        px.fill(img, px.disc_mask(img.shape, cx, cy, r), "grass_dark")
    for cx, cy, r in clumps:
        crown = px.disc_mask(img.shape, cx - r * 0.25, cy - r * 0.3, r * 0.55) & \
            ~px.disc_mask(img.shape, cx - r * 0.1, cy - r * 0.05, r * 0.55)
        img[crown & (img[:, :, 3] > 0) & px.checker(img.shape)] = C("grass_light")
        for k in range(2):
            fx, fy = int(cx + rng.integers(-int(r // 2), int(r // 2) + 1)), int(cy + rng.integers(-int(r // 2), 2))
            if 0 <= fx < w and 0 <= fy < h and img[fy, fx, 3]:
                px.rect(img, fx, fy, fx + 1, fy + 1, "red_light" if (fx + k) % 2 else "paper")
    img[h - 24:, :] = C("grass_dark")
    img[h - 8:, :] = C("earth_dark")
    return img


# --- workshop -------------------------------------------------------------------------------------------------

def workshop_far(w=W, h=H):
    img = px.canvas(w, h, "earth_dark")
    # plank wall: vertical boards with seams and knots
    for x in range(0, w, 20):
        img[:, x] = C("ink")
        for y in range(0, h, 37 + (x * 7) % 23):
            px.rect(img, x + 7, y, x + 8, y + 1, "ink")
    # tall windows with the sky and the meadow outside
    for wx in (80, 300, 520):
        px.rect(img, wx - 2, 38, wx + 62, 200, "earth_light")
        px.rect(img, wx, 40, wx + 60, 198, "sky_light")
        win = img[40:199, wx:wx + 61]
        gradient(win, 90, 150, "sky_light", "paper")
        ridge(win, 150, 30, wx, "grass_light", None, 2)
        ridge(win, 170, 20, wx + 1, "grass_dark", None, 2)
        img[40:199, wx:wx + 61] = win
        px.rect(img, wx + 29, 40, wx + 31, 198, "earth_light")
        px.rect(img, wx, 118, wx + 60, 120, "earth_light")
        # sunbeams on the floor below the window
        beam = px.poly_mask(img, [(wx, 200), (wx + 60, 200), (wx + 120, h), (wx + 40, h)])
        img[beam & px.checker(img.shape) & (np.mgrid[0:h, 0:w][0] % 2 == 0)] = C("earth_light")
    gradient(img, int(h * 0.85), h - 1, "earth_dark", "ink")
    return img


def workshop_mid(w=W, h=H):
    img = px.canvas(w, h)
    rng = np.random.default_rng(12)
    # shelves with jars, pots and stacked canvases
    for sy in (110, 190, 270):
        px.rect(img, 0, sy, w - 1, sy + 4, "stone_dark")
        px.rect(img, 0, sy, w - 1, sy, "stone_light")
        x = int(rng.integers(0, 20))
        while x < w - 20:
            kind = int(rng.integers(0, 4))
            if kind == 0:  # a jar of paint
                c = ["red_dark", "sky_dark", "gold_dark", "teal_dark", "violet_dark"][int(rng.integers(0, 5))]
                px.rect(img, x, sy - 14, x + 9, sy - 1, "stone_light")
                px.rect(img, x + 1, sy - 8, x + 8, sy - 1, c)
                px.rect(img, x + 2, sy - 16, x + 7, sy - 14, "earth_light")
                x += 14
            elif kind == 1:  # a canvas leaning on the wall
                hh = int(rng.integers(24, 40))
                px.rect(img, x, sy - hh, x + 22, sy - 1, "earth_light")
                px.rect(img, x + 2, sy - hh + 2, x + 20, sy - 3, "paper")
                px.rect(img, x + 2, sy - hh // 2, x + 20, sy - 3, "sky_light" if x % 3 else "grass_light")
                x += 28
            elif kind == 2:  # books
                for k in range(int(rng.integers(3, 7))):
                    c = ["red_dark", "sky_dark", "grass_dark", "earth_light"][k % 4]
                    hh = int(rng.integers(14, 20))
                    px.rect(img, x, sy - hh, x + 3, sy - 1, c)
                    x += 4
                x += 6
            else:
                x += int(rng.integers(10, 30))
    # hanging lamps
    for lx in (150, 410):
        px.line(img, lx, 0, lx, 60, "stone_dark")
        px.poly(img, [(lx - 12, 72), (lx, 58), (lx + 12, 72)], "stone_dark")
        px.rect(img, lx - 8, 72, lx + 8, 74, "gold_light")
        # its light falls in a cone of sparse dots
        cone = px.poly_mask(img, [(lx - 8, 75), (lx + 8, 75), (lx + 40, 105), (lx - 40, 105)])
        img[cone & px.checker(img.shape, step=4) & (img[:, :, 3] == 0)] = C("gold_light")
    return img


def workshop_near(w=W, h=H):
    img = px.canvas(w, h)
    # a workbench and an easel in silhouette
    px.rect(img, 40, 290, 300, 300, "earth_dark")
    for x in (50, 280):
        px.rect(img, x, 300, x + 8, h - 1, "earth_dark")
    px.rect(img, 80, 270, 120, 289, "stone_dark")  # a vice
    px.rect(img, 150, 280, 200, 289, "earth_dark")  # a box of tools
    px.line(img, 420, h - 1, 470, 200, "earth_dark")
    px.line(img, 421, h - 1, 471, 200, "earth_dark")
    px.line(img, 520, h - 1, 472, 200, "earth_dark")
    px.line(img, 521, h - 1, 473, 200, "earth_dark")
    px.rect(img, 430, 230, 512, 290, "stone_dark")
    px.rect(img, 434, 234, 508, 286, "earth_dark")
    # big gears turning behind it all
    for (gx, gy, r) in ((600, 320, 40), (560, 270, 22)):
        m = px.disc_mask(img.shape, gx, gy, r)
        yy, xx = np.mgrid[0:h, 0:w]
        ang = np.arctan2(yy - gy, xx - gx)
        teeth = px.disc_mask(img.shape, gx, gy, r + 5) & (np.cos(ang * (r // 4)) > 0.3)
        img[m | teeth] = C("stone_dark")
        img[px.disc_mask(img.shape, gx, gy, r * 0.35)] = px.CLEAR
    # paint cans on the floor and a ladder against the wall
    for k, cx in enumerate((230, 250, 262, 350)):
        c = ["red_dark", "sky_dark", "gold_dark", "teal_dark"][k]
        px.rect(img, cx, h - 22, cx + 9, h - 9, "stone_dark")
        px.rect(img, cx, h - 22, cx + 9, h - 19, c)
    for x in (560, 585):
        px.line(img, x, h - 9, x + 20, 120, "earth_dark")
    for y in range(140, h - 9, 22):
        t = (y - 120) / float(h - 9 - 120)
        px.rect(img, int(560 + 20 * (1 - t)), y, int(585 + 20 * (1 - t)), y + 2, "earth_dark")
    img[h - 8:, :] = C("ink")
    return img


# --- source ------------------------------------------------------------------------------------------------------

def source_far(w=W, h=H):
    img = px.canvas(w, h, "ink")
    # a nebula of violet in ordered dither, stars in sky and paper
    yy, xx = np.mgrid[0:h, 0:w]
    n = value_noise(w, 31, 4)[None, :] * 0.6 + value_noise(h, 32, 3)[:, None] * 0.6
    swirl = np.sin(xx / 53.0 + np.cos(yy / 41.0) * 2) * 0.25 + n - 0.35
    d = bayer(img.shape)
    img[swirl > d] = C("violet_dark")
    img[swirl > d + 0.55] = C("sky_dark")
    rng = np.random.default_rng(8)
    for _ in range(160):
        x, y = int(rng.integers(0, w)), int(rng.integers(0, h))
        img[y, x] = C("paper" if rng.random() < 0.3 else "sky_light")
    # the source itself: a light far off, the picture whole in miniature
    cx, cy = w // 2, int(h * 0.35)
    for r, c in ((34, "violet_dark"), (26, "violet_light"), (18, "paper")):
        ring = px.disc_mask(img.shape, cx, cy, r) & (px.checker(img.shape) if r == 34 else True)
        img[ring] = C(c)
    return img


def _fragment(img, x, y, s, seed):
    rng = np.random.default_rng(seed)
    pts = [(x + rng.integers(-s, s // 2), y - s), (x + s, y + rng.integers(-s // 2, s // 2)),
           (x + rng.integers(0, s), y + s), (x - s, y + rng.integers(0, s))]
    m = px.poly_mask(img, pts)
    yy = np.mgrid[0:img.shape[0], 0:img.shape[1]][0]
    kind = seed % 3
    if kind == 0:  # a scrap of the meadow
        img[m & (yy < y)] = C("sky_light")
        img[m & (yy >= y)] = C("grass_light")
    elif kind == 1:  # a scrap of the workshop
        img[m] = C("earth_light")
        img[m & (yy % 6 == 0)] = C("earth_dark")
    else:  # the blank canvas
        img[m] = C("paper")
    img[px.edge(m)] = C("violet_light")


def source_mid(w=W, h=H):
    img = px.canvas(w, h)
    rng = np.random.default_rng(14)
    for i in range(14):
        x, y = int(rng.integers(20, w - 20)), int(rng.integers(20, h - 120))
        _fragment(img, x, y, int(rng.integers(6, 16)), 100 + i)
    # loose pixels drifting up to the source
    for _ in range(120):
        x, y = int(rng.integers(0, w)), int(rng.integers(0, h))
        s = int(rng.integers(1, 4))
        px.rect(img, x, y, x + s - 1, y + s - 1, ["violet_light", "teal_light", "gold_light"][int(rng.integers(0, 3))])
    return img


def source_near(w=W, h=H):
    img = px.canvas(w, h)
    n = value_noise(w, 41, 3)
    for x in range(w):
        top = int(h - 24 - n[x] * 40)
        img[top:, x] = C("violet_dark")
    # great crystals rising from the floor
    for (cx, hh, wd) in ((70, 150, 26), (210, 90, 18), (470, 170, 30), (600, 110, 20)):
        base = h - 30
        px.poly(img, [(cx - wd, base + 10), (cx - wd // 3, base - hh), (cx + wd // 2, base - hh + 14), (cx + wd, base + 10)],
                "violet_dark")
        px.poly(img, [(cx - wd // 2, base), (cx - wd // 3, base - hh + 6), (cx, base - hh + 12), (cx - 2, base)],
                "violet_light")
    return img


THEMES = {
    "meadow": (meadow_far, meadow_mid, meadow_near),
    "workshop": (workshop_far, workshop_mid, workshop_near),
    "source": (source_far, source_mid, source_near),
}


def menu_background():
    """The menus' backdrop: the meadow in its frame, 480 x 270."""
    w, h = 480, 270
    img = meadow_far(w, h)
    px.paste(img, meadow_mid(w, h), 0, 0)
    px.paste(img, meadow_near(w, h), 0, 0)
    frame = 10
    for i, c in enumerate(["ink", "gold_dark", "gold_light", "gold_light", "gold_dark", "earth_dark",
                           "gold_dark", "gold_light", "gold_dark", "ink"]):
        px.frame_rect(img, i, i, w - 1 - i, h - 1 - i, c)
    for x in range(6, w - 6, 8):
        px.px(img, x, 2, "paper")
        px.px(img, x, h - 3, "paper")
    for y in range(6, h - 6, 8):
        px.px(img, 2, y, "paper")
        px.px(img, w - 3, y, "paper")
    return img


def write_all(root, log):
    out = os.path.join(root, "content", "backgrounds")
    pictures = []
    for theme, layers in THEMES.items():
        comp = None
        for i, fn in enumerate(layers):
            img = fn()
            base = "%s_%d" % (theme, i)
            px.save_png(os.path.join(out, base + ".png"), img)
            px.write_json(os.path.join(out, base + ".json"),
                          {"format": 1, "texture": base + ".png", "rect": [0, 0, W, H],
                           "pixelsPerUnit": 16, "pivot": [0.5, 0.5]})
            log(os.path.join(out, base + ".png"), "%s background, layer %d (%s); sprite file %s.json"
                % (theme, i, ["far, opaque", "middle", "near"][i], base))
            comp = img.copy() if comp is None else px.paste(comp, img, 0, 0)
            pictures.append(("%s layer %d" % (theme, i), img))
        pictures.append(("%s all layers" % theme, comp))
    img = menu_background()
    px.save_png(os.path.join(out, "menu_background.png"), img)
    log(os.path.join(out, "menu_background.png"), "the menus' backdrop: the meadow in its gilded frame; an interface Image of 1920 x 1080 (4 units a texel)")
    pictures.append(("menu background", img))
    return [("backgrounds", pictures, 1, 4)]
