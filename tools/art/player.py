"""Pix, the player: one sheet per ratio, every frame 16 x 16 texels (one tile), facing right.

Pix is a little square of the picture come alive: a teal body with an ink outline, a paper face
on the side it looks to, two feet and a gold spark on a stalk. Body and feet fill 13 x 14
texels (0.8 x 0.9 tiles, the collider's size); the feet stand on the frame's bottom row and the
pivot is the collider's centre, 0.45 tiles above the feet.
"""
import os

import numpy as np

import pixel as px
from pixel import C

T = px.TILE
PIVOT = [0.5, 0.45]
ALLOWED = ["ink", "paper", "teal_light", "teal_dark", "gold_light", "gold_dark",
           "red_light", "red_dark"]
# the white flash of the first hit frame is shaded with the sky's dark
FLASH_ALLOWED = ["ink", "paper", "sky_dark", "gold_light"]

# name, frames per clip (the order of the sheet)
CLIPS = [("idle", 4), ("run", 6), ("rise", 1), ("fall", 1), ("land", 1), ("hit", 6)]


def frame_names():
    """Sprite names in sheet order: idle0..3, run0..5, rise, fall, land, hit0..5."""
    out = []
    for name, n in CLIPS:
        out += [name] if n == 1 else ["%s%d" % (name, i) for i in range(n)]
    return out


def pix(body=(2, 3, 12, 12), feet=((3, 13, 5, 14), (8, 13, 10, 14)), eyes="open",
        face_dx=0, spark=(7, 0), stalk=True, arms=None, colours=None, lean=0):
    """Draws one pose. body: inclusive fill box; feet: fill boxes; eyes: open, blink, shut,
    wide or cross; spark: where the gold tip sits (None: no stalk); arms: list of fill boxes."""
    col = {"body": "teal_light", "shade": "teal_dark", "face": "paper", "eye": "ink",
           "spark": "gold_light", "foot": "teal_dark"}
    col.update(colours or {})
    img = px.canvas(T, T)
    x0, y0, x1, y1 = body
    x0 += lean
    x1 += lean
    # body with rounded corners
    px.rect(img, x0, y0, x1, y1, col["body"])
    for (cx, cy) in ((x0, y0), (x1, y0), (x0, y1), (x1, y1)):
        img[cy, cx] = px.CLEAR
    # shading: the bottom rows and the back column
    px.rect(img, x0 + 1, y1 - 1, x1 - 1, y1, col["shade"])
    px.rect(img, x0, y1 - 1, x0, y1 - 1, col["shade"])
    px.rect(img, x0, y0 + 1, x0, y1 - 1, col["shade"])
    px.px(img, x0 + 1, y0 + 1, "paper")
    # face panel on the side Pix looks to
    fx0, fx1 = x1 - 5 + face_dx, x1 - 1 + face_dx
    fy0 = y0 + 2
    fy1 = min(y1 - 2, fy0 + 4)
    px.rect(img, fx0, fy0, fx1, fy1, col["face"])
    ex = [fx0 + 1, fx1 - 1]
    ey = fy0 + 1
    if eyes == "open":
        for x in ex:
            px.rect(img, x, ey, x, ey + 1, col["eye"])
    elif eyes == "blink":
        for x in ex:
            px.px(img, x, ey + 1, col["eye"])
    elif eyes == "shut":
        for x in ex:
            px.rect(img, x - 1 if x == ex[0] else x, ey + 1, x + (1 if x == ex[0] else 0), ey + 1, col["eye"])
    elif eyes == "wide":
        for x in ex:
            px.rect(img, x, ey, x, ey + 2, col["eye"])
    elif eyes == "cross":
        for x in ex:
            px.pixels(img, [(x - 1, ey), (x + 1, ey), (x, ey + 1), (x - 1, ey + 2), (x + 1, ey + 2)], col["eye"])
    for box in feet:
        px.rect(img, box[0] + lean, box[1], box[2] + lean, box[3], col["foot"])
    for box in arms or []:
        px.rect(img, *box, col["shade"])
    px.outline(img, "ink")
    if spark is not None:
        sx, sy = spark
        if stalk:
            top = y0 - 1
            for y in range(sy + 1, top):
                px.px(img, sx, y, "ink")
        px.px(img, sx, sy, col["spark"])
        px.px(img, sx + 1, sy, col["spark"])
    return img


