"""The interface: ratio selector, on-screen keys, menu buttons, sliders, the wipe's edge, the
level chooser's buttons and marks, the logo and the pause panel (content/ui/).

Interface pictures are drawn at 4 screen pixels per texel on the 1920 x 1080 reference canvas:
a picture of w x h texels belongs in a rectangle of 4w x 4h canvas units (an on-screen key of
40 x 40 texels is 160 x 160). Nothing here is re-sampled per ratio except the logo, whose
letters coarsen one by one.
"""
import os

import numpy as np

import font
import pixel as px
import tiles as tl
from pixel import C

OUT = ("content", "ui")


def rounded(img, x0, y0, x1, y1, c, r=1):
    """A filled rectangle with its corners cut by r texels."""
    px.rect(img, x0, y0, x1, y1, c)
    for i in range(r):
        for (cx, cy, dx, dy) in ((x0, y0, 1, 1), (x1, y0, -1, 1), (x0, y1, 1, -1), (x1, y1, -1, -1)):
            for j in range(r - i):
                px.px(img, cx + dx * j, cy + dy * i, px.CLEAR)


def bevel_box(w, h, face, light, dark, outline="ink", r=2, depth=2):
    """A raised box: outline, face, a light top edge and a dark bottom lip `depth` texels tall."""
    img = px.canvas(w, h)
    rounded(img, 0, 0, w - 1, h - 1, outline, r)
    rounded(img, 1, 1, w - 2, h - 2, dark, max(1, r - 1))
    rounded(img, 1, 1, w - 2, h - 2 - depth, face, max(1, r - 1))
    px.rect(img, 2 + r // 2, 1, w - 3 - r // 2, 1, light)
    px.rect(img, 1, 2 + r // 2, 1, h - 3 - depth - r // 2, light)
    return img


# --- menu buttons and sliders ------------------------------------------------------------------------

BUTTON_W, BUTTON_H = 96, 24
BUTTON_STATES = {
    "normal": ("stone_light", "paper", "stone_dark"),
    "hover": ("gold_light", "paper", "gold_dark"),
    "pressed": ("gold_dark", "gold_light", "earth_dark"),
    "disabled": ("stone_dark", "stone_light", "ink"),
}
BUTTON_LABELS = ["START", "CONTINUE", "LEVELS", "OPTIONS", "QUIT", "BACK", "CLOSE", "RESUME",
                 "RESTART", "MENU"]


def button(state, label=None):
    face, light, dark = BUTTON_STATES[state]
    if state == "pressed":
        # pressed: the face sits two texels lower, the lip is gone
        img = px.canvas(BUTTON_W, BUTTON_H)
        box = bevel_box(BUTTON_W, BUTTON_H - 2, face, light, dark, depth=0)
        px.paste(img, box, 0, 2)
        dy = 2
    else:
        img = bevel_box(BUTTON_W, BUTTON_H, face, light, dark, depth=3)
        dy = 0
    # pixel corners, the picture's raster, in the face
    for (x, y) in ((4, 4), (BUTTON_W - 5, 4)):
        px.px(img, x, y + dy, light)
    if label:
        ink = "stone_light" if state == "disabled" else "ink"
        w, _ = font.text_size(label)
        font.draw_text(img, label, (BUTTON_W - w) // 2, 7 + dy, C(ink))
    return img


def slider_parts():
    track = px.canvas(96, 6)
    rounded(track, 0, 0, 95, 5, "ink", 1)
    px.rect(track, 1, 1, 94, 4, "stone_dark")
    px.rect(track, 1, 4, 94, 4, "ink")
    fill = px.canvas(96, 6)
    rounded(fill, 0, 0, 95, 5, "ink", 1)
    px.rect(fill, 1, 1, 94, 4, "gold_light")
    px.rect(fill, 1, 3, 94, 4, "gold_dark")
    # the fill is a row of pixels getting finer towards the full end
    for x in range(1, 95):
        if (x // 4) % 2 == 0:
            px.px(fill, x, 1, "paper")
    handle = bevel_box(7, 14, "paper", "paper", "stone_light", r=1, depth=2)
    px.rect(handle, 3, 4, 3, 8, "stone_dark")
    pressed = bevel_box(7, 14, "gold_light", "paper", "gold_dark", r=1, depth=2)
    px.rect(pressed, 3, 4, 3, 8, "gold_dark")
    return {"slider_track": track, "slider_fill": fill, "slider_handle": handle,
            "slider_handle_pressed": pressed}


# --- the ratio selector -----------------------------------------------------------------------------------

SLOT_W, BAR_H = 32, 20
SEL_RATIOS = [16, 8, 4, 2, 1]


def _slot_mosaic(img, x0, ratio, lit=True):
    """The slot's little window: a patch of the picture at that slot's grain."""
    cell = {16: 1, 8: 2, 4: 3, 2: 4, 1: 8}[ratio]
    for y in range(3, 11):
        for x in range(x0 + 8, x0 + 24):
            cx, cy = (x - x0 - 8) // cell, (y - 3) // cell
            sky = y < 7 + (1 if ((x - x0) // 4) % 2 else 0)
            if sky:
                c = "sky_light" if (cx + cy) % 2 == 0 else "paper"
            else:
                c = "grass_light" if (cx + cy) % 2 == 0 else "grass_dark"
            if not lit:
                c = "stone_dark" if (cx + cy) % 2 == 0 else "ink"
            px.px(img, x, y, c)
    px.frame_rect(img, x0 + 7, 2, x0 + 24, 11, "ink")


def selector_bar(labels=True, last_locked=True):
    """The bar the handle slides on: five slots, 16x at the left. With `last_locked` the 1x slot
    shows the lock (the mark "1" covers it once 1x is unlocked)."""
    w = SLOT_W * 5
    img = px.canvas(w, BAR_H)
    rounded(img, 0, 0, w - 1, BAR_H - 1, "ink", 2)
    rounded(img, 1, 1, w - 2, BAR_H - 2, "earth_dark", 1)
    px.rect(img, 2, 1, w - 3, 1, "earth_light")
    for i, r in enumerate(SEL_RATIOS):
        x0 = i * SLOT_W
        locked = last_locked and r == 1
        _slot_mosaic(img, x0, r, lit=not locked)
        if labels:
            text = "%dx" % r
            colour = "stone_dark" if locked else "paper"
            font.draw_text_centered(img, text, x0 + 16, 14, C(colour), small=True)
        if locked:
            _padlock(img, x0 + 16, 7)
    return img


def _padlock(img, cx, cy, body="stone_light", shackle="stone_dark"):
    px.rect(img, cx - 2, cy - 4, cx + 1, cy - 3, shackle)
    px.rect(img, cx - 2, cy - 3, cx - 2, cy - 1, shackle)
    px.rect(img, cx + 1, cy - 3, cx + 1, cy - 1, shackle)
    px.rect(img, cx - 3, cy - 1, cx + 2, cy + 3, "ink")
    px.rect(img, cx - 2, cy, cx + 1, cy + 2, body)
    px.px(img, cx - 1, cy + 1, "ink")


def selector_mark_locked():
    """Covers a slot's window while its ratio is locked: the window goes dark and a lock hangs
    on it; the bar's frame and the slot's label show around it."""
    img = px.canvas(SLOT_W, BAR_H)
    _slot_mosaic(img, 0, 16, lit=False)
    _padlock(img, 16, 7)
    return img


def selector_mark_open(ratio):
    """A slot as it looks unlocked, window and label: the mark "1" shows this once 1x is open,
    covering the bar's locked 1x slot."""
    img = px.canvas(SLOT_W, BAR_H)
    px.rect(img, 1, 2, SLOT_W - 2, BAR_H - 2, "earth_dark")
    _slot_mosaic(img, 0, ratio)
    font.draw_text_centered(img, "%dx" % ratio, 16, 14, C("paper"), small=True)
    return img


def selector_label(ratio):
    text = "%dx" % ratio
    w, h = font.text_size(text)
    img = px.canvas(w + 2, h + 2)
    font.draw_text(img, text, 0, 0, C("paper"), shadow=C("ink"))
    return img


def selector_handle(pressed=False):
    """The handle: a gilded lens that frames the chosen slot's window (22 x 14 texels; put its
    top-left 5 texels right of the slot's left edge, at the bar's top)."""
    w, h = 22, 14
    img = px.canvas(w, h)
    gold, light = ("gold_dark", "gold_light") if not pressed else ("earth_light", "gold_light")
    rounded(img, 0, 0, w - 1, h - 1, "ink", 2)
    rounded(img, 1, 1, w - 2, h - 2, gold, 1)
    px.rect(img, 2, 1, w - 3, 1, light)
    img[3:11, 3:19] = px.CLEAR  # the window stays open: the slot shows through
    px.frame_rect(img, 2, 2, w - 3, h - 3, "ink")
    px.pixels(img, [(1, 6), (w - 2, 6)], "paper" if not pressed else "gold_light")
    return img


# --- on-screen keys -------------------------------------------------------------------------------------------

KEY = 40


def _arrow(img, direction, c, dy=0):
    cx, cy = KEY // 2, KEY // 2 - 2 + dy
    if direction == "left":
        px.poly(img, [(cx - 9, cy), (cx + 3, cy - 10), (cx + 3, cy + 10)], c)
        px.rect(img, cx + 3, cy - 4, cx + 9, cy + 4, c)
    elif direction == "right":
        px.poly(img, [(cx + 9, cy), (cx - 3, cy - 10), (cx - 3, cy + 10)], c)
        px.rect(img, cx - 9, cy - 4, cx - 3, cy + 4, c)
    elif direction == "up":
        px.poly(img, [(cx, cy - 11), (cx - 10, cy + 1), (cx + 10, cy + 1)], c)
        px.rect(img, cx - 4, cy + 1, cx + 4, cy + 9, c)


def _grid_icon(img, cell, dy, sign, c_on, c_off):
    """A square of the picture at a grain, with a plus or minus beside it."""
    x0, y0 = 8, 9 + dy
    for y in range(16):
        for x in range(16):
            on = ((x // cell) + (y // cell)) % 2 == 0
            px.px(img, x0 + x, y0 + y, c_on if on else c_off)
    px.frame_rect(img, x0 - 1, y0 - 1, x0 + 16, y0 + 16, "ink")
    sx, sy = 30, 12 + dy
    px.rect(img, sx - 4, sy - 1, sx + 4, sy + 1, "ink")
    if sign == "+":
        px.rect(img, sx - 1, sy - 4, sx + 1, sy + 4, "ink")


def onscreen_key(kind, pressed):
    face, light, dark = ("paper", "paper", "stone_light") if not pressed else ("gold_light", "paper", "gold_dark")
    img = px.canvas(KEY, KEY)
    if pressed:
        px.paste(img, bevel_box(KEY, KEY - 3, face, light, dark, r=4, depth=1), 0, 3)
        dy = 3
    else:
        img = bevel_box(KEY, KEY, face, light, dark, r=4, depth=4)
        dy = 0
    icon = "ink"
    if kind in ("left", "right"):
        _arrow(img, kind, icon, dy)
    elif kind == "jump":
        _arrow(img, "up", icon, dy - 3)
        # a small Pix under the arrow, leaving the ground
        px.rect(img, 17, 27 + dy, 22, 31 + dy, "teal_light")
        px.frame_rect(img, 16, 26 + dy, 23, 32 + dy, "ink")
        px.px(img, 21, 28 + dy, "ink")
    elif kind == "scale_up":
        # finer: more detail, the ratio number grows
        _grid_icon(img, 2, dy, "+", "sky_light", "paper")
    elif kind == "scale_down":
        _grid_icon(img, 8, dy, "-", "sky_dark", "sky_light")
    return img


# --- the wipe's edge ---------------------------------------------------------------------------------------------

def wipe_edge(width=12, height=270, seed=5):
    """A vertical strip of the picture shattering into pixels: solid at its left edge (where the
    old picture still stands), blocks breaking off and thinning out towards the right."""
    rng = np.random.default_rng(seed)
    img = px.canvas(width, height)
    colours = ["paper", "gold_light", "sky_light", "stone_light", "paper"]
    y = 0
    while y < height:
        size = int(rng.integers(2, 5))
        x = 0
        while x < width:
            t = x / float(width)
            if rng.random() > t * 1.15:
                s = max(1, int(round(size * (1 - t * 0.6))))
                c = colours[int(rng.integers(0, len(colours)))] if t > 0.15 else "paper"
                px.rect(img, x, y, x + s - 1, y + s - 1, c)
                # a fleck of ink under some blocks: depth
                if t > 0.3 and rng.random() < 0.3:
                    px.px(img, x + s, y + s, "ink")
            x += size
        y += size
    img[:, 0] = C("ink")
    return img


# --- level chooser ---------------------------------------------------------------------------------------------------

LEVEL = 32


# Numbered chooser buttons: three worlds of ten levels (content/data/worlds.json).
LEVEL_BUTTONS = 30


def level_button(state, number=None):
    faces = {"normal": ("stone_light", "paper", "stone_dark"), "hover": ("gold_light", "paper", "gold_dark"),
             "pressed": ("gold_dark", "gold_light", "earth_dark"), "locked": ("stone_dark", "stone_light", "ink")}
    face, light, dark = faces[state]
    img = px.canvas(LEVEL, LEVEL)
    dy = 2 if state == "pressed" else 0
    box = bevel_box(LEVEL, LEVEL - dy, face, light, dark, r=3, depth=0 if dy else 3)
    px.paste(img, box, 0, dy)
    # a little picture frame inside: each level is a picture
    px.frame_rect(img, 4, 4 + dy, LEVEL - 5, LEVEL - 8 + dy, "ink")
    if state == "locked":
        lock = px.canvas(12, 10)
        _padlock(lock, 6, 5, "stone_light", "stone_light")
        px.outline(lock)
        px.paste(img, px.up(lock, 2), 4, 3 + dy)
    elif number is not None:
        text = str(number)
        w, h = font.text_size(text)
        scale = 2 if w * 2 <= 22 else 1
        font.draw_text(img, text, (LEVEL - w * scale) // 2, 7 + dy + (7 if scale == 1 else 0) // 2, C("ink"),
                       scale=scale)
    return img


def collectible_mark(taken):
    """The chooser's mark of a level's shard: an empty socket, or the shard in it."""
    img = px.canvas(14, 14)
    rounded(img, 0, 0, 13, 13, "ink", 2)
    rounded(img, 1, 1, 12, 12, "stone_dark", 1)
    pts = [(4, 2), (11, 4), (9, 11), (2, 9)]
    if taken:
        m = px.poly_mask(img, pts)
        yy = np.mgrid[0:14, 0:14][0]
        px.fill(img, m & (yy < 7), "sky_light")
        px.fill(img, m & (yy >= 7), "grass_light")
        px.fill(img, m & px.disc_mask(img.shape, 8, 5, 1.2), "gold_light")
        px.fill(img, px.edge(m), "gold_light")
        px.pixels(img, [(4, 3), (5, 3)], "paper")
    else:
        m = px.poly_mask(img, pts)
        px.fill(img, px.edge(m), "stone_light")
    return img


# --- panels --------------------------------------------------------------------------------------------------------

def panel(w, h, title=None):
    """A panel framed like the picture: the gilded moulding round a paper face."""
    img = px.canvas(w, h)
    px.rect(img, 0, 0, w - 1, h - 1, "ink")
    for i, c in enumerate(["gold_dark", "gold_light", "gold_light", "gold_dark", "ink"]):
        px.frame_rect(img, 1 + i, 1 + i, w - 2 - i, h - 2 - i, c)
    for x in range(4, w - 4, 6):
        px.px(img, x, 2, "paper")
        px.px(img, x, h - 3, "paper")
    px.rect(img, 6, 6, w - 7, h - 7, "paper")
    # the face is a faint raster: the picture's grain, on paper
    for y in range(8, h - 7, 4):
        for x in range(8 + (y // 4) % 2 * 2, w - 7, 4):
            px.px(img, x, y, "stone_light")
    if title:
        tw, th = font.text_size(title)
        px.rect(img, (w - tw * 2) // 2 - 4, 10, (w + tw * 2) // 2 + 3, 10 + th * 2 + 3, "paper")
        font.draw_text(img, title, (w - tw * 2) // 2, 12, C("ink"), scale=2)
        px.rect(img, 14, 12 + th * 2 + 4, w - 15, 12 + th * 2 + 4, "gold_dark")
    return img


# --- the logo ---------------------------------------------------------------------------------------------------------

LOGO_WORD = "RESOLUTE"
LOGO_CELL = 8
# the block size each letter is coarsened to in the finished logo: fine on the left, then
# two letters each at 2, 4 and 8 texels, the way the picture loses its detail
LOGO_BLOCKS = [1, 1, 2, 2, 4, 4, 8, 8]


def _letter(ch):
    """A smooth letter from the 5x7 glyph: blown up, rounded, shaded gold."""
    g = font.glyph(ch)
    m = g.repeat(LOGO_CELL, 0).repeat(LOGO_CELL, 1).astype(np.float64)
    # round it off: a box blur and a threshold turn the pixel glyph into soft strokes
    k = 5
    pad = np.pad(m, k)
    acc = np.zeros_like(pad)
    for dy in range(-k, k + 1):
        for dx in range(-k, k + 1):
            acc += np.roll(np.roll(pad, dy, 0), dx, 1)
    soft = (acc / (2 * k + 1) ** 2)[k:-k, k:-k] > 0.42
    h, w = soft.shape
    img = px.canvas(w, h)
    yy = np.mgrid[0:h, 0:w][0]
    img[soft] = C("gold_light")
    img[soft & (yy > h * 0.55)] = C("gold_dark")
    band = soft & (yy > h * 0.4) & (yy <= h * 0.55) & ((np.mgrid[0:h, 0:w][1] + yy) % 2 == 0)
    img[band] = C("gold_dark")
    top = soft & ~np.roll(soft, 2, axis=0)
    img[top & (yy < h * 0.5)] = C("paper")
    return img


def _coarsen(img, block):
    if block == 1:
        return img
    small = px.snap(px.down(img, block), ["gold_light", "gold_dark", "paper"], 0.5, None,
                    px.coverage(img, block))
    return px.up(small, block)


def logo_picture(blocks):
    lw, lh = 5 * LOGO_CELL, 7 * LOGO_CELL
    gap = LOGO_CELL
    pad = 12
    W = len(LOGO_WORD) * lw + (len(LOGO_WORD) - 1) * gap + pad * 2
    H = lh + pad * 2
    img = px.canvas(W, H)
    word = px.canvas(W, H)
    for i, ch in enumerate(LOGO_WORD):
        letter = _coarsen(_letter(ch), blocks[i])
        px.paste(word, letter, pad + i * (lw + gap), pad)
    m = px.opaque(word)
    # a violet shadow, then a thick ink outline
    shadow = np.zeros_like(m)
    shadow[4:, 3:] = m[:-4, :-3]
    sh = px.grow(px.grow(shadow, True), True)
    img[sh] = C("violet_dark")
    ring = px.grow(px.grow(m, True), True)
    img[ring] = C("ink")
    img[m] = word[m]
    return img


def logo_frames():
    """The logo coming apart: frame k has the first k+1 letters at their final grain."""
    frames = []
    for k in range(len(LOGO_WORD)):
        blocks = [LOGO_BLOCKS[i] if i <= k else 1 for i in range(len(LOGO_WORD))]
        frames.append(logo_picture(blocks))
    return frames


# --- writing ----------------------------------------------------------------------------------------------------------

def write_all(root, log):
    out = os.path.join(root, *OUT)
    pictures = {}

    def save(name, img, what):
        path = os.path.join(out, name + ".png")
        px.save_png(path, img)
        log(path, what)
        pictures[name] = img

    for state in BUTTON_STATES:
        save("button_%s" % state, button(state), "menu button, %s, no label (a Text goes on it)" % state)
        for label in BUTTON_LABELS:
            save("buttons/button_%s_%s" % (label.lower(), state), button(state, label),
                 "menu button \"%s\", %s" % (label, state))
    notes = {"slider_track": "slider track (the empty bar)", "slider_fill": "slider fill (stretched over the value)",
             "slider_handle": "slider handle", "slider_handle_pressed": "slider handle while dragged"}
    for name, img in slider_parts().items():
        save(name, img, notes[name])
    save("selector_bar", selector_bar(),
         "ratio selector bar: five 32-texel slots 16x..1x left to right, labelled; the 1x slot shows a lock")
    save("selector_bar_plain", selector_bar(labels=False, last_locked=False), "the selector bar without labels or lock")
    save("selector_mark_locked", selector_mark_locked(),
         "mark of a locked ratio (marks \"16\"..\"2\" are shown while locked): covers one slot")
    for r in SEL_RATIOS:
        save("selector_mark_%dx" % r, selector_mark_open(r),
             "one slot unlocked, labelled %dx%s" % (r, " (mark \"1\", shown once 1x is unlocked)" if r == 1 else ""))
        save("selector_label_%dx" % r, selector_label(r), "the label \"%dx\" alone, paper with an ink shadow" % r)
    save("selector_handle", selector_handle(), "selector handle: a gilded lens framing the chosen slot's window")
    save("selector_handle_pressed", selector_handle(True), "selector handle while dragged")
    names = {"left": "move left", "right": "move right", "jump": "jump", "scale_up": "scale up (finer, towards 16x)",
             "scale_down": "scale down (coarser, towards 1x)"}
    for kind in ("left", "right", "jump", "scale_up", "scale_down"):
        save("key_%s" % kind, onscreen_key(kind, False), "on-screen key: %s" % names[kind])
        save("key_%s_pressed" % kind, onscreen_key(kind, True), "on-screen key: %s, held" % names[kind])
    save("wipe_edge", wipe_edge(), "the wipe's edge: a strip of the picture shattering into pixels (48 px wide on screen)")
    save("wipe_edge_wide", wipe_edge(24, 270, seed=9), "the wipe's edge, twice as wide (96 px)")
    for state in ("normal", "hover", "pressed", "locked"):
        save("level_button_%s" % state, level_button(state), "level chooser button, %s, no number" % state)
    for n in range(1, LEVEL_BUTTONS + 1):
        for state in ("normal", "hover", "pressed"):
            save("levels/level_%d_%s" % (n, state), level_button(state, n), "level chooser button %d, %s" % (n, state))
    save("collectible_mark_empty", collectible_mark(False), "chooser mark: the level's shard not taken")
    save("collectible_mark_taken", collectible_mark(True), "chooser mark: the level's shard taken")
    save("panel", panel(200, 124), "a panel in the picture's gilded frame")
    save("pause_panel", panel(200, 180, "PAUSED"), "the pause panel, titled PAUSED")
    save("options_panel", panel(200, 124, "OPTIONS"), "the options panel, titled OPTIONS")
    save("logo", logo_picture(LOGO_BLOCKS),
         "the logo: RESOLUTE, its letters coarser one pair at a time (1, 2, 4, 8 texel blocks); "
         "shown at 2 or 4 units a texel (800 x 160 or 1600 x 320)")
    sheet = px.Sheet(16, (0.5, 0.5))
    frames = logo_frames()
    sheet.row([("f%d" % i, f) for i, f in enumerate(frames)])
    sheet.write(os.path.join(out, "logo_anim.png"), os.path.join(out, "logo_anim.json"))
    log(os.path.join(out, "logo_anim.png"),
        "the logo coming apart letter by letter: frames f0..f7, f7 is the finished logo")

    # the selector put together as a level shows it, for the preview: 8x chosen, 1x locked
    comp = selector_bar()
    px.paste(comp, selector_mark_locked(), 3 * SLOT_W, 0)
    h = selector_handle()
    px.paste(comp, h, SLOT_W + 5, 0)
    g = [(n, pictures[n]) for n in ("selector_bar", "selector_bar_plain", "selector_mark_locked",
                                    "selector_mark_1x", "selector_handle", "selector_handle_pressed")]
    g.append(("SELECTOR AT 8X, 2X 1X LOCKED", comp))
    g += [("selector_label_%dx" % r, pictures["selector_label_%dx" % r]) for r in SEL_RATIOS]
    keys = [(n, pictures[n]) for n in pictures if n.startswith("key_")]
    menu = [(n, pictures[n]) for n in pictures if n.startswith("button_") or n.startswith("slider")]
    menu += [(n, pictures[n]) for n in ("buttons/button_start_normal", "buttons/button_start_hover",
                                        "buttons/button_start_pressed", "buttons/button_quit_disabled")]
    chooser = [(n, pictures[n]) for n in pictures if n.startswith("level_button") or n.startswith("collectible")]
    chooser += [(n, pictures[n]) for n in ("levels/level_1_normal", "levels/level_10_hover", "levels/level_7_pressed")]
    panels = [(n, pictures[n]) for n in ("panel", "pause_panel", "options_panel", "wipe_edge", "wipe_edge_wide")]
    logo = [("logo", pictures["logo"])] + [("logo_anim f%d" % i, f) for i, f in enumerate(frames[::3])]
    return [("ui_selector", g, 4, 2), ("ui_keys", keys, 3, 5), ("ui_menu", menu, 3, 4),
            ("ui_chooser", chooser, 4, 6), ("ui_panels", panels, 2, 5), ("ui_logo", logo, 2, 1)]
