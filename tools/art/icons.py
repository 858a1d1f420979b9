"""The game's icon: Pix standing in a sky-blue tile framed in ink, drawn once at 16 x 16 texels
and scaled by whole numbers (nearest neighbour) to the sizes desktops ask for. The window takes
the 64-pixel one; the install rules put each size under share/icons/hicolor.
"""
import os

import numpy as np

import pixel as px
import player

SIZES = [16, 32, 48, 64, 128, 256]


def icon16():
    """The 16 x 16 picture: a rounded sky tile, a paper glint, Pix's idle pose on top."""
    img = px.canvas(16, 16)
    px.rect(img, 0, 0, 15, 15, "sky_light")
    px.rect(img, 0, 11, 15, 15, "sky_dark")
    px.frame_rect(img, 0, 0, 15, 15, "ink")
    for (x, y) in ((0, 0), (15, 0), (0, 15), (15, 15)):
        img[y, x] = px.CLEAR
    pix = player.frames16()["idle0"]
    shown = pix[:, :, 3] > 0
    img[shown] = pix[shown]
    return img


def write_all(root, log):
    """Writes content/icons/<size>.png for every size; returns {size: picture}."""
    base = icon16()
    out = {}
    for size in SIZES:
        scaled = np.kron(base, np.ones((size // 16, size // 16, 1), dtype=np.uint8))
        path = os.path.join(root, "content", "icons", "%d.png" % size)
        px.save_png(path, scaled)
        log(path, "the game's icon, %d x %d" % (size, size))
        out[size] = scaled
    return out