def shards(base, spread, keep=1.0, seed=0):
    """Pix breaking apart: the picture cut in 2x2 blocks pushed out from the centre by
    `spread`; with keep < 1 only some blocks remain, each shrunk to one texel."""
    out = px.canvas(T, T)
    rng = np.random.default_rng(seed)
    cx, cy = 7.5, 8.5
    for by in range(0, T, 2):
        for bx in range(0, T, 2):
            blk = base[by:by + 2, bx:bx + 2]
            if not blk[:, :, 3].any():
                continue
            if keep < 1.0 and rng.random() > keep:
                continue
            dx = (bx + 1 - cx) * spread
            dy = (by + 1 - cy) * spread - spread * 2
            nx, ny = int(round(bx + dx)), int(round(by + dy))
            if keep < 1.0:
                # a single texel of the block's colour
                ys, xs = np.nonzero(blk[:, :, 3])
                c = blk[ys[0], xs[0]]
                px.px(out, nx, ny, tuple(int(v) for v in c))
            else:
                px.paste(out, blk, nx, ny)
    return out


def frames16():
    """{name: picture} of every frame at 16x."""
    f = {}
    # idle: breathe (the body sinks one texel and widens), blink on the last frame
    f["idle0"] = pix()
    f["idle1"] = pix(body=(2, 4, 12, 12), spark=(7, 1))
    f["idle2"] = pix()
    f["idle3"] = pix(eyes="blink")
    # run: six frames; the body leans into the run and bobs, the feet cycle, the spark trails
    feet = [((1, 13, 3, 13), (9, 12, 11, 14)),
            ((2, 12, 4, 14), (8, 13, 10, 14)),
            ((5, 13, 7, 14), (5, 12, 7, 13)),
            ((9, 12, 11, 14), (1, 13, 3, 13)),
            ((8, 13, 10, 14), (2, 12, 4, 14)),
            ((5, 12, 7, 13), (5, 13, 7, 14))]
    bob = [0, 1, 0, 0, 1, 0]
    for i in range(6):
        y0 = 3 + bob[i]
        f["run%d" % i] = pix(body=(2, y0, 12, 11 + bob[i]), feet=feet[i], lean=1,
                             spark=(5 - (i % 2), bob[i] + (0 if i % 3 else 1)),
                             arms=[(1, y0 + 5, 1, y0 + 6)])
    # rise: stretched up, feet together, little arms raised
    f["rise"] = pix(body=(3, 2, 12, 12), feet=((5, 13, 6, 14), (8, 13, 9, 14)),
                    spark=(8, 0), arms=[(2, 2, 2, 4), (13, 2, 13, 4)], eyes="wide")
    # fall: wider, feet apart and reaching down, the spark blown up
    f["fall"] = pix(body=(2, 4, 12, 12), feet=((2, 13, 4, 14), (9, 13, 11, 14)),
                    spark=(6, 1), arms=[(1, 4, 1, 5), (13, 4, 13, 5)])
    # land: squashed flat
    f["land"] = pix(body=(1, 6, 13, 13), feet=((3, 14, 5, 14), (9, 14, 11, 14)), spark=(7, 3),
                    eyes="shut")
    # hit: a white flash, red with crossed eyes, then Pix shatters into pixels
    flash = {"body": "paper", "shade": "sky_dark", "face": "paper", "foot": "sky_dark"}
    hurt = {"body": "red_light", "shade": "red_dark", "face": "paper", "foot": "red_dark"}
    f["hit0"] = pix(colours=flash, eyes="wide")
    red = pix(colours=hurt, eyes="cross", body=(2, 4, 12, 12), spark=(9, 1))
    f["hit1"] = red
    f["hit2"] = shards(red, 0.25)
    f["hit3"] = shards(red, 0.6)
    f["hit4"] = shards(red, 1.0, keep=0.6, seed=3)
    f["hit5"] = shards(red, 1.5, keep=0.3, seed=4)
    return f


def _body_box(img):
    """The box of the body and feet (below the spark's stalk)."""
    m = img[:, :, 3] > 0
    ys, xs = np.nonzero(m[2:, :])
    if len(xs) == 0:
        return None
    return xs.min(), ys.min() + 2, xs.max(), ys.max() + 2


