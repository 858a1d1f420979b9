"""The two comics (content/comics/): pages of 480 x 270 texels, each a short animation that
plays once and holds its last frame.

The moving comic (before Level1), 4 pages of 8 frames: Pix at home in the detailed picture;
the picture cracks into blocks; Pix falls through; Pix lands in the first level.
The fading comic (the ending), 5 pages of 12 frames: Pix at the source; the scales fit
together; the picture whole again; Pix home; the picture back on the painter's wall.

Each page is a sheet (4 frames a row) with sprites f0, f1, ... at 48 pixels per unit, so a page
is 10 x 5.625 units: the view of a camera with orthographic size 2.8125.
"""
import math
import os

import numpy as np

import backgrounds as bg
import elements
import font
import pixel as px
import player
import preview_map
import tiles
from pixel import C

W, H = 480, 270
PPU = 48
PIX = player.frames16()


def big(img16, scale):
    return px.up(img16, scale)


def pix(name, scale=4, flip=False):
    p = big(PIX[name], scale)
    return px.flip_x(p) if flip else p


def coarsen(img, block, region=None):
    """The picture losing its detail: box filter to blocks of `block` texels, snap, scale back.
    With a region (x0, y0, x1, y1) only that part coarsens."""
    if block <= 1:
        return img.copy()
    h, w = img.shape[:2]
    ph, pw = -(-h // block) * block, -(-w // block) * block
    pad = np.zeros((ph, pw, 4), dtype=np.uint8)
    pad[:h, :w] = img
    if ph > h:
        pad[h:, :w] = img[h - 1:h, :]  # the edge row repeats into the padding
    if pw > w:
        pad[:, w:] = pad[:, w - 1:w]
    small = px.snap(px.down(pad, block), None, 0.5, None, px.coverage(pad, block))
    out = px.up(small, block)[:h, :w]
    if region is None:
        return out
    x0, y0, x1, y1 = region
    res = img.copy()
    res[y0:y1, x0:x1] = out[y0:y1, x0:x1]
    return res


def page_border(img):
    """Every page sits on paper with an ink rule, like a page of a comic book."""
    for i, c in enumerate(["paper", "paper", "paper", "paper", "ink", "ink"]):
        px.frame_rect(img, i, i, W - 1 - i, H - 1 - i, c)
    return img


def caption(img, text, y=None):
    w, h = font.text_size(text)
    scale = 2
    bw, bh = w * scale + 12, h * scale + 8
    x0 = (W - bw) // 2
    y0 = H - bh - 12 if y is None else y
    px.rect(img, x0, y0, x0 + bw - 1, y0 + bh - 1, "ink")
    px.rect(img, x0 + 1, y0 + 1, x0 + bw - 2, y0 + bh - 2, "paper")
    font.draw_text(img, text, x0 + 6, y0 + 4, C("ink"), scale=scale)
    return img


# --- scenery --------------------------------------------------------------------------------------------------

def house(img, x, ground):
    """Pix's home: a cottage with a blue roof and a lit window."""
    px.rect(img, x, ground - 56, x + 80, ground, "ink")
    px.rect(img, x + 2, ground - 54, x + 78, ground - 1, "earth_light")
    for y in range(ground - 50, ground, 6):
        px.rect(img, x + 2, y, x + 78, y, "earth_dark")
    px.poly(img, [(x - 10, ground - 54), (x + 40, ground - 96), (x + 90, ground - 54)], "ink")
    px.poly(img, [(x - 6, ground - 56), (x + 40, ground - 92), (x + 86, ground - 56)], "sky_dark")
    px.poly(img, [(x + 4, ground - 58), (x + 40, ground - 88), (x + 40, ground - 58)], "sky_light")
    px.rect(img, x + 50, ground - 34, x + 68, ground - 1, "ink")
    px.rect(img, x + 52, ground - 32, x + 66, ground - 1, "earth_dark")
    px.px(img, x + 63, ground - 16, "gold_light")
    px.rect(img, x + 12, ground - 40, x + 34, ground - 20, "ink")
    px.rect(img, x + 14, ground - 38, x + 32, ground - 22, "gold_light")
    px.rect(img, x + 22, ground - 38, x + 23, ground - 22, "ink")
    px.rect(img, x + 14, ground - 31, x + 32, ground - 30, "ink")
    px.rect(img, x + 60, ground - 100, x + 70, ground - 70, "ink")
    px.rect(img, x + 62, ground - 98, x + 68, ground - 72, "stone_dark")


def meadow_home(frame=0):
    """The detailed picture: meadow, hills, the house, flowers."""
    img = bg.meadow_far(W, H)
    px.paste(img, bg.meadow_mid(W, H), 0, 0)
    ground = 226
    px.rect(img, 0, ground, W - 1, H - 1, "grass_dark")
    px.rect(img, 0, ground, W - 1, ground + 2, "grass_light")
    rng = np.random.default_rng(2)
    for x in range(0, W, 4):
        hgt = int(rng.integers(2, 7))
        px.line(img, x, ground, x + 1, ground - hgt, "grass_light")
    house(img, 300, ground)
    for i, x in enumerate(range(20, W, 37)):
        if 290 < x < 400:
            continue
        c = ["red_light", "gold_light", "paper", "violet_light"][i % 4]
        px.line(img, x, ground + 4, x, ground - 8, "grass_dark")
        px.rect(img, x - 2, ground - 11, x + 2, ground - 8, c)
        px.px(img, x, ground - 10, "gold_dark" if c != "gold_light" else "earth_light")
    return img, ground


def butterfly(img, x, y, frame):
    wing = "violet_light" if frame % 2 else "paper"
    px.rect(img, x, y, x, y + 2, "ink")
    if frame % 2:
        px.rect(img, x - 3, y - 1, x - 1, y + 1, wing)
        px.rect(img, x + 1, y - 1, x + 3, y + 1, wing)
    else:
        px.rect(img, x - 2, y - 3, x - 1, y + 1, wing)
        px.rect(img, x + 1, y - 3, x + 2, y + 1, wing)


def crack_lines(img, origin, length, seed, colour="ink"):
    """Cracks running out from a point: the picture breaking along its grid."""
    rng = np.random.default_rng(seed)
    ox, oy = origin
    for k in range(7):
        x, y = ox, oy
        ang = k * 2 * math.pi / 7 + rng.random() * 0.5
        steps = int(length * (0.6 + rng.random() * 0.6))
        for s in range(steps):
            # cracks follow the grid: they move in straight runs of 8 texels
            if s % 8 == 0:
                ang += (rng.random() - 0.5) * 1.2
                dx, dy = (1 if math.cos(ang) > 0 else -1, 0) if abs(math.cos(ang)) > abs(math.sin(ang)) else \
                    (0, 1 if math.sin(ang) > 0 else -1)
            x, y = x + dx, y + dy
            px.rect(img, x - 1, y - 1, x + 1, y + 1, colour)
            px.px(img, x + 2 * dy, y + 2 * dx, "paper")


def void(seed=1):
    img = px.canvas(W, H, "ink")
    d = bg.bayer(img.shape)
    yy, xx = np.mgrid[0:H, 0:W]
    v = np.sin(xx / 37.0 + seed) * 0.2 + np.cos(yy / 29.0) * 0.2 + 0.2
    img[v > d] = C("violet_dark")
    return img


# --- the moving comic -------------------------------------------------------------------------------------------

def move_page1(f):
    img, ground = meadow_home()
    idle = ["idle0", "idle1", "idle2", "idle1", "idle0", "idle1", "idle3", "idle0"][f]
    px.paste(img, pix(idle), 200, ground - 64)
    bx = 120 + f * 9
    butterfly(img, bx, 150 + int(6 * math.sin(f)), f)
    caption(img, "PIX LIVED INSIDE A PICTURE.", 14)
    return page_border(img)


def shatter(img, block, amount, seed):
    """The coarse picture coming apart: some blocks get an ink seam, some drop out of place
    and leave the void behind them."""
    rng = np.random.default_rng(seed)
    out = img.copy()
    hole = void(0.5)
    for by in range(0, H, block):
        for bx in range(0, W, block):
            r = rng.random()
            if r < amount * 0.5:
                drop = int(2 + rng.random() * block * amount)
                piece = img[by:by + block, bx:bx + block].copy()
                out[by:by + block, bx:bx + block] = hole[by:by + block, bx:bx + block]
                px.frame_rect(piece, 0, 0, piece.shape[1] - 1, piece.shape[0] - 1, "ink")
                out[min(H, by + drop):min(H, by + drop + block), bx:bx + block] = \
                    piece[:max(0, min(block, H - by - drop))]
            elif r < amount:
                px.frame_rect(out, bx, by, min(W, bx + block) - 1, min(H, by + block) - 1, "ink")
    return out


def move_page2(f):
    img, ground = meadow_home()
    blocks = [1, 2, 2, 4, 8, 8, 16, 16][f]
    img = coarsen(img, blocks)
    if f >= 4:
        img = shatter(img, blocks, [0, 0, 0, 0, 0.12, 0.2, 0.4, 0.55][f], 11)
    if 1 <= f < 4:
        crack_lines(img, (240, 120), 30 + f * 30, 7)
    # Pix, still detailed, looking up at it happening
    px.paste(img, pix("rise" if f >= 2 else "idle0"), 200, ground - 64)
    if f >= 3:
        px.rect(img, 218, ground - 86, 221, ground - 76, "paper")
        px.rect(img, 218, ground - 72, 221, ground - 69, "paper")
    caption(img, "ONE DAY IT BEGAN TO CRACK.", 14)
    return page_border(img)


def move_page3(f):
    img = void(f * 0.2)
    rng = np.random.default_rng(31)
    cols = ["grass_light", "grass_dark", "sky_light", "earth_light", "gold_light", "sky_dark"]
    for i in range(40):
        x = int(rng.integers(10, W - 30))
        y0 = int(rng.integers(-200, H))
        s = int(rng.choice([8, 16, 16, 32]))
        speed = 6 + s // 4
        y = (y0 + f * speed) % (H + 120) - 60
        c = cols[i % len(cols)]
        px.rect(img, x, y, x + s - 1, y + s - 1, c)
        px.frame_rect(img, x, y, x + s - 1, y + s - 1, "ink")
    # Pix falls through the middle, streaks above
    py = 40 + f * 14
    for k in range(6):
        px.line(img, 222 + k * 7, py - 10 - k * 5, 222 + k * 7, py - 40 - k * 3, "violet_light")
    px.paste(img, pix("fall"), 208, py)
    caption(img, "PIX FELL THROUGH THE CRACKS...", 14)
    return page_border(img)


def _level_strip(img, ground, tile_scale=2):
    """A piece of the first level: meadow tiles at 16x, two texels per texel."""
    ts = preview_map.split_tileset(tiles.tileset(tiles.THEMES[0], 16))
    rows = ["......................###....",
            "#########...############.####",
            "#########...#################"]
    solid = [[c == "#" for c in r] for r in rows]
    ids = tiles.autotile(solid)
    size = 16 * tile_scale
    for y, row in enumerate(ids):
        for x, tid in enumerate(row):
            if tid is not None:
                px.paste(img, big(ts[tid], tile_scale), x * size - 8, ground + (y - 1) * size)
    for x, tid in ((3, 34), (14, 32), (20, 35)):
        px.paste(img, big(ts[tid], tile_scale), x * size - 8, ground - size)


def move_page4(f):
    img = bg.meadow_far(W, H)
    px.paste(img, bg.meadow_mid(W, H), 0, 40)
    img = coarsen(img, 4)
    ground = 200
    _level_strip(img, ground)
    frames = ["fall", "fall", "fall", "land", "land", "idle0", "idle1", "idle0"]
    ys = [20, 80, 140, ground - 64, ground - 64, ground - 64, ground - 64, ground - 64]
    px.paste(img, pix(frames[f]), 150, ys[f])
    if f in (3, 4, 5):
        for k, dx in enumerate((-14, -6, 70, 78)):
            s = 6 - (f - 3) * 2
            px.rect(img, 150 + dx, ground - 8 - k % 2 * 4 - (f - 3) * 3, 150 + dx + s, ground - 8 - k % 2 * 4 + s - (f - 3) * 3, "paper")
    caption(img, "...INTO A COARSER WORLD.", 14)
    return page_border(img)


# --- the fading comic ----------------------------------------------------------------------------------------------

def source_scene(glow):
    img = bg.source_far(W, H)
    px.paste(img, bg.source_near(W, H), 0, 0)
    cx, cy = W // 2, int(H * 0.35)
    for r, c in ((44 + glow, "violet_dark"), (32 + glow, "violet_light"), (22 + glow // 2, "paper")):
        m = px.disc_mask(img.shape, cx, cy, r)
        if c == "violet_dark":
            m &= px.checker(img.shape)
        img[m] = C(c)
    return img


def end_page1(f):
    img = source_scene(int(4 * math.sin(f * math.pi / 6)))
    run = ["run%d" % (f % 6)][0] if f < 9 else "idle0"
    px.paste(img, pix(run), 40 + min(f, 9) * 18, 190)
    caption(img, "AT LAST, THE SOURCE OF THE PICTURE.", 14)
    return page_border(img)


def end_page2(f):
    img = void(2.0)
    t = min(1.0, f / 9.0)
    t = t * t * (3 - 2 * t)
    size = 64
    cx, cy = W // 2, H // 2 + 10
    kinds = [8, 4, 2, 1]
    corners = [(-1, -1), (1, -1), (-1, 1), (1, 1)]
    for k, (sx, sy) in zip(kinds, corners):
        lens = big(elements.pickup_frame(k, f % 4), 4)
        far = (sx * 150, sy * 80)
        near = (sx * size // 2, sy * size // 2)
        x = int(cx + far[0] * (1 - t) + near[0] * t - size // 2)
        y = int(cy + far[1] * (1 - t) + near[1] * t - size // 2)
        px.paste(img, lens, x, y)
    if f >= 9:
        # joined: one frame round the four, the scales made one picture
        x0, y0 = cx - size - 2, cy - size - 2
        for i, c in enumerate(["ink", "gold_dark", "gold_light", "gold_dark", "ink"]):
            px.frame_rect(img, x0 - i, y0 - i, x0 + 2 * size + 3 + i, y0 + 2 * size + 3 + i, c)
    if f >= 10:
        ring = px.disc_mask(img.shape, cx, cy, 80 + (f - 10) * 8) & ~px.disc_mask(img.shape, cx, cy, 76 + (f - 10) * 8)
        img[ring] = C("paper")
    caption(img, "THE SCALES FIT TOGETHER.", 14)
    return page_border(img)


def end_page3(f):
    img, ground = meadow_home()
    blocks = [16, 16, 8, 8, 4, 4, 2, 2, 1, 1, 1, 1][f]
    img = coarsen(img, blocks)
    if f >= 8:
        rng = np.random.default_rng(f)
        for _ in range(14):
            x, y = int(rng.integers(10, W - 10)), int(rng.integers(40, 220))
            px.rect(img, x - 1, y, x + 1, y, "paper")
            px.rect(img, x, y - 1, x, y + 1, "paper")
    caption(img, "THE PICTURE IS WHOLE AGAIN.", 14)
    return page_border(img)


def end_page4(f):
    img, ground = meadow_home()
    hop = ["idle0", "rise", "rise", "fall", "land", "idle0", "rise", "rise", "fall", "land", "idle0", "idle3"][f]
    dy = [0, -20, -34, -22, 0, 0, -20, -34, -22, 0, 0, 0][f]
    px.paste(img, pix(hop), 250, ground - 64 + dy)
    butterfly(img, 200 + f * 4, 160 - f * 2, f)
    butterfly(img, 330 - f * 3, 140 + f, f + 1)
    caption(img, "AND PIX WAS HOME.", 14)
    return page_border(img)


def end_page5(f):
    img = bg.workshop_far(W, H)
    # the picture, whole, back on the painter's wall, between the windows
    fx, fy, fw, fh = 160, 44, 120, 96
    scene, _ = meadow_home()
    small = scene[::3, ::3][10:10 + fh - 20, 40:40 + fw - 20]
    px.rect(img, fx, fy, fx + fw - 1, fy + fh - 1, "ink")
    for i, c in enumerate(["gold_dark", "gold_light", "gold_light", "gold_dark", "earth_dark", "gold_dark",
                           "gold_light", "gold_dark", "ink"]):
        px.frame_rect(img, fx + 1 + i, fy + 1 + i, fx + fw - 2 - i, fy + fh - 2 - i, c)
    img[fy + 10:fy + 10 + small.shape[0], fx + 10:fx + 10 + small.shape[1]] = small
    # Pix, tiny inside it, waving
    wave = "rise" if f % 4 < 2 else "idle0"
    px.paste(img, pix(wave, 1), fx + 34, fy + 58)
    # a glint travels round the frame
    per = 2 * (fw + fh)
    p = (f * per // 12) % per
    if p < fw:
        gx, gy = fx + p, fy + 2
    elif p < fw + fh:
        gx, gy = fx + fw - 3, fy + p - fw
    elif p < 2 * fw + fh:
        gx, gy = fx + fw - (p - fw - fh), fy + fh - 3
    else:
        gx, gy = fx + 2, fy + fh - (p - 2 * fw - fh)
    px.rect(img, gx - 3, gy, gx + 3, gy, "paper")
    px.rect(img, gx, gy - 3, gx, gy + 3, "paper")
    caption(img, "THE END")
    return page_border(img)


STORY = {
    "move_page1": "Pix at home in the detailed picture",
    "move_page2": "the picture cracks into blocks",
    "move_page3": "Pix falls through",
    "move_page4": "Pix lands in the first level",
    "end_page1": "Pix at the source",
    "end_page2": "the scales fit together",
    "end_page3": "the picture whole again",
    "end_page4": "Pix home",
    "end_page5": "the picture back on the wall; THE END",
}

COMICS = {
    "move": ([move_page1, move_page2, move_page3, move_page4], 8),
    "end": ([end_page1, end_page2, end_page3, end_page4, end_page5], 12),
}


def write_all(root, log):
    out = os.path.join(root, "content", "comics")
    pictures = []
    for kind, (pages, nframes) in COMICS.items():
        for i, fn in enumerate(pages):
            frames = [fn(f) for f in range(nframes)]
            sheet = px.Sheet(PPU, (0.5, 0.5))
            for r in range(0, nframes, 4):
                sheet.row([("f%d" % k, frames[k]) for k in range(r, min(nframes, r + 4))])
            base = "%s_page%d" % (kind, i + 1)
            sheet.write(os.path.join(out, base + ".png"), os.path.join(out, base + ".json"))
            log(os.path.join(out, base + ".png"), "%s comic, page %d: %d frames f0..f%d of 480 x 270, 4 a row (%s)"
                % ("moving" if kind == "move" else "fading", i + 1, nframes, nframes - 1, STORY[base]))
            pictures.append(("%s page %d first frame" % (kind, i + 1), frames[0]))
            pictures.append(("%s page %d last frame" % (kind, i + 1), frames[-1]))
    return [("comics", pictures, 1, 4)]