def derive_frame(name, img, r):
    """One frame at a ratio. At 2x and 1x Pix keeps the body's size: the coarse blocks are cut
    to the box of the body, so Pix does not swell to a whole tile; 1x is one flat teal block
    (red while hit)."""
    hit = name.startswith("hit")
    allowed = FLASH_ALLOWED if name == "hit0" else ALLOWED
    def touch(small, ratio):
        if ratio == 4 and not hit:
            # at 4x the outline only blots: let the shade colour carry the edge
            ink = np.all(small[:, :, :3] == C("ink")[:3], axis=2) & (small[:, :, 3] > 0)
            small[ink] = C("teal_dark")
        return small

    out = px.derive(img, r, allowed=allowed, cut=0.4, touch=touch)
    if r in (2, 1) and name not in ("hit4", "hit5"):
        x0, y0, x1, y1 = _body_box(img)
        light, shade = "teal_light", "teal_dark"
        if name == "hit0":
            light, shade = "paper", "sky_dark"
        elif hit:
            light, shade = "red_light", "red_dark"
        out = px.canvas(T, T)
        if r == 1:
            px.rect(out, x0, y0, x1, y1, light)
        else:
            # four blocks: the back and the face over the feet; the face side stays light
            # so Pix's facing still reads
            px.rect(out, x0, y0, x1, y1, shade)
            px.rect(out, x0, y0, min(x1, 7), min(y1, 7), light)
            px.rect(out, 8, y0, x1, min(y1, 7), "paper")
        # a one-texel ink rim: Pix is still a figure, not a hole in the ground
        px.frame_rect(out, x0, y0, x1, y1, "ink")
    if r <= 2 and name in ("hit4", "hit5"):
        # the last pieces of Pix, one coarse block or none
        out = px.canvas(T, T)
        if name == "hit4":
            px.rect(out, 4, 9, 11, 15, "red_dark")
            px.frame_rect(out, 4, 9, 11, 15, "ink")
    return out


def write_all(root, log):
    """Writes pix_{r}x.png and .json for every ratio; returns {ratio: {name: picture}}."""
    out_dir = os.path.join(root, "content", "sprites", "art", "player")
    f16 = frames16()
    names = frame_names()
    result = {}
    for r in px.RATIOS:
        sheet = px.Sheet(16, PIVOT)
        frames = {n: derive_frame(n, f16[n], r) for n in names}
        sheet.row([(n, frames[n]) for n in names])
        base = "pix_%dx" % r
        sheet.write(os.path.join(out_dir, base + ".png"), os.path.join(out_dir, base + ".json"))
        log(os.path.join(out_dir, base + ".png"), "Pix at %dx: %d frames of 16 x 16 (%s)" % (r, len(names), ", ".join(names)))
        result[r] = frames
    write_controller(root, log)
    return result


# Frames per second of each clip (the hit clip keeps the 0.6 s the level restart waits for).
CLIP_RATES = {"idle": 4, "run": 12, "rise": 12, "fall": 12, "land": 12, "hit": 10}


def clip_frames(sheet_dir="sprites/art/player"):
    """{clip: {"16": [paths], ...}} for an animator controller, one sprite set per ratio."""
    clips = {}
    for name, n in CLIPS:
        frames = [name] if n == 1 else ["%s%d" % (name, i) for i in range(n)]
        clips[name] = {str(r): ["%s/pix_%dx.json#%s" % (sheet_dir, r, f) for f in frames] for r in px.RATIOS}
    return clips


def write_controller(root, log):
    """content/animation/art/pix.controller.json: the game's player controller (its
    parameters, states and transitions, read from content/animation/player.controller.json)
    with these clips. Skipped when that file is missing."""
    import json
    template = os.path.join(root, "content", "animation", "player.controller.json")
    if not os.path.exists(template):
        return None
    with open(template, encoding="utf-8") as f:
        ctl = json.load(f)
    old = ctl.get("clips", {})
    clips = {}
    for name, frames in clip_frames().items():
        clip = {"frameRate": CLIP_RATES[name], "frames": frames}
        if "events" in old.get(name, {}):
            clip["events"] = old[name]["events"]
        clips[name] = clip
    ctl["clips"] = clips
    path = os.path.join(root, "content", "animation", "art", "pix.controller.json")
    px.write_json(path, ctl)
    log(path, "Pix's animator controller: the game's states and transitions with these sheets' clips")
    return path
